#include "qxlib/QXPanel.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXTypes.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

TQXPanel::TQXPanel(TComponent* owner) : TPanel(owner) {
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Pen()->SetStyle(psSolid);
    SetColor(clBtnFace);
}

void TQXPanel::SetDisableBorder(bool value) { ChangeProperty(FDisableBorder, value); }
void TQXPanel::SetParentGradient(bool value) { ChangeProperty(FParentGradient, value); }
void TQXPanel::SetGradient(bool value) { ChangeProperty(FGradient, value); }
void TQXPanel::SetBorderColor(TColor value) { ChangeProperty(FBorderColor, value); }
void TQXPanel::SetGradColor(TColor value) { ChangeProperty(FGradColor, value); }
void TQXPanel::SetParentGradientDiff(int value) { ChangeProperty(FParentGradientDiff, value); }

void TQXPanel::Loaded() {
    TPanel::Loaded();
    Invalidate();
}

void TQXPanel::Dispatch(TMessage& message) {
    if (qxMouseNoticeWhileEnabled(this, message)) return;
    TPanel::Dispatch(message);
    if (message.Msg == CM_SYSCOLORCHANGE) Invalidate();
}

void TQXPanel::Paint() {
    DrawPanel();
    if (OnAfterPaint) OnAfterPaint(this);
}

void TQXPanel::DrawPanel() {
    if (HasState(csLoading) || HasState(csReading)) return;
    TCanvas* canvas = Canvas();
    TRect face = Rect(0, 0, Width(), Height());
    if (BevelOuter() != bvNone) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(FBorderColor);
        canvas->FrameRect(face);
        InflateRect(&face, -1, -1);
    }
    FillFace(face);
    DrawCaption();
}

// A face of 4 rows or fewer has no room for a gradient.
void TQXPanel::FillFace(const TRect& face) {
    TCanvas* canvas = Canvas();
    if (!FGradient || face.Height() <= 4) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(face);
        return;
    }
    TColor color = FGradColor;
    TCustomForm* form = GetParentForm(this);
    if (FParentGradient && form) {
        FParentGradColor = qxShiftLightness(form->Color(), FParentGradientDiff);
        color = FParentGradColor;
    }
    qxFillLightGradientMirror(canvas->Handle(), face.left, face.top, face.right, face.bottom, ColorToRGB(color), true);
}

// Word-wrapped, an ampersand drawn as it is, centred vertically when it is shorter than the panel.
void TQXPanel::DrawCaption() {
    const String text = TrimRight(Caption());
    if (text.empty()) return;
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;
    if (Alignment() == taRightJustify) format |= DT_RIGHT;
    else if (Alignment() == taCenter) format |= DT_CENTER;
    TRect rect = ClientRect();
    InflateRect(&rect, -2, 0);
    RECT measured = rect;
    HDC dc = canvas->Handle();
    DrawTextA(dc, text.c_str(), -1, &measured, format | DT_CALCRECT);
    const int measuredHeight = measured.bottom - measured.top;
    if (measuredHeight < rect.Height()) OffsetRect(&rect, 0, (rect.Height() - measuredHeight) >> 1);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &rect, format);
    SetBkMode(dc, oldMode);
}
