// RTF: each page a section of its paper size holding one table laid out like the page, and the
// drawn objects floating behind or in front of it as the page draws them.
#include "report/ReportExport_p.h"

#include "report/ReportFiles.h"
#include "report/ReportRenderer.h"
#include "vcl/Graphics_p.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace report_export;

namespace {

constexpr int kTwipsPerPixel = 15;  // at 96 dpi
// A paragraph one point high: empty cells, and the paragraph that must follow the last table
// (any taller, and a table that fills its page pushes it onto a blank page of its own).
const char kTinyParagraph[] = "\\pard\\plain\\fs2\\sl-20\\slmult0";

int Twips(double pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }
int TwipsOfMM(double mm) { return static_cast<int>(std::lround(mm * 1440 / 25.4)); }

const char kHex[] = "0123456789abcdef";

// Text as RTF: ASCII as it is, everything else as \uN with the code page 1251 character (or "?")
// for readers that know no Unicode; line breaks as \line.
String RtfText(const String& text) {
    String out;
    for (char16_t c : Utf16(text)) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\line ";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0x80) {
            out += "\\u" + std::to_string(static_cast<std::int16_t>(c));
            String utf8, ansi;
            AppendUtf8(utf8, c);
            if (c < 0xD800 || c > 0xDFFF) {
                if (Utf8ToCodePage(utf8, cp1251, ansi) == String::npos && ansi.size() == 1) {
                    const auto b = static_cast<unsigned char>(ansi[0]);
                    out += "\\'";
                    out += kHex[b >> 4];
                    out += kHex[b & 0xF];
                    continue;
                }
            }
            out += '?';
        }
    }
    return out;
}

// The fonts and colours of the document, numbered as they come.
class Tables {
public:
    int Font(const String& name) {
        auto it = std::find(FFonts.begin(), FFonts.end(), name);
        if (it == FFonts.end()) it = FFonts.insert(FFonts.end(), name);
        return static_cast<int>(it - FFonts.begin());
    }
    int Color(TColor color) {
        const std::uint32_t rgb = Rgb(color);
        auto it = std::find(FColors.begin(), FColors.end(), rgb);
        if (it == FColors.end()) it = FColors.insert(FColors.end(), rgb);
        return static_cast<int>(it - FColors.begin()) + 1;
    }
    String Rtf() const {
        String s = "{\\fonttbl";
        for (std::size_t i = 0; i < FFonts.size(); ++i)
            s += "{\\f" + std::to_string(i) + "\\fnil\\fcharset204 " + RtfText(FFonts[i]) + ";}";
        s += "}\n{\\colortbl;";
        for (std::uint32_t rgb : FColors)
            s += "\\red" + std::to_string(rgb >> 16) + "\\green" + std::to_string((rgb >> 8) & 0xFF) + "\\blue" +
                 std::to_string(rgb & 0xFF) + ";";
        return s + "}\n";
    }

private:
    std::vector<String> FFonts{"Arial"};
    std::vector<std::uint32_t> FColors;
};

// A picture block: PNG data of width x height pixels, shown at its place's size on the page.
String PngPicture(const QByteArray& png, int width, int height, const TRect& place) {
    String s = "{\\pict\\pngblip\\picw" + std::to_string(width) + "\\pich" + std::to_string(height) + "\\picwgoal" +
               std::to_string(place.Width() * kTwipsPerPixel) + "\\pichgoal" +
               std::to_string(place.Height() * kTwipsPerPixel) + "\n";
    for (qsizetype i = 0; i < png.size(); ++i) {
        const auto b = static_cast<unsigned char>(png[i]);
        s += kHex[b >> 4];
        s += kHex[b & 0xF];
        if (i % 64 == 63) s += '\n';
    }
    return s + "}";
}

// Objects the renderer draws that hold no text: they float over the table where they stand on
// the page, whatever cells lie under them.
bool Drawn(const TReportObject& object) {
    switch (object.Kind()) {
    case rkLine: case rkShape: case rkPicture: case rkGradient: case rkBarCode: case rkChart: case rkCrossTab:
    case rkOLE: case rkOther: return true;
    default: return false;
    }
}


// A text of the page: its place in the drawing order and on the paper.
struct PlacedText {
    std::size_t At;
    TRect Rect;
};

std::vector<PlacedText> PlacedTexts(const TReportPage& page, const std::vector<const TReportObject*>& order) {
    std::vector<PlacedText> texts;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (LaidOutInGrid(*order[i])) texts.push_back({i, TReportRenderer::ObjectRect(page, *order[i], 0, 0, 1)});
    return texts;
}

