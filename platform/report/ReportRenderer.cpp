/*
 * Draws report pages and their objects onto a canvas, and hosts the preview control that lays
 * pages out, scrolls, zooms and searches them. DrawPage clips to the paper and passes each object,
 * in drawing order, to DrawObject, which picks a painter by the object's kind. Tagged, turned and
 * rich text is read into runs and laid out in lines here; plain upright text goes to DrawText; bar
 * codes come from libzint's vector output. In design mode, band strips go under the objects and
 * caption tabs over them. TReportPreviewView keeps slots for the laid-out pages, a scroll position
 * and the current search hit, and lays out again before most uses of the slots.
 */
#include "report/ReportRenderer.h"

#include "report/ReportFiles.h"
#include "report/ReportSearch.h"
#include "vcl/Forms.h"
#include "vcl/Graphics_p.h"
#include "vcl/QtHost.h"
#include "vcl/SysUtils.h"
#include "win/Gdi_p.h"

#include <QImage>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace {

// Rounds to the nearest pixel, halves away from zero: Px(2.5) is 3 and Px(-2.5) is -3.
int Px(double value) { return static_cast<int>(std::lround(value)); }

// A line or frame width at the zoom: never thinner than one pixel.
int Thickness(double width, double zoom) { return std::max(1, Px(width * zoom)); }

// Leaves the brush solid and in this colour; later painters that frame with the brush set their
// own colour first.
void Fill(TCanvas* canvas, const TRect& rect, TColor color) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(rect);
}

// Both dot styles give psDot; every style without a case, solid, double and square among them,
// gives psSolid.
TPenStyle PenStyle(TFrameStyle style) {
    switch (style) {
    case fsDash: return psDash;
    case fsDot: case fsAltDot: return psDot;
    case fsDashDot: return psDashDot;
    case fsDashDotDot: return psDashDotDot;
    default: return psSolid;
    }
}

// A frame side along a line: solid sides are filled rectangles (exact at any zoom), others pen lines.
void Side(TCanvas* canvas, const TRect& r, const TReportFrame& frame, int w, bool vertical) {
    // Double and square frames are drawn here as one solid band, the same as a solid frame.
    if (frame.Style == fsSolid || frame.Style == fsDouble || frame.Style == fsSquare) {
        Fill(canvas, r, frame.Color);
        return;
    }
    canvas->Pen()->SetStyle(PenStyle(frame.Style));
    canvas->Pen()->SetColor(frame.Color);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsClear);
    // The styled pen stays one pixel wide and the side's thickness comes from w parallel lines,
    // each one pixel further along, so each line keeps the dash pattern.
    for (int k = 0; k < w; ++k) {
        if (vertical) {
            canvas->MoveTo(r.left + k, r.top);
            canvas->LineTo(r.left + k, r.bottom);
        } else {
            canvas->MoveTo(r.left, r.top + k);
            canvas->LineTo(r.right, r.top + k);
        }
    }
    // Restores the solid pen and brush that the other painters start from.
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetStyle(bsSolid);
}

// The sides lie on the object's edges, as the generators draw them: the left and top sides on its
// first column and row, the right and bottom ones on the column and row just past it, each
// centred on its edge when wide. So cells side by side share one line where their edges meet.
void DrawFrame(TCanvas* canvas, const TRect& r, const TReportFrame& frame, double zoom) {
    // A frame without sides, or with colour clNone, draws nothing.
    if (frame.Sides.empty() || frame.Color == clNone) return;
    const int w = Thickness(frame.Width, zoom);
    // Example: w = 3 gives lead 1, so a left side at r.left = 10 covers columns 9 to 11 and a
    // right side at r.right = 50 covers 49 to 51. With w = 1, lead is 0 and those sides lie on
    // columns 10 and 50.
    const int lead = w / 2;
    const int left = r.left - lead, right = r.right - lead, top = r.top - lead, bottom = r.bottom - lead;
    // Vertical sides run down to bottom + w and horizontal ones across to right + w, so the
    // corners where two sides meet are filled.
    if (frame.Sides.contains(ftLeft)) Side(canvas, Rect(left, top, left + w, bottom + w), frame, w, true);
    if (frame.Sides.contains(ftRight)) Side(canvas, Rect(right, top, right + w, bottom + w), frame, w, true);
    if (frame.Sides.contains(ftTop)) Side(canvas, Rect(left, top, right + w, top + w), frame, w, false);
    if (frame.Sides.contains(ftBottom)) Side(canvas, Rect(left, bottom, right + w, bottom + w), frame, w, false);
}

// scale lets subscripts and superscripts take a smaller font than their run.
void SelectFont(TCanvas* canvas, const TReportFont& font, double zoom, double scale = 1) {
    TFont* f = canvas->Font();
    f->SetName(font.Name);
    int height = Px(font.Height * zoom * scale);
    // A tiny zoom can round the height to 0, which GDI takes as its default size. 1 or -1 keeps
    // the sign, and a negative height is a character height: -13 at zoom 0.03 rounds to 0 and
    // becomes -1.
    if (height == 0) height = font.Height < 0 ? -1 : 1;
    f->SetHeight(height);
    f->SetStyle(font.Style);
    f->SetColor(font.Color);
}

// An object drawn as what it is not: its frame in grey and its name and kind inside.
void DrawPlaceholder(TCanvas* canvas, const TReportObject& object, const TRect& r, const String& caption) {
    // A rect narrower or shorter than 2 pixels has no room inside its frame and shows nothing.
    if (r.Width() < 2 || r.Height() < 2) return;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clGray);
    // FrameRect draws with the brush, so the grey brush gives the frame its colour.
    canvas->FrameRect(r);
    canvas->Font()->SetName("Arial");
    canvas->Font()->SetHeight(-11);
    canvas->Font()->SetStyle(TFontStyles());
    canvas->Font()->SetColor(clGray);
    canvas->Brush()->SetStyle(bsClear);
    // The caption keeps 2 pixels from the frame at the sides and 1 at the top and bottom.
    TRect inner = Rect(r.left + 2, r.top + 1, r.right - 2, r.bottom - 1);
    // An unnamed object shows the caption alone; a named one shows its name, a colon and the
    // caption.
    const String text = object.Name.empty() ? caption : object.Name + ": " + caption;
    ::DrawText(canvas->Handle(), text.c_str(), -1, &inner, DT_NOPREFIX | DT_WORDBREAK | DT_CENTER);
    canvas->Brush()->SetStyle(bsSolid);
}

// ---- Formatted text: HTML tags of text objects, rich text ---------------------------------------

struct Run {
    String Text;  // "\n" alone is a line break
    TReportFont Font;
    int Shift = 0;  // -1 subscript, 1 superscript
};

// Accepts #RRGGBB, or one of the listed names compared without case; anything else gives clNone,
// which the caller takes as no change.
TColor HtmlColor(const String& value) {
    String v = value;
    if (!v.empty() && v[0] == '#' && v.size() == 7) {
        // strtoul stops at the first character that is not a hex digit, so '#12GG00' reads as
        // 0x12.
        unsigned rgb = static_cast<unsigned>(std::strtoul(v.c_str() + 1, nullptr, 16));
        // TColor keeps red in its low byte, so the outer bytes are swapped: '#FF8000' gives rgb
        // 0xFF8000 and the colour 0x0080FF.
        return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }
    static const std::pair<const char*, TColor> names[] = {
        {"black", clBlack}, {"red", clRed}, {"green", clGreen}, {"blue", clBlue}, {"white", clWhite},
        {"gray", clGray}, {"navy", clNavy}, {"maroon", clMaroon}, {"yellow", clYellow}, {"silver", clSilver}};
    for (const auto& [name, color] : names)
        if (SameText(v, name)) return color;
    return clNone;
}

// An unknown name gives an empty result, which HtmlRuns takes as no entity, keeping the '&' as
// text.
String Entity(std::string_view name) {
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "amp") return "&";
    if (name == "quot") return "\"";
    // &nbsp; becomes a plain blank, so the layout may break a line at it.
    if (name == "nbsp") return " ";
    return {};
}

// Takes the runs of a text one at a time, as they are read; answers false when it wants no more.
using RunSink = std::function<bool(Run)>;

// Whether a run of text in one format is long enough to be handed on before the character c: only
// between words, where the layout would not break it differently, so that a long text reaches the
// sink in parts as it is read.
bool LongRunEndsBefore(std::string_view run, char c) {
    // A run of 4096 or more characters that ends in a blank is handed on before the next letter.
    // Before another blank it keeps growing until the blanks end, so no word is split.
    constexpr std::size_t kPart = 4096;
    return run.size() >= kPart && run.back() == ' ' && c != ' ';
}

// The runs of plain text in one font: its lines, a long one in parts, and "\n" for each line
// break. False when the sink wanted no more.
bool AddText(const RunSink& sink, std::string_view text, const TReportFont& font, int shift) {
    // Example: 'ab\r\ncd' hands on 'ab', one '\n' and 'cd'. The '\r' ends a line without a break
    // run, and the '\n' right after it adds the break with no text between. A lone '\r' splits the
    // text but adds no break.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool lineEnd = i == text.size() || text[i] == '\n' || text[i] == '\r';
        if (!lineEnd && !LongRunEndsBefore(text.substr(start, i - start), text[i])) continue;
        // An empty stretch, such as the one between '\r' and '\n', gives no run.
        if (i > start && !sink(Run{String(text.substr(start, i - start)), font, shift})) return false;
        if (i < text.size() && text[i] == '\n' && !sink(Run{"\n", font, shift})) return false;
        // After a line end, the end character itself is passed over; after a long-run split, the
        // character at i opens the next run.
        start = lineEnd ? i + 1 : i;
    }
    return true;
}

// The runs of a text with the generator's HTML tags: <b>, <i>, <u>, <s>, <sub>, <sup>,
// <font color=...>, and the entities &lt; &gt; &amp; &quot; &nbsp;. Other tags are left out. The
// text is read no further than the sink wants runs.
void HtmlRuns(const String& text, const TReportFont& base, const RunSink& sink) {
    // The fonts and shifts stacks move together. Each known opening tag pushes the top with its
    // change; each known closing tag pops one, never the base at the bottom.
    std::vector<TReportFont> fonts{base};
    std::vector<int> shifts{0};
    String pending;
    bool wanted = true;
    // flush hands on the pending text in the top format, and the sink's answer stops the main loop
    // once it wants no more.
    auto flush = [&] {
        wanted = AddText(sink, pending, fonts.back(), shifts.back());
        pending.clear();
    };
    auto append = [&](char c) {
        if (LongRunEndsBefore(pending, c)) flush();
        pending += c;
    };
    for (std::size_t i = 0; i < text.size() && wanted;) {
        char c = text[i];
        if (c == '&') {
            std::size_t end = text.find(';', i);
            // '&amp;' lies 4 characters from its ';'. A name that is unknown, or a ';' more than 6
            // characters off, falls through, and the '&' stays as text.
            if (end != String::npos && end - i <= 6) {
                String e = Entity(std::string_view(text).substr(i + 1, end - i - 1));
                if (!e.empty()) {
                    // Decoded entities go straight into the pending text and are never read as
                    // markup, so '&lt;b&gt;' shows '<b>' as text.
                    pending += e;
                    i = end + 1;
                    continue;
                }
            }
        }
        if (c != '<') {
            append(c);
            ++i;
            continue;
        }
        std::size_t end = text.find('>', i);
        // A '<' with no '>' after it ends the reading, and the rest is kept as text.
        if (end == String::npos) {
            pending += text.substr(i);
            break;
        }
        // Tags are compared lowercased, so '<B>' works as '<b>'; whatever follows a blank is cut
        // from the name.
        String tag = LowerCase(text.substr(i + 1, end - i - 1));
        const bool closing = !tag.empty() && tag[0] == '/';
        String name = closing ? tag.substr(1) : tag;
        name = name.substr(0, name.find(' '));
        static const char* const known[] = {"b", "i", "u", "s", "sub", "sup", "font"};
        // Unknown tags, '<br>' among them, stay in the text as written.
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return name == k; })) {
            pending += text.substr(i, end - i + 1);
            i = end + 1;
            continue;
        }
        // The text before a known tag is handed on first, in the format it was read in, before
        // that format changes.
        flush();
        if (closing) {
            // A closing tag pops the latest format whatever its name, so in '<b><i>x</b>y' the y
            // is still bold. A surplus closing tag is ignored.
            if (fonts.size() > 1) {
                fonts.pop_back();
                shifts.pop_back();
            }
        } else {
            TReportFont font = fonts.back();
            int shift = shifts.back();
            if (name == "b") font.Style += fsBold;
            else if (name == "i") font.Style += fsItalic;
            else if (name == "u") font.Style += fsUnderline;
            else if (name == "s") font.Style += fsStrikeOut;
            else if (name == "sub") shift = -1;
            else if (name == "sup") shift = 1;
            else if (name == "font") {
                // The value is read from the original text at the same offset as in the lowercased
                // tag, then its quotes are removed and it is cut at the next blank. '<font
                // color="#FF0000" size=2>' gives '#FF0000'.
                std::size_t at = tag.find("color=");
                if (at != String::npos) {
                    String value = text.substr(i + 1 + at + 6, end - (i + 1 + at + 6));
                    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
                    value = Trim(value.substr(0, value.find(' ')));
                    TColor color = HtmlColor(value);
                    // An unknown colour keeps the current one, yet the tag still pushes a format
                    // for its closing tag to pop.
                    if (color != clNone) font.Color = color;
                }
            }
            fonts.push_back(font);
            shifts.push_back(shift);
        }
        i = end + 1;
    }
    // The text after the last tag is handed on only while the sink still wants runs.
    if (wanted) flush();
}

