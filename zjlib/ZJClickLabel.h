// The ZJ click label: a link-style label that changes colour, underline, style and the screen
// cursor while the mouse is over it, shows a pressed look while a button is held, and a cell hint
// with the whole caption when it does not fit.
#pragma once

#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"
#include "zjlib/ZJLabel.h"

class TQXCHintWindow;

class TZJClickLabel : public TLabel {
public:
    explicit TZJClickLabel(TComponent* owner);
    ~TZJClickLabel() override;

    bool CellHints() const { return FCellHints; }
    void SetCellHints(bool value) { FCellHints = value; }
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor value) { FHintColor = value; }
    TColor ColorOver() const { return FColorOver; }
    void SetColorOver(TColor value) { FColorOver = value; }
    TColor ColorDown() const { return FColorDown; }
    void SetColorDown(TColor value) { FColorDown = value; }
    bool UnderlineOver() const { return FUnderlineOver; }
    void SetUnderlineOver(bool value) { FUnderlineOver = value; }
    bool RaisedOver() const { return FRaisedOver; }
    void SetRaisedOver(bool value) { FRaisedOver = value; }
    bool LoweredPressed() const { return FLoweredPressed; }
    void SetLoweredPressed(bool value) { FLoweredPressed = value; }
    TCursor CursorOver() const { return FCursorOver; }
    void SetCursorOver(TCursor value) { FCursorOver = value; }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);
    TZJEllipsis Ellipsis() const { return FEllipsis; }
    // Stores and repaints, also when the value is unchanged.
    void SetEllipsis(TZJEllipsis value);
    TZJLabelStyle Style() const { return FStyle; }
    void SetStyle(TZJLabelStyle value);

    // Hides a shown cell hint; the hint window is kept for the next one.
    void RemoveHint();
    TQXCHintWindow* HintWindow() const { return FHint; }

    // Own events, hiding TControl's fields of the same names: set them on the label, never via TControl*.
    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

protected:
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void Click() override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // Draws the caption with its highlight copy or, when measuring, sets the text rectangle to the
    // caption's measured rectangle.
    virtual void DoDrawLText(bool measure);
    UINT LabelFlags(bool drawing) const;

private:
    void DoHint();
    void MouseEntered();
    void MouseLeft();

    bool FCellHints = false;
    TColor FHintColor = clInfoBk;
    TColor FColorOver;
    TColor FColorDown;
    bool FUnderlineOver = false;
    bool FRaisedOver = false;
    bool FLoweredPressed = false;
    TCursor FCursorOver = crDefault;
    TColor FShadowColor = clBtnHighlight;
    TZJEllipsis FEllipsis = elsNone;
    TZJLabelStyle FStyle = lsNormal;

    bool FEntered = false;
    TColor FEnterColor = clBlack;
    TZJLabelStyle FEnterStyle = lsNormal;
    TZJLabelStyle FDownStyle = lsNormal;
    bool FWasUnderlined = false;
    TRect FTextRect{};
    TQXCHintWindow* FHint = nullptr;
};
