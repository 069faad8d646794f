// The GDI's objects and device-context state: pens, brushes, fonts and regions, the system
// colours, device contexts over the toolkit's painters and images, saved states, clipping, and the
// rectangle helpers.
#include "win/Gdi.h"

#include "win/GdiInternals_p.h"
#include "win/Gdi_p.h"
#include "win/Windows.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace gdi {

namespace {

// The handles alive, each guarded by the lock of its shard: pages are drawn on several threads at
// once, and every call looks its handles up.
class LiveHandles {
public:
    // Handles are keyed by address, and each set is reached through the shard that ShardOf picks,
    // so only calls on handles in the same shard wait for each other.
    void Add(const void* handle) {
        Shard& shard = ShardOf(handle);
        std::lock_guard lock(shard.Mutex);
        shard.Handles.insert(handle);
    }
    // False when the handle was not alive.
    bool Remove(const void* handle) {
        Shard& shard = ShardOf(handle);
        std::lock_guard lock(shard.Mutex);
        return shard.Handles.erase(handle) != 0;
    }
    bool Contains(const void* handle) {
        Shard& shard = ShardOf(handle);
        std::lock_guard lock(shard.Mutex);
        return shard.Handles.count(handle) != 0;
    }

private:
    struct Shard {
        std::mutex Mutex;
        std::unordered_set<const void*> Handles;
    };
    static constexpr std::size_t kShards = 64;
    // Shifting off the low four bits spreads addresses that differ in steps of 16 over the shards:
    // address 0x1230 gives 0x123 = 291, and 291 % 64 picks shard 35.
    Shard& ShardOf(const void* handle) { return FShards[(reinterpret_cast<std::uintptr_t>(handle) >> 4) % kShards]; }
    std::array<Shard, kShards> FShards;
};

// Objects (pens, brushes, fonts, regions) and DCs are tracked in separate sets, each built on
// first use.
LiveHandles& liveObjects() {
    static LiveHandles handles;
    return handles;
}

LiveHandles& liveDCs() {
    static LiveHandles handles;
    return handles;
}

// The object makers pass their result through here, so that objectFrom and DeleteObject recognise
// it.
GdiObject* registerObject(GdiObject* object) {
    liveObjects().Add(object);
    return object;
}

}  // namespace

// Only an address found in the live set is cast back. A handle already deleted, or one these
// makers never returned, answers null instead of a wild pointer.
GdiObject* objectFrom(const void* handle) {
    if (!handle || !liveObjects().Contains(handle)) return nullptr;
    return static_cast<GdiObject*>(const_cast<void*>(handle));
}

namespace {

GdiObject* newPen(int style, int width, COLORREF color, bool stock) {
    auto* o = new GdiObject;
    o->kind = Kind::Pen;
    o->stock = stock;
    // Styles outside PS_SOLID..PS_INSIDEFRAME fall back to solid, and widths of 0 or less become
    // 1.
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
    // The entry is held through shared_ptr, so a DC that selects the font shares it, together with
    // its cached resolved metrics.
    auto entry = std::make_shared<FontEntry>();
    entry->lf = lf;
    // Forcing the last byte to NUL keeps a face name that fills all 32 bytes terminated.
    entry->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    o->font = std::move(entry);
    return registerObject(o);
}

LOGFONTA makeLogFont(const char* face, int height, int weight) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Copies at most 31 characters; LOGFONTA's zero-initialised name keeps the string terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Stock objects live for the whole run.
GdiObject* stockObject(int index) {
    // Built once, on the first call. The slots the table leaves out (9, 10 and 14 to 16) stay
    // null, so GetStockObject answers null for them. Each entry is marked stock, so DeleteObject
    // never frees it.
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
    // Indexes outside 0..17 answer null instead of reading past the table.
    if (index < 0 || index >= static_cast<int>(stock.size())) return nullptr;
    return stock[static_cast<std::size_t>(index)];
}

}  // namespace


