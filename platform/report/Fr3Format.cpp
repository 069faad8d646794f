#include "report/Fr3Format.h"

#include "vcl/SysUtils.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr const char* kTemplateRoot = "TfrxReport";
constexpr const char* kPreparedRoot = "preparedreport";
constexpr const char* kPagesElement = "previewpages";
constexpr const char* kPageElement = "TfrxReportPage";
constexpr int kMaxDepth = 64;

struct EnumName {
    int Value;
    const char* Name;
};

constexpr EnumName kHAligns[] = {{haLeft, "haLeft"}, {haRight, "haRight"}, {haCenter, "haCenter"}, {haBlock, "haBlock"}};
constexpr EnumName kVAligns[] = {{vaTop, "vaTop"}, {vaBottom, "vaBottom"}, {vaCenter, "vaCenter"}};
constexpr EnumName kShapes[] = {
    {skRectangle, "skRectangle"}, {skRoundRectangle, "skRoundRectangle"}, {skEllipse, "skEllipse"}};
constexpr EnumName kOrientations[] = {{poPortrait, "poPortrait"}, {poLandscape, "poLandscape"}};

template <std::size_t N>
const char* NameOf(const EnumName (&table)[N], int value) {
    for (const auto& e : table)
        if (e.Value == value) return e.Name;
    return table[0].Name;
}

// The framework's system colours are 0x800000xx here and 0xFF0000xx in the 4.x generator's files.
std::int64_t ColorToFile(TColor color) {
    auto bits = static_cast<std::uint32_t>(color);
    if ((bits & 0xFFFFFF00u) == 0x80000000u) return static_cast<std::int32_t>(0xFF000000u | (bits & 0xFFu));
    return color;
}

TColor ColorFromFile(std::int64_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    if ((bits & 0xFFFFFF00u) == 0xFF000000u) return SystemColor(static_cast<int>(bits & 0xFFu));
    return static_cast<TColor>(bits);
}

String FormatDouble(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return String(buffer, result.ptr);
}

String Hex(const std::vector<std::uint8_t>& bytes, const String& prefix) {
    static const char digits[] = "0123456789ABCDEF";
    String out;
    out.reserve((prefix.size() + bytes.size()) * 2);
    auto put = [&](std::uint8_t b) {
        out += digits[b >> 4];
        out += digits[b & 15];
    };
    for (char c : prefix) put(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : bytes) put(b);
    return out;
}

// ---- Writing -------------------------------------------------------------------------------------

// Writes the XML text directly: an element per line, indented by two blanks per level.
class XmlOut {
public:
    void Declaration() { FOut += "<?xml version=\"1.0\" encoding=\"utf-8\"?>"; }
    void Start(const char* name) {
        CloseTag();
        FOut += '\n';
        FOut.append(static_cast<std::size_t>(FDepth) * 2, ' ');
        FOut += '<';
        FOut += name;
        FNames.push_back(name);
        FOpenTag = true;
        ++FDepth;
    }
    void End() {
        --FDepth;
        if (FOpenTag) {
            FOut += "/>";
        } else {
            FOut += '\n';
            FOut.append(static_cast<std::size_t>(FDepth) * 2, ' ');
            FOut += "</";
            FOut += FNames.back();
            FOut += '>';
        }
        FNames.pop_back();
        FOpenTag = false;
    }
    // The value is escaped; the caller has made sure it holds no character XML cannot carry.
    void Attribute(const char* name, std::string_view value) {
        FOut += ' ';
        FOut += name;
        FOut += "=\"";
        for (char c : value) switch (c) {
                case '&': FOut += "&amp;"; break;
                case '<': FOut += "&lt;"; break;
                case '>': FOut += "&gt;"; break;
                case '"': FOut += "&quot;"; break;
                case '\t': FOut += "&#9;"; break;
                case '\n': FOut += "&#10;"; break;
                case '\r': FOut += "&#13;"; break;
                default: FOut += c;
            }
        FOut += '"';
    }
    String Finish() {
        FOut += '\n';
        return std::move(FOut);
    }

private:
    void CloseTag() {
        if (FOpenTag) FOut += '>';
        FOpenTag = false;
    }
    String FOut;
    std::vector<const char*> FNames;
    int FDepth = 0;
    bool FOpenTag = false;
};

