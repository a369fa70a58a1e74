#pragma once

#include <QString>
#include <string>
#include <string_view>

// The program's text is Windows-1251 bytes held in std::string. Byte 0x98, which the code page leaves
// undefined, stands for every character the code page cannot hold; it shows as U+FFFD.
inline constexpr unsigned char kUnmappableByte = 0x98;

QString DecodeCp1251(std::string_view bytes);
std::string EncodeCp1251(QStringView text);