COLORREF realColor(COLORREF c) {
    // A colour with the top bit set names a system colour by its low byte: 0x8000000F answers
    // GetSysColor(15), the button face. Any other colour keeps only its red, green and blue bytes,
    // so 0x02FF0000 becomes 0x00FF0000.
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
    // Resolved once and cached; later calls answer the cached font and metrics.
    if (resolved) return *resolved;
    Resolved r;
    QFont font(utf8(gdiResolveFontFamily(lf.lfFaceName, lf.lfPitchAndFamily)));
    // The GDI draws glyph by glyph: no kerning and, for the scripts that do without, no shaping
    // (ligatures), so a text's advance is the sum of its characters'.
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    // A weight of 0 or less means normal (400); other weights are clamped to 100..900, so 1000
    // becomes 900.
    font.setWeight(static_cast<QFont::Weight>(lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Height 0 takes 16; a negative height is the em size itself, so -13 asks for a 13-pixel font.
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
        // The face is measured at 100 pixels and scaled. If its ascent plus descent there is 120,
        // a cell height of 16 gives an em of round(1600 / 120) = 13. A face that measures nothing
        // keeps the height as its em.
        em = cell > 0 ? static_cast<int>(std::lround(height * 100.0 / cell)) : height;
    }
    // At least one pixel, so a tiny em that rounds to 0 still makes a font.
    font.setPixelSize(std::max(em, 1));
    QFontMetrics m(font);
    r.font = font;
    r.ascent = m.ascent();
    r.descent = m.descent();
    // Internal leading is how far the resolved height exceeds the em size, never below 0.
    r.internalLeading = std::max(0, r.height() - em);
    r.externalLeading = std::max(0, m.leading());
    r.aveCharWidth = m.averageCharWidth();
    r.maxCharWidth = m.maxWidth();
    resolved = r;
    return *resolved;
}

// ---------------------------------------------------------------------------------------------
// Device contexts

HDC validDC(HDC dc) {
    // The entry points below that take a DC pass it through here, or through liveDCs, before using
    // it.
    return dc && liveDCs().Contains(dc) ? dc : nullptr;
}

namespace {

// A DC draws either through a caller's painter or on an image. It starts with the stock black pen,
// white brush and system font, and is registered only once that state is set.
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
    liveDCs().Add(dc);
    return dc;
}

}  // namespace

QPainter* painterOf(HDC dc) {
    // A caller's painter is used only while it is active; this code never begins or ends it.
    if (dc->external) return dc->external->isActive() ? dc->external : nullptr;
    if (!dc->image || dc->image->isNull()) return nullptr;
    // An image DC opens its own painter lazily on first use and reopens it after gdiEndPaint; a
    // null image or a failed begin answers null.
    if (!dc->own) dc->own = std::make_unique<QPainter>();
    if (!dc->own->isActive() && !dc->own->begin(dc->image)) return nullptr;
    return dc->own.get();
}

QImage* imageOf(HDC dc) {
    if (dc->image) return dc->image;
    if (dc->external && dc->external->isActive()) {
        // A painter DC exposes an image only while the painter is active and its device is an
        // image.
        QPaintDevice* device = dc->external->device();
        if (device && device->devType() == QInternal::Image) return static_cast<QImage*>(device);
    }
    return nullptr;
}


