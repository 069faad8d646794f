// Exports read back by the programs people open them with: xlrd for .xls, LibreOffice for Excel
// XML and RTF, poppler for PDF, giflib and libjpeg for the pictures. Each file is made from the
// sample invoice, from a real prepared report and from the pages of a real 2.x template.
#include "report/FrfFormat.h"
#include "report/ReportExport.h"
#include "report/ReportFiles.h"
#include "report/ReportGrid.h"
#include "report/ReportRenderer.h"
#include "report/ReportSamples.h"
#include "report2/FR_Export.h"
#include "report4/frxClass.h"
#include "report4/frxExport.h"
#include "richview/RichView.h"
#include "support/Harness.h"
#include "ShapesWithoutAPen.h"
#include "vcl/SysUtils.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

const String kRealReport = IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS) + "fp3/en_vkb_report_simplified.fp3";

// Runs a command, puts what it printed into out and answers its status as pclose gives it.
int Run(const String& command, String& out) {
    out.clear();
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return ::pclose(pipe);
}

// Runs a command and answers what it printed; a failed command fails the test.
String Output(const String& command) {
    String out;
    EXPECT_EQ(Run(command, out), 0) << command;
    return out;
}

String Quoted(const String& s) { return "'" + s + "'"; }

TReportDocument RealPages() {
    TfrxReport report(nullptr);
    report.PreviewPages()->LoadFromFile(kRealReport, true);
    return report.PreviewPages()->Document();
}

// A 2.x prepared report of a real template's pages, its fields filled in, as the 2.x viewer
// exports it.
TReportDocument Real2xPages() {
    const String real = IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS) + "frf/ua_rep_oper_db1.frf";
    const TReportDocument pages = ReportSamples::Filled(LoadFrf(ReadReportFile(real), fkTemplate, real));
    return LoadFrf(SaveFrf(pages, fkPrepared, "x"), fkPrepared, "x");
}

struct Sample {
    const char* Name;
    TReportDocument (*Make)();
};
const Sample kSamples[] = {{"Invoice", [] { return ReportSamples::Invoice(); }},
                           {"RealReport", RealPages},
                           {"Real2xReport", Real2xPages}};

// Every text the pages show, each line on its own (readers and layouts may join lines).
std::vector<String> ShownLines(const TReportDocument& pages) {
    std::vector<String> lines;
    for (const TReportPage& page : pages.Pages)
        ForEachObject(page.Objects(), [&](TReportObject& object) {
            std::istringstream text(TReportRenderer::ShownText(object));
            for (String line; std::getline(text, line);)
                if (!Trim(line).empty()) lines.push_back(Trim(line));
        });
    return lines;
}

// What xlrd reads: one line per cell, "sheet<TAB>row<TAB>col<TAB>kind<TAB>value<TAB>format", the
// value's line breaks as "\n".
const char kXlrdDump[] = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
                continue
            fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
            kind = 'N' if cell.ctype == xlrd.XL_CELL_NUMBER else 'T'
            value = repr(cell.value) if kind == 'N' else cell.value.replace('\\', '\\\\').replace('\n', '\\n')
            print('\t'.join([sheet.name, str(r), str(c), kind, value, fmt]))
)";

struct XlsCell {
    String Sheet, Kind, Value, Format;
    int Row, Col;
};

std::vector<XlsCell> ReadXls(const ScratchDir& scratch, const String& file) {
    const String script = scratch.Write("dump.py", kXlrdDump);
    std::istringstream lines(Output("/usr/bin/python3 " + Quoted(script) + " " + Quoted(file)));
    std::vector<XlsCell> cells;
    for (String line; std::getline(lines, line);) {
        std::vector<String> f;
        std::istringstream fields(line);
        for (String field; std::getline(fields, field, '\t');) f.push_back(field);
        f.resize(6);
        String value;
        for (std::size_t i = 0; i < f[4].size(); ++i) {
            if (f[4][i] == '\\' && i + 1 < f[4].size()) value += f[4][++i] == 'n' ? '\n' : f[4][i];
            else value += f[4][i];
        }
        cells.push_back(XlsCell{f[0], f[3], value, f[5], std::atoi(f[1].c_str()), std::atoi(f[2].c_str())});
    }
    return cells;
}

bool HasLine(const std::vector<XlsCell>& cells, const String& line) {
    return std::any_of(cells.begin(), cells.end(), [&](const XlsCell& c) {
        if (c.Kind == "N") {
            TShownNumber n;
            return ParseShownNumber(line, n) && std::abs(std::stod(c.Value) - n.Value) < 1e-9;
        }
        return c.Value.find(line) != String::npos;
    });
}

