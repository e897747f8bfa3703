#include "chrome/EPCtrls.h"

#include "platform/qt/WindowSystem.h"

#include <QCoreApplication>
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
    if (!handle || !system.StartSystemMove(*handle))
        return false;
    // The window system keeps the release to itself. Without one Qt would take
    // the button as held and send every move to the strip, so that no other
    // control saw the pointer come (no hints, no hot buttons) until the next
    // click: the press ends here for Qt, once it has been handled.
    const QPointF at = mapTo(window(), QPoint(0, 0));
    QCoreApplication::postEvent(handle, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                        mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
    return true;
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
