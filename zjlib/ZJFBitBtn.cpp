#include "zjlib/ZJFBitBtn.h"

#include "qxlib/QXTypes.h"
#include "vcl/Forms.h"
#include "win/Windows.h"
#include "zjlib/Fclr.h"

namespace {

constexpr TColor kGreyText = static_cast<TColor>(0x808080);

// Division by two rounding down, also below zero.
int Half(int value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

}  // namespace

TZJFBitBtn::TZJFBitBtn(TComponent* owner) : TCustomControl(owner), FGlyph(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 75, 22);
    SetTabStop(true);
}

TZJFBitBtn::~TZJFBitBtn() = default;

void TZJFBitBtn::SetLayout(TButtonLayout value) { ChangeProperty(FLayout, value); }
void TZJFBitBtn::SetSpacing(int value) { ChangeProperty(FSpacing, value); }
void TZJFBitBtn::SetGradient(bool value) { ChangeProperty(FGradient, value); }
void TZJFBitBtn::SetBorderActiveColor(TColor value) { ChangeProperty(FBorderActiveColor, value); }
void TZJFBitBtn::SetBorderInactiveColor(TColor value) { ChangeProperty(FBorderInactiveColor, value); }
void TZJFBitBtn::SetBorderDottedColor(TColor value) { ChangeProperty(FBorderDottedColor, value); }
void TZJFBitBtn::SetFillActiveColor(TColor value) { ChangeProperty(FFillActiveColor, value); }
void TZJFBitBtn::SetFillInactiveColor(TColor value) { ChangeProperty(FFillInactiveColor, value); }
void TZJFBitBtn::SetFillDisableColor(TColor value) { ChangeProperty(FFillDisableColor, value); }
void TZJFBitBtn::SetFontActiveColor(TColor value) { ChangeProperty(FFontActiveColor, value); }
void TZJFBitBtn::SetFontInactiveColor(TColor value) { ChangeProperty(FFontInactiveColor, value); }
void TZJFBitBtn::SetBRShadowColor(TColor value) { ChangeProperty(FBRShadowColor, value); }

void TZJFBitBtn::SetMargin(int value) {
    if (value < -1) return;
    ChangeProperty(FMargin, value);
}

// The drawing divides the glyph's width by the count: fewer than one cell is no count.
void TZJFBitBtn::SetNumGlyphs(int value) {
    if (value < 1) return;
    ChangeProperty(FNumGlyphs, value);
}

void TZJFBitBtn::SetGlyph(TBitmap* value) {
    if (value != FGlyph.get()) {
        if (value) FGlyph->Assign(value);
        else FGlyph = std::make_unique<TBitmap>();
    }
    const int width = FGlyph->Width(), height = FGlyph->Height();
    if (!FGlyph->Empty() && height > 0 && width % height == 0) FNumGlyphs = width / height > 4 ? 1 : width / height;
    Invalidate();
}

void TZJFBitBtn::SetPressed(bool value) {
    if (value == FPressed) return;
    FPressed = value;
    Invalidate();
}

void TZJFBitBtn::Loaded() {
    TCustomControl::Loaded();
    Invalidate();
}

void TZJFBitBtn::ChooseColours(TColor& frame, TColor& fill) const {
    const bool designing = HasState(csDesigning);
    const bool hovered = FMouseOver && !designing;
    const bool focused = Focused() && !designing;
    if (!Enabled()) {
        frame = FBorderInactiveColor, fill = FFillDisableColor;
    } else if (hovered) {
        frame = FBorderMouseColor, fill = FPressed ? FFillPressedColor : FFillMouseColor;
    } else if (focused) {
        frame = FPressed ? FBorderMouseColor : FBorderActiveColor;
        fill = FPressed ? FFillPressedColor : FFillActiveColor;
    } else {
        frame = FBorderInactiveColor, fill = FFillInactiveColor;
    }
}

