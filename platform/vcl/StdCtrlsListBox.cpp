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
    explicit TListBoxStrings(TCustomListBox* list) : FList(list) {}

    int Count() const override { return static_cast<int>(Items().size()); }
    String Strings(int index) const override { return At(index).text; }
    void SetStrings(int index, const String& value) override {
        At(index).text = value;
        Changed();
    }
    TObject* Objects(int index) const override { return At(index).object; }
    void SetObjects(int index, TObject* object) override { At(index).object = object; }
    // A sorted list takes the string at its place, after the equal ones.
    int Add(const String& s) override {
        int index = Count();
        if (FList->FSorted) {
            const auto place = std::upper_bound(Items().begin(), Items().end(), s, [this](const String& text, const Item& item) {
                return CompareStrings(text, item.text) < 0;
            });
            index = static_cast<int>(place - Items().begin());
        }
        Insert(index, s);
        return index;
    }
    void Insert(int index, const String& s) override {
        if (index < 0 || index > Count()) IndexError(index);
        Items().insert(Items().begin() + index, Item{s});
        if (FList->FItemIndex >= index) ++FList->FItemIndex;
        if (FList->FAnchor >= index) ++FList->FAnchor;
        Changed();
    }
    void Delete(int index) override {
        At(index);
        Items().erase(Items().begin() + index);
        for (int* kept : {&FList->FItemIndex, &FList->FAnchor}) {
            if (*kept == index) *kept = -1;
            else if (*kept > index) --*kept;
        }
        Changed();
    }
    void Clear() override {
        Items().clear();
        FList->FItemIndex = FList->FAnchor = -1;
        Changed();
    }

protected:
    void SetUpdateState(bool updating) override {
        if (!updating) Changed();
    }

private:
    std::vector<Item>& Items() const { return FList->FList; }
    Item& At(int index) const {
        if (index < 0 || index >= Count()) IndexError(index);
        return Items()[static_cast<std::size_t>(index)];
    }
    void Changed() {
        if (UpdateCount() == 0) FList->ItemsChanged();
    }

    TCustomListBox* FList;
};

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
    TWinControl::CreateChildWidgets();
    UpdateScrollBar();
}

void TCustomListBox::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.Style |= WS_VSCROLL;
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
}

// ---------------------------------------------------------------------------------------------
// Items and selection

