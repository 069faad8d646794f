// Opening and saving the 1,000-page prepared report (.fp3) against a bare parse of the same file by
// the fastest XML parser at hand (pugixml reading the file into its document, nothing more): the
// floor any XML loader stands on. Goals: opening takes at most 1.5 times that parse, and its peak
// memory is at most 3 times the file's size. Beside them, what a reader of the report waits for
// after opening: showing a page (made ready and drawn), paging through the whole report, and a
// search of every page's texts for a text that is not there. After each benchmark the peak memory (VmHWM) is
// printed, and what it grew by during the benchmark; where the kernel lets the peak
// mark be lowered (/proc/self/clear_refs), it is lowered to the present size as each benchmark
// starts, so the figure is that benchmark's own peak rather than the largest so far.
// The same report as a 2.x prepared report (.frp) is opened beside it: goals, opening within 1.5
// times the .fp3 loader's time for the same report and with a peak memory at most 3 times its file.
// Reports of many distinct object names (one page of 10,000 and of 40,000 cells, each named on its
// own) are opened, saved as made in code and saved again as read, and an inherited template naming
// every cell of such a page is opened: goal, four times the names take at most 1.5 x 4 times as long.
#include "bench/BenchStart.h"
#include "bench/MedianReporter.h"
#include "bench/ScratchFolder.h"
#include "report/Fr3Format.h"
#include "report/ReportRenderer.h"
#include "report/ReportSamples.h"
#include "report2/FR_Class.h"
#include "report4/frxClass.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 1000;
constexpr double kTimeGoal = 1.5;
constexpr double kMemoryGoal = 3.0;

// The sample report written once into a temporary folder that goes at exit.
struct Files {
    std::string Folder;
    std::string Report;  // long.fp3
    std::string Copy;    // where the save benchmark writes
    std::uintmax_t Size = 0;
    std::string Prepared2;  // long.frp, the same pages
    std::uintmax_t Prepared2Size = 0;
};

const Files& Sample() {
    static const Files* files = [] {
        auto* f = new Files;
        std::string pattern = (std::filesystem::temp_directory_path() / "orbelin-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        f->Folder = pattern;
        f->Report = f->Folder + "/long.fp3";
        f->Copy = f->Folder + "/copy.fp3";
        TfrxPreviewPages pages(nullptr);
        pages.Document() = ReportSamples::LongReport(kPages);
        pages.SaveToFile(f->Report);
        f->Size = std::filesystem::file_size(f->Report);
        f->Prepared2 = f->Folder + "/long.frp";
        TfrReport report2(nullptr);
        report2.EMFPages()->Document() = pages.Document();
        report2.SavePreparedReport(f->Prepared2);
        f->Prepared2Size = std::filesystem::file_size(f->Prepared2);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Sample().Folder, ignored);
        });
        return f;
    }();
    return *files;
}

// The resident size now, from /proc/self/statm; 0 where it cannot be read.
long RssKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The peak resident size: VmHWM, which /proc/self/clear_refs lowers, else ru_maxrss.
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Lowers the kernel's peak mark, which ru_maxrss answers, to the present resident size; false where
// that is not allowed.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

struct Memory {
    long PeakKb = 0;
    long StartKb = 0;      // resident when the benchmark started
    bool OwnPeak = false;  // counted from the benchmark's start, not the process's
};
std::map<std::string, Memory> memoryAfter;

// Notes the peak memory when the benchmark is done (the object lives through its loop).
class MemoryProbe {
public:
    explicit MemoryProbe(const char* name) : FName(name), FStart(RssKb()), FReset(ResetPeak()) {}
    ~MemoryProbe() { memoryAfter[FName] = Memory{PeakRssKb(), FStart, FReset}; }

private:
    std::string FName;
    long FStart;
    bool FReset;
};

bool ResetPeak();

long RssNowKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// What opening a report once adds to the peak resident size of a fresh process (this program
// started again with --opening-memory FILE): its peak after the load less its size before.
long OpeningPeakKb(const char* self, const std::string& report) {
    const std::string command = std::string(self) + " --opening-memory " + report;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    long grown = -1;
    if (std::fscanf(pipe, "%ld", &grown) != 1) grown = -1;
    pclose(pipe);
    return grown;
}