// The round-cornered body on the window's own colour, then the gradient or the two edge lines.
void TZJFBitBtn::PaintBody(TColor frame, TColor fill) {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const int w = client.right, h = client.bottom;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    canvas->Brush()->SetColor(fill);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(frame);
    canvas->RoundRect(0, 0, w, h, 2, 2);
    if (FGradient) {
        TRect inside = client;
        InflateRect(&inside, -1, -1);
        const int middle = inside.top + Half(inside.bottom - inside.top);
        const TColor color = ColorToRGB(fill);
        HDC dc = canvas->Handle();
        zjFillLightGradient(dc, inside.left, inside.top, inside.right, middle, color, false, false, false);
        zjFillLightGradient(dc, inside.left, middle, inside.right, inside.bottom, color, true, false, false);
        return;
    }
    canvas->Pen()->SetColor(FPressed ? clWhite : FBRShadowColor);
    canvas->Polyline({Point(2, h - 2), Point(w - 3, h - 2), Point(w - 2, h - 3), Point(w - 2, 2)});
    canvas->Pen()->SetColor(FPressed ? FBRShadowColor : clWhite);
    canvas->Polyline({Point(1, h - 3), Point(1, 2), Point(2, 1), Point(w - 2, 1)});
}

void TZJFBitBtn::PlaceGlyphAndCaption(TCanvas* canvas) {
    const int w = Width(), h = Height();
    const bool image = !FGlyph->Empty();
    const int cw = image ? FGlyph->Width() / FNumGlyphs : 0;
    const int gh = image ? FGlyph->Height() : 0;
    FTextFormat = DT_SINGLELINE;
    if (image && (FLayout == blGlyphTop || FLayout == blGlyphBottom)) FTextFormat |= DT_CENTER;
    if (!image) FTextFormat |= DT_CENTER;
    int tw = 0, th = 0;
    if (!Caption().empty()) {
        RECT measured = ClientRect();
        DrawTextA(canvas->Handle(), Caption().c_str(), -1, &measured, FTextFormat | DT_CALCRECT);
        tw = measured.right - measured.left;
        th = measured.bottom - measured.top;
    }
    if (!image) {
        FGlyphPos = Point(0, 0);
        const int left = FMargin == -1 ? Half(ClientWidth() - tw) : FMargin;
        const int top = Half(ClientHeight() - canvas->TextHeight(Caption()));
        FTextRect = Bounds(left, top, tw, th);
    } else {
        const bool beside = FLayout == blGlyphLeft || FLayout == blGlyphRight;
        const bool caption = !Caption().empty();
        const int blockWidth = beside ? cw + (caption ? FSpacing : 0) + tw : std::max(cw, tw);
        const int blockHeight = beside ? std::max(gh, th) : gh + (caption ? FSpacing : 0) + th;
        int gx = 0, gy = 0, left = 0, top = 0;
        switch (FLayout) {
        case blGlyphLeft:
            gx = FMargin == -1 ? Half(w - blockWidth) + 1 : FMargin;
            gy = Half(h - gh);
            left = gx + cw + FSpacing;
            top = Half(h - th);
            break;
        case blGlyphRight:
            gx = FMargin == -1 ? w - Half(w - blockWidth) - cw : w - FMargin - cw;
            left = FMargin == -1 ? gx - FSpacing - tw : FMargin;
            gy = Half(h - gh);
            top = Half(h - th);
            break;
        case blGlyphTop:
            gy = FMargin == -1 ? Half(h - blockHeight) : FMargin;
            gx = Half(w - cw) + 1;
            left = Half(w - tw);
            top = gy + gh + FSpacing;
            break;
        case blGlyphBottom:
            gy = FMargin == -1 ? h - Half(h - blockHeight) - gh : h - FMargin - gh;
            top = FMargin == -1 ? gy - FSpacing - th : FMargin;
            gx = Half(w - cw);
            left = Half(w - tw);
            break;
        }
        FGlyphPos = Point(gx, gy);
        FTextRect = Bounds(left, top, tw, th);
    }
    if (FPressed) {
        OffsetRect(&FTextRect, 0, 1);
        ++FGlyphPos.y;
    }
}

void TZJFBitBtn::PaintCaption(TCanvas* canvas) {
    if (Caption().empty()) return;
    HDC dc = canvas->Handle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    auto draw = [&](int offset) {
        RECT text = FTextRect;
        OffsetRect(&text, offset, offset);
        DrawTextA(canvas->Handle(), Caption().c_str(), -1, &text, FTextFormat);
    };
    if (Enabled()) {
        draw(0);
    } else {
        // Embossed: a white copy one pixel right and down under the grey text.
        const TColor fontColor = canvas->Font()->Color();
        canvas->Font()->SetColor(clWhite);
        draw(1);
        canvas->Font()->SetColor(kGreyText);
        draw(0);
        canvas->Font()->SetColor(fontColor);
    }
    SetBkMode(dc, oldMode);
}