namespace {

// The device area in the painter's own coordinates.
QRect deviceBounds(HDC dc) {
    if (dc->image) return dc->image->rect();
    if (dc->external && dc->external->isActive() && dc->external->device()) {
        QPaintDevice* device = dc->external->device();
        QRect r(0, 0, device->width(), device->height());
        // The device rectangle is mapped through the inverse of the painter's transform, so a
        // translated painter yields bounds in its own coordinates. With neither an image nor an
        // active painter, the bounds are empty.
        return dc->external->transform().inverted().mapRect(r);
    }
    return {};
}

int regionType(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

QRect deviceRect(HDC dc, int left, int top, int right, int bottom) {
    // Logical right and bottom are excluded while QRect's corners are inclusive, hence the -1, and
    // the viewport origin shifts every edge. E.g. (0, 0, 10, 5) with origin (2, 3) gives a QRect
    // from (2, 3) to (11, 7), 10 by 5.
    return QRect(QPoint(left + dc->s.org.x, top + dc->s.org.y), QPoint(right + dc->s.org.x - 1, bottom + dc->s.org.y - 1));
}

}  // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------------------------------------
// Platform entry points

HDC gdiCreatePainterDC(QPainter* painter) { return painter ? newDC(painter, nullptr) : nullptr; }

HDC gdiCreateImageDC(QImage* image, std::function<void()> drawn) {
    if (!image) return nullptr;
    HDC dc = newDC(nullptr, image);
    dc->drawn = std::move(drawn);
    return dc;
}

void gdiEndPaint(HDC dc) {
    dc = validDC(dc);
    // Ends only a painter the DC opened itself, so its image can be read; the next draw reopens it
    // through painterOf.
    if (dc && dc->own && dc->own->isActive()) dc->own->end();
}

void gdiDeleteDC(HDC dc) {
    // Removal from the live set comes first, so a second delete or an unknown handle returns
    // without freeing anything.
    if (!dc || !liveDCs().Remove(dc)) return;
    if (dc->own && dc->own->isActive()) dc->own->end();
    delete dc;
}

HDC GetDC(HWND window) {
    // Only the null window gets a DC here: a white one-pixel image that the DC owns and frees
    // along with itself. Any real window answers null.
    if (window) return nullptr;
    auto screen = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    screen->fill(Qt::white);
    HDC dc = gdiCreateImageDC(screen.get());
    dc->ownImage = std::move(screen);
    return dc;
}

HDC GetWindowDC(HWND window) {
    // When the window has no DC of its own, or for the null window, this falls back to the screen
    // DC.
    if (HDC dc = window ? winWindowDC(window) : nullptr) return dc;
    return GetDC(nullptr);
}

HDC GetDCEx(HWND window, HRGN, DWORD flags) {
    // The clip region argument is ignored.
    if (window && (flags & DCX_LOCKWINDOWUPDATE))
        if (HDC dc = winLockedWindowDC(window)) return dc;
    return GetWindowDC(window);
}

int ReleaseDC(HWND window, HDC dc) {
    dc = validDC(dc);
    if (!dc) return 0;
    // When winReleaseWindowDC takes the DC back for the window, it is not deleted here; otherwise
    // it is. Any live DC answers 1.
    if (window && winReleaseWindowDC(window, dc)) return 1;
    gdiDeleteDC(dc);
    return 1;
}

BOOL DeleteDC(HDC dc) {
    if (!validDC(dc)) return FALSE;
    gdiDeleteDC(dc);
    return TRUE;
}

QFont gdiQFont(HFONT font) {
    GdiObject* object = objectFrom(font);
    // A handle that is not a live font answers a default QFont.
    if (!object || object->kind != Kind::Font || !object->font) return QFont();
    return object->font->get().font;
}

QPainter* gdiPainter(HDC dc) {
    dc = validDC(dc);
    return dc ? painterOf(dc) : nullptr;
}

QImage* gdiImage(HDC dc) {
    dc = validDC(dc);
    return dc ? imageOf(dc) : nullptr;
}

std::string gdiResolveFontFamily(const std::string& faceName, BYTE pitchAndFamily) {
    // The font database answers only once the application object exists; ask again until then.
    static QStringList families;
    // The list is kept once it is non-empty. While it is empty, no exact match exists and every
    // name falls through to the substitutes below.
    if (families.isEmpty() && QGuiApplication::instance()) families = QFontDatabase::families();
    const QString name = utf8(faceName).trimmed();
    // An installed family matching the trimmed name, case ignored, is answered in its own
    // spelling.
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
    // The pitch in the low two bits picks monospace for FIXED_PITCH and sans otherwise. A name
    // from the table overrides it, so "Courier New" at default pitch is still monospace.
    FaceKind kind = (pitchAndFamily & 0x03) == FIXED_PITCH ? Mono : Sans;
    const QString lower = name.toLower();
    for (const auto& [known_name, known_kind] : known)
        if (lower == known_name) kind = known_kind;

    static const QStringList candidates[] = {
        {"Liberation Sans", "DejaVu Sans"},
        {"Liberation Mono", "DejaVu Sans Mono"},
        {"Liberation Serif", "DejaVu Serif"},
    };
    // The first installed substitute wins; if none is installed, the last one is named anyway.
    // E.g. "Times New Roman" with neither it nor Liberation Serif installed gives "DejaVu Serif".
    for (const QString& candidate : candidates[kind])
        if (families.contains(candidate)) return candidate.toStdString();
    return candidates[kind].last().toStdString();
}

// ---------------------------------------------------------------------------------------------
// Colours and objects

DWORD GetSysColor(int index) {
    // Out-of-range indexes answer 0 instead of reading past the table.
    if (index < 0 || index >= static_cast<int>(kSysColors.size())) return 0;
    return kSysColors[static_cast<std::size_t>(index)];
}

HBRUSH GetSysColorBrush(int index) {
    // One brush per system colour, made on the first call and marked stock, so the same handle
    // comes back each time and DeleteObject keeps it.
    static std::array<GdiObject*, kSysColors.size()> brushes = [] {
        std::array<GdiObject*, kSysColors.size()> b{};
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = newBrush(BS_SOLID, 0, kSysColors[i], true);
        return b;
    }();
    if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
    return reinterpret_cast<HBRUSH>(brushes[static_cast<std::size_t>(index)]);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // The colour is resolved when the object is made, so a system colour is stored as its RGB
    // value; the brush makers below do the same.
    return reinterpret_cast<HPEN>(newPen(style, width, realColor(color), false));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return reinterpret_cast<HBRUSH>(newBrush(BS_SOLID, 0, realColor(color), false));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    // Hatch styles outside HS_HORIZONTAL..HS_DIAGCROSS make no brush.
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
    // A null face name leaves the name empty; the fields then go through CreateFontIndirectA like
    // any other LOGFONTA.
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* o = new GdiObject;
    o->kind = Kind::Region;
    // Corners given in either order are normalised, and a zero width or height leaves the region
    // empty. E.g. (10, 10, 0, 5) becomes (0, 5, 10, 10), the QRect from (0, 5) to (9, 9).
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
    // Pen and brush attributes are copied into the DC state and the font entry is shared, so
    // deleting a selected object leaves the DC's drawing state intact. The stored handle is what
    // the next selection of that kind returns.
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
    // Stock objects report success without being freed.
    if (o->stock) return TRUE;
    // Remove's answer keeps two deletes of the same handle, racing after objectFrom found it, from
    // both freeing it.
    if (!liveObjects().Remove(o)) return FALSE;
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
    // Images, widgets, pixmaps and a DC without a device count as the screen at 96 dpi; other
    // devices report their logical dpi.
    const bool screen = !device || device->devType() == QInternal::Image || device->devType() == QInternal::Widget ||
                        device->devType() == QInternal::Pixmap;
    const int dpiX = screen ? 96 : device->logicalDpiX();
    const int dpiY = screen ? 96 : device->logicalDpiY();
    int width = device ? device->width() : 0;
    int height = device ? device->height() : 0;
    // With no device, the size is the primary screen's, when there is one.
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
    // Millimetres from pixels: 1920 pixels at 96 dpi give round(1920 * 25.4 / 96) = 508.
    case HORZSIZE: return static_cast<int>(std::lround(width * 25.4 / dpiX));
    case VERTSIZE: return static_cast<int>(std::lround(height * 25.4 / dpiY));
    default: return 0;
    }
}

