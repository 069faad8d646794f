// The flat family's combo boxes: the framework's combo box with the flat colour set, a flat frame
// and a drawn drop-down button over the system's face, a drop-down list framed in two flat lines,
// and gradient selection bars. TZJFComboBox is the library's combo box; the font combo box
// (zjlib/ZJFFontCombo.h) shares the frame, the button, the list and the hover.
#pragma once

#include "zjlib/ZJFEdit.h"

// What the flat combo boxes share.
class TZJFCustomComboBox : public TCustomComboBox {
public:
    explicit TZJFCustomComboBox(TComponent* owner);
    ~TZJFCustomComboBox() override;

    // Space opens and closes the list.
    bool SpaceUpDown() const { return FSpaceUpDown; }
    void SetSpaceUpDown(bool value) { FSpaceUpDown = value; }
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value) { ChangeProperty(FGradient, value); }

    // The flat colour set. Colours with a repainting setter repaint when changed; the others take
    // effect at the next painting.
    TColor BorderMouseColor() const { return FColours.BorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FColours.BorderMouseColor = value; }
    TColor BorderActiveColor() const { return FColours.BorderActiveColor; }
    void SetBorderActiveColor(TColor value) { ChangeProperty(FColours.BorderActiveColor, value); }
    TColor BorderInactiveColor() const { return FColours.BorderInactiveColor; }
    void SetBorderInactiveColor(TColor value) { ChangeProperty(FColours.BorderInactiveColor, value); }
    TColor ColorFocused() const { return FColours.ColorFocused; }
    void SetColorFocused(TColor value) { ChangeProperty(FColours.ColorFocused, value); }
    TColor ColorFocusedFnt() const { return FColours.ColorFocusedFnt; }
    void SetColorFocusedFnt(TColor value) { ChangeProperty(FColours.ColorFocusedFnt, value); }
    TColor ColorEnabled() const { return FColours.ColorEnabled; }
    void SetColorEnabled(TColor value) { FColours.ColorEnabled = value; }
    TColor ColorEnabledFnt() const { return FColours.ColorEnabledFnt; }
    void SetColorEnabledFnt(TColor value) { FColours.ColorEnabledFnt = value; }
    TColor ColorDisabled() const { return FColours.ColorDisabled; }
    void SetColorDisabled(TColor value) { ChangeProperty(FColours.ColorDisabled, value); }
    TColor ShadLineColor() const { return FColours.ShadLineColor; }
    void SetShadLineColor(TColor value) { ChangeProperty(FColours.ShadLineColor, value); }

    // The button colour set: the arrow (mark) and the button's face.
    TColor MarkMouseColor() const { return FMarkMouseColor; }
    void SetMarkMouseColor(TColor value) { FMarkMouseColor = value; }
    TColor MarkActiveColor() const { return FMarkActiveColor; }
    void SetMarkActiveColor(TColor value) { ChangeProperty(FMarkActiveColor, value); }
    TColor MarkInactiveColor() const { return FMarkInactiveColor; }
    void SetMarkInactiveColor(TColor value) { ChangeProperty(FMarkInactiveColor, value); }
    TColor MarkGrayedColor() const { return FMarkGrayedColor; }
    void SetMarkGrayedColor(TColor value) { ChangeProperty(FMarkGrayedColor, value); }
    TColor MarkDownColor() const { return FMarkDownColor; }
    void SetMarkDownColor(TColor value) { FMarkDownColor = value; }
    TColor BtnMouseColor() const { return FBtnMouseColor; }
    void SetBtnMouseColor(TColor value) { FBtnMouseColor = value; }
    TColor BtnActiveColor() const { return FBtnActiveColor; }
    void SetBtnActiveColor(TColor value) { ChangeProperty(FBtnActiveColor, value); }
    TColor BtnInactiveColor() const { return FBtnInactiveColor; }
    void SetBtnInactiveColor(TColor value) { ChangeProperty(FBtnInactiveColor, value); }
    TColor BtnDisableColor() const { return FBtnDisableColor; }
    void SetBtnDisableColor(TColor value) { ChangeProperty(FBtnDisableColor, value); }
    // The selection bar's gradient, left to right.
    TColor BarColor1() const { return FBarColor1; }
    void SetBarColor1(TColor value) { FBarColor1 = value; }
    TColor BarColor2() const { return FBarColor2; }
    void SetBarColor2(TColor value) { FBarColor2 = value; }

    bool MouseOver() const { return FMouseOver; }

    // Own events, raised after the control's own handling; they hide the fields of the same names
    // of the base classes: set them on the flat combo box, never through a base pointer.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TNotifyEvent OnDropDown;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    void Dispatch(TMessage& message) override;
    void ListWndProc(TMessage& message) override;
    void Click() override;
    void DropDown() override;
    void Change() override;
    // The frame and the drop-down button, drawn over the system's face on the control's canvas
    // (over the whole window); nothing while loading.
    void DrawFrameAndButton();
    // Whether the field of a list style is filled with the control's colour while no item is
    // chosen, the colour of the frame's bottom line while the list is open, and whether the list
    // keeps its top while the chosen item is within the first DropDownCount + 1 items.
    virtual bool FillsEmptyField() const { return true; }
    virtual TColor OpenEdgeColor() const { return FColours.ColorFocused; }
    virtual bool KeepsListTop() const { return true; }
    // The state colours' focus test: the control is its form's active control.
    bool ActiveInForm();
    bool ListStyle() const { return !Editable(); }

private:
    void ApplyStateColours();
    void DrawButton(TCanvas* canvas, TRect button, bool focused);
    void MouseCrossed(bool entered);
    void FontChanged();

    bool FSpaceUpDown = false;
    bool FGradient = false;
    TZJFlatColours FColours;
    TColor FMarkMouseColor = static_cast<TColor>(0x804000);
    TColor FMarkActiveColor = clBlack;
    TColor FMarkInactiveColor = static_cast<TColor>(0x804000);
    TColor FMarkGrayedColor = static_cast<TColor>(0x808080);
    TColor FMarkDownColor = clWhite;
    TColor FBtnMouseColor = static_cast<TColor>(0xCDCDCD);
    TColor FBtnActiveColor = static_cast<TColor>(0xCF9E9E);
    TColor FBtnInactiveColor = static_cast<TColor>(0xCDCDCD);
    TColor FBtnDisableColor = static_cast<TColor>(0xDADADA);
    TColor FBarColor1 = static_cast<TColor>(0xB56A6A);
    TColor FBarColor2 = static_cast<TColor>(0xC99292);
    bool FMouseOver = false;
    // The control's own canvas, over its whole window.
    TCanvas* FFrameCanvas;
};

class TZJFComboBox : public TZJFCustomComboBox {
public:
    explicit TZJFComboBox(TComponent* owner);

    // Delete does not clear the selection.
    bool IgnoreDelKey() const { return FIgnoreDelKey; }
    void SetIgnoreDelKey(bool value) { FIgnoreDelKey = value; }
    // The edit of an editable style takes no typing (also when set before the window exists).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Selected items on the system's highlight colour instead of the bar's gradient.
    bool OwnerDrawTextSolid() const { return FOwnerDrawTextSolid; }
    void SetOwnerDrawTextSolid(bool value) { FOwnerDrawTextSolid = value; }

    // Own events, as those of TZJFCustomComboBox.
    TMouseEvent OnMouseDown;
    TDrawItemEvent OnDrawItem;

protected:
    void Loaded() override;
    void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void CloseUp() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;

private:
    bool FIgnoreDelKey = false;
    bool FReadOnly = false;
    bool FOwnerDrawTextSolid = false;
};
