#include "print/PrinterFont.h"

#include "text/Cp1251.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <array>
#include <memory>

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
    // Each of the 256 bytes measured once, here: a job, a preview and a file of the same font share the table.
    const QFontMetricsF exact(font, device);
    auto widths = std::make_shared<std::array<double, 256>>();
    for (std::size_t byte = 0; byte < widths->size(); ++byte) {
        const char c = static_cast<char>(byte);
        (*widths)[byte] = exact.horizontalAdvance(DecodeCp1251(std::string_view(&c, 1)));
    }
    result.charWidth = [widths = std::shared_ptr<const std::array<double, 256>>(std::move(widths))](
                           unsigned char byte) { return (*widths)[byte]; };
    result.textHeight = metrics.height();
    // An empty line advances by the font's own height, its size without the leading that written text adds.
    result.fontHeight = qRound(font.pointSizeF() * device->logicalDpiY() / kPointsPerInch);
    result.averageCharWidth = metrics.averageCharWidth();
    return result;
}
