#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// One tested person's result: a fixed 120-byte record, little-endian, strings length-prefixed.
struct TResultRec {
    double TestTime = 0; // days since 30 December 1899; the fraction is the time of day
    std::string Surname;
    std::string FirstName;
    std::string Patronymic;
    std::int32_t Questions = 0;
    std::int32_t Correct = 0;
    std::uint8_t Mark = 0;

    bool operator==(const TResultRec&) const = default;
};

namespace result_layout {
inline constexpr std::size_t kRecordSize = 120;
inline constexpr std::size_t kTestTime = 0;
inline constexpr std::size_t kSurname = 8;
inline constexpr std::size_t kFirstName = 39;
inline constexpr std::size_t kPatronymic = 70;
inline constexpr std::size_t kQuestions = 108;
inline constexpr std::size_t kCorrect = 112;
inline constexpr std::size_t kMark = 116;
// Characters each string slot has room for after its length byte.
inline constexpr std::size_t kSurnameChars = 30;
inline constexpr std::size_t kFirstNameChars = 30;
inline constexpr std::size_t kPatronymicChars = 37;
} // namespace result_layout

// A record's fields as they lie in its bytes, the strings pointing into them: for reading many records
// without a copy of each name.
struct ResultFields {
    double TestTime = 0;
    std::string_view Surname;
    std::string_view FirstName;
    std::string_view Patronymic;
    std::int32_t Questions = 0;
    std::int32_t Correct = 0;
    std::uint8_t Mark = 0;
};

// A length byte larger than its slot is cut to the slot, so no byte of another field is read as text.
ResultFields DecodeResultFields(std::span<const std::byte, result_layout::kRecordSize> bytes);
TResultRec DecodeResultRec(std::span<const std::byte, result_layout::kRecordSize> bytes);
