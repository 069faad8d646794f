#include "win/Gdi.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// GDI objects

enum class Kind { Pen, Brush, Font, Region };

struct PenData {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushData {
    UINT style = BS_SOLID;
    int hatch = 0;
    COLORREF color = 0xFFFFFF;
};

// A font as asked for, resolved to a Qt font at first use (that needs the application object).
struct FontEntry {
    LOGFONTA lf;
    struct Resolved {
        QFont font;
        int ascent = 0;
        int descent = 0;
        int internalLeading = 0;
        int externalLeading = 0;
        int aveCharWidth = 0;
        int maxCharWidth = 0;
        int height() const { return ascent + descent; }
    };
    mutable std::optional<Resolved> resolved;
    const Resolved& get() const;
};

struct GdiObject {
    Kind kind = Kind::Pen;
    bool stock = false;
    PenData pen;
    BrushData brush;
    std::shared_ptr<const FontEntry> font;
    QRegion region;
};

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::unordered_set<const void*>& liveObjects() {
    static std::unordered_set<const void*> set;
    return set;
}

std::unordered_set<const void*>& liveDCs() {
    static std::unordered_set<const void*> set;
    return set;
}

GdiObject* registerObject(GdiObject* object) {
    std::lock_guard lock(registryMutex());
    liveObjects().insert(object);
    return object;
}

GdiObject* objectFrom(const void* handle) {
    if (!handle) return nullptr;
    std::lock_guard lock(registryMutex());
    if (!liveObjects().count(handle)) return nullptr;
    return static_cast<GdiObject*>(const_cast<void*>(handle));
}

GdiObject* newPen(int style, int width, COLORREF color, bool stock) {
    auto* o = new GdiObject;
    o->kind = Kind::Pen;
    o->stock = stock;
    o->pen = {style < PS_SOLID || style > PS_INSIDEFRAME ? PS_SOLID : style, std::max(width, 1), color};
    return registerObject(o);
}

GdiObject* newBrush(UINT style, int hatch, COLORREF color, bool stock) {
    auto* o = new GdiObject;
    o->kind = Kind::Brush;
    o->stock = stock;
    o->brush = {style, hatch, color};
    return registerObject(o);
}

GdiObject* newFont(const LOGFONTA& lf, bool stock) {
    auto* o = new GdiObject;
    o->kind = Kind::Font;
    o->stock = stock;
    auto entry = std::make_shared<FontEntry>();
    entry->lf = lf;
    entry->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    o->font = std::move(entry);
    return registerObject(o);
}

LOGFONTA makeLogFont(const char* face, int height, int weight) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Stock objects live for the whole run.
GdiObject* stockObject(int index) {
    static std::array<GdiObject*, 18> stock = [] {
        std::array<GdiObject*, 18> s{};
        s[WHITE_BRUSH] = newBrush(BS_SOLID, 0, RGB(255, 255, 255), true);
        s[LTGRAY_BRUSH] = newBrush(BS_SOLID, 0, RGB(192, 192, 192), true);
        s[GRAY_BRUSH] = newBrush(BS_SOLID, 0, RGB(128, 128, 128), true);
        s[DKGRAY_BRUSH] = newBrush(BS_SOLID, 0, RGB(64, 64, 64), true);
        s[BLACK_BRUSH] = newBrush(BS_SOLID, 0, RGB(0, 0, 0), true);
        s[NULL_BRUSH] = newBrush(BS_NULL, 0, 0, true);
        s[WHITE_PEN] = newPen(PS_SOLID, 1, RGB(255, 255, 255), true);
        s[BLACK_PEN] = newPen(PS_SOLID, 1, RGB(0, 0, 0), true);
        s[NULL_PEN] = newPen(PS_NULL, 1, 0, true);
        LOGFONTA fixed = makeLogFont("Courier New", -13, FW_NORMAL);
        fixed.lfPitchAndFamily = FIXED_PITCH;
        s[ANSI_FIXED_FONT] = newFont(fixed, true);
        s[ANSI_VAR_FONT] = newFont(makeLogFont("MS Sans Serif", -13, FW_NORMAL), true);
        s[SYSTEM_FONT] = newFont(makeLogFont("System", 16, FW_BOLD), true);
        s[DEFAULT_GUI_FONT] = newFont(makeLogFont("MS Sans Serif", -11, FW_NORMAL), true);
        return s;
    }();
    if (index < 0 || index >= static_cast<int>(stock.size())) return nullptr;
    return stock[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// System colours: the classic Windows Standard scheme

constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25: unnamed
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

COLORREF realColor(COLORREF c) {
    if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
    return c & 0x00FFFFFFu;
}

QColor qcolor(COLORREF c) {
    c = realColor(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF colorref(QRgb rgb) {
    return RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb)));
}

// ---------------------------------------------------------------------------------------------
// Fonts

QString utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

const FontEntry::Resolved& FontEntry::get() const {
    if (resolved) return *resolved;
    Resolved r;
    QFont font(utf8(gdiResolveFontFamily(lf.lfFaceName, lf.lfPitchAndFamily)));
    font.setKerning(false);
    font.setWeight(static_cast<QFont::Weight>(lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    int height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    int em = 0;
    if (height < 0) {
        em = -height;
    } else {
        // A positive height is the cell height: ascent plus descent.
        QFont probe = font;
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        const double cell = m.ascent() + m.descent();
        em = cell > 0 ? static_cast<int>(std::lround(height * 100.0 / cell)) : height;
    }
    font.setPixelSize(std::max(em, 1));
    QFontMetrics m(font);
    r.font = font;
    r.ascent = m.ascent();
    r.descent = m.descent();
    r.internalLeading = std::max(0, r.height() - em);
    r.externalLeading = std::max(0, m.leading());
    r.aveCharWidth = m.averageCharWidth();
    r.maxCharWidth = m.maxWidth();
    resolved = r;
    return *resolved;
}

// ---------------------------------------------------------------------------------------------
// Device contexts

struct DcState {
    HGDIOBJ penHandle = nullptr;
    HGDIOBJ brushHandle = nullptr;
    HGDIOBJ fontHandle = nullptr;
    PenData pen;
    BrushData brush;
    std::shared_ptr<const FontEntry> font;
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    POINT pos;
    POINT org;
    bool clipped = false;
    QRegion clip;  // device coordinates
};

}  // namespace

struct HDC__ {
    QPainter* external = nullptr;
    QImage* image = nullptr;
    std::unique_ptr<QPainter> own;
    DcState s;
    std::vector<DcState> saved;
};

namespace {

HDC validDC(HDC dc) {
    if (!dc) return nullptr;
    std::lock_guard lock(registryMutex());
    return liveDCs().count(dc) ? dc : nullptr;
}

HDC newDC(QPainter* painter, QImage* image) {
    auto* dc = new HDC__;
    dc->external = painter;
    dc->image = image;
    GdiObject* pen = stockObject(BLACK_PEN);
    GdiObject* brush = stockObject(WHITE_BRUSH);
    GdiObject* font = stockObject(SYSTEM_FONT);
    dc->s.penHandle = pen;
    dc->s.pen = pen->pen;
    dc->s.brushHandle = brush;
    dc->s.brush = brush->brush;
    dc->s.fontHandle = font;
    dc->s.font = font->font;
    std::lock_guard lock(registryMutex());
    liveDCs().insert(dc);
    return dc;
}

QPainter* painterOf(HDC dc) {
    if (dc->external) return dc->external->isActive() ? dc->external : nullptr;
    if (!dc->image || dc->image->isNull()) return nullptr;
    if (!dc->own) dc->own = std::make_unique<QPainter>();
    if (!dc->own->isActive() && !dc->own->begin(dc->image)) return nullptr;
    return dc->own.get();
}

QImage* imageOf(HDC dc) {
    if (dc->image) return dc->image;
    if (dc->external && dc->external->isActive()) {
        QPaintDevice* device = dc->external->device();
        if (device && device->devType() == QInternal::Image) return static_cast<QImage*>(device);
    }
    return nullptr;
}

// The device area in the painter's own coordinates.
QRect deviceBounds(HDC dc) {
    if (dc->image) return dc->image->rect();
    if (dc->external && dc->external->isActive() && dc->external->device()) {
        QPaintDevice* device = dc->external->device();
        QRect r(0, 0, device->width(), device->height());
        return dc->external->transform().inverted().mapRect(r);
    }
    return {};
}

int regionType(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRect deviceRect(HDC dc, int left, int top, int right, int bottom) {
    return QRect(QPoint(left + dc->s.org.x, top + dc->s.org.y), QPoint(right + dc->s.org.x - 1, bottom + dc->s.org.y - 1));
}

// Brackets one drawing call: the painter's own state is kept, ours applied on top.
class Scope {
public:
    explicit Scope(HDC dc) : p(dc ? painterOf(dc) : nullptr) {
        if (!p) return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::NoBrush);
        p->setBackgroundMode(Qt::TransparentMode);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (dc->s.clipped) p->setClipRegion(dc->s.clip, Qt::IntersectClip);
    }
    ~Scope() {
        if (p) p->restore();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    QPainter* const p;
};

// How a binary raster operation puts a colour onto the destination.
struct Ink {
    bool skip = false;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    QColor color;
};

Ink inkFor(int rop2, const QColor& color) {
    Ink ink;
    ink.color = color;
    switch (rop2) {
    case R2_BLACK: ink.color = Qt::black; break;
    case R2_WHITE: ink.color = Qt::white; break;
    case R2_NOP: ink.skip = true; break;
    case R2_NOTMERGEPEN: ink.mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case R2_MASKNOTPEN: ink.mode = QPainter::RasterOp_NotSourceAndDestination; break;
    case R2_NOTCOPYPEN: ink.mode = QPainter::RasterOp_NotSource; break;
    case R2_MASKPENNOT: ink.mode = QPainter::RasterOp_SourceAndNotDestination; break;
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
    if (!p || ink.skip) return;
    p->setCompositionMode(ink.mode);
    for (const QRect& r : rects)
        if (!r.isEmpty()) p->fillRect(r, ink.color);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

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
    if (!p || brush.style == BS_NULL) return;
    if (brush.style != BS_HATCHED) {
        fillRects(p, rects, inkFor(rop2, qcolor(brush.color)));
        return;
    }
    Ink ink = inkFor(rop2, qcolor(brush.color));
    if (ink.skip) return;
    QBrush qbrush(ink.color, hatchStyle(brush.hatch));
    if (s.bkMode == OPAQUE) {
        p->setBackgroundMode(Qt::OpaqueMode);
        p->setBackground(qcolor(s.bkColor));
    }
    p->setCompositionMode(ink.mode);
    for (const QRect& r : rects)
        if (!r.isEmpty()) p->fillRect(r, qbrush);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setBackgroundMode(Qt::TransparentMode);
}

// Merges pixels into horizontal or vertical runs.
std::vector<QRect> runsOf(const std::vector<QPoint>& points) {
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
        rects.emplace_back(pt, QSize(1, 1));
    }
    return rects;
}

// The pixels of a line from (x0, y0) towards (x1, y1), the end point left out.
void linePixels(int x0, int y0, int x1, int y1, std::vector<QPoint>& out) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    while (x != x1 || y != y1) {
        out.emplace_back(x, y);
        const int e2 = 2 * err;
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
    if (!p || penIsNull(s) || path.empty()) return;
    const Ink ink = inkFor(s.rop2, qcolor(s.pen.color));
    if (ink.skip) return;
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
        p->setPen(Qt::NoPen);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    std::vector<QPoint> pixels;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        linePixels(path[i].x(), path[i].y(), path[i + 1].x(), path[i + 1].y(), pixels);
    if (closed && path.size() > 1) linePixels(path.back().x(), path.back().y(), path.front().x(), path.front().y(), pixels);
    const std::vector<int> pattern = dashPattern(s.pen.style);
    if (pattern.empty()) {
        fillRects(p, runsOf(pixels), ink);
        return;
    }
    std::vector<QPoint> on, off;
    std::size_t segment = 0;
    int left = pattern[0];
    for (const QPoint& pt : pixels) {
        (segment % 2 == 0 ? on : off).push_back(pt);
        if (--left == 0) {
            segment = (segment + 1) % pattern.size();
            left = pattern[segment];
        }
    }
    fillRects(p, runsOf(on), ink);
    if (s.bkMode == OPAQUE) fillRects(p, runsOf(off), inkFor(s.rop2, qcolor(s.bkColor)));
}

// A shape given as one span [left, right) per row, relative to nothing: device coordinates.
struct Spans {
    int top = 0;
    std::vector<std::pair<int, int>> rows;
};

// Ellipse spans inside the box (x, y, w, h): a pixel belongs when its centre lies inside.
std::pair<int, int> ellipseRow(int w, int h, int row) {
    const double rx = w / 2.0;
    const double ry = h / 2.0;
    const double dy = (row + 0.5 - ry) / ry;
    const double dx = dy * dy >= 1.0 ? 0.0 : rx * std::sqrt(1.0 - dy * dy);
    int left = static_cast<int>(std::ceil(rx - dx - 0.5));
    int right = w - left;
    if (left >= right) {
        left = (w - 1) / 2;
        right = w - left;
    }
    return {left, right};
}

Spans ellipseSpans(const QRect& box) {
    Spans s;
    s.top = box.top();
    for (int row = 0; row < box.height(); ++row) {
        auto [l, r] = ellipseRow(box.width(), box.height(), row);
        s.rows.emplace_back(box.left() + l, box.left() + r);
    }
    return s;
}

Spans roundRectSpans(const QRect& box, int ew, int eh) {
    ew = std::clamp(ew, 0, box.width());
    eh = std::clamp(eh, 0, box.height());
    Spans s;
    s.top = box.top();
    const int h = box.height();
    const int upper = eh / 2;
    for (int row = 0; row < h; ++row) {
        int inset = 0;
        int er = -1;
        if (row < upper)
            er = row;
        else if (row >= h - (eh - upper))
            er = row - (h - eh);
        if (er >= 0 && ew > 0 && eh > 0) inset = ellipseRow(ew, eh, er).first;
        s.rows.emplace_back(box.left() + inset, box.right() + 1 - inset);
    }
    return s;
}

// Splits spans into the outline (an 8-connected ring one pixel wide) and the inside.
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
        const int a = std::max(l + 1, std::min(pl, nl));
        const int b = std::min(r - 1, std::max(pr, nr));
        if (a >= b) {
            outline.emplace_back(QPoint(l, y), QPoint(r - 1, y));
            continue;
        }
        outline.emplace_back(QPoint(l, y), QPoint(a - 1, y));
        outline.emplace_back(QPoint(b, y), QPoint(r - 1, y));
        inside.emplace_back(QPoint(a, y), QPoint(b - 1, y));
    }
}

std::vector<QRect> spanRects(const Spans& spans) {
    std::vector<QRect> rects;
    for (std::size_t i = 0; i < spans.rows.size(); ++i) {
        const auto [l, r] = spans.rows[i];
        if (r > l) rects.emplace_back(QPoint(l, spans.top + static_cast<int>(i)), QPoint(r - 1, spans.top + static_cast<int>(i)));
    }
    return rects;
}

// The rows of outer not covered by inner (inner lies within outer).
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

QRect normalized(HDC dc, int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return deviceRect(dc, left, top, right, bottom);
}

// Ellipse and RoundRect: the pen outlines the shape inside the box, the brush fills the rest.
BOOL drawSpanShape(HDC dc, const QRect& box, const std::function<Spans(const QRect&)>& spansOf) {
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const DcState& s = dc->s;
    if (box.isEmpty()) return TRUE;
    if (penIsNull(s)) {
        // Without a pen the filled area is one pixel smaller at the right and bottom.
        QRect inner(box.topLeft(), QSize(box.width() - 1, box.height() - 1));
        if (!inner.isEmpty()) fillWithBrush(sc.p, s, s.brush, spanRects(spansOf(inner)), s.rop2);
        return TRUE;
    }
    const Spans spans = spansOf(box);
    const Ink ink = inkFor(s.rop2, qcolor(s.pen.color));
    if (s.pen.width > 1) {
        const int w = s.pen.width;
        const QRect innerBox = box.adjusted(w, w, -w, -w);
        Spans inner;
        if (!innerBox.isEmpty()) inner = spansOf(innerBox);
        fillWithBrush(sc.p, s, s.brush, spanRects(inner), s.rop2);
        fillRects(sc.p, spanRing(spans, inner), ink);
        return TRUE;
    }
    std::vector<QRect> outline, inside;
    splitOutline(spans, outline, inside);
    fillWithBrush(sc.p, s, s.brush, inside, s.rop2);
    fillRects(sc.p, outline, ink);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Text

std::function<void(const GdiTextCall&)>& textRecorder() {
    static std::function<void(const GdiTextCall&)> recorder;
    return recorder;
}

void record(HDC dc, const char* function, const std::string& text, const RECT& rect, UINT flags) {
    const auto recorder = textRecorder();
    if (!recorder) return;
    GdiTextCall call;
    call.text = text;
    call.rect = rect;
    call.flags = flags;
    call.function = function;
    call.textColor = dc->s.textColor;
    call.bkColor = dc->s.bkColor;
    call.bkMode = dc->s.bkMode;
    const LOGFONTA& lf = dc->s.font->lf;
    call.fontName = lf.lfFaceName;
    call.fontHeight = lf.lfHeight;
    call.bold = lf.lfWeight >= 600;
    call.italic = lf.lfItalic != 0;
    call.underline = lf.lfUnderline != 0;
    call.strikeOut = lf.lfStrikeOut != 0;
    recorder(call);
}

std::string bytes(const char* text, int count) {
    if (!text) return {};
    if (count < 0) return std::string(text);
    return std::string(text, static_cast<std::size_t>(count));
}

// Measures and draws runs of text in the DC's font, optionally expanding tabs.
class TextRunner {
public:
    TextRunner(const FontEntry::Resolved& font, bool expandTabs)
        : f(font), metrics(font.font), tabs(expandTabs), tabWidth(std::max(1, 8 * font.aveCharWidth)) {}

    int width(const QString& s) const {
        if (!tabs || !s.contains(QLatin1Char('\t'))) return metrics.horizontalAdvance(s);
        int x = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            x += metrics.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size()) x = (x / tabWidth + 1) * tabWidth;
        }
        return x;
    }

    // Draws with the cell's top-left corner at (x, y), device coordinates.
    void draw(QPainter* p, int x, int y, const QString& s) const {
        const int baseline = y + f.ascent;
        if (!tabs || !s.contains(QLatin1Char('\t'))) {
            p->drawText(QPoint(x, baseline), s);
            return;
        }
        int cx = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            p->drawText(QPoint(x + cx, baseline), parts[i]);
            cx += metrics.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size()) cx = (cx / tabWidth + 1) * tabWidth;
        }
    }