// LibreOffice converts the file into text: csv for spreadsheets, txt for documents.
String LibreOfficeText(const ScratchDir& scratch, const String& file, const String& to, const String& extension) {
    const String profile = "file://" + scratch.File("lo-profile");
    const String command = "soffice -env:UserInstallation=" + profile + " --headless --norestore --convert-to " + Quoted(to) +
                           " --outdir " + Quoted(scratch.File("converted")) + " " + Quoted(file);
    // A first start that makes a new profile while other instances make theirs at times aborts
    // before converting anything: it is started once more, and only that second start must succeed.
    String out;
    if (Run(command, out) != 0) Output(command);
    const String name = ChangeFileExt(ExtractFileName(file), "." + extension);
    std::ifstream in(scratch.File("converted/" + name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text without its spaces: readers space words in their own ways (pdftotext by the glyphs'
// places, LibreOffice with Unicode spaces of other widths).
String Squeezed(const String& text) {
    String out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) continue;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            ++i;
            continue;
        }
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            static_cast<unsigned char>(text[i + 2]) <= 0xAF) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

void ExpectEveryLine(const std::vector<String>& lines, const std::function<bool(const String&)>& found) {
    int missing = 0;
    for (const String& line : lines)
        if (!found(line) && ++missing <= 5) ADD_FAILURE() << "missing: " << line;
    EXPECT_EQ(missing, 0);
}

int PdfPages(const String& file);

class ExportReadersFiles : public AppTest, public ::testing::WithParamInterface<Sample> {};

TEST_P(ExportReadersFiles, XlsOpensInXlrdWithEveryTextAndTheNumbersAsShown) {
    const TReportDocument pages = GetParam().Make();
    const String file = Scratch.File("report.xls");
    ExportXls(pages, file);
    const std::vector<XlsCell> cells = ReadXls(Scratch, file);
    ASSERT_FALSE(cells.empty());
    ExpectEveryLine(ShownLines(pages), [&](const String& line) { return HasLine(cells, line); });
    for (const XlsCell& cell : cells) {
        if (cell.Kind != "N") continue;
        EXPECT_TRUE(cell.Format == "0" || cell.Format == "#,##0" || cell.Format.find("0.0") != String::npos) << cell.Format;
    }
}

TEST_P(ExportReadersFiles, SpreadsheetMLOpensInLibreOfficeCalcWithEveryText) {
    const TReportDocument pages = GetParam().Make();
    const String file = Scratch.File("report.xml");
    ExportSpreadsheetML(pages, file);
    const String csv = LibreOfficeText(Scratch, file, "csv:Text - txt - csv (StarCalc):44,34,76", "csv");
    ASSERT_FALSE(csv.empty());
    const String flat = Squeezed(csv);
    String digits = flat;
    digits.erase(std::remove_if(digits.begin(), digits.end(), [](char c) { return c == ',' || c == '.'; }), digits.end());
    ExpectEveryLine(ShownLines(pages), [&](const String& line) {
        TShownNumber n;
        // Calc groups and separates the digits of numbers by its own locale: compare the digits.
        if (!ParseShownNumber(line, n)) return flat.find(Squeezed(line)) != String::npos;
        String shown = Squeezed(line);
        shown.erase(std::remove_if(shown.begin(), shown.end(), [](char c) { return c == ',' || c == '.'; }), shown.end());
        return digits.find(shown) != String::npos;
    });
}

// What xlrd reads of the cells' looks: how many cells of text or number have frames, fills, word
// wrap or an alignment of their own, how many merged areas there are, and the fonts the cells use
// as "name/height/bold/italic/colour".
const char kXlrdLooks[] = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
borders = fills = wraps = aligned = merged = 0
fonts = set()
for sheet in book.sheets():
    merged += len(sheet.merged_cells)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            xf = book.xf_list[cell.xf_index]
            b = xf.border
            borders += 1 if (b.left_line_style or b.right_line_style or b.top_line_style or b.bottom_line_style) else 0
            fills += 1 if xf.background.fill_pattern else 0
            wraps += xf.alignment.text_wrapped
            aligned += 1 if xf.alignment.hor_align or xf.alignment.vert_align != 2 else 0
            f = book.font_list[xf.font_index]
            fonts.add('%s/%d/%d/%d/%d' % (f.name, f.height, f.bold, f.italic, f.colour_index))
print('borders', borders)
print('fills', fills)
print('wraps', wraps)
print('aligned', aligned)
print('merged', merged)
print('fonts', ' '.join(sorted(fonts)))
)";

std::map<String, String> XlsLooks(const ScratchDir& scratch, const String& file) {
    const String script = scratch.Write("looks.py", kXlrdLooks);
    std::istringstream lines(Output("/usr/bin/python3 " + Quoted(script) + " " + Quoted(file)));
    std::map<String, String> looks;
    for (String line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        looks[line.substr(0, space)] = space == String::npos ? String() : line.substr(space + 1);
    }
    return looks;
}

class ExportReadersLooks : public AppTest {};

// The 2.x holder's Excel filter switches every look of the cells off: the sheet then holds the
// bare texts in the default font, without frames, fills, wrap, alignment or merged cells.
TEST_F(ExportReadersLooks, TheOlderExcelFilterTakesOnlyTheLooksItsSettingsAllow) {
    const TReportDocument pages = ReportSamples::Invoice();
    TfrOLEExcelExport all(nullptr);
    ASSERT_TRUE(all.Export(pages, Scratch.File("all.xls"))) << all.ErrorText();
    const auto full = XlsLooks(Scratch, Scratch.File("all.xls"));
    for (const char* look : {"borders", "wraps", "aligned", "merged"}) EXPECT_NE(full.at(look), "0") << look;
    EXPECT_NE(full.at("fonts").find(' '), String::npos) << "one font only: " << full.at("fonts");

    TfrOLEExcelExport bare(nullptr);
    for (auto set : {&TfrOLEExcelExport::SetCellsAlign, &TfrOLEExcelExport::SetCellsBorders,
                     &TfrOLEExcelExport::SetCellsFillColor, &TfrOLEExcelExport::SetCellsFontColor,
                     &TfrOLEExcelExport::SetCellsFontName, &TfrOLEExcelExport::SetCellsFontSize,
                     &TfrOLEExcelExport::SetCellsFontStyle, &TfrOLEExcelExport::SetCellsMerged,
                     &TfrOLEExcelExport::SetCellsWrapWords})
        (bare.*set)(false);
    ASSERT_TRUE(bare.Export(pages, Scratch.File("bare.xls"))) << bare.ErrorText();
    const auto plain = XlsLooks(Scratch, Scratch.File("bare.xls"));
    for (const char* look : {"borders", "fills", "wraps", "aligned", "merged"}) EXPECT_EQ(plain.at(look), "0") << look;
    EXPECT_EQ(plain.at("fonts"), "Arial/200/0/0/32767");
    // The texts are all there still.
    const std::vector<XlsCell> cells = ReadXls(Scratch, Scratch.File("bare.xls"));
    ExpectEveryLine(ShownLines(pages), [&](const String& line) { return HasLine(cells, line); });
}

class ExportReadersLong : public AppTest {};

// Past 65536 rows the pages go on on another sheet, a page never split between two; a workbook of
// more than 109 FAT sectors (7 MB) lists the rest in DIFAT sectors.
TEST_F(ExportReadersLong, ALongRegisterFillsSeveralSheetsOfALargeWorkbook) {
    const TReportDocument pages = ReportSamples::LongReport(3000);
    const String file = Scratch.File("long.xls");
    ExportXls(pages, file);
    EXPECT_GT(Scratch.Read("long.xls").size(), 109u * 128 * 512);
    const std::vector<XlsCell> cells = ReadXls(Scratch, file);
    std::set<String> sheets;
    for (const XlsCell& c : cells) sheets.insert(c.Sheet);
    EXPECT_EQ(sheets, (std::set<String>{"Лист1", "Лист2"}));
    for (const char* footer : {"Страница 1 из 3000", "Страница 3000 из 3000"})
        EXPECT_TRUE(HasLine(cells, footer)) << footer;
    // The second sheet starts with a page's first row: its title.
    const auto first = std::find_if(cells.begin(), cells.end(), [](const XlsCell& c) { return c.Sheet == "Лист2"; });
    ASSERT_NE(first, cells.end());
    EXPECT_EQ(first->Row, 0);
    EXPECT_EQ(first->Value, "Реестр платежных документов за 2024 год");
}

int PdfPages(const String& file) {
    const String info = Output("pdfinfo " + Quoted(file));
    const std::size_t at = info.find("Pages:");
    return at == String::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The first page's size in points, as pdfinfo gives it.
std::pair<double, double> PdfPageSize(const String& file) {
    const String info = Output("pdfinfo " + Quoted(file));
    const std::size_t at = info.find("Page size:");
    if (at == String::npos) return {0, 0};
    double width = 0, height = 0;
    std::sscanf(info.c_str() + at + 10, "%lf x %lf", &width, &height);
    return {width, height};
}

TReportDocument Landscape(TReportDocument pages) {
    for (TReportPage& page : pages.Pages) std::swap(page.PaperWidth, page.PaperHeight);
    return pages;
}

// An .xls printed from LibreOffice gives the report's pages: a page a sheet on the report's paper
// and orientation, its width fitted to the paper.
TEST_F(ExportReadersLooks, AnXlsPrintsAsTheReportsPages) {
    const TReportDocument portrait = ReportSamples::Invoice();
    const TReportDocument landscape = Landscape(ReportSamples::Invoice());
    for (const TReportDocument* pages : {&portrait, &landscape}) {
        const TReportPage& page = pages->Pages[0];
        const String name = page.PaperWidth > page.PaperHeight ? "landscape" : "portrait";
        SCOPED_TRACE(name);
        ExportXls(*pages, Scratch.File(name + ".xls"));
        LibreOfficeText(Scratch, Scratch.File(name + ".xls"), "pdf", "pdf");
        const String pdf = Scratch.File("converted/" + name + ".pdf");
        const auto [width, height] = PdfPageSize(pdf);
        EXPECT_NEAR(width, page.PaperWidth * 72 / 25.4, 2);
        EXPECT_NEAR(height, page.PaperHeight * 72 / 25.4, 2);
        // The portrait pages are the report's; turned, each is taller than its paper.
        if (pages == &portrait) EXPECT_EQ(PdfPages(pdf), pages->PageCount());
        else EXPECT_GE(PdfPages(pdf), pages->PageCount());
    }
}

// LibreOffice's reader of Excel XML takes no page set-up: the file carries Excel's, the paper, the
// orientation, the margins in inches, the fit to the paper's width and a break before every page.
TEST_F(ExportReadersLooks, ExcelXmlCarriesThePageSetUpAndABreakAtEveryPage) {
    TReportDocument pages = Landscape(ReportSamples::Invoice());
    for (TReportPage& page : pages.Pages) {
        page.PaperWidth = 420;  // A3 turned
        page.PaperHeight = 297;
        page.LeftMargin = 25.4;
    }
    ExportSpreadsheetML(pages, Scratch.File("a3.xml"));
    const String xml = Scratch.Read("a3.xml");
    for (const char* part : {"<Layout x:Orientation=\"Landscape\"/>", "x:Left=\"1.000\"", "<FitToPage/>",
                             "<FitHeight>0</FitHeight>", "<PaperSizeIndex>8</PaperSizeIndex>"})
        EXPECT_NE(xml.find(part), String::npos) << part;
    std::vector<const TReportPage*> pointers;
    for (const TReportPage& page : pages.Pages) pointers.push_back(&page);
    const TReportGrid grid = LayOutReportGrid(pointers);
    String breaks = "<RowBreaks>\n";
    for (std::size_t i = 1; i < grid.PageRows.size(); ++i)
        breaks += "    <RowBreak>\n     <Row>" + std::to_string(grid.PageRows[i]) + "</Row>\n    </RowBreak>\n";
    ASSERT_EQ(grid.PageRows.size(), 3u);
    EXPECT_NE(xml.find(breaks + "   </RowBreaks>"), String::npos) << xml.substr(xml.find("</Table>"));
}

// The 2.x Excel filter keeps no page breaks: the rows run on over the sheets, still fitted to
// the paper's width (here A5, narrower than the pages' contents).
TEST_F(ExportReadersLooks, TheOlderExcelFilterPrintsWithoutPageBreaksFittedToThePaper) {
    TReportDocument pages = ReportSamples::Invoice();
    for (TReportPage& page : pages.Pages) {
        page.PaperWidth = 148;
        page.PaperHeight = 210;
    }
    TfrOLEExcelExport filter(nullptr);
    filter.SetPageBreaks(false);
    ASSERT_TRUE(filter.Export(pages, Scratch.File("a5.xls"))) << filter.ErrorText();
    LibreOfficeText(Scratch, Scratch.File("a5.xls"), "pdf", "pdf");
    const auto [width, height] = PdfPageSize(Scratch.File("converted/a5.pdf"));
    EXPECT_NEAR(width, 148 * 72 / 25.4, 2);
    EXPECT_NEAR(height, 210 * 72 / 25.4, 2);
    EXPECT_LE(PdfPages(Scratch.File("converted/a5.pdf")), pages.PageCount());
}

TEST_P(ExportReadersFiles, RtfOpensInLibreOfficeWriterWithEveryTextOnAsManyPages) {
    const TReportDocument pages = GetParam().Make();
    const String file = Scratch.File("report.rtf");
    ExportRtf(pages, file);
    const String text = LibreOfficeText(Scratch, file, "txt:Text (encoded):UTF8", "txt");
    ASSERT_FALSE(text.empty());
    const String flat = Squeezed(text);
    ExpectEveryLine(ShownLines(pages), [&](const String& line) { return flat.find(Squeezed(line)) != String::npos; });
    LibreOfficeText(Scratch, file, "pdf", "pdf");
    EXPECT_EQ(PdfPages(Scratch.File("converted/report.pdf")), pages.PageCount());
}

// A signature block: a large heading, two signatures on their lines, and a round stamp over them
// with a text inside it.
TReportDocument SignaturePage() {
    TReportDocument document;
    TReportPage& page = document.AddPage();
    auto text = [&](double left, double top, double width, double height, const String& value, int fontHeight) {
        auto object = std::make_unique<TReportText>();
        object->Bounds = TReportBounds{left, top, width, height};
        object->Text = value;
        object->Font.Height = fontHeight;
        page.Add(std::move(object));
    };
    text(0, 0, 600, 30, "АКТ ПРИЁМКИ РАБОТ", -32);
    text(20, 200, 150, 18, "Директор", -13);
    text(20, 240, 150, 18, "Главный бухгалтер", -13);
    text(275, 226, 60, 18, "М.П.", -13);
    for (double top : {218.0, 258.0}) {
        auto line = std::make_unique<TReportLine>();
        line->Bounds = TReportBounds{180, top, 200, 0};
        line->Frame.Width = 2;
        page.Add(std::move(line));
    }
    auto stamp = std::make_unique<TReportShape>();
    stamp->Shape = skEllipse;
    stamp->Bounds = TReportBounds{250, 180, 110, 110};
    stamp->Frame.Color = clBlue;
    stamp->Frame.Width = 3;
    page.Add(std::move(stamp));
    return document;
}

// A page (from 1) of a PDF as poppler shows it at 96 dpi.
std::unique_ptr<TBitmap> PdfPage(const ScratchDir& scratch, const String& pdf, int pageNo = 1) {
    const String page = IntToStr(pageNo);
    Output("pdftoppm -r 96 -png -f " + page + " -l " + page + " -singlefile " + Quoted(pdf) + " " +
           Quoted(scratch.File("printed")));
    TPicture picture;
    picture.LoadFromFile(scratch.File("printed.png"));
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(picture.Bitmap());
    return bitmap;
}

// A page (from 1) as LibreOffice prints a file, at 96 dpi.
std::unique_ptr<TBitmap> PrintedPage(const ScratchDir& scratch, const String& file, int pageNo = 1) {
    LibreOfficeText(scratch, file, "pdf", "pdf");
    return PdfPage(scratch, scratch.File("converted/" + ChangeFileExt(ExtractFileName(file), ".pdf")), pageNo);
}

// Whether a pixel near the place (within 3 pixels) passes the test.
bool Near(TBitmap& bitmap, int x, int y, const std::function<bool(TColor)>& test) {
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (test(ColorToRGB(bitmap.Canvas()->Pixels(x + dx, y + dy)))) return true;
    return false;
}

class ExportReadersRtfLayout : public AppTest {};

// The stamp whole over the texts, the signature lines, and the heading with its letters' feet:
// what the PDF shows, LibreOffice shows of the RTF.
TEST_F(ExportReadersRtfLayout, WriterShowsTheDrawnObjectsAndTextsWholeAsThePageHasThem) {
    const TReportDocument pages = SignaturePage();
    ExportRtf(pages, Scratch.File("signature.rtf"));
    const std::unique_ptr<TBitmap> printed = PrintedPage(Scratch, Scratch.File("signature.rtf"));
    const TReportPage& page = pages.Pages[0];
    const int x0 = static_cast<int>(std::lround(page.LeftMargin * 96 / 25.4));
    const int y0 = static_cast<int>(std::lround(page.TopMargin * 96 / 25.4));
    auto blue = [](TColor c) { return GetBValue(c) > 150 && GetRValue(c) < 120 && GetGValue(c) < 120; };
    auto dark = [](TColor c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; };
    struct Probe {
        const char* What;
        int X, Y;
        bool Blue;
    };
    const Probe probes[] = {{"stamp top", 305, 181, true},     {"stamp bottom", 305, 288, true},
                            {"stamp left", 251, 235, true},    {"stamp right", 359, 235, true},
                            {"first line", 200, 219, false},   {"second line", 370, 259, false},
                            {"text in the stamp", 280, 235, false}};
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(*printed, x0 + p.X, y0 + p.Y, p.Blue ? std::function<bool(TColor)>(blue) : dark)) << p.What;
    // The heading's capitals stand on a line lower than two thirds of its height.
    bool feet = false;
    for (int x = x0; x < x0 + 600 && !feet; ++x) feet = Near(*printed, x, y0 + 22, dark);
    EXPECT_TRUE(feet) << "the heading is cut";
}

// The invoice's note stands in a filled box drawn before it: the box goes behind the text, and the
// note shows over it as on the page, in the RTF of either generation (the 2.x one read back from
// its prepared report).
TEST_F(ExportReadersRtfLayout, WriterShowsTheTextOverAFilledBoxDrawnBeforeIt) {
    const TReportDocument invoice = ReportSamples::Invoice();
    const std::pair<const char*, TReportDocument> generations[] = {
        {"4.x", invoice}, {"2.x", LoadFrf(SaveFrf(invoice, fkPrepared, "invoice.frp"), fkPrepared, "invoice.frp")}};
    for (const auto& [generation, pages] : generations) {
        SCOPED_TRACE(generation);
        const String file = Scratch.File(String(generation) == "4.x" ? "invoice4.rtf" : "invoice2.rtf");
        ExportRtf(pages, file);
        const TReportPage& page = pages.Pages.back();
        const TReportObject* note = pages.FindObject("mNote");
        ASSERT_NE(note, nullptr);
        const std::unique_ptr<TBitmap> printed = PrintedPage(Scratch, file, pages.PageCount());
        // The note's place, less a few pixels each side for the box's frame.
        const TRect r = TReportRenderer::ObjectRect(page, *note, 0, 0, 1);
        int dark = 0;
        for (int y = r.top + 3; y < r.bottom - 3; ++y)
            for (int x = r.left + 3; x < r.right - 3; ++x) {
                const TColor c = ColorToRGB(printed->Canvas()->Pixels(x, y));
                dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
            }
        EXPECT_GT(dark, 200) << "the note is hidden";
    }
}

TEST_P(ExportReadersFiles, PdfHasSelectableTextInEmbeddedFontsOnEveryPage) {
    const TReportDocument pages = GetParam().Make();
    const String file = Scratch.File("report.pdf");
    ExportPdf(pages, file);
    EXPECT_EQ(PdfPages(file), pages.PageCount());
    const String flat = Squeezed(Output("pdftotext -raw " + Quoted(file) + " -"));
    ExpectEveryLine(ShownLines(pages), [&](const String& line) { return flat.find(Squeezed(line)) != String::npos; });
    // name, type, encoding, then "emb sub uni object ID": every font embedded, with its Unicode map.
    std::istringstream fonts(Output("pdffonts " + Quoted(file)));
    String line;
    std::getline(fonts, line);
    std::getline(fonts, line);
    int fontCount = 0;
    while (std::getline(fonts, line)) {
        std::vector<String> words;
        std::istringstream split(line);
        for (String w; split >> w;) words.push_back(w);
        ASSERT_GE(words.size(), 6u) << line;
        ++fontCount;
        EXPECT_EQ(words[words.size() - 5], "yes") << "not embedded: " << line;
        EXPECT_EQ(words[words.size() - 3], "yes") << "no Unicode map: " << line;
    }
    EXPECT_GT(fontCount, 0);
}

class ExportReadersPdf : public AppTest {};

// The PDF filter's author, subject and creator reach the file's document information, Cyrillic
// included, and the file stays whole for the readers with every page.
TEST_F(ExportReadersPdf, TheDocumentInformationCarriesAuthorSubjectAndCreator) {
    TfrxPDFExport pdf(nullptr);
    pdf.SetFileName(Scratch.File("info.pdf"));
    pdf.SetAuthor("Orbelin");
    pdf.SetSubject("Отчёт в PDF");
    pdf.SetCreator("Orbelin");
    const TReportDocument pages = ReportSamples::Invoice();
    ASSERT_TRUE(pdf.Export(pages)) << pdf.ErrorText();
    const String info = Output("pdfinfo " + Quoted(pdf.FileName()));
    for (const char* line : {"Author:          Orbelin\n", "Subject:         Отчёт в PDF\n", "Creator:         Orbelin\n"})
        EXPECT_NE(info.find(line), String::npos) << line << info;
    EXPECT_NE(info.find("Producer:"), String::npos) << info;
    EXPECT_EQ(PdfPages(pdf.FileName()), pages.PageCount());
    EXPECT_NE(Output("pdftotext " + Quoted(pdf.FileName()) + " -").find("Счет"), String::npos);
}

// An image as pdfimages lists it.
struct PdfImage {
    int Page = 0, Width = 0, Height = 0;
    String Object;
};

// Every image each page of a PDF shows.
std::vector<PdfImage> PdfImages(const String& file) {
    // A line for each image after two lines of heading: page, number, type, width, height ... and
    // the object that holds it.
    std::istringstream list(Output("pdfimages -list " + Quoted(file)));
    std::vector<PdfImage> images;
    String line;
    for (int heading = 0; heading < 2 && std::getline(list, line); ++heading) {}
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        PdfImage image;
        String number, type;
        fields >> image.Page >> number >> type >> image.Width >> image.Height;
        for (int skip = 0; skip < 6; ++skip) fields >> image.Object;
        images.push_back(image);
    }
    return images;
}

