// Excel 97-2003 workbooks: the BIFF8 record stream "Workbook" inside a compound file.
#include "report/ReportExport_p.h"

#include "report/ReportFiles.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

using namespace report_export;

namespace {

// These bound one sheet: Sheets() spreads the pages over as many sheets as needed so that none
// holds more than 65536 rows, and fails outright when the grid has more than 256 columns.
// kMaxRecordData is the largest body SharedStrings::Write puts in one record before it goes on in
// the next.
constexpr int kMaxRows = 65536;
constexpr int kMaxCols = 256;
constexpr std::size_t kMaxRecordData = 8224;

// ---- Compound file (version 3, 512-byte sectors) -------------------------------------------------

constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
// Values written into FAT and DIFAT entries in place of a next-sector number: end of a chain, a
// sector that holds the FAT, one that holds the DIFAT, and a free one. kNoStream fills the sibling
// and child links that point nowhere.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
// Matches the sector shift of 9 in the header (2 to the 9th is 512); every sector count below is
// multiplied by it.
constexpr std::size_t kSector = 512;
// Streams shorter than this would belong in the mini stream: the workbook is padded to it.
constexpr std::size_t kMiniStreamCutoff = 4096;

// Writes one 128-byte directory entry: 64 bytes of UTF-16 name padded with zeros, the name's byte
// length with its terminator (0 for an empty entry), type, colour, two empty sibling links, the
// child link, 36 zero bytes, start sector, size and 4 more zero bytes. The name has to stay within
// 31 characters for its padding and terminator to fit; "Root Entry" and "Workbook" do.
void DirectoryEntry(ByteWriter& w, const std::u16string& name, unsigned type, std::uint32_t child,
                    std::uint32_t start, std::uint32_t size) {
    w.Chars16(name);
    w.Zeros(64 - name.size() * 2);
    // For example "Workbook" has 8 characters, so its length field is (8 + 1) * 2 = 18.
    w.U16(name.empty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
    w.U8(type);
    w.U8(1);  // black
    w.U32(kNoStream);
    w.U32(kNoStream);
    w.U32(child);
    w.Zeros(16 + 4 + 16);  // class id, state bits, creation and modification times
    w.U32(start);
    w.U32(size);
    w.U32(0);
}

// One stream, given in pieces, as a compound file: the stream in sectors 0 .. n-1, then the
// directory, the FAT and the DIFAT. The pieces are written as they are, never joined.
void WriteCompoundFile(const String& fileName, const std::u16string& streamName, const std::vector<std::string_view>& stream) {
    std::size_t bytes = 0;
    for (std::string_view piece : stream) bytes += piece.size();
    // Short streams are padded to the cutoff so that they can go in ordinary sectors. For example
    // 1000 bytes count as 4096, which is 8 sectors.
    const std::size_t size = std::max(bytes, kMiniStreamCutoff);
    const std::uint32_t streamSectors = static_cast<std::uint32_t>((size + kSector - 1) / kSector);
    const std::uint32_t dirSector = streamSectors;
    // The FAT has to cover every sector, its own and the DIFAT's included, so the counts are
    // recomputed until they stop changing. Each FAT sector maps 128 sectors, the header lists 109
    // FAT sectors, and each DIFAT sector lists 127 more. For example 20000 stream sectors give 157
    // FAT and 1 DIFAT sector on the first pass and 158 and 1 on the second, and the third pass
    // confirms them.
    std::uint32_t fatSectors = 1, difatSectors = 0;
    for (;;) {
        const std::uint32_t total = streamSectors + 1 + fatSectors + difatSectors;
        const std::uint32_t needFat = (total + 127) / 128;
        const std::uint32_t needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    // Layout: stream sectors 0 to n-1, the directory at n, then the FAT sectors, then the DIFAT
    // sectors.
    const std::uint32_t firstFat = dirSector + 1;
    const std::uint32_t firstDifat = firstFat + fatSectors;

    ByteWriter header;
    header.Raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    header.Zeros(16);
    header.U16(0x003E);
    header.U16(0x0003);
    header.U16(0xFFFE);
    header.U16(9);   // 512-byte sectors
    header.U16(6);   // 64-byte mini sectors
    header.Zeros(6);
    header.U32(0);   // directory sectors (always 0 in version 3)
    // Header fields in order: FAT sector count, first directory sector, the mini-stream cutoff, an
    // empty mini FAT, the first DIFAT sector and the DIFAT count. The loop then lists the first
    // 109 FAT sectors.
    header.U32(fatSectors);
    header.U32(dirSector);
    header.U32(0);
    header.U32(kMiniStreamCutoff);
    header.U32(kEndOfChain);  // no mini FAT
    header.U32(0);
    header.U32(difatSectors ? firstDifat : kEndOfChain);
    header.U32(difatSectors);
    for (std::uint32_t i = 0; i < 109; ++i) header.U32(i < fatSectors ? firstFat + i : kFreeSect);

    // The root's child is entry 1, the stream. Two empty entries fill the directory's single
    // sector (4 × 128 bytes). The stream's recorded size is the padded sector total, so the zero
    // padding reads as part of the stream.
    ByteWriter directory;
    DirectoryEntry(directory, u"Root Entry", 5, 1, kEndOfChain, 0);
    DirectoryEntry(directory, streamName, 2, kNoStream, 0, streamSectors * static_cast<std::uint32_t>(kSector));
    DirectoryEntry(directory, u"", 0, kNoStream, 0, 0);
    DirectoryEntry(directory, u"", 0, kNoStream, 0, 0);

    ByteWriter fat;
    // The stream's sectors chain one to the next, and the last ends the chain. The directory is a
    // chain of one sector. Then come the FAT's and DIFAT's own markers, and free entries fill the
    // table out to whole sectors.
    for (std::uint32_t i = 0; i < streamSectors; ++i) fat.U32(i + 1 < streamSectors ? i + 1 : kEndOfChain);
    fat.U32(kEndOfChain);  // the directory
    for (std::uint32_t i = 0; i < fatSectors; ++i) fat.U32(kFatSect);
    for (std::uint32_t i = 0; i < difatSectors; ++i) fat.U32(kDifSect);
    while (fat.Size() < fatSectors * kSector) fat.U32(kFreeSect);

    ByteWriter difat;
    // Each DIFAT sector carries the next 127 FAT sector numbers after the header's 109, padded
    // with free entries, and ends with a link to the next DIFAT sector or the end-of-chain value.
    for (std::uint32_t s = 0; s < difatSectors; ++s) {
        for (std::uint32_t i = 0; i < 127; ++i) {
            const std::uint32_t fatIndex = 109 + s * 127 + i;
            difat.U32(fatIndex < fatSectors ? firstFat + fatIndex : kFreeSect);
        }
        difat.U32(s + 1 < difatSectors ? firstDifat + s + 1 : kEndOfChain);
    }

    // The header fills the whole of sector -1, so stream sector 0 starts at byte 512 of the file.
    header.Data().resize(kSector, '\0');
    // Pads the stream out to its sectors so the directory lands at dirSector. For example 1000
    // bytes get 3096 zero bytes after them.
    const std::string padding(streamSectors * kSector - bytes, '\0');
    // Writes header, stream pieces, padding, directory, FAT and DIFAT in exactly the order the
    // sector numbers above assume.
    WriteExport(fileName, [&](const TFileWriter& write) {
        write(header.Data().data(), header.Size());
        for (std::string_view piece : stream) write(piece.data(), piece.size());
        for (std::string_view rest : {std::string_view(padding), std::string_view(directory.Data()),
                                      std::string_view(fat.Data()), std::string_view(difat.Data())})
            write(rest.data(), rest.size());
    });
}

// ---- BIFF8 records -------------------------------------------------------------------------------

void Record(ByteWriter& out, unsigned type, ByteWriter& body) {
    // A record is its type and its body length as 16-bit values, then the body.
    out.U16(type);
    out.U16(static_cast<unsigned>(body.Size()));
    out.Raw(body.Data());
}

// kind tells the workbook globals (ExportXls passes 0x0005) from a worksheet (SheetStream passes
// 0x0010). Both streams end with Eof.
void Bof(ByteWriter& out, unsigned kind) {
    ByteWriter b;
    b.U16(0x0600);
    b.U16(kind);
    b.U16(0x0DBB);
    b.U16(0x07CC);
    b.U32(0x00000041);
    b.U32(0x00000006);
    Record(out, 0x0809, b);
}

void Eof(ByteWriter& out) {
    ByteWriter b;
    Record(out, 0x000A, b);
}

// A string of at most 255 characters with a one-byte length, always in UTF-16.
void ShortString(ByteWriter& b, const String& text) {
    // Longer text is cut to 255 UTF-16 units. The flag byte 1 says the characters that follow take
    // two bytes each.
    std::u16string s = Utf16(text);
    if (s.size() > 255) s.resize(255);
    b.U8(static_cast<unsigned>(s.size()));
    b.U8(1);
    b.Chars16(s);
}

// Colours are indexes into the workbook's palette of 56, filled with the colours the report uses.
class Palette {
public:
    // The eight fixed colours take palette indexes 8 to 15, so black is 8 and white 9. Index()
    // appends the report's colours after them, up to 56 in all.
    Palette() {
        for (std::uint32_t rgb : {0x000000u, 0xFFFFFFu, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0xFF00FFu, 0x00FFFFu})
            FColors.push_back(rgb);
    }
    // The palette index (8 .. 63) of the colour, or of the nearest one once the palette is full.
    unsigned Index(TColor color) {
        // Example with a full palette: 0xFE0000 is not found, and its nearest entry is 0xFF0000 at
        // distance 1, so it gets index 8 + 2 = 10.
        const std::uint32_t rgb = Rgb(color);
        auto it = std::find(FColors.begin(), FColors.end(), rgb);
        if (it == FColors.end() && FColors.size() < 56) {
            FColors.push_back(rgb);
            it = FColors.end() - 1;
        }
        if (it == FColors.end()) it = std::min_element(FColors.begin(), FColors.end(), [&](auto a, auto b) {
            return Distance(a, rgb) < Distance(b, rgb);
        });
        return 8 + static_cast<unsigned>(it - FColors.begin());
    }
    // Always writes all 56 entries, with white in the unused ones, each as red, green, blue and a
    // zero byte.
    void Write(ByteWriter& out) const {
        ByteWriter b;
        b.U16(56);
        for (std::size_t i = 0; i < 56; ++i) {
            const std::uint32_t rgb = i < FColors.size() ? FColors[i] : 0xFFFFFF;
            b.U8(rgb >> 16);
            b.U8(rgb >> 8);
            b.U8(rgb);
            b.U8(0);
        }
        Record(out, 0x0092, b);
    }

private:
    // Sum of squared channel differences. For example 0x102030 against black gives 16² + 32² + 48²
    // = 3584.
    static int Distance(std::uint32_t a, std::uint32_t b) {
        int d = 0;
        for (int shift : {0, 8, 16}) {
            const int x = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            d += x * x;
        }
        return d;
    }
    std::vector<std::uint32_t> FColors;
};

// Dashed and dotted kinds map to fixed codes. A plain frame is graded by width: below 1.5 gives 1,
// below 2.5 gives 2 (for example width 2), and anything wider gives 5.
unsigned BorderStyle(const TReportFrame& frame) {
    switch (frame.Style) {
    case fsDash: case fsDashDot: case fsDashDotDot: return 3;
    case fsDot: case fsAltDot: return 4;
    case fsDouble: return 6;
    default: return frame.Width < 1.5 ? 1 : frame.Width < 2.5 ? 2 : 5;
    }
}

// The defaulted comparison orders keys field by field, so std::map treats two fonts with equal
// fields as one.
struct FontKey {
    String Name;
    unsigned Twips;
    unsigned Style;
    unsigned Color;
    auto operator<=>(const FontKey&) const = default;
};

struct XfKey {
    unsigned Font, Format, HAlign, VAlign, Wrap, Border, BorderColors, Fill;
    auto operator<=>(const XfKey&) const = default;
};

// The fonts, number formats and cell formats (XF records) of the workbook, shared by its sheets.
class Styles {
public:
    // FTaken decides which parts of a cell's look reach the file; each part left out gets the
    // default value.
    explicit Styles(const TCellLookOptions& taken) : FTaken(taken) {}

    // The XF index of a cell that looks so, with the number format ("" for General); the looks
    // the options leave out are the sheet's defaults.
    unsigned Xf(const CellLook& look, const String& format) {
        // Example: a centred, vertically centred look gives HAlign 2 and VAlign 1. Bottom
        // alignment, or alignment not taken, gives VAlign 2.
        XfKey key{};
        key.Font = FontIndex(look.Font);
        key.Format = FormatIndex(format);
        key.HAlign = !FTaken.Align ? 0 : look.HAlign == haRight ? 3 : look.HAlign == haCenter ? 2 : look.HAlign == haBlock ? 5 : 1;
        key.VAlign = !FTaken.Align || look.VAlign == vaBottom ? 2 : look.VAlign == vaCenter ? 1 : 0;
        key.Wrap = FTaken.WrapWords && look.WordWrap ? 1 : 0;
        if (FTaken.Borders && !look.Frame.Sides.empty() && look.Frame.Color != clNone) {
            const unsigned style = BorderStyle(look.Frame);
            const unsigned color = FPalette.Index(look.Frame.Color);
            const TFrameSides& s = look.Frame.Sides;
            // Four bits per side: left in bits 0 to 3, right 4 to 7, top 8 to 11, bottom 12 to 15.
            // A plain width-1 frame on the left and top gives 1 | 1 << 8 = 0x0101. One palette
            // colour serves every side.
            key.Border = (s.contains(ftLeft) ? style : 0) | (s.contains(ftRight) ? style << 4 : 0) |
                         (s.contains(ftTop) ? style << 8 : 0) | (s.contains(ftBottom) ? style << 12 : 0);
            key.BorderColors = color;
        }
        key.Fill = !FTaken.FillColor || look.Fill == clNone ? 0 : FPalette.Index(look.Fill);
        // A new key gets 16 plus the number of keys before it. This matches Write, which puts 15
        // style XFs (0 to 14) and the default cell XF (15) before FXfOrder, so the first distinct
        // look is XF 16.
        auto [it, added] = FXfs.emplace(key, static_cast<unsigned>(kFirstXf + FXfs.size()));
        if (added) FXfOrder.push_back(key);
        return it->second;
    }

    // Must run after the last Xf() call, because it writes exactly the fonts, formats and XFs
    // handed out so far, in the order they were handed out. ExportXls builds every sheet stream
    // before writing the globals.
    void Write(ByteWriter& out) {
        // Four fonts every workbook has; the fifth font record has the index 5 (4 is never used).
        for (int i = 0; i < 4; ++i) WriteFont(out, FontKey{kDefaultFont, kDefaultFontTwips, 0, 0x7FFF});
        for (const FontKey& key : FFontOrder) WriteFont(out, key);
        for (std::size_t i = 0; i < FFormats.size(); ++i) {
            ByteWriter b;
            b.U16(static_cast<unsigned>(kFirstFormat + i));
            const std::u16string s = Utf16(FFormats[i]);
            b.U16(static_cast<unsigned>(s.size()));
            b.U8(1);
            b.Chars16(s);
            Record(out, 0x041E, b);
        }
        for (int i = 0; i < 15; ++i) WriteStyleXf(out, i);
        // The default cell XF, number 15: font 0, General format, bottom alignment, no border or
        // fill.
        WriteCellXf(out, XfKey{0, 0, 0, 2, 0, 0, 0, 0});
        for (const XfKey& key : FXfOrder) WriteCellXf(out, key);
        // The single style record, written after every XF and before the palette.
        ByteWriter style;
        style.U16(0x8000);
        style.U8(0);
        style.U8(0xFF);
        Record(out, 0x0293, style);
        FPalette.Write(out);
    }

private:
    static constexpr unsigned kFirstXf = 16;
    static constexpr const char* kDefaultFont = "Arial";
    static constexpr unsigned kDefaultFontTwips = 200;
    static constexpr unsigned kFirstFormat = 164;

    // Options not taken fall back to Arial at 200 twips (10 points). A size is points × 20, so 9
    // points gives 180. Black, or a colour not taken, gets the same colour value the four default
    // fonts carry.
    unsigned FontIndex(const TReportFont& font) {
        FontKey key{FTaken.FontName ? font.Name : kDefaultFont,
                    FTaken.FontSize ? static_cast<unsigned>(std::lround(FontPoints(font) * 20)) : kDefaultFontTwips,
                    FTaken.FontStyle ? font.Style.Bits() : 0u,
                    !FTaken.FontColor || font.Color == clBlack ? 0x7FFFu : FPalette.Index(font.Color)};
        // Indexes start at 5: the first new font is 5 and is written as the fifth font record,
        // after the four defaults.
        auto [it, added] = FFonts.emplace(key, static_cast<unsigned>(5 + FFonts.size()));
        if (added) FFontOrder.push_back(key);
        return it->second;
    }

    unsigned FormatIndex(const String& format) {
        // "" is format 0, General. Other formats are numbered from 164 in order of first use: the
        // first distinct format is 164, the next 165, and Write emits them with those numbers.
        if (format.empty()) return 0;
        auto it = std::find(FFormats.begin(), FFormats.end(), format);
        if (it == FFormats.end()) it = FFormats.insert(FFormats.end(), format);
        return kFirstFormat + static_cast<unsigned>(it - FFormats.begin());
    }

    // Style holds the bits FontIndex took from the font's style set, tested here one style at a
    // time. Italic and strike-out go into the option word, bold into a weight of 700 rather than
    // 400, and underline into its own byte.
    static void WriteFont(ByteWriter& out, const FontKey& key) {
        ByteWriter b;
        b.U16(key.Twips);
        unsigned grbit = 0;
        if (key.Style & (1u << fsItalic)) grbit |= 0x02;
        if (key.Style & (1u << fsStrikeOut)) grbit |= 0x08;
        b.U16(grbit);
        b.U16(key.Color);
        b.U16(key.Style & (1u << fsBold) ? 700 : 400);
        b.U16(0);
        b.U8(key.Style & (1u << fsUnderline) ? 1 : 0);
        b.U8(0);
        b.U8(204);  // Cyrillic: the reports are Russian
        b.U8(0);
        ShortString(b, key.Name);
        Record(out, 0x0031, b);
    }

    // Fifteen of these are written. Index 0 differs from the others in a single byte.
    static void WriteStyleXf(ByteWriter& out, int index) {
        ByteWriter b;
        b.U16(0);
        b.U16(0);
        b.U16(0xFFF5);
        b.U8(0x20);
        b.U8(0);
        b.U8(0);
        b.U8(index == 0 ? 0x00 : 0xF4);
        b.U32(0);
        b.U32(0);
        b.U16(0x20C0);
        Record(out, 0x00E0, b);
    }

    static void WriteCellXf(ByteWriter& out, const XfKey& key) {
        ByteWriter b;
        b.U16(key.Font);
        b.U16(key.Format);
        b.U16(0x0001);  // locked, parent: the Normal style
        // The alignment byte holds HAlign in bits 0 to 2, wrap in bit 3 and VAlign in bits 4 to 6.
        // Centred and wrapped with vertical centre gives 2 | 8 | 16 = 0x1A.
        b.U8(key.HAlign | (key.Wrap << 3) | (key.VAlign << 4));
        b.U8(0);
        b.U8(0);
        b.U8(0xFC);  // number, font, alignment, border, pattern and protection are the cell's own
        // Without a border colour, 64 is written in each colour field. The same index goes to left
        // and right in the first word and to top and bottom in the second.
        const unsigned c = key.BorderColors ? key.BorderColors : 64;
        b.U32(key.Border | (c << 16) | (c << 23));
        // Bit 26 is set only for a filled cell, whose palette index then goes in the low 7 bits of
        // the next word; unfilled cells get 64 there.
        b.U32(c | (c << 7) | (key.Fill ? 1u << 26 : 0));
        b.U16((key.Fill ? key.Fill : 64) | (65u << 7));
        Record(out, 0x00E0, b);
    }

    TCellLookOptions FTaken;
    Palette FPalette;
    // The maps find an existing index; the order vectors keep first use, which is the order Write
    // must emit to match the indexes already handed out.
    std::map<FontKey, unsigned> FFonts;
    std::vector<FontKey> FFontOrder;
    std::vector<String> FFormats;
    std::map<XfKey, unsigned> FXfs;
    std::vector<XfKey> FXfOrder;
};

// The strings of every sheet, each kept once.
class SharedStrings {
public:
    // FTotal counts every use, repeats included, while each distinct text is numbered once by
    // first use. "a", "b", "a" give 0, 1, 0 with a total of 3 and 2 unique strings.
    unsigned Index(const String& text) {
        ++FTotal;
        auto [it, added] = FIndex.emplace(text, static_cast<unsigned>(FStrings.size()));
        if (added) FStrings.push_back(text);
        return it->second;
    }

    // SST with CONTINUE records: a string that does not fit goes on in the next record, which
    // starts with the string's option byte again.
    void Write(ByteWriter& out) const {
        ByteWriter body;
        // The first record carries the SST type. flush() switches every later record to the
        // continuation type.
        unsigned type = 0x00FC;
        auto flush = [&] {
            Record(out, type, body);
            body = ByteWriter();
            type = 0x003C;
        };
        body.U32(FTotal);
        body.U32(static_cast<std::uint32_t>(FStrings.size()));
        for (const String& text : FStrings) {
            std::u16string s = Utf16(text);
            // Strings are cut to 32767 UTF-16 units.
            if (s.size() > 32767) s.resize(32767);
            // The 3-byte string header plus at least one character needs 5 bytes. When they don't
            // fit, the string starts in a fresh record rather than splitting its header.
            if (body.Size() + 5 > kMaxRecordData) flush();
            body.U16(static_cast<unsigned>(s.size()));
            body.U8(1);
            std::size_t done = 0;
            while (done < s.size()) {
                // Example: with 8222 bytes used, room is 1 character. The next pass finds 0,
                // flushes, repeats the flag byte, and has (8224 - 1) / 2 = 4111 characters of
                // room.
                std::size_t room = (kMaxRecordData - body.Size()) / 2;
                if (room == 0) {
                    flush();
                    body.U8(1);
                    room = (kMaxRecordData - body.Size()) / 2;
                }
                const std::size_t n = std::min(room, s.size() - done);
                body.Chars16(s.substr(done, n));
                done += n;
            }
        }
        Record(out, type, body);
    }

private:
    std::uint32_t FTotal = 0;
    std::map<String, unsigned> FIndex;
    std::vector<String> FStrings;
};

// One worksheet: its name, its rows of the page grid with row numbers counted from the sheet's
// first row, and the print setup of its first page.
struct Sheet {
    String Name;
    TReportGrid Grid;
    SheetPrint Print;
};

struct CellRecord {
    int Row, Col;
    // Sst is read only for string cells and Number only for number cells. Blank cells still carry
    // an XF, so borders and fill show on empty cells.
    unsigned Type;  // LABELSST, NUMBER or BLANK
    unsigned Xf;
    std::uint32_t Sst;
    double Number;
};

// Margins, then SETUP: the paper, its orientation, and the columns fitted to one page's width
// while the rows take as many pages as they need.
void PageSetup(ByteWriter& out, const SheetPrint& print) {
    // Each margin is its own record holding an 8-byte double in inches. The setup record follows
    // them.
    const std::pair<unsigned, double> margins[] = {
        {0x0026, print.LeftInches}, {0x0027, print.RightInches}, {0x0028, print.TopInches}, {0x0029, print.BottomInches}};
    for (const auto& [type, inches] : margins) {
        ByteWriter b;
        b.F64(inches);
        Record(out, type, b);
    }
    ByteWriter b;
    b.U16(static_cast<unsigned>(print.PaperCode));
    b.U16(100);  // scale, unused while fitting
    b.U16(1);    // first page number
    b.U16(1);    // one page wide
    b.U16(0);    // as many pages tall as needed
    b.U16(print.Landscape ? 0 : 0x0002);
    b.U16(600);
    b.U16(600);
    b.F64(0.3);  // header and footer margins
    b.F64(0.3);
    b.U16(1);    // copies
    Record(out, 0x00A1, b);
}

std::string SheetStream(const Sheet& sheet, Styles& styles, SharedStrings& strings, const TXlsExportOptions& options) {
    const TReportGrid& grid = sheet.Grid;
    std::vector<CellRecord> cells;
    std::vector<std::array<unsigned, 4>> merged;
    for (const TReportCell& cell : grid.Cells) {
        const CellLook look = LookOf(cell.Object);
        TShownNumber number;
        // A shown number becomes a numeric cell unless the options ask for text. Its display
        // format goes into the XF, so each distinct format gets its own cell format.
        const bool isNumber = !options.AsText && ParseShownNumber(cell.Text, number);
        const unsigned xf = styles.Xf(look, isNumber ? number.Format() : String());
        if (isNumber) cells.push_back(CellRecord{cell.Row, cell.Col, 0x0203, xf, 0, number.Value});
        else if (!cell.Text.empty()) cells.push_back(CellRecord{cell.Row, cell.Col, 0x00FD, xf, strings.Index(cell.Text), 0});
        else cells.push_back(CellRecord{cell.Row, cell.Col, 0x0201, xf, 0, 0});
        // Example: a cell at row 2, column 1 spanning 2 rows and 3 columns adds blank records at
        // (2,2), (2,3), (3,1), (3,2) and (3,3), and the range {2, 3, 1, 3}: first row, last row,
        // first column, last column.
        if (!options.Cells.Merged || (cell.ColSpan == 1 && cell.RowSpan == 1)) continue;
        // The other cells of a merged area carry its format, so that its frame is drawn whole.
        for (int r = cell.Row; r < cell.Row + cell.RowSpan; ++r)
            for (int c = cell.Col; c < cell.Col + cell.ColSpan; ++c)
                if (r != cell.Row || c != cell.Col) cells.push_back(CellRecord{r, c, 0x0201, xf, 0, 0});
        merged.push_back({static_cast<unsigned>(cell.Row), static_cast<unsigned>(cell.Row + cell.RowSpan - 1),
                          static_cast<unsigned>(cell.Col), static_cast<unsigned>(cell.Col + cell.ColSpan - 1)});
    }
    // Sorts the records row by row and left to right, whatever order the grid's cells and the
    // filler cells of merged areas were collected in.
    std::sort(cells.begin(), cells.end(),
              [](const CellRecord& a, const CellRecord& b) { return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col; });

    ByteWriter out;
    Bof(out, 0x0010);
    {
        ByteWriter b;
        b.U16(0x04C1 | 0x0100);  // the usual sheet flags, and fit to the page
        Record(out, 0x0081, b);
    }
    // One break for each page after the first. Each break gives the page's first row (already
    // counted from the sheet's first row by RowsOf), then 0 and 0xFF as its column range.
    if (options.PageBreaks && grid.PageRows.size() > 1) {
        ByteWriter b;
        b.U16(static_cast<unsigned>(grid.PageRows.size() - 1));
        for (std::size_t i = 1; i < grid.PageRows.size(); ++i) {
            b.U16(static_cast<unsigned>(grid.PageRows[i]));
            b.U16(0);
            b.U16(0xFF);
        }
        Record(out, 0x001B, b);
    }
    PageSetup(out, sheet.Print);
    for (int c = 0; c < grid.ColCount(); ++c) {
        ByteWriter b;
        b.U16(static_cast<unsigned>(c));
        b.U16(static_cast<unsigned>(c));
        // Widths count 1/256 of the width of a digit of the default font (7 pixels).
        b.U16(static_cast<unsigned>(std::clamp<long>(std::lround(grid.ColumnWidths[static_cast<std::size_t>(c)] * 256 / 7), 1, 65535)));
        // The column's XF, 15, is the default cell XF that Styles::Write emits.
        b.U16(15);
        b.U16(0x0002);  // the width was set by the user
        b.U16(0);
        Record(out, 0x007D, b);
    }
    {
        ByteWriter b;
        b.U32(0);
        // The row and column ends are one past the last used, so a grid of 40 rows gives 0 and 40.
        b.U32(static_cast<std::uint32_t>(grid.RowCount()));
        b.U16(0);
        b.U16(static_cast<unsigned>(grid.ColCount()));
        b.U16(0);
        Record(out, 0x0200, b);
    }
    for (int r = 0; r < grid.RowCount(); ++r) {
        ByteWriter b;
        b.U16(static_cast<unsigned>(r));
        b.U16(0);
        b.U16(static_cast<unsigned>(grid.ColCount()));
        // Heights are in twips, 15 per pixel, so 20 pixels give 300, clamped to 1 to 8192.
        b.U16(static_cast<unsigned>(std::clamp<long>(std::lround(grid.RowHeights[static_cast<std::size_t>(r)] * 15), 1, 8192)));
        b.U16(0);
        b.U16(0);
        b.U16(0x0140);  // the height was set by the user
        b.U16(0x000F);
        Record(out, 0x0208, b);
    }
    for (const CellRecord& cell : cells) {
        ByteWriter b;
        b.U16(static_cast<unsigned>(cell.Row));
        b.U16(static_cast<unsigned>(cell.Col));
        b.U16(cell.Xf);
        // A string cell adds its 4-byte index into the shared strings, a number adds an 8-byte
        // double, and a blank adds nothing beyond row, column and XF.
        if (cell.Type == 0x00FD) b.U32(cell.Sst);
        else if (cell.Type == 0x0203) b.F64(cell.Number);
        Record(out, cell.Type, b);
    }
    {
        ByteWriter b;
        b.U16(0x06B6);
        b.U16(0);
        b.U16(0);
        b.U32(64);
        b.U16(0);
        b.U16(0);
        b.U32(0);
        Record(out, 0x023E, b);
    }
    // At most 1026 ranges per record: 2 + 1026 × 8 = 8210 bytes, within kMaxRecordData. For
    // example 2500 ranges give records of 1026, 1026 and 448.
    for (std::size_t i = 0; i < merged.size(); i += 1026) {
        const std::size_t n = std::min<std::size_t>(1026, merged.size() - i);
        ByteWriter b;
        b.U16(static_cast<unsigned>(n));
        for (std::size_t k = i; k < i + n; ++k)
            for (unsigned v : merged[k]) b.U16(v);
        Record(out, 0x00E5, b);
    }
    Eof(out);
    return out.Data();
}

// Rows from .. to of the grid with their cells, rows counted from the first.
TReportGrid RowsOf(const TReportGrid& all, int firstPage, int lastPage, int rowFrom, int rowTo) {
    // Keeps every column and the rows rowFrom up to rowTo, moving page starts and cell rows down
    // by rowFrom. Page starts 70000 and 70050 become 0 and 50. A cell goes with the sheet holding
    // its top row.
    TReportGrid part;
    part.ColumnWidths = all.ColumnWidths;
    part.Left = all.Left;
    part.RowHeights.assign(all.RowHeights.begin() + rowFrom, all.RowHeights.begin() + rowTo);
    for (int p = firstPage; p < lastPage; ++p) part.PageRows.push_back(all.PageRows[static_cast<std::size_t>(p)] - rowFrom);
    for (const TReportCell& cell : all.Cells)
        if (cell.Row >= rowFrom && cell.Row < rowTo) {
            part.Cells.push_back(cell);
            part.Cells.back().Row -= rowFrom;
        }
    return part;
}

// The pages, as many on each sheet as its rows hold.
std::vector<Sheet> Sheets(const TReportDocument& pages, const String& fileName, const TExportProgress& progress) {
    TReportGridOptions layout;
    layout.PageTaken = progress;
    // Lays out all pages on one grid with shared columns; PageTaken reports progress as each page
    // is taken.
    const TReportGrid all = LayOutReportGrid(PagePointers(pages), layout);
    if (all.ColCount() > kMaxCols)
        ReportWriteFail(fileName, "страницы делятся на " + IntToStr(all.ColCount()) + " столбцов, а лист Excel вмещает " +
                                 IntToStr(kMaxCols));
    const int pageCount = static_cast<int>(all.PageRows.size());
    // Gives the first row of page p, or one past the last row when p is past the last page, so a
    // page's rows end where the next one starts.
    auto pageStart = [&](int p) { return p < pageCount ? all.PageRows[static_cast<std::size_t>(p)] : all.RowCount(); };
    std::vector<Sheet> sheets;
    int first = 0;
    do {
        const int rowFrom = pageStart(first);
        int last = first;
        while (last < pageCount && pageStart(last + 1) - rowFrom <= kMaxRows) ++last;
        // A single page taller than a sheet fails. With no pages the loop still runs once and
        // yields one empty sheet with the default print setup.
        if (last == first && first < pageCount)
            ReportWriteFail(fileName, "страница " + IntToStr(first + 1) + " не помещается на лист Excel");
        sheets.push_back(Sheet{"Лист" + IntToStr(static_cast<std::int64_t>(sheets.size()) + 1),
                               RowsOf(all, first, last, rowFrom, pageStart(last)),
                               first < pages.PageCount() ? SheetPrintOf(pages.Pages[static_cast<std::size_t>(first)]) : SheetPrint{}});
        first = last;
    } while (first < pageCount);
    return sheets;
}

}  // namespace

void ExportXls(const TReportDocument& pages, const String& fileName, const TXlsExportOptions& options) {
    // Sheets and their streams come first, sharing one Styles and one SharedStrings, so the
    // globals written afterwards hold every font, XF and string the sheets refer to.
    const std::vector<Sheet> sheets = Sheets(pages, fileName, options.Progress);
    Styles styles(options.Cells);
    SharedStrings strings;
    std::vector<std::string> sheetStreams;
    for (const Sheet& sheet : sheets) sheetStreams.push_back(SheetStream(sheet, styles, strings, options));

    // The globals come first and name each sheet's offset in the stream, known once their size is.
    auto globals = [&](const std::vector<std::uint32_t>& offsets) {
        ByteWriter out;
        Bof(out, 0x0005);
        ByteWriter codePage;
        codePage.U16(1200);  // UTF-16
        Record(out, 0x0042, codePage);
        ByteWriter window;
        for (unsigned v : {0u, 0u, 0x4000u, 0x2000u, 0x0038u, 0u, 0u, 1u, 0x0258u}) window.U16(v);
        Record(out, 0x003D, window);
        ByteWriter dateMode;
        dateMode.U16(0);
        Record(out, 0x0022, dateMode);
        styles.Write(out);
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            ByteWriter b;
            b.U32(offsets[i]);
            b.U8(0);
            b.U8(0);
            ShortString(b, sheets[i].Name);
            Record(out, 0x0085, b);
        }
        strings.Write(out);
        Eof(out);
        return out.Data();
    };
    std::vector<std::uint32_t> offsets(sheets.size(), 0);
    // Example: globals of 3000 bytes and sheets of 5000 and 4000 bytes give offsets 3000 and 8000.
    std::size_t at = globals(offsets).size();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        offsets[i] = static_cast<std::uint32_t>(at);
        at += sheetStreams[i].size();
    }
    const std::string head = globals(offsets);
    // The views refer to head and sheetStreams, which live until WriteCompoundFile has written
    // them.
    std::vector<std::string_view> workbook{head};
    workbook.insert(workbook.end(), sheetStreams.begin(), sheetStreams.end());
    WriteCompoundFile(fileName, u"Workbook", workbook);
}
