// The command-line tools. The check tool: one line per file, OK with what the file holds or FAIL with the error, a last line
// of counts, and page 1 drawn into a folder.
#include "report/Fr3Format.h"
#include "report/FrfFormat.h"
#include "report/ReportFiles.h"
#include "report/ReportSamples.h"
#include "support/Harness.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace {

struct Output {
    String Text;
    int Status = -1;
};

// Runs a tool of the project in a folder and answers what it printed on its standard output.
Output RunTool(const String& program, const String& arguments, const String& folder = ".") {
    Output out;
    const String command = "cd '" + folder + "' && QT_QPA_PLATFORM=offscreen " + program + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out.Text += buffer;
    const int status = pclose(pipe);
    out.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

Output RunCheck(const String& arguments) { return RunTool(ORBELIN_REPORT_CHECK, arguments); }

// The names in a folder.
std::vector<String> Listing(const String& folder) {
    std::vector<String> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.c_str())) names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(ReportCheck, SaysForEachFileWhatItHoldsOrWhyItFailedAndDrawsPageOne) {
    ScratchDir dir;
    const String real = IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS);
    const String ok = real + "fr3/ua__Rasp.fr3";
    const String prepared = real + "fp3/en_vkb_report_simplified.fp3";
    const String settings = real + "fr3/br_PedidoProdVenda_Resumo1.fr3";
    const String pngs = dir.File("png");
    Output out = RunCheck("--png " + pngs + " " + ok + " " + prepared + " " + settings);
    EXPECT_EQ(out.Status, 1);
    EXPECT_NE(out.Text.find("OK kind=fr3 pages=1 objects=8/8 " + ok + "\n"), String::npos) << out.Text;
    EXPECT_NE(out.Text.find("OK kind=fp3 pages=1 objects=63/63 " + prepared + "\n"), String::npos) << out.Text;
    EXPECT_NE(out.Text.find("FAIL kind=fr3 pages=0 objects=0/0 " + settings + " -- Не удалось открыть файл «" + settings + "»: это не отчёт"),
              String::npos) << out.Text;
    EXPECT_NE(out.Text.find("\n2 loaded, 1 failed\n"), String::npos) << out.Text;
    EXPECT_TRUE(FileExists(IncludeTrailingPathDelimiter(pngs) + "ua__Rasp.fr3.png"));
    EXPECT_TRUE(FileExists(IncludeTrailingPathDelimiter(pngs) + "en_vkb_report_simplified.fp3.png"));

    out = RunCheck(ok);
    EXPECT_EQ(out.Status, 0);
    EXPECT_EQ(out.Text, "OK kind=fr3 pages=1 objects=8/8 " + ok + "\n1 loaded, 0 failed\n");
}

// The 2.x files: a real template, a prepared report of ours, and a template given as a prepared one.
// Page 1 of huge paper is drawn at the resolution that keeps its picture within 64 megapixels:
// a sheet of 10 by 10 metres no longer takes gigabytes and most of a minute.
TEST(ReportCheck, APageOfHugePaperIsDrawnSmallerToFit) {
    ScratchDir dir;
    TReportDocument huge = ReportSamples::LongReport(1);
    huge.Pages[0].PaperWidth = huge.Pages[0].PaperHeight = 10000;
    const String file = dir.Write("huge.fp3", SaveFr3(huge, fkPrepared, "huge.fp3"));
    const Output out = RunCheck("--png " + dir.File("png") + " " + file);
    EXPECT_EQ(out.Status, 0) << out.Text;
    const String png = ReadReportFile(dir.File("png/huge.fp3.png"));
    ASSERT_GT(png.size(), 24u);
    auto number = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(png[at + i]);
        return value;
    };
    const std::uint32_t width = number(16), height = number(20);
    EXPECT_EQ(width, height);
    EXPECT_GT(width, 8000u);
    EXPECT_LE(static_cast<double>(width) * height, 64.0 * 1024 * 1024);
}

TEST(ReportCheck, Handles2xTemplatesAndPreparedReports) {
    ScratchDir dir;
    const String templ = IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS) + "frf/ua_NomnGroup.frf";
    const String prepared = dir.File("long.frp");
    WriteReportFile(prepared, SaveFrf(ReportSamples::LongReport(3), fkPrepared, prepared));
    const String mixedUp = dir.Write("template.frp", ReadReportFile(templ));
    const Output out = RunCheck("--png " + dir.File("png") + " " + templ + " " + prepared + " " + mixedUp);
    EXPECT_EQ(out.Status, 1);
    EXPECT_NE(out.Text.find("OK kind=frf pages=1 objects=8/8 " + templ + "\n"), String::npos) << out.Text;
    EXPECT_NE(out.Text.find("OK kind=frp pages=3 objects="), String::npos) << out.Text;
    EXPECT_NE(out.Text.find("FAIL kind=frp pages=0 objects=0/0 " + mixedUp + " -- Не удалось открыть файл «" + mixedUp + "»: "), String::npos)
        << out.Text;
    EXPECT_NE(out.Text.find("это шаблон, а не подготовленный отчёт"), String::npos) << out.Text;
    EXPECT_TRUE(FileExists(dir.File("png/ua_NomnGroup.frf.png")));
    EXPECT_TRUE(FileExists(dir.File("png/long.frp.png")));
}

// Asked for help, either tool prints its usage and writes nothing; an option it does not know is
// refused with the usage and status 2, before anything is written.
TEST(ToolsCommandLine, HelpPrintsTheUsageAndAnUnknownOptionIsRefusedWritingNothing) {
    const struct {
        const char* Program;
        const char* Arguments;
        int Status;
        bool Usage;  // on the standard output
    } cases[] = {
        {ORBELIN_MAKE_SAMPLES, "--help", 0, true},
        {ORBELIN_MAKE_SAMPLES, "-h", 0, true},
        {ORBELIN_MAKE_SAMPLES, "--version", 2, false},
        {ORBELIN_MAKE_SAMPLES, "-x out", 2, false},
        {ORBELIN_MAKE_SAMPLES, "one two", 2, false},
        {ORBELIN_MAKE_SAMPLES, "--prepared only.frf", 2, false},
        {ORBELIN_MAKE_SAMPLES, "--prepared a.frf b.frp many", 2, false},
        {ORBELIN_REPORT_CHECK, "--help", 0, true},
        {ORBELIN_REPORT_CHECK, "-h x.fp3", 0, true},
        {ORBELIN_REPORT_CHECK, "--pdf x.fp3", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.Program) + " " + c.Arguments);
        ScratchDir dir;
        const Output out = RunTool(c.Program, c.Arguments, dir.Path());
        EXPECT_EQ(out.Status, c.Status);
        EXPECT_EQ(out.Text.find("usage: ") == 0, c.Usage) << out.Text;
        EXPECT_TRUE(Listing(dir.Path()).empty());
    }
}

TEST(ToolsCommandLine, MakeSamplesWritesTheSamplesIntoTheFolderItIsGiven) {
    ScratchDir dir;
    const Output out = RunTool(ORBELIN_MAKE_SAMPLES, "samples", dir.Path());
    EXPECT_EQ(out.Status, 0);
    EXPECT_NE(out.Text.find("samples/invoice.f3z\n"), String::npos) << out.Text;
    EXPECT_TRUE(FileExists(dir.File("samples/invoice.fp3")));
    EXPECT_TRUE(FileExists(dir.File("samples/long.frf")));
}
