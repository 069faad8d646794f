// The GDI's lines, shapes and raster operations: cosmetic and wide pens, rectangles, ellipses and
// rounded rectangles from spans, fills, frames, edges, pixels and copies between images.
#include "win/Gdi.h"

#include "win/GdiInternals_p.h"
#include "win/Gdi_p.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace gdi {

namespace {

// How a binary raster operation puts a colour onto the destination.
struct Ink {
    // When set, the raster operation leaves the destination unchanged, and the fill and stroke
    // helpers return before touching the painter.
    bool skip = false;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    QColor color;
};

// Maps a binary raster operation to a Qt composition mode over the given colour; any value not
// listed, including R2_COPYPEN, keeps plain SourceOver with the colour unchanged.
Ink inkFor(int rop2, const QColor& color) {
    Ink ink;
    ink.color = color;
    switch (rop2) {
    // Black and white keep SourceOver but replace the colour, so the pen or brush colour passed in
    // plays no part.
    case R2_BLACK: ink.color = Qt::black; break;
    case R2_WHITE: ink.color = Qt::white; break;
    case R2_NOP: ink.skip = true; break;
    case R2_NOTMERGEPEN: ink.mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case R2_MASKNOTPEN: ink.mode = QPainter::RasterOp_NotSourceAndDestination; break;
    case R2_NOTCOPYPEN: ink.mode = QPainter::RasterOp_NotSource; break;
    case R2_MASKPENNOT: ink.mode = QPainter::RasterOp_SourceAndNotDestination; break;
    // RasterOp_NotDestination ignores the source, so callers that only invert may pass any colour.
    case R2_NOT: ink.mode = QPainter::RasterOp_NotDestination; break;
    case R2_XORPEN: ink.mode = QPainter::RasterOp_SourceXorDestination; break;
    case R2_NOTMASKPEN: ink.mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
    case R2_MASKPEN: ink.mode = QPainter::RasterOp_SourceAndDestination; break;
    case R2_NOTXORPEN: ink.mode = QPainter::RasterOp_NotSourceXorDestination; break;
    case R2_MERGENOTPEN: ink.mode = QPainter::RasterOp_NotSourceOrDestination; break;
    case R2_MERGEPENNOT: ink.mode = QPainter::RasterOp_SourceOrNotDestination; break;
    case R2_MERGEPEN: ink.mode = QPainter::RasterOp_SourceOrDestination; break;
    default: break;  // R2_COPYPEN
    }
    return ink;
}

// Fills device rectangles with one ink; each pixel is touched once, so XOR inks invert exactly.
void fillRects(QPainter* p, const std::vector<QRect>& rects, const Ink& ink) {
    // A null painter or a no-op ink draws nothing.
    if (!p || ink.skip) return;
    p->setCompositionMode(ink.mode);
    for (const QRect& r : rects)
        if (!r.isEmpty()) p->fillRect(r, ink.color);
    // The mode is restored so that later drawing through the same painter is not combined with the
    // destination by this ink's raster operation.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Hatch codes outside the six listed fall back to a solid brush.
Qt::BrushStyle hatchStyle(int hatch) {
    switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    case HS_DIAGCROSS: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Fills device rectangles with a brush; a hatched brush shows the background colour in its gaps
// when the background mode is opaque.
void fillWithBrush(QPainter* p, const DcState& s, const BrushData& brush, const std::vector<QRect>& rects, int rop2) {
    // A null brush draws nothing; every style other than hatched is filled as a solid block of
    // brush.color.
    if (!p || brush.style == BS_NULL) return;
    if (brush.style != BS_HATCHED) {
        fillRects(p, rects, inkFor(rop2, qcolor(brush.color)));
        return;
    }
    Ink ink = inkFor(rop2, qcolor(brush.color));
    if (ink.skip) return;
    QBrush qbrush(ink.color, hatchStyle(brush.hatch));
    // Qt fills the gaps of a pattern brush with the painter's background only in opaque background
    // mode; in transparent mode the gaps keep the destination.
    if (s.bkMode == OPAQUE) {
        p->setBackgroundMode(Qt::OpaqueMode);
        p->setBackground(qcolor(s.bkColor));
    }
    p->setCompositionMode(ink.mode);
    for (const QRect& r : rects)
        if (!r.isEmpty()) p->fillRect(r, qbrush);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The background mode is reset to transparent on every path through here, even when it was
    // never set to opaque.
    p->setBackgroundMode(Qt::TransparentMode);
}

// Merges pixels into horizontal or vertical runs.
std::vector<QRect> runsOf(const std::vector<QPoint>& points) {
    // Each point is compared only with the last run, so only consecutive points merge. A run that
    // is still one pixel can grow either way. Example: (5,2),(6,2),(7,2) become one rect x 5..7 at
    // y 2, and a following (7,3) starts a new rect because that run is three wide and one high. A
    // point listed twice becomes two rects.
    std::vector<QRect> rects;
    for (const QPoint& pt : points) {
        if (!rects.empty()) {
            QRect& r = rects.back();
            if (r.height() == 1 && pt.y() == r.top()) {
                if (pt.x() == r.right() + 1) { r.setRight(pt.x()); continue; }
                if (pt.x() == r.left() - 1) { r.setLeft(pt.x()); continue; }
            }
            if (r.width() == 1 && pt.x() == r.left()) {
                if (pt.y() == r.bottom() + 1) { r.setBottom(pt.y()); continue; }
                if (pt.y() == r.top() - 1) { r.setTop(pt.y()); continue; }
            }
        }
        // A point that is not next to the end of the last run starts a new 1x1 rect.
        rects.emplace_back(pt, QSize(1, 1));
    }
    return rects;
}

// The pixels of a line from (x0, y0) towards (x1, y1), the end point left out.
void linePixels(int x0, int y0, int x1, int y1, std::vector<QPoint>& out) {
    // Integer Bresenham with one error term for both axes: dy is kept negative, so err = dx + dy
    // starts at the balance between the two.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    // Each pass emits the current pixel before stepping, so the loop stops on reaching the end
    // point without emitting it, and equal ends emit nothing. Example (0,0) to (3,1): dx 3, dy -1,
    // err 2 gives (0,0), (1,0), (2,1). Leaving the end out lets consecutive segments share a
    // vertex without inverting it twice under XOR.
    while (x != x1 || y != y1) {
        out.emplace_back(x, y);
        const int e2 = 2 * err;
        // Steps in x while the doubled error has not fallen below dy, and in y while it has not
        // risen above dx; a diagonal step takes both.
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// On/off run lengths of the cosmetic pen styles.
std::vector<int> dashPattern(int style) {
    // Even entries are "on" lengths and odd entries "off" lengths, counted in pixels along the
    // stroked pixel list; an empty result means a solid line.
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

bool penIsNull(const DcState& s) { return s.pen.style == PS_NULL; }

// Strokes an open or closed path of device points with the selected pen.
void strokePath(QPainter* p, const DcState& s, const std::vector<QPoint>& path, bool closed) {
    // A null pen, a no-op ink, an empty path or a missing painter draws nothing.
    if (!p || penIsNull(s) || path.empty()) return;
    const Ink ink = inkFor(s.rop2, qcolor(s.pen.color));
    if (ink.skip) return;
    // Pens wider than one pixel go through QPainter with round caps and joins, drawn solid
    // whatever the pen's dash style.
    if (s.pen.width > 1) {
        QPen pen(ink.color, s.pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->setCompositionMode(ink.mode);
        QPolygon poly;
        for (const QPoint& pt : path) poly << pt;
        if (closed)
            p->drawPolygon(poly);
        else
            p->drawPolyline(poly);
        // Pen and mode are reset so the next fill through this painter is not outlined or combined
        // with the destination.
        p->setPen(Qt::NoPen);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    // A cosmetic pen is drawn as exact pixels: every segment's pixels, each without its end point,
    // so every vertex of the path is drawn once.
    std::vector<QPoint> pixels;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        linePixels(path[i].x(), path[i].y(), path[i + 1].x(), path[i + 1].y(), pixels);
    // The closing segment returns to the first point, whose pixel the first segment already
    // emitted, so it is not drawn twice.
    if (closed && path.size() > 1) linePixels(path.back().x(), path.back().y(), path.front().x(), path.front().y(), pixels);
    const std::vector<int> pattern = dashPattern(s.pen.style);
    if (pattern.empty()) {
        fillRects(p, runsOf(pixels), ink);
        return;
    }
    std::vector<QPoint> on, off;
    std::size_t segment = 0;
    // The dash counter runs on across segments and corners, so a pattern started on one segment
    // continues on the next. Example PS_DOT {3,3}: pixels 0 to 2 on, 3 to 5 off, 6 to 8 on.
    int left = pattern[0];
    for (const QPoint& pt : pixels) {
        (segment % 2 == 0 ? on : off).push_back(pt);
        if (--left == 0) {
            // Wraps to the first entry after the last, so the pattern repeats for the whole path.
            segment = (segment + 1) % pattern.size();
            left = pattern[segment];
        }
    }
    fillRects(p, runsOf(on), ink);
    // Gaps are painted only with an opaque background, in the background colour under the same
    // raster operation as the dashes.
    if (s.bkMode == OPAQUE) fillRects(p, runsOf(off), inkFor(s.rop2, qcolor(s.bkColor)));
}

}  // namespace

std::pair<int, int> ellipseRow(int w, int h, int row) {
    const double rx = w / 2.0;
    const double ry = h / 2.0;
    const double dy = (row + 0.5 - ry) / ry;
    const double dx = dy * dy >= 1.0 ? 0.0 : rx * std::sqrt(1.0 - dy * dy);
    int left = static_cast<int>(std::ceil(rx - dx - 0.5));
    int right = w - left;
    // A row too narrow to keep any pixel is widened to its middle: one pixel for odd w (w 7 gives
    // 3..4), two for even w (w 8 gives 3..5), so no row of the shape is empty.
    if (left >= right) {
        left = (w - 1) / 2;
        right = w - left;
    }
    return {left, right};
}

// Rows outside [0, height) are dropped. top is the device y of the first row produced, and each
// pair is an absolute [left, right) in device x; from >= to gives no rows.
Spans ellipseSpans(const QRect& box, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, box.height());
    Spans s;
    s.top = box.top() + from;
    for (int row = from; row < to; ++row) {
        auto [l, r] = ellipseRow(box.width(), box.height(), row);
        s.rows.emplace_back(box.left() + l, box.left() + r);
    }
    return s;
}

// The corner ellipse is clamped to the box, so oversized corners make an ellipse and a zero width
// or height makes a plain rectangle.
Spans roundRectSpans(const QRect& box, int ew, int eh, int from, int to) {
    ew = std::clamp(ew, 0, box.width());
    eh = std::clamp(eh, 0, box.height());
    const int h = box.height();
    from = std::max(from, 0);
    to = std::min(to, h);
    Spans s;
    s.top = box.top() + from;
    // The top eh/2 rows use the corner ellipse's upper rows and the bottom eh - eh/2 rows its
    // lower rows, so an odd middle row goes to the bottom. Example h 20, eh 5: rows 0 and 1 use
    // ellipse rows 0 and 1; rows 17 to 19 use 2 to 4; the rows between have no inset.
    const int upper = eh / 2;
    for (int row = from; row < to; ++row) {
        int inset = 0;
        int er = -1;
        if (row < upper)
            er = row;
        else if (row >= h - (eh - upper))
            er = row - (h - eh);
        // Only the left inset of the corner row is used and mirrored on the right, keeping the
        // shape symmetric; box.right() + 1 makes the right end exclusive.
        if (er >= 0 && ew > 0 && eh > 0) inset = ellipseRow(ew, eh, er).first;
        s.rows.emplace_back(box.left() + inset, box.right() + 1 - inset);
    }
    return s;
}

// Splits the rows of a shape for a one-pixel pen: the first and last rows are all outline, and
// each row between keeps as outline only what sticks out past the rows above and below. Rows are
// assumed consecutive from spans.top, and empty rows are skipped.
void splitOutline(const Spans& spans, std::vector<QRect>& outline, std::vector<QRect>& inside) {
    const int n = static_cast<int>(spans.rows.size());
    for (int i = 0; i < n; ++i) {
        const auto [l, r] = spans.rows[static_cast<std::size_t>(i)];
        const int y = spans.top + i;
        if (r <= l) continue;
        if (i == 0 || i == n - 1) {
            outline.emplace_back(QPoint(l, y), QPoint(r - 1, y));
            continue;
        }
        const auto [pl, pr] = spans.rows[static_cast<std::size_t>(i - 1)];
        const auto [nl, nr] = spans.rows[static_cast<std::size_t>(i + 1)];
        // The outline runs along this row up to where the narrower of the rows above and below
        // begins, so that it meets theirs at a corner and leaves no gap.
        const int a = std::max({l + 1, pl, nl});
        // Example: row 2..12 with 4..10 above and 1..13 below gives a 4 and b 10, so outline 2..3
        // and 10..11 and inside 4..9. When a >= b the row is all outline.
        const int b = std::min({r - 1, pr, nr});
        if (a >= b) {
            outline.emplace_back(QPoint(l, y), QPoint(r - 1, y));
            continue;
        }
        outline.emplace_back(QPoint(l, y), QPoint(a - 1, y));
        outline.emplace_back(QPoint(b, y), QPoint(r - 1, y));
        inside.emplace_back(QPoint(a, y), QPoint(b - 1, y));
    }
}

// One rect one pixel high per non-empty row; the inclusive QRect corners come from the exclusive
// right end minus one.
std::vector<QRect> spanRects(const Spans& spans) {
    std::vector<QRect> rects;
    for (std::size_t i = 0; i < spans.rows.size(); ++i) {
        const auto [l, r] = spans.rows[i];
        if (r > l) rects.emplace_back(QPoint(l, spans.top + static_cast<int>(i)), QPoint(r - 1, spans.top + static_cast<int>(i)));
    }
    return rects;
}

// Gives what the outer spans cover and the inner spans do not, matching rows by device y. An outer
// row with no inner row, or with an empty one, is taken whole; otherwise the parts left of il and
// from ir on are kept, each only if non-empty.
std::vector<QRect> spanRing(const Spans& outer, const Spans& inner) {
    std::vector<QRect> rects;
    for (std::size_t i = 0; i < outer.rows.size(); ++i) {
        const int y = outer.top + static_cast<int>(i);
        const auto [l, r] = outer.rows[i];
        const int j = y - inner.top;
        if (j < 0 || j >= static_cast<int>(inner.rows.size()) || inner.rows[static_cast<std::size_t>(j)].second <= inner.rows[static_cast<std::size_t>(j)].first) {
            if (r > l) rects.emplace_back(QPoint(l, y), QPoint(r - 1, y));
            continue;
        }
        const auto [il, ir] = inner.rows[static_cast<std::size_t>(j)];
        if (il > l) rects.emplace_back(QPoint(l, y), QPoint(il - 1, y));
        if (r > ir) rects.emplace_back(QPoint(ir, y), QPoint(r - 1, y));
    }
    return rects;
}

namespace {

// Puts the corners in order before deviceRect, so a box given right-to-left or bottom-to-top draws
// the same as the ordered one.
QRect normalized(HDC dc, int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return deviceRect(dc, left, top, right, bottom);
}

// A device that takes a picture whole and scales it where it shows it: a PDF, and a printer, which
// prints through one. It keeps every pixel, and holds a picture it is given again only once.
bool takesWholePictures(HDC dc) {
    // True only when the painter exists and its paint engine reports the Pdf type.
    QPainter* painter = painterOf(dc);
    return painter && painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Pdf;
}

// The spans of a shape in the box, the rows from `from` up to `to` of it.
using SpansOf = std::function<Spans(const QRect& box, int from, int to)>;

// The device's rows that the clip lets show, in the coordinates of the box; none known, all.
std::pair<int, int> RowsShown(HDC dc) {
    // Only an error, or an empty clip region while no clip is set, counts as unknown. Otherwise
    // the clip box's top and exclusive bottom, shifted by the origin's y, bound the rows.
    RECT shown{};
    const int kind = GetClipBox(dc, &shown);
    if (kind == RGN_ERROR || (kind == NULLREGION && !dc->s.clipped)) return {INT_MIN, INT_MAX};
    return {shown.top + dc->s.org.y, shown.bottom + dc->s.org.y};
}

// Ellipse and RoundRect: the pen outlines the shape inside the box, the brush fills the rest.
// Without a pen only the rows that show are worked out: a shape far larger than the window (a page
// at a large zoom) costs what the window holds. A PDF or a printer fills such a shape as the shape
// itself, where a rectangle a row would make its document as large as the shape is high.
BOOL drawSpanShape(HDC dc, const QRect& box, const SpansOf& spansOf,
                   const std::function<QPainterPath(const QRectF&)>& pathOf) {
    // Empty boxes succeed without drawing; only a missing painter fails.
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const DcState& s = dc->s;
    if (box.isEmpty()) return TRUE;
    if (penIsNull(s)) {
        // Without a pen the filled area is one pixel smaller at the right and bottom.
        QRect inner(box.topLeft(), QSize(box.width() - 1, box.height() - 1));
        if (inner.isEmpty()) return TRUE;
        // Only a solid brush copied onto a PDF device is drawn as one path; hatches and raster
        // operations still go through spans.
        if (s.brush.style == BS_SOLID && s.rop2 == R2_COPYPEN && takesWholePictures(dc)) {
            sc.p->fillPath(pathOf(QRectF(inner)), qcolor(s.brush.color));
            return TRUE;
        }
        const auto [top, bottom] = RowsShown(dc);
        // Clip rows become row indexes of the shape, and spansOf clamps them to its height.
        // Example: clip rows 100 to 300 and inner.top() 40 give rows 60 to 260; a clip starting
        // above the shape gives a negative start, clamped to 0.
        const int from = top == INT_MIN ? 0 : top - inner.top(), to = bottom == INT_MAX ? INT_MAX : bottom - inner.top();
        fillWithBrush(sc.p, s, s.brush, spanRects(spansOf(inner, from, to)), s.rop2);
        return TRUE;
    }
    // With a pen, every row is worked out, whatever the clip.
    const Spans spans = spansOf(box, 0, INT_MAX);
    const Ink ink = inkFor(s.rop2, qcolor(s.pen.color));
    // A wide pen covers a band w pixels thick inside the box, made from the same shape in a box
    // inset by w on each side; brush and pen fill disjoint rows, so no pixel gets both. If the
    // inset box is empty, inner stays empty and the pen covers the whole shape.
    if (s.pen.width > 1) {
        const int w = s.pen.width;
        const QRect innerBox = box.adjusted(w, w, -w, -w);
        Spans inner;
        if (!innerBox.isEmpty()) inner = spansOf(innerBox, 0, INT_MAX);
        fillWithBrush(sc.p, s, s.brush, spanRects(inner), s.rop2);
        fillRects(sc.p, spanRing(spans, inner), ink);
        return TRUE;
    }
    // A one-pixel pen paints the outline runs from splitOutline, and the brush fills only what
    // lies between them; the pen's dash style is not applied here.
    std::vector<QRect> outline, inside;
    splitOutline(spans, outline, inside);
    fillWithBrush(sc.p, s, s.brush, inside, s.rop2);
    fillRects(sc.p, outline, ink);
    return TRUE;
}

}  // namespace

}  // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------------------------------------
// Images

BOOL gdiDrawImage(HDC dc, const RECT& dest, const QImage& image, const RECT& source, DWORD rop) {
    // Each source-combining code maps to a Qt raster mode; any other code is handed to PatBlt over
    // the destination, which fails for codes PatBlt does not know.
    dc = validDC(dc);
    if (!dc) return FALSE;
    QPainter::CompositionMode mode;
    switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; break;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
    case SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; break;
    case NOTSRCERASE: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; break;
    default: return PatBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, rop);
    }
    QRect d = deviceRect(dc, dest.left, dest.top, dest.right, dest.bottom);
    // RECT right and bottom are exclusive, so one is taken off for QRect's inclusive corners; an
    // empty destination or source fails.
    QRect src(QPoint(source.left, source.top), QPoint(source.right - 1, source.bottom - 1));
    if (d.isEmpty() || src.isEmpty()) return FALSE;
    // An opaque copy whose source lies wholly in the image is handed to a PDF device unscaled, for
    // the device to scale where it shows it.
    if (mode == QPainter::CompositionMode_Source && !image.hasAlphaChannel() && image.rect().contains(src) &&
        takesWholePictures(dc)) {
        Scope sc(dc);
        if (!sc.p) return FALSE;
        sc.p->drawImage(QRectF(d), image, QRectF(src));
        return TRUE;
    }
    // At equal size the source is cut down to the image, and the destination is moved by the same
    // offset. Example: source x -5..94 on an image 80 wide keeps 0..79 and draws 5 pixels further
    // right, 80 wide.
    if (d.size() == src.size()) {
        // Only what the source has is copied.
        const QRect inside = src & image.rect();
        if (inside.isEmpty()) return TRUE;
        d = QRect(d.topLeft() + (inside.topLeft() - src.topLeft()), inside.size());
        src = inside;
    }
    // The piece is made opaque RGB32 so the raster operations combine colours only; any alpha is
    // dropped.
    QImage piece = image.copy(src).convertToFormat(QImage::Format_RGB32);
    // Scaling ignores aspect ratio and uses nearest-neighbour sampling, so pixel values stay exact
    // for the raster operations.
    if (piece.size() != d.size()) piece = piece.scaled(d.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Scope sc(dc);
    if (!sc.p) return FALSE;
    sc.p->setCompositionMode(mode);
    sc.p->drawImage(d.topLeft(), piece);
    return TRUE;
}

BOOL gdiDrawImageAlpha(HDC dc, const RECT& dest, const QImage& image, const RECT& source) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    const QRect d = deviceRect(dc, dest.left, dest.top, dest.right, dest.bottom);
    const QRect src(QPoint(source.left, source.top), QPoint(source.right - 1, source.bottom - 1));
    if (d.isEmpty() || src.isEmpty()) return FALSE;
    // The image's format is kept and drawn with the painter's current mode; with SourceOver, alpha
    // blends.
    QImage piece = image.copy(src);
    if (piece.size() != d.size()) piece = piece.scaled(d.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Scope sc(dc);
    if (!sc.p) return FALSE;
    sc.p->drawImage(d.topLeft(), piece);
    return TRUE;
}

BOOL gdiDrawImageTransparent(HDC dc, const RECT& dest, const QImage& image, const RECT& source, COLORREF transparent) {
    const QRect src(QPoint(source.left, source.top), QPoint(source.right - 1, source.bottom - 1));
    QImage piece = image.copy(src).convertToFormat(QImage::Format_ARGB32);
    // Only the RGB part is compared; the key value with its alpha bits zero is what a matching
    // pixel is set to.
    const QRgb key = qcolor(transparent).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < piece.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(piece.scanLine(y));
        for (int x = 0; x < piece.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == key) line[x] = key;  // alpha 0
    }
    // The source position is already applied by the copy, so the piece is drawn from its own
    // origin; the device is checked there.
    return gdiDrawImageAlpha(dc, dest, piece, RECT{0, 0, piece.width(), piece.height()});
}

// ---------------------------------------------------------------------------------------------
// Lines and shapes

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
    // The position is stored in logical coordinates, without the origin, and returned through old
    // when given.
    dc = validDC(dc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.pos;
    dc->s.pos = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
    dc = validDC(dc);
    if (!dc || !position) return FALSE;
    *position = dc->s.pos;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    // The current position moves to the end point even if there is no painter to draw with.
    const POINT from = dc->s.pos;
    dc->s.pos = {x, y};
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const QPoint o(dc->s.org.x, dc->s.org.y);
    // Both ends are shifted by the origin into device space; a cosmetic pen leaves the end pixel
    // undrawn.
    strokePath(sc.p, dc->s, {QPoint(from.x, from.y) + o, QPoint(x, y) + o}, false);
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    dc = validDC(dc);
    // Fewer than two points fail.
    if (!dc || !points || count < 2) return FALSE;
    Scope sc(dc);
    if (!sc.p) return FALSE;
    std::vector<QPoint> path;
    for (int i = 0; i < count; ++i) path.emplace_back(points[i].x + dc->s.org.x, points[i].y + dc->s.org.y);
    strokePath(sc.p, dc->s, path, false);
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    dc = validDC(dc);
    if (!dc || !points || count < 2) return FALSE;
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const DcState& s = dc->s;
    std::vector<QPoint> path;
    QPolygon poly;
    for (int i = 0; i < count; ++i) {
        path.emplace_back(points[i].x + s.org.x, points[i].y + s.org.y);
        poly << path.back();
    }
    // The interior is filled first, with the odd-even rule, then outlined with the pen, so the pen
    // is drawn over the fill's edge.
    if (s.brush.style != BS_NULL) {
        const Ink ink = inkFor(s.rop2, qcolor(s.brush.color));
        if (!ink.skip) {
            QBrush brush(ink.color, s.brush.style == BS_HATCHED ? hatchStyle(s.brush.hatch) : Qt::SolidPattern);
            if (s.brush.style == BS_HATCHED && s.bkMode == OPAQUE) {
                sc.p->setBackgroundMode(Qt::OpaqueMode);
                sc.p->setBackground(qcolor(s.bkColor));
            }
            sc.p->setCompositionMode(ink.mode);
            sc.p->setPen(Qt::NoPen);
            sc.p->setBrush(brush);
            // The polygon is filled by QPainter directly rather than from spans, with the pen
            // turned off so only the brush paints.
            sc.p->drawPolygon(poly, Qt::OddEvenFill);
            sc.p->setBrush(Qt::NoBrush);
            sc.p->setBackgroundMode(Qt::TransparentMode);
            sc.p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    strokePath(sc.p, s, path, true);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const DcState& s = dc->s;
    const QRect box = normalized(dc, left, top, right, bottom);
    if (box.isEmpty()) return TRUE;
    // With no pen the brush fills the box less its last column and row.
    if (penIsNull(s)) {
        fillWithBrush(sc.p, s, s.brush, {QRect(box.topLeft(), QSize(box.width() - 1, box.height() - 1))}, s.rop2);
        return TRUE;
    }
    const int w = s.pen.width;
    if (w == 1) {
        // A one-pixel-wide or one-pixel-high box is filled whole with the pen ink, so XOR inks
        // invert each pixel once.
        if (box.width() == 1 || box.height() == 1) {
            // The closed path would double back over itself: draw the thin box once.
            fillRects(sc.p, {box}, inkFor(s.rop2, qcolor(s.pen.color)));
            return TRUE;
        }
        // A box two pixels across has no interior, so only the outline is drawn.
        if (box.width() == 2 || box.height() == 2) {
            strokePath(sc.p, s, {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}, true);
            return TRUE;
        }
        // The brush fills inside the outline only, so brush and pen never share a pixel.
        fillWithBrush(sc.p, s, s.brush, {box.adjusted(1, 1, -1, -1)}, s.rop2);
        strokePath(sc.p, s, {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}, true);
        return TRUE;
    }
    // A wide pen is centred on the edge; an inside-frame pen keeps within the box.
    QRect outer = box;
    // A centred pen puts its odd extra pixel on the right and bottom. Example w 4: the box grows
    // by 1 at left and top and by 2 at right and bottom, then inner is outer shrunk by 4 on each
    // side.
    if (s.pen.style != PS_INSIDEFRAME) outer = box.adjusted(-(w - 1) / 2, -(w - 1) / 2, w / 2, w / 2);
    const QRect inner = outer.adjusted(w, w, -w, -w);
    if (!inner.isEmpty()) fillWithBrush(sc.p, s, s.brush, {inner}, s.rop2);
    std::vector<QRect> band;
    // The band is the outer rect less inner as four disjoint rects: full-width top and bottom
    // strips, and side strips between them. A pen wider than half the box makes the whole outer
    // rect pen.
    if (inner.isEmpty()) {
        band.push_back(outer);
    } else {
        band.emplace_back(QPoint(outer.left(), outer.top()), QPoint(outer.right(), inner.top() - 1));
        band.emplace_back(QPoint(outer.left(), inner.bottom() + 1), QPoint(outer.right(), outer.bottom()));
        band.emplace_back(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom()));
        band.emplace_back(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom()));
    }
    fillRects(sc.p, band, inkFor(s.rop2, qcolor(s.pen.color)));
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    // Ellipse spans for the pixel path, and a QPainterPath ellipse for the whole-picture path.
    return drawSpanShape(
        dc, normalized(dc, left, top, right, bottom),
        [](const QRect& box, int from, int to) { return ellipseSpans(box, from, to); },
        [](const QRectF& box) {
            QPainterPath path;
            path.addEllipse(box);
            return path;
        });
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    // Both lambdas capture the corner size by reference; drawSpanShape calls them before
    // returning.
    return drawSpanShape(
        dc, normalized(dc, left, top, right, bottom),
        [&](const QRect& box, int from, int to) { return roundRectSpans(box, ellipseWidth, ellipseHeight, from, to); },
        [&](const QRectF& box) {
            QPainterPath path;
            // The radii are half the corner sizes clamped to the box, matching the clamping
            // roundRectSpans does for the spans.
            path.addRoundedRect(box, std::min<double>(ellipseWidth, box.width()) / 2,
                                std::min<double>(ellipseHeight, box.height()) / 2);
            return path;
        });
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const DcState& s = dc->s;
    const QRect box = normalized(dc, left, top, right, bottom);
    // A box under two pixels either way, or a null pen, draws nothing but still succeeds.
    if (box.width() < 2 || box.height() < 2 || penIsNull(s)) return TRUE;
    const Ink ink = inkFor(s.rop2, qcolor(s.pen.color));
    if (ink.skip) return TRUE;
    // Angles of the radials where they cross the ellipse, counter-clockwise from three o'clock.
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    const double rx = std::abs(right - left) / 2.0;
    const double ry = std::abs(bottom - top) / 2.0;
    auto angle = [&](int x, int y) { return std::atan2(-(y - cy) / ry, (x - cx) / rx) * 180.0 / std::numbers::pi; };
    const double start = angle(xStart, yStart);
    double span = angle(xEnd, yEnd) - start;
    while (span <= 0) span += 360.0;
    QPen pen(ink.color, s.pen.width > 1 ? s.pen.width : 0);
    pen.setCosmetic(s.pen.width <= 1);
    sc.p->setPen(pen);
    sc.p->setCompositionMode(ink.mode);
    // QPainter takes angles in sixteenths of a degree, hence the factor 16.
    sc.p->drawArc(QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1), static_cast<int>(std::lround(start * 16)),
                  static_cast<int>(std::lround(span * 16)));
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    dc = validDC(dc);
    if (!dc || !rect) return FALSE;
    BrushData data;
    // Handle values from 1 to the number of system colours are taken as a colour index plus one.
    // Example: value 6 fills with GetSysColor(5). Any other value must be a brush object.
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value > 0 && value <= kSysColors.size()) {
        data.color = GetSysColor(static_cast<int>(value - 1));
    } else {
        GdiObject* o = objectFrom(brush);
        if (!o || o->kind != Kind::Brush) return FALSE;
        data = o->brush;
    }
    // An empty or inverted rect succeeds without drawing; the fill always copies, whatever the
    // device's raster operation.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
    Scope sc(dc);
    if (!sc.p) return FALSE;
    fillWithBrush(sc.p, dc->s, data, {deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom)}, R2_COPYPEN);
    return TRUE;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    dc = validDC(dc);
    GdiObject* o = objectFrom(brush);
    if (!dc || !rect || !o || o->kind != Kind::Brush) return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const QRect r = deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    // The frame pieces never overlap: the bottom row only when the rect is taller than one pixel,
    // and side columns only between the top and bottom rows, the right one only when it is not the
    // left. Example: a rect 1 wide and 5 high gives top, bottom and one column of 3.
    std::vector<QRect> frame = {QRect(r.left(), r.top(), r.width(), 1)};
    if (r.height() > 1) frame.emplace_back(r.left(), r.bottom(), r.width(), 1);
    if (r.height() > 2) {
        frame.emplace_back(r.left(), r.top() + 1, 1, r.height() - 2);
        if (r.width() > 1) frame.emplace_back(r.right(), r.top() + 1, 1, r.height() - 2);
    }
    fillWithBrush(sc.p, dc->s, o->brush, frame, R2_COPYPEN);
    return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    dc = validDC(dc);
    if (!dc || !rect) return FALSE;
    Scope sc(dc);
    if (!sc.p) return FALSE;
    // Empty rects are skipped by fillRects, so an empty rect inverts nothing but succeeds.
    fillRects(sc.p, {deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom)}, inkFor(R2_NOT, Qt::black));
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    dc = validDC(dc);
    if (!dc || !rect) return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
    Scope sc(dc);
    if (!sc.p) return FALSE;
    // Every other pixel of the frame, on a checkerboard fixed to the device, is inverted once.
    const QRect r = deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    std::vector<QPoint> pixels;
    auto add = [&](int x, int y) {
        // Only pixels with an even x + y in device coordinates are kept, so the dots line up
        // across rects, and drawing the same rect again restores it.
        if (((x + y) & 1) == 0) pixels.emplace_back(x, y);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        add(x, r.top());
        if (r.height() > 1) add(x, r.bottom());
    }
    // The side columns skip the top and bottom rows, which the row loop has already handled, so no
    // corner is inverted twice.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        add(r.left(), y);
        if (r.width() > 1) add(r.right(), y);
    }
    std::vector<QRect> rects;
    for (const QPoint& pt : pixels) rects.emplace_back(pt, QSize(1, 1));
    fillRects(sc.p, rects, inkFor(R2_NOT, Qt::black));
    return TRUE;
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    dc = validDC(dc);
    if (!dc || !rect) return FALSE;
    // Without a painter, line draws nothing, but the rect is still adjusted and the call succeeds.
    Scope sc(dc);
    RECT r = *rect;
    // Draws the half-open logical rect [l, rr) by [t, b) in a system colour; empty rects are
    // skipped.
    auto line = [&](int l, int t, int rr, int b, int color) {
        if (sc.p && rr > l && b > t) sc.p->fillRect(deviceRect(dc, l, t, rr, b), qcolor(GetSysColor(color)));
    };
    // One ring of the edge: the top and left lines in one colour, then the bottom and right lines,
    // which own the top-right and bottom-left corners.
    auto ring = [&](int topLeft, int bottomRight) {
        if (flags & BF_TOP) line(r.left, r.top, r.right, r.top + 1, topLeft);
        if (flags & BF_LEFT) line(r.left, r.top, r.left + 1, r.bottom, topLeft);
        if (flags & BF_BOTTOM) line(r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
        if (flags & BF_RIGHT) line(r.right - 1, r.top, r.right, r.bottom, bottomRight);
        // The rect shrinks by one only on the flagged sides, so the next ring and the middle sit
        // inside this one.
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_BOTTOM) --r.bottom;
        if (flags & BF_RIGHT) --r.right;
    };
    const bool soft = (flags & BF_SOFT) != 0;
    // The outer ring is drawn before the inner one. Raised edges put the lighter colour at top and
    // left, sunken ones at bottom and right; with both raised and sunken bits set, raised wins.
    if (edge & BDR_OUTER) {
        if (flags & BF_MONO)
            ring(COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        else if (flags & BF_FLAT)
            ring(COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        else if (edge & BDR_RAISEDOUTER)
            ring(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        else
            ring(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    }
    if (edge & BDR_INNER) {
        if (flags & BF_MONO)
            ring(COLOR_WINDOW, COLOR_WINDOW);
        else if (flags & BF_FLAT)
            ring(COLOR_BTNFACE, COLOR_BTNFACE);
        else if (edge & BDR_RAISEDINNER)
            ring(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        else
            ring(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if (flags & BF_MIDDLE) line(r.left, r.top, r.right, r.bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    // The rect written back is the one inside all drawn rings; the middle fill does not shrink it.
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    dc = validDC(dc);
    if (!dc) return CLR_INVALID;
    Scope sc(dc);
    if (!sc.p) return CLR_INVALID;
    // The pixel is painted directly in the colour given, without the device's raster operation.
    sc.p->fillRect(QRect(x + dc->s.org.x, y + dc->s.org.y, 1, 1), qcolor(color));
    return realColor(color);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    dc = validDC(dc);
    if (!dc) return CLR_INVALID;
    QImage* image = imageOf(dc);
    if (!image) return CLR_INVALID;
    QPoint pt(x + dc->s.org.x, y + dc->s.org.y);
    // The clip is tested on the origin-shifted point, before any external transform maps it into
    // the image.
    if (dc->s.clipped && !dc->s.clip.contains(pt)) return CLR_INVALID;
    if (dc->external) pt = dc->external->transform().map(pt);
    // A point outside the image reads as CLR_INVALID.
    if (!image->valid(pt)) return CLR_INVALID;
    return colorref(image->pixel(pt));
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    // A negative width or height is flipped to the other side. Example: x 10, width -4 gives x 6,
    // width 4.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const std::vector<QRect> area = {deviceRect(dc, x, y, x + width, y + height)};
    // Pattern codes use the device brush, copied or XORed; DSTINVERT, BLACKNESS and WHITENESS
    // ignore the brush; any other code fails.
    switch (rop) {
    case PATCOPY: fillWithBrush(sc.p, dc->s, dc->s.brush, area, R2_COPYPEN); break;
    case PATINVERT: fillWithBrush(sc.p, dc->s, dc->s.brush, area, R2_XORPEN); break;
    case DSTINVERT: fillRects(sc.p, area, inkFor(R2_NOT, Qt::black)); break;
    case BLACKNESS: fillRects(sc.p, area, inkFor(R2_BLACK, Qt::black)); break;
    case WHITENESS: fillRects(sc.p, area, inkFor(R2_WHITE, Qt::white)); break;
    default: return FALSE;
    }
    return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int widthSrc,
                int heightSrc, DWORD rop) {
    dest = validDC(dest);
    if (!dest || width <= 0 || height <= 0) return FALSE;
    // Codes that need no source go to PatBlt before the source device is checked, so those succeed
    // with a missing source.
    switch (rop) {
    case PATCOPY:
    case PATINVERT:
    case DSTINVERT:
    case BLACKNESS:
    case WHITENESS: return PatBlt(dest, x, y, width, height, rop);
    default: break;
    }
    source = validDC(source);
    QImage* image = source ? imageOf(source) : nullptr;
    if (!image || widthSrc <= 0 || heightSrc <= 0) return FALSE;
    // Only the source position gets the origin and the external transform; the source width and
    // height are used as given.
    QPoint from(xSrc + source->s.org.x, ySrc + source->s.org.y);
    if (source->external) from = source->external->transform().map(from);
    return gdiDrawImage(dest, RECT{x, y, x + width, y + height}, *image,
                        RECT{from.x(), from.y(), from.x() + widthSrc, from.y() + heightSrc}, rop);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
    // Equal sizes let gdiDrawImage cut the source down to its image, so a copy reaching past the
    // source draws only the part that exists.
    return StretchBlt(dest, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}
