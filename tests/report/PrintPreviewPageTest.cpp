/*
 * Compares the preview's page widget, rendered into an image, with the same laid-out lines painted
 * by hand at the place PlaceOfPaper gives. Both images have the view's size and pixel ratio, so
 * they can be compared bit for bit. A third image with the paper but no text shows that the match
 * is not one of empty pages.
 */
#include "report/PrintPreviewDialog.h"

#include "print/PdfPages.h"
#include "testkit/Fixture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage ImageAt(const QSize& logical, qreal ratio) {
    // A logical 100 by 50 at ratio 2 makes 200 by 100 pixels, while painters go on using logical
    // coordinates.
    QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// The page as the preview shows it at the screen's device pixel ratio (ctest runs this at 2 as well): the paper
// as large as the view allows and centred, and on it the page painted straight at that ratio, pixel for pixel,
// never an image of the page's logical size enlarged.
TEST(PrintPreviewPage, ShowsThePagePaintedAtTheScreensRatio) {
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i) {
        lines.push_back(testkit::Cp("Ёжиков Пётр Ильич    12:" + std::to_string(10 + i) + "   10   9   5"));
    }
    auto pages = std::make_unique<LaidOutLines>(lines, FallbackPage());
    // Taken before the move below, which leaves `pages` null; the object itself stays where it is.
    const LaidOutLines& laidOut = *pages;
    PrintPreviewDialog dialog(
        std::move(pages), [] {}, nullptr);
    dialog.show();
    QApplication::processEvents();
    QWidget* view = nullptr;
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        view = child->accessibleName() == QStringLiteral("Страница") ? child : view;
    }
    ASSERT_NE(view, nullptr);
    const qreal ratio = view->devicePixelRatioF();
    QImage shown = ImageAt(view->size(), ratio);
    view->render(&shown);

    const QRect paper = laidOut.Page().fullRectPixels(kPrintResolution);
    const PrintPreviewDialog::PaperPlace place = PrintPreviewDialog::PlaceOfPaper(view->rect(), paper);
    const QSizeF paperShown = QSizeF(paper.size()) * place.scale;
    const QRectF room = QRectF(view->rect()).adjusted(8, 8, -8, -8);
    // One scale serves both directions, so as a rule just one side fills the room left inside the
    // margin of 8, and the other falls short.
    EXPECT_TRUE(qFuzzyCompare(paperShown.width(), room.width()) || qFuzzyCompare(paperShown.height(), room.height()))
        << "as large as the view allows";
    EXPECT_LE(paperShown.width(), room.width() + 1e-9);
    EXPECT_LE(paperShown.height(), room.height() + 1e-9);
    // Equal gaps left and right, then above and below, mean centred.
    EXPECT_NEAR(place.corner.x() - room.left(), room.right() - (place.corner.x() + paperShown.width()), 1e-9);
    EXPECT_NEAR(place.corner.y() - room.top(), room.bottom() - (place.corner.y() + paperShown.height()), 1e-9);

    QImage expected = ImageAt(view->size(), ratio);
    {
        QPainter painter(&expected);
        painter.fillRect(view->rect(), view->palette().dark());
        painter.fillRect(QRectF(place.corner, paperShown), Qt::white);
        // An exact match needs the same hint, order and transform as the view: background, paper,
        // then text scaled from the paper's corner.
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(place.corner);
        painter.scale(place.scale, place.scale);
        laidOut.Paint(painter, 0);
    }
    EXPECT_TRUE(shown == expected);
    QImage blank = ImageAt(view->size(), ratio);
    {
        QPainter painter(&blank);
        painter.fillRect(view->rect(), view->palette().dark());
        painter.fillRect(QRectF(place.corner, paperShown), Qt::white);
    }
    EXPECT_FALSE(shown == blank) << "the page holds text, or comparing it would prove nothing";
}
