#include "zjlib/ZJStringGrid.h"

#include "qxlib/QXTypes.h"
#include "zjlib/ZJFEdit.h"

#include <algorithm>

TZJStringGrid::TZJStringGrid(TComponent* owner) : TStringGrid(owner) {
    SetOptions(Options() & ~goRangeSelect);
    Clear();
    FHint = new TQXCHintWindow(static_cast<HWND>(nullptr));
}

TZJStringGrid::~TZJStringGrid() {
    delete FHint;
    FHint = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Rows

void TZJStringGrid::Clear() {
    for (int r = 0; r < RowCount(); ++r) ClearRow(r);
}

void TZJStringGrid::ClearRow(int aRow) {
    if (aRow < 0 || aRow >= RowCount()) return;
    for (int c = 0; c < ColCount(); ++c) {
        SetObjects(c, aRow, nullptr);
        SetCells(c, aRow, String());
    }
}

void TZJStringGrid::CopyRow(int from, int to) {
    for (int c = 0; c < ColCount(); ++c) {
        SetObjects(c, to, Objects(c, from));
        SetCells(c, to, Cells(c, from));
    }
}

// The grid keeps what rows held before they were cut off: an appended row must come back empty.
void TZJStringGrid::AppendRow() {
    SetRowCount(RowCount() + 1);
    ClearRow(RowCount() - 1);
}

void TZJStringGrid::InsertRow(int aRow) {
    if (aRow < 0 || aRow > RowCount()) return;
    SetRowCount(RowCount() + 1);
    for (int d = RowCount() - 1; d > aRow; --d) CopyRow(d - 1, d);
    ClearRow(aRow);
}

// The only row is cleared whatever row was asked for; of more rows, one outside the grid stays.
void TZJStringGrid::RemoveRow(int aRow) {
    if (RowCount() < 2) {
        if (OnBeforeRemoveRow) OnBeforeRemoveRow(this, 0);
        ClearRow(0);
        return;
    }
    if (aRow < 0 || aRow >= RowCount()) return;
    if (OnBeforeRemoveRow) OnBeforeRemoveRow(this, aRow);
    for (int r = aRow; r < RowCount() - 1; ++r) CopyRow(r + 1, r);
    ClearRow(RowCount() - 1);
    SetRowCount(RowCount() - 1);
}

void TZJStringGrid::EndUpdate() {
    FUpdating = false;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TZJStringGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    if (FUpdating) return;
    TStringGrid::DrawCell(aCol, aRow, rect, state);
    if (OnDrawCell) OnDrawCell(this, aCol, aRow, rect, state);
}

// The frame is painted with the window's border, as the colours change and whenever it repaints.
void TZJStringGrid::DrawBorder() {
    if (!HasState(csLoading) && !HasState(csReading)) Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Mouse, keys, hint

void TZJStringGrid::RemoveHint() {
    if (FHint && FHint->HandleAllocated()) FHint->ReleaseHandle();
}

void TZJStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (Enabled()) {
        RemoveHint();
        if (FRightClickSelect && RowCount() > 1) {
            // Neither the fixed rows nor row 0, which heads the list even when it scrolls.
            const int row = MouseCoord(x, y).Y;
            if (row >= std::max(1, FixedRows()) && row < RowCount()) SetRow(row);
        }
        if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    }
    TStringGrid::MouseDown(button, shift, x, y);
}

void TZJStringGrid::MouseMove(TShiftState shift, int x, int y) {
    if (Enabled()) {
        FMouseCell = MouseCoord(x, y);
        if (OnMouseMove) OnMouseMove(this, shift, x, y);
    }
    TStringGrid::MouseMove(shift, x, y);
}

void TZJStringGrid::KeyDown(WORD& key, TShiftState shift) {
    RemoveHint();
    if (OnKeyDown) OnKeyDown(this, key, shift);
    TStringGrid::KeyDown(key, shift);
}

void TZJStringGrid::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_NCPAINT:
        TStringGrid::Dispatch(message);
        zjDrawShadowedFlatBorder(this, FShadow, FFlatBorderColor, FShadowColor, 3);
        return;
    case WM_NCMOUSEMOVE:
        TStringGrid::Dispatch(message);
        RemoveHint();
        return;
    case CM_MOUSEENTER:
        TStringGrid::Dispatch(message);
        if (Enabled() && OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        TStringGrid::Dispatch(message);
        if (Enabled()) {
            RemoveHint();
            FMouseCell = TGridCoord{-1, -1};
            if (OnMouseLeave) OnMouseLeave(this);
        }
        return;
    default: break;
    }
    TStringGrid::Dispatch(message);
}
