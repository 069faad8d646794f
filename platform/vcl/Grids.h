// Grids: cells in rows and columns, the first ones fixed (a header that does not scroll), one current
// cell with a selection around it, scrolling by the window's scroll bars, the keyboard and the wheel.
// TDrawGrid leaves the cells' content to its OnDrawCell handler; TStringGrid keeps a text and an
// object per cell.
#pragma once

#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

#include <memory>
#include <vector>

class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
};

using TGridOptions = unsigned;
constexpr TGridOptions goFixedVertLine = 1u << 0;
constexpr TGridOptions goFixedHorzLine = 1u << 1;
constexpr TGridOptions goVertLine = 1u << 2;
constexpr TGridOptions goHorzLine = 1u << 3;
constexpr TGridOptions goRangeSelect = 1u << 4;
constexpr TGridOptions goDrawFocusSelected = 1u << 5;
constexpr TGridOptions goRowSelect = 1u << 6;
constexpr TGridOptions goThumbTracking = 1u << 7;
// Dragging a line between scrolled columns (rows) in the fixed rows (columns) sizes the column (row).
constexpr TGridOptions goColSizing = 1u << 8;
constexpr TGridOptions goRowSizing = 1u << 9;
// Dragging a scrolled column's (row's) fixed cell moves the column (row).
constexpr TGridOptions goColMoving = 1u << 10;
constexpr TGridOptions goRowMoving = 1u << 11;
// F2, Enter or a typed character opens the in-place editor over the current cell.
constexpr TGridOptions goEditing = 1u << 12;
// Tab and Shift+Tab move between the cells instead of between the controls.
constexpr TGridOptions goTabs = 1u << 13;

using TGridDrawState = unsigned;
constexpr TGridDrawState gdSelected = 1u << 0;
constexpr TGridDrawState gdFocused = 1u << 1;
constexpr TGridDrawState gdFixed = 1u << 2;

struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord&) const = default;
};

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

using TDrawCellEvent =
    std::function<void(TObject* sender, int aCol, int aRow, TRect rect, TGridDrawState state)>;
using TSelectCellEvent = std::function<void(TObject* sender, int aCol, int aRow, bool& canSelect)>;
using TGetEditEvent = std::function<void(TObject* sender, int aCol, int aRow, String& value)>;
using TSetEditEvent = std::function<void(TObject* sender, int aCol, int aRow, const String& value)>;
using TMovedEvent = std::function<void(TObject* sender, int fromIndex, int toIndex)>;

class TCustomGrid;

// The edit a grid opens over its current cell. Enter stores its text through the grid's SetEditText
// and closes it, as leaving it does; Esc closes it and drops the text; the keys that move the
// current cell store the text and go on to the grid.
class TInplaceEdit : public TCustomEdit {
public:
    explicit TInplaceEdit(TCustomGrid* grid);

protected:
    void CreateParams(TCreateParams& params) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void Dispatch(TMessage& message) override;

private:
    TCustomGrid* FGrid;
};

// The grid. Its window has a sunken border and the scroll bars in the non-client area; the client
// area holds the cells, each followed by the grid line to its right and below it.
class TCustomGrid : public TCustomControl {
public:
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    // Counts below 1 become 1; a count at or below the fixed ones lowers the fixed ones.
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    // Must stay below the count: raises EInvalidGridOperation otherwise.
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    // Setting a default size gives every column (row) that size.
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);

    // The current cell; a new one is focused as a key press would (SelectCell, then Click). An
    // index outside the grid raises EInvalidGridOperation.
    int Col() const { return FCurrent.X; }
    void SetCol(int value);
    int Row() const { return FCurrent.Y; }
    void SetRow(int value);
    TGridRect Selection() const;
    void SetSelection(const TGridRect& value);
    // The first scrolled row (column) on view; any row from FixedRows to RowCount - 1 is taken.
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int value);
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int value);
    // Scrolled rows (columns) wholly on view from the top row (left column) on; at least 1.
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // The cell's rectangle in client coordinates, cut at the client area; empty when the cell is
    // not on view.
    TRect CellRect(int aCol, int aRow) const;
    // Whether the in-place editor is open; setting true opens it where the grid may edit.
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    // The in-place editor once it was first opened, else null.
    TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
    // The cell under a client point; -1 for a column (row) where there is none.
    TGridCoord MouseCoord(int x, int y) const;
    void MouseToCell(int x, int y, int& aCol, int& aRow) const;

