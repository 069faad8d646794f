// Refusing hostile report files of 255 MB (inflated): empty unknown elements in a template, empty
// unknown sections in a prepared report, and the .f3z of a few hundred kilobytes that inflates to
// a page of tiny elements. Goals, for each: refused within 10 s, with the peak memory growing by
// at most 4 times the (inflated) size plus 100 MB and never above 1.5 GB, and the memory back
// within 100 MB of its start afterwards.
#include "bench/BenchStart.h"
#include "bench/ScratchFolder.h"
#include "bench/MedianReporter.h"
#include "report/ReportFiles.h"
#include "report4/frxClass.h"
#include "vcl/Forms.h"
#include "workbench/Frc4Fm.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kSize = 255u << 20;
constexpr double kTimeGoalMs = 10000;
constexpr double kMB = 1 << 20;

const std::string& Folder() { return ScratchFolder(); }

std::string Filled(const std::string& head, const std::string& unit, const std::string& tail) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + head;
    text.reserve(kSize);
    while (text.size() + unit.size() + tail.size() <= kSize) text += unit;
    return text + tail;
}

std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = Folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string Packed(const std::string& pages) {
    uLongf size = compressBound(static_cast<uLong>(pages.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(pages.data()), pages.size(), 9);
    out.resize(size);
    return "F3Z" + out;
}

struct Outcome {
    double PeakMB = 0;
    double AfterMB = 0;
    bool Refused = false;
};
std::map<std::string, Outcome> outcomes;

// Loads through the program's reader of that kind; true when it was refused.
bool Load(const std::string& path) {
    try {
        if (path.ends_with(".f3z")) {
            TfmFrc4 holder(nullptr);
            auto* report = new TfrxReport(&holder);
            auto* preview = new TfrxPreview(&holder);
            preview->SetReport(report);
            holder.LoadCompressedReport(path, preview);
        } else {
            TfrxReport report(nullptr);
            if (path.ends_with(".fr3")) report.LoadFromFile(path, true);
            else report.PreviewPages()->LoadFromFile(path, true);
        }
    } catch (const EReportError&) {
        return true;
    }
    return false;
}

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

void Refuse(benchmark::State& state, const char* name, const std::string& path) {
    Outcome outcome;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const long start = StatusKb("VmRSS:");
        outcome.Refused = Load(path);
        outcome.PeakMB = (StatusKb("VmHWM:") - start) / 1024.0;
        outcome.AfterMB = (StatusKb("VmRSS:") - start) / 1024.0;
    }
    outcomes[name] = outcome;
}

void BM_UnknownElementsFr3(benchmark::State& state) {
    static const std::string path = Write("unknown.fr3", Filled("<TfrxReport>", "<a/>", "</TfrxReport>"));
    Refuse(state, "BM_UnknownElementsFr3", path);
}

void BM_UnknownSectionsFp3(benchmark::State& state) {
    static const std::string path =
        Write("unknown.fp3", Filled("<preparedreport>", "<x/>", "<previewpages><page0/></previewpages></preparedreport>"));
    Refuse(state, "BM_UnknownSectionsFp3", path);
}

void BM_TinyElementsF3z(benchmark::State& state) {
    static const std::string path = Write(
        "tiny.f3z", Packed(Filled("<preparedreport><previewpages><page0>", "<a/>", "</page0></previewpages></preparedreport>")));
    Refuse(state, "BM_TinyElementsF3z", path);
}

BENCHMARK(BM_UnknownElementsFr3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_UnknownSectionsFp3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_TinyElementsF3z)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double memoryGoal = std::min(4 * (kSize / kMB) + 100, 1536.0);
    std::printf("\nGoals: refused within %.0f ms; peak growth at most %.0f MB; back within 100 MB\n", kTimeGoalMs,
                memoryGoal);
    for (const auto& [name, outcome] : outcomes) {
        auto median = reporter.Median.find(name);
        const double ms = median == reporter.Median.end() ? -1 : median->second;
        const bool met = outcome.Refused && ms >= 0 && ms <= kTimeGoalMs && outcome.PeakMB <= memoryGoal &&
                         outcome.AfterMB <= 100;
        std::printf("%-28s %s, %8.1f ms, peak +%.1f MB, after +%.1f MB: %s\n", name.c_str(),
                    outcome.Refused ? "refused" : "ACCEPTED", ms, outcome.PeakMB, outcome.AfterMB, met ? "met" : "not met");
    }
    std::filesystem::remove_all(Folder());
    return 0;
}
