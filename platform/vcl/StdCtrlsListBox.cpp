// StdCtrls, the list box: its items with their selection, its rows and scroll bar, the mouse and the
// keys that select.
#include "vcl/StdCtrls.h"

#include "vcl/Bridge.h"
#include "vcl/StdCtrls_p.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"

#include <algorithm>

// The items as the list box keeps them: each with its object and whether it is selected, so that
// the selection stays with its items as others come and go.
class TCustomListBox::TListBoxStrings : public TStrings {
public:
    // The strings keep no items of their own. Every call reaches into the list box's vector
    // through FList, so the list box and this view always share one collection.
    explicit TListBoxStrings(TCustomListBox* list) : FList(list) {}

    int Count() const override { return static_cast<int>(Items().size()); }
    String Strings(int index) const override { return At(index).text; }
    // The item keeps its object and its selected flag. Only its text changes, and Changed repaints
    // unless an update is open.
    void SetStrings(int index, const String& value) override {
        At(index).text = value;
        Changed();
    }
    TObject* Objects(int index) const override { return At(index).object; }
    // Unlike a new text, a new object neither repaints nor touches the scroll bar.
    void SetObjects(int index, TObject* object) override { At(index).object = object; }
    // A sorted list takes the string at its place, after the equal ones.
    int Add(const String& s) override {
        int index = Count();
        if (FList->FSorted) {
            // upper_bound finds the first item that sorts above s. With items a, b, b, c and s =
            // b, that is c at 3, so the new b goes in at 3, after both existing b's.
            const auto place = std::upper_bound(Items().begin(), Items().end(), s, [this](const String& text, const Item& item) {
                return CompareStrings(text, item.text) < 0;
            });
            index = static_cast<int>(place - Items().begin());
        }
        Insert(index, s);
        return index;
    }
    void Insert(int index, const String& s) override {
        // Index equal to Count is allowed and appends. Anything beyond it goes to IndexError.
        if (index < 0 || index > Count()) IndexError(index);
        Items().insert(Items().begin() + index, Item{s});
        // The focus and the anchor move up with their items. With the focus on 2, inserting at 2
        // makes it 3, so it stays on the same string.
        if (FList->FItemIndex >= index) ++FList->FItemIndex;
        if (FList->FAnchor >= index) ++FList->FAnchor;
        Changed();
    }
    void Delete(int index) override {
        // At is called only for its range check, so a bad index fails before anything is erased.
        At(index);
        Items().erase(Items().begin() + index);
        // A focus or anchor on the deleted item becomes -1, and one after it moves down. With the
        // focus on 4, deleting 2 makes it 3.
        for (int* kept : {&FList->FItemIndex, &FList->FAnchor}) {
            if (*kept == index) *kept = -1;
            else if (*kept > index) --*kept;
        }
        Changed();
    }
    void Clear() override {
        Items().clear();
        // With no items left there is nothing to focus or to anchor a range on.
        FList->FItemIndex = FList->FAnchor = -1;
        Changed();
    }

protected:
    // Ending an update sends the one Changed that the edits made inside it held back.
    void SetUpdateState(bool updating) override {
        if (!updating) Changed();
    }

private:
    // This works from const methods too, because constness does not pass through the FList
    // pointer.
    std::vector<Item>& Items() const { return FList->FList; }
    Item& At(int index) const {
        if (index < 0 || index >= Count()) IndexError(index);
        return Items()[static_cast<std::size_t>(index)];
    }
    void Changed() {
        // ItemsChanged is reached only while no update is open, so a batch of edits relayouts
        // once.
        if (UpdateCount() == 0) FList->ItemsChanged();
    }

    TCustomListBox* FList;
};

// The list box owns the strings object and the canvas made here, and deletes both in its
// destructor. It starts at 121 by 97 pixels in the window colour and takes part in tab order.
TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), FItems(new TListBoxStrings(this)), FCanvas(new TControlCanvas) {
    FControlStyle = csCaptureMouse | csSetCaption | csDoubleClicks | csOpaque;
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() {
    Destroying();
    delete FItems;
    delete FCanvas;
}

// Once the list has its window, the scroll bar follows its rows.
void TCustomListBox::CreateChildWidgets() {
    // The base creates the window first. ApplyIntegralHeight needs its client size, and
    // UpdateScrollBar returns at once without a widget.
    TWinControl::CreateChildWidgets();
    ApplyIntegralHeight();
    UpdateScrollBar();
}

void TCustomListBox::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    // A multi-column list scrolls sideways and any other list scrolls up and down; SetColumns
    // recreates the window when this choice flips.
    params.Style |= MultiColumn() ? WS_HSCROLL : WS_VSCROLL;
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
}

