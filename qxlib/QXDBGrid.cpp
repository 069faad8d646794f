#include "qxlib/QXDBGrid.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXButtons.h"
#include "vcl/Menus.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool IsStringField(const TField* field) { return field->DataType() == ftString || field->DataType() == ftWideString; }

// The text without its last character (UTF-8).
String WithoutLastChar(const String& text) { return UTF8Copy(text, 1, UTF8Length(text) - 1); }

String ShortHint(const String& hint) { return hint.substr(0, hint.find('|')); }

String LongHint(const String& hint) {
    const std::size_t bar = hint.find('|');
    return bar == String::npos ? hint : hint.substr(bar + 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared by the libraries' grids

bool qxDBGridIsDateTimeField(const TField* field) {
    return field->DataType() == ftDate || field->DataType() == ftTime || field->DataType() == ftDateTime;
}

bool qxDBGridIsIntegerField(const TField* field) {
    return field->DataType() == ftInteger || field->DataType() == ftWord || field->DataType() == ftSmallint;
}

bool qxDBGridIsFloatField(const TField* field) {
    return field->DataType() == ftBCD || field->DataType() == ftFloat || field->DataType() == ftCurrency;
}

UINT qxDBGridAlignmentFlag(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    case taLeftJustify: break;
    }
    return DT_LEFT;
}

String qxDBGridDrawCellText(TCanvas* canvas, const String& text, const TRect& rect, UINT flag) {
    std::vector<char> buffer(text.size() + 5, '\0');
    std::copy(text.begin(), text.end(), buffer.begin());
    RECT r = rect;
    DrawTextA(canvas->Handle(), buffer.data(), static_cast<int>(text.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX | flag);
    return buffer.data();
}

String qxDBGridGeneralNumber(const String& text) { return Trim(FloatToStrF(StrToFloat(text), ffGeneral, 15, 4)); }

bool qxDBGridScanPrefix(TDataSet* dataSet, TField* field, const String& text, bool fromFirst) {
    const int length = UTF8Length(text);
    if (fromFirst) dataSet->First();
    else dataSet->Next();
    for (; !dataSet->Eof(); dataSet->Next())
        if (AnsiSameText(UTF8Copy(field->Text(), 1, length), text)) return true;
    return false;
}

bool qxDBGridFindSearch(TDataSet* dataSet, TColumn* column, const String& text, bool fromFirst) {
    TField* field = column ? column->Field() : nullptr;
    if (!field || !dataSet) return false;
    if (fromFirst && IsStringField(field))
        return dataSet->Locate(column->FieldName(), text, loCaseInsensitive | loPartialKey);
    return qxDBGridScanPrefix(dataSet, field, text, fromFirst);
}

void qxDBGridSearchGuarded(TDataSet* dataSet, const std::function<void()>& search) {
    const TBookmark start = dataSet->Bookmark();
    const TCursor cursor = Screen->Cursor();
    dataSet->DisableControls();
    Screen->SetCursor(crHourGlass);
    try {
        search();
    } catch (...) {
        Screen->SetCursor(cursor);
        try {
            if (dataSet->Active() && dataSet->BookmarkValid(start) && dataSet->Bookmark() != start)
                dataSet->SetBookmark(start);
        } catch (...) {
            // The exception that ended the search is the one to tell.
        }
        dataSet->EnableControls();
        throw;
    }
    Screen->SetCursor(cursor);
    dataSet->EnableControls();
}

bool qxDBGridTypeSearch(TDataSet* dataSet, TColumn* column, String& searchText, char32_t key, bool& found) {
    if (key == 8) {
        if (!searchText.empty()) searchText = WithoutLastChar(searchText);
    } else {
        searchText += UnicodeToUTF8(key);
    }
    if (searchText.empty()) return false;
    const TBookmark start = dataSet->Bookmark();
    qxDBGridSearchGuarded(dataSet, [&] {
        found = qxDBGridFindSearch(dataSet, column, searchText, true);
        if (!found) {
            searchText = UnicodeToUTF8(key);
            found = qxDBGridFindSearch(dataSet, column, searchText, true);
            if (!found) searchText.clear();
        }
        if (searchText.empty()) {
            if (dataSet->Bookmark() != start) dataSet->SetBookmark(start);
        } else {
            dataSet->SetBookmark(dataSet->Bookmark());
        }
    });
    return true;
}

String qxDBGridHintText(TDataLink* link, TField* field, int dataRow, const std::function<String(TField*)>& read) {
    const int oldActive = link->ActiveRecord();
    String text;
    link->SetActiveRecord(dataRow);
    try {
        if (!(qxDBGridIsDateTimeField(field) && field->AsFloat() < 0.0001) && field->DataType() != ftBoolean &&
            field->DataType() != ftGraphic) {
            try {
                text = TrimRight(read(field));
            } catch (const Exception&) {
                text = TrimRight(field->DisplayText());
            }
        }
    } catch (...) {
        link->SetActiveRecord(oldActive);
        throw;
    }
    link->SetActiveRecord(oldActive);
    return text;
}

void qxDBGridPaintFlatBorder(TWinControl* grid, TColor borderColor, bool shadow, TColor shadowColor) {
    const int w = grid->Width(), h = grid->Height();
    HWND window = grid->Handle();
    HDC dc = GetWindowDC(window);
    RECT ring = Rect(0, 0, w, h);
    auto frame = [&](TColor color) {
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(color)));
        FrameRect(dc, &ring, brush);
        DeleteObject(brush);
        InflateRect(&ring, -1, -1);
    };
    TWinControl* parent = grid->Parent();
    if (parent && shadow && ColorToRGB(parent->Color()) != ColorToRGB(shadowColor)) {
        frame(parent->Color());
        frame(borderColor);
        HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(ColorToRGB(shadowColor)));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 3, h - 1, nullptr);
        LineTo(dc, w - 1, h - 1);
        MoveToEx(dc, w - 1, h - 1, nullptr);
        LineTo(dc, w - 1, 2);
        SelectObject(dc, old);
        DeleteObject(pen);
    } else {
        frame(borderColor);
        frame(grid->Color());
    }
    ReleaseDC(window, dc);
}

