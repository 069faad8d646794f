// The flat family's memo: the framework's memo with the family's state colours, flat border and
// hover tracking, and queries of the caret's place and the content.
#pragma once

#include "zjlib/ZJFEdit.h"

class TZJFMemo : public TCustomMemo {
public:
    explicit TZJFMemo(TComponent* owner) : TCustomMemo(owner) {}

    // The flat colour set without the inner line's colour: the inner line takes the client colour.
    // The border colours redraw the border at once, the client colours repaint; the mouse colour
    // takes effect at the next drawing of the border.
    TColor BorderMouseColor() const { return FColours.BorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FColours.BorderMouseColor = value; }
    TColor BorderActiveColor() const { return FColours.BorderActiveColor; }
    void SetBorderActiveColor(TColor value);
    TColor BorderInactiveColor() const { return FColours.BorderInactiveColor; }
    void SetBorderInactiveColor(TColor value);
    TColor ColorFocused() const { return FColours.ColorFocused; }
    void SetColorFocused(TColor value) { ChangeProperty(FColours.ColorFocused, value); }
    TColor ColorFocusedFnt() const { return FColours.ColorFocusedFnt; }
    void SetColorFocusedFnt(TColor value) { ChangeProperty(FColours.ColorFocusedFnt, value); }
    TColor ColorEnabled() const { return FColours.ColorEnabled; }
    void SetColorEnabled(TColor value) { ChangeProperty(FColours.ColorEnabled, value); }
    TColor ColorEnabledFnt() const { return FColours.ColorEnabledFnt; }
    void SetColorEnabledFnt(TColor value) { ChangeProperty(FColours.ColorEnabledFnt, value); }
    TColor ColorDisabled() const { return FColours.ColorDisabled; }
    void SetColorDisabled(TColor value) { ChangeProperty(FColours.ColorDisabled, value); }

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

    TZJFlatColours FColours;
    bool FMouseOver = false;
};
