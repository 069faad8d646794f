/*
 * Draws and sizes the extra controls: a bevelled panel that holds children, an etched bevel, an
 * image, a paint box, and a timer driven by its own message-only window. Frame3D is the shared
 * drawing step: the panel's Paint and the bevel's box shapes peel one-pixel frames off a rectangle
 * that it shrinks in place, so each later frame and the face land inside the earlier ones. Panel
 * setters that change bevels or widths repaint and realign, because AdjustClientRect derives the
 * children's area from those same fields; with AutoSize on, FitToControls resizes the panel after
 * each alignment. The timer's setters restart its one timer, whose WM_TIMER messages reach
 * OnTimer.
 */
#include "vcl/ExtCtrls.h"

#include "win/Gdi.h"
#include "win/Windows.h"

#include <algorithm>

void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    canvas->Pen()->SetWidth(1);
    // Right and bottom are exclusive, so the frame is drawn on the last pixel inside them; they
    // are stepped back up at the end. For example, rect (0,0,10,10) with width 2 draws frames at
    // 0..9 and 1..8 and comes back as (2,2,8,8).
    --rect.bottom;
    --rect.right;
    while (width > 0) {
        --width;
        canvas->Pen()->SetColor(topColor);
        canvas->Polyline({Point(rect.left, rect.bottom), Point(rect.left, rect.top), Point(rect.right, rect.top)});
        canvas->Pen()->SetColor(bottomColor);
        // A line leaves out its end pixel, so the bottom edge runs to left - 1 to cover the pixel
        // at left.
        canvas->Polyline(
            {Point(rect.right, rect.top), Point(rect.right, rect.bottom), Point(rect.left - 1, rect.bottom)});
        // Each pass moves one pixel inward, so the frames nest without overlapping; a width of 0
        // or less draws nothing and leaves rect unchanged.
        InflateRect(&rect, -1, -1);
    }
    ++rect.bottom;
    ++rect.right;
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks |
                    csReplicatable;
    // The default panel size is 185 by 41.
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
    SetParentColor(false);
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
    if (FBevelInner == value) return;
    FBevelInner = value;
    // AdjustClientRect takes its inset from the bevel fields, so children are realigned as well as
    // repainted; the same holds for the width setters below.
    Invalidate();
    AlignControls();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
    if (FBevelOuter == value) return;
    FBevelOuter = value;
    Invalidate();
    AlignControls();
}

void TCustomPanel::SetBevelWidth(int value) {
    // The bevel width is at least 1; a smaller value is raised to 1 before the comparison, so
    // setting 0 when the width is already 1 does nothing.
    if (value < 1) value = 1;
    if (FBevelWidth == value) return;
    FBevelWidth = value;
    Invalidate();
    AlignControls();
}

void TCustomPanel::SetBorderWidth(int value) {
    if (value < 0) value = 0;
    if (FBorderWidth == value) return;
    FBorderWidth = value;
    Invalidate();
    AlignControls();
}

void TCustomPanel::SetAlignment(TAlignment value) {
    if (FAlignment == value) return;
    FAlignment = value;
    // Only the caption's placement depends on this, so a repaint is enough and children are not
    // realigned.
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    // The border bits are applied only in CreateParams, so the window must be created again for a
    // change to take effect.
    RecreateWnd();
    AlignControls();
}

void TCustomPanel::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    if (FBorderStyle != bsSingle) return;
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
}

void TCustomPanel::SetAutoSize(bool value) {
    if (FAutoSize == value) return;
    FAutoSize = value;
    // Turning AutoSize off keeps the panel's current size and does not restore an earlier one.
    if (value) FitToControls();
}

void TCustomPanel::ControlsAligned() {
    // Refits the panel after every alignment while AutoSize is on, so children that move or resize
    // keep the panel fitted.
    if (FAutoSize) FitToControls();
}

