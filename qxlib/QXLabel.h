// The QX labels: TQXLabel shows a caption of several lines in one DrawText call, with end or path
// ellipsis, alignment, layout, word wrap, transparency, sizing to the text and a cell hint with the
// whole caption when it does not fit; TQXClkLabel adds a link's look while the mouse is over it.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

#include <memory>

class TQXCHintWindow;

enum TQXEllipsis { qxeNone, qxeEnd, qxePath };

class TQXLabel : public TGraphicControl {
public:
    explicit TQXLabel(TComponent* owner);
    ~TQXLabel() override;

    // The caption's lines; hides TControl::Caption.
    TStrings* Caption() const { return FCaption.get(); }
    // Takes the list's text (a null list is ignored) and, with AutoSize, the text's size; raises no
    // OnTextChange. Hides TControl::SetCaption.
    void SetCaption(TStrings* value);
    // The caption as drawn, measured and hinted: CR LF line breaks, blanks and control characters
    // trimmed at both ends.
    String CaptionText() const;
    // The lines take the string as their text; raises OnTextChange unless loading or designing.
    // The size stays, also with AutoSize.
    void SetCaptionText(const String& value);
    void Clear() { SetCaptionText(String()); }
    void ClearWithTag();

    TQXEllipsis Ellipsis() const { return FEllipsis; }
    void SetEllipsis(TQXEllipsis value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // Where a single line stands; wrapped text always starts at the top.
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool CellHints() const { return FCellHints; }
    void SetCellHints(bool value) { FCellHints = value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // "&" marks an accelerator instead of being drawn.
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    // Switching it either way sizes the label to its text once.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    // The label takes the size of its measured text.
    void SetMinSize();
    // The client rectangle measured for the caption text with the drawing flags.
    TRect GetMinRect();
    // A label whose caption is its name follows a rename with its caption.
    void SetName(const String& value) override;

    // Hides a shown cell hint; the hint window is kept for the next one.
    void RemoveHint();
    TQXCHintWindow* HintWindow() const { return FHint; }

    // Own events, hiding TControl's fields of the same names: set them on the label, never via
    // TControl*.
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnTextChange;
    // Paints the cell hint instead of the hint window's own painting; the sender is the hint window.
    TNotifyEvent OnPaintCellHint;

protected:
    // The DrawText flags of alignment, accelerators, word wrap and layout.
    UINT DTFlags() const;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    // Enabled and visible: the mouse notices count.
    bool Lively() const { return Enabled() && Visible(); }

private:
    void DoHint();

    std::unique_ptr<TStringList> FCaption;
    TQXEllipsis FEllipsis = qxeNone;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FCellHints = false;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = false;
    bool FAutoSize = false;
    TQXCHintWindow* FHint = nullptr;
};

// A link-style label: while the mouse is over it, its font takes HoverColor (and an underline with
// HoverUnderline) and its cursor HoverCursor; leaving puts back what it had.
class TQXClkLabel : public TQXLabel {
public:
    explicit TQXClkLabel(TComponent* owner) : TQXLabel(owner) {}

    TColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TColor value) { FHoverColor = value; }
    bool HoverUnderline() const { return FHoverUnderline; }
    void SetHoverUnderline(bool value) { FHoverUnderline = value; }
    TCursor HoverCursor() const { return FHoverCursor; }
    void SetHoverCursor(TCursor value) { FHoverCursor = value; }

protected:
    void Dispatch(TMessage& message) override;

private:
    void TakeHoverLook();
    void PutBackLook();

    TColor FHoverColor = clNavy;
    bool FHoverUnderline = false;
    TCursor FHoverCursor = crHandPoint;
    // What the label had before the mouse came, while the hover look is on.
    bool FHovering = false;
    TColor FSavedColor = clWindowText;
    TFontStyles FSavedStyle;
    TCursor FSavedCursor = crDefault;
};