// Whether the colour is within 32 of the other in each component.
std::function<bool(TColor)> NearColour(TColor colour) {
    return [colour](TColor c) {
        for (int shift : {0, 8, 16})
            if (std::abs((c >> shift & 0xFF) - (colour >> shift & 0xFF)) > 32) return false;
        return true;
    };
}

// Where a page drawn at 96 dpi shows a point of its printable area, with margins of 10 mm.
int OnPaper(int pixels) { return static_cast<int>(10 * 96 / 25.4) + pixels; }

// A picture shown on every page is one image of the PDF, at the picture's own size, and each page
// shows it in its place.
TEST_F(ExportReadersPdf, APictureOnEveryPageIsOneImageShownInItsPlaceOnEach) {
    const TReportImage logo(ReportSamples::Logo());
    TReportDocument pages;
    for (int p = 0; p < 3; ++p) {
        auto picture = std::make_unique<TReportPicture>();
        picture->Bounds = {100, 200.0 + 100 * p, 64, 64};
        picture->Image = logo;
        pages.AddPage().Add(std::move(picture));
    }
    const String file = Scratch.File("logo.pdf");
    ExportPdf(pages, file);
    const std::vector<PdfImage> images = PdfImages(file);
    std::set<String> objects;
    for (const PdfImage& image : images) {
        EXPECT_EQ(image.Width, 64);
        EXPECT_EQ(image.Height, 64);
        objects.insert(image.Object);
    }
    EXPECT_EQ(images.size(), 3u);
    EXPECT_EQ(objects.size(), 1u);

    const std::unique_ptr<TBitmap> third = PdfPage(Scratch, file, 3);
    const int left = OnPaper(100), top = OnPaper(400);
    // The logo's orange centre, its blue corner, and the white paper beside it.
    EXPECT_TRUE(Near(*third, left + 32, top + 32, NearColour(RGB(245, 142, 30))));
    EXPECT_TRUE(Near(*third, left + 3, top + 3, NearColour(RGB(23, 66, 197))));
    EXPECT_EQ(third->Canvas()->Pixels(left - 5, top + 32), clWhite);
}

