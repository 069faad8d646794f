// The ZJ label: the caption with a one-pixel highlight copy that makes it look raised or lowered,
// end or path ellipsis, and a cell hint with the whole caption when it does not fit.
#pragma once

#include <functional>

#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

class TQXCHintWindow;

// Highlight copy: none (under the text), one pixel up-left, one pixel down-right.
enum TZJLabelStyle { lsNormal, lsRaised, lsLowered };
enum TZJEllipsis { elsNone, elsEnd, elsPath };

// The DrawText flags both labels of the library draw and measure with; the ellipsis only when
// drawing.
UINT zjLabelTextFlags(const TCustomLabel& label, bool wordWrap, TZJEllipsis ellipsis, bool drawing);
// Fills the label's background unless it is transparent, then runs drawText with a transparent
// text background.
void zjPaintLabel(TCustomLabel& label, TCanvas* canvas, const std::function<void()>& drawText);

class TZJLabel : public TLabel {
public:
    explicit TZJLabel(TComponent* owner);
    ~TZJLabel() override;

    TZJLabelStyle Style() const { return FStyle; }
    void SetStyle(TZJLabelStyle value);
    TZJEllipsis Ellipsis() const { return FEllipsis; }
    void SetEllipsis(TZJEllipsis value);
    bool CellHints() const { return FCellHints; }
    void SetCellHints(bool value) { FCellHints = value; }
    // The label's own word-wrap switch; the framework label's is not used.
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);

    // Hides a shown cell hint; the hint window is kept for the next one.
    void RemoveHint();
    TQXCHintWindow* HintWindow() const { return FHint; }

    TNotifyEvent OnTextChange;
    // Paints the cell hint instead of the hint window's own painting; the sender is the hint window.
    TNotifyEvent OnPaintCellHint;
    // Own events, hiding TControl's fields of the same names: set them on the label, never via TControl*.
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;

protected:
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // Draws the caption with its highlight copy in the client rectangle.
    virtual void DoDrawLText(UINT flags);
    // DT_ flags of alignment, accelerator switch, word wrap and layout; ellipsis only for drawing.
    UINT LabelFlags(bool drawing) const;

private:
    void DoHint();

    TZJLabelStyle FStyle = lsRaised;
    TZJEllipsis FEllipsis = elsNone;
    bool FCellHints = false;
    bool FWordWrap = false;
    TRect FTextRect{};
    TQXCHintWindow* FHint = nullptr;
};