// The runs of an RTF document: paragraphs, bold, italic, underline, font sizes and colours from
// its colour table, characters by code page escape or Unicode; groups of fonts, colours, pictures
// and other destinations are passed over.
void RtfRuns(const String& rtf, const TReportFont& base, const RunSink& sink) {
    // Paragraph marks wait for a run after them: the document's last ones end it, they open no line.
    // Those in a row in one font wait as one entry.
    std::vector<std::pair<TReportFont, int>> marks;
    bool wanted = true;
    // handOn sits between the text reader and the sink. Breaks are counted into marks, and the
    // first text run after them releases them in order: '\par\par text' gives two breaks and then
    // 'text', while breaks at the document's end are never handed on.
    const RunSink handOn = [&](Run run) {
        if (run.Text == "\n") {
            // A break in another font than the last entry starts a new entry, so each released
            // break keeps the font, and with it the line height, it was given in.
            if (marks.empty() || !(marks.back().first == run.Font)) marks.emplace_back(run.Font, 0);
            ++marks.back().second;
            return true;
        }
        for (const auto& [font, count] : marks)
            for (int i = 0; i < count && wanted; ++i) wanted = sink(Run{"\n", font, 0});
        marks.clear();
        // wanted follows the sink's answer, so the main loop stops once the sink wants no more.
        return wanted = wanted && sink(std::move(run));
    };
    struct State {
        TReportFont Font;
        bool Skip = false;
        int Uc = 1;
    };
    std::vector<State> stack{State{base}};
    std::vector<TColor> colors;
    String pending;
    int skipChars = 0;
    auto flush = [&] {
        // Text gathered in a skipped group is dropped at the next brace or control word.
        if (!pending.empty() && !stack.back().Skip) AddText(handOn, pending, stack.back().Font, 0);
        pending.clear();
    };
    std::size_t i = 0;
    const std::size_t n = rtf.size();
    int red = 0, green = 0, blue = 0;
    bool inColorTable = false;
    while (i < n && wanted) {
        char c = rtf[i];
        if (c == '{') {
            flush();
            stack.push_back(stack.back());
            ++i;
            // A group that opens with '{\*' is an ignorable destination. It is skipped, along with
            // the groups nested in it, which copy its Skip.
            if (i + 1 < n && rtf[i] == '\\' && rtf[i + 1] == '*') stack.back().Skip = true;
            continue;
        }
        if (c == '}') {
            flush();
            // The brace that closes the colour table's group ends the table. A brace at the
            // outermost level pops nothing, so the base state always stays at the bottom.
            if (inColorTable && stack.size() > 1) inColorTable = false;
            if (stack.size() > 1) stack.pop_back();
            ++i;
            continue;
        }
        // Line ends in the RTF source are not text; only \par and \line make breaks.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            // Inside the colour table, each ';' closes an entry from the \red, \green and \blue
            // values read since the last one, with red in the low byte. An entry with none of them
            // is 0.
            if (inColorTable && c == ';') {
                colors.push_back(static_cast<TColor>(red | green << 8 | blue << 16));
                red = green = blue = 0;
            } else if (skipChars > 0) {
                --skipChars;
            } else {
                if (LongRunEndsBefore(pending, c)) flush();
                pending += c;
            }
            ++i;
            continue;
        }
        ++i;
        if (i >= n) break;
        c = rtf[i];
        // \\, \{ and \} are the literal characters.
        if (c == '\\' || c == '{' || c == '}') {
            pending += c;
            ++i;
            continue;
        }
        // \'hh is one byte in code page 1251, converted to UTF-8. When the two hex digits are not
        // there, nothing is added.
        if (c == '\'') {
            if (i + 2 < n) {
                char hex[3] = {rtf[i + 1], rtf[i + 2], 0};
                char byte = static_cast<char>(std::strtol(hex, nullptr, 16));
                if (skipChars > 0) --skipChars;
                else pending += CodePageToUtf8(std::string_view(&byte, 1), cp1251);
            }
            i += 3;
            continue;
        }
        // Other control symbols are passed over: \~ gives a blank, and others such as \- give
        // nothing.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            if (c == '~') pending += ' ';
            ++i;
            continue;
        }
        // A control word is its letters, then an optional signed number. One blank after it is its
        // delimiter, not text: '\fs24 Hello' reads the word fs, the number 24, and then 'Hello'.
        std::size_t start = i;
        while (i < n && std::isalpha(static_cast<unsigned char>(rtf[i]))) ++i;
        String word = rtf.substr(start, i - start);
        bool hasNumber = false;
        long number = 0;
        std::size_t numberStart = i;
        if (i < n && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
            ++i;
            while (i < n && std::isdigit(static_cast<unsigned char>(rtf[i]))) ++i;
            number = std::strtol(rtf.substr(numberStart, i - numberStart).c_str(), nullptr, 10);
            hasNumber = true;
        }
        if (i < n && rtf[i] == ' ') ++i;
        State& state = stack.back();
        // These destinations hold no body text, so the group they open is skipped.
        static const char* const skipped[] = {"fonttbl", "stylesheet", "info", "pict", "object", "header", "footer",
                                              "listtable", "listoverridetable", "generator", "themedata"};
        if (std::any_of(std::begin(skipped), std::end(skipped), [&](const char* k) { return word == k; })) {
            state.Skip = true;
        } else if (word == "colortbl") {
            inColorTable = true;
            state.Skip = true;
        } else if (word == "red") {
            red = static_cast<int>(number);
        } else if (word == "green") {
            green = static_cast<int>(number);
        } else if (word == "blue") {
            blue = static_cast<int>(number);
        } else if (word == "par" || word == "line") {
            flush();
            // A break inside a skipped group adds nothing.
            if (!state.Skip) handOn(Run{"\n", state.Font, 0});
        } else if (word == "tab") {
            // A tab becomes four blanks.
            pending += "    ";
        } else {
            // Any other control word first hands on the pending text, so that it keeps the format
            // it was read in; unknown words then change nothing.
            flush();
            if (word == "b") state.Font.Style = hasNumber && number == 0 ? state.Font.Style - fsBold : state.Font.Style + fsBold;
            else if (word == "i") state.Font.Style = hasNumber && number == 0 ? state.Font.Style - fsItalic : state.Font.Style + fsItalic;
            else if (word == "ul") state.Font.Style = hasNumber && number == 0 ? state.Font.Style - fsUnderline : state.Font.Style + fsUnderline;
            else if (word == "ulnone") state.Font.Style -= fsUnderline;
            else if (word == "plain") state.Font = base;
            else if (word == "fs" && hasNumber && number > 0) state.Font.Height = -static_cast<int>(std::lround(number / 2.0 * 96 / 72));
            else if (word == "cf" && hasNumber) {
                // An index outside the table leaves the colour unchanged; \cf0 returns to the base
                // colour.
                if (number > 0 && number <= static_cast<long>(colors.size())) state.Font.Color = colors[static_cast<std::size_t>(number - 1)];
                else if (number == 0) state.Font.Color = base.Color;
            } else if (word == "uc" && hasNumber) state.Uc = static_cast<int>(number);
            else if (word == "u" && hasNumber) {
                long code = number < 0 ? number + 65536 : number;
                AppendUtf8(pending, static_cast<char32_t>(code));
                // The next Uc characters are the escape's fallback for readers without Unicode,
                // and they are dropped.
                skipChars = state.Uc;
            }
        }
    }
    // The last pending text is handed on only while the sink still wants runs.
    if (wanted) flush();
}

// The runs of a text object: formatted by its HTML tags when it allows them, else in its font.
void TextRuns(const TReportText& text, const RunSink& sink) {
    // Without tags, markup such as '<b>' is drawn as written.
    if (text.AllowHTMLTags) HtmlRuns(text.Text, text.Font, sink);
    else AddText(sink, text.Text, text.Font, 0);
}

// Where a text turned by its rotation lies: its layout box (text space, the lines running along
// its width) is turned counter-clockwise about the object's centre. A quarter turn lays the lines
// out across the object's height.
struct TextFrame {
    double CenterX = 0, CenterY = 0;
    double Cos = 1, Sin = 0;
    int Width = 0, Height = 0;  // the layout box
    int Gap = 0;                // between the box and the object's edges at either end of the lines
    int Rotation = 0;           // degrees, 0 .. 359

    // The page point of a point of the layout box.
    TPoint Map(int x, int y) const {
        // Example: rotation 90 (Cos 0, Sin 1), a box 60 by 20 and centre (100, 50). The box's top
        // left (0, 0) gives u = -30 and v = -10, and maps to (90, 80), so the lines run upwards.
        const double u = x - Width / 2.0, v = y - Height / 2.0;
        return Point(Px(CenterX + u * Cos + v * Sin), Px(CenterY - u * Sin + v * Cos));
    }
};

// -90 becomes 270, and 450 becomes 90.
int NormalRotation(int degrees) { return ((degrees % 360) + 360) % 360; }

// The frame of a text in the object's bounds, the gaps kept inside along and across its lines.
TextFrame FrameOf(const TRect& bounds, int rotation, double gapX, double gapY, double zoom) {
    TextFrame f;
    f.Rotation = NormalRotation(rotation);
    const bool across = f.Rotation == 90 || f.Rotation == 270;
    f.CenterX = (bounds.left + bounds.right) / 2.0;
    f.CenterY = (bounds.top + bounds.bottom) / 2.0;
    const double radians = f.Rotation * M_PI / 180;
    // Rounded to 9 places, so quarter turns give exactly 0 and ±1 instead of values a hair off.
    f.Cos = std::round(std::cos(radians) * 1e9) / 1e9;
    f.Sin = std::round(std::sin(radians) * 1e9) / 1e9;
    // Gap is kept for DrawRuns, which lets pieces stand this far past the box's ends before they
    // count as hidden.
    f.Gap = Px(gapX * zoom);
    // Example: bounds 100 by 40 turned 90 degrees, gapX 2 at zoom 1. The box is 36 long along the
    // lines (the object's height less both gaps) and 100 less both gapY across.
    f.Width = (across ? bounds.Height() : bounds.Width()) - 2 * f.Gap;
    f.Height = (across ? bounds.Width() : bounds.Height()) - 2 * Px(gapY * zoom);
    return f;
}

// Where a text's runs come from: hands them to the sink as it reads them, until it wants no more.
using RunSource = std::function<void(const RunSink&)>;

