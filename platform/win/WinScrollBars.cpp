// The standard scroll bars of windows: their state, their classic look and the tracking of a press.
#include "win/Gdi.h"
#include "win/Windows.h"

#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// The thumb never gets shorter than this, however long the range.
constexpr int kMinThumb = 8;
// A held arrow or page steps again after the first delay, then at the repeat interval.
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 50;

struct Bar {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool shown = false;
};

struct Bars {
    Bar bar[2];  // SB_HORZ, SB_VERT
};

std::map<HWND, Bars>& windows() {
    static std::map<HWND, Bars> map;
    return map;
}

// The window's bars, made on first use; windows that are gone lose theirs then. (Handles are never
// used again, so a window found here is the one that made its bars.)
Bars* barsOf(HWND window) {
    auto& map = windows();
    auto it = map.find(window);
    if (it != map.end()) return &it->second;
    if (!IsWindow(window)) return nullptr;
    std::erase_if(map, [](const auto& entry) { return !IsWindow(entry.first); });
    return &map[window];
}

Bar* barOf(HWND window, int bar) {
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    Bars* bars = barsOf(window);
    return bars ? &bars->bar[bar] : nullptr;
}

int lastPos(const Bar& b) { return std::max(b.min, b.max - std::max(static_cast<int>(b.page), 1) + 1); }

bool scrollable(const Bar& b) { return b.max > b.min && (b.page == 0 || static_cast<int>(b.page) <= b.max - b.min); }

// The parts of a bar along its axis, as offsets from the start of its rectangle.
struct Parts {
    int arrow = 0;                    // length of each arrow button
    int trackStart = 0, trackEnd = 0;
    int thumbStart = 0, thumbEnd = 0;  // equal when there is no thumb
};

int alongLength(int bar, const RECT& r) { return bar == SB_VERT ? r.bottom - r.top : r.right - r.left; }
int acrossLength(int bar, const RECT& r) { return bar == SB_VERT ? r.right - r.left : r.bottom - r.top; }
int along(int bar, const RECT& r, POINT p) { return bar == SB_VERT ? p.y - r.top : p.x - r.left; }

Parts partsOf(const Bar& b, int bar, const RECT& rect, int pos) {
    Parts parts;
    const int length = alongLength(bar, rect);
    parts.arrow = std::min(acrossLength(bar, rect), length / 2);
    parts.trackStart = parts.arrow;
    parts.trackEnd = length - parts.arrow;
    parts.thumbStart = parts.thumbEnd = parts.trackStart;
    const int track = parts.trackEnd - parts.trackStart;
    if (!scrollable(b) || track < kMinThumb) return parts;
    const int range = b.max - b.min + 1;
    int thumb = b.page ? static_cast<int>(static_cast<long long>(track) * b.page / range) : parts.arrow;
    thumb = std::max(thumb, kMinThumb);
    if (thumb >= track) return parts;
    const int span = lastPos(b) - b.min;
    const int offset = span > 0 ? static_cast<int>(static_cast<long long>(track - thumb) * (pos - b.min) / span) : 0;
    parts.thumbStart = parts.trackStart + std::clamp(offset, 0, track - thumb);
    parts.thumbEnd = parts.thumbStart + thumb;
    return parts;
}

RECT partRect(int bar, const RECT& rect, int from, int to) {
    RECT r = rect;
    if (bar == SB_VERT) {
        r.top = rect.top + from;
        r.bottom = rect.top + to;
    } else {
        r.left = rect.left + from;
        r.right = rect.left + to;
    }
    return r;
}

enum class Part { None, LineBack, LineForward, PageBack, PageForward, Thumb };

Part partAt(const Parts& parts, int offset) {
    if (offset < parts.trackStart) return Part::LineBack;
    if (offset >= parts.trackEnd) return Part::LineForward;
    if (parts.thumbEnd == parts.thumbStart) return Part::None;
    if (offset < parts.thumbStart) return Part::PageBack;
    if (offset >= parts.thumbEnd) return Part::PageForward;
    return Part::Thumb;
}

// ---- Tracking --------------------------------------------------------------------------------

struct Tracking {
    HWND window = nullptr;
    int bar = SB_VERT;
    RECT rect{};
    Part part = Part::None;
    POINT point{};
    int grab = 0;  // where in the thumb the mouse holds it
    std::unique_ptr<QTimer> timer;
};

Tracking* gTracking = nullptr;

void redraw(HWND window) { winInvalidateWindow(window); }

// Sends the scroll message; a window that throws or goes away ends the tracking.
void sendScroll(HWND window, int bar, int code, int pos = 0) {
    const WPARAM wParam = static_cast<WPARAM>(static_cast<WORD>(code)) |
                          (static_cast<WPARAM>(static_cast<WORD>(pos)) << 16);
    SendMessageA(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, wParam, 0);
}

