// Seed corpora for the fuzz targets: make_fuzz_seeds <folder> [real reports folder] writes
// corpus-fr3, corpus-fp3, corpus-frp, corpus-f3z and corpus-ini in it, made from the sample reports,
// a few settings files and the real templates and prepared reports of the second folder (its fr3/,
// fp3/ and frf/ subfolders; the 2.x templates join the 2.x corpus).
#include "report/Fr3Format.h"
#include "report/FrfFormat.h"
#include "report/ReportSamples.h"
#include "vcl/SysUtils.h"
#include "workbench/Frc4Fm.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

String Folder(const String& root, const char* name) {
    String folder = IncludeTrailingPathDelimiter(root) + name;
    if (!DirectoryExists(folder) && !ForceDirectories(folder)) throw Exception("cannot create " + folder);
    return folder + "/";
}

// Small documents keep the fuzzer fast; the invoice brings every object kind and a picture.
std::vector<std::pair<String, TReportDocument>> Documents() {
    std::vector<std::pair<String, TReportDocument>> documents;
    documents.emplace_back("empty", TReportDocument());
    TReportDocument onePage;
    onePage.Pages.emplace_back();
    onePage.Pages.back().Name = "Page1";
    documents.emplace_back("page", std::move(onePage));
    documents.emplace_back("invoice", ReportSamples::Invoice());
    documents.emplace_back("long3", ReportSamples::LongReport(3));
    // Pages that are most of the file: a prepared report read in parts.
    documents.emplace_back("long10", ReportSamples::LongReport(10));
    return documents;
}

const char* const kSettings[][2] = {
    {"empty.ini", ""},
    {"main.ini",
     "[Main]\nLeft=10\nTop=$20\nWidth=0x300\nMaximized=1\nCaption=\"Orbelin \"\n\n; a comment\n"
     "[Files]\nLast = /home/user/reports/invoice.fp3\nCount=-3\n"},
    {"odd.ini",
     "\xEF\xBB\xBF[ Spaced Section ]\r\n key with blanks = 'quoted' \r\nnot a pair\r\n[main]\nleft=1\n[Main]\n"
     "LEFT=2\n[]\n=no name\n[unclosed\nx=y"},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder> [real reports folder]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int appArgc = 1;
    InitApplication(appArgc, argv);
    int status = 0;
    try {
        String root = argv[1];
        String fp3 = Folder(root, "corpus-fp3"), frp = Folder(root, "corpus-frp");
        String f3z = Folder(root, "corpus-f3z"), ini = Folder(root, "corpus-ini");
        String fr3 = Folder(root, "corpus-fr3");
        // Real files of other people's programs, where the shared folder is beside the project.
        const String real = argc > 2 ? IncludeTrailingPathDelimiter(argv[2]) : String();
        for (const auto& [kind, folder] : {std::pair{"fr3", fr3}, std::pair{"fp3", fp3}, std::pair{"frf", frp}}) {
            if (real.empty()) break;
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(real + kind, error)) {
                if (entry.path().extension() != String(".") + kind) continue;
                String data = ReadReportFile(entry.path().string());
                if (data.size() <= 1048576)
                    SaveFileAtomically(folder + entry.path().filename().string(), data.data(), data.size());
            }
        }
        auto* holder = new TfmFrc4(Application);
        auto* report = new TfrxReport(holder);
        auto* preview = new TfrxPreview(holder);
        preview->SetReport(report);
        for (const auto& [name, document] : Documents()) {
            WriteReportFile(fp3 + name + ".fp3", SaveFr3(document, fkPrepared, name));
            WriteReportFile(fr3 + name + ".fr3", SaveFr3(document, fkTemplate, name));
            WriteReportFile(frp + name + ".frp", SaveFrf(document, fkPrepared, name));
            WriteReportFile(frp + name + ".frf", SaveFrf(document, fkTemplate, name));
            report->PreviewPages()->Document() = document;
            if (!holder->SaveCompressedReport(f3z + name + ".f3z", preview))
                throw Exception("cannot write " + f3z + name + ".f3z");
        }
        for (const auto& [name, text] : kSettings) {
            String content = text;
            SaveFileAtomically(ini + name, content.data(), content.size());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
        status = 1;
    }
    DoneApplication();
    return status;
}
