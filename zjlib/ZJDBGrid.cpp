#include "zjlib/ZJDBGrid.h"

#include "qxlib/QXDBGrid.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"
#include "zjlib/ZJLinesButton.h"

// ---------------------------------------------------------------------------------------------
// Construction and properties

TZJDBGrid::TZJDBGrid(TComponent* owner) : TDBGrid(owner), FHint(new TQXCHintWindow(static_cast<HWND>(nullptr))) {}

TZJDBGrid::~TZJDBGrid() {
    Destroying();
    delete FHint;
}

void TZJDBGrid::SetLinkedStatus(TStatusBar* value) {
    if (value == FLinkedStatus) return;
    FLinkedStatus = value;
    if (value) FreeNotification(value);
}

void TZJDBGrid::SetLinkedBtnPrefix(const String& value) {
    if (Trim(value) != FLinkedBtnPrefix) FLinkedBtnPrefix = value;
}

void TZJDBGrid::Notification(TComponent* component, TOperation operation) {
    TDBGrid::Notification(component, operation);
    if (operation == opRemove && component == FLinkedStatus) FLinkedStatus = nullptr;
}

void TZJDBGrid::Loaded() {
    TDBGrid::Loaded();
    if (!FLinkedStatus) LinkedPanel = -1;
    if (!HasState(csDesigning) && UseStandardDraw) {
        OnDrawColumnCell = [this](TObject* sender, const TRect& rect, int dataCol, TColumn* column,
                                  TGridDrawState state) { StandardDrawCellHandler(sender, rect, dataCol, column, state); };
    }
}

TDataSet* TZJDBGrid::LinkedDataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }

bool TZJDBGrid::DataSetUsable() const {
    TDataSet* dataSet = LinkedDataSet();
    return dataSet && dataSet->Active() && !dataSet->IsEmpty();
}

// An order column past the last column stands for no column: it is neither searched nor coloured.
TColumn* TZJDBGrid::OrderColumn() const {
    return CurrentOrderCol >= 0 && CurrentOrderCol < Columns()->Count() ? Columns()->Items(CurrentOrderCol) : nullptr;
}

void TZJDBGrid::ClearStrings() { FSearchText.clear(); }

void TZJDBGrid::RefreshLinkedPanel() {
    if (!FLinkedStatus || LinkedPanel <= 0 || LinkedPanel >= FLinkedStatus->Panels()->Count()) return;
    FLinkedStatus->Panels()->Items(LinkedPanel)->SetText(FSearchText);
}

bool TZJDBGrid::HintVisible() const { return FHint && FHint->HandleAllocated(); }

void TZJDBGrid::RemoveHint() {
    if (HintVisible()) FHint->ReleaseHandle();
}

void TZJDBGrid::DrawBorder() {
    if (HasState(csLoading) || HasState(csReading)) return;
    Invalidate();
}

void TZJDBGrid::SetOrderColors() {
    ClearStrings();
    const bool linked = !Trim(FLinkedBtnPrefix).empty() && Owner();
    for (int i = 0; i < FOrderCols; ++i) {
        auto* button =
            linked ? dynamic_cast<TZJLinesButton*>(Owner()->FindComponent(FLinkedBtnPrefix + IntToStr(i))) : nullptr;
        const bool current = i == CurrentOrderCol;
        if (i < Columns()->Count()) Columns()->Items(i)->SetColor(current ? FColorActiveOrder : Color());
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
        if (FOrderCols > 0 && DataSetUsable() && !modifier && key != 13) IncrementalSearch(key);
        else if (key == 13) FSearchText.clear();
        RefreshLinkedPanel();
    }
    if (OnKeyPress) OnKeyPress(this, key);
    TDBGrid::KeyPress(key);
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
    const bool backspace = key == VK_BACK;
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
    TDBGrid::KeyDown(key, shift);
    // The typing still needs Backspace's character (see TQXDBGrid::KeyDown).
    if (backspace) key = VK_BACK;
}

void TZJDBGrid::KeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
    TDBGrid::KeyUp(key, shift);
}

// ---------------------------------------------------------------------------------------------
// Mouse and wheel

void TZJDBGrid::MouseMove(TShiftState shift, int x, int y) {
    if (Enabled()) {
        try {
            if (CellHints) DoHint(x, y);
            if (OnMouseMove) OnMouseMove(this, shift, x, y);
        } catch (...) {
            // A hint that cannot be shown, or a handler that fails, does not stop the mouse.
        }
    }
    TDBGrid::MouseMove(shift, x, y);
}

void TZJDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    RemoveHint();
    if (Enabled()) {
        ClearStrings();
        RefreshLinkedPanel();
        if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
        FFound = false;
    }
    TDBGrid::MouseDown(button, shift, x, y);
}

void TZJDBGrid::DblClick() {
    if (!HasState(csDesigning)) {
        RemoveHint();
        Application->ProcessMessages();
    }
    if (OnDblClick) OnDblClick(this);
}

// At either end the wheel still goes through the event and the move, which then moves nothing.
bool TZJDBGrid::MouseWheel(TShiftState shift, TPoint mousePos, int step, const TMouseWheelUpDownEvent& event) {
    bool handled = false;
    if (!Enabled()) return false;
    if (WheelEnabled) {
        FSearchText.clear();
        FFound = false;
        if (event) event(this, shift, mousePos, handled);
        if (!handled) {
            if (!AcquireFocus()) return false;
            if (DataLink()->Active()) handled = LinkedDataSet()->MoveBy(step) != 0;
        }
    }
    RefreshLinkedPanel();
    return handled;
}

bool TZJDBGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    return MouseWheel(shift, mousePos, 1, OnMouseWheelDown);
}

bool TZJDBGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    return MouseWheel(shift, mousePos, -1, OnMouseWheelUp);
}

void TZJDBGrid::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_MOUSEENTER:
        TDBGrid::Dispatch(message);
        if (Enabled() && OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        TDBGrid::Dispatch(message);
        RemoveHint();
        if (Enabled() && OnMouseLeave) OnMouseLeave(this);
        return;
    case WM_NCMOUSEMOVE:
        TDBGrid::Dispatch(message);
        RemoveHint();
        if (Enabled() && !HasState(csDesigning) && OnNCMouseMove) OnNCMouseMove(this);
        return;
    case WM_NCLBUTTONDOWN:
        RemoveHint();
        if (Enabled() && message.WParam == HTVSCROLL && OnVSMouseDown) OnVSMouseDown(this);
        break;
    case WM_VSCROLL:
        RemoveHint();
        if (OnVScroll) OnVScroll(this, LOWORD(message.WParam), HIWORD(message.WParam));
        break;
    case CM_EXIT:
        TDBGrid::Dispatch(message);
        FSearchText.clear();
        RefreshLinkedPanel();
        if (OnExit) OnExit(this);
        return;
    case WM_NCPAINT:
        TDBGrid::Dispatch(message);
        if (FFlat && !HasState(csLoading)) qxDBGridPaintFlatBorder(this, FFlatBorderColor, FShadow, FShadowColor);
        return;
    default: break;
    }
    TDBGrid::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// Cell hints

void TZJDBGrid::DoHint(int x, int y) {
    if (!DataSetUsable()) return;
    const TGridCoord cell = MouseCoord(x, y);
    const int dataCol = cell.X - IndicatorOffset(), dataRow = cell.Y - TitleOffset();
    TColumn* column = cell.X >= 0 && cell.Y >= 0 && dataCol >= 0 && dataCol < Columns()->Count() && dataRow >= 0
                          ? Columns()->Items(dataCol)
                          : nullptr;
    TField* field = column ? column->Field() : nullptr;
    if (!DataLink()->Active() || !field) {
        RemoveHint();
        return;
    }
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
    if (selected) {
        canvas->Brush()->SetColor(focused ? FColorActiveCursor : FColorInactiveCursor);
        canvas->Font()->SetColor(focused ? FColorActiveFont : FColorInactiveFont);
    } else {
        canvas->Brush()->SetColor(column->Color());
        canvas->Font()->SetColor(column->Font()->Color());
    }
    canvas->Font()->SetStyle(canvas->Font()->Style() - TFontStyles{fsBold, fsItalic});
    canvas->FillRect(rect);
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
    if (column->Index() != CurrentOrderCol || !selected || FSearchText.empty()) return;
    TRect prefix;
    String prefixText;
    if (!qxDBGridPrefixRect(canvas, drawn, FSearchText, textRect, prefix, prefixText)) return;
    canvas->Font()->SetColor(focused ? ColorActiveFind : ColorInactiveFind);
    const int oldMode = SetBkMode(canvas->Handle(), TRANSPARENT);
    RECT r = prefix;
    DrawTextA(canvas->Handle(), prefixText.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | flag);
    SetBkMode(canvas->Handle(), oldMode);
}
