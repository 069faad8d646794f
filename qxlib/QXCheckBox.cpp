#include "qxlib/QXCheckBox.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXTypes.h"
#include "vcl/Forms.h"

namespace {

int BoxPixelsOf(TQXCheckBoxSize size) {
    switch (size) {
    case qxczMiddle: return 23;
    case qxczLarge: return 31;
    default: return 13;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TQXCheckControl

TQXCheckControl::TQXCheckControl(TComponent* owner) : TCustomControl(owner), FCaption(std::make_unique<TStringList>()) {
    SetBounds(0, 0, 121, 13);
    SetTabStop(true);
}

void TQXCheckControl::SetChecked(bool value) { ChangeProperty(FChecked, value); }
void TQXCheckControl::SetWordWrap(bool value) { ChangeProperty(FWordWrap, value); }
void TQXCheckControl::SetTransparent(bool value) { ChangeProperty(FTransparent, value); }
void TQXCheckControl::SetGradient(bool value) { ChangeProperty(FGradient, value); }
void TQXCheckControl::SetLayout(TQXCheckBoxLayout value) { ChangeProperty(FLayout, value); }
void TQXCheckControl::SetVAlignment(TQXVAlignment value) { ChangeProperty(FVAlignment, value); }
void TQXCheckControl::SetSpacing(int value) { ChangeProperty(FSpacing, value); }
void TQXCheckControl::SetBackColor(TColor value) { ChangeProperty(FBackColor, value); }
void TQXCheckControl::SetBorderActiveColor(TColor value) { ChangeProperty(FBorderActiveColor, value); }
void TQXCheckControl::SetBorderInactiveColor(TColor value) { ChangeProperty(FBorderInactiveColor, value); }
void TQXCheckControl::SetMarkActiveColor(TColor value) { ChangeProperty(FMarkActiveColor, value); }
void TQXCheckControl::SetMarkInactiveColor(TColor value) { ChangeProperty(FMarkInactiveColor, value); }
void TQXCheckControl::SetFillActiveColor(TColor value) { ChangeProperty(FFillActiveColor, value); }
void TQXCheckControl::SetFillInactiveColor(TColor value) { ChangeProperty(FFillInactiveColor, value); }

void TQXCheckControl::SetCaption(TStrings* value) {
    if (!FCaption) FCaption = std::make_unique<TStringList>();
    if (!value || value->Text() == FCaption->Text()) return;
    FCaption->SetText(value->Text());
    Invalidate();
}

void TQXCheckControl::SetBoxSize(TQXCheckBoxSize value) {
    if (value == FBoxSize) return;
    FBoxSize = value;
    FBoxPixels = BoxPixelsOf(value);
    BoxSizeChanged();
    if (Height() < FBoxPixels || Width() < FBoxPixels)
        SetBounds(Left(), Top(), std::max(Width(), FBoxPixels), std::max(Height(), FBoxPixels));
    else
        Invalidate();
}

void TQXCheckControl::RefreshFcap() { FCaptionText = qxCaptionText(FCaption.get()); }

int TQXCheckControl::BestHeight() {
    RefreshFcap();
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(Font());
    RECT r = FTextRect;
    DrawTextA(measure.Canvas()->Handle(), FCaptionText.c_str(), -1, &r, FTextFormat | DT_CALCRECT);
    return std::max(FBoxPixels, static_cast<int>(r.bottom - r.top));
}

void TQXCheckControl::Loaded() {
    TCustomControl::Loaded();
    FBoxPixels = BoxPixelsOf(FBoxSize);
    BoxSizeChanged();
    Invalidate();
}

void TQXCheckControl::Dispatch(TMessage& message) {
    if (qxHoverNotice(this, message, FHovered, OnMouseEnter, OnMouseLeave)) return;
    switch (message.Msg) {
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_SYSCOLORCHANGE:
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(message);
        Invalidate();
        return;
    case CM_ENTER:
    case CM_EXIT: {
        TCustomControl::Dispatch(message);
        Invalidate();
        const TNotifyEvent& event = message.Msg == CM_ENTER ? OnEnter : OnExit;
        if (event) event(this);
        return;
    }
    case CM_DIALOGCHAR:
        RefreshFcap();
        if (Enabled() && IsAccel(message.WParam, FCaptionText)) {
            message.Result = 1;
            Click();
            return;
        }
        break;
    default: break;
    }
    TCustomControl::Dispatch(message);
}

void TQXCheckControl::Click() {
    if (!Enabled()) return;
    Toggle();
    if (OnClick) OnClick(this);
}

// The second press of a double click toggles again.
void TQXCheckControl::DblClick() {
    if (!Enabled()) return;
    Click();
    if (OnDblClick) OnDblClick(this);
}

void TQXCheckControl::KeyPress(char32_t& key) {
    if (!Enabled()) return;
    if (key == U' ') Click();
    if (OnKeyPress) OnKeyPress(this, key);
    TCustomControl::KeyPress(key);
}

void TQXCheckControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    if (!Focused() && CanFocus()) SetFocus();
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

// The parent paints its own background and face into this control's device context.
void TQXCheckControl::PaintParentBackground() {
    HDC dc = Canvas()->Handle();
    const int saved = SaveDC(dc);
    OffsetViewportOrgEx(dc, -Left(), -Top(), nullptr);
    Parent()->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
    Parent()->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc));
    RestoreDC(dc, saved);
    Canvas()->Refresh();
}

void TQXCheckControl::LayoutCaption(TCanvas* canvas) {
    FTextRect = FLayout == qxclLeft ? Rect(FBoxRect.right + FSpacing, 0, Width(), Height())
                                    : Rect(0, 0, FBoxRect.left - FSpacing, Height());
    FTextFormat = FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    RECT measured = FTextRect;
    DrawTextA(canvas->Handle(), FCaptionText.c_str(), -1, &measured, FTextFormat | DT_CALCRECT);
    const int textHeight = measured.bottom - measured.top;
    switch (FVAlignment) {
    case qxvaBottom: FTop = Height() - textHeight; break;
    case qxvaCenter: FTop = (Height() - textHeight) >> 1; break;
    default: FTop = 0; break;
    }
    FTextRect.top = FTop;
    FTextRect.bottom = FTop + textHeight;
}

void TQXCheckControl::Paint() {
    if (Parent()) PaintParentBackground();
    if (HasState(csLoading)) return;
    TCanvas* canvas = Canvas();
    RefreshFcap();

    FWholeRect = Rect(0, 0, Width(), Height());
    if (!FTransparent) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(FBackColor);
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetColor(FBackColor);
        canvas->Rectangle(FWholeRect);
    }

