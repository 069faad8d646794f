// The QX data-aware grid over an ADO query of 100,000 records on a shown form: scrolling (a page down
// by the key, a wheel notch, the scroll bar's thumb dragged to anywhere, each repainted at once);
// searching (typing that locates a name, typing that scans a date column to its end without a
// match, F3 to the next match of a typed prefix); sorting the query by a text, a date and a number
// column as an order button does. The time per operation is what a user waits for after a key press
// or click; the goal is at most 100 ms, the pause a user would notice.
#include "bench/BenchStart.h"
#include "bench/MedianReporter.h"
#include "qxlib/QXDBGrid.h"
#include "vcl/ADODB.h"
#include "vcl/Automation.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr double kGoalMs = 100.0;

// Names in a shuffled order so that sorting has work to do; every 1000th starts with "Zz".
String NameOf(int record) {
    const int key = static_cast<int>((static_cast<long long>(record) * 7919) % kRecords);
    return (key % 1000 == 0 ? "Zz " : "Name ") + std::to_string(key);
}

struct Window {
    std::unique_ptr<TForm> Form;
    TADOQuery* Query = nullptr;
    TQXDBGrid* Grid = nullptr;

    Window() {
        Form.reset(Construct<TForm>(nullptr));
        Form->SetBounds(0, 0, 600, 600);
        Query = new TADOQuery(Form.get());
        Query->FieldDefs()->Add("Name", ftString, 30);
        Query->FieldDefs()->Add("Born", ftDate);
        Query->FieldDefs()->Add("Amount", ftFloat);
        Query->Open();
        Query->DisableControls();
        for (int r = 0; r < kRecords; ++r)
            Query->AppendRecord({NameOf(r), Variant::FromDateTime(EncodeDate(1950 + r % 60, 1 + r % 12, 1 + r % 28)),
                                 (r % 1000) * 1.25 - 300});
        Query->EnableControls();
        Query->First();
        auto* source = new TDataSource(Form.get());
        source->SetDataSet(Query);
        Grid = new TQXDBGrid(Form.get());
        Grid->BeginLoading();
        Grid->SetParent(Form.get());
        Grid->SetAlign(alClient);
        Grid->SetDataSource(source);
        Grid->SetOrderCols(2);
        Grid->UseStandardDraw = true;
        Grid->SetDefaultDrawing(false);
        Grid->EndLoading();
        Form->Show();
        Application->ProcessMessages();
        Grid->SetFocus();
    }

    void Repaint() { Grid->Repaint(); }
};

Window& TheWindow() {
    static Window* window = new Window;
    return *window;
}

void BM_PageDown(benchmark::State& state) {
    Window& w = TheWindow();
    w.Query->First();
    for (auto _ : state) {
        if (w.Query->Eof()) w.Query->First();
        vclKey(w.Grid, VK_NEXT);
        w.Repaint();
    }
}

void BM_WheelNotch(benchmark::State& state) {
    Window& w = TheWindow();
    w.Query->SetRecNo(kRecords / 2);
    int delta = -120;
    for (auto _ : state) {
        if (w.Query->Eof() || w.Query->Bof()) delta = -delta;
        w.Grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(delta)) << 16, 0);
        w.Repaint();
    }
}

void BM_ThumbJump(benchmark::State& state) {
    Window& w = TheWindow();
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE;
    GetScrollInfo(w.Grid->Handle(), SB_VERT, &info);
    int step = 0;
    for (auto _ : state) {
        const int pos = info.nMin + (++step * 7919) % (info.nMax - info.nMin + 1);
        w.Grid->Perform(WM_VSCROLL, static_cast<WPARAM>(MAKELPARAM(SB_THUMBPOSITION, pos)), 0);
        w.Repaint();
    }
}

// Typing "Zz 9": each key locates the name from the first record.
void BM_TypeLocate(benchmark::State& state) {
    Window& w = TheWindow();
    w.Grid->CurrentOrderCol = 0;
    for (auto _ : state) {
        vclKey(w.Grid, VK_LEFT);  // a fresh search
        vclTypeText(w.Grid, "Zz 9");
        w.Repaint();
    }
}

// Typing on the date column a text no date starts with: both tries scan every record.
void BM_TypeScanMiss(benchmark::State& state) {
    Window& w = TheWindow();
    w.Grid->CurrentOrderCol = 1;
    for (auto _ : state) {
        vclKey(w.Grid, VK_LEFT);
        vclTypeText(w.Grid, "#");
        w.Repaint();
    }
    w.Grid->CurrentOrderCol = 0;
}

void BM_F3Next(benchmark::State& state) {
    Window& w = TheWindow();
    w.Grid->CurrentOrderCol = 0;
    vclKey(w.Grid, VK_LEFT);
    vclTypeText(w.Grid, "Zz");
    for (auto _ : state) {
        vclKey(w.Grid, VK_F3);
        if (w.Grid->FindText().empty()) vclTypeText(w.Grid, "Zz");  // a miss ends the search
        w.Repaint();
    }
}

void SortBy(benchmark::State& state, const char* first, const char* second) {
    Window& w = TheWindow();
    bool flip = false;
    for (auto _ : state) {
        w.Query->SetSort((flip = !flip) ? first : second);
        w.Repaint();
    }
    w.Query->SetSort("");
}

void BM_SortByText(benchmark::State& state) { SortBy(state, "Name", "Name DESC"); }
void BM_SortByDate(benchmark::State& state) { SortBy(state, "Born", "Born DESC"); }
void BM_SortByNumber(benchmark::State& state) { SortBy(state, "Amount", "Amount DESC"); }

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_PageDown)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_WheelNotch)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_ThumbJump)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_TypeLocate)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_TypeScanMiss)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_F3Next)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_SortByText)->Apply(Configure)->Iterations(3);
BENCHMARK(BM_SortByDate)->Apply(Configure)->Iterations(3);
BENCHMARK(BM_SortByNumber)->Apply(Configure)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nMedian time per operation on %d records (goal: at most %.0f ms each):\n", kRecords, kGoalMs);
    bool within = true;
    for (const auto& [name, ms] : reporter.Median) {
        const bool met = ms <= kGoalMs;
        std::printf("%-20s %10.3f ms%s\n", name.c_str(), ms, met ? "" : "  over the goal");
        if (!met) within = false;
    }
    std::printf("Goal: %s\n", within ? "met" : "not met");
    return 0;
}