bool qxDBGridPrefixRect(TCanvas* canvas, const String& text, const String& search, const TRect& rect, TRect& prefix,
                        String& prefixText) {
    prefixText = UTF8Copy(text, 1, UTF8Length(search));
    if (AnsiUpperCase(prefixText) != AnsiUpperCase(search)) return false;
    prefix = rect;
    prefix.right = rect.right - canvas->TextWidth(text) + canvas->TextWidth(prefixText);
    return true;
}

bool qxDBGridDrawFloat(TCanvas* canvas, const String& text, int right, int top, TColor wholeColor,
                       TColor decimalsColor) {
    const std::size_t separator = text.find(FormatSettings.DecimalSeparator);
    if (separator == String::npos) return false;
    const String whole = text.substr(0, separator);
    String decimals = text.substr(separator);
    if (decimals.size() == 2 && decimals[1] >= '0' && decimals[1] <= '9') decimals += "0";
    const int wholeWidth = canvas->TextWidth(whole), decimalsWidth = canvas->TextWidth(decimals);
    const int x = right - wholeWidth - decimalsWidth;
    canvas->Font()->SetColor(wholeColor);
    canvas->TextOut(x, top, whole);
    canvas->Font()->SetColor(decimalsColor);
    canvas->TextOut(x + wholeWidth, top, decimals);
    return true;
}

void qxDBGridActivateHint(TQXCHintWindow* hint, TControl* grid, const TRect& cell, const String& text,
                          bool visible) {
    grid->SetHint(text + "|" + LongHint(grid->Hint()));
    const String shown = ShortHint(grid->Hint());
    TRect r = hint->CalcHintRect(Screen->Width() * 2 / 3, grid->Hint(), nullptr);
    const TPoint origin = grid->ClientToScreen(cell.TopLeft());
    OffsetRect(r, origin.x - 1, origin.y - 1);
    if (r.right > Screen->Width()) OffsetRect(r, Screen->Width() - r.right, 0);
    if (r.bottom > Screen->Height()) OffsetRect(r, 0, Screen->Height() - r.bottom);
    if (visible && hint->Left() == r.left && hint->Top() == r.top) return;
    hint->ActivateHint(r, shown);
}

