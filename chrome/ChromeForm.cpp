/*
 * Gives a frameless top-level window its own frame, title strip and activation colours, and
 * centres it when it is first shown. Activation changes reach changeEvent, which picks one of two
 * colour schemes; SetActive stores the state, recolours the system buttons and schedules the
 * repaint in which FormPaint reads that state. The derived window supplies the title strip and the
 * buttons, so both must exist before the first activation change or paint.
 */
#include "chrome/ChromeForm.h"

#include "chrome/EPCtrls.h"
#include "components/StyledButton.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace ccp {

TChromeForm::TChromeForm(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

void TChromeForm::SetBackgroundColor() {
    QPalette p = palette();
    p.setColor(QPalette::Window, WindowColor);
    setPalette(p);
    setAutoFillBackground(true);
}

void TChromeForm::FormPaint(QPainter& canvas) {
    const TepMoveForm* mover = Mover();
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::NoBrush);
    // The outline reaches one pixel past the size it is given: for a window 200 wide, 199 puts the
    // right edge on column 199, the last visible one.
    canvas.drawRect(0, 0, width() - 1, height() - 1);
    canvas.fillRect(0, 0, mover->width(), mover->height(), Qt::black);

    canvas.setFont(font());
    const QFontMetrics fm(font());
    const QString caption = windowTitle();
    const int tw = fm.horizontalAdvance(caption);
    const int th = fm.height();
    // Each half is truncated on its own, as the design's pixel positions assume.
    const int x = mover->width() / 2 - tw / 2;
    // A strip 20 high and text 15 high give 10 - 7 = 3, where halving the difference would give 2.
    const int y = mover->height() / 2 - th / 2;
    canvas.setPen(TitleActive ? QColor(Qt::white) : InactiveColor);
    canvas.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop, caption);
}

void TChromeForm::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    FormPaint(canvas);
}

void TChromeForm::SetActive(bool active, const QColor& color) {
    TitleActive = active;
    for (TStyledButton* b : SystemButtons())
        b->SetFontColor(color);
    update();
}

void TChromeForm::FormActivate() {
    SetActive(true, Qt::white);
}
void TChromeForm::FormDeactivate() {
    SetActive(false, InactiveColor);
}

void TChromeForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // The event says only that activation changed, not which way, so the window's present
        // state is asked for.
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
    QWidget::changeEvent(event);
}

void TChromeForm::showEvent(QShowEvent* event) {
    // Only the first show centres the window; hidden and shown again, it stays where it was moved
    // to.
    if (!placed_) {
        placed_ = true;
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            const QRect avail = screen->geometry();
            move(avail.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QWidget::showEvent(event);
}

} // namespace ccp
