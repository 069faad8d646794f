/*
 * Tests the compressed-report path of TfmFrc4: SaveCompressedReport writes "F3Z" followed by a
 * zlib stream of exactly the bytes a .fp3 save produces, and LoadCompressedReport turns such a
 * file back into the pages of a preview's report. The fixture builds a holder form that owns a
 * report and a preview filled with a sample invoice. Every extra report and preview a test makes
 * is owned by the holder, or by a form, so deleting the holder in TearDown frees them. Other tests
 * cover refusal of foreign, damaged, missing and oversized files, memory bounds while inflating
 * and parsing, large documents that must round-trip equal, and the components and settings the
 * holder carries.
 */
#include "workbench/Frc4Fm.h"
#include "gmqlib/Gmqzip.h"

#include "report/ReportSamples.h"
#include "support/Harness.h"
#include "vcl/Automation.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <memory>

namespace {

class CompressedReports : public AppTest {
protected:
    // The invoice is assigned straight to the report's preview pages after the preview is tied to
    // the report, so no report preparation runs.
    void SetUp() override {
        AppTest::SetUp();
        holder = new TfmFrc4(Application);
        report = new TfrxReport(holder);
        preview = new TfrxPreview(holder);
        preview->SetReport(report);
        report->PreviewPages()->Document() = ReportSamples::Invoice();
    }
    // Only the holder is deleted; report and preview are owned by it.
    void TearDown() override {
        delete holder;
        AppTest::TearDown();
    }

    // The pages as a .fp3 file holds them.
    String Fp3Bytes() {
        // Each call overwrites the same pages.fp3 in the scratch folder and answers its bytes.
        String name = Scratch.File("pages.fp3");
        report->PreviewPages()->SaveToFile(name);
        return Scratch.Read("pages.fp3");
    }

    // Decompresses into a fixed 64 MiB buffer (64 << 20 = 67,108,864 bytes). A larger or broken
    // stream makes uncompress fail, and then the literal "inflate failed" comes back, which cannot
    // equal the expected bytes, so the comparison fails instead of the test crashing.
    static String Inflate(const String& packed) {
        std::vector<char> out(64 << 20);
        uLongf size = out.size();
        int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                            reinterpret_cast<const Bytef*>(packed.data()), packed.size());
        return rc == Z_OK ? String(out.data(), size) : String("inflate failed");
    }

    TfmFrc4* holder = nullptr;
    TfrxReport* report = nullptr;
    TfrxPreview* preview = nullptr;
};

}  // namespace

TEST_F(CompressedReports, SavedPagesReadBackIdenticalAndInflateToTheFp3Bytes) {
    String file = Scratch.File("invoice.f3z");
    ASSERT_TRUE(holder->SaveCompressedReport(file, preview));
    String bytes = Scratch.Read("invoice.f3z");
    ASSERT_GT(bytes.size(), 3u);
    // The first three bytes are the magic; everything after them must inflate to exactly what a
    // .fp3 save writes.
    EXPECT_EQ(bytes.substr(0, 3), "F3Z");
    EXPECT_EQ(Inflate(bytes.substr(3)), Fp3Bytes());

    // A fresh report and preview, owned by the holder, show that loading alone rebuilds a document
    // equal to the saved one.
    auto* other = new TfrxReport(holder);
    auto* otherPreview = new TfrxPreview(holder);
    otherPreview->SetReport(other);
    ASSERT_TRUE(holder->LoadCompressedReport(file, otherPreview));
    EXPECT_TRUE(other->PreviewPages()->Document() == report->PreviewPages()->Document());
}

