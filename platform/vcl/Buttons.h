// Buttons: the speed button, a windowless button with a glyph.
#pragma once

#include "vcl/Controls.h"

// Where a button's glyph stands beside its caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// A windowless button that shows a glyph in its middle. It sinks while the left button holds it
// over the button and clicks when released there. A flat button shows its edge only while the
// mouse is over it or it is pressed; otherwise the parent shows through.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    // Up to four cells of equal width side by side: up, disabled, pressed, down. A disabled
    // button without its own cell shows the first cell embossed in grey.
    TBitmap* Glyph() const { return FGlyph; }
    // Takes a copy; a glyph 1 to 4 times as wide as high sets NumGlyphs to that.
    void SetGlyph(TBitmap* value);
    int NumGlyphs() const { return FNumGlyphs; }
    // 1 to 4; other values are ignored.
    void SetNumGlyphs(int value);
    TButtonState State() const { return FState; }

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool Inside(int x, int y) const;
    void SetState(TButtonState value);
    void DrawFace(TRect& rect);
    void DrawGlyph(const TRect& rect);

    bool FFlat = false;
    TBitmap* FGlyph;
    int FNumGlyphs = 1;
    TButtonState FState = bsUp;
    bool FDragging = false;
    bool FMouseInControl = false;
};