    const FontEntry::Resolved& f;
    QFontMetrics metrics;
    bool tabs;
    int tabWidth;
};

void prepareText(QPainter* p, const DcState& s) {
    p->setFont(s.font->get().font);
    p->setPen(qcolor(s.textColor));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHint(QPainter::TextAntialiasing, true);
}

// One displayed line of DrawText: the text shown and the index of its underlined character.
struct TextLine {
    QString text;
    int underline = -1;
    int width = 0;
};

bool isBlank(QChar c) { return c == QLatin1Char(' '); }

// Breaks one hard line into lines no wider than maxWidth, at blanks; a word too long for a line
// stays whole, or with breakWords is cut between characters.
std::vector<std::pair<int, int>> wordBreak(const QString& s, const TextRunner& run, int maxWidth, bool breakWords) {
    std::vector<std::pair<int, int>> lines;
    const int n = static_cast<int>(s.size());
    int pos = 0;
    if (n == 0) {
        lines.emplace_back(0, 0);
        return lines;
    }
    while (pos < n) {
        int fitEnd = -1;
        int fitNext = n;
        int i = pos;
        int firstWordEnd = -1;
        int firstWordNext = n;
        while (i < n) {
            int j = i;
            while (j < n && isBlank(s[j])) ++j;
            while (j < n && !isBlank(s[j])) ++j;
            int next = j;
            while (next < n && isBlank(s[next])) ++next;
            if (firstWordEnd < 0) {
                firstWordEnd = j;
                firstWordNext = next;
            }
            if (run.width(s.mid(pos, j - pos)) > maxWidth) break;
            fitEnd = j;
            fitNext = next;
            i = next;
        }
        if (fitEnd < 0) {
            if (breakWords) {
                int k = pos + 1;
                while (k < firstWordEnd && run.width(s.mid(pos, k + 1 - pos)) <= maxWidth) ++k;
                lines.emplace_back(pos, k);
                pos = k;
                continue;
            }
            fitEnd = firstWordEnd;
            fitNext = firstWordNext;
        }
        lines.emplace_back(pos, fitEnd);
        pos = fitNext;
    }
    return lines;
}

