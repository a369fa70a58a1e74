#include "data/ResultRecord.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

using Bytes = std::span<const std::byte, result_layout::kRecordSize>;

template <class T> T LittleEndian(Bytes bytes, std::size_t offset) {
    std::array<std::byte, sizeof(T)> raw;
    std::memcpy(raw.data(), bytes.data() + offset, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        std::reverse(raw.begin(), raw.end());
    }
    return std::bit_cast<T>(raw);
}

std::string_view ShortString(Bytes bytes, std::size_t offset, std::size_t capacity) {
    const auto length = std::min(static_cast<std::size_t>(bytes[offset]), capacity);
    return std::string_view(reinterpret_cast<const char*>(bytes.data() + offset + 1), length);
}

} // namespace

ResultFields DecodeResultFields(Bytes bytes) {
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

TResultRec DecodeResultRec(Bytes bytes) {
    const ResultFields fields = DecodeResultFields(bytes);
    return {fields.TestTime,
            std::string(fields.Surname),
            std::string(fields.FirstName),
            std::string(fields.Patronymic),
            fields.Questions,
            fields.Correct,
            fields.Mark};
}