TEST_F(CompressedReports, ForeignOrDamagedFilesAreRejectedAndLoadNothing) {
    String good = Scratch.File("good.f3z");
    ASSERT_TRUE(holder->SaveCompressedReport(good, preview));
    String packed = Scratch.Read("good.f3z");
    String fp3 = Fp3Bytes();
    struct Case {
        const char* name;
        String content;
    };
    // One byte in the middle is XORed with 0x55, which damages the stream while keeping the file's
    // length.
    String damaged = packed;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    // The cases are: a lower-case magic, the magic with no stream, a plain .fp3 under the .f3z
    // name, a file shorter than the magic, the flipped byte, and the file cut in half. Each case
    // loads into a new empty report, so any partial load would show up as pages.
    for (const Case& c : {Case{"lower.f3z", "f3z" + packed.substr(3)}, Case{"three.f3z", "F3Z"},
                          Case{"renamed.f3z", fp3}, Case{"short.f3z", "F3"}, Case{"damaged.f3z", damaged},
                          Case{"truncated.f3z", packed.substr(0, packed.size() / 2)}}) {
        auto* target = new TfrxReport(holder);
        auto* view = new TfrxPreview(holder);
        view->SetReport(target);
        EXPECT_FALSE(holder->LoadCompressedReport(Scratch.Write(c.name, c.content), view)) << c.name;
        EXPECT_EQ(target->PreviewPages()->Count(), 0) << c.name;
    }
    // A missing file and a null preview both answer false rather than throwing.
    EXPECT_FALSE(holder->LoadCompressedReport(Scratch.File("missing.f3z"), preview));
    EXPECT_FALSE(holder->LoadCompressedReport(good, nullptr));
}

TEST_F(CompressedReports, SavingOverAReadOnlyFileAnswersFalseAndLeavesIt) {
    String file = Scratch.Write("locked.f3z", "old contents");
    // The file is made read-only; the save must fail and leave "old contents" untouched. A path
    // through folders that do not exist must fail too.
    chmod(file.c_str(), 0444);
    EXPECT_FALSE(holder->SaveCompressedReport(file, preview));
    EXPECT_EQ(Scratch.Read("locked.f3z"), "old contents");
    EXPECT_FALSE(holder->SaveCompressedReport(Scratch.File("no/such/folder/x.f3z"), preview));
}

TEST_F(CompressedReports, TheHolderCarriesTheDesignerSettingsAndTheViewersExportFilters) {
    EXPECT_EQ(holder->frxDes->DefaultScriptLanguage(), "C++Script");
    EXPECT_EQ(holder->frxDes->DefaultFont()->Name(), "Arial");
    EXPECT_EQ(holder->frxDes->DefaultFont()->Height(), -13);
    EXPECT_TRUE(holder->frxDes->Restrictions().contains(drDontLoadReport));
    EXPECT_EQ(holder->JPEGExport->JPEGQuality(), 80);
    EXPECT_FALSE(holder->PDFExport->ShowProgress());
    EXPECT_TRUE(holder->XLSExport->ShowProgress());
    EXPECT_EQ(holder->XMLExport->Split(), ssNotSplit);

    // The load-report handler answers true even with no report. Once a designer is attached to the
    // report, the event installed on frxDes also answers true and leaves that designer with
    // UseObjectFont off.
    EXPECT_TRUE(holder->frxDesLoadReport(nullptr));
    auto* designer = new TfrxCustomDesigner(holder, report);
    ASSERT_EQ(report->Designer(), designer);
    EXPECT_TRUE(holder->frxDes->OnLoadReport(report));
    EXPECT_FALSE(designer->UseObjectFont());
}

