#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

namespace result_layout {

template <class T> T LittleEndian(std::span<const std::byte, kRecordSize> bytes, std::size_t offset) {
    std::array<std::byte, sizeof(T)> raw;
    std::memcpy(raw.data(), bytes.data() + offset, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        std::reverse(raw.begin(), raw.end());
    }
    return std::bit_cast<T>(raw);
}

inline std::string_view ShortString(std::span<const std::byte, kRecordSize> bytes, std::size_t offset,
                                    std::size_t capacity) {
    const auto length = std::min(static_cast<std::size_t>(bytes[offset]), capacity);
    return std::string_view(reinterpret_cast<const char*>(bytes.data() + offset + 1), length);
}

} // namespace result_layout

// A length byte larger than its slot is cut to the slot, so no byte of another field is read as text.
// Inline: a load decodes every record of a file through it.
inline ResultFields DecodeResultFields(std::span<const std::byte, result_layout::kRecordSize> bytes) {
    using namespace result_layout;
    ResultFields fields;
    fields.TestTime = LittleEndian<double>(bytes, kTestTime);
    fields.Surname = ShortString(bytes, kSurname, kSurnameChars);
    fields.FirstName = ShortString(bytes, kFirstName, kFirstNameChars);
    fields.Patronymic = ShortString(bytes, kPatronymic, kPatronymicChars);
    fields.Questions = LittleEndian<std::int32_t>(bytes, kQuestions);
    fields.Correct = LittleEndian<std::int32_t>(bytes, kCorrect);
    fields.Mark = static_cast<std::uint8_t>(bytes[kMark]);
    return fields;
}
TResultRec DecodeResultRec(std::span<const std::byte, result_layout::kRecordSize> bytes);
