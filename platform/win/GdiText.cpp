// The GDI's text: runs in the selected font with tab stops, TextOut, ExtTextOut and DrawText with
// its prefixes, line breaking, ellipses and alignment, and the recorder of text calls.
#include "win/Gdi.h"

#include "win/GdiInternals_p.h"
#include "win/Gdi_p.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {

namespace {

std::function<void(const GdiTextCall&)>& textRecorder() {
    static std::function<void(const GdiTextCall&)> recorder;
    return recorder;
}

void record(HDC dc, const char* function, std::string_view text, const RECT& rect, UINT flags) {
    const auto recorder = textRecorder();
    if (!recorder) return;
    GdiTextCall call;
    call.text = std::string(text);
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
    call.escapement = lf.lfEscapement;
    GetClipBox(dc, &call.clipBox);
    recorder(call);
}

std::function<void(const GdiPaintedText&)>& paintedTextRecorder() {
    static std::function<void(const GdiPaintedText&)> recorder;
    return recorder;
}

// Draws one run with its baseline starting at the point, device coordinates. A run cut from a line
// starts where its first character stands in the line, between pixels.
void paintText(QPainter* p, QPointF baseline, const QString& s) {
    if (const auto& recorder = paintedTextRecorder())
        recorder(
            GdiPaintedText{p->font(), p->pen().color(), p->hasClipping() ? p->clipRegion() : QRegion(), baseline, s});
    p->drawText(baseline, s);
}

std::string_view textView(const char* text, int count) {
    if (!text) return {};
    if (count < 0) return std::string_view(text);
    return std::string_view(text, static_cast<std::size_t>(count));
}

std::string bytes(const char* text, int count) { return std::string(textView(text, count)); }

// Whether the font draws the character as a glyph of its own, so that a text's advance is the sum
// of its characters': true for the scripts the toolkit draws without shaping (Latin, Greek,
// Cyrillic, Armenian, punctuation, symbols), false for those that need it and for surrogates.
bool drawnAlone(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x0590 || (u >= 0x2000 && u <= 0x2BFF);
}

bool drawnGlyphByGlyph(const QString& s) { return std::all_of(s.begin(), s.end(), drawnAlone); }

// The widths of the pieces of one text: from the characters' advances added up once, or, where a
// text's advance is no such sum (tab stops, shaped scripts), by measuring each piece.
template <class Runner>
class TextPieces {
public:
    TextPieces(const QString& s, const Runner& run, bool additive) : FText(s), FRun(run) {
        if (additive) FSums.emplace(s, [&run](const QString& t, qsizetype i) { return run.f.advance(t, i); });
    }
    double advance(int begin, int end) const {
        return FSums ? FSums->advance(begin, end) : FRun.width(FText.mid(begin, end - begin));
    }

private:
    QString FText;
    const Runner& FRun;
    std::optional<PrefixAdvances> FSums;
};

// Measures and draws runs of text in the DC's font, optionally expanding tabs.
class TextRunner {
public:
    TextRunner(const FontEntry::Resolved& font, bool expandTabs)
        : f(font), metrics(font.font), tabs(expandTabs), tabWidth(std::max(1, 8 * font.aveCharWidth)) {}

    TextPieces<TextRunner> pieces(const QString& s) const {
        return TextPieces<TextRunner>(s, *this, !(tabs && s.contains(QLatin1Char('\t'))) && drawnGlyphByGlyph(s));
    }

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

    // Whether the character's advance counts alone in a text's: not a tab to expand, not shaped.
    bool additive(QChar c) const { return drawnAlone(c) && !(tabs && c == QLatin1Char('\t')); }

