#include "qxlib/QXGrad.h"

#include "qxlib/Nclr.h"

TQXGrad::TQXGrad(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 25, 25); }

void TQXGrad::SetBorderColor(TColor value) { ChangeProperty(FBorderColor, value); }
void TQXGrad::SetGradColor(TColor value) { ChangeProperty(FGradColor, value); }
void TQXGrad::SetDirection(TQXGradientDirection value) { ChangeProperty(FDirection, value); }
void TQXGrad::SetDisableBorder(bool value) { ChangeProperty(FDisableBorder, value); }
void TQXGrad::SetLightToDark(bool value) { ChangeProperty(FLightToDark, value); }

void TQXGrad::Loaded() {
    TGraphicControl::Loaded();
    Invalidate();
}

void TQXGrad::Paint() {
    TCanvas* canvas = Canvas();
    const TRect r = ClientRect();
    const int w = r.right, h = r.bottom;
    if (qxScreenColorDepth() < 16) {
        // Too few colours for a gradient: flat, with the border drawn in the same call.
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(FGradColor);
        canvas->FillRect(r);
        if (!FDisableBorder) {
            canvas->Pen()->SetStyle(psSolid);
            canvas->Pen()->SetColor(FBorderColor);
            canvas->Rectangle(r);
        }
        return;
    }
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(FBorderColor);
    HDC dc = canvas->Handle();
    const TColor color = ColorToRGB(FGradColor);
    // Each half carries the colour at its outer edge (at the middle with LightToDark).
    if (FDirection == grdrVert && h > 4) {
        qxFillLightGradientVert(dc, 0, 0, w, h >> 1, color, FLightToDark, false);
        qxFillLightGradientVert(dc, 0, h >> 1, w, h, color, !FLightToDark, false);
    } else if (FDirection == grdrHorz && w > 4) {
        qxFillLightGradientHorz(dc, 0, 0, w >> 1, h, color, FLightToDark, false);
        qxFillLightGradientHorz(dc, w >> 1, 0, w, h, color, !FLightToDark, false);
    }
    if (FDisableBorder) return;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FBorderColor);
    canvas->FrameRect(r);
}
