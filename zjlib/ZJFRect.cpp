#include "zjlib/ZJFRect.h"

#include "qxlib/QXTypes.h"
#include "zjlib/Fclr.h"

#include <algorithm>

TZJFRect::TZJFRect(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(Left(), Top(), 25, 23);
}

void TZJFRect::SetTitle(const String& value) {
    if (FTitle == value) return;
    FTitle = value;
    Invalidate();
    if (!HasState(csLoading) && OnTitleChanged) OnTitleChanged(this);
}

void TZJFRect::SetAlignment(TAlignment value) { ChangeProperty(FAlignment, value); }
void TZJFRect::SetEllipsis(TZJFEllipsis value) { ChangeProperty(FEllipsis, value); }
void TZJFRect::SetBorderColor(TColor value) { ChangeProperty(FBorderColor, value); }
void TZJFRect::SetBrushColor(TColor value) { ChangeProperty(FBrushColor, value); }
void TZJFRect::SetBrushColor1(TColor value) { ChangeProperty(FBrushColor1, value); }
void TZJFRect::SetBrushColor2(TColor value) { ChangeProperty(FBrushColor2, value); }
void TZJFRect::SetBrushColor3(TColor value) { ChangeProperty(FBrushColor3, value); }

void TZJFRect::SetFillHIdent(int value) {
    if (value > Width()) value = Width() - 1;
    ChangeProperty(FFillHIdent, std::max(value, 0));
}

void TZJFRect::SetFillVIdent(int value) {
    if (value > Height()) value = Height() - 1;
    ChangeProperty(FFillVIdent, std::max(value, 0));
}

void TZJFRect::SetDirection(TZJFGradientDirection value) { ChangeProperty(FDirection, value); }
void TZJFRect::SetGradient(bool value) { ChangeProperty(FGradient, value); }
void TZJFRect::SetOneColor(bool value) { ChangeProperty(FOneColor, value); }
void TZJFRect::SetLightToDark(bool value) { ChangeProperty(FLightToDark, value); }
void TZJFRect::SetTwoStep(bool value) { ChangeProperty(FTwoStep, value); }
void TZJFRect::SetTwoPercent(int value) { ChangeProperty(FTwoPercent, std::clamp(value, 0, 100)); }
void TZJFRect::SetShadow(bool value) { ChangeProperty(FShadow, value); }
void TZJFRect::SetShadowColor(TColor value) { ChangeProperty(FShadowColor, value); }
void TZJFRect::SetDisableBorder(bool value) { ChangeProperty(FDisableBorder, value); }

void TZJFRect::Loaded() {
    TGraphicControl::Loaded();
    if (zjScreenColorDepth() < 16) FGradient = false;
    Invalidate();
}

void TZJFRect::Dispatch(TMessage& message) {
    if (qxMouseNoticeWhileEnabled(this, message)) return;
    switch (message.Msg) {
    case CM_FONTCHANGED:
        Invalidate();
        break;
    default: break;
    }
    TGraphicControl::Dispatch(message);
}

void TZJFRect::FillBody(HDC dc, const TRect& r) {
    const bool horizontal = FDirection == grdHorz;
    const int indent = horizontal ? FFillHIdent : FFillVIdent;
    const TColor c1 = ColorToRGB(FBrushColor1);
    const TColor c2 = ColorToRGB(FBrushColor2);
    const TColor c3 = ColorToRGB(FBrushColor3);
    // One part of the gradient over [from, to) along the gradient's direction.
    auto part = [&](int from, int to, TColor start, TColor end, bool reverse) {
        const int left = horizontal ? from : 0;
        const int top = horizontal ? 0 : from;
        const int right = horizontal ? to : r.right;
        const int bottom = horizontal ? r.bottom : to;
        if (FOneColor) zjFillLightGradient(dc, left, top, right, bottom, c1, reverse, horizontal, false);
        else zjFillGradient(dc, left, top, right, bottom, start, end, horizontal);
    };
    const int end = horizontal ? r.right : r.bottom;
    if (!FTwoStep) {
        part(indent, end, c1, c2, FLightToDark);
        return;
    }
    const int extent = horizontal ? r.right - r.left : r.bottom - r.top;
    const int second = static_cast<int>((extent - indent) * 0.01 * FTwoPercent);
    part(indent, end - second, c1, c2, FLightToDark);
    part(end - second, end, c2, c3, !FLightToDark);
}

void TZJFRect::Paint() {
    if (HasState(csLoading)) return;
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(FBorderColor);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(!FGradient ? FBrushColor : (FOneColor && FLightToDark ? clWhite : FBrushColor1));

    if (FShadow) {
        --r.right;
        --r.bottom;
        canvas->Pen()->SetColor(FShadowColor);
        canvas->MoveTo(r.left + 2, r.bottom);
        canvas->LineTo(r.right, r.bottom);
        canvas->LineTo(r.right, r.top + 1);
        canvas->Pen()->SetColor(FBorderColor);
    }

    const bool room = FDirection == grdHorz ? FFillHIdent != Width() : FFillVIdent != Height() && Height() > 4;
    if (FGradient && room) {
        canvas->FillRect(r);
        FillBody(canvas->Handle(), r);
        if (!FDisableBorder) {
            canvas->Brush()->SetColor(FBorderColor);
            canvas->FrameRect(r);
        }
    } else if (FDisableBorder) {
        canvas->FillRect(r);
    } else {
        canvas->Rectangle(0, 0, r.right, r.bottom);
    }

    if (FTitle.empty()) return;
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    if (r.right - r.left >= 10) InflateRect(&r, -4, 0);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (FAlignment == taRightJustify) format |= DT_RIGHT;
    else if (FAlignment == taCenter) format |= DT_CENTER;
    if (FEllipsis == zjeEnd) format |= DT_END_ELLIPSIS;
    else if (FEllipsis == zjePath) format |= DT_PATH_ELLIPSIS;
    HDC dc = canvas->Handle();
    HGDIOBJ oldFont = SelectObject(dc, canvas->Font()->Handle());
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(canvas->Font()->Color())));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT text = r;
    DrawTextA(dc, FTitle.c_str(), -1, &text, format);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}
