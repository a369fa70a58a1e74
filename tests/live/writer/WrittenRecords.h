#pragma once

#include "testkit/Fixture.h"

#include <string>

// The records the writer appends, the same for the writer and the tests: a few surnames, so that equal ones
// must keep their file order, and a first name of its own for each, so that a row shown twice shows.
inline TResultRec WrittenRecord(int index) {
    static const char* const kSurnames[] = {"Петров", "Абрамов", "Ёлкин", "абрамов", "Яковлев", "", "Борисова"};
    const std::string surname = kSurnames[static_cast<unsigned>(index * 5 + 3) % std::size(kSurnames)];
    const std::string first = "Ученик" + std::to_string(index);
    return testkit::Person(surname, first, "Тестович", 45000.375 + index / 86400.0, 20, index % 21,
                           static_cast<std::uint8_t>(2 + index % 4));
}
