// The flat family's panel: a one-pixel flat border over the framework's bevel, an optional shadow
// and a vertical gradient in four modes.
#pragma once

#include "vcl/ExtCtrls.h"

class TZJFPanel : public TPanel {
public:
    explicit TZJFPanel(TComponent* owner);

    TColor FlatBorderColor() const { return FFlatBorderColor; }
    void SetFlatBorderColor(TColor value);
    bool Shadow() const { return FShadow; }
    void SetShadow(bool value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value);
    TColor GradPeripheralColor() const { return FGradPeripheralColor; }
    void SetGradPeripheralColor(TColor value);
    TColor GradCenterColor() const { return FGradCenterColor; }
    void SetGradCenterColor(TColor value);
    bool GradOneStep() const { return FGradOneStep; }
    void SetGradOneStep(bool value);
    bool GradOneColor() const { return FGradOneColor; }
    void SetGradOneColor(bool value);
    bool GradLightToDark() const { return FGradLightToDark; }
    void SetGradLightToDark(bool value);
    bool GradDisableBorder() const { return FGradDisableBorder; }
    void SetGradDisableBorder(bool value);

    // Raised after every paint.
    TNotifyEvent OnAfterPaint;

protected:
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;

private:
    void PaintFlat();

    TColor FFlatBorderColor = clSilver;
    bool FShadow = false;
    TColor FShadowColor = clSilver;
    bool FGradient = false;
    TColor FGradPeripheralColor = clSilver;
    TColor FGradCenterColor = clWhite;
    bool FGradOneStep = false;
    bool FGradOneColor = false;
    bool FGradLightToDark = false;
    bool FGradDisableBorder = false;
};
