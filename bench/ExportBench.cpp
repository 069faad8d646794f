// The picture exports of the 1,000-page report against its PDF export: the pages as frames of one
// GIF, as one JPEG file a page, and the 4.x viewer's document of page pictures as its button makes
// it (those JPEG files read back into the rich-text view and written as one RTF document), all cut
// to their ink as the 4.x holder's filters do. Goal: each within 3 times the PDF's time.
#include "bench/BenchStart.h"
#include "bench/MedianReporter.h"
#include "bench/ScratchFolder.h"
#include "report/ReportExport.h"
#include "report/ReportSamples.h"
#include "vcl/Forms.h"
#include "win/Windows.h"
#include "workbench/Frvm4Fm.h"
#include "workbench/MFm.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kPages = 1000;
constexpr double kGoal = 3.0;

const TReportDocument& Pages() {
    static const TReportDocument pages = ReportSamples::LongReport(kPages);
    return pages;
}

const std::string& Folder() { return ScratchFolder(); }

void BM_ExportPdf(benchmark::State& state) {
    for (auto _ : state) ExportPdf(Pages(), Folder() + "/export__.pdf");
}

void BM_ExportGif(benchmark::State& state) {
    TImageExportOptions options;
    options.Crop = true;
    for (auto _ : state) ExportGif(Pages(), Folder() + "/export__.gif", options);
}

void BM_ExportJpegPages(benchmark::State& state) {
    TImageExportOptions options;
    options.SeparateFiles = true;
    options.Crop = true;
    options.Quality = 80;
    for (auto _ : state) ExportJpeg(Pages(), Folder() + "/FRV_JS", options);
}

// A 4.x viewer showing the pages, its scratch folder in the benchmark's.
TfmFrvm4* Viewer() {
    static TfmFrvm4* viewer = [] {
        auto* main = new TfmM(Application);
        main->IniFileName = Folder() + "/Orbelin.ini";
        auto* shown = new TfmFrvm4(main);
        shown->frDes->PreviewPages()->Document() = Pages();
        shown->ProgramDir = Folder();
        shown->JpegQuality = 80;
        // The document is made, not opened.
        winSetShellRecorder([](const std::string&, const std::string&) {});
        return shown;
    }();
    return viewer;
}

void BM_ExportPictureDocument(benchmark::State& state) {
    TfmFrvm4* viewer = Viewer();
    for (auto _ : state) viewer->popRtfJPGClick(viewer->popRtfJPG);
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_ExportPdf)->Apply(Configure);
BENCHMARK(BM_ExportGif)->Apply(Configure);
BENCHMARK(BM_ExportJpegPages)->Apply(Configure);
BENCHMARK(BM_ExportPictureDocument)->Apply(Configure);

}  // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv)) return 1;
    Pages().Pages.front().Objects();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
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