// What the form carries for the program's 4.x reports, by name and kind, and the hidden rich-text
// view the picture document is put together in.
TEST_F(CompressedReports, TheHolderCarriesThePlacedComponentsAndTheHiddenRichTextView) {
    using Is = bool (*)(TComponent*);
    // Each placed component is checked by name and type. FindComponent answers null for an unknown
    // name, and dynamic_cast of a null pointer yields null, so a missing component fails the same
    // way as one of the wrong type.
    const std::pair<const char*, Is> placed[] = {
        {"HTMLExport", [](TComponent* c) { return dynamic_cast<TfrxHTMLExport*>(c) != nullptr; }},
        {"BMPExport", [](TComponent* c) { return dynamic_cast<TfrxBMPExport*>(c) != nullptr; }},
        {"TIFFExport", [](TComponent* c) { return dynamic_cast<TfrxTIFFExport*>(c) != nullptr; }},
        {"ODSExport", [](TComponent* c) { return dynamic_cast<TfrxODSExport*>(c) != nullptr; }},
        {"ODTExport", [](TComponent* c) { return dynamic_cast<TfrxODTExport*>(c) != nullptr; }},
        {"frxSimpleTextExport1", [](TComponent* c) { return dynamic_cast<TfrxSimpleTextExport*>(c) != nullptr; }},
        {"frxSimpleTextExport2", [](TComponent* c) { return dynamic_cast<TfrxSimpleTextExport*>(c) != nullptr; }},
        {"frxCSVExport1", [](TComponent* c) { return dynamic_cast<TfrxCSVExport*>(c) != nullptr; }},
        {"frxMailExport1", [](TComponent* c) { return dynamic_cast<TfrxMailExport*>(c) != nullptr; }},
        {"frxTXTExport1", [](TComponent* c) { return dynamic_cast<TfrxTXTExport*>(c) != nullptr; }},
        {"frxDotMatrixExport1", [](TComponent* c) { return dynamic_cast<TfrxDotMatrixExport*>(c) != nullptr; }},
        {"frxBarCodeObject1", [](TComponent* c) { return dynamic_cast<TfrxBarCodeObject*>(c) != nullptr; }},
        {"frxOLEObject1", [](TComponent* c) { return dynamic_cast<TfrxOLEObject*>(c) != nullptr; }},
        {"frxRichObject1", [](TComponent* c) { return dynamic_cast<TfrxRichObject*>(c) != nullptr; }},
        {"frxCrossObject1", [](TComponent* c) { return dynamic_cast<TfrxCrossObject*>(c) != nullptr; }},
        {"frxCheckBoxObject1", [](TComponent* c) { return dynamic_cast<TfrxCheckBoxObject*>(c) != nullptr; }},
        {"frxGradientObject1", [](TComponent* c) { return dynamic_cast<TfrxGradientObject*>(c) != nullptr; }},
        {"frxDialogControls1", [](TComponent* c) { return dynamic_cast<TfrxDialogControls*>(c) != nullptr; }},
        {"frxCrypt1", [](TComponent* c) { return dynamic_cast<TfrxCrypt*>(c) != nullptr; }},
        {"frxGZipCompressor1", [](TComponent* c) { return dynamic_cast<TfrxGZipCompressor*>(c) != nullptr; }},
        {"frxDBDataset1", [](TComponent* c) { return dynamic_cast<TfrxDBDataset*>(c) != nullptr; }},
        {"frxBDEComponents1", [](TComponent* c) { return dynamic_cast<TfrxBDEComponents*>(c) != nullptr; }},
        {"frxADOComponents1", [](TComponent* c) { return dynamic_cast<TfrxADOComponents*>(c) != nullptr; }},
        {"frxIBXComponents1", [](TComponent* c) { return dynamic_cast<TfrxIBXComponents*>(c) != nullptr; }},
        {"frx", [](TComponent* c) { return dynamic_cast<TfrxReport*>(c) != nullptr; }},
        {"frp", [](TComponent* c) { return dynamic_cast<TfrxPreview*>(c) != nullptr; }},
        {"rvs", [](TComponent* c) { return dynamic_cast<TRVStyle*>(c) != nullptr; }},
        {"rvw", [](TComponent* c) { return dynamic_cast<TRichView*>(c) != nullptr; }},
    };
    for (const auto& [name, is] : placed) EXPECT_TRUE(is(holder->FindComponent(name))) << name;
    EXPECT_EQ(holder->frp->Report(), holder->frx);

    // The rich-text view stays hidden, uses rvs as its style, has all four margins at zero, and
    // its style holds six text styles and two paragraph styles.
    EXPECT_FALSE(holder->rvw->Visible());
    EXPECT_EQ(holder->rvw->Style(), holder->rvs);
    EXPECT_EQ(holder->rvw->DoInPaletteMode(), rvpaCreateCopies);
    for (int margin : {holder->rvw->LeftMargin(), holder->rvw->RightMargin(), holder->rvw->TopMargin(),
                       holder->rvw->BottomMargin()})
        EXPECT_EQ(margin, 0);
    EXPECT_EQ(holder->rvs->TextStyles().size(), 6u);
    EXPECT_EQ(holder->rvs->ParaStyles().size(), 2u);
    EXPECT_TRUE(holder->GIFExport->CropImages());
    EXPECT_FALSE(holder->JPEGExport->UseFileCache());
    EXPECT_EQ(holder->PDFExport->Subject(), "Orbelin PDF export");
}

