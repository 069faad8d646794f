#include "report/FrfFormat.h"

#include "vcl/SysUtils.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr char kMagic[4] = {'F', 'R', '2', 0x1A};
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kChecksumSize = 4;
constexpr std::size_t kRecordHeaderSize = 5;
// The smallest payloads: a page with an empty name, an object with an empty name and no extras.
constexpr std::size_t kMinPagePayload = 4 + 8 * 2 + 4 + 8 * 4 + 1 + 4;
constexpr std::size_t kMinObjectPayload = 4 + 8 * 4 + 4 + 1 + 8 + 4 + 1 + 4 + 1;

constexpr char kPageTag = 'G';
constexpr char kObjectTags[] = {'T', 'C', 'L', 'S', 'I'};  // by TReportObjectKind

char KindByte(TReportFileKind kind) { return kind == fkTemplate ? 'T' : 'P'; }

class ByteWriter {
public:
    void U8(std::uint8_t v) { FOut += static_cast<char>(v); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) FOut += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) FOut += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Str(const String& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        FOut += s;
    }
    void Bytes(const std::vector<std::uint8_t>& b) {
        U32(static_cast<std::uint32_t>(b.size()));
        FOut.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    void Raw(const char* data, std::size_t size) { FOut.append(data, size); }
    // A record: the tag, then the payload's length, written once the payload is complete.
    std::size_t BeginRecord(char tag) {
        U8(static_cast<std::uint8_t>(tag));
        std::size_t at = FOut.size();
        U32(0);
        return at;
    }
    void EndRecord(std::size_t at) {
        auto length = static_cast<std::uint32_t>(FOut.size() - at - 4);
        for (int i = 0; i < 4; ++i) FOut[at + static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    String& Out() { return FOut; }

private:
    String FOut;
};

void WriteObject(ByteWriter& w, const TReportObject& object) {
    if (object.Kind() > rkPicture || !object.Children.empty())
        throw EReportError("в этом формате нет записи для объекта «" + object.Name + "»");
    std::size_t record = w.BeginRecord(kObjectTags[object.Kind()]);
    w.Str(object.Name);
    w.F64(object.Bounds.Left);
    w.F64(object.Bounds.Top);
    w.F64(object.Bounds.Width);
    w.F64(object.Bounds.Height);
    w.I32(object.Color);
    w.U8(static_cast<std::uint8_t>(object.Frame.Sides.Bits()));
    w.F64(object.Frame.Width);
    w.I32(object.Frame.Color);
    w.U8(static_cast<std::uint8_t>(object.Restrictions.Bits()));
    w.I32(object.Tag);
    switch (object.Kind()) {
        case rkText: {
            const auto& text = static_cast<const TReportText&>(object);
            w.Str(text.Text);
            w.Str(text.Font.Name);
            w.I32(text.Font.Height);
            w.U8(static_cast<std::uint8_t>(text.Font.Style.Bits()));
            w.I32(text.Font.Color);
            w.U8(static_cast<std::uint8_t>(text.HAlign));
            w.U8(static_cast<std::uint8_t>(text.VAlign));
            w.Bool(text.WordWrap);
            break;
        }
        case rkCheckBox: {
            const auto& box = static_cast<const TReportCheckBox&>(object);
            w.Bool(box.Checked);
            w.I32(box.CheckColor);
            break;
        }
        case rkLine:
            w.Bool(static_cast<const TReportLine&>(object).Diagonal);
            break;
        case rkShape:
            w.U8(static_cast<std::uint8_t>(static_cast<const TReportShape&>(object).Shape));
            break;
        case rkPicture: {
            const auto& picture = static_cast<const TReportPicture&>(object);
            w.Bool(picture.Stretched);
            w.Bool(picture.KeepAspectRatio);
            w.Bytes(picture.Image);
            break;
        }
        default:
            break;
    }
    w.EndRecord(record);
}

// Reads within [FPos, FEnd); running past the end or meeting a bad value raises EReportError.
class ByteReader {
public:
    ByteReader(const String& data, std::size_t begin, std::size_t end, const String& source)
        : FData(data), FPos(begin), FEnd(end), FSource(source) {}

    std::size_t Position() const { return FPos; }
    std::size_t Left() const { return FEnd - FPos; }
    void SetWhat(const String& what) { FWhat = what; }

    [[noreturn]] void Fail(const String& what) const {
        ReportFail(FSource, (FWhat.empty() ? String() : FWhat + ": ") + what + " (at byte " + IntToStr(FPos) + ")");
    }

    const char* Take(std::size_t n) {
        if (n > Left()) Fail("the data ends early");
        const char* p = FData.data() + FPos;
        FPos += n;
        return p;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(*Take(1)); }
    std::uint32_t U32() {
        const char* p = Take(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[i])) << (8 * i);
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    double F64() {
        const char* p = Take(8);
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[i])) << (8 * i);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    bool Bool() {
        std::uint8_t v = U8();
        if (v > 1) Fail("bad boolean " + IntToStr(v));
        return v == 1;
    }
    std::uint8_t Enum(std::uint8_t last, const char* name) {
        std::uint8_t v = U8();
        if (v > last) Fail(String("unknown ") + name + " " + IntToStr(v));
        return v;
    }
    std::uint8_t Bits(unsigned mask, const char* name) {
        std::uint8_t v = U8();
        if (v & ~mask) Fail(String("unknown ") + name + " " + IntToStr(v));
        return v;
    }
    String Str(std::size_t limit, const char* name) {
        std::uint32_t n = U32();
        if (n > limit) Fail(String(name) + " longer than " + IntToStr(limit) + " bytes");
        if (n > Left()) Fail(String(name) + " runs past the end of its record");
        return String(Take(n), n);
    }

private:
    const String& FData;
    std::size_t FPos;
    std::size_t FEnd;
    const String& FSource;
    String FWhat;
};

class Loader {
public:
    Loader(const String& data, const String& source) : FData(data), FSource(source) {}

    TReportDocument Load(TReportFileKind kind) {
        if (FData.empty()) ReportFail(FSource, "the file is empty");
        if (FData.size() < kHeaderSize + kChecksumSize) ReportFail(FSource, "the file is too short to be a 2.x report");
        if (std::memcmp(FData.data(), kMagic, sizeof kMagic) != 0)
            ReportFail(FSource, "not a report file of the 2.x generator (wrong magic)");
        char kindByte = FData[4];
        if (kindByte != 'T' && kindByte != 'P') ReportFail(FSource, "unknown file kind " + IntToStr(kindByte));
        if (kindByte != KindByte(kind))
            ReportFail(FSource, kind == fkTemplate ? "this is a prepared report, not a template"
                                                   : "this is a report template, not a prepared report");
        auto version = static_cast<std::uint8_t>(FData[5]);
        if (version != kVersion) ReportFail(FSource, "unsupported version " + IntToStr(version));
        std::size_t bodyEnd = FData.size() - kChecksumSize;
        ByteReader checksum(FData, bodyEnd, FData.size(), FSource);
        if (checksum.U32() != FrfChecksum(FData.data(), bodyEnd))
            ReportFail(FSource, "checksum mismatch: the file is damaged or truncated");

        ByteReader r(FData, 6, bodyEnd, FSource);
        if (r.U8() != 0 || r.U8() != 0) r.Fail("reserved header bytes are not zero");
        std::uint32_t pageCount = r.U32();
        if (pageCount > static_cast<std::uint32_t>(kReportMaxPages))
            r.Fail("page count " + IntToStr(pageCount) + " exceeds " + IntToStr(kReportMaxPages));
        if (pageCount > r.Left() / (kRecordHeaderSize + kMinPagePayload))
            r.Fail("page count " + IntToStr(pageCount) + " does not fit in the file");
        TReportDocument document;
        document.Pages.reserve(pageCount);
        std::int64_t objects = 0;
        for (std::uint32_t p = 0; p < pageCount; ++p) {
            r.SetWhat("page " + IntToStr(p + 1));
            TReportPage& page = document.AddPage();
            std::uint32_t objectCount = ReadPage(r, page);
            if (objectCount > static_cast<std::uint32_t>(kReportMaxObjectsPerPage))
                r.Fail("object count " + IntToStr(objectCount) + " exceeds " + IntToStr(kReportMaxObjectsPerPage));
            if (objectCount > r.Left() / (kRecordHeaderSize + kMinObjectPayload))
                r.Fail("object count " + IntToStr(objectCount) + " does not fit in the file");
            objects += objectCount;
            if (objects > kReportMaxObjects) r.Fail("more than " + IntToStr(kReportMaxObjects) + " objects");
            page.Objects.reserve(objectCount);
            for (std::uint32_t o = 0; o < objectCount; ++o) {
                r.SetWhat("page " + IntToStr(p + 1) + ", object " + IntToStr(o + 1));
                page.Add(ReadObject(r));
            }
        }
        r.SetWhat("");
        if (r.Left() != 0) r.Fail(IntToStr(r.Left()) + " stray bytes after the last page");
        CheckReportDocument(document, FSource);
        return document;
    }

private:
    // The record's payload as a reader of its own; the outer reader moves past it.
    ByteReader Record(ByteReader& r, char& tag) {
        tag = static_cast<char>(r.U8());
        std::uint32_t length = r.U32();
        if (length > r.Left()) r.Fail("record length " + IntToStr(length) + " runs past the end of the file");
        std::size_t begin = r.Position();
        r.Take(length);
        return ByteReader(FData, begin, begin + length, FSource);
    }

    static void EndRecord(ByteReader& payload) {
        if (payload.Left() != 0) payload.Fail("the record has " + IntToStr(payload.Left()) + " bytes more than its fields");
    }

    std::uint32_t ReadPage(ByteReader& r, TReportPage& page) {
        char tag;
        ByteReader p = Record(r, tag);
        p.SetWhat("page record");
        if (tag != kPageTag) r.Fail("expected a page record, found tag " + IntToStr(static_cast<std::uint8_t>(tag)));
        page.Name = p.Str(kReportMaxNameLength, "page name");
        page.PaperWidth = p.F64();
        page.PaperHeight = p.F64();
        page.PaperSize = p.I32();
        page.LeftMargin = p.F64();
        page.TopMargin = p.F64();
        page.RightMargin = p.F64();
        page.BottomMargin = p.F64();
        page.Orientation = static_cast<TPrinterOrientation>(p.Enum(poLandscape, "orientation"));
        std::uint32_t count = p.U32();
        EndRecord(p);
        return count;
    }

    std::unique_ptr<TReportObject> ReadObject(ByteReader& r) {
        char tag;
        ByteReader p = Record(r, tag);
        std::unique_ptr<TReportObject> object;
        switch (tag) {
            case 'T':
                object = std::make_unique<TReportText>();
                break;
            case 'C':
                object = std::make_unique<TReportCheckBox>();
                break;
            case 'L':
                object = std::make_unique<TReportLine>();
                break;
            case 'S':
                object = std::make_unique<TReportShape>();
                break;
            case 'I':
                object = std::make_unique<TReportPicture>();
                break;
            default:
                r.Fail("unknown object tag " + IntToStr(static_cast<std::uint8_t>(tag)));
        }
        object->Name = p.Str(kReportMaxNameLength, "name");
        object->Bounds.Left = p.F64();
        object->Bounds.Top = p.F64();
        object->Bounds.Width = p.F64();
        object->Bounds.Height = p.F64();
        object->Color = p.I32();
        object->Frame.Sides = TFrameSides::FromBits(p.Bits(ftAllSides.Bits(), "frame sides"));
        object->Frame.Width = p.F64();
        object->Frame.Color = p.I32();
        object->Restrictions = TObjectRestrictions::FromBits(p.Bits((1u << (rfDontEdit + 1)) - 1, "restrictions"));
        object->Tag = p.I32();
        switch (object->Kind()) {
            case rkText: {
                auto& text = static_cast<TReportText&>(*object);
                text.Text = p.Str(kReportMaxTextLength, "text");
                text.Font.Name = p.Str(kReportMaxNameLength, "font name");
                text.Font.Height = p.I32();
                std::uint8_t style = p.Bits(15, "font style");
                for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
                    if (style & (1u << s)) text.Font.Style += s;
                text.Font.Color = p.I32();
                text.HAlign = static_cast<THAlign>(p.Enum(haBlock, "horizontal alignment"));
                text.VAlign = static_cast<TVAlign>(p.Enum(vaCenter, "vertical alignment"));
                text.WordWrap = p.Bool();
                break;
            }
            case rkCheckBox: {
                auto& box = static_cast<TReportCheckBox&>(*object);
                box.Checked = p.Bool();
                box.CheckColor = p.I32();
                break;
            }
            case rkLine:
                static_cast<TReportLine&>(*object).Diagonal = p.Bool();
                break;
            case rkShape:
                static_cast<TReportShape&>(*object).Shape = static_cast<TShapeKind>(p.Enum(skEllipse, "shape kind"));
                break;
            case rkPicture: {
                auto& picture = static_cast<TReportPicture&>(*object);
                picture.Stretched = p.Bool();
                picture.KeepAspectRatio = p.Bool();
                std::uint32_t size = p.U32();
                if (size > kReportMaxPictureBytes)
                    p.Fail("picture larger than " + IntToStr(kReportMaxPictureBytes) + " bytes");
                const char* bytes = p.Take(size);
                picture.Image.assign(reinterpret_cast<const std::uint8_t*>(bytes),
                                     reinterpret_cast<const std::uint8_t*>(bytes) + size);
                break;
            }
            default:
                break;
        }
        EndRecord(p);
        return object;
    }

    const String& FData;
    const String& FSource;
};

}  // namespace

