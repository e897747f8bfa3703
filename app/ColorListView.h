#pragma once

#include <QAbstractItemView>

namespace ccp {

// The colour list's view: rows of one height, one under the other, scrolled a
// whole row at a time. Where a row stands is a product, so a section of a
// million colours costs the rows in view, not a layout of every row.
class TColorListView : public QAbstractItemView {
    Q_OBJECT

  public:
    explicit TColorListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // Keeps the bottom `pixels` of the list for something laid over them (the
    // find field): rows and the scroll bar end above it.
    void SetBottomMargin(int pixels) { setViewportMargins(0, 0, 0, pixels); }

  protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int Rows() const;
    int RowHeight() const;
    int TopRow() const;
    // The rows the viewport shows whole; at least one.
    int RowsInView() const;
    QModelIndex Row(int row) const;
};

} // namespace ccp