// ---------------------------------------------------------------------------------------------
// TQXPopupDBGFrame

TQXPopupDBGFrame::TQXPopupDBGFrame(TComponent* owner)
    : TQXPopupWindow(owner, false), FGrid(dynamic_cast<TQXDBGrid*>(owner)) {
    SetBounds(Left(), Top(), 146, 33);
    FFrame = new TfrmDBGFs(this);
    FFrame->SetTabStop(false);
    FFrame->SetParent(this);
    FFrame->SetBounds(0, 0, FFrame->Width(), FFrame->Height());
    FFrame->SetVisible(true);
}

TQXPopupDBGFrame::~TQXPopupDBGFrame() {
    delete FFrame;
    FFrame = nullptr;
}

void TQXPopupDBGFrame::Show(TPoint point) {
    TQXPopupWindow::Show(point);
    FFrame->Repaint();
}

void TQXPopupDBGFrame::Hide() { TQXPopupWindow::Hide(); }

// ---------------------------------------------------------------------------------------------
// TQXCustomDBGrid: what both libraries' grids share

TQXCustomDBGrid::TQXCustomDBGrid(TComponent* owner, TQXCHintWindow* hint, TColor activeCursor, TColor activeFont)
    : TDBGrid(owner), FHint(hint), FColorActiveCursor(activeCursor), FColorActiveFont(activeFont) {}

TQXCustomDBGrid::~TQXCustomDBGrid() {
    Destroying();
    delete FHint;
}

void TQXCustomDBGrid::SetLinkedBtnPrefix(const String& value) {
    if (Trim(value) != FLinkedBtnPrefix) FLinkedBtnPrefix = value;
}

void TQXCustomDBGrid::SetLinkedStatus(TStatusBar* value) {
    if (value == FLinkedStatus) return;
    FLinkedStatus = value;
    if (value) FreeNotification(value);
}

void TQXCustomDBGrid::Notification(TComponent* component, TOperation operation) {
    TDBGrid::Notification(component, operation);
    if (operation == opRemove && component == FLinkedStatus) FLinkedStatus = nullptr;
}

void TQXCustomDBGrid::InstallStandardDraw() {
    if (HasState(csDesigning) || !UseStandardDraw) return;
    OnDrawColumnCell = [this](TObject* sender, const TRect& rect, int dataCol, TColumn* column, TGridDrawState state) {
        StandardDrawCellHandler(sender, rect, dataCol, column, state);
    };
}

TDataSet* TQXCustomDBGrid::LinkedDataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }

bool TQXCustomDBGrid::DataSetUsable() const {
    TDataSet* dataSet = LinkedDataSet();
    return dataSet && dataSet->Active() && !dataSet->IsEmpty();
}

// An order column past the last column stands for no column at all: it is neither searched nor
// coloured.
TColumn* TQXCustomDBGrid::OrderColumn() const {
    return CurrentOrderCol >= 0 && CurrentOrderCol < Columns()->Count() ? Columns()->Items(CurrentOrderCol) : nullptr;
}

void TQXCustomDBGrid::ClearStrings() { FSearchText.clear(); }

bool TQXCustomDBGrid::HintVisible() const { return FHint && FHint->HandleAllocated(); }

void TQXCustomDBGrid::RemoveHint() {
    if (HintVisible()) FHint->ReleaseHandle();
}

void TQXCustomDBGrid::DrawBorder() {
    if (HasState(csLoading) || HasState(csReading)) return;
    Invalidate();
}

void TQXCustomDBGrid::KeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
    TDBGrid::KeyUp(key, shift);
}

void TQXCustomDBGrid::MouseMove(TShiftState shift, int x, int y) {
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

void TQXCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    RemoveHint();
    if (Enabled()) {
        ClearStrings();
        RefreshLinkedPanel();
        if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
        FFound = false;
    }
    TDBGrid::MouseDown(button, shift, x, y);
}

