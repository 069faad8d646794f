#include "report/Fr3Format.h"

#include "vcl/SysUtils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr const char* kTemplateRoot = "TfrxReport";
constexpr const char* kInheritedRoot = "inherited";
constexpr const char* kPreparedRoot = "preparedreport";
constexpr const char* kPageClass = "TfrxReportPage";
constexpr int kMaxNodeDepth = 256;
constexpr int kMaxParentDepth = 8;

// A value a property cannot take; the reader names the attribute and the element.
struct BadValue {
    const char* What;
};

// ---- Values --------------------------------------------------------------------------------------

double ParseNumber(std::string_view text) {
    char buffer[64];
    if (text.empty() || text.size() >= sizeof buffer) throw BadValue{"неверное число"};
    std::size_t n = 0;
    for (char c : text) buffer[n++] = c == ',' ? '.' : c;
    const char* begin = buffer;
    if (*begin == '+') ++begin;
    double value = 0;
    auto [end, error] = std::from_chars(begin, buffer + n, value);
    if (error != std::errc() || end != buffer + n || !std::isfinite(value)) throw BadValue{"неверное число"};
    return value;
}

std::int64_t ParseInteger(std::string_view text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* last = text.data() + text.size();
    if (begin != last && *begin == '+') ++begin;
    auto [end, error] = std::from_chars(begin, last, value);
    if (text.empty() || error != std::errc() || end != last) throw BadValue{"неверное целое число"};
    return value;
}

std::int64_t ParseRange(std::string_view text, std::int64_t low, std::int64_t high) {
    std::int64_t value = ParseInteger(text);
    if (value < low || value > high) throw BadValue{"значение вне допустимых пределов"};
    return value;
}

// With a decimal point (the writer puts the file's own separator in its place) and at most 8
// decimals: no binary noise of sums such as 132.28355 + 2, and the text reads back as itself.
// Magnitudes with no decimals left to keep are written as the shortest text that reads back.
String FormatNumber(double value) {
    char buffer[64];
    if (std::abs(value) >= 1e15) return String(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    String text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8).ptr);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? String("0") : text;
}

// The decimal separator of a number with a fraction (the generator writes the system's, a point
// or a comma); 0 for any other value.
char DecimalSeparatorIn(std::string_view value) {
    if (!value.empty() && value.front() == '-') value.remove_prefix(1);
    const std::size_t at = value.find_first_of(".,");
    if (at == 0 || at == std::string_view::npos || at + 1 == value.size()) return 0;
    auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(value.substr(0, at)) && digits(value.substr(at + 1)) ? value[at] : 0;
}

// The framework's system colours are 0x800000xx here and 0xFF0000xx in the generator's files.
TColor ColorFromFile(std::int64_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    if ((bits & 0xFFFFFF00u) == 0xFF000000u) return SystemColor(static_cast<int>(bits & 0xFFu));
    return static_cast<TColor>(bits);
}

String ColorToFile(TColor color) {
    auto bits = static_cast<std::uint32_t>(color);
    if ((bits & 0xFFFFFF00u) == 0x80000000u) bits = 0xFF000000u | (bits & 0xFFu);
    return IntToStr(static_cast<std::int32_t>(bits));
}

// Each codec reads an attribute's text into its field (raising BadValue for a value the field cannot
// take, leaving the field as it was) and writes the field as text.
struct NumberCodec {
    static void Read(std::string_view v, double& out) { out = ParseNumber(v); }
    static String Write(double v) { return FormatNumber(v); }
};
struct IntCodec {
    static void Read(std::string_view v, int& out) { out = static_cast<int>(ParseRange(v, INT32_MIN, INT32_MAX)); }
    static String Write(int v) { return IntToStr(v); }
};
struct TextCodec {
    static void Read(std::string_view v, String& out) {
        if (v.size() > kReportMaxTextLength) throw BadValue{"слишком длинный текст"};
        out.assign(v);
    }
    static String Write(const String& v) { return v; }
};
bool SameAsciiText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
struct BoolCodec {
    static void Read(std::string_view v, bool& out) {
        if (v == "1" || SameAsciiText(v, "True")) out = true;
        else if (v == "0" || SameAsciiText(v, "False")) out = false;
        else throw BadValue{"неверное логическое значение"};
    }
    static String Write(bool v) { return v ? "True" : "False"; }
};
struct ColorCodec {
    static void Read(std::string_view v, TColor& out) { out = ColorFromFile(ParseRange(v, INT32_MIN, UINT32_MAX)); }
    static String Write(TColor v) { return ColorToFile(v); }
};
template <class Set, unsigned Mask>
struct BitsCodec {
    static void Read(std::string_view v, Set& out) {
        out = Set::FromBits(static_cast<unsigned>(ParseRange(v, 0, 0xFFFF)) & Mask);
    }
    static String Write(Set v) { return IntToStr(v.Bits()); }
};
using SidesCodec = BitsCodec<TFrameSides, 15>;
using RestrictionsCodec = BitsCodec<TObjectRestrictions, 31>;
struct FontStyleCodec {
    static void Read(std::string_view v, TFontStyles& out) {
        auto bits = static_cast<unsigned>(ParseRange(v, 0, 0xFFFF));
        TFontStyles style;
        for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
            if (bits & (1u << s)) style += s;
        out = style;
    }
    static String Write(TFontStyles v) {
        unsigned bits = 0;
        for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
            if (v.contains(s)) bits |= 1u << s;
        return IntToStr(bits);
    }
};

// An enumeration written by name or by its number. A name of a later version's value (an
// identifier this table lacks) takes the first value and stays in the kept attributes.
template <class E, const char* const* Names, int Count>
struct EnumCodec {
    static void Read(std::string_view v, E& out) {
        for (int i = 0; i < Count; ++i)
            if (v == Names[i]) {
                out = static_cast<E>(i);
                return;
            }
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (!v.empty() && v.size() < 4 && std::all_of(v.begin(), v.end(), digit)) {
            int n = 0;
            std::from_chars(v.data(), v.data() + v.size(), n);
            if (n < Count) {
                out = static_cast<E>(n);
                return;
            }
        }
        const bool identifier = !v.empty() && v.size() <= 64 && std::isalpha(static_cast<unsigned char>(v[0])) &&
                                std::all_of(v.begin(), v.end(), [&](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
        if (!identifier) throw BadValue{"неизвестное значение"};
        out = static_cast<E>(0);
    }
    static String Write(E v) { return Names[static_cast<int>(v)]; }
};
constexpr const char* kHAlignNames[] = {"haLeft", "haRight", "haCenter", "haBlock"};
constexpr const char* kVAlignNames[] = {"vaTop", "vaBottom", "vaCenter"};
constexpr const char* kShapeNames[] = {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle",
                                       "skDiamond",   "skDiagonal1",      "skDiagonal2"};
constexpr const char* kCheckNames[] = {"csCross", "csCheck", "csLineCross", "csPlus"};
constexpr const char* kGradientNames[] = {"gsHorizontal", "gsVertical",   "gsElliptic",
                                          "gsRectangle",  "gsVertCenter", "gsHorizCenter"};
constexpr const char* kFrameStyleNames[] = {"fsSolid",  "fsDash",   "fsDot",    "fsDashDot",
                                            "fsDashDotDot", "fsDouble", "fsAltDot", "fsSquare"};
constexpr const char* kOrientationNames[] = {"poPortrait", "poLandscape"};
using HAlignCodec = EnumCodec<THAlign, kHAlignNames, 4>;
using VAlignCodec = EnumCodec<TVAlign, kVAlignNames, 3>;
using ShapeCodec = EnumCodec<TShapeKind, kShapeNames, 7>;
using CheckCodec = EnumCodec<TCheckStyle, kCheckNames, 4>;
using GradientCodec = EnumCodec<TGradientStyle, kGradientNames, 6>;
using FrameStyleCodec = EnumCodec<TFrameStyle, kFrameStyleNames, 8>;
using OrientationCodec = EnumCodec<TPrinterOrientation, kOrientationNames, 2>;

// ---- Properties ----------------------------------------------------------------------------------

// One published property: its names in files (the full one, the prepared pages' short one and an
// older or newer spelling), the kinds it belongs to, and how its field is read, written and compared.
template <class Target>
struct Property {
    const char* Name;
    const char* Short;
    const char* Alias;
    unsigned Kinds;
    const char* Alias2;
    void (*Read)(Target&, std::string_view);
    String (*Write)(const Target&);
    bool (*Same)(const Target&, const Target&);
    bool Number;  // written with the file's decimal separator
};
using ObjectProperty = Property<TReportObject>;

constexpr unsigned Kind(TReportObjectKind k) { return 1u << k; }
constexpr unsigned kAllKinds = ~0u;

#define FIELD(Target, Class, KINDS, NAME, SHORT, ALIAS, MEMBER, CODEC)                                     \
    Property<Target>{NAME, SHORT, ALIAS, KINDS, nullptr,                                                  \
                     [](Target& o, std::string_view v) { CODEC::Read(v, static_cast<Class&>(o).MEMBER); }, \
                     [](const Target& o) { return CODEC::Write(static_cast<const Class&>(o).MEMBER); },   \
                     [](const Target& a, const Target& b) {                                               \
                         return static_cast<const Class&>(a).MEMBER == static_cast<const Class&>(b).MEMBER; \
                     },                                                                                   \
                     std::is_same_v<CODEC, NumberCodec>}
#define OBJ(Class, KINDS, NAME, SHORT, ALIAS, MEMBER, CODEC) \
    FIELD(TReportObject, Class, KINDS, NAME, SHORT, ALIAS, MEMBER, CODEC)
#define FONT(Class, KIND)                                                                  \
    OBJ(Class, Kind(KIND), "Font.Name", nullptr, nullptr, Font.Name, TextCodec),           \
        OBJ(Class, Kind(KIND), "Font.Height", nullptr, nullptr, Font.Height, IntCodec),    \
        OBJ(Class, Kind(KIND), "Font.Style", nullptr, nullptr, Font.Style, FontStyleCodec), \
        OBJ(Class, Kind(KIND), "Font.Color", nullptr, nullptr, Font.Color, ColorCodec),    \
        OBJ(Class, Kind(KIND), "Font.Charset", nullptr, nullptr, Font.Charset, IntCodec)

// The text of a memo: Text, or Memo.Text and Memo.UTF8 as 3.x wrote it, u in prepared pages.
ObjectProperty TextProperty() {
    ObjectProperty p = OBJ(TReportText, Kind(rkText), "Text", "u", "Memo.Text", Text, TextCodec);
    p.Alias2 = "Memo.UTF8";
    return p;
}

const std::vector<ObjectProperty>& ObjectProperties() {
    static const std::vector<ObjectProperty> properties = {
        OBJ(TReportObject, kAllKinds, "Name", nullptr, nullptr, Name, TextCodec),
        OBJ(TReportObject, kAllKinds, "Left", "l", nullptr, Bounds.Left, NumberCodec),
        OBJ(TReportObject, kAllKinds, "Top", "t", nullptr, Bounds.Top, NumberCodec),
        OBJ(TReportObject, kAllKinds, "Width", "w", nullptr, Bounds.Width, NumberCodec),
        OBJ(TReportObject, kAllKinds, "Height", "h", nullptr, Bounds.Height, NumberCodec),
        OBJ(TReportObject, kAllKinds, "Color", nullptr, "Fill.BackColor", Color, ColorCodec),
        OBJ(TReportObject, kAllKinds, "Frame.Typ", nullptr, nullptr, Frame.Sides, SidesCodec),
        OBJ(TReportObject, kAllKinds, "Frame.Width", nullptr, nullptr, Frame.Width, NumberCodec),
        OBJ(TReportObject, kAllKinds, "Frame.Color", nullptr, nullptr, Frame.Color, ColorCodec),
        OBJ(TReportObject, kAllKinds, "Frame.Style", nullptr, nullptr, Frame.Style, FrameStyleCodec),
        OBJ(TReportObject, kAllKinds, "Restrictions", nullptr, nullptr, Restrictions, RestrictionsCodec),
        OBJ(TReportObject, kAllKinds, "Tag", nullptr, nullptr, Tag, IntCodec),
        OBJ(TReportObject, kAllKinds, "Visible", nullptr, nullptr, Visible, BoolCodec),
        TextProperty(),
        FONT(TReportText, rkText),
        OBJ(TReportText, Kind(rkText), "HAlign", nullptr, nullptr, HAlign, HAlignCodec),
        OBJ(TReportText, Kind(rkText), "VAlign", nullptr, nullptr, VAlign, VAlignCodec),
        OBJ(TReportText, Kind(rkText), "WordWrap", nullptr, nullptr, WordWrap, BoolCodec),
        OBJ(TReportText, Kind(rkText), "AllowHTMLTags", nullptr, nullptr, AllowHTMLTags, BoolCodec),
        OBJ(TReportText, Kind(rkText), "GapX", nullptr, nullptr, GapX, NumberCodec),
        OBJ(TReportText, Kind(rkText), "GapY", nullptr, nullptr, GapY, NumberCodec),
        OBJ(TReportText, Kind(rkText), "LineSpacing", nullptr, nullptr, LineSpacing, NumberCodec),
        OBJ(TReportText, Kind(rkText), "Rotation", nullptr, nullptr, Rotation, IntCodec),
        OBJ(TReportCheckBox, Kind(rkCheckBox), "Checked", nullptr, nullptr, Checked, BoolCodec),
        OBJ(TReportCheckBox, Kind(rkCheckBox), "CheckColor", nullptr, nullptr, CheckColor, ColorCodec),
        OBJ(TReportCheckBox, Kind(rkCheckBox), "CheckStyle", nullptr, nullptr, CheckStyle, CheckCodec),
        OBJ(TReportLine, Kind(rkLine), "Diagonal", nullptr, nullptr, Diagonal, BoolCodec),
        OBJ(TReportShape, Kind(rkShape), "Shape", nullptr, nullptr, Shape, ShapeCodec),
        OBJ(TReportPicture, Kind(rkPicture), "Stretched", nullptr, nullptr, Stretched, BoolCodec),
        OBJ(TReportPicture, Kind(rkPicture), "KeepAspectRatio", nullptr, nullptr, KeepAspectRatio, BoolCodec),
        OBJ(TReportPicture, Kind(rkPicture), "Center", nullptr, nullptr, Center, BoolCodec),
        FONT(TReportBand, rkBand),
        OBJ(TReportBand, Kind(rkBand), "Vertical", nullptr, nullptr, Vertical, BoolCodec),
        OBJ(TReportGradient, Kind(rkGradient), "BeginColor", nullptr, nullptr, BeginColor, ColorCodec),
        OBJ(TReportGradient, Kind(rkGradient), "EndColor", nullptr, nullptr, EndColor, ColorCodec),
        OBJ(TReportGradient, Kind(rkGradient), "Style", nullptr, nullptr, Style, GradientCodec),
        OBJ(TReportBarCode, Kind(rkBarCode), "BarType", nullptr, nullptr, BarType, TextCodec),
        OBJ(TReportBarCode, Kind(rkBarCode), "Text", "u", nullptr, Text, TextCodec),
        OBJ(TReportBarCode, Kind(rkBarCode), "ShowText", nullptr, nullptr, ShowText, BoolCodec),
        OBJ(TReportBarCode, Kind(rkBarCode), "Rotation", nullptr, nullptr, Rotation, IntCodec),
        OBJ(TReportBarCode, Kind(rkBarCode), "Zoom", nullptr, nullptr, Zoom, NumberCodec),
        FONT(TReportBarCode, rkBarCode),
        OBJ(TReportRichText, Kind(rkRichText), "GapX", nullptr, nullptr, GapX, NumberCodec),
        OBJ(TReportRichText, Kind(rkRichText), "GapY", nullptr, nullptr, GapY, NumberCodec),
    };
    return properties;
}

#define PAGE(NAME, MEMBER, CODEC) FIELD(TReportPage, TReportPage, kAllKinds, NAME, nullptr, nullptr, MEMBER, CODEC)

const std::vector<Property<TReportPage>>& PageProperties() {
    static const std::vector<Property<TReportPage>> properties = {
        PAGE("Name", Name, TextCodec),
        PAGE("PaperWidth", PaperWidth, NumberCodec),
        PAGE("PaperHeight", PaperHeight, NumberCodec),
        PAGE("PaperSize", PaperSize, IntCodec),
        PAGE("LeftMargin", LeftMargin, NumberCodec),
        PAGE("RightMargin", RightMargin, NumberCodec),
        PAGE("TopMargin", TopMargin, NumberCodec),
        PAGE("BottomMargin", BottomMargin, NumberCodec),
        PAGE("Orientation", Orientation, OrientationCodec),
        PAGE("Font.Name", Font.Name, TextCodec),
        PAGE("Font.Height", Font.Height, IntCodec),
        PAGE("Font.Style", Font.Style, FontStyleCodec),
        PAGE("Font.Color", Font.Color, ColorCodec),
        PAGE("Font.Charset", Font.Charset, IntCodec),
    };
    return properties;
}

// The properties by every name they are written under.
template <class Target>
const std::vector<const Property<Target>*>& PropertiesNamed(std::string_view name,
                                                           const std::vector<Property<Target>>& all) {
    using Index = std::unordered_map<std::string_view, std::vector<const Property<Target>*>>;
    static const Index index = [&] {
        Index made;
        for (const auto& p : all)
            for (const char* n : {p.Name, p.Short, p.Alias, p.Alias2})
                if (n) made[n].push_back(&p);
        return made;
    }();
    static const std::vector<const Property<Target>*> none;
    auto it = index.find(name);
    return it == index.end() ? none : it->second;
}

// Whether pages or objects hold a number under the attribute's name.
bool IsNumberAttribute(std::string_view name) {
    auto number = [](const auto* p) { return p->Number; };
    const auto& object = PropertiesNamed(name, ObjectProperties());
    const auto& page = PropertiesNamed(name, PageProperties());
    return std::any_of(object.begin(), object.end(), number) || std::any_of(page.begin(), page.end(), number);
}

template <class Target>
bool Applies(const Property<Target>& p, const Target& target) {
    if constexpr (std::is_same_v<Target, TReportObject>) return (p.Kinds & Kind(target.Kind())) != 0;
    else return true;
}

// ---- Classes -------------------------------------------------------------------------------------

struct ClassKind {
    const char* Name;
    TReportObjectKind Kind;
};

// The usual class of each kind comes first.
constexpr ClassKind kClasses[] = {
    {"TfrxMemoView", rkText},          {"TfrxSysMemoView", rkText},        {"TfrxTableCell", rkText},
    {"TfrxDMPMemoView", rkText},       {"TfrxCheckBoxView", rkCheckBox},   {"TfrxLineView", rkLine},
    {"TfrxDMPLineView", rkLine},       {"TfrxShapeView", rkShape},         {"TfrxPictureView", rkPicture},
    {"TfrxMasterData", rkBand},        {"TfrxReportTitle", rkBand},        {"TfrxReportSummary", rkBand},
    {"TfrxPageHeader", rkBand},        {"TfrxPageFooter", rkBand},         {"TfrxHeader", rkBand},
    {"TfrxFooter", rkBand},            {"TfrxDetailData", rkBand},         {"TfrxSubdetailData", rkBand},
    {"TfrxDataBand4", rkBand},         {"TfrxDataBand5", rkBand},          {"TfrxDataBand6", rkBand},
    {"TfrxGroupHeader", rkBand},       {"TfrxGroupFooter", rkBand},        {"TfrxChild", rkBand},
    {"TfrxColumnHeader", rkBand},      {"TfrxColumnFooter", rkBand},       {"TfrxOverlay", rkBand},
    {"TfrxNullBand", rkBand},          {"TfrxVerticalBand", rkBand},       {"TfrxGradientView", rkGradient},
    {"TfrxBarCodeView", rkBarCode},    {"TfrxBarcode2DView", rkBarCode},   {"TfrxRichView", rkRichText},
    {"TfrxTableObject", rkTable},      {"TfrxTableColumn", rkTableColumn}, {"TfrxTableRow", rkTableRow},
    {"TfrxChartView", rkChart},        {"TfrxSubreport", rkSubreport},     {"TfrxCrossView", rkCrossTab},
    {"TfrxDBCrossView", rkCrossTab},   {"TfrxOLEView", rkOLE},
};

// Elements of the generator's classes that are not report objects.
constexpr const char* kNotObjects[] = {"TfrxDataPage", "TfrxDialogPage", "TfrxHighlight", "TfrxFormat", "TfrxReportPage"};

bool IsObjectClass(std::string_view name) {
    if (name.size() < 5 || name.substr(0, 4) != "Tfrx") return false;
    for (const char* n : kNotObjects)
        if (name == n) return false;
    return true;
}

TReportObjectKind KindOfClass(std::string_view name) {
    for (const auto& c : kClasses)
        if (name == c.Name) return c.Kind;
    return rkOther;
}

const char* DefaultClass(TReportObjectKind kind) {
    for (const auto& c : kClasses)
        if (c.Kind == kind) return c.Name;
    return "TfrxView";
}

std::unique_ptr<TReportObject> NewObject(TReportObjectKind kind) {
    switch (kind) {
    case rkText: return std::make_unique<TReportText>();
    case rkCheckBox: return std::make_unique<TReportCheckBox>();
    case rkLine: return std::make_unique<TReportLine>();
    case rkShape: return std::make_unique<TReportShape>();
    case rkPicture: return std::make_unique<TReportPicture>();
    case rkBand: return std::make_unique<TReportBand>();
    case rkGradient: return std::make_unique<TReportGradient>();
    case rkBarCode: return std::make_unique<TReportBarCode>();
    case rkRichText: return std::make_unique<TReportRichText>();
    default: return std::make_unique<TReportOther>(kind);
    }
}

TReportFont* FontOf(TReportObject& object) {
    switch (object.Kind()) {
    case rkText: return &static_cast<TReportText&>(object).Font;
    case rkBand: return &static_cast<TReportBand&>(object).Font;
    case rkBarCode: return &static_cast<TReportBarCode&>(object).Font;
    default: return nullptr;
    }
}

// ---- Hex and the framework's property streams ----------------------------------------------------

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::vector<std::uint8_t> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) throw BadValue{"нечётное число шестнадцатеричных цифр"};
    if (hex.size() / 2 > kReportMaxPictureBytes + 1024) throw BadValue{"слишком большие двоичные данные"};
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) throw BadValue{"неверная шестнадцатеричная цифра"};
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return bytes;
}