// Lays the runs out in lines within the frame's box, breaking at blanks where wrap is on, and draws
// them aligned and turned with the frame. Lines are laid out only until one starts past the box:
// a block taller than its box starts at its top, whatever its alignment, as DrawText's do.
void DrawRuns(TCanvas* canvas, const RunSource& source, const TextFrame& frame, THAlign hAlign, TVAlign vAlign,
              bool wrap, double zoom) {
    // A piece is a word with its trailing blanks, measured at its run's scale; From gives its font
    // and shift.
    struct Piece {
        String Text;
        const Run* From;
        int Width;
    };
    struct Line {
        std::vector<Piece> Pieces;
        int Width = 0;
        int Height = 0;
    };
    // A deque keeps each Run at its address as more are appended, so pieces can point into it.
    std::deque<Run> runs;
    // The list starts with one empty line, so lines.back() always exists.
    std::vector<Line> lines(1);
    int above = 0;  // the height of the lines before the last
    const int room = frame.Width;
    // Each selection also turns the font with the frame, in tenths of a degree.
    auto select = [&](const Run& run, double scale) {
        SelectFont(canvas, run.Font, zoom, scale);
        canvas->Font()->SetOrientation(frame.Rotation * 10);
    };
    auto measure = [&](const Run& run, const String& text) {
        // Shifted runs are measured at 0.7 of their size, the size they are drawn at; line heights
        // always use the full size.
        select(run, run.Shift ? 0.7 : 1);
        return canvas->TextWidth(text);
    };
    auto height = [&](const Run& run) {
        select(run, 1);
        return canvas->TextHeight("Wy");
    };
    // Starts a line; false when it starts past the box.
    auto startLine = [&](int lineHeight) {
        above += lines.back().Height;
        lines.emplace_back();
        lines.back().Height = lineHeight;
        // Reading goes on while each new line's top lies inside the box height. The first line
        // that starts past it stops the source, so its run and the runs after it are not read.
        return above < frame.Height;
    };
    // A piece from x beyond the box's ends by more than the gap and a glyph's overhang does not show.
    auto outOfTheBox = [&](int x, int width, const Line& line) {
        // Example: gap 4 and line height 16 give slack 20; in a box 100 wide, a piece from x = 121
        // counts as hidden, and one ending at x = -21 does too.
        const int slack = frame.Gap + line.Height;
        return x > room + slack || x + width < -slack;
    };
    // Only left-aligned text can drop words past the right edge, since right or centred text is
    // placed by its whole width.
    const bool fromTheLeft = hAlign != haRight && hAlign != haCenter;
    source([&](Run read) {
        const Run& run = runs.emplace_back(std::move(read));
        // A break ends the current line. An empty line takes the height of the break's font, so
        // blank lines keep their room.
        if (run.Text == "\n") {
            if (lines.back().Height == 0) lines.back().Height = height(run);
            return startLine(0);
        }
        lines.back().Height = std::max(lines.back().Height, height(run));
        // Words with the blanks that follow them; an unbroken line from the left needs none past
        // the box's edge.
        std::size_t at = 0;
        // Wrapped, right-aligned and centred text takes every word. An unwrapped left-aligned line
        // stops taking words once its width lies past the box by more than the slack, and the rest
        // of that run is dropped.
        while (at < run.Text.size() && (wrap || !fromTheLeft || !outOfTheBox(lines.back().Width, 0, lines.back()))) {
            std::size_t end = run.Text.find(' ', at);
            // A word runs from at to the first blank, then on over the blanks after it: 'ab  cd'
            // gives 'ab  ' and 'cd'. Leading blanks form a piece of their own.
            end = end == String::npos ? run.Text.size() : run.Text.find_first_not_of(' ', end);
            if (end == String::npos) end = run.Text.size();
            String word = run.Text.substr(at, end - at);
            int w = measure(run, word);
            // A word moves to a new line only when the line already holds something and the word,
            // without its blanks, would pass the box, so trailing blanks may hang past the edge. A
            // word wider than the box on an empty line stays there. Example: room 100, line at 80,
            // 'abc ' measuring 25 and 'abc' 20: 100 is not past 100, so the word stays.
            if (wrap && lines.back().Width > 0 && lines.back().Width + measure(run, Trim(word)) > room &&
                !startLine(height(run)))
                return false;
            lines.back().Pieces.push_back(Piece{word, &run, w});
            lines.back().Width += w;
            at = end;
        }
        return true;
    });
    // total is the laid-out block's height; only a block that fits is centred or moved to the
    // bottom.
    const int total = above + lines.back().Height;
    int y = 0;
    // Example: box height 100, total 40 and vaCenter give y = 30; vaBottom gives 60.
    if (total <= frame.Height && vAlign == vaCenter) y += (frame.Height - total) / 2;
    else if (total <= frame.Height && vAlign == vaBottom) y += frame.Height - total;
    canvas->Brush()->SetStyle(bsClear);
    // Lines that do not start inside the box are left out, as a clipped text would show them.
    for (const Line& line : lines) {
        if (y >= frame.Height) break;
        int x = 0;
        // A right-aligned or centred line wider than the box starts left of it, with x negative,
        // and outOfTheBox leaves out its hidden leading pieces.
        if (hAlign == haRight) x = room - line.Width;
        else if (hAlign == haCenter) x = (room - line.Width) / 2;
        for (const Piece& piece : line.Pieces) {
            if (!outOfTheBox(x, piece.Width, line)) {
                select(*piece.From, piece.From->Shift ? 0.7 : 1);
                // Subscripts are drawn a third of the line height lower. Superscripts stay at the
                // line's top, where their smaller font keeps them in the upper part of the line.
                int dy = piece.From->Shift > 0 ? 0 : piece.From->Shift < 0 ? line.Height / 3 : 0;
                // Map turns the piece's corner in the box into the page point where the turned
                // text's top left goes.
                const TPoint at = frame.Map(x, y + dy);
                canvas->TextOut(at.x, at.y, piece.Text);
            }
            // x advances over hidden pieces too, so the pieces shown keep their places.
            x += piece.Width;
        }
        y += line.Height;
    }
    // The canvas's font serves other objects next: they expect it upright.
    canvas->Font()->SetOrientation(0);
    canvas->Brush()->SetStyle(bsSolid);
}

// Shrinks the bounds by the gaps at the zoom on each side; the result can be empty or inverted,
// which callers check.
TRect Inner(const TRect& bounds, double gapX, double gapY, double zoom) {
    return Rect(bounds.left + Px(gapX * zoom), bounds.top + Px(gapY * zoom), bounds.right - Px(gapX * zoom),
                bounds.bottom - Px(gapY * zoom));
}

// The selected font's line height, at least 1, so it can divide.
int LineHeight(HDC dc) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    return std::max(1, static_cast<int>(metrics.tmHeight));
}

// The lines of a text that its place can show, laid out no further: those down to the bottom edge
// that clips them, and one more than the place holds, which tells whether the block fits. A text
// without them all is cut after them; DrawText lays the cut out as the same lines.
GdiLeadingLines ShowableLines(HDC dc, const String& text, const TRect& place, int clipBottom, UINT flags) {
    const int lineHeight = LineHeight(dc);
    const int reaching = (clipBottom - place.top + lineHeight - 1) / lineHeight;
    const int holding = place.Height() / lineHeight + 1;
    // The larger count serves both the lines the clip shows and the fit test in DrawTextObject.
    return gdiLeadingLines(dc, std::string_view(text.c_str()), place.Width(), flags, std::max(reaching, holding));
}

void DrawTextObject(TCanvas* canvas, const TReportText& text, const TRect& bounds, double zoom) {
    // An empty text draws nothing here; DrawObject still draws its background and frame.
    if (text.Text.empty()) return;
    const TRect r = Inner(bounds, text.GapX, text.GapY, zoom);
    // Gaps that leave no room inside show no text.
    if (r.right <= r.left || r.bottom <= r.top) return;
    // DrawText lays out upright lines only: a turned text, like one with tags, is laid out here.
    if (text.AllowHTMLTags || NormalRotation(text.Rotation) != 0) {
        const TextFrame frame = FrameOf(bounds, text.Rotation, text.GapX, text.GapY, zoom);
        if (frame.Width <= 0 || frame.Height <= 0) return;
        DrawRuns(canvas, [&text](const RunSink& sink) { TextRuns(text, sink); }, frame, text.HAlign, text.VAlign,
                 text.WordWrap, zoom);
        return;
    }
    SelectFont(canvas, text.Font, zoom);
    canvas->Brush()->SetStyle(bsClear);
    HDC dc = canvas->Handle();  // selects the font and the clear brush
    TRect place = r;
    // The object's edges clip the text (DrawClipped), not the gaps inside them.
    const UINT flags = TReportRenderer::TextFlags(text) | DT_NOCLIP;
    const GdiLeadingLines shown = ShowableLines(dc, text.Text, place, bounds.bottom, flags);
    if (text.VAlign != vaTop) {
        // DrawText places only single lines vertically: move the block when it fits.
        const int spare = place.Height() - shown.count * LineHeight(dc);
        // Example: a place 50 high showing 2 lines of 16 leaves spare 18; vaBottom moves the top
        // down 18, vaCenter 9. A block that fills or overflows the place stays at its top.
        if (spare > 0) place.top += text.VAlign == vaBottom ? spare : spare / 2;
    }
    ::DrawText(dc, text.Text.c_str(), static_cast<int>(shown.length), &place, flags);
    canvas->Brush()->SetStyle(bsSolid);
}

void DrawCheckBox(TCanvas* canvas, const TReportCheckBox& box, const TRect& bounds, double zoom) {
    // Example: bounds 20 by 30 at zoom 1 give inset 2 and a box side of 16, placed 2 in from the
    // left and 7 down. The marks then run from 3 to 12 within it, drawn with a pen 2 wide.
    const int inset = Px(2 * zoom);
    const int side = std::min(bounds.Width(), bounds.Height()) - 2 * inset;
    if (side < 3) return;
    const int left = bounds.left + (bounds.Width() - side) / 2;
    const int top = bounds.top + (bounds.Height() - side) / 2;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(box.CheckColor);
    canvas->FrameRect(Rect(left, top, left + side, top + side));
    if (!box.Checked) return;
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(box.CheckColor);
    canvas->Pen()->SetWidth(std::max(1, side / 8));
    // The marks run from 20% to 80% of the box side.
    const int a = side * 2 / 10, b = side * 8 / 10;
    switch (box.CheckStyle) {
    // csLineCross draws the same cross as csCross here.
    case csCross:
    case csLineCross:
        canvas->MoveTo(left + a, top + a);
        canvas->LineTo(left + b, top + b);
        canvas->MoveTo(left + b, top + a);
        canvas->LineTo(left + a, top + b);
        break;
    case csPlus:
        canvas->MoveTo(left + side / 2, top + a);
        canvas->LineTo(left + side / 2, top + b);
        canvas->MoveTo(left + a, top + side / 2);
        canvas->LineTo(left + b, top + side / 2);
        break;
    case csCheck:
        // The tick goes from the left middle down to a point 40% across and 75% down, then up to
        // the right at a quarter of the height.
        canvas->Polyline({Point(left + a, top + side / 2), Point(left + side * 4 / 10, top + side * 3 / 4),
                          Point(left + b, top + side / 4)});
        break;
    }
    canvas->Pen()->SetWidth(1);
}

void DrawLine(TCanvas* canvas, const TReportLine& line, const TRect& r, double zoom) {
    if (line.Frame.Color == clNone) return;
    const int w = Thickness(line.Frame.Width, zoom);
    // A diagonal line runs from the rect's top left to its bottom right with a styled pen w wide.
    if (line.Diagonal) {
        canvas->Pen()->SetStyle(PenStyle(line.Frame.Style));
        canvas->Pen()->SetColor(line.Frame.Color);
        canvas->Pen()->SetWidth(w);
        canvas->MoveTo(r.left, r.top);
        canvas->LineTo(r.right, r.bottom);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetStyle(psSolid);
    } else if (std::abs(r.Width()) >= std::abs(r.Height())) {
        Side(canvas, Rect(std::min(r.left, r.right), r.top, std::max(r.left, r.right), r.top + w), line.Frame, w, false);
    } else {
        Side(canvas, Rect(r.left, std::min(r.top, r.bottom), r.left + w, std::max(r.top, r.bottom)), line.Frame, w, true);
    }
}

void DrawShape(TCanvas* canvas, const TReportShape& shape, const TRect& r, double zoom) {
    // With no frame colour, the shape has no outline at all.
    if (shape.Frame.Color == clNone) {
        canvas->Pen()->SetStyle(psClear);
    } else {
        // Inside the bounds, as frames are, whatever the width.
        canvas->Pen()->SetStyle(shape.Frame.Style == fsSolid ? psInsideFrame : PenStyle(shape.Frame.Style));
        canvas->Pen()->SetColor(shape.Frame.Color);
        canvas->Pen()->SetWidth(Thickness(shape.Frame.Width, zoom));
    }
    if (shape.Color == clNone) {
        canvas->Brush()->SetStyle(bsClear);
    } else {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(shape.Color);
    }
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (shape.Shape) {
    case skRectangle: canvas->Rectangle(r); break;
    case skRoundRectangle: {
        // The corner is a quarter of the shorter side, at least 2: a rect 40 by 20 gets corners of
        // 5.
        const int corner = std::max(2, std::min(r.Width(), r.Height()) / 4);
        canvas->RoundRect(r.left, r.top, r.right, r.bottom, corner, corner);
        break;
    }
    case skEllipse: canvas->Ellipse(r); break;
    // The points use right - 1 and bottom - 1, the last pixel column and row inside the rect,
    // since GDI's Rectangle and Ellipse leave the right and bottom edges out.
    case skTriangle: canvas->Polygon({Point(cx, r.top), Point(r.right - 1, r.bottom - 1), Point(r.left, r.bottom - 1)}); break;
    case skDiamond:
        canvas->Polygon({Point(cx, r.top), Point(r.right - 1, cy), Point(cx, r.bottom - 1), Point(r.left, cy)});
        break;
    case skDiagonal1:
        canvas->MoveTo(r.left, r.bottom - 1);
        canvas->LineTo(r.right - 1, r.top);
        break;
    case skDiagonal2:
        canvas->MoveTo(r.left, r.top);
        canvas->LineTo(r.right - 1, r.bottom - 1);
        break;
    }
    // Back to the solid pen and brush that the other painters start from.
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsSolid);
}

