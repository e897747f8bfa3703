#include "chrome/EPCtrls.h"

#include "platform/qt/WindowSystem.h"

#include <QMouseEvent>
#include <QWindow>

namespace ccp {

TepMoveForm::TepMoveForm(QWidget* parent) : QWidget(parent) {
    resize(100, 100);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(false);
}

void TepMoveForm::MouseDown(Qt::MouseButton button, int x, int y) {
    if (button == Qt::LeftButton && !Moving && !HandOverDrag())
        Moving = true;
    GrabX = x;
    GrabY = y;
}

bool TepMoveForm::HandOverDrag() {
    // Where the program may place its windows, the window follows the pointer
    // exactly; elsewhere only the window system can move it, and it carries
    // the drag to the release by itself.
    WindowSystem& system = WindowSystem::Current();
    if (system.CanPlaceWindows())
        return false;
    QWindow* handle = window()->windowHandle();
    return handle && system.StartSystemMove(*handle);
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
