#include "app/ColorListView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace ccp {

TColorListView::TColorListView(QWidget* parent) : QAbstractItemView(parent) {
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setVerticalScrollMode(ScrollPerItem);
}

int TColorListView::Rows() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

// Every row is as high as the delegate makes the first.
int TColorListView::RowHeight() const {
    if (Rows() == 0 || !itemDelegate())
        return 1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), 0);
    return std::max(1, itemDelegate()->sizeHint(option, Row(0)).height());
}

int TColorListView::TopRow() const {
    return verticalScrollBar()->value();
}

int TColorListView::RowsInView() const {
    return std::max(1, viewport()->height() / RowHeight());
}

QModelIndex TColorListView::Row(int row) const {
    return model() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

namespace {
// Pixel positions of rows far from the view, in a list of a hundred million
// rows or more, pass what an int holds: they are held at a bound no
// viewport comes near, with room for Qt to add a mouse position to them.
constexpr qint64 FarAway = INT_MAX / 4;
int Pixels(qint64 rows, int rowHeight) {
    return static_cast<int>(std::clamp(rows * rowHeight, -FarAway, FarAway));
}
} // namespace

int TColorListView::verticalOffset() const {
    return Pixels(TopRow(), RowHeight());
}

QRect TColorListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    const int h = RowHeight();
    return {0, Pixels(qint64{index.row()} - TopRow(), h), viewport()->width(), h};
}

QModelIndex TColorListView::indexAt(const QPoint& point) const {
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = TopRow() + point.y() / RowHeight();
    return row < Rows() ? Row(row) : QModelIndex();
}

void TColorListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    const int shown = RowsInView();
    QScrollBar* bar = verticalScrollBar();
    // A list given another section gets its scroll range only at its next
    // layout; a row past the old range would be scrolled to the old end.
    if (bar->maximum() != std::max(0, Rows() - shown))
        updateGeometries();
    const int row = index.row(), top = TopRow();
    switch (hint) {
    case PositionAtTop:
        bar->setValue(row);
        break;
    case PositionAtBottom:
        bar->setValue(row - shown + 1);
        break;
    case PositionAtCenter:
        bar->setValue(row - shown / 2);
        break;
    case EnsureVisible:
        if (row < top)
            bar->setValue(row);
        else if (row >= top + shown)
            bar->setValue(row - shown + 1);
        break;
    }
}

QModelIndex TColorListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = Rows();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return Row(0);
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    // A page is the rows in view but one, so the row that was at one edge
    // stays in sight at the other.
    case MovePageUp:
        row -= std::max(1, (viewport()->height() - RowHeight()) / RowHeight());
        break;
    case MovePageDown:
        row += std::max(1, (viewport()->height() - RowHeight()) / RowHeight());
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return Row(std::clamp(row, 0, rows - 1));
}

void TColorListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel() || Rows() == 0)
        return;
    const QRect r = rect.normalized();
    const int h = RowHeight();
    const int first = std::clamp(TopRow() + r.top() / h, 0, Rows() - 1);
    const int last = std::clamp(TopRow() + r.bottom() / h, 0, Rows() - 1);
    selectionModel()->select(QItemSelection(Row(first), Row(last)), command);
}

QRegion TColorListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const QRect top = visualRect(Row(range.top()));
        const QRect bottom = visualRect(Row(range.bottom()));
        region += QRect(top.topLeft(), bottom.bottomRight()).intersected(viewport()->rect());
    }
    return region;
}

void TColorListView::updateGeometries() {
    const int shown = RowsInView();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, Rows() - shown));
    bar->setPageStep(shown);
    bar->setSingleStep(1);
    QAbstractItemView::updateGeometries();
}

void TColorListView::scrollContentsBy(int, int dy) {
    // A jump of a view or more (Home, End, a dragged scroll bar) shows no
    // row that was in sight: every row is drawn afresh.
    if (std::abs(dy) >= RowsInView())
        viewport()->update();
    else
        viewport()->scroll(0, dy * RowHeight());
}

void TColorListView::paintEvent(QPaintEvent* event) {
    if (!model() || !itemDelegate())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int h = RowHeight();
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QRect area = event->rect();
    const int first = TopRow() + std::max(0, area.top()) / h;
    const int last = std::min(Rows() - 1, TopRow() + area.bottom() / h);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = Row(row);
        QStyleOptionViewItem item = option;
        item.rect = QRect(0, (row - TopRow()) * h, viewport()->width(), h);
        if (selectionModel() && selectionModel()->isSelected(index))
            item.state |= QStyle::State_Selected;
        if (focus && index == current)
            item.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(&painter, item, index);
    }
}

} // namespace ccp
