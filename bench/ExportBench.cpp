// The picture exports of the 1,000-page report against its PDF export: the pages as frames of one
// GIF, as one JPEG file a page, and the 4.x viewer's document of page pictures as its button makes
// it (those JPEG files read back into the rich-text view and written as one RTF document), all cut
// to their ink as the 4.x holder's filters do. Goal: each within 3 times the PDF's time.
// Beside them the peak memory of the GIF and of the document of page pictures against the PDF of
// the same 1,000 and 10,000 pages: each export runs alone in a fresh process (this program started
// again with --export-memory KIND PAGES), which makes the pages, exports them and tells its largest
// resident size since it started. The document of page pictures is made by a 4.x viewer showing
// the pages, which copies them into its second report for the export; the same viewer's PDF export
// is measured too, for an export on the same road. Goal: each peak within 2 times the PDF's.
// Then reports of one photograph on every page (a firm's logo), 2,000 and 10,000 pages of the
// register, each page's picture named from the picture cache as the 4.x generator writes them: the
// 4.x viewer opens the file, makes every page and exports it to PDF and to GIF through its own
// buttons' code, each in a fresh process (--picture-export KIND FILE). Goal: each export's peak
// within 700 MB, the PDF under 50 MB.
// Last, ten pages of photographs of 4000 x 3000 pixels, one of its own on each, shown as
// thumbnails of 120 x 90 pixels: the PDF's time and size.
#include "bench/BenchStart.h"
#include "bench/MedianReporter.h"
#include "bench/Opening.h"
#include "bench/ScratchFolder.h"
#include "report/Fr3Format.h"
#include "report/ReportExport.h"
#include "report/ReportPrint.h"
#include "report/ReportRenderer.h"
#include "report/ReportSamples.h"
#include "report4/frxClass.h"
#include "report4/frxPreview.h"
#include "vcl/Automation.h"
#include "vcl/Printers.h"
#include "vcl/Classes.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"
#include "win/Windows.h"
#include "workbench/Frvm4Fm.h"
#include "workbench/MFm.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPages = 1000;
constexpr double kGoal = 3.0;
constexpr double kMemoryGoal = 2.0;

const TReportDocument& Pages() {
    static const TReportDocument pages = ReportSamples::LongReport(kPages);
    return pages;
}

const std::string& Folder() { return ScratchFolder(); }

void ExportPdfOf(const TReportDocument& pages) { ExportPdf(pages, Folder() + "/export__.pdf"); }

void ExportGifOf(const TReportDocument& pages) {
    TImageExportOptions options;
    options.Crop = true;
    ExportGif(pages, Folder() + "/export__.gif", options);
}

void BM_ExportPdf(benchmark::State& state) {
    for (auto _ : state) ExportPdfOf(Pages());
}

void BM_ExportGif(benchmark::State& state) {
    for (auto _ : state) ExportGifOf(Pages());
}

void BM_ExportJpegPages(benchmark::State& state) {
    TImageExportOptions options;
    options.SeparateFiles = true;
    options.Crop = true;
    options.Quality = 80;
    for (auto _ : state) ExportJpeg(Pages(), Folder() + "/FRV_JS", options);
}

// A 4.x viewer showing the pages, its scratch folder in the benchmark's.
TfmFrvm4* NewViewer(TReportDocument pages) {
    auto* main = new TfmM(Application);
    main->IniFileName = Folder() + "/Orbelin.ini";
    auto* shown = new TfmFrvm4(main);
    shown->frDes->PreviewPages()->Document() = std::move(pages);
    shown->ProgramDir = Folder();
    shown->JpegQuality = 80;
    // The document is made, not opened.
    winSetShellRecorder([](const std::string&, const std::string&) {});
    return shown;
}

TfmFrvm4* Viewer() {
    static TfmFrvm4* viewer = NewViewer(Pages());
    return viewer;
}

// The viewer's exports of pages that it alone holds, as its buttons make them.
void ExportPictureDocumentOf(TReportDocument pages) {
    TfmFrvm4* viewer = NewViewer(std::move(pages));
    viewer->popRtfJPGClick(viewer->popRtfJPG);
}

void ExportViewerPdfOf(TReportDocument pages) {
    TfmFrvm4* viewer = NewViewer(std::move(pages));
    viewer->sbPdfClick(viewer->sbPdf);
}

void BM_ExportPictureDocument(benchmark::State& state) {
    TfmFrvm4* viewer = Viewer();
    for (auto _ : state) viewer->popRtfJPGClick(viewer->popRtfJPG);
}

