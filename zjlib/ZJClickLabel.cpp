#include "zjlib/ZJClickLabel.h"

#include "qxlib/QXTypes.h"
#include "vcl/Forms.h"
#include "win/Gdi.h"

TZJClickLabel::TZJClickLabel(TComponent* owner)
    : TLabel(owner), FColorOver(Font()->Color()), FColorDown(Font()->Color()) {
    Canvas()->Font()->Assign(Font());
    FHint = new TQXCHintWindow(static_cast<HWND>(nullptr));
}

TZJClickLabel::~TZJClickLabel() {
    // A label that goes while the mouse is over it does not leave its cursor on the whole screen.
    if (FEntered && Screen->Cursor() == FCursorOver) Screen->SetCursor(crDefault);
    delete FHint;
    FHint = nullptr;
}

void TZJClickLabel::SetShadowColor(TColor value) {
    if (FShadowColor == value) return;
    FShadowColor = value;
    Invalidate();
}

void TZJClickLabel::SetEllipsis(TZJEllipsis value) {
    FEllipsis = value;
    Invalidate();
}

void TZJClickLabel::SetStyle(TZJLabelStyle value) {
    FStyle = value;
    Invalidate();
}

void TZJClickLabel::RemoveHint() {
    if (FHint && FHint->HandleAllocated()) FHint->ReleaseHandle();
}

void TZJClickLabel::Loaded() {
    TLabel::Loaded();
    Invalidate();
}

UINT TZJClickLabel::LabelFlags(bool drawing) const {
    return zjLabelTextFlags(*this, WordWrap(), FEllipsis, drawing);
}

void TZJClickLabel::Paint() {
    if (HasState(csLoading)) return;
    zjPaintLabel(*this, Canvas(), [this] { DoDrawLText(false); });
}

void TZJClickLabel::DoDrawLText(bool measure) {
    FTextRect = ClientRect();
    if (measure) {
        // The label has a DC only while painting; the caption is measured on a scratch one.
        TBitmap scratch;
        scratch.SetSize(1, 1);
        scratch.Canvas()->Font()->Assign(Font());
        DrawTextA(scratch.Canvas()->Handle(), Caption().c_str(), -1, &FTextRect, LabelFlags(false) | DT_CALCRECT);
        return;
    }
    TCanvas* canvas = Canvas();
    const UINT flags = LabelFlags(true);
    canvas->Font()->Assign(Font());
    if (Enabled()) {
        const TColor textColor = canvas->Font()->Color();
        canvas->Font()->SetColor(FShadowColor);
        const int shift = FStyle == lsLowered ? 1 : FStyle == lsRaised ? -1 : 0;
        OffsetRect(&FTextRect, shift, shift);
        DrawTextA(canvas->Handle(), Caption().c_str(), -1, &FTextRect, flags);
        OffsetRect(&FTextRect, -shift, -shift);
        canvas->Font()->SetColor(textColor);
    } else {
        canvas->Font()->SetColor(clGrayText);
    }
    DrawTextA(canvas->Handle(), Caption().c_str(), -1, &FTextRect, flags);
}

void TZJClickLabel::DoHint() {
    if (!Enabled() || !FCellHints) return;
    TCustomForm* form = GetParentForm(this);
    if (!form || form != Screen->ActiveForm()) return;
    DoDrawLText(true);
    if (FTextRect.right - FTextRect.left <= Width() && FTextRect.bottom - FTextRect.top <= Height()) {
        RemoveHint();
        return;
    }
    if (!FHint) FHint = new TQXCHintWindow(static_cast<HWND>(nullptr));
    if (FHint->HandleAllocated()) return;
    const TPoint topLeft = ClientToScreen(Point(FTextRect.left, FTextRect.top));
    qxShowCellHint(FHint, FHintColor, Canvas()->Font(), Width(), Point(topLeft.x - 3, topLeft.y - 3), {}, Caption());
}

void TZJClickLabel::MouseEntered() {
    if (!Enabled()) return;
    FEntered = true;
    FEnterColor = Font()->Color();
    Font()->SetColor(FColorOver);
    FEnterStyle = FStyle;
    if (FRaisedOver && FStyle != lsRaised) SetStyle(lsRaised);
    FWasUnderlined = Font()->Style().contains(fsUnderline);
    if (FUnderlineOver && !FWasUnderlined) Font()->SetStyle(Font()->Style() + fsUnderline);
    if (Screen->Cursor() != FCursorOver) Screen->SetCursor(FCursorOver);
    if (OnMouseEnter) OnMouseEnter(this);
}

void TZJClickLabel::MouseLeft() {
    // A leave without an enter (the label was enabled while the mouse was over it) has nothing
    // saved to put back.
    if (!Enabled() || !FEntered) return;
    FEntered = false;
    Font()->SetColor(FEnterColor);
    if (FStyle != FEnterStyle) SetStyle(FEnterStyle);
    if (Screen->Cursor() != Cursor()) Screen->SetCursor(Cursor());
    if (!FWasUnderlined && Font()->Style().contains(fsUnderline)) Font()->SetStyle(Font()->Style() - fsUnderline);
    RemoveHint();
    if (OnMouseLeave) OnMouseLeave(this);
}

void TZJClickLabel::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_MOUSEENTER:
        TLabel::Dispatch(message);
        MouseEntered();
        break;
    case CM_MOUSELEAVE:
        TLabel::Dispatch(message);
        MouseLeft();
        break;
    default: TLabel::Dispatch(message); break;
    }
}

void TZJClickLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    FDownStyle = FStyle;
    if (FLoweredPressed && FStyle != lsLowered) SetStyle(lsLowered);
    Font()->SetColor(FColorDown);
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TZJClickLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    if (FStyle != FDownStyle) SetStyle(FDownStyle);
    Font()->SetColor(FColorOver);
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TZJClickLabel::Click() {
    if (!Enabled()) return;
    RemoveHint();
    if (OnClick) OnClick(this);
}

void TZJClickLabel::MouseMove(TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
    DoHint();
}
