#include "zjlib/ZJFCheckBox.h"

#include "qxlib/QXTypes.h"
#include "vcl/Forms.h"

namespace {

constexpr TColor DisabledGrey = static_cast<TColor>(0x808080);

}  // namespace

TZJFCheckBox::TZJFCheckBox(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 121, 17);
    SetTabStop(true);
}

void TZJFCheckBox::SetChecked(bool value) { ChangeProperty(FChecked, value); }
void TZJFCheckBox::SetTextVCenter(bool value) { ChangeProperty(FTextVCenter, value); }
void TZJFCheckBox::SetLayout(TCheckBoxLayout value) { ChangeProperty(FLayout, value); }
void TZJFCheckBox::SetState(TCheckBoxState value) { ChangeProperty(FState, value); }
void TZJFCheckBox::SetBorderActiveColor(TColor value) { ChangeProperty(FBorderActiveColor, value); }
void TZJFCheckBox::SetBorderInactiveColor(TColor value) { ChangeProperty(FBorderInactiveColor, value); }
void TZJFCheckBox::SetMarkActiveColor(TColor value) { ChangeProperty(FMarkActiveColor, value); }
void TZJFCheckBox::SetMarkInactiveColor(TColor value) { ChangeProperty(FMarkInactiveColor, value); }
void TZJFCheckBox::SetMarkGrayedColor(TColor value) { ChangeProperty(FMarkGrayedColor, value); }
void TZJFCheckBox::SetFillActiveColor(TColor value) { ChangeProperty(FFillActiveColor, value); }
void TZJFCheckBox::SetFillInactiveColor(TColor value) { ChangeProperty(FFillInactiveColor, value); }
void TZJFCheckBox::SetColorFocusedFnt(TColor value) { ChangeProperty(FColorFocusedFnt, value); }
void TZJFCheckBox::SetColorEnabledFnt(TColor value) { ChangeProperty(FColorEnabledFnt, value); }
void TZJFCheckBox::SetBackColor(TColor value) { ChangeProperty(FBackColor, value); }

void TZJFCheckBox::SetTransparent(bool value) {
    if (ChangeField(FTransparent, value)) RecreateWnd();
}

void TZJFCheckBox::Loaded() {
    TCustomControl::Loaded();
    Invalidate();
}

void TZJFCheckBox::Dispatch(TMessage& message) {
    if (qxHoverNotice(this, message, FMouseOver, OnMouseEnter, OnMouseLeave)) return;
    switch (message.Msg) {
    case CM_ENTER:
    case CM_EXIT: {
        TCustomControl::Dispatch(message);
        Invalidate();
        const TNotifyEvent& event = message.Msg == CM_ENTER ? OnEnter : OnExit;
        if (event) event(this);
        return;
    }
    case CM_DIALOGCHAR:
        // The accelerator of a check box that has the focus already is left to the form.
        if (IsAccel(message.WParam, Caption()) && Enabled() && !Focused() && CanFocus()) {
            SetFocus();
            if (Focused()) {
                message.Result = 1;
                Click();
                return;
            }
        }
        break;
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(message);
        Canvas()->Font()->Assign(Font());
        SetBounds(Left(), Top(), Width(), Font()->Size() + 9);
        return;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_SYSCOLORCHANGE:
        TCustomControl::Dispatch(message);
        Invalidate();
        return;
    default: break;
    }
    TCustomControl::Dispatch(message);
}

void TZJFCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    if (!Focused() && CanFocus()) SetFocus();
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TZJFCheckBox::Click() {
    if (!Enabled()) return;
    SetChecked(!FChecked);
    if (OnClick) OnClick(this);
}

void TZJFCheckBox::DblClick() {
    if (!Enabled()) return;
    Click();
    if (OnDblClick) OnDblClick(this);
    TCustomControl::DblClick();
}

void TZJFCheckBox::KeyPress(char32_t& key) {
    if (!Enabled()) return;
    if (key == U' ') Click();
    if (OnKeyPress) OnKeyPress(this, key);
    TCustomControl::KeyPress(key);
}

