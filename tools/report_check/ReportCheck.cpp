// Loads report files with the program's own loaders and says what each holds:
//   report_check [--png DIR] FILE...
// One line per file: "OK" or "FAIL", "kind=<extension> pages=N objects=KEPT/INFILE" (the objects
// the model holds and the objects the file held, "?" where a format does not count them), the
// file's path and, for a failure, " -- " and the error. The last line is "N loaded, M failed".
// With --png, page 1 of each loaded file is drawn into DIR as <file name>.png (templates as their
// designer shows them). The exit status is 1 when a file failed, 2 for a wrong command line.
#include "workbench/Frc4Fm.h"
#include "report/ReportRenderer.h"
#include "report2/FR_Class.h"
#include "report4/frxClass.h"
#include "vcl/SysUtils.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

namespace {

struct Loaded {
    TReportDocument Document;
    bool Template = false;
};

Loaded Load(const String& fileName, const String& kind) {
    Loaded loaded;
    if (kind == "fr3") {
        TfrxReport report(nullptr);
        report.LoadFromFile(fileName, true);
        loaded.Document = std::move(report.Document());
        loaded.Template = true;
    } else if (kind == "fp3") {
        TfrxReport report(nullptr);
        report.PreviewPages()->LoadFromFile(fileName, true);
        loaded.Document = std::move(report.PreviewPages()->Document());
    } else if (kind == "f3z") {
        std::unique_ptr<TfmFrc4> holder(new TfmFrc4(nullptr));
        auto* report = new TfrxReport(holder.get());
        auto* preview = new TfrxPreview(holder.get());
        preview->SetReport(report);
        if (!holder->LoadCompressedReport(fileName, preview))
            throw Exception(fileName + ": не сжатый отчёт (нет метки F3Z или данные повреждены)");
        loaded.Document = std::move(report->PreviewPages()->Document());
    } else if (kind == "frf") {
        TfrReport report(nullptr);
        report.LoadFromFile(fileName);
        loaded.Document = std::move(report.Pages());
        loaded.Template = true;
    } else if (kind == "frp") {
        TfrReport report(nullptr);
        report.LoadPreparedReport(fileName);
        loaded.Document = std::move(report.EMFPages()->Document());
    } else {
        throw Exception(fileName + ": неизвестное расширение отчёта");
    }
    return loaded;
}

int Run(const std::vector<String>& files, const String& pngFolder) {
    int ok = 0, failed = 0;
    for (const String& file : files) {
        String kind = LowerCase(ExtractFileExt(file));
        if (!kind.empty() && kind[0] == '.') kind.erase(0, 1);
        try {
            Loaded loaded = Load(file, kind);
            const TReportDocument& d = loaded.Document;
            String inFile = d.ObjectsInFile < 0 ? String("?") : IntToStr(d.ObjectsInFile);
            std::printf("OK kind=%s pages=%d objects=%lld/%s %s\n", kind.c_str(), d.PageCount(),
                        static_cast<long long>(d.ObjectCount()), inFile.c_str(), file.c_str());
            if (!pngFolder.empty() && d.PageCount() > 0)
                TReportRenderer::SavePagePng(d.Pages[0], IncludeTrailingPathDelimiter(pngFolder) + ExtractFileName(file) + ".png",
                                             1, loaded.Template);
            ++ok;
        } catch (const std::exception& e) {
            std::printf("FAIL kind=%s pages=0 objects=0/0 %s -- %s\n", kind.c_str(), file.c_str(), e.what());
            ++failed;
        }
        std::fflush(stdout);
    }
    std::printf("%d loaded, %d failed\n", ok, failed);
    return failed > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    static const char usage[] = "usage: report_check [--png DIR] FILE...\n";
    String pngFolder;
    std::vector<String> files;
    bool refused = false;
    for (int i = 1; i < argc && !refused; ++i) {
        String arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--png" && i + 1 < argc) pngFolder = argv[++i];
        else if (arg.size() > 1 && arg[0] == '-') refused = true;
        else files.push_back(arg);
    }
    if (refused || files.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int appArgc = 1;
    InitApplication(appArgc, argv);
    int status = 2;
    try {
        if (!pngFolder.empty() && !DirectoryExists(pngFolder) && !ForceDirectories(pngFolder))
            throw Exception("не удалось создать папку " + pngFolder);
        status = Run(files, pngFolder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "report_check: %s\n", e.what());
    }
    DoneApplication();
    return status;
}
