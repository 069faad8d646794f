// The flat family's spin edit: a single-line edit for a whole number with an embedded pair of up
// and down buttons that repeat their click while held. State colours, flat border and hover
// tracking are the flat edit's (zjlib/ZJFEdit.h).
#pragma once

#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "zjlib/ZJFEdit.h"

class TZJFSpinButton;

// A speed button whose click repeats while the left button holds it down: 400 ms after the press,
// then every 100 ms while the pointer stays on it. The owning spin button grants the repetition
// and supplies the colours; its painting replaces the speed button's.
class TZJFTimerSpeedButton : public TSpeedButton {
public:
    explicit TZJFTimerSpeedButton(TComponent* owner);

    bool FocusMark() const { return FFocusMark; }
    void SetFocusMark(bool value) { FFocusMark = value; }
    bool RepeatAllowed() const { return FRepeatAllowed; }
    void SetRepeatAllowed(bool value) { FRepeatAllowed = value; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void TimerExpired();
    TZJFSpinButton* SpinButton() const;
    bool IsUpButton() const { return Tag() == 0; }
    void ChooseColours(TColor& frame, TColor& face, TColor& mark) const;
    void DrawArrow(TColor mark);

    bool FFocusMark = false;
    bool FRepeatAllowed = false;
    // Made on first use, owned by the button.
    TTimer* FRepeatTimer = nullptr;
};

// The pair of up and down buttons. A click of either raises OnUpClick or OnDownClick; a press
// gives the focus to FocusControl. Space clicks the focused button, Up and Down click theirs.
class TZJFSpinButton : public TWinControl {
public:
    explicit TZJFSpinButton(TComponent* owner);

    TZJFTimerSpeedButton* UpButton() const { return FUpButton; }
    TZJFTimerSpeedButton* DownButton() const { return FDownButton; }
    TZJFTimerSpeedButton* FocusedButton() const { return FFocusedButton; }
    void SetFocusedButton(TZJFTimerSpeedButton* button);

    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);

    // Every colour setter but those of the mouse and the pressed mark repaints both buttons.
    TColor BorderMouseColor() const { return FBorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FBorderMouseColor = value; }
    TColor BorderActiveColor() const { return FBorderActiveColor; }
    void SetBorderActiveColor(TColor value) { ChangeColour(FBorderActiveColor, value); }
    TColor BorderInactiveColor() const { return FBorderInactiveColor; }
    void SetBorderInactiveColor(TColor value) { ChangeColour(FBorderInactiveColor, value); }
    TColor MarkMouseColor() const { return FMarkMouseColor; }
    void SetMarkMouseColor(TColor value) { FMarkMouseColor = value; }
    TColor MarkActiveColor() const { return FMarkActiveColor; }
    void SetMarkActiveColor(TColor value) { ChangeColour(FMarkActiveColor, value); }
    TColor MarkInactiveColor() const { return FMarkInactiveColor; }
    void SetMarkInactiveColor(TColor value) { ChangeColour(FMarkInactiveColor, value); }
    TColor MarkDownColor() const { return FMarkDownColor; }
    void SetMarkDownColor(TColor value) { FMarkDownColor = value; }
    TColor BtnMouseColor() const { return FBtnMouseColor; }
    void SetBtnMouseColor(TColor value) { FBtnMouseColor = value; }
    TColor BtnActiveColor() const { return FBtnActiveColor; }
    void SetBtnActiveColor(TColor value) { ChangeColour(FBtnActiveColor, value); }
    TColor BtnInactiveColor() const { return FBtnInactiveColor; }
    void SetBtnInactiveColor(TColor value) { ChangeColour(FBtnInactiveColor, value); }
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value);

    // Set by the owning edit: it has the focus, the mouse is over it.
    bool IsFocused() const { return FFocused; }
    void SetIsFocused(bool value) { FFocused = value; }
    bool MouseOver() const { return FMouseOver; }
    void SetMouseOver(bool value) { FMouseOver = value; }

    void SetBounds(int left, int top, int width, int height) override;
    void RepaintButtons();

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void Loaded() override;
    void Dispatch(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TZJFTimerSpeedButton* CreateButton(int tag);
    void ChangeColour(TColor& field, TColor value);
    // Up on top, down below, a one-pixel gap between them when the height is odd.
    void AdjustButtons();
    void ButtonPressed(TObject* sender, TMouseButton button);
    void ButtonClicked(TObject* sender);
    bool CanTakeFocus(TWinControl* control) const;

    TZJFTimerSpeedButton* FUpButton = nullptr;
    TZJFTimerSpeedButton* FDownButton = nullptr;
    TZJFTimerSpeedButton* FFocusedButton = nullptr;
    TWinControl* FFocusControl = nullptr;
    TColor FBorderMouseColor = static_cast<TColor>(0xC08080);
    TColor FBorderActiveColor = static_cast<TColor>(0xC08080);
    TColor FBorderInactiveColor = static_cast<TColor>(0xA7A7A7);
    TColor FMarkMouseColor = static_cast<TColor>(0x804000);
    TColor FMarkActiveColor = static_cast<TColor>(0x000000);
    TColor FMarkInactiveColor = static_cast<TColor>(0x804000);
    TColor FMarkDownColor = static_cast<TColor>(0xFFFFFF);
    TColor FBtnMouseColor = static_cast<TColor>(0xCDCDCD);
    TColor FBtnActiveColor = static_cast<TColor>(0xCF9E9E);
    TColor FBtnInactiveColor = static_cast<TColor>(0xCDCDCD);
    bool FGradient = false;
    bool FFocused = false;
    bool FMouseOver = false;
};

