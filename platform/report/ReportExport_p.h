// What the export writers share: the cells' looks taken from the objects, UTF-16 text, and the
// file written in one step.
#pragma once

#include "report/ReportExport.h"
#include "report/ReportGrid.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace report_export {

// How a cell looks, from the object it stands for; kind-less cells look like an empty text.
struct CellLook {
    TReportFont Font;
    TColor Fill = clNone;
    TReportFrame Frame;
    THAlign HAlign = haLeft;
    TVAlign VAlign = vaTop;
    bool WordWrap = false;
    bool operator==(const CellLook&) const = default;
};
CellLook LookOf(const TReportObject* object);
// The font's size in points (its height is negative pixels at 96 dpi).
double FontPoints(const TReportFont& font);
// The colour as 0xRRGGBB; system colours resolved.
std::uint32_t Rgb(TColor color);

std::u16string Utf16(const String& text);
// The number with a decimal point whatever the program's locale: fixed with that many decimals,
// or, with precision -1, in the shortest form that reads back the same.
String Decimal(double value, int precision = -1);

// How a sheet prints to give the report's pages: its first page's paper, orientation and
// margins, the columns fitted to the paper's width.
struct SheetPrint {
    int PaperCode = 9;  // the spreadsheet's paper code (9: A4)
    bool Landscape = false;
    double LeftInches = 0, RightInches = 0, TopInches = 0, BottomInches = 0;
};
SheetPrint SheetPrintOf(const TReportPage& page);

inline void Reached(const TExportProgress& progress, int pageNo) {
    if (progress) progress(pageNo);
}

// The pages of a document as the grid takes them.
std::vector<const TReportPage*> PagePointers(const TReportDocument& pages, int first = 0, int count = -1);

// Writes the bytes over the file in one step; raises EReportError naming the file on failure.
void WriteExport(const String& fileName, const std::string& bytes, TSaveFlush flush = sfNow);
// The same for a file of several pieces, written one after the other with no copy of them joined.
void WriteExport(const String& fileName, std::initializer_list<std::string_view> pieces, TSaveFlush flush = sfNow);
// The same for a file made piece by piece: content hands each piece to write as it is made and may
// be asked for again from its start (SaveFileAtomically).
void WriteExport(const String& fileName, const std::function<void(const TFileWriter& write)>& content,
                 TSaveFlush flush = sfNow);
// Flushes the files an export wrote with sfLater into the folder.
void FlushExports(const String& folder);

// Little-endian bytes of the binary formats.
class ByteWriter {
public:
    void U8(unsigned v) { FData.push_back(static_cast<char>(v & 0xFF)); }
    void U16(unsigned v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void F64(double v);
    void Raw(const std::string& bytes) { FData += bytes; }
    void Chars16(const std::u16string& text) {
        for (char16_t c : text) U16(c);
    }
    void Zeros(std::size_t count) { FData.append(count, '\0'); }
    std::size_t Size() const { return FData.size(); }
    std::string& Data() { return FData; }

private:
    std::string FData;
};

}  // namespace report_export