    // Draws with the cell's top-left corner at (x, y), device coordinates.
    void draw(QPainter* p, int x, int y, const QString& s) const {
        const int baseline = y + f.ascent;
        if (!tabs || !s.contains(QLatin1Char('\t'))) {
            paintText(p, QPointF(x, baseline), s);
            return;
        }
        int cx = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            paintText(p, QPointF(x + cx, baseline), parts[i]);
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

void fillCell(QPainter* p, const QRect& r, COLORREF color) {
    if (!r.isEmpty()) p->fillRect(r, qcolor(color));
}

// Where the painter can show anything, in its own coordinates: the device, within its clip.
QRectF paintableArea(QPainter* p) {
    QRectF area;
    if (const QPaintDevice* device = p->device())
        area = p->transform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    return p->hasClipping() ? area.intersected(p->clipBoundingRect()) : area;
}

// A line far wider than the paintable area, more than this many of its characters out of it, goes
// to the painter as the run of its characters that can show; other lines go whole.
constexpr int kHiddenRun = 256;

// How far a glyph's ink may reach past its cell: less than two of the font's widest glyphs.
int overhang(const FontEntry::Resolved& f) { return 2 * std::max(1, f.maxCharWidth); }

// That run [from, to) of the characters [begin, end) of a line drawn from x, when the line is far
// wider than the area; none otherwise. A glyph's ink may reach past its cell by ink pixels. line
// answers in(i) and reach(begin, end, offset), the first k at which [begin, k) is offset wide.
template <class Line>
std::optional<std::pair<int, int>> shownRun(const Line& line, int begin, int end, int x, const QRectF& area, int ink) {
    const int from = std::max(begin, line.reach(begin, end, area.left() - ink - x) - 1);
    const int to = line.reach(begin, end, area.right() + ink - x);
    if (from - begin > kHiddenRun || (to + kHiddenRun < end && line.in(to + kHiddenRun)))
        return std::pair{from, to};
    return std::nullopt;
}

// Whether the toolkit draws each of the text's characters alone, no tab stop and nothing shaped:
// then the text's width is the sum of their advances, the toolkit's own measure without shaping
// the text (a megabyte, say).
bool countsAlone(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return drawnAlone(c) && c != QLatin1Char('\t'); });
}

}  // namespace

double FontEntry::Resolved::advance(const QString& s, qsizetype i) const {
    const QChar c = s[i];
    if (c.isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate()) return 0;
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        const char32_t code = QChar::surrogateToUcs4(c, s[i + 1]);
        auto it = pairAdvances.find(code);
        if (it == pairAdvances.end())
            it = pairAdvances.emplace(code, QFontMetricsF(font).horizontalAdvance(s.mid(i, 2))).first;
        return it->second;
    }
    auto& block = unitAdvances[c.unicode() >> 8];
    if (!block) {
        block = std::make_shared<std::array<double, 256>>();
        block->fill(-1);
    }
    double& known = (*block)[c.unicode() & 0xFF];
    if (known < 0) known = QFontMetricsF(font).horizontalAdvance(QString(c));
    return known;
}

}  // namespace gdi

using namespace gdi;

void gdiSetTextRecorder(std::function<void(const GdiTextCall&)> recorder) { textRecorder() = std::move(recorder); }

void gdiSetPaintedTextRecorder(std::function<void(const GdiPaintedText&)> recorder) {
    paintedTextRecorder() = std::move(recorder);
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

namespace {

int textWidth(const FontEntry::Resolved& f, const QString& s, bool alone) {
    if (!alone) return QFontMetrics(f.font).horizontalAdvance(s);
    double sum = 0;
    for (qsizetype i = 0; i < s.size(); ++i) sum += f.advance(s, i);
    return pixels(sum);
}

}  // namespace

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size) {
    dc = validDC(dc);
    if (!dc || !size) return FALSE;
    const FontEntry::Resolved& f = dc->s.font->get();
    const QString s = utf8(bytes(text, count));
    size->cx = textWidth(f, s, countsAlone(s));
    size->cy = f.height();
    return TRUE;
}

