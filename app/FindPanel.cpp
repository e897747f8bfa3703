#include "app/FindPanel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace ccp {

namespace {
constexpr int CaptionWidth = 30, StatusWidth = 72, Gap = 4;
} // namespace

TFindPanel::TFindPanel(const QColor& lineColor, QWidget* parent)
    : QWidget(parent), lineColor_(lineColor), caption_(new QLabel("Find:", this)),
      edit_(new QLineEdit(this)), status_(new QLabel(this)) {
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
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, &TFindPanel::TextChanged);
    hide();
}

void TFindPanel::SetStatus(const QString& text) {
    status_->setText(text);
}

void TFindPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), 1), lineColor_);
}

void TFindPanel::resizeEvent(QResizeEvent*) {
    const int h = height() - 1;
    caption_->setGeometry(Gap, 1, CaptionWidth, h);
    edit_->setGeometry(Gap + CaptionWidth, 1, width() - CaptionWidth - StatusWidth - 3 * Gap, h);
    status_->setGeometry(width() - StatusWidth - Gap, 1, StatusWidth, h);
}

bool TFindPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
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
