// The 2.x generator's files: templates (.frf) and prepared reports (.frp).
//
// Templates are the generator's own binary stream, worked out from real templates of format
// versions 25 and 23. Numbers are little-endian; a colour is a TColor ($00BBGGRR, clNone
// $1FFFFFFF, system colours $800000nn); positions and sizes are pixels at 96 dpi from the top left
// corner of the paper.
//
// A string is a u16 byte count, the bytes in Windows-1251 and one byte more, the 0 that ends the
// text in the generator's memory. A list of lines (an object's text, its script) is a u16 line
// count, then each line as a u16 byte count and its bytes followed by the character after it in
// the text: 13 (CR) after each line but the last, 0 after the last; a list without lines is the
// count 0 and that one 0 byte. These bytes after strings and lines are free: they are read
// without a check and written as just described (which is what every real file holds). A bare
// string (the report's name and author) is the count and the bytes alone.
//
// Template (version 25):
//   u8      format version: 25
//   u16     report option, 0 or $FFFF (not worked out, kept)
//   u16     two-pass report, 0 or $FFFF (set in the files that print [TOTALPAGES])
//   string  printer; a single character 1 where no printer was chosen
//   pages:  each a u8 $FF and a page record
//   objects of all pages: each an object record (its first byte, the kind, is below $FD)
//   u8      $FE: the end of pages and objects
//   trailer
//
// Page record:
//   4 bytes   $FF each (kept)
//   i32       the printer's paper code (9 A4, 1 Letter ...); i32 paper width, i32 paper height in
//             tenths of a millimetre, as the orientation turns the paper
//   i32 x 4   margins: left, top, right, bottom, in pixels (all four are equal in the files seen)
//   u8        orientation: 0 portrait, 1 landscape
//   17 bytes  page settings not worked out (kept)
//   string    page name
//   the page as a dialog form: u8 border style (3), string caption ("Form"), i32 colour, i32 left,
//   top, width and height, u8 position (4); kept for pages that are no dialogs too
//   lines     the page's script (one real template's first page holds the report's start-up code)
//
// Object record:
//   u8      kind: 0 text, 2 band, 4 line (the kinds real files hold); 1 picture, 3 sub-report and
//           10 add-in objects are the generator's other kinds (not seen)
//   u8      the page the object is on, from 0 (so a template holds at most 256 pages)
//   i32     end: the stream position just after the record
//   string  name
//   add-in objects only: string class name (TfrCheckBoxView, TfrShapeView ...; where real add-in
//   records hold it was not seen, this is where ours do)
//   the part every kind writes (seen whole in texts, bands and lines):
//     2 bytes   2, then 1 in bands and 0 in the other kinds (kept)
//     i32 x 4   left, top, width, height; bands span the page (left 0)
//     u16       flags, as the real files show them: 1 stretched (nearly every text; bands
//               holding stretched texts), 2 word wrap, 4 word break (narrow header cells of long
//               words), 8 auto size (the page number "Стор. [PAGE#] з [TOTALPAGES]"); in bands
//               $10 printed on the first page and $20 on the last (page headers of reports with a
//               title lack $10); the other bits ($40, $80 ...) are kept
//     u16       frame sides: 1 right, 2 bottom, 4 left, 8 top; in bands the band type instead
//     i32       frame width in pixels; i32 frame colour; u16 frame style (0 solid in every file;
//               read in the pen styles' order: dash, dot, dash-dot, dash-dot-dot, double ...);
//               i32 fill colour
//     u32       display format: the category in the top byte (0 text, 1 number, 2 date, 3 time,
//               4 boolean: money and amounts are 1, "[RepDate #Ddd.mm.yyyy]" is 2), the
//               category's variant, the digits after the decimal separator, the separator
//               character (',' or '.'); $0000022C where no format was set
//     string    format text: a text's own format string; in bands the data set (data bands) or
//               the condition (group headers)
//     lines     the text: a text object's lines with their [expressions]
//     lines     the script run before printing
//     u16       visible: 0 hidden, otherwise shown ($FFFF)
//     14 bytes  kept (the same in every record seen)
//   then the kind's own part:
//     text     string font name; i32 size in points; u16 style (bit 0 italic, 1 bold, 2 underline,
//              3 strike-out); i32 font colour; i32 alignment (bits 0-1: 0 left, 1 right, 2 centre,
//              3 justified; bit 3 (8) centred vertically, bit 4 (16) at the bottom; other bits
//              kept); u16 font charset (204 Cyrillic, 1 default); 13 bytes kept (highlight, line
//              spacing), then 8 bytes kept
//     band     22 bytes kept
//     line     nothing
//   Our own layout for the kinds real files did not show (whatever else such a record holds is
//   kept and the object is drawn as its frame):
//     picture (1)                    u8 options (1 stretched, 2 keep aspect ratio), u32 byte
//                                    count, the PNG, JPEG or BMP file
//     add-in "TfrCheckBoxView" (10)  u8 checked (0 or 1), i32 check colour
//     add-in "TfrShapeView" (10)     u8 shape (0 rectangle, 1 rounded rectangle, 2 ellipse)
//   Bytes between the last field read and the record's end are kept.
//
// Trailer:
//   2 bytes   $FE $FF (kept)
//   lists     three, each a u32 count and as many pairs of strings: the variables (a name and its
//             value; a name beginning with a blank is a category), then two lists that are empty
//             in every file seen (kept)
//   u8        $FC (kept): the report's information follows
//   bare string, empty in every file seen (kept)
//   bare string x 2: the report's name and its author, as the report's properties set them
//   bare string x 4: a version number: major, minor, release and build (empty in most files,
//             "2", "0", "1", "0" in one; kept)
//   bare string, empty in every file seen (kept)
//   u16       $0058 in every file seen (kept)
//   double    created, double last changed: TDateTime (days since 1899-12-30)
//
// Version 23, the older layout, has the same header, marks and strings, and leaves out:
//   page record    the 4 leading bytes, and everything after the orientation: 12 bytes instead
//                  (kept)
//   object record  the end position (so a record is read field by field, and only the kinds real
//                  files showed can be read: texts, bands; lines, which add nothing to the part
//                  every kind writes, are read likewise), the 2 bytes before the position and the
//                  14 after the visible flag, a band's own 22 bytes and the last 8 of a text's
//   trailer        7 bytes (kept)
// A version 23 template is written back in its own layout; what that layout cannot hold (an
// object of another kind) is refused.
//
// Prepared report (our own layout, no real one being known; the template's records page by page,
// always in the layout of version 25):
//   u8 version, u16 option, u16 two-pass, string printer: as in templates
//   u8      $FD: prepared pages follow
//   u32     page count
//   pages:  each a u8 $FF, the page record, the page's object records (their page byte 0, read
//           without a check) and a u8 $FE
// A prepared report opens checked record by record, its pages' objects made when first asked for.
//
// The reader checks every count and position against the bytes there are, every record's end
// against what its fields take, and every value the page model shows against the model's limits.
// A file it cannot read (damaged, or in a layout it does not know) raises EReportError: the file's
// name, a sentence saying the report cannot be read, and as the detail what is wrong where (the
// object or page, the byte).
#pragma once

