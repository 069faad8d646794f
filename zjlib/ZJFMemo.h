// The flat family's memo: the framework's memo with the family's state colours, flat border and
// hover tracking, and queries of the caret's place and the content.
#pragma once

#include "vcl/StdCtrls.h"

class TZJFMemo : public TCustomMemo {
public:
    explicit TZJFMemo(TComponent* owner) : TCustomMemo(owner) {}

    // The flat colour set without the inner line's colour: the inner line takes the client colour.
    // The border colours redraw the border at once, the client colours repaint; the mouse colour
    // takes effect at the next drawing of the border.
    TColor BorderMouseColor() const { return FBorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FBorderMouseColor = value; }
    TColor BorderActiveColor() const { return FBorderActiveColor; }
    void SetBorderActiveColor(TColor value);
    TColor BorderInactiveColor() const { return FBorderInactiveColor; }
    void SetBorderInactiveColor(TColor value);
    TColor ColorFocused() const { return FColorFocused; }
    void SetColorFocused(TColor value) { ChangeProperty(FColorFocused, value); }
    TColor ColorFocusedFnt() const { return FColorFocusedFnt; }
    void SetColorFocusedFnt(TColor value) { ChangeProperty(FColorFocusedFnt, value); }
    TColor ColorEnabled() const { return FColorEnabled; }
    void SetColorEnabled(TColor value) { ChangeProperty(FColorEnabled, value); }
    TColor ColorEnabledFnt() const { return FColorEnabledFnt; }
    void SetColorEnabledFnt(TColor value) { ChangeProperty(FColorEnabledFnt, value); }
    TColor ColorDisabled() const { return FColorDisabled; }
    void SetColorDisabled(TColor value) { ChangeProperty(FColorDisabled, value); }

    bool MouseOver() const { return FMouseOver; }

    // The caret's line and column, from 0.
    int GetLine() { return CaretPos().y; }
    int GetColumn() { return CaretPos().x; }
    bool GetEmpty() const { return Text().empty(); }
    // The whole text is selected (an empty memo counts as selected).
    bool GetHighlight();
    bool GetTopLine() { return GetLine() == 0; }
    bool GetBottomLine() { return GetLine() == Lines()->Count() - 1; }

    // Own events, raised after the memo's own handling; they hide TControl's and TWinControl's
    // fields of the same names: set them on the memo, never through a base pointer.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void Loaded() override;
    void Dispatch(TMessage& message) override;
    void KeyPress(char32_t& key) override;

private:
    void DrawFlatBorder();

    TColor FBorderMouseColor = static_cast<TColor>(0xC08080);
    TColor FBorderActiveColor = static_cast<TColor>(0xC08080);
    TColor FBorderInactiveColor = static_cast<TColor>(0xA7A7A7);
    TColor FColorFocused = static_cast<TColor>(0xEAFFFF);
    TColor FColorFocusedFnt = clWindowText;
    TColor FColorEnabled = clWindow;
    TColor FColorEnabledFnt = clWindowText;
    TColor FColorDisabled = clBtnFace;
    bool FMouseOver = false;
};
