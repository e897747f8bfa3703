#include "components/StyledButton.h"

#include <QHoverEvent>
#include <QPainter>

namespace ccp {

TStyledButton::TStyledButton(QWidget* parent) : QPushButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setAutoDefault(false);
}

QColor TStyledButton::FontColor() const {
    return palette().color(QPalette::ButtonText);
}

void TStyledButton::SetFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, color);
    setPalette(p);
    repaint();
}

// The pointer's position is never asked of the system: a Wayland compositor
// tells a program where the pointer is only by the events it sends, so the
// global position may be stale (after a hint, or once the pointer has been in
// another program's window).
bool TStyledButton::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        SetHot(true);
        break;
    case QEvent::HoverMove:
        // A move over the button also says so: an enter is not sent again
        // when a modal dialog above it closes. Held, the button gets the moves
        // off it too.
        SetHot(rect().contains(static_cast<QHoverEvent*>(e)->position().toPoint()));
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
    case QEvent::Hide:
    // A button whose click opened a modal dialog hears no leave when the
    // pointer moves on meanwhile.
    case QEvent::WindowBlocked:
        SetHot(false);
        break;
    default:
        break;
    }
    return QPushButton::event(e);
}

void TStyledButton::SetHot(bool hot) {
    if (hot == hot_)
        return;
    hot_ = hot;
    update();
}

namespace {

void Edge(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
}

// The symbol font's window glyphs, drawn by hand: the font itself is a
// Windows font that other systems lack.
bool DrawSymbolGlyph(QPainter& p, const QRect& r, const QString& text, const QColor& color) {
    const QPoint c = r.center();
    if (text == "0") { // minimise: a bar at the foot
        p.fillRect(QRect(c.x() - 3, c.y() + 2, 7, 2), color);
        return true;
    }
    if (text == "r") { // close: a cross
        QPen pen(color, 2);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawLine(c.x() - 3, c.y() - 3, c.x() + 4, c.y() + 4);
        p.drawLine(c.x() + 4, c.y() - 3, c.x() - 3, c.y() + 4);
        return true;
    }
    return false;
}

// The keyboard focus as the system draws it on its own buttons: a dotted
// rectangle over the face, which keeps its colour. (The style's focus frame
// would fill the face, and the face tells idle, hot and pressed apart.)
void FocusRing(QPainter& p, const QRect& r, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(color, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

void TStyledButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const bool pressed = isDown();
    const bool hot = Hot();
    p.fillRect(r, pressed ? ColorDown : hot ? ColorFocused : Color);
    if (pressed)
        Edge(p, r, ColorShadow, ColorHighLight);
    else if (hot)
        Edge(p, r, ColorHighLight, ColorShadow);
    else {
        p.setPen(ColorBorder);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }

    const QColor textColor = FontColor();
    if (font().family() == "Marlett" && DrawSymbolGlyph(p, r, text(), textColor)) {
        // The face and border stay black in every state; the keyboard focus
        // shows as a dotted ring inside them, in the glyph's colour.
        if (hasFocus())
            FocusRing(p, r.adjusted(2, 2, -2, -2), textColor);
        return;
    }
    p.setFont(font());
    p.setPen(textColor);
    const QRect textRect = pressed ? r.translated(1, 1) : r;
    p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus())
        FocusRing(p, r.adjusted(3, 3, -3, -3), textColor);
}

} // namespace ccp