// The hover colours win over the focus colours; at design time the box is drawn inactive.
void TZJFCheckBox::BoxColours(TColor& fill, TColor& frame) const {
    const bool live = !HasState(csDesigning);
    if (!Enabled()) fill = FFillDisableColor, frame = FBorderInactiveColor;
    else if (live && FMouseOver) fill = FFillMouseColor, frame = FBorderMouseColor;
    else if (live && Focused()) fill = FFillActiveColor, frame = FBorderActiveColor;
    else fill = FFillInactiveColor, frame = FBorderInactiveColor;
}

// The tick follows the mouse and the focus also at design time.
TColor TZJFCheckBox::TickColour() const {
    if (!Enabled()) return DisabledGrey;
    if (FMouseOver) return FMarkMouseColor;
    return Focused() ? FMarkActiveColor : FMarkInactiveColor;
}

void TZJFCheckBox::Paint() {
    TCanvas* canvas = Canvas();
    const TRect r = Rect(0, 0, Width(), Height());
    const int h = r.Height();
    const TRect box = FLayout == claLeft ? Rect(r.left + 1, r.top + 2, r.left + h - 5, r.bottom - 4)
                                         : Rect(r.right - h + 5, r.top + 2, r.right - 1, r.bottom - 4);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Pen()->SetStyle(psSolid);
    if (!FTransparent) {
        canvas->Brush()->SetColor(FBackColor);
        canvas->FillRect(r);
    }
    TColor fill, frame;
    BoxColours(fill, frame);
    TRect frameRect = box;
    InflateRect(&frameRect, 1, 1);
    canvas->Brush()->SetColor(fill);
    canvas->Pen()->SetColor(frame);
    canvas->Rectangle(frameRect);
    if (FChecked) DrawTick(box, TickColour());
    DrawCaption(frameRect);
}

// One-pixel lines along the tick's three strokes, the low point at the box's middle column.
void TZJFCheckBox::DrawTick(const TRect& box, TColor color) {
    TCanvas* canvas = Canvas();
    const int l = box.left, t = box.top, rt = box.right, bt = box.bottom;
    const int cy = t + (bt - t) / 2;
    const int mx = l - 1 + (rt - l) / 2;
    canvas->Pen()->SetColor(color);
    canvas->MoveTo(l + 2, cy);
    for (TPoint p : {Point(l + 2, cy + 1), Point(mx, bt - 3), Point(rt - 3, t + 4), Point(rt - 3, t + 3),
                     Point(mx, bt - 4), Point(l + 2, cy), Point(l + 2, cy - 1), Point(mx, bt - 5),
                     Point(rt - 3, t + 2), Point(rt - 3, t + 3)})
        canvas->LineTo(p.x, p.y);
}

// The caption's colour goes to the canvas font only: the control's own font keeps its colour, and
// with it ParentFont.
void TZJFCheckBox::DrawCaption(const TRect& frame) {
    TCanvas* canvas = Canvas();
    const bool left = FLayout == claLeft;
    const TRect rect = left ? Rect(frame.right + 6, 1, Width(), Height() - 1) : Rect(0, 1, frame.left - 6, Height() - 1);
    TColor color = FColorEnabledFnt;
    if (!Enabled()) color = DisabledGrey;
    else if (!HasState(csDesigning) && Focused()) color = FColorFocusedFnt;
    canvas->Font()->SetColor(color);
    if (FTransparent) {
        canvas->Brush()->SetStyle(bsClear);
    } else {
        canvas->Brush()->SetColor(FBackColor);
        canvas->FillRect(rect);
    }
    const String& caption = Caption();
    const int x = left ? rect.left : rect.right - canvas->TextWidth(caption);
    const int y = FTextVCenter ? rect.top + rect.Height() / 2 - canvas->TextHeight(caption) / 2 : rect.top;
    canvas->TextOut(x, y, caption);
}
