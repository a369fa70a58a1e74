#include "ui/FormPlacement.h"

#include "ui/WindowFrame.h"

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
            // Shown, but not yet on the screen.
            placed_ = true;
            if (const auto frame = FrameBeforeFirstShow(window_)) {
                Place(*frame);
                Done();
            } else {
                Place(QMargins());
            }
        } else if (placed_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                               event->type() == QEvent::Expose)) {
            // No frame was known beforehand: fitted once it shows, unless someone moved the window.
            const QRect frame = window_.frameGeometry();
            const QRect client = window_.geometry();
            if (frame != client) {
                if (client == placedClient_) {
                    Place(QMargins(client.left() - frame.left(), client.top() - frame.top(),
                                   frame.right() - client.right(), frame.bottom() - client.bottom()));
                }
                Done();
            }
        }
        return false;
    }

private:
    // The client area inside the frame: where it goes is where the window manager leaves it.
    void Place(const QMargins& frame) {
        const QPoint frameTopLeft = FrameTopLeft();
        placedClient_ =
            QRect(frameTopLeft + QPoint(frame.left(), frame.top()), outer_.shrunkBy(frame).expandedTo(QSize(1, 1)));
        window_.setGeometry(placedClient_);
    }

    void Done() {
        window_.removeEventFilter(this);
        deleteLater();
    }

    QPoint FrameTopLeft() const {
        if (topLeft_) {
            return *topLeft_;
        }
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        return area.topLeft() + QPoint((area.width() - outer_.width()) / 2, (area.height() - outer_.height()) / 2);
    }

    QWidget& window_;
    QSize outer_;
    std::optional<QPoint> topLeft_;
    bool placed_ = false;
    QRect placedClient_;
};

} // namespace

void PlaceOnFirstShow(QWidget& window, QSize outerSize, std::optional<QPoint> topLeft) {
    window.installEventFilter(new FirstShowPlacer(window, outerSize, topLeft));
}