namespace {

// Draws TextOut's run with its cell's top-left corner at (x, y), device coordinates; a run of
// characters that count alone far wider than the paintable area as the part of it that can show.
void drawRun(QPainter* p, const FontEntry::Resolved& f, int x, int y, const QString& s, bool alone) {
    if (alone && s.size() > kHiddenRun) {
        const PrefixAdvances sums(s, [&f](const QString& t, qsizetype i) { return f.advance(t, i); });
        if (const auto run = shownRun(sums, 0, static_cast<int>(s.size()), x, paintableArea(p), overhang(f))) {
            const auto [from, to] = *run;
            paintText(p, QPointF(x + sums.advance(0, from), y + f.ascent), s.mid(from, to - from));
            return;
        }
    }
    TextRunner(f, false).draw(p, x, y, s);
}

BOOL textOut(HDC dc, const char* function, int x, int y, UINT options, const RECT* rect, const std::string& text) {
    const FontEntry::Resolved& f = dc->s.font->get();
    const QString s = utf8(text);
    const bool alone = countsAlone(s);
    const int width = textWidth(f, s, alone);
    const RECT cell{x, y, x + width, y + f.height()};
    record(dc, function, text, rect ? *rect : cell, options);
    Scope sc(dc);
    if (!sc.p) return FALSE;
    const DcState& st = dc->s;
    if (rect && (options & ETO_OPAQUE)) fillCell(sc.p, deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom), st.bkColor);
    if (rect && (options & ETO_CLIPPED))
        sc.p->setClipRect(deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom), Qt::IntersectClip);
    // A font with an escapement turns the run (its cell included) counter-clockwise about (x, y).
    const int escapement = dc->s.font->lf.lfEscapement % 3600;
    int dx = x + st.org.x, dy = y + st.org.y;
    if (escapement != 0) {
        sc.p->translate(dx, dy);
        sc.p->rotate(-escapement / 10.0);
        dx = dy = 0;
    }
    if (st.bkMode == OPAQUE) fillCell(sc.p, QRect(dx, dy, width, f.height()), st.bkColor);
    prepareText(sc.p, st);
    drawRun(sc.p, f, dx, dy, s, alone);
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

namespace {

// Draws (or measures) the text; shown, when given, receives the first line as drawn.
int drawText(HDC dc, std::string_view raw, RECT* rect, UINT format, std::string* shown);

}  // namespace

int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format) {
    return drawText(dc, textView(text, count), rect, format, nullptr);
}

int DrawTextA(HDC dc, char* text, int count, RECT* rect, UINT format) {
    const std::string raw = bytes(text, count);
    const bool modify = (format & DT_MODIFYSTRING) && (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) &&
                        !(format & DT_CALCRECT);
    std::string shown = raw;
    const int result = drawText(dc, raw, rect, format, modify ? &shown : nullptr);
    if (modify && text) std::memcpy(text, shown.c_str(), shown.size() + 1);
    return result;
}

namespace {

// One hard line of DrawText's text (between two line breaks, or all of a single-line text), decoded
// from its UTF-8 bytes with its prefixes and measured only as far as the layout reads it: a line of
// a megabyte costs what its shown part costs. The breaking of lines reads it through in(i) and
// at(i) and measures its pieces through advance and exceeds.
class HardLine {
public:
    // bytes: the line's, found at offset of the whole text; first: the line starts the text.
    HardLine(std::string_view bytes, std::size_t offset, bool first, UINT format, const TextRunner& run,
             bool keepOffsets)
        : FBytes(bytes), FOffset(offset), FFormat(format), FRun(run), FKeepOffsets(keepOffsets) {
        // The toolkit leaves a byte-order mark at the start of a text out.
        if (first && FBytes.starts_with("\xEF\xBB\xBF")) FRead = 3;
    }

