#include "qxlib/DBGFsFrm.h"

namespace {

// The find glyph: a magnifying glass on the transparent colour of the bottom-left pixel.
void DrawFindGlyph(TBitmap* glyph) {
    glyph->SetSize(16, 16);
    TCanvas* canvas = glyph->Canvas();
    canvas->Brush()->SetColor(clFuchsia);
    canvas->FillRect(Rect(0, 0, 16, 16));
    canvas->Pen()->SetColor(clNavy);
    canvas->Brush()->SetColor(0xFFF0E0);
    canvas->Ellipse(1, 1, 11, 11);
    canvas->Pen()->SetColor(0x204080);
    canvas->Pen()->SetWidth(2);
    canvas->MoveTo(9, 9);
    canvas->LineTo(14, 14);
    glyph->SetTransparent(true);
}

}  // namespace

TfrmDBGFs::TfrmDBGFs(TComponent* owner) : TFrame(owner) {
    SetName("frmDBGFs");
    SetBounds(0, 0, 146, 33);

    qxrTop = new TQXRect(this);
    qxrTop->SetName("qxrTop");
    qxrTop->SetParent(this);
    qxrTop->SetBounds(0, 0, 146, 33);
    qxrTop->SetAlign(alClient);
    qxrTop->SetBorderColor(clSilver);
    qxrTop->SetBrushColor(clWindow);
    qxrTop->SetGradColor(0xDDBDBD);
    qxrTop->SetDirection(grdrVert);
    qxrTop->SetGradient(true);
    qxrTop->SetShadowColor(0xDADADA);

    img = new TImage(this);
    img->SetName("img");
    img->SetParent(this);
    img->SetBounds(6, 9, 16, 16);
    img->SetTransparent(true);
    DrawFindGlyph(img->Picture()->Bitmap());

    edStr = new TQXNFEdit(this);
    edStr->BeginLoading();
    edStr->SetName("edStr");
    edStr->SetParent(this);
    edStr->SetBounds(30, 6, 106, 22);
    edStr->SetBorderActiveColor(0xC08080);
    edStr->SetBorderInactiveColor(clSilver);
    edStr->SetBrushColor(clWindow);
    edStr->SetCaretColor(clMaroon);
    edStr->Constraints().MinHeight = 15;
    edStr->Constraints().MinWidth = 15;
    edStr->EndLoading();
}
