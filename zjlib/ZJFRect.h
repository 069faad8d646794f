// The flat family's rectangle with a title: a flat fill, a one-colour lightness fade or a two- or
// three-colour gradient, optionally in two steps and indented from the left or top.
#pragma once

#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"

enum TZJFEllipsis { zjeNone, zjeEnd, zjePath };
enum TZJFGradientDirection { grdHorz, grdVert };

class TZJFRect : public TGraphicControl {
public:
    explicit TZJFRect(TComponent* owner);

    const String& Title() const { return FTitle; }
    // Raises OnTitleChanged (not while loading) when the title changes.
    void SetTitle(const String& value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TZJFEllipsis Ellipsis() const { return FEllipsis; }
    void SetEllipsis(TZJFEllipsis value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor value);
    TColor BrushColor1() const { return FBrushColor1; }
    void SetBrushColor1(TColor value);
    TColor BrushColor2() const { return FBrushColor2; }
    void SetBrushColor2(TColor value);
    TColor BrushColor3() const { return FBrushColor3; }
    void SetBrushColor3(TColor value);
    // Negative values become 0, values beyond the width Width - 1; an indent equal to the width
    // (or height) leaves no room and switches the gradient off.
    int FillHIdent() const { return FFillHIdent; }
    void SetFillHIdent(int value);
    int FillVIdent() const { return FFillVIdent; }
    void SetFillVIdent(int value);
    TZJFGradientDirection Direction() const { return FDirection; }
    void SetDirection(TZJFGradientDirection value);
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value);
    bool OneColor() const { return FOneColor; }
    void SetOneColor(bool value);
    bool LightToDark() const { return FLightToDark; }
    void SetLightToDark(bool value);
    bool TwoStep() const { return FTwoStep; }
    void SetTwoStep(bool value);
    // Kept within 0 to 100.
    int TwoPercent() const { return FTwoPercent; }
    void SetTwoPercent(int value);
    bool Shadow() const { return FShadow; }
    void SetShadow(bool value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);
    bool DisableBorder() const { return FDisableBorder; }
    void SetDisableBorder(bool value);

    TNotifyEvent OnTitleChanged;

protected:
    // Switches the gradient off on screens of fewer than 16 bits per pixel.
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;

private:
    void FillBody(HDC dc, const TRect& r);

    String FTitle;
    TAlignment FAlignment = taLeftJustify;
    TZJFEllipsis FEllipsis = zjeNone;
    TColor FBorderColor = 0xA7A7A7;
    TColor FBrushColor = clWindow;
    TColor FBrushColor1 = clWindow;
    TColor FBrushColor2 = clWindow;
    TColor FBrushColor3 = clWindow;
    int FFillHIdent = 0;
    int FFillVIdent = 0;
    TZJFGradientDirection FDirection = grdHorz;
    bool FGradient = false;
    bool FOneColor = false;
    bool FLightToDark = false;
    bool FTwoStep = false;
    int FTwoPercent = 50;
    bool FShadow = false;
    TColor FShadowColor = clSilver;
    bool FDisableBorder = false;
};
