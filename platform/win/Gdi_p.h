// The GDI for the rest of the platform: device contexts over the toolkit's painters and images,
// images drawn with raster operations, and the installed font family behind a face name.
#pragma once

#include "win/Gdi.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRegion>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class QFont;
class QPainter;
class QImage;

// A DC over a painter somebody else owns and keeps active while the DC lives.
HDC gdiCreatePainterDC(QPainter* painter);
// A DC that paints on an image; its own painter opens at the first drawing call. drawn, when given,
// is called before each drawing call.
HDC gdiCreateImageDC(QImage* image, std::function<void()> drawn = {});
// Closes an image DC's painter so the image may be read, resized or replaced; drawing reopens it.
void gdiEndPaint(HDC dc);
void gdiDeleteDC(HDC dc);
// The DC's painter (an image DC opens its own); null for an invalid DC or an empty image.
QPainter* gdiPainter(HDC dc);
// The image the DC paints on (an image DC's, or a painter's image device); null otherwise.
QImage* gdiImage(HDC dc);
// Draws part of an image onto the DC with a ternary raster operation, stretching as needed. A PDF
// (or a printer) is handed the image whole and scales it itself, so the same image drawn again
// is one image of the document.
BOOL gdiDrawImage(HDC dc, const RECT& dest, const QImage& image, const RECT& source, DWORD rop);
// Draws part of an image leaving out the pixels of one colour.
BOOL gdiDrawImageTransparent(HDC dc, const RECT& dest, const QImage& image, const RECT& source,
                             COLORREF transparent);
// Draws part of an image blended over the DC by the image's own alpha.
BOOL gdiDrawImageAlpha(HDC dc, const RECT& dest, const QImage& image, const RECT& source);
// The toolkit's font that draws the GDI font; the toolkit's default for an invalid handle.
QFont gdiQFont(HFONT font);
// The installed font family that stands in for a face name ("MS Sans Serif" -> "Liberation Sans" or
// "DejaVu Sans").
std::string gdiResolveFontFamily(const std::string& faceName, BYTE pitchAndFamily = DEFAULT_PITCH);

// One run of text as the GDI hands it to a painter: font, colour, clip in device coordinates
// (none when empty), the start of the baseline and the text. A line far wider than what can show
// of it goes to the painter as the run of its characters that can.
struct GdiPaintedText {
    QFont font;
    QColor color;
    QRegion clip;
    QPointF baseline;
    QString text;
};
// While set, every run of text drawn is reported as it goes to the painter; benchmarks replay them
// with the toolkit alone to see what the GDI adds. Null ends it.
void gdiSetPaintedTextRecorder(std::function<void(const GdiPaintedText&)> recorder);

// The first lines of a text as DrawText lays it out in the DC's font, in a rectangle of that width
// with the format: how many of them there are, at most maxLines (at least one), and the bytes of
// the text they take, the whole text when no line follows them. DrawText lays out that part of the
// text as the same lines. Reads and measures the text no further than those lines.
struct GdiLeadingLines {
    int count = 0;
    std::size_t length = 0;
};
GdiLeadingLines gdiLeadingLines(HDC dc, std::string_view text, int width, UINT format, int maxLines);
