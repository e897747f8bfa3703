#include "components/HintStyler.h"

#include "platform/qt/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QWindow>

#include <algorithm>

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

// The hint never takes the pointer from the control beneath it: the window
// system passes clicks and moves through to whatever lies under it. On X11 Qt
// makes a hint's window anew when it is first shown if the window is not asked
// to stay on top (a hint always does), and the new window loses the empty
// input shape that lets the pointer through; asked from the start, the first
// window is kept.
THintWindow::THintWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput) {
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

QPoint HintPosition(const QPoint& pointer, const QSize& size, const QRect& screen) {
    // Below the pointer, clear of the cursor shape; where that would run off
    // the screen, to the left of the pointer or above it instead, and in any
    // case wholly on the screen.
    QPoint p = pointer + QPoint(0, HintBelowPointer);
    if (p.x() + size.width() > screen.x() + screen.width())
        p.rx() = pointer.x() - size.width();
    if (p.y() + size.height() > screen.y() + screen.height())
        p.ry() = pointer.y() - HintAbovePointer - size.height();
    p.rx() = std::max(screen.x(), std::min(p.x(), screen.x() + screen.width() - size.width()));
    p.ry() = std::max(screen.y(), std::min(p.y(), screen.y() + screen.height() - size.height()));
    return p;
}

THintManager::THintManager() : window_(std::make_unique<THintWindow>()) {
    // The pauses are short and seen: a coarse timer may end them 5 % early or late.
    for (QTimer* t : {&showTimer_, &hideTimer_, &leftTimer_}) {
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
    }
    connect(&showTimer_, &QTimer::timeout, this, &THintManager::ShowHint);
    connect(&hideTimer_, &QTimer::timeout, this, &THintManager::HideHint);
    connect(&leftTimer_, &QTimer::timeout, this, [this] {
        if (!control_)
            HideHint();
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
    if (!control) {
        // The pointer may be on its way straight into the next hinted control
        // (a leave comes just before the enter): the hint goes once the events
        // at hand are handled, unless a next control took over by then.
        if (window_->isVisible())
            leftTimer_.start(0);
        return;
    }
    const bool showing = window_->isVisible();
    if (showing)
        HideHint();
    showTimer_.start(showing ? HintShortPause : HintPause);
}

void THintManager::ShowHint() {
    if (!control_ || !control_->isVisible())
        return;
    const QPoint pointer = QCursor::pos();
    const QString text = control_->toolTip();
    QPoint at = pointer + QPoint(0, HintBelowPointer);
    // Where the window system places windows itself, it also keeps a hint on
    // the screen; elsewhere the hint is kept on the screen that holds the pointer.
    if (WindowSystem::Current().CanPlaceWindows()) {
        QScreen* screen = QGuiApplication::screenAt(pointer);
        if (!screen)
            screen = control_->screen();
        if (screen)
            at = HintPosition(pointer, window_->HintSize(text), screen->geometry());
    }
    // The hint belongs to the control's window: a Wayland compositor places a
    // hint only beside a window of the program, and takes it away with it.
    (void)TopLevelWinId(*window_);
    if (QWindow* hint = window_->windowHandle())
        hint->setTransientParent(control_->window()->windowHandle());
    window_->ActivateHint(at, text);
    hideTimer_.start(HintHidePause);
}

void THintManager::HideHint() {
    hideTimer_.stop();
    leftTimer_.stop();
    window_->hide();
}

void THintManager::CancelHint() {
    showTimer_.stop();
    HideHint();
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
