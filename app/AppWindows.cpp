#include "app/AppWindows.h"

#include "app/FeatureMenuItems.h"

#include <QEvent>
#include <QTimer>

namespace {

// Calls back once, as soon as the event loop is free after the window's first paint: by then the painted
// window is on the screen.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> callback)
        : QObject(&window), window_(window), callback_(std::move(callback)) {
        window_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint) {
            window_.removeEventFilter(this);
            QTimer::singleShot(0, &window_, std::move(callback_));
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> callback_;
};

} // namespace

AppWindows::AppWindows(const DataDirs& dirs, Creation creation) : dirs_(dirs) {
    AddFeatureMenuItems();
    MainForm.SetFormsMaker([this] { CreateForms(); });
    if (creation == Creation::AtOnce) {
        CreateForms();
    } else {
        new AfterFirstPaint(MainForm, [this] { CreateForms(); });
    }
}

void AppWindows::CreateForms() {
    if (ReportForm != nullptr) {
        return;
    }
    ReportForm = new TReportForm(dirs_, &MainForm);
    AdminForm = new TAdminForm(dirs_, &MainForm);
    MainForm.SetForms(ReportForm, AdminForm);
}