class Writer {
public:
    explicit Writer(const String& target) : FTarget(target) {}

    String Document(const TReportDocument& document, TReportFileKind kind) {
        FXml.Declaration();
        if (kind == fkTemplate) {
            FXml.Start(kTemplateRoot);
            FXml.Attribute("Version", "4.0");
        } else {
            FXml.Start(kPreparedRoot);
            FXml.Start(kPagesElement);
        }
        for (const auto& page : document.Pages) Page(page);
        if (kind == fkPrepared) FXml.End();
        FXml.End();
        return FXml.Finish();
    }

private:
    void Text(const char* name, const String& value) {
        for (unsigned char c : value)
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                ReportFail(FTarget, String("the value of ") + name + " holds a control character XML cannot carry");
        FXml.Attribute(name, value);
    }
    void Number(const char* name, double value) { FXml.Attribute(name, FormatDouble(value)); }
    void Integer(const char* name, std::int64_t value) { FXml.Attribute(name, IntToStr(value)); }
    void Boolean(const char* name, bool value) { FXml.Attribute(name, value ? "True" : "False"); }
    void Color(const char* name, TColor value) { Integer(name, ColorToFile(value)); }

    void Page(const TReportPage& page) {
        FXml.Start(kPageElement);
        Text("Name", page.Name);
        Number("PaperWidth", page.PaperWidth);
        Number("PaperHeight", page.PaperHeight);
        Integer("PaperSize", page.PaperSize);
        Number("LeftMargin", page.LeftMargin);
        Number("RightMargin", page.RightMargin);
        Number("TopMargin", page.TopMargin);
        Number("BottomMargin", page.BottomMargin);
        FXml.Attribute("Orientation", NameOf(kOrientations, page.Orientation));
        for (const auto& object : page.Objects) Object(*object);
        FXml.End();
    }

    void Object(const TReportObject& object) {
        static const char* const elements[] = {"TfrxMemoView", "TfrxCheckBoxView", "TfrxLineView", "TfrxShapeView",
                                               "TfrxPictureView"};
        FXml.Start(elements[object.Kind()]);
        Text("Name", object.Name);
        Number("Left", object.Bounds.Left);
        Number("Top", object.Bounds.Top);
        Number("Width", object.Bounds.Width);
        Number("Height", object.Bounds.Height);
        if (object.Tag != 0) Integer("Tag", object.Tag);
        if (!object.Restrictions.empty()) Integer("Restrictions", object.Restrictions.Bits());
        Color("Color", object.Color);
        Integer("Frame.Typ", object.Frame.Sides.Bits());
        Number("Frame.Width", object.Frame.Width);
        Color("Frame.Color", object.Frame.Color);
        switch (object.Kind()) {
            case rkText: {
                const auto& text = static_cast<const TReportText&>(object);
                Color("Font.Color", text.Font.Color);
                Integer("Font.Height", text.Font.Height);
                Text("Font.Name", text.Font.Name);
                Integer("Font.Style", text.Font.Style.Bits());
                FXml.Attribute("HAlign", NameOf(kHAligns, text.HAlign));
                FXml.Attribute("VAlign", NameOf(kVAligns, text.VAlign));
                Boolean("WordWrap", text.WordWrap);
                Text("Text", text.Text);
                break;
            }
            case rkCheckBox: {
                const auto& box = static_cast<const TReportCheckBox&>(object);
                Boolean("Checked", box.Checked);
                Color("CheckColor", box.CheckColor);
                break;
            }
            case rkLine:
                Boolean("Diagonal", static_cast<const TReportLine&>(object).Diagonal);
                break;
            case rkShape:
                FXml.Attribute("Shape", NameOf(kShapes, static_cast<const TReportShape&>(object).Shape));
                break;
            case rkPicture: {
                const auto& picture = static_cast<const TReportPicture&>(object);
                Boolean("Stretched", picture.Stretched);
                Boolean("KeepAspectRatio", picture.KeepAspectRatio);
                if (!picture.Image.empty()) {
                    String data;
                    switch (picture.Format()) {
                        case ifPNG:
                            data = Hex(picture.Image, String("\x09TPngImage"));
                            break;
                        case ifJPEG:
                        case ifBMP: {
                            String prefix = picture.Format() == ifJPEG ? String("\x0ATJPEGImage") : String("\x07TBitmap");
                            auto size = static_cast<std::uint32_t>(picture.Image.size());
                            for (int i = 0; i < 4; ++i) prefix += static_cast<char>((size >> (8 * i)) & 0xFF);
                            data = Hex(picture.Image, prefix);
                            break;
                        }
                        case ifNone:
                            ReportFail(FTarget, "the picture of \"" + object.Name + "\" is neither PNG, JPEG nor BMP");
                    }
                    FXml.Attribute("Picture.PropData", data);
                }
                break;
            }
        }
        FXml.End();
    }