    bool in(int i) const {
        if (i >= FText.size()) decodeThrough(i);
        return i < FText.size();
    }
    QChar at(int i) const { return FText[i]; }
    // All the line's characters, decoded.
    int size() const {
        decodeThrough(std::numeric_limits<int>::max() - 1);
        return static_cast<int>(FText.size());
    }
    QString mid(int begin, int end) const {
        in(end - 1);
        return FText.mid(begin, end - begin);
    }
    // The last underlined character of [begin, end), counted from begin; -1 when none.
    int underlineIn(int begin, int end) const {
        in(end - 1);
        const auto last = std::lower_bound(FUnderlined.begin(), FUnderlined.end(), end);
        if (last == FUnderlined.begin() || *(last - 1) < begin) return -1;
        return *(last - 1) - begin;
    }
    // Where the character at i starts among the text's bytes (when the line keeps offsets); past
    // the line's last byte when i is past its last character.
    std::size_t offsetOf(int i) const {
        return FOffset + (in(i) ? FOffsets[static_cast<std::size_t>(i)] : FBytes.size());
    }

    // The unrounded advance of [begin, end): the sum of its characters' advances, or, for a piece
    // holding a tab to expand or a character the toolkit shapes, the toolkit's measure of it.
    double advance(int begin, int end) const {
        measureTo(end);
        return additive(begin, end) ? FSums[static_cast<std::size_t>(end)] - FSums[static_cast<std::size_t>(begin)]
                                    : FRun.width(mid(begin, end));
    }
    // Whether [begin, end) is wider than maxWidth in whole pixels; a long piece of characters that
    // count alone is measured only until it is.
    bool exceeds(int begin, int end, int maxWidth) const {
        measureTo(begin);
        while (measured() < end) {
            measureTo(measured() + 1);
            if (sumOf(begin, measured()) >= maxWidth + 0.5 && additive(begin, measured())) return true;
        }
        return pixels(advance(begin, end)) > maxWidth;
    }
    // Whether the characters of [begin, end) count alone (measured as far as end).
    bool additive(int begin, int end) const {
        measureTo(end);
        const auto odd = std::lower_bound(FOdd.begin(), FOdd.end(), begin);
        return odd == FOdd.end() || *odd >= end;
    }
    // The first k of [begin, end] (end at most the line's end) at which the sum of the advances of
    // [begin, k) reaches offset; end when none does. Measures no further than k.
    int reach(int begin, int end, double offset) const {
        measureTo(begin);
        while (measured() < end && in(measured()) && sumOf(begin, measured()) < offset) measureTo(measured() + 1);
        const int last = std::min(end, measured());
        const double base = FSums[static_cast<std::size_t>(begin)];
        const auto found = std::lower_bound(FSums.begin() + begin, FSums.begin() + last + 1, offset,
                                            [base](double sum, double o) { return sum - base < o; });
        return std::min(last, static_cast<int>(found - FSums.begin()));
    }

private:
    // Decodes at least through character i (while there are characters), in batches: one at a time
    // would cost more than the characters themselves.
    void decodeThrough(int i) const {
        constexpr int kBatch = 256;
        char16_t batch[kBatch + 2];
        while (FText.size() <= i && FRead < FBytes.size()) {
            int count = 0;
            while (count < kBatch && FRead < FBytes.size()) count += decodeNext(batch + count, FText.size() + count);
            FText.append(reinterpret_cast<const QChar*>(batch), count);
        }
    }
    // Decodes the next character into units, as the character at index: answers how many units it
    // took, none for a prefix shown as nothing.
    int decodeNext(char16_t* units, qsizetype index) const {
        const std::size_t at = FRead;
        char32_t code = next();
        bool mark = false;
        if (!(FFormat & DT_NOPREFIX) && code == U'&') {
            // "&x" shows x underlined, "&&" one '&'; a last '&' shows nothing.
            if (FRead >= FBytes.size()) return 0;
            code = next();
            mark = code != U'&' && !(FFormat & DT_HIDEPREFIX);
        }
        if ((FFormat & DT_SINGLELINE) && (code == U'\r' || code == U'\n')) return 0;
        const int count = QChar::requiresSurrogates(code) ? 2 : 1;
        if (count == 2) {
            units[0] = QChar::highSurrogate(code);
            units[1] = QChar::lowSurrogate(code);
        } else {
            units[0] = static_cast<char16_t>(code);
        }
        if (mark) FUnderlined.push_back(static_cast<int>(index));
        if (FKeepOffsets)
            FOffsets.insert(FOffsets.end(), static_cast<std::size_t>(count), static_cast<std::uint32_t>(at));
        return count;
    }
    char32_t next() const {
        const Utf8Char c = decodeUtf8(FBytes.substr(FRead));
        FRead += static_cast<std::size_t>(c.length);
        return c.code;
    }
    int measured() const { return static_cast<int>(FSums.size()) - 1; }
    double sumOf(int begin, int end) const {
        return FSums[static_cast<std::size_t>(end)] - FSums[static_cast<std::size_t>(begin)];
    }
    void measureTo(int end) const {
        if (measured() >= end) return;
        in(end - 1);
        for (int i = measured(); i < end; ++i) {
            if (!FRun.additive(FText[i])) FOdd.push_back(i);
            FSums.push_back(FSums.back() + FRun.f.advance(FText, i));
        }
    }

