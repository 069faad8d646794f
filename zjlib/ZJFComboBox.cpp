#include "zjlib/ZJFComboBox.h"

#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "zjlib/Fclr.h"
#include "zjlib/ZJFEdit.h"

#include <cstdlib>

namespace {

// The first character of a text, upper-cased; empty for an empty text.
UCS4String FirstUpper(const String& text) { return UnicodeStringToUCS4String(AnsiUpperCase(UTF8Copy(text, 1, 1))); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TZJFCustomComboBox

TZJFCustomComboBox::TZJFCustomComboBox(TComponent* owner) : TCustomComboBox(owner), FFrameCanvas(new TCanvas) {}

TZJFCustomComboBox::~TZJFCustomComboBox() { delete FFrameCanvas; }

bool TZJFCustomComboBox::ActiveInForm() {
    if (HasState(csDesigning)) return false;
    TCustomForm* form = GetParentForm(this);
    return form && form->ActiveControl() == this;
}

void TZJFCustomComboBox::ApplyStateColours() {
    FColours.ApplyTo(this, ActiveInForm());
}

void TZJFCustomComboBox::DrawFrameAndButton() {
    if (HasState(csLoading) || HasState(csReading)) return;
    HWND window = Handle();
    HDC dc = GetWindowDC(window);
    TCanvas* canvas = FFrameCanvas;
    canvas->SetHandle(dc);
    const bool designing = HasState(csDesigning);
    // The keyboard focus on the combo box or its edit; its list never takes it.
    const bool focused = Focused();
    const TRect r = Rect(0, 0, Width(), Height());
    const int buttonWidth = GetSystemMetrics(SM_CXVSCROLL);
    const TRect button = Rect(r.right - buttonWidth - 2, r.top + 2, r.right - 2, r.bottom - 2);
    canvas->Brush()->SetStyle(bsSolid);
    if (ItemIndex() < 0 && !designing && ListStyle() && FillsEmptyField()) {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(r);
    }
    canvas->Brush()->SetColor(FColours.FrameColour(this, focused, FMouseOver));
    canvas->FrameRect(r);
    if (DroppedDown()) {
        // The field opens into the list.
        canvas->Pen()->SetColor(OpenEdgeColor());
        canvas->MoveTo(r.left + 1, r.bottom - 1);
        canvas->LineTo(r.right - 1, r.bottom - 1);
    }
    canvas->Brush()->SetColor(FColours.InnerLineColour(this));
    canvas->FrameRect(Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
    if (Style() != csSimple) DrawButton(canvas, button, focused);
    canvas->SetHandle(nullptr);
    ReleaseDC(window, dc);
}

void TZJFCustomComboBox::DrawButton(TCanvas* canvas, TRect button, bool focused) {
    TColor outline = FColours.BorderInactiveColor, face = FBtnInactiveColor, mark = FMarkInactiveColor;
    if (!Enabled()) {
        face = FBtnDisableColor;
        mark = FMarkGrayedColor;
    } else if (HasState(csDesigning) || (!focused && !FMouseOver)) {
        // the inactive colours
    } else if (FMouseOver) {
        outline = FColours.BorderMouseColor;
        face = FBtnMouseColor;
        mark = DroppedDown() ? FMarkDownColor : FMarkMouseColor;
    } else {
        outline = FColours.BorderActiveColor;
        face = FBtnActiveColor;
        mark = DroppedDown() ? FMarkActiveColor : FMarkMouseColor;
    }
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(outline);
    canvas->Brush()->SetColor(face);
    canvas->Rectangle(button);
    if (FGradient && Enabled())
        zjFillLightGradientVert(canvas->Handle(), button.left + 1, button.top + 1, button.right - 1, button.bottom - 1,
                                ColorToRGB(face), false, false);
    // A downward triangle of five, three and one pixels.
    const int cx = button.left + (button.right - button.left) / 2;
    const int cy = button.top + (button.bottom - button.top) / 2;
    canvas->Pen()->SetColor(mark);
    canvas->MoveTo(cx - 2, cy - 1);
    canvas->LineTo(cx + 3, cy - 1);
    canvas->MoveTo(cx - 1, cy);
    canvas->LineTo(cx + 2, cy);
    canvas->SetPixels(cx, cy + 1, mark);
}

void TZJFCustomComboBox::MouseCrossed(bool entered) {
    FMouseOver = entered;
    if (!Enabled() || HasState(csDesigning) || DroppedDown()) return;
    Invalidate();
    const TNotifyEvent& event = entered ? OnMouseEnter : OnMouseLeave;
    if (event) event(this);
}

// The item height follows the font, and the window is made again.
void TZJFCustomComboBox::FontChanged() {
    if (Style() == csOwnerDrawFixed) SetItemHeight(std::abs(Font()->Height()) + 4);
    RecreateWnd();
}

void TZJFCustomComboBox::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_PAINT:
        ApplyStateColours();
        TCustomComboBox::Dispatch(message);
        DrawFrameAndButton();
        message.Result = 0;
        return;
    case CN_COMMAND:
        TCustomComboBox::Dispatch(message);
        // The list opens at its first item (unless LB_SETTOPINDEX moves it on, see ListWndProc).
        if (HIWORD(message.WParam) == CBN_DROPDOWN && !HasState(csDesigning))
            SendMessageA(ListHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        return;
    case CN_DRAWITEM: {
        TCustomComboBox::Dispatch(message);
        // A second focus rectangle takes away the one the framework drew.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
        if (item && (item->itemState & odFocused)) DrawFocusRect(item->hDC, &item->rcItem);
        return;
    }
    case CM_ENABLEDCHANGED:
        TCustomComboBox::Dispatch(message);
        Invalidate();
        return;
    case CM_FONTCHANGED:
        TCustomComboBox::Dispatch(message);
        FontChanged();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: MouseCrossed(message.Msg == CM_MOUSEENTER); return;
    case CM_ENTER:
    case CM_EXIT: {
        TCustomComboBox::Dispatch(message);
        Invalidate();
        const TNotifyEvent& event = message.Msg == CM_ENTER ? OnEnter : OnExit;
        if (event) event(this);
        return;
    }
    default: TCustomComboBox::Dispatch(message); return;
    }
}

void TZJFCustomComboBox::ListWndProc(TMessage& message) {
    if (HasState(csDesigning)) {
        TCustomComboBox::ListWndProc(message);
        return;
    }
    switch (message.Msg) {
    case WM_NCPAINT: {
        TCustomComboBox::ListWndProc(message);
        HWND list = ListHandle();
        TWinControl* window = FindControl(list);
        if (!window) return;
        HDC dc = GetWindowDC(list);
        RECT r = Rect(0, 0, window->Width(), window->Height());
        HBRUSH outer = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FColours.BorderActiveColor)));
        FrameRect(dc, &r, outer);
        InflateRect(&r, -1, -1);
        HBRUSH inner = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FColours.ShadLineColor)));
        FrameRect(dc, &r, inner);
        DeleteObject(outer);
        DeleteObject(inner);
        ReleaseDC(list, dc);
        return;
    }
    // Up to DropDownCount itself (not one less): the list opens at its top for the first
    // DropDownCount + 1 items.
    case LB_SETTOPINDEX:
        if (KeepsListTop() && ItemIndex() <= DropDownCount()) return;
        break;
    default: break;
    }
    TCustomComboBox::ListWndProc(message);
}

