#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace ccp {

class TepMoveForm;
class TStyledButton;

// The borderless look every window of the program shares: a 1-pixel black
// frame, a black title strip with the caption centred in it, white while the
// window is active and grey while it is not.
class TChromeForm : public QWidget {
    Q_OBJECT

  public:
    explicit TChromeForm(QWidget* parent = nullptr);

    static inline const QColor WindowColor{215, 215, 200};
    static inline const QColor InactiveColor{162, 154, 130};

    bool TitleActive = false;

    void FormActivate();
    void FormDeactivate();

  protected:
    // The window's title strip and system buttons, set by the window.
    virtual TepMoveForm* Mover() const = 0;
    virtual QList<TStyledButton*> SystemButtons() const = 0;

    // Sets the window background colour; each window's creation handler calls it.
    void SetBackgroundColor();
    void FormPaint(QPainter& canvas);

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void SetActive(bool active, const QColor& color);
    bool placed_ = false;
};

} // namespace ccp
