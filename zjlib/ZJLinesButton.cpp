#include "zjlib/ZJLinesButton.h"

#include "vcl/ADODB.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "zjlib/ZJDBGrid.h"

#include <cstdlib>

TZJLinesButton::TZJLinesButton(TComponent* owner) : TSpeedButton(owner), FCaption(std::make_unique<TStringList>()) {
    SetFlat(true);
}

TZJLinesButton::~TZJLinesButton() { Destroying(); }

void TZJLinesButton::SetCaption(TStrings* value) {
    if (!value) return;
    FCaption->Assign(value);
    Invalidate();
}

void TZJLinesButton::Loaded() {
    TSpeedButton::Loaded();
    if (Spacing() < 0) SetSpacing(-Spacing());
    Invalidate();
}

void TZJLinesButton::Dispatch(TMessage& message) {
    if (message.Msg != CM_MOUSEENTER && message.Msg != CM_MOUSELEAVE) {
        TSpeedButton::Dispatch(message);
        return;
    }
    const bool enter = message.Msg == CM_MOUSEENTER;
    FHover = enter;
    TSpeedButton::Dispatch(message);
    if (!Enabled()) return;
    Invalidate();
    const TNotifyEvent& event = enter ? OnMouseEnter : OnMouseLeave;
    if (event) event(this);
}

// ---------------------------------------------------------------------------------------------
// Painting

namespace {

// Raised: white along the left and top, grey along the right and bottom; lowered the other way.
void DrawEdgeLines(TCanvas* canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
    canvas->Pen()->SetColor(topLeft);
    canvas->MoveTo(r.left, r.bottom - 1);
    canvas->LineTo(r.left, r.top);
    canvas->LineTo(r.right - 1, r.top);
    canvas->Pen()->SetColor(bottomRight);
    canvas->MoveTo(r.right, r.top);
    canvas->LineTo(r.right, r.bottom);
    canvas->LineTo(r.left, r.bottom);
}

// Where the glyph stands along the layout direction, from the margin and the free length.
int AlongLayout(int margin, int length, int size, bool fromEnd, bool hasCaption) {
    if (hasCaption) return fromEnd ? (margin < 0 ? length + margin : length - margin) - size : std::abs(margin);
    if (margin < 0) return (length - size) / 2;
    return fromEnd ? length - margin - size : margin;
}

// Across the layout direction: 0 centres, a positive value is the distance, a negative one is added
// to the free length.
int AcrossLayout(int coord, int length, int size) {
    if (coord > 0) return coord;
    if (coord == 0) return (length - size) / 2;
    return length - size + coord;
}

}  // namespace

void TZJLinesButton::DrawFrame(const TRect& frame) {
    TCanvas* canvas = Canvas();
    const bool held = State() == bsDown;
    enum { kRaised, kLowered, kEmpty } look;
    if (HasState(csDesigning)) look = Down() ? kLowered : kRaised;
    else if (Down()) look = kLowered;
    else if (!Enabled()) look = Flat() ? kEmpty : kRaised;
    else if (Flat() && !FHover) look = kEmpty;
    else look = held ? kLowered : kRaised;
    switch (look) {
    case kRaised: DrawEdgeLines(canvas, frame, TColor(0xFFFFFF), TColor(0x808080)); break;
    case kLowered: DrawEdgeLines(canvas, frame, TColor(0x808080), TColor(0xFFFFFF)); break;
    case kEmpty: DrawEdgeLines(canvas, frame, Color(), Color()); break;
    }
}

// Cells of a glyph of NumGlyphs: normal, disabled, hover, pressed; a missing one is the normal one.
int TZJLinesButton::ImageCell() const {
    int wanted = 0;
    if (!Enabled()) wanted = 1;
    else if (!HasState(csDesigning) && FHover) wanted = State() == bsDown ? 3 : 2;
    return wanted < NumGlyphs() ? wanted : 0;
}

void TZJLinesButton::DrawGlyphImage(int cell, TPoint at, int w, int h) {
    TCanvas* source = Glyph()->Canvas();
    const TColor key = source->Pixels(cell * w, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor pixel = source->Pixels(cell * w + x, y);
            if (pixel != key) Canvas()->SetPixels(at.x + x, at.y + y, pixel);
        }
}

TPoint TZJLinesButton::GlyphPosition(int w, int h) const {
    const int W = Width(), H = Height();
    const bool hasCaption = FCaption->Count() > 0;
    const bool across = Layout() == blGlyphLeft || Layout() == blGlyphRight;
    TPoint p;
    if (across) {
        p.y = AcrossLayout(FGlyphCoord2, H, h);
        p.x = AlongLayout(Margin(), W, w, Layout() == blGlyphRight, hasCaption);
    } else {
        p.x = AcrossLayout(FGlyphCoord2, W, w);
        p.y = AlongLayout(Margin(), H, h, Layout() == blGlyphBottom, hasCaption);
    }
    if (Down() || State() == bsDown) {
        if (p.y + h < H - 1) ++p.y;
        if (p.x + w < W - 1) ++p.x;
    }
    return p;
}

