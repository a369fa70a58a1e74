#pragma once

#include "print/PdfPages.h"

#include <QDialog>
#include <QPointF>
#include <QRect>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

// "Предварительный просмотр": the pages of the report as they will print, from the same layout on the same
// paper, one at a time. Its "Печать" prints as the window's own button does.
class PrintPreviewDialog : public QDialog {
    Q_OBJECT

public:
    PrintPreviewDialog(std::unique_ptr<LaidOutLines> pages, std::function<void()> print, QWidget* parent);
    ~PrintPreviewDialog() override;

    std::size_t PageCount() const;
    std::size_t CurrentPage() const { return current_; } // from 0
    void ShowPage(std::size_t index);
    QPushButton* PrintButton() const { return print_; }

    // Where a page view of that size shows the paper (in pixels at kPrintResolution): its top-left corner and
    // the scale, as large as the view allows within a margin, centred, its proportions kept.
    struct PaperPlace {
        QPointF corner;
        double scale = 0;
    };
    static PaperPlace PlaceOfPaper(const QRect& view, const QRect& paper);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class PageView;

    std::unique_ptr<LaidOutLines> pages_;
    std::function<void()> printAll_;
    PageView* view_;
    QLabel* pageLabel_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* print_;
    std::size_t current_ = 0;
};
