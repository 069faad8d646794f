/*
 * Implements the framework's string, number, date, file-name, file and command-line helpers on a
 * POSIX system, with all text held as UTF-8 bytes. DecodeOne and Utf8CharAt turn bytes into code
 * points and map each undecodable byte to kRawByte plus the byte, so Encode writes such bytes back
 * unchanged and a decode/encode round trip keeps the input. Case mapping and the dictionary
 * comparisons use a UTF-8 locale opened once, apart from the process's global locale. Number and
 * date text goes through the global FormatSettings, and floats are formatted via a Decimal of
 * significant digits. ParamCount and ParamStr with a positive index read the arguments stored by
 * SetCommandLine, so it has to run first.
 */
#include "vcl/SysUtils.h"

#include "win/Windows.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

namespace {

// ---- UTF-8 ---------------------------------------------------------------------------------------

// A decoded character: a code point, or for a byte that starts no valid sequence a value above
// the Unicode range so that it stays itself and distinct from every character.
constexpr char32_t kRawByte = 0x110000;

// One decoded character with its place in the source, so a caller that matches on code points can
// still cut the original bytes exactly; the case-insensitive path of StringReplace relies on this.
struct Utf8Char {
    // The code point, or kRawByte plus the byte value for a byte that starts no valid sequence.
    char32_t code;
    std::size_t offset;  // byte offset in the source
    std::size_t length;  // bytes in the source
};

// The character that starts at byte i and its length in bytes.
std::size_t DecodeOne(const String& s, std::size_t i, char32_t& code) {
    // Utf8CharAt sets length to 1 for every invalid sequence, so each call moves on by at least
    // one byte and the callers' loops end; a lone 0xFF becomes 0x1100FF.
    std::size_t length;
    code = Utf8CharAt(s, i, length);
    if (code == static_cast<char32_t>(-1)) code = kRawByte + static_cast<unsigned char>(s[i]);
    return length;
}

std::vector<Utf8Char> Decode(const String& s) {
    std::vector<Utf8Char> out;
    // A text has at most as many characters as bytes, so this reserve covers every case.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t code;
        std::size_t n = DecodeOne(s, i, code);
        out.push_back({code, i, n});
        i += n;
    }
    return out;
}

void Encode(char32_t code, String& out) {
    // Subtracting kRawByte gives back the original byte, so an invalid byte comes out exactly as
    // it went in rather than as U+FFFD.
    if (code >= kRawByte) out += static_cast<char>(code - kRawByte);
    else AppendUtf8(out, code);
}

// The byte offset `count` characters on from byte `from`, the end of the text at the most.
std::size_t SkipChars(const String& s, std::size_t from, std::size_t count) {
    // Stops at the end of the text, so asking for more characters than remain answers s.size().
    std::size_t i = from;
    for (std::size_t n = 0; n < count && i < s.size(); ++n) {
        char32_t code;
        i += DecodeOne(s, i, code);
    }
    return i;
}

// The case tables of a UTF-8 locale, independent of the process's global locale. Without any
// UTF-8 locale on the system, only ASCII letters change case.
locale_t Utf8Locale() {
    // The function-local static is initialised once, on first use; the names are tried in turn,
    // the first one newlocale accepts is kept for the rest of the process, and null stands for
    // none found.
    static locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
            if (l) return l;
        }
        return static_cast<locale_t>(nullptr);
    }();
    return locale;
}

char32_t ToUpper(char32_t c) {
    // ASCII maps by arithmetic without the locale, so its case change works even when no UTF-8
    // locale exists; raw bytes are above the Unicode range and are left as they are.
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= kRawByte) return c;
    locale_t l = Utf8Locale();
    // Without a locale any non-ASCII code point comes back unchanged.
    return l ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l)) : c;
}

char32_t ToLower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= kRawByte) return c;
    locale_t l = Utf8Locale();
    return l ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l)) : c;
}

// Decodes the whole text, maps each code point and encodes it again; the result may have a
// different byte length from the source, and raw bytes pass through Encode untouched.
template <class Map>
String MapCase(const String& s, Map map) {
    String out;
    out.reserve(s.size());
    for (char32_t c : UnicodeStringToUCS4String(s)) Encode(map(c), out);
    return out;
}

// The upper-cased code points of a pattern, compared against ToUpper of each text character in
// StringReplace.
UCS4String Folded(const String& s) {
    UCS4String out = UnicodeStringToUCS4String(s);
    for (char32_t& c : out) c = ToUpper(c);
    return out;
}

// Sort key of a character for the dictionary comparisons: blanks, punctuation and symbols come
// before digits and digits before letters, as in the system's word order; letters compare by
// their upper case, and Ё takes its place in the alphabet right after Е.
std::uint32_t SortKey(char32_t c) {
    // Ranks are the upper-case code point doubled, so every rank is even and the odd slot after
    // each is free; Ё is put into the slot right after Е. The largest rank, raw byte 0x1100FF
    // doubled, is 0x2201FE, below bit 23, so the kind in bits 23 and 24 decides first. Example:
    // space gives 0x40, '5' gives 0x80006A and 'a' gives 0x1000082, so blank before digit before
    // letter, while 'a' and 'A' get the same key.
    char32_t upper = ToUpper(c);
    std::uint32_t rank = static_cast<std::uint32_t>(upper) * 2;
    if (upper == U'\u0401') rank = static_cast<std::uint32_t>(U'\u0415') * 2 + 1;
    std::uint32_t kind = 0;
    if (c < kRawByte) {
        locale_t l = Utf8Locale();
        // Without a locale only ASCII letters count: OR with 32 folds 'A'..'Z' onto 'a'..'z' for
        // the range test.
        bool alpha = l ? iswalpha_l(static_cast<wint_t>(c), l) : ((c | 32) >= 'a' && (c | 32) <= 'z');
        bool digit = c >= '0' && c <= '9';
        kind = alpha ? 2 : digit ? 1 : 0;
    }
    return (kind << 23) | rank;
}

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// ---- Integers ------------------------------------------------------------------------------------

