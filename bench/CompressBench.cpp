// The stream compressor against zlib's own one-call functions on the same 20 MB of prepared-report
// text, both at level 9, and inflating against the floor of zlib inflating through the same
// 4096-byte input and output buffers into a growing memory buffer. The compressor runs as in the
// program, with the application object alive so that it processes waiting messages before every
// block (messages:1), and once without the application object (messages:0) to show what that
// dispatch costs.
#include "bench/BenchStart.h"
#include "bench/MedianReporter.h"
#include "gmqlib/Gmqzip.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// 20u << 20 is 20 × 1,048,576 = 20,971,520 bytes. ReportText adds whole pages until the text
// reaches at least this, so the final text is a little larger: less than one page plus the closing
// tags.
constexpr std::size_t kTextSize = 20u << 20;
// The stream compressor, compress2 in BM_ZlibCompress2 and Packed all use this same level, so the
// sizes and times compare like with like.
constexpr int kLevel = 9;

// Deterministic pseudo-random numbers, so every run compresses the same bytes.
class Lcg {
public:
    // Each call takes one 64-bit linear congruential step, keeps the top 31 bits (the shift by 33)
    // and reduces them modulo range. A range of 0 would divide by zero, so every caller passes a
    // positive bound.
    std::uint32_t Next(std::uint32_t range) {
        FState = FState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(FState >> 33) % range;
    }

private:
    // The seed is fixed, and ReportText makes a fresh Lcg, so every run draws the same sequence
    // and builds byte-for-byte the same text.
    std::uint64_t FState = 20240601;
};

// Gives a whole part in [0, whole) and, when decimals > 0, a dot and a fraction in [0, decimals).
// The fraction has no zero padding, so a draw of 7 prints ".7" and a draw of 70 prints ".70".
std::string Number(Lcg& random, int whole, int decimals) {
    std::string text = std::to_string(random.Next(static_cast<std::uint32_t>(whole)));
    if (decimals > 0) text += "." + std::to_string(random.Next(static_cast<std::uint32_t>(decimals)));
    return text;
}

// Pages of report objects with their attributes, laid out as a prepared 4.x report is.
std::string ReportText() {
    static const char* const kSurnames[] = {"Иванов", "Петров", "Сидоров", "Кузнецова", "Смирнов",
                                            "Попова", "Васильев", "Новикова", "Фёдоров", "Морозова"};
    static const char* const kGoods[] = {"Бумага офисная A4", "Картридж лазерный", "Папка-регистратор",
                                         "Ручка шариковая", "Степлер", "Скрепки 28 мм", "Калькулятор",
                                         "Маркер текстовый", "Блокнот", "Конверт C5"};
    static const char* const kInitials[] = {"А.", "Б.", "В.", "Г.", "Д.", "Е.", "И.", "К.", "Л.", "М.", "Н.", "О."};
    static const char* const kFonts[] = {"Arial", "Times New Roman", "Tahoma", "Courier New"};
    static const char* const kAligns[] = {"haLeft", "haRight", "haCenter", "haBlock"};
    Lcg random;
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preparedreport>\n<previewpages>\n";
    // The size is checked before each page, so the last page is written whole even when it passes
    // kTextSize.
    for (int page = 0; text.size() < kTextSize; ++page) {
        text += "<page" + std::to_string(page) + ">\n<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" "
                "PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
                "BottomMargin=\"10\" Orientation=\"poPortrait\">\n";
        // Each page gets 40 to 79 memo objects, because Next(40) returns 0 to 39.
        const int objects = 40 + static_cast<int>(random.Next(40));
        for (int i = 0; i < objects; ++i) {
            const char* font = kFonts[random.Next(4)];
            text += "<TfrxMemoView Name=\"Memo" + std::to_string(random.Next(2000)) + "\" Left=\"" +
                    Number(random, 700, 100) + "\" Top=\"" + Number(random, 1050, 100) + "\" Width=\"" +
                    Number(random, 300, 100) + "\" Height=\"18.9\" Font.Charset=\"204\" Font.Color=\"0\" "
                    "Font.Height=\"-" + std::to_string(11 + random.Next(6)) + "\" Font.Name=\"" + font +
                    "\" Font.Style=\"" + std::to_string(random.Next(4)) + "\" Frame.Typ=\"" +
                    std::to_string(random.Next(16)) + "\" HAlign=\"" + kAligns[random.Next(4)] +
                    "\" ParentFont=\"False\" VAlign=\"vaCenter\" Text=\"";
            // Each memo's text is one of three kinds, chosen evenly: a surname with two initials,
            // goods with a count, or an amount in rubles. The Cyrillic literals are multi-byte
            // UTF-8, which matches the encoding named in the XML header.
            switch (random.Next(3)) {
            case 0:
                text += std::string(kSurnames[random.Next(10)]) + " " + kInitials[random.Next(12)] +
                        kInitials[random.Next(12)];
                break;
            case 1:
                text += kGoods[random.Next(10)];
                text += ", " + std::to_string(1 + random.Next(500)) + " шт.";
                break;
            default:
                text += Number(random, 1000000, 100) + " руб.";
                break;
            }
            text += "\"/>\n";
        }
        text += "<TfrxLineView Name=\"Line1\" Left=\"0\" Top=\"" + Number(random, 1050, 10) +
                "\" Width=\"718.1\" Height=\"0\" Frame.Typ=\"4\"/>\n</TfrxReportPage>\n</page" +
                std::to_string(page) + ">\n";
    }
    text += "</previewpages>\n</preparedreport>\n";
    return text;
}