TEST_F(CompressedReports, TheThousandPageReportReadsBackEqual) {
    report->PreviewPages()->Document() = ReportSamples::LongReport();
    String file = Scratch.File("long.f3z");
    ASSERT_TRUE(holder->SaveCompressedReport(file, preview));
    // The register compresses well: a stored or failed stream would be near the .fp3's size.
    EXPECT_LT(Scratch.Read("long.f3z").size() * 5, Fp3Bytes().size());

    auto* other = new TfrxReport(holder);
    auto* otherPreview = new TfrxPreview(holder);
    otherPreview->SetReport(other);
    ASSERT_TRUE(holder->LoadCompressedReport(file, otherPreview));
    // The page count is checked before the full comparison, so a short load fails with a clear
    // count.
    ASSERT_EQ(other->PreviewPages()->Count(), 1000);
    EXPECT_TRUE(other->PreviewPages()->Document() == report->PreviewPages()->Document());
}

// As dense as the program writes a page: 50,000 cells, each of its own name.
TEST_F(CompressedReports, APageOfFiftyThousandCellsReadsBackEqual) {
    report->PreviewPages()->Document() = ReportSamples::Cells(1, 50000, true);
    const String file = Scratch.File("cells.f3z");
    ASSERT_TRUE(holder->SaveCompressedReport(file, preview));
    auto* other = new TfrxReport(holder);
    auto* otherPreview = new TfrxPreview(holder);
    otherPreview->SetReport(other);
    ASSERT_TRUE(holder->LoadCompressedReport(file, otherPreview));
    EXPECT_TRUE(other->PreviewPages()->Document() == report->PreviewPages()->Document());
}

// A file of texts of a megabyte each is small on disk and opens in a view that lays out no more of
// each than its box shows; find still finds the last word of a long text, formatted or not.
TEST_F(CompressedReports, AFileOfMegabyteTextsShowsWhatTheBoxesHoldAndFindsTheirLastWords) {
    // Ten long texts go into one file, which must stay under 100,000 bytes on disk.
    report->PreviewPages()->Document() = ReportSamples::LongTexts(10);
    const String file = Scratch.File("long.f3z");
    ASSERT_TRUE(holder->SaveCompressedReport(file, preview));
    EXPECT_LT(Scratch.Read("long.f3z").size(), 100000u) << "ten megabytes of text";

    // The view sits on a visible form at zoom 1.0, 817×617 inside 900×700, so that painting lays
    // out only what the boxes show.
    auto* form = Construct<TForm>(Application);
    form->SetBounds(0, 0, 900, 700);
    auto* shown = new TfrxReport(form);
    auto* view = new TfrxPreview(form);
    view->SetParent(form);
    view->SetBounds(0, 0, 817, 617);
    view->SetReport(shown);
    ASSERT_TRUE(holder->LoadCompressedReport(file, view));
    view->SetZoom(1.0);
    form->Show();
    // The recorder captures the text calls made while the view paints into the bitmap. A call
    // longer than 2000 characters counts as laid out whole; shorter calls add to the total that
    // must stay below 20,000 characters.
    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(view, &bitmap);
    std::size_t laidOut = 0;
    int whole = 0;
    for (const GdiTextCall& call : recorder.Calls()) {
        if (call.text.size() > 2000) ++whole;
        else laidOut += call.text.size();
    }
    EXPECT_EQ(whole, 2) << "only the two unbroken lines are laid out whole, to be aligned";
    EXPECT_LT(laidOut, 10 * 2000u);

    // Find must reach the closing word of both the ninth and the tenth text and report the object
    // named after it, mLong9 or mLong10.
    for (int last : {9, 10}) {
        SCOPED_TRACE(last);
        ASSERT_TRUE(view->FindText("конец" + std::to_string(last) + ".", true, true));
        EXPECT_EQ(view->FoundObject()->Name, "mLong" + std::to_string(last));
    }
    // Deleting the form also frees the report and preview it owns.
    delete form;
}