// ---------------------------------------------------------------------------------------------
// Items and selection

void TCustomListBox::ItemsChanged() {
    // Every change to items, order, style, row height, columns or font ends here. It drops a focus
    // past the end, pulls the top index back so the last rows still fill the view, and refreshes
    // the bar and the painting.
    if (FItemIndex >= static_cast<int>(FList.size())) FItemIndex = -1;
    FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::SetItemIndex(int value) {
    // Any value outside the items, -2 included, means no focus. SetItemIndex never fires Click.
    if (value < -1 || value >= FItems->Count()) value = -1;
    if (FMultiSelect) {
        // In multi-select only the focus moves; the selected flags stay as they were.
        FItemIndex = value;
        if (value >= 0) MakeVisible(value);
        Invalidate();
        return;
    }
    if (value == FItemIndex) return;
    SelectOnly(value);
    if (value >= 0) MakeVisible(value);
    Invalidate();
}

// An index outside the items raises the list's index error.
void TCustomListBox::CheckIndex(int index) const {
    // Strings is read only to raise its index error; the value is thrown away.
    if (index < 0 || index >= FItems->Count()) FItems->Strings(index);
}

bool TCustomListBox::Selected(int index) const {
    CheckIndex(index);
    // In single-select the flags are ignored and the focus alone is the selection.
    return FMultiSelect ? FList[static_cast<std::size_t>(index)].selected : index == FItemIndex;
}

void TCustomListBox::SetSelected(int index, bool value) {
    CheckIndex(index);
    if (!FMultiSelect) {
        if (value) FItemIndex = index;
        else if (index == FItemIndex) FItemIndex = -1;
    } else {
        FList[static_cast<std::size_t>(index)].selected = value;
    }
    Invalidate();
}

int TCustomListBox::SelCount() const {
    // In single-select the count is 1 when an item is focused and 0 otherwise.
    if (!FMultiSelect) return FItemIndex >= 0 ? 1 : 0;
    return static_cast<int>(std::count_if(FList.begin(), FList.end(), [](const Item& item) { return item.selected; }));
}

bool TCustomListBox::SelectOnly(int index) {
    // A change means the focus moved or a flag differs. With flags on 1 and 2 and the focus
    // already on 2, selecting 2 still reports a change because item 1 loses its flag.
    bool changed = index != FItemIndex;
    if (FMultiSelect) {
        for (std::size_t i = 0; i < FList.size(); ++i) {
            const bool selected = static_cast<int>(i) == index;
            changed = changed || FList[i].selected != selected;
            FList[i].selected = selected;
        }
    }
    FItemIndex = index;
    return changed;
}

void TCustomListBox::SelectByUser(int index, TShiftState shift) {
    // Unlike Selected, an index outside the items is quietly ignored here.
    if (index < 0 || index >= FItems->Count()) return;
    bool changed;
    // Ctrl toggles one item and moves both focus and anchor to it. A toggle always counts as a
    // change, so Click fires.
    if (FMultiSelect && (shift & ssCtrl)) {
        Item& item = FList[static_cast<std::size_t>(index)];
        item.selected = !item.selected;
        FItemIndex = FAnchor = index;
        changed = true;
    } else if (FMultiSelect && (shift & ssShift) && FAnchor >= 0) {
        changed = index != FItemIndex;
        for (std::size_t i = 0; i < FList.size(); ++i) {
            const int at = static_cast<int>(i);
            // The range runs from the anchor to the index in either direction, ends included. With
            // anchor 5 and index 2, items 2 to 5 are selected and every other item is cleared,
            // while the anchor stays at 5.
            const bool selected = at >= std::min(FAnchor, index) && at <= std::max(FAnchor, index);
            changed = changed || FList[i].selected != selected;
            FList[i].selected = selected;
        }
        FItemIndex = index;
    } else {
        changed = SelectOnly(index);
        FAnchor = index;
    }
    MakeVisible(index);
    Invalidate();
    // Click fires only when the selection or the focus actually changed, so clicking the sole
    // selected item again is silent.
    if (changed) Click();
}

void TCustomListBox::SetMultiSelect(bool value) {
    if (value == FMultiSelect) return;
    FMultiSelect = value;
    // All flags are cleared both ways. Entering multi-select then marks the focused item, so the
    // visible selection is unchanged.
    for (Item& item : FList) item.selected = false;
    if (value && FItemIndex >= 0) FList[static_cast<std::size_t>(FItemIndex)].selected = true;
    Invalidate();
}

// The items go into their order; the focus and the anchor stay with their items.
void TCustomListBox::SortItems() {
    std::vector<int> order(FList.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The indexes are sorted rather than the items, so the old positions of the focus and the
    // anchor can be mapped. stable_sort keeps equal texts in their order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return AnsiCompareText(FList[static_cast<std::size_t>(a)].text, FList[static_cast<std::size_t>(b)].text) < 0;
    });
    std::vector<Item> sorted;
    sorted.reserve(FList.size());
    int itemIndex = -1, anchor = -1;
    for (int old : order) {
        // An old position maps to the new slot it lands in. Texts c, a, b sort as old 1, 2, 0, so
        // a focus on 0 becomes 2.
        if (old == FItemIndex) itemIndex = static_cast<int>(sorted.size());
        if (old == FAnchor) anchor = static_cast<int>(sorted.size());
        // The whole Item moves, so each selected flag stays with its text.
        sorted.push_back(FList[static_cast<std::size_t>(old)]);
    }
    FList = std::move(sorted);
    FItemIndex = itemIndex;
    FAnchor = anchor;
}

