#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

// Answers the real message boxes a handler opens: records caption, text and icon of each, then presses
// its "OK". Lives for one test step.
class ModalWatcher : public QObject {
    Q_OBJECT

public:
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QString button;
    };

    ModalWatcher();
    const std::vector<Seen>& Boxes() const { return seen_; }

private:
    void Poll();

    QTimer timer_;
    std::vector<Seen> seen_;
};
