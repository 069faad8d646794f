#include "zjlib/ZJFListBox.h"

#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"
#include "zjlib/Fclr.h"
#include "zjlib/ZJFEdit.h"
#include "zjlib/ZJTypes.h"

namespace {

constexpr TColor kSelectedHintColor = 0xFFFBF0;

}  // namespace

TZJFListBox::TZJFListBox(TComponent* owner) : TCustomListBox(owner) {
    FHint = new TZJFHintWindow(static_cast<HWND>(nullptr));
}

TZJFListBox::~TZJFListBox() {
    Destroying();
    delete FHint;
    FHint = nullptr;
}

void TZJFListBox::Loaded() {
    TCustomListBox::Loaded();
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Searching

int TZJFListBox::Find(const String& text, int from, bool prefix) const {
    const String wanted = AnsiUpperCase(Trim(text));
    for (int i = std::max(0, from); i < Items()->Count(); ++i) {
        const String item = AnsiUpperCase(Items()->Strings(i));
        if (prefix ? item.rfind(wanted, 0) == 0 : item.find(wanted) != String::npos) return i;
    }
    return -1;
}

int TZJFListBox::FindListItemSubtitle(const String& text) const { return Find(text, 0, true); }
int TZJFListBox::FindListItemSubtitleNext(const String& text) const { return Find(text, ItemIndex() + 1, true); }
int TZJFListBox::FindListItemSubstring(const String& text) const { return Find(text, 0, false); }
int TZJFListBox::FindListItemSubstringNext(const String& text) const { return Find(text, ItemIndex() + 1, false); }

String TZJFListBox::ItemText() const {
    return ItemIndex() >= 0 && ItemIndex() < Items()->Count() ? Items()->Strings(ItemIndex()) : String();
}

void TZJFListBox::Sort() {
    SetSorted(false);
    SetSorted(true);
}

// ---------------------------------------------------------------------------------------------
// Painting

// The outermost line in the shadow's back colour (or the client colour), the shadow line along the
// bottom and right, the frame in its state colour, and inside it a line of the client colour.
void TZJFListBox::DrawBorder() {
    if (HasState(csLoading) || HasState(csReading) || !HasWidget()) return;
    HDC dc = GetWindowDC(Handle());
    if (!dc) return;
    RECT r = Rect(0, 0, Width(), Height());
    HBRUSH outer = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FShadow ? FShadowBackColor : Color())));
    FrameRect(dc, &r, outer);
    DeleteObject(outer);
    if (FShadow) {
        HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(ColorToRGB(FShadowColor)));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, r.left + 2, r.bottom - 1, nullptr);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.right - 1, r.top + 2);
        SelectObject(dc, old);
        DeleteObject(pen);
        --r.right;
        --r.bottom;
    }
    const TColor border = !Focused() && !FMouseOver ? FColours.BorderInactiveColor
                          : FMouseOver              ? FColours.BorderMouseColor
                                                    : FColours.BorderActiveColor;
    zjFrameFlatBorder(dc, r.right - r.left, r.bottom - r.top, border, Color());
    ReleaseDC(Handle(), dc);
}

void TZJFListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    if (index < 0) return;
    TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    if (state & odSelected) {
        const bool focused = Focused();
        zjFillGradient(dc, rect.left, rect.top, rect.right, rect.bottom, focused ? FBarActiveColor1 : FBarInactiveColor1,
                       focused ? FBarActiveColor2 : FBarInactiveColor2, true);
        // The framework's focus rectangle of the focused item then takes this one away again.
        if (focused) DrawFocusRect(dc, &rect);
        canvas->Font()->SetColor(clWhite);
    } else {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(rect);
        canvas->Font()->SetColor(FColours.ColorEnabledFnt);
    }
    RECT text = Rect(rect.left + 3, rect.top, rect.right - 3, rect.bottom);
    const int oldMode = SetBkMode(canvas->Handle(), TRANSPARENT);
    const String caption = Items()->Strings(index);
    DrawTextA(canvas->Handle(), caption.c_str(), -1, &text, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SetBkMode(canvas->Handle(), oldMode);
}

// ---------------------------------------------------------------------------------------------
// The item hint

void TZJFListBox::RemoveHint() {
    if (FHint && FHint->HandleAllocated()) FHint->ReleaseHandle();
}