void TCustomPanel::FitToControls() {
    TRect inner = ClientRect();
    // The inner rectangle is the client area less the bevels and the border width, which is the
    // area the children are aligned in.
    AdjustClientRect(inner);
    // Children aligned to the top or bottom add up in height, to the left or right in width; what
    // the alignment stretches counts as it stands now, and children not aligned reach as far as
    // they stand.
    int placedWidth = 0, placedHeight = 0;
    int edgeHeights = 0, sideWidths = 0, stretchedWidth = 0, stretchedHeight = 0;
    bool any = false;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible()) continue;
        any = true;
        switch (c->Align()) {
        case alTop:
        case alBottom:
            edgeHeights += c->Height();
            stretchedWidth = std::max(stretchedWidth, c->Width());
            break;
        case alLeft:
        case alRight:
            sideWidths += c->Width();
            stretchedHeight = std::max(stretchedHeight, c->Height());
            break;
        case alClient:
            stretchedWidth = std::max(stretchedWidth, c->Width());
            stretchedHeight = std::max(stretchedHeight, c->Height());
            break;
        default:
            // Child positions are in client coordinates, so the reach is measured from the inner
            // left edge: a child at Left 10, Width 50 with an inner left of 2 needs 58.
            placedWidth = std::max(placedWidth, c->Left() + c->Width() - inner.left);
            placedHeight = std::max(placedHeight, c->Top() + c->Height() - inner.top);
            break;
        }
    }
    // With no visible child the panel keeps its size.
    if (!any) return;
    // Width() - inner.Width() adds back everything outside the inner area (bevels, border width,
    // window border). For example, with one raised bevel of width 1, a 185-wide panel has an inner
    // width of 183; two alTop children of width 100 and an alClient of width 50 give max(0, 0 +
    // 100) + 2 = 102.
    const int width = std::max(placedWidth, sideWidths + stretchedWidth) + Width() - inner.Width();
    const int height = std::max(placedHeight, edgeHeights + stretchedHeight) + Height() - inner.Height();
    // A panel that its own alignment stretches along a side keeps that side; an alClient panel
    // keeps both sides and only its position is reapplied.
    const bool fixedWidth = Align() == alTop || Align() == alBottom || Align() == alClient;
    const bool fixedHeight = Align() == alLeft || Align() == alRight || Align() == alClient;
    SetBounds(Left(), Top(), fixedWidth ? Width() : width, fixedHeight ? Height() : height);
}

void TCustomPanel::AdjustClientRect(TRect& rect) {
    // For example, a border width of 2 and both bevels of width 3 give an inset of 8 on every
    // side.
    int inset = FBorderWidth;
    if (FBevelOuter != bvNone) inset += FBevelWidth;
    if (FBevelInner != bvNone) inset += FBevelWidth;
    InflateRect(&rect, -inset, -inset);
}

void TCustomPanel::Dispatch(TMessage& message) {
    // The caption and face are drawn in Paint, so a change of either must repaint; the base class
    // still handles the message afterwards.
    if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_COLORCHANGED) Invalidate();
    TCustomControl::Dispatch(message);
}

void TCustomPanel::Paint() {
    TCanvas* canvas = Canvas();
    TRect rect = ClientRect();
    // Any cut other than bvLowered takes the raised colours, with highlight at the top and left.
    auto bevelColors = [](TBevelCut cut, TColor& top, TColor& bottom) {
        top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    };
    TColor top = clBtnHighlight, bottom = clBtnShadow;
    if (FBevelOuter != bvNone) {
        bevelColors(FBevelOuter, top, bottom);
        // Each Frame3D call shrinks rect, so the order is outer bevel, then the border width in
        // the face colour, then inner bevel, and the face fills what remains.
        Frame3D(canvas, rect, top, bottom, FBevelWidth);
    }
    Frame3D(canvas, rect, Color(), Color(), FBorderWidth);
    if (FBevelInner != bvNone) {
        bevelColors(FBevelInner, top, bottom);
        Frame3D(canvas, rect, top, bottom, FBevelWidth);
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(rect);
    if (!Caption().empty()) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->Assign(Font());
        // Without DT_RIGHT or DT_CENTER the text is left-aligned; DT_VCENTER only applies together
        // with DT_SINGLELINE.
        UINT format = DT_SINGLELINE | DT_VCENTER;
        if (FAlignment == taRightJustify) format |= DT_RIGHT;
        else if (FAlignment == taCenter) format |= DT_CENTER;
        HDC dc = canvas->Handle();
        // The canvas font is selected directly into the DC for DrawTextA, and the previous font
        // and background mode are put back afterwards so the canvas's later drawing is unchanged.
        HGDIOBJ oldFont = SelectObject(dc, canvas->Font()->Handle());
        SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(canvas->Font()->Color())));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        RECT r = rect;
        // The text is clipped and centred within the face rectangle that is left after the bevels
        // and border.
        DrawTextA(dc, Caption().c_str(), -1, &r, format);
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
    }
}