// Parses the framework's integer syntax into a magnitude; `hex` tells which base was used.
bool ParseInteger(const String& s, bool& negative, std::uint64_t& magnitude, bool& hex, std::uint64_t limitDecimal,
                  std::uint64_t limitHex) {
    // Accepts an optional sign, then '$' or 0x/0X for hex, then one or more digits and nothing
    // else; blanks, a lone sign or a bare prefix fail. `limitDecimal` and `limitHex` are the
    // largest magnitudes allowed in each base.
    std::size_t i = 0;
    negative = false;
    hex = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Reached with nothing after the sign or prefix, as in "", "-", "$" or "0x".
    if (i >= s.size()) return false;
    std::uint64_t value = 0;
    std::uint64_t limit = hex ? limitHex : limitDecimal;
    for (; i < s.size(); ++i) {
        char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        unsigned base = hex ? 16 : 10;
        // Checks value * base + digit <= limit without overflowing; for int the decimal limit is
        // 2147483648, and at value 214748364 with digit 8 the bound (2147483648 - 8) / 10 is
        // 214748364, so it is accepted while one more digit fails.
        if (value > (limit - digit) / base) return false;
        value = value * base + digit;
    }
    magnitude = value;
    return true;
}

template <class T>
bool TryParse(const String& s, T& result) {
    using U = std::make_unsigned_t<T>;
    bool negative, hex;
    std::uint64_t magnitude;
    const std::uint64_t maxPositive = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    // The decimal limit is one above the largest positive value so that the most negative value
    // ("-2147483648" for int) parses; hex may use the whole unsigned range.
    if (!ParseInteger(s, negative, magnitude, hex, maxPositive + 1, static_cast<std::uint64_t>(static_cast<U>(-1))))
        return false;
    if (hex) {
        // Hex digits give the bit pattern: "$FFFFFFFF" is -1.
        U bits = static_cast<U>(magnitude);
        // A signed hex text negates its bit pattern: "-$1" gives bits 0xFFFFFFFF, which is -1 for
        // int.
        if (negative) bits = static_cast<U>(U(0) - bits);
        result = static_cast<T>(bits);
        return true;
    }
    // Only the negative side may reach maxPositive + 1; a positive decimal of that size is out of
    // range.
    if (!negative && magnitude > maxPositive) return false;
    // Negating in the unsigned type avoids signed overflow: a magnitude of 2147483648 gives bits
    // 0x80000000, the int minimum.
    result = negative ? static_cast<T>(U(0) - static_cast<U>(magnitude)) : static_cast<T>(magnitude);
    return true;
}

// Builds the digits most significant first by inserting at the front, with upper-case letters
// above 9: 255 in base 16 is "FF". Zero is handled apart because the loop would produce nothing.
String DigitsOf(std::uint64_t value, unsigned base) {
    if (value == 0) return "0";
    String out;
    while (value) {
        unsigned d = static_cast<unsigned>(value % base);
        out.insert(out.begin(), static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
        value /= base;
    }
    return out;
}

// ---- Files ---------------------------------------------------------------------------------------

bool StatPath(const String& name, struct stat& st) { return !name.empty() && ::stat(name.c_str(), &st) == 0; }

// A function-local static, so the list exists on first use whatever the order of static
// initialisation; SetCommandLine fills it.
std::vector<String>& CommandLine() {
    static std::vector<String> args;
    return args;
}

}  // namespace

void AppendUtf8(String& out, char32_t code) {
    // Surrogate code points have no UTF-8 form of their own and become U+FFFD.
    if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // Two-byte form: U+00E9 gives 0xC3 then 0xA9, the top five bits after 110 and the low six
        // after 10.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Answers the code point and its byte length, or -1 with length 1 for any invalid sequence; i must
// be inside the text, since the first byte is read unchecked.
char32_t Utf8CharAt(std::string_view text, std::size_t i, std::size_t& length) {
    constexpr char32_t kInvalid = static_cast<char32_t>(-1);
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    length = 1;
    if (b < 0x80) return b;
    std::size_t need;
    char32_t value;
    char32_t minimum;
    // The lead byte gives the count of continuation bytes: 110xxxxx one, 1110xxxx two, 11110xxx
    // three; a continuation byte or 0xF8..0xFF as lead is invalid.
    if ((b & 0xE0) == 0xC0) {
        need = 1, value = b & 0x1F, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        need = 2, value = b & 0x0F, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        need = 3, value = b & 0x07, minimum = 0x10000;
    } else {
        return kInvalid;
    }
    // The last continuation byte sits at i + need, which has to be below the size; a sequence cut
    // off by the end of the text is invalid.
    if (i + need >= text.size()) return kInvalid;
    for (std::size_t k = 1; k <= need; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) return kInvalid;
        value = (value << 6) | (c & 0x3F);
    }
    // The minimum rejects overlong forms such as C0 80 for zero, and the other tests reject values
    // past U+10FFFF and encoded surrogates.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalid;
    length = need + 1;
    return value;
}

// ---- Exceptions ----------------------------------------------------------------------------------

void Abort() { throw EAbort("Operation aborted"); }

String SysErrorMessage(int errorCode) {
    // WIN_ENOTREG gets its own text before strerror_r is asked.
    if (errorCode == WIN_ENOTREG) return "Not a regular file";
    char buffer[256];
    // The GNU strerror_r answers a pointer to the text, which need not be the buffer.
    return strerror_r(errorCode, buffer, sizeof buffer);
}

// Builds the fixed message from the action and the file name, and appends the system's text in
// parentheses only for a nonzero error code.
String vclFileErrorMessage(const String& action, const String& fileName, int errorCode) {
    String text = "Не удалось " + action + " файл «" + fileName + "»";
    if (errorCode != 0) text += " (" + SysErrorMessage(errorCode) + ")";
    return text;
}

// ---- Strings -------------------------------------------------------------------------------------

