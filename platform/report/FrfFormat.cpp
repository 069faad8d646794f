#include "report/FrfFormat.h"

#include "vcl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// ---- Reading -------------------------------------------------------------------------------------------

// What a user reads first when a file cannot be read; the fault and its place follow as the detail.
constexpr const char* kUnreadable =
    "отчёт 2.x не читается: файл повреждён или записан в варианте формата, который программа не знает";

// Reads within [begin, end) of the data; running past the end or meeting a bad value raises
// EReportError with the source, where the reader is (Context) and the byte.
class Reader {
public:
    Reader(const String& data, std::size_t begin, std::size_t end, const String& source, const char* endWhat)
        : FData(data), FPos(begin), FEnd(end), FSource(source), FEndWhat(endWhat) {}

    std::size_t Position() const { return FPos; }
    void Restore(std::size_t position) { FPos = position; }
    std::size_t Left() const { return FEnd - FPos; }
    String Context;

    // The file is damaged or in a layout this reader does not know.
    [[noreturn]] void Fail(const String& what) const {
        ReportFail(FSource, String(kUnreadable) + " (" + Detail(what) + ")");
    }
    // The file is sound but not what was asked for, or beyond the model's limits.
    [[noreturn]] void Refuse(const String& what) const { ReportFail(FSource, Detail(what)); }

