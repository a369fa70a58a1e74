#include "ui/BitBtn.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <map>
#include <utility>

namespace {

bool IsEnter(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The same key stroke as Space, which the button already takes as a press.
QKeyEvent AsSpace(const QKeyEvent& event) {
    return QKeyEvent(event.type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), event.isAutoRepeat());
}

// Qt's own picture of a standard pixmap, in the size nearest above: the style would look for it in the
// desktop's icon theme first, which reads the theme's folders at every start (about 10 ms on an X server)
// and makes the buttons look different on every desktop.
QPixmap BuiltInPicture(QStyle::StandardPixmap picture, int size) {
    static const std::map<QStyle::StandardPixmap, const char*> names = {
        {QStyle::SP_FileDialogContentsView, "filecontents"},
        {QStyle::SP_FileDialogDetailedView, "viewdetailed"},
        {QStyle::SP_DriveHDIcon, "harddrive"},
        {QStyle::SP_DialogCloseButton, "standardbutton-close"},
        {QStyle::SP_TrashIcon, "trash"},
    };
    const auto name = names.find(picture);
    if (name == names.end()) {
        return {};
    }
    return QPixmap(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                       .arg(QLatin1String(name->second))
                       .arg(size <= 16 ? 16 : 32));
}

// One picture of the style at the size asked for. An icon of the style would read and decode every size
// the style has of it, up to 128 pixels, at each start of the program; a button needs one. The disabled
// state is drawn from it by the style. Kept with the style, so they go when it goes.
class StyleGlyphs : public QObject {
public:
    explicit StyleGlyphs(QStyle* style) : QObject(style), style_(style) { setObjectName(kName); }

    static StyleGlyphs& Of(QStyle* style) {
        if (auto* glyphs = style->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) {
            return *static_cast<StyleGlyphs*>(glyphs);
        }
        return *new StyleGlyphs(style);
    }

    const QIcon& Glyph(QStyle::StandardPixmap picture, int size) {
        auto it = glyphs_.find({picture, size});
        if (it == glyphs_.end()) {
            QPixmap pixmap = BuiltInPicture(picture, size);
            if (pixmap.isNull()) {
                pixmap = style_->standardPixmap(picture);
            }
            if (!pixmap.isNull() && pixmap.size() != QSize(size, size)) {
                pixmap = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
            it = glyphs_.emplace(std::make_pair(picture, size), QIcon(pixmap)).first;
        }
        return it->second;
    }

private:
    static constexpr const char* kName = "vedator-style-glyphs";
    QStyle* style_;
    std::map<std::pair<QStyle::StandardPixmap, int>, QIcon> glyphs_;
};

} // namespace

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
}

void BitBtn::SetGlyph(QStyle::StandardPixmap picture, int size) {
    setIcon(StyleGlyphs::Of(style()).Glyph(picture, size));
    setIconSize(QSize(size, size));
}

void BitBtn::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(*event)) {
        QKeyEvent space = AsSpace(*event);
        QPushButton::keyPressEvent(&space);
        event->setAccepted(space.isAccepted());
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BitBtn::keyReleaseEvent(QKeyEvent* event) {
    if (IsEnter(*event)) {
        QKeyEvent space = AsSpace(*event);
        QPushButton::keyReleaseEvent(&space);
        event->setAccepted(space.isAccepted());
        return;
    }
    QPushButton::keyReleaseEvent(event);
}
