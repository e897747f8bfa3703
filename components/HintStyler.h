#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace ccp {

// The styled hint window: white with a black 1-pixel border, and at its left
// an arrow field with an arrow pointing up at the control the hint is for.
// The text wraps so that the window is at most MaxHintWidth pixels wide.
class THintWindow : public QWidget {
    Q_OBJECT

  public:
    THintWindow();

    QColor ColorBackground{Qt::white};
    QColor ColorBorder{Qt::black};
    QColor ColorArrowBackground{255, 210, 83};
    QColor ColorArrow{Qt::black};
    int MaxHintWidth = 200;

    static constexpr int ArrowFieldWidth = 13;

    // Shows `text` with the window's top-left corner at `pos` (global).
    void ActivateHint(const QPoint& pos, const QString& text);
    QString Text() const { return text_; }
    // The size the window takes for `text`.
    QSize HintSize(const QString& text) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect TextRect(const QString& text) const;
    QString text_;
};

// Pixels between the pointer and a hint shown below it, clear of the cursor
// shape, and between the pointer and a hint moved above it.
constexpr int HintBelowPointer = 20;
constexpr int HintAbovePointer = 4;

// Where a hint of `size` goes for the pointer at `pointer` (global) on a
// screen with the geometry `screen`: below the pointer, moved to its left or
// above it where it would run off the screen, and always wholly on it.
QPoint HintPosition(const QPoint& pointer, const QSize& size, const QRect& screen);

// The application's hints: which hint window shows them, and when. One for the
// whole application; every hinted control of every window uses it. Qt's own
// tooltips never show while it is installed.
class THintManager : public QObject {
    Q_OBJECT

  public:
    // The application's one manager, made (and installed) on first use.
    static THintManager& Instance();

    // Milliseconds the pointer rests on a hinted control before its hint shows.
    int HintPause = 500;
    // Milliseconds to the next control's hint while a hint is showing; once
    // none shows, the next one waits HintPause again.
    int HintShortPause = 25;
    // Milliseconds a hint stays up.
    int HintHidePause = 5000;

    THintWindow& HintWindow() { return *window_; }
    void SetHintWindow(std::unique_ptr<THintWindow> window);

    // The hinted control the pointer is over, if any.
    QWidget* HintControl() const { return control_; }
    void CancelHint();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    THintManager();
    void SetHintControl(QWidget* control);
    void ShowHint();
    void HideHint();

    std::unique_ptr<THintWindow> window_;
    QPointer<QWidget> control_;
    // Children of the manager, so that they can be found; as members they go
    // before it does.
    QTimer showTimer_{this};
    QTimer hideTimer_{this};
    QTimer leftTimer_{this}; // hides the hint the pointer left for no hinted control
};

// The hint component every window carries. Creating one makes a hint window
// with its look the application's hint window and sets the application's hint
// timing: 500 ms to show, 25 ms to the next hint, hidden after 5000 ms.
class THintStyler : public QObject {
    Q_OBJECT

  public:
    explicit THintStyler(QObject* owner);

    QFont Font;
    QColor ColorBackground{Qt::white};
    QColor ColorBorder{Qt::black};
    QColor ColorArrowBackground{255, 210, 83};
    QColor ColorArrow{Qt::black};
    int MaxHintWidth = 200;
};

} // namespace ccp
