#pragma once

#include "chrome/ErrorReport.h"
#include "components/ClickSound.h"
#include "platform/Services.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QEventLoop;

namespace ccp {

class TepMoveForm;
class THintStyler;
class TStyledButton;

// The borderless look and the plumbing every window of the program shares: a
// 1-pixel black frame, a black title strip with the caption centred in it
// (white while the window is active, grey while it is not), the system buttons,
// the click sound, the styled hints, handlers run under the error guard, and
// the modal display of the dialogs.
class TBorderlessForm : public QWidget {
    Q_OBJECT

  public:
    explicit TBorderlessForm(const Services& services, QWidget* parent = nullptr);
    ~TBorderlessForm() override;

    static inline const QColor WindowColor{215, 215, 200};
    static inline const QColor InactiveColor{162, 154, 130};
    static constexpr int mrCancel = 2;

    bool TitleActive = false;
    TClickSound ClickSound;
    THintStyler* HintStyler;

    void FormActivate();
    void FormDeactivate();

    // Shows the window modally, centred, and returns when it is closed, with
    // the result it was closed with. The program's other windows take no input
    // meanwhile; no key closes it unless the window binds one.
    int ShowModal();
    // Ends the modal display with the cancel result and hides the window,
    // which is not destroyed.
    void CloseModal();
    bool InModal() const { return loop_ != nullptr; }

    // Minimises every window of the application; restoring any of them brings
    // the others back.
    static void MinimizeApplication();

  protected:
    // The window's title strip and system buttons, from its description.
    virtual TepMoveForm* Mover() const = 0;
    virtual QList<TStyledButton*> SystemButtons() const = 0;

    // Called by each window once its description is loaded: the window font,
    // the system buttons' look and the keyboard focus staying put.
    void InitChrome();

    // Puts a list in its holder's 1-pixel frame of the window's frame grey.
    static void FrameList(QWidget* holder, QWidget* list);

    // Sets the window background colour; each window's creation handler calls it.
    void SetBackgroundColor();
    void FormPaint(QPainter& canvas);

    // Connects a signal to a window's handler, run under the error guard so
    // that no failure crosses Qt's frames.
    template <class Sender, class Signal, class Form>
    void Bind(Sender* sender, Signal signal, void (Form::*handler)()) {
        connect(sender, signal, this, [this, handler] {
            Guard(services_.messages, [this, handler] { (static_cast<Form*>(this)->*handler)(); });
        });
    }

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    Services services_;

  private:
    void SetActive(bool active, const QColor& color);
    bool placed_ = false;
    QEventLoop* loop_ = nullptr;
    int modalResult_ = 0;
};

} // namespace ccp
