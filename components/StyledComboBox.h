#pragma once

#include <QColor>
#include <QComboBox>

namespace ccp {

// The component pack's flat drop-down list: white field, a coloured arrow
// area and a 1-pixel border. Tells when its list drops down.
class TStyledComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QColor ColorArrowBackground MEMBER ColorArrowBackground)
    Q_PROPERTY(QColor ColorBorder MEMBER ColorBorder)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)

  public:
    explicit TStyledComboBox(QWidget* parent = nullptr);

    QColor ColorArrowBackground{239, 233, 224};
    QColor ColorBorder{162, 154, 130};

    // The height of one item of the dropped-down list.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height) { itemHeight_ = height; }

    void showPopup() override;

  signals:
    void DropDown();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int itemHeight_ = 13;
};

} // namespace ccp