String ToHex(const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    String out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The binary value of the named property in a property stream (name as a short string, type 0x0A,
// a 32-bit length, the bytes; other types are passed over). False when it is not there.
bool BinaryProperty(const std::vector<std::uint8_t>& stream, std::string_view wanted, std::vector<std::uint8_t>& out) {
    std::size_t at = 0;
    while (at < stream.size()) {
        std::size_t length = stream[at];
        if (length == 0 || at + 1 + length + 1 > stream.size()) return false;
        std::string_view name(reinterpret_cast<const char*>(stream.data()) + at + 1, length);
        at += 1 + length;
        std::uint8_t type = stream[at++];
        std::size_t size = 0;
        switch (type) {
        case 0x0A: case 0x0C: case 0x12: case 0x14:  // binary, long string, wide and UTF-8 strings
            if (at + 4 > stream.size()) return false;
            size = Le32(stream, at);
            at += 4;
            break;
        case 0x06: case 0x07:  // short string, identifier
            if (at >= stream.size()) return false;
            size = 1 + stream[at];
            break;
        case 0x02: size = 1; break;
        case 0x03: size = 2; break;
        case 0x04: case 0x13: size = 4; break;
        case 0x05: size = 10; break;
        case 0x08: case 0x09: case 0x0D: case 0x00: size = 0; break;
        default: return false;
        }
        if (size > stream.size() - at) return false;
        if (type == 0x0A && name == wanted) {
            out.assign(stream.begin() + static_cast<std::ptrdiff_t>(at),
                       stream.begin() + static_cast<std::ptrdiff_t>(at + size));
            return true;
        }
        at += size;
    }
    return false;
}

// A picture as the framework writes it: its class name as a short string, then the graphic's data
// (a 32-bit length before the file bytes for most classes, none for PNG).
std::vector<std::uint8_t> GraphicBytes(const std::vector<std::uint8_t>& data) {
    if (data.empty() || 1u + data[0] > data.size()) throw BadValue{"повреждённые данные рисунка"};
    std::size_t at = 1 + data[0];
    if (data.size() - at >= 4 && Le32(data, at) == data.size() - at - 4) at += 4;
    return std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
}

std::vector<std::uint8_t> PictureFromPropData(std::string_view hex) {
    std::vector<std::uint8_t> stream = FromHex(hex), data;
    if (stream.empty()) return {};
    if (BinaryProperty(stream, "Data", data)) return data.empty() ? data : GraphicBytes(data);
    return GraphicBytes(stream);  // the class name and bytes without the property wrapper
}

String PictureToPropData(const std::vector<std::uint8_t>& image) {
    String className;
    bool sized = true;
    switch (DetectImageFormat(image)) {
    case ifPNG: className = "TPngImage"; sized = false; break;
    case ifJPEG: className = "TJPEGImage"; break;
    case ifGIF: className = "TGIFImage"; sized = false; break;
    case ifEMF: case ifWMF: className = "TMetafile"; break;
    default: className = "TBitmap"; break;
    }
    std::vector<std::uint8_t> data;
    data.push_back(static_cast<std::uint8_t>(className.size()));
    data.insert(data.end(), className.begin(), className.end());
    auto put32 = [](std::vector<std::uint8_t>& to, std::size_t v) {
        for (int i = 0; i < 4; ++i) to.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    if (sized) put32(data, image.size());
    data.insert(data.end(), image.begin(), image.end());
    std::vector<std::uint8_t> stream = {4, 'D', 'a', 't', 'a', 0x0A};
    put32(stream, data.size());
    stream.insert(stream.end(), data.begin(), data.end());
    stream.push_back(0);
    return ToHex(stream.data(), stream.size());
}

// UTF-16 text, little- or big-endian, as UTF-8.
String Utf16ToUtf8(std::string_view bytes, bool little) {
    auto unit = [&](std::size_t i) -> char32_t {
        auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return little ? a | b << 8 : b | a << 8;
    };
    String out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Text written as UTF-16LE hex digits (the 2D bar codes' HexData).
String Utf16HexToUtf8(std::string_view hex) {
    std::vector<std::uint8_t> bytes = FromHex(hex);
    return Utf16ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
}

// ---- Texts as the file spells them ---------------------------------------------------------------
// The model holds UTF-8 values; a file spells them in its own way: in UTF-8 or a Windows code page
// (a file declared UTF-8 may be written in the writer's code page, or hold a few bytes of it among
// UTF-8), with the characters that must be escaped written by name (&quot;) or by number (&#34;).
// The writer spells a value as the file spells its others; a value the file spelled otherwise
// keeps the file's bytes (TReportProps::Spelling).

// How a file's bytes became the UTF-8 text its reader parses, and back: the text was UTF-8 (or
// UTF-16, which is written back as UTF-8), or the whole in CodePage, or UTF-8 with bytes of
// CodePage among it (Mixed).
struct TextForm {
    enum Kinds { kUtf8, kCodePage, kMixed };
    Kinds Kind = kUtf8;
    TReportCodePage CodePage = cp1252;
    bool Numeric = false;  // characters that must be escaped written as &#34; rather than &quot;
    // Mixed: where in the whole text each byte of the code page stands (as the character it was
    // read as), and the byte.
    std::vector<std::pair<std::size_t, char>> Strays;

    // The form the writer writes the file's texts in.
    TReportTextForm Written() const {
        return {Kind == kCodePage ? CodePage : 0, Kind == kMixed ? CodePage : 0, Numeric};
    }

    // Whether a byte of the code page stands within [begin, end) of the whole text.
    bool StrayWithin(std::size_t begin, std::size_t end) const {
        const auto first = std::lower_bound(Strays.begin(), Strays.end(), std::pair{begin, '\0'},
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
        return first != Strays.end() && first->first < end;
    }

    // The file's bytes of a part of the text, which stands at `at` in the whole text.
    String FileBytes(std::string_view part, std::size_t at) const {
        String bytes;
        if (Kind == kCodePage && Utf8ToCodePage(part, CodePage, bytes) == String::npos) return bytes;
        if (Kind != kMixed) return String(part);
        std::size_t from = 0;
        auto stray = std::lower_bound(Strays.begin(), Strays.end(), std::pair{at, '\0'},
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
        for (; stray != Strays.end() && stray->first < at + part.size(); ++stray) {
            const std::size_t in = stray->first - at;
            bytes.append(part, from, in - from);
            bytes += stray->second;
            std::size_t length = 1;
            Utf8CharAt(part, in, length);
            from = in + length;
        }
        bytes.append(part, from);
        return bytes;
    }
};

// Where the text a reader parses stands in the file's whole text: from Before on; the sections
// around a prepared report's pages up to Split from Before on, the rest from After on.
struct Origin {
    std::size_t Split = String::npos;
    std::size_t Before = 0;
    std::size_t After = 0;
    std::size_t operator()(std::size_t at) const { return at < Split ? Before + at : After + (at - Split); }
};

// A reference the parser reads at the start of text (&lt; &gt; &amp; &quot; &apos;, &#N; and &#xN;
// of a character of valid UTF-8): its length (0 for none) and the character it stands for.
struct Reference {
    std::size_t Length = 0;
    char32_t Code = 0;
};

Reference ReferenceAt(std::string_view text) {
    static constexpr std::string_view kNamed[] = {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;"};
    static constexpr char kCharacters[] = "<>&\"'";
    for (std::size_t n = 0; n < std::size(kNamed); ++n)
        if (text.substr(0, kNamed[n].size()) == kNamed[n]) return {kNamed[n].size(), static_cast<char32_t>(kCharacters[n])};
    if (text.size() < 4 || text[1] != '#') return {};
    const bool hex = text[2] == 'x';
    std::uint32_t number = 0;
    std::size_t i = hex ? 3 : 2, digits = 0;
    for (; i < text.size() && text[i] != ';'; ++i, ++digits) {
        const int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0 || digits >= 7) return {};
        number = number * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (i >= text.size() || digits == 0 || number == 0 || (number >= 0xD800 && number <= 0xDFFF) || number > 0x10FFFF)
        return {};
    return {i + 1, number};
}

// Spells values as the writer writes them: the characters that must be escaped by name or by number
// as the file does (control characters always by number), the others as themselves, in UTF-8 or in
// the file's code page, where a character the code page lacks is written by number.
class Speller {
public:
    explicit Speller(const TReportTextForm& form)
        : FCodePage(static_cast<TReportCodePage>(form.CodePage)), FInCodePage(form.CodePage != 0),
          FEscapes(form.NumericReferences ? NumericEscapes() : NamedEscapes()) {}

    // What the writer writes in place of an ASCII character; empty where it writes the character.
    std::string_view Escape(unsigned char c) const { return FEscapes[c]; }
    // The same for any character.
    String Escape(char32_t code) const {
        if (code < 0x80) return String(FEscapes[code]);
        if (FInCodePage && CodePageByte(code, FCodePage) < 0) return Number(code);
        return {};
    }

    // Appends an element's or attribute's name, which holds nothing to escape.
    void AppendName(String& out, std::string_view name) const {
        if (FInCodePage) Append(out, name);
        else out += name;
    }

    // Appends the value's spelling; line breaks and tabs stay themselves where literalBreaks.
    void Append(String& out, std::string_view value, bool literalBreaks = false) const {
        const Bytes& plainBytes = PlainBytes(FInCodePage, literalBreaks);
        for (std::size_t i = 0; i < value.size();) {
            std::size_t plain = i;
            while (plain < value.size() && plainBytes[static_cast<unsigned char>(value[plain])]) ++plain;
            out.append(value, i, plain - i);
            if (plain == value.size()) return;
            i = plain;
            const auto c = static_cast<unsigned char>(value[i]);
            if (c < 0x80) {
                out += FEscapes[c];
                ++i;
                continue;
            }
            std::size_t length = 1;
            const char32_t code = Utf8CharAt(value, i, length);
            const int byte = CodePageByte(code, FCodePage);
            if (byte >= 0) out += static_cast<char>(byte);
            else out += Number(code);
            i += length;
        }
    }

private:
    using Escapes = std::array<std::string_view, 128>;
    using Bytes = std::array<bool, 256>;

    // Which bytes stand for themselves: the ASCII characters that need no escape (and line breaks
    // and tabs where literalBreaks), the others where texts are in UTF-8.
    static const Bytes& PlainBytes(bool inCodePage, bool literalBreaks) {
        static const std::array<Bytes, 4> tables = [] {
            std::array<Bytes, 4> made{};
            for (int table = 0; table < 4; ++table)
                for (int c = 0; c < 256; ++c)
                    made[static_cast<std::size_t>(table)][static_cast<std::size_t>(c)] =
                        c >= 0x80 ? (table & 1) == 0
                                  : (c >= 0x20 && !std::strchr("&<>\"", c)) || ((table & 2) && (c == '\n' || c == '\t'));
            return made;
        }();
        return tables[(inCodePage ? 1 : 0) | (literalBreaks ? 2 : 0)];
    }
    static String Number(char32_t code) { return "&#" + IntToStr(static_cast<std::int64_t>(code)) + ";"; }

    // Control characters by number, and & < > " as given.
    static Escapes Made(std::array<std::string_view, 4> specials) {
        static const std::array<String, 32> numbers = [] {
            std::array<String, 32> made;
            for (char32_t c = 0; c < 32; ++c) made[c] = Number(c);
            return made;
        }();
        Escapes escapes{};
        for (std::size_t c = 0; c < 32; ++c) escapes[c] = numbers[c];
        escapes['&'] = specials[0], escapes['<'] = specials[1], escapes['>'] = specials[2], escapes['"'] = specials[3];
        return escapes;
    }
    static const Escapes& NamedEscapes() {
        static const Escapes escapes = Made({"&amp;", "&lt;", "&gt;", "&quot;"});
        return escapes;
    }
    static const Escapes& NumericEscapes() {
        static const Escapes escapes = Made({"&#38;", "&#60;", "&#62;", "&#34;"});
        return escapes;
    }

    TReportCodePage FCodePage;
    bool FInCodePage;
    const Escapes& FEscapes;
};

// ---- Building an object from its attributes ------------------------------------------------------

// Where an object stands when its attributes are applied: the font it inherits and the pictures a
// prepared report shares.
struct Context {
    const TReportFont* ParentFont = nullptr;
    const TReportPictures* Pictures = nullptr;
};

// A fresh object as the loader starts it before applying attributes: a copy of its source, or the
// kind's defaults with the parent's font.
std::unique_ptr<TReportObject> StartObject(TReportObjectKind kind, const String& className,
                                           const TReportObject* source, const Context& context) {
    std::unique_ptr<TReportObject> object;
    if (source) return source->Derive();
    object = NewObject(kind);
    object->ClassName = className;
    if (context.ParentFont)
        if (TReportFont* font = FontOf(*object)) *font = *context.ParentFont;
    return object;
}

// Raised through with the attribute's name and value and what is wrong with it.
using FailedValue = std::function<void(std::string_view, std::string_view, const char*)>;

// Sets the typed fields from attributes: `attributes(visit)` calls visit(name, value) for each, in
// file order. A value a field cannot take goes to `failed`, which names the attribute.
template <class Attributes>
void ApplyAttributes(TReportObject& object, const Context& context, const Attributes& attributes,
                     const FailedValue& failed) {
    const auto& all = ObjectProperties();
    bool lineColor = false, frameColor = false, text = false;
    std::string_view hexData;
    bool hasHexData = false;
    attributes([&](std::string_view name, std::string_view value) {
        try {
            for (const ObjectProperty* p : PropertiesNamed<TReportObject>(name, all))
                if (Applies(*p, object)) p->Read(object, value);
            if (name == "Color") lineColor = true;
            else if (name == "Frame.Color") frameColor = true;
            else if (name == "Text" || name == "u") text = true;
            else if (name == "HexData") hexData = value, hasHexData = true;
            else if (name == "Picture.PropData" && object.Kind() == rkPicture)
                static_cast<TReportPicture&>(object).Image = PictureFromPropData(value);
            else if (name == "ImageIndex" && object.Kind() == rkPicture && context.Pictures) {
                auto index = ParseRange(value, 0, INT32_MAX);
                // A number past the cache leaves the picture empty: it is drawn as its frame.
                if (index > 0 && index <= static_cast<std::int64_t>(context.Pictures->size()))
                    static_cast<TReportPicture&>(object).Image = (*context.Pictures)[static_cast<std::size_t>(index - 1)];
            } else if (name == "PropData" && object.Kind() == rkRichText) {
                std::vector<std::uint8_t> rtf;
                if (BinaryProperty(FromHex(value), "RichEdit", rtf))
                    static_cast<TReportRichText&>(object).Rtf.assign(rtf.begin(), rtf.end());
            }
        } catch (const BadValue& bad) {
            failed(name, value, bad.What);
        }
    });
    // A line's colour was its Color before frames had colours of their own.
    if (object.Kind() == rkLine && lineColor && !frameColor) object.Frame.Color = object.Color;
    if (object.Kind() == rkBarCode && hasHexData && !text) {
        try {
            static_cast<TReportBarCode&>(object).Text = Utf16HexToUtf8(hexData);
        } catch (const BadValue& bad) {
            failed("HexData", hexData, bad.What);
        }
    }
}

// Sets the typed fields from the object's Props.
void ApplyProps(TReportObject& object, const Context& context, const FailedValue& failed) {
    auto props = [&](const auto& visit) {
        for (const auto& [name, value] : object.Props) visit(name, value);
    };
    ApplyAttributes(object, context, props, failed);
}

// ---- Objects a prepared page names without a dictionary -----------------------------------------
// A prepared report cut from its design (no source pages, no dictionary) still says what its
// objects hold; such an element is made from its own attributes, its class name being the element's.

bool HasAnyProp(const TReportProps& props, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        if (FindProp(props, name)) return true;
    return false;
}

// An object read from an element no dictionary names.
bool IsOwnElement(const TReportObject& object) {
    return !object.Source && !object.ClassName.empty() && object.ClassName.substr(0, 4) != "Tfrx";
}

// The kind such an element is made as: what its attributes show, a band when it holds objects, else
// the kind the generator's short names begin with.
TReportObjectKind OwnKind(std::string_view element, const TReportProps& props, bool holdsObjects) {
    if (HasAnyProp(props, {"u", "Text", "Memo.Text", "Memo.UTF8", "Memo.UTF8W"})) return rkText;
    if (HasAnyProp(props, {"BeginColor", "EndColor"})) return rkGradient;
    if (HasAnyProp(props, {"ImageIndex", "Picture.PropData"})) return rkPicture;
    if (holdsObjects || element.substr(0, 1) == "b") return rkBand;
    if (element.substr(0, 1) == "m") return rkText;
    return rkOther;
}

// The height of a text's lines in its font, with its gaps.
double OwnTextHeight(const TReportText& text) {
    const double line = std::ceil(std::abs(text.Font.Height) * 1.15);
    const double lines = 1 + static_cast<double>(std::count(text.Text.begin(), text.Text.end(), '\n'));
    return std::min(kReportMaxCoordinate, lines * line + (lines - 1) * text.LineSpacing + 2 * text.GapY);
}

// Whether a text holds the generator's HTML tags: it was written with them on.
bool HoldsTags(const String& text) {
    static const char* const tags[] = {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<s>", "</s>", "<sub>", "<sup>", "<font "};
    const String lower = LowerCase(text);
    for (const char* tag : tags)
        if (lower.find(tag) != String::npos) return true;
    return false;
}

// What such an object leaves out, taken from where it stands: the band's left and the rest of the
// page's printable width; a band's height spans its objects, a text's its lines, any other object's
// the rest of its parent's own height (the height the file gave it, when the parent is such an
// object too). Parent and children are those of the object as read (a writer's baseline has none).
void CompleteOwn(TReportObject& object, const TReportObject* parent,
                 const std::vector<std::unique_ptr<TReportObject>>& children, const TReportPage& page) {
    if (object.Kind() == rkText && !HasAnyProp(object.Props, {"AllowHTMLTags"})) {
        auto& text = static_cast<TReportText&>(object);
        text.AllowHTMLTags = HoldsTags(text.Text);
    }
    if (!HasAnyProp(object.Props, {"w", "Width"})) {
        const double printable = (page.PaperWidth - page.LeftMargin - page.RightMargin) * 96 / 25.4;
        object.Bounds.Width = std::clamp(printable - object.Bounds.Left, 0.0, kReportMaxCoordinate);
    }
    if (HasAnyProp(object.Props, {"h", "Height"})) return;
    if (object.Kind() == rkBand) {
        double extent = 0;
        for (const auto& child : children) extent = std::max(extent, child->Bounds.Top + child->Bounds.Height);
        object.Bounds.Height = std::min(extent, kReportMaxCoordinate);
    } else if (object.Kind() == rkText) {
        object.Bounds.Height = OwnTextHeight(static_cast<const TReportText&>(object));
    } else if (parent) {
        const bool given = !IsOwnElement(*parent) || HasAnyProp(parent->Props, {"h", "Height"});
        object.Bounds.Height = std::max(0.0, (given ? parent->Bounds.Height : 0) - object.Bounds.Top);
    }
}

void ApplyPageProps(TReportPage& page, const FailedValue& failed) {
    for (const auto& [name, value] : page.Props) {
        try {
            for (const auto* p : PropertiesNamed<TReportPage>(name, PageProperties())) p->Read(page, value);
        } catch (const BadValue& bad) {
            failed(name, value, bad.What);
        }
    }
}

// ---- Reading -------------------------------------------------------------------------------------

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The name of the first element, after the declaration, comments and blanks, and where its tag
// starts; "" when none, or when text stands before it.
std::string_view FirstElementName(std::string_view text, std::size_t* start = nullptr) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = text.find('<', at);
        if (next == std::string_view::npos || next + 1 >= text.size() || !IsBlank(text.substr(at, next - at))) return {};
        at = next;
        if (start) *start = at;
        char c = text[at + 1];
        if (c == '?' || c == '!') {
            std::size_t end = text.find('>', at);
            if (end == std::string_view::npos) return {};
            at = end + 1;
            continue;
        }
        std::size_t end = at + 1;
        while (end < text.size() && !std::strchr(" \t\r\n/>", text[end])) ++end;
        return text.substr(at + 1, end - at - 1);
    }
    return {};
}

// ---- Objects by name ----------------------------------------------------------------------------
// A dictionary names one source object for each of its entries, and a report of many objects has
// as many entries: names are looked up in an index made once, with the rules of FindObject (ASCII
// letters of either case alike, the first object in tree order).

char FoldedAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (char c : name) h = (h ^ static_cast<unsigned char>(FoldedAscii(c))) * 0x100000001B3ull;
        return static_cast<std::size_t>(h);
    }
};

struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (FoldedAscii(a[i]) != FoldedAscii(b[i])) return false;
        return true;
    }
};

// Objects by name, each kept under a copy of its name.
class ObjectNames {
public:
    // Keeps the object unless one of the same name is kept already: objects added in tree order
    // answer as FindObject would.
    void KeepFirst(TReportObject& object) {
        if (!object.Name.empty()) FObjects.try_emplace(object.Name, &object);
    }
    TReportObject* Find(std::string_view name) const {
        const auto found = FObjects.find(name);
        return found == FObjects.end() ? nullptr : found->second;
    }
    void Reserve(std::size_t names) { FObjects.reserve(names); }

    // Keeps the object where it is the only one of its name; a name of several is kept as such.
    void KeepSingle(TReportObject& object) {
        if (object.Name.empty()) return;
        const auto [kept, added] = FObjects.try_emplace(object.Name, &object);
        if (!added && kept->second != &object) kept->second = nullptr;
    }
    // False for a name of several objects; else true with the object of the name, null for none.
    bool Single(std::string_view name, TReportObject*& object) const {
        const auto found = FObjects.find(name);
        object = found == FObjects.end() ? nullptr : found->second;
        return found == FObjects.end() || found->second;
    }
    // The object no longer goes by that name (of several, the name stays one of several).
    void Forget(std::string_view name, const TReportObject& object) {
        const auto found = FObjects.find(name);
        if (found != FObjects.end() && found->second == &object) FObjects.erase(found);
    }

private:
    std::unordered_map<String, TReportObject*, FoldedHash, FoldedEqual> FObjects;
};

// What the writer keeps for objects, in one flat table: finding an object touches one slot, where a
// map of nodes touches three places in memory, which a report of many objects pays for each.
template <class Value>
class ObjectTable {
public:
    void Reserve(std::size_t count) {
        if (count * 2 > FSlots.size()) Grow(count * 2);
    }
    const Value* Find(const TReportObject* key) const {
        if (FSlots.empty()) return nullptr;
        for (std::size_t at = Home(key);; at = (at + 1) & (FSlots.size() - 1)) {
            if (FSlots[at].first == key) return &FSlots[at].second;
            if (!FSlots[at].first) return nullptr;
        }
    }
    Value& operator[](const TReportObject* key) {
        if ((FCount + 1) * 2 > FSlots.size()) Grow((FCount + 1) * 2);
        std::size_t at = Home(key);
        while (FSlots[at].first && FSlots[at].first != key) at = (at + 1) & (FSlots.size() - 1);
        if (!FSlots[at].first) {
            FSlots[at].first = key;
            ++FCount;
        }
        return FSlots[at].second;
    }

private:
    // The address itself: objects made one after the other stand one after the other in memory,
    // and the writer asks for them in that order, so that it reads the table from front to back.
    std::size_t Home(const TReportObject* key) const {
        return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(key) / alignof(std::max_align_t)) & (FSlots.size() - 1);
    }
    void Grow(std::size_t slots) {
        std::size_t size = 16;
        while (size < slots) size *= 2;
        std::vector<std::pair<const TReportObject*, Value>> old(size);
        old.swap(FSlots);
        FCount = 0;
        for (auto& [key, value] : old)
            if (key) (*this)[key] = std::move(value);
    }

    std::vector<std::pair<const TReportObject*, Value>> FSlots;  // a power of two, at most half full
    std::size_t FCount = 0;
};

// The source objects a dictionary's entries name: "Page0.Memo1" is the object Memo1 of the source
// page named Page0 (or, the pages of real files having no names, the first page), else the first
// object of that name on any source page. Most names stand on one page: for each name the first
// object is kept, and the first on each later page only where the name is there too.
class SourceNames {
public:
    explicit SourceNames(const TReportDocument& base) : FBase(base) {
        std::size_t objects = 0;
        for (const TReportPage& page : base.Pages) objects += static_cast<std::size_t>(page.ObjectCount());
        FFirst.reserve(objects);
        for (std::size_t i = 0; i < base.Pages.size(); ++i) {
            FPages[base.Pages[i].Name] = i;  // of pages of one name, the last
            ForEachObject(base.Pages[i].Objects(), [&](TReportObject& object) { Add(object, i); });
        }
    }

    const TReportObject* Resolve(std::string_view path) const {
        const std::size_t dot = path.find('.');
        if (dot == std::string_view::npos) return nullptr;
        const std::string_view pageName = path.substr(0, dot), objectName = path.substr(dot + 1);
        const auto first = FFirst.find(objectName);
        if (first == FFirst.end()) return nullptr;
        const std::size_t page = PageNamed(pageName);
        if (page < FBase.Pages.size() && page != first->second.Page) {
            const auto later = FLater.find(PageAndName{page, objectName});
            if (later != FLater.end()) return later->second;
        }
        return first->second.Object;
    }

private:
    struct Placed {
        TReportObject* Object;
        std::size_t Page;
    };
    struct PageAndName {
        std::size_t Page;
        std::string_view Name;
    };
    struct PageAndNameHash {
        std::size_t operator()(const PageAndName& key) const { return FoldedHash()(key.Name) ^ (key.Page * 0x9E3779B97F4A7C15ull); }
    };
    struct PageAndNameEqual {
        bool operator()(const PageAndName& a, const PageAndName& b) const {
            return a.Page == b.Page && FoldedEqual()(a.Name, b.Name);
        }
    };

    // Pages come in order and their objects in tree order, so the first kept is the first found.
    void Add(TReportObject& object, std::size_t page) {
        if (object.Name.empty()) return;
        const auto [first, added] = FFirst.try_emplace(object.Name, Placed{&object, page});
        if (!added && first->second.Page != page) FLater.try_emplace(PageAndName{page, object.Name}, &object);
    }

    // The index of the page; past the pages when there is none.
    std::size_t PageNamed(std::string_view name) const {
        if (const auto found = FPages.find(name); found != FPages.end()) return found->second;
        if (name.size() > 4 && FoldedEqual()(name.substr(0, 4), "Page")) {
            const int index = StrToIntDef(String(name.substr(4)), -1);
            if (index >= 0 && index < FBase.PageCount()) return static_cast<std::size_t>(index);
        }
        return FBase.Pages.size();
    }

    const TReportDocument& FBase;
    std::unordered_map<std::string_view, std::size_t, FoldedHash, FoldedEqual> FPages;
    std::unordered_map<std::string_view, Placed, FoldedHash, FoldedEqual> FFirst;
    std::unordered_map<PageAndName, TReportObject*, PageAndNameHash, PageAndNameEqual> FLater;
};

// ---- Prepared pages read in parts ----------------------------------------------------------------

// Looks up short names by the views the parser gives, without making strings of them.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
using Dictionary = std::unordered_map<String, const TReportObject*, NameHash, std::equal_to<>>;

// What the pages of a prepared report not built yet are made from: the file's text (which holds
// their elements), its design (the source pages), its dictionary of short element names and its
// pictures. Shared by those pages, so it lives as long as the last of them is unbuilt.
struct PreparedFile {
    String Source;  // the file's name, for errors
    String Text;    // UTF-8: the root element's text, or of it the pages' part from Offset on
    std::size_t Offset = 0;
    std::shared_ptr<const TextForm> Form;  // how the file's bytes became the text
    std::shared_ptr<const TReportDocument> Base;
    Dictionary Names;
    std::shared_ptr<const TReportPictures> Pictures;
};

// An element's place in the file's text: the whole element, and what stands between its tags.
struct Slice {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t ContentBegin = 0;
    std::size_t ContentEnd = 0;
};

// Where `what` first stands from `from` on; npos when nowhere.
std::size_t FindText(std::string_view text, std::string_view what, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    const void* found = ::memmem(text.data() + from, text.size() - from, what.data(), what.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
    return at;
}

// The '>' ending the tag that starts at `at` (quoted values may hold '>'); npos for a broken tag.
std::size_t TagEnd(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = text.find(c, i + 1);
            if (i == std::string_view::npos) return i;
        } else if (c == '>') {
            return i;
        } else if (c == '<') {
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

// The name of the element whose start tag is at `at`; "" for anything else (comments ...).
std::string_view StartTagName(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || text[at] != '<' || std::strchr("!?/", text[at + 1])) return {};
    std::size_t end = at + 1;
    while (end < text.size() && !std::strchr(" \t\r\n/>", text[end])) ++end;
    return text.substr(at + 1, end - at - 1);
}

// Whether a closing tag of that name stands at `at`; end gets the place after its '>'.
bool IsEndTag(std::string_view text, std::size_t at, std::string_view name, std::size_t& end) {
    if (text.compare(at, 2, "</") != 0 || text.compare(at + 2, name.size(), name) != 0) return false;
    end = SkipBlanks(text, at + 2 + name.size());
    if (end >= text.size() || text[end] != '>') return false;
    ++end;
    return true;
}

// The element starting at `at`, found by its first closing tag of the same name. Only a guess:
// that tag may stand in a comment, a value or a nested element of the same name. The parser,
// given the slice alone, tells: it reads the slice as one whole element only when it is one.
bool FindElement(std::string_view text, std::size_t at, Slice& slice) {
    const std::string_view name = StartTagName(text, at);
    const std::size_t tagEnd = name.empty() ? std::string_view::npos : TagEnd(text, at);
    if (tagEnd == std::string_view::npos) return false;
    slice.Begin = at;
    slice.ContentBegin = slice.ContentEnd = slice.End = tagEnd + 1;
    if (text[tagEnd - 1] == '/') return true;
    const String closing = "</" + String(name);
    for (std::size_t from = tagEnd + 1;;) {
        const std::size_t close = FindText(text, closing, from);
        if (close == std::string_view::npos) return false;
        if (IsEndTag(text, close, name, slice.End)) {
            slice.ContentEnd = close;
            return true;
        }
        from = close + 1;
    }
}

// The first start tag of that name from `from` on; npos when there is none.
std::size_t FindStartTag(std::string_view text, std::string_view name, std::size_t from) {
    const String opening = "<" + String(name);
    for (std::size_t at = FindText(text, opening, from); at != std::string_view::npos; at = FindText(text, opening, at + 1)) {
        const std::size_t after = at + opening.size();
        if (after < text.size() && std::strchr(" \t\r\n/>", text[after])) return at;
    }
    return std::string_view::npos;
}

// ---- Markup no report holds ----------------------------------------------------------------------
// The elements of a report carry what it shows or keeps: attributes, text, other elements. Empty
// ones stand where a prepared object is just as its source (named through the dictionary) and as
// the odd empty section; an element has tens of attributes. Markup made of hundreds of thousands of
// empty elements, or of an element of thousands of attributes, costs the parser and the model many
// times its bytes and is written by no program: it is refused from its text, before it is parsed.
// So is a dictionary that names thousands of objects its source pages lack (ReadDictionary).

constexpr std::int64_t kMaxEmptyElements = 100000;
constexpr std::int64_t kMaxAttributes = 4096;
constexpr std::int64_t kMaxMissingSources = 1000;

// Whether an empty element of that name, its tag at that place of the text, may stand in any number.
using EmptyAllowed = std::function<bool(std::string_view name, std::size_t at)>;

// The place after the markup that is not an element (a comment, CDATA, a declaration or a
// processing instruction) starting at `at`; the text's end when it is not closed.
std::size_t SkipOtherMarkup(std::string_view text, std::size_t at) {
    auto after = [&](std::string_view end, std::size_t from) {
        const std::size_t found = text.find(end, from);
        return found == std::string_view::npos ? text.size() : found + end.size();
    };
    if (text.compare(at, 4, "<!--") == 0) return after("-->", at + 4);
    if (text.compare(at, 9, "<![CDATA[") == 0) return after("]]>", at + 9);
    if (text[at + 1] == '?') return after("?>", at + 2);
    // A document type declaration: its internal subset in brackets may hold '>'.
    const std::size_t end = text.find_first_of("[>", at);
    if (end != std::string_view::npos && text[end] == '[') return after(">", after("]", end));
    return end == std::string_view::npos ? text.size() : end + 1;
}

// Raises through fail for an element of more than kMaxAttributes attributes, or once more than
// kMaxEmptyElements empty elements (no attributes, nothing inside) that `allowed` does not allow
// are counted in empty, which counts on over the parts of one file. Broken markup is passed over:
// the parser tells what is wrong with it.
void CheckMarkup(std::string_view text, const EmptyAllowed& allowed, const std::function<void(const String&)>& fail,
                 std::int64_t& empty) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    for (std::size_t at = 0;;) {
        const void* open = std::memchr(data + at, '<', size - at);
        if (!open) return;
        at = static_cast<std::size_t>(static_cast<const char*>(open) - data);
        if (at + 1 >= size) return;
        if (data[at + 1] == '/') {
            at += 2;
            continue;
        }
        if (data[at + 1] == '!' || data[at + 1] == '?') {
            at = SkipOtherMarkup(text, at);
            continue;
        }
        std::size_t p = at + 1;
        while (p < size && !std::strchr(" \t\r\n/>", data[p])) ++p;
        const std::string_view name = text.substr(at + 1, p - at - 1);
        std::int64_t attributes = 0;
        for (;;) {
            while (p < size && data[p] != '"' && data[p] != '\'' && data[p] != '>' && data[p] != '<') ++p;
            if (p >= size || data[p] == '<') break;
            if (data[p] == '>') {
                ++p;
                break;
            }
            const void* close = std::memchr(data + p + 1, data[p], size - p - 1);
            if (!close) return;
            p = static_cast<std::size_t>(static_cast<const char*>(close) - data) + 1;
            if (++attributes > kMaxAttributes)
                fail("у элемента <" + ReportQuotedName(name) + "> больше " + IntToStr(kMaxAttributes) +
                     " атрибутов, каких в отчётах не бывает");
        }
        const bool closed = p >= 2 && data[p - 1] == '>' && data[p - 2] == '/';
        const std::size_t next = SkipBlanks(text, p);
        const bool holdsNothing = attributes == 0 && (closed || text.compare(next, 2, "</") == 0);
        if (holdsNothing && !(allowed && allowed(name, at)) && ++empty > kMaxEmptyElements)
            fail("в нём больше " + IntToStr(kMaxEmptyElements) + " пустых элементов, каких в отчётах не бывает");
        at = p;
    }
}

// Whether the file writes the characters that must be escaped by number: as its first reference
// to one of them does.
bool RefersByNumber(std::string_view text) {
    for (const char* p = static_cast<const char*>(std::memchr(text.data(), '&', text.size())); p;) {
        const std::size_t at = static_cast<std::size_t>(p - text.data());
        // Most references are of line breaks (&#13;&#10;): two bytes tell them from those sought.
        if (at + 2 < text.size() && (text[at + 1] != '#' || text[at + 2] != '1')) {
            const Reference reference = ReferenceAt(text.substr(at));
            const char32_t code = reference.Code;
            if (reference.Length && (code == '&' || code == '<' || code == '>' || code == '"')) return text[at + 1] == '#';
        }
        p = static_cast<const char*>(std::memchr(p + 1, '&', text.size() - at - 1));
    }
    return false;
}

// The values whose spelling in the file the writer would not give back, each by where the parser
// leaves it in the text parsed in place (the first byte of the value), with the file's bytes of it.
// Held in blocks: hostile markup may hold millions, and one array of them would move whole as it grows.
using SpelledValues = std::deque<std::pair<const char*, String>>;

// Whether the writer, given the value the parser reads from this text of an attribute, writes the
// text again.
bool WrittenAsRead(std::string_view value, const Speller& speller) {
    for (std::size_t i = 0; i < value.size();) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80) {
            ++i;
            continue;
        }
        if (c != '&') {
            if (!speller.Escape(c).empty()) return false;
            ++i;
            continue;
        }
        const Reference reference = ReferenceAt(value.substr(i));
        if (reference.Length == 0 || speller.Escape(reference.Code) != value.substr(i, reference.Length)) return false;
        i += reference.Length;
    }
    return true;
}