    std::string_view FBytes;
    std::size_t FOffset;
    UINT FFormat;
    const TextRunner& FRun;
    bool FKeepOffsets;
    mutable std::size_t FRead = 0;
    mutable QString FText;
    mutable std::vector<int> FUnderlined;
    mutable std::vector<std::uint32_t> FOffsets;  // of each character, from the line's first byte
    mutable std::vector<double> FSums{0.0};      // the advances of the first 0, 1, ... characters
    mutable std::vector<int> FOdd;               // the characters that do not count alone
};

// Where the first line break at or after from lies; npos when none does.
std::size_t lineBreak(std::string_view bytes, std::size_t from) {
    const char* start = bytes.data() + from;
    const std::size_t length = bytes.size() - from;
    const auto* feed = static_cast<const char*>(std::memchr(start, '\n', length));
    const std::size_t before = feed ? static_cast<std::size_t>(feed - start) : length;
    const auto* ret = static_cast<const char*>(std::memchr(start, '\r', before));
    if (ret) return from + static_cast<std::size_t>(ret - start);
    return feed ? from + before : std::string_view::npos;
}

// One line of DrawText: characters [begin, end) of its hard line; kToLineEnd: all the rest of it.
struct LineSpan {
    const HardLine* line = nullptr;
    int begin = 0;
    int end = 0;
};
constexpr int kToLineEnd = -1;

// The lines of DrawText's text, laid out one at a time as they are asked for: the hard lines at
// its line breaks (none in a single-line text), each broken at blanks with DT_WORDBREAK. A line
// answered stays valid until the next is asked for.
class TextLayout {
public:
    TextLayout(std::string_view bytes, UINT format, const TextRunner& run, int maxWidth, bool keepOffsets = false)
        : FBytes(bytes), FFormat(format), FRun(run), FMaxWidth(maxWidth), FKeepOffsets(keepOffsets) {}

    // The next line; false after the last.
    bool next(LineSpan& span) {
        while (FPos < 0)
            if (!openHardLine()) return false;
        const HardLine& line = *FLine;
        if ((FFormat & DT_SINGLELINE) || !(FFormat & DT_WORDBREAK)) {
            span = LineSpan{&line, 0, kToLineEnd};
            FPos = -1;
            return true;
        }
        if (!line.in(FPos)) {  // an empty hard line is one empty line
            span = LineSpan{&line, 0, 0};
            FPos = -1;
            return true;
        }
        const LineBreak broken = breakLine(line, line, FPos, FMaxWidth, (FFormat & DT_EDITCONTROL) != 0);
        span = LineSpan{&line, FPos, broken.end};
        FPos = line.in(broken.next) ? broken.next : -1;
        return true;
    }
    // Whether a line follows the last one next answered.
    bool more() const { return FPos >= 0 || (!(FFormat & DT_SINGLELINE) && FNext < FBytes.size()); }
    // Where the text can be cut after the line, among its bytes (in a layout that keeps offsets):
    // past the line break of a line that ends its hard line (so that an empty one stays a line),
    // else where the line ends.
    std::size_t endOf(const LineSpan& span) const {
        return span.end == kToLineEnd || !span.line->in(span.end) ? FNext : span.line->offsetOf(span.end);
    }

private:
    bool openHardLine() {
        const bool first = !FLine;
        if (FFormat & DT_SINGLELINE) {
            if (!first) return false;
            FNext = FBytes.size();
            FLine.emplace(FBytes, 0, true, FFormat, FRun, FKeepOffsets);
            FPos = FLine->in(0) ? 0 : -1;  // a single line of nothing shows no line
            return FPos == 0;
        }
        if (FNext >= FBytes.size()) return false;
        const std::size_t stop = lineBreak(FBytes, FNext);
        const std::size_t end = stop == std::string_view::npos ? FBytes.size() : stop;
        FLine.emplace(FBytes.substr(FNext, end - FNext), FNext, first, FFormat, FRun, FKeepOffsets);
        FNext = end;
        if (stop != std::string_view::npos) FNext += FBytes.substr(stop).starts_with("\r\n") ? 2 : 1;
        FPos = 0;
        return true;
    }

