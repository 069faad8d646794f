// Sample reports made in code, the same bytes on every run: a Russian invoice of three pages and
// a register of many pages, for tests, benchmarks and trying the program.
#pragma once

#include "report/ReportModel.h"

struct ReportSamples {
    // "Счет-фактура": framed and filled table rows, a picture, check boxes, text objects
    // mchk1, mchk2 ... used as check marks ("X" or empty), memos, lines and shapes.
    static TReportDocument Invoice();
    // A register of payment documents, pages pages long.
    static TReportDocument LongReport(int pages = 1000);
    // Pages of cells text cells each, in rows of 50, as a table of numbers: a cell is named after
    // its place on its page ("Cell1" ...), or with ownNames after its place in the whole report, so
    // that no two cells share a name.
    static TReportDocument Cells(int pages, int cells, bool ownNames = false);
    // Contract terms of that many words, in an order the seed turns.
    static String Terms(int seed, int words);
    // One page of texts of about a megabyte each, in boxes of 140 x 26 pixels that show two lines
    // of them, five to a row: by their number from 0, plain texts wrapped in each alignment (0 to
    // 5), unbroken lines (6 and 7), a text with HTML tags (8) and a turned one (9), and so on
    // again. Text i (named "mLong<i+1>") ends with a word of its own, "конец<i+1>.".
    static TReportDocument LongTexts(int texts = 200);
    // The pages a template prints, as a prepared report: its pages copies times over, each field
    // or expression in brackets of their text objects showing a number of its own (1, 2 ...), the
    // rest as the template has it.
    static TReportDocument Filled(TReportDocument templ, int copies = 1);
    // The invoice's logo: a 64 x 64 PNG drawn pixel by pixel.
    static std::vector<std::uint8_t> Logo();
    // A photograph-like picture as a JPEG file: blue grows from none to full from left to right,
    // green from bottom to top, red along the rising diagonal; with a grain of its own for each seed.
    static std::vector<std::uint8_t> Photo(int width, int height, unsigned seed);

    // Writes invoice.fr3, invoice.fp3, invoice.frf, invoice.frp, long.fr3, long.fp3, long.frf and
    // long.frp into the folder (which must exist) and answers their full names. A 2.x template holds
    // at most 256 pages: long.frf is the register's first page.
    static std::vector<String> WriteAll(const String& folder);
};
