#include "dialogs/CCPanel.h"

#include <QPainter>
#include <QPalette>

namespace ccp {

namespace {

// A pen line from `from` to `to`, horizontal or vertical, that leaves its end
// point unpainted, as the desktop's LineTo does. Gives the end point, where
// the next line starts.
QPoint LineTo(QPainter& canvas, QPoint from, QPoint to, const QColor& color) {
    const int dx = (to.x() > from.x()) - (to.x() < from.x());
    const int dy = (to.y() > from.y()) - (to.y() < from.y());
    for (QPoint p = from; p != to; p += QPoint(dx, dy))
        canvas.fillRect(p.x(), p.y(), 1, 1, color);
    return to;
}

} // namespace

void Frame3D(QPainter& canvas, QRect& rect, const QColor& top, const QColor& bottom, int width) {
    // Edges as coordinates of the last pixel column and row, as the routine
    // takes them; QRect's right() and bottom() are exactly that.
    int left = rect.left(), topY = rect.top(), right = rect.right(), bottomY = rect.bottom();
    for (int i = 0; i < width; ++i) {
        QPoint p = LineTo(canvas, {left, bottomY}, {left, topY}, top);
        LineTo(canvas, p, {right, topY}, top);
        p = LineTo(canvas, {right, topY}, {right, bottomY}, bottom);
        LineTo(canvas, p, {left - 1, bottomY}, bottom);
        ++left;
        ++topY;
        --right;
        --bottomY;
    }
    rect = QRect(QPoint(left, topY), QPoint(right, bottomY));
}

TCCPanel::TCCPanel(QWidget* parent)
    : QWidget(parent), Color(palette().color(QPalette::Button)),
      highLight_(palette().color(QPalette::Light)), shadow_(palette().color(QPalette::Dark)) {
    resize(185, 41);
}

void TCCPanel::SetHighLightColor(const QColor& color) {
    highLight_ = color;
    update();
}

void TCCPanel::SetShadowColor(const QColor& color) {
    shadow_ = color;
    update();
}

void TCCPanel::Paint(QPainter& canvas) {
    QRect r = rect();
    auto bevel = [&](TPanelBevel kind) {
        if (kind == bvNone)
            return;
        const bool raised = kind == bvRaised;
        Frame3D(canvas, r, raised ? highLight_ : shadow_, raised ? shadow_ : highLight_,
                BevelWidth);
    };
    bevel(BevelOuter);
    Frame3D(canvas, r, Color, Color, BorderWidth);
    bevel(BevelInner);
    if (r.isValid())
        canvas.fillRect(r, Color);

    if (Caption.isEmpty())
        return;
    canvas.setFont(font());
    const int h = canvas.fontMetrics().height();
    // The caption's top as an unsigned shift, as the routine computes it.
    r.setTop(static_cast<int>(static_cast<unsigned>(r.top() + r.bottom() + 1 - h) >> 1));
    r.setHeight(h);
    canvas.setPen(palette().color(QPalette::WindowText));
    const Qt::Alignment horizontal = Alignment & Qt::AlignHorizontal_Mask;
    canvas.drawText(r, int(horizontal | Qt::AlignVCenter | Qt::TextExpandTabs), Caption.left(255));
}

void TCCPanel::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    Paint(canvas);
}

} // namespace ccp