void TQXCustomDBGrid::DblClick() {
    if (!HasState(csDesigning)) {
        RemoveHint();
        Application->ProcessMessages();
    }
    if (OnDblClick) OnDblClick(this);
}

bool TQXCustomDBGrid::MouseWheel(TShiftState shift, TPoint mousePos, int step, const TMouseWheelUpDownEvent& event) {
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

bool TQXCustomDBGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    return MouseWheel(shift, mousePos, 1, OnMouseWheelDown);
}

bool TQXCustomDBGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    return MouseWheel(shift, mousePos, -1, OnMouseWheelUp);
}

void TQXCustomDBGrid::Dispatch(TMessage& message) {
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
        ClearStrings();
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

TColumn* TQXCustomDBGrid::HintedColumn(int x, int y, TGridCoord& cell, int& dataRow) {
    cell = MouseCoord(x, y);
    const int dataCol = cell.X - IndicatorOffset();
    dataRow = cell.Y - TitleOffset();
    TColumn* column = cell.X >= 0 && cell.Y >= 0 && dataCol >= 0 && dataCol < Columns()->Count() && dataRow >= 0
                          ? Columns()->Items(dataCol)
                          : nullptr;
    if (DataLink()->Active() && column && column->Field()) return column;
    RemoveHint();
    return nullptr;
}

void TQXCustomDBGrid::FillStandardCell(const TRect& rect, TColumn* column, TGridDrawState state) {
    TCanvas* canvas = Canvas();
    const bool focused = Focused();
    if (state & gdSelected) {
        canvas->Brush()->SetColor(focused ? FColorActiveCursor : FColorInactiveCursor);
        canvas->Font()->SetColor(focused ? FColorActiveFont : FColorInactiveFont);
    } else {
        canvas->Brush()->SetColor(column->Color());
        canvas->Font()->SetColor(column->Font()->Color());
    }
    canvas->Font()->SetStyle(canvas->Font()->Style() - TFontStyles{fsBold, fsItalic});
    canvas->FillRect(rect);
}

void TQXCustomDBGrid::DrawFoundText(const String& piece, const TRect& rect, UINT flag) {
    TCanvas* canvas = Canvas();
    canvas->Font()->SetColor(Focused() ? ColorActiveFind : ColorInactiveFind);
    const int oldMode = SetBkMode(canvas->Handle(), TRANSPARENT);
    RECT r = rect;
    DrawTextA(canvas->Handle(), piece.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | flag);
    SetBkMode(canvas->Handle(), oldMode);
}

void TQXCustomDBGrid::DrawSearchPrefix(const String& drawn, const TRect& rect, UINT flag) {
    TRect prefix;
    String prefixText;
    if (qxDBGridPrefixRect(Canvas(), drawn, FSearchText, rect, prefix, prefixText))
        DrawFoundText(prefixText, prefix, flag);
}

// ---------------------------------------------------------------------------------------------
// TQXDBGrid: construction and properties

TQXDBGrid::TQXDBGrid(TComponent* owner)
    : TQXCustomDBGrid(owner, new TQXHintWindow(static_cast<HWND>(nullptr)), 0xC56A31, 0xFFFFFF), FFont(new TFont),
      FPopup(new TQXPopupDBGFrame(this)) {}

TQXDBGrid::~TQXDBGrid() {
    Destroying();
    delete FPopup;
    delete FFont;
}

void TQXDBGrid::Loaded() {
    TQXCustomDBGrid::Loaded();
    if (!HasState(csDesigning)) {
        TComponent* named = !LinkedStatusName.empty() && Owner() ? Owner()->FindComponent(LinkedStatusName) : nullptr;
        SetLinkedStatus(dynamic_cast<TStatusBar*>(named));
        if (!LinkedStatus()) LinkedPanel = -1;
        InstallStandardDraw();
    }
    DrawBorder();
}

// An order column without a field stands for no column either.
TField* TQXDBGrid::OrderField() const {
    TColumn* column = OrderColumn();
    return column ? column->Field() : nullptr;
}

void TQXDBGrid::ClearStrings() {
    TQXCustomDBGrid::ClearStrings();
    FFindText.clear();
}

void TQXDBGrid::RefreshLinkedPanel() {
    TStatusBar* bar = LinkedStatus();
    if (HasState(csDesigning) || !bar || LinkedPanel <= 0 || LinkedPanel >= bar->Panels()->Count()) return;
    TStatusPanel* panel = bar->Panels()->Items(LinkedPanel);
    if (panel->Text() != FSearchText) panel->SetText(FSearchText);
}

void TQXDBGrid::EndLayout() {
    TQXCustomDBGrid::EndLayout();
    ApplyScrollBarRule();
}

void TQXDBGrid::SizeChanged(int, int) { ApplyScrollBarRule(); }

void TQXDBGrid::ApplyScrollBarRule() {
    if (!HandleAllocated() || HasState(csDestroying)) return;
    TDataSet* dataSet = LinkedDataSet();
    const bool show = dataSet && dataSet->Active() && dataSet->RecordCount() > 1;
    if (winScrollBarShown(Handle(), SB_VERT) != show) ShowScrollBar(Handle(), SB_VERT, show);
}

void TQXDBGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    TQXCustomDBGrid::DrawCell(aCol, aRow, rect, state);
    if (!DefaultDrawing() && (Options() & dgTitles) && aRow == 0 && OnDrawTitleCell)
        OnDrawTitleCell(this, aCol, aRow, rect, state);
}

