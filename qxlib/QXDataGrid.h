// The QX library's data grid: a bare grid that keeps one integer ID per row and leaves drawing the
// cells and choosing the current one to its owner's events.
#pragma once

#include "vcl/Grids.h"

#include <cstdint>
#include <vector>

class TQXDataGrid : public TCustomGrid {
public:
    explicit TQXDataGrid(TComponent* owner);

    // Counts of 0 or less are ignored. The row IDs follow the row count, however it is set: a new
    // row's ID is 0.
    int GetColCount() const { return ColCount(); }
    void SetColCount(int value);
    int GetRowCount() const { return RowCount(); }
    void SetRowCount(int value);
    // 0 for a row outside the grid; writing one there does nothing.
    int GetRowID(int aRow) const;
    void SetRowID(int aRow, int id);

    // Without a handler no cell shows any content.
    TDrawCellEvent OnDrawCell;
    // Asked before the current cell moves; clearing the flag keeps it where it is.
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;

protected:
    void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int aCol, int aRow) override;
    void TopLeftChanged() override;
    void SizeChanged(int oldColCount, int oldRowCount) override;

private:
    std::vector<std::int32_t> FRowIDs;
};
