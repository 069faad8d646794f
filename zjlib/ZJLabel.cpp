#include "zjlib/ZJLabel.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXTypes.h"
#include "win/Gdi.h"

TZJLabel::TZJLabel(TComponent* owner) : TLabel(owner) {
    Canvas()->Font()->Assign(Font());
    FHint = new TQXCHintWindow(static_cast<HWND>(nullptr));
}

TZJLabel::~TZJLabel() {
    delete FHint;
    FHint = nullptr;
}

void TZJLabel::SetStyle(TZJLabelStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    Invalidate();
}

void TZJLabel::SetEllipsis(TZJEllipsis value) {
    if (FEllipsis == value) return;
    FEllipsis = value;
    Invalidate();
}

void TZJLabel::SetWordWrap(bool value) {
    if (FWordWrap == value) return;
    FWordWrap = value;
    Invalidate();
}

void TZJLabel::RemoveHint() {
    if (FHint && FHint->HandleAllocated()) FHint->ReleaseHandle();
}

void TZJLabel::Loaded() {
    TLabel::Loaded();
    Invalidate();
}

UINT zjLabelTextFlags(const TCustomLabel& label, bool wordWrap, TZJEllipsis ellipsis, bool drawing) {
    UINT flags = DT_EXPANDTABS | DT_EDITCONTROL;
    if (label.Alignment() == taRightJustify) flags |= DT_RIGHT;
    if (label.Alignment() == taCenter) flags |= DT_CENTER;
    if (!label.ShowAccelChar()) flags |= DT_NOPREFIX;
    if (wordWrap) {
        flags |= DT_WORDBREAK;
    } else {
        flags |= DT_SINGLELINE;
        if (label.Layout() == tlCenter) flags |= DT_VCENTER;
        if (label.Layout() == tlBottom) flags |= DT_BOTTOM;
    }
    if (drawing) {
        if (ellipsis == elsEnd) flags |= DT_END_ELLIPSIS;
        if (ellipsis == elsPath) flags |= DT_PATH_ELLIPSIS;
    }
    return flags;
}

void zjPaintLabel(TCustomLabel& label, TCanvas* canvas, const std::function<void()>& drawText) {
    if (!label.Transparent()) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(label.Color());
        canvas->FillRect(label.ClientRect());
    }
    const int oldMode = SetBkMode(canvas->Handle(), TRANSPARENT);
    drawText();
    SetBkMode(canvas->Handle(), oldMode);
}

UINT TZJLabel::LabelFlags(bool drawing) const { return zjLabelTextFlags(*this, FWordWrap, FEllipsis, drawing); }

void TZJLabel::Paint() {
    if (HasState(csLoading)) return;
    zjPaintLabel(*this, Canvas(), [this] { DoDrawLText(LabelFlags(true)); });
}

void TZJLabel::DoDrawLText(UINT flags) {
    TCanvas* canvas = Canvas();
    FTextRect = ClientRect();
    canvas->Font()->Assign(Font());
    if (Enabled()) {
        const TColor textColor = canvas->Font()->Color();
        canvas->Font()->SetColor(clBtnHighlight);
        const int shift = FStyle == lsLowered ? 1 : FStyle == lsRaised ? -1 : 0;
        OffsetRect(&FTextRect, shift, shift);
        DrawTextA(canvas->Handle(), Caption().c_str(), -1, &FTextRect, flags);
        OffsetRect(&FTextRect, -shift, -shift);
        canvas->Font()->SetColor(textColor);
    } else {
        canvas->Font()->SetColor(clGrayText);
    }
    DrawTextA(canvas->Handle(), Caption().c_str(), -1, &FTextRect, flags);
}

void TZJLabel::DoHint() {
    if (!Enabled() || !FCellHints || HasState(csDesigning)) return;
    // Measured with a scratch DC in the label's canvas font: the label has a DC only while painting.
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(Canvas()->Font());
    RECT r = ClientRect();
    DrawTextA(measure.Canvas()->Handle(), Caption().c_str(), -1, &r, LabelFlags(false) | DT_CALCRECT);
    if (r.right - r.left <= Width() && r.bottom - r.top <= Height()) {
        RemoveHint();
        return;
    }
    if (!FHint || FHint->HandleAllocated()) return;
    const TPoint origin = ClientOrigin();
    qxShowCellHint(FHint, qxHintColor, Canvas()->Font(), Width(), Point(origin.x - 3, origin.y - 3), OnPaintCellHint,
                   Caption());
}

void TZJLabel::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_FONTCHANGED:
        Canvas()->Font()->Assign(Font());
        TLabel::Dispatch(message);
        break;
    case CM_TEXTCHANGED:
        TLabel::Dispatch(message);
        RemoveHint();
        if (!HasState(csLoading) && OnTextChange) OnTextChange(this);
        break;
    case CM_MOUSEENTER:
        TLabel::Dispatch(message);
        if (Enabled() && OnMouseEnter) OnMouseEnter(this);
        break;
    case CM_MOUSELEAVE:
        TLabel::Dispatch(message);
        if (Enabled() && OnMouseLeave) OnMouseLeave(this);
        RemoveHint();
        break;
    default: TLabel::Dispatch(message); break;
    }
}

void TZJLabel::MouseMove(TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
    DoHint();
}

void TZJLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    RemoveHint();
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    TLabel::MouseDown(button, shift, x, y);
}