// The part under the mouse is the one pressed: a step repeats only while the mouse stays on it.
bool stillOnPressedPart() {
    Bar* b = barOf(gTracking->window, gTracking->bar);
    if (!b) return false;
    const Parts parts = partsOf(*b, gTracking->bar, gTracking->rect, b->pos);
    const RECT& r = gTracking->rect;
    const POINT p = gTracking->point;
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return false;
    return partAt(parts, along(gTracking->bar, r, p)) == gTracking->part;
}

void step() {
    if (!gTracking || !stillOnPressedPart()) return;
    switch (gTracking->part) {
    case Part::LineBack: sendScroll(gTracking->window, gTracking->bar, SB_LINEUP); break;
    case Part::LineForward: sendScroll(gTracking->window, gTracking->bar, SB_LINEDOWN); break;
    case Part::PageBack: sendScroll(gTracking->window, gTracking->bar, SB_PAGEUP); break;
    case Part::PageForward: sendScroll(gTracking->window, gTracking->bar, SB_PAGEDOWN); break;
    default: break;
    }
}

void stopTracking() {
    if (!gTracking) return;
    HWND window = gTracking->window;
    // The timer may be the one whose signal runs now.
    if (gTracking->timer) {
        gTracking->timer->stop();
        gTracking->timer.release()->deleteLater();
    }
    delete gTracking;
    gTracking = nullptr;
    redraw(window);
}

void repeat() {
    if (!gTracking) return;
    try {
        gTracking->timer->setInterval(kRepeatMs);
        step();
    } catch (...) {
        // Nothing may unwind into the event loop; the press ends here.
        stopTracking();
    }
}

int thumbPosAt(const Bar& b, int bar, const RECT& rect, int thumbStart) {
    const Parts parts = partsOf(b, bar, rect, b.min);
    const int thumb = parts.thumbEnd - parts.thumbStart;
    const int free = parts.trackEnd - parts.trackStart - thumb;
    if (free <= 0) return b.min;
    const int offset = std::clamp(thumbStart - parts.trackStart, 0, free);
    const int span = lastPos(b) - b.min;
    return b.min + static_cast<int>((static_cast<long long>(offset) * span + free / 2) / free);
}

// ---- Painting --------------------------------------------------------------------------------

void fillChecker(HDC dc, const RECT& r, COLORREF a, COLORREF b) {
    HBRUSH brush = CreateSolidBrush(a);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left + ((y + r.left) & 1); x < r.right; x += 2) SetPixel(dc, x, y, b);
}

void drawButtonFace(HDC dc, RECT r, bool pressed) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (pressed) {
        HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
        FrameRect(dc, &r, shadow);
    } else {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    }
}

// A filled triangle pointing back (up or left) or forward (down or right), centred in r.
void drawArrow(HDC dc, const RECT& r, int bar, bool forward, bool enabled, bool pressed) {
    const int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    const int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0);
    const int cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
    auto triangle = [&](int dx, int dy, COLORREF color) {
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        for (int i = 0; i < size; ++i) {
            // Rows of the triangle, from its tip to its base.
            const int tip = forward ? size / 2 - i : i - size / 2;
            if (bar == SB_VERT) {
                MoveToEx(dc, cx - i + dx, cy + tip + dy, nullptr);
                LineTo(dc, cx + i + 1 + dx, cy + tip + dy);
            } else {
                MoveToEx(dc, cx + tip + dx, cy - i + dy, nullptr);
                LineTo(dc, cx + tip + dx, cy + i + 1 + dy);
            }
        }
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    };
    if (enabled) {
        triangle(0, 0, GetSysColor(COLOR_BTNTEXT));
    } else {
        triangle(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        triangle(0, 0, GetSysColor(COLOR_BTNSHADOW));
    }
}

}  // namespace

// ---- The API ---------------------------------------------------------------------------------

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redrawBar) {
    Bar* b = barOf(window, bar);
    if (!b || !info) return 0;
    const Bar before = *b;
    if (info->fMask & SIF_RANGE) {
        b->min = info->nMin;
        b->max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) b->page = info->nPage;
    b->page = std::min<UINT>(b->page, static_cast<UINT>(b->max - b->min + 1));
    if (info->fMask & SIF_POS) b->pos = info->nPos;
    b->pos = std::clamp(b->pos, b->min, lastPos(*b));
    if (!gTracking || gTracking->window != window || gTracking->part != Part::Thumb) b->trackPos = b->pos;
    const bool changed = b->min != before.min || b->max != before.max || b->page != before.page || b->pos != before.pos;
    if (redrawBar && b->shown && changed) redraw(window);
    return b->pos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
    Bar* b = barOf(window, bar);
    if (!b || !info) return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = b->min;
        info->nMax = b->max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = b->page;
    if (info->fMask & SIF_POS) info->nPos = b->pos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->trackPos;
    return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
    Bars* bars = barsOf(window);
    if (!bars) return FALSE;
    bool changed = false;
    for (int which : {SB_HORZ, SB_VERT}) {
        if (bar != which && bar != SB_BOTH) continue;
        changed = changed || bars->bar[which].shown != (show != FALSE);
        bars->bar[which].shown = show != FALSE;
    }
    if (changed) {
        if (gTracking && gTracking->window == window) stopTracking();
        SendMessageA(window, WM_NCCALCSIZE, TRUE, 0);
        redraw(window);
    }
    return TRUE;
}