// The first of the four bytes from p on, or with controls also the first control character; end
// when there is none.
template <bool Controls>
const char* FirstOf(const char* p, const char* end, char a, char b, char c, char d) {
#if defined(__SSE2__)
    const __m128i ma = _mm_set1_epi8(a), mb = _mm_set1_epi8(b), mc = _mm_set1_epi8(c), md = _mm_set1_epi8(d);
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, ma), _mm_cmpeq_epi8(block, mb)),
                                    _mm_or_si128(_mm_cmpeq_epi8(block, mc), _mm_cmpeq_epi8(block, md)));
        if constexpr (Controls) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_max_epu8(block, lastControl), lastControl));
        if (const int mask = _mm_movemask_epi8(hits)) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && *p != a && *p != b && *p != c && *p != d && !(Controls && static_cast<unsigned char>(*p) < 0x20)) ++p;
    return p;
}

// Finds in markup the attribute values the writer would spell otherwise than the file: text is
// what the reader parses, standing at origin in the whole text. The model keeps them besides what
// the parser counts: they are told to the read budget as they are found.
SpelledValues FindSpellings(const String& text, const TextForm& form, const Origin& origin, const String& source) {
    SpelledValues spelled;
    TReportReadBudget* budget = TReportReadBudget::Active();
    const Speller speller(form.Written());
    const char* const data = text.data();
    const std::size_t size = text.size();
    for (std::size_t at = 0;;) {
        const void* open = std::memchr(data + at, '<', size - at);
        if (!open) return spelled;
        at = static_cast<std::size_t>(static_cast<const char*>(open) - data);
        if (at + 1 >= size) return spelled;
        if (data[at + 1] == '!' || data[at + 1] == '?') {
            at = SkipOtherMarkup(text, at);
            continue;
        }
        std::size_t p = at + 1;
        for (;;) {
            p = static_cast<std::size_t>(FirstOf<false>(data + p, data + size, '"', '\'', '>', '<') - data);
            if (p >= size || (data[p] != '"' && data[p] != '\'')) break;
            const std::size_t begin = p + 1;
            // Most values hold nothing the writer would spell otherwise, which one quick look tells:
            // no reference, no '<' or '>', no control character.
            const char* stop = FirstOf<true>(data + begin, data + size, data[p], '&', '<', '>');
            if (stop == data + size) return spelled;
            const void* close = *stop == data[p] ? stop : std::memchr(stop, data[p], static_cast<std::size_t>(data + size - stop));
            if (!close) return spelled;
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(close) - data);
            const std::string_view value(data + begin, end - begin);
            const bool stray = form.Kind == TextForm::kMixed && form.StrayWithin(origin(begin), origin(end));
            if (stray || (close != stop && !WrittenAsRead(value, speller))) {
                // Between the writer's double quotes a double quote would end the value.
                if (value.find('"') == std::string_view::npos) {
                    spelled.emplace_back(data + begin, form.FileBytes(value, origin(begin)));
                    if (budget) budget->Keep(1, value.size() + spelled.back().second.size(), source);
                }
            }
            p = end + 1;
        }
        at = p;
    }
}