void DrawPicture(TCanvas* canvas, const TReportPicture& picture, const TRect& r, double zoom,
                 TReportPictureImages* pictures) {
    const TImageFormat format = picture.Format();
    if (picture.Image.Empty()) {
        // A prepared page names a picture its file does not hold.
        if (const String* index = FindProp(picture.Props, "ImageIndex"); index && *index != "0")
            DrawPlaceholder(canvas, picture, r, "нет рисунка " + *index);
        return;
    }
    // Every object showing the picture draws the one image: a PDF then holds it once.
    TReportPictureImages::Shown shown;
    // Metafiles are never decoded here, so they end in the placeholder.
    if (format != ifEMF && format != ifWMF && format != ifNone) {
        if (pictures) {
            // The shared cache hands every object showing the same picture one decoded image.
            shown = pictures->ImageOf(picture);
        } else {
            // Without a cache, each draw decodes the image itself.
            shown.Image = picture.Image.Decoded();
            shown.Size = TSize{shown.Image->width(), shown.Image->height()};
        }
    }
    if (!shown.Image || shown.Image->isNull()) {
        DrawPlaceholder(canvas, picture, r, format == ifEMF || format == ifWMF ? "метафайл" : "рисунок");
        return;
    }
    const TRect target = TReportRenderer::PictureRect(picture, r, shown.Size, zoom);
    if (target.IsEmpty()) return;
    TBitmap bitmap;
    bitmap.SetImage(*shown.Image);
    HDC dc = canvas->Handle();
    // Clipped to the object, so an unstretched picture larger than it, or one centred in it, does
    // not spill over.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    canvas->StretchDraw(target, &bitmap);
    RestoreDC(dc, saved);
}

TColor Mix(TColor a, TColor b, double t) {
    const TColor ca = ColorToRGB(a), cb = ColorToRGB(b);
    auto part = [&](int shift) {
        // Each channel goes from a's value toward b's by t: black to white at t = 0.5 is 127.5,
        // which rounds to 128 and gives 0x808080.
        const int x = (ca >> shift) & 0xFF, y = (cb >> shift) & 0xFF;
        return static_cast<TColor>(std::lround(x + (y - x) * t)) << shift;
    };
    return part(0) | part(8) | part(16);
}

// Whether the ring holds all of the box: a ring of the rectangle style is the rectangle itself,
// of the elliptic style the ellipse inside it.
bool RingHolds(const TRect& ring, bool elliptic, const TRect& box) {
    // The ring's rectangle must hold the box. For an ellipse, each of the box's four corners must
    // also lie inside it, and since an ellipse is convex the whole box then does.
    if (box.left < ring.left || box.top < ring.top || box.right > ring.right || box.bottom > ring.bottom) return false;
    if (!elliptic) return true;
    const double cx = (ring.left + ring.right) / 2.0, cy = (ring.top + ring.bottom) / 2.0;
    const double a = ring.Width() / 2.0, b = ring.Height() / 2.0;
    for (const double x : {static_cast<double>(box.left), static_cast<double>(box.right)})
        for (const double y : {static_cast<double>(box.top), static_cast<double>(box.bottom)})
            if ((x - cx) * (x - cx) / (a * a) + (y - cy) * (y - cy) / (b * b) > 1) return false;
    return true;
}

// Fills r in stripes of a pixel, rows when across, else columns, the stripe k from r's top or left
// in colourAt(k); only the stripes that show, and a run of stripes of one colour at once.
void FillStripes(TCanvas* canvas, const TRect& r, const TRect& shown, bool across,
                 const std::function<TColor(int)>& colourAt) {
    const int origin = across ? r.top : r.left;
    // Stripe numbers count from r's own top or left, so the visible part gets the colours a full
    // fill would give: r.top 100 with shown rows 150 to 160 fills stripes 50 to 59.
    const int first = (across ? shown.top : shown.left) - origin, last = (across ? shown.bottom : shown.right) - origin;
    auto stripes = [&](int from, int to) {
        return across ? Rect(r.left, origin + from, r.right, origin + to)
                      : Rect(origin + from, r.top, origin + to, r.bottom);
    };
    int runFrom = first;
    // When nothing shows (first equals last), nothing is filled. Otherwise the clNone given at k
    // == last differs from every stripe colour, which forces the last run to be filled.
    TColor runColour = first < last ? colourAt(first) : clNone;
    for (int k = first + 1; k <= last; ++k) {
        const TColor colour = k < last ? colourAt(k) : clNone;
        if (colour == runColour) continue;
        Fill(canvas, stripes(runFrom, k), runColour);
        runFrom = k;
        runColour = colour;
    }
}

// Draws a gradient only where the canvas shows it, a run of lines of one colour at once: at a large
// zoom, or at a printer's resolution, an object far larger than the window costs what the window
// holds, and a gradient no more than its colours. Each ring lies inside the one before: rings of
// the colour before and rings under one that covers all that shows are not drawn.
void DrawGradient(TCanvas* canvas, const TReportGradient& g, const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    TRect shown = r;
    // The clip box bounds what can show; if it cannot be read, the whole rect counts.
    if (GetClipBox(canvas->Handle(), &shown) == RGN_ERROR) shown = r;
    // When no part of the object shows, nothing is drawn.
    if (!IntersectRect(&shown, &shown, &r)) return;
    // The centre styles blend toward Color, or toward EndColor when Color is clNone.
    const TColor middle = g.Color == clNone ? g.EndColor : g.Color;
    switch (g.Style) {
    case gsVertical:
        // From BeginColor at the top row toward EndColor at the bottom.
        FillStripes(canvas, r, shown, true, [&](int k) { return Mix(g.BeginColor, g.EndColor, double(k) / r.Height()); });
        break;
    case gsHorizCenter:
    case gsVertCenter: {
        const bool across = g.Style == gsVertCenter;
        const int length = across ? r.Height() : r.Width();
        FillStripes(canvas, r, shown, across, [&](int k) {
            // t is 0 at both ends and 1 in the middle: with length 101, stripe 50 gives 2 * 50 /
            // 100 - 1 = 0, so t = 1 and the middle colour; stripe 0 gives BeginColor.
            return Mix(g.BeginColor, middle, 1 - std::abs(2.0 * k / std::max(1, length - 1) - 1));
        });
        break;
    }
    case gsElliptic:
    case gsRectangle: {
        const bool elliptic = g.Style == gsElliptic;
        // Rings step in one pixel at a time across the width, so half the shorter side is as far
        // as they go.
        const int steps = std::max(1, std::min(r.Width(), r.Height()) / 2);
        auto ring = [&](int k) {
            // Rings shrink by k at the sides and by k scaled by height over width at top and
            // bottom, keeping the rect's shape: for 200 by 100, ring 10 is inset 10 across and 5
            // down.
            return Rect(r.left + k, r.top + k * r.Height() / std::max(1, r.Width()), r.right - k,
                        r.bottom - k * r.Height() / std::max(1, r.Width()));
        };
        // The last ring that holds all that shows, with a pixel or two to spare for the edges of
        // an ellipse drawn: the rings before it are covered.
        TRect margin = shown;
        InflateRect(&margin, 2, 2);
        int lo = 0, hi = steps - 1;
        while (lo < hi) {
            // A ring that holds the visible part is inside every ring before it. So the test is
            // true up to some k and false after it, and the search finds that last k, taking the
            // upper middle so that it ends.
            const int k = (lo + hi + 1) / 2;
            if (!ring(k).IsEmpty() && RingHolds(ring(k), elliptic, margin)) lo = k;
            else hi = k - 1;
        }
        TColor drawn = clNone;
        // Rings are drawn from lo inward, each over the one before.
        for (int k = lo; k < steps; ++k) {
            const TRect place = ring(k);
            TRect common;
            // Rings nest, so once one is empty or misses the visible part, every ring after it
            // does too.
            if (place.IsEmpty() || !IntersectRect(&common, &place, &shown)) break;
            const TColor c = Mix(g.BeginColor, g.EndColor, double(k) / steps);
            // A ring in the colour just drawn would change nothing: the ring before it already
            // covers its area in that colour.
            if (c == drawn) continue;
            drawn = c;
            canvas->Brush()->SetColor(c);
            canvas->Pen()->SetStyle(psClear);
            if (elliptic) canvas->Ellipse(place);
            else Fill(canvas, place, c);
            canvas->Pen()->SetStyle(psSolid);
        }
        break;
    }
    case gsHorizontal:
        FillStripes(canvas, r, shown, false, [&](int k) { return Mix(g.BeginColor, g.EndColor, double(k) / r.Width()); });
        break;
    }
}

// 0 stands for an unknown type. Several names share one symbology, among them the Code 128
// variants and the EAN and UPC supplements.
int ZintSymbology(const String& barType) {
    static const std::pair<const char*, int> types[] = {
        {"bcCode_2_5_interleaved", BARCODE_C25INTER}, {"bcCode_2_5_industrial", BARCODE_C25IND},
        {"bcCode_2_5_matrix", BARCODE_C25STANDARD},   {"bcCode39", BARCODE_CODE39},
        {"bcCode39Extended", BARCODE_EXCODE39},       {"bcCode128", BARCODE_CODE128},
        {"bcCode128A", BARCODE_CODE128},              {"bcCode128B", BARCODE_CODE128},
        {"bcCode128C", BARCODE_CODE128},              {"bcCode93", BARCODE_CODE93},
        {"bcCode93Extended", BARCODE_CODE93},         {"bcCodeMSI", BARCODE_MSI_PLESSEY},
        {"bcCodePostNet", BARCODE_POSTNET},           {"bcCodeCodabar", BARCODE_CODABAR},
        {"bcCodeEAN8", BARCODE_EANX},                 {"bcCodeEAN13", BARCODE_EANX},
        {"bcCodeUPC_A", BARCODE_UPCA},                {"bcCodeUPC_E0", BARCODE_UPCE},
        {"bcCodeUPC_E1", BARCODE_UPCE},               {"bcCodeUPC_Supp2", BARCODE_EANX},
        {"bcCodeUPC_Supp5", BARCODE_EANX},            {"bcCodeEAN128", BARCODE_CODE128},
        {"bcCodeEAN128A", BARCODE_CODE128},           {"bcCodeEAN128B", BARCODE_CODE128},
        {"bcCodeEAN128C", BARCODE_CODE128},           {"bcCodeQR", BARCODE_QRCODE},
        {"bcCodeDataMatrix", BARCODE_DATAMATRIX},     {"bcCodePDF417", BARCODE_PDF417},
        {"bcCodeAztec", BARCODE_AZTEC},               {"bcCodeMaxiCode", BARCODE_MAXICODE},
        {"bcCodeUSPSIntelligentMail", BARCODE_USPS_IMAIL}, {"bcCodeGS1DataBar", BARCODE_DBAR_OMN},
    };
    for (const auto& [name, symbology] : types)
        if (barType == name) return symbology;
    return 0;
}

