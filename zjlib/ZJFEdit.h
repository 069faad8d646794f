// The flat family's edit and what the family shares: the flat border (a one-pixel frame whose colour
// follows hover and focus, with a second line inside it) over the edit's sunken edge, and client
// colours that follow focus and the enabled state. The edit filters what is typed, pasted and
// assigned: digits only, English only, no spaces, upper case.
#pragma once

#include "vcl/StdCtrls.h"

// The outer frame's colour of a flat control: the inactive colour while disabled, at design time
// or with neither the focus nor the mouse; otherwise the mouse colour while hovered, else the
// active colour.
TColor zjFlatBorderColor(bool enabled, bool designing, bool focused, bool hovered, TColor mouseColor,
                         TColor activeColor, TColor inactiveColor);
// Frames the control's whole window in the outer colour and the line inside it in the inner colour,
// through the window's DC; nothing while the control is being loaded or read.
void zjDrawFlatBorder(TWinControl* control, TColor outerColor, TColor innerColor);
// The same on a window's DC, for a window of the size given.
void zjFrameFlatBorder(HDC dc, int width, int height, TColor outerColor, TColor innerColor);
// The state colours of a flat control, set before each painting: disabled the disabled colour on
// grey text, focused the focused colours, otherwise the enabled ones.
void zjApplyStateColours(TControl* control, bool focused, TColor colorFocused, TColor colorFocusedFnt,
                         TColor colorEnabled, TColor colorEnabledFnt, TColor colorDisabled);
// The flat frame of a grid with a shadow, through the window's DC: the parent's colour
// outside, the border colour inside, and the shadow's colour over the outer ring's right and bottom
// edges from `start` pixels past the top-right and bottom-left corners. Without a parent, or when
// the parent has the shadow's colour, the plain flat frame: the border colour outside, the control's
// colour inside. Nothing while the control is being loaded or read.
void zjDrawShadowedFlatBorder(TWinControl* control, bool shadow, TColor borderColor, TColor shadowColor, int start);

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
    TColor BorderMouseColor() const { return FBorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FBorderMouseColor = value; }
    TColor BorderActiveColor() const { return FBorderActiveColor; }
    void SetBorderActiveColor(TColor value);
    TColor BorderInactiveColor() const { return FBorderInactiveColor; }
    void SetBorderInactiveColor(TColor value);
    TColor ColorFocused() const { return FColorFocused; }
    void SetColorFocused(TColor value);
    TColor ColorFocusedFnt() const { return FColorFocusedFnt; }
    void SetColorFocusedFnt(TColor value);
    TColor ColorEnabled() const { return FColorEnabled; }
    void SetColorEnabled(TColor value) { FColorEnabled = value; }
    TColor ColorEnabledFnt() const { return FColorEnabledFnt; }
    void SetColorEnabledFnt(TColor value) { FColorEnabledFnt = value; }
    TColor ColorDisabled() const { return FColorDisabled; }
    void SetColorDisabled(TColor value) { FColorDisabled = value; }
    TColor ShadLineColor() const { return FShadLineColor; }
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
    void ApplyStateColours();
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
    TColor FBorderMouseColor = static_cast<TColor>(0xC08080);
    TColor FBorderActiveColor = static_cast<TColor>(0xC08080);
    TColor FBorderInactiveColor = static_cast<TColor>(0xA7A7A7);
    TColor FColorFocused = static_cast<TColor>(0xEAFFFF);
    TColor FColorFocusedFnt = clWindowText;
    TColor FColorEnabled = clWindow;
    TColor FColorEnabledFnt = clWindowText;
    TColor FColorDisabled = clBtnFace;
    TColor FShadLineColor = static_cast<TColor>(0xF4F4F4);
    bool FMouseOver = false;
};
