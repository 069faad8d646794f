#include "qxlib/QXRect.h"

#include "qxlib/Nclr.h"

#include <algorithm>

TQXRect::TQXRect(TComponent* owner) : TGraphicControl(owner) { SetBounds(Left(), Top(), 25, 25); }

void TQXRect::SetTitle(const String& value) {
    if (value != FTitle) {
        FTitle = value;
        Invalidate();
        if (!HasState(csLoading) && OnTitleChanged) OnTitleChanged(this);
    }
    Update();
}

void TQXRect::SetTitleMargin(int value) { ChangeProperty(FTitleMargin, std::max(value, 0)); }
void TQXRect::SetAlignment(TAlignment value) { ChangeProperty(FAlignment, value); }
void TQXRect::SetEllipsis(TQXEllipsis value) { ChangeProperty(FEllipsis, value); }
void TQXRect::SetBorderColor(TColor value) { ChangeProperty(FBorderColor, value); }
void TQXRect::SetBrushColor(TColor value) { ChangeProperty(FBrushColor, value); }
void TQXRect::SetGradColor(TColor value) { ChangeProperty(FGradColor, value); }
void TQXRect::SetGradient(bool value) { ChangeProperty(FGradient, value); }
void TQXRect::SetDirection(TQXGradientDirection value) { ChangeProperty(FDirection, value); }
void TQXRect::SetLightToDark(bool value) { ChangeProperty(FLightToDark, value); }
void TQXRect::SetDisableBorder(bool value) { ChangeProperty(FDisableBorder, value); }
void TQXRect::SetShadow(bool value) { ChangeProperty(FShadow, value); }
void TQXRect::SetShadowColor(TColor value) { ChangeProperty(FShadowColor, value); }

void TQXRect::Loaded() {
    TGraphicControl::Loaded();
    if (qxScreenColorDepth() < 16) FGradient = false;
    Invalidate();
}

void TQXRect::Dispatch(TMessage& message) {
    if (qxMouseNoticeWhileEnabled(this, message)) return;
    switch (message.Msg) {
    case CM_FONTCHANGED:
        Canvas()->Font()->Assign(Font());
        Invalidate();
        break;
    default: break;
    }
    TGraphicControl::Dispatch(message);
}

void TQXRect::Paint() {
    if (HasState(csLoading)) return;
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(FBorderColor);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(!FGradient ? FBrushColor : FLightToDark ? clWhite : FGradColor);
    if (FShadow) {
        --r.right;
        --r.bottom;
    }
    PaintBody(r);
    if (FShadow) {
        canvas->Pen()->SetColor(FShadowColor);
        canvas->MoveTo(r.left + 2, r.bottom);
        canvas->LineTo(r.right, r.bottom);
        canvas->LineTo(r.right, r.top + 1);
    }
    PaintTitle(r);
}

void TQXRect::PaintBody(const TRect& r) {
    TCanvas* canvas = Canvas();
    if (!FGradient) {
        if (FDisableBorder) canvas->FillRect(r);
        else canvas->Rectangle(0, 0, r.right, r.bottom);
        return;
    }
    canvas->FillRect(r);
    PaintGradient(r);
    if (!FDisableBorder) {
        canvas->Brush()->SetColor(FBorderColor);
        canvas->FrameRect(r);
    }
}

void TQXRect::PaintGradient(const TRect& r) {
    HDC dc = Canvas()->Handle();
    const TColor color = ColorToRGB(FGradColor);
    if (FDirection == grdrHorz) {
        const int middle = r.right / 2;
        qxFillLightGradientHorz(dc, 0, 0, middle, r.bottom, color, FLightToDark, false);
        qxFillLightGradientHorz(dc, middle, 0, r.right, r.bottom, color, !FLightToDark, false);
    } else if (Height() > 4) {
        const int middle = r.bottom / 2;
        qxFillLightGradientVert(dc, 0, 0, r.right, middle, color, FLightToDark, false);
        qxFillLightGradientVert(dc, 0, middle, r.right, r.bottom, color, !FLightToDark, false);
    }
}

void TQXRect::PaintTitle(const TRect& r) {
    if (FTitle.empty()) return;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    RECT text = r;
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    switch (FAlignment) {
    case taLeftJustify: text.left += FTitleMargin; break;
    case taRightJustify:
        text.right -= FTitleMargin;
        format |= DT_RIGHT;
        break;
    case taCenter: format |= DT_CENTER; break;
    }
    if (FEllipsis == qxeEnd) format |= DT_END_ELLIPSIS;
    else if (FEllipsis == qxePath) format |= DT_PATH_ELLIPSIS;
    HDC dc = canvas->Handle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, FTitle.c_str(), -1, &text, format);
    SetBkMode(dc, oldMode);
}
