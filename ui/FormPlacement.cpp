#include "ui/FormPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

class FirstShowPlacer : public QObject {
public:
    FirstShowPlacer(QWidget& window, QSize outer, std::optional<QPoint> topLeft)
        : QObject(&window), window_(window), outer_(outer), topLeft_(topLeft) {
        window_.resize(outer_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) {
            return false;
        }
        if (event->type() == QEvent::Show && !placed_) {
            placed_ = true;
            window_.move(FrameTopLeft());
        } else if (placed_ && !fitted_ &&
                   (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                    event->type() == QEvent::Expose)) {
            const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
            if (!frame.isEmpty()) {
                fitted_ = true;
                window_.resize(outer_ - frame);
                window_.move(FrameTopLeft());
                window_.removeEventFilter(this);
            }
        }
        return false;
    }

private:
    QPoint FrameTopLeft() const {
        if (topLeft_) {
            return *topLeft_;
        }
        const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        return area.center() - QPoint(outer_.width() / 2, outer_.height() / 2);
    }

    QWidget& window_;
    QSize outer_;
    std::optional<QPoint> topLeft_;
    bool placed_ = false;
    bool fitted_ = false;
};

} // namespace

void PlaceOnFirstShow(QWidget& window, QSize outerSize, std::optional<QPoint> topLeft) {
    window.installEventFilter(new FirstShowPlacer(window, outerSize, topLeft));
}