namespace {
// Every byte up to and including the space counts as blank, control characters too; bytes of
// multibyte UTF-8 are 0x80 or above and are never trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

String Trim(const String& s) {
    // Two indices close in from both ends; an all-blank text leaves b equal to e and gives an
    // empty string.
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

String TrimLeft(const String& s) {
    std::size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return s.substr(b);
}

String TrimRight(const String& s) {
    std::size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return s.substr(0, e);
}

// Changes only ASCII letters and keeps every other byte, so the byte length is unchanged;
// AnsiUpperCase maps other letters too.
String UpperCase(const String& s) {
    String out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

String LowerCase(const String& s) {
    String out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// One element per character; each invalid byte shows up as kRawByte plus its value, which
// UCS4StringToUnicodeString turns back into the byte.
UCS4String UnicodeStringToUCS4String(const String& s) {
    UCS4String out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t code;
        i += DecodeOne(s, i, code);
        out += code;
    }
    return out;
}

String UCS4StringToUnicodeString(const UCS4String& s) {
    String out;
    for (char32_t c : s) Encode(c, out);
    return out;
}

String AnsiUpperCase(const String& s) { return MapCase(s, ToUpper); }
String AnsiLowerCase(const String& s) { return MapCase(s, ToLower); }

// Compares unsigned bytes, which for UTF-8 follows code point order, and answers the difference of
// the first unequal bytes rather than just -1 or 1; with one text a prefix of the other, the
// shorter is less: "ab" against "abc" gives -1.
int CompareStr(const String& a, const String& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        if (d) return d;
    }
    return Sign(static_cast<long long>(a.size()) - static_cast<long long>(b.size()));
}

// Folds only ASCII letters and builds two upper-case copies on every call.
int CompareText(const String& a, const String& b) { return CompareStr(UpperCase(a), UpperCase(b)); }

// Comparing sizes first is sound because ASCII folding keeps the byte length.
bool SameText(const String& a, const String& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// Both comparisons walk the two texts character by character, without decoding them whole: the
// sorts compare texts many times over.
int AnsiCompareText(const String& a, const String& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca, cb;
        i += DecodeOne(a, i, ca);
        j += DecodeOne(b, j, cb);
        // Equal code points skip the key computation and its locale lookups.
        if (ca == cb) continue;
        std::uint32_t ka = SortKey(ca), kb = SortKey(cb);
        // Different characters with the same key, such as 'a' and 'A', let the walk go on; "a"
        // against "B" gives keys 0x1000082 and 0x1000084, so -1.
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    // Equal so far: the text with characters left is the greater.
    return static_cast<int>(i < a.size()) - static_cast<int>(j < b.size());
}

// Unlike SameText, non-ASCII letters compare without case too, since SortKey ranks them by their
// upper case.
bool AnsiSameText(const String& a, const String& b) { return AnsiCompareText(a, b) == 0; }

int AnsiCompareStr(const String& a, const String& b) {
    // Dictionary order without case decides first; case only breaks ties between texts that
    // compare equal there.
    if (int folded = AnsiCompareText(a, b)) return folded;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        char32_t ca, cb;
        i += DecodeOne(a, i, ca);
        j += DecodeOne(b, j, cb);
        if (ca == cb) continue;
        // Same letter in another case: lower case first.
        bool aLower = ToUpper(ca) != ca;
        bool bLower = ToUpper(cb) != cb;
        if (aLower != bLower) return aLower ? -1 : 1;
        // Both characters on the same side of case: plain code point order decides.
        return ca < cb ? -1 : 1;
    }
    // Reached when every character matched; AnsiCompareText answering zero already means both
    // texts ran out together.
    return 0;
}

// One SortKey per character, so comparing two keys as u32strings orders them as AnsiCompareText
// orders the texts, and a sort can build each key once instead of decoding on every comparison.
std::u32string AnsiSortKey(const String& s) {
    std::u32string key;
    key.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t code;
        i += DecodeOne(s, i, code);
        key += static_cast<char32_t>(SortKey(code));
    }
    return key;
}

// Counts characters, each invalid byte counting as one.
int UTF8Length(const String& s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        char32_t code;
        i += DecodeOne(s, i, code);
    }
    return n;
}

int UTF8CharLength(const String& s, std::size_t byteIndex) {
    // Zero past the end, otherwise the byte length of the character there, 1 to 4.
    if (byteIndex >= s.size()) return 0;
    char32_t code;
    return static_cast<int>(DecodeOne(s, byteIndex, code));
}

// Index is 1-based and counts characters, values below 1 acting as 1; count is clipped at the end.
// With "привет", index 2 and count 3, one character (2 bytes) is skipped and three (6 bytes) are
// taken, giving "рив".
String UTF8Copy(const String& s, int index, int count) {
    if (count <= 0) return String();
    const std::size_t start = SkipChars(s, 0, static_cast<std::size_t>(std::max(index, 1) - 1));
    return s.substr(start, SkipChars(s, start, static_cast<std::size_t>(count)) - start);
}

String UnicodeToUTF8(char32_t codePoint) {
    String out;
    // Values at or above kRawByte give an empty string here, unlike Encode, which writes them as a
    // raw byte.
    if (codePoint < kRawByte) Encode(codePoint, out);
    return out;
}

String IntToStr(std::int64_t value) { return std::to_string(value); }

// Pads with zeros on the left to `digits`; a longer result is not cut: 0x1234 with 2 digits gives
// "1234".
String IntToHexBits(std::uint64_t bits, int digits) {
    String out = DigitsOf(bits, 16);
    if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
    return out;
}

bool TryStrToInt(const String& s, int& value) { return TryParse(s, value); }

// The Def variants answer their default for any text TryParse refuses, and this one throws
// EConvertError quoting the text instead.
int StrToInt(const String& s) {
    int value;
    if (!TryParse(s, value)) throw EConvertError("'" + s + "' is not a valid integer value");
    return value;
}

int StrToIntDef(const String& s, int defaultValue) {
    int value;
    return TryParse(s, value) ? value : defaultValue;
}

bool TryStrToInt64(const String& s, std::int64_t& value) { return TryParse(s, value); }

std::int64_t StrToInt64(const String& s) {
    std::int64_t value;
    if (!TryParse(s, value)) throw EConvertError("'" + s + "' is not a valid integer value");
    return value;
}

std::int64_t StrToInt64Def(const String& s, std::int64_t defaultValue) {
    std::int64_t value;
    return TryParse(s, value) ? value : defaultValue;
}

String FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    constexpr int kPrecision = 15;
    // d.dddddddddddddde±x, rounded to 15 significant digits.
    char buffer[64];
    // The %e form of the magnitude with 14 digits after the point holds 15 significant digits and
    // no sign.
    std::snprintf(buffer, sizeof buffer, "%.*e", kPrecision - 1, std::fabs(value));
    String text = buffer;
    std::size_t e = text.find('e');
    // The exponent is read from just after the 'e'.
    int exponent = std::atoi(text.c_str() + e + 1);
    // The digits without the point, trailing zeros dropped: 1.5 is printed as 1.50000000000000e+00
    // and gives digits "15" and exponent 0.
    String digits = text.substr(0, 1) + text.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    String out = value < 0 ? "-" : "";
    // Scientific form when 15 or more whole digits would be needed or the magnitude is below
    // 0.00001: 1e20 gives "1E20".
    if (exponent >= kPrecision || std::fabs(value) < 0.00001) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += FormatSettings.DecimalSeparator + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        out += String("0") + FormatSettings.DecimalSeparator;
        out += String(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        // exponent + 1 is the count of whole digits: 1500 (digits "15", exponent 3) is padded with
        // zeros to "1500", while 3.25 (digits "325") is split after one digit into "3.25".
        auto whole = static_cast<std::size_t>(exponent + 1);
        if (digits.size() <= whole) {
            out += digits + String(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + FormatSettings.DecimalSeparator + digits.substr(whole);
        }
    }
    return out;
}

