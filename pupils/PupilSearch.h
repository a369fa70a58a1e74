#pragma once

#include "pupils/NameMatch.h"
#include "pupils/PupilSummary.h"

#include <QString>
#include <vector>

// The people the query finds, in the order given.
std::vector<PupilSummary> FindPupils(const std::vector<PupilSummary>& people, const NameQuery& query);

// A found person as one line of text: surname, first name, patronymic, the groups (", " between them) and the
// number of tests, tab-separated. A tab, line break or other control character of a name shows as U+FFFD, so
// that each person stays one line of five fields.
QString PupilLine(const PupilSummary& pupil);

// The groups as one text, ", " between them.
QString GroupsText(const PupilSummary& pupil);