// A bar code drawn from libzint's vector output, stretched over the object; the human-readable text
// below linear codes when ShowText is on. Data the symbology cannot carry shows the placeholder.
void DrawBarCode(TCanvas* canvas, const TReportBarCode& code, const TRect& r, double zoom) {
    const int symbology = ZintSymbology(code.BarType);
    // Unknown types, empty data and rects under 4 pixels across show the placeholder and never
    // reach libzint.
    if (symbology == 0 || code.Text.empty() || r.Width() < 4 || r.Height() < 4) {
        DrawPlaceholder(canvas, code, r, "штрихкод " + code.BarType);
        return;
    }
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    // UNICODE_MODE takes the data as UTF-8.
    symbol->input_mode = UNICODE_MODE;
    // libzint adds no human-readable text; the code draws it itself below the bars.
    symbol->show_hrt = 0;
    String data = code.Text;
    int error = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    // A result below ZINT_ERROR is a warning at most, and the vector is still built, with the
    // object's rotation.
    if (error < ZINT_ERROR) error = ZBarcode_Buffer_Vector(symbol, code.Rotation);
    if (error >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        ZBarcode_Delete(symbol);
        DrawPlaceholder(canvas, code, r, "штрихкод " + code.BarType + ": данные «" + code.Text + "» не подходят");
        return;
    }
    // Only a single-row symbol that is not QR counts as linear and can get text below it.
    const bool linear = symbol->rows <= 1 && symbology != BARCODE_QRCODE;
    TRect bars = r;
    int textHeight = 0;
    if (linear && code.ShowText) {
        SelectFont(canvas, code.Font, zoom);
        textHeight = canvas->TextHeight(code.Text);
        // The text takes its room only when the bars keep more than twice its height; otherwise
        // none is shown.
        if (bars.Height() > textHeight * 2) bars.bottom -= textHeight;
        else textHeight = 0;
    }
    // Linear bars stretch to the rect on each axis independently.
    double sx = bars.Width() / symbol->vector->width, sy = bars.Height() / symbol->vector->height;
    double ox = bars.left, oy = bars.top;
    if (!linear) {
        // Square modules, centred.
        sx = sy = std::min(sx, sy);
        // Example: bars 200 by 50 for a 2D vector 100 by 100 give sx 2 and sy 0.5, so both become
        // 0.5. The symbol is then 50 wide, and ox moves 75 right to centre it.
        ox += (bars.Width() - symbol->vector->width * sx) / 2;
        oy += (bars.Height() - symbol->vector->height * sy) / 2;
    }
    // Each rectangle's corners are rounded on their own, so bars that meet in the vector meet in
    // pixels too.
    for (zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next)
        Fill(canvas, Rect(Px(ox + rect->x * sx), Px(oy + rect->y * sy), Px(ox + (rect->x + rect->width) * sx),
                          Px(oy + (rect->y + rect->height) * sy)), clBlack);
    // The circles and hexagons below are filled with the black brush and no outline.
    canvas->Brush()->SetColor(clBlack);
    canvas->Pen()->SetStyle(psClear);
    for (zint_vector_circle* circle = symbol->vector->circles; circle; circle = circle->next) {
        const double d = circle->diameter;
        // Only circles of colour 0 are drawn, in black.
        if (circle->colour) continue;
        canvas->Ellipse(Rect(Px(ox + (circle->x - d / 2) * sx), Px(oy + (circle->y - d / 2) * sy),
                             Px(ox + (circle->x + d / 2) * sx), Px(oy + (circle->y + d / 2) * sy)));
    }
    for (zint_vector_hexagon* hex = symbol->vector->hexagons; hex; hex = hex->next) {
        // Hexagons have corners on a circle of half the diameter, at 30 degrees and then every 60.
        const double d = hex->diameter / 2;
        std::vector<TPoint> points;
        for (int k = 0; k < 6; ++k) {
            const double a = M_PI / 3 * k + M_PI / 6;
            points.push_back(Point(Px(ox + (hex->x + d * std::cos(a)) * sx), Px(oy + (hex->y + d * std::sin(a)) * sy)));
        }
        canvas->Polygon(points);
    }
    canvas->Pen()->SetStyle(psSolid);
    // The symbol is deleted as soon as its vector is drawn; the text below needs only code.Text.
    ZBarcode_Delete(symbol);
    if (textHeight > 0) {
        SelectFont(canvas, code.Font, zoom);
        canvas->Brush()->SetStyle(bsClear);
        // The text fills the strip between the bars' bottom and the object's bottom, centred on
        // one line.
        TRect text = Rect(r.left, bars.bottom, r.right, r.bottom);
        ::DrawText(canvas->Handle(), code.Text.c_str(), -1, &text, DT_NOPREFIX | DT_CENTER | DT_SINGLELINE);
        canvas->Brush()->SetStyle(bsSolid);
    }
}

void DrawRichText(TCanvas* canvas, const TReportRichText& rich, const TRect& bounds, double zoom) {
    if (rich.Rtf.empty()) return;
    const TRect r = Inner(bounds, rich.GapX, rich.GapY, zoom);
    if (r.IsEmpty()) return;
    // Rich text starts from a default font, upright, left and top aligned, always wrapped.
    DrawRuns(canvas, [&rich](const RunSink& sink) { RtfRuns(rich.Rtf, TReportFont{}, sink); },
             FrameOf(bounds, 0, rich.GapX, rich.GapY, zoom), haLeft, vaTop, true, zoom);
}

// Draws with the rectangle clipping: text shows only inside its object, as the generators clip it
// (a line cut by the object's bottom edge shows its upper part, one too long ends at its right edge).
void DrawClipped(TCanvas* canvas, const TRect& r, const std::function<void()>& draw) {
    HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    draw();
    RestoreDC(dc, saved);
    // The restored DC holds what was selected before: the canvas selects its own again.
    canvas->Refresh();
}

// The band strips' tint, their frame and the caption text colour in design mode.
constexpr TColor kBandTint = 0xF4F0EC;
constexpr TColor kBandLine = 0xC0B0A0;
constexpr TColor kBandText = 0x806040;

// A band while designing: its extent in a light tint.
void DrawDesignBand(TCanvas* canvas, const TRect& r) {
    Fill(canvas, r, kBandTint);
    canvas->Brush()->SetColor(kBandLine);
    canvas->FrameRect(r);
}

// Only objects of kind rkBand can be vertical; any other object counts as lying across the page.
bool IsVertical(const TReportObject& band) {
    return band.Kind() == rkBand && static_cast<const TReportBand&>(band).Vertical;
}

void SelectCaptionFont(TCanvas* canvas) {
    canvas->Font()->SetName("Arial");
    canvas->Font()->SetHeight(-11);
    canvas->Font()->SetStyle(TFontStyles());
    canvas->Font()->SetColor(kBandText);
}

// skip lets a band's own rect leave its tab free, since the tab touches the band it belongs to.
bool Meets(const TRect& a, const std::vector<TRect>& others, const TRect* skip = nullptr) {
    return std::any_of(others.begin(), others.end(), [&](const TRect& other) {
        TRect common;
        return (!skip || other != *skip) && IntersectRect(&common, &a, &other);
    });
}

// A band's caption in a tab: the band's kind and name, its data set or condition, whether it is
// hidden. A band across the page has its tab on its top edge, in the gap that designers leave above
// bands; where another such band fills that gap, inside the band at its top left corner. Vertical
// bands cross the others and do not count.
TRect HorizontalCaptionTab(TCanvas* canvas, const String& caption, const TRect& r, const std::vector<TRect>& across,
                           bool& free) {
    // Example: a caption 80 wide and 13 high gives a tab 87 wide (up to the band's right edge) and
    // 15 high, ending on the band's top edge.
    const int width = canvas->TextWidth(caption) + 7, height = canvas->TextHeight(caption) + 2;
    TRect tab = Rect(r.left, r.top - height, std::min(r.right, r.left + width), r.top);
    // The test leaves out the band's own rect, so only another band across the page can push the
    // tab inside.
    free = !Meets(tab, across, &r);
    // Inside, the tab keeps 1 pixel off the band's edges and stays within its right and bottom.
    if (!free) tab = Rect(r.left + 1, r.top + 1, std::min(r.right - 1, r.left + width), std::min(r.bottom - 1, r.top + height));
    return tab;
}

// A vertical band's tab stands in the gap designers leave to its left, the caption reading upwards
// from the band's bottom; it moves up past the tabs placed before it.
TRect VerticalCaptionTab(TCanvas* canvas, const String& caption, const TRect& r, const std::vector<TRect>& tabs) {
    const int length = std::min(canvas->TextWidth(caption) + 7, r.Height()), thickness = canvas->TextHeight(caption) + 2;
    TRect tab = Rect(r.left - thickness, r.bottom - length, r.left, r.bottom);
    // Moving the tab up past one tab can make it meet one already checked, so the passes repeat
    // until one moves nothing or the tab's top has gone above the band's.
    for (bool moved = true; moved && tab.top >= r.top;) {
        moved = false;
        for (const TRect& other : tabs) {
            TRect common;
            if (!IntersectRect(&common, &tab, &other)) continue;
            // The tab moves to end where the tab it met begins.
            tab = Rect(tab.left, other.top - length, tab.right, other.top);
            moved = true;
        }
    }
    return tab;
}

// The tab's tint, and its frame where it stands outside its band.
void DrawCaptionTab(TCanvas* canvas, const TRect& tab, const TRect* frame) {
    // The tab is tinted whether or not it gets a frame.
    Fill(canvas, tab, kBandTint);
    canvas->Brush()->SetColor(kBandLine);
    if (frame) canvas->FrameRect(*frame);
}

void DrawHorizontalCaption(TCanvas* canvas, const String& caption, const TRect& tab, bool free) {
    const TRect frame = Rect(tab.left, tab.top, tab.right, tab.bottom + 1);  // down to the band's top edge
    DrawCaptionTab(canvas, tab, free ? &frame : nullptr);
    DrawClipped(canvas, tab, [&] {
        canvas->Brush()->SetStyle(bsClear);
        // The caption is set 3 pixels in from the left and 1 down.
        TRect text = Rect(tab.left + 3, tab.top + 1, tab.right, tab.bottom);
        ::DrawText(canvas->Handle(), caption.c_str(), -1, &text, DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
    });
    canvas->Brush()->SetStyle(bsSolid);
}

void DrawVerticalCaption(TCanvas* canvas, const String& caption, const TRect& tab) {
    const TRect frame = Rect(tab.left, tab.top, tab.right + 1, tab.bottom);  // up to the band's left edge
    DrawCaptionTab(canvas, tab, &frame);
    DrawClipped(canvas, tab, [&] {
        canvas->Brush()->SetStyle(bsClear);
        // An orientation of 900 turns the text 90 degrees, so it reads upwards from the point near
        // the tab's bottom.
        canvas->Font()->SetOrientation(900);
        canvas->TextOut(tab.left + 1, tab.bottom - 3, caption);
        canvas->Font()->SetOrientation(0);
    });
    canvas->Brush()->SetStyle(bsSolid);
}

void AddInDrawingOrder(const std::vector<std::unique_ptr<TReportObject>>& objects, bool design,
                       std::vector<const TReportObject*>& order) {
    // Depth first: each parent comes before its children, so children are drawn over it.
    for (const auto& object : objects) {
        // A hidden object is left out with all its children, except in design mode.
        if (!object->Visible && !design) continue;
        order.push_back(object.get());
        AddInDrawingOrder(object->Children, design, order);
    }
}

// The strips of all bands first, so that no band hides objects; the vertical bands lie under the
// bands they cross.
void DrawDesignBands(TCanvas* canvas, const TReportPage& page, int x, int y, double zoom) {
    for (bool vertical : {true, false})
        ForEachObject(page.Objects(), [&](TReportObject& object) {
            if (object.Kind() == rkBand && IsVertical(object) == vertical)
                DrawDesignBand(canvas, TReportRenderer::ObjectRect(page, object, x, y, zoom));
        });
}

struct CaptionTab {
    const TReportObject* Band;
    String Caption;
    TRect Tab;
    bool Free;  // outside its band
};

// Where the bands' captions go: the tabs of the bands across the page first, then those of the
// vertical bands, placed clear of them.
std::vector<CaptionTab> LayOutBandCaptions(TCanvas* canvas, const TReportPage& page, int x, int y, double zoom) {
    // All bands are collected first, so that every horizontal tab can be tested against every band
    // across the page.
    std::vector<const TReportObject*> bands;
    std::vector<TRect> across;
    ForEachObject(page.Objects(), [&](TReportObject& object) {
        if (object.Kind() != rkBand) return;
        bands.push_back(&object);
        if (!IsVertical(object)) across.push_back(TReportRenderer::ObjectRect(page, object, x, y, zoom));
    });
    // The caption font is selected before measuring, and both the layout and the drawing use it.
    SelectCaptionFont(canvas);
    std::vector<CaptionTab> laid;
    std::vector<TRect> tabs;
    // Horizontal tabs are placed first, so that vertical tabs can move clear of them.
    for (bool vertical : {false, true})
        for (const TReportObject* band : bands) {
            if (IsVertical(*band) != vertical) continue;
            // Free starts true; only horizontal tabs can turn it off.
            CaptionTab tab{band, TReportRenderer::BandCaption(*band), {}, true};
            const TRect r = TReportRenderer::ObjectRect(page, *band, x, y, zoom);
            tab.Tab = vertical ? VerticalCaptionTab(canvas, tab.Caption, r, tabs)
                               : HorizontalCaptionTab(canvas, tab.Caption, r, across, tab.Free);
            // An empty tab, from a band too small for it, is not drawn and holds back no later
            // tab.
            if (tab.Tab.IsEmpty()) continue;
            tabs.push_back(tab.Tab);
            laid.push_back(tab);
        }
    return laid;
}

// The bands' captions last, so that no object's text runs through them.
void DrawBandCaptions(TCanvas* canvas, const TReportPage& page, int x, int y, double zoom) {
    for (const CaptionTab& tab : LayOutBandCaptions(canvas, page, x, y, zoom)) {
        if (IsVertical(*tab.Band)) DrawVerticalCaption(canvas, tab.Caption, tab.Tab);
        else DrawHorizontalCaption(canvas, tab.Caption, tab.Tab, tab.Free);
    }
}

}  // namespace