void TCustomListBox::SetSorted(bool value) {
    if (value == FSorted) return;
    FSorted = value;
    // Turning sorting off leaves the current order as it is.
    if (value) SortItems();
    ItemsChanged();
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    ItemsChanged();
}

// The stored height counts only for owner-drawn styles; otherwise the font's line height decides.
int TCustomListBox::ItemHeight() const { return OwnerDrawn() ? FItemHeight : vclTextLineHeight(Font()); }

void TCustomListBox::SetItemHeight(int value) {
    // Zero or negative heights are ignored.
    if (value <= 0 || value == FItemHeight) return;
    FItemHeight = value;
    ApplyIntegralHeight();
    ItemsChanged();
}

void TCustomListBox::SetColumns(int value) {
    value = std::max(value, 0);
    if (value == FColumns) return;
    // The bar changes side only when switching between no columns and some. From 0 to 3 the window
    // is rebuilt, while from 2 to 3 it is not.
    const bool otherBar = (value == 0) != (FColumns == 0);
    FColumns = value;
    if (otherBar && HasWidget()) {
        // The old bar is hidden before the rebuild; CreateParams then picks the new style.
        ShowScrollBar(Handle(), MultiColumn() ? SB_VERT : SB_HORZ, false);
        RecreateWnd();
    }
    FTopIndex = 0;
    ItemsChanged();
}

void TCustomListBox::SetTabWidth(int value) {
    value = std::max(value, 0);
    if (value == FTabWidth) return;
    FTabWidth = value;
    Invalidate();
}

void TCustomListBox::SetIntegralHeight(bool value) {
    if (value == FIntegralHeight) return;
    FIntegralHeight = value;
    ApplyIntegralHeight();
}

// A client area taller than one row and not a whole number of rows loses the part row at the bottom.
void TCustomListBox::ApplyIntegralHeight() {
    // Variable row heights have no single row to round to, and while loading the sizes are not
    // final.
    if (!FIntegralHeight || FStyle == lbOwnerDrawVariable || HasState(csLoading)) return;
    const int row = ItemHeight(), client = ClientHeight();
    if (row <= 0 || client <= row || client % row == 0) return;
    // With rows of 16 and a client area of 90, the height shrinks by 90 % 16 = 10, leaving five
    // whole rows.
    SetBounds(Left(), Top(), Width(), Height() - client % row);
}

