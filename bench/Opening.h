// Opening a report file as the program does, and what that takes of the memory; a .f3z made of
// pages: for the benchmark programs of large and hostile files.
#pragma once

#include "report/ReportFiles.h"
#include "report4/frxClass.h"
#include "workbench/Frc4Fm.h"

#include <malloc.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// Opens the file through the program's reader of its kind (.f3z through the 4.x holder form, .fr3
// as a template, any other as a prepared report) and makes its first page, as a viewer shows it.
// Raises EReportError for a file refused.
inline void OpenReport(const std::string& path) {
    if (path.ends_with(".fr3")) {
        TfrxReport report(nullptr);
        report.LoadFromFile(path, true);
        return;
    }
    TfmFrc4 holder(nullptr);
    auto* report = new TfrxReport(&holder);
    auto* preview = new TfrxPreview(&holder);
    preview->SetReport(report);
    if (path.ends_with(".f3z")) {
        if (!holder.LoadCompressedReport(path, preview)) throw EReportError("not a compressed report");
    } else {
        report->PreviewPages()->LoadFromFile(path, true);
    }
    if (TReportPage* first = report->PreviewPages()->Page(0)) first->Objects();
}

// A figure of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 where it cannot be read.
inline long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

struct Opening {
    bool Refused = false;
    double PeakMB = 0;   // what the peak resident size grew by while opening
    double WholeMB = 0;  // the peak resident size of the whole process while opening
    double AfterMB = 0;  // what the resident size grew by, once the report is gone again
};

// Opens the file once, the peak mark lowered to the present size before (/proc/self/clear_refs).
// The memory an opening before freed is handed back first: reused, it would hide this one's growth.
inline Opening MeasureOpening(const std::string& path) {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long start = StatusKb("VmRSS:");
    Opening opening;
    try {
        OpenReport(path);
    } catch (const EReportError&) {
        opening.Refused = true;
    }
    const long peak = StatusKb("VmHWM:");
    opening.PeakMB = (peak - start) / 1024.0;
    opening.WholeMB = peak / 1024.0;
    opening.AfterMB = (StatusKb("VmRSS:") - start) / 1024.0;
    return opening;
}

// A .f3z as the 4.x holder form writes it: "F3Z" and the pages deflated at level 9.
inline std::string CompressedReport(const std::string& pages) {
    uLongf size = compressBound(static_cast<uLong>(pages.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(pages.data()), pages.size(), 9);
    out.resize(size);
    return "F3Z" + out;
}
