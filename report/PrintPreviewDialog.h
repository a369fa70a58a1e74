#pragma once

#include "print/PdfPages.h"

#include <QDialog>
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