QString dots() { return QStringLiteral("..."); }

void endEllipsis(TextLine& line, const TextRunner& run, int maxWidth) {
    int k = static_cast<int>(line.text.size());
    while (k > 0 && run.width(line.text.left(k) + dots()) > maxWidth) --k;
    line.text = line.text.left(k) + dots();
    if (line.underline >= k) line.underline = -1;
}

void pathEllipsis(TextLine& line, const TextRunner& run, int maxWidth) {
    const qsizetype sep = std::max(line.text.lastIndexOf(QLatin1Char('/')), line.text.lastIndexOf(QLatin1Char('\\')));
    if (sep < 0) {
        endEllipsis(line, run, maxWidth);
        return;
    }
    const QString head = line.text.left(sep);
    const QString tail = line.text.mid(sep);
    int k = static_cast<int>(head.size());
    while (k > 0 && run.width(head.left(k) + dots() + tail) > maxWidth) --k;
    line.text = head.left(k) + dots() + tail;
    if (line.underline >= k) line.underline = -1;
}

void fillCell(QPainter* p, const QRect& r, COLORREF color) {
    if (!r.isEmpty()) p->fillRect(r, qcolor(color));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Platform entry points

HDC gdiCreatePainterDC(QPainter* painter) { return painter ? newDC(painter, nullptr) : nullptr; }

HDC gdiCreateImageDC(QImage* image) { return image ? newDC(nullptr, image) : nullptr; }

void gdiEndPaint(HDC dc) {
    dc = validDC(dc);
    if (dc && dc->own && dc->own->isActive()) dc->own->end();
}

void gdiDeleteDC(HDC dc) {
    dc = validDC(dc);
    if (!dc) return;
    {
        std::lock_guard lock(registryMutex());
        liveDCs().erase(dc);
    }
    if (dc->own && dc->own->isActive()) dc->own->end();
    delete dc;
}

HDC GetDC(HWND window) {
    if (window) return nullptr;
    auto* screen = new QImage(1, 1, QImage::Format_RGB32);
    screen->fill(Qt::white);
    HDC dc = gdiCreateImageDC(screen);
    if (!dc) delete screen;
    return dc;
}

int ReleaseDC(HWND, HDC dc) {
    dc = validDC(dc);
    if (!dc) return 0;
    QImage* screen = dc->image;
    gdiDeleteDC(dc);
    delete screen;
    return 1;
}

BOOL DeleteDC(HDC dc) {
    if (!validDC(dc)) return FALSE;
    gdiDeleteDC(dc);
    return TRUE;
}

QPainter* gdiPainter(HDC dc) {
    dc = validDC(dc);
    return dc ? painterOf(dc) : nullptr;
}

QImage* gdiImage(HDC dc) {
    dc = validDC(dc);
    return dc ? imageOf(dc) : nullptr;
}

BOOL gdiDrawImage(HDC dc, const RECT& dest, const QImage& image, const RECT& source, DWORD rop) {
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
    QRect src(QPoint(source.left, source.top), QPoint(source.right - 1, source.bottom - 1));
    if (d.isEmpty() || src.isEmpty()) return FALSE;
    if (d.size() == src.size()) {
        // Only what the source has is copied.
        const QRect inside = src & image.rect();
        if (inside.isEmpty()) return TRUE;
        d = QRect(d.topLeft() + (inside.topLeft() - src.topLeft()), inside.size());
        src = inside;
    }
    QImage piece = image.copy(src).convertToFormat(QImage::Format_RGB32);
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
    const QRgb key = qcolor(transparent).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < piece.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(piece.scanLine(y));
        for (int x = 0; x < piece.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == key) line[x] = key;  // alpha 0
    }
    return gdiDrawImageAlpha(dc, dest, piece, RECT{0, 0, piece.width(), piece.height()});
}

