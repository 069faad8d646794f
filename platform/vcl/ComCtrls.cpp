#include "vcl/ComCtrls.h"

#include "win/Gdi.h"

#include <algorithm>

void TStatusPanel::SetText(const String& value) {
    if (value == FText) return;
    FText = value;
    Changed(false);
}

void TStatusPanel::SetWidth(int value) {
    if (value == FWidth) return;
    FWidth = value;
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment value) {
    if (value == FAlignment) return;
    FAlignment = value;
    Changed(false);
}

TStatusPanels::TStatusPanels(TStatusBar* bar)
    : TCollection([](TCollection* owner) -> TCollectionItem* { return new TStatusPanel(owner); }), FBar(bar) {}

void TStatusPanels::Update(TCollectionItem*) {
    if (!FBar->HasState(csDestroying)) FBar->Invalidate();
}

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner), FPanels(std::make_unique<TStatusPanels>(this)) {
    FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque;
    SetColor(clBtnFace);
    SetParentColor(false);
    SetBounds(0, 0, 150, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() {
    Destroying();
    FPanels.reset();
}

void TStatusBar::SetSimplePanel(bool value) { ChangeProperty(FSimplePanel, value); }

void TStatusBar::SetSimpleText(const String& value) { ChangeProperty(FSimpleText, value); }

TRect TStatusBar::PanelRect(int index) const {
    int left = 0;
    for (int i = 0; i < index; ++i) left += FPanels->Items(i)->Width();
    const bool last = index == FPanels->Count() - 1;
    const int right = last ? ClientWidth() : left + FPanels->Items(index)->Width();
    return TRect(left, 2, std::max(left, right - 2), ClientHeight());
}

void TStatusBar::DrawPanel(const TRect& box, const String& text, TAlignment alignment) {
    TCanvas* canvas = Canvas();
    RECT edge = box;
    DrawEdge(canvas->Handle(), &edge, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    InflateRect(&edge, -1, 0);
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (alignment == taRightJustify) flags |= DT_RIGHT;
    else if (alignment == taCenter) flags |= DT_CENTER;
    canvas->Brush()->SetStyle(bsClear);
    DrawTextA(canvas->Handle(), text.c_str(), -1, &edge, flags);
    canvas->Brush()->SetStyle(bsSolid);
}

void TStatusBar::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    if (FSimplePanel) {
        DrawPanel(TRect(0, 2, ClientWidth(), ClientHeight()), FSimpleText, taLeftJustify);
        return;
    }
    for (int i = 0; i < FPanels->Count(); ++i) {
        const TStatusPanel* panel = FPanels->Items(i);
        DrawPanel(PanelRect(i), panel->Text(), panel->Alignment());
    }
}
