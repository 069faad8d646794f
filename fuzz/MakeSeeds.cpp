// Seed corpora for the fuzz targets: make_fuzz_seeds <folder> writes corpus-fp3, corpus-frp,
// corpus-f3z and corpus-ini in it, made from the sample reports and a few settings files; the 2.x
// corpus takes the real templates of ../shared/real-reports/frf beside the project too.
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

void CopyRealTemplates(const String& corpus) {
    const std::filesystem::path folder = ExtractFileDir(ExtractFileDir(__FILE__)) + "/../shared/real-reports/frf";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".frf")
            WriteReportFile(corpus + "real-" + entry.path().filename().string(), ReadReportFile(entry.path().string()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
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
        auto* holder = new TfmFrc4(Application);
        auto* report = new TfrxReport(holder);
        auto* preview = new TfrxPreview(holder);
        preview->SetReport(report);
        for (const auto& [name, document] : Documents()) {
            WriteReportFile(fp3 + name + ".fp3", SaveFr3(document, fkPrepared, name));
            WriteReportFile(frp + name + ".frp", SaveFrf(document, fkPrepared, name));
            WriteReportFile(frp + name + ".frf", SaveFrf(document, fkTemplate, name));
            report->PreviewPages()->Document() = document;
            if (!holder->SaveCompressedReport(f3z + name + ".f3z", preview))
                throw Exception("cannot write " + f3z + name + ".f3z");
        }
        CopyRealTemplates(frp);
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
