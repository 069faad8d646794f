// The QX list grid with 100,000 rows on a shown form: filling it the way a program does (a row
// appended, its cells and record set, in one update bracket); scrolling (a page down by the key, the
// top row put anywhere as the scroll bar's thumb does, each repainted at once, so the visible rows'
// heights are laid out again); inserting and removing a row at the top; searching (type-ahead and
// find over every row); sorting all rows by keys that are all equal, by random tags, random texts and
// random dates. The time per operation is what a user waits for (after a key press, or for the whole
// grid to fill); the goal is at most 100 ms, the pause a user would notice. A sort's figure is its
// time per row, with the goal of 10 microseconds a row (a second for the 100,000).
#include "bench/BenchStart.h"
#include "bench/MedianReporter.h"
#include "qxlib/QXSGrid.h"
#include "vcl/Automation.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr double kGoalMs = 100.0;

String NameOf(int row) { return "Name " + std::to_string(row) + (row % 7 == 0 ? "\nsecond line" : ""); }

// A form with a grid of two columns, the first of which wraps the longer names.
struct Window {
    std::unique_ptr<TForm> Form;
    TQXSGrid* Grid = nullptr;

    Window() {
        Form.reset(Construct<TForm>(nullptr));
        Form->SetBounds(0, 0, 500, 600);
        Grid = new TQXSGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetAlign(alClient);
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(0);
        Grid->SetColCount(2);
        Grid->SetColWidths(0, 90);
        Grid->SetColWidths(1, 300);
        Grid->OnDrawCell = [this](TObject*, int col, int row, TRect rect, TGridDrawState) {
            Grid->FillGsl(row, col, "");
            Grid->DrawCellText(row, col, rect, ttoTopLeft, false, "", 0);
            Grid->DrawStrings(row, col, rect, ttoTopLeft);
            Grid->ClearGsl();
        };
        Form->Show();
        Application->ProcessMessages();
        Grid->SetFocus();
    }

    void Fill() {
        Grid->Clear();
        Grid->BeginUpdate();
        for (int r = 0; r < kRows; ++r) {
            if (r > 0) Grid->AppendRow();
            Grid->SetCells(0, r, NameOf(r));
            Grid->SetCells(1, r, "Street " + std::to_string(r % 977) + ", house " + std::to_string(r % 31));
            Grid->SetRowID(r, r + 1);
        }
        Grid->EndUpdate();
    }
};

Window& TheWindow() {
    static Window* window = new Window;
    return *window;
}

void Filled() {
    Window& w = TheWindow();
    if (w.Grid->RowCount() != kRows) w.Fill();
}

