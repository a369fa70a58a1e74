/*
 * Fills an application directory with generated test results: up to three subjects for each group,
 * four dates for each subject and 5 to 30 people in each file. All choices draw on one generator
 * with a fixed seed, so adding or removing a draw changes everything generated after it. The files
 * themselves are written through TreeWriter, which makes the directories on the way.
 */
#include "testkit/Fixture.h"

#include <array>
#include <random>

namespace testkit {

namespace {

constexpr std::array kGroups = {"5А", "5Б", "7В", "10Б", "11А"};
constexpr std::array kSubjects = {"Физика", "Математика", "История", "Русский язык", "Информатика"};
constexpr std::array kDates = {"14.09.2026", "12.10.2026", "16.11.2026", "07.12.2026"};
// Mixed case, "Ё" names and repeated surnames, so that byte order and stability both show.
constexpr std::array kSurnames = {"Иванов",    "Петрова", "Ёлкин",    "Абрамов", "абрамов",    "Смирнов",
                                  "Кузнецова", "Попов",   "Соколова", "Лебедев", "Ёжиков",     "Новикова",
                                  "Морозов",   "Волкова", "Алексеев", "Иванов",  "Фёдорова",   "Яковлев",
                                  "Зайцев",    "Павлова", "Семёнов",  "Голубев", "Виноградова"};
constexpr std::array kFirstNames = {"Александр", "Мария", "Дмитрий", "Анна",    "Сергей", "Елена",
                                    "Алексей",   "Ольга", "Андрей",  "Наталья", "Пётр",   "Юлия"};
constexpr std::array kPatronymics = {"Александрович", "Сергеевна", "Дмитриевич", "Андреевна",
                                     "Петрович",      "Ивановна",  "Николаевич", "Алексеевна"};

} // namespace

void WriteSampleTree(const std::filesystem::path& appDir) {
    const TreeWriter tree(appDir);
    std::mt19937 random(2026); // the same tree every time
    // Takes a list of any length, as the name lists differ in size.
    auto pick = [&](const auto& list) { return list[random() % list.size()]; };
    for (const auto* group : kGroups) {
        for (std::size_t s = 0; s < 3; ++s) {
            const auto* subject = kSubjects[(random() + s) % kSubjects.size()];
            for (const auto* date : kDates) {
                std::vector<TResultRec> records;
                const auto count = 5 + random() % 26;
                for (std::size_t i = 0; i < count; ++i) {
                    const auto questions = 10 + static_cast<std::int32_t>(random() % 21);
                    // The + 1 lets every answer be correct; the number never exceeds the
                    // questions.
                    const auto correct = static_cast<std::int32_t>(random() % (questions + 1));
                    // Rounds three times the share up and adds 2: of 10 questions, 0 correct give
                    // 2, 3 give 3, 5 give 4 and 7 give 5.
                    const auto mark = static_cast<std::uint8_t>(2 + (correct * 3 + questions - 1) / questions);
                    // The whole part counts days and the fraction is the time of day. The day is
                    // drawn independently of the date in the file's name, so the two need not
                    // agree.
                    const double day = 46000 + static_cast<double>(random() % 300);
                    // Seconds from 08:00:00 to 14:59:59, divided by the 86400 of a day: noon is
                    // 43200 / 86400 = 0.5.
                    const double time = (8 * 3600 + random() % (7 * 3600)) / 86400.0;
                    records.push_back(Person(pick(kSurnames), pick(kFirstNames), pick(kPatronymics), day + time,
                                             questions, correct, std::min<std::uint8_t>(mark, 5)));
                }
                tree.Results(group, subject, date, records);
            }
        }
    }
    // "7В" is left out, so the tree also has a group with results but no reference file.
    for (const auto* group : {"5А", "5Б", "10Б", "11А"}) {
        tree.Reference(std::string(group) + ".gro");
    }
}

} // namespace testkit