// The largest resident size of this process in kilobytes. Its own mark (VmHWM) starts afresh
// with the program, where a parent's count of its child (ru_maxrss) also holds the parent's size
// when the child was spawned.
long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// What --export-memory runs in the fresh process: the pages made, exported once, and the peak told.
int ExportAlone(const std::string& kind, int pages) {
    TReportDocument document = ReportSamples::LongReport(pages);
    if (kind == "pdf") ExportPdfOf(document);
    else if (kind == "gif") ExportGifOf(document);
    else if (kind == "pictures") ExportPictureDocumentOf(std::move(document));
    else if (kind == "viewer-pdf") ExportViewerPdfOf(std::move(document));
    else return 2;
    std::printf("%ld\n", PeakKb());
    return 0;
}

// The largest resident size in megabytes of a fresh process that makes the pages and exports them;
// negative when that process failed.
double ExportPeakMb(const std::string& kind, int pages) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --export-memory " + kind + " " + std::to_string(pages) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    long kb = -1;
    if (std::fscanf(pipe, "%ld", &kb) != 1) kb = -1;
    if (pclose(pipe) != 0 || kb < 0) return -1;
    return static_cast<double>(kb) / 1024;
}

std::map<std::string, double> peakMb;  // by kind and pages, "gif/10000"

void BM_ExportPeakMemory(benchmark::State& state, const std::string& kind) {
    const int pages = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double mb = ExportPeakMb(kind, pages);
        if (mb < 0) state.SkipWithError("the export's process failed");
        state.counters["peak_MB"] = mb;
        peakMb[kind + "/" + std::to_string(pages)] = mb;
    }
}