void TQXDBGrid::SetOrderColors() {
    if (HasState(csDesigning)) return;
    ClearStrings();
    const bool linked = !Trim(LinkedBtnPrefix()).empty() && Owner();
    for (int i = 0; i < OrderCols(); ++i) {
        auto* button =
            linked ? dynamic_cast<TQXLinesBtn*>(Owner()->FindComponent(LinkedBtnPrefix() + IntToStr(i))) : nullptr;
        const bool current = i == CurrentOrderCol;
        if (i < Columns()->Count()) Columns()->Items(i)->SetColor(current ? ColorActiveOrder() : Color());
        if (current && button && !button->Down()) button->SetDown(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Incremental search

void TQXDBGrid::IncrementalSearch(char32_t& key) {
    TDataSet* dataSet = LinkedDataSet();
    const String old = FSearchText;
    FFindText.clear();
    FFindMode = FindMode::Prefix;
    const TBookmark start = dataSet->Bookmark();
    if (qxDBGridTypeSearch(dataSet, OrderColumn(), FSearchText, key, FFound) && dataSet->Bookmark() != start &&
        dataSet->AfterScroll)
        dataSet->AfterScroll(dataSet);
    if (FSearchText != old) {
        Invalidate();
        key = 0;
    }
}

void TQXDBGrid::KeyPress(char32_t& key) {
    if (key >= 32 && DisableSearch && FPopup && !FPopup->Visible() && OrderCols() > 0 &&
        CurrentOrderCol < OrderCols() && DataSetUsable()) {
        ShowSearch();
        FPopup->Frame()->edStr->SetText(UnicodeToUTF8(key));
        key = 0;
    } else if (key != 0 && FsdVisible()) {
        PopupKeyPress(key);
    }
    if (key != 0 && !DisableSearch) {
        const bool modifier = GetAsyncKeyState(VK_CONTROL) < 0 || GetAsyncKeyState(VK_MENU) < 0;
        if (OrderCols() > 0 && DataSetUsable() && !modifier && key != 13) IncrementalSearch(key);
        else if (key == 13) FSearchText.clear();
        FFindText = FSearchText;
        RefreshLinkedPanel();
    }
    if (OnKeyPress) OnKeyPress(this, key);
    TQXCustomDBGrid::KeyPress(key);
}

// ---------------------------------------------------------------------------------------------
// Keys, mouse, wheel

void TQXDBGrid::KeyDown(WORD& key, TShiftState shift) {
    RemoveHint();
    if (FsdVisible()) FPopup->Frame()->edStr->ProcessKeyDown(key, shift);
    TDataSet* dataSet = LinkedDataSet();
    const bool usable = DataSetUsable();
    switch (key) {
    case VK_BACK: key = 0; break;
    case VK_PRIOR:
    case VK_HOME:
    case VK_UP:
        if (usable && !dataSet->Bof()) ClearStrings();
        break;
    case VK_NEXT:
    case VK_END:
    case VK_DOWN:
        if (usable && !dataSet->Eof()) ClearStrings();
        break;
    case VK_LEFT:
    case VK_RIGHT: ClearStrings(); break;
    case VK_F3:
        if (usable) {
            key = 0;
            FindContext(false);
        }
        break;
    default: break;
    }
    RefreshLinkedPanel();
    if (OnKeyDown) OnKeyDown(this, key, shift);
    TQXCustomDBGrid::KeyDown(key, shift);
    if (key == VK_APPS) {
        key = 0;
        const TRect cell = CellRect(Col(), Row());
        PopupMenuAt(cell.Width() > 0 ? Point(cell.left, cell.bottom) : Point(5, 5));
    }
}

// The grid's own pop-up menu, when it does not pop up by itself.
void TQXDBGrid::PopupMenuAt(TPoint client) {
    if (!Enabled() || !Focused() || !PopupMenu() || PopupMenu()->AutoPopup()) return;
    const TPoint screen = ClientToScreen(client);
    PopupMenu()->Popup(screen.x, screen.y);
}

void TQXDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (Enabled()) HideFsd();
    TQXCustomDBGrid::MouseDown(button, shift, x, y);
    if (!Enabled()) return;
    if (button == mbRight && PopupMenu() && !PopupMenu()->AutoPopup()) {
        const TPoint screen = ClientToScreen(Point(x, y));
        PopupMenu()->Popup(screen.x, screen.y);
    }
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool TQXDBGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    TDataSet* dataSet = LinkedDataSet();
    return (dataSet && dataSet->Eof()) || TQXCustomDBGrid::DoMouseWheelDown(shift, mousePos);
}

bool TQXDBGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    TDataSet* dataSet = LinkedDataSet();
    return (dataSet && dataSet->Bof()) || TQXCustomDBGrid::DoMouseWheelUp(shift, mousePos);
}

void TQXDBGrid::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_KILLFOCUS:
        TQXCustomDBGrid::Dispatch(message);
        ClearStrings();
        HideFsd();
        return;
    case CM_CANCELMODE: {
        auto* sender = reinterpret_cast<TControl*>(message.LParam);
        const bool own = sender == this || sender == FPopup ||
                         (FPopup && sender && (FPopup->ContainsControl(sender) || FPopup->Frame()->ContainsControl(sender)));
        if (FPopup && !own) HideFsd();
        break;
    }
    case CM_ENTER:
        TQXCustomDBGrid::Dispatch(message);
        Update();
        return;
    default: break;
    }
    TQXCustomDBGrid::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// Cell hints