// The system's own rule for the columns' width: the window's width shared out, less a little.
int TCustomListBox::ColumnWidth() const { return std::max(1, (Width() + FColumns - 3) / FColumns); }

// Whole rows per column, at least 1. A client area of 100 with rows of 16 gives 6.
int TCustomListBox::ColumnRows() const { return std::max(1, ClientHeight() / std::max(1, ItemHeight())); }

// Only whole columns count, and at least 1 so divisions by it are safe.
int TCustomListBox::ColumnsOnView() const { return std::max(1, ClientWidth() / ColumnWidth()); }

// Rounds up: 14 items in 6 rows need 3 columns.
int TCustomListBox::ColumnCount() const { return (FItems->Count() + ColumnRows() - 1) / ColumnRows(); }

// ---------------------------------------------------------------------------------------------
// Rows and scrolling

int TCustomListBox::RowHeight(int index) {
    // Variable rows ask MeasureItem, starting from ItemHeight. The floor of 1 keeps every loop
    // that sums heights moving forward.
    int height = ItemHeight();
    if (FStyle == lbOwnerDrawVariable) MeasureItem(index, height);
    return std::max(1, height);
}

void TCustomListBox::MeasureItem(int index, int& height) {
    // Without a handler the height passed in stays as it is.
    if (OnMeasureItem) OnMeasureItem(this, index, height);
}

int TCustomListBox::PageRows() {
    // With columns, a page is every cell on view.
    if (MultiColumn()) return ColumnRows() * ColumnsOnView();
    int rows = 0;
    // Only rows wholly on view count. With rows of 16 in a client area of 40, y goes 16, 32, then
    // 48 breaks, so the page is 2.
    for (int i = FTopIndex, y = 0; i < FItems->Count(); ++i, ++rows) {
        y += RowHeight(i);
        if (y > ClientHeight()) break;
    }
    return std::max(1, rows);
}

// The last rows fill the client area from this top index on.
int TCustomListBox::MaxTopIndex() {
    // This counts the columns beyond those on view, in items. With 14 items, 6 rows, 3 columns and
    // 2 on view, it gives 1 × 6 = 6.
    if (MultiColumn()) return std::max(0, ColumnCount() - ColumnsOnView()) * ColumnRows();
    int top = FItems->Count();
    // It walks back from the end while the rows still fit. With 5 rows of 16 and a client area of
    // 40, rows 4 and 3 fit and row 2 overflows, leaving 3.
    for (int y = 0; top > 0; --top) {
        y += RowHeight(top - 1);
        if (y > ClientHeight()) break;
    }
    // An empty list gives 0.
    return std::min(top, std::max(0, FItems->Count() - 1));
}