std::string gdiResolveFontFamily(const std::string& faceName, BYTE pitchAndFamily) {
    // The font database answers only once the application object exists; ask again until then.
    static QStringList families;
    if (families.isEmpty() && QGuiApplication::instance()) families = QFontDatabase::families();
    const QString name = utf8(faceName).trimmed();
    for (const QString& family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0) return family.toStdString();

    enum FaceKind { Sans, Mono, Serif };
    static const std::vector<std::pair<QString, FaceKind>> known = {
        {"ms sans serif", Sans},   {"microsoft sans serif", Sans}, {"arial", Sans},         {"tahoma", Sans},
        {"verdana", Sans},         {"helvetica", Sans},            {"system", Sans},        {"ms shell dlg", Sans},
        {"ms shell dlg 2", Sans},  {"segoe ui", Sans},             {"courier new", Mono},   {"courier", Mono},
        {"fixedsys", Mono},        {"terminal", Mono},             {"lucida console", Mono}, {"consolas", Mono},
        {"times new roman", Serif}, {"times", Serif},              {"ms serif", Serif},     {"georgia", Serif},
    };
    FaceKind kind = (pitchAndFamily & 0x03) == FIXED_PITCH ? Mono : Sans;
    const QString lower = name.toLower();
    for (const auto& [known_name, known_kind] : known)
        if (lower == known_name) kind = known_kind;

    static const QStringList candidates[] = {
        {"Liberation Sans", "DejaVu Sans"},
        {"Liberation Mono", "DejaVu Sans Mono"},
        {"Liberation Serif", "DejaVu Serif"},
    };
    for (const QString& candidate : candidates[kind])
        if (families.contains(candidate)) return candidate.toStdString();
    return candidates[kind].last().toStdString();
}

