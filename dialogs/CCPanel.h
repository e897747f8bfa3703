#pragma once

#include <QColor>
#include <QWidget>

namespace ccp {

// A panel that draws its bevels with two colours of its own: with a lowered
// bevel and nothing inside, an etched line.
class TCCPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor HighLightColor READ HighLightColor WRITE SetHighLightColor)
    Q_PROPERTY(QColor ShadowColor READ ShadowColor WRITE SetShadowColor)
    Q_PROPERTY(TPanelBevel BevelOuter MEMBER BevelOuter)
    Q_PROPERTY(TPanelBevel BevelInner MEMBER BevelInner)

  public:
    enum TPanelBevel { bvNone, bvLowered, bvRaised };
    Q_ENUM(TPanelBevel)

    explicit TCCPanel(QWidget* parent = nullptr);

    TPanelBevel BevelOuter = bvRaised;
    TPanelBevel BevelInner = bvNone;
    int BevelWidth = 1;
    int BorderWidth = 0;
    QColor Color;
    QString Caption;
    Qt::Alignment Alignment = Qt::AlignHCenter;

    QColor HighLightColor() const { return highLight_; }
    QColor ShadowColor() const { return shadow_; }
    // Each stores the colour and repaints, whatever it was before.
    void SetHighLightColor(const QColor& color);
    void SetShadowColor(const QColor& color);

    void Paint(QPainter& canvas);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor highLight_;
    QColor shadow_;
};

// Draws `width` rings in `rect` with `top` on the left and top edges and
// `bottom` on the right and bottom ones, shrinking `rect` by a pixel a ring,
// as the class library's 3-D frame routine does.
void Frame3D(QPainter& canvas, QRect& rect, const QColor& top, const QColor& bottom, int width);

} // namespace ccp