String TReportRenderer::BandCaption(const TReportObject& band) {
    const String& className = band.ClassName.empty() ? String("TfrxMasterData") : band.ClassName;
    // An empty class name counts as TfrxMasterData, and a leading 'Tfrx' is dropped. Example:
    // class TfrxMasterData, name MasterData1 and DataSetName 'Orders' give 'MasterData:
    // MasterData1 (Orders)'; only the first non-empty of the three properties is shown.
    String caption = (className.rfind("Tfrx", 0) == 0 ? className.substr(4) : className) + ": " + band.Name;
    for (const char* name : {"DataSetName", "DataSet", "Condition"})
        if (const String* value = FindProp(band.Props, name); value && !value->empty()) {
            caption += " (" + *value + ")";
            break;
        }
    if (!band.Visible) caption += ", скрыт";
    return caption;
}

TSize TReportRenderer::PageSize(const TReportPage& page, double zoom) {
    // Each side is millimetres times kPixelsPerMM times zoom, rounded on its own.
    return TSize{Px(page.PaperWidth * kPixelsPerMM * zoom), Px(page.PaperHeight * kPixelsPerMM * zoom)};
}

double TReportRenderer::PictureZoom(const TReportPage& page, double zoom) {
    const TSize size = PageSize(page, zoom);
    // Each side counts as at least 1, so a page of zero size still gives a positive area.
    return PictureZoom(static_cast<double>(std::max(1, size.cx)) * std::max(1, size.cy), zoom);
}

double TReportRenderer::PictureZoom(double pixels, double zoom) {
    // At or under the limit the zoom stands. Example: a page of four times the limit scales the
    // zoom by 0.5 × 0.999.
    if (pixels <= kMaxPicturePixels) return zoom;
    // A little under the exact root, so that rounding the sides up keeps within the limit.
    return zoom * std::sqrt(kMaxPicturePixels / pixels) * 0.999;
}

TRect TReportRenderer::PaintedBounds(const TReportPage& page, int x, int y, double zoom) {
    const TSize size = PageSize(page, zoom);
    const TRect paper = Rect(x, y, x + size.cx, y + size.cy);
    TRect painted;
    for (const TReportObject* object : DrawingOrder(page)) {
        const TRect extent = ObjectExtent(page, *object, x, y, zoom);
        // UnionRect passes over an empty rect, so the first extent starts the union.
        UnionRect(&painted, &painted, &extent);
    }
    TRect shown;
    // Objects off the paper are cut away; with nothing on the paper, the result is an empty rect.
    return IntersectRect(&shown, &painted, &paper) ? shown : TRect();
}

TRect TReportRenderer::ObjectExtent(const TReportPage& page, const TReportObject& object, int x, int y, double zoom) {
    const TRect r = ObjectRect(page, object, x, y, zoom);
    // Frames lie across the edges and wide pens reach half their width past a line's ends.
    const int room = Thickness(object.Frame.Width, zoom) + 2;
    // Min and max normalise lines with negative width or height.
    return Rect(std::min(r.left, r.right) - room, std::min(r.top, r.bottom) - room, std::max(r.left, r.right) + room,
                std::max(r.top, r.bottom) + room);
}

TRect TReportRenderer::PictureRect(const TReportPicture& picture, const TRect& r, TSize image, double zoom) {
    if (!picture.Stretched) {
        // Unstretched, the picture keeps its own size at the zoom and may be larger than the
        // object.
        const TRect own = Bounds(r.left, r.top, Px(image.cx * zoom), Px(image.cy * zoom));
        if (!picture.Center) return own;
        return Bounds(r.left + (r.Width() - own.Width()) / 2, r.top + (r.Height() - own.Height()) / 2, own.Width(),
                      own.Height());
    }
    // Stretching without kept aspect, or with an image of no size, fills the whole rect.
    if (!picture.KeepAspectRatio || image.cx <= 0 || image.cy <= 0) return r;
    // Example: a rect 200 by 100 and an image 400 by 100 give scale min(0.5, 1) = 0.5, so 200 by
    // 50; centred, it starts 25 down.
    const double scale = std::min(static_cast<double>(r.Width()) / image.cx, static_cast<double>(r.Height()) / image.cy);
    const int w = Px(image.cx * scale);
    const int h = Px(image.cy * scale);
    return picture.Center ? Bounds(r.left + (r.Width() - w) / 2, r.top + (r.Height() - h) / 2, w, h)
                          : Bounds(r.left, r.top, w, h);
}

TRect TReportRenderer::ObjectRect(const TReportPage& page, const TReportObject& object, int x, int y, double zoom) {
    // b is in pixels at zoom 1, measured from the margins.
    const TReportBounds b = PlacedBounds(object);
    const double left = page.LeftMargin * kPixelsPerMM + b.Left;
    const double top = page.TopMargin * kPixelsPerMM + b.Top;
    // Each edge is rounded from its unrounded place, so objects whose edges meet in the design
    // share one pixel edge at any zoom.
    const int l = x + Px(left * zoom);
    const int t = y + Px(top * zoom);
    return Rect(l, t, x + Px((left + b.Width) * zoom), y + Px((top + b.Height) * zoom));
}

String TReportRenderer::ShownText(const TReportObject& object) {
    String shown;
    // The runs are joined as they come, breaks included as "\n".
    const RunSink collect = [&shown](Run run) {
        shown += run.Text;
        return true;
    };
    if (object.Kind() == rkText) TextRuns(static_cast<const TReportText&>(object), collect);
    else if (object.Kind() == rkRichText) RtfRuns(static_cast<const TReportRichText&>(object).Rtf, TReportFont{}, collect);
    return shown;
}

UINT TReportRenderer::TextFlags(const TReportText& text) {
    // DT_NOPREFIX prints '&' as itself instead of underlining the next character; DT_EXPANDTABS
    // expands tab characters.
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
    if (text.HAlign == haRight) flags |= DT_RIGHT;
    else if (text.HAlign == haCenter) flags |= DT_CENTER;
    if (text.WordWrap) flags |= DT_WORDBREAK;
    return flags;
}

void TReportRenderer::DrawObject(TCanvas* canvas, const TReportPage& page, const TReportObject& object, int x, int y,
                                 double zoom, TReportPictureImages* pictures) {
    const TRect r = ObjectRect(page, object, x, y, zoom);
    switch (object.Kind()) {
    case rkLine: DrawLine(canvas, static_cast<const TReportLine&>(object), r, zoom); return;
    case rkShape: DrawShape(canvas, static_cast<const TReportShape&>(object), r, zoom); return;
    // Tables, their rows and their columns draw nothing of their own; their children carry what
    // shows.
    case rkTableColumn: case rkTableRow: case rkTable: return;
    default: break;
    }
    // Gradients fill their own rect, so their background colour is not filled under them.
    if (object.Color != clNone && !r.IsEmpty() && object.Kind() != rkGradient) Fill(canvas, r, object.Color);
    switch (object.Kind()) {
    case rkText:
        DrawClipped(canvas, r, [&] { DrawTextObject(canvas, static_cast<const TReportText&>(object), r, zoom); });
        break;
    case rkCheckBox: DrawCheckBox(canvas, static_cast<const TReportCheckBox&>(object), r, zoom); break;
    case rkPicture: DrawPicture(canvas, static_cast<const TReportPicture&>(object), r, zoom, pictures); break;
    case rkGradient: DrawGradient(canvas, static_cast<const TReportGradient&>(object), r); break;
    case rkBarCode: DrawBarCode(canvas, static_cast<const TReportBarCode&>(object), r, zoom); break;
    case rkRichText:
        DrawClipped(canvas, r, [&] { DrawRichText(canvas, static_cast<const TReportRichText&>(object), r, zoom); });
        break;
    case rkChart: DrawPlaceholder(canvas, object, r, "диаграмма"); break;
    case rkCrossTab: DrawPlaceholder(canvas, object, r, "перекрёстная таблица"); break;
    case rkOLE: DrawPlaceholder(canvas, object, r, "объект OLE"); break;
    case rkSubreport: {
        const String* page = FindProp(object.Props, "Page");
        DrawPlaceholder(canvas, object, r, "вложенный отчёт" + (page ? " " + *page : String()));
        break;
    }
    case rkOther: DrawPlaceholder(canvas, object, r, object.ClassName.empty() ? String("объект") : object.ClassName); break;
    default: break;
    }
    // The frame comes last, over whatever the object drew.
    DrawFrame(canvas, r, object.Frame, zoom);
}

void TReportRenderer::DrawPage(TCanvas* canvas, const TReportPage& page, int x, int y, double zoom, bool withPaper,
                               bool design, TReportPictureImages* pictures) {
    const TSize size = PageSize(page, zoom);
    if (withPaper) {
        // The shadow lies kShadow below and to the right, and the paper is filled after it.
        Fill(canvas, Rect(x + size.cx, y + kShadow, x + size.cx + kShadow, y + size.cy + kShadow), kShadowColor);
        Fill(canvas, Rect(x + kShadow, y + size.cy, x + size.cx, y + size.cy + kShadow), kShadowColor);
        Fill(canvas, Rect(x, y, x + size.cx, y + size.cy), clWhite);
    }
    HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    // Everything on the page is clipped to the paper.
    IntersectClipRect(dc, x, y, x + size.cx, y + size.cy);
    // Band strips go first, the objects over them, and the captions last.
    if (design) DrawDesignBands(canvas, page, x, y, zoom);
    for (const TReportObject* object : DrawingOrder(page, design))
        DrawObject(canvas, page, *object, x, y, zoom, pictures);
    if (design) DrawBandCaptions(canvas, page, x, y, zoom);
    RestoreDC(dc, saved);
    // The restored DC holds what was selected before, so the canvas selects its own again.
    canvas->Refresh();
    // The border is drawn after the clip is gone.
    if (withPaper) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(kBorderColor);
        canvas->FrameRect(Rect(x, y, x + size.cx, y + size.cy));
    }
}

std::vector<const TReportObject*> TReportRenderer::DrawingOrder(const TReportPage& page, bool design) {
    std::vector<const TReportObject*> order;
    AddInDrawingOrder(page.Objects(), design, order);
    return order;
}

std::vector<TRect> TReportRenderer::BandCaptionTabs(const TReportPage& page, double zoom) {
    // The bitmap serves only to measure text with the caption font; tabs are placed as if the page
    // stood at 0, 0.
    TBitmap bitmap;
    std::vector<TRect> tabs;
    for (const CaptionTab& tab : LayOutBandCaptions(bitmap.Canvas(), page, 0, 0, zoom)) tabs.push_back(tab.Tab);
    return tabs;
}

void TReportRenderer::SavePagePng(const TReportPage& page, const String& fileName, double zoom, bool design) {
    // The zoom is lowered when the page would pass the picture size limit.
    zoom = PictureZoom(page, zoom);
    const TSize size = PageSize(page, zoom);
    TBitmap bitmap;
    bitmap.SetSize(std::max(1, size.cx), std::max(1, size.cy));
    // DrawPage is called without paper here, so the white fill stands in for it.
    Fill(bitmap.Canvas(), Rect(0, 0, size.cx, size.cy), clWhite);
    DrawPage(bitmap.Canvas(), page, 0, 0, zoom, false, design);
    // A file that cannot be written raises EReportError.
    if (!bitmap.Image().save(QString::fromStdString(fileName), "PNG"))
        throw EReportError(fileName + ": не удалось записать рисунок");
}

TReportObject* TReportRenderer::ObjectAt(const TReportPage& page, double x, double y) {
    // x and y are in pixels at zoom 1 from the paper's corner; the margins are taken off to match
    // PlacedBounds.
    const double px = x - page.LeftMargin * kPixelsPerMM;
    const double py = y - page.TopMargin * kPixelsPerMM;
    TReportObject* found = nullptr;
    // Children are drawn over their parents and later objects over earlier ones: the last hit wins.
    ForEachObject(page.Objects(), [&](TReportObject& object) {
        // Bands and table parts are never hit; only the objects in them are.
        if (object.Kind() == rkBand || object.Kind() == rkTable || object.Kind() == rkTableRow ||
            object.Kind() == rkTableColumn)
            return;
        const TReportBounds b = PlacedBounds(object);
        const double left = std::min(b.Left, b.Left + b.Width), top = std::min(b.Top, b.Top + b.Height);
        const double width = std::abs(b.Width), height = std::abs(b.Height);
        // Lines have no width or height: give them a few pixels to be hit.
        const double slackX = width < 4 ? 2 : 0;
        const double slackY = height < 4 ? 2 : 0;
        // Edges are half-open: the left and top belong to the object, the right and bottom do not.
        if (px >= left - slackX && px < left + width + slackX && py >= top - slackY && py < top + height + slackY)
            found = &object;
    });
    return found;
}