void gdiSetTextRecorder(std::function<void(const GdiTextCall&)> recorder) { textRecorder() = std::move(recorder); }

// ---------------------------------------------------------------------------------------------
// Colours and objects

DWORD GetSysColor(int index) {
    if (index < 0 || index >= static_cast<int>(kSysColors.size())) return 0;
    return kSysColors[static_cast<std::size_t>(index)];
}

HBRUSH GetSysColorBrush(int index) {
    static std::array<GdiObject*, kSysColors.size()> brushes = [] {
        std::array<GdiObject*, kSysColors.size()> b{};
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = newBrush(BS_SOLID, 0, kSysColors[i], true);
        return b;
    }();
    if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
    return reinterpret_cast<HBRUSH>(brushes[static_cast<std::size_t>(index)]);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    return reinterpret_cast<HPEN>(newPen(style, width, realColor(color), false));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return reinterpret_cast<HBRUSH>(newBrush(BS_SOLID, 0, realColor(color), false));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    return reinterpret_cast<HBRUSH>(newBrush(BS_HATCHED, hatch, realColor(color), false));
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
    if (!logFont) return nullptr;
    return reinterpret_cast<HFONT>(newFont(*logFont, false));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* o = new GdiObject;
    o->kind = Kind::Region;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right > left && bottom > top) o->region = QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    return reinterpret_cast<HRGN>(registerObject(o));
}

