// QXRect: a flat rectangle with a one-line title, filled flat or with a two-half lightness
// gradient, with an optional frame and a one-pixel shadow at the bottom and right.
#pragma once

#include "qxlib/QXTypes.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

enum TQXEllipsis { qxeNone, qxeEnd, qxePath };

class TQXRect : public TGraphicControl {
public:
    explicit TQXRect(TComponent* owner);

    const String& Title() const { return FTitle; }
    // A new title raises OnTitleChanged (not while loading); the rectangle repaints at once in
    // any case.
    void SetTitle(const String& value);
    // The gap between the title and the edge it is aligned to; negative values become 0.
    int TitleMargin() const { return FTitleMargin; }
    void SetTitleMargin(int value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TQXEllipsis Ellipsis() const { return FEllipsis; }
    void SetEllipsis(TQXEllipsis value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor value);
    TColor GradColor() const { return FGradColor; }
    void SetGradColor(TColor value);
    // The colour at both outer edges of the halves, fading to nearly white in the middle.
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value);
    TQXGradientDirection Direction() const { return FDirection; }
    void SetDirection(TQXGradientDirection value);
    // Swaps the gradient: the colour in the middle, white at the edges.
    bool LightToDark() const { return FLightToDark; }
    void SetLightToDark(bool value);
    bool DisableBorder() const { return FDisableBorder; }
    void SetDisableBorder(bool value);
    bool Shadow() const { return FShadow; }
    void SetShadow(bool value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);

    TNotifyEvent OnTitleChanged;

protected:
    // Switches the gradient off on screens of fewer than 16 bits per pixel.
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;

private:
    void PaintBody(const TRect& r);
    void PaintGradient(const TRect& r);
    void PaintTitle(const TRect& r);

    String FTitle;
    int FTitleMargin = 4;
    TAlignment FAlignment = taLeftJustify;
    TQXEllipsis FEllipsis = qxeNone;
    TColor FBorderColor = clSilver;
    TColor FBrushColor = clWindow;
    TColor FGradColor = clSilver;
    bool FGradient = false;
    TQXGradientDirection FDirection = grdrHorz;
    bool FLightToDark = false;
    bool FDisableBorder = false;
    bool FShadow = false;
    TColor FShadowColor = 0xDADADA;
};
