// The flat family's check box: a square box framed and filled by state (disabled, inactive,
// focused, hovered) with a drawn tick three pixels thick, and a one-line caption beside it. Its
// height follows its font: the font's size in points plus 9 pixels.
#pragma once

#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

#include <functional>

// claLeft: the box at the left, the caption right of it; claRight the other way round.
enum TCheckBoxLayout { claLeft, claRight };

using TZJFKeyPressEvent = std::function<void(TObject* sender, char32_t& key)>;

class TZJFCheckBox : public TCustomControl {
public:
    explicit TZJFCheckBox(TComponent* owner);

    // Setting it raises no event; only a click does.
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    // Neither the background nor the caption's rectangle is filled: the parent shows through.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool TextVCenter() const { return FTextVCenter; }
    void SetTextVCenter(bool value);
    TCheckBoxLayout Layout() const { return FLayout; }
    void SetLayout(TCheckBoxLayout value);
    // Stored; the box shows Checked only.
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState value);

    // Box frame, tick and box fill while hovered, focused and otherwise; the mouse colours and the
    // disabled fill are stored without a repaint.
    TColor BorderMouseColor() const { return FBorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FBorderMouseColor = value; }
    TColor BorderActiveColor() const { return FBorderActiveColor; }
    void SetBorderActiveColor(TColor value);
    TColor BorderInactiveColor() const { return FBorderInactiveColor; }
    void SetBorderInactiveColor(TColor value);
    TColor MarkMouseColor() const { return FMarkMouseColor; }
    void SetMarkMouseColor(TColor value) { FMarkMouseColor = value; }
    TColor MarkActiveColor() const { return FMarkActiveColor; }
    void SetMarkActiveColor(TColor value);
    TColor MarkInactiveColor() const { return FMarkInactiveColor; }
    void SetMarkInactiveColor(TColor value);
    TColor MarkGrayedColor() const { return FMarkGrayedColor; }
    void SetMarkGrayedColor(TColor value);
    TColor FillMouseColor() const { return FFillMouseColor; }
    void SetFillMouseColor(TColor value) { FFillMouseColor = value; }
    TColor FillActiveColor() const { return FFillActiveColor; }
    void SetFillActiveColor(TColor value);
    TColor FillInactiveColor() const { return FFillInactiveColor; }
    void SetFillInactiveColor(TColor value);
    TColor FillDisableColor() const { return FFillDisableColor; }
    void SetFillDisableColor(TColor value) { FFillDisableColor = value; }
    TColor ColorFocusedFnt() const { return FColorFocusedFnt; }
    void SetColorFocusedFnt(TColor value);
    TColor ColorEnabledFnt() const { return FColorEnabledFnt; }
    void SetColorEnabledFnt(TColor value);
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value);

    bool MouseOver() const { return FMouseOver; }

    // Own events, raised after the check box's own handling; they hide TControl's and
    // TWinControl's fields of the same names: set them on the check box, never through a base
    // pointer.
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TZJFKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    // Nothing of the input reaches a disabled check box.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;
    // The second press of a double click inverts once more.
    void DblClick() override;
    void KeyPress(char32_t& key) override;

private:
    void BoxColours(TColor& fill, TColor& frame) const;
    TColor TickColour() const;
    void DrawTick(const TRect& box, TColor color);
    void DrawCaption(const TRect& frame);

    bool FChecked = false;
    bool FTransparent = false;
    bool FTextVCenter = false;
    TCheckBoxLayout FLayout = claLeft;
    TCheckBoxState FState = cbUnchecked;
    TColor FBorderMouseColor = static_cast<TColor>(0xAF5F5F);
    TColor FBorderActiveColor = static_cast<TColor>(0xC08080);
    TColor FBorderInactiveColor = static_cast<TColor>(0xA7A7A7);
    TColor FMarkMouseColor = static_cast<TColor>(0xC08080);
    TColor FMarkActiveColor = static_cast<TColor>(0xC08080);
    TColor FMarkInactiveColor = static_cast<TColor>(0xC08080);
    TColor FMarkGrayedColor = static_cast<TColor>(0x808080);
    TColor FFillMouseColor = static_cast<TColor>(0xAAD5FF);
    TColor FFillActiveColor = static_cast<TColor>(0xEAFFFF);
    TColor FFillInactiveColor = static_cast<TColor>(0xF3F3F3);
    TColor FFillDisableColor = clBtnFace;
    TColor FColorFocusedFnt = clWindowText;
    TColor FColorEnabledFnt = clWindowText;
    TColor FBackColor = clBtnFace;
    bool FMouseOver = false;
};
