#include "print/PrinterFont.h"

#include "text/Cp1251.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>

namespace {

constexpr double kPointsPerInch = 72;

} // namespace

QFont PrinterTextFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

TextMetrics PrinterTextMetrics(const QFont& font, QPaintDevice* device) {
    const QFontMetrics metrics(font, device);
    TextMetrics result;
    result.charWidth = [exact = QFontMetricsF(font, device)](unsigned char byte) {
        const char c = static_cast<char>(byte);
        return exact.horizontalAdvance(DecodeCp1251(std::string_view(&c, 1)));
    };
    result.textHeight = metrics.height();
    // An empty line advances by the font's own height, its size without the leading that written text adds.
    result.fontHeight = qRound(font.pointSizeF() * device->logicalDpiY() / kPointsPerInch);
    result.averageCharWidth = metrics.averageCharWidth();
    return result;
}
