#include "chrome/EPCtrls.h"

#include <QMouseEvent>

namespace ccp {

TepMoveForm::TepMoveForm(QWidget* parent) : QWidget(parent) {
    resize(100, 100);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(false);
}

void TepMoveForm::MouseDown(Qt::MouseButton button, int x, int y) {
    if (button == Qt::LeftButton && !Moving)
        Moving = true;
    GrabX = x;
    GrabY = y;
}

void TepMoveForm::MouseMove(int x, int y) {
    if (!Moving)
        return;
    QWidget* form = window();
    form->move(form->x() + x - GrabX, form->y());
    form->move(form->x(), form->y() + y - GrabY);
}

void TepMoveForm::MouseUp() {
    Moving = false;
}

void TepMoveForm::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), p.x(), p.y());
}

void TepMoveForm::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseMove(p.x(), p.y());
}

void TepMoveForm::mouseReleaseEvent(QMouseEvent*) {
    MouseUp();
}

} // namespace ccp
