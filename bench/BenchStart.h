// What every benchmark program does first: the toolkit's application without a display, its fonts
// at 96 dots per inch so that pages lay out alike on every machine, then the benchmark library's
// flags.
#pragma once

#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// False when a flag is none of the library's (it has said which).
inline bool StartBenchmarks(int& argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_FONT_DPI", "96", 1);
    InitApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    return !benchmark::ReportUnrecognizedArguments(argc, argv);
}
