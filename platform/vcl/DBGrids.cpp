/*
 * Shows a data set as a grid with one row per record of its data link's window and one column per
 * TColumn, and moves the data set's cursor from keys, clicks, the mouse wheel and the vertical
 * scroll bar. A column keeps whatever the program assigned to it (caption, width, colour,
 * alignment, font); for anything not assigned it falls back to its field or to the grid.
 * TDBGridColumns::Update either repaints the grid or lays it out again. Layout work goes through
 * EndLayout, which runs InternalLayout only at the outermost level: that rebuilds the default
 * columns, maps the options, sizes columns and rows, and sets the link's BufferCount to the number
 * of rows that fit. DrawCell points the link's ActiveRecord at the row being drawn, so the fields
 * read that row's record, and then puts it back.
 */
#include "vcl/DBGrids.h"

#include "win/Gdi.h"
#include "win/Windows.h"

#include <algorithm>

namespace {

// Width in pixels of the fixed indicator column, grid column 0, present when IndicatorOffset is
// nonzero.
constexpr int kIndicatorWidth = 11;

// The text 2 pixels in from the left (right) edge, or centred, and 2 pixels down, cut at the cell.
void WriteText(TCanvas* canvas, const TRect& rect, const String& text, TAlignment alignment) {
    int x = rect.left + 2;
    // Example: in a cell from x 10 to 60 with text 20 pixels wide, right alignment starts at
    // 60-20-3 = 37 and centring at 10+(50-20)/2 = 25.
    if (alignment == taRightJustify) x = rect.right - canvas->TextWidth(text) - 3;
    else if (alignment == taCenter) x = rect.left + (rect.Width() - canvas->TextWidth(text)) / 2;
    canvas->TextRect(rect, x, rect.top + 2, text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Columns

String TColumnTitle::Caption() const {
    // An assigned caption wins even when empty; otherwise the field's DisplayLabel, or the
    // column's FieldName while no field is bound.
    if (FCaptionAssigned) return FCaption;
    return FColumn->Field() ? FColumn->Field()->DisplayLabel() : FColumn->FieldName();
}

void TColumnTitle::SetCaption(const String& value) {
    FCaption = value;
    // The flag stops the caption from following the field's label from now on.
    FCaptionAssigned = true;
    if (TCustomDBGrid* grid = FColumn->Grid()) grid->Invalidate();
}

void TColumnTitle::SetAlignment(TAlignment value) {
    if (value == FAlignment) return;
    FAlignment = value;
    if (TCustomDBGrid* grid = FColumn->Grid()) grid->Invalidate();
}

TColumn::TColumn(TCollection* collection)
    : TCollectionItem(collection), FFont(std::make_unique<TFont>()), FTitle(std::make_unique<TColumnTitle>(this)) {
    // The grid font is copied before OnChange is hooked, so this first copy does not mark the font
    // as the column's own.
    if (TCustomDBGrid* grid = Grid()) FFont->Assign(grid->Font());
    FFont->OnChange = [this](TObject*) { FontChanged(); };
}

// The handler captures this, so it is cleared before the font goes away with the column.
TColumn::~TColumn() { FFont->OnChange = nullptr; }

TCustomDBGrid* TColumn::Grid() const {
    // Null for a column whose collection is not a TDBGridColumns or has no grid.
    auto* columns = dynamic_cast<TDBGridColumns*>(Collection());
    return columns ? columns->Grid() : nullptr;
}

void TColumn::SetFieldName(const String& value) {
    if (value == FFieldName) return;
    FFieldName = value;
    // The column must find its field again, so the whole collection is reported changed rather
    // than just this item.
    Changed(true);
}

// A negative stored width means none was set.
int TColumn::Width() const { return FWidth >= 0 ? FWidth : DefaultWidth(); }

void TColumn::SetWidth(int value) {
    if (value == FWidth) return;
    FWidth = value;
    Changed(false);
}

// The field's display width in digits, or the title when that is wider, and 4 pixels of margin.
int TColumn::DefaultWidth() const {
    TCustomDBGrid* grid = Grid();
    // No grid gives 64 pixels; a grid with no bound field gives its DefaultColWidth.
    if (!grid || !FField) return grid ? grid->DefaultColWidth() : 64;
    TCanvas* canvas = grid->Canvas();
    canvas->Font()->Assign(FFont.get());
    // Example: DisplayWidth 10 with a "0" 7 pixels wide gives 74; a title 90 pixels wide raises it
    // to 94. The canvas font is left changed, and the drawing code sets its own font again.
    int width = FField->DisplayWidth() * canvas->TextWidth("0") + 4;
    if (grid->Options() & dgTitles) {
        canvas->Font()->Assign(grid->Font());
        width = std::max(width, canvas->TextWidth(FTitle->Caption()) + 4);
    }
    return width;
}

TColor TColumn::Color() const {
    if (FColorAssigned) return FColor;
    TCustomDBGrid* grid = Grid();
    // Uses the grid's TControl colour, or clWindow when the column has no grid.
    return grid ? grid->TControl::Color() : clWindow;
}

void TColumn::SetColor(TColor value) {
    // The first assignment goes through even when equal to the stored value, so that the flag gets
    // set.
    if (FColorAssigned && value == FColor) return;
    FColor = value;
    FColorAssigned = true;
    Changed(false);
}

TAlignment TColumn::Alignment() const {
    if (FAlignmentAssigned) return FAlignment;
    // Unassigned alignment follows the field, so numeric fields come out right-aligned; left
    // without a field.
    return FField ? FField->Alignment() : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment value) {
    if (FAlignmentAssigned && value == FAlignment) return;
    FAlignment = value;
    FAlignmentAssigned = true;
    Changed(false);
}

void TColumn::FontChanged() {
    // Only a change that does not come from BuildColumns copying the grid font marks the font as
    // assigned; columns never given a font keep following the grid's.
    if (!FTakingGridFont) FFontAssigned = true;
    Changed(false);
}

TDBGridColumns::TDBGridColumns(TCustomDBGrid* grid)
    : TCollection([](TCollection* owner) -> TCollectionItem* { return new TColumn(owner); }), FGrid(grid) {}

// A change of a column's look repaints; anything else lays the grid out again.
void TDBGridColumns::Update(TCollectionItem* item) {
    // Skipped while loading or being destroyed; Loaded lays the grid out afterwards.
    if (!FGrid || FGrid->HasState(csLoading) || FGrid->HasState(csDestroying)) return;
    if (!item) {
        FGrid->LayoutChanged();
        return;
    }
    // Columns sit after the indicator column: with an indicator, item 0 is grid column 1.
    const int col = item->Index() + FGrid->IndicatorOffset();
    if (col < FGrid->ColCount()) FGrid->SetColWidths(col, static_cast<TColumn*>(item)->Width());
    FGrid->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TCustomDBGrid: construction and layout

TCustomDBGrid::TCustomDBGrid(TComponent* owner)
    : TCustomGrid(owner), FDataLink(std::make_unique<TGridDataLink>(this)),
      FColumns(std::make_unique<TDBGridColumns>(this)) {
    // With no data source this gives one placeholder column and one empty data row.
    LayoutChanged();
}

TCustomDBGrid::~TCustomDBGrid() {
    // Marks the grid as being destroyed before the link lets go of its source, so the handlers
    // that test csDestroying do nothing meanwhile.
    Destroying();
    FDataLink->SetDataSource(nullptr);
}

TDataLink* TCustomDBGrid::DataLink() const { return FDataLink.get(); }

TDataSource* TCustomDBGrid::DataSource() const { return FDataLink->DataSource(); }

void TCustomDBGrid::SetDataSource(TDataSource* value) {
    if (value == DataSource()) return;
    // The free notification moves from the old source to the new one, so Notification can detach a
    // source that is freed.
    if (DataSource()) RemoveFreeNotification(DataSource());
    FDataLink->SetDataSource(value);
    if (value) FreeNotification(value);
    LayoutChanged();
}

void TCustomDBGrid::SetOptions(TDBGridOptions value) {
    if (value == FOptions) return;
    FOptions = value;
    LayoutChanged();
}

TField* TCustomDBGrid::SelectedField() const {
    const int index = SelectedIndex();
    // Null when SelectedIndex is outside the columns.
    return index >= 0 && index < FColumns->Count() ? FColumns->Items(index)->Field() : nullptr;
}

void TCustomDBGrid::LayoutChanged() {
    BeginLayout();
    EndLayout();
}

void TCustomDBGrid::EndLayout() {
    // Only the outermost EndLayout lays out. On an exception the count goes to 0, not down by one,
    // so a failed layout does not leave DataChanged and Scrolled blocked; the count never drops
    // below 0.
    if (FLayoutLock == 1) {
        try {
            InternalLayout();
        } catch (...) {
            FLayoutLock = 0;
            throw;
        }
    }
    if (FLayoutLock > 0) --FLayoutLock;
}

void TCustomDBGrid::Loaded() {
    TCustomGrid::Loaded();
    // Update and InternalLayout do nothing while loading, so the layout is done here once loading
    // ends.
    LayoutChanged();
}

void TCustomDBGrid::Notification(TComponent* component, TOperation operation) {
    TCustomGrid::Notification(component, operation);
    if (operation != opRemove) return;
    // A freed source is detached. A freed field is dropped from its columns, which keep their
    // names; writing FField directly avoids a relayout.
    if (component == DataSource()) SetDataSource(nullptr);
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->FField == component) FColumns->Items(i)->FField = nullptr;
}

// Default columns are the visible fields of the open data set; columns of the program's own stay
// and only find their fields again.
void TCustomDBGrid::BuildColumns() {
    bool custom = false;
    // If even one column is the program's own, no default columns are made.
    for (int i = 0; i < FColumns->Count(); ++i) custom = custom || !FColumns->Items(i)->IsDefault();
    TDataSet* dataSet = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    FColumns->BeginUpdate();
    // Only default columns are deleted, going backwards so the remaining indexes stay valid.
    // Example: fields A, hidden B and C give default columns A and C.
    for (int i = FColumns->Count() - 1; i >= 0; --i)
        if (FColumns->Items(i)->IsDefault()) FColumns->Delete(i);
    if (!custom && dataSet) {
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TField* field = dataSet->Fields(i);
            if (!field->Visible()) continue;
            TColumn* column = FColumns->Add();
            column->FDefault = true;
            column->FFieldName = field->FieldName();
        }
    }
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumn* column = FColumns->Items(i);
        // Fields are looked up by name on every layout, so columns rebind after the data set
        // reopens; the free notification lets Notification clear a field that is freed.
        column->FField = dataSet ? dataSet->FindField(column->FieldName()) : nullptr;
        if (column->FField) FreeNotification(column->FField);
        if (!column->FFontAssigned) {
            column->FTakingGridFont = true;
            column->FFont->Assign(Font());
            column->FTakingGridFont = false;
        }
    }
    FColumns->EndUpdate();
}

void TCustomDBGrid::InternalLayout() {
    if (HasState(csLoading) || HasState(csDestroying)) return;
    BuildColumns();
    // Starting from 0 drops any grid option that the dg options do not map.
    TGridOptions gridOptions = 0;
    if (FOptions & dgColLines) gridOptions |= goFixedVertLine | goVertLine;
    if (FOptions & dgRowLines) gridOptions |= goFixedHorzLine | goHorzLine;
    if (FOptions & dgRowSelect) gridOptions |= goRowSelect;
    TCustomGrid::SetOptions(gridOptions);

    const int indicator = IndicatorOffset();
    // At least one data column, so with no columns there is still a cell to fill. Example: no
    // columns and an indicator give ColCount 2.
    SetColCount(std::max(FColumns->Count(), 1) + indicator);
    SetFixedCols(indicator);
    if (indicator) SetColWidths(0, kIndicatorWidth);
    for (int i = 0; i < FColumns->Count(); ++i) SetColWidths(i + indicator, FColumns->Items(i)->Width());

    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    const int textHeight = canvas->TextHeight("Wg");
    SetDefaultRowHeight(textHeight + 3);
    // The first count creates the title row so its height can be set; the second recomputes the
    // capacity with that height.
    UpdateRowCount();
    if (TitleOffset()) SetRowHeights(0, textHeight + 4);
    UpdateRowCount();
    UpdateActive();
    UpdateScrollRange();
    InvalidateGrid();
}

int TCustomDBGrid::DataRowCapacity() const {
    const int line = (FOptions & dgRowLines) ? GridLineWidth() : 0;
    const int title = TitleOffset() ? RowHeights(0) + line : 0;
    return std::max(1, (ClientHeight() - title) / std::max(1, DefaultRowHeight() + line));
}

// One row per record of the data link's window, which is as long as the rows that fit; one empty
// row without records.
void TCustomDBGrid::UpdateRowCount() {
    // A call made while the row count or buffer count is being set returns at once; the flag is
    // cleared again even on an exception.
    if (FUpdatingRows) return;
    FUpdatingRows = true;
    try {
        int rows = 1;
        if (FDataLink->Active()) {
            FDataLink->SetBufferCount(DataRowCapacity());
            // The link may hold fewer records than fit, near the end or with a small data set;
            // with none there is still one empty row.
            rows = std::max(1, FDataLink->RecordCount());
        }
        SetRowCount(TitleOffset() + rows);
        SetFixedRows(TitleOffset());
    } catch (...) {
        FUpdatingRows = false;
        throw;
    }
    FUpdatingRows = false;
}

void TCustomDBGrid::UpdateActive() {
    if (!FDataLink->Active()) return;
    // Example: with titles, ActiveRecord 3 is grid row 4; the column is never left on the
    // indicator, and nothing moves if the cell is already selected.
    const int row = TitleOffset() + FDataLink->ActiveRecord();
    const int col = std::max(Col(), IndicatorOffset());
    if (row < RowCount() && (row != Row() || col != Col())) MoveColRow(col, row, true, false);
}

// ---------------------------------------------------------------------------------------------
// From the data link

void TCustomDBGrid::LinkActive() { LayoutChanged(); }

void TCustomDBGrid::DataChanged() {
    // While a layout is locked the outer layout does all this itself.
    if (FLayoutLock > 0 || HasState(csDestroying)) return;
    UpdateRowCount();
    UpdateActive();
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomDBGrid::Scrolled() {
    if (FLayoutLock > 0 || HasState(csDestroying)) return;
    UpdateActive();
    UpdateVertScrollInfo();
    InvalidateGrid();
}

void TCustomDBGrid::RecordChanged() {
    if (!HasState(csDestroying)) InvalidateGrid();
}

// ---------------------------------------------------------------------------------------------
// Scroll bar

bool TCustomDBGrid::NeedsVertScrollBar(int) const {
    // One record or none needs no scrolling.
    return FDataLink->Active() && FDataLink->DataSet()->RecordCount() > 1;
}

void TCustomDBGrid::UpdateVertScrollInfo() {
    if (!HandleAllocated()) return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 0;
    info.nPage = 0;
    info.nPos = 0;
    if (FDataLink->Active()) {
        TDataSet* dataSet = FDataLink->DataSet();
        // Example: 100 records and a 10-row window give a range of 1 to 109 and a page of 10, so
        // the thumb's highest position is 100, the last record; the position is RecNo. Inactive,
        // all four are 0.
        info.nMin = 1;
        info.nPage = static_cast<UINT>(FDataLink->BufferCount());
        info.nMax = dataSet->RecordCount() + static_cast<int>(info.nPage) - 1;
        info.nPos = dataSet->RecNo();
    }
    SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
}

void TCustomDBGrid::ScrollMessage(int code) {
    // Input is ignored when the grid could not take the focus.
    if (!AcquireFocus() || !FDataLink->Active()) return;
    TDataSet* dataSet = FDataLink->DataSet();
    switch (code) {
    // Goes to the record just above the window's first, so the window scrolls by one. Example:
    // ActiveRecord 3 moves by -4.
    case SB_LINEUP: FDataLink->MoveBy(-FDataLink->ActiveRecord() - 1); break;
    // Goes to the record just past the window's last: with 10 records in the window and
    // ActiveRecord 3 it moves by 7.
    case SB_LINEDOWN: FDataLink->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord()); break;
    case SB_PAGEUP: FDataLink->MoveBy(-FDataLink->BufferCount()); break;
    case SB_PAGEDOWN: FDataLink->MoveBy(FDataLink->BufferCount()); break;
    case SB_THUMBPOSITION: {
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(Handle(), SB_VERT, &info);
        // The track position is a RecNo; the ends go through First and Last so Bof and Eof are
        // set.
        if (info.nTrackPos <= 1) dataSet->First();
        else if (info.nTrackPos >= dataSet->RecordCount()) dataSet->Last();
        else dataSet->SetRecNo(info.nTrackPos);
        break;
    }
    case SB_TOP: dataSet->First(); break;
    case SB_BOTTOM: dataSet->Last(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TCustomDBGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    TCanvas* canvas = Canvas();
    const int dataCol = aCol - IndicatorOffset(), dataRow = aRow - TitleOffset();
    // Fixed cells are title cells (title row, data column) or indicator cells (indicator column,
    // data row); the corner cell draws nothing here.
    if (dataRow < 0 || dataCol < 0) {
        if (dataRow < 0 && dataCol >= 0) DrawTitleCell(rect, dataCol);
        else if (dataCol < 0 && dataRow >= 0) DrawIndicatorCell(rect, dataRow);
        return;
    }
    TColumn* column = dataCol < FColumns->Count() ? FColumns->Items(dataCol) : nullptr;
    canvas->Brush()->SetColor(column ? column->Color() : TControl::Color());
    // The placeholder column, or a link without an open data set, gets only the background.
    if (!column || !FDataLink->Active()) {
        canvas->FillRect(rect);
        return;
    }
    const int oldActive = FDataLink->ActiveRecord();
    // The column's field reads the active record, so it is pointed at this row for the drawing and
    // restored afterwards, even on an exception.
    FDataLink->SetActiveRecord(dataRow);
    try {
        canvas->Font()->Assign(column->Font());
        // The selection is highlighted only while focused or with dgAlwaysShowSelection.
        if ((state & gdSelected) && (Focused() || (FOptions & dgAlwaysShowSelection))) {
            canvas->Brush()->SetColor(clHighlight);
            canvas->Font()->SetColor(clHighlightText);
        }
        if (!Enabled()) canvas->Font()->SetColor(clGrayText);
        // OnDrawColumnCell runs after the default drawing and can draw over it.
        if (DefaultDrawing()) DefaultDrawColumnCell(rect, dataCol, column, state);
        DrawColumnCell(rect, dataCol, column, state);
    } catch (...) {
        FDataLink->SetActiveRecord(oldActive);
        throw;
    }
    FDataLink->SetActiveRecord(oldActive);
}

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& rect, int, TColumn* column, TGridDrawState) {
    // A column without a field shows empty text on its background.
    const String text = column && column->Field() ? column->Field()->DisplayText() : String();
    Canvas()->FillRect(rect);
    WriteText(Canvas(), rect, text, column ? column->Alignment() : taLeftJustify);
}

void TCustomDBGrid::DrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state) {
    if (OnDrawColumnCell) OnDrawColumnCell(this, rect, dataCol, column, state);
}

bool TCustomDBGrid::DefaultDrawsCell(TGridDrawState state) const {
    // Fixed cells always count as default drawn, whatever the base grid decides.
    return (state & gdFixed) || TCustomGrid::DefaultDrawsCell(state);
}

void TCustomDBGrid::DrawTitleCell(const TRect& rect, int dataCol) {
    // The placeholder column has no title.
    if (dataCol >= FColumns->Count()) return;
    TColumnTitle* title = FColumns->Items(dataCol)->Title();
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetColor(FixedColor());
    WriteText(canvas, rect, title->Caption(), title->Alignment());
}

// The current record's row: a triangle while browsing, an I-beam while edited, a star while new.
void TCustomDBGrid::DrawIndicatorCell(const TRect& rect, int dataRow) {
    // Only the row of the active record gets a mark.
    if (!FDataLink->Active() || dataRow != FDataLink->ActiveRecord()) return;
    TCanvas* canvas = Canvas();
    const int cx = rect.left + rect.Width() / 2, cy = rect.top + rect.Height() / 2;
    canvas->Pen()->SetColor(clWindowText);
    canvas->Brush()->SetColor(clWindowText);
    switch (FDataLink->DataSet()->State()) {
    case dsEdit:
        // An I-beam: a bar 1 pixel wide and 9 high, with 5-pixel bars at top and bottom.
        canvas->FillRect(Rect(cx, cy - 4, cx + 1, cy + 5));
        canvas->FillRect(Rect(cx - 2, cy - 4, cx + 3, cy - 3));
        canvas->FillRect(Rect(cx - 2, cy + 4, cx + 3, cy + 5));
        break;
    case dsInsert:
        // A clear brush keeps the cell's background behind the star; the solid style is put back.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->Assign(Font());
        canvas->TextOut(cx - canvas->TextWidth("*") / 2, cy - canvas->TextHeight("*") / 2, "*");
        canvas->Brush()->SetStyle(bsSolid);
        break;
    default: {
        // A right-pointing triangle 8 pixels high.
        canvas->Polygon({Point(cx - 2, cy - 4), Point(cx + 2, cy), Point(cx - 2, cy + 4)});
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Keyboard, mouse, wheel, focus

bool TCustomDBGrid::AcquireFocus() {
    // Counts as success without trying when focusing is off, not possible or the grid is being
    // designed; otherwise answers whether the grid has the focus now.
    if (!FAcquireFocus || !CanFocus() || HasState(csDesigning)) return true;
    SetFocus();
    return Focused();
}

void TCustomDBGrid::KeyDown(WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    // A key the base handler zeroed is treated as used.
    if (key == 0 || !FDataLink->Active()) return;
    TDataSet* dataSet = FDataLink->DataSet();
    const int firstCol = IndicatorOffset(), lastCol = ColCount() - 1;
    const bool rowSelect = (FOptions & dgRowSelect) != 0;
    const bool oneColumn = lastCol == firstCol || rowSelect;
    if (shift & ssCtrl) {
        switch (key) {
        case VK_UP:
        case VK_PRIOR: FDataLink->MoveBy(-FDataLink->ActiveRecord()); break;
        case VK_DOWN:
        // Ctrl+Up goes to the window's first record; Ctrl+Down to its last row: BufferCount 10 and
        // ActiveRecord 3 move by 6.
        case VK_NEXT: FDataLink->MoveBy(FDataLink->BufferCount() - FDataLink->ActiveRecord() - 1); break;
        case VK_LEFT: SetCol(firstCol); break;
        case VK_RIGHT: SetCol(lastCol); break;
        case VK_HOME: dataSet->First(); break;
        case VK_END: dataSet->Last(); break;
        default: break;
        }
        return;
    }
    switch (key) {
    case VK_UP: dataSet->MoveBy(-1); break;
    case VK_DOWN: dataSet->MoveBy(1); break;
    case VK_LEFT:
        if (!rowSelect && Col() > firstCol) SetCol(Col() - 1);
        break;
    case VK_RIGHT:
        if (!rowSelect && Col() < lastCol) SetCol(Col() + 1);
        break;
    case VK_NEXT: dataSet->MoveBy(FDataLink->BufferCount()); break;
    case VK_PRIOR: dataSet->MoveBy(-FDataLink->BufferCount()); break;
    case VK_HOME:
        // Home and End go to the first or last record when there is only one column to choose,
        // either a single column or row select; otherwise to the first or last column.
        if (oneColumn) dataSet->First();
        else SetCol(firstCol);
        break;
    case VK_END:
        if (oneColumn) dataSet->Last();
        else SetCol(lastCol);
        break;
    default: break;
    }
}

void TCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!AcquireFocus()) return;
    // A double click only runs DblClick and does not move.
    if (button == mbLeft && (shift & ssDouble)) {
        DblClick();
        return;
    }
    const TGridCoord cell = MouseCoord(x, y);
    if (FDataLink->Active() && cell.X >= 0 && cell.Y >= TitleOffset()) {
        // A click on a data row moves the cursor by the rows between it and the current row: row 5
        // from row 2 moves by 3. A click in the indicator column moves the record but not the
        // column.
        if (cell.Y != Row()) FDataLink->MoveBy(cell.Y - Row());
        if (cell.X >= IndicatorOffset() && cell.X != Col()) SetCol(cell.X);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

bool TCustomDBGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    if (TWinControl::DoMouseWheelDown(shift, mousePos)) return true;
    if (!AcquireFocus()) return false;
    // One record per notch; false at the last record, where nothing moved.
    return FDataLink->Active() && FDataLink->DataSet()->MoveBy(1) != 0;
}

bool TCustomDBGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    if (TWinControl::DoMouseWheelUp(shift, mousePos)) return true;
    if (!AcquireFocus()) return false;
    // False at the first record, where nothing moved.
    return FDataLink->Active() && FDataLink->DataSet()->MoveBy(-1) != 0;
}

void TCustomDBGrid::Dispatch(TMessage& message) {
    switch (message.Msg) {
    // Vertical scrolling is handled here alone, without the base grid.
    case WM_VSCROLL: ScrollMessage(LOWORD(message.WParam)); return;
    // Asks for arrows and characters so the dialog does not take them for navigation.
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_SIZE:
        TCustomGrid::Dispatch(message);
        // The rows that fit depend on the client height, so they are counted again unless a layout
        // is running.
        if (FLayoutLock == 0) DataChanged();
        return;
    case CM_FONTCHANGED:
        TCustomGrid::Dispatch(message);
        // Row heights and default widths depend on the font.
        LayoutChanged();
        return;
    default: break;
    }
    TCustomGrid::Dispatch(message);
}