class Reader;

// A file's text as UTF-8 (Fr3Text) and how it was made of the file's bytes.
struct FileText {
    String Text;
    std::shared_ptr<TextForm> Form = std::make_shared<TextForm>();
    bool Utf8 = true;  // sure to be valid UTF-8: only UTF-16 with lone surrogates can give one that is not
};
FileText Fr3TextOf(String data);
String TextOf(String data, TextForm& form, bool& utf8);
String StraysToUtf8(std::string_view text, TReportCodePage codePage, std::vector<std::pair<std::size_t, char>>* strays);

TReportCodePage StrayCodePage(const TReportDocument& document) {
    return static_cast<TReportCodePage>(document.TextForm.StrayCodePage);
}

// Whether text written with bytes of that code page among UTF-8 is read so.
bool ReadWithStrays(const String& text, TReportCodePage codePage) {
    if (IsValidUtf8(text)) return true;
    TextForm form;
    bool utf8 = false;
    TextOf(text, form, utf8);
    return form.Kind == TextForm::kMixed && form.CodePage == codePage;
}

// A prepared page whose objects are made from its element when they are first asked for.
class PreparedPage final : public TReportPageBuilder {
public:
    PreparedPage(std::shared_ptr<const PreparedFile> file, const Slice& slice, int objects)
        : FFile(std::move(file)), FSlice(slice), FObjects(objects) {}
    void Build(TReportPage& page) const override;
    int ObjectCount() const override { return FObjects; }
    // The text between the page element's tags, as the file has it.
    std::string_view Content() const {
        return std::string_view(FFile->Text).substr(FSlice.ContentBegin - FFile->Offset, FSlice.ContentEnd - FSlice.ContentBegin);
    }
    // The same as the file's bytes had it: the text itself, or made into bytes, where the file's
    // text is not its bytes.
    std::string_view ContentBytes(String& bytes) const {
        if (FFile->Form->Kind == TextForm::kUtf8) return Content();
        bytes = FFile->Form->FileBytes(Content(), FSlice.ContentBegin);
        return bytes;
    }

private:
    std::shared_ptr<const PreparedFile> FFile;
    Slice FSlice;
    int FObjects;
};

// ---- Pages checked straight from the text -------------------------------------------------------
// Most prepared pages are written one way: objects named through the dictionary, each saying at
// most where it stands (l, t, w, h) and what it reads (u). Such a page is checked here in one pass
// over its text, at about the speed of reading it. What this pass takes, the parser reads the same
// way and building cannot fail on; anything else it leaves to the parser and the full check.

// The first quote, '<', '&' or NUL from p on (the parser ends a value at NUL); end when there is
// none.
const char* ValueStop(const char* p, const char* end, char quote) { return FirstOf<false>(p, end, quote, '<', '&', '\0'); }

// What each byte may be in the markup this pass takes.
enum : std::uint8_t { kNameStart = 1, kNameChar = 2, kBlank = 4 };
constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (letter) classes[c] |= kNameStart | kNameChar;
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') classes[c] |= kNameChar;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') classes[c] |= kBlank;
    }
    return classes;
}();
bool IsNameStart(char c) { return kCharClasses[static_cast<unsigned char>(c)] & kNameStart; }
bool IsNameChar(char c) { return kCharClasses[static_cast<unsigned char>(c)] & kNameChar; }
bool IsBlankChar(char c) { return kCharClasses[static_cast<unsigned char>(c)] & kBlank; }

// The first byte from p on that is not a blank; end when there is none.
inline __attribute__((always_inline)) const char* SkipBlankChars(const char* p, const char* end) {
    // Mostly one blank, or none, stands between a tag's parts.
    if (p < end && !IsBlankChar(*p)) return p;
    if (end - p >= 2 && !IsBlankChar(p[1])) return p + 1;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r'),
                  lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(block, tab)),
                                           _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
        if (others) return p + __builtin_ctz(others);
    }
#endif
    while (p < end && IsBlankChar(*p)) ++p;
    return p;
}

