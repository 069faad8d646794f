// The flat family's edit and what the family shares: the flat border (a one-pixel frame whose colour
// follows hover and focus, with a second line inside it) over the edit's sunken edge, and client
// colours that follow focus and the enabled state. The edit filters what is typed, pasted and
// assigned: digits only, English only, no spaces, upper case.
#pragma once

#include "vcl/StdCtrls.h"

// Frames the control's whole window in the outer colour and the line inside it in the inner colour,
// through the window's DC; nothing while the control is being loaded or read.
void zjDrawFlatBorder(TWinControl* control, TColor outerColor, TColor innerColor);
// The same on a window's DC, for a window of the size given.
void zjFrameFlatBorder(HDC dc, int width, int height, TColor outerColor, TColor innerColor);
// The flat frame of a grid with a shadow, through the window's DC: the parent's colour
// outside, the border colour inside, and the shadow's colour over the outer ring's right and bottom
// edges from `start` pixels past the top-right and bottom-left corners. Without a parent, or when
// the parent has the shadow's colour, the plain flat frame: the border colour outside, the control's
// colour inside. Nothing while the control is being loaded or read.
void zjDrawShadowedFlatBorder(TWinControl* control, bool shadow, TColor borderColor, TColor shadowColor, int start);

// The flat colour set of the flat edit, memo, combo boxes, spin edit and list box, with its
// defaults. Each control publishes the colours it has as properties with setters of its own.
struct TZJFlatColours {
    TColor BorderMouseColor = static_cast<TColor>(0xC08080);
    TColor BorderActiveColor = static_cast<TColor>(0xC08080);
    TColor BorderInactiveColor = static_cast<TColor>(0xA7A7A7);
    TColor ColorFocused = static_cast<TColor>(0xEAFFFF);
    TColor ColorFocusedFnt = clWindowText;
    TColor ColorEnabled = clWindow;
    TColor ColorEnabledFnt = clWindowText;
    TColor ColorDisabled = clBtnFace;
    TColor ShadLineColor = static_cast<TColor>(0xF4F4F4);

    // The outer frame's colour: the inactive colour while disabled, at design time or with neither
    // the focus nor the mouse; otherwise the mouse colour while hovered, else the active colour.
    TColor FrameColour(TControl* control, bool focused, bool hovered) const;
    // The line inside the frame of an edit: the disabled colour while the control is disabled.
    TColor InnerLineColour(TControl* control) const;
    // The control's state colours, set before it paints: disabled the disabled colour on grey text,
    // focused the focused colours, otherwise the enabled ones.
    void ApplyTo(TControl* control, bool focused) const;
};

// The flat family's painting: WM_PAINT first takes the state colours (focused: the state's focus
// as the control tells it); WM_PAINT and WM_NCPAINT go to the control's inherited handling, then
// the flat border is drawn, and a painting answers 0. Other messages are left alone: false.
template <class Inherited, class DrawBorder>
bool zjFlatPaint(TControl* control, TMessage& message, const TZJFlatColours& colours, bool focused, Inherited inherited,
                 DrawBorder drawBorder) {
    if (message.Msg != WM_PAINT && message.Msg != WM_NCPAINT) return false;
    if (message.Msg == WM_PAINT) colours.ApplyTo(control, focused);
    inherited();
    drawBorder();
    if (message.Msg == WM_PAINT) message.Result = 0;
    return true;
}

class TZJFEdit : public TCustomEdit {
public:
    explicit TZJFEdit(TComponent* owner);

    // Only the digits 0 to 9 enter the text.
    bool DigitsOnly() const { return FDigitsOnly; }
    void SetDigitsOnly(bool value) { FDigitsOnly = value; }
    // Only ASCII characters enter the text: 32 to 127 typed, 32 to 126 pasted or assigned.
    bool EnglishOnly() const { return FEnglishOnly; }
    void SetEnglishOnly(bool value) { FEnglishOnly = value; }
    // Typed, pasted and assigned text is upper-cased, except with DigitsOnly.
    bool UpperCase() const { return FUpperCase; }
    void SetUpperCase(bool value) { FUpperCase = value; }
    // The whole text is selected whenever the edit takes the focus.
    bool SelectOnEnter() const { return FSelectOnEnter; }
    void SetSelectOnEnter(bool value) { FSelectOnEnter = value; }
    bool CutPasteEnable() const { return FCutPasteEnable; }
    void SetCutPasteEnable(bool value) { FCutPasteEnable = value; }
    bool NoSpaces() const { return FNoSpaces; }
    void SetNoSpaces(bool value) { FNoSpaces = value; }

    // The flat colour set. The active and inactive border colours redraw the border at once, the
    // focused colours and the inner line repaint, the others take effect at the next painting.
    TColor BorderMouseColor() const { return FColours.BorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FColours.BorderMouseColor = value; }
    TColor BorderActiveColor() const { return FColours.BorderActiveColor; }
    void SetBorderActiveColor(TColor value);
    TColor BorderInactiveColor() const { return FColours.BorderInactiveColor; }
    void SetBorderInactiveColor(TColor value);
    TColor ColorFocused() const { return FColours.ColorFocused; }
    void SetColorFocused(TColor value);
    TColor ColorFocusedFnt() const { return FColours.ColorFocusedFnt; }
    void SetColorFocusedFnt(TColor value);
    TColor ColorEnabled() const { return FColours.ColorEnabled; }
    void SetColorEnabled(TColor value) { FColours.ColorEnabled = value; }
    TColor ColorEnabledFnt() const { return FColours.ColorEnabledFnt; }
    void SetColorEnabledFnt(TColor value) { FColours.ColorEnabledFnt = value; }
    TColor ColorDisabled() const { return FColours.ColorDisabled; }
    void SetColorDisabled(TColor value) { FColours.ColorDisabled = value; }
    TColor ShadLineColor() const { return FColours.ShadLineColor; }
    void SetShadLineColor(TColor value);

    bool MouseOver() const { return FMouseOver; }

    // Own events, raised after the edit's own handling; they hide TControl's and TWinControl's
    // fields of the same names: set them on the edit, never through a base pointer.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void Loaded() override;
    void Dispatch(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void Change() override;

private:
    // The filters of pasted and assigned text: spaces, digits, ASCII.
    String FilterText(const String& text) const;
    String UpperCased(const String& text) const;
    void DrawFlatBorder();
    void Paste();
    void Entered();
    void Exited();
    void MouseCrossed(bool entered);

    bool FDigitsOnly = false;
    bool FEnglishOnly = false;
    bool FUpperCase = false;
    bool FSelectOnEnter = true;
    bool FCutPasteEnable = true;
    bool FNoSpaces = false;
    TZJFlatColours FColours;
    bool FMouseOver = false;
};
