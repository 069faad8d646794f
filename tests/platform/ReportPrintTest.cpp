// Printing report pages through the print dialog into PDF files, read back with poppler's tools.
#include "report/ReportPrint.h"
#include "report/ReportSamples.h"
#include "support/Harness.h"
#include "vcl/Printers.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

namespace {

// What a command prints on its standard output.
String CommandOutput(const String& command) {
    String out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The text of each page of a PDF file.
std::vector<String> PdfPages(const String& file) {
    const String text = CommandOutput("pdftotext -layout '" + file + "' - 2>/dev/null");
    std::vector<String> pages;
    std::size_t start = 0;
    for (std::size_t form = text.find('\f'); form != String::npos; form = text.find('\f', start)) {
        pages.push_back(text.substr(start, form - start));
        start = form + 1;
    }
    return pages;
}

// A print dialog answer: into the file, the pages (0: all) and copies given.
std::function<bool(TPrintDialog*)> IntoFile(const String& file, int from = 0, int to = 0, int copies = 1) {
    return [=](TPrintDialog* dialog) {
        Printer()->SetPrinterIndex(-1);
        Printer()->SetFileName(file);
        if (from > 0) {
            dialog->SetPrintRange(prPageNums);
            dialog->SetFromPage(from);
            dialog->SetToPage(to);
        }
        dialog->SetCopies(copies);
        return true;
    };
}

using ReportPrint = AppTest;

}  // namespace

TEST_F(ReportPrint, TheInvoicePrintedIntoAPdfHoldsItsTextsPageByPage) {
    ASSERT_FALSE(CommandOutput("command -v pdftotext").empty()) << "tools/deps installs poppler-utils";
    const String file = Scratch.File("invoice.pdf");
    AnswerPrintDialog([&](TPrintDialog* dialog) {
        EXPECT_EQ(dialog->MinPage(), 1);
        EXPECT_EQ(dialog->MaxPage(), 3);
        EXPECT_TRUE(dialog->Options() & poPageNums);
        return IntoFile(file)(dialog);
    });
    ASSERT_TRUE(ReportPrintWithDialog(ReportSamples::Invoice(), "invoice.fp3"));
    const std::vector<String> pages = PdfPages(file);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].find("СЧЕТ-ФАКТУРА № 1047 от 14 марта 2024 г."), String::npos) << pages[0];
    EXPECT_NE(pages[0].find("Картридж лазерный черный"), String::npos);
    EXPECT_NE(pages[1].find("Продолжение счета-фактуры № 1047"), String::npos);
    EXPECT_NE(pages[2].find("Всего к оплате:"), String::npos);
    for (int p = 0; p < 3; ++p)
        EXPECT_NE(pages[static_cast<std::size_t>(p)].find("Лист " + IntToStr(p + 1) + " из 3"), String::npos) << p;
    EXPECT_NE(CommandOutput("pdfinfo '" + file + "'").find("Title:           invoice.fp3"), String::npos);
}

TEST_F(ReportPrint, ARangeIsPrintedAsManyTimesAsAskedOnPaperOfEachPagesSize) {
    TReportDocument document = ReportSamples::Invoice();
    document.Pages[2].PaperWidth = 297;  // the last page lies landscape
    document.Pages[2].PaperHeight = 210;
    const String file = Scratch.File("copies.pdf");
    AnswerPrintDialog(IntoFile(file, 2, 3, 2));
    ASSERT_TRUE(ReportPrintWithDialog(document, "r"));
    const std::vector<String> pages = PdfPages(file);
    ASSERT_EQ(pages.size(), 4u);
    const char* const expected[] = {"Лист 2 из 3", "Всего к оплате:", "Лист 2 из 3", "Всего к оплате:"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NE(pages[i].find(expected[i]), String::npos) << i;
    const String info = CommandOutput("pdfinfo -f 1 -l 2 '" + file + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Page +1 size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Page +2 size: +84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))) << info;
}

TEST_F(ReportPrint, ACancelledDialogOrAFailedJobLeavesNoFile) {
    AnswerPrintDialog([](TPrintDialog*) { return false; });
    EXPECT_FALSE(ReportPrintWithDialog(ReportSamples::Invoice(), "r"));

    // A file in a folder that does not exist cannot be begun; an old file of that name stays whole.
    AnswerPrintDialog(IntoFile(Scratch.File("missing/out.pdf")));
    EXPECT_THROW(ReportPrintWithDialog(ReportSamples::Invoice(), "r"), EPrinter);
    EXPECT_FALSE(Printer()->Printing());

    // An aborted job keeps the earlier file as it was; a finished one replaces it, leaving nothing
    // beside it.
    const String file = Scratch.Write("kept.pdf", "old");
    Printer()->SetPrinterIndex(-1);
    Printer()->SetFileName(file);
    Printer()->BeginDoc();
    Printer()->Abort();
    EXPECT_TRUE(Printer()->Aborted());
    EXPECT_EQ(Scratch.Read("kept.pdf"), "old");
    EXPECT_THROW(Printer()->EndDoc(), EPrinter) << "nothing to end after an abort";
    ReportPrintPages(ReportSamples::Invoice(), 3, 9, 1, "r");
    EXPECT_EQ(PdfPages(file).size(), 1u) << "the range is kept within the pages";
    EXPECT_EQ(CommandOutput("ls '" + Scratch.Path() + "'"), "kept.pdf\n");
}