HGDIOBJ GetStockObject(int index) { return stockObject(index); }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    dc = validDC(dc);
    GdiObject* o = objectFrom(object);
    if (!dc || !o) return nullptr;
    HGDIOBJ previous = nullptr;
    switch (o->kind) {
    case Kind::Pen:
        previous = dc->s.penHandle;
        dc->s.penHandle = object;
        dc->s.pen = o->pen;
        break;
    case Kind::Brush:
        previous = dc->s.brushHandle;
        dc->s.brushHandle = object;
        dc->s.brush = o->brush;
        break;
    case Kind::Font:
        previous = dc->s.fontHandle;
        dc->s.fontHandle = object;
        dc->s.font = o->font;
        break;
    case Kind::Region:
        // Windows answers the region type in place of a handle.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = objectFrom(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    {
        std::lock_guard lock(registryMutex());
        liveObjects().erase(o);
    }
    delete o;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// DC state

int GetDeviceCaps(HDC dc, int index) {
    dc = validDC(dc);
    if (!dc) return 0;
    QPaintDevice* device = dc->image;
    if (!device && dc->external && dc->external->isActive()) device = dc->external->device();
    const bool screen = !device || device->devType() == QInternal::Image || device->devType() == QInternal::Widget ||
                        device->devType() == QInternal::Pixmap;
    const int dpiX = screen ? 96 : device->logicalDpiX();
    const int dpiY = screen ? 96 : device->logicalDpiY();
    int width = device ? device->width() : 0;
    int height = device ? device->height() : 0;
    if (!device && QGuiApplication::primaryScreen()) {
        width = QGuiApplication::primaryScreen()->geometry().width();
        height = QGuiApplication::primaryScreen()->geometry().height();
    }
    switch (index) {
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX: return dpiX;
    case LOGPIXELSY: return dpiY;
    case HORZRES: return width;
    case VERTRES: return height;
    case HORZSIZE: return static_cast<int>(std::lround(width * 25.4 / dpiX));
    case VERTSIZE: return static_cast<int>(std::lround(height * 25.4 / dpiY));
    default: return 0;
    }
}

int SaveDC(HDC dc) {
    dc = validDC(dc);
    if (!dc) return 0;
    dc->saved.push_back(dc->s);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int savedDC) {
    dc = validDC(dc);
    if (!dc || savedDC == 0) return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    const int index = savedDC < 0 ? count + savedDC : savedDC - 1;
    if (index < 0 || index >= count) return FALSE;
    dc->s = dc->saved[static_cast<std::size_t>(index)];
    dc->saved.resize(static_cast<std::size_t>(index));
    return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.org;
    dc->s.org = {x, y};
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.org;
    dc->s.org.x += dx;
    dc->s.org.y += dy;
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
    dc = validDC(dc);
    if (!dc || !origin) return FALSE;
    *origin = dc->s.org;
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    dc = validDC(dc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->s.textColor, realColor(color));
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    dc = validDC(dc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->s.bkColor, realColor(color));
}

int SetBkMode(HDC dc, int mode) {
    dc = validDC(dc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->s.bkMode, mode);
}

int SetROP2(HDC dc, int rop2) {
    dc = validDC(dc);
    if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    return std::exchange(dc->s.rop2, rop2);
}

// ---------------------------------------------------------------------------------------------
// Clipping

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    dc = validDC(dc);
    if (!dc) return RGN_ERROR;
    const QRegion r(deviceRect(dc, left, top, right, bottom));
    dc->s.clip = dc->s.clipped ? dc->s.clip.intersected(r) : r;
    dc->s.clipped = true;
    return regionType(dc->s.clip);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    dc = validDC(dc);
    if (!dc) return RGN_ERROR;
    const QRegion base = dc->s.clipped ? dc->s.clip : QRegion(deviceBounds(dc));
    dc->s.clip = base.subtracted(QRegion(deviceRect(dc, left, top, right, bottom)));
    dc->s.clipped = true;
    return regionType(dc->s.clip);
}

int SelectClipRgn(HDC dc, HRGN region) {
    dc = validDC(dc);
    if (!dc) return RGN_ERROR;
    if (!region) {
        dc->s.clipped = false;
        dc->s.clip = QRegion();
        return SIMPLEREGION;
    }
    GdiObject* o = objectFrom(region);
    if (!o || o->kind != Kind::Region) return RGN_ERROR;
    dc->s.clip = o->region;
    dc->s.clipped = true;
    return regionType(dc->s.clip);
}

int GetClipBox(HDC dc, RECT* rect) {
    dc = validDC(dc);
    if (!dc || !rect) return RGN_ERROR;
    const QRect box = dc->s.clipped ? dc->s.clip.boundingRect() : deviceBounds(dc);
    if (box.isEmpty()) {
        *rect = RECT{};
        return NULLREGION;
    }
    *rect = RECT{box.left() - dc->s.org.x, box.top() - dc->s.org.y, box.right() + 1 - dc->s.org.x,
                 box.bottom() + 1 - dc->s.org.y};
    return dc->s.clipped ? regionType(dc->s.clip) : SIMPLEREGION;
}

