// The bytes of report files and the checks every report loader and writer shares.
#pragma once

#include "report/ReportModel.h"
#include "vcl/Classes.h"

#include <string_view>

// Templates hold the design of a report; prepared reports hold the pages it produced.
enum TReportFileKind { fkTemplate, fkPrepared };

// Raises EReportError for a file that cannot be read, with the text
// "Не удалось открыть файл «<source>»: <what>"; source names the file or stream.
[[noreturn]] void ReportFail(const String& source, const String& what);
// A file refused for what reading it would take, or for markup no report holds, rather than for
// damage: no other way of reading it is tried.
class EReportRefused : public EReportError {
public:
    using EReportError::EReportError;
};
// The same text as ReportFail, raised as EReportRefused.
[[noreturn]] void ReportRefuse(const String& source, const String& what);
// The same for a file that cannot be written: "Не удалось записать файл «<target>»: <what>".
[[noreturn]] void ReportWriteFail(const String& target, const String& what);

// The whole file, at most kReportMaxFileSize bytes. Raises EReportError for a missing, unreadable
// or oversized file.
String ReadReportFile(const String& fileName);
// From the stream's position to its end, with the same limit.
String ReadReportStream(TStream* stream, const String& source);
// The memory the whole process may hold while it reads one file: 1.5 GB, whatever the file's size,
// what it held before the reading began counted (the file's bytes among it), less a margin. A dense
// report of our own takes many times its bytes, as much as markup made to take them, and what no
// report holds is refused by the loaders from the markup itself. While it lives it is the thread's
// active budget; a budget made while another is active shares that one's limit, start and count of
// what is taken. The XML parser asks it before every block it takes (it may take three quarters of
// the room the budget began with), and a parsed document is built only when the model's cost,
// reckoned from the parser's count of elements and attributes, fits too; what the model keeps of
// markup read without the parser is told as it is kept, and so are copies of the file's bytes. A
// budget that ends by a refusal hands the freed memory back to the system.
class TReportReadBudget {
public:
    static constexpr std::int64_t kLimit = 1536ll << 20;
    // Kept free below the limit for what the reading takes between two looks at the memory that
    // neither look foresaw: a refused read's peak stays below the limit.
    static constexpr std::int64_t kMargin = 64ll << 20;
    // limit: what the process may hold in all; a lower one leaves room for something else.
    explicit TReportReadBudget(std::int64_t limit = kLimit);
    ~TReportReadBudget();
    TReportReadBudget(const TReportReadBudget&) = delete;
    TReportReadBudget& operator=(const TReportReadBudget&) = delete;

    static TReportReadBudget* Active();
    bool ParserMayTake(std::size_t bytes) const;
    // Raises EReportRefused naming source unless a model of that many elements and attributes,
    // with textBytes of text, fits beside what the process holds.
    void CheckModel(std::int64_t elements, std::int64_t attributes, std::size_t textBytes, const String& source) const;
    // Takes note that the reading holds bytes more that no parse counts (the file's bytes inflated
    // or copied, say). Raises EReportRefused naming source unless that, and what is taken until the
    // memory is looked at next, fits beside what the process holds: the memory is looked at only
    // once in each 16 MB so taken.
    void Take(std::int64_t bytes, const String& source);
    // Takes note that the model keeps that many attributes more, with textBytes of their text,
    // read without the parser, at CheckModel's cost.
    void Keep(std::int64_t attributes, std::size_t textBytes, const String& source);
    // What Take and Keep were told of, in bytes.
    std::int64_t Taken() const { return FShared->FTaken; }
    // Raises EReportRefused naming source: the reading would take the process past the limit.
    [[noreturn]] void Refuse(const String& source) const;

private:
    // Raises EReportRefused naming source unless bytes more fit beside what the process holds.
    void Fit(std::int64_t bytes, const String& source) const;
    std::int64_t Allowed() const { return FShared->FLimit - kMargin; }

    std::int64_t FLimit;
    std::int64_t FStart = 0;  // what the process held when the outermost budget was made
    TReportReadBudget* FOuter;
    TReportReadBudget* FShared;  // the outermost active budget, which holds the limit and counts what is taken
    std::int64_t FTaken = 0;
    std::int64_t FTakenAhead = 0;  // what may still be taken before the memory is looked at again
    int FUncaught;
};

// Memory the process holds now, in bytes: the resident set; under the address sanitizer, whose
// shadow memory and quarantine swell the resident set, the live heap.
std::int64_t ReportMemoryInUse();

// Replaces the file atomically (SaveFileAtomically): a failed write leaves the old file as it was.
void WriteReportFile(const String& fileName, const String& data);
void WriteReportStream(TStream* stream, const String& data);

bool IsValidUtf8(std::string_view text);

// A name (of an object, an element, an attribute) as error texts quote it: its first
// kReportQuotedNameChars characters, then "..." when it is longer. A stray byte counts as one
// character and is never cut in two.
constexpr std::size_t kReportQuotedNameChars = 64;
String ReportQuotedName(std::string_view name, std::size_t chars = kReportQuotedNameChars);

// The single-byte Windows code pages report files of both generations are written in.
enum TReportCodePage { cp1250 = 1250, cp1251 = 1251, cp1252 = 1252 };
// Text in the code page as UTF-8.
String CodePageToUtf8(std::string_view text, TReportCodePage codePage);
// The byte of the character in the code page (an ASCII character's own); -1 when it has none.
int CodePageByte(char32_t code, TReportCodePage codePage);
// UTF-8 text in the code page, into out. Answers String::npos, or the byte offset of the first
// character the code page lacks (or of a byte that is not UTF-8).
std::size_t Utf8ToCodePage(std::string_view text, TReportCodePage codePage, String& out);
// The code page a text that is not UTF-8 was most likely written in: Cyrillic words are runs of
// high bytes (1251); Central European text has letters that Western European text does not
// (1250); anything else is Western European (1252).
TReportCodePage GuessCodePage(std::string_view text);

// Checks every value of the document against the limits of ReportModel.h: finite coordinates
// within range, paper sizes and margins, font heights, frame widths, name, text and picture sizes,
// page and object counts, nesting depth and UTF-8 texts. Raises EReportError naming the page and
// object at fault, in Russian like the loaders' other errors.
// The objects of a page not built yet are not looked at: the loader that left them so checked them.
void CheckReportDocument(const TReportDocument& document, const String& source, bool writing = false);
// The check of one object (not its children) of the page at pageIndex.
void CheckReportObject(const TReportObject& object, int pageIndex, const String& source);