// Equality of short texts without a library call.
bool SameShort(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A reference the parser turns into a character of valid UTF-8 (p at '&'); p goes past its ';'.
// Kept out of the quick pass's loop, whose values mostly hold none.
__attribute__((noinline, cold)) bool TakeReference(const char*& p, const char* end) {
    const std::size_t length = ReferenceAt(std::string_view(p, static_cast<std::size_t>(end - p))).Length;
    p += length;
    return length != 0;
}

// A coordinate written plainly, well within the limits: -?d{1,6}([.,]d+)?
bool IsPlainCoordinate(std::string_view v) {
    std::size_t i = !v.empty() && v[0] == '-' ? 1 : 0;
    const std::size_t first = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    if (i == first || i - first > 6) return false;
    if (i == v.size()) return true;
    if (v[i] != '.' && v[i] != ',') return false;
    const std::size_t fraction = ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    return i == v.size() && i > fraction && v.size() < 64;
}

// Which of the names of an object's place the attribute is; -1 for another.
int PositionIndex(std::string_view name) {
    static constexpr std::string_view kNames[] = {"l", "t", "w", "h", "Left", "Top", "Width", "Height"};
    const auto found = std::find(std::begin(kNames), std::end(kNames), name);
    return found == std::end(kNames) ? -1 : static_cast<int>(found - std::begin(kNames));
}

// A page element read by the quick pass: where it stands, its name and attributes, its objects.
struct QuickPage {
    Slice Place;
    std::string_view Name;
    TReportProps Props;
    int Objects = 0;
};

class QuickPageReader {
public:
    // sound tells whether an object made from that source passes the document check.
    QuickPageReader(std::string_view text, const Dictionary& names,
                    std::function<bool(const TReportObject&)> sound)
        : FText(text), FSound(std::move(sound)) {
        std::size_t size = 16;
        while (size < names.size() * 2) size *= 2;
        FTable.resize(size);
        for (const auto& [name, source] : names) {
            const Key key = KeyOf(name);
            std::size_t at = key.Hash & (size - 1);
            while (!FTable[at].Name.empty()) at = (at + 1) & (size - 1);
            FTable[at] = Entry{name, key.Last, source, 0};
        }
    }

    // The page element whose start tag is at `at`; false for one this pass does not take.
    bool Read(std::size_t at, QuickPage& page) {
        const char* const begin = FText.data();
        const char* const end = begin + FText.size();
        const char* p = begin + at + 1;
        page.Place.Begin = at;
        page.Name = TakeName(p, end);
        page.Props.clear();
        page.Objects = 0;
        bool closed = false;
        if (page.Name.substr(0, 4) != "page" || !PageAttributes(p, end, page.Props, closed)) return false;
        page.Place.ContentBegin = page.Place.ContentEnd = page.Place.End = static_cast<std::size_t>(p - begin);
        if (closed) return true;
        FOpen.clear();
        for (;;) {
            p = SkipBlankChars(p, end);
            if (end - p < 3 || *p != '<') return false;
            if (p[1] == '/') {
                const char* tagStart = p;
                p += 2;
                const std::string_view name = FOpen.empty() ? page.Name : FOpen.back();
                if (!SameShort(TakeName(p, end), name)) return false;
                while (p < end && IsBlankChar(*p)) ++p;
                if (p == end || *p++ != '>') return false;
                if (FOpen.empty()) {
                    page.Place.ContentEnd = static_cast<std::size_t>(tagStart - begin);
                    page.Place.End = static_cast<std::size_t>(p - begin);
                    return true;
                }
                FOpen.pop_back();
                continue;
            }
            ++p;
            const std::string_view name = TakeName(p, end);
            Entry* entry = Find(name);
            if (!entry || !entry->Source || !Sound(*entry) || FOpen.size() + 1 >= kReportMaxDepth) return false;
            ++page.Objects;
            if (!ObjectAttributes(p, end, closed)) return false;
            if (!closed) FOpen.push_back(name);
        }
    }

private:
    struct Entry {
        std::string_view Name;
        std::uint64_t Last;  // the name's last bytes (all of a short one), as Key has them
        const TReportObject* Source;
        signed char Verdict;  // 0 not asked yet, 1 sound, -1 not
    };

    // A name's hash, and its bytes after the last whole eight in one word.
    struct Key {
        std::size_t Hash;
        std::uint64_t Last;
    };

    static Key KeyOf(std::string_view name) {
        std::uint64_t h = name.size();
        std::size_t i = 0;
        for (; i + 8 <= name.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, name.data() + i, 8);
            h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        }
        std::uint64_t last = 0;
        for (std::size_t k = i; k < name.size(); ++k) last = last << 8 | static_cast<unsigned char>(name[k]);
        h = (h ^ last) * 0x9E3779B97F4A7C15ull;
        return Key{static_cast<std::size_t>(h ^ (h >> 29)), last};
    }

    Entry* Find(std::string_view name) {
        if (name.empty()) return nullptr;
        const Key key = KeyOf(name);
        const std::size_t mask = FTable.size() - 1;
        for (std::size_t at = key.Hash & mask;; at = (at + 1) & mask) {
            const Entry& entry = FTable[at];
            if (entry.Name.empty()) return nullptr;
            if (entry.Last == key.Last && entry.Name.size() == name.size() &&
                (name.size() <= 8 || SameShort(entry.Name, name)))
                return &FTable[at];
        }
    }

    bool Sound(Entry& entry) {
        if (entry.Verdict == 0) entry.Verdict = FSound(*entry.Source) ? 1 : -1;
        return entry.Verdict > 0;
    }

    static std::string_view TakeName(const char*& p, const char* end) {
        const char* start = p;
        if (p < end && IsNameStart(*p))
            while (++p < end && IsNameChar(*p)) {
            }
        return std::string_view(start, static_cast<std::size_t>(p - start));
    }

    // One attribute from p (after the blanks before it): its name and the value as written, and
    // whether the value holds references; false for a broken or unsafe one.
    static bool TakeAttribute(const char*& p, const char* end, std::string_view& name, std::string_view& value,
                              bool& references) {
        name = TakeName(p, end);
        if (name.empty() || end - p < 2 || *p != '=' || (p[1] != '"' && p[1] != '\'')) return false;
        const char quote = p[1];
        p += 2;
        const char* start = p;
        references = false;
        for (;;) {
            p = ValueStop(p, end, quote);
            if (p == end || *p == '<' || *p == '\0') return false;
            if (*p == quote) break;
            references = true;
            if (!TakeReference(p, end)) return false;
        }
        value = std::string_view(start, static_cast<std::size_t>(p - start));
        ++p;
        return true;
    }

    // The attributes up to the tag's end: true with p after it and closed for "/>".
    template <class Take>
    static bool Attributes(const char*& p, const char* end, bool& closed, const Take& take) {
        for (;;) {
            const char* blanks = p;
            p = SkipBlankChars(p, end);
            if (p == end) return false;
            if (*p == '>' || *p == '/') {
                closed = *p == '/';
                if (closed && (end - p < 2 || p[1] != '>')) return false;
                p += closed ? 2 : 1;
                return true;
            }
            std::string_view name, value;
            bool references = false;
            if (p == blanks || !TakeAttribute(p, end, name, value, references) || !take(name, value, references))
                return false;
        }
    }

    // A page's own attributes, kept as written: a value the parser would change is not taken, nor
    // one the writer would spell otherwise (FindSpellings), nor a name given twice, nor more
    // attributes than CheckMarkup lets pass. A page may have thousands: a name is looked for among
    // the names seen, not among the attributes taken.
    bool PageAttributes(const char*& p, const char* end, TReportProps& props, bool& closed) {
        FPageNames.clear();
        return Attributes(p, end, closed, [&](std::string_view name, std::string_view value, bool references) {
            if (references || value.find_first_of("\t\r\n>\"") != std::string_view::npos ||
                static_cast<std::int64_t>(props.size()) >= kMaxAttributes || !FPageNames.insert(name).second)
                return false;
            props.emplace_back(name, value);
            return true;
        });
    }

    // An object's attributes: each named once, as the parser is not asked to judge a repeated one.
    static bool ObjectAttributes(const char*& p, const char* end, bool& closed) {
        unsigned seen = 0;
        return Attributes(p, end, closed, [&](std::string_view name, std::string_view value, bool) {
            const int position = PositionIndex(name);
            const unsigned bit = 1u << (position < 0 ? 15 : position);
            if ((seen & bit) != 0) return false;
            seen |= bit;
            if (name.size() == 1 && name[0] == 'u') return value.size() <= kReportMaxTextLength;
            return position >= 0 && IsPlainCoordinate(value);
        });
    }

    std::string_view FText;
    std::function<bool(const TReportObject&)> FSound;
    std::vector<Entry> FTable;
    std::vector<std::string_view> FOpen;
    std::unordered_set<std::string_view> FPageNames;  // of the page being read
};

class Reader {
public:
    Reader(const String& source, int parentDepth) : FSource(source), FParentDepth(parentDepth) {}
    // A reader that builds the pages of a prepared report read before.
    explicit Reader(const PreparedFile& file)
        : FSource(file.Source), FParentDepth(0), FForm(file.Form), FNames(&file.Names), FPictures(file.Pictures.get()) {}

    TReportDocument Read(String data, TReportFileKind kind) {
        FileText file = Fr3TextOf(std::move(data));
        FText = std::move(file.Text);
        FForm = std::move(file.Form);
        if (IsBlank(FText)) Fail("файл пуст");
        SplitTail();
        if (kind == fkPrepared && file.Utf8 && fr3ReadInParts) {
            Reader inParts(FSource, FParentDepth);
            inParts.FForm = FForm;
            if (inParts.ReadPreparedInParts(FText)) {
                inParts.FTail = std::move(FTail);
                return inParts.Finish();
            }
        }
        CheckMarkup(FText, kind == fkPrepared ? PagesOf(FText) : EmptyAllowed(), Refusal(), FEmptyElements);
        ParseXml();
        pugi::xml_node root = FXml.document_element();
        std::string_view name = root.name();
        if (kind == fkTemplate) {
            if (name == kPreparedRoot) Fail("это подготовленный отчёт, а не шаблон");
            if (name != kTemplateRoot && name != kInheritedRoot) WrongRoot(name);
            Template(root);
        } else {
            if (name == kTemplateRoot || name == kInheritedRoot) Fail("это шаблон отчёта, а не подготовленный отчёт");
            if (name != kPreparedRoot) WrongRoot(name);
            Prepared(root);
        }
        return Finish();
    }

    // Builds a page of the file from its element's text, which stands at `at` in the file's text.
    void BuildPage(TReportPage& page, std::string_view element, std::size_t at) {
        FText.assign(element);
        FOrigin = Origin{String::npos, at, 0};
        ParseXml();
        PreparedChildren(FXml.document_element(), page, nullptr, &page.Font, 1);
    }

private:
    [[noreturn]] void Fail(const String& what) const { ReportFail(FSource, what); }

    std::function<void(const String&)> Refusal() const {
        return [this](const String& what) { ReportRefuse(FSource, what); };
    }

    // Empty elements within a prepared report's pages may be its objects named through the
    // dictionary, whose number the limits of objects bound.
    static EmptyAllowed PagesOf(std::string_view text) {
        const std::size_t open = FindStartTag(text, "previewpages", 0);
        const std::size_t close = text.rfind("</previewpages");
        return [open, close](std::string_view, std::size_t at) {
            return open != std::string_view::npos && close != std::string_view::npos && at > open && at < close;
        };
    }

    // Of the elements of a prepared page, those the dictionary names.
    EmptyAllowed NamedInDictionary() const {
        return [this](std::string_view name, std::size_t) { return SourceNamed(name) != nullptr; };
    }

    TReportDocument Finish() {
        FDocument.Tail = FTail;
        FDocument.TextForm = FForm->Written();
        FDocument.ObjectsInFile = FObjects;
        return std::move(FDocument);
    }

    int LineOf(const pugi::xml_node& node) const {
        std::ptrdiff_t offset = node.offset_debug();
        if (offset < 0 || static_cast<std::size_t>(offset) > FText.size()) return 0;
        return 1 + static_cast<int>(std::count(FText.begin(), FText.begin() + offset, '\n'));
    }

    [[noreturn]] void FailAt(const pugi::xml_node& node, const String& what) const {
        Fail("строка " + IntToStr(LineOf(node)) + ": " + what);
    }

    [[noreturn]] void WrongRoot(std::string_view name) const {
        Fail("это не отчёт генератора 4.x: корневой элемент <" + ReportQuotedName(name) + ">");
    }

    void SplitTail() {
        std::size_t first = FText.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
        if (first == String::npos || FText[first] != '<') {
            if (first != String::npos && FText[first] == '[')
                Fail("это не отчёт, а файл настроек (текст INI вместо XML)");
            Fail("это не XML-файл отчёта генератора 4.x");
        }
        std::size_t rootStart = 0;
        std::string_view root = FirstElementName(FText, &rootStart);
        if (root.empty()) Fail("в файле нет корневого элемента (или перед ним стоит текст)");
        // The root's own closing tag, not one of a longer name (</TfrxReportPage>).
        const String closing = "</" + String(root);
        std::size_t end = FText.size(), close = String::npos;
        while (end > 0 && (end = FText.rfind(closing, end - 1)) != String::npos) {
            std::size_t at = end + closing.size();
            while (at < FText.size() && std::strchr(" \t\r\n", FText[at])) ++at;
            if (at < FText.size() && FText[at] == '>') {
                close = at;
                break;
            }
            if (end == 0) break;
        }
        if (close == String::npos) close = EmptyRootEnd(rootStart);
        if (close == String::npos) return;
        const std::size_t after = FText.find_first_not_of(" \t\r\n", close + 1);
        if (after != String::npos && FText[after] == '<')
            Fail("второй корневой элемент после </" + ReportQuotedName(root) + ">");
        if (!IsBlank(std::string_view(FText).substr(close + 1))) {
            FTail = FForm->FileBytes(std::string_view(FText).substr(close + 1), close + 1);
            FText.resize(close + 1);
        }
    }