// A photograph shown as a thumbnail on every page, and larger on the last, is one image of the
// PDF with the pixels of the larger place at 600 dpi (240 x 180 pixels: 1500 x 1125), where its
// own are 1600 x 1200; each page shows it in its places, the right way round.
TEST_F(ExportReadersPdf, APhotographShownSmallerThanItsSizeIsOneImageOfTheLargestPlacesPixels) {
    const TReportImage photo(ReportSamples::Photo(1600, 1200, 1));
    const TReportBounds thumbnail{100, 200, 120, 90}, large{100, 400, 240, 180};
    TReportDocument pages;
    for (int p = 0; p < 3; ++p) {
        TReportPage& page = pages.AddPage();
        for (const TReportBounds& bounds : p < 2 ? std::vector{thumbnail} : std::vector{thumbnail, large}) {
            auto picture = std::make_unique<TReportPicture>();
            picture->Bounds = bounds;
            picture->Image = photo;
            page.Add(std::move(picture));
        }
    }
    const String file = Scratch.File("photo.pdf");
    ExportPdf(pages, file);
    const std::vector<PdfImage> images = PdfImages(file);
    ASSERT_EQ(images.size(), 4u);
    for (const PdfImage& image : images) {
        EXPECT_EQ(image.Width, 1500);
        EXPECT_EQ(image.Height, 1125);
        EXPECT_EQ(image.Object, images[0].Object);
    }

    const std::unique_ptr<TBitmap> third = PdfPage(Scratch, file, 3);
    // Blue grows from left to right, green from bottom to top, red along the rising diagonal.
    for (const TReportBounds& place : {thumbnail, large}) {
        const int left = OnPaper(static_cast<int>(place.Left)), top = OnPaper(static_cast<int>(place.Top));
        const int right = left + static_cast<int>(place.Width), bottom = top + static_cast<int>(place.Height);
        EXPECT_TRUE(Near(*third, left + 5, top + 5, NearColour(RGB(110, 250, 0))));
        EXPECT_TRUE(Near(*third, right - 5, bottom - 5, NearColour(RGB(145, 0, 250))));
        EXPECT_EQ(third->Canvas()->Pixels(left - 5, top + 5), clWhite);
        EXPECT_EQ(third->Canvas()->Pixels(right + 5, bottom - 5), clWhite);
    }
}

// Gradients of rings and a filled rounded rectangle go into the PDF as their shapes: poppler shows
// the ellipse's colours running from its edge to its middle and white outside it, and the
// rectangle's corners cut.
TEST_F(ExportReadersPdf, EllipsesAndRoundedRectanglesWithoutAPenShowAsTheirShapes) {
    const TReportDocument pages = ShapesWithoutAPen(1);
    const String file = Scratch.File("shapes.pdf");
    ExportPdf(pages, file);
    const std::unique_ptr<TBitmap> shown = PdfPage(Scratch, file);
    EXPECT_TRUE(Near(*shown, OnPaper(250), OnPaper(200), NearColour(clNavy)));
    EXPECT_TRUE(Near(*shown, OnPaper(104), OnPaper(200), NearColour(clYellow)));
    EXPECT_EQ(shown->Canvas()->Pixels(OnPaper(105), OnPaper(105)), clWhite);
    EXPECT_TRUE(Near(*shown, OnPaper(250), OnPaper(450), NearColour(clRed)));
    EXPECT_EQ(shown->Canvas()->Pixels(OnPaper(101), OnPaper(401)), clWhite);
}

INSTANTIATE_TEST_SUITE_P(ExportReaders, ExportReadersFiles, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return String(info.param.Name); });

class ExportReadersPictures : public AppTest {};

struct GifInfo {
    int Width = 0, Height = 0, Frames = 0;
};
GifInfo ReadGif(const String& file) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif) {
        ADD_FAILURE() << file << ": " << GifErrorString(error);
        return {};
    }
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << file;
    GifInfo info{gif->SWidth, gif->SHeight, gif->ImageCount};
    DGifCloseFile(gif, &error);
    return info;
}

struct JpegInfo {
    int Width = 0, Height = 0;
};
JpegInfo ReadJpeg(const String& file) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        ADD_FAILURE() << "no file " << file;
        return {};
    }
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    std::vector<JSAMPLE> row(info.output_width * static_cast<unsigned>(info.output_components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&info, &p, 1);
    }
    JpegInfo result{static_cast<int>(info.output_width), static_cast<int>(info.output_height)};
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return result;
}

TEST_F(ExportReadersPictures, AGifHoldsEveryPageAsAFrameOfThePageSize) {
    const TReportDocument pages = ReportSamples::Invoice();
    const TSize page = TReportRenderer::PageSize(pages.Pages[0], 1);
    ExportGif(pages, Scratch.File("pages.gif"));
    const GifInfo all = ReadGif(Scratch.File("pages.gif"));
    EXPECT_EQ(all.Frames, pages.PageCount());
    EXPECT_EQ(all.Width, page.cx);
    EXPECT_EQ(all.Height, page.cy);

    TImageExportOptions separate;
    separate.SeparateFiles = true;
    separate.Crop = true;
    const std::vector<String> files = ExportGif(pages, Scratch.File("page.gif"), separate);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[2], Scratch.File("page.3.gif"));
    const GifInfo cropped = ReadGif(files[0]);
    EXPECT_EQ(cropped.Frames, 1);
    EXPECT_LT(cropped.Width, page.cx);
    EXPECT_LT(cropped.Height, page.cy);
}

TEST_F(ExportReadersPictures, JpegPagesHaveThePageSizeAndFollowTheQuality) {
    const TReportDocument pages = ReportSamples::Invoice();
    const TSize page = TReportRenderer::PageSize(pages.Pages[0], 1);
    TImageExportOptions options;
    options.SeparateFiles = true;
    auto size = [&](const String& file) { return Scratch.Read(ExtractFileName(file)).size(); };
    options.Quality = 100;
    const std::vector<String> best = ExportJpeg(pages, Scratch.File("best"), options);
    ASSERT_EQ(best.size(), 3u);
    EXPECT_EQ(best[0], Scratch.File("best.1.jpg"));
    const JpegInfo info = ReadJpeg(best[1]);
    EXPECT_EQ(info.Width, page.cx);
    EXPECT_EQ(info.Height, page.cy);
    options.Quality = 10;
    const std::vector<String> poor = ExportJpeg(pages, Scratch.File("poor"), options);
    EXPECT_LT(size(poor[0]) * 3, size(best[0]));
    // Out of range qualities are the nearest bound, not a broken file.
    options.Quality = -5;
    ExportJpeg(pages, Scratch.File("lowest"), options);
    options.Quality = 1;
    ExportJpeg(pages, Scratch.File("one"), options);
    EXPECT_EQ(Scratch.Read("lowest.1.jpg"), Scratch.Read("one.1.jpg"));

    // In one file the pages stand one below the other.
    ExportJpeg(pages, Scratch.File("all.jpg"));
    const JpegInfo all = ReadJpeg(Scratch.File("all.jpg"));
    EXPECT_EQ(all.Width, page.cx);
    EXPECT_EQ(all.Height, page.cy * pages.PageCount());
}

// The pages as JPEG files, each loaded as a picture into the rich-text view, saved as RTF: one
// picture a page in LibreOffice too.
TEST_F(ExportReadersPictures, APictureDocumentOfThePagesOpensWithAPageForEachPicture) {
    const TReportDocument pages = ReportSamples::Invoice();
    TImageExportOptions options;
    options.SeparateFiles = true;
    options.Quality = 50;
    const std::vector<String> files = ExportJpeg(pages, Scratch.File("FRV_JS"), options);
    TRVStyle style(nullptr);
    TRichView view(nullptr);
    view.SetStyle(&style);
    view.SetLeftMargin(0);
    view.SetRightMargin(0);
    view.SetTopMargin(0);
    view.SetBottomMargin(0);
    for (const String& file : files) {
        TPicture picture;
        picture.LoadFromFile(file);
        TGraphic* graphic = RV_CreateGraphics(picture.Graphic()->ClassType());
        graphic->Assign(picture.Graphic());
        view.AddPicture(graphic);
    }
    view.Reformat();
    ASSERT_TRUE(view.SaveRTF(Scratch.File("export__.rtf"), false));
    LibreOfficeText(Scratch, Scratch.File("export__.rtf"), "pdf", "pdf");
    EXPECT_EQ(PdfPages(Scratch.File("converted/export__.pdf")), pages.PageCount());
}

}  // namespace
