#include "ui/BitBtn.h"

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
}

void BitBtn::SetGlyph(QStyle::StandardPixmap picture, int size) {
    setIcon(style()->standardIcon(picture, nullptr, this));
    setIconSize(QSize(size, size));
}
