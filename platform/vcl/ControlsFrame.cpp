// Controls, the frame of a window that keeps it itself: its border and standard scroll bars.
#include "vcl/Controls.h"

#include "vcl/Bridge.h"
#include "win/Gdi.h"
#include "win/Windows.h"

#include <algorithm>

// The border is two pixels wide with Ctl3D and one without.
int TWindowFrame::Border() const { return FControl->Ctl3D() ? 2 : 1; }

// With Ctl3D and only a vertical bar, every side is 2 and the right side also gets the bar width:
// 2 + 17 = 19 when SM_CXVSCROLL is 17.
TRect TWindowFrame::Margins() const {
    const int border = Border();
    TRect margins(border, border, border, border);
    if (FVertBarShown) margins.right += GetSystemMetrics(SM_CXVSCROLL);
    if (FHorzBarShown) margins.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return margins;
}

int TWindowFrame::ClientWidth() const {
    const TRect m = Margins();
    // Clamped to 0 when the control is narrower than its margins; ClientHeight does the same.
    return std::max(0, FControl->Width() - m.left - m.right);
}

int TWindowFrame::ClientHeight() const {
    const TRect m = Margins();
    return std::max(0, FControl->Height() - m.top - m.bottom);
}

TPoint TWindowFrame::ClientOrigin() const {
    // The base TControl origin is the window's screen corner, and the margins move it to the
    // client area's corner.
    const TPoint window = FControl->TControl::ClientOrigin();
    const TRect m = Margins();
    return Point(window.x + m.left, window.y + m.top);
}

bool TWindowFrame::BarShown(int bar) const { return bar == SB_VERT ? FVertBarShown : FHorzBarShown; }

TRect TWindowFrame::ScrollBarRect(int bar) const {
    const TRect m = Margins();
    const int border = Border(), width = FControl->Width(), height = FControl->Height();
    // The vertical bar fills the right margin inside the border and stops at the bottom margin,
    // leaving the corner to the horizontal bar's row. With width 100, Ctl3D and a 17-pixel bar, it
    // spans x 81 to 98.
    if (bar == SB_VERT) return Rect(width - m.right, m.top, width - border, height - m.bottom);
    return Rect(m.left, height - m.bottom, width - m.right, height - border);
}

void TWindowFrame::Update() {
    HWND handle = FControl->Handle();
    // The bars' visibility is read from the window, then the margins it gives are passed to the
    // widget.
    FVertBarShown = winScrollBarShown(handle, SB_VERT);
    FHorzBarShown = winScrollBarShown(handle, SB_HORZ);
    PlaceClient();
}

void TWindowFrame::Forget() {
    FVertBarShown = FHorzBarShown = false;
    PlaceClient();
}

void TWindowFrame::PlaceClient() {
    // Nothing is placed while there is no widget.
    if (FControl->HasWidget()) vclSetFramedMargins(vclWidgetOf(FControl), Margins());
}

LRESULT TWindowFrame::HitTest(TPoint screenPoint) const {
    const TPoint window = FControl->TControl::ClientOrigin();
    // Screen coordinates become window-relative. The bars are tested before the client area, and
    // any other point counts as border.
    const TPoint p = Point(screenPoint.x - window.x, screenPoint.y - window.y);
    if (FVertBarShown && ScrollBarRect(SB_VERT).Contains(p)) return HTVSCROLL;
    if (FHorzBarShown && ScrollBarRect(SB_HORZ).Contains(p)) return HTHSCROLL;
    const TRect m = Margins();
    if (Rect(m.left, m.top, FControl->Width() - m.right, FControl->Height() - m.bottom).Contains(p)) return HTCLIENT;
    return HTBORDER;
}

// The sunken edge (a single line without Ctl3D), the scroll bars and the corner between them.
void TWindowFrame::Paint(HDC dc) {
    RECT frame = Rect(0, 0, FControl->Width(), FControl->Height());
    if (FControl->Ctl3D()) DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
    else FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
    // The edge needs no handle, but the bars are drawn through the window.
    if (!FControl->HandleAllocated()) return;
    HWND handle = FControl->Handle();
    if (FVertBarShown) winDrawScrollBar(handle, SB_VERT, dc, ScrollBarRect(SB_VERT));
    if (FHorzBarShown) winDrawScrollBar(handle, SB_HORZ, dc, ScrollBarRect(SB_HORZ));
    // Filling the corner covers the square that neither bar draws.
    if (FVertBarShown && FHorzBarShown) {
        const TRect v = ScrollBarRect(SB_VERT), h = ScrollBarRect(SB_HORZ);
        const RECT corner = Rect(v.left, h.top, v.right, h.bottom);
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

bool TWindowFrame::Handle(TMessage& message) {
    // The coordinates are sign-extended from 16 bits, because positions left of or above the
    // primary screen are negative.
    const auto x = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(message.LParam)));
    const auto y = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(message.LParam)));
    switch (message.Msg) {
    case WM_NCHITTEST: message.Result = HitTest(Point(x, y)); return true;
    case WM_NCPAINT: Paint(reinterpret_cast<HDC>(message.WParam)); return true;
    case WM_NCLBUTTONDOWN: {
        const LRESULT hit = static_cast<LRESULT>(message.WParam);
        // Only presses on a bar start tracking; other non-client presses are reported as handled
        // and do nothing.
        if (hit != HTVSCROLL && hit != HTHSCROLL) return true;
        const TPoint window = FControl->TControl::ClientOrigin();
        const int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
        winScrollBarTrackStart(FControl->Handle(), bar, ScrollBarRect(bar), Point(x - window.x, y - window.y));
        return true;
    }
    // False lets the caller handle the message.
    default: return false;
    }
}
