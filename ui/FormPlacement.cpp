#include "ui/FormPlacement.h"

#include "ui/WindowFrame.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

// How long after a showing a window is watched for its frame: a window manager started just before the
// program may take it on only a few seconds later.
constexpr int kFrameWatchMs = 4000;
constexpr int kFrameWatchIntervalMs = 20;

// The frame seen last around one of the program's windows: the next window gets the same one from a
// window manager that tells nothing before showing.
std::optional<QMargins>& FrameSeenLast() {
    static std::optional<QMargins> frame;
    return frame;
}

class Placer : public QObject {
public:
    Placer(QWidget& window, QSize outer, std::optional<QPoint> topLeft)
        : QObject(&window), window_(window), outer_(outer), topLeft_(topLeft) {
        window_.resize(outer_);
        watch_.setInterval(kFrameWatchIntervalMs);
        connect(&watch_, &QTimer::timeout, this, &Placer::LookAtFrame);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
            // Shown, but not yet on the screen.
            if (!shownBefore_) {
                shownBefore_ = true;
                PlaceFirstShowing();
            } else if (lastSeen_ && !(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
                // Where it was left, as the screen had it: Qt's own idea of the place may be the frame's
                // corner taken for the client's (metacity leaves it so).
                target_ = lastSeen_->Outer;
                Place(lastSeen_->Margins);
                StartWatching();
            }
            break;
        case QEvent::Hide:
            watch_.stop();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (!watch_.isActive() && window_.isVisible()) {
                Remember(FrameOnceShown(window_)); // moved or resized by the user or the manager
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void PlaceFirstShowing() {
        target_ = QRect(FrameTopLeft(), outer_);
        const auto frame = FrameBeforeFirstShow(window_);
        Place(frame ? *frame : FrameSeenLast().value_or(QMargins()));
        StartWatching();
    }

    void StartWatching() {
        shownFor_.start();
        watch_.start();
    }

    // Fitted once, as soon as the window manager has framed the window: a frame other than the one the
    // window was placed for, or a place other than asked for, takes one more setting.
    void LookAtFrame() {
        const auto shown = FrameOnceShown(window_);
        if (shown && !shown->Margins.isNull()) {
            watch_.stop();
            FrameSeenLast() = shown->Margins;
            if (!Near(shown->Outer, target_)) {
                Place(shown->Margins);
                Remember(ShownFrame{target_, shown->Margins});
            } else {
                Remember(shown);
            }
        } else if (shownFor_.elapsed() > kFrameWatchMs) {
            watch_.stop();
            Remember(shown);
        }
    }

    void Remember(const std::optional<ShownFrame>& shown) {
        if (shown) {
            lastSeen_ = shown;
        }
    }

    // The outer edge as the screen has it, to a pixel where device pixels do not map onto whole logical ones.
    bool Near(const QRect& shown, const QRect& wanted) const {
        const qreal ratio = window_.devicePixelRatioF();
        const int slack = qFuzzyCompare(ratio, static_cast<qreal>(qRound(ratio))) ? 0 : 1;
        return std::abs(shown.left() - wanted.left()) <= slack && std::abs(shown.top() - wanted.top()) <= slack &&
               std::abs(shown.width() - wanted.width()) <= slack && std::abs(shown.height() - wanted.height()) <= slack;
    }

    // The client area inside the frame: where it goes is where the window manager leaves it.
    void Place(const QMargins& frame) {
        placedClient_ = QRect(target_.topLeft() + QPoint(frame.left(), frame.top()),
                              target_.size().shrunkBy(frame).expandedTo(QSize(1, 1)));
        window_.setGeometry(placedClient_);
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
    bool shownBefore_ = false;
    QRect target_;
    QRect placedClient_;
    std::optional<ShownFrame> lastSeen_;
    QTimer watch_;
    QElapsedTimer shownFor_;
};

} // namespace

void PlaceOnFirstShow(QWidget& window, QSize outerSize, std::optional<QPoint> topLeft) {
    window.installEventFilter(new Placer(window, outerSize, topLeft));
}