namespace {

// A number as its significant decimal digits: 0.d1d2d3... times ten to the exponent, so the
// exponent is the count of whole digits. No digits for zero.
struct Decimal {
    // Taken from the sign bit, so -0.0 is marked negative though it has no digits; formatters
    // print '-' only when digits remain.
    bool Negative = false;
    String Digits;
    int Exponent = 0;
};

// Rounds half up to at most `keep` significant digits.
void RoundDigits(Decimal& d, int keep) {
    // Nothing to cut when keep already covers every digit, so trailing zeros are kept in that
    // case.
    if (keep >= static_cast<int>(d.Digits.size())) return;
    // The rounding place lies more than one place left of the first digit, so the value rounds to
    // zero; keep 0 goes on and can round up to a single '1'.
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    const bool up = d.Digits[static_cast<std::size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // Carries through nines: "1995" kept to 3 digits sees '5', turns "199" into "200" and
        // strips it to "2"; "999" kept to 2 carries off the left end, gains a leading '1' and
        // raises the exponent by one.
        for (; i >= 0 && d.Digits[static_cast<std::size_t>(i)] == '9'; --i) d.Digits[static_cast<std::size_t>(i)] = '0';
        if (i >= 0) {
            ++d.Digits[static_cast<std::size_t>(i)];
        } else {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

// The value's 17 significant digits (enough to tell every double apart) rounded half up to the
// precision, as the framework rounds: 0.125 to two digits is 0.13.
Decimal ToDecimal(double value, int precision) {
    Decimal d;
    d.Negative = std::signbit(value);
    if (value == 0) return d;
    char buffer[64];
    // With 16 digits after the point there are 17 significant digits.
    std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(value));
    const String text = buffer;
    const std::size_t e = text.find('e');
    // The added one turns the scientific exponent into the count of whole digits: 123.0 gives
    // Exponent 3.
    d.Exponent = std::atoi(text.c_str() + e + 1) + 1;
    d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
    // With the 2.675 double, whose 17 digits are 26749999999999998, precision 15 rounds up through
    // the nines to "2675", so a later rounding to two decimals reaches "268" and prints 2.68.
    RoundDigits(d, precision);
    return d;
}

// Rounds half up so that at most `decimals` digits follow the decimal point.
void RoundToDecimals(Decimal& d, int decimals) { RoundDigits(d, d.Exponent + decimals); }

// Places outside the digits read as '0', so formatters may ask for any whole or decimal position.
char DigitAt(const Decimal& d, int i) {
    return i >= 0 && i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<std::size_t>(i)] : '0';
}

String ExponentText(int exponent, int minDigits, bool plusSign) {
    // Zero-padded to minDigits; '-' for a negative exponent and '+' only when asked: exponent 3
    // with 2 digits and plusSign gives "E+03".
    String digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return String("E") + (exponent < 0 ? "-" : plusSign ? "+" : "") + digits;
}

// The whole part, its digits grouped by thousands when a separator is given, and `decimals`
// decimals; no sign.
String FixedText(const Decimal& d, int decimals, char thousands) {
    String whole;
    // max(Exponent, 1) places: values below one print a single '0' there. A separator goes before
    // place i when the digits still to come, Exponent - i, are a multiple of three: 1234567
    // (Exponent 7) gets one before places 1 and 4, as in "1,234,567".
    for (int i = 0; i < std::max(d.Exponent, 1); ++i) {
        if (thousands && i > 0 && (d.Exponent - i) % 3 == 0) whole += thousands;
        whole += d.Exponent > 0 ? DigitAt(d, i) : '0';
    }
    if (decimals <= 0) return whole;
    whole += FormatSettings.DecimalSeparator;
    // Decimals read from index Exponent on: 0.05 has digits "5" and Exponent -1, so two decimals
    // read places -1 and 0 and give "05".
    for (int i = 0; i < decimals; ++i) whole += DigitAt(d, d.Exponent + i);
    return whole;
}

String ScientificText(const Decimal& d, int mantissaDigits, int exponentDigits, bool plusSign) {
    // One digit before the separator and mantissaDigits - 1 after it, missing places filled with
    // '0'; a value with no digits gets exponent 0.
    String text(1, DigitAt(d, 0));
    if (mantissaDigits > 1) {
        text += FormatSettings.DecimalSeparator;
        for (int i = 1; i < mantissaDigits; ++i) text += DigitAt(d, i);
    }
    return text + ExponentText(d.Digits.empty() ? 0 : d.Exponent - 1, exponentDigits, plusSign);
}

String GeneralText(const Decimal& d, int precision, int digits) {
    // No digits is zero.
    if (d.Digits.empty()) return "0";
    // Below 0.00001 the leading digit stands at the sixth decimal or further right.
    if (d.Exponent > precision || d.Exponent < -4) return ScientificText(d, static_cast<int>(d.Digits.size()), digits, false);
    // Decimals are just the digits past the whole part, so no trailing zeros appear once rounding
    // has stripped them: 12.5 has digits "125" and Exponent 2, giving one decimal.
    const int decimals = std::max(0, static_cast<int>(d.Digits.size()) - d.Exponent);
    return FixedText(d, decimals, 0);
}

// The system's placements of the currency string; "1" stands for the amount, "$" for the string.
String CurrencyText(const String& amount, bool negative) {
    static const char* positive[] = {"$1", "1$", "$ 1", "1 $"};
    static const char* negativePatterns[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
                                             "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    // The settings are taken modulo the table sizes, so any value picks a pattern; NegCurrFormat 1
    // ("-$1") writes '-', then CurrencyString, then the amount. The amount carries no sign of its
    // own.
    const char* pattern = negative ? negativePatterns[FormatSettings.NegCurrFormat % 16]
                                   : positive[FormatSettings.CurrencyFormat % 4];
    String text;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '1') text += amount;
        else if (*p == '$') text += FormatSettings.CurrencyString;
        else text += *p;
    }
    return text;
}

}  // namespace

String FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Precision is forced into 2..18 whatever the caller passed.
    precision = std::clamp(precision, 2, 18);
    Decimal d = ToDecimal(value, precision);
    // A value that rounds away, or -0.0, gets no minus sign.
    const String sign = d.Negative && !d.Digits.empty() ? "-" : "";
    switch (format) {
    case ffGeneral: return sign + GeneralText(d, precision, std::clamp(digits, 0, 4));
    case ffExponent: return sign + ScientificText(d, precision, std::clamp(digits, 0, 4), true);
    case ffFixed:
    case ffCurrency: {
        // Fixed and currency forms fall back to scientific form when the whole part has more
        // digits than the precision.
        if (d.Exponent > precision) return sign + ScientificText(d, precision, 0, true);
        digits = std::clamp(digits, 0, 18);
        // A second rounding, now to `digits` decimals, after the rounding to precision in
        // ToDecimal.
        RoundToDecimals(d, digits);
        // The sign is checked again because this rounding can reach zero: -0.004 with 2 decimals
        // keeps no digits and prints as zero without '-'.
        const bool negative = d.Negative && !d.Digits.empty();
        if (format == ffFixed) return (negative ? "-" : "") + FixedText(d, digits, 0);
        return CurrencyText(FixedText(d, digits, FormatSettings.ThousandSeparator), negative);
    }
    }
    // Reached only for a format value outside the four cases.
    return String();
}

