#pragma once

#include <QWidget>

namespace ccp {

// The title-strip mover: dragging it with the left button moves the window it
// belongs to. It draws nothing; the window's own black strip shows through.
class TepMoveForm : public QWidget {
    Q_OBJECT

  public:
    explicit TepMoveForm(QWidget* parent = nullptr);

    bool Moving = false;
    int GrabX = 0;
    int GrabY = 0;

    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace ccp