// ---------------------------------------------------------------------------------------------
// Lines and shapes

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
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
    const POINT from = dc->s.pos;
    dc->s.pos = {x, y};
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const QPoint o(dc->s.org.x, dc->s.org.y);
    strokePath(sc.p, dc->s, {QPoint(from.x, from.y) + o, QPoint(x, y) + o}, false);
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    dc = validDC(dc);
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
    if (penIsNull(s)) {
        fillWithBrush(sc.p, s, s.brush, {QRect(box.topLeft(), QSize(box.width() - 1, box.height() - 1))}, s.rop2);
        return TRUE;
    }
    const int w = s.pen.width;
    if (w == 1) {
        if (box.width() == 1 || box.height() == 1) {
            // The closed path would double back over itself: draw the thin box once.
            fillRects(sc.p, {box}, inkFor(s.rop2, qcolor(s.pen.color)));
            return TRUE;
        }
        if (box.width() == 2 || box.height() == 2) {
            strokePath(sc.p, s, {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}, true);
            return TRUE;
        }
        fillWithBrush(sc.p, s, s.brush, {box.adjusted(1, 1, -1, -1)}, s.rop2);
        strokePath(sc.p, s, {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}, true);
        return TRUE;
    }
    // A wide pen is centred on the edge; an inside-frame pen keeps within the box.
    QRect outer = box;
    if (s.pen.style != PS_INSIDEFRAME) outer = box.adjusted(-(w - 1) / 2, -(w - 1) / 2, w / 2, w / 2);
    const QRect inner = outer.adjusted(w, w, -w, -w);
    if (!inner.isEmpty()) fillWithBrush(sc.p, s, s.brush, {inner}, s.rop2);
    std::vector<QRect> band;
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
    return drawSpanShape(dc, normalized(dc, left, top, right, bottom), ellipseSpans);
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    return drawSpanShape(dc, normalized(dc, left, top, right, bottom),
                         [&](const QRect& box) { return roundRectSpans(box, ellipseWidth, ellipseHeight); });
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const DcState& s = dc->s;
    const QRect box = normalized(dc, left, top, right, bottom);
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
    sc.p->drawArc(QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1), static_cast<int>(std::lround(start * 16)),
                  static_cast<int>(std::lround(span * 16)));
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    dc = validDC(dc);
    if (!dc || !rect) return FALSE;
    BrushData data;
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value > 0 && value <= kSysColors.size()) {
        data.color = GetSysColor(static_cast<int>(value - 1));
    } else {
        GdiObject* o = objectFrom(brush);
        if (!o || o->kind != Kind::Brush) return FALSE;
        data = o->brush;
    }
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
        if (((x + y) & 1) == 0) pixels.emplace_back(x, y);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        add(x, r.top());
        if (r.height() > 1) add(x, r.bottom());
    }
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
    Scope sc(dc);
    RECT r = *rect;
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
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_BOTTOM) --r.bottom;
        if (flags & BF_RIGHT) --r.right;
    };
    const bool soft = (flags & BF_SOFT) != 0;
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
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    dc = validDC(dc);
    if (!dc) return CLR_INVALID;
    Scope sc(dc);
    if (!sc.p) return CLR_INVALID;
    sc.p->fillRect(QRect(x + dc->s.org.x, y + dc->s.org.y, 1, 1), qcolor(color));
    return realColor(color);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    dc = validDC(dc);
    if (!dc) return CLR_INVALID;
    QImage* image = imageOf(dc);
    if (!image) return CLR_INVALID;
    QPoint pt(x + dc->s.org.x, y + dc->s.org.y);
    if (dc->s.clipped && !dc->s.clip.contains(pt)) return CLR_INVALID;
    if (dc->external) pt = dc->external->transform().map(pt);
    if (!image->valid(pt)) return CLR_INVALID;
    return colorref(image->pixel(pt));
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    dc = validDC(dc);
    if (!dc) return FALSE;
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
    QPoint from(xSrc + source->s.org.x, ySrc + source->s.org.y);
    if (source->external) from = source->external->transform().map(from);
    return gdiDrawImage(dest, RECT{x, y, x + width, y + height}, *image,
                        RECT{from.x(), from.y(), from.x() + widthSrc, from.y() + heightSrc}, rop);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
    return StretchBlt(dest, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

// ---------------------------------------------------------------------------------------------
// Text

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    dc = validDC(dc);
    if (!dc || !metrics) return FALSE;
    const FontEntry::Resolved& f = dc->s.font->get();
    const LOGFONTA& lf = dc->s.font->lf;
    *metrics = TEXTMETRICA{};
    metrics->tmHeight = f.height();
    metrics->tmAscent = f.ascent;
    metrics->tmDescent = f.descent;
    metrics->tmInternalLeading = f.internalLeading;
    metrics->tmExternalLeading = f.externalLeading;
    metrics->tmAveCharWidth = f.aveCharWidth;
    metrics->tmMaxCharWidth = f.maxCharWidth;
    metrics->tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = '?';
    metrics->tmBreakChar = ' ';
    metrics->tmItalic = lf.lfItalic;
    metrics->tmUnderlined = lf.lfUnderline;
    metrics->tmStruckOut = lf.lfStrikeOut;
    metrics->tmPitchAndFamily = lf.lfPitchAndFamily;
    metrics->tmCharSet = lf.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size) {
    dc = validDC(dc);
    if (!dc || !size) return FALSE;
    const FontEntry::Resolved& f = dc->s.font->get();
    size->cx = QFontMetrics(f.font).horizontalAdvance(utf8(bytes(text, count)));
    size->cy = f.height();
    return TRUE;
}

