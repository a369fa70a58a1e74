#include "pupils/NameMatch.h"

#include "testkit/Fixture.h"

#include <gtest/gtest.h>

using testkit::Cp;

namespace {

struct MatchCase {
    const char* typed;
    const char* surname;
    const char* firstName;
    const char* patronymic;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << '"' << c.typed << "\" / " << c.surname << ' ' << c.firstName << ' ' << c.patronymic;
}

class NameMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NameMatching, FindsThePersonOrNot) {
    const MatchCase& c = GetParam();
    const PupilName name{Cp(c.surname), Cp(c.firstName), Cp(c.patronymic)};
    EXPECT_EQ(NameQuery(QString::fromUtf8(c.typed)).Matches(name), c.matches)
        << c.typed << " / " << c.surname << ' ' << c.firstName << ' ' << c.patronymic;
}

const MatchCase kMatchCases[] = {
    // a few letters of the surname, in any case
    {"ива", "Иванов", "Пётр", "Ильич", true},
    {"ИВА", "Иванов", "Пётр", "Ильич", true},
    {"иВаНоВ", "Иванов", "Пётр", "Ильич", true},
    {"Иванов", "Иванов", "Пётр", "Ильич", true},
    {"иванова", "Иванов", "Пётр", "Ильич", false},
    // the start of the surname only, never the middle
    {"ванов", "Иванов", "Пётр", "Ильич", false},
    // "ё" and "е" alike, either way and in either case
    {"семён", "Семенов", "Олег", "", true},
    {"семен", "Семёнов", "Олег", "", true},
    {"СЕМЁН", "Семенов", "Олег", "", true},
    {"Ёлкин", "елкина", "Анна", "", true},
    {"ива п", "Иванов", "Пётр", "Ильич", true},
    {"ива пе", "Иванов", "Пётр", "Ильич", true},
    {"иванов петр", "Иванов", "Пётр", "Ильич", true},
    {"иванов пётр ил", "Иванов", "Пётр", "Ильич", true},
    {"иванов павел", "Иванов", "Пётр", "Ильич", false},
    {"иванов петр и и", "Иванов", "Пётр", "Ильич", false},
    // spaces around and between words do not count
    {"  иванов   петр ", "Иванов", "Пётр", "Ильич", true},
    {"   ", "Иванов", "Пётр", "Ильич", false},
    {"", "Иванов", "Пётр", "Ильич", false},
    // Latin letters fold too; a character of no case is compared as it is
    {"smith", "Smith", "John", "", true},
    {"o'", "O'Brien", "Sean", "", true},
    // a name with a byte the code page lacks shows as U+FFFD and is found by what comes before it
    {"ко", "Ко\xC2\x98ва", "Анна", "", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, NameMatching, ::testing::ValuesIn(kMatchCases));

TEST(NameMatching, OddBytesOfTheFilesNeverMatchOtherText) {
    // 0x98 (undefined), 0x00 and a control byte inside a surname: the letters after them are not skipped.
    const std::string surname = std::string("\x98") + Cp("ов") + std::string("\x00", 1) + "\x01" + Cp("а");
    const PupilName name{surname, Cp("Анна"), {}};
    EXPECT_FALSE(NameQuery(QStringLiteral("ов")).Matches(name));
    EXPECT_FALSE(NameQuery(QStringLiteral("ова")).Matches(name));
    EXPECT_TRUE(NameQuery(QString(QChar(0xFFFD)) + QStringLiteral("ов")).Matches(name));
}

} // namespace