void TQXDBGrid::DoHint(int x, int y) {
    if (!DataSetUsable()) return;
    TGridCoord cell;
    int dataRow = 0;
    TColumn* column = HintedColumn(x, y, cell, dataRow);
    if (!column) return;
    TField* field = column->Field();
    const bool currentRow = dataRow == DataLink()->ActiveRecord();
    const String text = qxDBGridHintText(DataLink(), field, dataRow, [](TField* f) { return f->Text(); });

    TCanvas* canvas = Canvas();
    FFont->Assign(canvas->Font());
    canvas->Font()->Assign(column->Font());
    const int width = canvas->TextWidth(text);
    if (HasState(csDesigning) || width + 2 * FGapX < ColWidths(cell.X)) {
        RemoveHint();
    } else {
        try {
            FHint->SetColor(currentRow ? qxCurrentRowHintColor : qxHintColor);
            FHint->Canvas()->Font()->Assign(canvas->Font());
            const bool visible = HintVisible();
            FHint->PaintHook = OnPaintCellHint;
            qxDBGridActivateHint(FHint, this, CellRect(cell.X, cell.Y), text, visible);
        } catch (...) {
            // The hint is simply not shown.
        }
    }
    canvas->Font()->Assign(FFont);
}

// ---------------------------------------------------------------------------------------------
// Standard drawing

