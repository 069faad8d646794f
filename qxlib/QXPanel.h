// The QX gradient panel: a container that paints itself flat: a one-pixel border in BorderColor
// where the framework's panel has its bevels, a fill of Color or of a lightness gradient mirrored
// about the middle row, and the caption word-wrapped and centred vertically.
#pragma once

#include "vcl/ExtCtrls.h"

class TQXPanel : public TPanel {
public:
    explicit TQXPanel(TComponent* owner);

    // Stored; the border follows BevelOuter alone.
    bool DisableBorder() const { return FDisableBorder; }
    void SetDisableBorder(bool value);
    // The gradient's colour is the parent form's colour shifted by ParentGradientDiff/255 in
    // lightness (negative: darker) instead of GradColor.
    bool ParentGradient() const { return FParentGradient; }
    void SetParentGradient(bool value);
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TColor GradColor() const { return FGradColor; }
    void SetGradColor(TColor value);
    int ParentGradientDiff() const { return FParentGradientDiff; }
    void SetParentGradientDiff(int value);
    // The shifted parent form colour of the last painting with ParentGradient.
    TColor ParentGradColor() const { return FParentGradColor; }

    // Raised after every painting.
    TNotifyEvent OnAfterPaint;

protected:
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;

private:
    void DrawPanel();
    void FillFace(const TRect& face);
    void DrawCaption();

    TColor FParentGradColor = clNone;
    bool FDisableBorder = false;
    bool FParentGradient = false;
    bool FGradient = false;
    TColor FBorderColor = clSilver;
    TColor FGradColor = clSilver;
    int FParentGradientDiff = -20;
};
