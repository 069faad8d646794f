// Opening 4.x files of every shape the program writes, each of about 100 MB or as large as the
// limits of a report let it be: prepared reports of dense pages (50,000 cells a page), of many
// pages (the register), of many distinct object names, of large pictures, the register as UTF-16
// and the names as a .f3z; templates of many pages and of many names. Goal, for each: opened
// within 10 s, its first page made, with the peak memory growing by at most 1.5 GB (measured in a
// process that never held the documents the files were made from).
#include "bench/BenchStart.h"
#include "bench/MedianReporter.h"
#include "bench/Opening.h"
#include "bench/ScratchFolder.h"
#include "report/Fr3Format.h"
#include "report/ReportSamples.h"
#include "vcl/SysUtils.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

constexpr double kTimeGoalMs = 10000;
constexpr double kMemoryGoalMB = 1536;
constexpr double kMB = 1 << 20;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Prepared(const TReportDocument& document) { return SaveFr3(document, fkPrepared, "shape.fp3"); }

// Pages of one large picture each, every picture of its own bytes.
TReportDocument Pictures(int pages, std::size_t bytes) {
    TReportDocument document;
    std::mt19937 random(7);
    for (int p = 0; p < pages; ++p) {
        TReportPage& page = document.AddPage();
        auto picture = std::make_unique<TReportPicture>();
        picture->Name = "Picture" + std::to_string(p + 1);
        picture->Bounds = {0, 0, 600, 800};
        std::vector<std::uint8_t> image(bytes);
        for (auto& byte : image) byte = static_cast<std::uint8_t>(random());
        picture->Image = std::move(image);
        page.Add(std::move(picture));
    }
    return document;
}

// The text as UTF-16 (little-endian, with its byte-order mark), as some programs store XML.
std::string Utf16(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    out.reserve(utf8.size() * 2 + 2);
    auto unit = [&](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = 0;
        const char32_t c = Utf8CharAt(utf8, i, length);
        i += length;
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

struct Maker {
    const char* File;
    std::function<std::string()> Bytes;
};

// Each shape's file. Many pages and dense pages are as large as the limit of objects lets them be.
const std::map<std::string, Maker>& Makers() {
    static const std::map<std::string, Maker> makers = {
        {"BM_DensePages", {"dense.fp3", [] { return Prepared(ReportSamples::Cells(20, 50000)); }}},
        {"BM_ManyPages", {"pages.fp3", [] { return Prepared(ReportSamples::LongReport(23000)); }}},
        {"BM_ManyNames", {"names.fp3", [] { return Prepared(ReportSamples::Cells(11, 50000, true)); }}},
        {"BM_LargePictures", {"pictures.fp3", [] { return Prepared(Pictures(6, 8u << 20)); }}},
        {"BM_Utf16", {"utf16.fp3", [] { return Utf16(Prepared(ReportSamples::LongReport(23000))); }}},
        {"BM_CompressedNames", {"names.f3z", [] { return CompressedReport(Prepared(ReportSamples::Cells(11, 50000, true))); }}},
        {"BM_TemplatePages", {"pages.fr3", [] { return SaveFr3(ReportSamples::LongReport(12000), fkTemplate, "x"); }}},
        {"BM_TemplateNames", {"names.fr3", [] { return SaveFr3(ReportSamples::Cells(17, 50000, true), fkTemplate, "x"); }}},
    };
    return makers;
}

// Writes the shape's file in a child process, so that what making it took is not this process's
// memory when the opening is measured.
std::string MadeApart(const Maker& maker) {
    const std::string path = ScratchFolder() + "/" + maker.File;
    const pid_t child = fork();
    if (child == 0) {
        Write(path, maker.Bytes());
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "cannot make %s\n", path.c_str());
    return path;
}

struct Shape {
    Opening Outcome;
    double SizeMB = 0;
};
std::map<std::string, Shape> shapes;

void Open(benchmark::State& state, const std::string& name) {
    static std::map<std::string, std::string> files;
    auto file = files.find(name);
    if (file == files.end()) file = files.emplace(name, MadeApart(Makers().at(name))).first;
    Shape shape;
    shape.SizeMB = static_cast<double>(std::filesystem::file_size(file->second)) / kMB;
    for (auto _ : state) shape.Outcome = MeasureOpening(file->second);
    if (shape.Outcome.Refused) state.SkipWithError("refused");
    shapes[name] = shape;
}

}  // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv)) return 1;
    for (const auto& [name, maker] : Makers())
        benchmark::RegisterBenchmark(name.c_str(), Open, name)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nGoal: opened within %.0f ms with a peak growth of at most %.0f MB\n", kTimeGoalMs, kMemoryGoalMB);
    for (const auto& [name, shape] : shapes) {
        auto median = reporter.Median.find(name);
        const double ms = median == reporter.Median.end() ? -1 : median->second;
        const bool met = !shape.Outcome.Refused && ms >= 0 && ms <= kTimeGoalMs && shape.Outcome.PeakMB <= kMemoryGoalMB;
        std::printf("%-20s %7.1f MB %s, %8.1f ms, peak +%.1f MB (%.1f MB): %s\n", name.c_str(), shape.SizeMB,
                    shape.Outcome.Refused ? "refused" : "opened", ms, shape.Outcome.PeakMB, shape.Outcome.WholeMB, met ? "met" : "not met");
    }
    return 0;
}
