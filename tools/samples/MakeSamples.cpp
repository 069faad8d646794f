// Writes the sample reports of both generations into a folder: make_samples [FOLDER]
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


const char kUsage[] =
    "usage: make_samples [FOLDER]\n"
    "       make_samples --prepared TEMPLATE.frf REPORT.frp [COPIES]\n"
    "Writes the sample reports of both generations into FOLDER (default: the current folder), or\n"
    "the pages of a 2.x template, COPIES times over, as a 2.x prepared report.\n";

// What the command line asks for; Status is the exit status of a command line refused or of help
// asked for, -1 when there is work to do.
struct Request {
    String Folder = ".";
    String Template, Report;
    int Copies = 1;
    int Status = -1;
};

Request Refused(const String& why) {
    std::fprintf(stderr, "make_samples: %s\n%s", why.c_str(), kUsage);
    Request request;
    request.Status = 2;
    return request;
}

Request Parse(int argc, char** argv) {
    Request request;
    const String first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::fputs(kUsage, stdout);
        request.Status = 0;
    } else if (first == "--prepared") {
        if (argc < 4 || argc > 5) return Refused("--prepared takes a template, a report and at most a number of copies");
        request.Template = argv[2];
        request.Report = argv[3];
        if (argc == 5) {
            request.Copies = StrToIntDef(argv[4], 0);
            if (request.Copies < 1) return Refused(String("not a number of copies: ") + argv[4]);
        }
    } else if (!first.empty() && first[0] == '-') {
        return Refused("unknown option " + first);
    } else if (argc > 2) {
        return Refused("one folder at most");
    } else if (!first.empty()) {
        request.Folder = first;
    }
    return request;
}

}  // namespace

int main(int argc, char** argv) {
    const Request request = Parse(argc, argv);
    if (request.Status >= 0) return request.Status;
    // The viewer's components are windows; without a display they are made offscreen.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int appArgc = 1;
    InitApplication(appArgc, argv);
    int status = 0;
    try {
        std::vector<String> written;
        if (!request.Template.empty()) {
            WritePrepared(request.Template, request.Report, request.Copies);
            written.push_back(request.Report);
        } else {
            if (!DirectoryExists(request.Folder) && !ForceDirectories(request.Folder))
                throw Exception("cannot create the folder " + request.Folder);
            written = ReportSamples::WriteAll(request.Folder);
            WriteCompressed(request.Folder, written);
        }
        for (const String& file : written) std::printf("%s\n", file.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_samples: %s\n", e.what());
        status = 1;
    }
    DoneApplication();
    return status;
}