// The number rules of a right-aligned number cell. Answers true when the cell is done: left empty,
// or drawn as split decimals; otherwise text is what to draw.
bool TQXDBGrid::DrawNumber(TCanvas* canvas, TField* field, String& text, const TRect& rect, bool selectedFocused,
                           TColor fontColor) {
    // A Null edits as an empty text, which is no number: the cell stays empty.
    if (text.empty()) return true;
    if (HideZero && ((qxDBGridIsIntegerField(field) && field->AsInteger() == 0) || (qxDBGridIsFloatField(field) && field->AsFloat() == 0)))
        return true;
    if (RedNegatives && field->AsFloat() < 0) {
        canvas->Font()->SetColor(selectedFocused ? TColor(0x00FFFF) : TColor(0x0000FF));
        text = qxDBGridGeneralNumber(text);
        return false;
    }
    if (DrawFloats) {
        const TColor wholeColor = selectedFocused ? TColor(0xFFFFFF) : fontColor;
        const TColor decimalsColor = selectedFocused ? TColor(0xC0C0C0) : TColor(0x808080);
        return qxDBGridDrawFloat(canvas, text, rect.right, rect.top + FGapY, wholeColor, decimalsColor);
    }
    text = qxDBGridGeneralNumber(text);
    return false;
}

void TQXDBGrid::StandardDrawCellHandler(TObject*, const TRect& rect, int, TColumn* column, TGridDrawState state) {
    TCanvas* canvas = Canvas();
    const bool focused = Focused();
    const bool selected = (state & gdSelected) != 0;
    FillStandardCell(rect, column, state);
    TDataSet* dataSet = LinkedDataSet();
    TField* field = column->Field();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty() || !field) return;

    String text = Trim(field->Text());
    if (qxDBGridIsDateTimeField(field) && field->AsDateTime() < EncodeDate(1901, 1, 1)) return;
    const TRect textRect(rect.left + FGapX, rect.top, rect.right - FGapX, rect.bottom);
    const TAlignment alignment = column->Alignment();
    const UINT flag = qxDBGridAlignmentFlag(alignment);
    if (alignment == taRightJustify && (qxDBGridIsIntegerField(field) || qxDBGridIsFloatField(field)) &&
        DrawNumber(canvas, field, text, rect, selected && focused, column->Font()->Color()))
        return;
    const String drawn = qxDBGridDrawCellText(canvas, text, textRect, flag);
    if (column->Index() == CurrentOrderCol && selected) ShowStrings(column, drawn, flag, textRect);
}

void TQXDBGrid::ShowStrings(TColumn* column, const String& text, UINT flag, const TRect& rect) {
    if (!column || column->Index() != CurrentOrderCol) return;
    if (!FSearchText.empty()) {
        DrawSearchPrefix(text, rect, flag);
        return;
    }
    if (FFindText.empty() || !FFound) return;
    const UCS4String chars = UnicodeStringToUCS4String(text);
    const UCS4String upper = UnicodeStringToUCS4String(AnsiUpperCase(text));
    const UCS4String wanted = UnicodeStringToUCS4String(AnsiUpperCase(FFindText));
    const std::size_t at = upper.size() == chars.size() ? upper.find(wanted) : UCS4String::npos;
    if (at == UCS4String::npos) return;
    TCanvas* canvas = Canvas();
    const String before = UCS4StringToUnicodeString(chars.substr(0, at));
    const String match = UCS4StringToUnicodeString(chars.substr(at, wanted.size()));
    const String after = UCS4StringToUnicodeString(chars.substr(at + wanted.size()));
    const TRect found(rect.left + canvas->TextWidth(before), rect.top, rect.right - canvas->TextWidth(after), rect.bottom);
    DrawFoundText(match, found, flag);
}

// ---------------------------------------------------------------------------------------------
// Find and search pop-ups

bool TQXDBGrid::FsdVisible() const { return FPopup && FPopup->Visible(); }

