#include "components/HintStyler.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPolygon>

namespace ccp {

namespace {

constexpr int Margin = 3; // between the text and the border or the arrow field

// The control whose hint a pointer over `w` asks for: `w` or its nearest
// ancestor in the same window that has one.
QWidget* HintedControl(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty())
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

THintWindow::THintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    setFont(f);
}

QRect THintWindow::TextRect(const QString& text) const {
    const int left = 1 + ArrowFieldWidth + Margin;
    const int widest = MaxHintWidth - left - Margin - 1;
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, widest, 10000),
                                               Qt::TextWordWrap | Qt::AlignLeft, text);
    return {left, 1 + Margin - 1, r.width(), r.height()};
}

QSize THintWindow::HintSize(const QString& text) const {
    const QRect t = TextRect(text);
    return {t.right() + 1 + Margin + 1, t.bottom() + 1 + Margin - 1 + 1};
}

void THintWindow::ActivateHint(const QPoint& pos, const QString& text) {
    text_ = text;
    resize(HintSize(text));
    move(pos);
    show();
    update();
}

void THintWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ColorBackground);
    const QRect field(1, 1, ArrowFieldWidth, height() - 2);
    p.fillRect(field, ColorArrowBackground);
    p.setPen(ColorBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // An arrow pointing up, at the control below the pointer's tip.
    const int cx = field.left() + field.width() / 2;
    const int top = field.top() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(ColorArrow);
    p.drawPolygon(QPolygon({{cx, top}, {cx + 4, top + 4}, {cx - 4, top + 4}}));
    p.fillRect(QRect(cx - 1, top + 4, 3, 4), ColorArrow);

    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(TextRect(text_), Qt::TextWordWrap | Qt::AlignLeft, text_);
}

THintManager& THintManager::Instance() {
    static QPointer<THintManager> instance;
    if (!instance) {
        instance = new THintManager;
        instance->setParent(qApp);
        qApp->installEventFilter(instance);
    }
    return *instance;
}

THintManager::THintManager() : window_(std::make_unique<THintWindow>()) {
    showTimer_.setSingleShot(true);
    hideTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, &THintManager::ShowHint);
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        HideHint();
        hintActive_ = false;
    });
}

void THintManager::SetHintWindow(std::unique_ptr<THintWindow> window) {
    if (window_->isVisible())
        HideHint();
    window_ = std::move(window);
}

void THintManager::SetHintControl(QWidget* control) {
    if (control == control_)
        return;
    control_ = control;
    showTimer_.stop();
    if (window_->isVisible())
        HideHint();
    if (!control)
        return;
    showTimer_.start(hintActive_ ? HintShortPause : HintPause);
}

void THintManager::ShowHint() {
    if (!control_ || !control_->isVisible())
        return;
    // Below the pointer, clear of the cursor shape, as the desktop places tips.
    window_->ActivateHint(QCursor::pos() + QPoint(0, 20), control_->toolTip());
    hintActive_ = true;
    hideTimer_.start(HintHidePause);
}

void THintManager::HideHint() {
    hideTimer_.stop();
    window_->hide();
}

void THintManager::CancelHint() {
    showTimer_.stop();
    HideHint();
    hintActive_ = false;
}

bool THintManager::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        return true; // ours replace Qt's
    case QEvent::Enter:
        // Entering a widget enters its ancestors first; an ancestor's enter that
        // comes late says nothing new about the control inside it.
        if (auto* w = qobject_cast<QWidget*>(watched);
            w && w != window_.get() && !(control_ && w->isAncestorOf(control_)))
            SetHintControl(HintedControl(w));
        break;
    case QEvent::Leave:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w != window_.get()) {
            if (w->isWindow()) {
                SetHintControl(nullptr);
                hintActive_ = false;
            } else {
                SetHintControl(HintedControl(w->parentWidget()));
            }
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        // The user has moved on: the hint goes and stays away from this control.
        if (watched->isWidgetType() || watched == qApp)
            CancelHint();
        break;
    default:
        break;
    }
    return false;
}

THintStyler::THintStyler(QObject* owner) : QObject(owner), Font("MS Sans Serif") {
    Font.setPixelSize(11);
    THintManager& hints = THintManager::Instance();
    auto window = std::make_unique<THintWindow>();
    window->setFont(Font);
    window->ColorBackground = ColorBackground;
    window->ColorBorder = ColorBorder;
    window->ColorArrowBackground = ColorArrowBackground;
    window->ColorArrow = ColorArrow;
    window->MaxHintWidth = MaxHintWidth;
    hints.SetHintWindow(std::move(window));
    hints.HintPause = 500;
    hints.HintShortPause = 25;
    hints.HintHidePause = 5000;
}

} // namespace ccp
