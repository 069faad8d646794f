// The GDI's own internals, shared by its three parts: objects and device-context state (Gdi.cpp),
// lines and shapes (GdiShapes.cpp), and text (GdiText.cpp). The spans of shapes and the breaking
// of text into lines are pure geometry, tested on their own.
#pragma once

#include "win/Gdi.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRegion>
#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gdi {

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
        // The advance of the character at i (a surrogate pair's at its first half, 0 at its second),
        // kept once asked for: a text's characters are looked up one by one.
        double advance(const QString& s, qsizetype i) const;
        // Those of the 16-bit characters, in blocks of 256 made as first asked for, and those of
        // the pairs.
        mutable std::array<std::shared_ptr<std::array<double, 256>>, 256> unitAdvances;
        mutable std::unordered_map<char32_t, double> pairAdvances;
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

// The object behind a handle, or null when the handle is none of ours (or deleted).
GdiObject* objectFrom(const void* handle);

// ---------------------------------------------------------------------------------------------
// System colours: the classic Windows Standard scheme

inline constexpr std::array<COLORREF, 31> kSysColors = {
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

// A colour as drawn: a system colour looked up, the high byte dropped.
COLORREF realColor(COLORREF c);
QColor qcolor(COLORREF c);
COLORREF colorref(QRgb rgb);
QString utf8(const std::string& s);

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

}  // namespace gdi

struct HDC__ {
    QPainter* external = nullptr;
    QImage* image = nullptr;
    // The screen DC's own image, freed with the DC.
    std::unique_ptr<QImage> ownImage;
    std::unique_ptr<QPainter> own;
    gdi::DcState s;
    std::vector<gdi::DcState> saved;
    // Told before each drawing call, so whoever shows the image can show it again.
    std::function<void()> drawn;
};