const std::string& Text() {
    // The text is built once, on the first call. main calls Text() before running any benchmark,
    // so no timed run pays for building it.
    static const std::string text = ReportText();
    return text;
}

const std::string& Packed() {
    // compressBound gives the worst-case output size. compress2 replaces size with the real
    // length, and the resize trims the rest. If compress2 fails, the exception leaves the static
    // uninitialised, so the next call tries again.
    static const std::string packed = [] {
        uLongf size = compressBound(Text().size());
        std::string out(size, '\0');
        if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Text().data()),
                      Text().size(), kLevel) != Z_OK)
            throw std::runtime_error("compress2 failed");
        out.resize(size);
        return out;
    }();
    return packed;
}

void Load(TMemoryStream& stream, const std::string& data) {
    // The stream is emptied before the write, so a reused stream holds only the new data. The int
    // cast limits the data to INT_MAX bytes; about 20 MB fits.
    stream.SetSize(0);
    stream.WriteBuffer(data.data(), static_cast<int>(data.size()));
}

void SetCounters(benchmark::State& state, std::size_t plainBytes) {
    // Throughput is always counted in uncompressed bytes, both for compressing and for
    // decompressing. For example, 10 iterations of a 20,971,520-byte text report 209,715,200
    // bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plainBytes));
}

// Hides the application object while a benchmark without message dispatch runs.
class MessagesOff {
public:
    explicit MessagesOff(const benchmark::State& state) : FSaved(Application) {
        // range(0) is the "messages" argument, so only construct this in benchmarks registered
        // with Arg. A value of 0 clears the global Application for the run.
        if (state.range(0) == 0) Application = nullptr;
    }
    // The saved pointer is restored when the benchmark function returns. Later benchmarks and
    // DoneApplication in main need the application back.
    ~MessagesOff() { Application = FSaved; }

private:
    TApplication* FSaved;
};

void BM_GmqCompressStream(benchmark::State& state) {
    MessagesOff messages(state);
    TMemoryStream source, destination;
    Load(source, Text());
    for (auto _ : state) {
        if (gmqCompressStream(&source, &destination, kLevel, 0) != 0) state.SkipWithError("compression failed");
        benchmark::DoNotOptimize(destination.Memory());
    }
    // The ratio uses the destination's size after the last iteration. For example, 2 MB out of 20
    // MB gives 10 %.
    state.counters["ratio %"] = 100.0 * static_cast<double>(destination.Size()) / static_cast<double>(Text().size());
    SetCounters(state, Text().size());
}

void BM_ZlibCompress2(benchmark::State& state) {
    // The buffer is allocated once, outside the timed loop.
    std::string out(compressBound(Text().size()), '\0');
    uLongf size = 0;
    for (auto _ : state) {
        // size must be reset on every iteration. compress2 reads it as the buffer's capacity and
        // overwrites it with the compressed length.
        size = out.size();
        if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Text().data()),
                      Text().size(), kLevel) != Z_OK)
            state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ratio %"] = 100.0 * static_cast<double>(size) / static_cast<double>(Text().size());
    SetCounters(state, Text().size());
}

void BM_GmqDecompressStream(benchmark::State& state) {
    MessagesOff messages(state);
    TMemoryStream source, destination;
    Load(source, Packed());
    for (auto _ : state) {
        if (gmqDecompressStream(&source, &destination, 0) != 0) state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(destination.Memory());
    }
    // Only the last iteration's output size is checked, and only after the loop.
    if (destination.Size() != static_cast<std::int64_t>(Text().size())) state.SkipWithError("wrong size");
    SetCounters(state, Text().size());
}

void BM_ZlibUncompress(benchmark::State& state) {
    // The buffer is exactly the text's size. uncompress fails with Z_BUF_ERROR if the output would
    // not fit.
    std::string out(Text().size(), '\0');
    for (auto _ : state) {
        uLongf size = out.size();
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Packed().data()),
                       Packed().size()) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, Text().size());
}