// The cell of the state: the second while disabled, the third while pressed, else the first; the
// colour of the glyph's bottom-left pixel is transparent.
void TZJFBitBtn::PaintGlyph(TCanvas* canvas) {
    if (FGlyph->Empty()) return;
    const int cw = FGlyph->Width() / FNumGlyphs, gh = FGlyph->Height();
    int cell = 0;
    if (!Enabled() && FNumGlyphs >= 2) cell = 1;
    else if (FPressed && FNumGlyphs >= 3) cell = 2;
    TCanvas* glyph = FGlyph->Canvas();
    const TColor transparent = glyph->Pixels(0, gh - 1);
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < cw; ++x) {
            const TColor pixel = glyph->Pixels(cell * cw + x, y);
            if (pixel != transparent) canvas->SetPixels(FGlyphPos.x + x, FGlyphPos.y + y, pixel);
        }
}

void TZJFBitBtn::PaintMarks(TCanvas* canvas) {
    TRect inner = ClientRect();
    InflateRect(&inner, -2, -2);
    const bool focused = Focused();
    const bool dotted = focused ? !FPressed : FMouseOver && Enabled() && !FPressed && !FGradient;
    if (dotted) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(FBorderDottedColor);
        canvas->FrameRect(inner);
    }
    if (focused && !FPressed && !FHideFocusRect) {
        InflateRect(&inner, -1, -1);
        canvas->DrawFocusRect(inner);
    }
}

void TZJFBitBtn::Paint() {
    TColor frame, fill;
    ChooseColours(frame, fill);
    PaintBody(frame, fill);
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    if (HasState(csDesigning) && Enabled()) Font()->SetColor(FFontInactiveColor);
    PlaceGlyphAndCaption(canvas);
    PaintCaption(canvas);
    PaintGlyph(canvas);
    PaintMarks(canvas);
}

void TZJFBitBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    if (Showing() && !Focused() && CanFocus()) SetFocus();
    if (button == mbLeft) SetPressed(true);
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TZJFBitBtn::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    if (button == mbLeft) SetPressed(false);
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

// Enter presses and clicks, once for each repeat of the key.
void TZJFBitBtn::KeyDown(WORD& key, TShiftState shift) {
    if (!Enabled()) return;
    if (key == VK_RETURN) {
        key = 0;
        SetPressed(true);
        Update();
        Click();
    }
    if (OnKeyDown) OnKeyDown(this, key, shift);
    TCustomControl::KeyDown(key, shift);
}

void TZJFBitBtn::KeyUp(WORD& key, TShiftState shift) {
    if (!Enabled()) return;
    if (key == VK_RETURN) {
        key = 0;
        SetPressed(false);
    }
    if (OnKeyUp) OnKeyUp(this, key, shift);
    TCustomControl::KeyUp(key, shift);
}

void TZJFBitBtn::Click() {
    if (!Enabled()) return;
    if (OnClick) OnClick(this);
    TCustomControl::Click();
}

void TZJFBitBtn::FocusChanged(TMessage& message, TColor fontColor) {
    FPressed = false;
    TCustomControl::Dispatch(message);
    if (Font()->Color() != fontColor) Font()->SetColor(fontColor);
    Invalidate();
}

void TZJFBitBtn::Dispatch(TMessage& message) {
    if (qxHoverNotice(this, message, FMouseOver, OnMouseEnter, OnMouseLeave)) return;
    switch (message.Msg) {
    case CM_DIALOGCHAR:
        if (IsAccel(message.WParam, Caption()) && Enabled() && CanFocus()) {
            SetFocus();
            if (Focused()) {
                message.Result = 1;
                Click();
                return;
            }
        }
        break;
    case CM_ENTER: FocusChanged(message, FFontActiveColor); return;
    case CM_EXIT: FocusChanged(message, FFontInactiveColor); return;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_SYSCOLORCHANGE:
        TCustomControl::Dispatch(message);
        Invalidate();
        return;
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(message);
        RecreateWnd();
        return;
    default: break;
    }
    TCustomControl::Dispatch(message);
}
