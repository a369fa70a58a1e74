/*
 * Picks the people a name query matches and renders a person as tab-separated text, passing names
 * and groups through the same decoding step so that no stored control character can pose as a
 * separator.
 */
#include "pupils/PupilSearch.h"

#include "text/Cp1251.h"

#include <QStringList>

namespace {

QString Field(const std::string& cp1251) {
    QString text = DecodeCp1251(cp1251);
    for (QChar& ch : text) {
        if (ch.category() == QChar::Other_Control) {
            // One character replaces one, so a surname stored with a tab in it does not split into
            // two fields.
            ch = QChar::ReplacementCharacter;
        }
    }
    return text;
}

} // namespace

std::vector<PupilSummary> FindPupils(const std::vector<PupilSummary>& people, const NameQuery& query) {
    std::vector<PupilSummary> found;
    for (const PupilSummary& pupil : people) {
        if (query.Matches(pupil.name)) {
            found.push_back(pupil);
        }
    }
    return found;
}

QString GroupsText(const PupilSummary& pupil) {
    QStringList groups;
    for (const std::string& group : pupil.groups) {
        groups << Field(group);
    }
    return groups.join(QStringLiteral(", "));
}

QString PupilLine(const PupilSummary& pupil) {
    return QStringList{Field(pupil.name.surname), Field(pupil.name.firstName), Field(pupil.name.patronymic),
                       GroupsText(pupil), QString::number(pupil.tests)}
        .join(u'\t');
}
