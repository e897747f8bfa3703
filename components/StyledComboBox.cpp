#include "components/StyledComboBox.h"

#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyledItemDelegate>

namespace ccp {

namespace {

// Plain list items of the box's item height.
class ItemDelegate : public QStyledItemDelegate {
  public:
    explicit ItemDelegate(TStyledComboBox& box) : QStyledItemDelegate(&box), box_(box) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), box_.ItemHeight()};
    }

  private:
    TStyledComboBox& box_;
};

// The list drops down below the field, as the platform's drop-down lists do,
// or opens above it where the screen has no room below; some styles would lay
// it over the field with the current item on it.
class DropBelowStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    // The list's top edge lies on the row just below the field (its bottom
    // edge, when it opens upwards, on the row just above it), as wide as the
    // field.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        if (control == CC_ComboBox && sub == SC_ComboBoxListBoxPopup)
            return option->rect.adjusted(0, -1, 0, 1);
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
};

} // namespace

TStyledComboBox::TStyledComboBox(QWidget* parent) : QComboBox(parent) {
    auto* style = new DropBelowStyle;
    style->setParent(this);
    setStyle(style);
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new ItemDelegate(*this));
}

void TStyledComboBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}

void TStyledComboBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const int arrowWidth = r.height() - 4;
    p.fillRect(r, Qt::white);
    const QRect arrow(r.right() - arrowWidth - 1, r.top() + 2, arrowWidth, r.height() - 4);
    p.fillRect(arrow, ColorArrowBackground);
    p.setPen(ColorBorder);
    p.drawRect(r.adjusted(0, 0, -1, -1));

    // the arrow itself
    const QPoint c = arrow.center();
    QPainterPath tri;
    tri.moveTo(c.x() - 3, c.y() - 1);
    tri.lineTo(c.x() + 4, c.y() - 1);
    tri.lineTo(c.x() + 0.5, c.y() + 3);
    tri.closeSubpath();
    p.fillPath(tri, isEnabled() ? Qt::black : Qt::gray);

    QRect textRect = r.adjusted(3, 0, -arrowWidth - 4, 0);
    if (hasFocus()) {
        QRect sel = textRect.adjusted(-1, 3, 0, -3);
        p.fillRect(sel, palette().color(QPalette::Highlight));
        p.setPen(palette().color(QPalette::HighlightedText));
    } else {
        p.setPen(palette().color(QPalette::Text));
    }
    p.setFont(font());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, currentText());
}

} // namespace ccp
