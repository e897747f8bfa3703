#pragma once

#include <QWidget>

namespace ccp {

// The title-strip mover: dragging it with the left button moves the window it
// belongs to. It draws nothing; the window's own black strip shows through.
// Where the window system does not let the program place its windows, a left
// press hands the drag to the window system instead.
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

  private:
    // Asks the window system to carry the drag that a left press starts; true
    // when it does.
    bool HandOverDrag();
};

} // namespace ccp
