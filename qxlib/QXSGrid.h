// The QX library's list grid: a string grid whose rows each carry a record (an ID, two tags, a flag,
// a flag word, a pointer of the user's and a text indent per cell) kept in step with the cells by
// every row and column operation; word-wrapped cell texts whose line counts set the row heights;
// type-ahead search, find and like texts marked in the cells, and hints that show a cell's whole
// text. The grid draws no wrapped text itself: its OnDrawCell handler calls DrawCellText and the
// marking operations.
#pragma once

#include "qxlib/QXTypes.h"
#include "vcl/Grids.h"

#include <cstdint>
#include <memory>
#include <vector>

// One row's record; a new one is all zero.
struct TQXSGridRow {
    std::int32_t ID = 0;  // 0: the row holds no data
    std::int32_t Tag = 0;
    std::int32_t TagA = 0;
    std::int32_t Flag = 0;
    std::int32_t Flags = 0;  // bit value 1 title row, 2 bold row, 4 italic row (unless FlagsAsInt)
    void* Rec = nullptr;     // the user's; never freed or followed by the grid
    // Text indent of each cell in pixels, one per column; empty while every indent is 0.
    std::vector<std::int32_t> LX;
};

// Where DrawCellText puts the lines in the cell.
enum TTOTextPosition {
    ttoTopLeft, ttoTopCenter, ttoTopRight,
    ttoMiddleLeft, ttoMiddleCenter, ttoMiddleRight,
    ttoBottomLeft, ttoBottomCenter, ttoBottomRight
};

using TQXAfterClearEvent = std::function<void(TObject* sender, int rowsAffected)>;
using TQXAfterFindSearchEvent = std::function<void(TObject* sender, bool found)>;

// Layout and drawing operations take the row first and the column second (FillGsl(row, col ...));
// the cell accessors GetCellLX, SetCellLX, GetCellRect and SetCellText take the column first.
//
// Warning: the events named as the framework's (OnClick, OnDrawCell, OnKeyDown ...) are the grid's
// own fields and hide the base classes' fields of the same names.
class TQXSGrid : public TStringGrid {
public:
    explicit TQXSGrid(TComponent* owner);
    ~TQXSGrid() override;

    // ---- Counts (the records follow, also when set through the platform grid) ----
    int GetRowCount() const { return TStringGrid::RowCount(); }
    void SetRowCount(int value);
    int GetColCount() const { return TStringGrid::ColCount(); }
    void SetColCount(int value);