class TZJFSpinEdit : public TCustomEdit {
public:
    explicit TZJFSpinEdit(TComponent* owner);

    // Equal limits mean none.
    int MinValue() const { return FMinValue; }
    void SetMinValue(int value) { FMinValue = value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value) { FMaxValue = value; }
    int Increment() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = value; }
    // The text as a number, MinValue when it is none; digits too many for an integer read as the
    // value kept within the limits nearest to them. Setting shows the value kept within the limits.
    int Value();
    void SetValue(int value);
    // The value kept within the limits (any value without limits).
    int CheckValue(int value) const;
    // Cut and paste are allowed.
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool value) { FEditorEnabled = value; }
    // The arrow keys, or the keypad's plus and minus keys, step the value.
    bool UseArrowKeys() const { return FUseArrowKeys; }
    void SetUseArrowKeys(bool value) { FUseArrowKeys = value; }
    bool UseNumKeys() const { return FUseNumKeys; }
    void SetUseNumKeys(bool value) { FUseNumKeys = value; }
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value);

    TZJFSpinButton* Button() const { return FButton; }
    // The lowest height the edit accepts for its font.
    int GetMinHeight();

    // The flat colour set: focused, disabled and inner-line colours repaint, the enabled colours
    // take effect at the next painting; border and button colours also go to the buttons.
    TColor BorderMouseColor() const { return FColours.BorderMouseColor; }
    void SetBorderMouseColor(TColor value);
    TColor BorderActiveColor() const { return FColours.BorderActiveColor; }
    void SetBorderActiveColor(TColor value);
    TColor BorderInactiveColor() const { return FColours.BorderInactiveColor; }
    void SetBorderInactiveColor(TColor value);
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
    TColor MarkMouseColor() const { return FButton->MarkMouseColor(); }
    void SetMarkMouseColor(TColor value);
    TColor MarkActiveColor() const { return FButton->MarkActiveColor(); }
    void SetMarkActiveColor(TColor value);
    TColor MarkInactiveColor() const { return FButton->MarkInactiveColor(); }
    void SetMarkInactiveColor(TColor value);
    TColor MarkDownColor() const { return FButton->MarkDownColor(); }
    void SetMarkDownColor(TColor value);
    TColor BtnMouseColor() const { return FButton->BtnMouseColor(); }
    void SetBtnMouseColor(TColor value);
    TColor BtnActiveColor() const { return FButton->BtnActiveColor(); }
    void SetBtnActiveColor(TColor value);
    TColor BtnInactiveColor() const { return FButton->BtnInactiveColor(); }
    void SetBtnInactiveColor(TColor value);

    bool MouseOver() const { return FMouseOver; }

    // Own events, raised after the edit's own handling; they hide the fields of the same names of
    // TControl, TWinControl and TCustomEdit: set them on the spin edit, never through a base pointer.
    TNotifyEvent OnChange;
    TNotifyEvent OnExit;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // Whether a typed character could enter the text: a digit; a sign not yet in the text, typed at
    // the start or over a selection (the minus only while negative values are allowed); Backspace
    // while there is text. The key filter does not ask it.
    virtual bool IsValidChar(char32_t key);
    // Whether the virtual key is down now.
    virtual bool IsKey(int vk);
    // One step up or down: only while enabled; read-only sounds the default beep instead.
    virtual void UpClick(TObject* sender);
    virtual void DownClick(TObject* sender);

protected:
    void Dispatch(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void Change() override;
    // The spin edit chooses the selection itself when it takes the focus.
    void DoEnter() override;
    void WidgetCreated() override;

private:
    // Digits alone, after an optional minus.
    static bool IsDigitRun(const String& text);
    void Step(int direction);
    bool NumKeyDown();
    void FocusTaken();
    void FocusLost();
    void Exited();
    void MouseCrossed(bool entered);
    void PlaceButton();
    void SetEditRect();
    void DrawFlatBorder();
    void RepaintAll();
    // Stores a colour of the border or button sets in the edit and its button, then repaints.
    void ChangeShared(TColor& field, TColor value, void (TZJFSpinButton::*setter)(TColor));
    void ChangeButtonColour(TColor value, TColor (TZJFSpinButton::*getter)() const,
                            void (TZJFSpinButton::*setter)(TColor));

    TZJFSpinButton* FButton = nullptr;
    int FMinValue = 0;
    int FMaxValue = 0;
    int FIncrement = 1;
    bool FEditorEnabled = true;
    bool FUseArrowKeys = false;
    bool FUseNumKeys = false;
    bool FGradient = false;
    // The selection kept while the edit has not the focus; start -1: none kept, length -1: the
    // whole text.
    int FSavedSelStart = -1;
    int FSavedSelLength = -1;
    bool FMouseOver = false;
    TZJFlatColours FColours;
};
