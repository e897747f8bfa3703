#pragma once

#include <QColor>
#include <QPushButton>

namespace ccp {

// The flat push button of the component pack: a face colour per state, a
// 1-pixel border when idle, a raised edge under the pointer and a sunken one
// while pressed. "&" in the caption marks the Alt accelerator.
class TStyledButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor Color MEMBER Color)
    Q_PROPERTY(QColor ColorFocused MEMBER ColorFocused)
    Q_PROPERTY(QColor ColorDown MEMBER ColorDown)
    Q_PROPERTY(QColor ColorBorder MEMBER ColorBorder)
    Q_PROPERTY(QColor ColorHighLight MEMBER ColorHighLight)
    Q_PROPERTY(QColor ColorShadow MEMBER ColorShadow)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)

  public:
    explicit TStyledButton(QWidget* parent = nullptr);

    QColor Color{239, 233, 224};
    QColor ColorFocused{239, 233, 224};
    QColor ColorDown{210, 210, 193};
    QColor ColorBorder{160, 150, 131};
    QColor ColorHighLight{Qt::white};
    QColor ColorShadow{Qt::black};

    QColor FontColor() const;
    // Repaints at once, as the component does when its font changes.
    void SetFontColor(const QColor& color);
    // Whether the pointer is over the button now (pressed or not), as the
    // pointer's own events to the button tell it.
    bool Hot() const { return hot_; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void SetHot(bool hot);
    bool hot_ = false;
};

} // namespace ccp
