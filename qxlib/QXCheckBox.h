// The QX check box: a square box with three colour sets (inactive, hovered, focused), a check mark,
// an optional lightness gradient in the box and a caption of one or more lines beside it, over the
// background its parent paints into it. TQXCheckControl holds what it shares with the radio button
// (qxlib/QXRadioButton.h); the two differ in their box, mark and click.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Controls.h"

#include <array>
#include <functional>
#include <memory>

enum TQXCheckBoxLayout { qxclLeft, qxclRight };
enum TQXCheckBoxSize { qxczSmall, qxczMiddle, qxczLarge };
enum TQXVAlignment { qxvaTop, qxvaBottom, qxvaCenter };

using TQXKeyPressEvent = std::function<void(TObject* sender, char32_t& key)>;

class TQXCheckControl : public TCustomControl {
public:
    explicit TQXCheckControl(TComponent* owner);

    bool Checked() const { return FChecked; }
    virtual void SetChecked(bool value);
    // The caption's lines; hides TControl::Caption.
    TStrings* Caption() const { return FCaption.get(); }
    // Takes a copy of the lines (a null list is ignored); hides TControl::SetCaption.
    void SetCaption(TStrings* value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // A transparent control is not filled with BackColor: the parent's painting shows.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value);
    TQXCheckBoxLayout Layout() const { return FLayout; }
    void SetLayout(TQXCheckBoxLayout value);
    // A larger box enlarges the control to hold it.
    TQXCheckBoxSize BoxSize() const { return FBoxSize; }
    void SetBoxSize(TQXCheckBoxSize value);
    TQXVAlignment VAlignment() const { return FVAlignment; }
    void SetVAlignment(TQXVAlignment value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value);

    // Box border, mark (or dot) and box fill while hovered, focused and otherwise; the mouse colours
    // are stored without a repaint.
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
    TColor FillMouseColor() const { return FFillMouseColor; }
    void SetFillMouseColor(TColor value) { FFillMouseColor = value; }
    TColor FillActiveColor() const { return FFillActiveColor; }
    void SetFillActiveColor(TColor value);
    TColor FillInactiveColor() const { return FFillInactiveColor; }
    void SetFillInactiveColor(TColor value);

    // The caption as drawn: the lines trimmed, with CR LF line breaks.
    const String& CaptionText() const { return FCaptionText; }
    void RefreshFcap();
    // The larger of the box and the height the caption needs in the last layout.
    int BestHeight();
    // Where the last painting put the box and the caption.
    TRect BoxRect() const { return FBoxRect; }
    TRect TextRect() const { return FTextRect; }

    // Own events, hiding TControl's fields of the same names: set them on the control, never via
    // TControl* or TWinControl*.
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TQXKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;

protected:
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    // Nothing of the input reaches a disabled control.
    void Click() override;
    void DblClick() override;
    void KeyPress(char32_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

    // What a click changes (the check box toggles, the radio button checks).
    virtual void Toggle() = 0;
    // The box in the brush and pen, its gradient, and the mark in the mark colour.
    virtual void DrawBox(const TRect& box) = 0;
    virtual void DrawGradient(const TRect& inside, TColor color) = 0;
    virtual void DrawMark(const TRect& box, TColor color) = 0;
    virtual void BoxSizeChanged() {}

    int BoxPixels() const { return FBoxPixels; }
    bool FChecked = false;

private:
    void PaintParentBackground();
    void LayoutCaption(TCanvas* canvas);

    bool FHovered = false;
    std::unique_ptr<TStringList> FCaption;
    TRect FTextRect{};
    TRect FBoxRect{};
    TRect FWholeRect{};
    UINT FTextFormat = DT_SINGLELINE;
    int FTop = 0;
    int FBoxPixels = 13;
    int FSpacing = 5;
    String FCaptionText;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FGradient = false;
    TQXCheckBoxLayout FLayout = qxclLeft;
    TQXCheckBoxSize FBoxSize = qxczSmall;
    TQXVAlignment FVAlignment = qxvaTop;
    TColor FBackColor = clBtnFace;
    TColor FBorderMouseColor = static_cast<TColor>(0xAF5F5F);
    TColor FBorderActiveColor = static_cast<TColor>(0xAF5F5F);
    TColor FBorderInactiveColor = static_cast<TColor>(0xA7A7A7);
    TColor FMarkMouseColor = static_cast<TColor>(0xC08080);
    TColor FMarkActiveColor = static_cast<TColor>(0xC08080);
    TColor FMarkInactiveColor = static_cast<TColor>(0xC08080);
    TColor FFillMouseColor = static_cast<TColor>(0xAAD5FF);
    TColor FFillActiveColor = static_cast<TColor>(0xC6E2FF);
    TColor FFillInactiveColor = static_cast<TColor>(0xF3F3F3);
};

class TQXCheckBox : public TQXCheckControl {
public:
    explicit TQXCheckBox(TComponent* owner) : TQXCheckControl(owner) {}

    // The mark's seven points (the first repeated last) from the box's top-left corner, by box size.
    static const std::array<std::array<TPoint, 7>, 3> MarkPoints;

protected:
    void Toggle() override { SetChecked(!Checked()); }
    void DrawBox(const TRect& box) override;
    void DrawGradient(const TRect& inside, TColor color) override;
    void DrawMark(const TRect& box, TColor color) override;
};