    std::string_view FBytes;
    UINT FFormat;
    const TextRunner& FRun;
    int FMaxWidth;
    bool FKeepOffsets;
    std::size_t FNext = 0;  // where the next hard line starts
    std::optional<HardLine> FLine;
    int FPos = -1;  // where the current hard line's next line starts; -1: it has none left
};

// The line as DrawText shows it whole: its text, underline and width, shortened with an ellipsis
// where the format asks for one and it is too wide.
TextLine wholeLine(const LineSpan& span, const TextRunner& run, int maxWidth, UINT format) {
    const HardLine& hard = *span.line;
    const int end = span.end == kToLineEnd ? hard.size() : span.end;
    TextLine line;
    line.text = hard.mid(span.begin, end);
    line.underline = hard.underlineIn(span.begin, end);
    line.width = pixels(hard.advance(span.begin, end));
    if (line.width > maxWidth && (format & (DT_PATH_ELLIPSIS | DT_END_ELLIPSIS))) {
        if (format & DT_PATH_ELLIPSIS)
            pathEllipsis(line, run, maxWidth);
        else
            endEllipsis(line, run, maxWidth);
        line.width = run.width(line.text);
    }
    return line;
}

// Draws DrawText's lines as they are laid out, a line far wider than the paintable area as the
// run of its characters that can show (shownRun).
class LinePainter {
public:
    LinePainter(HDC dc, QPainter* p, const TextRunner& run, const RECT& rect, UINT format)
        : FState(dc->s), FPainter(p), FRun(run), FRect(rect), FFormat(format), FArea(paintableArea(p)),
          FOverhang(overhang(run.f)) {}

    // The line with its cell's top at y.
    void draw(const LineSpan& span, int y) {
        const int lineHeight = FRun.f.height();
        const int dy = y + FState.org.y;
        const HardLine& hard = *span.line;
        const auto end = [&] { return span.end == kToLineEnd ? hard.size() : span.end; };
        const int maxWidth = FRect.right - FRect.left;
        const bool ellipsis =
            (FFormat & (DT_PATH_ELLIPSIS | DT_END_ELLIPSIS)) && hard.exceeds(span.begin, end(), maxWidth);
        const bool underline = !(FFormat & DT_NOPREFIX) && hard.underlineIn(span.begin, end()) >= 0;
        if (ellipsis || underline) {
            drawWhole(wholeLine(span, FRun, maxWidth, FFormat), dy);
            return;
        }
        int width = -1;
        const auto lineWidth = [&] {
            if (width < 0) width = pixels(hard.advance(span.begin, end()));
            return width;
        };
        const int dx = left(lineWidth) + FState.org.x;
        if (FState.bkMode == OPAQUE) fillCell(FPainter, QRect(dx, dy, lineWidth(), lineHeight), FState.bkColor);
        const int bound = span.end == kToLineEnd ? std::numeric_limits<int>::max() : span.end;
        const auto run = shownRun(hard, span.begin, bound, dx, FArea, FOverhang);
        if (!run || !hard.additive(span.begin, run->second))
            FRun.draw(FPainter, dx, dy, hard.mid(span.begin, end()));
        else if (run->first < run->second)
            paintText(FPainter, QPointF(dx + hard.advance(span.begin, run->first), dy + FRun.f.ascent),
                      hard.mid(run->first, run->second));
    }

private:
    template <class Width>
    int left(const Width& width) const {
        if (FFormat & DT_CENTER) return (FRect.left + FRect.right - width()) / 2;
        if (FFormat & DT_RIGHT) return FRect.right - width();
        return FRect.left;
    }