    // The '>' of a root written as one empty-element tag (<TfrxReport .../>); npos for any other.
    std::size_t EmptyRootEnd(std::size_t start) const {
        char quote = 0;
        for (std::size_t at = start + 1; at < FText.size(); ++at) {
            const char c = FText[at];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return FText[at - 1] == '/' ? at : String::npos;
            }
        }
        return String::npos;
    }

    void ParseXml() {
        FSpelled = FindSpellings(FText, *FForm, FOrigin, FSource);
        pugi::xml_parse_result result = FXml.load_buffer_inplace(FText.data(), FText.size(), pugi::parse_default,
                                                                 pugi::encoding_utf8);
        if (result.status == pugi::status_out_of_memory) {
            FXml.reset();
            if (TReportReadBudget* budget = TReportReadBudget::Active()) budget->Refuse(FSource);
            Fail("не хватает памяти для разбора XML");
        }
        if (result) CheckModelCost();
        if (result) {
            // The parser takes several roots and text beside them; a report file has one root.
            int roots = 0;
            for (const pugi::xml_node& node : FXml.children()) {
                if (node.type() == pugi::node_element && ++roots > 1)
                    Fail("строка " + IntToStr(LineOf(node)) + ": второй корневой элемент <" + ReportQuotedName(node.name()) + ">");
                if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) && !IsBlank(node.value()))
                    Fail("текст вне корневого элемента");
            }
            return;
        }
        int line = 1 + static_cast<int>(std::count(FText.begin(), FText.begin() + std::min<std::ptrdiff_t>(
                                                       result.offset, static_cast<std::ptrdiff_t>(FText.size())), '\n'));
        String what;
        switch (result.status) {
        case pugi::status_end_element_mismatch: what = "закрывающий тег не соответствует открывающему"; break;
        case pugi::status_no_document_element: Fail("в файле нет корневого элемента");
        case pugi::status_bad_attribute: what = "повреждённый атрибут"; break;
        case pugi::status_bad_start_element: what = "повреждённый открывающий тег"; break;
        case pugi::status_bad_end_element: what = "повреждённый закрывающий тег"; break;
        case pugi::status_unrecognized_tag: what = "нераспознанный тег"; break;
        case pugi::status_bad_pcdata: case pugi::status_bad_cdata: case pugi::status_bad_comment:
        case pugi::status_bad_pi: case pugi::status_bad_doctype: what = "повреждённая разметка"; break;
        default: what = String("повреждённый XML (") + result.description() + ")"; break;
        }
        if (result.offset >= static_cast<std::ptrdiff_t>(FText.size()) - 1 &&
            result.status == pugi::status_end_element_mismatch)
            what = "файл обрывается раньше конца";
        Fail("строка " + IntToStr(line) + ": " + what);
    }

    // Before anything is built from the parsed document: what building it would take must fit the
    // read budget.
    void CheckModelCost() const {
        const TReportReadBudget* budget = TReportReadBudget::Active();
        if (!budget) return;
        std::int64_t elements = 0, attributes = 0;
        pugi::xml_node node = FXml.first_child();
        while (node) {
            if (node.type() == pugi::node_element) {
                ++elements;
                for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) ++attributes;
            }
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            while (node && !node.next_sibling()) node = node.parent();
            if (node) node = node.next_sibling();
        }
        budget->CheckModel(elements, attributes, FText.size(), FSource);
    }

    // The element's attributes, with the file's spelling of those the writer would spell otherwise.
    TReportProps Attributes(const pugi::xml_node& node) const {
        TReportProps props;
        const auto attributes = node.attributes();
        props.reserve(static_cast<std::size_t>(std::distance(attributes.begin(), attributes.end())));
        for (const pugi::xml_attribute& a : attributes) props.emplace_back(a.name(), a.value());
        if (!FSpelled.empty()) KeepSpellings(node, props);
        return props;
    }

    void KeepSpellings(const pugi::xml_node& node, TReportProps& props) const {
        std::vector<TReportSpelling> spellings;
        for (const pugi::xml_attribute& a : node.attributes())
            if (const String* bytes = SpellingAt(a.value())) spellings.push_back({a.name(), a.value(), *bytes});
        if (!spellings.empty()) props.KeepSpellings(std::move(spellings));
    }

    // The file's bytes of the value the parser left there, where the writer would spell it otherwise.
    const String* SpellingAt(const char* value) const {
        const auto found = std::lower_bound(FSpelled.begin(), FSpelled.end(), value,
                                            [](const auto& spelled, const char* at) { return std::less<const char*>()(spelled.first, at); });
        return found != FSpelled.end() && found->first == value ? &found->second : nullptr;
    }

    TReportNode Node(const pugi::xml_node& node, int before, int depth) const {
        if (depth > kMaxNodeDepth) FailAt(node, "элементы вложены слишком глубоко");
        TReportNode kept;
        kept.Name = node.name();
        kept.Props = Attributes(node);
        kept.Before = before;
        const auto children = node.children();
        kept.Children.reserve(static_cast<std::size_t>(std::distance(children.begin(), children.end())));
        for (const pugi::xml_node& child : children) {
            if (child.type() == pugi::node_element) kept.Children.push_back(Node(child, 0, depth + 1));
            else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) kept.Text += child.value();
        }
        return kept;
    }

    auto Failed(const pugi::xml_node& node) const {
        return [this, node](std::string_view name, std::string_view value, const char* what) {
            FailAt(node, String(what) + " «" + ReportQuotedName(value, 40) + "» в атрибуте " + ReportQuotedName(name) +
                             " элемента <" + ReportQuotedName(node.name()) + ">");
        };
    }

    void CountObject(const pugi::xml_node& node) {
        if (++FObjects > kReportMaxObjects) FailAt(node, "больше " + IntToStr(kReportMaxObjects) + " объектов");
    }

    // ---- Templates ----

    void Template(const pugi::xml_node& root) {
        FDocument.RootName = root.name() == std::string_view(kTemplateRoot) ? String() : String(root.name());
        FDocument.RootProps = Attributes(root);
        const bool inherited = root.name() == std::string_view(kInheritedRoot);
        if (inherited) InheritFrom(root);
        for (const pugi::xml_node& child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = child.name();
            if (name == kPageClass) {
                TemplatePage(child, FDocument.AddPage());
            } else if (inherited && name == kInheritedRoot && (InheritedPage(child) || OrphanPage(child))) {
            } else {
                FDocument.Nodes.push_back(Node(child, FDocument.PageCount(), 1));
            }
            if (FDocument.PageCount() > kReportMaxPages) FailAt(child, "больше " + IntToStr(kReportMaxPages) + " страниц");
        }
    }

    void TemplatePage(const pugi::xml_node& element, TReportPage& page) {
        page.Props = Attributes(element);
        ApplyPageProps(page, Failed(element));
        PageChildren(element, page);
    }

    // The index of names the page's inherited objects are found by lives while the page is read:
    // pages added later may move it.
    void PageChildren(const pugi::xml_node& element, TReportPage& page) {
        Children(element, page, nullptr, &page.Font, 1);
        FInheritedNames.clear();
    }

    // The parent template, beside this file: by the name as written, then by its bare file name.
    void InheritFrom(const pugi::xml_node& root) {
        String parent = root.attribute("ParentReport").value();
        if (parent.empty()) FailAt(root, "у унаследованного отчёта не указан родительский отчёт");
        if (FParentDepth >= kMaxParentDepth) Fail("слишком длинная цепочка родительских отчётов (" + parent + ")");
        String bare = parent;
        std::replace(bare.begin(), bare.end(), '\\', '/');
        bare = ExtractFileName(bare);
        const String folder = ExtractFilePath(FSource);
        // Files copied together under one prefix ("pt_Grafico.fr3", "pt_RelBase.fr3") still find each other.
        const String own = ExtractFileName(FSource);
        const std::size_t underscore = own.find('_');
        const String prefixed = underscore == String::npos ? String() : folder + own.substr(0, underscore + 1) + bare;
        String found;
        for (const String& candidate : {parent, folder + parent, folder + bare, prefixed})
            if (!candidate.empty() && candidate.find('\\') == String::npos && FileExists(candidate)) {
                found = candidate;
                break;
            }
        if (found.empty()) {
            // The template opens with what it holds itself; what it takes from the parent is kept
            // as written and saved back so.
            const String what = "не найден родительский отчёт «" + ReportQuotedName(parent) + "» (искали «" + folder + ReportQuotedName(bare) +
                                "»): шаблон открыт только со своими объектами, унаследованные сохранятся как были";
            FDocument.Warnings.push_back(FSource.empty() ? what : FSource + ": " + what);
            FParentMissing = true;
            return;
        }
        auto base = std::make_shared<TReportDocument>(Reader(found, FParentDepth + 1).Read(ReadReportFile(found), fkTemplate));
        FDocument.Base = base;
        FDocument.Warnings.insert(FDocument.Warnings.end(), base->Warnings.begin(), base->Warnings.end());
        for (const TReportPage& source : base->Pages) {
            TReportPage& page = FDocument.AddPage();
            DerivePage(page, source);
            for (const auto& object : source.Objects()) page.Add(DeriveTree(*object));
        }
    }

    static void DerivePage(TReportPage& page, const TReportPage& source) {
        page.ClassName = source.ClassName;
        page.Name = source.Name;
        page.PaperWidth = source.PaperWidth;
        page.PaperHeight = source.PaperHeight;
        page.PaperSize = source.PaperSize;
        page.LeftMargin = source.LeftMargin;
        page.TopMargin = source.TopMargin;
        page.RightMargin = source.RightMargin;
        page.BottomMargin = source.BottomMargin;
        page.Orientation = source.Orientation;
        page.Font = source.Font;
        page.Source = &source;
    }

    // A copy of a parent's object and everything in it, each made from its original.
    static std::unique_ptr<TReportObject> DeriveTree(const TReportObject& source) {
        std::unique_ptr<TReportObject> object = StartObject(source.Kind(), source.ClassName, &source, Context{});
        for (const auto& child : source.Children) object->Add(DeriveTree(*child));
        return object;
    }

    bool InheritedPage(const pugi::xml_node& element) {
        String name = element.attribute("Name").value();
        for (TReportPage& page : FDocument.Pages) {
            if (!page.Source || !SameText(page.Name, name)) continue;
            page.Props = Attributes(element);
            ApplyPageProps(page, Failed(element));
            PageChildren(element, page);
            return true;
        }
        return false;
    }

    // Without the parent, an inherited page that holds objects is a page of its own, written back
    // under the element it was read from; its inherited objects are kept as written.
    bool OrphanPage(const pugi::xml_node& element) {
        if (!FParentMissing || !element.first_child()) return false;
        TReportPage& page = FDocument.AddPage();
        page.ClassName = kInheritedRoot;
        TemplatePage(element, page);
        return true;
    }

    // The children of a page or object element: objects, inherited objects and kept elements.
    void Children(const pugi::xml_node& element, TReportPage& page, TReportObject* parent, const TReportFont* font,
                  int depth) {
        if (depth > kReportMaxDepth) FailAt(element, "объекты вложены слишком глубоко");
        auto& list = parent ? parent->Children : page.Objects();
        auto& nodes = parent ? parent->Nodes : page.Nodes;
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = child.name();
            if (name == kInheritedRoot && FDocument.Base) {
                const String wanted = child.attribute("Name").value();
                TReportObject* object = InheritedObject(page, parent, list, wanted);
                if (object) {
                    CountObject(child);
                    object->Props = Attributes(child);
                    ApplyProps(*object, Context{}, Failed(child));
                    if (object->Name != wanted) Renamed(page, *object, wanted);
                    TReportFont* own = FontOf(*object);
                    Children(child, page, object, own ? own : font, depth + 1);
                    continue;
                }
            } else if (IsObjectClass(name)) {
                TReportObject* object = NewFromClass(child, page, parent, font);
                TReportFont* own = FontOf(*object);
                Children(child, page, object, own ? own : font, depth + 1);
                continue;
            }
            nodes.push_back(Node(child, static_cast<int>(list.size()), 1));
        }
    }

    // The object an <inherited> element names: of the list's objects the last of that name, else
    // the first in tree order of those inside the parent (of the page's when there is none). A name
    // that stands on the page once is found through the page's index of names; others as said.
    TReportObject* InheritedObject(TReportPage& page, TReportObject* parent,
                                   const std::vector<std::unique_ptr<TReportObject>>& list, const String& wanted) {
        if (!wanted.empty()) {
            const auto made = FInheritedNames.try_emplace(&page);
            ObjectNames& names = made.first->second;
            if (made.second) ForEachObject(page.Objects(), [&](TReportObject& object) { names.KeepSingle(object); });
            TReportObject* single = nullptr;
            if (names.Single(wanted, single)) return single && (!parent || Inside(*single, *parent)) ? single : nullptr;
        }
        TReportObject* object = nullptr;
        for (const auto& candidate : list)
            if (SameText(candidate->Name, wanted)) object = candidate.get();
        return object ? object : parent ? parent->FindChild(wanted) : page.FindObject(wanted);
    }

    static bool Inside(const TReportObject& object, const TReportObject& parent) {
        for (const TReportObject* up = object.Parent(); up; up = up->Parent())
            if (up == &parent) return true;
        return false;
    }

    // An inherited object whose element gave it another name (the attribute twice).
    void Renamed(TReportPage& page, TReportObject& object, const String& was) {
        const auto names = FInheritedNames.find(&page);
        if (names == FInheritedNames.end()) return;
        names->second.Forget(was, object);
        names->second.KeepSingle(object);
    }

    TReportObject* NewFromClass(const pugi::xml_node& element, TReportPage& page, TReportObject* parent,
                                const TReportFont* font) {
        CountObject(element);
        std::string_view name = element.name();
        TReportObjectKind kind = KindOfClass(name);
        Context context{font, FPictures};
        std::unique_ptr<TReportObject> object =
            StartObject(kind, name == DefaultClass(kind) ? String() : String(name), nullptr, context);
        object->Props = Attributes(element);
        ApplyProps(*object, context, Failed(element));
        TReportObject* added = parent ? parent->Add(std::move(object)) : page.Add(std::move(object));
        if (const auto names = FInheritedNames.find(&page); names != FInheritedNames.end()) names->second.KeepSingle(*added);
        return added;
    }

    // ---- Prepared reports ----

    // Reads a prepared report without holding all of it parsed at once: the sections around the
    // pages are parsed as one text, and each page is checked on its own, straight from the text
    // where it is written the usual way (QuickPageReader), else parsed and checked as building it
    // would; the objects of a page are made when it is first looked at (PreparedPage), from the
    // text (or its pages' part), which moves into the document. False, with text as it was, for a
    // file this cannot read so: one that is damaged, or whose pages stand between other markup, is
    // left to the reader of whole files, which says exactly what is wrong.
    bool ReadPreparedInParts(String& text) {
        std::size_t rootStart = 0;
        if (FirstElementName(text, &rootStart) != kPreparedRoot) return false;
        const std::size_t open = FindStartTag(text, "previewpages", rootStart + 1);
        const std::size_t openEnd = open == String::npos ? open : TagEnd(text, open);
        if (openEnd == String::npos || text[openEnd - 1] == '/') return false;
        // Sought from the end: what follows the pages is usually short, or long without tags.
        std::size_t close = text.size(), closeEnd = 0;
        do {
            const void* found = ::memrchr(text.data() + openEnd, '<', close - openEnd);
            if (!found) return false;
            close = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        } while (!IsEndTag(text, close, "previewpages", closeEnd));
        // What no report holds is refused before anything is copied.
        CheckMarkup(std::string_view(text).substr(0, openEnd + 1), {}, Refusal(), FEmptyElements);
        CheckMarkup(std::string_view(text).substr(close), {}, Refusal(), FEmptyElements);
        FText.reserve(text.size() - (close - openEnd - 1));
        FText.assign(text, 0, openEnd + 1);
        FText.append(text, close);
        FOrigin = Origin{openEnd + 1, 0, close};
        try {
            ParseXml();
            const pugi::xml_node root = FXml.document_element();
            // The tag found must be the pages' own: the first <previewpages> in the root.
            if (root.name() != std::string_view(kPreparedRoot) ||
                root.child("previewpages").offset_debug() != static_cast<std::ptrdiff_t>(open + 1))
                return false;
            FFile = std::make_shared<PreparedFile>();
            FFile->Form = FForm;
            FWholeText = &text;
            FPagesBegin = openEnd + 1;
            FPagesEnd = close;
            Prepared(root);
        } catch (const EReportRefused&) {
            throw;
        } catch (const EReportError&) {
            return false;
        }
        // The pages not built yet are made from the text. Where they are not most of it (a large
        // picture cache, the source pages of many objects), only their part is kept.
        if ((FPagesEnd - FPagesBegin) * 2 >= text.size()) {
            FFile->Text = std::move(text);
        } else {
            FFile->Text.assign(text, FPagesBegin, FPagesEnd - FPagesBegin);
            FFile->Offset = FPagesBegin;
        }
        return true;
    }

    void Prepared(const pugi::xml_node& root) {
        FDocument.RootName = "";
        FDocument.RootProps = Attributes(root);
        pugi::xml_node pages;
        // The design, the dictionary and the pictures first: the pages refer to them.
        auto base = std::make_shared<TReportDocument>();
        TReportPictures pictures;
        for (const pugi::xml_node& cache : root.children("picturecache"))
            for (const pugi::xml_node& item : cache.children("item")) {
                try {
                    pictures.push_back(FromHex(item.attribute("stream").value()));
                } catch (const BadValue& bad) {
                    FailAt(item, String(bad.What) + " в кэше рисунков");
                }
            }
        if (!pictures.empty()) FDocument.Pictures = std::make_shared<const TReportPictures>(std::move(pictures));
        FPictures = FDocument.Pictures.get();
        for (const pugi::xml_node& sources : root.children("sourcepages"))
            for (const pugi::xml_node& page : sources.children(kPageClass)) TemplatePageInto(page, *base);
        FDocument.Base = base;
        if (root.child("dictionary")) {
            const SourceNames sources(*base);
            for (const pugi::xml_node& child : root.children("dictionary")) ReadDictionary(child, sources);
        }
        int before = 0;
        for (const pugi::xml_node& child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = child.name();
            if (name == "previewpages" && !pages) {
                pages = child;
                before = 1;
                if (!FFile) PreviewPages(child, *base);
            } else if (name == "picturecache" || (name == "sourcepages" && HoldsPagesAlone(child))) {
                // Kept as what the document holds of it: the pictures, the design's pages.
                TReportNode placeholder;
                placeholder.Name = String(name);
                placeholder.Before = before;
                FDocument.Nodes.push_back(placeholder);
            } else {
                FDocument.Nodes.push_back(Node(child, before, 1));
            }
        }
        if (!pages) Fail("в подготовленном отчёте нет страниц (элемента <previewpages>)");
        if (FFile) {
            // All the sections hold is in the document: their parsed markup goes before the pages
            // are read.
            FXml.reset();
            PreviewPagesInParts(base);
        }
    }

    // Whether the design's pages are all the section holds, and no other such section stands in
    // the root: the writer then writes them from the document's source pages.
    static bool HoldsPagesAlone(const pugi::xml_node& sources) {
        if (sources.first_attribute() || sources.next_sibling("sourcepages") || sources.previous_sibling("sourcepages"))
            return false;
        for (const pugi::xml_node& child : sources.children()) {
            const bool page = child.type() == pugi::node_element && child.name() == std::string_view(kPageClass);
            const bool blank = (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) && IsBlank(child.value());
            if (!page && !blank) return false;
        }
        return true;
    }

    void TemplatePageInto(const pugi::xml_node& element, TReportDocument& into) {
        const std::int64_t counted = FObjects;
        TemplatePage(element, into.AddPage());
        FObjects = counted;  // the design's objects are not the report's
    }

    // A dictionary names the source objects the pages were made from; a few names of objects the
    // source pages lack make objects of their own, a flood of them is no report's.
    void ReadDictionary(const pugi::xml_node& element, const SourceNames& sources) {
        for (const pugi::xml_node& entry : element.children()) {
            if (entry.type() != pugi::node_element) continue;
            const TReportObject* source = sources.Resolve(entry.attribute("name").value());
            if (!source && ++FMissingSources > kMaxMissingSources)
                ReportRefuse(FSource, "в словаре больше " + IntToStr(kMaxMissingSources) +
                                          " имён объектов, которых нет в исходных страницах отчёта");
            FDictionary[entry.name()] = source;
        }
    }

    const TReportObject* SourceNamed(std::string_view name) const {
        auto found = FNames->find(name);
        return found == FNames->end() ? nullptr : found->second;
    }

    // A page element's own attributes, and the page it is made from.
    TReportPage& StartPreparedPage(std::string_view name, TReportProps props, const TReportDocument& base,
                                   const std::function<void(const String&)>& fail) {
        if (name.substr(0, 4) != "page") fail("неизвестный элемент <" + ReportQuotedName(name) + "> среди страниц");
        if (FDocument.PageCount() >= kReportMaxPages) fail("больше " + IntToStr(kReportMaxPages) + " страниц");
        TReportPage& page = FDocument.AddPage();
        int index = StrToIntDef(String(name.substr(4)), -1);
        if (index >= 0 && index < base.PageCount()) DerivePage(page, base.Pages[static_cast<std::size_t>(index)]);
        page.Props = std::move(props);
        ApplyPageProps(page, [&](std::string_view attribute, std::string_view value, const char* what) {
            fail(String(what) + " «" + ReportQuotedName(value, 40) + "» в атрибуте " + ReportQuotedName(attribute) +
                 " элемента <" + ReportQuotedName(name) + ">");
        });
        return page;
    }

    TReportPage& StartPreparedPage(const pugi::xml_node& element, const TReportDocument& base) {
        return StartPreparedPage(element.name(), Attributes(element), base, [&](const String& what) {
            FailAt(element, what);
        });
    }

    void PreviewPages(const pugi::xml_node& element, const TReportDocument& base) {
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() != pugi::node_element) continue;
            TReportPage& page = StartPreparedPage(child, base);
            PreparedChildren(child, page, nullptr, &page.Font, 1);
        }
    }

    // Each page checked from its own part of the text; its objects are left to be made when it is
    // first looked at, unless it holds what only building can judge.
    void PreviewPagesInParts(const std::shared_ptr<const TReportDocument>& base) {
        FFile->Source = FSource;
        FFile->Base = base;
        FFile->Names = std::move(FDictionary);
        FNames = &FFile->Names;
        FFile->Pictures = FDocument.Pictures;
        const std::string_view text = *FWholeText;
        QuickPageReader quick(text, FFile->Names, [this](const TReportObject& source) { return IsSound(source); });
        QuickPage read;
        Reader pageReader(FSource, FParentDepth);
        pageReader.FForm = FForm;
        std::size_t at = SkipBlanks(text, FPagesBegin);
        while (at < FPagesEnd) {
            Slice slice;
            // The quick pass keeps a page's attributes as the text has them: a byte of a code page
            // among them is left to the parser, which keeps the file's bytes of it.
            if (quick.Read(at, read) && !FForm->StrayWithin(read.Place.Begin, read.Place.ContentBegin)) {
                slice = read.Place;
                KeepInBudget(read.Props);
                TReportPage& page = StartPreparedPage(read.Name, std::move(read.Props), *base, [this](const String& what) { Fail(what); });
                FObjects += read.Objects;
                if (FObjects > kReportMaxObjects) Fail("больше " + IntToStr(kReportMaxObjects) + " объектов");
                page.SetBuilder(std::make_shared<PreparedPage>(FFile, slice, read.Objects));
            } else {
                if (!FindElement(text, at, slice)) Fail("страница не читается");
                CheckMarkup(text.substr(slice.Begin, slice.End - slice.Begin), NamedInDictionary(), Refusal(),
                            FEmptyElements);
                pageReader.FText.assign(text, slice.Begin, slice.End - slice.Begin);
                pageReader.FOrigin = Origin{String::npos, slice.Begin, 0};
                pageReader.ParseXml();
                // The page's attributes are read here, where its spellings are looked up.
                FSpelled.swap(pageReader.FSpelled);
                CheckedPage(pageReader.FXml.document_element(), slice, *base);
            }
            at = SkipBlanks(text, slice.End);
        }
        if (at != FPagesEnd) Fail("страницы не читаются");
    }

    // What a page keeps of the attributes the quick pass read, which no parse counted.
    void KeepInBudget(const TReportProps& props) const {
        TReportReadBudget* budget = TReportReadBudget::Active();
        if (!budget) return;
        std::size_t bytes = 0;
        for (const auto& [name, value] : props) bytes += name.size() + value.size();
        budget->Keep(static_cast<std::int64_t>(props.size()), bytes, FSource);
    }

    // A page parsed on its own: its objects checked as building them would, and left to be made
    // later, unless it holds what only building can judge.
    void CheckedPage(const pugi::xml_node& element, const Slice& slice, const TReportDocument& base) {
        TReportPage& page = StartPreparedPage(element, base);
        const std::int64_t before = FObjects;
        FDeferrable = true;
        CheckPreparedChildren(element, &page.Font, 1);
        if (FDeferrable) {
            page.SetBuilder(std::make_shared<PreparedPage>(FFile, slice, static_cast<int>(FObjects - before)));
        } else {
            FObjects = before;
            PreparedChildren(element, page, nullptr, &page.Font, 1);
        }
    }

    // Whether objects made from the source pass the document check as they are.
    bool IsSound(const TReportObject& source) const {
        try {
            CheckReportObject(source, FDocument.PageCount() - 1, FSource);
            return true;
        } catch (const EReportError&) {
            return false;
        }
    }

    void PreparedChildren(const pugi::xml_node& element, TReportPage& page, TReportObject* parent,
                          const TReportFont* font, int depth) {
        if (depth > kReportMaxDepth) FailAt(element, "объекты вложены слишком глубоко");
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = child.name();
            TReportObject* object;
            if (const TReportObject* source = SourceNamed(name)) {
                CountObject(child);
                Context context{nullptr, FPictures};
                std::unique_ptr<TReportObject> made = StartObject(source->Kind(), {}, source, context);
                made->Props = Attributes(child);
                ApplyProps(*made, context, Failed(child));
                object = parent ? parent->Add(std::move(made)) : page.Add(std::move(made));
            } else if (IsObjectClass(name)) {
                object = NewFromClass(child, page, parent, font);
                TReportFont* own = FontOf(*object);
                Children(child, page, object, own ? own : font, depth + 1);
                continue;
            } else {
                // A name the dictionary does not give: made from its own attributes.
                CountObject(child);
                std::unique_ptr<TReportObject> made = NewOwn(child, font);
                ApplyProps(*made, Context{font, FPictures}, Failed(child));
                object = parent ? parent->Add(std::move(made)) : page.Add(std::move(made));
                TReportFont* own = FontOf(*object);
                PreparedChildren(child, page, object, own ? own : font, depth + 1);
                CompleteOwn(*object, parent, object->Children, page);
                continue;
            }
            TReportFont* own = FontOf(*object);
            PreparedChildren(child, page, object, own ? own : font, depth + 1);
        }
    }

    // An element no dictionary names, started as the kind it shows, with its attributes kept.
    std::unique_ptr<TReportObject> NewOwn(const pugi::xml_node& element, const TReportFont* font) const {
        TReportProps props = Attributes(element);
        bool holdsObjects = false;
        for (const pugi::xml_node& child : element.children()) holdsObjects |= child.type() == pugi::node_element;
        std::unique_ptr<TReportObject> made =
            StartObject(OwnKind(element.name(), props, holdsObjects), element.name(), nullptr, Context{font, FPictures});
        made->Props = std::move(props);
        return made;
    }

    // ---- Checking what is built later ----
    // The same steps as PreparedChildren and Children, each object made on a scratch object of its
    // depth, checked as the document check would and let go.

    void CheckPreparedChildren(const pugi::xml_node& element, const TReportFont* font, int depth) {
        if (depth > kReportMaxDepth) FailAt(element, "объекты вложены слишком глубоко");
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = child.name();
            TReportObject* object;
            if (const TReportObject* source = SourceNamed(name)) {
                CountObject(child);
                object = &Scratch(depth, *source);
                CheckAttributes(*object, child, Context{nullptr, FPictures});
            } else if (IsObjectClass(name)) {
                object = &CheckNewFromClass(child, font, depth);
                TReportFont* own = FontOf(*object);
                CheckChildren(child, own ? own : font, depth + 1);
                continue;
            } else {
                CountObject(child);
                auto& slot = FScratch[static_cast<std::size_t>(depth)];
                slot = NewOwn(child, font);
                object = slot.get();
                CheckAttributes(*object, child, Context{font, FPictures});
            }
            TReportFont* own = FontOf(*object);
            CheckPreparedChildren(child, own ? own : font, depth + 1);
        }
    }

    void CheckChildren(const pugi::xml_node& element, const TReportFont* font, int depth) {
        if (depth > kReportMaxDepth) FailAt(element, "объекты вложены слишком глубоко");
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = child.name();
            if (name == kInheritedRoot && FDocument.Base) {
                // Found among the objects built before it: only building tells.
                FDeferrable = false;
            } else if (IsObjectClass(name)) {
                TReportObject& object = CheckNewFromClass(child, font, depth);
                TReportFont* own = FontOf(object);
                CheckChildren(child, own ? own : font, depth + 1);
            } else {
                Node(child, 0, 1);
            }
        }
    }

    TReportObject& CheckNewFromClass(const pugi::xml_node& element, const TReportFont* font, int depth) {
        CountObject(element);
        std::string_view name = element.name();
        TReportObjectKind kind = KindOfClass(name);
        Context context{font, FPictures};
        auto& slot = FScratch[static_cast<std::size_t>(depth)];
        slot = StartObject(kind, name == DefaultClass(kind) ? String() : String(name), nullptr, context);
        CheckAttributes(*slot, element, context);
        return *slot;
    }

    // The scratch object of that depth, made a copy of the source.
    TReportObject& Scratch(int depth, const TReportObject& source) {
        auto& slot = FScratch[static_cast<std::size_t>(depth)];
        if (slot && slot->Kind() == source.Kind()) slot->AssignFields(source);
        else slot = source.Derive();
        return *slot;
    }

    void CheckAttributes(TReportObject& object, const pugi::xml_node& element, const Context& context) {
        auto attributes = [&](const auto& visit) {
            for (const pugi::xml_attribute& a : element.attributes()) visit(a.name(), a.value());
        };
        ApplyAttributes(object, context, attributes, Failed(element));
        CheckReportObject(object, FDocument.PageCount() - 1, FSource);
    }

    const String& FSource;
    int FParentDepth;
    bool FParentMissing = false;  // an inherited template whose parent was not found
    String FText;
    String FTail;
    std::shared_ptr<const TextForm> FForm;  // how the file's bytes became its text
    Origin FOrigin;                          // where FText stands in that text
    SpelledValues FSpelled;                  // of the markup parsed last
    pugi::xml_document FXml;
    TReportDocument FDocument;
    std::int64_t FObjects = 0;
    Dictionary FDictionary;
    std::int64_t FMissingSources = 0;  // dictionary names of objects the source pages lack
    std::unordered_map<const TReportPage*, ObjectNames> FInheritedNames;  // of an inherited template's pages
    std::int64_t FEmptyElements = 0;   // those CheckMarkup counts
    const Dictionary* FNames = &FDictionary;
    const TReportPictures* FPictures = nullptr;
    // Reading in parts: the file's whole text and where its pages stand in it, what the pages left
    // unbuilt share, whether the page being checked may be left so, and the scratch objects.
    const String* FWholeText = nullptr;
    std::size_t FPagesBegin = 0;
    std::size_t FPagesEnd = 0;
    std::shared_ptr<PreparedFile> FFile;
    bool FDeferrable = true;
    std::array<std::unique_ptr<TReportObject>, kReportMaxDepth + 2> FScratch;
};

