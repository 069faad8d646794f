// What the fuzz targets share: a scratch file for loaders that take a file name, and the check
// that stops the run when a loader breaks its promise.
#pragma once

#include "vcl/System.h"

#include <cstddef>
#include <cstdint>

// Replaces the process's scratch file (in a private folder under /dev/shm or the temporary folder,
// removed at exit) with the bytes and answers its name.
String FuzzWriteScratch(const std::uint8_t* data, std::size_t size, const char* name = "input");
// A fresh name in the scratch folder, no file behind it.
String FuzzScratchName(const char* name);

// Prints the message and aborts, so libFuzzer records the input as a crash.
[[noreturn]] void FuzzFail(const char* what);
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) FuzzFail("check failed: " #condition); \
    } while (0)