TEST_F(CompressedReports, AFileThatInflatesPastTheSizeLimitIsRejectedWithoutInflatingItAll) {
    // "F3Z" and a zlib stream of 1 GB of zeros: a few megabytes on the disk.
    z_stream z{};
    // Level 1 deflate is fed 1024 chunks of 1 MiB of zeros, 1 GiB in all. Only the last chunk uses
    // Z_FINISH. The inner loop drains the output 64 KiB at a time until deflate leaves room in the
    // buffer, meaning it has taken all the input.
    ASSERT_EQ(deflateInit(&z, 1), Z_OK);
    std::vector<unsigned char> zeros(1 << 20), out(1 << 16);
    String bomb = "F3Z";
    for (int chunk = 0; chunk < 1024; ++chunk) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        const int flush = chunk == 1023 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            bomb.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    // The whole file must stay under 8 MiB on disk.
    ASSERT_LT(bomb.size(), 8u << 20);

    auto* target = new TfrxReport(holder);
    auto* view = new TfrxPreview(holder);
    view->SetReport(target);
    // The loader itself stops at the limit and names the file; inflating it all first would only
    // have failed later, in the pages' reader, after holding the whole gigabyte.
    String file = Scratch.Write("bomb.f3z", bomb);
    // Loading must throw EReportError, naming the file and the size refusal; returning normally is
    // a failure, and any other exception errors the test.
    try {
        holder->LoadCompressedReport(file, view);
        ADD_FAILURE() << "an oversized report was accepted";
    } catch (const EReportError& e) {
        EXPECT_NE(String(e.what()).find(file), String::npos) << e.what();
        EXPECT_NE(String(e.what()).find("отчёт больше"), String::npos) << e.what();
    }
    // Nothing may be loaded into the target report after the refusal.
    EXPECT_EQ(target->PreviewPages()->Count(), 0);
}

// Some hundred kilobytes that inflate to 64 MB of empty elements: refused while the pages are
// parsed, within four times the inflated size plus 100 MB, and the memory is back afterwards.
TEST_F(CompressedReports, AFileOfMillionsOfTinyElementsIsRefusedWithinBoundedMemory) {
    if (!HeapWatch::Available()) GTEST_SKIP() << "the heap is watched through the address sanitizer";
    // Two shapes are tried: millions of empty elements inside one page, and the same elements
    // placed directly under the root before the preview pages.
    constexpr std::size_t kInflated = 64u << 20;
    const std::pair<String, String> shapes[] = {
        {R"(<?xml version="1.0" encoding="utf-8"?><preparedreport><previewpages><page0>)",
         "</page0></previewpages></preparedreport>"},
        {R"(<?xml version="1.0" encoding="utf-8"?><preparedreport>)", "<previewpages><page0/></previewpages></preparedreport>"},
    };
    for (const auto& [head, tail] : shapes) {
        String pages = head;
        while (pages.size() + tail.size() + 4 <= kInflated) pages += "<a/>";
        pages += tail;
        std::vector<Bytef> packed(compressBound(static_cast<uLong>(pages.size())));
        uLongf packedSize = packed.size();
        ASSERT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(pages.data()), pages.size(), 9), Z_OK);
        // The source text and the packed buffer are released before the watch starts, so neither
        // is held while the loader runs.
        pages = String();
        const String file = Scratch.Write("tiny.f3z", "F3Z" + String(reinterpret_cast<char*>(packed.data()), packedSize));
        packed = {};

        HeapWatch watch;
        EXPECT_THROW(holder->LoadCompressedReport(file, preview), EReportError);
        // The peak may grow by at most 4 × 64 MiB + 100 MiB = 356 MiB, and once the refusal has
        // thrown, no more than 100 MiB may remain.
        EXPECT_LE(watch.PeakGrowth(), 4 * static_cast<std::int64_t>(kInflated) + (100 << 20));
        EXPECT_LE(watch.Growth(), 100 << 20) << "held after the refusal";
    }
}