void PreparedPage::Build(TReportPage& page) const {
    const std::string_view element =
        std::string_view(FFile->Text).substr(FSlice.Begin - FFile->Offset, FSlice.End - FSlice.Begin);
    Reader(*FFile).BuildPage(page, element, FSlice.Begin);
}

// ---- Writing -------------------------------------------------------------------------------------

// The decimal separator of the first number with a fraction among the attributes as read that
// hold numbers; 0 when none has one.
template <class HoldsNumber>
char SeparatorAmong(const TReportProps& props, const HoldsNumber& holdsNumber) {
    for (const auto& [name, value] : props)
        if (holdsNumber(name))
            if (const char separator = DecimalSeparatorIn(value)) return separator;
    return 0;
}

char SeparatorAmong(const std::vector<std::unique_ptr<TReportObject>>& objects) {
    for (const auto& object : objects) {
        if (const char separator = SeparatorAmong(object->Props, IsNumberAttribute)) return separator;
        if (const char separator = SeparatorAmong(object->Children)) return separator;
    }
    return 0;
}

// The decimal separator of the numbers in the document's file: that of its pages' and their
// objects' numbers (then those of the pages it was made from), else of the report's dates; a point
// for a document made here.
char DecimalSeparatorOf(const TReportDocument& document) {
    for (const TReportDocument* read : {&document, document.Base.get()}) {
        if (!read) continue;
        for (const TReportPage& page : read->Pages) {
            if (const char separator = SeparatorAmong(page.Props, IsNumberAttribute)) return separator;
            // A page not built yet is written as it was read.
            if (!page.Built()) continue;
            if (const char separator = SeparatorAmong(page.Objects())) return separator;
        }
    }
    const char separator = SeparatorAmong(document.RootProps, [](std::string_view name) {
        return name == "ReportOptions.CreateDate" || name == "ReportOptions.LastChange";
    });
    return separator ? separator : '.';
}

// Writes the XML text directly: an element per line, indented by two blanks per level, each text
// spelled as the document's file spells its texts. strayBytes tells whether a value's spelling that
// holds bytes of a code page among UTF-8 is written.
class XmlOut {
public:
    XmlOut(const TReportTextForm& form, bool strayBytes)
        : FSpeller(form), FStrayBytes(strayBytes) {}
    // The generator declares UTF-8 whatever its texts are in, and reads its files back so: a file
    // in a code page keeps that declaration, as other programs that read it expect.
    void Declaration() { FOut += "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"; }
    void Start(std::string_view name) {
        CloseTag();
        FAfterText = false;
        FOut += '\n';
        FOut.append(static_cast<std::size_t>(FNames.size()) * 2, ' ');
        FOut += '<';
        FSpeller.AppendName(FOut, name);
        FNames.emplace_back(name);
        FOpenTag = true;
    }
    void End() {
        if (FOpenTag) {
            FOut += "/>";
        } else if (FAfterText) {
            // Blanks before the closing tag would become part of the text.
            EndTag();
        } else {
            FOut += '\n';
            FOut.append((FNames.size() - 1) * 2, ' ');
            EndTag();
        }
        FNames.pop_back();
        FOpenTag = false;
        FAfterText = false;
    }
    // An attribute; spelled, when given, is the file's bytes of its value.
    void Attribute(std::string_view name, std::string_view value, const String* spelled = nullptr) {
        FOut += ' ';
        FSpeller.AppendName(FOut, name);
        FOut += "=\"";
        if (spelled && (FStrayBytes || IsValidUtf8(*spelled))) FOut += *spelled;
        else FSpeller.Append(FOut, value);
        FOut += '"';
    }
    // Line breaks and tabs stay themselves in text, unless the text is nothing else: a parser
    // drops such text, so it travels as character references.
    void Text(std::string_view text) {
        CloseTag();
        FSpeller.Append(FOut, text, !IsBlank(text));
        FAfterText = true;
    }
    // The content of the element started last, as a file's bytes had it.
    void Content(std::string_view markup) {
        CloseTag();
        FOut += markup;
        FAfterText = true;
    }
    String Finish() {
        FOut += '\n';
        return std::move(FOut);
    }

private:
    void EndTag() {
        FOut += "</";
        FSpeller.AppendName(FOut, FNames.back());
        FOut += '>';
    }
    void CloseTag() {
        if (FOpenTag) FOut += '>';
        FOpenTag = false;
    }
    Speller FSpeller;
    bool FStrayBytes;
    String FOut;
    std::vector<String> FNames;
    bool FOpenTag = false;
    bool FAfterText = false;
};

// Writes a document; strayBytes tells whether the bytes of a code page a file held among its UTF-8
// texts are written as it had them, or in UTF-8.
class Writer {
public:
    Writer(const TReportDocument& document, bool strayBytes)
        : FXml(document.TextForm, strayBytes), FDocument(&document), FStrayBytes(strayBytes) {}

    String Document(const TReportDocument& document, TReportFileKind kind) {
        FKind = kind;
        FDecimalSeparator = DecimalSeparatorOf(document);
        FXml.Declaration();
        if (kind == fkTemplate) TemplateDocument(document);
        else PreparedDocument(document);
        String out = FXml.Finish();
        if (!document.Tail.empty()) {
            out.pop_back();
            out += FStrayBytes ? document.Tail : StraysToUtf8(document.Tail, StrayCodePage(document), nullptr);
        }
        return out;
    }

private:
    void Nodes(const std::vector<TReportNode>& nodes, int before) {
        for (const TReportNode& node : nodes)
            if (node.Before == before) Node(node);
    }
    void NodesFrom(const std::vector<TReportNode>& nodes, int before) {
        for (const TReportNode& node : nodes)
            if (node.Before >= before) Node(node);
    }

    void Node(const TReportNode& node) {
        if (node.Name == "picturecache" && node.Props.empty() && node.Children.empty()) {
            PictureCache();
            return;
        }
        FXml.Start(node.Name);
        Props(node.Props);
        for (const TReportNode& child : node.Children) Node(child);
        if (!node.Text.empty()) FXml.Text(node.Text);
        FXml.End();
    }

    void Props(const TReportProps& props) {
        for (const auto& [name, value] : props) FXml.Attribute(name, value, props.Spelling(name, value));
    }

    // A property's value as the file writes it.
    template <class Target>
    String Written(const Property<Target>& p, const Target& target) const {
        String text = p.Write(target);
        if (p.Number) std::replace(text.begin(), text.end(), '.', FDecimalSeparator);
        return text;
    }

    // ---- Templates ----

    void TemplateDocument(const TReportDocument& document) {
        FXml.Start(document.RootName.empty() ? kTemplateRoot : document.RootName);
        if (document.RootProps.empty() && document.RootName.empty()) FXml.Attribute("Version", "4.0");
        Props(document.RootProps);
        for (int i = 0; i <= document.PageCount(); ++i) {
            Nodes(document.Nodes, i);
            if (i < document.PageCount()) Page(document.Pages[static_cast<std::size_t>(i)], nullptr);
        }
        FXml.End();
    }

    // A template page, or a prepared page written as elementName.
    void Page(const TReportPage& page, const char* elementName) {
        String name = elementName          ? String(elementName)
                      : page.Source        ? String(kInheritedRoot)
                      : page.ClassName.empty() ? String(kPageClass)
                                               : page.ClassName;
        FXml.Start(name);
        FPage = &page;
        TReportPage baseline;
        if (page.Source) {
            baseline.Name = page.Source->Name;
            baseline.PaperWidth = page.Source->PaperWidth;
            baseline.PaperHeight = page.Source->PaperHeight;
            baseline.PaperSize = page.Source->PaperSize;
            baseline.LeftMargin = page.Source->LeftMargin;
            baseline.TopMargin = page.Source->TopMargin;
            baseline.RightMargin = page.Source->RightMargin;
            baseline.BottomMargin = page.Source->BottomMargin;
            baseline.Orientation = page.Source->Orientation;
            baseline.Font = page.Source->Font;
        }
        baseline.Props = page.Props;
        ApplyPageProps(baseline, [](std::string_view, std::string_view, const char*) {});
        TReportProps props = page.Props;
        if (page.Source && elementName == nullptr && !FindProp(props, "Name")) props.insert(props.begin(), {"Name", page.Name});
        for (const auto& p : PageProperties())
            if (!p.Same(page, baseline)) Set(props, p.Name, nullptr, nullptr, nullptr, Written(p, page));
        Props(props);
        // A prepared page nobody looked at is written as its file had it.
        const auto* unbuilt = dynamic_cast<const PreparedPage*>(page.Builder());
        if (unbuilt && FKind == fkPrepared && page.Nodes.empty()) {
            String bytes;
            if (!unbuilt->Content().empty()) FXml.Content(FStrayBytes ? unbuilt->ContentBytes(bytes) : unbuilt->Content());
        } else {
            Objects(page.Objects(), page.Nodes, &page.Font);
        }
        FXml.End();
    }

