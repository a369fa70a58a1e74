#pragma once

#include <compare>
#include <string>

// A person across the archive, as the gradebook tells people apart: surname, first name and patronymic, each
// byte for byte (Windows-1251). Ordered by bytes, surname first.
struct PupilName {
    std::string surname;
    std::string firstName;
    std::string patronymic;

    auto operator<=>(const PupilName&) const = default;
    bool operator==(const PupilName&) const = default;
};
