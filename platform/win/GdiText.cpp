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
#include <functional>
#include <string>
#include <vector>

namespace gdi {

namespace {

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
    call.escapement = lf.lfEscapement;
    GetClipBox(dc, &call.clipBox);
    recorder(call);
}

std::function<void(const GdiPaintedText&)>& paintedTextRecorder() {
    static std::function<void(const GdiPaintedText&)> recorder;
    return recorder;
}

// Draws one run with its baseline starting at (x, baseline), device coordinates.
void paintText(QPainter* p, int x, int baseline, const QString& s) {
    if (const auto& recorder = paintedTextRecorder())
        recorder(GdiPaintedText{p->font(), p->pen().color(), p->hasClipping() ? p->clipRegion() : QRegion(),
                                QPoint(x, baseline), s});
    p->drawText(QPoint(x, baseline), s);
}

std::string bytes(const char* text, int count) {
    if (!text) return {};
    if (count < 0) return std::string(text);
    return std::string(text, static_cast<std::size_t>(count));
}

// Whether the font draws the text glyph by glyph, so that its advance is the sum of its
// characters': true for the scripts the toolkit draws without shaping (Latin, Greek, Cyrillic,
// Armenian, punctuation, symbols), false for those that need it and for surrogate pairs.
bool drawnGlyphByGlyph(const QString& s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x0590 && (u < 0x2000 || u > 0x2BFF)) return false;
    }
    return true;
}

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

    // Draws with the cell's top-left corner at (x, y), device coordinates.
    void draw(QPainter* p, int x, int y, const QString& s) const {
        const int baseline = y + f.ascent;
        if (!tabs || !s.contains(QLatin1Char('\t'))) {
            paintText(p, x, baseline, s);
            return;
        }
        int cx = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            paintText(p, x + cx, baseline, parts[i]);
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

}  // namespace

double FontEntry::Resolved::advance(const QString& s, qsizetype i) const {
    const QChar c = s[i];
    if (c.isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate()) return 0;
    const bool pair = c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
    const char32_t code = pair ? QChar::surrogateToUcs4(c, s[i + 1]) : c.unicode();
    auto it = advances.find(code);
    if (it == advances.end())
        it = advances.emplace(code, QFontMetricsF(font).horizontalAdvance(pair ? s.mid(i, 2) : QString(c))).first;
    return it->second;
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
    TextRunner(f, false).draw(sc.p, dx, dy, s);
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
int drawText(HDC dc, const std::string& raw, RECT* rect, UINT format, std::string* shown);

}  // namespace

int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format) {
    return drawText(dc, bytes(text, count), rect, format, nullptr);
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

int drawText(HDC dc, const std::string& raw, RECT* rect, UINT format, std::string* firstLine) {
    dc = validDC(dc);
    if (!dc || !rect) return 0;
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
        const QString hardLine = shown.mid(begin, end - begin);
        const auto widths = run.pieces(hardLine);
        std::vector<std::pair<int, int>> broken;
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
            broken = wordBreak(hardLine, widths, maxWidth, (format & DT_EDITCONTROL) != 0);
        else
            broken.emplace_back(0, end - begin);
        for (const auto& [b, e] : broken) {
            TextLine line;
            line.text = hardLine.mid(b, e - b);
            for (int i = b; i < e; ++i)
                if (underlined[static_cast<std::size_t>(begin + i)]) line.underline = i - b;
            line.width = pixels(widths.advance(b, e));
            if (line.width > maxWidth && (format & (DT_PATH_ELLIPSIS | DT_END_ELLIPSIS))) {
                if (format & DT_PATH_ELLIPSIS)
                    pathEllipsis(line, run, maxWidth);
                else
                    endEllipsis(line, run, maxWidth);
                line.width = run.width(line.text);
            }
            lines.push_back(line);
        }
    }

    if (firstLine && !lines.empty()) *firstLine = lines.front().text.toStdString();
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
            const int underlineOffset = std::max(1, run.metrics.underlinePos());
            const int underlineWidth = std::max(1, run.metrics.lineWidth());
            const int from = run.width(line.text.left(line.underline));
            const int to = run.width(line.text.left(line.underline + 1));
            sc.p->fillRect(QRect(dx + from, dy + f.ascent + underlineOffset, to - from, underlineWidth), qcolor(s.textColor));
        }
    }
    return result;
}

}  // namespace
