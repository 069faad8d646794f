#include "qxlib/QXSeparator.h"

TQXSeparator::TQXSeparator(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 7, 18);
    SetColor(clSilver);
}

void TQXSeparator::SetStyle(TQXSeparatorStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    Invalidate();
}

void TQXSeparator::SetDirection(TQXSeparatorDirection value) {
    if (FDirection == value) return;
    FDirection = value;
    Invalidate();
}

void TQXSeparator::Loaded() {
    TGraphicControl::Loaded();
    Invalidate();
}

void TQXSeparator::Paint() {
    TCanvas* canvas = Canvas();
    const int w = Width(), h = Height();
    canvas->Pen()->SetStyle(psSolid);
    if (HasState(csDesigning)) {
        canvas->Pen()->SetColor(clSilver);
        canvas->Polyline({Point(0, 0), Point(0, h - 1), Point(w - 1, h - 1), Point(w - 1, 0), Point(0, 0)});
    }
    const bool vertical = FDirection == qxsdVert;
    const int extent = vertical ? w : h;
    FLinePos = extent >> 1;
    auto line = [&](int pos) {
        if (vertical) {
            canvas->MoveTo(pos, 0);
            canvas->LineTo(pos, h);
        } else {
            canvas->MoveTo(0, pos);
            canvas->LineTo(w, pos);
        }
    };
    canvas->Pen()->SetColor(Color());
    line(FLinePos);
    canvas->Pen()->SetColor(clWhite);
    if (FStyle == qxssLowered && FLinePos < extent - 1) line(FLinePos + 1);
    if (FStyle == qxssRaised && FLinePos >= 1) line(FLinePos - 1);
}
