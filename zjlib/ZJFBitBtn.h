// The flat family's push button: a round-cornered body whose frame and fill follow hover, focus,
// press and the enabled state, an optional mirrored lightness gradient, a one-line caption with an
// accelerator and an optional glyph of up to four image cells (normal, disabled, pressed).
#pragma once

#include "vcl/Buttons.h"
#include "vcl/Controls.h"

#include <memory>

// Stored for the forms that set it; it changes nothing.
enum TBBKind { bbkNone };

class TZJFBitBtn : public TCustomControl {
public:
    explicit TZJFBitBtn(TComponent* owner);
    ~TZJFBitBtn() override;

    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    // The button's own copy; a strip of square cells sets NumGlyphs to their count (1 above 4).
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* value);
    TBBKind ButtonKind() const { return FButtonKind; }
    void SetButtonKind(TBBKind value) { FButtonKind = value; }
    // Distance of glyph and caption from the edge; -1 centres them, values below -1 are ignored.
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    // Image cells side by side in the glyph; values below 1 are refused.
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value);
    bool HideFocusRect() const { return FHideFocusRect; }
    void SetHideFocusRect(bool value) { FHideFocusRect = value; }

    TColor BorderMouseColor() const { return FBorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FBorderMouseColor = value; }
    TColor BorderActiveColor() const { return FBorderActiveColor; }
    void SetBorderActiveColor(TColor value);
    TColor BorderInactiveColor() const { return FBorderInactiveColor; }
    void SetBorderInactiveColor(TColor value);
    TColor BorderDottedColor() const { return FBorderDottedColor; }
    void SetBorderDottedColor(TColor value);
    TColor FillMouseColor() const { return FFillMouseColor; }
    void SetFillMouseColor(TColor value) { FFillMouseColor = value; }
    TColor FillActiveColor() const { return FFillActiveColor; }
    void SetFillActiveColor(TColor value);
    TColor FillInactiveColor() const { return FFillInactiveColor; }
    void SetFillInactiveColor(TColor value);
    TColor FillDisableColor() const { return FFillDisableColor; }
    void SetFillDisableColor(TColor value);
    TColor FillPressedColor() const { return FFillPressedColor; }
    void SetFillPressedColor(TColor value) { FFillPressedColor = value; }
    // The font's colour given on entering and leaving the focus.
    TColor FontActiveColor() const { return FFontActiveColor; }
    void SetFontActiveColor(TColor value);
    TColor FontInactiveColor() const { return FFontInactiveColor; }
    void SetFontInactiveColor(TColor value);
    TColor BRShadowColor() const { return FBRShadowColor; }
    void SetBRShadowColor(TColor value);

    bool MouseOver() const { return FMouseOver; }
    bool Pressed() const { return FPressed; }
    // Where the last painting put the caption and the glyph.
    TRect TextRect() const { return FTextRect; }
    TPoint GlyphPos() const { return FGlyphPos; }

    // Own events, raised after the button's own handling; they hide TControl's and TWinControl's
    // fields of the same names: set them on the button, never through a base pointer.
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnClick;

protected:
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void Click() override;

private:
    void SetPressed(bool value);
    void ChooseColours(TColor& frame, TColor& fill) const;
    void PaintBody(TColor frame, TColor fill);
    void PlaceGlyphAndCaption(TCanvas* canvas);
    void PaintCaption(TCanvas* canvas);
    void PaintGlyph(TCanvas* canvas);
    void PaintMarks(TCanvas* canvas);
    void FocusChanged(TMessage& message, TColor fontColor);

    TButtonLayout FLayout = blGlyphLeft;
    std::unique_ptr<TBitmap> FGlyph;
    TBBKind FButtonKind = bbkNone;
    int FMargin = -1;
    int FNumGlyphs = 1;
    int FSpacing = 4;
    bool FGradient = false;
    bool FHideFocusRect = false;
    TColor FBorderMouseColor = static_cast<TColor>(0xA7A7A7);
    TColor FBorderActiveColor = static_cast<TColor>(0xA7A7A7);
    TColor FBorderInactiveColor = static_cast<TColor>(0xA7A7A7);
    TColor FBorderDottedColor = static_cast<TColor>(0xE3F0F2);
    TColor FFillMouseColor = static_cast<TColor>(0xD8D8D8);
    TColor FFillActiveColor = static_cast<TColor>(0xE2E2E2);
    TColor FFillInactiveColor = static_cast<TColor>(0xE2E2E2);
    TColor FFillDisableColor = static_cast<TColor>(0xE2E2E2);
    TColor FFillPressedColor = static_cast<TColor>(0xEAEAEA);
    TColor FFontActiveColor = clBtnText;
    TColor FFontInactiveColor = clBtnText;
    TColor FBRShadowColor = static_cast<TColor>(0xDADADA);

    bool FMouseOver = false;
    bool FPressed = false;
    TRect FTextRect{};
    UINT FTextFormat = DT_SINGLELINE;
    TPoint FGlyphPos{};
};