int SaveDC(HDC dc) {
    dc = validDC(dc);
    if (!dc) return 0;
    // Each save stores a full copy of the state, clip and origin included; the level answered is
    // the new stack depth.
    dc->saved.push_back(dc->s);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int savedDC) {
    dc = validDC(dc);
    if (!dc || savedDC == 0) return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // Positive levels count from 1 at the bottom, negative ones back from the top: with three
    // saves, 2 picks index 1 and -1 picks index 2.
    const int index = savedDC < 0 ? count + savedDC : savedDC - 1;
    if (index < 0 || index >= count) return FALSE;
    dc->s = dc->saved[static_cast<std::size_t>(index)];
    // The chosen state is restored and dropped together with everything above it, so after
    // restoring level 2 the next SaveDC answers 2 again.
    dc->saved.resize(static_cast<std::size_t>(index));
    return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
    dc = validDC(dc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.org;
    // The origin affects only coordinates that deviceRect converts later; clip regions already set
    // keep their device positions.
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
    // System colours are resolved now. The previous colour is returned, or CLR_INVALID for a DC
    // that is not live.
    return std::exchange(dc->s.textColor, realColor(color));
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    dc = validDC(dc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->s.bkColor, realColor(color));
}

int SetBkMode(HDC dc, int mode) {
    dc = validDC(dc);
    // Modes other than TRANSPARENT and OPAQUE are refused with 0 and leave the mode unchanged.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->s.bkMode, mode);
}

int SetROP2(HDC dc, int rop2) {
    dc = validDC(dc);
    // Only codes from R2_BLACK to R2_WHITE (1 to 16) are accepted; any other answers 0 and changes
    // nothing.
    if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    return std::exchange(dc->s.rop2, rop2);
}

// ---------------------------------------------------------------------------------------------
// Clipping

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    dc = validDC(dc);
    if (!dc) return RGN_ERROR;
    const QRegion r(deviceRect(dc, left, top, right, bottom));
    // Without an existing clip, the rectangle alone becomes the clip; it is not cut to the
    // device's bounds.
    dc->s.clip = dc->s.clipped ? dc->s.clip.intersected(r) : r;
    dc->s.clipped = true;
    return regionType(dc->s.clip);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    dc = validDC(dc);
    if (!dc) return RGN_ERROR;
    // Without an existing clip, the rectangle is cut out of the device bounds, so the clip becomes
    // the rest of the device.
    const QRegion base = dc->s.clipped ? dc->s.clip : QRegion(deviceBounds(dc));
    dc->s.clip = base.subtracted(QRegion(deviceRect(dc, left, top, right, bottom)));
    dc->s.clipped = true;
    return regionType(dc->s.clip);
}

