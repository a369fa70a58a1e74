#pragma once

#include <QPushButton>
#include <QStyle>

// A push button with a small picture before its caption. Enter presses it while it has the focus, as
// Space does; it is never a default button that Enter presses from another control.
class BitBtn : public QPushButton {
    Q_OBJECT

public:
    explicit BitBtn(QWidget* parent = nullptr);
    void SetGlyph(QStyle::StandardPixmap picture, int size = 16);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