// ---------------------------------------------------------------------------------------------
// TReportPreviewView

TReportPreviewView::TReportPreviewView(TComponent* owner) : TCustomControl(owner) {
    SetColor(clAppWorkSpace);
    SetParentColor(false);
    SetTabStop(true);
    // The popup menu offers the zoom modes and fixed percentages.
    FZoomMenu = new TPopupMenu(this);
    AddZoomItem("Вся страница", [this] { SetZoomMode(zmWholePage); });
    AddZoomItem("По ширине страницы", [this] { SetZoomMode(zmPageWidth); });
    AddZoomItem("Несколько страниц", [this] { SetZoomMode(zmManyPages); });
    // A caption of "-" is the menu's separator line.
    AddZoomItem("-", nullptr);
    for (int percent : {500, 200, 150, 100, 75, 50, 25})
        AddZoomItem(std::to_string(percent) + "%", [this, percent] { SetZoom(percent / 100.0); });
    SetPopupMenu(FZoomMenu);
}

TReportPreviewView::~TReportPreviewView() = default;

void TReportPreviewView::AddZoomItem(const String& caption, std::function<void()> action) {
    auto* item = new TMenuItem(FZoomMenu);
    item->SetCaption(caption);
    // An item without an action, the separator, gets no click handler.
    if (action) item->OnClick = [action](TObject*) { action(); };
    FZoomMenu->Items()->Add(item);
}

const TReportPage* TReportPreviewView::PageAtIndex(int index) const {
    const TReportDocument* pages = Pages();
    // Out-of-range indexes and a view with no pages give nullptr.
    if (!pages || index < 0 || index >= pages->PageCount()) return nullptr;
    return &pages->Pages[static_cast<std::size_t>(index)];
}

int TReportPreviewView::PageCount() const {
    const TReportDocument* pages = Pages();
    return pages ? pages->PageCount() : 0;
}

TRect TReportPreviewView::ViewRect() const {
    // Room for the view's own scroll bars is kept out of the page area.
    const int bars = HasOwnScrollBars() ? kScrollBarSize : 0;
    return Rect(0, 0, std::max(0, ClientWidth() - bars), std::max(0, ClientHeight() - bars));
}

void TReportPreviewView::Layout() {
    FSlots.clear();
    const int count = PageCount();
    const int viewWidth = ViewRect().Width();
    int y = kGap;
    int widest = 0;
    for (int i = 0; i < count;) {
        // As many pages in the row as the width holds, at least one.
        int rowWidth = kGap;
        int rowHeight = 0;
        const std::size_t first = FSlots.size();
        while (i < count) {
            const TSize size = TReportRenderer::PageSize(*PageAtIndex(i), FZoom);
            const int needed = size.cx + TReportRenderer::kShadow + kGap;
            // The first page of a row is always placed, even when it alone is wider than the view,
            // so no row stays empty.
            if (FSlots.size() > first && rowWidth + needed > viewWidth) break;
            // Slots are in content coordinates, before scrolling and before the row is centred.
            FSlots.push_back(Slot{rowWidth, y, size.cx, size.cy});
            rowWidth += needed;
            rowHeight = std::max(rowHeight, size.cy + TReportRenderer::kShadow);
            ++i;
        }
        // A row narrower than the view stands in its middle.
        const int shift = std::max(0, (viewWidth - rowWidth) / 2);
        for (std::size_t k = first; k < FSlots.size(); ++k) FSlots[k].Left += shift;
        widest = std::max(widest, rowWidth);
        y += rowHeight + kGap;
    }
    FContentWidth = widest;
    // With no pages there is nothing to scroll, so the content height is 0.
    FContentHeight = count > 0 ? y : 0;
    ClampScroll();
}

int TReportPreviewView::HorzMax() const { return std::max(0, FContentWidth - ViewRect().Width()); }
int TReportPreviewView::VertMax() const { return std::max(0, FContentHeight - ViewRect().Height()); }

void TReportPreviewView::ClampScroll() {
    FScrollX = std::clamp(FScrollX, 0, HorzMax());
    FScrollY = std::clamp(FScrollY, 0, VertMax());
    ScrollChanged();
}

void TReportPreviewView::SetCurrent(int pageNo) {
    // Setting the same page again raises no page change.
    if (pageNo == FPageNo) return;
    FPageNo = pageNo;
    DoPageChanged();
}

void TReportPreviewView::ScrollToPage(int index) {
    if (index < 0 || index >= static_cast<int>(FSlots.size())) return;
    // The page's top comes to the view's top, less one gap, unless the clamp holds it back.
    FScrollY = FSlots[static_cast<std::size_t>(index)].Top - kGap;
    ClampScroll();
}

void TReportPreviewView::SetPageNo(int value) {
    const int count = PageCount();
    if (count == 0) return;
    // A number past either end goes to the first or the last page.
    value = std::clamp(value, 1, count);
    Layout();
    ScrollToPage(value - 1);
    SetCurrent(value);
    Invalidate();
}

void TReportPreviewView::FollowScroll() {
    if (FSlots.empty()) return;
    // The page whose row holds the middle of the view; between rows, the one below.
    const int middle = FScrollY + ViewRect().Height() / 2;
    int found = static_cast<int>(FSlots.size()) - 1;
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        if (FSlots[i].Top + FSlots[i].Height + TReportRenderer::kShadow + kGap > middle) {
            found = static_cast<int>(i);
            break;
        }
    }
    SetCurrent(found + 1);
}

void TReportPreviewView::SetHorzPosition(int value) {
    FScrollX = value;
    ClampScroll();
    Invalidate();
}

void TReportPreviewView::SetVertPosition(int value) {
    FScrollY = value;
    ClampScroll();
    // Only vertical scrolling can change the current page.
    FollowScroll();
    Invalidate();
}

void TReportPreviewView::SetZoom(double value) {
    // A zoom given by number ends any fitting mode.
    FZoomMode = zmDefault;
    FZoom = std::clamp(value, kMinZoom, kMaxZoom);
    const int page = PageNo();
    Layout();
    if (page > 0) ScrollToPage(page - 1);
    Invalidate();
}

void TReportPreviewView::SetZoomMode(TfrxZoomMode value) {
    FZoomMode = value;
    ApplyZoomMode();
}

void TReportPreviewView::ApplyZoomMode() {
    if (FZoomMode == zmDefault) {
        Layout();
        Invalidate();
        return;
    }
    // The current page, or the first when none is current, decides the fitting zoom.
    const TReportPage* page = PageAtIndex(std::max(0, PageNo() - 1));
    if (page) {
        const TRect view = ViewRect();
        const double width = page->PaperWidth * TReportRenderer::kPixelsPerMM;
        const double height = page->PaperHeight * TReportRenderer::kPixelsPerMM;
        const int shadow = TReportRenderer::kShadow;
        // Room for the pages and their shadows, with a gap around each.
        const int roomX = view.Width() - 2 * kGap - shadow;
        const int roomY = view.Height() - 2 * kGap - shadow;
        // zmManyPages fits two pages side by side: three gaps and two shadows.
        const int roomPairX = view.Width() - 3 * kGap - 2 * shadow;
        double zoom = FZoom;
        switch (FZoomMode) {
        case zmWholePage: zoom = std::min(roomX / width, roomY / height); break;
        case zmPageWidth: zoom = roomX / width; break;
        case zmManyPages: zoom = std::min(roomPairX / (2 * width), roomY / height); break;
        case zmDefault: break;
        }
        // Whole per mille, small enough that the rounded page sizes fit as well.
        zoom = std::floor(zoom * 1000) / 1000;
        const auto fits = [&](double z) {
            const TSize size = TReportRenderer::PageSize(*page, z);
            switch (FZoomMode) {
            case zmWholePage: return size.cx <= roomX && size.cy <= roomY;
            case zmPageWidth: return size.cx <= roomX;
            case zmManyPages: return 2 * size.cx <= roomPairX && size.cy <= roomY;
            case zmDefault: break;
            }
            return true;
        };
        while (zoom > 0.01 && !fits(zoom)) zoom -= 0.001;
        // The clamp keeps a fitted zoom within 0.01 and kMaxZoom.
        FZoom = std::clamp(zoom, 0.01, kMaxZoom);
    }
    const int current = PageNo();
    Layout();
    if (current > 0) ScrollToPage(current - 1);
    Invalidate();
}

void TReportPreviewView::PagesChanged() {
    // When the document has lost pages, the current page moves to the last one, or to 1 when none
    // are left.
    if (FPageNo > PageCount()) FPageNo = std::max(1, PageCount());
    ApplyZoomMode();
}

void TReportPreviewView::RestoreView(int pageNo, int horzPosition, int vertPosition) {
    Layout();
    FScrollX = horzPosition;
    FScrollY = vertPosition;
    ClampScroll();
    if (PageCount() > 0) SetCurrent(std::clamp(pageNo, 1, PageCount()));
    Invalidate();
}

void TReportPreviewView::MouseWheelScroll(int delta, bool horizontal, bool zoom) {
    if (zoom) {
        // One wheel notch (120) with Ctrl changes the zoom by 0.1, rounded to hundredths: 1.0
        // becomes 1.1.
        SetZoom(std::round((FZoom + delta / 1200.0) * 100) / 100);
        return;
    }
    // A notch forward (+120) scrolls up or left by kWheelStep.
    const int step = -delta * kWheelStep / 120;
    if (horizontal) SetHorzPosition(FScrollX + step);
    else SetVertPosition(FScrollY + step);
}

bool TReportPreviewView::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    // A wheel handler of the control's own comes first; when it takes the wheel, the view does not
    // scroll.
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    MouseWheelScroll(wheelDelta, (shift & ssShift) != 0, (shift & ssCtrl) != 0);
    return true;
}

void TReportPreviewView::Resize() {
    TCustomControl::Resize();
    // A fitting mode fits the zoom again to the new size; a fixed zoom only lays the pages out
    // again.
    if (FZoomMode != zmDefault) ApplyZoomMode();
    else Layout();
}

// ---- Search ------------------------------------------------------------------------------------

bool TReportPreviewView::FindText(const String& text, bool fromTop, bool caseSensitive) {
    // The search goes on after the current hit only when that hit is on the current page;
    // otherwise it starts at the top of the current page.
    const bool afterHit = !fromTop && FoundPage() >= 0 && FoundPage() == PageNo() - 1;
    const int page = fromTop ? 0 : std::max(0, PageNo() - 1);
    const int ordinal = afterHit ? FHitOrdinal + 1 : 0;
    return static_cast<bool>(FindFrom(text, caseSensitive, page, ordinal));
}

bool TReportPreviewView::FindNext() {
    if (!FSearch) return false;
    // With a hit still in place, the next search goes on from it; otherwise it starts at the
    // current page.
    if (FoundObject()) return Find(FHitPage, FHitOrdinal + 1);
    return Find(std::max(0, PageNo() - 1), 0);
}

TReportHit TReportPreviewView::FindFrom(const String& text, bool caseSensitive, int page, int ordinal) {
    // Each FindFrom starts a new search with the text and case given; FindNext goes on with it.
    FSearch = std::make_unique<TReportSearch>(text, caseSensitive);
    if (!Find(page, ordinal)) return {};
    return TReportHit{FHitPage, FHitOrdinal, FoundObject()};
}

void TReportPreviewView::RemoveHitMark() {
    FHitPage = -1;
    FHitOrdinal = -1;
    Invalidate();
}

bool TReportPreviewView::Find(int page, int ordinal) {
    const TReportDocument* pages = Pages();
    const TReportHit hit = pages ? FSearch->FindFrom(*pages, page, ordinal) : TReportHit{};
    // marked tells whether a mark from an earlier hit is on screen and must be erased when nothing
    // is found.
    const bool marked = FHitPage >= 0;
    FHitPage = hit ? hit.Page : -1;
    FHitOrdinal = hit ? hit.Ordinal : -1;
    if (hit) RevealHit();
    else if (marked) Invalidate();
    return static_cast<bool>(hit);
}

TReportObject* TReportPreviewView::FoundObject() const {
    const TReportDocument* pages = Pages();
    // No search, no document or no hit gives nullptr.
    if (!FSearch || !pages || FHitPage < 0) return nullptr;
    return FSearch->HitAt(*pages, FHitPage, FHitOrdinal);
}

