// The flat family's list box: the framework's list box in the family's state colours inside a flat
// border with an optional shadow line, a gradient bar under the selected owner-drawn item, a hint
// with the whole text of an item the list is too narrow for, selection by the right button, one
// item a wheel notch, OnChange only when the selected item really changes, and searches by prefix
// and by substring.
#pragma once

#include "zjlib/ZJFEdit.h"

class TZJFHintWindow;

// Warning: OnMouseEnter, OnMouseLeave, OnMouseMove and OnMouseDown are the list's own fields, raised
// after its own handling; they hide TControl's fields of the same names.
class TZJFListBox : public TCustomListBox {
public:
    explicit TZJFListBox(TComponent* owner);
    ~TZJFListBox() override;

    // Show the whole text of an item under the mouse that does not fit.
    bool CellHints() const { return FCellHints; }
    void SetCellHints(bool value) { FCellHints = value; }
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool value) { FRightClickSelect = value; }
    bool RepaintOnResize() const { return FRepaintOnResize; }
    void SetRepaintOnResize(bool value) { FRepaintOnResize = value; }

    // The flat colour set without the inner line's colour (the inner line takes the client colour).
    // The active and inactive border colours redraw the border, the client colours repaint.
    TColor BorderMouseColor() const { return FColours.BorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FColours.BorderMouseColor = value; }
    TColor BorderActiveColor() const { return FColours.BorderActiveColor; }
    void SetBorderActiveColor(TColor value) { ChangeBorder(FColours.BorderActiveColor, value); }
    TColor BorderInactiveColor() const { return FColours.BorderInactiveColor; }
    void SetBorderInactiveColor(TColor value) { ChangeBorder(FColours.BorderInactiveColor, value); }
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
    // A shadow line along the bottom and right edges; the outermost line then in ShadowBackColor.
    bool Shadow() const { return FShadow; }
    void SetShadow(bool value) { ChangeBorder(FShadow, value); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value) { ChangeBorder(FShadowColor, value); }
    TColor ShadowBackColor() const { return FShadowBackColor; }
    void SetShadowBackColor(TColor value) { ChangeBorder(FShadowBackColor, value); }
    // The selection bar, left and right colour, while the list has the focus and otherwise.
    TColor BarActiveColor1() const { return FBarActiveColor1; }
    void SetBarActiveColor1(TColor value) { FBarActiveColor1 = value; }
    TColor BarActiveColor2() const { return FBarActiveColor2; }
    void SetBarActiveColor2(TColor value) { FBarActiveColor2 = value; }
    TColor BarInactiveColor1() const { return FBarInactiveColor1; }
    void SetBarInactiveColor1(TColor value) { FBarInactiveColor1 = value; }
    TColor BarInactiveColor2() const { return FBarInactiveColor2; }
    void SetBarInactiveColor2(TColor value) { FBarInactiveColor2 = value; }

    bool MouseOver() const { return FMouseOver; }
    TZJFHintWindow* HintWindow() const { return FHint; }

    // The first item (from the one after the selected one) that begins with (contains) the text,
    // trimmed, in any case; -1 when none does. The selection stays.
    int FindListItemSubtitle(const String& text) const;
    int FindListItemSubtitleNext(const String& text) const;
    int FindListItemSubstring(const String& text) const;
    int FindListItemSubstringNext(const String& text) const;
    // The selected item's text; empty when none is selected.
    String ItemText() const;
    // Sorts the items anew.
    void Sort();

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    // The selected item changed (told once per change, whatever told of it).
    TNotifyEvent OnChange;

protected:
    void Loaded() override;
    void Dispatch(TMessage& message) override;
    void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void Click() override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;

private:
    template <typename T>
    void ChangeBorder(T& field, const T& value) {
        if (ChangeField(field, value)) DrawBorder();
    }
    void DrawBorder();
    void RemoveHint();
    void ForgetHintItem();
    void HintItem(int x, int y);
    bool WheelStep(int step, bool handled);
    int Find(const String& text, int from, bool prefix) const;

    TZJFHintWindow* FHint = nullptr;
    bool FMouseOver = false;
    // The item whose hint was last decided; -1 for none.
    int FHintItem = -1;
    // The item OnChange last told of.
    int FReportedIndex = -1;
    bool FCellHints = false;
    bool FRightClickSelect = true;
    bool FRepaintOnResize = true;
    TZJFlatColours FColours;
    bool FShadow = false;
    TColor FShadowColor = 0xC0C0C0;
    TColor FShadowBackColor = clBtnFace;
    TColor FBarActiveColor1 = 0xB56A6A;
    TColor FBarActiveColor2 = 0xC99292;
    TColor FBarInactiveColor1 = 0x8C8C8C;
    TColor FBarInactiveColor2 = 0xB0B0B0;
};