int MeasureOpening(const char* report) {
    ResetPeak();
    const long before = RssNowKb();
    if (std::filesystem::path(report).extension() == ".frp") {
        TfrReport report2(nullptr);
        report2.LoadPreparedReport(report);
    } else {
        TfrxPreviewPages pages(nullptr);
        pages.LoadFromFile(report, true);
    }
    std::printf("%ld\n", PeakRssKb() - before);
    return 0;
}

void SetCounters(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Sample().Size));
}

void BM_PugixmlParse(benchmark::State& state) {
    const Files& files = Sample();
    MemoryProbe probe("BM_PugixmlParse");
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_file(files.Report.c_str())) state.SkipWithError("pugixml cannot parse the report");
        benchmark::DoNotOptimize(document.first_child());
    }
    SetCounters(state);
}

void BM_LoadFp3(benchmark::State& state) {
    const Files& files = Sample();
    MemoryProbe probe("BM_LoadFp3");
    for (auto _ : state) {
        TfrxPreviewPages pages(nullptr);
        pages.LoadFromFile(files.Report, true);
        if (pages.Count() != kPages) state.SkipWithError("wrong page count");
        benchmark::DoNotOptimize(pages.Document().Pages.data());
    }
    SetCounters(state);
}

void BM_LoadFrp(benchmark::State& state) {
    const Files& files = Sample();
    MemoryProbe probe("BM_LoadFrp");
    for (auto _ : state) {
        TfrReport report(nullptr);
        report.LoadPreparedReport(files.Prepared2);
        if (report.EMFPages()->Count() != kPages) state.SkipWithError("wrong page count");
        benchmark::DoNotOptimize(report.EMFPages()->Document().Pages.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.Prepared2Size));
}

void BM_SaveFp3(benchmark::State& state) {
    const Files& files = Sample();
    TfrxPreviewPages pages(nullptr);
    pages.LoadFromFile(files.Report, true);
    MemoryProbe probe("BM_SaveFp3");
    for (auto _ : state) pages.SaveToFile(files.Copy);
    if (std::filesystem::file_size(files.Copy) != files.Size) state.SkipWithError("the copy differs in size");
    SetCounters(state);
}

// Draws a page as the viewer shows it at real size.
void Draw(const TReportPage& page, TBitmap& bitmap) {
    const TSize size = TReportRenderer::PageSize(page, 1.0);
    bitmap.SetSize(size.cx + TReportRenderer::kShadow, size.cy + TReportRenderer::kShadow);
    TReportRenderer::DrawPage(bitmap.Canvas(), page, 0, 0, 1.0);
}

// Showing the next page, one never shown before (each run of the loop a new one; the report is
// opened again, untimed, once every page was shown).
void BM_ShowNextPage(benchmark::State& state) {
    const Files& files = Sample();
    auto pages = std::make_unique<TfrxPreviewPages>(nullptr);
    pages->LoadFromFile(files.Report, true);
    TBitmap bitmap;
    int next = 0;
    for (auto _ : state) {
        if (next == kPages) {
            state.PauseTiming();
            pages = std::make_unique<TfrxPreviewPages>(nullptr);
            pages->LoadFromFile(files.Report, true);
            next = 0;
            state.ResumeTiming();
        }
        Draw(*pages->Page(next++), bitmap);
    }
}

// Opening the report and paging through it from the first page to the last.
void BM_OpenAndShowEveryPage(benchmark::State& state) {
    const Files& files = Sample();
    TBitmap bitmap;
    for (auto _ : state) {
        TfrxPreviewPages pages(nullptr);
        pages.LoadFromFile(files.Report, true);
        for (int i = 0; i < pages.Count(); ++i) Draw(*pages.Page(i), bitmap);
    }
}

// A search through the texts of every page, as the viewer's find does, on a report just opened.
void BM_SearchEveryPage(benchmark::State& state) {
    const Files& files = Sample();
    const String missing = "Платежное требование";
    for (auto _ : state) {
        state.PauseTiming();
        auto pages = std::make_unique<TfrxPreviewPages>(nullptr);
        pages->LoadFromFile(files.Report, true);
        state.ResumeTiming();
        int hits = 0;
        for (int i = 0; i < pages->Count(); ++i)
            ForEachObject(pages->Page(i)->Objects(), [&](TReportObject& object) {
                if (object.Kind() == rkText && static_cast<TReportText&>(object).Text.find(missing) != String::npos) ++hits;
            });
        if (hits != 0) state.SkipWithError("the text searched for is in the report");
        state.PauseTiming();
        pages.reset();
        state.ResumeTiming();
    }
}