void TZJLinesButton::DrawCaption(TRect rect, const TRect& frame, TPoint glyph, int w, int h) {
    if (w > 0) {
        switch (Layout()) {
        case blGlyphLeft: rect.left = glyph.x + w + Spacing(); break;
        case blGlyphRight: rect.right = glyph.x - Spacing(); break;
        case blGlyphTop: rect.top = glyph.y + h + Spacing(); break;
        case blGlyphBottom: rect.bottom = glyph.y - Spacing(); break;
        }
    }
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(Enabled() ? Font()->Color() : TColor(0x808080));
    const String text = Trim(FCaption->Text());
    const UINT align = FCaptionAlignment == caLeft ? DT_LEFT : FCaptionAlignment == caRight ? DT_RIGHT : DT_CENTER;
    const UINT format = DT_EDITCONTROL | align;
    RECT measured = rect;
    DrawTextA(canvas->Handle(), text.c_str(), -1, &measured, format | DT_CALCRECT);
    const int textH = measured.bottom - measured.top, textW = measured.right - measured.left;
    if (textH < rect.Height()) {
        if (FCaptionVAlignment == cvaCenter) {
            rect.top += (rect.Height() - textH) / 2;
            rect.bottom = rect.top + textH;
        } else if (textH + Spacing() < rect.Height()) {
            if (FCaptionVAlignment == cvaTop) rect.top += Spacing();
            else rect.top = rect.bottom - textH - Spacing();
        }
    }
    if (textW < rect.Width()) {
        if (FCaptionAlignment == caCenter) {
            rect.left += (rect.Width() - textW) / 2;
            rect.right = rect.left + textW;
        } else if (textW + Spacing() < rect.Width()) {
            if (FCaptionAlignment == caLeft) rect.left += Spacing();
            else rect.right -= Spacing();
        }
    }
    if (Down() || State() == bsDown) {
        if (rect.bottom < frame.bottom) OffsetRect(rect, 0, 1);
        if (rect.right < frame.right) OffsetRect(rect, 1, 0);
    }
    canvas->Brush()->SetStyle(bsClear);
    RECT r = rect;
    DrawTextA(canvas->Handle(), text.c_str(), -1, &r, format);
}

void TZJLinesButton::Paint() {
    if (HasState(csLoading)) return;
    TCanvas* canvas = Canvas();
    const TRect frame(0, 0, Width() - 1, Height() - 1);
    const bool fixed = Down() && !(Flat() && FHover && State() != bsDown);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(fixed ? FColorFixed : Color());
    canvas->FillRect(frame);
    DrawFrame(frame);
    const bool hasGlyph = !Glyph()->Empty();
    const int w = hasGlyph ? Glyph()->Width() / NumGlyphs() : 0, h = hasGlyph ? Glyph()->Height() : 0;
    const TPoint glyph = GlyphPosition(w, h);
    if (hasGlyph) DrawGlyphImage(ImageCell(), glyph, w, h);
    if (FCaption->Count() > 0) DrawCaption(frame, frame, glyph, w, h);
}

// ---------------------------------------------------------------------------------------------
// Ordering

void TZJLinesButton::Click() {
    if (auto* grid = dynamic_cast<TZJDBGrid*>(LinkedGrid)) {
        if (grid->CanFocus()) grid->SetFocus();
        if (Tag() != grid->CurrentOrderCol) {
            grid->CurrentOrderCol = Tag();
            Reorder(grid);
        }
    }
    if (OnClick) OnClick(this);
}

void TZJLinesButton::Reorder(TCustomDBGrid* grid) {
    TDataSet* dataSet = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    if (!dataSet) return;
    auto reopen = [dataSet] {
        if (dataSet->Active()) dataSet->Close();
        dataSet->Open();
    };
    auto* query = dynamic_cast<TCustomADODataSet*>(dataSet);
    if (ReorderViaReopen || !query || !query->Active()) {
        reopen();
        return;
    }
    if (!LinkedOrder.empty()) {
        try {
            query->SetSort(LinkedOrder);
        } catch (const Exception&) {
            reopen();
        }
    } else {
        // Without a column at the order column there is nothing to sort by.
        const int col = Tag();
        if (col >= 0 && col < grid->Columns()->Count()) query->SetSort(grid->Columns()->Items(col)->FieldName());
    }
    if (dataSet->AfterOpen) dataSet->AfterOpen(dataSet);
}
