// The ZJ library's string grid: a flat frame of two colours with an optional shadow, row operations
// (clear, append, insert, remove with a notice before), a press of any mouse button that selects the
// row under the mouse, an update lock, and OnDrawCell raised after the grid's own cell drawing.
#pragma once

#include "vcl/Grids.h"

class TQXCHintWindow;

using TZJBeforeRemoveRowEvent = std::function<void(TObject* sender, int rowIndex)>;

// Warning: OnMouseDown, OnMouseMove, OnKeyDown, OnDrawCell, OnMouseEnter and OnMouseLeave are the
// grid's own fields and hide the base classes' fields of the same names.
class TZJStringGrid : public TStringGrid {
public:
    explicit TZJStringGrid(TComponent* owner);
    ~TZJStringGrid() override;

    TColor FlatBorderColor() const { return FFlatBorderColor; }
    void SetFlatBorderColor(TColor value) { ChangeProperty(FFlatBorderColor, value); }
    // Shadow lines along the right and bottom edges, drawn unless the parent has the shadow's colour.
    bool Shadow() const { return FShadow; }
    void SetShadow(bool value) { ChangeProperty(FShadow, value); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value) { ChangeProperty(FShadowColor, value); }
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool value) { FRightClickSelect = value; }

    // Row operations; a row outside the grid is left alone.
    void Clear();
    void ClearRow(int aRow);
    // An empty row at the end.
    void AppendRow();
    // An empty row at aRow, from 0 to RowCount (the end).
    void InsertRow(int aRow);
    // OnBeforeRemoveRow first; the only row of the grid is cleared instead, with the notice for row 0.
    void RemoveRow(int aRow);
    using TStringGrid::InvalidateCell;
    using TStringGrid::InvalidateCol;
    using TStringGrid::InvalidateRow;
    // While updating no cell is drawn; one EndUpdate ends any number of BeginUpdate.
    void BeginUpdate() { FUpdating = true; }
    void EndUpdate();
    void RemoveHint();
    // Repaints the frame over the border: the flat colour outside, the grid's colour inside, or with
    // the shadow the parent's colour outside, the flat colour inside and the shadow lines.
    void DrawBorder();

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TKeyEvent OnKeyDown;
    TDrawCellEvent OnDrawCell;
    TZJBeforeRemoveRowEvent OnBeforeRemoveRow;

protected:
    void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void Dispatch(TMessage& message) override;

private:
    void CopyRow(int from, int to);

    TColor FFlatBorderColor = 0xC0C0C0;
    bool FShadow = false;
    TColor FShadowColor = 0xC0C0C0;
    bool FRightClickSelect = true;
    bool FUpdating = false;
    TQXCHintWindow* FHint = nullptr;
    TGridCoord FMouseCell{-1, -1};
};