// ---- Many names ----

constexpr int kFewNames = 10000;
constexpr int kManyNames = 40000;
constexpr double kNamesGoal = 1.5;

// One prepared page of that many cells, each of a name of its own, as made in code and as its file.
struct NamedCells {
    TReportDocument Document;
    std::string File;
};

const NamedCells& Names(int names) {
    static std::map<int, NamedCells> made;
    auto [at, fresh] = made.try_emplace(names);
    if (fresh) {
        at->second.Document = ReportSamples::Cells(1, names, true);
        at->second.File = ScratchFolder() + "/names" + std::to_string(names) + ".fp3";
        TfrxPreviewPages pages(nullptr);
        pages.Document() = at->second.Document;
        pages.SaveToFile(at->second.File);
    }
    return at->second;
}

void BM_OpenNames(benchmark::State& state) {
    const NamedCells& cells = Names(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TfrxPreviewPages pages(nullptr);
        pages.LoadFromFile(cells.File, true);
        if (pages.Page(0)->ObjectCount() != state.range(0)) state.SkipWithError("wrong object count");
    }
}

// An inherited template naming each cell of its parent, the page of cells as a template beside it.
const std::string& InheritedNames(int names) {
    static std::map<int, std::string> made;
    auto [at, fresh] = made.try_emplace(names);
    if (fresh) {
        const std::string parent = "parent" + std::to_string(names) + ".fr3";
        WriteReportFile(ScratchFolder() + "/" + parent, SaveFr3(Names(names).Document, fkTemplate, parent));
        std::string child = "<inherited ParentReport=\"" + parent + "\"><inherited Name=\"Page1\">";
        for (int i = 1; i <= names; ++i) child += "<inherited Name=\"Cell" + std::to_string(i) + "\" Text=\"changed\"/>";
        at->second = ScratchFolder() + "/inherited" + std::to_string(names) + ".fr3";
        WriteReportFile(at->second, child + "</inherited></inherited>");
    }
    return at->second;
}

void BM_OpenInheritedNames(benchmark::State& state) {
    const std::string& file = InheritedNames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TfrxReport report(nullptr);
        report.LoadFromFile(file, true);
    }
}

void BM_SaveNamesMadeInCode(benchmark::State& state) {
    const NamedCells& cells = Names(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SaveFr3(cells.Document, fkPrepared, "names.fp3").size());
}

void BM_SaveNamesAsRead(benchmark::State& state) {
    const NamedCells& cells = Names(static_cast<int>(state.range(0)));
    TfrxPreviewPages pages(nullptr);
    pages.LoadFromFile(cells.File, true);
    for (auto _ : state) benchmark::DoNotOptimize(SaveFr3(pages.Document(), fkPrepared, "names.fp3").size());
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_PugixmlParse)->Apply(Configure);
BENCHMARK(BM_LoadFp3)->Apply(Configure);
BENCHMARK(BM_LoadFrp)->Apply(Configure);
BENCHMARK(BM_SaveFp3)->Apply(Configure);
BENCHMARK(BM_ShowNextPage)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
BENCHMARK(BM_OpenAndShowEveryPage)->Apply(Configure);
BENCHMARK(BM_SearchEveryPage)->Apply(Configure);
BENCHMARK(BM_OpenNames)->Arg(kFewNames)->Arg(kManyNames)->Apply(Configure);
BENCHMARK(BM_OpenInheritedNames)->Arg(kFewNames)->Arg(kManyNames)->Apply(Configure);
BENCHMARK(BM_SaveNamesMadeInCode)->Arg(kFewNames)->Arg(kManyNames)->Apply(Configure);
BENCHMARK(BM_SaveNamesAsRead)->Arg(kFewNames)->Arg(kManyNames)->Apply(Configure);