// ---------------------------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    FControlStyle |= csReplicatable;
    // The default bevel size is 50 by 50.
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value) {
    if (FShape == value) return;
    FShape = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* canvas = Canvas();
    // For a lowered style the first colour is the shadow, so the top or left line looks cut in; a
    // raised style swaps the two colours.
    const TColor shadow = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor light = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = Width(), h = Height();
    // A line of the edge's first colour with one of its second colour beside it, inward.
    auto line = [&](TPoint from, TPoint to, TPoint step) {
        // LineTo leaves out its end pixel, so a line ending at w or h covers up to w - 1 or h - 1.
        canvas->Pen()->SetColor(shadow);
        canvas->MoveTo(from.x, from.y);
        canvas->LineTo(to.x, to.y);
        canvas->Pen()->SetColor(light);
        canvas->MoveTo(from.x + step.x, from.y + step.y);
        canvas->LineTo(to.x + step.x, to.y + step.y);
    };
    canvas->Pen()->SetWidth(1);
    switch (FShape) {
    case bsBox: {
        TRect r = Rect(0, 0, w, h);
        Frame3D(canvas, r, shadow, light, 1);
        break;
    }
    case bsFrame: {
        // Two all-shadow and all-light frames, offset by one pixel, give an etched frame: the
        // light frame lies just inside and below-right of the shadow frame.
        TRect outer = Rect(0, 0, w - 1, h - 1);
        Frame3D(canvas, outer, shadow, shadow, 1);
        TRect inner = Rect(1, 1, w, h);
        Frame3D(canvas, inner, light, light, 1);
        break;
    }
    case bsTopLine: line(Point(0, 0), Point(w, 0), Point(0, 1)); break;
    // The bottom and right lines start at the second-last pixel so that the companion line, one
    // step further, still falls inside the control.
    case bsBottomLine: line(Point(0, h - 2), Point(w, h - 2), Point(0, 1)); break;
    case bsLeftLine: line(Point(0, 0), Point(0, h), Point(1, 0)); break;
    case bsRightLine: line(Point(w - 2, 0), Point(w - 2, h), Point(1, 0)); break;
    case bsSpacer: break;
    }
}

// ---------------------------------------------------------------------------------------------
// TImage, TPaintBox

// The designer's dashed outline of a control that may paint nothing.
static void DrawDesignFrame(TCanvas* canvas, const TRect& rect) {
    canvas->Pen()->SetStyle(psDash);
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsClear);
    // A clear brush leaves the inside unfilled, so only the dashed outline is drawn.
    canvas->Rectangle(rect);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(new TPicture) {
    FControlStyle |= csReplicatable;
    SetBounds(Left(), Top(), 105, 105);
    // Any change to the picture, including a newly assigned graphic, passes through
    // PictureChanged.
    FPicture->OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage() {
    // The picture is deleted last because the picture's change handler calls back into this
    // control.
    Destroying();
    delete FPicture;
}

void TImage::SetStretch(bool value) { ChangeProperty(FStretch, value); }

void TImage::SetTransparent(bool value) {
    if (value == FTransparent) return;
    FTransparent = value;
    // The flag is pushed onto the current graphic through PictureChanged rather than set only on
    // this field.
    PictureChanged();
}

void TImage::PictureChanged() {
    // The flag is reapplied on every change, so a graphic assigned later takes the current
    // Transparent setting as well.
    if (TGraphic* graphic = FPicture->Graphic()) graphic->SetTransparent(FTransparent);
    Invalidate();
}

void TImage::Paint() {
    // In design mode the outline is drawn first and the picture is drawn over it.
    if (HasState(csDesigning)) DrawDesignFrame(Canvas(), ClientRect());
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty()) return;
    // Without Stretch the draw rectangle is the graphic's own size, so StretchDraw draws it
    // unscaled at the top-left corner.
    Canvas()->StretchDraw(FStretch ? ClientRect() : Rect(0, 0, graphic->Width(), graphic->Height()), graphic);
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
    FControlStyle |= csReplicatable;
    SetBounds(Left(), Top(), 105, 105);
}

void TPaintBox::Paint() {
    Canvas()->Font()->Assign(Font());
    // The font and brush are set before OnPaint so the handler starts with the control's own font
    // and colour.
    Canvas()->Brush()->SetColor(Color());
    if (HasState(csDesigning)) DrawDesignFrame(Canvas(), ClientRect());
    if (OnPaint) OnPaint(this);
}

// ---------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    WindowHooks hooks;
    // Every message returns 0; only WM_TIMER has an effect, raising Timer.
    hooks.message = [this](UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_TIMER) Timer();
        return 0;
    };
    hooks.visible = [] { return false; };
    // HWND_MESSAGE makes this a message-only window that exists only to receive the timer's
    // messages.
    FWindow = winRegisterWindow("TPUtilWindow", "", HWND_MESSAGE, std::move(hooks));
    // Starts the timer with the defaults (enabled, 1000 ms) as soon as the component exists.
    UpdateTimer();
}

TTimer::~TTimer() {
    Destroying();
    // The timer is killed before its window is unregistered, so no tick arrives for a window that
    // no longer exists.
    KillTimer(FWindow, 1);
    winUnregisterWindow(FWindow);
}

void TTimer::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value) {
    if (value == FInterval) return;
    FInterval = value;
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    // Killing first and then setting again restarts the period, so any change to Enabled or
    // Interval begins a fresh full interval. Timer id 1 is the only timer on this window.
    KillTimer(FWindow, 1);
    if (FInterval != 0 && FEnabled) SetTimer(FWindow, 1, FInterval, nullptr);
}

void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}