    void drawWhole(const TextLine& line, int dy) {
        const int dx = left([&line] { return line.width; }) + FState.org.x;
        if (FState.bkMode == OPAQUE) fillCell(FPainter, QRect(dx, dy, line.width, FRun.f.height()), FState.bkColor);
        FRun.draw(FPainter, dx, dy, line.text);
        if (line.underline < 0) return;
        const int underlineOffset = std::max(1, FRun.metrics.underlinePos());
        const int underlineWidth = std::max(1, FRun.metrics.lineWidth());
        const int from = FRun.width(line.text.left(line.underline));
        const int to = FRun.width(line.text.left(line.underline + 1));
        FPainter->fillRect(QRect(dx + from, dy + FRun.f.ascent + underlineOffset, to - from, underlineWidth),
                           qcolor(FState.textColor));
    }

    const DcState& FState;
    QPainter* FPainter;
    const TextRunner& FRun;
    RECT FRect;
    UINT FFormat;
    QRectF FArea;
    int FOverhang;
};

int drawText(HDC dc, std::string_view raw, RECT* rect, UINT format, std::string* firstLine) {
    dc = validDC(dc);
    if (!dc || !rect) return 0;
    record(dc, "DrawText", raw, *rect, format);

    const FontEntry::Resolved& f = dc->s.font->get();
    const TextRunner run(f, (format & DT_EXPANDTABS) != 0);
    const int maxWidth = rect->right - rect->left;
    const int lineHeight = f.height();
    TextLayout layout(raw, format, run, maxWidth);
    LineSpan span;

    if (format & DT_CALCRECT) {
        int widest = 0, count = 0;
        for (; layout.next(span); ++count) widest = std::max(widest, wholeLine(span, run, maxWidth, format).width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + count * lineHeight;
        return count * lineHeight;
    }

    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = (rect->top + rect->bottom - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    Scope sc(dc);
    std::optional<LinePainter> painter;
    if (sc.p) {
        if (!(format & DT_NOCLIP))
            sc.p->setClipRect(deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom), Qt::IntersectClip);
        prepareText(sc.p, dc->s);
        painter.emplace(dc, sc.p, run, *rect, format);
    }
    int count = 0;
    for (; layout.next(span); ++count) {
        if (firstLine && count == 0) *firstLine = wholeLine(span, run, maxWidth, format).text.toStdString();
        const int y = top + count * lineHeight;
        // An edit control shows no partly visible last line.
        if ((format & DT_EDITCONTROL) && count > 0 && y + lineHeight > rect->bottom) continue;
        if (painter) painter->draw(span, y);
    }
    const int textHeight = count * lineHeight;
    return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + textHeight : textHeight;
}

}  // namespace

GdiLeadingLines gdiLeadingLines(HDC dc, std::string_view text, int width, UINT format, int maxLines) {
    dc = validDC(dc);
    if (!dc) return GdiLeadingLines{0, text.size()};
    const TextRunner run(dc->s.font->get(), (format & DT_EXPANDTABS) != 0);
    TextLayout layout(text, format, run, width, true);
    GdiLeadingLines lines;
    LineSpan span;
    while (lines.count < std::max(1, maxLines) && layout.next(span)) ++lines.count;
    lines.length = lines.count > 0 && layout.more() ? layout.endOf(span) : text.size();
    return lines;
}