// Scrolls the hit into view (a third down the view when it was outside) and makes its page the
// current one.
void TReportPreviewView::RevealHit() {
    Layout();
    // A hit on a page past the laid-out slots is not scrolled to.
    if (FHitPage >= static_cast<int>(FSlots.size())) return;
    const Slot& s = FSlots[static_cast<std::size_t>(FHitPage)];
    const TRect r = TReportRenderer::ObjectRect(*PageAtIndex(FHitPage), *FoundObject(), s.Left, s.Top, FZoom);
    const TRect view = ViewRect();
    // Example: with a view 600 high, a hit outside it comes to 200 below the view's top; a hit
    // taller than the view comes to its top, less one gap.
    if (r.top < FScrollY || r.bottom > FScrollY + view.Height())
        FScrollY = r.Height() >= view.Height() ? r.top - kGap : r.top - view.Height() / 3;
    if (r.left < FScrollX || r.right > FScrollX + view.Width())
        FScrollX = r.Width() >= view.Width() ? r.left - kGap : r.left - view.Width() / 3;
    ClampScroll();
    SetCurrent(FHitPage + 1);
    Invalidate();
}

void TReportPreviewView::DrawHitMark() {
    const TReportObject* object = FoundObject();
    if (!object || FHitPage >= static_cast<int>(FSlots.size())) return;
    const Slot& s = FSlots[static_cast<std::size_t>(FHitPage)];
    TRect r = TReportRenderer::ObjectRect(*PageAtIndex(FHitPage), *object, s.Left - FScrollX, s.Top - FScrollY, FZoom);
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(kHitColor);
    // Each pass grows the rect by a pixel and frames it, so the mark is kHitWidth pixels thick,
    // just outside the object.
    for (int i = 1; i <= kHitWidth; ++i) {
        InflateRect(&r, 1, 1);
        canvas->FrameRect(r);
    }
}

TRect TReportPreviewView::PageRect(int pageIndex) {
    Layout();
    // An index with no slot gives an empty rect.
    if (pageIndex < 0 || pageIndex >= static_cast<int>(FSlots.size())) return TRect(0, 0, 0, 0);
    const Slot& s = FSlots[static_cast<std::size_t>(pageIndex)];
    return Bounds(s.Left - FScrollX, s.Top - FScrollY, s.Width, s.Height);
}

int TReportPreviewView::PageAt(int x, int y) {
    // Points on the scroll bars lie outside the view and hit no page.
    if (!ViewRect().Contains(Point(x, y))) return -1;
    Layout();
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        const Slot& s = FSlots[i];
        if (Bounds(s.Left - FScrollX, s.Top - FScrollY, s.Width, s.Height).Contains(Point(x, y)))
            return static_cast<int>(i);
    }
    return -1;
}

TReportObject* TReportPreviewView::ObjectAt(int x, int y, int* pageIndex) {
    const int index = PageAt(x, y);
    if (pageIndex) *pageIndex = index;
    if (index < 0) return nullptr;
    const TRect page = PageRect(index);
    // View pixels are divided by the zoom into page pixels at zoom 1, as the renderer's ObjectAt
    // takes them.
    return TReportRenderer::ObjectAt(*PageAtIndex(index), (x - page.left) / FZoom, (y - page.top) / FZoom);
}

// ---- Scroll bars -------------------------------------------------------------------------------

TRect TReportPreviewView::BarRect(bool vertical) const {
    const TRect view = ViewRect();
    return vertical ? Rect(view.right, 0, ClientWidth(), view.bottom) : Rect(0, view.bottom, view.right, ClientHeight());
}

TRect TReportPreviewView::ThumbRect(bool vertical) const {
    const TRect bar = BarRect(vertical);
    const int length = (vertical ? bar.Height() : bar.Width()) - 2 * kScrollBarSize;
    const int content = vertical ? FContentHeight : FContentWidth;
    const int view = vertical ? ViewRect().Height() : ViewRect().Width();
    const int max = vertical ? VertMax() : HorzMax();
    if (length <= 0 || max <= 0 || content <= 0) return TRect(0, 0, 0, 0);
    // Example: a track of 200, a view of 400 and content of 1600 give a thumb 50 long, never under
    // 8. At half the maximum scroll it sits 75 into the track, after the first arrow button.
    const int size = std::clamp(static_cast<int>(static_cast<long long>(length) * view / content), 8, length);
    const int position = vertical ? FScrollY : FScrollX;
    // The product is taken in 64 bits, so large content does not overflow it.
    const int offset = kScrollBarSize + static_cast<int>(static_cast<long long>(length - size) * position / max);
    return vertical ? Rect(bar.left, bar.top + offset, bar.right, bar.top + offset + size)
                    : Rect(bar.left + offset, bar.top, bar.left + offset + size, bar.bottom);
}

void TReportPreviewView::DrawScrollBar(bool vertical) {
    TCanvas* canvas = Canvas();
    const TRect bar = BarRect(vertical);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clScrollBar);
    canvas->FillRect(bar);
    const TRect first = vertical ? Rect(bar.left, bar.top, bar.right, bar.top + kScrollBarSize)
                                 : Rect(bar.left, bar.top, bar.left + kScrollBarSize, bar.bottom);
    const TRect second = vertical ? Rect(bar.left, bar.bottom - kScrollBarSize, bar.right, bar.bottom)
                                  : Rect(bar.right - kScrollBarSize, bar.top, bar.right, bar.bottom);
    const TRect thumb = ThumbRect(vertical);
    for (TRect part : {first, second, thumb}) {
        if (part.IsEmpty()) continue;
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(part);
        DrawEdge(canvas->Handle(), &part, EDGE_RAISED, BF_RECT);
    }
    // Arrows: small triangles pointing away from the middle.
    const bool enabled = vertical ? VertMax() > 0 : HorzMax() > 0;
    const TColor arrow = enabled ? clBtnText : clGrayText;
    canvas->Brush()->SetColor(arrow);
    canvas->Pen()->SetColor(arrow);
    for (int k = 0; k < 2; ++k) {
        const TRect& b = k == 0 ? first : second;
        const int cx = (b.left + b.right) / 2;
        const int cy = (b.top + b.bottom) / 2;
        // d is -1 for the first button and 1 for the second, so each arrow points away from the
        // bar's middle.
        const int d = k == 0 ? -1 : 1;
        if (vertical)
            canvas->Polygon({Point(cx - 3, cy - d * 2), Point(cx + 3, cy - d * 2), Point(cx, cy + d * 1)});
        else
            canvas->Polygon({Point(cx - d * 2, cy - 3), Point(cx - d * 2, cy + 3), Point(cx + d * 1, cy)});
    }
}

void TReportPreviewView::TellWarnings(const TReportDocument& document) {
    // A paint tells a document's warnings once; they are told again only for another document or
    // changed warnings.
    if (document.Warnings.empty() || (&document == FWarnedDocument && document.Warnings == FToldWarnings)) return;
    FWarnedDocument = &document;
    FToldWarnings = document.Warnings;
    String text;
    for (const String& warning : document.Warnings) text += (text.empty() ? "" : "\n") + warning;
    // Not from within the paint: the message box runs a loop of its own.
    std::weak_ptr<bool> alive = FAlive;
    vclPostAction([alive, text] {
        // The action checks first that the view is still alive, so one posted before the view was
        // destroyed does nothing.
        if (alive.lock() && Application) Application->MessageBox(text, "Отчёт", MB_OK | MB_ICONEXCLAMATION);
    });
}

void TReportPreviewView::Paint() {
    if (const TReportDocument* document = Pages()) TellWarnings(*document);
    Layout();
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    const TRect view = ViewRect();
    canvas->FillRect(view);
    HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    // Pages are clipped to the view, so they never paint over the scroll bars.
    IntersectClipRect(dc, view.left, view.top, view.right, view.bottom);
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        const Slot& s = FSlots[i];
        const TRect r = Bounds(s.Left - FScrollX, s.Top - FScrollY, s.Width + TReportRenderer::kShadow,
                               s.Height + TReportRenderer::kShadow);
        // Pages outside the view are not drawn.
        if (r.bottom <= view.top || r.top >= view.bottom || r.right <= view.left || r.left >= view.right) continue;
        TReportRenderer::DrawPage(canvas, *PageAtIndex(static_cast<int>(i)), r.left, r.top, FZoom, true, DesignView());
    }
    // The mark is drawn after the pages, so no page covers it.
    DrawHitMark();
    RestoreDC(dc, saved);
    if (!HasOwnScrollBars()) return;
    DrawScrollBar(true);
    DrawScrollBar(false);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    // The corner where the two bars meet is filled in the button colour.
    canvas->FillRect(Rect(view.right, view.bottom, ClientWidth(), ClientHeight()));
}

void TReportPreviewView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    // The last press is kept for DblClick, which finds the page under it.
    FLastMouse = Point(x, y);
    FLastShift = shift;
    // A press already ended (a window opened by a double click took the mouse) drags nothing.
    if (button != mbLeft || !(ControlState() & csLButtonDown)) return;
    if (CanFocus() && !Focused()) SetFocus();
    if (!HasOwnScrollBars()) return;
    for (bool vertical : {true, false}) {
        const TRect bar = BarRect(vertical);
        if (!bar.Contains(Point(x, y))) continue;
        const TRect thumb = ThumbRect(vertical);
        const int along = vertical ? y - bar.top : x - bar.left;
        const int length = vertical ? bar.Height() : bar.Width();
        const int page = vertical ? ViewRect().Height() : ViewRect().Width();
        int step = 0;
        if (thumb.Contains(Point(x, y))) {
            // FDragBar is 1 for the vertical bar, 0 for the horizontal one, and -1 when no thumb
            // is dragged.
            FDragBar = vertical ? 1 : 0;
            FDragStart = vertical ? y : x;
            FDragPosition = vertical ? FScrollY : FScrollX;
            return;
        } else if (along < kScrollBarSize) {
            step = -kLineStep;
        } else if (along >= length - kScrollBarSize) {
            step = kLineStep;
        } else if (!thumb.IsEmpty()) {
            // A press in the track moves a whole view length toward the press; a bar with no thumb
            // does not move.
            step = (vertical ? y < thumb.top : x < thumb.left) ? -page : page;
        }
        if (vertical) SetVertPosition(FScrollY + step);
        else SetHorzPosition(FScrollX + step);
        return;
    }
}

void TReportPreviewView::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    FLastMouse = Point(x, y);
    if (FDragBar < 0) return;
    const bool vertical = FDragBar == 1;
    const TRect bar = BarRect(vertical);
    const TRect thumb = ThumbRect(vertical);
    // Example: a track of 150 free for the thumb and a maximum scroll of 1200 make a drag of 15
    // pixels scroll 120.
    const int track = (vertical ? bar.Height() - thumb.Height() : bar.Width() - thumb.Width()) - 2 * kScrollBarSize;
    if (track <= 0) return;
    const int moved = (vertical ? y : x) - FDragStart;
    const int max = vertical ? VertMax() : HorzMax();
    const int position = FDragPosition + static_cast<int>(static_cast<long long>(moved) * max / track);
    if (vertical) SetVertPosition(position);
    else SetHorzPosition(position);
}

void TReportPreviewView::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The drag ends whatever button is released.
    FDragBar = -1;
    TCustomControl::MouseUp(button, shift, x, y);
}

void TReportPreviewView::DblClick() {
    // The page double-clicked becomes the current one before the handlers run.
    const int index = PageAt(FLastMouse.x, FLastMouse.y);
    if (index >= 0) SetCurrent(index + 1);
    TCustomControl::DblClick();
}

void TReportPreviewView::Dispatch(TMessage& message) {
    switch (message.Msg) {
    // Asking for the arrow keys keeps a dialog holding the view from using them to move between
    // controls.
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS; return;
    // As the system's scroll bars, the view's own take no double clicks: the second press of one
    // scrolls again and nothing of the page's double click follows.
    case WM_LBUTTONDBLCLK:
        if (HasOwnScrollBars() && !ViewRect().Contains(vclPointOf(message.LParam))) message.Msg = WM_LBUTTONDOWN;
        break;
    default: break;
    }
    TCustomControl::Dispatch(message);
}

void TReportPreviewView::KeyDown(WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    const int page = ViewRect().Height();
    switch (key) {
    case VK_UP: SetVertPosition(FScrollY - kLineStep); break;
    case VK_DOWN: SetVertPosition(FScrollY + kLineStep); break;
    case VK_LEFT: SetHorzPosition(FScrollX - kLineStep); break;
    case VK_RIGHT: SetHorzPosition(FScrollX + kLineStep); break;
    case VK_PRIOR: SetVertPosition(FScrollY - page); break;
    case VK_NEXT: SetVertPosition(FScrollY + page); break;
    case VK_HOME: SetVertPosition(0); break;
    case VK_END: SetVertPosition(VertMax()); break;
    default: return;
    }
    // Handled keys are cleared, so nothing else acts on them.
    key = 0;
}
