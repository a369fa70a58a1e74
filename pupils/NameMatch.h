#pragma once

#include "pupils/PupilName.h"

#include <QString>
#include <QStringList>
#include <array>
#include <string_view>

// Names as the search compares them: in lower case, with "ё" as "е".
QString FoldForMatching(QStringView text);
// The three names of a person of the files (Windows-1251), folded.
using FoldedName = std::array<QString, 3>;
FoldedName FoldForMatching(const PupilName& name);

// What the teacher typed: words, each the start of a name in turn (surname, first name, patronymic), folded.
// "ива" finds every surname that begins so; "иванов п" the Ивановы whose first name begins with "п".
class NameQuery {
public:
    explicit NameQuery(const QString& typed);

    // No words: nothing was typed but spaces.
    bool IsEmpty() const { return words_.isEmpty(); }
    bool Matches(const FoldedName& name) const;
    bool Matches(const PupilName& name) const { return Matches(FoldForMatching(name)); }

private:
    QStringList words_;
};
