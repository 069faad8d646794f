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
    // Buttons of one parent with the same GroupIndex (not 0) act as a group: a click sets one down
    // and releases the others; the down one comes up again only with AllowAllUp.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }
    bool Down() const { return FDown; }
    // Ignored outside a group, and for the down button of a group without AllowAllUp.
    void SetDown(bool value);
    // Where the glyph stands beside the caption; Margin is its distance from the edge (-1 centres
    // it) and Spacing the gap between glyph and caption.
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value) { ChangeProperty(FLayout, value); }
    int Margin() const { return FMargin; }
    void SetMargin(int value) { ChangeProperty(FMargin, value); }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value) { ChangeProperty(FSpacing, value); }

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
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
};