    // Replaces the value under whichever of the names the attributes use, else appends it.
    void Set(TReportProps& props, const char* name, const char* shortName, const char* alias, const char* alias2,
             const String& value) {
        for (const char* n : {name, shortName, alias, alias2})
            if (n)
                for (auto& [key, old] : props)
                    if (key == n) {
                        old = value;
                        return;
                    }
        const bool derivedPrepared = FKind == fkPrepared && FCurrentDerived;
        props.emplace_back(derivedPrepared && shortName ? shortName : name, value);
    }

    void Objects(const std::vector<std::unique_ptr<TReportObject>>& objects, const std::vector<TReportNode>& nodes,
                 const TReportFont* font) {
        for (std::size_t i = 0; i <= objects.size(); ++i) {
            Nodes(nodes, static_cast<int>(i));
            if (i < objects.size()) Object(*objects[i], font);
        }
        NodesFrom(nodes, static_cast<int>(objects.size()) + 1);
    }

    void Object(const TReportObject& object, const TReportFont* font) {
        const TReportObject* source = object.Source;
        if (!source) {
            if (const auto* made = FPrototypes.Find(&object)) source = *made;
        }
        FCurrentDerived = source != nullptr;
        String element;
        if (source) {
            element = FKind == fkTemplate ? String(kInheritedRoot) : ShortName(source);
        }
        if (element.empty()) {
            element = object.ClassName.empty() ? String(DefaultClass(object.Kind())) : object.ClassName;
            FCurrentDerived = false;
        }
        Context context{font, FDocument->Pictures.get()};
        std::unique_ptr<TReportObject> baseline =
            StartObject(object.Kind(), object.ClassName, FCurrentDerived ? source : nullptr, context);
        baseline->Props = object.Props;
        ApplyProps(*baseline, context, [](std::string_view, std::string_view, const char*) {});
        // What such an object took from where it stands is not its own: it is not written.
        if (FKind == fkPrepared && !FCurrentDerived && FPage && IsOwnElement(object))
            CompleteOwn(*baseline, object.Parent(), object.Children, *FPage);
        TReportProps props = object.Props;
        if (FCurrentDerived && FKind == fkTemplate && !FindProp(props, "Name"))
            props.insert(props.begin(), {"Name", object.Name});
        for (const auto& p : ObjectProperties())
            if (Applies(p, object) && !p.Same(object, *baseline))
                Set(props, p.Name, p.Short, p.Alias, p.Alias2, Written(p, object));
        if (object.Kind() == rkPicture) Picture(static_cast<const TReportPicture&>(object), *baseline, props);
        FXml.Start(element);
        Props(props);
        const TReportFont* own = FontOf(const_cast<TReportObject&>(object));
        Objects(object.Children, object.Nodes, own ? own : font);
        FXml.End();
    }

    void Picture(const TReportPicture& picture, const TReportObject& baseline, TReportProps& props) {
        if (picture.Image == static_cast<const TReportPicture&>(baseline).Image) return;
        if (FKind == fkPrepared) {
            SetProp(props, "ImageIndex", IntToStr(CacheIndex(picture.Image)));
        } else if (picture.Image.Empty()) {
            props.erase(std::remove_if(props.begin(), props.end(), [](const auto& p) { return p.first == "Picture.PropData"; }),
                        props.end());
        } else {
            SetProp(props, "Picture.PropData", PictureToPropData(picture.Image.Bytes()));
        }
    }

    // ---- Prepared reports ----

    void PreparedDocument(const TReportDocument& document) {
        if (document.Pictures) FPictures = *document.Pictures;
        BuildShortNames(document);
        FXml.Start(kPreparedRoot);
        Props(document.RootProps);
        Sections(document, 0, false);
        const bool keptSources = std::any_of(document.Nodes.begin(), document.Nodes.end(),
                                             [](const TReportNode& n) { return n.Name == "sourcepages"; });
        std::vector<int> pageSources;
        if (!keptSources) FPrototypes.Reserve(static_cast<std::size_t>(document.ObjectCount()));
        for (const TReportPage& page : document.Pages) {
            pageSources.push_back(SourceIndex(page, document));
            if (!keptSources && !page.Source)
                for (const auto& object : page.Objects()) MakePrototypes(*object, pageSources.back(), nullptr);
        }
        FXml.Start("previewpages");
        for (std::size_t i = 0; i < document.Pages.size(); ++i) {
            String name = "page" + IntToStr(pageSources[i]);
            Page(document.Pages[i], name.c_str());
        }
        FXml.End();
        Sections(document, 1, true);
        // A file's own sections are written as they were; a document made in code gets them all.
        const bool fromFile = !document.Nodes.empty();
        auto has = [&](const char* name) {
            return fromFile || std::any_of(document.Nodes.begin(), document.Nodes.end(),
                                           [&](const TReportNode& n) { return n.Name == name; });
        };
        if (!has("outline")) {
            FXml.Start("outline");
            FXml.End();
        }
        if (!has("logicalpagenumbers")) {
            FXml.Start("logicalpagenumbers");
            for (int i = 0; i < document.PageCount(); ++i) {
                FXml.Start("page");
                FXml.Attribute("n", IntToStr(i + 1));
                FXml.End();
            }
            FXml.End();
        }
        if (!has("sourcepages")) {
            FXml.Start("sourcepages");
            for (const auto& source : FSourcePages) SourcePage(*source);
            FXml.End();
        }
        if (!has("dictionary")) {
            FXml.Start("dictionary");
            for (const auto& [prototype, entry] : FDictionary) {
                FXml.Start(entry.first);
                FXml.Attribute("name", entry.second);
                FXml.End();
            }
            FXml.End();
        }
        const bool cached = std::any_of(document.Nodes.begin(), document.Nodes.end(),
                                        [](const TReportNode& n) { return n.Name == "picturecache"; });
        if (!cached && (!fromFile || !FPictures.empty())) PictureCache();
        FXml.End();
    }

    // The sections kept beside the pages, before them (before 0) or after them (from 1 on). The
    // design's pages, kept as the document's source pages, are written from those.
    void Sections(const TReportDocument& document, int before, bool from) {
        for (const TReportNode& node : document.Nodes) {
            if (from ? node.Before < before : node.Before != before) continue;
            if (node.Name == "sourcepages" && node.Props.empty() && node.Children.empty() && document.Base) {
                FXml.Start("sourcepages");
                for (const TReportPage& page : document.Base->Pages) Page(page, nullptr);
                FXml.End();
            } else {
                Node(node);
            }
        }
    }

    // The index of the page's source page: its own, or the first made one of the same paper.
    int SourceIndex(const TReportPage& page, const TReportDocument& document) {
        if (page.Source && document.Base) {
            for (int i = 0; i < document.Base->PageCount(); ++i)
                if (&document.Base->Pages[static_cast<std::size_t>(i)] == page.Source) return i;
        }
        for (std::size_t i = 0; i < FSourcePages.size(); ++i) {
            const TReportPage& s = *FSourcePages[i];
            if (s.PaperWidth == page.PaperWidth && s.PaperHeight == page.PaperHeight && s.PaperSize == page.PaperSize &&
                s.LeftMargin == page.LeftMargin && s.TopMargin == page.TopMargin && s.RightMargin == page.RightMargin &&
                s.BottomMargin == page.BottomMargin && s.Orientation == page.Orientation && s.Font == page.Font)
                return static_cast<int>(i);
        }
        auto source = std::make_unique<TReportPage>();
        source->PaperWidth = page.PaperWidth;
        source->PaperHeight = page.PaperHeight;
        source->PaperSize = page.PaperSize;
        source->LeftMargin = page.LeftMargin;
        source->TopMargin = page.TopMargin;
        source->RightMargin = page.RightMargin;
        source->BottomMargin = page.BottomMargin;
        source->Orientation = page.Orientation;
        source->Font = page.Font;
        FSourcePages.push_back(std::move(source));
        FSourceNames.emplace_back().Reserve(static_cast<std::size_t>(page.ObjectCount()));
        return static_cast<int>(FSourcePages.size()) - 1;
    }

    // Objects made in code get a source object as the generator's own pages have: the first object
    // of each name on a source page becomes it, and every object of that name is written as what
    // differs from it under its dictionary name. Objects without a name, or whose name stands for an
    // object of another kind, are written whole.
    void MakePrototypes(const TReportObject& object, int sourceIndex, TReportObject* parent) {
        TReportPage& page = *FSourcePages[static_cast<std::size_t>(sourceIndex)];
        TReportObject* prototype = nullptr;
        if (!object.Name.empty()) {
            ObjectNames& names = FSourceNames[static_cast<std::size_t>(sourceIndex)];
            prototype = names.Find(object.Name);
            if (prototype && (prototype->Kind() != object.Kind() || prototype->ClassName != object.ClassName ||
                              prototype->Name != object.Name))
                prototype = nullptr;
            else if (!prototype && (parent || object.Parent() == nullptr)) {
                std::unique_ptr<TReportObject> made = object.Derive();
                made->Source = nullptr;
                prototype = parent ? parent->Add(std::move(made)) : page.Add(std::move(made));
                names.KeepFirst(*prototype);
                static const char letters[] = "mclspbgdrtttxxxoo";  // by kind, as the generator names them
                const String shortName = String(1, letters[std::min<int>(object.Kind(), sizeof letters - 2)]) +
                                         IntToStr(static_cast<std::int64_t>(FDictionary.size()) + 1);
                FShortNames[prototype] = shortName;
                FDictionary.emplace_back(prototype, std::pair{shortName, "Page" + IntToStr(sourceIndex) + "." + object.Name});
            }
            if (prototype) FPrototypes[&object] = prototype;
        }
        for (const auto& child : object.Children) MakePrototypes(*child, sourceIndex, prototype);
    }

    void SourcePage(const TReportPage& page) {
        FXml.Start(kPageClass);
        FPage = &page;
        TReportPage baseline;
        for (const auto& p : PageProperties())
            if (!p.Same(page, baseline)) FXml.Attribute(p.Name, Written(p, page));
        Objects(page.Objects(), page.Nodes, &page.Font);
        FXml.End();
    }

    void BuildShortNames(const TReportDocument& document) {
        if (!document.Base) return;
        std::optional<SourceNames> sources;
        for (const TReportNode& node : document.Nodes) {
            if (node.Name != "dictionary") continue;
            if (!sources) sources.emplace(*document.Base);
            for (const TReportNode& entry : node.Children) {
                const String* path = FindProp(entry.Props, "name");
                const TReportObject* found = path ? sources->Resolve(*path) : nullptr;
                if (found && !FShortNames.Find(found)) FShortNames[found] = entry.Name;
            }
        }
    }

    String ShortName(const TReportObject* source) const {
        const String* name = FShortNames.Find(source);
        return name ? *name : String();
    }

    int CacheIndex(const TReportImage& image) {
        if (image.Empty()) return 0;
        // Objects that show one picture share it: they find it without their bytes compared.
        for (std::size_t i = 0; i < FPictures.size(); ++i)
            if (FPictures[i].Shares(image)) return static_cast<int>(i) + 1;
        for (std::size_t i = 0; i < FPictures.size(); ++i)
            if (FPictures[i] == image) return static_cast<int>(i) + 1;
        FPictures.push_back(image);
        return static_cast<int>(FPictures.size());
    }

    void PictureCache() {
        FXml.Start("picturecache");
        for (const auto& picture : FPictures) {
            FXml.Start("item");
            FXml.Attribute("stream", ToHex(picture.Bytes().data(), picture.Bytes().size()));
            FXml.End();
        }
        FXml.End();
    }

    XmlOut FXml;
    const TReportDocument* FDocument = nullptr;
    bool FStrayBytes;
    TReportFileKind FKind = fkTemplate;
    char FDecimalSeparator = '.';
    bool FCurrentDerived = false;
    const TReportPage* FPage = nullptr;  // the page being written
    TReportPictures FPictures;
    ObjectTable<String> FShortNames;
    // Source pages and objects made for a document made in code, and their dictionary entries.
    std::vector<std::unique_ptr<TReportPage>> FSourcePages;
    std::vector<ObjectNames> FSourceNames;  // the objects of each source page by name
    ObjectTable<const TReportObject*> FPrototypes;
    std::vector<std::pair<const TReportObject*, std::pair<String, String>>> FDictionary;
};

}  // namespace

namespace {

// The length of the valid UTF-8 sequence of more than one byte that starts at i; 0 for none.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    return length > 1 && i + length <= text.size() && IsValidUtf8(text.substr(i, length)) ? length : 0;
}

// UTF-8 text with bytes of the code page among it, as UTF-8; strays, when given, gets where each
// byte of the code page stands in the text made, and the byte.
String StraysToUtf8(std::string_view text, TReportCodePage codePage, std::vector<std::pair<std::size_t, char>>* strays) {
    String out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : Utf8SequenceAt(text, i);
        if (length) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        if (strays) strays->emplace_back(out.size(), text[i]);
        out += CodePageToUtf8(text.substr(i, 1), codePage);
        ++i;
    }
    return out;
}

// The Windows code page the XML declaration names as the file's encoding; 0 for none.
int DeclaredCodePage(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || text.compare(start, 5, "<?xml") != 0) return 0;
    const std::string_view declaration = text.substr(start, text.find("?>", start) - start);
    const std::size_t encoding = declaration.find("encoding");
    if (encoding == std::string_view::npos) return 0;
    const std::string_view value = declaration.substr(encoding);
    for (TReportCodePage page : {cp1250, cp1251, cp1252})
        if (value.find(IntToStr(page)) != std::string_view::npos) return page;
    return 0;
}

// The text of Fr3Text and how it was made of the file's bytes.
FileText Fr3TextOf(String data) {
    FileText file;
    file.Text = TextOf(std::move(data), *file.Form, file.Utf8);
    file.Form->Numeric = RefersByNumber(file.Text);
    return file;
}

String TextOf(String data, TextForm& form, bool& utf8) {
    utf8 = true;
    std::string_view text(data);
    // A UTF-8 byte-order mark promises UTF-8; what breaks the promise is read as below all the same.
    const bool bom = text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom) text.remove_prefix(3);
    if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
        String converted = Utf16ToUtf8(text.substr(2), text[0] == '\xFF');
        utf8 = IsValidUtf8(converted);
        return converted;
    }
    // A declaration that names a code page is taken at its word: the writer writes a file in its
    // code page whole, and says so.
    const int declared = DeclaredCodePage(text);
    if (declared) {
        form.Kind = TextForm::kCodePage;
        form.CodePage = static_cast<TReportCodePage>(declared);
        return CodePageToUtf8(text, form.CodePage);
    }
    if (IsValidUtf8(text)) {
        if (bom) data.erase(0, 3);
        return data;
    }
    // Some writers put UTF-8 texts and code page names of the system (a printer's) in one file:
    // where most high bytes form UTF-8, only the others are in the code page.
    std::vector<bool> inUtf8(text.size(), false);
    std::size_t valid = 0, stray = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (const std::size_t length = Utf8SequenceAt(text, i)) {
            for (std::size_t k = 0; k < length; ++k) inUtf8[i + k] = true;
            valid += length;
            i += length;
        } else {
            ++stray;
            ++i;
        }
    }
    String strays;
    for (std::size_t i = 0; i < text.size(); ++i) strays += inUtf8[i] ? ' ' : text[i];
    // A declared UTF-8 that is not is the writer's code page.
    form.CodePage = GuessCodePage(valid >= stray ? std::string_view(strays) : text);
    if (valid < stray) {
        form.Kind = TextForm::kCodePage;
        return CodePageToUtf8(text, form.CodePage);
    }
    form.Kind = TextForm::kMixed;
    return StraysToUtf8(text, form.CodePage, &form.Strays);
}

// The parser's blocks come out of the active read budget, so that markup that costs far more
// memory than its bytes (millions of empty elements) is refused while it is parsed.
void* ParserAllocate(std::size_t size) {
    const TReportReadBudget* budget = TReportReadBudget::Active();
    if (budget && !budget->ParserMayTake(size)) return nullptr;
    return std::malloc(size);
}

void ParserFree(void* block) { std::free(block); }

[[maybe_unused]] const bool ParserAllocatorSet = (pugi::set_memory_management_functions(ParserAllocate, ParserFree), true);

}  // namespace

bool fr3ReadInParts = true;

String Fr3Text(String data) {
    TextForm form;
    bool utf8 = false;
    return TextOf(std::move(data), form, utf8);
}

String SaveFr3(const TReportDocument& document, TReportFileKind kind, const String& target) {
    CheckReportDocument(document, target, true);
    String saved = Writer(document, true).Document(document, kind);
    // Bytes of a code page among UTF-8 are read as such where UTF-8 is most of what is not ASCII,
    // and in the code page guessed from them: what the file lost (comments) or the user deleted may
    // leave it otherwise, and then they are written in UTF-8.
    if (document.TextForm.StrayCodePage && !ReadWithStrays(saved, StrayCodePage(document)))
        saved = Writer(document, false).Document(document, kind);
    return saved;
}

TReportDocument LoadFr3(String data, TReportFileKind kind, const String& source) {
    if (data.empty()) ReportFail(source, "файл пуст");
    TReportReadBudget budget;
    TReportDocument document = Reader(source, 0).Read(std::move(data), kind);
    CheckReportDocument(document, source);
    return document;
}
