// The 4.x preview on the 1,000-page register (long.fp3, loaded from its file as the viewer loads
// it): a search for a text that only the last page holds, and one press of PgDn (the scroll and the
// paint it causes) at real size and at whole page. The figure of the search is its time per page.
// Goals: the whole search in under a second, and a PgDn in under 33 ms, so that a held key (about
// 30 repeats a second) never runs ahead of the pages shown.
#include "bench/BenchStart.h"
#include "bench/MedianReporter.h"
#include "report/ReportSamples.h"
#include "report4/frxPreview.h"
#include "vcl/Automation.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int kPages = 1000;
constexpr double kSearchGoalMs = 1000;
constexpr double kPageDownGoalMs = 33;
const String kLastPageText = "Страница 1000 из 1000";

struct Viewer {
    TForm* Form = nullptr;
    TfrxReport* Report = nullptr;
    TfrxPreview* Preview = nullptr;
};

const Viewer& TheViewer() {
    static const Viewer* viewer = [] {
        auto* v = new Viewer;
        const std::string folder = (std::filesystem::temp_directory_path() / "orbelin-preview-bench").string();
        std::filesystem::create_directories(folder);
        const String file = folder + "/long.fp3";
        {
            TfrxPreviewPages pages(nullptr);
            pages.Document() = ReportSamples::LongReport(kPages);
            pages.SaveToFile(file);
        }
        v->Form = Construct<TForm>(Application);
        v->Form->SetBounds(0, 0, 900, 700);
        v->Report = new TfrxReport(v->Form);
        v->Report->PreviewPages()->LoadFromFile(file, true);
        std::filesystem::remove_all(folder);
        v->Preview = new TfrxPreview(v->Form);
        v->Preview->SetParent(v->Form);
        v->Preview->SetAlign(alClient);
        v->Report->SetPreview(v->Preview);
        v->Report->ShowPreparedReport();
        v->Form->Show();
        return v;
    }();
    return *viewer;
}

void Search(benchmark::State& state, bool caseSensitive) {
    TfrxPreview* preview = TheViewer().Preview;
    for (auto _ : state) {
        if (!preview->FindText(kLastPageText, true, caseSensitive) || preview->FoundPage() != kPages - 1) {
            state.SkipWithError("the text on the last page was not found there");
            break;
        }
    }
    state.counters["per_page"] = benchmark::Counter(kPages, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

void BM_FindOnLastPage(benchmark::State& state) { Search(state, false); }
void BM_FindOnLastPageCaseSensitive(benchmark::State& state) { Search(state, true); }

// One PgDn: the view scrolls by its height and paints what it shows now.
void PageDown(benchmark::State& state, const std::function<void(TfrxPreview*)>& zoom) {
    TfrxPreview* preview = TheViewer().Preview;
    zoom(preview);
    preview->First();
    TBitmap bitmap;
    for (auto _ : state) {
        if (preview->VertPosition() >= preview->VertMax()) preview->First();
        const int before = preview->VertPosition();
        vclKey(preview, VK_NEXT);
        if (preview->VertPosition() <= before) {
            state.SkipWithError("PgDn did not scroll");
            break;
        }
        vclPaintControl(preview, &bitmap);
    }
}

void BM_PageDownRealSize(benchmark::State& state) {
    PageDown(state, [](TfrxPreview* p) { p->SetZoom(1.0); });
}

void BM_PageDownWholePage(benchmark::State& state) {
    PageDown(state, [](TfrxPreview* p) { p->SetZoomMode(zmWholePage); });
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_FindOnLastPage)->Apply(Configure);
BENCHMARK(BM_FindOnLastPageCaseSensitive)->Apply(Configure);
BENCHMARK(BM_PageDownRealSize)->Apply(Configure);
BENCHMARK(BM_PageDownWholePage)->Apply(Configure);

}  // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv)) return 1;
    TheViewer();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool met = !reporter.Failed;
    auto report = [&](const char* name, const char* what, double goal, double per) {
        auto found = reporter.Median.find(name);
        if (found == reporter.Median.end()) return;
        const bool ok = found->second < goal;
        met = met && ok;
        std::printf("%s: %.2f ms", what, found->second);
        if (per > 0) std::printf(" (%.1f us per page)", found->second * 1000 / per);
        std::printf(", goal under %.0f ms: %s\n", goal, ok ? "met" : "not met");
    };
    std::printf("\n");
    report("BM_FindOnLastPage", "Search through 1,000 pages", kSearchGoalMs, kPages);
    report("BM_FindOnLastPageCaseSensitive", "The same with regard to case", kSearchGoalMs, kPages);
    report("BM_PageDownRealSize", "PgDn at real size", kPageDownGoalMs, 0);
    report("BM_PageDownWholePage", "PgDn at whole page", kPageDownGoalMs, 0);
    return met ? 0 : 1;
}