void ConfigurePeak(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(kPages)->Arg(10 * kPages)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

// The export's peak against the other's at each number of pages that both were measured at.
void PrintPeaks(const char* label, const std::string& kind, const char* otherLabel, const std::string& other) {
    for (int pages : {kPages, 10 * kPages}) {
        const auto mine = peakMb.find(kind + "/" + std::to_string(pages));
        const auto theirs = peakMb.find(other + "/" + std::to_string(pages));
        if (mine == peakMb.end() || theirs == peakMb.end() || mine->second <= 0 || theirs->second <= 0) continue;
        const double ratio = mine->second / theirs->second;
        std::printf("Peak memory, %5d pages: %s %6.0f MB, %s %6.0f MB  %5.2f x  goal at most %.0f x: %s\n", pages, label,
                    mine->second, otherLabel, theirs->second, ratio, kMemoryGoal, ratio <= kMemoryGoal ? "met" : "not met");
    }
}

void PrintPeaks() {
    PrintPeaks("GIF", "gif", "PDF", "pdf");
    PrintPeaks("picture RTF", "pictures", "PDF", "pdf");
    PrintPeaks("picture RTF", "pictures", "the viewer's PDF", "viewer-pdf");
}

// ---- One picture on every page ------------------------------------------------------------------

constexpr int kPicturePages = 2000;
constexpr double kPicturePeakGoalMb = 700;
constexpr double kPicturePdfGoalMb = 50;

// The register with the photograph below each page's rows, written as a prepared report: the
// pictures are unnamed, so each page's picture is written whole, naming its picture in the cache.
std::string PictureReport(int pages) {
    TReportDocument document = ReportSamples::LongReport(pages);
    // About 443 KB.
    const std::vector<std::uint8_t> photo = ReportSamples::Photo(1280, 960, 11);
    for (TReportPage& page : document.Pages) {
        auto picture = std::make_unique<TReportPicture>();
        picture->Bounds = {0, 540, 200, 150};
        picture->Image = photo;
        page.Add(std::move(picture));
    }
    return SaveFr3(document, fkPrepared, "pictures.fp3");
}

// The report's file, written once by a child process, so that making it is not counted in any
// process that measures.
const std::string& PictureReportFile(int pages) {
    static std::map<int, std::string> files;
    auto file = files.find(pages);
    if (file != files.end()) return file->second;
    const std::string path = Folder() + "/pictures" + std::to_string(pages) + ".fp3";
    const pid_t child = fork();
    if (child == 0) {
        std::ofstream(path, std::ios::binary) << PictureReport(pages);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "cannot make %s\n", path.c_str());
    return files.emplace(pages, path).first->second;
}

// What --picture-export runs in the fresh process: the 4.x viewer opens the file and makes every
// page, then exports it as its PDF or GIF button does; it tells the resident size with the pages
// made, the export's peak, its time in seconds and the exported file's size in bytes.
int PictureExportAlone(const std::string& kind, const std::string& file) {
    TfmFrvm4* viewer = NewViewer(TReportDocument());
    viewer->ReadPages(file);
    for (const TReportPage& page : viewer->frDes->PreviewPages()->Document().Pages) page.Objects();
    const long madeKb = StatusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    if (kind == "pdf") viewer->ExportReport(3);
    else if (kind == "gif") viewer->ExportReport(4);
    else return 2;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto bytes = std::filesystem::file_size(Folder() + "/export__." + kind);
    std::printf("%ld %ld %.3f %llu\n", madeKb, StatusKb("VmHWM:"), seconds, static_cast<unsigned long long>(bytes));
    return 0;
}

struct PictureExport {
    double MadeMb = -1, PeakMb = -1, Seconds = -1, SizeMb = -1;
};
std::map<std::string, PictureExport> pictureExports;  // by kind and pages, "pdf/2000"

void BM_PictureExport(benchmark::State& state, const std::string& kind) {
    const int pages = static_cast<int>(state.range(0));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command =
        "'" + self + "' --picture-export " + kind + " '" + PictureReportFile(pages) + "' 2>/dev/null";
    for (auto _ : state) {
        PictureExport result;
        long madeKb = -1, peakKb = -1;
        unsigned long long bytes = 0;
        FILE* pipe = popen(command.c_str(), "r");
        const bool read = pipe && std::fscanf(pipe, "%ld %ld %lf %llu", &madeKb, &peakKb, &result.Seconds, &bytes) == 4;
        if (!pipe || pclose(pipe) != 0 || !read) {
            state.SkipWithError("the export's process failed");
            return;
        }
        result.MadeMb = static_cast<double>(madeKb) / 1024;
        result.PeakMb = static_cast<double>(peakKb) / 1024;
        result.SizeMb = static_cast<double>(bytes) / (1 << 20);
        state.counters["made_MB"] = result.MadeMb;
        state.counters["peak_MB"] = result.PeakMb;
        state.counters["export_s"] = result.Seconds;
        state.counters["file_MB"] = result.SizeMb;
        pictureExports[kind + "/" + std::to_string(pages)] = result;
    }
}

void ConfigurePictureExport(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(kPicturePages)->Arg(5 * kPicturePages)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

void PrintPictureExports() {
    for (const auto& [name, e] : pictureExports) {
        const bool pdf = name.rfind("pdf/", 0) == 0;
        const bool met = e.PeakMb <= kPicturePeakGoalMb && (!pdf || e.SizeMb < kPicturePdfGoalMb);
        std::printf("Picture report %-10s pages made %6.0f MB, export peak %6.0f MB, %7.1f s, file %7.1f MB  goal peak "
                    "at most %.0f MB%s: %s\n",
                    name.c_str(), e.MadeMb, e.PeakMb, e.Seconds, e.SizeMb, kPicturePeakGoalMb,
                    pdf ? ", PDF under 50 MB" : "", met ? "met" : "not met");
    }
}

BENCHMARK_CAPTURE(BM_PictureExport, Pdf, std::string("pdf"))->Apply(ConfigurePictureExport);
BENCHMARK_CAPTURE(BM_PictureExport, Gif, std::string("gif"))->Apply(ConfigurePictureExport);

// ---- Paper sizes -----------------------------------------------------------------------------

// The register on larger paper, its rows where they stand on A4: the picture exports draw the
// whole sheet, the PDF only what the page holds.
struct Paper {
    const char* Name;
    double Width, Height;  // millimetres
};
constexpr Paper kPapers[] = {{"A4", 210, 297}, {"A3", 297, 420}, {"A2", 420, 594}};

const Paper* PaperNamed(const std::string& name) {
    for (const Paper& paper : kPapers)
        if (name == paper.Name) return &paper;
    return nullptr;
}

// Exports the viewer's pages as its button of that kind does; false for a kind it has none of.
bool ExportAsTheViewer(TfmFrvm4* viewer, const std::string& kind) {
    if (kind == "pdf") viewer->ExportReport(3);
    else if (kind == "gif") viewer->ExportReport(4);
    else if (kind == "rtf") viewer->ExportReport(2);
    else if (kind == "pictures") viewer->popRtfJPGClick(viewer->popRtfJPG);
    else return false;
    return true;
}

// What a fresh process tells when its work is done: its peak resident size in kilobytes and the
// seconds since start.
int TellPeakAndSeconds(std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld %.3f\n", StatusKb("VmHWM:"), seconds);
    return 0;
}

// The peak in megabytes and the seconds that a fresh process started by the command tells; false
// when it failed.
bool PeakAndSecondsOf(const std::string& command, double& peakMb, double& seconds) {
    long peakKb = -1;
    FILE* pipe = popen(command.c_str(), "r");
    const bool read = pipe && std::fscanf(pipe, "%ld %lf", &peakKb, &seconds) == 2;
    if (!pipe || pclose(pipe) != 0 || !read) return false;
    peakMb = static_cast<double>(peakKb) / 1024;
    return true;
}

// What --paper-export runs in the fresh process: a 4.x viewer showing the register on that paper
// exports it as its PDF, GIF or picture RTF button does; it tells the export's peak resident size
// in kilobytes and its time in seconds.
int PaperExportAlone(const std::string& kind, const std::string& paperName, int pages) {
    const Paper* paper = PaperNamed(paperName);
    if (!paper) return 2;
    TReportDocument document = ReportSamples::LongReport(pages);
    for (TReportPage& page : document.Pages) {
        page.PaperWidth = paper->Width;
        page.PaperHeight = paper->Height;
    }
    TfmFrvm4* viewer = NewViewer(std::move(document));
    const auto start = std::chrono::steady_clock::now();
    if (!ExportAsTheViewer(viewer, kind)) return 2;
    return TellPeakAndSeconds(start);
}

struct PaperExport {
    double PeakMb = -1, Seconds = -1;
};
std::map<std::string, PaperExport> paperExports;  // by paper, kind and pages, "A2/gif/1000"

void BM_PaperExport(benchmark::State& state, const std::string& paper, const std::string& kind) {
    const int pages = static_cast<int>(state.range(0));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command =
        "'" + self + "' --paper-export " + kind + " " + paper + " " + std::to_string(pages) + " 2>/dev/null";
    for (auto _ : state) {
        PaperExport result;
        if (!PeakAndSecondsOf(command, result.PeakMb, result.Seconds)) {
            state.SkipWithError("the export's process failed");
            return;
        }
        state.counters["peak_MB"] = result.PeakMb;
        state.counters["export_s"] = result.Seconds;
        paperExports[paper + "/" + kind + "/" + std::to_string(pages)] = result;
    }
}

void ConfigurePaperExport(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(kPages)->Arg(10 * kPages)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

void PrintPaperExports() {
    for (const Paper& paper : kPapers)
        for (int pages : {kPages, 10 * kPages}) {
            const std::string at = "/" + std::to_string(pages);
            const auto pdf = paperExports.find(paper.Name + std::string("/pdf") + at);
            if (pdf == paperExports.end()) continue;
            for (const char* kind : {"gif", "pictures"}) {
                const auto e = paperExports.find(paper.Name + std::string("/") + kind + at);
                if (e == paperExports.end()) continue;
                const double time = e->second.Seconds / pdf->second.Seconds;
                const double memory = e->second.PeakMb / pdf->second.PeakMb;
                std::printf("%s %5d pages, %-8s %7.1f s %5.2f x, %6.0f MB %5.2f x the PDF's (%.1f s, %.0f MB)  goal at "
                            "most %.0f x and %.0f x: %s\n",
                            paper.Name, pages, kind, e->second.Seconds, time, e->second.PeakMb, memory,
                            pdf->second.Seconds, pdf->second.PeakMb, kGoal, kMemoryGoal,
                            time <= kGoal && memory <= kMemoryGoal ? "met" : "not met");
            }
        }
}

#define PAPER_EXPORTS(paper)                                                                              \
    BENCHMARK_CAPTURE(BM_PaperExport, paper##_Pdf, std::string(#paper), std::string("pdf"))              \
        ->Apply(ConfigurePaperExport);                                                                   \
    BENCHMARK_CAPTURE(BM_PaperExport, paper##_Gif, std::string(#paper), std::string("gif"))              \
        ->Apply(ConfigurePaperExport);                                                                   \
    BENCHMARK_CAPTURE(BM_PaperExport, paper##_PictureDocument, std::string(#paper), std::string("pictures")) \
        ->Apply(ConfigurePaperExport)
PAPER_EXPORTS(A4);
PAPER_EXPORTS(A3);
PAPER_EXPORTS(A2);

// ---- Huge paper --------------------------------------------------------------------------------

// A page of huge paper (width x height in millimetres) that its objects fill: a frame across the
// whole sheet, gradients of three styles, a photograph stretched over a quarter of it, texts, and the register's
// rows at its top left.
TReportDocument HugePage(double width, double height) {
    TReportDocument document = ReportSamples::LongReport(1);
    TReportPage& page = document.Pages[0];
    page.PaperWidth = width;
    page.PaperHeight = height;
    const double w = width * TReportRenderer::kPixelsPerMM, h = height * TReportRenderer::kPixelsPerMM;
    auto frame = std::make_unique<TReportShape>();
    frame->Bounds = {0, 0, w - 80, h - 80};
    frame->Frame.Width = 20;
    page.Add(std::move(frame));
    const TGradientStyle styles[] = {gsVertical, gsElliptic, gsRectangle};
    for (int i = 0; i < 3; ++i) {
        auto gradient = std::make_unique<TReportGradient>();
        gradient->Bounds = {w / 2, i * h / 6, w / 2 - 80, h / 6};
        gradient->Style = styles[i];
        page.Add(std::move(gradient));
    }
    auto picture = std::make_unique<TReportPicture>();
    picture->Bounds = {0, h / 2, w / 2, h / 2 - 80};
    picture->Image = ReportSamples::Photo(1280, 960, 11);
    picture->Stretched = true;
    page.Add(std::move(picture));
    auto text = std::make_unique<TReportText>();
    text->Bounds = {w / 4, h / 4, w / 4, 200};
    text->Text = "Схема размещения оборудования";
    text->Font.Height = -120;
    page.Add(std::move(text));
    return document;
}

// What --huge-page runs in the fresh process: the page drawn by one road (the 4.x viewer's GIF,
// picture RTF, table RTF and PDF exports, printing into a PDF file, report_check's picture, and
// the viewer painting at 500 % in the middle of the sheet and as a whole page); tells the peak
// resident size in kilobytes and the seconds it took.
int HugePageAlone(const std::string& kind, double width, double height) {
    TReportDocument document = HugePage(width, height);
    const auto start = std::chrono::steady_clock::now();
    if (kind == "png") {
        TReportRenderer::SavePagePng(document.Pages[0], Folder() + "/huge.png");
    } else if (kind == "print") {
        Printer()->SetPrinterIndex(-1);
        Printer()->SetFileName(Folder() + "/huge-print.pdf");
        ReportPrintPages(document, 1, 1, 1, "huge");
    } else if (kind == "view") {
        auto* form = Construct<TForm>(Application);
        form->SetBounds(0, 0, 1200, 900);
        auto* preview = new TfrxPreview(form);
        preview->SetParent(form);
        preview->SetAlign(alClient);
        auto* report = new TfrxReport(form);
        report->PreviewPages()->Document() = std::move(document);
        report->SetPreview(preview);
        report->ShowPreparedReport();
        form->Show();
        TBitmap shown;
        preview->SetZoom(5);
        preview->SetHorzPosition(preview->HorzMax() / 2);
        preview->SetVertPosition(preview->VertMax() / 2);
        vclPaintControl(preview, &shown);
        preview->SetZoomMode(zmWholePage);
        vclPaintControl(preview, &shown);
    } else if (!ExportAsTheViewer(NewViewer(std::move(document)), kind)) {
        return 2;
    }
    return TellPeakAndSeconds(start);
}

void BM_HugePage(benchmark::State& state, const std::string& kind, const std::string& paper) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --huge-page " + kind + " " + paper + " 2>/dev/null";
    for (auto _ : state) {
        double peakMb = -1, seconds = -1;
        if (!PeakAndSecondsOf(command, peakMb, seconds)) {
            state.SkipWithError("the drawing's process failed");
            return;
        }
        state.counters["peak_MB"] = peakMb;
        state.counters["draw_s"] = seconds;
        std::printf("Huge paper %s mm, %-8s %6.0f MB, %6.1f s  goal at most 1536 MB and 10 s: %s\n", paper.c_str(),
                    kind.c_str(), peakMb, seconds, peakMb <= 1536 && seconds <= 10 ? "met" : "not met");
    }
}

void ConfigureHugePage(benchmark::internal::Benchmark* benchmark) {
    benchmark->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

#define HUGE_PAGE(kind)                                                                                         \
    BENCHMARK_CAPTURE(BM_HugePage, kind##_10000x10000, std::string(#kind), std::string("10000x10000"))          \
        ->Apply(ConfigureHugePage);                                                                            \
    BENCHMARK_CAPTURE(BM_HugePage, kind##_914x10000, std::string(#kind), std::string("914x10000"))->Apply(ConfigureHugePage)
HUGE_PAGE(gif);
HUGE_PAGE(pictures);
HUGE_PAGE(rtf);
HUGE_PAGE(pdf);
HUGE_PAGE(print);
HUGE_PAGE(png);
HUGE_PAGE(view);

// ---- Photographs shown as thumbnails ------------------------------------------------------------

constexpr int kThumbnailPages = 10;

const TReportDocument& ThumbnailPages() {
    static const TReportDocument pages = [] {
        TReportDocument document;
        for (int i = 0; i < kThumbnailPages; ++i) {
            auto picture = std::make_unique<TReportPicture>();
            picture->Bounds = {20, 20, 120, 90};
            picture->Image = ReportSamples::Photo(4000, 3000, static_cast<unsigned>(i + 1));
            document.AddPage().Add(std::move(picture));
        }
        return document;
    }();
    return pages;
}

double thumbnailPdfMb = -1;

void BM_ThumbnailPdf(benchmark::State& state) {
    const std::string file = Folder() + "/thumbnails.pdf";
    for (auto _ : state) ExportPdf(ThumbnailPages(), file);
    thumbnailPdfMb = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
    state.counters["file_MB"] = thumbnailPdfMb;
}

BENCHMARK(BM_ThumbnailPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void PrintThumbnails() {
    if (thumbnailPdfMb >= 0)
        std::printf("%d photographs of 4000 x 3000 shown as thumbnails of 120 x 90: PDF %.2f MB\n", kThumbnailPages,
                    thumbnailPdfMb);
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_ExportPdf)->Apply(Configure);
BENCHMARK(BM_ExportGif)->Apply(Configure);
BENCHMARK(BM_ExportJpegPages)->Apply(Configure);
BENCHMARK(BM_ExportPictureDocument)->Apply(Configure);
BENCHMARK_CAPTURE(BM_ExportPeakMemory, Pdf, std::string("pdf"))->Apply(ConfigurePeak);
BENCHMARK_CAPTURE(BM_ExportPeakMemory, Gif, std::string("gif"))->Apply(ConfigurePeak);
BENCHMARK_CAPTURE(BM_ExportPeakMemory, PictureDocument, std::string("pictures"))->Apply(ConfigurePeak);
BENCHMARK_CAPTURE(BM_ExportPeakMemory, ViewerPdf, std::string("viewer-pdf"))->Apply(ConfigurePeak);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--export-memory") {
        int alone = 1;
        if (!StartBenchmarks(alone, argv)) return 1;
        return ExportAlone(argv[2], std::atoi(argv[3]));
    }
    if (argc == 4 && std::string(argv[1]) == "--huge-page") {
        int alone = 1;
        if (!StartBenchmarks(alone, argv)) return 1;
        double width = 0, height = 0;
        if (std::sscanf(argv[3], "%lfx%lf", &width, &height) != 2) return 2;
        return HugePageAlone(argv[2], width, height);
    }
    if (argc == 5 && std::string(argv[1]) == "--paper-export") {
        int alone = 1;
        if (!StartBenchmarks(alone, argv)) return 1;
        return PaperExportAlone(argv[2], argv[3], std::atoi(argv[4]));
    }
    if (argc == 4 && std::string(argv[1]) == "--picture-export") {
        int alone = 1;
        if (!StartBenchmarks(alone, argv)) return 1;
        return PictureExportAlone(argv[2], argv[3]);
    }
    if (!StartBenchmarks(argc, argv)) return 1;
    Pages().Pages.front().Objects();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintPeaks();
    PrintPictureExports();
    PrintPaperExports();
    PrintThumbnails();
    auto pdf = reporter.Median.find("BM_ExportPdf");
    if (pdf == reporter.Median.end()) return reporter.Failed ? 1 : 0;
    std::printf("\n%d pages on %ld cores, against the PDF (%.0f ms):\n", kPages, sysconf(_SC_NPROCESSORS_ONLN), pdf->second);
    for (const char* name : {"BM_ExportGif", "BM_ExportJpegPages", "BM_ExportPictureDocument"}) {
        auto it = reporter.Median.find(name);
        if (it == reporter.Median.end()) continue;
        const double ratio = it->second / pdf->second;
        std::printf("%-24s %8.0f ms  %5.2f x  goal at most %.0f x: %s\n", name, it->second, ratio, kGoal,
                    ratio <= kGoal ? "met" : "not met");
    }
    return reporter.Failed ? 1 : 0;
}
