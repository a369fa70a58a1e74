#include "print/PrinterFont.h"

#include "text/Cp1251.h"

#include <QFontMetrics>
#include <QFontMetricsF>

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
    result.fontHeight = metrics.height();
    result.averageCharWidth = metrics.averageCharWidth();
    return result;
}