bool winScrollBarShown(HWND window, int bar) {
    Bar* b = barOf(window, bar);
    return b && b->shown;
}

void winDrawScrollBar(HWND window, int bar, HDC dc, const RECT& rect) {
    Bar* b = barOf(window, bar);
    if (!b || !dc || rect.right <= rect.left || rect.bottom <= rect.top) return;
    const bool tracking = gTracking && gTracking->window == window && gTracking->bar == bar;
    const bool thumbHeld = tracking && gTracking->part == Part::Thumb;
    const Parts parts = partsOf(*b, bar, rect, thumbHeld ? b->trackPos : b->pos);
    const bool enabled = scrollable(*b);
    const bool held = tracking && stillOnPressedPart();
    auto pressed = [&](Part part) { return held && gTracking->part == part; };

    const RECT back = partRect(bar, rect, 0, parts.arrow);
    const RECT forward = partRect(bar, rect, parts.trackEnd, alongLength(bar, rect));
    drawButtonFace(dc, back, pressed(Part::LineBack));
    drawArrow(dc, back, bar, false, enabled, pressed(Part::LineBack));
    drawButtonFace(dc, forward, pressed(Part::LineForward));
    drawArrow(dc, forward, bar, true, enabled, pressed(Part::LineForward));

    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW), shadow = GetSysColor(COLOR_BTNSHADOW);
    auto track = [&](int from, int to, bool down) {
        if (to > from) fillChecker(dc, partRect(bar, rect, from, to), down ? shadow : face, down ? dark : light);
    };
    track(parts.trackStart, parts.thumbStart, pressed(Part::PageBack));
    track(parts.thumbEnd, parts.trackEnd, pressed(Part::PageForward));
    if (parts.thumbEnd > parts.thumbStart) drawButtonFace(dc, partRect(bar, rect, parts.thumbStart, parts.thumbEnd), false);
}

void winScrollBarTrackStart(HWND window, int bar, const RECT& rect, POINT point) {
    stopTracking();
    Bar* b = barOf(window, bar);
    if (!b || !b->shown || !scrollable(*b)) return;
    const Parts parts = partsOf(*b, bar, rect, b->pos);
    const Part part = partAt(parts, along(bar, rect, point));
    if (part == Part::None) return;
    gTracking = new Tracking{window, bar, rect, part, point, along(bar, rect, point) - parts.thumbStart, nullptr};
    b->trackPos = b->pos;
    redraw(window);
    if (part == Part::Thumb) return;
    gTracking->timer = std::make_unique<QTimer>();
    gTracking->timer->setInterval(kFirstRepeatMs);
    QObject::connect(gTracking->timer.get(), &QTimer::timeout, &repeat);
    gTracking->timer->start();
    try {
        step();
    } catch (...) {
        stopTracking();
        throw;
    }
}

bool winScrollBarTracking(HWND window) { return gTracking && gTracking->window == window; }

void winScrollBarTrackMove(HWND window, POINT point) {
    if (!winScrollBarTracking(window)) return;
    const bool wasOn = stillOnPressedPart();
    gTracking->point = point;
    if (gTracking->part != Part::Thumb) {
        if (wasOn != stillOnPressedPart()) redraw(window);
        return;
    }
    Bar* b = barOf(window, gTracking->bar);
    if (!b) return stopTracking();
    const int pos = thumbPosAt(*b, gTracking->bar, gTracking->rect, along(gTracking->bar, gTracking->rect, point) - gTracking->grab);
    if (pos == b->trackPos) return;
    b->trackPos = pos;
    redraw(window);
    sendScroll(window, gTracking->bar, SB_THUMBTRACK, pos);
}

void winScrollBarTrackEnd(HWND window, POINT point) {
    if (!winScrollBarTracking(window)) return;
    winScrollBarTrackMove(window, point);
    if (!winScrollBarTracking(window)) return;
    const int bar = gTracking->bar;
    const bool thumb = gTracking->part == Part::Thumb;
    Bar* b = barOf(window, bar);
    const int pos = b ? b->trackPos : 0;
    stopTracking();
    if (thumb) sendScroll(window, bar, SB_THUMBPOSITION, pos);
    sendScroll(window, bar, SB_ENDSCROLL);
}