// A word processor has two layers for floating objects, behind the text and in front of it. The
// object at `at` of the drawing order goes behind when the page draws it before every text it
// overlaps, so that those texts stay readable over it as on the page; an object drawn over a text,
// or one that overlaps none, stands in front.
bool BehindText(const TRect& picture, std::size_t at, const std::vector<PlacedText>& texts) {
    bool overlaps = false;
    for (const PlacedText& text : texts) {
        TRect common;
        if (!IntersectRect(&common, &picture, &text.Rect)) continue;
        if (text.At < at) return false;
        overlaps = true;
    }
    return overlaps;
}

// The object as the renderer draws it on a transparent ground, as a picture floating at its place
// on the page, behind or in front of the text, drawn at the zoom; z is its place in the drawing
// order.
String FloatingPicture(const TReportPage& page, const TReportObject& object, const TRect& r, bool behind, std::size_t z,
                       double zoom) {
    const int left = static_cast<int>(std::floor(r.left * zoom)), top = static_cast<int>(std::floor(r.top * zoom));
    TBitmap bitmap;
    bitmap.SetSize(std::max(1, static_cast<int>(std::ceil(r.right * zoom)) - left),
                   std::max(1, static_cast<int>(std::ceil(r.bottom * zoom)) - top));
    TReportRenderer::DrawObject(bitmap.Canvas(), page, object, -left, -top, zoom);
    QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    bool inked = false;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF) line[x] = 0;
            else inked = true;
        }
    }
    if (!inked) return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const String layer = behind ? "1" : "0";
    return "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(Twips(r.left)) + "\\shptop" + std::to_string(Twips(r.top)) +
           "\\shpright" + std::to_string(Twips(r.right)) + "\\shpbottom" + std::to_string(Twips(r.bottom)) +
           "\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt" + layer + "\\shpz" +
           std::to_string(z) + "\n"
           "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn posrelv}{\\sv 1}}"
           "{\\sp{\\sn fLayoutInCell}{\\sv 0}}{\\sp{\\sn fBehindDocument}{\\sv " + layer + "}}"
           "{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn fFilled}{\\sv 0}}\n"
           "{\\sp{\\sn pib}{\\sv " + PngPicture(png, image.width(), image.height(), r) + "}}}}\n";
}

// The page's drawn objects, anchored to a paragraph one point high before its table.
String FloatingPictures(const TReportPage& page) {
    const std::vector<const TReportObject*> order = TReportRenderer::DrawingOrder(page);
    const std::vector<PlacedText> texts = PlacedTexts(page, order);
    std::vector<std::pair<std::size_t, TRect>> drawn;
    double pixels = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!Drawn(*order[i])) continue;
        drawn.emplace_back(i, TReportRenderer::ObjectExtent(page, *order[i], 0, 0, 1));
        pixels += static_cast<double>(drawn.back().second.Width()) * drawn.back().second.Height();
    }
    // The page's pictures together keep within what a page's picture may hold: huge paper's are
    // drawn at the lower resolution that fits.
    const double zoom = TReportRenderer::PictureZoom(pixels, 1);
    String shapes;
    for (const auto& [i, r] : drawn) shapes += FloatingPicture(page, *order[i], r, BehindText(r, i, texts), i, zoom);
    return shapes.empty() ? String() : String(kTinyParagraph) + " " + shapes + "\\par\n";
}

String Borders(const CellLook& look, Tables& tables) {
    if (look.Frame.Sides.empty() || look.Frame.Color == clNone) return {};
    const String kind = look.Frame.Style == fsDash ? "\\brdrdash" : look.Frame.Style == fsDot ? "\\brdrdot"
                      : look.Frame.Style == fsDouble ? "\\brdrdb" : "\\brdrs";
    const String line = kind + "\\brdrw" + std::to_string(std::clamp(Twips(look.Frame.Width), 2, 75)) + "\\brdrcf" +
                        std::to_string(tables.Color(look.Frame.Color));
    String s;
    if (look.Frame.Sides.contains(ftTop)) s += "\\clbrdrt" + line;
    if (look.Frame.Sides.contains(ftLeft)) s += "\\clbrdrl" + line;
    if (look.Frame.Sides.contains(ftBottom)) s += "\\clbrdrb" + line;
    if (look.Frame.Sides.contains(ftRight)) s += "\\clbrdrr" + line;
    return s;
}

String CellText(const TReportCell& cell, const CellLook& look, Tables& tables) {
    String s = "\\pard\\plain\\intbl";
    s += look.HAlign == haRight ? "\\qr" : look.HAlign == haCenter ? "\\qc" : look.HAlign == haBlock ? "\\qj" : "\\ql";
    const TReportFont& f = look.Font;
    s += "\\f" + std::to_string(tables.Font(f.Name)) + "\\fs" + std::to_string(std::lround(FontPoints(f) * 2)) +
         "\\cf" + std::to_string(tables.Color(f.Color));
    if (f.Style.contains(fsBold)) s += "\\b";
    if (f.Style.contains(fsItalic)) s += "\\i";
    if (f.Style.contains(fsUnderline)) s += "\\ul";
    if (f.Style.contains(fsStrikeOut)) s += "\\strike";
    return s + " " + RtfText(cell.Text) + "\\cell\n";
}