namespace {

BOOL textOut(HDC dc, const char* function, int x, int y, UINT options, const RECT* rect, const std::string& text) {
    const FontEntry::Resolved& f = dc->s.font->get();
    const QString s = utf8(text);
    const int width = QFontMetrics(f.font).horizontalAdvance(s);
    const RECT cell{x, y, x + width, y + f.height()};
    record(dc, function, text, rect ? *rect : cell, options);
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const DcState& st = dc->s;
    if (rect && (options & ETO_OPAQUE)) fillCell(sc.p, deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom), st.bkColor);
    if (rect && (options & ETO_CLIPPED))
        sc.p->setClipRect(deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom), Qt::IntersectClip);
    if (st.bkMode == OPAQUE) fillCell(sc.p, deviceRect(dc, cell.left, cell.top, cell.right, cell.bottom), st.bkColor);
    prepareText(sc.p, st);
    TextRunner(f, false).draw(sc.p, x + st.org.x, y + st.org.y, s);
    return TRUE;
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    return textOut(dc, "TextOut", x, y, 0, nullptr, bytes(text, count));
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const INT* dx) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    return textOut(dc, "ExtTextOut", x, y, options, rect, bytes(text, text ? static_cast<int>(count) : 0));
}

int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format) {
    dc = validDC(dc);
    if (!dc || !rect) return 0;
    const std::string raw = bytes(text, count);
    record(dc, "DrawText", raw, *rect, format);

    // Accelerator prefixes: "&x" shows x underlined, "&&" shows one '&'.
    const QString source = utf8(raw);
    QString shown;
    std::vector<bool> underlined;
    for (qsizetype i = 0; i < source.size(); ++i) {
        QChar c = source[i];
        bool mark = false;
        if (!(format & DT_NOPREFIX) && c == QLatin1Char('&')) {
            if (++i >= source.size()) break;
            c = source[i];
            mark = c != QLatin1Char('&') && !(format & DT_HIDEPREFIX);
        }
        if ((format & DT_SINGLELINE) && (c == QLatin1Char('\r') || c == QLatin1Char('\n'))) continue;
        shown += c;
        underlined.push_back(mark);
    }

    const FontEntry::Resolved& f = dc->s.font->get();
    const TextRunner run(f, (format & DT_EXPANDTABS) != 0);
    const int maxWidth = rect->right - rect->left;

    // Hard lines, then word breaking.
    std::vector<std::pair<int, int>> hard;
    if (format & DT_SINGLELINE) {
        if (!shown.isEmpty()) hard.emplace_back(0, static_cast<int>(shown.size()));
    } else {
        int start = 0;
        const int n = static_cast<int>(shown.size());
        for (int i = 0; i < n; ++i) {
            if (shown[i] == QLatin1Char('\r') || shown[i] == QLatin1Char('\n')) {
                hard.emplace_back(start, i);
                if (shown[i] == QLatin1Char('\r') && i + 1 < n && shown[i + 1] == QLatin1Char('\n')) ++i;
                start = i + 1;
            }
        }
        if (start < n) hard.emplace_back(start, n);
    }
    std::vector<TextLine> lines;
    for (const auto& [begin, end] : hard) {
        std::vector<std::pair<int, int>> pieces;
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            for (auto [b, e] : wordBreak(shown.mid(begin, end - begin), run, maxWidth, (format & DT_EDITCONTROL) != 0))
                pieces.emplace_back(begin + b, begin + e);
        } else {
            pieces.emplace_back(begin, end);
        }
        for (const auto& [b, e] : pieces) {
            TextLine line;
            line.text = shown.mid(b, e - b);
            for (int i = b; i < e; ++i)
                if (underlined[static_cast<std::size_t>(i)]) line.underline = i - b;
            if (run.width(line.text) > maxWidth) {
                if (format & DT_PATH_ELLIPSIS)
                    pathEllipsis(line, run, maxWidth);
                else if (format & DT_END_ELLIPSIS)
                    endEllipsis(line, run, maxWidth);
            }
            line.width = run.width(line.text);
            lines.push_back(line);
        }
    }

    const int lineHeight = f.height();
    const int textHeight = static_cast<int>(lines.size()) * lineHeight;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& line : lines) widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = (rect->top + rect->bottom - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    const int result = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + textHeight : textHeight;

    Scope sc(dc);
    if (!sc.p) return result;
    const DcState& s = dc->s;
    if (!(format & DT_NOCLIP)) sc.p->setClipRect(deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom), Qt::IntersectClip);
    prepareText(sc.p, s);
    const int underlineOffset = std::max(1, run.metrics.underlinePos());
    const int underlineWidth = std::max(1, run.metrics.lineWidth());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const int y = top + static_cast<int>(i) * lineHeight;
        // An edit control shows no partly visible last line.
        if ((format & DT_EDITCONTROL) && i > 0 && y + lineHeight > rect->bottom) break;
        int x = rect->left;
        if (format & DT_CENTER)
            x = (rect->left + rect->right - line.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - line.width;
        const int dx = x + s.org.x;
        const int dy = y + s.org.y;
        if (s.bkMode == OPAQUE) fillCell(sc.p, QRect(dx, dy, line.width, lineHeight), s.bkColor);
        run.draw(sc.p, dx, dy, line.text);
        if (line.underline >= 0) {
            const int from = run.width(line.text.left(line.underline));
            const int to = run.width(line.text.left(line.underline + 1));
            sc.p->fillRect(QRect(dx + from, dy + f.ascent + underlineOffset, to - from, underlineWidth), qcolor(s.textColor));
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Rectangles

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->top -= dy;
    rect->right += dx;
    rect->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->top += dy;
    rect->right += dx;
    rect->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dest = RECT{};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        *dest = IsRectEmpty(b) ? RECT{} : *b;
    } else if (IsRectEmpty(b)) {
        *dest = *a;
    } else {
        *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                     std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(dest);
}

BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }
