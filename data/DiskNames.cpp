#include "data/DiskNames.h"

#include "text/Cp1251.h"

#include <QStringDecoder>
#include <algorithm>

std::string NameFromDisk(std::string_view native) {
    // Plain ASCII, most dates and many names, is the same in both; only the rest needs decoding.
    if (std::all_of(native.begin(), native.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(native);
    }
    // Qt's UTF-8 decoder turns each malformed sequence into U+FFFD, which encodes as 0x98. A leading
    // U+FEFF is a character of the name, not a mark to drop: dropped, "\uFEFF5А" would name "5А".
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(QByteArrayView(native.data(), static_cast<qsizetype>(native.size())));
    // Names copied from a Mac arrive decomposed ("и" followed by a combining breve for "й"); composed, they
    // show as the letters Windows-1251 has.
    return EncodeCp1251(text.normalized(QString::NormalizationForm_C));
}

std::optional<std::string> NameToDisk(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    bool ascii = true;
    for (const char c : name) {
        if (c == '\0' || c == '/' || static_cast<unsigned char>(c) == kUnmappableByte) {
            return std::nullopt;
        }
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    // Plain ASCII is the same in both, and most names a tree is searched for are dates.
    if (ascii) {
        return std::string(name);
    }
    const QByteArray utf8 = DecodeCp1251(name).toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}
