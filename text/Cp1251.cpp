/*
 * Converts between Windows-1251 bytes and Qt's UTF-16 text by table lookup. The first call in
 * either direction builds both tables, which are only read afterwards. What the code page cannot
 * hold is replaced, not reported, so encoding and decoding again may not give the same text back.
 */
#include "text/Cp1251.h"

#include <QStringDecoder>
#include <array>

namespace {

struct Tables {
    std::array<char16_t, 256> toUnicode{};
    std::array<unsigned char, 0x10000> fromUnicode{};
};

// Built once from Qt's own codec, so no code table is written out by hand.
const Tables& CodeTables() {
    static const Tables tables = [] {
        Tables t;
        // Left at zero, characters outside the code page would be encoded as NUL bytes.
        t.fromUnicode.fill(kUnmappableByte);
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString ch = decoder(QByteArrayView(&byte, 1));
            t.toUnicode[b] = ch.size() == 1 ? ch[0].unicode() : char16_t{0xFFFD};
        }
        t.toUnicode[kUnmappableByte] = 0xFFFD;
        for (int b = 0; b < 256; ++b) {
            if (b != kUnmappableByte) {
                t.fromUnicode[t.toUnicode[b]] = static_cast<unsigned char>(b);
            }
        }
        return t;
    }();
    return tables;
}

} // namespace

QString DecodeCp1251(std::string_view bytes) {
    const auto& table = CodeTables().toUnicode;
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    // The cast to unsigned char keeps bytes from 0x80 up from becoming negative indexes where char
    // is signed.
    for (const char c : bytes) {
        *out++ = QChar(table[static_cast<unsigned char>(c)]);
    }
    return text;
}

std::string EncodeCp1251(QStringView text) {
    const auto& table = CodeTables().fromUnicode;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A surrogate without its partner falls through to the table and also gives one
        // kUnmappableByte.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // one character beyond the BMP, one unmappable byte
            bytes.push_back(static_cast<char>(kUnmappableByte));
            continue;
        }
        bytes.push_back(static_cast<char>(table[ch.unicode()]));
    }
    return bytes;
}