void TCustomListBox::ItemsChanged() {
    if (FItemIndex >= static_cast<int>(FList.size())) FItemIndex = -1;
    FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::SetItemIndex(int value) {
    if (value < -1 || value >= FItems->Count()) value = -1;
    if (FMultiSelect) {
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
    if (index < 0 || index >= FItems->Count()) FItems->Strings(index);
}

bool TCustomListBox::Selected(int index) const {
    CheckIndex(index);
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
    if (!FMultiSelect) return FItemIndex >= 0 ? 1 : 0;
    return static_cast<int>(std::count_if(FList.begin(), FList.end(), [](const Item& item) { return item.selected; }));
}

bool TCustomListBox::SelectOnly(int index) {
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
    if (index < 0 || index >= FItems->Count()) return;
    bool changed;
    if (FMultiSelect && (shift & ssCtrl)) {
        Item& item = FList[static_cast<std::size_t>(index)];
        item.selected = !item.selected;
        FItemIndex = FAnchor = index;
        changed = true;
    } else if (FMultiSelect && (shift & ssShift) && FAnchor >= 0) {
        changed = index != FItemIndex;
        for (std::size_t i = 0; i < FList.size(); ++i) {
            const int at = static_cast<int>(i);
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
    if (changed) Click();
}

void TCustomListBox::SetMultiSelect(bool value) {
    if (value == FMultiSelect) return;
    FMultiSelect = value;
    for (Item& item : FList) item.selected = false;
    if (value && FItemIndex >= 0) FList[static_cast<std::size_t>(FItemIndex)].selected = true;
    Invalidate();
}

// The items go into their order; the focus and the anchor stay with their items.
void TCustomListBox::SortItems() {
    std::vector<int> order(FList.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return AnsiCompareText(FList[static_cast<std::size_t>(a)].text, FList[static_cast<std::size_t>(b)].text) < 0;
    });
    std::vector<Item> sorted;
    sorted.reserve(FList.size());
    int itemIndex = -1, anchor = -1;
    for (int old : order) {
        if (old == FItemIndex) itemIndex = static_cast<int>(sorted.size());
        if (old == FAnchor) anchor = static_cast<int>(sorted.size());
        sorted.push_back(FList[static_cast<std::size_t>(old)]);
    }
    FList = std::move(sorted);
    FItemIndex = itemIndex;
    FAnchor = anchor;
}

void TCustomListBox::SetSorted(bool value) {
    if (value == FSorted) return;
    FSorted = value;
    if (value) SortItems();
    ItemsChanged();
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    ItemsChanged();
}

int TCustomListBox::ItemHeight() const { return OwnerDrawn() ? FItemHeight : vclTextLineHeight(Font()); }

void TCustomListBox::SetItemHeight(int value) {
    if (value <= 0 || value == FItemHeight) return;
    FItemHeight = value;
    ItemsChanged();
}

// ---------------------------------------------------------------------------------------------
// Rows and scrolling

int TCustomListBox::RowHeight(int index) {
    int height = ItemHeight();
    if (FStyle == lbOwnerDrawVariable) MeasureItem(index, height);
    return std::max(1, height);
}

void TCustomListBox::MeasureItem(int index, int& height) {
    if (OnMeasureItem) OnMeasureItem(this, index, height);
}

int TCustomListBox::PageRows() {
    int rows = 0;
    for (int i = FTopIndex, y = 0; i < FItems->Count(); ++i, ++rows) {
        y += RowHeight(i);
        if (y > ClientHeight()) break;
    }
    return std::max(1, rows);
}

// The last rows fill the client area from this top index on.
int TCustomListBox::MaxTopIndex() {
    int top = FItems->Count();
    for (int y = 0; top > 0; --top) {
        y += RowHeight(top - 1);
        if (y > ClientHeight()) break;
    }
    return std::min(top, std::max(0, FItems->Count() - 1));
}

void TCustomListBox::SetTopIndex(int value) {
    value = std::clamp(value, 0, MaxTopIndex());
    if (value == FTopIndex) return;
    FTopIndex = value;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::MakeVisible(int index) {
    if (index < FTopIndex) {
        SetTopIndex(index);
        return;
    }
    int top = index;
    for (int y = RowHeight(index); top > FTopIndex; --top) {
        y += RowHeight(top - 1);
        if (y > ClientHeight()) break;
    }
    if (top > FTopIndex) SetTopIndex(top);
}

// The bar shows while the rows do not all fit; its page is the rows wholly on view.
void TCustomListBox::UpdateScrollBar() {
    if (!HasWidget() || HasState(csDestroying)) return;
    HWND handle = Handle();
    const bool needed = MaxTopIndex() > 0 || FTopIndex > 0;
    if (winScrollBarShown(handle, SB_VERT) != needed) ShowScrollBar(handle, SB_VERT, needed);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = std::max(0, FItems->Count() - 1);
    info.nPage = static_cast<UINT>(PageRows());
    info.nPos = FTopIndex;
    SetScrollInfo(handle, SB_VERT, &info, TRUE);
}

void TCustomListBox::ScrollMessage(int code, int pos) {
    switch (code) {
    case SB_LINEUP: SetTopIndex(FTopIndex - 1); break;
    case SB_LINEDOWN: SetTopIndex(FTopIndex + 1); break;
    case SB_PAGEUP: SetTopIndex(FTopIndex - PageRows()); break;
    case SB_PAGEDOWN: SetTopIndex(FTopIndex + PageRows()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTopIndex(pos); break;
    case SB_TOP: SetTopIndex(0); break;
    case SB_BOTTOM: SetTopIndex(MaxTopIndex()); break;
    default: break;
    }
}

int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const {
    auto* self = const_cast<TCustomListBox*>(this);
    if (!ClientRect().Contains(pos)) return -1;
    int y = 0;
    for (int i = FTopIndex; i < FItems->Count(); ++i) {
        y += self->RowHeight(i);
        if (pos.y < y) return i;
    }
    return existing ? -1 : FItems->Count();
}

TRect TCustomListBox::ItemRect(int index) const {
    auto* self = const_cast<TCustomListBox*>(this);
    int y = 0;
    for (int i = FTopIndex; i < index; ++i) y += self->RowHeight(i);
    for (int i = index; i < FTopIndex; ++i) y -= self->RowHeight(i);
    return Rect(0, y, ClientWidth(), y + self->RowHeight(index));
}

bool TCustomListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (TWinControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    SetTopIndex(FTopIndex - wheelDelta / 120 * kWheelLines);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Painting, the mouse and the keys

void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    FCanvas->FillRect(rect);
    FCanvas->TextOut(rect.left + 2, rect.top, FItems->Strings(index));
}

void TCustomListBox::PaintItems(HDC dc) {
    const int height = ClientHeight(), width = ClientWidth();
    int y = 0;
    for (int i = FTopIndex; i < FItems->Count() && y < height; ++i) {
        const TRect rect = Rect(0, y, width, y + RowHeight(i));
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
            Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        } else {
            vclDrawStandardItem(dc, this, FItems->Strings(i), rect, state);
        }
        y = rect.bottom;
    }
    if (y >= height) return;
    TBrush brush;
    brush.SetColor(Color());
    const RECT rest = Rect(0, y, width, height);
    FillRect(dc, &rest, brush.Handle());
}

void TCustomListBox::Pressed(TPoint p, TShiftState shift, bool doubleClick) {
    if (CanFocus() && !Focused()) SetFocus();
    const int index = ItemAtPos(p, true);
    if (index < 0) return;
    SelectByUser(index, shift);
    if (doubleClick) DblClick();
}

void TCustomListBox::KeyNavigate(WORD key, TShiftState shift) {
    const int count = FItems->Count();
    if (count == 0) return;
    int target = FItemIndex;
    switch (key) {
    case VK_UP:
    case VK_LEFT: target = FItemIndex - 1; break;
    case VK_DOWN:
    case VK_RIGHT: target = FItemIndex + 1; break;
    case VK_PRIOR: target = FItemIndex - std::max(1, PageRows() - 1); break;
    case VK_NEXT: target = FItemIndex + std::max(1, PageRows() - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    default: return;
    }
    SelectByUser(std::clamp(target, 0, count - 1), shift & ssShift);
}

// The next item after the selected one whose text begins with the letter, in any case, round the end.
void TCustomListBox::TypeAhead(char32_t key) {
    const int count = FItems->Count();
    if (key < 32 || count == 0) return;
    const String letter = AnsiUpperCase(UCS4StringToUnicodeString(UCS4String(1, key)));
    for (int step = 1; step <= count; ++step) {
        const int index = (std::max(FItemIndex, -1) + step) % count;
        if (AnsiUpperCase(FItems->Strings(index)).rfind(letter, 0) == 0) {
            SelectByUser(index, 0);
            return;
        }
    }
}

void TCustomListBox::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_VSCROLL: ScrollMessage(LOWORD(message.WParam), HIWORD(message.WParam)); return;
    case CN_DRAWITEM:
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
        if ((ControlState() & csLButtonDown) && !(vclKeyShift() & ssCtrl) && FItems->Count() > 0) {
            const TPoint p = vclPointOf(message.LParam);
            int index = p.y < 0 ? FTopIndex - 1 : ItemAtPos(Point(0, p.y), false);
            if (p.y >= ClientHeight()) index = FTopIndex + PageRows();
            if (index >= 0 || p.y < 0) SelectByUser(std::clamp(index, 0, FItems->Count() - 1), FMultiSelect ? ssShift : 0);
        }
        break;
    case WM_SIZE:
        TWinControl::Dispatch(message);
        FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
        UpdateScrollBar();
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED: Invalidate(); break;
    case CM_FONTCHANGED:
        TWinControl::Dispatch(message);
        ItemsChanged();
        return;
    default: break;
    }
    TWinControl::Dispatch(message);
}

void TCustomListBox::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
    case WM_PAINT: PaintItems(reinterpret_cast<HDC>(message.WParam)); return;
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_KEYDOWN: KeyNavigate(static_cast<WORD>(message.WParam), vclKeyShift()); return;
    case WM_CHAR: TypeAhead(static_cast<char32_t>(message.WParam)); return;
    default: TWinControl::DefaultHandler(message); return;
    }
}
