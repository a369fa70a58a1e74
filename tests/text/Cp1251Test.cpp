/*
 * Pins down the conversion between Windows-1251 bytes and Unicode text in both directions,
 * including what has no counterpart.
 */
#include "text/Cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, EveryByteButTheUnmappableOneRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const QString text = DecodeCp1251(byte);
        ASSERT_EQ(text.size(), 1) << b;
        EXPECT_EQ(EncodeCp1251(text), byte) << b;
    }
    EXPECT_EQ(DecodeCp1251("\x98"), QString(QChar(0xFFFD)));
}

TEST(Cp1251, CyrillicLettersHaveTheirCodePagePlaces) {
    EXPECT_EQ(EncodeCp1251(u"Ёё"), "\xA8\xB8");
    EXPECT_EQ(EncodeCp1251(u"АЯая"), "\xC0\xDF\xE0\xFF");
    EXPECT_EQ(DecodeCp1251("\xD4\xE8\xE7\xE8\xEA\xE0"), QStringLiteral("Физика"));
}

// The surrogate pair counts as one character, so four unmappable ones give four bytes. The literal
// is split because "\x98b" would be read as one longer escape.
TEST(Cp1251, CharactersTheCodePageLacksBecomeOneUnmappableByteEach) {
    // Chinese, a combining accent, an emoji (a surrogate pair) and U+0098 itself.
    EXPECT_EQ(EncodeCp1251(QString::fromUtf8("a中\u0301😀\u0098b")), "a\x98\x98\x98\x98"
                                                                    "b");
}
