/*
 * Draws the find strip and turns typing, keys and clicks into signals; the searching is left to
 * whoever connects to them. The constructor builds the children and leaves the strip hidden,
 * resizeEvent places them by hand, and eventFilter sees the line editor's keys before the editor
 * does. A change of text made by code emits TextChanged too, so it starts a find just as typing
 * does.
 */
#include "app/FindPanel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace ccp {

namespace {
constexpr int CaptionWidth = 30, StatusWidth = 72, Gap = 4, PickWidth = 20;

const char* const PickHint = "Pick a colour from the screen (Ctrl+E)";

// An eyedropper, its tip at the bottom left.
QIcon Eyedropper() {
    QPixmap pixmap(16, 16);
    // A new pixmap's pixels are undefined; without this fill the icon would show them round the
    // strokes.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(48, 48, 48), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2.5, 13.5), QPointF(9, 7)); // the glass
    p.setPen(QPen(QColor(48, 48, 48), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 5), QPointF(11, 9)); // the collar
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(48, 48, 48));
    p.drawEllipse(QPointF(11.5, 4.5), 3, 3); // the bulb
    return QIcon(pixmap);
}
} // namespace

TFindPanel::TFindPanel(const QColor& lineColor, QWidget* parent)
    : QWidget(parent), lineColor_(lineColor), caption_(new QLabel("Find:", this)),
      edit_(new QLineEdit(this)), status_(new QLabel(this)), pick_(new QToolButton(this)) {
    setObjectName("FindPanel");
    edit_->setObjectName("FindEdit");
    status_->setObjectName("FindStatus");
    edit_->setFrame(false);
    QPalette white = edit_->palette();
    white.setColor(QPalette::Base, Qt::white);
    edit_->setPalette(white);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette grey = status_->palette();
    grey.setColor(QPalette::WindowText, QColor(96, 96, 96));
    status_->setPalette(grey);
    pick_->setObjectName("PickBtn");
    pick_->setIcon(Eyedropper());
    pick_->setAutoRaise(true);
    // Ctrl+E reaches it from the keyboard; the window's tab order stays.
    pick_->setFocusPolicy(Qt::NoFocus);
    pick_->setToolTip(PickHint);
    // A screen reader names it by this; the hint may say why it is disabled.
    pick_->setAccessibleName("Pick a colour from the screen");
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, &TFindPanel::TextChanged);
    connect(pick_, &QToolButton::clicked, this, &TFindPanel::Pick);
    hide();
}

void TFindPanel::SetStatus(const QString& text) {
    status_->setText(text);
}

void TFindPanel::SetPickable(const QString& unavailable) {
    // An empty text means that picking is possible; any other is taken as the reason it is not.
    pick_->setEnabled(unavailable.isEmpty());
    pick_->setToolTip(unavailable.isEmpty() ? QString(PickHint) : unavailable);
}

void TFindPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), 1), lineColor_);
}

void TFindPanel::resizeEvent(QResizeEvent*) {
    // The top pixel belongs to the line paintEvent draws, so the children start at y = 1 and, in a
    // panel 21 high, are 20 high.
    const int h = height() - 1;
    caption_->setGeometry(Gap, 1, CaptionWidth, h);
    // The editor takes what the fixed widths and three gaps leave. In a panel 300 wide that is 300
    // - 30 - 72 - 20 - 12 = 166, from x = 34 to 200; the status starts one gap later, at 204.
    edit_->setGeometry(Gap + CaptionWidth, 1,
                       width() - CaptionWidth - StatusWidth - PickWidth - 3 * Gap, h);
    status_->setGeometry(width() - StatusWidth - PickWidth - Gap, 1, StatusWidth, h);
    pick_->setGeometry(width() - PickWidth, 1, PickWidth, h);
}

bool TFindPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_)
        return false;
    // The line editor would take Ctrl+E as "to the end of the line"; here it
    // is the window's: a pick.
    if (event->type() == QEvent::ShortcutOverride)
        return static_cast<QKeyEvent*>(event)->keyCombination() ==
               QKeyCombination(Qt::ControlModifier, Qt::Key_E);
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        // Returning true stops the key before the line editor handles it; keys not listed here go
        // on to it as usual.
        emit(shift ? Previous() : Next());
        return true;
    case Qt::Key_Escape:
        emit Closed();
        return true;
    default:
        return false;
    }
}

} // namespace ccp
