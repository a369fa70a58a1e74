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

std::string ShortString(Bytes bytes, std::size_t offset, std::size_t capacity) {
    const auto length = std::min(static_cast<std::size_t>(bytes[offset]), capacity);
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset + 1), length);
}

} // namespace

TResultRec DecodeResultRec(Bytes bytes) {
    using namespace result_layout;
    TResultRec rec;
    rec.TestTime = LittleEndian<double>(bytes, kTestTime);
    rec.Surname = ShortString(bytes, kSurname, kSurnameChars);
    rec.FirstName = ShortString(bytes, kFirstName, kFirstNameChars);
    rec.Patronymic = ShortString(bytes, kPatronymic, kPatronymicChars);
    rec.Questions = LittleEndian<std::int32_t>(bytes, kQuestions);
    rec.Correct = LittleEndian<std::int32_t>(bytes, kCorrect);
    rec.Mark = static_cast<std::uint8_t>(bytes[kMark]);
    return rec;
}