// What inflating costs with 4096-byte buffers and nothing else: the floor of the stream compressor.
// Like the compressor's destination above, the output buffer keeps its memory from run to run.
void BM_ZlibInflate4096(benchmark::State& state) {
    // clear() keeps the vector's capacity. After the first iteration, insert no longer
    // reallocates, which matches the reused destination stream.
    std::vector<unsigned char> out;
    std::size_t size = 0;
    for (auto _ : state) {
        out.clear();
        // Zero-initialising sets zalloc, zfree and opaque to Z_NULL, as inflateInit requires. It
        // also sets avail_in to 0, which makes the first pass refill the input.
        z_stream z{};
        if (inflateInit(&z) != Z_OK) state.SkipWithError("inflateInit failed");
        unsigned char input[4096], output[4096];
        std::size_t taken = 0;
        int r = Z_OK;
        while (r == Z_OK) {
            // Input is refilled only once inflate has consumed all of it; taken is the offset into
            // Packed(). Once everything is taken, n is 0. If inflate then still wants input, it
            // returns Z_BUF_ERROR, which ends the loop and is reported as a failure.
            if (z.avail_in == 0) {
                const std::size_t n = std::min(sizeof input, Packed().size() - taken);
                std::memcpy(input, Packed().data() + taken, n);
                taken += n;
                z.next_in = input;
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = output;
            z.avail_out = sizeof output;
            r = inflate(&z, Z_NO_FLUSH);
            // This appends what inflate wrote: 4096 bytes minus the space left. For example, an
            // avail_out of 96 appends 4000 bytes.
            out.insert(out.end(), output, output + (sizeof output - z.avail_out));
        }
        inflateEnd(&z);
        if (r != Z_STREAM_END) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
        size = out.size();
    }
    if (size != Text().size()) state.SkipWithError("wrong size");
    SetCounters(state, Text().size());
}

// Five repetitions each, run in random order among the others' so that a burst of load on a shared
// machine does not fall on one benchmark alone; the comparison takes their medians.
void Configure(benchmark::internal::Benchmark* benchmark, double minTime) {
    // minTime is in seconds. UseRealTime measures wall-clock time, so message dispatch and other
    // threads count toward it.
    benchmark->Unit(benchmark::kMillisecond)->MinTime(minTime)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);
}

// Arg(1) and Arg(0) register the runs "BM_GmqCompressStream/messages:1" and ".../messages:0".
// compare() in main looks these up by those exact strings.
BENCHMARK(BM_GmqCompressStream)->ArgName("messages")->Arg(1)->Arg(0)->Apply([](auto* b) { Configure(b, 2); });
BENCHMARK(BM_ZlibCompress2)->Apply([](auto* b) { Configure(b, 2); });
BENCHMARK(BM_GmqDecompressStream)->ArgName("messages")->Arg(1)->Arg(0)->Apply([](auto* b) { Configure(b, 1); });
BENCHMARK(BM_ZlibUncompress)->Apply([](auto* b) { Configure(b, 1); });
BENCHMARK(BM_ZlibInflate4096)->Apply([](auto* b) { Configure(b, 1); });

}  // namespace

int main(int argc, char** argv) {
    // argv is copied into a vector so a flag can be inserted right after the program name.
    std::vector<char*> args(argv, argv + argc);
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleaving);  // flags given on the command line come later and win
    argc = static_cast<int>(args.size());
    // The trailing nullptr keeps the convention that argv[argc] is null; it is pushed after argc
    // is taken, so it is not counted.
    args.push_back(nullptr);
    argv = args.data();
    // StartBenchmarks may lower argc as the library removes the flags it recognises.
    if (!StartBenchmarks(argc, argv)) return 1;
    std::printf("Text: %zu bytes; zlib %s; level %d\n", Text().size(), zlibVersion(), kLevel);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The goals count the runs as the program makes them, with messages dispatched: compressing
    // against zlib's one call, inflating against the 4096-byte floor; the other lines show where
    // the time goes.
    int compared = 0;
    bool within = true;
    // If either name has no median, compare prints nothing and the pair counts toward no goal.
    auto compare = [&](const char* ours, const char* theirs, bool counts) {
        auto a = reporter.Median.find(ours), b = reporter.Median.find(theirs);
        if (a == reporter.Median.end() || b == reporter.Median.end()) return;
        // The overhead is measured relative to the reference run. For example, 110 ms against 100
        // ms gives +10.0 %, which still meets the goal because only values above 10 fail.
        const double overhead = 100.0 * (a->second - b->second) / b->second;
        std::printf("%-35s %8.1f ms  %-18s %8.1f ms  overhead %+6.1f %%%s\n", ours, a->second, theirs, b->second,
                    overhead, counts ? "  (goal)" : "");
        if (counts) {
            ++compared;
            if (overhead > 10.0) within = false;
        }
    };
    std::printf("\nMedian time per run:\n");
    compare("BM_GmqCompressStream/messages:1", "BM_ZlibCompress2", true);
    compare("BM_GmqCompressStream/messages:0", "BM_ZlibCompress2", false);
    compare("BM_GmqDecompressStream/messages:1", "BM_ZlibInflate4096", true);
    compare("BM_GmqDecompressStream/messages:1", "BM_ZlibUncompress", false);
    compare("BM_GmqDecompressStream/messages:0", "BM_ZlibInflate4096", false);
    compare("BM_ZlibInflate4096", "BM_ZlibUncompress", false);
    // The verdict is printed only when at least one goal pair was found. The exit status is 0
    // whether or not the goals are met.
    if (compared > 0) std::printf("Goals, overhead at most 10 %% with messages: %s\n", within ? "met" : "not met");
    DoneApplication();
    return 0;
}