#include "report/ReportFiles.h"

#include <array>
#include <vector>

// ---- Records of a 2.x file ------------------------------------------------------------------------

enum TFrfObjectType : std::uint8_t {
    frMemo = 0, frPicture = 1, frBand = 2, frSubReport = 3, frLine = 4, frAddIn = 10
};

// A band's type, kept in the frame sides' place of its record (the types real templates hold).
enum TFrfBandType : std::uint16_t {
    frbReportTitle = 0, frbReportSummary = 1, frbPageHeader = 2, frbPageFooter = 3, frbMasterHeader = 4,
    frbMasterData = 5, frbMasterFooter = 6, frbDetailData = 8, frbGroupHeader = 16, frbGroupFooter = 17
};

inline constexpr std::uint8_t kFrfVersion = 25;
inline constexpr std::uint8_t kFrfOldVersion = 23;
inline constexpr const char* kFrfCheckBoxClass = "TfrCheckBoxView";
inline constexpr const char* kFrfShapeClass = "TfrShapeView";

struct TFrfPage {
    std::array<std::uint8_t, 4> Lead{0xFF, 0xFF, 0xFF, 0xFF};
    std::int32_t PaperSize = 9;
    std::int32_t PaperWidth = 2100;   // tenths of a millimetre
    std::int32_t PaperHeight = 2970;
    std::int32_t LeftMargin = 0;      // pixels
    std::int32_t TopMargin = 0;
    std::int32_t RightMargin = 0;
    std::int32_t BottomMargin = 0;
    std::uint8_t Orientation = 0;
    std::array<std::uint8_t, 17> Settings{0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF};
    String Name;
    std::uint8_t FormBorderStyle = 3;
    String FormCaption = "Form";
    TColor FormColor = clBtnFace;
    std::int32_t FormLeft = 220;
    std::int32_t FormTop = 120;
    std::int32_t FormWidth = 380;
    std::int32_t FormHeight = 300;
    std::uint8_t FormPosition = 4;
    std::vector<String> Script;
    std::array<std::uint8_t, 12> OldSettings{0, 0, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};  // version 23
    bool operator==(const TFrfPage&) const = default;
};

// The part of an object record that every kind writes.
struct TFrfView {
    std::array<std::uint8_t, 2> Lead{2, 0};
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint16_t Flags = 0;
    std::uint16_t FrameSides = 0;  // a band's TFrfBandType
    std::int32_t FrameWidth = 1;
    TColor FrameColor = clBlack;
    std::uint16_t FrameStyle = 0;
    TColor FillColor = clNone;
    std::uint32_t Format = 0x22C;
    String FormatText;
    std::vector<String> Memo;
    std::vector<String> Script;
    std::uint16_t Visible = 0xFFFF;
    std::array<std::uint8_t, 14> Reserved{0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0};
    bool operator==(const TFrfView&) const = default;
};

