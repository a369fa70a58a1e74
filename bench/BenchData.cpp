/*
 * Makes repeatable test results and writes them to disk as one result file. People draws each
 * record from the lists below with a single generator, so the records depend on the order of
 * draws. WriteResults then hands such records to the test kit's tree writer under a fixed group,
 * subject and date.
 */
#include "bench/BenchData.h"

#include "testkit/Fixture.h"

#include <array>
#include <random>
#include <string>

namespace bench {

// Escaped because this source is UTF-8; these must name the same group and subject as the literals
// in WriteResults.
const char* const kGroup = "5\xC0";                      // 5А
const char* const kSubject = "\xD4\xE8\xE7\xE8\xEA\xE0"; // Физика
const char* const kDate = "12.05.2004";

namespace {

constexpr std::array kStems = {
    "Иванов",      "Петров",   "Сидоров",  "Смирнов",   "Кузнецов", "Попов",    "Васильев", "Соколов", "Михайлов",
    "Новиков",     "Фёдоров",  "Морозов",  "Волков",    "Алексеев", "Лебедев",  "Семёнов",  "Егоров",  "Павлов",
    "Козлов",      "Степанов", "Николаев", "Орлов",     "Андреев",  "Макаров",  "Никитин",  "Захаров", "Зайцев",
    "Соловьёв",    "Борисов",  "Яковлев",  "Григорьев", "Романов",  "Воробьёв", "Сергеев",  "Ёлкин",   "Фролов",
    "Александров", "Дмитриев", "Королёв",  "Гусев",     "Киселёв",  "Ильин",    "Максимов", "Поляков", "Сорокин",
    "Виноградов",  "Ковалёв",  "Белов",    "Медведев",  "Антонов"};
constexpr std::array kFirstNames = {"Александр", "Мария", "Дмитрий", "Анна",    "Сергей",   "Елена",
                                    "Алексей",   "Ольга", "Андрей",  "Наталья", "Пётр",     "Юлия",
                                    "Иван",      "Дарья", "Михаил",  "Софья",   "Владимир", "Ксения"};
constexpr std::array kPatronymics = {"Александрович", "Сергеевна",  "Дмитриевич", "Андреевна",  "Петрович",
                                     "Ивановна",      "Николаевич", "Алексеевна", "Михайлович", "Олеговна"};
// Surname endings, so that the stems give some hundreds of different surnames.
constexpr std::array kEndings = {"", "а", "ский", "ская", "ич", "ин", "ина"};

} // namespace

std::vector<TResultRec> People(std::size_t n) {
    std::mt19937 random(2004);
    // Advances the shared generator, so an added or removed draw changes every value after it.
    auto pick = [&](const auto& list) { return list[random() % list.size()]; };
    std::vector<TResultRec> people;
    people.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string surname = std::string(pick(kStems)) + pick(kEndings);
        const auto questions = 10 + static_cast<std::int32_t>(random() % 31);
        // The + 1 lets a person get all questions right, and none is possible too.
        const auto correct = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(questions + 1));
        // Integer division keeps marks within 2 to 5: 13 of 20 gives 2 + 39 / 20 = 3, and only a
        // full score gives 5.
        const auto mark = static_cast<std::uint8_t>(2 + correct * 3 / questions);
        // One day for everybody, with a time from 08:00:00 to 14:59:59 as its fraction.
        const double time = 38119 + (8 * 3600 + random() % (7 * 3600)) / 86400.0;
        people.push_back(
            testkit::Person(surname, pick(kFirstNames), pick(kPatronymics), time, questions, correct, mark));
    }
    return people;
}

std::filesystem::path WriteResults(const std::filesystem::path& appDir, const std::vector<TResultRec>& records) {
    return testkit::TreeWriter(appDir).Results("5А", "Физика", kDate, records);
}

} // namespace bench