void BM_FillRows(benchmark::State& state) {
    Window& w = TheWindow();
    for (auto _ : state) {
        w.Fill();
        w.Grid->Repaint();
    }
    state.counters["rows"] = kRows;
    state.counters["per row us"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

// A page down by the key from wherever the last one left the grid, then the repaint.
void BM_PageDown(benchmark::State& state) {
    Filled();
    TQXSGrid* grid = TheWindow().Grid;
    grid->SetRow(0);
    for (auto _ : state) {
        if (grid->Row() >= kRows - 1) grid->SetRow(0);
        vclKey(grid, VK_NEXT);
        grid->Repaint();
    }
}

// The top row put anywhere (as the scroll bar's thumb drops it), then the repaint.
void BM_JumpTopRow(benchmark::State& state) {
    Filled();
    TQXSGrid* grid = TheWindow().Grid;
    int step = 0;
    for (auto _ : state) {
        grid->SetTopRow((step++ * 7919) % kRows);
        grid->Repaint();
    }
}

// A row inserted at the top and removed again: every row below moves, cells, record and height.
void BM_InsertFirstRow(benchmark::State& state) {
    Filled();
    TQXSGrid* grid = TheWindow().Grid;
    for (auto _ : state) {
        grid->SetRow(0);
        grid->InsertRow();
        grid->RemoveRows(0, 1);
        grid->Repaint();
    }
    if (grid->RowCount() != kRows) state.SkipWithError("the rows did not come back");
}

// A typed letter that no row begins with: the whole grid is scanned twice (the text, then the
// letter alone).
void BM_TypeAheadMiss(benchmark::State& state) {
    Filled();
    TQXSGrid* grid = TheWindow().Grid;
    grid->SetRow(0);
    for (auto _ : state) {
        vclKey(grid, 0, 0, U'ж');
        grid->Repaint();
        grid->ClearStrings();
    }
}

// The find text stands only in the last row: FindString scans every row.
void BM_FindLastRow(benchmark::State& state) {
    Filled();
    TQXSGrid* grid = TheWindow().Grid;
    for (auto _ : state) {
        grid->SetRow(0);
        grid->FndStr = "NAME " + std::to_string(kRows - 1);
        grid->FindString();
        grid->Repaint();
    }
    if (grid->Row() != kRows - 1) state.SkipWithError("the last row was not found");
}

// ---- Sorting: a grid of its own, its keys dealt again (untimed) before each sort ----

constexpr double kSortGoalUsPerRow = 10.0;

std::uint32_t Scramble(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x45D9F3Bu;
    value ^= value >> 16;
    return value;
}

Window& SortWindow() {
    static Window* window = [] {
        auto* w = new Window;
        w->Fill();
        return w;
    }();
    return *window;
}

// Column 0 a name, column 1 a date "dd.mm.yyyy" of 1950-2049, the tag a number; random ones differ
// with every deal, the equal ones are all the same.
void DealKeys(TQXSGrid* grid, bool random, std::uint32_t deal) {
    for (int r = 0; r < kRows; ++r) {
        const std::uint32_t key = random ? Scramble(static_cast<std::uint32_t>(r) * 2654435761u + deal) : 7u;
        grid->SetRowTag(r, static_cast<int>(key % 1000000u));
        grid->SetCells(0, r, "Name " + std::to_string(key % 1000000u));
        const unsigned day = key % 28 + 1, month = key / 28 % 12 + 1, year = key / 336 % 100 + 1950;
        char date[16];
        std::snprintf(date, sizeof date, "%02u.%02u.%04u", day, month, year);
        grid->SetCells(1, r, date);
    }
}

template <typename Less>
bool InOrder(TQXSGrid* grid, const Less& less) {
    for (int r = 1; r < kRows; ++r)
        if (less(r, r - 1)) return false;
    return true;
}

template <typename Sort, typename Less>
void RunSort(benchmark::State& state, bool random, const Sort& sort, const Less& less) {
    TQXSGrid* grid = SortWindow().Grid;
    std::uint32_t deal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DealKeys(grid, random, ++deal);
        state.ResumeTiming();
        sort(grid);
        grid->Repaint();
    }
    if (!InOrder(grid, less)) state.SkipWithError("the rows are not in order");
    state.counters["per row us"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

void BM_SortEqualTags(benchmark::State& state) {
    RunSort(
        state, false, [](TQXSGrid* grid) { grid->SortByTag(false, crDefault); },
        [](int, int) { return false; });
}

void BM_SortRandomTags(benchmark::State& state) {
    RunSort(
        state, true, [](TQXSGrid* grid) { grid->SortByTag(false, crDefault); },
        [](int a, int b) { return SortWindow().Grid->GetRowTag(a) < SortWindow().Grid->GetRowTag(b); });
}

void BM_SortRandomTexts(benchmark::State& state) {
    RunSort(
        state, true, [](TQXSGrid* grid) { grid->SortBy(0, false, false, crDefault); },
        [](int a, int b) {
            TQXSGrid* grid = SortWindow().Grid;
            return AnsiCompareStr(grid->Cells(0, a), grid->Cells(0, b)) < 0;
        });
}

void BM_SortRandomDates(benchmark::State& state) {
    auto key = [](int row) { return SortWindow().Grid->SumTypedColsText("1", "D", row); };
    RunSort(
        state, true, [](TQXSGrid* grid) { grid->SortByTypedCols("1", "D", false, false, crDefault); },
        [key](int a, int b) { return key(a) < key(b); });
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_FillRows)->Apply(Configure)->Iterations(3);
BENCHMARK(BM_PageDown)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_JumpTopRow)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_InsertFirstRow)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_TypeAheadMiss)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_FindLastRow)->Apply(Configure)->MinTime(1);
BENCHMARK(BM_SortEqualTags)->Apply(Configure)->Iterations(3);
BENCHMARK(BM_SortRandomTags)->Apply(Configure)->Iterations(3);
BENCHMARK(BM_SortRandomTexts)->Apply(Configure)->Iterations(3);
BENCHMARK(BM_SortRandomDates)->Apply(Configure)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nMedian time per operation on %d rows (goal: at most %.0f ms each, a sort %.0f us a row):\n",
                kRows, kGoalMs, kSortGoalUsPerRow);
    bool within = true;
    for (const auto& [name, ms] : reporter.Median) {
        const bool sort = name.rfind("BM_Sort", 0) == 0;
        const double perRowUs = ms * 1000.0 / kRows;
        const bool met = sort ? perRowUs <= kSortGoalUsPerRow : ms <= kGoalMs;
        std::printf("%-20s %10.3f ms", name.c_str(), ms);
        if (sort) std::printf("  %7.3f us a row", perRowUs);
        std::printf("%s\n", met ? "" : "  over the goal");
        if (!met) within = false;
    }
    std::printf("Goal: %s\n", within ? "met" : "not met");
    return 0;
}