// With columns the top index is the first item of the first column on view.
void TCustomListBox::SetTopIndex(int value) {
    // The value is snapped to a column's first item, so with 6 rows, 8 becomes 6.
    if (MultiColumn()) value = std::max(value, 0) / ColumnRows() * ColumnRows();
    value = std::clamp(value, 0, MaxTopIndex());
    if (value == FTopIndex) return;
    FTopIndex = value;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::MakeVisible(int index) {
    if (MultiColumn()) {
        // The list scrolls just enough to bring the item's column in, as the first or the last one
        // on view.
        const int column = index / ColumnRows(), first = FTopIndex / ColumnRows();
        if (column < first) SetTopIndex(column * ColumnRows());
        else if (column >= first + ColumnsOnView()) SetTopIndex((column - ColumnsOnView() + 1) * ColumnRows());
        return;
    }
    if (index < FTopIndex) {
        SetTopIndex(index);
        return;
    }
    int top = index;
    // This finds the lowest top that still shows the item wholly. With top 0, rows of 16, a client
    // area of 40 and index 4, adding row 3 fits and row 2 overflows, so the top becomes 3.
    for (int y = RowHeight(index); top > FTopIndex; --top) {
        y += RowHeight(top - 1);
        if (y > ClientHeight()) break;
    }
    if (top > FTopIndex) SetTopIndex(top);
}

// The bar shows while the rows do not all fit; its page is the rows wholly on view. With columns
// the bar below scrolls by columns.
void TCustomListBox::UpdateScrollBar() {
    // Nothing happens without a window or once destruction has begun.
    if (!HasWidget() || HasState(csDestroying)) return;
    HWND handle = Handle();
    const int bar = MultiColumn() ? SB_HORZ : SB_VERT;
    // The bar stays while the list is scrolled, even if everything would now fit from the top.
    const bool needed = MaxTopIndex() > 0 || FTopIndex > 0;
    if (winScrollBarShown(handle, bar) != needed) ShowScrollBar(handle, bar, needed);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    const int unit = MultiColumn() ? ColumnRows() : 1;
    info.nMax = MultiColumn() ? std::max(0, ColumnCount() - 1) : std::max(0, FItems->Count() - 1);
    info.nPage = static_cast<UINT>(MultiColumn() ? ColumnsOnView() : PageRows());
    // The position is in columns when there are columns, so top 6 with 6 rows shows position 1.
    info.nPos = FTopIndex / unit;
    SetScrollInfo(handle, bar, &info, TRUE);
}

// A line is a row, or with columns a column; the thumb's position counts the same.
void TCustomListBox::ScrollMessage(int code, int pos) {
    const int line = MultiColumn() ? ColumnRows() : 1;
    switch (code) {
    case SB_LINEUP: SetTopIndex(FTopIndex - line); break;
    case SB_LINEDOWN: SetTopIndex(FTopIndex + line); break;
    // With columns PageRows is a whole screen of cells, so a page moves by the columns on view.
    case SB_PAGEUP: SetTopIndex(FTopIndex - PageRows()); break;
    case SB_PAGEDOWN: SetTopIndex(FTopIndex + PageRows()); break;
    case SB_THUMBTRACK:
    // The thumb reports rows or columns, and multiplying by line turns that into an item index.
    case SB_THUMBPOSITION: SetTopIndex(pos * line); break;
    case SB_TOP: SetTopIndex(0); break;
    case SB_BOTTOM: SetTopIndex(MaxTopIndex()); break;
    default: break;
    }
}

int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const {
    // RowHeight may call OnMeasureItem and is not const, hence the cast.
    auto* self = const_cast<TCustomListBox*>(this);
    if (!ClientRect().Contains(pos)) return -1;
    if (MultiColumn()) {
        const int row = pos.y / std::max(1, ItemHeight());
        // When existing is false, a point past the last item answers Count, meaning after the end;
        // when it is true, the answer is -1.
        if (row >= ColumnRows()) return existing ? -1 : FItems->Count();
        // Top 6, 6 rows, columns 40 wide and rows of 16: the point (50, 20) is row 1 of column 1,
        // which is item 6 + 6 + 1 = 13.
        const int index = FTopIndex + pos.x / ColumnWidth() * ColumnRows() + row;
        return index < FItems->Count() ? index : (existing ? -1 : FItems->Count());
    }
    int y = 0;
    for (int i = FTopIndex; i < FItems->Count(); ++i) {
        y += self->RowHeight(i);
        if (pos.y < y) return i;
    }
    return existing ? -1 : FItems->Count();
}

TRect TCustomListBox::ItemRect(int index) const {
    auto* self = const_cast<TCustomListBox*>(this);
    if (MultiColumn()) {
        const int rows = ColumnRows(), height = ItemHeight();
        // Columns before the first on view lie left of the client area.
        const int column = index / rows - FTopIndex / rows;
        const int x = column * ColumnWidth(), y = index % rows * height;
        return Rect(x, y, x + ColumnWidth(), y + height);
    }
    int y = 0;
    for (int i = FTopIndex; i < index; ++i) y += self->RowHeight(i);
    // Items above the top get a negative y, so their rectangles lie above the client area.
    for (int i = index; i < FTopIndex; ++i) y -= self->RowHeight(i);
    return Rect(0, y, ClientWidth(), y + self->RowHeight(index));
}

bool TCustomListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    // The base handler gets the first chance to take the wheel.
    if (TWinControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    // Each notch of 120 scrolls kWheelLines rows, or one column with columns, and a positive delta
    // scrolls up. A delta under one notch divides to 0 and scrolls nothing.
    SetTopIndex(FTopIndex - wheelDelta / 120 * (MultiColumn() ? ColumnRows() : kWheelLines));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Painting, the mouse and the keys

void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    // The default drawing fills the cell and writes the text 2 pixels in, with the canvas's
    // current brush and font.
    FCanvas->FillRect(rect);
    FCanvas->TextOut(rect.left + 2, rect.top, FItems->Strings(index));
}

void TCustomListBox::PaintItems(HDC dc) {
    const int height = ClientHeight(), width = ClientWidth();
    TBrush brush;
    brush.SetColor(Color());
    if (MultiColumn()) {
        // Column cells do not cover the whole client area, so it is cleared first. A single column
        // fills only below its last row at the end.
        const RECT all = Rect(0, 0, width, height);
        FillRect(dc, &all, brush.Handle());
    }
    // The average character width the system counts tab stops in, as quarters of it.
    int tabStop = 0;
    if (FTabWidth > 0) {
        const String letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        HGDIOBJ oldFont = SelectObject(dc, Font()->Handle());
        SIZE size{};
        GetTextExtentPoint32A(dc, letters.c_str(), static_cast<int>(letters.size()), &size);
        SelectObject(dc, oldFont);
        // If the 52 letters measure 364 pixels, the average is (14 + 1) / 2 = 7. A tab width of 8
        // quarters then gives 8 × 7 / 4 = 14 pixels.
        tabStop = std::max(1, FTabWidth * ((size.cx / 26 + 1) / 2) / 4);
    }
    int y = 0;
    // Painting stops at the first column starting past the right edge or the first row starting
    // below the bottom.
    for (int i = FTopIndex; i < FItems->Count() && (MultiColumn() ? ItemRect(i).left < width : y < height); ++i) {
        const TRect rect = MultiColumn() ? ItemRect(i) : Rect(0, y, width, y + RowHeight(i));
        TOwnerDrawState state = 0;
        if (Selected(i)) state |= odSelected;
        if (i == FItemIndex && Focused()) state |= odFocused;
        if (!Enabled()) state |= odDisabled;
        if (OwnerDrawn()) {
            DRAWITEMSTRUCT item;
            item.CtlType = ODT_LISTBOX;
            item.itemID = static_cast<UINT>(i);
            item.itemAction = ODA_DRAWENTIRE;
            item.itemState = state;
            item.hwndItem = Handle();
            item.hDC = dc;
            item.rcItem = rect;
            // Owner-drawn items go through CN_DRAWITEM, so Dispatch reaches DrawItem or OnDrawItem
            // with the canvas set up.
            Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        } else {
            vclDrawStandardItem(dc, this, FItems->Strings(i), rect, state, tabStop);
        }
        // In a single column the next row starts where this one ends.
        y = rect.bottom;
    }
    if (MultiColumn() || y >= height) return;
    const RECT rest = Rect(0, y, width, height);
    FillRect(dc, &rest, brush.Handle());
}

void TCustomListBox::Pressed(TPoint p, TShiftState shift, bool doubleClick) {
    // The list takes the focus before selecting, so the focused state is right when the item
    // paints.
    if (CanFocus() && !Focused()) SetFocus();
    const int index = ItemAtPos(p, true);
    // A click below the last item changes nothing.
    if (index < 0) return;
    SelectByUser(index, shift);
    if (doubleClick) DblClick();
}

void TCustomListBox::KeyNavigate(WORD key, TShiftState shift) {
    const int count = FItems->Count();
    if (count == 0) return;
    // With no focus (-1), Down reaches 0 and Up gives -2, which the clamp below turns into 0.
    int target = FItemIndex;
    // With columns Left and Right go a column across.
    const int across = MultiColumn() ? ColumnRows() : 1;
    switch (key) {
    case VK_UP: target = FItemIndex - 1; break;
    case VK_LEFT: target = FItemIndex - across; break;
    case VK_DOWN: target = FItemIndex + 1; break;
    case VK_RIGHT: target = FItemIndex + across; break;
    // A page moves one row short of a full page, so one row stays on view across the jump.
    case VK_PRIOR: target = FItemIndex - std::max(1, PageRows() - 1); break;
    case VK_NEXT: target = FItemIndex + std::max(1, PageRows() - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    default: return;
    }
    // Only Shift is passed on, so arrows with Ctrl move the focus without toggling items.
    SelectByUser(std::clamp(target, 0, count - 1), shift & ssShift);
}

// The next item after the selected one whose text begins with the letter, in any case, round the end.
void TCustomListBox::TypeAhead(char32_t key) {
    const int count = FItems->Count();
    // Control characters do not search.
    if (key < 32 || count == 0) return;
    const String letter = AnsiUpperCase(UCS4StringToUnicodeString(UCS4String(1, key)));
    for (int step = 1; step <= count; ++step) {
        // The search starts after the focused item and wraps around. With 4 items and the focus on
        // 2, it tries 3, 0, 1, then 2.
        const int index = (std::max(FItemIndex, -1) + step) % count;
        // rfind from position 0 matches only at the start, so this is a begins-with test.
        if (AnsiUpperCase(FItems->Strings(index)).rfind(letter, 0) == 0) {
            SelectByUser(index, 0);
            return;
        }
    }
}

void TCustomListBox::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_VSCROLL:
    case WM_HSCROLL:
        // Only the bar that matches the layout scrolls the list; messages from the other bar are
        // dropped.
        if ((message.Msg == WM_HSCROLL) == MultiColumn()) ScrollMessage(LOWORD(message.WParam), HIWORD(message.WParam));
        return;
    case CN_DRAWITEM:
        // A message without a structure is ignored; Result 1 tells the sender the item was drawn.
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam)) {
            vclDrawOwnerDrawnItem(FCanvas, this, *item,
                                  [this](int index, const TRect& rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
            message.Result = 1;
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Pressed(vclPointOf(message.LParam), vclKeyShift(), message.Msg == WM_LBUTTONDBLCLK);
        break;
    case WM_MOUSEMOVE:
        // The held button drags the selection along, scrolling past the ends.
        if ((ControlState() & csLButtonDown) && !(vclKeyShift() & ssCtrl) && FItems->Count() > 0 && MultiColumn()) {
            const int index = ItemAtPos(vclPointOf(message.LParam), true);
            if (index >= 0) SelectByUser(index, FMultiSelect ? ssShift : 0);
        } else if ((ControlState() & csLButtonDown) && !(vclKeyShift() & ssCtrl) && FItems->Count() > 0) {
            const TPoint p = vclPointOf(message.LParam);
            // Above the list the target is the row before the top; selecting it scrolls up one row
            // on each move. At top 0 this gives -1, which the clamp turns into 0.
            int index = p.y < 0 ? FTopIndex - 1 : ItemAtPos(Point(0, p.y), false);
            // Below the list the target is the first row not wholly shown. Past the last item
            // ItemAtPos gives Count, which the clamp turns into the last item.
            if (p.y >= ClientHeight()) index = FTopIndex + PageRows();
            if (index >= 0 || p.y < 0) SelectByUser(std::clamp(index, 0, FItems->Count() - 1), FMultiSelect ? ssShift : 0);
        }
        break;
    case WM_SIZE:
        // The base runs first so that the client size below is the new one.
        TWinControl::Dispatch(message);
        ApplyIntegralHeight();
        // A new height changes the rows per column, so the top index is snapped to a column start
        // again and clamped.
        if (MultiColumn()) FTopIndex = FTopIndex / ColumnRows() * ColumnRows();
        FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
        UpdateScrollBar();
        Invalidate();
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED: Invalidate(); break;
    case CM_FONTCHANGED:
        TWinControl::Dispatch(message);
        // The row height follows the font, so the rounding and the layout are both redone.
        ApplyIntegralHeight();
        ItemsChanged();
        return;
    default: break;
    }
    TWinControl::Dispatch(message);
}

void TCustomListBox::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
    // The device context to paint on arrives in WParam.
    case WM_PAINT: PaintItems(reinterpret_cast<HDC>(message.WParam)); return;
    // The list asks for arrows and characters, so a dialog leaves those keys for navigation and
    // type-ahead.
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_KEYDOWN: KeyNavigate(static_cast<WORD>(message.WParam), vclKeyShift()); return;
    case WM_CHAR: TypeAhead(static_cast<char32_t>(message.WParam)); return;
    default: TWinControl::DefaultHandler(message); return;
    }
}
