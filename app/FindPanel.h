#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace ccp {

// The find field that opens under the colour list: a line at the list frame's
// colour, then a white strip as high as a row of the list, holding the text
// being found and, at its right, how the find went.
class TFindPanel : public QWidget {
    Q_OBJECT

  public:
    // As high as a row of the list, and the line above it.
    static constexpr int Height = 21;

    TFindPanel(const QColor& lineColor, QWidget* parent);

    QLineEdit* Edit() const { return edit_; }
    void SetStatus(const QString& text);
    // The eyedropper at the field's right end: enabled where a colour can be
    // picked from the screen, otherwise disabled, its hint saying why.
    void SetPickable(const QString& unavailable);

  signals:
    void TextChanged(const QString& text);
    void Next();
    void Previous();
    void Closed();
    void Pick();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QColor lineColor_;
    QLabel* caption_;
    QLineEdit* edit_;
    QLabel* status_;
    QToolButton* pick_;
};

} // namespace ccp