protected:
    virtual void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) = 0;
    // Whether the grid fills the cell, frames a fixed one and marks the focused one around DrawCell:
    // DefaultDrawing. A grid that draws some cells the same way whatever DefaultDrawing says answers
    // for itself.
    virtual bool DefaultDrawsCell(TGridDrawState state) const;
    // Whether the cell may become the current one.
    virtual bool SelectCell(int aCol, int aRow);
    virtual void TopLeftChanged() {}
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void SizeChanged(int oldColCount, int oldRowCount) {}
    // The text the in-place editor starts with, and where it stores what the user typed.
    virtual String GetEditText(int aCol, int aRow);
    virtual void SetEditText(int aCol, int aRow, const String& value);
    // Whether the in-place editor may open: goEditing without goRowSelect, not designing.
    virtual bool CanEditShow() const;
    void ShowEditor();
    // Opens the editor with the character as its text, as typing over the cell does.
    void ShowEditorChar(char32_t ch);
    // Closes the editor, storing its text unless it is abandoned.
    void HideEditor(bool store);
    // A column (row) was moved from one index to another; the grid's sizes have moved with it.
    virtual void ColumnMoved(int fromIndex, int toIndex) {}
    virtual void RowMoved(int fromIndex, int toIndex) {}
    // The column (row) at fromIndex takes the place toIndex, the ones between shifting by one; the
    // current cell and the selection stay with their cells.
    void MoveColumn(int fromIndex, int toIndex);
    void MoveRow(int fromIndex, int toIndex);
    // Moves the current cell (and the anchor of the selection with moveAnchor); show scrolls it on
    // view. Nothing happens when SelectCell refuses.
    void MoveColRow(int aCol, int aRow, bool moveAnchor, bool show);
    void InvalidateCell(int aCol, int aRow);
    void InvalidateRow(int aRow);
    void InvalidateCol(int aCol);
    void InvalidateGrid();
    // Shows or hides the scroll bars as the cells need them and sets their ranges.
    void UpdateScrollRange();
    // The vertical scroll bar: whether the window shows it with a client area of that height, and
    // its range, page and position. A grid that scrolls by something other than its rows answers
    // for itself.
    virtual bool NeedsVertScrollBar(int clientHeight) const;
    virtual void UpdateVertScrollInfo();

    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The current row moves one down (up); always handled.
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void Loaded() override;
    void CreateParams(TCreateParams& params) override;
    void CreateChildWidgets() override;
    void Dispatch(TMessage& message) override;

private:
    friend class TInplaceEdit;
    // Rows and columns are handled alike: one axis or the other.
    enum Axis { kCols, kRows };
    // What a held left button does.
    enum GridState { gsNormal, gsSelecting, gsSizing, gsMoving };
    const std::vector<int>& Sizes(Axis axis) const { return axis == kRows ? FRowHeights : FColWidths; }
    int Count(Axis axis) const { return axis == kRows ? FRowCount : FColCount; }
    int Fixed(Axis axis) const { return axis == kRows ? FFixedRows : FFixedCols; }
    int First(Axis axis) const { return axis == kRows ? FTopLeft.Y : FTopLeft.X; }
    int Extent(Axis axis) const { return axis == kRows ? ClientHeight() : ClientWidth(); }
    // Grid lines take room only while the lines between scrolled cells are drawn.
    int LineWidth(Axis axis) const;
    int FixedExtent(Axis axis) const;
    // Where the cell starts on the axis; -1 when it is scrolled away or beyond the client area.
    int CellStart(Axis axis, int index) const;
    // Where the line after the cell starts; -1 as for CellStart.
    int CellEnd(Axis axis, int index) const;
    int CellAt(Axis axis, int pos) const;
    int LastFullVisible(Axis axis, int extent) const;
    // The largest first cell that still fills the extent; the first cell that shows `last` as the
    // last one wholly on view.
    int MaxFirst(Axis axis, int extent) const;
    int FirstShowing(Axis axis, int last, int extent) const;
    int PageSize(Axis axis) const;
    void SetFirst(Axis axis, int value);

    void ChangeSize(int colCount, int rowCount);
    void Initialize();
    void FocusCell(int aCol, int aRow, bool moveAnchor);
    void ClampInView();
    void ScrollMessage(Axis axis, int code, int pos);
    int ThumbPosition(Axis axis, int messagePos) const;
    void UpdateScrollInfo(Axis axis);
    void SetScrollInfoOf(Axis axis);
    void FillCell(const TRect& where, TGridDrawState state, bool fill);
    void DrawCellLines(const TRect& where, bool fixed);
    // The Tab key's next (Shift: previous) cell, round the ends of the rows and of the grid.
    TGridCoord TabTarget(bool back) const;
    // Where the held button starts sizing or moving: the axis and the index, or false.
    bool SizingAt(int x, int y, Axis& axis, int& index) const;
    bool MovingAt(int x, int y, Axis& axis, int& index) const;
    bool BeginTrackingAt(int x, int y);
    void TrackTo(int x, int y);
    void EndTracking();
    void PaintTrackingMark();
    void ShowSizingCursor(int x, int y);
    // The selection's moving end one cell on toward the mouse outside the client area, scrolling.
    void TimedScroll();
    void StopScrollTimer();
    void MoveAnchorTo(TGridCoord cell);
    void ClampCellInView(TGridCoord cell);
    void PlaceEditor();
    // The editor's key that moves the current cell: the text is stored, then the grid moves.
    void EditorMovesCell(WORD key, TShiftState shift);
    void Move(Axis axis, int fromIndex, int toIndex);

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    int FGridLineWidth = 1;
    TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TScrollStyle FScrollBars = ssBoth;
    bool FDefaultDrawing = true;
    TColor FFixedColor = clBtnFace;
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    GridState FGridState = gsNormal;
    Axis FDragAxis = kCols;
    // The column (row) sized or moved, and where its line will stand (sizing) or the target
    // (moving).
    int FDragIndex = -1;
    int FDragPos = 0;
    // How far from the line the sizing press was: the line keeps that distance from the mouse.
    int FSizingOffset = 0;
    TPoint FLastMouse{};
    bool FScrollTimer = false;
    bool FSizingCursor = false;
    bool FUpdatingScrollBars = false;
    TInplaceEdit* FInplaceEdit = nullptr;
    bool FEditorMode = false;
    TGridCoord FEditCell{-1, -1};
};

