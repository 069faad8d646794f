#include "vcl/StdCtrls.h"

#include "win/Gdi.h"

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    FControlStyle |= csOpaque | csReplicatable;
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment value) {
    if (FAlignment == value) return;
    FAlignment = value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value) {
    if (FLayout == value) return;
    FLayout = value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
    if (FWordWrap == value) return;
    FWordWrap = value;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
    if (FShowAccelChar == value) return;
    FShowAccelChar = value;
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
    if (FTransparent == value) return;
    FTransparent = value;
    if (value)
        FControlStyle &= ~static_cast<unsigned>(csOpaque);
    else
        FControlStyle |= csOpaque;
    Invalidate();
}

UINT TCustomLabel::TextFlags() const {
    UINT flags = DT_EXPANDTABS;
    if (FAlignment == taRightJustify) flags |= DT_RIGHT;
    if (FAlignment == taCenter) flags |= DT_CENTER;
    if (FWordWrap) flags |= DT_WORDBREAK;
    if (!FShowAccelChar) flags |= DT_NOPREFIX;
    return flags;
}

void TCustomLabel::DoDrawText(TRect& rect, UINT flags) {
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    const char* text = Caption().c_str();
    if (Enabled() || (flags & DT_CALCRECT)) {
        DrawTextA(canvas->Handle(), text, -1, &rect, flags);
        return;
    }
    // Disabled: a highlight copy one pixel down-right under the text in the shadow colour.
    OffsetRect(&rect, 1, 1);
    canvas->Font()->SetColor(clBtnHighlight);
    DrawTextA(canvas->Handle(), text, -1, &rect, flags);
    OffsetRect(&rect, -1, -1);
    canvas->Font()->SetColor(clBtnShadow);
    DrawTextA(canvas->Handle(), text, -1, &rect, flags);
}

void TCustomLabel::Paint() {
    TRect r = ClientRect();
    if (!FTransparent) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(r);
    }
    const int oldMode = SetBkMode(Canvas()->Handle(), TRANSPARENT);
    const UINT flags = TextFlags();
    if (FLayout != tlTop) {
        // The text's own height decides where a centred or bottom text starts.
        TRect measured = r;
        DoDrawText(measured, flags | DT_CALCRECT);
        const int height = measured.bottom - measured.top;
        r.top = FLayout == tlBottom ? r.bottom - height : r.top + (r.bottom - r.top - height) / 2;
    }
    DoDrawText(r, flags);
    SetBkMode(Canvas()->Handle(), oldMode);
}
