/*
 * Folds names and typed words alike, to lower case with "ё" as "е", so that the two can be
 * compared letter by letter. A query then sets its words against the names by position.
 */
#include "pupils/NameMatch.h"

#include "text/Cp1251.h"

QString FoldForMatching(QStringView text) {
    QString folded = text.toString().toLower();
    folded.replace(u'ё', u'е');
    return folded;
}

FoldedName FoldForMatching(const PupilName& name) {
    return {FoldForMatching(DecodeCp1251(name.surname)), FoldForMatching(DecodeCp1251(name.firstName)),
            FoldForMatching(DecodeCp1251(name.patronymic))};
}

NameQuery::NameQuery(const QString& typed)
    : words_(FoldForMatching(typed.simplified()).split(u' ', Qt::SkipEmptyParts)) {}

bool NameQuery::Matches(const FoldedName& name) const {
    // More than three words match nobody, and the check keeps name[word] inside the array.
    if (words_.isEmpty() || words_.size() > static_cast<qsizetype>(name.size())) {
        return false;
    }
    for (qsizetype word = 0; word < words_.size(); ++word) {
        if (!name[static_cast<std::size_t>(word)].startsWith(words_[word])) {
            return false;
        }
    }
    return true;
}