    switch (FVAlignment) {
    case qxvaBottom: FTop = Height() - FBoxPixels; break;
    case qxvaCenter: FTop = (Height() - FBoxPixels) >> 1; break;
    default: FTop = 0; break;
    }
    FBoxRect = Bounds(FLayout == qxclLeft ? 0 : Width() - FBoxPixels, FTop, FBoxPixels, FBoxPixels);

    TColor fill, border, mark;
    if (!Enabled()) {
        fill = Parent() ? Parent()->Color() : Color();
        border = mark = clSilver;
    } else if (HasState(csDesigning) || (!Focused() && !FHovered)) {
        fill = FFillInactiveColor, border = FBorderInactiveColor, mark = FMarkInactiveColor;
    } else if (FHovered) {
        fill = FFillMouseColor, border = FBorderMouseColor, mark = FMarkMouseColor;
    } else {
        fill = FFillActiveColor, border = FBorderActiveColor, mark = FMarkActiveColor;
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(fill);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(border);
    DrawBox(FBoxRect);
    if (FGradient) {
        TRect inside = FBoxRect;
        InflateRect(&inside, -1, -1);
        DrawGradient(inside, ColorToRGB(fill));
    }
    if (FChecked) DrawMark(FBoxRect, mark);

    canvas->Font()->Assign(Font());
    LayoutCaption(canvas);
    if (!Enabled()) canvas->Font()->SetColor(static_cast<TColor>(0x808080));
    canvas->Brush()->SetStyle(bsClear);
    HDC dc = canvas->Handle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT text = FTextRect;
    DrawTextA(dc, FCaptionText.c_str(), -1, &text, FTextFormat);
    SetBkMode(dc, oldMode);
}

// ---------------------------------------------------------------------------------------------
// TQXCheckBox

const std::array<std::array<TPoint, 7>, 3> TQXCheckBox::MarkPoints = {{
    {{{3, 5}, {3, 7}, {5, 9}, {9, 5}, {9, 3}, {5, 7}, {3, 5}}},
    {{{5, 9}, {5, 13}, {9, 17}, {17, 9}, {17, 5}, {9, 13}, {5, 9}}},
    {{{7, 13}, {7, 18}, {12, 23}, {23, 12}, {23, 7}, {12, 18}, {7, 13}}},
}};

void TQXCheckBox::DrawBox(const TRect& box) { Canvas()->Rectangle(box); }

// Lightest in the middle: the upper half fades from the top, the lower half from the bottom.
void TQXCheckBox::DrawGradient(const TRect& inside, TColor color) {
    HDC dc = Canvas()->Handle();
    const int middle = inside.top + (inside.bottom - inside.top) / 2;
    qxFillLightGradientVert(dc, inside.left, inside.top, inside.right, middle, color, false, false);
    qxFillLightGradientVert(dc, inside.left, middle, inside.right, inside.bottom, color, true, false);
}

void TQXCheckBox::DrawMark(const TRect& box, TColor color) {
    std::vector<TPoint> points;
    for (TPoint p : MarkPoints[static_cast<std::size_t>(BoxSize())]) points.push_back(Point(box.left + p.x, box.top + p.y));
    Canvas()->Brush()->SetColor(color);
    Canvas()->Pen()->SetColor(color);
    Canvas()->Polygon(points);
}