namespace gdi {

// The DC itself while it lives, else null.
HDC validDC(HDC dc);
// The painter drawing calls go to (an image DC opens its own); null when there is none.
QPainter* painterOf(HDC dc);
// The image the DC paints on, when it paints on one.
QImage* imageOf(HDC dc);
// A logical rectangle in device coordinates.
QRect deviceRect(HDC dc, int left, int top, int right, int bottom);

// Brackets one drawing call: the painter's own state is kept, ours applied on top.
class Scope {
public:
    explicit Scope(HDC dc) : p(dc ? painterOf(dc) : nullptr) {
        if (!p) return;
        if (dc->drawn) dc->drawn();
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

// ---------------------------------------------------------------------------------------------
// Spans of shapes

// A shape given as one span [left, right) per row, relative to nothing: device coordinates.
struct Spans {
    int top = 0;
    std::vector<std::pair<int, int>> rows;
};

// Ellipse spans inside the box (x, y, w, h): a pixel belongs when its centre lies inside.
std::pair<int, int> ellipseRow(int w, int h, int row);
// Only the rows from `from` up to `to` (counted from the box's top) when given.
Spans ellipseSpans(const QRect& box, int from = 0, int to = INT_MAX);
Spans roundRectSpans(const QRect& box, int ew, int eh, int from = 0, int to = INT_MAX);
// Splits spans into the outline (an 8-connected ring one pixel wide) and the inside.
void splitOutline(const Spans& spans, std::vector<QRect>& outline, std::vector<QRect>& inside);
std::vector<QRect> spanRects(const Spans& spans);
// The rows of outer not covered by inner (inner lies within outer).
std::vector<QRect> spanRing(const Spans& outer, const Spans& inner);

// ---------------------------------------------------------------------------------------------
// Line breaking. A runner measures a text with width(const QString&), and answers the widths of
// the pieces of one text with pieces(const QString& s): an object whose advance(begin, end) is the
// unrounded advance of s.mid(begin, end - begin), in constant time.

// One displayed line of DrawText: the text shown and the index of its underlined character.
struct TextLine {
    QString text;
    int underline = -1;
    int width = 0;
};

inline bool isBlank(QChar c) { return c == QLatin1Char(' '); }

// A piece's width in whole pixels, rounded as the toolkit rounds a text's advance.
inline int pixels(double advance) { return static_cast<int>(advance + 0.5); }

// The advances of a text's first 0, 1, ... n characters, added up once: when a text's advance is
// the sum of its characters', the advance of any piece is one subtraction.
class PrefixAdvances {
public:
    template <class Advance>
    PrefixAdvances(const QString& s, const Advance& advance) : FSums(static_cast<std::size_t>(s.size()) + 1) {
        double sum = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            sum += advance(s, i);
            FSums[static_cast<std::size_t>(i) + 1] = sum;
        }
    }
    double advance(int begin, int end) const {
        return FSums[static_cast<std::size_t>(end)] - FSums[static_cast<std::size_t>(begin)];
    }
    bool in(int i) const { return static_cast<std::size_t>(i) + 1 < FSums.size(); }
    // The first k of [begin, end] at which the advance of [begin, k) reaches offset; end when none.
    int reach(int begin, int end, double offset) const {
        const double base = FSums[static_cast<std::size_t>(begin)];
        const auto found = std::lower_bound(FSums.begin() + begin, FSums.begin() + end + 1, offset,
                                            [base](double sum, double o) { return sum - base < o; });
        return std::min(end, static_cast<int>(found - FSums.begin()));
    }

private:
    std::vector<double> FSums;
};

// Whether the piece [begin, end) is wider than maxWidth in whole pixels. Pieces that can answer it
// without measuring all of a long piece (exceeds) are asked so.
template <class Pieces>
bool wider(const Pieces& pieces, int begin, int end, int maxWidth) {
    if constexpr (requires { pieces.exceeds(begin, end, maxWidth); })
        return pieces.exceeds(begin, end, maxWidth);
    else
        return pixels(pieces.advance(begin, end)) > maxWidth;
}

// A whole text as the characters of one hard line.
struct WholeLine {
    const QString& s;
    bool in(int i) const { return i < s.size(); }
    QChar at(int i) const { return s[i]; }
};

// Where a line that starts at pos ends, and where the next one starts (past the blanks between).
struct LineBreak {
    int end;
    int next;
};

// Breaks the line that starts at pos (a character of the hard line) from the rest, at a blank, no
// wider than maxWidth; a word too long for a line stays whole, or with breakWords is cut between
// characters. chars answers in(i), whether i is a character of the hard line, and at(i); it is read
// no further than the word after the line.
template <class Chars, class Pieces>
LineBreak breakLine(const Chars& chars, const Pieces& pieces, int pos, int maxWidth, bool breakWords) {
    const auto blankAt = [&chars](int i) { return chars.in(i) && isBlank(chars.at(i)); };
    const auto wordAt = [&chars](int i) { return chars.in(i) && !isBlank(chars.at(i)); };
    int fitEnd = -1, fitNext = pos;
    int firstWordEnd = -1, firstWordNext = pos;
    for (int i = pos; chars.in(i);) {
        int j = i;
        while (blankAt(j)) ++j;
        while (wordAt(j)) ++j;
        int next = j;
        while (blankAt(next)) ++next;
        if (firstWordEnd < 0) {
            firstWordEnd = j;
            firstWordNext = next;
        }
        if (wider(pieces, pos, j, maxWidth)) break;
        fitEnd = j;
        fitNext = next;
        i = next;
    }
    if (fitEnd >= 0) return {fitEnd, fitNext};
    if (!breakWords) return {firstWordEnd, firstWordNext};
    int k = pos + 1;
    while (k < firstWordEnd && !wider(pieces, pos, k + 1, maxWidth)) ++k;
    return {k, k};
}

// Breaks one hard line into lines no wider than maxWidth, at blanks, as breakLine breaks each.
// pieces are the line's, as a runner answers them. Answers [begin, end) of each line, each width
// asked for once per word.
template <class Pieces>
std::vector<std::pair<int, int>> wordBreak(const QString& s, const Pieces& pieces, int maxWidth, bool breakWords) {
    std::vector<std::pair<int, int>> lines;
    if (s.isEmpty()) {
        lines.emplace_back(0, 0);
        return lines;
    }
    for (int pos = 0; pos < s.size();) {
        const LineBreak line = breakLine(WholeLine{s}, pieces, pos, maxWidth, breakWords);
        lines.emplace_back(pos, line.end);
        pos = line.next;
    }
    return lines;
}

// The UTF-8 character at the start of bytes as the toolkit decodes it: its code point and length;
// a byte that starts no valid sequence (a stray, overlong, surrogate or truncated one) is U+FFFD
// alone. bytes is not empty.
struct Utf8Char {
    char32_t code;
    int length;
};
inline Utf8Char decodeUtf8(std::string_view bytes) {
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return {lead, 1};
    int length = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0xFFFD, 1};
    }
    if (bytes.size() < static_cast<std::size_t>(length) || at(1) < low || at(1) > high) return {0xFFFD, 1};
    for (int i = 1; i < length; ++i) {
        if ((at(static_cast<std::size_t>(i)) & 0xC0) != 0x80) return {0xFFFD, 1};
        code = code << 6 | (at(static_cast<std::size_t>(i)) & 0x3F);
    }
    return {code, length};
}

inline QString dots() { return QStringLiteral("..."); }

// Shortens the line from its end until it fits with "..." after it.
template <class Runner>
void endEllipsis(TextLine& line, const Runner& run, int maxWidth) {
    const auto pieces = run.pieces(line.text + dots());
    const int n = static_cast<int>(line.text.size());
    const double dotsAdvance = pieces.advance(n, n + static_cast<int>(dots().size()));
    int k = n;
    while (k > 0 && pixels(pieces.advance(0, k) + dotsAdvance) > maxWidth) --k;
    line.text = line.text.left(k) + dots();
    if (line.underline >= k) line.underline = -1;
}

// Shortens the part before the last path separator until the line fits with "..." in its place;
// a line without a separator is shortened at its end.
template <class Runner>
void pathEllipsis(TextLine& line, const Runner& run, int maxWidth) {
    const qsizetype sep = std::max(line.text.lastIndexOf(QLatin1Char('/')), line.text.lastIndexOf(QLatin1Char('\\')));
    if (sep < 0) {
        endEllipsis(line, run, maxWidth);
        return;
    }
    const QString head = line.text.left(sep);
    const QString tail = line.text.mid(sep);
    const auto pieces = run.pieces(head + dots() + tail);
    int k = static_cast<int>(head.size());
    const double rest = pieces.advance(k, static_cast<int>(head.size() + dots().size() + tail.size()));
    while (k > 0 && pixels(pieces.advance(0, k) + rest) > maxWidth) --k;
    line.text = head.left(k) + dots() + tail;
    if (line.underline >= k) line.underline = -1;
}

}  // namespace gdi
