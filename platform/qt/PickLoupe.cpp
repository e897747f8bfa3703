/*
 * Shows a magnified patch of screen beside the pointer and turns physical screen pixels into Qt's
 * logical coordinates. ShowAt stores the image, places the window on the pointer's screen and asks
 * for a repaint. paintEvent, Centre and Text all read that one stored image, so the text drawn
 * matches the outlined pixel. Screens are looked up by their physical rectangles, because the
 * pointer's position arrives in physical pixels.
 */
#include "platform/qt/PickLoupe.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ccp {

namespace {

constexpr int Grid = PickLoupe::Span * PickLoupe::Cell;
constexpr int Border = 1, TextGap = 6, TextWidth = 58;
// Clear of the cross-hair, and far enough that the loupe never covers the
// pixels it shows.
constexpr int FromPointer = 16;

struct ScreenSpan {
    QRect logical;
    QRect physical;
    qreal ratio = 1;
};

ScreenSpan SpanOf(const QScreen& s) {
    // Qt keeps a screen's corner where the window system has it and scales
    // only what lies beyond it.
    const QRect g = s.geometry();
    const qreal ratio = s.devicePixelRatio();
    return {g,
            QRect(g.topLeft(), QSize(static_cast<int>(std::lround(g.width() * ratio)),
                                     static_cast<int>(std::lround(g.height() * ratio)))),
            ratio};
}

// Tests the physical rectangle: at ratio 2 a 1920 wide screen spans 3840 pixels, and its logical
// rectangle would miss half of them.
std::optional<ScreenSpan> ScreenOf(const QPoint& physical) {
    for (QScreen* s : QGuiApplication::screens()) {
        const ScreenSpan span = SpanOf(*s);
        if (span.physical.contains(physical))
            return span;
    }
    return std::nullopt;
}

} // namespace

// Only the distance from the screen's corner is scaled. With ratio 2 and a corner at x 1920,
// physical 2021 lies 101 in, which floors to 50 and gives 1970. A point on no screen comes back
// unchanged.
QPoint LogicalFromPhysical(const QPoint& physical) {
    const auto span = ScreenOf(physical);
    if (!span)
        return physical;
    const QPoint from = physical - span->logical.topLeft();
    return span->logical.topLeft() + QPoint(static_cast<int>(std::floor(from.x() / span->ratio)),
                                            static_cast<int>(std::floor(from.y() / span->ratio)));
}

QString HexText(const QColor& colour) {
    return QString::asprintf("#%02x%02x%02x", colour.red(), colour.green(), colour.blue());
}

PickLoupe::PickLoupe()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint) {
    setObjectName("PickLoupe");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    // 99 + 2 + 6 + 58 gives a width of 165, and 99 + 2 a height of 101.
    setFixedSize(Grid + 2 * Border + TextGap + TextWidth, Grid + 2 * Border);
}

void PickLoupe::ShowAt(const QImage& pixels, const QPoint& pointer) {
    pixels_ = pixels;
    const QPoint at = LogicalFromPhysical(pointer);
    QPoint corner = at + QPoint(FromPointer, FromPointer);
    if (const auto span = ScreenOf(pointer)) {
        const QRect screen = span->logical;
        // right() is the last column inside the screen, hence the + 1. On a screen 1920 wide, a
        // pointer at 1900 would put the loupe's end at 2081, so its corner flips to 1719.
        if (corner.x() + width() > screen.right() + 1)
            corner.setX(at.x() - FromPointer - width());
        if (corner.y() + height() > screen.bottom() + 1)
            corner.setY(at.y() - FromPointer - height());
    }
    move(corner);
    if (!isVisible())
        show();
    update();
}

// Gives an invalid colour before the first image, which HexText writes as #000000.
QColor PickLoupe::Centre() const {
    if (pixels_.isNull())
        return {};
    return pixels_.pixelColor(Span / 2, Span / 2);
}

QString PickLoupe::Text() const {
    return HexText(Centre());
}

void PickLoupe::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(QRect(0, 0, Grid + 2 * Border - 1, Grid + 2 * Border - 1));
    for (int y = 0; y < Span && y < pixels_.height(); ++y)
        for (int x = 0; x < Span && x < pixels_.width(); ++x)
            p.fillRect(Border + x * Cell, Border + y * Cell, Cell, Cell, pixels_.pixelColor(x, y));
    // Faint lines between the screen's pixels, so that each shows as a
    // square even among pixels of one colour.
    p.setPen(QColor(128, 128, 128, 70));
    for (int i = 1; i < Span; ++i) {
        p.drawLine(Border + i * Cell, Border, Border + i * Cell, Border + Grid - 1);
        p.drawLine(Border, Border + i * Cell, Border + Grid - 1, Border + i * Cell);
    }
    // The pointer's pixel, outlined black and white so that it shows on any
    // colour.
    const QRect centre(Border + (Span / 2) * Cell, Border + (Span / 2) * Cell, Cell, Cell);
    // drawRect reaches one pixel beyond the rectangle's size: black runs from 44 to 56, just
    // around the cell at 45 to 55, and white along the cell's own edge.
    p.setPen(Qt::black);
    p.drawRect(centre.adjusted(-1, -1, 0, 0));
    p.setPen(Qt::white);
    p.drawRect(centre.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawRect(QRect(0, 0, width() - 1, height() - 1));
    p.drawText(QRect(Grid + 2 * Border + TextGap, 0, TextWidth, height()),
               Qt::AlignLeft | Qt::AlignVCenter, Text());
}

} // namespace ccp