std::uint32_t FrfChecksum(const void* data, std::size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = static_cast<const Bytef*>(data);
    while (size > 0) {
        auto chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

String SaveFrf(const TReportDocument& document, TReportFileKind kind, const String& target) {
    CheckReportDocument(document, target);
    ByteWriter w;
    w.Raw(kMagic, sizeof kMagic);
    w.U8(static_cast<std::uint8_t>(KindByte(kind)));
    w.U8(kVersion);
    w.U8(0);
    w.U8(0);
    w.U32(static_cast<std::uint32_t>(document.Pages.size()));
    for (const auto& page : document.Pages) {
        std::size_t record = w.BeginRecord(kPageTag);
        w.Str(page.Name);
        w.F64(page.PaperWidth);
        w.F64(page.PaperHeight);
        w.I32(page.PaperSize);
        w.F64(page.LeftMargin);
        w.F64(page.TopMargin);
        w.F64(page.RightMargin);
        w.F64(page.BottomMargin);
        w.U8(static_cast<std::uint8_t>(page.Orientation));
        w.U32(static_cast<std::uint32_t>(page.Objects.size()));
        w.EndRecord(record);
        for (const auto& object : page.Objects) WriteObject(w, *object);
    }
    w.U32(FrfChecksum(w.Out().data(), w.Out().size()));
    return std::move(w.Out());
}

TReportDocument LoadFrf(const String& data, TReportFileKind kind, const String& source) {
    return Loader(data, source).Load(kind);
}
