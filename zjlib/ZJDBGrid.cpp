#include "zjlib/ZJDBGrid.h"

#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"
#include "zjlib/ZJLinesButton.h"

// ---------------------------------------------------------------------------------------------
// Construction and properties

TZJDBGrid::TZJDBGrid(TComponent* owner)
    : TQXCustomDBGrid(owner, new TQXCHintWindow(static_cast<HWND>(nullptr)), clHighlight, clHighlightText) {}

void TZJDBGrid::Loaded() {
    TQXCustomDBGrid::Loaded();
    if (!LinkedStatus()) LinkedPanel = -1;
    InstallStandardDraw();
}

void TZJDBGrid::RefreshLinkedPanel() {
    TStatusBar* bar = LinkedStatus();
    if (!bar || LinkedPanel <= 0 || LinkedPanel >= bar->Panels()->Count()) return;
    bar->Panels()->Items(LinkedPanel)->SetText(FSearchText);
}

void TZJDBGrid::SetOrderColors() {
    ClearStrings();
    const bool linked = !Trim(LinkedBtnPrefix()).empty() && Owner();
    for (int i = 0; i < OrderCols(); ++i) {
        auto* button =
            linked ? dynamic_cast<TZJLinesButton*>(Owner()->FindComponent(LinkedBtnPrefix() + IntToStr(i))) : nullptr;
        const bool current = i == CurrentOrderCol;
        if (i < Columns()->Count()) Columns()->Items(i)->SetColor(current ? ColorActiveOrder() : Color());
        if (!button) continue;
        if (current) button->SetDown(true);
        button->Font()->SetColor(current ? TColor(0xFF0000) : TColor(0x800000));
    }
}

// ---------------------------------------------------------------------------------------------
// Typing and F3

void TZJDBGrid::IncrementalSearch(char32_t& key) {
    TDataSet* dataSet = LinkedDataSet();
    const String old = FSearchText;
    if (qxDBGridTypeSearch(dataSet, OrderColumn(), FSearchText, key, FFound) && dataSet->AfterScroll)
        dataSet->AfterScroll(dataSet);
    if (FSearchText != old) {
        Invalidate();
        key = 0;
    }
}

void TZJDBGrid::KeyPress(char32_t& key) {
    if (key != 0 && !DisableSearch) {
        const bool modifier = GetAsyncKeyState(VK_CONTROL) < 0 || GetAsyncKeyState(VK_MENU) < 0;
        if (OrderCols() > 0 && DataSetUsable() && !modifier && key != 13) IncrementalSearch(key);
        else if (key == 13) FSearchText.clear();
        RefreshLinkedPanel();
    }
    if (OnKeyPress) OnKeyPress(this, key);
    TQXCustomDBGrid::KeyPress(key);
}

// The next record whose order text starts with the search text; without one the record stays and
// the search ends.
void TZJDBGrid::FindNext() {
    TDataSet* dataSet = LinkedDataSet();
    const TBookmark start = dataSet->Bookmark();
    qxDBGridSearchGuarded(dataSet, [&] {
        TColumn* column = OrderColumn();
        TField* field = column ? column->Field() : nullptr;
        FFound = field && qxDBGridScanPrefix(dataSet, field, FSearchText, false);
        if (FFound) {
            dataSet->SetBookmark(dataSet->Bookmark());
            return;
        }
        if (dataSet->Bookmark() != start) dataSet->SetBookmark(start);
        FSearchText.clear();
        Invalidate();
    });
}

void TZJDBGrid::KeyDown(WORD& key, TShiftState shift) {
    RemoveHint();
    switch (key) {
    case VK_BACK: key = 0; break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: ClearStrings(); break;
    default: break;
    }
    if (key == VK_F3 && !DisableSearch && !FSearchText.empty() && DataSetUsable()) {
        key = 0;
        FindNext();
    }
    RefreshLinkedPanel();
    if (OnKeyDown) OnKeyDown(this, key, shift);
    TQXCustomDBGrid::KeyDown(key, shift);
}

// ---------------------------------------------------------------------------------------------
// Cell hints

void TZJDBGrid::DoHint(int x, int y) {
    if (!DataSetUsable()) return;
    TGridCoord cell;
    int dataRow = 0;
    TColumn* column = HintedColumn(x, y, cell, dataRow);
    if (!column) return;
    TField* field = column->Field();
    const bool currentRow = dataRow == DataLink()->ActiveRecord();
    const String text = qxDBGridHintText(DataLink(), field, dataRow, [](TField* f) { return f->AsString(); });
    // The column's font stays on the canvas until the next cell drawing sets its own.
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(column->Font());
    if (HasState(csDesigning) || canvas->TextWidth(text) + 2 <= ColWidths(cell.X)) {
        RemoveHint();
        return;
    }
    try {
        if (!FHint) FHint = new TQXCHintWindow(static_cast<HWND>(nullptr));
        FHint->SetColor(currentRow ? TColor(0xFFFBF0) : Application->HintColor());
        FHint->Canvas()->Font()->Assign(canvas->Font());
        qxDBGridActivateHint(FHint, this, CellRect(cell.X, cell.Y), text, HintVisible());
    } catch (...) {
        // The hint is simply not shown.
    }
}

// ---------------------------------------------------------------------------------------------
// Standard drawing

bool TZJDBGrid::DrawNumber(TCanvas* canvas, TField* field, String& text, const TRect& rect, bool selectedFocused,
                           TColor fontColor) {
    // A Null edits as an empty text, which is no number: the cell stays empty.
    if (text.empty()) return true;
    if (HideZero && ((qxDBGridIsIntegerField(field) && field->AsInteger() == 0) ||
                     (qxDBGridIsFloatField(field) && field->AsFloat() < 0.0001)))
        return true;
    if (DrawFloats) {
        const TColor wholeColor = selectedFocused ? TColor(0xFFFFFF) : fontColor;
        const TColor decimalsColor = selectedFocused ? TColor(0xC0C0C0) : TColor(0x808080);
        return qxDBGridDrawFloat(canvas, text, rect.right - 4, rect.top + 2, wholeColor, decimalsColor);
    }
    text = qxDBGridGeneralNumber(text);
    return false;
}

void TZJDBGrid::StandardDrawCellHandler(TObject*, const TRect& rect, int, TColumn* column, TGridDrawState state) {
    TCanvas* canvas = Canvas();
    const bool focused = Focused();
    const bool selected = (state & gdSelected) != 0;
    FillStandardCell(rect, column, state);
    TField* field = column->Field();
    if (!DataSetUsable() || !field) return;

    String text = Trim(field->Text());
    if (qxDBGridIsDateTimeField(field) && field->AsDateTime() < EncodeDate(1901, 1, 1)) return;
    const TAlignment alignment = column->Alignment();
    TRect textRect = rect;
    if (alignment == taLeftJustify) textRect.left += 2;
    else if (alignment == taRightJustify) textRect.right -= 4;
    const UINT flag = qxDBGridAlignmentFlag(alignment);
    if (alignment == taRightJustify && (qxDBGridIsIntegerField(field) || qxDBGridIsFloatField(field)) &&
        DrawNumber(canvas, field, text, rect, selected && focused, column->Font()->Color()))
        return;
    const String drawn = qxDBGridDrawCellText(canvas, text, textRect, flag);
    if (column->Index() == CurrentOrderCol && selected && !FSearchText.empty()) DrawSearchPrefix(drawn, textRect, flag);
}