// One page's table: every grid row a table row at least as high as on the page (a reader makes
// it higher where its text needs more), each cell spanning its object's columns, merged down over
// its object's rows; the columns no object holds form blank cells.
String PageTable(const TReportPage& page, Tables& tables) {
    TReportGridOptions layout;
    layout.FromOrigin = true;
    const TReportGrid grid = LayOutReportGrid({&page}, layout);
    const int cols = grid.ColCount();
    std::vector<double> edges{grid.Left};
    for (double w : grid.ColumnWidths) edges.push_back(edges.back() + w);
    std::vector<int> holder(static_cast<std::size_t>(grid.RowCount()) * cols, -1);
    for (std::size_t i = 0; i < grid.Cells.size(); ++i) {
        const TReportCell& c = grid.Cells[i];
        for (int r = c.Row; r < c.Row + c.RowSpan; ++r)
            for (int k = c.Col; k < c.Col + c.ColSpan; ++k) holder[static_cast<std::size_t>(r) * cols + k] = static_cast<int>(i);
    }
    String s;
    for (int r = 0; r < grid.RowCount(); ++r) {
        String definition = "\\trowd\\trgaph0\\trleft" + std::to_string(Twips(grid.Left)) + "\\trrh" +
                            std::to_string(std::max(1, Twips(grid.RowHeights[static_cast<std::size_t>(r)]))) +
                            "\\trpaddl30\\trpaddr30\\trpaddfl3\\trpaddfr3\n";
        String contents;
        for (int k = 0; k < cols;) {
            const int h = holder[static_cast<std::size_t>(r) * cols + k];
            if (h < 0) {
                int end = k;
                while (end < cols && holder[static_cast<std::size_t>(r) * cols + end] < 0) ++end;
                definition += "\\cellx" + std::to_string(Twips(edges[static_cast<std::size_t>(end)])) + "\n";
                contents += String(kTinyParagraph) + "\\intbl\\cell\n";
                k = end;
                continue;
            }
            const TReportCell& cell = grid.Cells[static_cast<std::size_t>(h)];
            const CellLook look = LookOf(cell.Object);
            if (cell.RowSpan > 1) definition += cell.Row == r ? "\\clvmgf" : "\\clvmrg";
            definition += look.VAlign == vaBottom ? "\\clvertalb" : look.VAlign == vaCenter ? "\\clvertalc" : "\\clvertalt";
            definition += Borders(look, tables);
            if (look.Fill != clNone) definition += "\\clcbpat" + std::to_string(tables.Color(look.Fill));
            definition += "\\cellx" + std::to_string(Twips(edges[static_cast<std::size_t>(cell.Col + cell.ColSpan)])) + "\n";
            if (cell.Row != r) contents += String(kTinyParagraph) + "\\intbl\\cell\n";
            else contents += CellText(cell, look, tables);
            k = cell.Col + cell.ColSpan;
        }
        s += definition + contents + "\\row\n";
    }
    return s;
}

String Section(const TReportPage& page) {
    String s = "\\sectd\\pgwsxn" + std::to_string(TwipsOfMM(page.PaperWidth)) + "\\pghsxn" +
               std::to_string(TwipsOfMM(page.PaperHeight)) + "\\marglsxn" + std::to_string(TwipsOfMM(page.LeftMargin)) +
               "\\margrsxn" + std::to_string(TwipsOfMM(page.RightMargin)) + "\\margtsxn" +
               std::to_string(TwipsOfMM(page.TopMargin)) + "\\margbsxn" + std::to_string(TwipsOfMM(page.BottomMargin));
    if (page.Orientation == poLandscape) s += "\\lndscpsxn";
    return s + "\n";
}

}  // namespace

void ExportRtf(const TReportDocument& pages, const String& fileName, const TRtfExportOptions& options) {
    Tables tables;
    String body;
    for (int i = 0; i < pages.PageCount(); ++i) {
        Reached(options.Progress, i + 1);
        const TReportPage& page = pages.Pages[static_cast<std::size_t>(i)];
        if (i > 0) body += "\\sect\n";
        body += Section(page) + FloatingPictures(page) + PageTable(page, tables);
    }
    // The tables the body refers to come first; the body is written as it is, not copied after them.
    String head = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\uc1\n" + tables.Rtf();
    head += "{\\info{\\author " + RtfText(options.Creator) + "}}\n";
    if (pages.PageCount() > 0) {
        const TReportPage& first = pages.Pages.front();
        head += "\\paperw" + std::to_string(TwipsOfMM(first.PaperWidth)) + "\\paperh" +
                std::to_string(TwipsOfMM(first.PaperHeight)) + "\n";
    }
    const String tail = String(kTinyParagraph) + "\\par\n}\n";
    WriteExport(fileName, {head, body, tail});
}
