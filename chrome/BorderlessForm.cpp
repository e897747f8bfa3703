#include "chrome/BorderlessForm.h"

#include "chrome/EPCtrls.h"
#include "components/HintStyler.h"
#include "components/StyledButton.h"
#include "platform/qt/WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QWindowStateChangeEvent>

namespace ccp {

namespace {

// Windows minimised together by MinimizeApplication, restored together.
QList<QPointer<TBorderlessForm>>& MinimizedTogether() {
    static QList<QPointer<TBorderlessForm>> windows;
    return windows;
}

} // namespace

TBorderlessForm::TBorderlessForm(const Services& services, QWidget* parent)
    : QWidget(parent), ClickSound(services.sound), HintStyler(new THintStyler(this)),
      services_(services) {
    // A dialog is transient for its owner: the window system keeps it above
    // the owner and gives the program one taskbar entry.
    setWindowFlags((parent ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint);
}

TBorderlessForm::~TBorderlessForm() {
    if (loop_)
        loop_->quit();
}

void TBorderlessForm::InitChrome() {
    // The designs give 8-point type at 96 pixels per inch: 11 pixels, whatever
    // this screen's resolution.
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    for (TStyledButton* b : SystemButtons()) {
        QFont glyph = b->font();
        glyph.setPixelSize(13);
        glyph.setBold(true);
        b->setFont(glyph);
        b->Color = b->ColorFocused = b->ColorDown = b->ColorBorder = Qt::black;
        b->SetFontColor(Qt::white);
    }
    // Activation must never move the keyboard focus into a control by itself:
    // with the window holding the focus, Qt's activation restores it to the
    // window rather than to the first control in tab order.
    setFocusPolicy(Qt::ClickFocus);
    setFocus(Qt::OtherFocusReason);
    // Every window keeps its designed size; the window system floats it.
    FixSize(*this);
}

void TBorderlessForm::FrameList(QWidget* holder, QWidget* list) {
    holder->setPalette(QPalette(InactiveColor));
    holder->setAutoFillBackground(true);
    QPalette p = list->palette();
    p.setColor(QPalette::Base, Qt::white);
    list->setPalette(p);
}

void TBorderlessForm::SetBackgroundColor() {
    QPalette p = palette();
    p.setColor(QPalette::Window, WindowColor);
    setPalette(p);
    setAutoFillBackground(true);
}

void TBorderlessForm::FormPaint(QPainter& canvas) {
    const TepMoveForm* mover = Mover();
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(0, 0, width() - 1, height() - 1);
    canvas.fillRect(0, 0, mover->width(), mover->height(), Qt::black);

    canvas.setFont(font());
    const QFontMetrics fm(font());
    const QString caption = windowTitle();
    const int tw = fm.horizontalAdvance(caption);
    const int th = fm.height();
    // Each half is truncated on its own, as the design's pixel positions assume.
    const int x = mover->width() / 2 - tw / 2;
    const int y = mover->height() / 2 - th / 2;
    canvas.setPen(TitleActive ? QColor(Qt::white) : InactiveColor);
    canvas.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop, caption);
}

void TBorderlessForm::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    FormPaint(canvas);
}

void TBorderlessForm::SetActive(bool active, const QColor& color) {
    TitleActive = active;
    for (TStyledButton* b : SystemButtons())
        b->SetFontColor(color);
    update();
}

void TBorderlessForm::FormActivate() {
    SetActive(true, Qt::white);
}
void TBorderlessForm::FormDeactivate() {
    SetActive(false, InactiveColor);
}

void TBorderlessForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    } else if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) {
            auto windows = std::exchange(MinimizedTogether(), {});
            for (const QPointer<TBorderlessForm>& w : windows)
                if (w && w != this)
                    w->showNormal();
        }
    }
    QWidget::changeEvent(event);
}

void TBorderlessForm::showEvent(QShowEvent* event) {
    // Centred on the screen at the first showing, where the program may place
    // its windows; elsewhere the window system chooses the place.
    if (!placed_ && WindowSystem::Current().CanPlaceWindows()) {
        placed_ = true;
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            move(CentredOn(screen->geometry(), size()));
    }
    QWidget::showEvent(event);
}

void TBorderlessForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // However the window went away, its modal display is over.
    if (loop_ && !isMinimized())
        loop_->quit();
}

int TBorderlessForm::ShowModal() {
    modalResult_ = 0;
    // As on the desktop the program was designed for, the window that was
    // active before gets the activation back when the dialog closes.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    setWindowModality(Qt::ApplicationModal);
    if (parentWidget())
        KeepOffTaskbar(*this);
    QEventLoop loop;
    loop_ = &loop;
    show();
    raise();
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    if (isVisible())
        hide();
    if (previous && previous->isVisible())
        previous->activateWindow();
    return modalResult_ ? modalResult_ : mrCancel;
}

void TBorderlessForm::CloseModal() {
    modalResult_ = mrCancel;
    hide();
}

void TBorderlessForm::MinimizeApplication() {
    QList<QPointer<TBorderlessForm>>& together = MinimizedTogether();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TBorderlessForm*>(w);
        if (!form || !form->isVisible() || form->isMinimized())
            continue;
        together.append(form);
        form->showMinimized();
    }
}

} // namespace ccp
