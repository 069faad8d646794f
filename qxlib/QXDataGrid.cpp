/*
 * Keeps one integer per grid row in FRowIDs, sized to RowCount when built and resized by
 * SizeChanged after each size change, so added rows get 0 and dropped rows lose theirs. Drawing,
 * cell selection and scrolling are handed to the owner's events.
 */
#include "qxlib/QXDataGrid.h"

TQXDataGrid::TQXDataGrid(TComponent* owner) : TCustomGrid(owner) {
    // Range selection is switched off, so only one cell can be selected.
    SetOptions(Options() & ~goRangeSelect);
    FRowIDs.assign(static_cast<std::size_t>(RowCount()), 0);
}

void TQXDataGrid::SetColCount(int value) {
    // A count equal to the current one is also ignored, so the base setter runs only for a real
    // change.
    if (value > 0 && value != ColCount()) TCustomGrid::SetColCount(value);
}

void TQXDataGrid::SetRowCount(int value) {
    if (value > 0 && value != RowCount()) TCustomGrid::SetRowCount(value);
}

void TQXDataGrid::SizeChanged(int oldColCount, int oldRowCount) {
    TCustomGrid::SizeChanged(oldColCount, oldRowCount);
    FRowIDs.resize(static_cast<std::size_t>(RowCount()), 0);
}

int TQXDataGrid::GetRowID(int aRow) const {
    return aRow >= 0 && aRow < static_cast<int>(FRowIDs.size()) ? FRowIDs[static_cast<std::size_t>(aRow)] : 0;
}

void TQXDataGrid::SetRowID(int aRow, int id) {
    if (aRow >= 0 && aRow < static_cast<int>(FRowIDs.size())) FRowIDs[static_cast<std::size_t>(aRow)] = id;
}

void TQXDataGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    if (OnDrawCell) OnDrawCell(this, aCol, aRow, rect, state);
}

bool TQXDataGrid::SelectCell(int aCol, int aRow) {
    bool allowChange = true;
    // The flag starts true, so without a handler every move is allowed.
    if (OnSelectCell) OnSelectCell(this, aCol, aRow, allowChange);
    return allowChange;
}

void TQXDataGrid::TopLeftChanged() {
    TCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}