    // ---- Published properties ----
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool value) { FRightClickSelect = value; }
    int GapX() const { return FGapX; }
    void SetGapX(int value);
    int GapY() const { return FGapY; }
    void SetGapY(int value);
    int TagA() const { return FTagA; }
    void SetTagA(int value) { FTagA = value; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    bool Shadow() const { return FShadow; }
    void SetShadow(bool value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);
    bool FlagsAsInt() const { return FFlagsAsInt; }
    void SetFlagsAsInt(bool value);
    TColor FndStrBrushColor() const { return FFndStrBrushColor; }
    void SetFndStrBrushColor(TColor value) { SetColorProperty(FFndStrBrushColor, value); }
    TColor FndStrFontColor() const { return FFndStrFontColor; }
    void SetFndStrFontColor(TColor value) { SetColorProperty(FFndStrFontColor, value); }
    TColor LikeStrBrushColor() const { return FLikeStrBrushColor; }
    void SetLikeStrBrushColor(TColor value) { SetColorProperty(FLikeStrBrushColor, value); }
    TColor LikeStrFontColor() const { return FLikeStrFontColor; }
    void SetLikeStrFontColor(TColor value) { SetColorProperty(FLikeStrFontColor, value); }
    TColor CurrOrderColor() const { return FCurrOrderColor; }
    void SetCurrOrderColor(TColor value) { FCurrOrderColor = value; }
    bool DDBeforeEolBold() const { return FDDBeforeEolBold; }
    void SetDDBeforeEolBold(bool value);
    bool DDBeforeEolBoldAlways() const { return FDDBeforeEolBoldAlways; }
    void SetDDBeforeEolBoldAlways(bool value);
    TColor DDBeforeEolColor() const { return FDDBeforeEolColor; }
    void SetDDBeforeEolColor(TColor value) { SetColorProperty(FDDBeforeEolColor, value); }
    TColor DDAfterEolColor() const { return FDDAfterEolColor; }
    void SetDDAfterEolColor(TColor value) { SetColorProperty(FDDAfterEolColor, value); }
    // Also keeps the row heights from following size and font changes.
    bool CellHints() const { return FCellHints; }
    void SetCellHints(bool value) { FCellHints = value; }
    bool DragEnable() const { return FDragEnable; }
    void SetDragEnable(bool value) { FDragEnable = value; }
    bool DisableFindSearch() const { return FDisableFindSearch; }
    void SetDisableFindSearch(bool value) { FDisableFindSearch = value; }
    bool FindInTitle() const { return FFindInTitle; }
    void SetFindInTitle(bool value) { FFindInTitle = value; }
    bool SearchInTitle() const { return FSearchInTitle; }
    void SetSearchInTitle(bool value) { FSearchInTitle = value; }
    bool SearchAsFind() const { return FSearchAsFind; }
    void SetSearchAsFind(bool value) { FSearchAsFind = value; }

    // ---- State the program sets or reads ----
    int SearchCol = 0;  // the column searched and marked
    String FndStr;      // the find text
    String LikeStr;     // the like text, only marked
    const String& SearchStr() const { return FSearchStr; }
    int UpdateCount() const { return FUpdateCount; }
    int PrevRow() const { return FPrevRow; }
    int StoredID() const { return FStoredID; }
    // The line pitch of the drawing: the canvas's text height of "Pp".
    int LineHeight() const { return FLineHeight; }
    // The lines of the cell laid out last.
    TStringList* Gsl() const { return FGsl.get(); }

    // ---- Records (reads out of range answer 0 or null, writes out of range do nothing) ----
    int GetRowID(int aRow) const;
    int GetRowTag(int aRow) const;
    int GetRowTagA(int aRow) const;
    int GetRowFlag(int aRow) const;
    int GetRowFlags(int aRow) const;
    void* GetRowRec(int aRow) const;
    void SetRowID(int aRow, int value);
    void SetRowTag(int aRow, int value);
    void SetRowTagA(int aRow, int value);
    void SetRowFlag(int aRow, int value);
    void SetRowFlags(int aRow, int value);
    void SetRowRec(int aRow, void* value);
    int GetCellLX(int aCol, int aRow) const;
    void SetCellLX(int aCol, int aRow, int value);
    int GetCurrentID() const { return GetRowID(Row()); }
    int GetCurrentTag() const { return GetRowTag(Row()); }
    int GetCurrentTagA() const { return GetRowTagA(Row()); }
    int GetCurrentFlag() const { return GetRowFlag(Row()); }
    int GetCurrentFlags() const { return GetRowFlags(Row()); }
    void* GetCurrentRec() const { return GetRowRec(Row()); }
    void SetCurrentID(int value) { SetRowID(Row(), value); }
    void SetCurrentTag(int value) { SetRowTag(Row(), value); }
    void SetCurrentTagA(int value) { SetRowTagA(Row(), value); }
    void SetCurrentFlag(int value) { SetRowFlag(Row(), value); }
    void SetCurrentFlags(int value) { SetRowFlags(Row(), value); }
    void SetCurrentRec(void* value) { SetRowRec(Row(), value); }
    // Bit (bit mod 32) of the row's flag word.
    bool IsFlagSet(int aRow, int bit) const;
    void SetFlagValue(int aRow, int bit, bool value);
    // Title, bold and italic rows; never while FlagsAsInt.
    bool IsTitle(int aRow) const;
    bool IsBold(int aRow) const;
    bool IsItalic(int aRow) const;
    bool IsTitle() const { return IsTitle(Row()); }
    bool IsBold() const { return IsBold(Row()); }
    bool IsItalic() const { return IsItalic(Row()); }
    void MarkAsTitle(int aRow);
    void MarkAsBold(int aRow);
    void MarkAsItalic(int aRow);
    // The current row holds no data (its ID, or Tag, is 0 and it is no title row), or it does.
    bool IsEmpty() const;
    bool IsEmptyByTag() const;
    bool IsActive() const { return !IsEmpty(); }
    bool IsActiveByTag() const { return !IsEmptyByTag(); }
    int GetRecordCount() const;
    // The cell of the column in the current row.
    String GetTextOfCol(int aCol) const;
    void SetTextOfCol(int aCol, const String& text);

    // ---- Lookups and navigation ----
    // The first row with the value, or -1; FindRowByID never finds the ID 0.
    int FindRowByID(int id) const;
    int FindRowByTag(int value) const;
    int FindRowByTagA(int value) const;
    int FindRowByFlag(int value) const;
    int FindRowByFlags(int value) const;
    // The first row below the fixed ones with the value becomes the current one, on view; false,
    // with nothing changed, when there is none.
    bool LocateID(int id);
    bool LocateTag(int tag);
    void StoreCurrent() { FStoredID = GetCurrentID(); }
    bool LocateStored() { return LocateID(FStoredID); }
    bool First();
    bool Prior();
    bool Next();
    bool Last();
    // Scrolls the row on view, a row at a time downward.
    void MakeVisible(int aRow);
    bool IsRowVisible(int aRow) const;
    TRect GetCellRect(int aCol, int aRow) const { return CellRect(aCol, aRow); }
    using TStringGrid::InvalidateCol;
    using TStringGrid::InvalidateRow;

    // ---- Rows, columns, updates ----
    void AppendRow() { AppendRows(1); }
    void AppendRows(int count);
    // A cleared row at the current row; the selection stays on the row that was current.
    void InsertRow();
    void InsertRows(int aRow, int count);
    // The grid keeps at least one row: the last one is cleared instead.
    void RemoveRow();
    void RemoveRows(int aRow, int count);
    void RemoveLastRow() { RemoveRows(GetRowCount() - 1, 1); }
    // Texts, indents, objects and records; the heights stay.
    void ExchangeRows(int aRow1, int aRow2);
    // The row goes in front of the row at toRow (GetRowCount(): to the end); answers its new index.
    // Hides the platform grid's MoveRow, whose toIndex is the row's index after the move.
    int MoveRow(int fromRow, int toRow);
    void AppendCol() { AppendCols(1); }
    void AppendCols(int count);
    void InsertCol() { InsertCols(Col(), 1); }
    void InsertCols(int aCol, int count);
    void RemoveCol();
    void RemoveCols(int aCol, int count);
    // While the counter is above 0 nothing is drawn.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void EndUpdateAll();
    bool InUpdate() const { return FUpdateCount > 0; }
    bool NotInUpdate() const { return FUpdateCount == 0; }
    // One empty row; OnClear before, OnAfterClear with the rows there were (0 when already empty).
    void Clear();
    void RealignGrid();
    // Repaints the frame: the parent's colour outside, BorderColor inside, the shadow lines.
    void DrawBorder();

    // ---- Word wrap, heights and cell text ----
    void FillGsl(int aRow, int aCol, const String& text);
    void FillGsl2(int aRow, int aCol);
    void ClearGsl() { FGsl->Clear(); }
    int CalcRowHeight(int aRow);
    int CalcCellHeight(int aRow, int aCol);
    void InitRowHeight(int aRow);
    void UpdateRowHeights(bool visibleOnly);
    void UpdateAndMakeVisible(bool visibleOnly);
    void SetCellText(int aCol, int aRow, const String& text);
    // lineCount 0: as many lines as there are.
    void DrawCellText(int aRow, int aCol, const TRect& rect, TTOTextPosition position, bool fill,
                      const String& text, int lineCount);
    void DrawCellText2(int aRow, int aCol, const TRect& rect, TTOTextPosition position, bool fill);
    // The colour lightened by the row's height.
    TColor GetGColor(int aRow, TColor color) const;
    void DrawWhenEmpty(const TRect& rect);

    // ---- Sorting: the rows below the fixed ones, moved through ExchangeRows ----
    // Each row's key is built once per sort. The cursor shows while the rows move unless it is
    // crDefault. Rows with equal keys end in no defined order.
    void SortBy(int aCol, bool ignoreCase, bool descending, TCursor cursor);
    // A text that is no integer counts as 0.
    void SortInt(int aCol, bool descending, TCursor cursor);
    void SortByTag(bool descending, TCursor cursor);
    void SortByCols(const String& cols, const String& widths, bool ignoreCase, bool descending, TCursor cursor);
    void SortByTypedCols(const String& cols, const String& types, bool ignoreCase, bool descending, TCursor cursor);
    // The row's key of cells padded or cut to the widths: lists of items separated by ";" ("0;2",
    // "3;5"); pairs with an item that is no integer are left out. Empty when the lists differ in
    // length or no pair is left.
    String SumColsText(const String& cols, const String& widths, int aRow) const;
    // The row's key of typed pieces: per column a type letter, D a date as "yyyymmdd" ("18991230"
    // for no date), I an integer padded with zeros to 11 characters, any other letter a text padded
    // to 256. Trailing blanks of the whole key are cut.
    String SumTypedColsText(const String& cols, const String& types, int aRow) const;
    // The same orders for the rows first..last only (cut to the grid's rows), fixed rows included
    // when the range holds them; the visible rows' heights follow, and the grid repaints unless
    // updating.
    void QuickSort(int aCol, bool ignoreCase, bool descending, int first, int last);
    void QuickSortInt(int aCol, bool descending, int first, int last);
    void QuickSortTag(bool descending, int first, int last);
    void QuickSortCols(const String& cols, const String& widths, bool ignoreCase, bool descending, int first,
                       int last);
    void QuickSortTypedCols(const String& cols, const String& types, bool ignoreCase, bool descending, int first,
                            int last);

    // ---- Search, find, hints ----
    bool FCheckSearchContext(const String& text, int count) const;
    void FindString();
    void AfterFindSearch(bool found);
    void ClearStrings();
    void ClearLike();
    void DoHint(int x, int y);
    void RemoveHint();
    bool HintVisible() const;

    // ---- Marking what is looked for, over drawn lines ----
    void DrawStrings(int aRow, int aCol, const TRect& rect, TTOTextPosition position);
    void DrawLike(int aRow, int aCol, const TRect& rect, TTOTextPosition position);
    void DrawFindLike(int aRow, int aCol, const TRect& rect, TTOTextPosition position, const String& text);
    void DrawStrings2(int aRow, int aCol, const TRect& rect, TTOTextPosition position);
    void DrawLike2(int aRow, int aCol, const TRect& rect, TTOTextPosition position);
    void DrawFindLike2(int aRow, int aCol, const TRect& rect, TTOTextPosition position, const String& text);

    // ---- Events ----
    TDrawCellEvent OnDrawCell;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;  // stored; the grid's release only ends a drag
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnExit;
    TNotifyEvent OnResize;
    TNotifyEvent OnWidthChange;
    TNotifyEvent OnRowChange;
    TNotifyEvent OnTopLeftChanged;
    TNotifyEvent OnColWidthsChanged;
    TNotifyEvent OnSearchStrChange;
    TQXAfterFindSearchEvent OnAfterFindSearch;
    TNotifyEvent OnPaintCellHint;
    TNotifyEvent OnClear;
    TQXAfterClearEvent OnAfterClear;

protected:
    void Loaded() override;
    void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int aCol, int aRow) override;
    void Click() override;
    void DblClick() override;
    void DragDrop(TObject* source, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void TopLeftChanged() override;
    void ColWidthsChanged() override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    // A row (column) the user drags to another place takes its record (its indents) along.
    void RowMoved(int fromIndex, int toIndex) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void Dispatch(TMessage& message) override;

private:
    TQXSGridRow* RowAt(int aRow);
    const TQXSGridRow* RowAt(int aRow) const;
    TQXSGridRow NewRow() const;
    int RowField(int aRow, int TQXSGridRow::*field) const;
    void SetRowField(int aRow, int TQXSGridRow::*field, int value);
    int FindRowBy(int TQXSGridRow::*field, int value) const;
    bool Locate(int TQXSGridRow::*field, int value);
    bool GoTo(int aRow);
    // Copying a row takes its cells, record and height; clearing one leaves its height.
    void CopyRow(int from, int to);
    void ClearRow(int aRow);
    void MoveCol(int from, int to);
    void ClearCol(int aCol);
    void SetColorProperty(TColor& field, TColor value);
    void PaintFrame();

    // Word wrap, heights, drawing
    bool TwoPartCell(int aRow, int aCol) const;
    void WrapText(const String& text, int width, bool twoPart);
    void BreakLine(String line, int width);
    void DropBlankLines();
    int CellHeight(int aRow, int aCol);
    int LineLeft(int aRow, int aCol, const TRect& rect, TTOTextPosition position, const String& line);
    int LinesTop(const TRect& rect, TTOTextPosition position, int lineCount, int lineHeight) const;
    void DrawLines(int aRow, int aCol, const TRect& rect, TTOTextPosition position, int lineCount, int secondPart);
    int SecondPartLine(int aRow, int aCol) const;

    // Sorting
    // The frame of the whole-grid sorts: the cursor and a new seed around the range sort of the rows
    // below the fixed ones.
    void SortRows(const std::function<void(int first, int last)>& sort, TCursor cursor);
    void SortRange(const std::function<void(int first, int last)>& sort, int first, int last);

    // Search and hints
    bool SearchableRow(int aRow, bool includeTitles) const;
    bool BeginsWith(const String& text, const String& prefix) const;
    bool Contains(const String& text, const String& part) const;
    void SetSearchStr(const String& value);
    bool TypeAheadScan(int count);
    bool FindBelow(bool prefix, const String& text, bool includeTitles);
    void ActivateCellHint(const TRect& cell, const String& text);

    // Marking
    bool CanMark(int aCol, TTOTextPosition position) const;
    void DrawMatches(int aRow, int aCol, const TRect& rect, TTOTextPosition position, const String& text,
                     int secondPart);
    String FoundText(int aRow, int aCol) const;

    std::vector<TQXSGridRow> FRecords;
    int FUpdateCount = 0;
    int FPrevRow = -1;
    int FStoredID = 0;
    String FSearchStr;
    int FLineHeight = 0;
    std::unique_ptr<TStringList> FGsl;
    TQXCHintWindow* FHint = nullptr;
    TGridCoord FHintCell{-1, -1};
    TPoint FMouseDownPoint{};

    bool FRightClickSelect = true;
    int FGapX = 2;
    int FGapY = 2;
    int FTagA = 0;
    TColor FBorderColor = 0xC0C0C0;
    bool FShadow = false;
    TColor FShadowColor = 0xDADADA;
    bool FFlagsAsInt = false;
    TColor FFndStrBrushColor = 0xF2F2F2;
    TColor FFndStrFontColor = 0x0000FF;
    TColor FLikeStrBrushColor = clNone;
    TColor FLikeStrFontColor = 0x8080FF;
    TColor FCurrOrderColor = 0xF9F9F9;
    bool FDDBeforeEolBold = false;
    bool FDDBeforeEolBoldAlways = false;
    TColor FDDBeforeEolColor = 0x000000;
    TColor FDDAfterEolColor = 0x808080;
    bool FCellHints = false;
    bool FDragEnable = false;
    bool FDisableFindSearch = false;
    bool FFindInTitle = false;
    bool FSearchInTitle = false;
    bool FSearchAsFind = false;
};
