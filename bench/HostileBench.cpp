// Hostile report files: empty unknown elements in a template, empty unknown sections in a prepared
// report and the .f3z of a few hundred kilobytes that inflates to a page of tiny elements, each of
// 255 MB (inflated); unknown elements that each hold a value, 255 MB of them, and as many whose value
// the writer would spell otherwise (so that the reader keeps its spelling); and a source page of
// tiny texts beside as many dictionary entries naming objects it lacks, as a .fp3 of about 1 MB and
// as a .f3z of about 500 KB; prepared pages each of 4,095 distinct empty attributes, 4,000 of them as
// a .f3z of about 700 KB (100 MB inflated), 10,000 (as many as the size of a file allows) as one
// of about 2 MB and 12,500 (past that size, 320 MB inflated) as one of about 2.3 MB. Goals, for
// each: refused or opened within 10 s, the whole process's peak resident size at most 1.5 GB and
// back within 100 MB of its start afterwards; the first three and the pages past the size refused,
// with a peak growth of at most 4 times their (inflated) size plus 100 MB.
#include "bench/BenchStart.h"
#include "bench/ScratchFolder.h"
#include "bench/MedianReporter.h"
#include "bench/Opening.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr std::size_t kSize = 255u << 20;
constexpr double kTimeGoalMs = 10000;
constexpr double kMB = 1 << 20;
constexpr double kMemoryGoalMB = 1536;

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

struct Shape {
    Opening Outcome;
    bool MustRefuse = false;
    double SizeMB = 0;
};
std::map<std::string, Shape> shapes;

void Open(benchmark::State& state, const char* name, const std::string& path, bool mustRefuse) {
    Shape shape;
    shape.MustRefuse = mustRefuse;
    shape.SizeMB = static_cast<double>(std::filesystem::file_size(path)) / kMB;
    for (auto _ : state) shape.Outcome = MeasureOpening(path);
    shapes[name] = shape;
}

void BM_UnknownElementsFr3(benchmark::State& state) {
    static const std::string path = Write("unknown.fr3", Filled("<TfrxReport>", "<a/>", "</TfrxReport>"));
    Open(state, "BM_UnknownElementsFr3", path, true);
}

void BM_UnknownSectionsFp3(benchmark::State& state) {
    static const std::string path =
        Write("unknown.fp3", Filled("<preparedreport>", "<x/>", "<previewpages><page0/></previewpages></preparedreport>"));
    Open(state, "BM_UnknownSectionsFp3", path, true);
}

void BM_TinyElementsF3z(benchmark::State& state) {
    static const std::string path = Write(
        "tiny.f3z", CompressedReport(Filled("<preparedreport><previewpages><page0>", "<a/>", "</page0></previewpages></preparedreport>")));
    Open(state, "BM_TinyElementsF3z", path, true);
}

void BM_UnknownValuesFr3(benchmark::State& state) {
    static const std::string path = Write("values.fr3", Filled("<TfrxReport>", "<a b=\"1\"/>", "</TfrxReport>"));
    Open(state, "BM_UnknownValuesFr3", path, false);
}

void BM_SpelledValuesFr3(benchmark::State& state) {
    static const std::string path = Write("spelled.fr3", Filled("<TfrxReport>", "<a b='>'/>", "</TfrxReport>"));
    Open(state, "BM_SpelledValuesFr3", path, false);
}

// A source page of tiny texts and a dictionary of as many names of objects that page lacks, each
// named by a tiny text on the prepared page.
std::string MissingNames(int count) {
    std::string page, source, dictionary;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        page += "<d" + n + " u=\"a\"/>";
        source += "<TfrxMemoView Name=\"s" + n + "\" Text=\"a\"/>";
        dictionary += "<d" + n + " name=\"Page0.x" + n + "\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport><previewpages><page0>" + page +
           "</page0></previewpages><sourcepages><TfrxReportPage Name=\"Page0\">" + source +
           "</TfrxReportPage></sourcepages><dictionary>" + dictionary + "</dictionary></preparedreport>";
}

void BM_MissingNamesFp3(benchmark::State& state) {
    static const std::string path = Write("missing.fp3", MissingNames(14000));
    Open(state, "BM_MissingNamesFp3", path, false);
}

void BM_MissingNamesF3z(benchmark::State& state) {
    static const std::string path = Write("missing.f3z", CompressedReport(MissingNames(50000)));
    Open(state, "BM_MissingNamesF3z", path, false);
}

// Page elements of 4,095 distinct empty attributes each (named by letters, as short as they come).
std::string AttributePages(int count) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string page = "<page0";
    for (int i = 0; i < 4095; ++i) {
        std::string name;
        for (int n = i;; n = n / 52 - 1) {
            name.insert(name.begin(), letters[n % 52]);
            if (n < 52) break;
        }
        page += " " + name + "=\"\"";
    }
    page += "/>";
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport><previewpages>";
    text.reserve(text.size() + page.size() * static_cast<std::size_t>(count) + 64);
    for (int i = 0; i < count; ++i) text += page;
    return text + "</previewpages></preparedreport>";
}

void BM_AttributePagesF3z(benchmark::State& state) {
    static const std::string path = Write("attributes.f3z", CompressedReport(AttributePages(4000)));
    Open(state, "BM_AttributePagesF3z", path, false);
}

void BM_ManyAttributePagesF3z(benchmark::State& state) {
    static const std::string path = Write("attributes-many.f3z", CompressedReport(AttributePages(10000)));
    Open(state, "BM_ManyAttributePagesF3z", path, false);
}

void BM_OversizedAttributePagesF3z(benchmark::State& state) {
    static const std::string path = Write("attributes-oversized.f3z", CompressedReport(AttributePages(12500)));
    Open(state, "BM_OversizedAttributePagesF3z", path, true);
}

BENCHMARK(BM_UnknownElementsFr3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_UnknownSectionsFp3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_TinyElementsF3z)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_UnknownValuesFr3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_MissingNamesFp3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_MissingNamesF3z)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_AttributePagesF3z)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ManyAttributePagesF3z)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OversizedAttributePagesF3z)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SpelledValuesFr3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nGoals: refused or opened within %.0f ms, the process's peak at most %.0f MB, back within 100 MB; the\n"
                "shapes marked so refused, with a peak growth of at most 4 times their inflated size plus 100 MB\n",
                kTimeGoalMs, kMemoryGoalMB);
    for (const auto& [name, shape] : shapes) {
        auto median = reporter.Median.find(name);
        const double ms = median == reporter.Median.end() ? -1 : median->second;
        const Opening& outcome = shape.Outcome;
        const bool growthMet = !shape.MustRefuse || outcome.PeakMB <= 4 * (kSize / kMB) + 100;
        const bool met = (outcome.Refused || !shape.MustRefuse) && ms >= 0 && ms <= kTimeGoalMs && growthMet &&
                         outcome.WholeMB <= kMemoryGoalMB && outcome.AfterMB <= 100;
        std::printf("%-29s %7.1f MB%s %s, %8.1f ms, peak %.1f MB (+%.1f MB), after +%.1f MB: %s\n", name.c_str(),
                    shape.SizeMB, shape.MustRefuse ? " (to refuse)" : "", outcome.Refused ? "refused" : "opened", ms,
                    outcome.WholeMB, outcome.PeakMB, outcome.AfterMB, met ? "met" : "not met");
    }
    std::filesystem::remove_all(Folder());
    return 0;
}