void TZJFCustomComboBox::Click() {
    TCustomComboBox::Click();
    if (Enabled() && OnClick) OnClick(this);
}

void TZJFCustomComboBox::DropDown() {
    TCustomComboBox::DropDown();
    if (OnDropDown) OnDropDown(this);
}

void TZJFCustomComboBox::Change() {
    TCustomComboBox::Change();
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TZJFComboBox

TZJFComboBox::TZJFComboBox(TComponent* owner) : TZJFCustomComboBox(owner) { SetHeight(22); }

void TZJFComboBox::SetReadOnly(bool value) {
    FReadOnly = value;
    Perform(EM_SETREADONLY, value ? 1 : 0);
}

void TZJFComboBox::Loaded() {
    TZJFCustomComboBox::Loaded();
    // Space types itself into an edit that takes typing.
    if (Editable() && !FReadOnly) SetSpaceUpDown(false);
    Invalidate();
}

void TZJFComboBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    TCanvas* canvas = Canvas();
    if (index < 0) {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(rect);
        if (OnDrawItem) OnDrawItem(this, index, rect, state);
        return;
    }
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TColor textColor = Enabled() ? ColorEnabledFnt() : clGrayText;
    if (!(state & odSelected)) {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(rect);
    } else if (FOwnerDrawTextSolid) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->FillRect(rect);
        textColor = clHighlightText;
    } else {
        zjFillGradient(canvas->Handle(), rect.left, rect.top, rect.right, rect.bottom, ColorToRGB(BarColor1()),
                       ColorToRGB(BarColor2()), true);
        textColor = clWhite;
    }
    canvas->Font()->SetColor(textColor);
    HDC dc = canvas->Handle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT text = Rect(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
    const String caption = Items()->Strings(index);
    DrawTextA(dc, caption.c_str(), -1, &text, DT_END_ELLIPSIS);
    SetBkMode(dc, oldMode);
}

void TZJFComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (Enabled() && OnMouseDown) OnMouseDown(this, button, shift, x, y);
    TZJFCustomComboBox::MouseDown(button, shift, x, y);
}

void TZJFComboBox::CloseUp() {
    Invalidate();
    if (ItemIndex() >= 0 && Text() != Items()->Strings(ItemIndex())) SetText(Items()->Strings(ItemIndex()));
    if (OnCloseUp) OnCloseUp(this);
}

void TZJFComboBox::KeyDown(WORD& key, TShiftState shift) {
    if (key == VK_SPACE && SpaceUpDown() && (ListStyle() || FReadOnly)) {
        key = 0;
        SetDroppedDown(!DroppedDown());
        return;
    }
    if (key == VK_DELETE && ListStyle() && !DroppedDown() && ItemIndex() >= 0 && !FIgnoreDelKey) {
        key = 0;
        SetItemIndex(-1);
        Change();
        Invalidate();
        return;
    }
    // Enter never goes further; an eaten key types no character here, so Enter closes an open
    // list now rather than as a character.
    if (key == VK_RETURN) {
        key = 0;
        if (DroppedDown()) SetDroppedDown(false);
        return;
    }
    if (OnKeyDown) OnKeyDown(this, key, shift);
    TZJFCustomComboBox::KeyDown(key, shift);
}

void TZJFComboBox::KeyPress(char32_t& key) {
    if (key == U'\r') {
        key = 0;
        if (DroppedDown()) SetDroppedDown(false);
        return;
    }
    if (OnKeyPress) OnKeyPress(this, key);
    // A letter chooses the first item that starts with it, always searching from the first item.
    if (ListStyle() && key > 32) {
        const UCS4String typed = FirstUpper(UnicodeToUTF8(key));
        for (int i = 0; i < Items()->Count(); ++i) {
            const String item = Items()->Strings(i);
            if (item.empty() || FirstUpper(item) != typed) continue;
            key = 0;
            SetItemIndex(i);
            Change();
            return;
        }
    }
    TZJFCustomComboBox::KeyPress(key);
}
