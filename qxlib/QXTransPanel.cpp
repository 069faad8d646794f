#include "qxlib/QXTransPanel.h"

TQXTransPanel::TQXTransPanel(TComponent* owner) : TCustomPanel(owner) {
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetHeight(24);
}

void TQXTransPanel::Paint() {
    if (TWinControl* parent = Parent()) {
        HDC dc = Canvas()->Handle();
        const int saved = SaveDC(dc);
        OffsetViewportOrgEx(dc, -Left(), -Top(), nullptr);
        parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, saved);
    }
    if (HasState(csDesigning)) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(clSilver);
        Canvas()->FrameRect(ClientRect());
    }
}

void TQXTransPanel::DoContextPopup(const TPoint& mousePos, bool& handled) {
    TCustomPanel::DoContextPopup(mousePos, handled);
    if (!FParentPopupMenu && !PopupMenu()) handled = true;
}
