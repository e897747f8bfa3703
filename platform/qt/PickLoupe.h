#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace ccp {

// The magnified pixels around the pointer, shown beside it while the program
// picks a colour itself (X11, Windows): every screen pixel a square, the one
// under the pointer outlined, its #rrggbb to the right.
class PickLoupe : public QWidget {
    Q_OBJECT

  public:
    static constexpr int Span = 9;  // screen pixels across and down, odd
    static constexpr int Cell = 11; // the loupe's pixels for one of them

    PickLoupe();

    // Shows `pixels` (Span x Span, the pointer's pixel in the middle) beside
    // the pointer at the physical pixel `pointer`, on the screen's side that
    // has room.
    void ShowAt(const QImage& pixels, const QPoint& pointer);
    // The pointer's pixel and its text.
    QColor Centre() const;
    QString Text() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage pixels_;
};

// Where the physical screen pixel `physical` lies in Qt's global coordinates,
// which a scale factor makes coarser than the screen's own.
QPoint LogicalFromPhysical(const QPoint& physical);

// The text a colour is found by: #rrggbb.
QString HexText(const QColor& colour);

} // namespace ccp
