#include "qxlib/QXLabel.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXTypes.h"
#include "win/Gdi.h"

// ---------------------------------------------------------------------------------------------
// TQXLabel

TQXLabel::TQXLabel(TComponent* owner)
    : TGraphicControl(owner), FCaption(std::make_unique<TStringList>()),
      FHint(new TQXCHintWindow(static_cast<HWND>(nullptr))) {
    FControlStyle |= csOpaque;
    SetBounds(0, 0, 55, 13);
}

TQXLabel::~TQXLabel() {
    delete FHint;
    FHint = nullptr;
}

void TQXLabel::SetCaption(TStrings* value) {
    if (!FCaption) FCaption = std::make_unique<TStringList>();
    if (!value || value->Text() == FCaption->Text()) return;
    FCaption->SetText(value->Text());
    if (FAutoSize) SetMinSize();
    Invalidate();
}

String TQXLabel::CaptionText() const { return qxCaptionText(FCaption.get()); }

void TQXLabel::SetCaptionText(const String& value) {
    if (!FCaption) FCaption = std::make_unique<TStringList>();
    if (value == FCaption->Text()) return;
    FCaption->SetText(value);
    Invalidate();
    if (!HasState(csLoading) && !HasState(csDesigning) && OnTextChange) OnTextChange(this);
}

void TQXLabel::ClearWithTag() {
    Clear();
    SetTag(0);
}

void TQXLabel::SetEllipsis(TQXEllipsis value) { ChangeProperty(FEllipsis, value); }
void TQXLabel::SetAlignment(TAlignment value) { ChangeProperty(FAlignment, value); }
void TQXLabel::SetLayout(TTextLayout value) { ChangeProperty(FLayout, value); }
void TQXLabel::SetWordWrap(bool value) { ChangeProperty(FWordWrap, value); }
void TQXLabel::SetShowAccelChar(bool value) { ChangeProperty(FShowAccelChar, value); }

void TQXLabel::SetTransparent(bool value) {
    if (!ChangeField(FTransparent, value)) return;
    if (value) FControlStyle &= ~static_cast<unsigned>(csOpaque);
    else FControlStyle |= csOpaque;
    Invalidate();
}

void TQXLabel::SetAutoSize(bool value) {
    if (!ChangeField(FAutoSize, value)) return;
    SetMinSize();
    Invalidate();
}

UINT TQXLabel::DTFlags() const {
    UINT flags = DT_EXPANDTABS | DT_EDITCONTROL;
    if (FAlignment == taRightJustify) flags |= DT_RIGHT;
    else if (FAlignment == taCenter) flags |= DT_CENTER;
    if (!FShowAccelChar) flags |= DT_NOPREFIX;
    if (FWordWrap) return flags | DT_WORDBREAK;
    flags |= DT_SINGLELINE;
    if (FLayout == tlCenter) flags |= DT_VCENTER;
    else if (FLayout == tlBottom) flags |= DT_BOTTOM;
    return flags;
}

// The label has a DC only while it paints: the text is measured on a scratch one in its font.
TRect TQXLabel::GetMinRect() {
    TBitmap scratch;
    scratch.SetSize(1, 1);
    scratch.Canvas()->Font()->Assign(Font());
    RECT r = ClientRect();
    const String text = CaptionText();
    DrawTextA(scratch.Canvas()->Handle(), text.c_str(), -1, &r, DTFlags() | DT_CALCRECT);
    return r;
}

void TQXLabel::SetMinSize() {
    const TRect r = GetMinRect();
    SetBounds(Left(), Top(), r.Width(), r.Height());
}

void TQXLabel::SetName(const String& value) {
    const bool follow = CaptionText() == Name() && !HasState(csLoading) && !(Owner() && Owner()->HasState(csLoading));
    TGraphicControl::SetName(value);
    if (!follow) return;
    if (Parent()) SetCaptionText(value);
    else FCaption->SetText(value);
}

void TQXLabel::RemoveHint() {
    if (FHint && FHint->HandleAllocated()) FHint->ReleaseHandle();
}

void TQXLabel::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetStyle(bsSolid);
    if (!FTransparent) {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(ClientRect());
    }
    const String text = CaptionText();
    if (text.empty()) return;
    UINT flags = DTFlags();
    if (FEllipsis == qxeEnd) flags |= DT_END_ELLIPSIS;
    else if (FEllipsis == qxePath) flags |= DT_PATH_ELLIPSIS;
    HDC dc = canvas->Handle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT r = ClientRect();
    DrawTextA(dc, text.c_str(), -1, &r, flags);
    SetBkMode(dc, oldMode);
}

void TQXLabel::Dispatch(TMessage& message) {
    TGraphicControl::Dispatch(message);
    switch (message.Msg) {
    case CM_COLORCHANGED:
    case CM_FONTCHANGED: Invalidate(); break;
    case CM_MOUSEENTER:
        if (Lively() && OnMouseEnter) OnMouseEnter(this);
        break;
    case CM_MOUSELEAVE:
        if (Lively() && OnMouseLeave) OnMouseLeave(this);
        RemoveHint();
        break;
    default: break;
    }
}

void TQXLabel::MouseMove(TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
    DoHint();
}

void TQXLabel::DoHint() {
    if (!FCellHints || HasState(csDesigning)) return;
    const TRect measured = GetMinRect();
    if (measured.Width() <= Width() && measured.Height() <= Height()) {
        RemoveHint();
        return;
    }
    if (!FHint) FHint = new TQXCHintWindow(static_cast<HWND>(nullptr));
    if (FHint->HandleAllocated()) return;
    const TPoint origin = ClientOrigin();
    qxShowCellHint(FHint, qxHintColor, Canvas()->Font(), Width(), Point(origin.x - 3, origin.y - 3), OnPaintCellHint,
                   CaptionText());
}

// ---------------------------------------------------------------------------------------------
// TQXClkLabel

void TQXClkLabel::Dispatch(TMessage& message) {
    TQXLabel::Dispatch(message);
    if (message.Msg == CM_MOUSEENTER && Lively()) TakeHoverLook();
    // What an enter took is always given back, also when the label was disabled meanwhile.
    if (message.Msg == CM_MOUSELEAVE) PutBackLook();
}

void TQXClkLabel::TakeHoverLook() {
    if (FHovering) return;
    FHovering = true;
    FSavedColor = Font()->Color();
    FSavedStyle = Font()->Style();
    FSavedCursor = Cursor();
    Font()->SetColor(FHoverColor);
    if (FHoverUnderline) Font()->SetStyle(FSavedStyle + fsUnderline);
    SetCursor(FHoverCursor);
}

void TQXClkLabel::PutBackLook() {
    if (!FHovering) return;
    FHovering = false;
    Font()->SetColor(FSavedColor);
    Font()->SetStyle(FSavedStyle);
    SetCursor(FSavedCursor);
}
