#include "zjlib/ZJFPanel.h"

#include "qxlib/QXTypes.h"
#include "zjlib/Fclr.h"

TZJFPanel::TZJFPanel(TComponent* owner) : TPanel(owner) {}

void TZJFPanel::SetFlatBorderColor(TColor value) { ChangeProperty(FFlatBorderColor, value); }
void TZJFPanel::SetShadow(bool value) { ChangeProperty(FShadow, value); }
void TZJFPanel::SetShadowColor(TColor value) { ChangeProperty(FShadowColor, value); }
void TZJFPanel::SetGradient(bool value) { ChangeProperty(FGradient, value); }
void TZJFPanel::SetGradPeripheralColor(TColor value) { ChangeProperty(FGradPeripheralColor, value); }
void TZJFPanel::SetGradCenterColor(TColor value) { ChangeProperty(FGradCenterColor, value); }
void TZJFPanel::SetGradOneStep(bool value) { ChangeProperty(FGradOneStep, value); }
void TZJFPanel::SetGradOneColor(bool value) { ChangeProperty(FGradOneColor, value); }
void TZJFPanel::SetGradLightToDark(bool value) { ChangeProperty(FGradLightToDark, value); }
void TZJFPanel::SetGradDisableBorder(bool value) { ChangeProperty(FGradDisableBorder, value); }

void TZJFPanel::Loaded() {
    TPanel::Loaded();
    Invalidate();
}

void TZJFPanel::Dispatch(TMessage& message) {
    if (!qxMouseNoticeWhileEnabled(this, message)) TPanel::Dispatch(message);
}

void TZJFPanel::Paint() {
    if (!FGradient) TPanel::Paint();
    PaintFlat();
    if (OnAfterPaint) OnAfterPaint(this);
}

void TZJFPanel::PaintFlat() {
    if (HasState(csLoading) || HasState(csReading)) return;
    TCanvas* canvas = Canvas();
    TRect r = Rect(0, 0, Width(), Height());
    const TColor parentColor = Parent() ? Parent()->Color() : Color();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(parentColor);
    canvas->FrameRect(r);
    TRect inner = r;
    InflateRect(&inner, -1, -1);
    canvas->FrameRect(inner);

    canvas->Brush()->SetColor(FFlatBorderColor);
    if (FShadow) {
        --r.right;
        --r.bottom;
        if (BevelOuter() != bvNone) canvas->FrameRect(r);
        if (Parent() && ColorToRGB(Parent()->Color()) != ColorToRGB(FShadowColor)) {
            canvas->Pen()->SetStyle(psSolid);
            canvas->Pen()->SetColor(FShadowColor);
            canvas->MoveTo(r.left + 2, r.bottom);
            canvas->LineTo(r.right, r.bottom);
            canvas->LineTo(r.right, r.top + 2);
        }
    } else if (BevelOuter() != bvNone) {
        canvas->FrameRect(r);
    }

    if (!FGradient || Height() <= 4) return;
    if (!FGradDisableBorder) InflateRect(&r, -1, -1);
    HDC dc = canvas->Handle();
    const TColor peripheral = ColorToRGB(FGradPeripheralColor);
    const TColor center = ColorToRGB(FGradCenterColor);
    const int middle = r.bottom / 2;
    if (!FGradOneStep && !FGradOneColor) {
        const TColor edge = FGradLightToDark ? center : peripheral;
        const TColor inside = FGradLightToDark ? peripheral : center;
        zjFillGradient(dc, r.left, r.top, r.right, middle, edge, inside, false);
        zjFillGradient(dc, r.left, middle, r.right, r.bottom, inside, edge, false);
    } else if (!FGradOneStep) {
        zjFillLightGradient(dc, r.left, r.top, r.right, middle, peripheral, FGradLightToDark, false, false);
        zjFillLightGradient(dc, r.left, middle, r.right, r.bottom, peripheral, !FGradLightToDark, false, false);
    } else if (!FGradOneColor) {
        zjFillGradient(dc, r.left, r.top, r.right, r.bottom, FGradLightToDark ? center : peripheral,
                       FGradLightToDark ? peripheral : center, false);
    } else {
        zjFillLightGradient(dc, r.left, r.top, r.right, r.bottom, peripheral, FGradLightToDark, false, false);
    }

    if (Caption().empty()) return;
    canvas->Font()->Assign(Font());
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (Alignment() == taRightJustify) format |= DT_RIGHT;
    else if (Alignment() == taCenter) format |= DT_CENTER;
    HGDIOBJ oldFont = SelectObject(dc, canvas->Font()->Handle());
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(canvas->Font()->Color())));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT text = r;
    DrawTextA(dc, Caption().c_str(), -1, &text, format);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}