// A grid whose cells its OnDrawCell handler draws.
class TDrawGrid : public TCustomGrid {
public:
    explicit TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;

protected:
    void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int aCol, int aRow) override;
    void TopLeftChanged() override;
    String GetEditText(int aCol, int aRow) override;
    void SetEditText(int aCol, int aRow, const String& value) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
};

class TStringGrid;

// One row or column of a string grid as a list: a string and an object per cell. Assigning another
// list copies its strings and objects by index and empties the cells beyond them; strings cannot be
// inserted or deleted (EInvalidGridOperation).
class TStringGridStrings : public TStrings {
public:
    TStringGridStrings(TStringGrid* grid, bool row, int index) : FGrid(grid), FRow(row), FIndex(index) {}

    int Count() const override;
    String Strings(int index) const override;
    void SetStrings(int index, const String& value) override;
    TObject* Objects(int index) const override;
    void SetObjects(int index, TObject* object) override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    // Empties every cell of the row or column.
    void Clear() override;
    void Assign(TPersistent* source) override;

private:
    TStringGrid* FGrid;
    bool FRow;
    int FIndex;
};

// A draw grid that keeps a text and an object per cell. Cells are stored by rows, a row only once one
// of its cells was written; what the cells beyond the counts hold survives a shrink of the grid.
class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;

    // Negative indexes raise EInvalidGridOperation.
    String Cells(int aCol, int aRow) const;
    void SetCells(int aCol, int aRow, const String& value);
    TObject* Objects(int aCol, int aRow) const;
    void SetObjects(int aCol, int aRow, TObject* value);
    // The row's (column's) cells as a list, kept by the grid; setting one assigns the list to it.
    TStrings* Rows(int index);
    void SetRows(int index, TStrings* value) { Rows(index)->Assign(value); }
    TStrings* Cols(int index);
    void SetCols(int index, TStrings* value) { Cols(index)->Assign(value); }

protected:
    // With DefaultDrawing the cell's text 2 pixels in from the top-left corner, then OnDrawCell.
    void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) override;
    // The editor edits the cell's text (OnGetEditText may change what it starts with).
    String GetEditText(int aCol, int aRow) override;
    void SetEditText(int aCol, int aRow, const String& value) override;
    // The cells' texts and objects move with their columns (rows).
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;

private:
    struct Cell {
        String Text;
        TObject* Object = nullptr;
    };
    const Cell* FindCell(int aCol, int aRow) const;
    Cell& CellAt(int aCol, int aRow);

    std::vector<std::vector<Cell>> FCells;
    std::vector<std::unique_ptr<TStringGridStrings>> FRowLists;
    std::vector<std::unique_ptr<TStringGridStrings>> FColLists;
};