void TQXDBGrid::HideFsd() {
    if (FsdVisible()) FPopup->Hide();
}

void TQXDBGrid::Find() {
    TDataSet* dataSet = LinkedDataSet();
    if (!FPopup || FPopup->Visible() || OrderCols() == 0 || CurrentOrderCol >= OrderCols() || !dataSet ||
        dataSet->IsEmpty() || !OrderField())
        return;
    if (!Focused() && CanFocus()) SetFocus();
    if (!Focused()) return;
    OpenPopup(true);
}

void TQXDBGrid::ShowSearch() {
    if (FPopup && OrderField()) OpenPopup(false);
}

void TQXDBGrid::OpenPopup(bool find) {
    TfrmDBGFs* frame = FPopup->Frame();
    frame->qxrTop->SetGradColor(find ? FindGradColor : SearchGradColor);
    frame->qxrTop->SetBorderColor(find ? FindBorderColor : SearchBorderColor);
    frame->qxrTop->SetShadowColor(find ? FindShadowColor : SearchShadowColor);
    frame->qxrTop->SetShadow(!(find ? FindShadowDisable : SearchShadowDisable));
    frame->edStr->SetMaxLength(OrderField()->DisplayWidth());
    const int width = std::clamp(FPopup->Width(), 70, 200);
    FPopup->SetWidth(width);
    ClearStrings();
    Invalidate();
    frame->edStr->SetText(FFindText);

    const TRect cell = CellRect(CurrentOrderCol + IndicatorOffset(), TopRow());
    TPoint p = cell.TopLeft();
    if (width + cell.left > ClientWidth())
        p.x -= static_cast<int>(std::floor((width - cell.Width()) / 2.0));
    if (!find) p.y = ClientHeight() + cell.top - FPopup->Height();
    p = ClientToScreen(p);
    if (p.x + width > Screen->Width()) p.x = Screen->Width() - width;
    if (p.x < 0) p.x = 0;
    FFindMode = find ? FindMode::Substring : FindMode::Prefix;
    FPopup->Show(p);
}

void TQXDBGrid::PopupKeyPress(char32_t& key) {
    TQXNFEdit* edit = FPopup->Frame()->edStr;
    if (key == 13) {
        key = 0;
        FFindText = edit->GetText();
        HideFsd();
        if (!FFindText.empty()) FindContext(true);
    } else if (key == 27) {
        key = 0;
        FFindText.clear();
        HideFsd();
    } else {
        edit->ProcessKeyPress(key);
    }
}

void TQXDBGrid::FindContext(bool fromFirst) {
    TDataSet* dataSet = LinkedDataSet();
    TField* field = OrderField();
    if (FFindText.empty() || !dataSet || dataSet->IsEmpty() || !field) return;
    const TBookmark start = dataSet->Bookmark();
    TBookmark result = start;
    FFound = false;
    qxDBGridSearchGuarded(dataSet, [&] {
        if (fromFirst) dataSet->First();
        else dataSet->Next();
        const String wanted = AnsiUpperCase(FFindText);
        for (; !dataSet->Eof(); dataSet->Next()) {
            // A date-time without a date never matches.
            if (qxDBGridIsDateTimeField(field) && std::trunc(field->AsDateTime()) == 0) continue;
            const String text = AnsiUpperCase(field->Text());
            const bool match = FFindMode == FindMode::Prefix ? text.compare(0, wanted.size(), wanted) == 0
                                                             : text.find(wanted) != String::npos;
            if (match) {
                result = dataSet->Bookmark();
                FFound = true;
                break;
            }
        }
        dataSet->SetBookmark(result != dataSet->Bookmark() ? result : dataSet->Bookmark());
    });
    if (dataSet->Bookmark() != start && dataSet->AfterScroll) dataSet->AfterScroll(dataSet);
    AfterFindSearch(FFound);
}

void TQXDBGrid::AfterFindSearch(bool found) {
    if (OnAfterFindSearch) OnAfterFindSearch(this, found);
    if (!found) {
        ClearStrings();
        Invalidate();
    }
}
