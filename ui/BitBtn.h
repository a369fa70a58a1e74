#pragma once

#include <QPushButton>
#include <QStyle>

// A push button with a small picture before its caption.
class BitBtn : public QPushButton {
    Q_OBJECT

public:
    explicit BitBtn(QWidget* parent = nullptr);
    void SetGlyph(QStyle::StandardPixmap picture, int size = 16);
};