// Prints as usual, keeps each benchmark's median time per run and prints the memory figures.
class Reporter : public MedianReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        MedianReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            auto m = memoryAfter.find(name);
            if (m == memoryAfter.end()) continue;
            std::printf("  %s: peak memory %.1f MB%s, %.1f MB above its start\n", name.c_str(),
                        m->second.PeakKb / 1024.0, m->second.OwnPeak ? " during the benchmark" : " of the process so far",
                        (m->second.PeakKb - m->second.StartKb) / 1024.0);
        }
    }
};

void PrintNamesGoal(const MedianReporter& reporter) {
    const double times = static_cast<double>(kManyNames) / kFewNames;
    for (const char* name : {"BM_OpenNames", "BM_OpenInheritedNames", "BM_SaveNamesMadeInCode", "BM_SaveNamesAsRead"}) {
        auto few = reporter.Median.find(std::string(name) + "/" + std::to_string(kFewNames));
        auto many = reporter.Median.find(std::string(name) + "/" + std::to_string(kManyNames));
        if (few == reporter.Median.end() || many == reporter.Median.end()) continue;
        const double ratio = many->second / few->second;
        std::printf("Goal, %s of %d names at most %.1f x %.0f times %d: %.1f ms against %.1f ms, %.2f x, %s\n", name,
                    kManyNames, kNamesGoal, times, kFewNames, many->second, few->second, ratio,
                    ratio <= kNamesGoal * times ? "met" : "not met");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--opening-memory") return MeasureOpening(argv[2]);
    if (!StartBenchmarks(argc, argv)) return 1;
    long before = PeakRssKb();
    const Files& files = Sample();
    std::printf("Report: %d pages, %.1f MB (%ju bytes), as .frp %.1f MB; peak memory after making it %.1f MB (%.1f MB before)\n",
                kPages, static_cast<double>(files.Size) / (1 << 20), files.Size,
                static_cast<double>(files.Prepared2Size) / (1 << 20), PeakRssKb() / 1024.0, before / 1024.0);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    PrintNamesGoal(reporter);
    auto pass = reporter.Median.find("BM_PugixmlParse");
    if (pass == reporter.Median.end()) return 0;
    std::printf("\nMedian time per run, against the bare parse (%.1f ms):\n", pass->second);
    for (const char* name : {"BM_LoadFp3", "BM_LoadFrp", "BM_SaveFp3", "BM_OpenAndShowEveryPage", "BM_SearchEveryPage"}) {
        auto it = reporter.Median.find(name);
        if (it != reporter.Median.end())
            std::printf("%-20s %8.1f ms  %5.2f x\n", name, it->second, it->second / pass->second);
    }
    auto show = reporter.Median.find("BM_ShowNextPage");
    if (show != reporter.Median.end()) std::printf("%-20s %8.3f ms a page\n", "BM_ShowNextPage", show->second);
    auto load = reporter.Median.find("BM_LoadFp3");
    if (load != reporter.Median.end()) {
        const double ratio = load->second / pass->second;
        std::printf("Goal, opening at most %.1f x the bare parse: %.2f x, %s\n", kTimeGoal, ratio,
                    ratio <= kTimeGoal ? "met" : "not met");
    }
    auto frp = reporter.Median.find("BM_LoadFrp");
    if (load != reporter.Median.end() && frp != reporter.Median.end()) {
        const double ratio = frp->second / load->second;
        std::printf("Goal, opening the .frp at most %.1f x the .fp3 loader: %.2f x, %s\n", kTimeGoal, ratio,
                    ratio <= kTimeGoal ? "met" : "not met");
    }
    const std::pair<const char*, std::pair<std::string, std::uintmax_t>> openings[] = {
        {"opening's", {files.Report, files.Size}},
        {"the .frp opening's", {files.Prepared2, files.Prepared2Size}},
    };
    for (const auto& [what, file] : openings) {
        const long opening = OpeningPeakKb(argv[0], file.first);
        if (opening < 0) continue;
        const double ratio = opening * 1024.0 / static_cast<double>(file.second);
        std::printf("Goal, %s peak memory at most %.0f x the file: %.1f MB, %.2f x, %s\n", what, kMemoryGoal,
                    opening / 1024.0, ratio, ratio <= kMemoryGoal ? "met" : "not met");
    }
    return 0;
}