    const char* Take(std::size_t n) {
        if (n > Left()) Fail(FEndWhat);
        const char* p = FData.data() + FPos;
        FPos += n;
        return p;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(*Take(1)); }
    std::uint16_t U16() {
        const auto* p = reinterpret_cast<const std::uint8_t*>(Take(2));
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t U32() {
        const auto* p = reinterpret_cast<const std::uint8_t*>(Take(4));
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    double F64() {
        const std::uint64_t bits = U32() | (static_cast<std::uint64_t>(U32()) << 32);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    template <std::size_t N>
    std::array<std::uint8_t, N> Bytes() {
        std::array<std::uint8_t, N> out;
        std::memcpy(out.data(), Take(N), N);
        return out;
    }
    std::string Rest() {
        const std::size_t n = Left();
        return std::string(Take(n), n);
    }
    // A string: the byte count, the bytes, the free byte.
    String Str() {
        const std::uint16_t n = U16();
        if (n >= Left()) Fail(FEndWhat);
        String text = CodePageToUtf8(std::string_view(Take(n), n), cp1251);
        U8();
        return text;
    }
    // A bare string: the byte count and the bytes.
    String BareStr() {
        const std::uint16_t n = U16();
        return CodePageToUtf8(std::string_view(Take(n), n), cp1251);
    }
    // The fields of a record, read by PageFields and the like.
    void operator()(std::uint8_t& v) { v = U8(); }
    void operator()(std::uint16_t& v) { v = U16(); }
    void operator()(std::uint32_t& v) { v = U32(); }
    void operator()(std::int32_t& v) { v = I32(); }
    void operator()(String& v) { v = Str(); }
    void operator()(std::vector<String>& v) { v = Lines(); }
    template <std::size_t N>
    void operator()(std::array<std::uint8_t, N>& v) { v = Bytes<N>(); }

    std::vector<String> Lines() {
        const std::uint16_t count = U16();
        std::vector<String> lines;
        if (count == 0) {
            U8();
            return lines;
        }
        // A line takes three bytes at least.
        if (count > Left() / 3) Fail(FEndWhat);
        lines.reserve(count);
        for (std::uint16_t i = 0; i < count; ++i) lines.push_back(Str());
        return lines;
    }

private:
    String Detail(const String& what) const {
        return (Context.empty() ? String() : Context + ": ") + what + ", байт " + IntToStr(FPos);
    }

    const String& FData;
    std::size_t FPos;
    std::size_t FEnd;
    const String& FSource;
    const char* FEndWhat;
};

constexpr const char* kFileEnds = "файл обрывается";
constexpr const char* kRecordEnds = "поля выходят за конец записи";
constexpr std::uint8_t kPageMark = 0xFF;
constexpr std::uint8_t kEndMark = 0xFE;
constexpr std::uint8_t kPreparedMark = 0xFD;
constexpr std::size_t kMaxTemplatePages = 256;
// Points, so that the model's font height stays within its limit.
constexpr std::int32_t kMaxFontSize = kReportMaxFontHeight * 72 / 96;
// The smallest page record after its mark: fixed fields and two empty strings.
constexpr std::size_t kMinPageRecord = 4 + 3 * 4 + 4 * 4 + 1 + 17 + 3 + 1 + 3 + 6 * 4;

// Kinds whose records real files showed: their common part must read whole.
bool IsKnownLayout(std::uint8_t type) { return type == frMemo || type == frBand || type == frLine; }

// Where a prepared page's object records lie in the file, and what reading them told.
struct PageSpan {
    std::size_t Begin = 0;       // the first record
    std::size_t End = 0;         // just after the last
    std::size_t FirstIndex = 0;  // the first record's place among the file's records
    int Records = 0;
    // Each record shows as an object and stands where any band's strip leaves it within the
    // model's limits: building the page later cannot fail the document's check.
    bool Deferrable = true;
};

// Half the model's reach less the widest margin: a place within it, less a margin or less
// another such place, stays within the model's limits.
constexpr double kDeferredReach = kReportMaxCoordinate / 2 - kReportMaxPaperSize * 96 / 25.4;

bool Deferrable(const TFrfObject& object) {
    return object.HasView && std::abs(object.View.Left) <= kDeferredReach && std::abs(object.View.Top) <= kDeferredReach;
}

String ObjectContext(const TFrfObject& object, std::size_t index) {
    return object.Name.empty() ? "объект " + IntToStr(static_cast<int>(index) + 1) : "объект «" + ReportQuotedName(object.Name) + "»";
}

// The fields of the records in file order, for reading (a Reader) and writing (a Writer) alike.
bool IsOld(std::uint8_t version) { return version == kFrfOldVersion; }

template <class Io, class Page>
void PageFields(Io& io, Page& p, std::uint8_t version) {
    if (!IsOld(version)) io(p.Lead);
    io(p.PaperSize);
    io(p.PaperWidth);
    io(p.PaperHeight);
    io(p.LeftMargin);
    io(p.TopMargin);
    io(p.RightMargin);
    io(p.BottomMargin);
    io(p.Orientation);
    if (IsOld(version)) {
        io(p.OldSettings);
        return;
    }
    io(p.Settings);
    io(p.Name);
    io(p.FormBorderStyle);
    io(p.FormCaption);
    io(p.FormColor);
    io(p.FormLeft);
    io(p.FormTop);
    io(p.FormWidth);
    io(p.FormHeight);
    io(p.FormPosition);
    io(p.Script);
}

template <class Io, class View>
void ViewFields(Io& io, View& v, std::uint8_t version) {
    if (!IsOld(version)) io(v.Lead);
    io(v.Left);
    io(v.Top);
    io(v.Width);
    io(v.Height);
    io(v.Flags);
    io(v.FrameSides);
    io(v.FrameWidth);
    io(v.FrameColor);
    io(v.FrameStyle);
    io(v.FillColor);
    io(v.Format);
    io(v.FormatText);
    io(v.Memo);
    io(v.Script);
    io(v.Visible);
    if (!IsOld(version)) io(v.Reserved);
}

template <class Io, class Text>
void TextFields(Io& io, Text& t, std::uint8_t version) {
    io(t.FontName);
    io(t.FontSize);
    io(t.FontStyle);
    io(t.FontColor);
    io(t.Alignment);
    io(t.FontCharset);
    io(t.Rest);
    if (!IsOld(version)) io(t.More);
}

// ---- Records passed over
//
// A prepared report's records are checked as they are read, but their objects made later: the
// Skimmer goes through a record's fields in the same order as the Reader (PageFields and the like)
// and with the same checks of its bounds, noting of strings and lines only their sizes.

struct SkimmedText {
    std::size_t Bytes = 0;
};

struct SkimmedLines {
    std::size_t Bytes = 0;
    std::size_t Count = 0;
};

// TFrfView's fields, the texts passed over.
struct SkimmedView {
    std::array<std::uint8_t, 2> Lead{};
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::uint16_t Flags = 0, FrameSides = 0;
    std::int32_t FrameWidth = 0;
    TColor FrameColor = 0;
    std::uint16_t FrameStyle = 0;
    TColor FillColor = 0;
    std::uint32_t Format = 0;
    SkimmedText FormatText;
    SkimmedLines Memo, Script;
    std::uint16_t Visible = 0;
    std::array<std::uint8_t, 14> Reserved{};
};

// TFrfText's fields, the font name passed over.
struct SkimmedFont {
    SkimmedText FontName;
    std::int32_t FontSize = 0;
    std::uint16_t FontStyle = 0;
    TColor FontColor = 0;
    std::int32_t Alignment = 0;
    std::uint16_t FontCharset = 0;
    std::array<std::uint8_t, 13> Rest{};
    std::array<std::uint8_t, 8> More{};
};

// Goes through [p, end); running past the end clears Ok (and reads zeros from there on).
class Skimmer {
public:
    Skimmer(const char* p, const char* end) : FP(reinterpret_cast<const std::uint8_t*>(p)),
                                             FEnd(reinterpret_cast<const std::uint8_t*>(end)) {}
    bool Ok = true;
    std::size_t Left() const { return static_cast<std::size_t>(FEnd - FP); }

    void operator()(std::uint8_t& v) { v = Ok && Want(1) ? *FP++ : 0; }
    void operator()(std::uint16_t& v) {
        v = 0;
        if (!Want(2)) return;
        v = static_cast<std::uint16_t>(FP[0] | (FP[1] << 8));
        FP += 2;
    }
    void operator()(std::uint32_t& v) {
        v = 0;
        if (!Want(4)) return;
        v = static_cast<std::uint32_t>(FP[0]) | (static_cast<std::uint32_t>(FP[1]) << 8) |
            (static_cast<std::uint32_t>(FP[2]) << 16) | (static_cast<std::uint32_t>(FP[3]) << 24);
        FP += 4;
    }
    void operator()(std::int32_t& v) {
        std::uint32_t u;
        (*this)(u);
        v = static_cast<std::int32_t>(u);
    }
    template <std::size_t N>
    void operator()(std::array<std::uint8_t, N>&) {
        if (Want(N)) FP += N;
    }
    // As Reader::Str: the count, that many bytes and one more.
    void operator()(SkimmedText& v) {
        std::uint16_t n;
        (*this)(n);
        if (n >= Left()) Want(Left() + 1);
        if (!Ok) return;
        FP += n + 1;
        v.Bytes = n;
    }
    // As Reader::Lines.
    void operator()(SkimmedLines& v) {
        std::uint16_t count;
        (*this)(count);
        if (count == 0) {
            Want(1);
            if (Ok) ++FP;
            return;
        }
        if (count > Left() / 3) Want(Left() + 1);
        for (std::uint16_t i = 0; i < count && Ok; ++i) {
            SkimmedText line;
            (*this)(line);
            v.Bytes += line.Bytes;
            ++v.Count;
        }
    }

private:
    bool Want(std::size_t n) {
        if (n > Left()) Ok = false;
        if (!Ok) FP = FEnd;
        return Ok;
    }

    const std::uint8_t* FP;
    const std::uint8_t* FEnd;
};

// Whether text of that many bytes in Windows-1251 is surely within a limit in UTF-8 (three bytes
// at most for each).
bool SurelyWithin(std::size_t bytes, std::size_t limit) { return bytes <= limit / 3; }

// A string the model keeps as a name must stay within its limit.
void CheckName(const Reader& r, const String& name, const char* what) {
    if (name.size() > kReportMaxNameLength)
        r.Fail(String(what) + " длиннее " + IntToStr(kReportMaxNameLength) + " байт");
}

String ReadName(Reader& r, const char* what) {
    String text = r.Str();
    CheckName(r, text, what);
    return text;
}

bool WithinCoordinates(std::int64_t value) {
    return value >= -static_cast<std::int64_t>(kReportMaxCoordinate) &&
           value <= static_cast<std::int64_t>(kReportMaxCoordinate);
}

// What the page model shows of a view must lie within its limits.
String ViewFault(const TFrfView& v) {
    for (std::int64_t value :
         {std::int64_t{v.Left}, std::int64_t{v.Top}, std::int64_t{v.Width}, std::int64_t{v.Height}})
        if (!WithinCoordinates(value)) return "положение или размер вне страницы (" + IntToStr(value) + ")";
    std::size_t text = 0;
    for (const String& line : v.Memo) text += line.size() + 2;
    if (text > kReportMaxTextLength) return "текст длиннее " + IntToStr(kReportMaxTextLength) + " байт";
    return "";
}

class RecordReader {
public:
    RecordReader(const String& data, const String& source) : FData(data), FSource(source) {}

    // With spans (prepared reports only), the object records are checked and their places noted
    // in spans, a page's in its span, but not kept in the report.
    TFrfReport Read(TReportFileKind kind, std::vector<PageSpan>* spans = nullptr) {
        if (FData.empty()) ReportFail(FSource, "файл пуст");
        FVersion = static_cast<std::uint8_t>(FData[0]);
        if (FVersion != kFrfVersion && !IsOld(FVersion)) ForeignFile(FVersion);
        TFrfReport report;
        Reader r(FData, 1, FData.size(), FSource, kFileEnds);
        report.Version = FVersion;
        report.Options = r.U16();
        report.DoublePass = r.U16();
        report.PrinterName = ReadName(r, "имя принтера");
        const std::uint8_t mark = r.U8();
        if (kind == fkTemplate) {
            if (mark == kPreparedMark) r.Refuse("это подготовленный отчёт, а не шаблон");
            ReadTemplateBody(r, report, mark);
        } else {
            if (mark == kPageMark || mark == kEndMark) r.Refuse("это шаблон, а не подготовленный отчёт");
            if (mark != kPreparedMark || IsOld(FVersion))
                r.Fail("неизвестная запись $" + IntToHex(mark, 2) + " после имени принтера");
            ReadPreparedBody(r, report, spans);
        }
        if (r.Left() != 0) r.Fail("после конца отчёта ещё " + IntToStr(r.Left()) + " байт");
        return report;
    }

    // A page record or an object record on its own, as KeptPage and KeptRecord make them: a page
    // after the version of its layout, an object always in the layout of version 25.
    TFrfPage KeptPage() {
        Reader r(FData, 0, FData.size(), FSource, kRecordEnds);
        FVersion = r.U8();
        TFrfPage page = ReadPage(r);
        if (r.Left() != 0) r.Fail("лишние байты в записи страницы");
        return page;
    }
    TFrfObject KeptObject() {
        Reader r(FData, 0, FData.size(), FSource, kRecordEnds);
        TFrfObject object = ReadObject(r, r.U8(), 0);
        if (r.Left() != 0) r.Fail("лишние байты в записи объекта");
        return object;
    }

    // Checks at start an object record of a kind real files showed as ReadObject does, without
    // making it: true, with where it ends and whether its page can be built later, when it passes;
    // false where only reading it whole can tell (a fault, another kind, texts near the model's
    // limits).
    bool Skim(std::size_t start, std::size_t& next, bool& deferrable) const {
        const char* base = FData.data();
        Skimmer head(base + start, base + FData.size());
        std::uint8_t type, page;
        std::uint32_t end;
        head(type);
        head(page);
        head(end);
        const std::size_t bodyBegin = start + 6;
        if (!head.Ok || !IsKnownLayout(type) || end < bodyBegin + 3 || end > FData.size()) return false;
        Skimmer body(base + bodyBegin, base + end);
        SkimmedText name;
        body(name);
        SkimmedView view;
        ViewFields(body, view, kFrfVersion);
        SkimmedFont font;
        if (type == frMemo) TextFields(body, font, kFrfVersion);
        if (!body.Ok || !SurelyWithin(name.Bytes, kReportMaxNameLength) ||
            !SurelyWithin(font.FontName.Bytes, kReportMaxNameLength) ||
            3 * view.Memo.Bytes + 2 * view.Memo.Count > kReportMaxTextLength ||
            font.FontSize < 0 || font.FontSize > kMaxFontSize)
            return false;
        for (std::int64_t value : {std::int64_t{view.Left}, std::int64_t{view.Top}, std::int64_t{view.Width},
                                   std::int64_t{view.Height}})
            if (!WithinCoordinates(value)) return false;
        next = end;
        deferrable = std::abs(view.Left) <= kDeferredReach && std::abs(view.Top) <= kDeferredReach;
        return true;
    }

    // The object records of a page the reader read before (its span), in turn.
    template <class Visit>
    void ReadSpan(const PageSpan& span, Visit visit) {
        Reader r(FData, span.Begin, span.End, FSource, kFileEnds);
        for (std::size_t index = span.FirstIndex; r.Left() > 0; ++index) visit(ReadObject(r, r.U8(), index), index);
    }

private:
    [[noreturn]] void ForeignFile(std::uint8_t first) const {
        std::size_t i = 0;
        if (FData.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
        while (i < FData.size() && std::isspace(static_cast<unsigned char>(FData[i]))) ++i;
        if (i < FData.size() && FData[i] == '<')
            ReportFail(FSource, "это XML (отчёт 4.x?), а не файл отчёта 2.x");
        ReportFail(FSource, "это не отчёт 2.x или отчёт версии формата, которую программа не знает: первый байт " +
                                IntToStr(first) + ", а программа читает версии " + IntToStr(kFrfOldVersion) + " и " +
                                IntToStr(kFrfVersion));
    }

    [[noreturn]] void Damaged(const String& what) const { ReportFail(FSource, String(kUnreadable) + " (" + what + ")"); }

    [[noreturn]] void TooManyOnPage(std::uint32_t page) const {
        ReportFail(FSource, "страница " + IntToStr(page + 1) + ": больше " + IntToStr(kReportMaxObjectsPerPage) +
                                " объектов");
    }

    void ReadTemplateBody(Reader& r, TFrfReport& report, std::uint8_t mark) {
        for (;; mark = r.U8()) {
            if (mark == kEndMark) break;
            if (mark == kPageMark) {
                if (report.Pages.size() == kMaxTemplatePages)
                    r.Fail("больше " + IntToStr(static_cast<int>(kMaxTemplatePages)) + " страниц");
                r.Context = "страница " + IntToStr(static_cast<int>(report.Pages.size()) + 1);
                report.Pages.push_back(ReadPage(r));
            } else if (IsOld(FVersion)) {
                AddObject(report, ReadOldObject(r, mark, report.Objects.size()), r);
            } else {
                AddObject(report, ReadObject(r, mark, report.Objects.size()), r);
            }
            r.Context.clear();
        }
        std::vector<int> perPage(report.Pages.size());
        for (std::size_t i = 0; i < report.Objects.size(); ++i) {
            const std::uint32_t page = report.Objects[i].Page;
            if (page >= report.Pages.size())
                Damaged(ObjectContext(report.Objects[i], i) + ": объект на странице " + IntToStr(page + 1) +
                        ", а в шаблоне страниц " + IntToStr(static_cast<int>(report.Pages.size())));
            if (++perPage[page] > kReportMaxObjectsPerPage) TooManyOnPage(page);
        }
        ReadTrailer(r, report);
    }

    void ReadPreparedBody(Reader& r, TFrfReport& report, std::vector<PageSpan>* spans) {
        const std::uint32_t count = r.U32();
        if (count > static_cast<std::uint32_t>(kReportMaxPages))
            r.Refuse("страниц " + IntToStr(count) + ", больше " + IntToStr(kReportMaxPages));
        if (count > r.Left() / (kMinPageRecord + 2)) r.Fail("страниц " + IntToStr(count) + ", а файл короче");
        report.Pages.reserve(count);
        if (spans) spans->reserve(count);
        for (std::uint32_t p = 0; p < count; ++p) {
            r.Context = "страница " + IntToStr(p + 1);
            if (r.U8() != kPageMark) r.Fail("нет записи страницы");
            report.Pages.push_back(ReadPage(r));
            PageSpan span{r.Position(), r.Position(), FRecords};
            for (std::uint8_t mark = r.U8(); mark != kEndMark; mark = r.U8()) {
                if (mark == kPageMark) r.Fail("страница не закрыта");
                if (++span.Records > kReportMaxObjectsPerPage) TooManyOnPage(p);
                if (spans) {
                    std::size_t next;
                    bool deferrable;
                    if (Skim(r.Position() - 1, next, deferrable)) {
                        r.Restore(next);
                    } else {
                        deferrable = Deferrable(ReadObject(r, mark, FRecords));
                    }
                    span.Deferrable = span.Deferrable && deferrable;
                    CountRecord(r);
                } else {
                    TFrfObject object = ReadObject(r, mark, FRecords);
                    object.Page = p;
                    AddObject(report, std::move(object), r);
                }
                span.End = r.Position();
            }
            if (spans) spans->push_back(span);
        }
    }

    void CountRecord(const Reader& r) {
        if (static_cast<std::int64_t>(FRecords) >= kReportMaxObjects)
            r.Refuse("больше " + IntToStr(kReportMaxObjects) + " объектов");
        ++FRecords;
    }

    void AddObject(TFrfReport& report, TFrfObject object, const Reader& r) {
        CountRecord(r);
        report.Objects.push_back(std::move(object));
    }

    TFrfPage ReadPage(Reader& r) {
        TFrfPage page;
        PageFields(r, page, FVersion);
        CheckName(r, page.Name, "имя страницы");
        CheckName(r, page.FormCaption, "заголовок формы страницы");
        CheckPage(page, r);
        return page;
    }

    static void CheckPage(const TFrfPage& page, const Reader& r) {
        const std::int32_t maxPaper = static_cast<std::int32_t>(kReportMaxPaperSize) * 10;
        if (page.PaperWidth < 10 || page.PaperWidth > maxPaper || page.PaperHeight < 10 || page.PaperHeight > maxPaper)
            r.Fail("размер бумаги " + IntToStr(page.PaperWidth) + " x " + IntToStr(page.PaperHeight) +
                   " (десятые доли мм) вне допустимого");
        if (page.PaperSize < 0 || page.PaperSize > 0xFFFF)
            r.Fail("код бумаги " + IntToStr(page.PaperSize) + " вне допустимого");
        if (page.Orientation > 1) r.Fail("неизвестная ориентация " + IntToStr(page.Orientation));
        // Margins in pixels (96 per inch) against the paper in tenths of a millimetre (254 per inch).
        for (auto [margin, paper] :
             {std::pair{page.LeftMargin, page.PaperWidth}, std::pair{page.RightMargin, page.PaperWidth},
              std::pair{page.TopMargin, page.PaperHeight}, std::pair{page.BottomMargin, page.PaperHeight}})
            if (margin < 0 || std::int64_t{margin} * 254 > std::int64_t{paper} * 96)
                r.Fail("поле страницы " + IntToStr(margin) + " вне бумаги");
    }

    TFrfObject ReadObject(Reader& r, std::uint8_t type, std::size_t index) {
        TFrfObject object;
        object.Type = type;
        r.Context = ObjectContext(object, index);
        if (type == kPreparedMark) r.Fail("неизвестный вид объекта $" + IntToHex(type, 2));
        object.Page = r.U8();
        const std::size_t bodyBegin = r.Position() + 4;
        const std::uint32_t end = r.U32();
        if (end < bodyBegin + 3 || end > FData.size()) r.Fail("конец записи " + IntToStr(end) + " вне файла");
        r.Take(end - bodyBegin);
        Reader body(FData, bodyBegin, end, FSource, kRecordEnds);
        body.Context = r.Context;
        object.Name = ReadName(body, "имя объекта");
        body.Context = ObjectContext(object, index);
        if (type == frAddIn) object.ClassName = ReadName(body, "имя класса");
        if (IsKnownLayout(type)) {
            ReadKnownKind(body, object, kFrfVersion);
            object.Extra = body.Rest();
        } else {
            ReadOtherKind(body, object);
        }
        return object;
    }

    // An object record of version 23: without its end, so only the kinds whose fields are known.
    TFrfObject ReadOldObject(Reader& r, std::uint8_t type, std::size_t index) {
        TFrfObject object;
        object.Type = type;
        r.Context = ObjectContext(object, index);
        if (!IsKnownLayout(type))
            r.Fail("объект вида " + IntToStr(type) + ", а в версии формата " + IntToStr(kFrfOldVersion) +
                   " программа читает только тексты, бэнды и линии");
        object.Page = r.U8();
        object.Name = ReadName(r, "имя объекта");
        r.Context = ObjectContext(object, index);
        ReadKnownKind(r, object, kFrfOldVersion);
        return object;
    }

    static void ReadKnownKind(Reader& body, TFrfObject& object, std::uint8_t version) {
        ViewFields(body, object.View, version);
        if (object.Type == frMemo) {
            TextFields(body, object.Text, version);
            CheckName(body, object.Text.FontName, "имя шрифта");
        }
        const String fault = ViewFault(object.View);
        if (!fault.empty()) body.Fail(fault);
        if (object.Type == frMemo && (object.Text.FontSize < 0 || object.Text.FontSize > kMaxFontSize))
            body.Fail("размер шрифта " + IntToStr(object.Text.FontSize) + " вне допустимого");
    }

    // A kind real files did not show: its common part is read when it is there as in the other
    // kinds; otherwise the record is kept whole and not shown.
    static void ReadOtherKind(Reader& body, TFrfObject& object) {
        const std::size_t start = body.Position();
        try {
            ViewFields(body, object.View, kFrfVersion);
            if (!ViewFault(object.View).empty()) throw EReportError("");
        } catch (const EReportError&) {
            body.Restore(start);
            object.HasView = false;
            object.View = TFrfView();
        }
        object.Extra = body.Rest();
    }

    void ReadTrailer(Reader& r, TFrfReport& report) {
        r.Context = "после страниц";
        if (IsOld(FVersion)) {
            report.OldTrailer = r.Bytes<7>();
            return;
        }
        report.TrailerLead = r.Bytes<2>();
        report.Variables = ReadPairs(r, "переменных", "имя переменной");
        for (std::size_t i = 0; i < report.OtherLists.size(); ++i)
            report.OtherLists[i] = ReadPairs(r, "список " + IntToStr(static_cast<int>(i) + 2) + ": пар строк");
        report.InfoMark = r.U8();
        report.InfoFirst = r.BareStr();
        report.ReportName = r.BareStr();
        report.Author = r.BareStr();
        for (String& part : report.ReportVersion) part = r.BareStr();
        report.InfoLast = r.BareStr();
        report.InfoRest = r.U16();
        report.Created = r.F64();
        report.Modified = r.F64();
    }

    // A list of pairs of strings: the count, then each pair (six bytes at least). With nameWhat,
    // the model shows the names, which must then stay within its limit.
    static std::vector<TFrfVariable> ReadPairs(Reader& r, const String& what, const char* nameWhat = nullptr) {
        const std::uint32_t count = r.U32();
        if (count > r.Left() / 6) r.Fail(what + " " + IntToStr(count) + ", а файл короче");
        std::vector<TFrfVariable> pairs;
        for (std::uint32_t i = 0; i < count; ++i) {
            TFrfVariable pair;
            pair.Name = nameWhat ? ReadName(r, nameWhat) : r.Str();
            pair.Value = r.Str();
            pairs.push_back(std::move(pair));
        }
        return pairs;
    }

    const String& FData;
    const String& FSource;
    std::uint8_t FVersion = kFrfVersion;
    std::size_t FRecords = 0;  // object records read
};

// ---- Writing -------------------------------------------------------------------------------------------

// A run of object records in a file's bytes, and where in that file it began.
struct TRawRecords {
    std::string_view Bytes;
    std::size_t At = 0;
};

std::size_t U32At(std::string_view bytes, std::size_t at) {
    if (at + 4 > bytes.size()) return 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    return static_cast<std::size_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::size_t>(p[3]) << 24);
}

class Writer {
public:
    explicit Writer(String target) : FTarget(std::move(target)) {}

    String Context;
    const String& Target() const { return FTarget; }

    [[noreturn]] void Fail(const String& what) const {
        ReportWriteFail(FTarget, (Context.empty() ? String() : Context + ": ") + what);
    }

    void U8(std::uint8_t v) { FOut += static_cast<char>(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(static_cast<std::uint32_t>(bits));
        U32(static_cast<std::uint32_t>(bits >> 32));
    }
    template <std::size_t N>
    void Bytes(const std::array<std::uint8_t, N>& bytes) {
        FOut.append(reinterpret_cast<const char*>(bytes.data()), N);
    }
    void Raw(const std::string& bytes) { FOut += bytes; }
    // The fields of a record, written by PageFields and the like.
    void operator()(std::uint8_t v) { U8(v); }
    void operator()(std::uint16_t v) { U16(v); }
    void operator()(std::uint32_t v) { U32(v); }
    void operator()(std::int32_t v) { I32(v); }
    void operator()(const String& v) { Str(v); }
    void operator()(const std::vector<String>& v) { Lines(v); }
    template <std::size_t N>
    void operator()(const std::array<std::uint8_t, N>& v) { Bytes(v); }
    void Str(const String& text, std::uint8_t after = 0) {
        BareStr(text);
        U8(after);
    }
    void BareStr(const String& text) {
        const std::string bytes = Encode(text);
        if (bytes.size() > 0xFFFF) Fail("строка длиннее 65535 байт");
        U16(static_cast<std::uint16_t>(bytes.size()));
        FOut += bytes;
    }
    void Lines(const std::vector<String>& lines) {
        if (lines.size() > 0xFFFF) Fail("больше 65535 строк");
        U16(static_cast<std::uint16_t>(lines.size()));
        if (lines.empty()) U8(0);
        for (std::size_t i = 0; i < lines.size(); ++i) Str(lines[i], i + 1 < lines.size() ? '\r' : 0);
    }
    std::size_t Size() const { return FOut.size(); }
    // Object records as a file had them, each record's end moved to where the record now stands.
    void Records(const TRawRecords& raw) {
        const std::string_view bytes = raw.Bytes;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t start = FOut.size();
            const std::size_t end = U32At(bytes, at + 2) - raw.At;  // the file's end is its position
            if (at + 6 > bytes.size() || end <= at + 6 || end > bytes.size()) Fail("записи страницы не копируются");
            FOut.append(bytes.substr(at, end - at));
            if (FOut.size() > 0x7FFFFFFF) Fail("файл больше 2 ГБ");
            PatchU32(start + 2, static_cast<std::uint32_t>(FOut.size()));
            at = end;
        }
    }
    void PatchU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) FOut[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    String& Out() { return FOut; }

private:
    std::string Encode(const String& text) const {
        std::string out;
        const std::size_t bad = Utf8ToCodePage(text, cp1251, out);
        if (bad == String::npos) return out;
        std::size_t length;
        const char32_t code = Utf8CharAt(text, bad, length);
        if (code == static_cast<char32_t>(-1)) Fail("текст не в UTF-8");
        Fail("символ «" + text.substr(bad, length) + "» (U+" + IntToHex(static_cast<int>(code), 4) +
             ") нельзя записать в кодировке Windows-1251");
    }

    String FTarget;
    String FOut;
};

void WritePage(Writer& w, const TFrfPage& page, std::uint8_t version) {
    w.U8(kPageMark);
    PageFields(w, page, version);
}

void WriteObject(Writer& w, const TFrfObject& object, std::uint8_t page) {
    if (object.Type >= kPreparedMark) w.Fail("неизвестный вид объекта $" + IntToHex(object.Type, 2));
    const std::size_t start = w.Size();
    w.U8(object.Type);
    w.U8(page);
    w.U32(0);
    w.Str(object.Name);
    if (object.Type == frAddIn) w.Str(object.ClassName);
    if (object.HasView) {
        ViewFields(w, object.View, kFrfVersion);
        if (object.Type == frMemo) TextFields(w, object.Text, kFrfVersion);
    }
    w.Raw(object.Extra);
    if (w.Size() > 0x7FFFFFFF) w.Fail("файл больше 2 ГБ");
    w.PatchU32(start + 2, static_cast<std::uint32_t>(w.Size()));
}

// A record of version 23 holds its fields alone: the kinds read field by field, with nothing kept
// beyond them (a band's own part of version 25 has no place there and is left out).
void WriteOldObject(Writer& w, const TFrfObject& object, std::uint8_t page) {
    if (!IsKnownLayout(object.Type) || !object.HasView || (object.Type != frBand && !object.Extra.empty()))
        w.Fail("в шаблоне версии формата " + IntToStr(kFrfOldVersion) + " нет записи для объекта этого вида");
    w.U8(object.Type);
    w.U8(page);
    w.Str(object.Name);
    ViewFields(w, object.View, kFrfOldVersion);
    if (object.Type == frMemo) TextFields(w, object.Text, kFrfOldVersion);
}

void WritePairs(Writer& w, const std::vector<TFrfVariable>& pairs) {
    w.U32(static_cast<std::uint32_t>(pairs.size()));
    for (const TFrfVariable& pair : pairs) {
        w.Str(pair.Name);
        w.Str(pair.Value);
    }
}

void WriteTrailer(Writer& w, const TFrfReport& report) {
    w.Context = "после страниц";
    w.U8(kEndMark);
    if (IsOld(report.Version)) {
        w.Bytes(report.OldTrailer);
        return;
    }
    w.Bytes(report.TrailerLead);
    WritePairs(w, report.Variables);
    for (const std::vector<TFrfVariable>& list : report.OtherLists) WritePairs(w, list);
    w.U8(report.InfoMark);
    w.BareStr(report.InfoFirst);
    w.BareStr(report.ReportName);
    w.BareStr(report.Author);
    for (const String& part : report.ReportVersion) w.BareStr(part);
    w.BareStr(report.InfoLast);
    w.U16(report.InfoRest);
    w.F64(report.Created);
    w.F64(report.Modified);
}

// The records as a file; a prepared page whose records a file holds (rawPages[page] not empty)
// gets those as they are, besides the report's objects on it.
String WriteRecords(const TFrfReport& report, TReportFileKind kind, const String& target,
                    const std::vector<TRawRecords>& rawPages = {}) {
    Writer w(target);
    // Prepared reports are our own layout, always that of version 25.
    const std::uint8_t version = kind == fkPrepared ? kFrfVersion : report.Version;
    if (version != kFrfVersion && !IsOld(version)) w.Fail("неизвестная версия формата " + IntToStr(version));
    w.U8(version);
    w.U16(report.Options);
    w.U16(report.DoublePass);
    w.Str(report.PrinterName);
    for (std::size_t i = 0; i < report.Objects.size(); ++i) {
        if (report.Objects[i].Page >= report.Pages.size()) {
            w.Context = ObjectContext(report.Objects[i], i);
            w.Fail("объект на странице " + IntToStr(report.Objects[i].Page + 1) + ", а страниц " +
                   IntToStr(static_cast<int>(report.Pages.size())));
        }
    }
    if (kind == fkTemplate) {
        if (report.Pages.size() > kMaxTemplatePages)
            w.Fail("в шаблоне больше " + IntToStr(static_cast<int>(kMaxTemplatePages)) + " страниц");
        for (std::size_t i = 0; i < report.Pages.size(); ++i) {
            w.Context = "страница " + IntToStr(static_cast<int>(i) + 1);
            WritePage(w, report.Pages[i], version);
        }
        for (std::size_t i = 0; i < report.Objects.size(); ++i) {
            w.Context = ObjectContext(report.Objects[i], i);
            const auto page = static_cast<std::uint8_t>(report.Objects[i].Page);
            if (IsOld(version)) {
                WriteOldObject(w, report.Objects[i], page);
            } else {
                WriteObject(w, report.Objects[i], page);
            }
        }
        WriteTrailer(w, report);
    } else {
        w.U8(kPreparedMark);
        w.U32(static_cast<std::uint32_t>(report.Pages.size()));
        std::vector<std::vector<std::size_t>> onPage(report.Pages.size());
        for (std::size_t i = 0; i < report.Objects.size(); ++i) onPage[report.Objects[i].Page].push_back(i);
        for (std::size_t p = 0; p < report.Pages.size(); ++p) {
            w.Context = "страница " + IntToStr(static_cast<int>(p) + 1);
            WritePage(w, report.Pages[p], version);
            if (p < rawPages.size()) w.Records(rawPages[p]);
            for (std::size_t i : onPage[p]) {
                w.Context = ObjectContext(report.Objects[i], i);
                WriteObject(w, report.Objects[i], 0);
            }
            w.U8(kEndMark);
        }
    }
    return std::move(w.Out());
}

// ---- The page model ----------------------------------------------------------------------------------

constexpr double kPixelsPerMM = 96.0 / 25.4;
// A frame wider than this is shown one pixel wide (a real template has a line 1500 pixels wide
// that its users never saw as such); the record keeps its width.
constexpr std::int32_t kMaxShownFrameWidth = 100;

// The names under which the model keeps the records in Props (ReportModel.h, "Kept data"): the
// document its header and trailer, each page its page record, each object its object record and
// its place among the file's records (kKeptIndex); a record the model cannot show is kept by its
// page the same way.
constexpr const char* kKeptReport = "FrfReport";
constexpr const char* kKeptPage = "FrfPage";
constexpr const char* kKeptRecord = "FrfRecord";

std::int32_t Round(double value) { return static_cast<std::int32_t>(std::lround(value)); }

TFrameSides SidesOf(unsigned bits) {
    TFrameSides sides;
    if (bits & 1) sides += ftRight;
    if (bits & 2) sides += ftBottom;
    if (bits & 4) sides += ftLeft;
    if (bits & 8) sides += ftTop;
    return sides;
}

std::uint16_t SideBits(TFrameSides sides) {
    return static_cast<std::uint16_t>((sides.contains(ftRight) ? 1 : 0) | (sides.contains(ftBottom) ? 2 : 0) |
                                      (sides.contains(ftLeft) ? 4 : 0) | (sides.contains(ftTop) ? 8 : 0));
}

TFontStyles StyleOf(unsigned bits) {
    TFontStyles style;
    if (bits & 1) style = style | fsItalic;
    if (bits & 2) style = style | fsBold;
    if (bits & 4) style = style | fsUnderline;
    if (bits & 8) style = style | fsStrikeOut;
    return style;
}

std::uint16_t StyleBits(TFontStyles style) {
    return static_cast<std::uint16_t>((style.contains(fsItalic) ? 1 : 0) | (style.contains(fsBold) ? 2 : 0) |
           (style.contains(fsUnderline) ? 4 : 0) | (style.contains(fsStrikeOut) ? 8 : 0));
}

constexpr std::int32_t kHAlignBits = 3;
constexpr std::int32_t kVCenterBit = 8;
constexpr std::int32_t kBottomBit = 16;

TVAlign VAlignOf(std::int32_t alignment) {
    if (alignment & kBottomBit) return vaBottom;
    if (alignment & kVCenterBit) return vaCenter;
    return vaTop;
}

std::int32_t AlignmentBits(THAlign h, TVAlign v) {
    return static_cast<std::int32_t>(h) | (v == vaCenter ? kVCenterBit : v == vaBottom ? kBottomBit : 0);
}

constexpr std::uint16_t kWordWrapFlag = 2;
// Set in nearly every text and in every line of the real files; its meaning was not worked out.
constexpr std::uint16_t kUsualFlag = 1;

String JoinLines(const std::vector<String>& lines) {
    String text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::vector<String> SplitLines(const String& text) {
    std::vector<String> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != String::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

// ---- Bands

// The band types as the 4.x classes the model names band kinds by; types without such a class
// (the cross-tab bands, a band of no type) keep the 2.x class.
constexpr const char* kBandClasses[] = {
    "TfrxReportTitle", "TfrxReportSummary", "TfrxPageHeader",   "TfrxPageFooter",   "TfrxHeader",
    "TfrxMasterData",  "TfrxFooter",        "TfrxHeader",       "TfrxDetailData",   "TfrxFooter",
    "TfrxHeader",      "TfrxSubdetailData", "TfrxFooter",       "TfrxOverlay",      "TfrxColumnHeader",
    "TfrxColumnFooter", "TfrxGroupHeader",  "TfrxGroupFooter",
};
constexpr const char* kBandViewClass = "TfrBandView";

String BandClass(std::uint16_t type) {
    return type < std::size(kBandClasses) ? String(kBandClasses[type]) : String(kBandViewClass);
}

// The type of a band of that class; for a class several types share, the master level's.
std::uint16_t BandType(const String& className) {
    for (std::uint16_t type = 0; type < std::size(kBandClasses); ++type)
        if (className == kBandClasses[type]) return type;
    return frbMasterData;
}

// ---- Our own parts of the kinds real files did not show

constexpr std::uint8_t kPictureStretched = 1;
constexpr std::uint8_t kPictureKeepRatio = 2;

std::string PicturePart(const TReportPicture& picture) {
    Writer w("");
    w.U8(static_cast<std::uint8_t>((picture.Stretched ? kPictureStretched : 0) |
                                   (picture.KeepAspectRatio ? kPictureKeepRatio : 0)));
    const std::vector<std::uint8_t>& image = picture.Image.Bytes();
    w.U32(static_cast<std::uint32_t>(image.size()));
    String out = std::move(w.Out());
    out.append(reinterpret_cast<const char*>(image.data()), image.size());
    return out;
}

bool ReadPicturePart(const std::string& part, TReportPicture& picture) {
    if (part.size() < 5) return false;
    const auto options = static_cast<std::uint8_t>(part[0]);
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(part[1 + i])) << (8 * i);
    if (options > (kPictureStretched | kPictureKeepRatio) || size != part.size() - 5 || size > kReportMaxPictureBytes)
        return false;
    picture.Image = std::vector<std::uint8_t>(part.begin() + 5, part.end());
    if (!picture.Image.Empty() && picture.Format() == ifNone) return false;
    picture.Stretched = (options & kPictureStretched) != 0;
    picture.KeepAspectRatio = (options & kPictureKeepRatio) != 0;
    return true;
}

std::string CheckBoxPart(const TReportCheckBox& box) {
    Writer w("");
    w.U8(box.Checked ? 1 : 0);
    w.I32(box.CheckColor);
    return std::move(w.Out());
}

bool ReadCheckBoxPart(const std::string& part, TReportCheckBox& box) {
    if (part.size() != 5 || static_cast<std::uint8_t>(part[0]) > 1) return false;
    box.Checked = part[0] == 1;
    std::uint32_t color = 0;
    for (int i = 0; i < 4; ++i) color |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(part[1 + i])) << (8 * i);
    box.CheckColor = static_cast<TColor>(color);
    return true;
}

std::string ShapePart(const TReportShape& shape) { return std::string(1, static_cast<char>(shape.Shape)); }

bool ReadShapePart(const std::string& part, TReportShape& shape) {
    if (part.size() != 1 || static_cast<std::uint8_t>(part[0]) > skEllipse) return false;
    shape.Shape = static_cast<TShapeKind>(part[0]);
    return true;
}

// ---- Kept records

constexpr const char* kKeptIndex = "FrfIndex";  // the record's place among the file's records

// The page record after the version of its layout.
String KeptPage(const TFrfPage& page, std::uint8_t version) {
    Writer w("");
    w.U8(version);
    PageFields(w, page, version);
    return std::move(w.Out());
}

String KeptRecord(const TFrfObject& object) {
    Writer w("");
    WriteObject(w, object, 0);
    return std::move(w.Out());
}

void KeepRecord(TReportProps& props, const TFrfObject& record, std::size_t index) {
    props.emplace_back(kKeptRecord, KeptRecord(record));
    props.emplace_back(kKeptIndex, IntToStr(static_cast<std::int64_t>(index)));
}

// The report's header and trailer: the file of a report without pages.
String KeptReport(const TFrfReport& report, TReportFileKind kind) {
    TFrfReport bare = report;
    bare.Pages.clear();
    bare.Objects.clear();
    return WriteRecords(bare, kind, "");
}

// ---- Readable properties
//
// What the records hold beyond the typed fields, under the names the designer shows for both
// generations (the 4.x attribute names where the 4.x generator has the same thing).

constexpr std::uint16_t kStretchedFlag = 1;
constexpr std::uint16_t kWordBreakFlag = 4;
constexpr std::uint16_t kAutoSizeFlag = 8;
// Text category, no variant, two digits, decimal comma: what the generator writes for an
// object whose format was never set.
constexpr std::uint32_t kDefaultFormat = 0x22C;
constexpr const char* kFormatKinds[] = {"fkText", "fkNumeric", "fkDate", "fkTime", "fkBoolean"};
// What every band of the real files holds: printed on the first and the last page (as far as the
// files show: page headers of reports with a title lack the first), and its own 22 bytes.
constexpr std::uint16_t kBandUsualFlags = 0x30;
constexpr std::uint8_t kBandPart[22] = {0, 0, 0, 1, 0, 0, 0, 0xC8, 0, 0, 0, 0x14, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};

// Flags the readable properties name, by the kinds whose records hold them.
struct NamedFlag {
    const char* Name;
    std::uint16_t Bit;
    bool InTexts;
    bool InBands;
};
constexpr NamedFlag kNamedFlags[] = {
    {"Stretched", kStretchedFlag, true, true},        {"WordBreak", kWordBreakFlag, true, false},
    {"AutoSize", kAutoSizeFlag, true, false},         {"PrintOnFirstPage", 0x10, false, true},
    {"PrintOnLastPage", 0x20, false, true},
};

bool Names(const NamedFlag& flag, const TFrfObject& record) {
    return record.Type == frMemo ? flag.InTexts : record.Type == frBand && flag.InBands;
}

// The name the format text of a record goes by: a data band's data set, a group's condition,
// a text's own format string.
const char* FormatTextName(const TFrfObject& record) {
    if (record.Type != frBand) return "DisplayFormat.FormatStr";
    return record.View.FrameSides == frbGroupHeader ? "Condition" : "DataSet";
}

String FormatKindName(unsigned kind) {
    return kind < std::size(kFormatKinds) ? String(kFormatKinds[kind]) : IntToStr(static_cast<int>(kind));
}

unsigned FormatKindOf(const String& name) {
    for (unsigned kind = 0; kind < std::size(kFormatKinds); ++kind)
        if (name == kFormatKinds[kind]) return kind;
    return static_cast<unsigned>(std::clamp(StrToIntDef(name, 0), 0, 255));
}

TReportProps ReadableProps(const TFrfObject& record) {
    TReportProps props;
    if (!record.HasView) return props;
    const TFrfView& view = record.View;
    for (const NamedFlag& flag : kNamedFlags)
        if (Names(flag, record) && (view.Flags & flag.Bit)) props.emplace_back(flag.Name, "True");
    if (record.Type == frMemo && view.Format != kDefaultFormat) {
        props.emplace_back("DisplayFormat.Kind", FormatKindName(view.Format >> 24));
        props.emplace_back("DisplayFormat.Variant", IntToStr(static_cast<int>((view.Format >> 16) & 0xFF)));
        props.emplace_back("DisplayFormat.Digits", IntToStr(static_cast<int>((view.Format >> 8) & 0xFF)));
        props.emplace_back("DisplayFormat.DecimalSeparator", CodePageToUtf8(String(1, static_cast<char>(view.Format & 0xFF)), cp1251));
    }
    if (!view.FormatText.empty()) props.emplace_back(FormatTextName(record), view.FormatText);
    if (!view.Script.empty()) props.emplace_back("Script", JoinLines(view.Script));
    return props;
}

bool SameProp(const TReportProps& was, const TReportProps& now, const char* name) {
    const String* a = FindProp(was, name);
    const String* b = FindProp(now, name);
    return a == b || (a && b && *a == *b);
}

String PropOr(const TReportProps& props, const char* name, const String& fallback) {
    const String* value = FindProp(props, name);
    return value ? *value : fallback;
}

std::uint32_t FormatOf(const TReportProps& props) {
    const auto part = [&](const char* name, unsigned fallback) {
        return static_cast<std::uint32_t>(std::clamp(StrToIntDef(PropOr(props, name, IntToStr(static_cast<int>(fallback))), 0), 0, 255));
    };
    const std::uint32_t kind = FormatKindOf(PropOr(props, "DisplayFormat.Kind", kFormatKinds[0]));
    String separator;
    Utf8ToCodePage(PropOr(props, "DisplayFormat.DecimalSeparator", ","), cp1251, separator);
    const std::uint32_t sep = separator.empty() ? ',' : static_cast<std::uint8_t>(separator[0]);
    return (kind << 24) | (part("DisplayFormat.Variant", 0) << 16) | (part("DisplayFormat.Digits", 2) << 8) | sep;
}

// Writes into the record the readable properties that changed.
void UpdateReadable(TFrfObject& record, const TReportProps& was, const TReportProps& now) {
    TFrfView& view = record.View;
    for (const NamedFlag& flag : kNamedFlags)
        if (Names(flag, record) && !SameProp(was, now, flag.Name)) {
            const bool set = PropOr(now, flag.Name, "") == "True";
            view.Flags = static_cast<std::uint16_t>(set ? view.Flags | flag.Bit : view.Flags & ~flag.Bit);
        }
    if (record.Type == frMemo)
        for (const char* name : {"DisplayFormat.Kind", "DisplayFormat.Variant", "DisplayFormat.Digits",
                                 "DisplayFormat.DecimalSeparator"})
            if (!SameProp(was, now, name)) view.Format = FindProp(now, "DisplayFormat.Kind") ? FormatOf(now) : kDefaultFormat;
    if (!SameProp(was, now, FormatTextName(record))) view.FormatText = PropOr(now, FormatTextName(record), "");
    if (!SameProp(was, now, "Script")) view.Script = SplitLines(PropOr(now, "Script", ""));
}

constexpr const char* kPrinterProp = "PrintOptions.Printer";
constexpr const char* kDoublePassProp = "EngineOptions.DoublePass";
constexpr const char* kReportNameProp = "ReportOptions.Name";
constexpr const char* kAuthorProp = "ReportOptions.Author";
constexpr const char* kVariablesNode = "Variables";
constexpr const char* kNoPrinter = "\x01";

void ShowReport(const TFrfReport& report, TReportDocument& document) {
    if (report.PrinterName != kNoPrinter) document.RootProps.emplace_back(kPrinterProp, report.PrinterName);
    if (report.DoublePass != 0) document.RootProps.emplace_back(kDoublePassProp, "True");
    if (!report.ReportName.empty()) document.RootProps.emplace_back(kReportNameProp, report.ReportName);
    if (!report.Author.empty()) document.RootProps.emplace_back(kAuthorProp, report.Author);
    if (report.Variables.empty()) return;
    TReportNode variables{kVariablesNode, {}, {}, {}, 0};
    for (const TFrfVariable& variable : report.Variables)
        variables.Children.push_back({"item", {{"Name", variable.Name}, {"Value", variable.Value}}, {}, {}, 0});
    document.Nodes.push_back(std::move(variables));
}

const TReportNode* FindNode(const std::vector<TReportNode>& nodes, const char* name) {
    for (const TReportNode& node : nodes)
        if (node.Name == name) return &node;
    return nullptr;
}

// Writes into the report what the document changed of what ShowReport showed.
void UpdateReport(TFrfReport& report, const TReportDocument& was, const TReportDocument& now) {
    if (!SameProp(was.RootProps, now.RootProps, kPrinterProp)) report.PrinterName = PropOr(now.RootProps, kPrinterProp, kNoPrinter);
    if (!SameProp(was.RootProps, now.RootProps, kDoublePassProp))
        report.DoublePass = PropOr(now.RootProps, kDoublePassProp, "") == "True" ? 0xFFFF : 0;
    if (!SameProp(was.RootProps, now.RootProps, kReportNameProp)) report.ReportName = PropOr(now.RootProps, kReportNameProp, "");
    if (!SameProp(was.RootProps, now.RootProps, kAuthorProp)) report.Author = PropOr(now.RootProps, kAuthorProp, "");
    const TReportNode* before = FindNode(was.Nodes, kVariablesNode);
    const TReportNode* after = FindNode(now.Nodes, kVariablesNode);
    if (before == after || (before && after && *before == *after)) return;
    report.Variables.clear();
    if (after)
        for (const TReportNode& item : after->Children)
            report.Variables.push_back({PropOr(item.Props, "Name", ""), PropOr(item.Props, "Value", "")});
}

// ---- Records to the model

// The model's kind of an add-in drawn as its frame; rkOther for the classes it has no such kind for.
TReportObjectKind AddInKind(const String& className) {
    static const std::pair<const char*, TReportObjectKind> kinds[] = {{"TfrChartView", rkChart}, {"TfrOLEView", rkOLE}};
    for (const auto& [name, kind] : kinds)
        if (className == name) return kind;
    return rkOther;
}

void ShowView(const TFrfView& view, const TFrfPage& page, TReportObject& object) {
    object.Bounds = {static_cast<double>(view.Left - page.LeftMargin), static_cast<double>(view.Top - page.TopMargin),
                     static_cast<double>(view.Width), static_cast<double>(view.Height)};
    object.Color = view.FillColor;
    object.Visible = view.Visible != 0;
    if (object.Kind() == rkBand) return;  // a band's frame sides are its type
    object.Frame.Sides = SidesOf(view.FrameSides);
    object.Frame.Width = view.FrameWidth < 0 || view.FrameWidth > kMaxShownFrameWidth ? 1 : view.FrameWidth;
    object.Frame.Color = view.FrameColor;
    // The pen styles' order; a style the model has not is kept in the record and drawn solid.
    object.Frame.Style = view.FrameStyle <= fsSquare ? static_cast<TFrameStyle>(view.FrameStyle) : fsSolid;
}

std::unique_ptr<TReportObject> ShownText(const TFrfObject& record) {
    auto text = std::make_unique<TReportText>();
    text->Text = JoinLines(record.View.Memo);
    const TFrfText& t = record.Text;
    text->Font.Name = t.FontName;
    text->Font.Height = -Round(t.FontSize * 96.0 / 72.0);
    text->Font.Style = StyleOf(t.FontStyle);
    text->Font.Color = t.FontColor;
    text->Font.Charset = t.FontCharset;
    text->HAlign = static_cast<THAlign>(t.Alignment & kHAlignBits);
    text->VAlign = VAlignOf(t.Alignment);
    text->WordWrap = (record.View.Flags & kWordWrapFlag) != 0;
    return text;
}

// What the generator's kinds are in the model; null where the record's own part is not understood.
std::unique_ptr<TReportObject> ShownKind(const TFrfObject& record) {
    switch (record.Type) {
    case frMemo: return ShownText(record);
    case frLine: return std::make_unique<TReportLine>();
    case frBand: {
        auto band = std::make_unique<TReportBand>();
        band->ClassName = BandClass(record.View.FrameSides);
        return band;
    }
    case frPicture: {
        auto picture = std::make_unique<TReportPicture>();
        if (ReadPicturePart(record.Extra, *picture)) return picture;
        return nullptr;
    }
    case frAddIn:
        if (record.ClassName == kFrfCheckBoxClass) {
            auto box = std::make_unique<TReportCheckBox>();
            if (ReadCheckBoxPart(record.Extra, *box)) return box;
        } else if (record.ClassName == kFrfShapeClass) {
            auto shape = std::make_unique<TReportShape>();
            if (ReadShapePart(record.Extra, *shape)) return shape;
        }
        return nullptr;
    default: return nullptr;
    }
}

// The object the page model shows for a record, with its readable properties, at its place on
// the page; null for a record whose common part could not be read. asFrame: the kind's own part
// is not understood, and the object is drawn as its frame.
std::unique_ptr<TReportObject> Shown(const TFrfObject& record, const TFrfPage& page, bool& asFrame) {
    asFrame = false;
    if (!record.HasView) return nullptr;
    std::unique_ptr<TReportObject> object = ShownKind(record);
    asFrame = !object;
    if (asFrame) {
        const TReportObjectKind kind = record.Type == frSubReport ? rkSubreport
                                       : record.Type == frAddIn   ? AddInKind(record.ClassName)
                                                                  : rkOther;
        object = std::make_unique<TReportOther>(kind);
        object->ClassName = record.ClassName;
    }
    object->Name = record.Name;
    ShowView(record.View, page, *object);
    object->Props = ReadableProps(record);
    return object;
}

TReportPage ShownPage(const TFrfPage& record) {
    TReportPage page;
    page.Name = record.Name;
    page.PaperSize = record.PaperSize;
    page.PaperWidth = record.PaperWidth / 10.0;
    page.PaperHeight = record.PaperHeight / 10.0;
    page.Orientation = record.Orientation == 1 ? poLandscape : poPortrait;
    page.LeftMargin = record.LeftMargin / kPixelsPerMM;
    page.TopMargin = record.TopMargin / kPixelsPerMM;
    page.RightMargin = record.RightMargin / kPixelsPerMM;
    page.BottomMargin = record.BottomMargin / kPixelsPerMM;
    return page;
}

// Puts each object of the page into the band that holds it, at its place within the band, as the
// generator prints it with that band; objects outside every band stay on the page.
void PutIntoBands(TReportPage& page) {
    const std::vector<TReportObject*> bands = PageBands(page);
    if (bands.empty()) return;
    std::vector<std::unique_ptr<TReportObject>> objects = std::move(page.Objects());
    page.Objects().clear();
    for (auto& object : objects) {
        TReportObject* band = object->Kind() == rkBand ? nullptr : BandAt(bands, object->Bounds.Top);
        if (!band) {
            page.Add(std::move(object));
            continue;
        }
        object->Bounds.Left -= band->Bounds.Left;
        object->Bounds.Top -= band->Bounds.Top;
        band->Add(std::move(object));
    }
}

TReportDocument ToDocument(const TFrfReport& report, TReportFileKind kind) {
    TReportDocument document;
    document.RootProps.emplace_back(kKeptReport, KeptReport(report, kind));
    ShowReport(report, document);
    document.ObjectsInFile = static_cast<std::int64_t>(report.Objects.size());
    document.Pages.reserve(report.Pages.size());
    for (const TFrfPage& record : report.Pages) {
        TReportPage& page = document.Pages.emplace_back(ShownPage(record));
        page.Props.emplace_back(kKeptPage, KeptPage(record, report.Version));
    }
    for (std::size_t i = 0; i < report.Objects.size(); ++i) {
        const TFrfObject& record = report.Objects[i];
        TReportPage& page = document.Pages[record.Page];
        bool asFrame;
        if (auto object = Shown(record, report.Pages[record.Page], asFrame)) {
            KeepRecord(object->Props, record, i);
            page.Add(std::move(object));
        } else {
            KeepRecord(page.Props, record, i);
        }
    }
    for (TReportPage& page : document.Pages) PutIntoBands(page);
    return document;
}

// ---- Prepared reports, their pages built when first looked at

// The file a prepared report was read from, shared by its pages not built yet.
struct PreparedFile {
    String Data;
    String Source;
};

// Adds to the page the objects of its records in the file; a record the model cannot show is kept
// by the page.
void AddRecords(TReportPage& page, const PreparedFile& file, const TFrfPage& record, const PageSpan& span) {
    RecordReader(file.Data, file.Source).ReadSpan(span, [&](const TFrfObject& object, std::size_t index) {
        bool asFrame;
        if (auto shown = Shown(object, record, asFrame)) {
            KeepRecord(shown->Props, object, index);
            page.Add(std::move(shown));
        } else {
            KeepRecord(page.Props, object, index);
        }
    });
    PutIntoBands(page);
}

// A prepared page whose objects are made from its records when they are first asked for.
class PreparedPage final : public TReportPageBuilder {
public:
    PreparedPage(std::shared_ptr<const PreparedFile> file, TFrfPage record, const PageSpan& span)
        : FFile(std::move(file)), FRecord(std::move(record)), FSpan(span) {}
    void Build(TReportPage& page) const override { AddRecords(page, *FFile, FRecord, FSpan); }
    int ObjectCount() const override { return FSpan.Records; }
    // The page's object records as the file has them.
    TRawRecords Records() const {
        return {std::string_view(FFile->Data).substr(FSpan.Begin, FSpan.End - FSpan.Begin), FSpan.Begin};
    }

private:
    std::shared_ptr<const PreparedFile> FFile;
    TFrfPage FRecord;
    PageSpan FSpan;
};

// A prepared report: every page and record checked as it is read, the objects of each page made
// when the page is first looked at (unless building could fail the document's check, which it then
// makes at once).
TReportDocument LoadPrepared(String data, const String& source) {
    auto file = std::make_shared<PreparedFile>(PreparedFile{std::move(data), source});
    std::vector<PageSpan> spans;
    const TFrfReport report = RecordReader(file->Data, source).Read(fkPrepared, &spans);
    TReportDocument document;
    document.RootProps.emplace_back(kKeptReport, KeptReport(report, fkPrepared));
    ShowReport(report, document);
    document.ObjectsInFile = 0;
    document.Pages.reserve(report.Pages.size());
    for (std::size_t p = 0; p < report.Pages.size(); ++p) {
        const TFrfPage& record = report.Pages[p];
        TReportPage& page = document.Pages.emplace_back(ShownPage(record));
        page.Props.emplace_back(kKeptPage, KeptPage(record, kFrfVersion));
        document.ObjectsInFile += spans[p].Records;
        if (spans[p].Deferrable) {
            page.SetBuilder(std::make_shared<PreparedPage>(file, record, spans[p]));
        } else {
            AddRecords(page, *file, record, spans[p]);
        }
    }
    return document;
}

// ---- The model to records

void UpdatePage(TFrfPage& record, const TReportPage& was, const TReportPage& now) {
    if (now.Name != was.Name) record.Name = now.Name;
    if (now.PaperSize != was.PaperSize) record.PaperSize = now.PaperSize;
    if (now.PaperWidth != was.PaperWidth) record.PaperWidth = Round(now.PaperWidth * 10);
    if (now.PaperHeight != was.PaperHeight) record.PaperHeight = Round(now.PaperHeight * 10);
    if (now.Orientation != was.Orientation) record.Orientation = now.Orientation == poLandscape ? 1 : 0;
    if (now.LeftMargin != was.LeftMargin) record.LeftMargin = Round(now.LeftMargin * kPixelsPerMM);
    if (now.TopMargin != was.TopMargin) record.TopMargin = Round(now.TopMargin * kPixelsPerMM);
    if (now.RightMargin != was.RightMargin) record.RightMargin = Round(now.RightMargin * kPixelsPerMM);
    if (now.BottomMargin != was.BottomMargin) record.BottomMargin = Round(now.BottomMargin * kPixelsPerMM);
}

// The object's place on the paper: inside its band, on its page.
void PlaceView(TFrfView& view, const TReportObject& object, const TFrfPage& page) {
    const TReportBounds b = PlacedBounds(object);
    view.Left = Round(b.Left) + page.LeftMargin;
    view.Top = Round(b.Top) + page.TopMargin;
    view.Width = Round(b.Width);
    view.Height = Round(b.Height);
}

void UpdateText(TFrfObject& record, const TReportText& was, const TReportText& now) {
    if (now.Text != was.Text) record.View.Memo = SplitLines(now.Text);
    TFrfText& t = record.Text;
    if (now.Font.Name != was.Font.Name) t.FontName = now.Font.Name;
    if (now.Font.Height != was.Font.Height) t.FontSize = Round(std::abs(now.Font.Height) * 72.0 / 96.0);
    if (now.Font.Style != was.Font.Style)
        t.FontStyle = static_cast<std::uint16_t>((t.FontStyle & ~0xFu) | StyleBits(now.Font.Style));
    if (now.Font.Color != was.Font.Color) t.FontColor = now.Font.Color;
    if (now.Font.Charset != was.Font.Charset) t.FontCharset = static_cast<std::uint16_t>(std::clamp(now.Font.Charset, 0, 0xFFFF));
    if (now.HAlign != was.HAlign || now.VAlign != was.VAlign)
        t.Alignment = (t.Alignment & ~(kHAlignBits | kVCenterBit | kBottomBit)) | AlignmentBits(now.HAlign, now.VAlign);
    if (now.WordWrap != was.WordWrap)
        record.View.Flags = static_cast<std::uint16_t>(now.WordWrap ? record.View.Flags | kWordWrapFlag
                                                                   : record.View.Flags & ~kWordWrapFlag);
}

// Writes into the record what the user changed in the object shown for it (was: as loaded).
void Update(TFrfObject& record, const TReportObject& was, const TReportObject& now, bool asFrame,
            const TFrfPage& page) {
    PlaceView(record.View, now, page);
    TFrfView& view = record.View;
    if (now.Color != was.Color) view.FillColor = now.Color;
    if (now.Visible != was.Visible) view.Visible = now.Visible ? 0xFFFF : 0;
    UpdateReadable(record, was.Props, now.Props);
    if (asFrame) return;
    if (now.Kind() == rkBand) {
        if (now.ClassName != was.ClassName) view.FrameSides = BandType(now.ClassName);
        return;
    }
    if (now.Frame.Sides != was.Frame.Sides)
        view.FrameSides = static_cast<std::uint16_t>((view.FrameSides & ~0xF) | SideBits(now.Frame.Sides));
    if (now.Frame.Width != was.Frame.Width) view.FrameWidth = std::max(0, Round(now.Frame.Width));
    if (now.Frame.Color != was.Frame.Color) view.FrameColor = now.Frame.Color;
    if (now.Frame.Style != was.Frame.Style) view.FrameStyle = static_cast<std::uint16_t>(now.Frame.Style);
    switch (now.Kind()) {
    case rkText:
        UpdateText(record, static_cast<const TReportText&>(was), static_cast<const TReportText&>(now));
        break;
    case rkPicture: {
        const auto& a = static_cast<const TReportPicture&>(was);
        const auto& b = static_cast<const TReportPicture&>(now);
        if (a.Image != b.Image || a.Stretched != b.Stretched || a.KeepAspectRatio != b.KeepAspectRatio)
            record.Extra = PicturePart(b);
        break;
    }
    case rkCheckBox: {
        const auto& a = static_cast<const TReportCheckBox&>(was);
        const auto& b = static_cast<const TReportCheckBox&>(now);
        if (a.Checked != b.Checked || a.CheckColor != b.CheckColor) record.Extra = CheckBoxPart(b);
        break;
    }
    case rkShape:
        if (static_cast<const TReportShape&>(was).Shape != static_cast<const TReportShape&>(now).Shape)
            record.Extra = ShapePart(static_cast<const TReportShape&>(now));
        break;
    default: break;
    }
}

// The record of an object the user added (or a document of other origin holds).
TFrfObject NewRecord(const TReportObject& object, std::uint32_t pageIndex, const TFrfPage& page, Writer& w) {
    TFrfObject record;
    record.Page = pageIndex;
    record.Name = object.Name;
    TFrfView& view = record.View;
    PlaceView(view, object, page);
    view.Flags = kUsualFlag;
    view.FrameSides = SideBits(object.Frame.Sides);
    view.FrameWidth = std::max(0, Round(object.Frame.Width));
    view.FrameColor = object.Frame.Color;
    view.FrameStyle = static_cast<std::uint16_t>(object.Frame.Style);
    view.FillColor = object.Color;
    view.Visible = object.Visible ? 0xFFFF : 0;
    switch (object.Kind()) {
    case rkText: {
        const auto& text = static_cast<const TReportText&>(object);
        record.Type = frMemo;
        if (text.WordWrap) view.Flags |= kWordWrapFlag;
        view.Memo = SplitLines(text.Text);
        TFrfText& t = record.Text;
        t.FontName = text.Font.Name;
        t.FontSize = Round(std::abs(text.Font.Height) * 72.0 / 96.0);
        t.FontStyle = StyleBits(text.Font.Style);
        t.FontColor = text.Font.Color;
        t.FontCharset = static_cast<std::uint16_t>(std::clamp(text.Font.Charset, 0, 0xFFFF));
        t.Alignment = AlignmentBits(text.HAlign, text.VAlign);
        break;
    }
    case rkLine:
        record.Type = frLine;
        // The generator's lines are the top side of a flat frame or the left side of a narrow one.
        if (view.FrameSides == 0) view.FrameSides = object.Bounds.Width >= object.Bounds.Height ? 8 : 4;
        break;
    case rkBand:
        // As every band of the real files: no frame, printed on the first and the last page.
        record.Type = frBand;
        view.Lead = {2, 1};
        view.Flags = kBandUsualFlags;
        view.FrameSides = BandType(object.ClassName);
        view.FrameWidth = 1;
        view.FrameColor = clBlack;
        view.Format = 0;
        record.Extra.assign(reinterpret_cast<const char*>(kBandPart), sizeof kBandPart);
        break;
    case rkPicture:
        record.Type = frPicture;
        record.Extra = PicturePart(static_cast<const TReportPicture&>(object));
        break;
    case rkCheckBox:
        record.Type = frAddIn;
        record.ClassName = kFrfCheckBoxClass;
        record.Extra = CheckBoxPart(static_cast<const TReportCheckBox&>(object));
        break;
    case rkShape:
        record.Type = frAddIn;
        record.ClassName = kFrfShapeClass;
        record.Extra = ShapePart(static_cast<const TReportShape&>(object));
        break;
    default:
        w.Fail("в файле отчёта 2.x нет записи для объекта этого вида (" +
               (object.ClassName.empty() ? IntToStr(object.Kind()) : object.ClassName) + ")");
    }
    UpdateReadable(record, {}, object.Props);
    return record;
}

// The object's record: the one it was read from with what the user changed, or a new one.
TFrfObject RecordOf(const TReportObject& object, std::uint32_t pageIndex, const TFrfPage& page, Writer& w) {
    const String* kept = FindProp(object.Props, kKeptRecord);
    if (!kept) return NewRecord(object, pageIndex, page, w);
    TFrfObject record = RecordReader(*kept, w.Target()).KeptObject();
    record.Page = pageIndex;
    bool asFrame;
    const std::unique_ptr<TReportObject> was = Shown(record, page, asFrame);
    // Kept data of another kind (copied over by hand) does not describe the object.
    if (!was || was->Kind() != object.Kind()) return NewRecord(object, pageIndex, page, w);
    Update(record, *was, object, asFrame, page);
    return record;
}

// A record and where it goes among the file's records: kept ones at their place, new ones after.
struct Placed {
    std::int64_t Index;
    TFrfObject Record;
};

std::int64_t KeptIndex(const TReportProps& props, std::size_t at) {
    for (std::size_t i = at + 1; i < props.size(); ++i)
        if (props[i].first == kKeptIndex) return StrToInt64Def(props[i].second, 0);
    return 0;
}

constexpr std::int64_t kNewRecord = std::numeric_limits<std::int64_t>::max();

// The kind a kept report was written as: the mark after the printer's name tells. A template's
// pages saved as a prepared report (and the other way round) keep its header; each layout writes
// only what it holds.
TReportFileKind KeptKind(const String& kept, const String& target) {
    Reader r(kept, 1, kept.size(), target, kFileEnds);
    r.U16();
    r.U16();
    ReadName(r, "имя принтера");
    return r.U8() == kPreparedMark ? fkPrepared : fkTemplate;
}

// The document's records; in a prepared report, a page nobody looked at gets the records its file
// had, in rawPages.
TFrfReport ToRecords(const TReportDocument& document, TReportFileKind kind, const String& target,
                     std::vector<TRawRecords>& rawPages) {
    Writer w(target);
    const String* keptReport = FindProp(document.RootProps, kKeptReport);
    TFrfReport report =
        keptReport ? RecordReader(*keptReport, target).Read(KeptKind(*keptReport, target)) : TFrfReport();
    if (keptReport) {
        TReportDocument was;
        ShowReport(report, was);
        UpdateReport(report, was, document);
    } else {
        UpdateReport(report, TReportDocument(), document);
    }
    std::vector<Placed> placed;
    for (std::size_t p = 0; p < document.Pages.size(); ++p) {
        const TReportPage& page = document.Pages[p];
        w.Context = "страница " + IntToStr(static_cast<int>(p) + 1);
        const String* keptPage = FindProp(page.Props, kKeptPage);
        TFrfPage& record = report.Pages.emplace_back(keptPage ? RecordReader(*keptPage, target).KeptPage() : TFrfPage());
        UpdatePage(record, ShownPage(record), page);
        if (const auto* unbuilt = dynamic_cast<const PreparedPage*>(page.Builder()); unbuilt && kind == fkPrepared) {
            rawPages.resize(document.Pages.size());
            rawPages[p] = unbuilt->Records();
            continue;
        }
        const auto pageIndex = static_cast<std::uint32_t>(p);
        // Records the page keeps that the model could not show.
        for (std::size_t i = 0; i < page.Props.size(); ++i)
            if (page.Props[i].first == kKeptRecord) {
                TFrfObject kept = RecordReader(page.Props[i].second, target).KeptObject();
                kept.Page = pageIndex;
                placed.push_back({KeptIndex(page.Props, i), std::move(kept)});
            }
        ForEachObject(page.Objects(), [&](TReportObject& object) {
            w.Context = object.Name.empty() ? "объект" : "объект «" + ReportQuotedName(object.Name) + "»";
            const auto kept = std::find_if(object.Props.begin(), object.Props.end(),
                                           [](const auto& prop) { return prop.first == kKeptRecord; });
            const std::int64_t index = kept == object.Props.end()
                                           ? kNewRecord
                                           : KeptIndex(object.Props, static_cast<std::size_t>(kept - object.Props.begin()));
            placed.push_back({index, RecordOf(object, pageIndex, record, w)});
        });
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.Index < b.Index; });
    report.Objects.reserve(placed.size());
    for (Placed& p : placed) report.Objects.push_back(std::move(p.Record));
    return report;
}

}  // namespace

TFrfReport ReadFrfRecords(const String& data, TReportFileKind kind, const String& source) {
    return RecordReader(data, source).Read(kind);
}

String WriteFrfRecords(const TFrfReport& report, TReportFileKind kind, const String& target) {
    return WriteRecords(report, kind, target);
}

TReportDocument LoadFrf(String data, TReportFileKind kind, const String& source) {
    TReportDocument document =
        kind == fkPrepared ? LoadPrepared(std::move(data), source) : ToDocument(ReadFrfRecords(data, kind, source), kind);
    CheckReportDocument(document, source);
    return document;
}

String SaveFrf(const TReportDocument& document, TReportFileKind kind, const String& target) {
    CheckReportDocument(document, target, true);
    std::vector<TRawRecords> rawPages;
    const TFrfReport report = ToRecords(document, kind, target, rawPages);
    return WriteRecords(report, kind, target, rawPages);
}
