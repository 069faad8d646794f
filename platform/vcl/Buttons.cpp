/*
 * A flat or raised button control that can stay down as one of a group. A left press starts
 * tracking: MouseMove shows the face down while the pointer is over the button, and a release over
 * it clicks and, in a group, sets Down through SetDown, which lifts the other down buttons of the
 * same group under the same parent. Painting draws the face, which shrinks the rectangle to inside
 * its edge, then centres one cell of the glyph strip in what is left.
 */
#include "vcl/Buttons.h"

#include "win/Gdi.h"

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), FGlyph(new TBitmap) {
    // Keeps the position and gives a default size of 23 by 22.
    SetBounds(Left(), Top(), 23, 22);
    // The click comes from the release over the button, not from the framework's click events.
    FControlStyle = csCaptureMouse | csDoubleClicks;
}

TSpeedButton::~TSpeedButton() {
    Destroying();
    delete FGlyph;
}

void TSpeedButton::SetFlat(bool value) { ChangeProperty(FFlat, value); }

void TSpeedButton::SetGlyph(TBitmap* value) {
    if (value == FGlyph) return;
    if (value) FGlyph->Assign(value);
    else FGlyph->SetSize(0, 0);
    // A strip of equal square cells sets the cell count: 64 by 16 gives 4. An 80 by 16 strip (5
    // cells) or a non-square cell keeps the previous count.
    if (!FGlyph->Empty() && FGlyph->Width() % FGlyph->Height() == 0) {
        const int cells = FGlyph->Width() / FGlyph->Height();
        if (cells <= 4) FNumGlyphs = cells;
    }
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value) {
    if (value < 1 || value > 4 || value == FNumGlyphs) return;
    FNumGlyphs = value;
    Invalidate();
}

void TSpeedButton::SetDown(bool value) {
    // Outside a group (index 0) a button can never be down. A down button cannot be raised unless
    // AllowAllUp is set.
    if (FGroupIndex == 0) value = false;
    if (value == FDown || (FDown && !FAllowAllUp)) return;
    FDown = value;
    Invalidate();
    if (!value || !Parent()) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
        if (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown) {
            other->FDown = false;
            other->Invalidate();
        }
    }
}

bool TSpeedButton::Inside(int x, int y) const { return x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight(); }

void TSpeedButton::SetState(TButtonState value) {
    if (value == FState) return;
    FState = value;
    Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    // Only an enabled left press starts tracking; the base class still hears every press.
    if (button != mbLeft || !Enabled()) return;
    SetState(bsDown);
    FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (FDragging) SetState(Inside(x, y) ? bsDown : bsUp);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!FDragging) return;
    FDragging = false;
    SetState(bsUp);
    if (!Inside(x, y)) return;
    // Not down gives true; down with AllowAllUp gives false (a toggle); down without it gives
    // true, so it stays down.
    if (FGroupIndex != 0) SetDown(!FDown || !FAllowAllUp);
    Click();
}

void TSpeedButton::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_ENABLEDCHANGED:
        // A change of Enabled cancels any press in progress.
        FDragging = false;
        FState = Enabled() ? bsUp : bsDisabled;
        Invalidate();
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        FMouseInControl = message.Msg == CM_MOUSEENTER;
        // Hovering changes only a flat face, so only a flat, enabled button repaints.
        if (FFlat && Enabled()) Invalidate();
        break;
    default: break;
    }
    TGraphicControl::Dispatch(message);
}

// The face leaves rect as the area inside its edge.
void TSpeedButton::DrawFace(TRect& rect) {
    HDC dc = Canvas()->Handle();
    const bool pressed = FState == bsDown || FDown;
    if (!FFlat) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(clBtnFace);
        Canvas()->FillRect(rect);
        DrawEdge(dc, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        return;
    }
    // A flat face has no fill of its own and shows an edge only when pressed, hovered while
    // enabled, or at design time. The rectangle shrinks by one either way.
    if (pressed || (FMouseInControl && Enabled()) || HasState(csDesigning))
        DrawEdge(dc, &rect, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    InflateRect(rect, -1, -1);
}

void TSpeedButton::DrawGlyph(const TRect& rect) {
    if (FGlyph->Empty()) return;
    const int cellWidth = FGlyph->Width() / FNumGlyphs;
    const int height = FGlyph->Height();
    int cell = 0;
    // Cell 0 is up, 1 disabled, 2 pressed; only cells 0 to 2 are chosen here.
    if (!Enabled() && FNumGlyphs >= 2) cell = 1;
    else if (FState == bsDown && FNumGlyphs >= 3) cell = 2;
    TBitmap image;
    image.SetSize(cellWidth, height);
    image.Canvas()->CopyRect(Rect(0, 0, cellWidth, height), FGlyph->Canvas(),
                             Bounds(cell * cellWidth, 0, cellWidth, height));
    // A pressed glyph sits one pixel down and right. With a 21-pixel-wide rectangle and a 16-pixel
    // cell, x is left + 2, or left + 3 when pressed.
    const int offset = FState == bsDown ? 1 : 0;
    const int x = rect.left + (rect.Width() - cellWidth) / 2 + offset;
    const int y = rect.top + (rect.Height() - height) / 2 + offset;
    // The embossed look is used only for a disabled button whose strip has a single cell.
    if (Enabled() || FNumGlyphs >= 2) {
        image.SetTransparent(true);
        Canvas()->Draw(x, y, &image);
        return;
    }
    // Embossed: the glyph's shape in the highlight colour one pixel down and right, then in the
    // shadow colour.
    const TColor key = image.TransparentColor();
    TBitmap shape;
    shape.SetSize(cellWidth, height);
    for (auto [dx, color] : {std::pair{1, clBtnHighlight}, std::pair{0, clBtnShadow}}) {
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < cellWidth; ++px)
                shape.Canvas()->SetPixels(px, py, image.Canvas()->Pixels(px, py) == key ? key : ColorToRGB(color));
        shape.SetTransparentColor(key);
        shape.SetTransparent(true);
        Canvas()->Draw(x + dx, y + dx, &shape);
    }
}

void TSpeedButton::Paint() {
    TRect rect = ClientRect();
    DrawFace(rect);
    DrawGlyph(rect);
}