// Inflating stops once the pages would take the process past what its read budget allows: the file
// is refused before its pages are whole in memory.
TEST_F(CompressedReports, InflatingStopsAtTheReadBudgetsLimit) {
    if (!HeapWatch::Available()) GTEST_SKIP() << "the heap is watched through the address sanitizer";
    constexpr std::size_t kInflated = 64u << 20;
    String file;
    {
        // The pages and the packed buffer live only inside this block, so both are gone before the
        // watch starts.
        const String pages(kInflated, ' ');
        std::vector<Bytef> packed(compressBound(static_cast<uLong>(kInflated)));
        uLongf packedSize = packed.size();
        ASSERT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(pages.data()), pages.size(), 9), Z_OK);
        file = Scratch.Write("large.f3z", "F3Z" + String(reinterpret_cast<char*>(packed.data()), packedSize));
    }
    // The limit is the memory in use now, plus the budget's margin, plus 32 MiB; the budget object
    // applies it for the rest of the test.
    const std::int64_t limit = ReportMemoryInUse() + TReportReadBudget::kMargin + (32 << 20);
    TReportReadBudget budget(limit);
    HeapWatch watch;
    try {
        holder->LoadCompressedReport(file, preview);
        ADD_FAILURE() << "read past the budget's limit";
    } catch (const EReportError& e) {
        // The message gives the limit in whole MiB through limit >> 20; for example, a limit of
        // 314,572,800 bytes shows as 300.
        EXPECT_EQ(String(e.what()), "Не удалось открыть файл «" + file + "»: для чтения файла программе нужно больше " +
                                        std::to_string(limit >> 20) + " МБ памяти: в нём слишком много элементов");
    }
    // The peak must stay below the 64 MiB inflated size, so the refusal comes before the whole
    // text is in memory.
    EXPECT_LT(watch.PeakGrowth(), static_cast<std::int64_t>(kInflated));
}

TEST_F(CompressedReports, DamagedPagesInsideAreReportedUnderTheFilesName) {
    // The pages are valid XML whose single element is damaged; they are packed with the library's
    // own compressor so the zlib layer itself is sound.
    String pages = "<preparedreport><previewpages><page0><b1 t=\"x\"/></page0></previewpages></preparedreport>";
    TMemoryStream in, out;
    in.WriteBuffer(pages.data(), static_cast<int>(pages.size()));
    in.SetPosition(0);
    ASSERT_EQ(gmqCompressStream(&in, &out, 9, 0), 0);
    String file = Scratch.Write("damaged.f3z",
                                "F3Z" + String(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size())));
    try {
        holder->LoadCompressedReport(file, preview);
        ADD_FAILURE() << "damaged pages were accepted";
    } catch (const EReportError& e) {
        // find returning 0 means the message starts with the file's name, followed by the position
        // where the page reader found the damage.
        EXPECT_EQ(String(e.what()).find("Не удалось открыть файл «" + file + "»: строка 1: "), 0u) << e.what();
    }
}
