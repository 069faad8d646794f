// The main window reading and writing large settings files: starting with a hand-edited recent
// list of 10,000 entries, and closing with a settings file of 100,000 lines (the window's own
// sections among many others). Each is one read of the file and at most one atomic replace, so
// both should take milliseconds, not minutes.
#include "bench/BenchStart.h"
#include "bench/ScratchFolder.h"
#include "workbench/MFm.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string& Folder() { return ScratchFolder(); }

void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

std::string RecentList(int entries) {
    std::string text = "[fmM]\nGMaxItems=15\n[FPS]\n";
    for (int i = 0; i < entries; ++i) text += std::to_string(i) + "=" + Folder() + "/r" + std::to_string(i) + ".fp3\n";
    return text;
}

// Sections of other windows and programs, 100,000 lines in all, around the main window's.
std::string CrowdedSettings() {
    std::string text = RecentList(15);
    for (int section = 0, lines = 18; lines < 100000; ++section, lines += 101) {
        text += "[Other" + std::to_string(section) + "]\n";
        for (int key = 0; key < 100; ++key) text += "Key" + std::to_string(key) + "=value " + std::to_string(key) + "\n";
    }
    return text;
}

class Main {
public:
    Main() : FForm(new TfmM(Application)) { FForm->IniFileName = Folder() + "/Orbelin.ini"; }
    ~Main() { delete FForm; }
    TfmM* operator->() const { return FForm; }

private:
    TfmM* FForm;
};

void BM_StartWithTenThousandRecentEntries(benchmark::State& state) {
    Main main;
    WriteFile(main->IniFileName, RecentList(10000));
    for (auto _ : state) main->LoadSettings();
    if (main->GMaxItems != 15) state.SkipWithError("settings not read");
}

void BM_CloseWithAHundredThousandLines(benchmark::State& state) {
    Main main;
    const std::string text = CrowdedSettings();
    WriteFile(main->IniFileName, text);
    main->LoadSettings();
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(main->IniFileName, text);
        state.ResumeTiming();
        main->SaveSettings();
    }
}

BENCHMARK(BM_StartWithTenThousandRecentEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseWithAHundredThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DoneApplication();
    return 0;
}
