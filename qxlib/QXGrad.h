// The QX gradient band: one colour fading to white toward the band's middle line from both edges
// (from the middle toward the edges with LightToDark), in a one-pixel border.
#pragma once

#include "qxlib/QXTypes.h"
#include "vcl/Controls.h"

class TQXGrad : public TGraphicControl {
public:
    explicit TQXGrad(TComponent* owner);

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TColor GradColor() const { return FGradColor; }
    void SetGradColor(TColor value);
    // grdrHorz: left and right halves; grdrVert: top and bottom halves.
    TQXGradientDirection Direction() const { return FDirection; }
    void SetDirection(TQXGradientDirection value);
    bool DisableBorder() const { return FDisableBorder; }
    void SetDisableBorder(bool value);
    bool LightToDark() const { return FLightToDark; }
    void SetLightToDark(bool value);

protected:
    void Loaded() override;
    void Paint() override;

private:
    bool FLightToDark = false;
    bool FDisableBorder = false;
    TColor FBorderColor = clSilver;
    TColor FGradColor = clSilver;
    TQXGradientDirection FDirection = grdrHorz;
};
