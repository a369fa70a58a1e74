#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The layout of the structured fuzz inputs, shared by the targets and the seed writer: single bytes,
// 16-bit little-endian numbers and items of a 16-bit length followed by that many bytes. An input that
// ends early reads as zeros and a short last item.
class FuzzReader {
public:
    explicit FuzzReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Empty() const { return pos_ >= bytes_.size(); }

    std::uint8_t Byte() { return Empty() ? 0 : bytes_[pos_++]; }

    std::uint16_t Number() {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | Byte() << 8);
    }

    std::string Item() {
        const std::size_t wanted = Number();
        const std::size_t length = std::min(wanted, bytes_.size() - std::min(pos_, bytes_.size()));
        std::string item(reinterpret_cast<const char*>(bytes_.data()) + pos_, length);
        pos_ += length;
        return item;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

class FuzzWriter {
public:
    FuzzWriter& Byte(std::uint8_t value) {
        bytes_.push_back(static_cast<char>(value));
        return *this;
    }
    FuzzWriter& Number(std::uint16_t value) {
        return Byte(static_cast<std::uint8_t>(value & 0xFF)).Byte(static_cast<std::uint8_t>(value >> 8));
    }
    FuzzWriter& Item(std::string_view item) {
        item = item.substr(0, 0xFFFF);
        Number(static_cast<std::uint16_t>(item.size()));
        bytes_.append(item);
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};