void TZJFListBox::ForgetHintItem() {
    FHintItem = -1;
    RemoveHint();
}

// The whole text of a clipped item, over the item, once per item the mouse comes onto.
void TZJFListBox::HintItem(int x, int y) {
    if (!FHint) FHint = new TZJFHintWindow(static_cast<HWND>(nullptr));
    if (!FCellHints) return;
    const int item = ItemAtPos(Point(x, y), true);
    if (item == FHintItem) return;
    FHintItem = item;
    if (item < 0) return RemoveHint();
    const String text = Items()->Strings(item);
    const TRect rect = ItemRect(item);
    if (Canvas()->TextWidth(text) + rect.left <= ClientWidth()) return RemoveHint();
    FHint->SetColor(Selected(item) ? kSelectedHintColor : clInfoBk);
    FHint->Canvas()->Font()->Assign(Canvas()->Font());
    TRect hint = FHint->CalcHintRect(Screen->Width() * 2 / 3, text, nullptr);
    const TPoint at = ClientToScreen(rect.TopLeft());
    OffsetRect(&hint, at.x - 1, at.y - (Style() == lbStandard ? 3 : 1));
    FHint->ActivateHint(hint, text);
}

// ---------------------------------------------------------------------------------------------
// Mouse, keys and changes

void TZJFListBox::MouseMove(TShiftState shift, int x, int y) {
    if (Enabled()) {
        if (OnMouseMove) OnMouseMove(this, shift, x, y);
        HintItem(x, y);
    }
    TCustomListBox::MouseMove(shift, x, y);
}

void TZJFListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (Enabled()) {
        RemoveHint();
        if (button == mbRight && Items()->Count() > 1 && FRightClickSelect) {
            const int item = ItemAtPos(Point(x, y), true);
            if (item >= 0) SetItemIndex(item);
        }
        if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
        Click();
    }
    TCustomListBox::MouseDown(button, shift, x, y);
}

void TZJFListBox::KeyDown(WORD& key, TShiftState shift) {
    if (!Enabled() || key == 0) return;
    TCustomListBox::KeyDown(key, shift);
    Click();
}

void TZJFListBox::Click() {
    if (!Enabled()) return;
    TCustomListBox::Click();
    if (Items()->Count() == 0 || ItemIndex() == FReportedIndex) return;
    FReportedIndex = ItemIndex();
    if (OnChange) OnChange(this);
}

// One item a notch, stopping at the ends, unless the handler takes the notch over.
bool TZJFListBox::WheelStep(int step, bool handled) {
    if (Enabled() && !handled) {
        const int target = ItemIndex() + step;
        if (target >= 0 && target < Items()->Count() && (step > 0 || ItemIndex() > 0)) {
            SetItemIndex(target);
            handled = true;
            Click();
        }
    }
    Application->ProcessMessages();
    return handled;
}

bool TZJFListBox::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (Enabled() && OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
    return WheelStep(1, handled);
}

bool TZJFListBox::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (Enabled() && OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
    return WheelStep(-1, handled);
}

void TZJFListBox::Dispatch(TMessage& message) {
    const auto inherited = [&] { TCustomListBox::Dispatch(message); };
    if (zjFlatPaint(this, message, FColours, Focused(), inherited, [this] { DrawBorder(); })) return;
    switch (message.Msg) {
    case WM_NCMOUSEMOVE:
        TCustomListBox::Dispatch(message);
        ForgetHintItem();
        return;
    case WM_SIZE:
        TCustomListBox::Dispatch(message);
        if (FRepaintOnResize) Invalidate();
        return;
    case CM_FONTCHANGED:
        TCustomListBox::Dispatch(message);
        RecreateWnd();
        return;
    case CM_ENABLEDCHANGED:
    case CM_ENTER:
    case CM_EXIT:
        TCustomListBox::Dispatch(message);
        Invalidate();
        DrawBorder();
        return;
    case CM_MOUSEENTER:
        FMouseOver = true;
        if (!Enabled()) return;
        DrawBorder();
        if (OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        FMouseOver = false;
        ForgetHintItem();
        if (!Enabled()) return;
        DrawBorder();
        if (OnMouseLeave) OnMouseLeave(this);
        return;
    default: TCustomListBox::Dispatch(message); return;
    }
}
