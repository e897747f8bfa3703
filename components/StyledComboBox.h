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

  public:
    explicit TStyledComboBox(QWidget* parent = nullptr);

    QColor ColorArrowBackground{239, 233, 224};
    QColor ColorBorder{162, 154, 130};

    void showPopup() override;

  signals:
    void DropDown();

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ccp
