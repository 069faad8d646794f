// Writes the sample reports of both generations into a folder: make_samples [folder]
// Besides the templates and prepared reports of ReportSamples, the invoice and the long report are
// written as compressed prepared reports (.f3z), the way the viewer saves them.
//
// make_samples --prepared TEMPLATE.frf REPORT.frp [COPIES] writes the pages of a 2.x template
// (COPIES times over) as a 2.x prepared report, each field in brackets filled with a number
// (ReportSamples::Filled).
#include "report/FrfFormat.h"
#include "report/ReportFiles.h"
#include "report/ReportSamples.h"
#include "vcl/SysUtils.h"
#include "workbench/Frc4Fm.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace {

void WriteCompressed(const String& folder, std::vector<String>& written) {
    auto* holder = new TfmFrc4(Application);
    auto* report = new TfrxReport(holder);
    auto* preview = new TfrxPreview(holder);
    preview->SetReport(report);
    const std::pair<const char*, TReportDocument> samples[] = {{"invoice.f3z", ReportSamples::Invoice()},
                                                               {"long.f3z", ReportSamples::LongReport()}};
    for (const auto& [name, document] : samples) {
        String fileName = IncludeTrailingPathDelimiter(folder) + name;
        report->PreviewPages()->Document() = document;
        if (!holder->SaveCompressedReport(fileName, preview)) {
            delete holder;
            throw Exception("cannot write " + fileName);
        }
        written.push_back(fileName);
    }
    delete holder;
}

void WritePrepared(const String& templ, const String& report, int copies) {
    const TReportDocument pages = ReportSamples::Filled(LoadFrf(ReadReportFile(templ), fkTemplate, templ), copies);
    WriteReportFile(report, SaveFrf(pages, fkPrepared, report));
}

}  // namespace

int main(int argc, char** argv) {
    String folder = argc > 1 ? argv[1] : ".";
    // The viewer's components are windows; without a display they are made offscreen.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int appArgc = 1;
    InitApplication(appArgc, argv);
    int status = 0;
    try {
        std::vector<String> written;
        if (folder == "--prepared") {
            if (argc < 4 || argc > 5) throw Exception("usage: make_samples --prepared TEMPLATE.frf REPORT.frp [COPIES]");
            WritePrepared(argv[2], argv[3], argc == 5 ? StrToIntDef(argv[4], 1) : 1);
            written.push_back(argv[3]);
        } else {
            if (!DirectoryExists(folder) && !ForceDirectories(folder))
                throw Exception("cannot create the folder " + folder);
            written = ReportSamples::WriteAll(folder);
            WriteCompressed(folder, written);
        }
        for (const String& file : written) std::printf("%s\n", file.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_samples: %s\n", e.what());
        status = 1;
    }
    DoneApplication();
    return status;
}