bool TryStrToFloat(const String& s, double& value) {
    // After trimming, the text must be an optional sign, digits with an optional
    // FormatSettings.DecimalSeparator and fraction (at least one digit in all), and an optional
    // exponent with its own sign and digits; `plain` collects the same number with '.' so the
    // parse below does not depend on the separator.
    const String text = Trim(s);
    String plain;
    std::size_t i = 0;
    auto digitsFrom = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') plain += text[i++];
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    std::size_t mantissa = digitsFrom();
    if (i < text.size() && text[i] == FormatSettings.DecimalSeparator) {
        plain += '.';
        ++i;
        mantissa += digitsFrom();
    }
    // A mantissa needs at least one digit: ".5" and "5" pass, "." and "e5" fail.
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        if (digitsFrom() == 0) return false;
    }
    if (i != text.size()) return false;
    // std::from_chars takes a leading '-' but no '+', so the plus is dropped; plain is not empty
    // here because the mantissa had digits.
    if (plain[0] == '+') plain.erase(0, 1);
    double parsed = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    // std::from_chars reports a value too large for a double, such as "1e999", as an error, and
    // the text is then refused.
    if (error != std::errc() || end != plain.data() + plain.size()) return false;
    value = parsed;
    return true;
}

double StrToFloat(const String& s) {
    double value;
    if (!TryStrToFloat(s, value)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return value;
}

String Format(const String& format, std::initializer_list<TVarRec> args) {
    const TVarRec* argv = args.begin();
    const std::size_t argc = args.size();
    std::size_t next = 0;
    String out;
    // Copies text up to each '%' and then reads index, '-' flag, width, precision and type of one
    // specifier.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        std::size_t start = i++;
        // "%%" writes a single percent sign.
        if (i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        auto invalid = [&] {
            return EConvertError("Format '" + format + "' invalid or incompatible with argument");
        };
        // Reads decimal digits into n and answers whether there were any; above 100000 the
        // specifier is rejected so n cannot overflow.
        auto number = [&](int& n) {
            bool any = false;
            n = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                n = n * 10 + (format[i++] - '0');
                if (n > 100000) throw invalid();
                any = true;
            }
            return any;
        };
        int value = 0;
        // "%1:s" sets the argument index to 1 (from zero), and later specifiers without an index
        // go on from there.
        if (number(value) && i < format.size() && format[i] == ':') {
            next = static_cast<std::size_t>(value);
            ++i;
        } else {
            // Not an index: back to the start of the width.
            i = start + 1;
        }
        bool left = false;
        // A '-' flag pads on the right instead of the left.
        if (i < format.size() && format[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0, precision = -1;
        number(width);
        if (i < format.size() && format[i] == '.') {
            ++i;
            // A '.' must be followed by digits.
            if (!number(precision)) throw invalid();
        }
        // A specifier that ends the format has no type letter.
        if (i >= format.size()) throw invalid();
        // Type letters are taken in either case.
        char type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        // Running out of arguments names the offending specifier in the message.
        if (next >= argc) throw EConvertError("No argument for format '" + format.substr(start, i - start + 1) + "'");
        const TVarRec& arg = argv[next++];

        String text;
        switch (type) {
        case 's':
            if (arg.IsInteger()) throw invalid();
            text = arg.Text();
            // For strings the precision limits the text to that many characters, not bytes.
            if (precision >= 0) text = UTF8Copy(text, 1, precision);
            break;
        case 'd':
        case 'u':
        case 'x': {
            if (!arg.IsInteger()) throw invalid();
            std::int64_t v = arg.Integer();
            bool negative = false;
            std::uint64_t magnitude;
            if (type == 'd') {
                // Sign comes from the value unless the argument is marked unsigned; the magnitude
                // is negated in unsigned arithmetic so the 64-bit minimum works too.
                negative = v < 0 && !arg.Unsigned();
                magnitude = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            } else {
                // The bit pattern in the width of the argument's type.
                magnitude = arg.Wide() ? static_cast<std::uint64_t>(v) : static_cast<std::uint32_t>(v);
            }
            text = DigitsOf(magnitude, type == 'x' ? 16 : 10);
            // Precision pads the digits with zeros before the sign is added: "%.3d" with -5 gives
            // "-005".
            if (precision > 0 && static_cast<int>(text.size()) < precision)
                text.insert(0, static_cast<std::size_t>(precision) - text.size(), '0');
            if (negative) text.insert(0, 1, '-');
            break;
        }
        default:
            throw invalid();
        }
        // Width counts characters, so UTF-8 text pads as expected: "%5s" with "ab" gives three
        // spaces then "ab", and "%-5s" puts them after.
        const int chars = UTF8Length(text);
        if (width > chars) {
            String pad(static_cast<std::size_t>(width - chars), ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

String StringReplace(const String& s, const String& oldPattern, const String& newPattern, TReplaceFlags flags) {
    // An empty pattern would match everywhere, so the text comes back unchanged.
    if (oldPattern.empty()) return s;
    const bool all = flags.Contains(rfReplaceAll);
    String out;
    if (!flags.Contains(rfIgnoreCase)) {
        std::size_t from = 0;
        while (from <= s.size()) {
            std::size_t at = s.find(oldPattern, from);
            if (at == String::npos) break;
            out.append(s, from, at - from);
            out += newPattern;
            // Searching resumes after the replaced bytes, so inserted text is never rescanned and
            // matches do not overlap: "aa" in "aaa" is replaced once.
            from = at + oldPattern.size();
            if (!all) break;
        }
        // Whatever follows the last match, or the whole text when nothing matched, is appended.
        out.append(s, std::min(from, s.size()), String::npos);
        return out;
    }
    // Compare character by character in upper case; cut at the source's byte offsets.
    std::vector<Utf8Char> text = Decode(s);
    const UCS4String pattern = Folded(oldPattern);
    std::size_t copied = 0;  // byte offset copied so far
    for (std::size_t k = 0; k + pattern.size() <= text.size();) {
        bool match = true;
        // Each text character is upper-cased and compared with the folded pattern; raw bytes match
        // only themselves.
        for (std::size_t j = 0; j < pattern.size() && match; ++j) match = ToUpper(text[k + j].code) == pattern[j];
        if (!match) {
            ++k;
            continue;
        }
        // The source bytes before the match are copied as they are, whatever their case.
        out.append(s, copied, text[k].offset - copied);
        out += newPattern;
        const Utf8Char& last = text[k + pattern.size() - 1];
        // Copying resumes after the last byte of the matched characters, so the replacement stands
        // in for exactly the source bytes even where the case forms differ in length.
        copied = last.offset + last.length;
        // Matches do not overlap in this path either.
        k += pattern.size();
        if (!all) break;
    }
    out.append(s, copied, String::npos);
    return out;
}

int Pos(const String& substr, const String& s) {
    // Answers a 1-based byte position, 0 for no match and also for an empty substring.
    if (substr.empty()) return 0;
    std::size_t at = s.find(substr);
    return at == String::npos ? 0 : static_cast<int>(at) + 1;
}

String QuotedStr(const String& s) {
    String out = "'";
    // Each single quote is doubled inside the added quotes: it's becomes 'it''s'.
    for (char c : s) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// ---- File names ----------------------------------------------------------------------------------

String ExtractFilePath(const String& fileName) {
    // Keeps the trailing slash: "/a/b.txt" gives "/a/"; without a slash there is no path.
    std::size_t slash = fileName.rfind('/');
    return slash == String::npos ? String() : fileName.substr(0, slash + 1);
}

String ExtractFileDir(const String& fileName) {
    std::size_t slash = fileName.rfind('/');
    if (slash == String::npos) return String();
    // Keep the delimiter when it is the root or one of several in a row.
    if (slash == 0 || fileName[slash - 1] == '/') return fileName.substr(0, slash + 1);
    // Drops the last delimiter: "/a/b" gives "/a", while "/b" keeps the root and gives "/".
    return fileName.substr(0, slash);
}

String ExtractFileName(const String& fileName) {
    std::size_t slash = fileName.rfind('/');
    return slash == String::npos ? fileName : fileName.substr(slash + 1);
}

String ExtractFileExt(const String& fileName) {
    // Searching for either '.' or '/' makes a dot in a directory name no extension: "/a.d/file"
    // gives "", "x.tar.gz" gives ".gz", and ".bashrc" gives ".bashrc".
    std::size_t at = fileName.find_last_of("./");
    if (at == String::npos || fileName[at] != '.') return String();
    return fileName.substr(at);
}

String ExtractFileDrive(const String&) { return String(); }

String ChangeFileExt(const String& fileName, const String& extension) {
    std::size_t at = fileName.find_last_of("./");
    // Without an extension the new one is appended; otherwise it replaces from the last dot:
    // "a.txt" with ".bak" gives "a.bak".
    if (at == String::npos || fileName[at] != '.') return fileName + extension;
    return fileName.substr(0, at) + extension;
}

String ExpandFileName(const String& fileName) {
    if (fileName.empty()) return String();
    // A relative name is joined to the current directory before it is normalised.
    String path = fileName[0] == '/' ? fileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + fileName;
    std::vector<String> parts;
    std::size_t i = 0;
    // Going to i equal to the size also takes the part after the last slash; empty parts and "."
    // are dropped and ".." removes the part before it, staying at the root when there is none.
    // "/a/./b/../c" gives "/a/c". Links are not resolved.
    while (i <= path.size()) {
        std::size_t slash = path.find('/', i);
        if (slash == String::npos) slash = path.size();
        String part = path.substr(i, slash - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = slash + 1;
    }
    String out;
    for (const String& part : parts) out += "/" + part;
    if (out.empty()) return "/";
    // A trailing slash in the input is kept in the result.
    if (fileName.back() == '/') out += '/';
    return out;
}

String IncludeTrailingPathDelimiter(const String& s) {
    return !s.empty() && s.back() == '/' ? s : s + '/';
}

String ExcludeTrailingPathDelimiter(const String& s) {
    return !s.empty() && s.back() == '/' ? s.substr(0, s.size() - 1) : s;
}

// ---- Files ---------------------------------------------------------------------------------------

bool FileExists(const String& fileName) {
    struct stat st;
    // stat follows links, so a link to a file counts as a file and anything that is not a
    // directory, devices included, answers true.
    return StatPath(fileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& directory) {
    struct stat st;
    return StatPath(directory, st) && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const String& directory) {
    // An empty name throws EInOutError with ENOENT instead of answering false.
    if (directory.empty()) throw EInOutError("Не удалось создать папку: не задано её имя", ENOENT);
    String dir = ExcludeTrailingPathDelimiter(directory);
    // The root becomes empty once its delimiter is removed and counts as existing.
    if (dir.empty() || DirectoryExists(dir)) return true;
    String parent = ExtractFileDir(dir);
    // Creates the parents first, recursing up to the first one that exists; the parent != dir test
    // ends the recursion if ExtractFileDir gives back the same path. A relative "a" has no parent
    // and goes straight to CreateDir.
    if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
    return CreateDir(dir);
}

// The 0777 mode is reduced by the process umask, as mkdir does.
bool CreateDir(const String& directory) { return !directory.empty() && ::mkdir(directory.c_str(), 0777) == 0; }

// rmdir removes only an empty directory.
bool RemoveDir(const String& directory) { return !directory.empty() && ::rmdir(directory.c_str()) == 0; }

bool DeleteFile(const String& fileName) {
    struct stat st;
    // lstat, so a symbolic link is deleted itself rather than its target; directories are refused.
    if (fileName.empty() || ::lstat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(fileName.c_str()) == 0;
}

bool RenameFile(const String& oldName, const String& newName) {
    if (oldName.empty() || newName.empty()) return false;
    // RENAME_NOREPLACE makes the call fail with EEXIST when newName exists, so an existing file is
    // not overwritten.
    if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only EINVAL and ENOSYS, where the flag is not supported, lead to the fallback below.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace flag.
    struct stat st;
    // The fallback refuses when anything, even a dangling link, already has the new name.
    if (::lstat(newName.c_str(), &st) == 0) return false;
    return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

String GetCurrentDir() {
    std::vector<char> buffer(4096);
    // The buffer doubles while getcwd reports ERANGE; any other error gives an empty string.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return String();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool SetCurrentDir(const String& directory) { return !directory.empty() && ::chdir(directory.c_str()) == 0; }

int FileGetAttr(const String& fileName) {
    struct stat st;
    // -1 when the name is empty or stat fails.
    if (!StatPath(fileName, st)) return -1;
    int attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= faDirectory;
    // Read-only reflects the owner's write bit only.
    if (!(st.st_mode & S_IWUSR)) attr |= faReadOnly;
    String name = ExtractFileName(ExcludeTrailingPathDelimiter(fileName));
    // A dot name other than "." and ".." counts as hidden; the trailing delimiter is removed
    // first, so "/home/u/.cache/" is hidden too.
    if (name.size() > 1 && name[0] == '.' && name != "..") attr |= faHidden;
    return attr;
}

int FileSetAttr(const String& fileName, int attr) {
    struct stat st;
    // Answers 0 for success and otherwise an errno value; only faReadOnly is consulted.
    if (fileName.empty()) return ENOENT;
    if (::stat(fileName.c_str(), &st) != 0) return errno;
    mode_t mode = st.st_mode & 07777;
    // Read-only clears all three write bits, while clearing it sets only the owner's.
    if (attr & faReadOnly) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else mode |= S_IWUSR;
    // chmod is skipped when the mode would not change.
    if (mode == (st.st_mode & 07777)) return 0;
    return ::chmod(fileName.c_str(), mode) == 0 ? 0 : errno;
}

// ---- Dates ---------------------------------------------------------------------------------------

TFormatSettings FormatSettings = [] {
    // Only the month and day names are set here; the other fields keep their TFormatSettings
    // values. Index 0 of the day names is Sunday, matching DayOfWeek - 1.
    TFormatSettings settings;
    settings.ShortMonthNames = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
    settings.LongMonthNames = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                               "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    settings.ShortDayNames = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    settings.LongDayNames = {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};
    return settings;
}();

namespace {

// Day 0 is 1899-12-30; the proleptic Gregorian calendar.
constexpr std::int64_t kDaysTo1970 = 25569;

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts the year from March so that the leap day comes last, and works in eras of 400 years
    // of 146097 days; 2000-03-01 gives 11017 days from 1970-01-01.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // The inverse of DaysFromCivil; the month comes out as 1..12 and the year moves forward for
    // January and February.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12; the callers test that before, and the || in their conditions reaches
    // this only when it holds.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

TDateTime FromTm(const std::tm& t) {
    // Local broken-down time becomes a day number plus the time of day as a fraction; seconds are
    // whole.
    return EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) +
           (t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec) / 86400.0;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

TDateTime EncodeDate(int year, int month, int day) {
    // EncodeDate(1970, 1, 1) gives 25569 and EncodeDate(1899, 12, 30) gives 0.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw EConvertError("Invalid argument to date encode");
    return static_cast<TDateTime>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                  kDaysTo1970);
}

void DecodeDate(TDateTime date, WORD& year, WORD& month, WORD& day) {
    // All three outputs are zero for a non-finite or out-of-range value, which FormatDateTime
    // checks through the month.
    year = month = day = 0;
    if (!std::isfinite(date)) return;
    // Truncation is toward zero, so -1.5 is read as day -1, 1899-12-29.
    double whole = std::trunc(date);
    // Outside 0001-01-01 .. 9999-12-31 there is no date.
    if (whole < -693593.0 || whole > 2958465.0) return;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(static_cast<std::int64_t>(whole) - kDaysTo1970, y, m, d);
    year = static_cast<WORD>(y);
    month = static_cast<WORD>(m);
    day = static_cast<WORD>(d);
}

int DayOfWeek(TDateTime date) {
    // 0001-01-01, a Monday, is day -693593.
    std::int64_t days = static_cast<std::int64_t>(std::trunc(date)) + 693594;
    // 1 is Sunday and 7 Saturday: 0001-01-01 gives 1 and thus 2, Monday, and day 0 gives 693594 %
    // 7 = 6 and thus 7, Saturday. The double remainder keeps days before 0001-01-01 in range.
    return static_cast<int>(((days % 7) + 7) % 7) + 1;
}

TDateTime Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    // The nanoseconds are cut to whole milliseconds and added as a fraction of a day.
    return FromTm(local) + (ts.tv_nsec / 1000000) / 86400000.0;
}

// The whole part of Now, midnight of today.
TDateTime Date() { return std::trunc(Now()); }

namespace {

// Reads the blanks and then the digits at pos; answers the number and how many digits it had
// (0: none). More than nine digits count as no number.
int ScanNumber(const String& s, std::size_t& pos, int& digits) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
    int value = 0;
    digits = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        // `digits = 0` both marks the text as no number and stops before the int could overflow.
        if (++digits > 9) return digits = 0;
        value = value * 10 + (s[pos++] - '0');
    }
    return value;
}

bool ScanSeparator(const String& s, std::size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
    // Blanks, then exactly one DateSeparator.
    if (pos >= s.size() || s[pos] != FormatSettings.DateSeparator) return false;
    ++pos;
    return true;
}

// The order of day, month and year in ShortDateFormat, as the letters 'd', 'm' and 'y'.
String DateOrder() {
    String order;
    for (char c : LowerCase(FormatSettings.ShortDateFormat))
        if ((c == 'd' || c == 'm' || c == 'y') && order.find(c) == String::npos) order += c;
    // "dd.MM.yyyy" gives "dmy" and "yyyy-MM-dd" gives "ymd"; a format without all three letters
    // falls back to "dmy".
    return order.size() == 3 ? order : String("dmy");
}

int CurrentYear() {
    WORD year, month, day;
    DecodeDate(Date(), year, month, day);
    return year;
}

// A year of one or two digits lies within 50 years of the current one.
int ExpandYear(int year, int digits) {
    if (digits > 2) return year;
    // With CurrentYear() answering 2030, the window starts at 1980: "85" becomes 1985 and "05"
    // becomes 1905, which is before 1980, so 2005. Three or more digits are taken as written.
    const int first = CurrentYear() - 50;
    year += first / 100 * 100;
    return year < first ? year + 100 : year;
}

}  // namespace

bool TryStrToDate(const String& s, TDateTime& value) {
    std::size_t pos = 0;
    int digits[3] = {0, 0, 0};
    int numbers[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        // Reading stops at the first missing separator; the rest of the text must then be blanks.
        if (count > 0 && !ScanSeparator(s, pos)) break;
        numbers[count] = ScanNumber(s, pos, digits[count]);
        // A separator with no number after it, as in "12.", fails.
        if (digits[count] == 0) return false;
        ++count;
    }
    while (pos < s.size() && s[pos] == ' ') ++pos;
    if (count < 2 || pos != s.size()) return false;
    const String order = DateOrder();
    // The year stays the current one when only two numbers were given.
    int year = CurrentYear(), month = 0, day = 0;
    // Without the year, the two numbers are the day and the month in their order.
    for (int i = 0, n = 0; i < 3 && n < count; ++i) {
        const char part = order[static_cast<std::size_t>(i)];
        // With two numbers the year slot is skipped, so in "ymd" order "3.4" is month 3, day 4.
        if (part == 'y' && count == 2) continue;
        if (part == 'd') day = numbers[n];
        else if (part == 'm') month = numbers[n];
        else year = ExpandYear(numbers[n], digits[n]);
        ++n;
    }
    // Checked here so that EncodeDate cannot throw: "31.2" fails because February has fewer days.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    value = EncodeDate(year, month, day);
    return true;
}

TDateTime StrToDate(const String& s) {
    TDateTime value;
    if (!TryStrToDate(s, value)) throw EConvertError("'" + s + "' is not a valid date");
    return value;
}

namespace {

// Pads values below 10; larger ones print as they are.
String TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

String FourDigits(int value) {
    String text = std::to_string(value);
    return String(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

// Characters in a run of the same letter, up to the longest specifier of that letter.
std::size_t RunLength(const String& format, std::size_t pos, std::size_t longest) {
    // Letters match without case and the run stops at `longest`, so seven d's are read as a run of
    // five and then one of two.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(format[pos])));
    std::size_t n = 0;
    while (pos + n < format.size() && n < longest &&
           std::tolower(static_cast<unsigned char>(format[pos + n])) == letter)
        ++n;
    return n;
}

}  // namespace

String FormatDateTime(const String& format, TDateTime date) {
    WORD year, month, day;
    DecodeDate(date, year, month, day);
    // 0 for Sunday, the index into the day-name arrays.
    const int weekDay = DayOfWeek(date) - 1;
    // Out-of-range dates decode to month 0, and month names are then left out.
    const bool named = month >= 1 && month <= 12;
    String out;
    for (std::size_t pos = 0; pos < format.size();) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[pos])));
        if (c == '"' || c == '\'') {
            // Text between matching quotes is copied without them; an unclosed quote copies to the
            // end of the format.
            const std::size_t end = format.find(format[pos], pos + 1);
            out += format.substr(pos + 1, end == String::npos ? String::npos : end - pos - 1);
            pos = end == String::npos ? format.size() : end + 1;
        } else if (c == 'd') {
            const std::size_t n = RunLength(format, pos, 5);
            if (n == 1) out += std::to_string(day);
            else if (n == 2) out += TwoDigits(day);
            else if (n == 3) out += FormatSettings.ShortDayNames[static_cast<std::size_t>(weekDay)];
            else if (n == 4) out += FormatSettings.LongDayNames[static_cast<std::size_t>(weekDay)];
            else out += FormatDateTime(FormatSettings.ShortDateFormat, date);
            pos += n;
        } else if (c == 'm') {
            const std::size_t n = RunLength(format, pos, 4);
            if (n == 1) out += std::to_string(month);
            else if (n == 2) out += TwoDigits(month);
            else if (named) out += (n == 3 ? FormatSettings.ShortMonthNames : FormatSettings.LongMonthNames)[month - 1];
            pos += n;
        } else if (c == 'y') {
            const std::size_t n = RunLength(format, pos, 4);
            // One or two y's give the last two digits of the year, three or four the full year
            // padded to four digits.
            out += n <= 2 ? TwoDigits(year % 100) : FourDigits(year);
            pos += n;
        } else if (c == '/') {
            // '/' stands for FormatSettings.DateSeparator whatever it is.
            out += FormatSettings.DateSeparator;
            ++pos;
        } else {
            out += format[pos++];
        }
    }
    return out;
}

int FileAge(const String& fileName) {
    struct stat st;
    // -1 for a missing file or a directory.
    if (!StatPath(fileName, st) || S_ISDIR(st.st_mode)) return -1;
    std::tm t{};
    localtime_r(&st.st_mtime, &t);
    if (t.tm_year < 80) return -1;  // DOS dates start in 1980
    // The packed DOS form: year since 1980 in bits 9-15, month in 5-8 and day in 0-4 of the high
    // word; hours in 11-15, minutes in 5-10 and seconds halved in 0-4 of the low word. 13:45:30
    // packs to (13 << 11) | (45 << 5) | 15 = 28079, so odd seconds are lost.
    unsigned date = (static_cast<unsigned>(t.tm_year - 80) << 9) | (static_cast<unsigned>(t.tm_mon + 1) << 5) |
                    static_cast<unsigned>(t.tm_mday);
    unsigned time = (static_cast<unsigned>(t.tm_hour) << 11) | (static_cast<unsigned>(t.tm_min) << 5) |
                    static_cast<unsigned>(t.tm_sec / 2);
    return static_cast<int>((date << 16) | time);
}

TDateTime FileDateToDateTime(int fileDate) {
    auto bits = static_cast<unsigned>(fileDate);
    unsigned date = bits >> 16, time = bits & 0xFFFF;
    // Unpacks the FileAge layout to two-second precision; fields that make no date throw from
    // EncodeDate: -1 gives month 15 and throws EConvertError.
    TDateTime day = EncodeDate(static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15),
                               static_cast<int>(date & 31));
    double seconds = (time >> 11) * 3600.0 + ((time >> 5) & 63) * 60.0 + (time & 31) * 2.0;
    return day + seconds / 86400.0;
}

// ---- Command line --------------------------------------------------------------------------------

void SetCommandLine(int argc, char** argv) {
    std::vector<String>& args = CommandLine();
    args.clear();
    // Replaces any earlier list; null entries become empty strings.
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
}

int ParamCount() {
    const std::vector<String>& args = CommandLine();
    // Arguments after the program name, 0 when nothing was stored.
    return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
}

// When set, ParamStr(0) answers its result instead of asking the system.
std::function<String()> vclProgramFileHook;

String ParamStr(int index) {
    if (index == 0) {
        // The program file comes from the hook first, then the /proc/self/exe link, then argv[0]
        // expanded against the current directory.
        if (vclProgramFileHook) return vclProgramFileHook();
        std::vector<char> buffer(4096);
        // readlink does not write a terminating null, so the text is built from the count it
        // returns.
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (n > 0) return String(buffer.data(), static_cast<std::size_t>(n));
        const std::vector<String>& args = CommandLine();
        return args.empty() ? String() : ExpandFileName(args[0]);
    }
    const std::vector<String>& args = CommandLine();
    // Indices outside the stored arguments give an empty string.
    if (index < 0 || static_cast<std::size_t>(index) >= args.size()) return String();
    return args[static_cast<std::size_t>(index)];
}