int SelectClipRgn(HDC dc, HRGN region) {
    dc = validDC(dc);
    if (!dc) return RGN_ERROR;
    if (!region) {
        // Removing the clip always reports SIMPLEREGION.
        dc->s.clipped = false;
        dc->s.clip = QRegion();
        return SIMPLEREGION;
    }
    GdiObject* o = objectFrom(region);
    if (!o || o->kind != Kind::Region) return RGN_ERROR;
    // The region is used as it stands, in device coordinates; the viewport origin is not applied
    // to it.
    dc->s.clip = o->region;
    dc->s.clipped = true;
    return regionType(dc->s.clip);
}

int GetClipBox(HDC dc, RECT* rect) {
    dc = validDC(dc);
    if (!dc || !rect) return RGN_ERROR;
    // The clip's bounds, or the whole device when unclipped, go back to logical coordinates by
    // subtracting the origin; QRect's inclusive right and bottom get +1.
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
// Rectangles

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    // Positive amounts grow the rectangle on every side and negative ones shrink it; nothing stops
    // left from passing right.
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

// A null pointer counts as empty, as does a rectangle whose right or bottom is not past its left
// or top.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    // Rectangles that only touch do not meet: (0, 0, 10, 10) and (10, 0, 20, 10) give left = right
    // = 10, so dest becomes all zero and the answer is FALSE.
    if (IsRectEmpty(&r)) {
        *dest = RECT{};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // An empty rectangle does not widen the union; with one input empty, the other is copied as it
    // is.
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
    // Right and bottom are outside: in (0, 0, 10, 10) the point (9, 9) is inside and (10, 5) is
    // not.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }
