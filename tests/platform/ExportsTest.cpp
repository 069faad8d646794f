// The export writers' own behaviour: the grid they lay pages out on, the numbers they recognise,
// the filters' settings, the JPEG image class, the rich-text view, and failed writes that leave the
// old file whole. Reading the files back with real programs is ExportReadersTest.
#include "report/FrfFormat.h"
#include "report/ReportExport.h"
#include "report/ReportExport_p.h"
#include "report/ReportGrid.h"
#include "report/ReportProgress.h"
#include "report/ReportRenderer.h"
#include "report/ReportSamples.h"
#include "report2/FR_Export.h"
#include "report4/frxClass.h"
#include "report4/frxExport.h"
#include "report4/frxPreview.h"
#include "richview/RichView.h"
#include "support/Harness.h"
#include "ShapesWithoutAPen.h"
#include "vcl/Automation.h"
#include "vcl/Graphics_p.h"
#include "vcl/Jpeg.h"
#include "vcl/SysUtils.h"

#include <gif_lib.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

namespace {

TReportText* AddText(TReportPage& page, double left, double top, double width, double height, const String& text) {
    auto object = std::make_unique<TReportText>();
    object->Bounds = TReportBounds{left, top, width, height};
    object->Text = text;
    return page.Add(std::move(object));
}

// ---- The grid ------------------------------------------------------------------------------------

TEST(ReportGrid, ObjectsSpanTheColumnsAndRowsBetweenTheirEdges) {
    TReportPage page;
    AddText(page, 0, 0, 200, 20, "title");     // across both columns below
    AddText(page, 0, 20, 100, 40, "left");      // two rows high: the right column splits them
    AddText(page, 100, 20, 100, 20, "a");
    AddText(page, 100.4, 40, 99.8, 20, "b");    // edges within a pixel of the others' are theirs
    const TReportGrid grid = LayOutReportGrid({&page});
    ASSERT_EQ(grid.ColCount(), 2);
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColumnWidths, (std::vector<double>{100, 100}));
    struct Expected {
        const char* Text;
        int Col, Row, ColSpan, RowSpan;
    };
    const Expected expected[] = {{"title", 0, 0, 2, 1}, {"left", 0, 1, 1, 2}, {"a", 1, 1, 1, 1}, {"b", 1, 2, 1, 1}};
    ASSERT_EQ(grid.Cells.size(), std::size(expected));
    for (std::size_t i = 0; i < grid.Cells.size(); ++i) {
        SCOPED_TRACE(expected[i].Text);
        const TReportCell& c = grid.Cells[i];
        EXPECT_EQ(c.Text, expected[i].Text);
        EXPECT_EQ(std::tie(c.Col, c.Row, c.ColSpan, c.RowSpan),
                  std::tie(expected[i].Col, expected[i].Row, expected[i].ColSpan, expected[i].RowSpan));
    }
}

TEST(ReportGrid, OverlappingObjectsKeepEveryTextAndPagesFollowOneAnother) {
    TReportDocument document;
    TReportPage& first = document.AddPage();
    AddText(first, 10, 10, 100, 40, "");  // an empty box under the texts gives way to them
    AddText(first, 10, 10, 100, 20, "one");
    AddText(first, 10, 10, 50, 20, "two");  // the same top left cell: its text joins the first's
    TReportPage& second = document.AddPage();
    AddText(second, 10, 30, 100, 20, "three");
    const TReportGrid grid = LayOutReportGrid({&document.Pages[0], &document.Pages[1]});
    ASSERT_EQ(grid.PageRows, (std::vector<int>{0, 2}));
    EXPECT_EQ(grid.Left, 10);
    std::vector<String> texts;
    for (const TReportCell& c : grid.Cells) texts.push_back(IntToStr(c.Row) + ":" + c.Text);
    EXPECT_EQ(texts, (std::vector<String>{"0:one\ntwo", "2:three"}));

    // From the origin, the cells stand where the objects do.
    TReportGridOptions fromOrigin;
    fromOrigin.FromOrigin = true;
    const TReportGrid placed = LayOutReportGrid({&document.Pages[1]}, fromOrigin);
    EXPECT_EQ(placed.RowHeights, (std::vector<double>{30, 20}));
    EXPECT_EQ(placed.ColumnWidths, (std::vector<double>{10, 100}));
}

TEST(ReportGrid, HtmlTagsAndHiddenObjectsAreNotShown) {
    TReportPage page;
    TReportText* tagged = AddText(page, 0, 0, 100, 20, "<b>Итого:</b> 5 &amp; 6");
    tagged->AllowHTMLTags = true;
    AddText(page, 0, 20, 100, 20, "hidden")->Visible = false;
    const TReportGrid grid = LayOutReportGrid({&page});
    ASSERT_EQ(grid.Cells.size(), 1u);
    EXPECT_EQ(grid.Cells[0].Text, "Итого: 5 & 6");
}

TEST(ReportGrid, ShownNumbersReadAsTheyAreShown) {
    struct Case {
        const char* Text;
        bool Number;
        double Value;
        const char* Format;
    };
    const Case cases[] = {
        {"1 234,56", true, 1234.56, "#,##0.00"},  {"1\xC2\xA0" "234 567", true, 1234567, "#,##0"},
        {"-5.5", true, -5.5, "0.0"},             {"0,75", true, 0.75, "0.00"},
        {"42", true, 42, "0"},                   {"007", false, 0, ""},
        {"12 34", false, 0, ""},                 {"1234 567", false, 0, ""},
        {"12,", false, 0, ""},                   {"", false, 0, ""},
        {"1.2.3", false, 0, ""},                 {"1234567890123456", false, 0, ""},
        {"12 шт", false, 0, ""},                 {"-", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TShownNumber n;
        ASSERT_EQ(ParseShownNumber(c.Text, n), c.Number);
        if (!c.Number) continue;
        EXPECT_DOUBLE_EQ(n.Value, c.Value);
        EXPECT_EQ(n.Format(), c.Format);
    }
}

TEST(ReportExport, PageFilesAreNamedAfterTheFileLessItsExtension) {
    EXPECT_EQ(PageFileName("/tmp/DSP/FRV_JS", 1, "jpg"), "/tmp/DSP/FRV_JS.1.jpg");
    EXPECT_EQ(PageFileName("/tmp/pages.JPEG", 12, "jpg"), "/tmp/pages.12.jpg");
    EXPECT_EQ(PageFileName("/tmp/pages.gif", 2, "gif"), "/tmp/pages.2.gif");
    EXPECT_EQ(PageFileName("/tmp/v1.0/pages", 3, "gif"), "/tmp/v1.0/pages.3.gif");
}

// ---- Failed writes -------------------------------------------------------------------------------

class ExportFailures : public AppTest {};

TEST_F(ExportFailures, AFailedExportLeavesTheOldFileWholeAndSaysWhy) {
    const TReportDocument pages = ReportSamples::Invoice();
    TfrxXLSExport xls(nullptr);
    TfrxXMLExport xml(nullptr);
    TfrxRTFExport rtf(nullptr);
    TfrxPDFExport pdf(nullptr);
    TfrxGIFExport gif(nullptr);
    TfrxJPEGExport jpeg(nullptr);
    const std::pair<TfrxCustomExportFilter*, const char*> filters[] = {
        {&xls, "xls"}, {&xml, "xml"}, {&rtf, "rtf"}, {&pdf, "pdf"}, {&gif, "gif"}, {&jpeg, "jpg"}};
    const String folder = Scratch.File("locked");
    ForceDirectories(folder);
    for (const auto& [filter, extension] : filters) {
        SCOPED_TRACE(extension);
        const String name = "locked/export__." + String(extension);
        Scratch.Write(name, "old contents");
        ::chmod(folder.c_str(), 0555);
        filter->SetFileName(Scratch.File(name));
        EXPECT_FALSE(filter->Export(pages));
        EXPECT_NE(filter->ErrorText().find(Scratch.File(name)), String::npos) << filter->ErrorText();
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(Scratch.Read(name), "old contents");
        // The same filter writes once the folder can be written.
        EXPECT_TRUE(filter->Export(pages)) << filter->ErrorText();
        EXPECT_TRUE(filter->ErrorText().empty());
        EXPECT_NE(Scratch.Read(name), "old contents");
    }
}

TEST_F(ExportFailures, AReportExportsThroughAFilterAndTellsWhatFailed) {
    TfrxReport report(nullptr);
    report.PreviewPages()->Document() = ReportSamples::Invoice();
    TfrxPDFExport pdf(nullptr);
    EXPECT_FALSE(report.Export(&pdf));
    EXPECT_FALSE(pdf.ErrorText().empty());
    EXPECT_FALSE(report.Export(nullptr));
    pdf.SetFileName(Scratch.File("a.pdf"));
    EXPECT_TRUE(report.Export(&pdf));
    EXPECT_EQ(Scratch.Read("a.pdf").substr(0, 5), "%PDF-");
    // A report without pages has nothing to show in a picture or a PDF.
    report.PreviewPages()->Clear();
    EXPECT_FALSE(report.Export(&pdf));
    EXPECT_NE(pdf.ErrorText().find("нет страниц"), String::npos);
}

TEST_F(ExportFailures, TheOlderGenerationsFiltersWriteTheSameFormats) {
    const TReportDocument pages = ReportSamples::Invoice();
    TfrOLEExcelExport xls(nullptr);
    TfrXMLExcelExport xml(nullptr);
    TfrRtfAdvExport rtf(nullptr);
    ASSERT_TRUE(xls.Export(pages, Scratch.File("a.xls"))) << xls.ErrorText();
    EXPECT_EQ(Scratch.Read("a.xls").substr(0, 4), "\xD0\xCF\x11\xE0");
    ASSERT_TRUE(xml.Export(pages, Scratch.File("a.xml"))) << xml.ErrorText();
    EXPECT_NE(Scratch.Read("a.xml").find("<?mso-application progid=\"Excel.Sheet\"?>"), String::npos);
    ASSERT_TRUE(rtf.Export(pages, Scratch.File("a.rtf"))) << rtf.ErrorText();
    EXPECT_EQ(Scratch.Read("a.rtf").substr(0, 6), "{\\rtf1");
    TfrCSVExport placedOnly(nullptr);
    EXPECT_FALSE(placedOnly.Export(pages, Scratch.File("a.csv")));
    EXPECT_FALSE(FileExists(Scratch.File("a.csv")));
}

// ---- The table RTF's layers -----------------------------------------------------------------------

// The drawn objects float in one of a word processor's two layers: behind the text when the page
// draws them before every text they overlap, otherwise in front. Each page holds one drawn object.
struct LayerCase {
    const char* Name;
    void (*Make)(TReportPage& page);
    bool Behind;
};

TReportShape* AddBox(TReportPage& page, double left, double top) {
    auto box = std::make_unique<TReportShape>();
    box->Shape = skRoundRectangle;
    box->Bounds = TReportBounds{left, top, 200, 50};
    box->Color = 0xF8F8FF;
    box->Frame.Color = clGray;
    return page.Add(std::move(box));
}

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.Name; }

const LayerCase kLayerCases[] = {
    {"FilledShapeUnderALaterText",
     [](TReportPage& page) {
         AddBox(page, 0, 0);
         AddText(page, 10, 10, 150, 20, "Примечание");
     },
     true},
    {"ShapeDrawnOverAText",
     [](TReportPage& page) {
         AddText(page, 10, 10, 150, 20, "Примечание");
         AddBox(page, 0, 0);
     },
     false},
    {"ShapeBetweenTwoTextsItOverlaps",
     [](TReportPage& page) {
         AddText(page, 10, 5, 150, 20, "над");
         AddBox(page, 0, 0);
         AddText(page, 10, 25, 150, 20, "под");
     },
     false},
    {"PictureUnderALaterText",
     [](TReportPage& page) {
         auto logo = std::make_unique<TReportPicture>();
         logo->Bounds = TReportBounds{0, 0, 64, 64};
         logo->Image = ReportSamples::Logo();
         page.Add(std::move(logo));
         AddText(page, 20, 20, 150, 20, "ООО «Орбелин»");
     },
     true},
    {"LineUnderALaterText",
     [](TReportPage& page) {
         auto line = std::make_unique<TReportLine>();
         line->Bounds = TReportBounds{0, 20, 200, 0};
         page.Add(std::move(line));
         AddText(page, 10, 10, 150, 20, "Подпись");
     },
     true},
    {"ShapeAwayFromTheTexts",
     [](TReportPage& page) {
         AddBox(page, 0, 300);
         AddText(page, 10, 10, 150, 20, "Примечание");
     },
     false},
    // A hidden text is neither drawn nor written: only the text shown after the shape counts.
    {"HiddenTextDrawnBeforeTheShape",
     [](TReportPage& page) {
         AddText(page, 10, 10, 150, 20, "скрыт")->Visible = false;
         AddBox(page, 0, 0);
         AddText(page, 10, 25, 150, 20, "Примечание");
     },
     true},
};

class RtfLayers : public AppTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(RtfLayers, ADrawnObjectGoesBehindTheTextOnlyWhenDrawnBeforeEveryTextItOverlaps) {
    TReportDocument pages;
    GetParam().Make(pages.AddPage());
    ExportRtf(pages, Scratch.File("a.rtf"));
    const String rtf = Scratch.Read("a.rtf");
    const String layer = GetParam().Behind ? "1" : "0";
    const std::size_t shape = rtf.find("{\\shp{");
    ASSERT_NE(shape, String::npos);
    EXPECT_EQ(rtf.find("{\\shp{", shape + 1), String::npos) << "more than one floating object";
    EXPECT_NE(rtf.find("\\shpfblwtxt" + layer + "\\", shape), String::npos);
    EXPECT_NE(rtf.find("{\\sp{\\sn fBehindDocument}{\\sv " + layer + "}}", shape), String::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, RtfLayers, ::testing::ValuesIn(kLayerCases),
                         [](const auto& info) { return String(info.param.Name); });

// ---- While an export runs ------------------------------------------------------------------------

class ExportBusy : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form = new TForm(nullptr);
        form->SetKeyPreview(true);
        form->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
            if (key == VK_ESCAPE) ++escapes;
        };
        form->Show();
    }
    void TearDown() override {
        delete form;
        AppTest::TearDown();
    }
    // The progress window showing, if any.
    static TReportProgress* ProgressWindow() {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* window = dynamic_cast<TReportProgress*>(Screen->Forms(i))) return window;
        return nullptr;
    }
    TForm* form = nullptr;
    int escapes = 0;
};

// The filters whose ShowProgress is set show the pages in the progress window; its Cancel stops
// the export, which writes nothing.
TEST_F(ExportBusy, TheProgressWindowCountsThePagesAndItsCancelLeavesNoFile) {
    const TReportDocument pages = ReportSamples::Invoice();
    TfrxXLSExport xls(nullptr);
    TfrxXMLExport xml(nullptr);
    TfrxRTFExport rtf(nullptr);
    for (TfrxCustomExportFilter* filter : std::initializer_list<TfrxCustomExportFilter*>{&xls, &xml, &rtf}) {
        SCOPED_TRACE(filter->ClassName());
        ASSERT_TRUE(filter->ShowProgress());
        filter->SetFileName(Scratch.File("cancelled"));
        String shown;
        bool formTakesInput = true;
        vclPost([&] {
            TReportProgress* window = ProgressWindow();
            ASSERT_NE(window, nullptr);
            shown = window->Caption() + ": " + window->PageLabel->Caption();
            vclKey(form, VK_ESCAPE);
            formTakesInput = escapes > 0;
            vclClick(window->CancelButton, 5, 5);
        });
        EXPECT_THROW(filter->Export(pages), EAbort);
        EXPECT_EQ(shown.substr(0, shown.find(':')), "Экспорт");
        EXPECT_NE(shown.find(" из 3"), String::npos) << shown;
        EXPECT_FALSE(formTakesInput);
        EXPECT_FALSE(FileExists(Scratch.File("cancelled")));
        EXPECT_EQ(ProgressWindow(), nullptr);
        // Uncancelled, the same filter writes its file and leaves the form as it was.
        vclPost([] { ASSERT_NE(ProgressWindow(), nullptr); });
        EXPECT_TRUE(filter->Export(pages)) << filter->ErrorText();
        EXPECT_TRUE(FileExists(Scratch.File("cancelled")));
        DeleteFile(Scratch.File("cancelled"));
        vclKey(form, VK_ESCAPE);
        EXPECT_EQ(escapes, 1);
        escapes = 0;
    }
}

// The other exports show the hourglass; the windows keep painting while the pages are written, and
// a key pressed meanwhile is dropped rather than acted on afterwards.
TEST_F(ExportBusy, OtherExportsShowTheHourglassAndDropTheKeysPressedMeanwhile) {
    const TReportDocument pages = ReportSamples::Invoice();
    TfrxGIFExport gif(nullptr);
    TfrxPDFExport pdf(nullptr);
    TfrOLEExcelExport olderXls(nullptr);
    // As the 4.x holder sets them.
    gif.SetShowProgress(false);
    pdf.SetShowProgress(false);
    const std::pair<const char*, std::function<bool()>> exports[] = {
        {"gif", [&] { gif.SetFileName(Scratch.File("a.gif")); return gif.Export(pages); }},
        {"pdf", [&] { pdf.SetFileName(Scratch.File("a.pdf")); return pdf.Export(pages); }},
        {"2.x xls", [&] { return olderXls.Export(pages, Scratch.File("a.xls")); }}};
    for (const auto& [name, run] : exports) {
        SCOPED_TRACE(name);
        TCursor during = crDefault;
        bool ranDuring = false;
        vclPost([&] {
            during = Screen->Cursor();
            ranDuring = ProgressWindow() == nullptr;
            vclKey(form, VK_ESCAPE);
        });
        EXPECT_TRUE(run());
        vclProcessEvents();
        EXPECT_TRUE(ranDuring);
        EXPECT_EQ(during, crHourGlass);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_EQ(escapes, 0);
        vclKey(form, VK_ESCAPE);
        EXPECT_EQ(escapes, 1);
        escapes = 0;
    }
}

// The pages are drawn and encoded on every core and written in their order: each page's file is
// the one its page makes alone, and a GIF of them all comes out the same every time.
TEST_F(ExportFailures, PagesMadeOnEveryCoreComeOutAsEachPageMadeAlone) {
    const TReportDocument pages = ReportSamples::LongReport(24);
    TImageExportOptions separate;
    separate.SeparateFiles = true;
    const std::vector<String> gifs = ExportGif(pages, Scratch.File("all.gif"), separate);
    const std::vector<String> jpegs = ExportJpeg(pages, Scratch.File("all.jpg"), separate);
    ASSERT_EQ(gifs.size(), 24u);
    ASSERT_EQ(jpegs.size(), 24u);
    for (int i : {0, 1, 11, 23}) {
        SCOPED_TRACE(i);
        TReportDocument alone;
        alone.Pages.push_back(pages.Pages[static_cast<std::size_t>(i)]);
        ExportGif(alone, Scratch.File("alone.gif"), separate);
        ExportJpeg(alone, Scratch.File("alone.jpg"), separate);
        EXPECT_TRUE(Scratch.Read(ExtractFileName(gifs[static_cast<std::size_t>(i)])) == Scratch.Read("alone.1.gif"));
        EXPECT_TRUE(Scratch.Read(ExtractFileName(jpegs[static_cast<std::size_t>(i)])) == Scratch.Read("alone.1.jpg"));
    }
    TImageExportOptions cropped;
    cropped.Crop = true;
    ExportGif(pages, Scratch.File("one.gif"), cropped);
    ExportGif(pages, Scratch.File("again.gif"), cropped);
    EXPECT_TRUE(Scratch.Read("one.gif") == Scratch.Read("again.gif"));
}

// A report read from its file has its pages made when first looked at. Its pictures are drawn from
// copies made for them alone, the same pictures as of the pages made: the export leaves none of
// the report's pages made (a long report's would not all fit in memory).
TEST_F(ExportFailures, PictureExportsLeaveThePagesOfAReportReadFromItsFileUnmade) {
    const String file = SaveFrf(ReportSamples::LongReport(6), fkPrepared, "long.frp");
    const TReportDocument read = LoadFrf(file, fkPrepared, "long.frp");
    const TReportDocument made = LoadFrf(file, fkPrepared, "long.frp");
    for (const TReportPage& page : made.Pages) page.Objects();
    TImageExportOptions options;
    options.SeparateFiles = true;
    options.Crop = true;
    ExportJpeg(read, Scratch.File("read.jpg"), options);
    ExportGif(read, Scratch.File("read.gif"), options);
    for (const TReportPage& page : read.Pages) EXPECT_FALSE(page.Built());
    ExportJpeg(made, Scratch.File("made.jpg"), options);
    ExportGif(made, Scratch.File("made.gif"), options);
    for (const char* name : {"1.jpg", "6.jpg", "1.gif", "6.gif"})
        EXPECT_TRUE(Scratch.Read(String("read.") + name) == Scratch.Read(String("made.") + name)) << name;
}

// The threads this process runs now.
int Threads() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// The most threads that the pages' GIF export runs at once besides those the process had before.
int ExportThreads(const TReportDocument& pages, const String& fileName, TImageExportOptions options = {}) {
    // What drawing starts on first use runs before the threads are counted.
    TReportDocument firstPage;
    firstPage.Pages.push_back(pages.Pages.front());
    ExportGif(firstPage, fileName);
    const int before = Threads();
    int most = before;
    options.Progress = [&](int) { most = std::max(most, Threads()); };
    ExportGif(pages, fileName, options);
    return most - before;
}

// The pages are drawn on as many threads as the process has cores to run on, which its affinity
// mask (taskset) may make fewer than the machine's.
TEST_F(ExportFailures, PicturesAreMadeOnNoMoreThreadsThanTheCoresTheProcessMayUse) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    struct Restore {
        cpu_set_t& allowed;
        ~Restore() { sched_setaffinity(0, sizeof allowed, &allowed); }
    } restore{allowed};
    EXPECT_EQ(ExportThreads(ReportSamples::LongReport(12), Scratch.File("all.gif")), 1);
}

// The register on larger paper: its pages hold no more than on A4.
TReportDocument OnPaper(TReportDocument pages, double width, double height) {
    for (TReportPage& page : pages.Pages) {
        page.PaperWidth = width;
        page.PaperHeight = height;
    }
    return pages;
}

// Cropped pictures of pages on large paper draw only what their objects paint: A3 and A2 pages
// are made on every core the process may use (8 at most), as A4 pages are, and come out as the
// part of the whole sheet that holds ink.
TEST_F(ExportFailures, PagesOfLargePaperAreMadeOnEveryUsableCoreAsTheirInkedPart) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    TImageExportOptions cropped;
    cropped.Crop = true;
    TImageExportOptions whole;
    const TReportDocument a4 = ReportSamples::LongReport(24);
    for (const auto& [width, height] : {std::pair(297.0, 420.0), std::pair(420.0, 594.0)}) {
        SCOPED_TRACE(width);
        const TReportDocument large = OnPaper(a4, width, height);
        EXPECT_EQ(ExportThreads(large, Scratch.File("large.gif"), cropped), std::min(8, CPU_COUNT(&allowed)));
        ExportGif(large, Scratch.File("large.gif"), cropped);
        ExportGif(a4, Scratch.File("a4.gif"), cropped);
        EXPECT_TRUE(Scratch.Read("large.gif") == Scratch.Read("a4.gif"));
    }
}

// The pixels of the pictures being made at once stay within the room: a loan waits while others
// hold it full, one larger than the whole room is lent alone, and pixels given back serve the next
// loan that fits in them; free pixels leave for a loan that would not fit beside them.
TEST(PictureRoom, LoansKeepWithinTheRoomAndPixelsGivenBackServeTheNextLoan) {
    report_export::TPictureRoom room(400);  // 100 pixels
    auto first = std::make_optional(room.Lend(60));
    const unsigned char* pixels = first->Pixels();
    std::atomic<const unsigned char*> lent{nullptr};
    std::thread waiting([&] { lent = room.Lend(50).Pixels(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(lent, nullptr) << "50 pixels lent beside 60 in a room of 100";
    first.reset();
    waiting.join();
    EXPECT_EQ(lent, pixels) << "the 60 pixels given back serve 50";
    EXPECT_EQ(room.Lend(40).Pixels(), pixels);
    EXPECT_EQ(room.Held(), 60u);
    const report_export::TPictureRoom::TLoan huge = room.Lend(1000);
    ASSERT_NE(huge.Pixels(), nullptr);
    EXPECT_EQ(room.Held(), 1000u) << "the free pixels leave for a loan that is lent alone";
}

// Pages of huge paper are drawn at the resolution that keeps their pictures within 64 megapixels;
// ordinary paper and rolls of a few metres keep 96 dpi. Cropped, only the ink counts: a small
// text on a sheet of 10 by 10 metres stays sharp.
TEST_F(ExportFailures, HugePaperIsDrawnAtTheResolutionThatFitsAndCroppedInkStaysSharp) {
    struct Case {
        const char* Name;
        double Width, Height;
        bool Reduced;
    };
    const Case cases[] = {{"A2", 420, 594, false},
                          {"a roll of 914 mm by 5 m", 914, 5000, false},
                          {"a roll of 914 mm by 10 m", 914, 10000, true},
                          {"10 by 10 metres", 10000, 10000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TReportPage page;
        page.PaperWidth = c.Width;
        page.PaperHeight = c.Height;
        const double zoom = TReportRenderer::PictureZoom(page);
        const TSize size = TReportRenderer::PageSize(page, zoom);
        EXPECT_EQ(zoom < 1, c.Reduced);
        EXPECT_LE(static_cast<double>(size.cx) * size.cy, TReportRenderer::kMaxPicturePixels);
        if (c.Reduced) {
            EXPECT_GT(static_cast<double>(size.cx) * size.cy, 0.99 * TReportRenderer::kMaxPicturePixels);
        }
    }

    TReportDocument huge;
    TReportPage& page = huge.AddPage();
    page.PaperWidth = page.PaperHeight = kReportMaxPaperSize;
    AddText(page, 0, 0, 200, 20, "Подпись");
    TImageExportOptions cropped;
    cropped.Crop = true;
    ExportGif(huge, Scratch.File("huge.gif"), cropped);
    TReportDocument a4;
    a4.Pages.push_back(page);
    a4.Pages[0].PaperWidth = 210;
    a4.Pages[0].PaperHeight = 297;
    ExportGif(a4, Scratch.File("a4.gif"), cropped);
    EXPECT_TRUE(Scratch.Read("huge.gif") == Scratch.Read("a4.gif")) << "the text as on A4, at 96 dpi";

    // A shape across the whole sheet: the picture keeps within 64 megapixels and shows it.
    auto shape = std::make_unique<TReportShape>();
    shape->Bounds = {0, 0, kReportMaxPaperSize * TReportRenderer::kPixelsPerMM, kReportMaxPaperSize * TReportRenderer::kPixelsPerMM};
    shape->Frame.Width = 40;
    page.Add(std::move(shape));
    ExportGif(huge, Scratch.File("huge.gif"), cropped);
    const String gif = Scratch.Read("huge.gif");
    ASSERT_GT(gif.size(), 10u);
    const int width = static_cast<unsigned char>(gif[6]) | static_cast<unsigned char>(gif[7]) << 8;
    const int height = static_cast<unsigned char>(gif[8]) | static_cast<unsigned char>(gif[9]) << 8;
    EXPECT_GT(width, 4000);
    EXPECT_LE(static_cast<double>(width) * height, TReportRenderer::kMaxPicturePixels);
}

// This test program again, running only the named test in a process whose allocations of more
// than `megabytes` fail, as when the memory runs out; answers the child's exit status.
int RunWhereMemoryIsShort(const char* test, int megabytes) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("ORBELIN_TEST_MEMORY_MB", std::to_string(megabytes).c_str(), 1);
#ifdef __SANITIZE_ADDRESS__
        const char* old = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(old ? old : "") + (old && *old ? ":" : "") +
                                    "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(megabytes);
        setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
        const std::string filter = std::string("--gtest_filter=") + test;
        execl("/proc/self/exe", "test", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In the child of RunWhereMemoryIsShort without the sanitizer's limit: the address space limited
// to what the process has mapped and that many megabytes more.
void LimitTheMemory(int megabytes) {
#ifndef __SANITIZE_ADDRESS__
    std::ifstream status("/proc/self/status");
    std::string line;
    long kb = 0;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) kb = std::atol(line.c_str() + 7);
    const rlim_t limit = static_cast<rlim_t>(kb) * 1024 + static_cast<rlim_t>(megabytes) * 1024 * 1024;
    const rlimit small{limit, limit};
    setrlimit(RLIMIT_AS, &small);
#else
    (void)megabytes;
#endif
}

// A page whose picture the memory cannot hold fails the export, telling the page and the size in
// Russian, and the older export stays; the filter tells the same.
TEST_F(ExportFailures, APictureTheMemoryCannotHoldIsToldAndTheOlderExportStays) {
    const char* megabytes = std::getenv("ORBELIN_TEST_MEMORY_MB");
    if (!megabytes) {
        EXPECT_EQ(RunWhereMemoryIsShort("ExportFailures.APictureTheMemoryCannotHoldIsToldAndTheOlderExportStays", 128), 0);
        return;
    }
    TReportDocument huge;
    huge.AddPage();
    TReportPage& page = huge.AddPage();
    page.PaperWidth = page.PaperHeight = kReportMaxPaperSize;
    auto shape = std::make_unique<TReportShape>();
    shape->Bounds = {0, 0, 30000, 30000};
    page.Add(std::move(shape));
    Scratch.Write("export__.gif", "an older export");
    LimitTheMemory(std::atoi(megabytes));
    TfrxGIFExport gif(nullptr);
    gif.SetFileName(Scratch.File("export__.gif"));
    EXPECT_FALSE(gif.Export(huge));
    EXPECT_NE(gif.ErrorText().find("Страница 2: недостаточно памяти для рисунка"), String::npos) << gif.ErrorText();
    EXPECT_EQ(Scratch.Read("export__.gif"), "an older export");
}

// The size of the largest file this process has open in the folder, named or not yet; -1 when
// it has none open there.
off_t LargestFileOpenIn(const String& folder) {
    off_t largest = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const String target = std::filesystem::read_symlink(entry.path(), error).string();
        struct stat st;
        if (error || target.rfind(folder + "/", 0) != 0 || stat(entry.path().c_str(), &st) != 0) continue;
        largest = std::max(largest, st.st_size);
    }
    return largest;
}

// A GIF of many pages is written as its frames are made, never held whole: as the last page is
// reached, the frames before it are in the file being written already.
TEST_F(ExportFailures, AGifOfManyPagesIsWrittenAsItsFramesAreMade) {
    const TReportDocument pages = ReportSamples::LongReport(12);
    off_t atLastPage = -1;
    TImageExportOptions options;
    options.Progress = [&](int pageNo) {
        if (pageNo == pages.PageCount()) atLastPage = LargestFileOpenIn(Scratch.Path());
    };
    ExportGif(pages, Scratch.File("long.gif"), options);
    const auto whole = static_cast<off_t>(Scratch.Read("long.gif").size());
    EXPECT_GT(atLastPage, whole / 2);
    EXPECT_LT(atLastPage, whole);
}

// ---- PDF -----------------------------------------------------------------------------------------

class PdfExport : public AppTest {};

std::ptrdiff_t Occurrences(const String& text, const String& what) {
    std::ptrdiff_t count = 0;
    for (std::size_t at = text.find(what); at != String::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// A page of one picture.
void AddPicturePage(TReportDocument& pages, const TReportImage& image) {
    auto picture = std::make_unique<TReportPicture>();
    picture->Bounds = {20, 20, 64, 64};
    picture->Image = image;
    pages.AddPage().Add(std::move(picture));
}

// Pages that show one picture hold it once in the PDF, however many they are; a picture of other
// bytes is an image of its own.
TEST_F(PdfExport, APictureShownOnEveryPageIsOneImageOfTheFile) {
    const TReportImage logo(ReportSamples::Logo());
    TBitmap square;
    square.SetSize(8, 8);
    square.Canvas()->Brush()->SetColor(clRed);
    square.Canvas()->FillRect(Rect(0, 0, 8, 8));
    TMemoryStream bmp;
    square.SaveToStream(&bmp);
    const auto* bytes = static_cast<const std::uint8_t*>(bmp.Memory());
    TReportDocument pages;
    for (int p = 0; p < 30; ++p) AddPicturePage(pages, logo);
    AddPicturePage(pages, TReportImage(std::vector<std::uint8_t>(bytes, bytes + bmp.Size())));
    ExportPdf(pages, Scratch.File("logo.pdf"));
    EXPECT_EQ(Occurrences(Scratch.Read("logo.pdf"), "/Subtype /Image"), 2);
}

// The width and height of each image of a PDF, as the writer's image dictionaries give them.
std::multiset<std::pair<long, long>> PdfImageSizes(const String& pdf) {
    std::multiset<std::pair<long, long>> sizes;
    auto after = [&](const char* key, std::size_t at) { return std::strtol(pdf.c_str() + pdf.find(key, at) + std::strlen(key), nullptr, 10); };
    for (std::size_t at = pdf.find("/Subtype /Image"); at != String::npos; at = pdf.find("/Subtype /Image", at + 1))
        sizes.emplace(after("/Width ", at), after("/Height ", at));
    return sizes;
}

// Each picture is one image of the file at 600 dpi of the largest place the document shows it in,
// or at its own size when that is less. On A4 with margins of 10 mm, a box of 120 x 90 pixels
// from (20, 20) covers 750 x 563 pixels at 600 dpi.
TEST_F(PdfExport, EachPictureIsOneImageAt600DpiOfItsLargestPlaceAtMost) {
    const TReportImage photo(ReportSamples::Photo(1600, 1200, 1)), logo(ReportSamples::Logo());
    struct Place {
        const TReportImage* Image;
        TReportBounds Bounds;
        int Page = 0;
        bool Stretched = true, KeepAspectRatio = true;
    };
    struct Case {
        const char* Name;
        std::vector<Place> Places;
        std::multiset<std::pair<long, long>> Images;
    };
    const Case cases[] = {
        {"a thumbnail", {{&photo, {20, 20, 120, 90}}}, {{750, 563}}},
        {"a thumbnail on every page", {{&photo, {20, 20, 120, 90}, 0}, {&photo, {20, 20, 120, 90}, 1}, {&photo, {20, 20, 120, 90}, 2}}, {{750, 563}}},
        // Fitted to the 563 pixels of its height: 4 / 3 of it across.
        {"fitted into a wider box", {{&photo, {20, 20, 240, 90}}}, {{751, 563}}},
        {"stretched out of its aspect", {{&photo, {20, 20, 120, 30}, 0, true, false}}, {{750, 188}}},
        {"small, then large on a later page", {{&photo, {20, 20, 120, 90}, 0}, {&photo, {20, 20, 240, 180}, 1}}, {{1500, 1125}}},
        {"not stretched", {{&photo, {20, 20, 120, 90}, 0, false}}, {{1600, 1200}}},
        {"a small picture shown large", {{&logo, {20, 20, 200, 200}}}, {{64, 64}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TReportDocument pages;
        for (const Place& place : c.Places) {
            while (pages.PageCount() <= place.Page) pages.AddPage();
            auto picture = std::make_unique<TReportPicture>();
            picture->Bounds = place.Bounds;
            picture->Image = *place.Image;
            picture->Stretched = place.Stretched;
            picture->KeepAspectRatio = place.KeepAspectRatio;
            pages.Pages[static_cast<std::size_t>(place.Page)].Add(std::move(picture));
        }
        ExportPdf(pages, Scratch.File("pictures.pdf"));
        EXPECT_EQ(PdfImageSizes(Scratch.Read("pictures.pdf")), c.Images);
    }
}

// A picture's image is kept from the first page that shows it to the last one, so the writer is
// handed the same image on each; beyond the budget of images kept for later pages, the one shown
// again last is let go and made afresh when its page comes.
TEST_F(PdfExport, PicturesShownAgainKeepTheirImageWithinTheBudget) {
    const TReportImage first(ReportSamples::Photo(160, 120, 1)), second(ReportSamples::Photo(160, 120, 2)),
        once(ReportSamples::Photo(160, 120, 3));
    TReportDocument pages;
    std::vector<const TReportPicture*> shown;
    for (const TReportImage* image : {&first, &second, &once, &first, &second}) {
        auto picture = std::make_unique<TReportPicture>();
        picture->Bounds = {0, 0, 12, 9};
        picture->Image = *image;
        shown.push_back(pages.AddPage().Add(std::move(picture)));
    }
    // At 600 dpi, images of 75 x 56 pixels; room for one of them, not two.
    report_export::PdfPictures pictures(pages, 600 / 96.0, 75 * 56 * 4 * 3 / 2);
    std::vector<std::shared_ptr<const VclImage>> drawn;
    for (int i = 0; i < pages.PageCount(); ++i) {
        pictures.StartPage(i);
        const TReportPictureImages::Shown image = pictures.ImageOf(*shown[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(image.Image);
        EXPECT_EQ(image.Size.cx, 160);
        EXPECT_EQ(image.Image->size(), QSize(75, 56));
        drawn.push_back(image.Image);
    }
    EXPECT_EQ(drawn[3], drawn[0]);
    EXPECT_NE(drawn[4], drawn[1]);
}

// The number after the last occurrence of key in the text; -1 when there is none.
long LastNumberAfter(const String& text, const String& key) {
    const std::size_t at = text.rfind(key);
    return at == String::npos ? -1 : std::strtol(text.c_str() + at + key.size(), nullptr, 10);
}

// A PDF of many pages goes to its file as the pages are drawn, never held whole: as the last page
// is reached, the pages before it are in the file being written already. The document information
// is appended after the writer's last byte, where the file's last cross-reference finds it.
// Ellipses and rounded rectangles without a pen go into the PDF as the shapes they are: the
// elliptic and rectangular gradients of a large page keep the file small, where a rectangle a row
// at the PDF's resolution made it megabytes and took seconds.
TEST_F(PdfExport, FilledEllipsesAreShapesOfThePdfNotARectangleARow) {
    const TReportDocument pages = ShapesWithoutAPen(5);
    ExportPdf(pages, Scratch.File("shapes.pdf"));
    EXPECT_LT(Scratch.Read("shapes.pdf").size(), 200u * 1024);
}

TEST_F(PdfExport, APdfOfManyPagesIsWrittenAsItsPagesAreDrawn) {
    const TReportDocument pages = ReportSamples::LongReport(60);
    off_t atLastPage = -1;
    TPdfExportOptions options;
    options.Author = "Orbelin";
    options.Progress = [&](int pageNo) {
        if (pageNo == pages.PageCount()) atLastPage = LargestFileOpenIn(Scratch.Path());
    };
    ExportPdf(pages, Scratch.File("long.pdf"), options);
    const String pdf = Scratch.Read("long.pdf");
    EXPECT_GT(atLastPage, static_cast<off_t>(pdf.size() / 2));
    EXPECT_LT(atLastPage, static_cast<off_t>(pdf.size()));

    const long xref = LastNumberAfter(pdf, "startxref\n");
    ASSERT_GT(xref, 0);
    ASSERT_EQ(pdf.compare(static_cast<std::size_t>(xref), 5, "xref\n"), 0);
    const long info = std::strtol(pdf.c_str() + xref + 5, nullptr, 10);
    const long offset = std::strtol(pdf.c_str() + pdf.find('\n', static_cast<std::size_t>(xref) + 5) + 1, nullptr, 10);
    const String object = std::to_string(info) + " 0 obj";
    ASSERT_EQ(pdf.compare(static_cast<std::size_t>(offset), object.size(), object), 0) << pdf.substr(static_cast<std::size_t>(offset), 40);
    EXPECT_NE(pdf.find("/Author <FEFF004F007200620065006C0069006E>", static_cast<std::size_t>(offset)), String::npos);
    EXPECT_GT(static_cast<std::size_t>(offset), 2 * 64 * 1024) << "the writer's information is far from its trailer";
}

// A write that fails half-way (the file system full) ends the export with the file's name in the
// error: the older file stays whole and no temporary file is left.
TEST_F(PdfExport, AWriteThatFailsHalfWayLeavesTheOlderFileWhole) {
    Scratch.Write("full.pdf", "old contents");
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    const rlimit small{64 * 1024, was.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    String error;
    try {
        ExportPdf(ReportSamples::LongReport(60), Scratch.File("full.pdf"));
    } catch (const EReportError& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, oldSignal);
    EXPECT_NE(error.find(Scratch.File("full.pdf")), String::npos) << error;
    EXPECT_EQ(Scratch.Read("full.pdf"), "old contents");
    std::vector<String> left;
    for (const auto& entry : std::filesystem::directory_iterator(Scratch.Path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<String>{"full.pdf"});
}

// Runs killed while they wrote page files leave hidden temporaries, also of pages a later run does
// not write again. The next export into that folder removes them: only names as the program makes
// them, and only of processes that no longer run.
TEST_F(ExportFailures, AnExportRemovesWhatKilledRunsLeftInItsFolder) {
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const String gone = std::to_string(dead), running = std::to_string(getppid());
    const String stale[] = {".FRV_JS.7.jpg.tmp" + gone + "-3", ".FRV_JS.1.jpg.tmp" + gone + "-12",
                            ".export__.gif.tmp" + gone + "-1"};
    const String kept[] = {
        ".FRV_JS.8.jpg.tmp" + running + "-1",  // its process runs
        ".FRV_JS.9.jpg.tmp" + gone,            // names that only look alike
        ".FRV_JS.9.jpg.tmp" + gone + "-",
        ".FRV_JS.9.jpg.tmp" + gone + "-1~",
        ".FRV_JS.9.jpg.tmp0" + gone + "-1",
        ".FRV_JS.9.jpg.tmp" + gone + "-01",
        ".FRV_JS.9.jpg.tmp-" + gone + "-1",
        "FRV_JS.9.jpg.tmp" + gone + "-1",
        "..tmp" + gone + "-1",
        "notes.txt",
        "inner/.FRV_JS.1.jpg.tmp" + gone + "-1",  // in another folder
    };
    for (const String& name : stale) Scratch.Write("DSP/" + name, "left");
    for (const String& name : kept) Scratch.Write("DSP/" + name, "left");
    TfrxJPEGExport jpeg(nullptr);
    jpeg.SetShowProgress(false);
    jpeg.SetSeparateFiles(true);
    jpeg.SetFileName(Scratch.File("DSP/FRV_JS"));
    ASSERT_TRUE(jpeg.Export(ReportSamples::Invoice())) << jpeg.ErrorText();
    for (const String& name : stale) EXPECT_FALSE(FileExists(Scratch.File("DSP/" + name))) << name;
    for (const String& name : kept) EXPECT_TRUE(FileExists(Scratch.File("DSP/" + name))) << name;
    EXPECT_TRUE(FileExists(Scratch.File("DSP/FRV_JS.3.jpg")));
}

// The first frame of a GIF as colours, row by row.
std::vector<TColor> GifPixels(const String& file, int& width) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    std::vector<TColor> pixels;
    if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        ADD_FAILURE() << file << " does not read back";
        if (gif) DGifCloseFile(gif, &error);
        return pixels;
    }
    const SavedImage& frame = gif->SavedImages[0];
    const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    width = frame.ImageDesc.Width;
    for (int i = 0; i < frame.ImageDesc.Width * frame.ImageDesc.Height; ++i) {
        const GifColorType c = map->Colors[frame.RasterBits[i]];
        pixels.push_back(static_cast<TColor>(RGB(c.Red, c.Green, c.Blue)));
    }
    DGifCloseFile(gif, &error);
    return pixels;
}

int ChannelDistance(TColor a, TColor b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs((a >> shift & 0xFF) - (b >> shift & 0xFF)));
    return most;
}

// A page of at most 256 colours keeps them exactly; one of more comes back close to each pixel.
TEST_F(ExportFailures, AGifPageKeepsItsOwnColoursOrTheNearestOfTwoHundredFiftySix) {
    TReportDocument few;
    TReportPage& boxes = few.AddPage();
    for (auto [left, colour] : {std::pair{0.0, clRed}, {100.0, clNavy}, {200.0, clYellow}})
        AddText(boxes, left, 10, 80, 30, "")->Color = colour;
    TReportDocument many = ReportSamples::Invoice();
    many.Pages.resize(1);
    for (auto [top, from, to] : {std::tuple{0.0, clRed, clBlue}, {40.0, clBlack, clLime}, {80.0, clYellow, clWhite}}) {
        auto gradient = std::make_unique<TReportGradient>();
        gradient->Bounds = {0, top, 600, 40};
        gradient->BeginColor = from;
        gradient->EndColor = to;
        many.Pages[0].Add(std::move(gradient));
    }
    for (auto [document, closest] : {std::pair{&few, 0}, {&many, 16}}) {
        SCOPED_TRACE(closest);
        const TReportPage& page = document->Pages[0];
        const TSize size = TReportRenderer::PageSize(page, 1);
        TBitmap drawn;
        drawn.SetSize(static_cast<int>(size.cx), static_cast<int>(size.cy));
        TReportRenderer::DrawPage(drawn.Canvas(), page, 0, 0, 1, false);
        std::set<TColor> colours;
        for (int y = 0; y < drawn.Height(); ++y)
            for (int x = 0; x < drawn.Width(); ++x) colours.insert(drawn.Canvas()->Pixels(x, y));
        EXPECT_EQ(colours.size() > 256, closest > 0) << colours.size() << " colours";

        ExportGif(*document, Scratch.File("page.gif"));
        int width = 0;
        const std::vector<TColor> pixels = GifPixels(Scratch.File("page.gif"), width);
        ASSERT_EQ(width, drawn.Width());
        ASSERT_EQ(static_cast<int>(pixels.size()), drawn.Width() * drawn.Height());
        int farthest = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
            farthest = std::max(farthest, ChannelDistance(pixels[i], drawn.Canvas()->Pixels(x, y)));
        }
        EXPECT_LE(farthest, closest);
    }
}

// A page of texts of a megabyte each exports as a picture just as the view shows it: the same part
// of each text, drawn alike.
TEST_F(ExportFailures, APageOfMegabyteTextsExportsAsThePictureTheViewShows) {
    const TReportDocument document = ReportSamples::LongTexts(10);
    auto* form = Construct<TForm>(Application);
    form->SetBounds(0, 0, 900, 700);
    auto* report = new TfrxReport(form);
    report->PreviewPages()->Document() = document;
    auto* preview = new TfrxPreview(form);
    preview->SetParent(form);
    preview->SetBounds(0, 0, 817, 617);
    preview->SetReport(report);
    preview->SetZoom(1.0);
    form->Show();
    TBitmap view;
    vclPaintControl(preview, &view);
    const TRect page = preview->PageRect(0);
    ExportGif(document, Scratch.File("page.gif"));
    int width = 0;
    const std::vector<TColor> pixels = GifPixels(Scratch.File("page.gif"), width);
    ASSERT_EQ(width, page.Width());
    // Inside the paper's border, as far as the view shows the page: the texts stand at its top.
    const TRect shown = preview->ViewRect();
    int differing = 0;
    for (int y = 1; y < std::min(page.Height(), shown.bottom - page.top) - 1; ++y)
        for (int x = 1; x < std::min(page.Width(), shown.right - page.left) - 1; ++x)
            differing += pixels[static_cast<std::size_t>(y * width + x)] != PixelAt(&view, page.left + x, page.top + y);
    EXPECT_EQ(differing, 0);
    delete form;
}

TEST(ReportExport, JpegQualityIsKeptWithinOneToAHundred) {
    TfrxJPEGExport jpeg(nullptr);
    for (auto [set, kept] : {std::pair{0, 1}, {-20, 1}, {80, 80}, {100, 100}, {101, 100}}) {
        jpeg.SetJPEGQuality(set);
        EXPECT_EQ(jpeg.JPEGQuality(), kept) << set;
    }
}

// ---- The JPEG image class ------------------------------------------------------------------------

class JpegImage : public AppTest {};

TEST_F(JpegImage, ABitmapCompressedAndReadBackKeepsItsSizeAndColours) {
    TBitmap bitmap;
    bitmap.SetSize(40, 30);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(Rect(0, 0, 20, 30));
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(95);
    jpeg.Assign(&bitmap);
    jpeg.SaveToFile(Scratch.File("a.jpg"));

    TPicture picture;
    picture.LoadFromFile(Scratch.File("a.jpg"));
    auto* loaded = dynamic_cast<TJPEGImage*>(picture.Graphic());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 40);
    EXPECT_EQ(loaded->Height(), 30);
    const TColor left = PixelAt(loaded->Bitmap(), 5, 15), right = PixelAt(loaded->Bitmap(), 35, 15);
    EXPECT_GT(left & 0xFF, 0xE0);         // red stays red
    EXPECT_LT((left >> 8) & 0xFF, 0x30);
    EXPECT_GT((right >> 8) & 0xFF, 0xE0);  // white stays white

    // A graphic of the same class takes the picture's copy whole.
    std::unique_ptr<TGraphic> copy(RV_CreateGraphics(picture.Graphic()->ClassType()));
    ASSERT_NE(dynamic_cast<TJPEGImage*>(copy.get()), nullptr);
    copy->Assign(picture.Graphic());
    EXPECT_EQ(static_cast<TJPEGImage*>(copy.get())->Data(), loaded->Data());
    EXPECT_EQ(RV_CreateGraphics(nullptr), nullptr);
}

// Data that is no JPEG, and a JPEG whose header claims more pixels than memory could hold, are
// refused as they are read.
TEST_F(JpegImage, DataThatIsNoJpegOrTooLargeIsRefused) {
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    TJPEGImage small;
    small.Assign(&bitmap);
    std::string huge(small.Data().begin(), small.Data().end());
    const std::size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    huge.replace(frame + 5, 4, "\xEA\x60\xEA\x60");  // 60000 x 60000
    for (const std::string& data : {std::string("not a picture"), huge}) {
        Scratch.Write("bad.jpg", data);
        TPicture picture;
        EXPECT_THROW(picture.LoadFromFile(Scratch.File("bad.jpg")), EInvalidGraphic);
        EXPECT_EQ(picture.Graphic(), nullptr);
    }
}

// ---- The rich-text view --------------------------------------------------------------------------

class RichView : public AppTest {};

TEST_F(RichView, AStyleStartsWithItsNamedStylesAndKeepsOnlyTheUsedOnes) {
    TRVStyle style(nullptr);
    std::vector<String> names;
    for (const TFontInfo& f : style.TextStyles()) names.push_back(f.StyleName);
    EXPECT_EQ(names, (std::vector<String>{"Normal text", "Heading", "Subheading", "Keywords", "Jump 1", "Jump 2"}));
    ASSERT_EQ(style.ParaStyles().size(), 2u);
    EXPECT_EQ(style.ParaStyles()[1].StyleName, "Centered");

    TRichView view(nullptr);
    view.SetStyle(&style);
    view.Clear();
    view.Format();
    view.DeleteUnusedStyles(true, true, true);
    EXPECT_EQ(style.TextStyles().size(), 1u);
    ASSERT_EQ(style.ParaStyles().size(), 1u);
    EXPECT_EQ(style.ParaStyles()[0].StyleName, "Paragraph Style");
}

TEST_F(RichView, PicturesAreSavedAsJpegBlocksWithTheirSizes) {
    TRVStyle style(nullptr);
    TRichView view(nullptr);
    view.SetStyle(&style);
    view.SetLeftMargin(0);
    view.SetTopMargin(0);
    view.SetRightMargin(0);
    view.SetBottomMargin(0);
    std::vector<std::vector<std::uint8_t>> data;
    for (int i = 0; i < 2; ++i) {
        TBitmap bitmap;
        bitmap.SetSize(30 + i, 20);
        auto* jpeg = new TJPEGImage;
        jpeg->Assign(&bitmap);
        data.push_back(jpeg->Data());
        view.AddPicture(jpeg);
    }
    view.Format();
    EXPECT_EQ(view.DocumentHeight(), 40);
    ASSERT_TRUE(view.SaveRTF(Scratch.File("doc.rtf"), false));
    const String rtf = Scratch.Read("doc.rtf");
    EXPECT_NE(rtf.find("\\paperw465\\paperh330"), String::npos);  // a line is a little taller than its picture
    EXPECT_NE(rtf.find("\\pict\\jpegblip\\picw30\\pich20\\picwgoal450\\pichgoal300"), String::npos);
    EXPECT_NE(rtf.find("\\pict\\jpegblip\\picw31\\pich20"), String::npos);
    // The hexadecimal block is the JPEG file itself.
    String hex;
    for (char c : rtf.substr(rtf.find("\\pichgoal300\n") + 13)) {
        if (c == '}') break;
        if (c != '\n') hex += c;
    }
    ASSERT_EQ(hex.size(), data[0].size() * 2);
    EXPECT_EQ(hex.substr(0, 8), "ffd8ffe0");

    // A document of megabytes holds every picture whole.
    view.Clear();
    data.clear();
    unsigned noise = 1;
    for (int i = 0; i < 3; ++i) {
        TBitmap bitmap;
        bitmap.SetSize(500, 500);
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 500; ++x) bitmap.Canvas()->SetPixels(x, y, static_cast<TColor>((noise = noise * 1103515245u + 12345u) >> 8 & 0xFFFFFF));
        auto* jpeg = new TJPEGImage;
        jpeg->SetCompressionQuality(100);
        jpeg->Assign(&bitmap);
        data.push_back(jpeg->Data());
        view.AddPicture(jpeg);
    }
    ASSERT_TRUE(view.SaveRTF(Scratch.File("big.rtf"), false));
    const String big = Scratch.Read("big.rtf");
    EXPECT_GT(big.size(), 2u << 20);
    std::size_t at = 0;
    for (const std::vector<std::uint8_t>& picture : data) {
        at = big.find("\\pichgoal7500\n", at);
        ASSERT_NE(at, String::npos);
        at += 14;
        String hex;
        for (; big[at] != '}'; ++at)
            if (big[at] != '\n') hex += big[at];
        ASSERT_EQ(hex.size(), 2 * picture.size());
        for (std::size_t i = 0; i < picture.size(); ++i)
            ASSERT_EQ(std::stoi(hex.substr(2 * i, 2), nullptr, 16), picture[i]) << i;
    }

    // A failed save says so and leaves the older file.
    ::chmod(Scratch.Path().c_str(), 0555);
    view.Clear();
    EXPECT_FALSE(view.SaveRTF(Scratch.File("doc.rtf"), false));
    ::chmod(Scratch.Path().c_str(), 0755);
    EXPECT_EQ(Scratch.Read("doc.rtf"), rtf);
}

// The system's temporary folder is the one named for the test's run.
class TemporaryFolderFor {
public:
    explicit TemporaryFolderFor(const String& folder) {
        if (const char* before = std::getenv("TMPDIR")) FBefore = before;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderFor() {
        if (FBefore) ::setenv("TMPDIR", FBefore->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

private:
    std::optional<String> FBefore;
};

String Hex(const String& bytes) {
    static const char digits[] = "0123456789abcdef";
    String hex;
    for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 0xF]};
    return hex;
}

// The view keeps each picture as its JPEG block in an unnamed file of the temporary folder, not in
// memory: the graphic and the file the picture was read from go at once, the document is written
// from the view's own file, and Clear gives that file back. Where the temporary folder takes no
// file, adding a picture says so.
TEST_F(RichView, PicturesAreKeptInATemporaryFileOfTheViewsOwnUntilCleared) {
    const String temp = Scratch.File("tmp");
    ForceDirectories(temp);
    TemporaryFolderFor folder(temp);
    TRichView view(nullptr);
    std::vector<String> files;
    for (TColor colour : {clRed, clNavy, clOlive}) {
        TBitmap bitmap;
        bitmap.SetSize(60, 40);
        bitmap.Canvas()->Brush()->SetColor(colour);
        bitmap.Canvas()->FillRect(Rect(10, 10, 50, 30));
        TJPEGImage jpeg;
        jpeg.Assign(&bitmap);
        const String file = Scratch.File("FRV_JS." + IntToStr(static_cast<std::int64_t>(files.size()) + 1) + ".jpg");
        jpeg.SaveToFile(file);
        files.push_back(Scratch.Read(ExtractFileName(file)));
        TPicture picture;
        picture.LoadFromFile(file);
        TGraphic* graphic = RV_CreateGraphics(picture.Graphic()->ClassType());
        graphic->Assign(picture.Graphic());
        view.AddPicture(graphic);
        DeleteFile(file);
    }
    EXPECT_EQ(LargestFileOpenIn(temp), static_cast<off_t>(files[0].size() + files[1].size() + files[2].size()));
    ASSERT_TRUE(view.SaveRTF(Scratch.File("doc.rtf"), false));
    String rtf = Scratch.Read("doc.rtf");
    std::erase(rtf, '\n');
    std::size_t at = 0;
    for (const String& file : files) {
        at = rtf.find("\\pichgoal600" + Hex(file) + "}", at);
        EXPECT_NE(at, String::npos) << "each picture whole, in its place";
    }
    // Shown, each picture is read back from there.
    view.Format();
    TBitmap shown;
    vclPaintControl(&view, &shown);
    const std::pair<int, TColor> centres[] = {{25, clRed}, {65, clNavy}, {105, clOlive}};
    for (const auto& [y, colour] : centres) {
        const TColor pixel = PixelAt(&shown, 35, y);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(pixel >> shift & 0xFF, colour >> shift & 0xFF, 24) << y;
    }

    view.Clear();
    EXPECT_EQ(LargestFileOpenIn(temp), -1);
    EXPECT_TRUE(std::filesystem::is_empty(temp.c_str()));

    TemporaryFolderFor missing(Scratch.File("missing"));
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    auto* jpeg = new TJPEGImage;
    jpeg->Assign(&bitmap);
    try {
        view.AddPicture(jpeg);
        ADD_FAILURE() << "a picture without a place to be kept was taken";
    } catch (const EFCreateError& error) {
        EXPECT_NE(error.Message().find(Scratch.File("missing")), String::npos) << error.Message();
    }
    EXPECT_EQ(view.ItemCount(), 0);

    // Given a folder, the view keeps its pictures there, whatever the temporary folder.
    const String beside = Scratch.File("beside");
    ForceDirectories(beside);
    view.SetTempFolder(beside);
    auto* kept = new TJPEGImage;
    kept->Assign(&bitmap);
    view.AddPicture(kept);
    EXPECT_EQ(view.ItemCount(), 1);
    EXPECT_GT(LargestFileOpenIn(beside), 0);
    view.Clear();
    EXPECT_EQ(LargestFileOpenIn(beside), -1);
}

}  // namespace
