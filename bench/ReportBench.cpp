// Loading and saving the 1,000-page prepared report (.fp3) against a bare pass of an XML tokenizer
// over the same file, which reads every token and does nothing with it: the floor any XML loader
// stands on. Goal: load and save each take at most three times that pass. After each benchmark the
// peak memory (getrusage ru_maxrss) is printed; where the kernel lets the peak mark be lowered
// (/proc/self/clear_refs), it is lowered to the present size as each benchmark starts, so the
// figure is that benchmark's own peak rather than the largest so far.
#include "report/Fr3Format.h"
#include "report/ReportSamples.h"
#include "report4/frxClass.h"
#include "vcl/SysUtils.h"

#include <QFile>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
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
constexpr double kGoal = 3.0;

// The sample report written once into a temporary folder that goes at exit.
struct Files {
    std::string Folder;
    std::string Report;  // long.fp3
    std::string Copy;    // where the save benchmark writes
    std::uintmax_t Size = 0;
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
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Sample().Folder, ignored);
        });
        return f;
    }();
    return *files;
}

long PeakRssKb() {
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
    bool OwnPeak = false;  // counted from the benchmark's start, not the process's
};
std::map<std::string, Memory> memoryAfter;

// Notes the peak memory when the benchmark is done (the object lives through its loop).
class MemoryProbe {
public:
    explicit MemoryProbe(const char* name) : FName(name), FReset(ResetPeak()) {}
    ~MemoryProbe() { memoryAfter[FName] = Memory{PeakRssKb(), FReset}; }

private:
    std::string FName;
    bool FReset;
};

void SetCounters(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Sample().Size));
}

void BM_XmlTokenizePass(benchmark::State& state) {
    const Files& files = Sample();
    MemoryProbe probe("BM_XmlTokenizePass");
    std::int64_t tokens = 0;
    for (auto _ : state) {
        QFile file(QString::fromStdString(files.Report));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the report");
            break;
        }
        QXmlStreamReader xml(&file);
        tokens = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        if (xml.hasError()) state.SkipWithError("the tokenizer failed");
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = static_cast<double>(tokens);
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

void BM_SaveFp3(benchmark::State& state) {
    const Files& files = Sample();
    TfrxPreviewPages pages(nullptr);
    pages.LoadFromFile(files.Report, true);
    MemoryProbe probe("BM_SaveFp3");
    for (auto _ : state) pages.SaveToFile(files.Copy);
    if (std::filesystem::file_size(files.Copy) != files.Size) state.SkipWithError("the copy differs in size");
    SetCounters(state);
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_XmlTokenizePass)->Apply(Configure);
BENCHMARK(BM_LoadFp3)->Apply(Configure);
BENCHMARK(BM_SaveFp3)->Apply(Configure);

// Prints as usual, keeps each benchmark's median time per run and prints the memory figures.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            Median[name] = run.GetAdjustedRealTime();
            auto m = memoryAfter.find(name);
            if (m == memoryAfter.end()) continue;
            std::printf("  %s: peak memory (ru_maxrss) %.1f MB%s\n", name.c_str(), m->second.PeakKb / 1024.0,
                        m->second.OwnPeak ? " during the benchmark" : " of the process so far");
        }
    }
    std::map<std::string, double> Median;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    long before = PeakRssKb();
    const Files& files = Sample();
    std::printf("Report: %d pages, %.1f MB (%ju bytes); peak memory after making it %.1f MB (%.1f MB before)\n",
                kPages, static_cast<double>(files.Size) / (1 << 20), files.Size, PeakRssKb() / 1024.0,
                before / 1024.0);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto pass = reporter.Median.find("BM_XmlTokenizePass");
    if (pass == reporter.Median.end()) return 0;
    std::printf("\nMedian time per run, against the tokenizer pass (%.1f ms):\n", pass->second);
    bool within = true;
    int compared = 0;
    for (const char* name : {"BM_LoadFp3", "BM_SaveFp3"}) {
        auto it = reporter.Median.find(name);
        if (it == reporter.Median.end()) continue;
        const double ratio = it->second / pass->second;
        std::printf("%-20s %8.1f ms  %5.2f x\n", name, it->second, ratio);
        ++compared;
        if (ratio > kGoal) within = false;
    }
    if (compared > 0) std::printf("Goal, load and save each at most %.0f x the pass: %s\n", kGoal, within ? "met" : "not met");
    return 0;
}
