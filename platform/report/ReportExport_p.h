// What the export writers share: the cells' looks taken from the objects, UTF-16 text, and the
// file written in one step.
#pragma once

#include "report/ReportExport.h"
#include "report/ReportGrid.h"
#include "report/ReportRenderer.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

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

// The pixels (32-bit) of the pictures being made at once, kept within a number of bytes together.
// A picture's pixels go back to the room when it is done and serve the next picture that fits in
// them: drawing page after page into fresh memory would cost the system's work of handing it out
// each time.
class TPictureRoom {
    struct Free {
        void operator()(std::uint32_t* pixels) const { std::free(pixels); }
    };
    using PixelBlock = std::unique_ptr<std::uint32_t, Free>;

public:
    explicit TPictureRoom(std::size_t bytes) : FPixels(bytes / sizeof(std::uint32_t)) {}
    TPictureRoom(const TPictureRoom&) = delete;
    TPictureRoom& operator=(const TPictureRoom&) = delete;

    // Pixels lent for a while; they go back to the room when the loan ends.
    class TLoan {
    public:
        TLoan() = default;
        TLoan(TLoan&& other) noexcept = default;
        TLoan& operator=(TLoan&& other) noexcept = default;
        ~TLoan();
        // Null when the memory could not hold them.
        unsigned char* Pixels() const { return reinterpret_cast<unsigned char*>(FPixels.get()); }

    private:
        friend class TPictureRoom;
        TLoan(TPictureRoom* room, PixelBlock pixels, std::size_t count)
            : FRoom(room), FPixels(std::move(pixels)), FCount(count) {}
        TPictureRoom* FRoom = nullptr;
        PixelBlock FPixels;
        std::size_t FCount = 0;
    };

    // That many pixels, once they fit beside what the others hold: a free block large enough,
    // else a new one, for which free blocks leave first. It waits only while others hold pixels
    // lent: a picture larger than the whole room is lent alone.
    TLoan Lend(std::size_t count);
    // The pixels lent and kept free for the next loans.
    std::size_t Held() const;

private:
    struct Block {
        PixelBlock Data;
        std::size_t Count;
    };
    bool Fits(std::size_t count) const { return FHeld + count <= FPixels; }
    void GiveBack(PixelBlock pixels, std::size_t count);

    const std::size_t FPixels;
    mutable std::mutex FMutex;
    std::condition_variable FReturned;
    std::vector<Block> FFree;
    std::size_t FHeld = 0;
};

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

// The images the pictures of a PDF are drawn with: each picture (the objects that share its bytes)
// with as many pixels each way as the largest place the document shows it in takes at the zoom,
// or with its own where they are fewer. The PDF writer stores an image once for as long as it is
// handed the same image object, so each picture's image is made on the first page that shows it
// and kept until the last one has been drawn. The images kept for later pages stay within the
// budget: beyond it, the one shown again last is let go and made afresh on its page, a second
// image of the file.
class PdfPictures : public TReportPictureImages {
public:
    PdfPictures(const TReportDocument& pages, double zoom, std::size_t keptBudget);
    // Before the page (from 0) is drawn: lets go of the images that no page from this one on shows.
    void StartPage(int index);
    Shown ImageOf(const TReportPicture& object) override;

private:
    // The places a picture is shown in, one of each size and fit: the width and height of the
    // object's rectangle, whether it is stretched and keeps its aspect, and an object shown so.
    using Places = std::map<std::tuple<int, int, bool, bool>, const TReportPicture*>;
    struct Picture {
        Places ShownIn;
        std::vector<int> Pages;  // that show it, ascending, each once
        std::size_t Next = 0;    // the first of Pages not before the page being drawn
        bool Made = false;
        Shown Image;
    };
    void AddPlace(const TReportPicture& object, const TReportPage& page, int pageIndex);
    TSize Need(const Picture& picture, TSize own) const;
    void Drop(Picture& picture);

    double FZoom;
    std::size_t FKeptBudget;
    std::unordered_map<const std::vector<std::uint8_t>*, Picture> FPictures;  // by the bytes they share
    std::vector<Picture*> FKept;                                             // made and not let go
    std::size_t FKeptBytes = 0;
};

}  // namespace report_export
