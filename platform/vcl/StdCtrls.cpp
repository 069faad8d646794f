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
    HDC dc = Canvas()->Handle();
    Canvas()->Font()->Assign(Font());
    if (!Enabled() && !(flags & DT_CALCRECT)) {
        Canvas()->Font()->SetColor(clGrayText);
        dc = Canvas()->Handle();
    }
    DrawTextA(dc, Caption().c_str(), -1, &rect, flags);
}

void TCustomLabel::Paint() {
    TRect r = ClientRect();
    if (!FTransparent) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(r);
    }
    const int oldMode = SetBkMode(Canvas()->Handle(), TRANSPARENT);
    UINT flags = TextFlags();
    if (!FWordWrap) {
        flags |= DT_SINGLELINE;
        if (FLayout == tlCenter) flags |= DT_VCENTER;
        if (FLayout == tlBottom) flags |= DT_BOTTOM;
    }
    DoDrawText(r, flags);
    SetBkMode(Canvas()->Handle(), oldMode);
}