    XmlOut FXml;
    const String& FTarget;
};

// ---- Reading -------------------------------------------------------------------------------------

class Reader {
public:
    Reader(const String& data, const String& source)
        : FBytes(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()))), FXml(FBytes),
          FSource(source) {}

    TReportDocument Document(TReportFileKind kind) {
        const char* root = kind == fkTemplate ? kTemplateRoot : kPreparedRoot;
        if (!NextElement(0)) Fail("no root element");
        if (FXml.name() != QLatin1String(root)) {
            String found = FXml.name().toString().toStdString();
            if (kind == fkTemplate && found == kPreparedRoot) Fail("this is a prepared report, not a template");
            if (kind == fkPrepared && found == kTemplateRoot) Fail("this is a report template, not a prepared report");
            Fail("not a report file of the 4.x generator: the root element is <" + found + ">, not <" + root + ">");
        }
        Pages(1);
        // Anything after the root element other than comments and blanks is an error.
        while (!FXml.atEnd()) {
            FXml.readNext();
            if (FXml.isStartElement()) Fail("a second root element");
        }
        CheckXmlError();
        return std::move(FDocument);
    }

private:
    [[noreturn]] void Fail(const String& what) {
        ReportFail(FSource, "line " + IntToStr(FXml.lineNumber()) + ": " + what);
    }

    void CheckXmlError() {
        if (FXml.hasError()) {
            if (FXml.error() == QXmlStreamReader::PrematureEndOfDocumentError) Fail("the file ends early");
            Fail("malformed XML (" + FXml.errorString().toStdString() + ")");
        }
    }

    // Moves to the next start element at this level; false at the end of the enclosing element.
    bool NextElement(int depth) {
        if (depth > kMaxDepth) Fail("elements nested too deeply");
        while (!FXml.atEnd()) {
            auto token = FXml.readNext();
            if (token == QXmlStreamReader::DTD) Fail("document type declarations are not allowed");
            if (token == QXmlStreamReader::EntityReference) Fail("unknown entity reference");
            if (token == QXmlStreamReader::StartElement) return true;
            if (token == QXmlStreamReader::EndElement) return false;
        }
        CheckXmlError();
        Fail("the file ends early");
    }

    // Below the root: report pages wherever they are; other elements are passed over.
    void Pages(int depth) {
        while (NextElement(depth)) {
            if (FXml.name() == QLatin1String(kPageElement))
                Page();
            else
                Pages(depth + 1);
        }
    }

    void Page() {
        if (FDocument.PageCount() >= kReportMaxPages) Fail("more than " + IntToStr(kReportMaxPages) + " pages");
        TReportPage& page = FDocument.AddPage();
        FElement = kPageElement;
        TakeAttributes();
        page.Name = Text("Name", page.Name);
        page.PaperWidth = Number("PaperWidth", page.PaperWidth);
        page.PaperHeight = Number("PaperHeight", page.PaperHeight);
        page.PaperSize = static_cast<int>(Integer("PaperSize", page.PaperSize, 0, 0xFFFF));
        page.LeftMargin = Number("LeftMargin", page.LeftMargin);
        page.RightMargin = Number("RightMargin", page.RightMargin);
        page.TopMargin = Number("TopMargin", page.TopMargin);
        page.BottomMargin = Number("BottomMargin", page.BottomMargin);
        page.Orientation = static_cast<TPrinterOrientation>(Enum("Orientation", page.Orientation, kOrientations));
        Objects(page, 0, 0, 2);
    }

    void Objects(TReportPage& page, double dx, double dy, int depth) {
        while (NextElement(depth)) {
            auto name = FXml.name();
            std::unique_ptr<TReportObject> object;
            if (name == QLatin1String("TfrxMemoView"))
                object = std::make_unique<TReportText>();
            else if (name == QLatin1String("TfrxCheckBoxView"))
                object = std::make_unique<TReportCheckBox>();
            else if (name == QLatin1String("TfrxLineView"))
                object = std::make_unique<TReportLine>();
            else if (name == QLatin1String("TfrxShapeView"))
                object = std::make_unique<TReportShape>();
            else if (name == QLatin1String("TfrxPictureView"))
                object = std::make_unique<TReportPicture>();
            if (!object) {
                FElementName = name.toString().toStdString();
                FElement = FElementName.c_str();
                TakeAttributes();
                double left = Number("Left", 0) + dx;
                double top = Number("Top", 0) + dy;
                Objects(page, left, top, depth + 1);
                continue;
            }
            if (page.ObjectCount() >= kReportMaxObjectsPerPage)
                Fail("more than " + IntToStr(kReportMaxObjectsPerPage) + " objects on a page");
            if (++FObjectCount > kReportMaxObjects) Fail("more than " + IntToStr(kReportMaxObjects) + " objects");
            FElementName = name.toString().toStdString();
            FElement = FElementName.c_str();
            TakeAttributes();
            Object(*object);
            object->Bounds.Left += dx;
            object->Bounds.Top += dy;
            page.Objects.push_back(std::move(object));
            FXml.skipCurrentElement();
            CheckXmlError();
        }
    }

    void Object(TReportObject& object) {
        object.Name = Text("Name", object.Name);
        object.Bounds.Left = Number("Left", object.Bounds.Left);
        object.Bounds.Top = Number("Top", object.Bounds.Top);
        object.Bounds.Width = Number("Width", object.Bounds.Width);
        object.Bounds.Height = Number("Height", object.Bounds.Height);
        object.Tag = static_cast<int>(Integer("Tag", object.Tag, INT32_MIN, INT32_MAX));
        object.Restrictions = TObjectRestrictions::FromBits(
            static_cast<unsigned>(Integer("Restrictions", 0, 0, 0xFFFF)) & ((1u << (rfDontEdit + 1)) - 1));
        object.Color = Color("Color", object.Color);
        object.Frame.Sides =
            TFrameSides::FromBits(static_cast<unsigned>(Integer("Frame.Typ", 0, 0, 0xFFFF)) & ftAllSides.Bits());
        object.Frame.Width = Number("Frame.Width", object.Frame.Width);
        object.Frame.Color = Color("Frame.Color", object.Frame.Color);
        switch (object.Kind()) {
            case rkText: {
                auto& text = static_cast<TReportText&>(object);
                text.Font.Color = Color("Font.Color", text.Font.Color);
                text.Font.Height = static_cast<int>(Integer("Font.Height", text.Font.Height, INT32_MIN, INT32_MAX));
                text.Font.Name = Text("Font.Name", text.Font.Name);
                text.Font.Style = TFontStyles();
                unsigned style = static_cast<unsigned>(Integer("Font.Style", 0, 0, 0xFFFF));
                for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
                    if (style & (1u << s)) text.Font.Style += s;
                text.HAlign = static_cast<THAlign>(Enum("HAlign", text.HAlign, kHAligns));
                text.VAlign = static_cast<TVAlign>(Enum("VAlign", text.VAlign, kVAligns));
                text.WordWrap = Boolean("WordWrap", text.WordWrap);
                text.Text = Text("Text", text.Text);
                break;
            }
            case rkCheckBox: {
                auto& box = static_cast<TReportCheckBox&>(object);
                box.Checked = Boolean("Checked", box.Checked);
                box.CheckColor = Color("CheckColor", box.CheckColor);
                break;
            }
            case rkLine: {
                auto& line = static_cast<TReportLine&>(object);
                line.Diagonal = Boolean("Diagonal", line.Diagonal);
                break;
            }
            case rkShape: {
                auto& shape = static_cast<TReportShape&>(object);
                shape.Shape = static_cast<TShapeKind>(Enum("Shape", shape.Shape, kShapes));
                break;
            }
            case rkPicture: {
                auto& picture = static_cast<TReportPicture&>(object);
                picture.Stretched = Boolean("Stretched", picture.Stretched);
                picture.KeepAspectRatio = Boolean("KeepAspectRatio", picture.KeepAspectRatio);
                Picture(picture);
                break;
            }
        }
    }

    // The attributes of the element being read, taken once per element.
    void TakeAttributes() { FAttributes = FXml.attributes(); }

    std::optional<QStringView> Attribute(const char* name) const {
        QLatin1String key(name);
        for (const auto& a : FAttributes)
            if (a.qualifiedName() == key) return a.value();
        return std::nullopt;
    }

    // ASCII text of a number into the buffer; false when it holds anything else or is too long.
    static bool Ascii(QStringView value, char (&buffer)[64], std::size_t& length) {
        if (value.size() >= static_cast<qsizetype>(sizeof buffer)) return false;
        length = 0;
        for (QChar c : value) {
            if (c.unicode() >= 0x80) return false;
            buffer[length++] = static_cast<char>(c.unicode());
        }
        return true;
    }

    [[noreturn]] void BadValue(const char* name, QStringView value, const char* what) {
        String shown = value.left(40).toString().toStdString();
        Fail(String(what) + " \"" + shown + "\" in " + name + " of <" + FElement + ">");
    }

    String Text(const char* name, const String& fallback) {
        auto value = Attribute(name);
        if (!value) return fallback;
        String text = value->toString().toStdString();
        if (text.size() > kReportMaxTextLength)
            Fail(String(name) + " of <" + FElement + "> is longer than " + IntToStr(kReportMaxTextLength) + " bytes");
        return text;
    }

    double Number(const char* name, double fallback) {
        auto value = Attribute(name);
        if (!value) return fallback;
        char text[64];
        std::size_t length = 0;
        double result = 0;
        if (!Ascii(*value, text, length) || length == 0) BadValue(name, *value, "bad number");
        auto [end, error] = std::from_chars(text, text + length, result);
        if (error != std::errc() || end != text + length || !std::isfinite(result)) BadValue(name, *value, "bad number");
        return result;
    }

    std::int64_t Integer(const char* name, std::int64_t fallback, std::int64_t low, std::int64_t high) {
        auto value = Attribute(name);
        if (!value) return fallback;
        char text[64];
        std::size_t length = 0;
        std::int64_t result = 0;
        if (!Ascii(*value, text, length) || length == 0) BadValue(name, *value, "bad number");
        auto [end, error] = std::from_chars(text, text + length, result);
        if (error != std::errc() || end != text + length) BadValue(name, *value, "bad number");
        if (result < low || result > high) BadValue(name, *value, "value out of range");
        return result;
    }

    TColor Color(const char* name, TColor fallback) {
        if (!Attribute(name)) return fallback;
        return ColorFromFile(Integer(name, 0, INT32_MIN, UINT32_MAX));
    }

    bool Boolean(const char* name, bool fallback) {
        auto value = Attribute(name);
        if (!value) return fallback;
        if (value->compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (value->compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        BadValue(name, *value, "bad boolean");
    }

    template <std::size_t N>
    int Enum(const char* name, int fallback, const EnumName (&table)[N]) {
        auto value = Attribute(name);
        if (!value) return fallback;
        for (const auto& e : table)
            if (*value == QLatin1String(e.Name)) return e.Value;
        BadValue(name, *value, "unknown value");
    }

    void Picture(TReportPicture& picture) {
        auto value = Attribute("Picture.PropData");
        if (!value || value->isEmpty()) return;
        if (value->size() % 2 != 0 || static_cast<std::size_t>(value->size()) / 2 > kReportMaxPictureBytes + 64)
            Fail("bad picture data in <" + String(FElement) + ">");
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(value->size()) / 2);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            int hi = HexDigit((*value)[static_cast<qsizetype>(2 * i)]);
            int lo = HexDigit((*value)[static_cast<qsizetype>(2 * i + 1)]);
            if (hi < 0 || lo < 0) Fail("bad hex digit in the picture data of <" + String(FElement) + ">");
            bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        std::size_t nameLength = bytes[0];
        if (1 + nameLength > bytes.size()) Fail("truncated picture data in <" + String(FElement) + ">");
        String className(reinterpret_cast<const char*>(bytes.data()) + 1, nameLength);
        std::size_t offset = 1 + nameLength;
        auto sized = [&]() -> bool {
            if (bytes.size() - offset < 4) return false;
            std::uint32_t size = 0;
            for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(bytes[offset + static_cast<std::size_t>(i)]) << (8 * i);
            return size == bytes.size() - offset - 4;
        };
        TImageFormat expected;
        if (className == "TPngImage" || className == "TPNGObject") {
            expected = ifPNG;
            std::vector<std::uint8_t> head(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
            if (DetectImageFormat(head) != ifPNG && sized()) offset += 4;
        } else if (className == "TJPEGImage" || className == "TBitmap") {
            expected = className == "TBitmap" ? ifBMP : ifJPEG;
            if (!sized()) Fail("the picture data of <" + String(FElement) + "> has a wrong length");
            offset += 4;
        } else {
            Fail("unsupported picture class \"" + className + "\" in <" + String(FElement) + ">");
        }
        picture.Image.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
        if (picture.Format() != expected) Fail("the picture data of <" + String(FElement) + "> is not a " + className);
    }

    static int HexDigit(QChar c) {
        char16_t u = c.unicode();
        if (u >= '0' && u <= '9') return u - '0';
        if (u >= 'A' && u <= 'F') return u - 'A' + 10;
        if (u >= 'a' && u <= 'f') return u - 'a' + 10;
        return -1;
    }

    QByteArray FBytes;
    QXmlStreamReader FXml;
    const String& FSource;
    TReportDocument FDocument;
    QXmlStreamAttributes FAttributes;
    std::int64_t FObjectCount = 0;
    const char* FElement = "";
    String FElementName;
};

}  // namespace

String SaveFr3(const TReportDocument& document, TReportFileKind kind, const String& target) {
    CheckReportDocument(document, target);
    return Writer(target).Document(document, kind);
}

TReportDocument LoadFr3(const String& data, TReportFileKind kind, const String& source) {
    if (data.empty()) ReportFail(source, "the file is empty");
    TReportDocument document = Reader(data, source).Document(kind);
    CheckReportDocument(document, source);
    return document;
}