// A text object's own part.
struct TFrfText {
    String FontName = "Arial";
    std::int32_t FontSize = 10;  // points
    std::uint16_t FontStyle = 0;
    TColor FontColor = clBlack;
    std::int32_t Alignment = 0;
    std::uint16_t FontCharset = 204;
    std::array<std::uint8_t, 13> Rest{2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    std::array<std::uint8_t, 8> More{2, 0, 0, 0, 0, 0, 0, 0};  // version 25
    bool operator==(const TFrfText&) const = default;
};

struct TFrfObject {
    std::uint8_t Type = frMemo;
    // From 0: a template's record holds it in a byte; a prepared report's record follows its page.
    std::uint32_t Page = 0;
    String Name;
    String ClassName;       // add-in objects
    // False for a record of a kind not seen in real files whose common part could not be read:
    // Extra then holds all of it after the name (and class name).
    bool HasView = true;
    TFrfView View;
    TFrfText Text;          // text objects
    // The kind's own part where it is not read into fields (bands, and the kinds of our own
    // layout), followed by whatever the record holds after the fields read.
    std::string Extra;
    bool operator==(const TFrfObject&) const = default;
};

struct TFrfVariable {
    String Name;
    String Value;
    bool operator==(const TFrfVariable&) const = default;
};

struct TFrfReport {
    std::uint8_t Version = kFrfVersion;
    std::uint16_t Options = 0;
    std::uint16_t DoublePass = 0;
    String PrinterName = "\x01";
    std::vector<TFrfPage> Pages;
    // Objects of all pages in file order; in a prepared report each page's objects together.
    std::vector<TFrfObject> Objects;
    // The trailer (templates only).
    std::array<std::uint8_t, 2> TrailerLead{0xFE, 0xFF};
    std::vector<TFrfVariable> Variables;
    std::array<std::vector<TFrfVariable>, 2> OtherLists;
    std::uint8_t InfoMark = 0xFC;
    String InfoFirst;
    String ReportName;
    String Author;
    std::array<String, 4> ReportVersion;  // major, minor, release, build
    String InfoLast;
    std::uint16_t InfoRest = 0x58;
    double Created = 0;
    double Modified = 0;
    std::array<std::uint8_t, 7> OldTrailer{};  // version 23, instead of all the above
    bool operator==(const TFrfReport&) const = default;
};

// The records of a file, texts as UTF-8. Raises EReportError for a damaged or foreign file and for
// a template given as a prepared report and the other way round.
TFrfReport ReadFrfRecords(const String& data, TReportFileKind kind, const String& source);
// The file of the records. Raises EReportError for what the layout cannot hold (a text with a
// character Windows-1251 lacks, a template of more than 256 pages, too long a string).
String WriteFrfRecords(const TFrfReport& report, TReportFileKind kind, const String& target);

// ---- The page model ----------------------------------------------------------------------------------

// The pages as the page model shows them: texts with their font (charset included), frame,
// colours and alignment; lines; bands (ClassName the 4.x class of their type: TfrxMasterData,
// TfrxGroupHeader ...; TfrBandView for the cross-tab bands) holding the objects whose top edge
// lies in their strip, at their places within the band; pictures, check boxes and shapes; objects
// of other kinds as their frame. Margins become millimetres, positions are relative to them; a
// frame wider than 100 pixels is shown one pixel wide; hidden objects are not Visible.
// What the records hold beyond the typed fields is in Props under the names the designer shows
// for both generations: "PrintOptions.Printer", "EngineOptions.DoublePass", "ReportOptions.Name"
// and "ReportOptions.Author" of the report, a "Variables" node of items (Name, Value) as in 4.x
// files; "DataSet" of data bands, "Condition" of group headers; "Script"; "Stretched", "WordBreak", "AutoSize", a band's "PrintOnFirstPage" and
// "PrintOnLastPage" ("True" when set); a text's display format as
// "DisplayFormat.Kind" (fkText, fkNumeric, fkDate, fkTime, fkBoolean), ".Variant", ".Digits" and
// ".DecimalSeparator", and its own format string as "DisplayFormat.FormatStr".
// The records themselves are kept in Props too ("FrfReport" of the document, "FrfPage" of each
// page, "FrfRecord" and its place in the file "FrfIndex" of each object; a record whose common part
// could not be read is kept by its page), so each object is linked to its own record.
// A prepared report's pages are checked as they are read and their objects made when first asked
// for (TReportPage::Objects), from the file's bytes, which the document keeps; a page nobody looked
// at is saved as a prepared report with the records its file had.
TReportDocument LoadFrf(String data, TReportFileKind kind, const String& source);
// The document as a file: each page and object its kept record with what the model changed, the
// records in the file's order; new records for objects without one, after the others. Raises
// EReportError for an object of a kind the layout has no record for.
String SaveFrf(const TReportDocument& document, TReportFileKind kind, const String& target);
