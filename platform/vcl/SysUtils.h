// SysUtils: exceptions, string and number conversion, file names and files, dates.
//
// Text is UTF-8. The "Ansi" functions map case over the whole of Unicode (through the C library's
// wide-character tables of the C.UTF-8 locale); the others touch ASCII letters only. Paths are
// POSIX paths: the delimiter is '/' and there are no drives.
#pragma once

#include "vcl/System.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

// ---- Exceptions ----------------------------------------------------------------------------------

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EAbort : public Exception {
public:
    using Exception::Exception;
};

class EInOutError : public Exception {
public:
    explicit EInOutError(const String& message, int errorCode = 0) : Exception(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

class EOSError : public Exception {
public:
    explicit EOSError(const String& message, int errorCode = 0) : Exception(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

// Raises the silent exception that ends an operation without a message.
[[noreturn]] void Abort();

// The system's text for an errno value, winOpenRegularFile's WIN_ENOTREG included.
String SysErrorMessage(int errorCode);
// The message of a failed file operation: "Не удалось <action> файл «name»", then the system's reason
// for the error code in parentheses when the code is not 0 (action: "создать", "открыть",
// "прочитать", "записать").
String vclFileErrorMessage(const String& action, const String& fileName, int errorCode);

// ---- Strings -------------------------------------------------------------------------------------

// Remove leading and/or trailing characters up to ' ' (blanks and control characters).
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);

String UpperCase(const String& s);  // ASCII letters only
String LowerCase(const String& s);
String AnsiUpperCase(const String& s);  // every letter of the UTF-8 text
String AnsiLowerCase(const String& s);

// UTF-8 text: Utf8CharAt reads and AppendUtf8 writes one character; the others are built on them.
// The character that starts at byte i of valid UTF-8 text, and its length in bytes (1 to 4); a
// byte that starts no valid sequence answers -1 and length 1.
char32_t Utf8CharAt(std::string_view text, std::size_t i, std::size_t& length);
// UTF-8 of one code point; a lone surrogate becomes U+FFFD.
void AppendUtf8(String& out, char32_t code);
// A text as its characters (code points) and back. A byte that starts no valid UTF-8 sequence
// becomes a value above the Unicode range that converts back to the same byte.
using UCS4String = std::u32string;
UCS4String UnicodeStringToUCS4String(const String& s);
String UCS4StringToUnicodeString(const UCS4String& s);
// Characters of a UTF-8 text, for what counts characters rather than bytes. A byte that starts no
// valid sequence counts as one character.
int UTF8Length(const String& s);
// Bytes of the character that starts at the byte index (0 at the end of the text).
int UTF8CharLength(const String& s, std::size_t byteIndex);
// Up to count characters from the 1-based character index on, as Copy counts characters.
String UTF8Copy(const String& s, int index, int count);
// The character as UTF-8 (a typed key, for instance).
String UnicodeToUTF8(char32_t codePoint);

// Comparisons answer < 0, 0 or > 0.
int CompareStr(const String& a, const String& b);   // byte by byte, case-sensitive
int CompareText(const String& a, const String& b);  // ASCII letters compared as upper case
bool SameText(const String& a, const String& b);
// Dictionary order of the system's word sort, ignoring case: blanks, punctuation and symbols
// before digits, digits before letters, letters by their upper case in alphabet order (Ё after Е).
int AnsiCompareText(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);
// The same order, case-sensitive: of two texts that differ only in case, the one whose first
// differing letter is lower case comes first.
int AnsiCompareStr(const String& a, const String& b);
// A key per text that compares (element by element, then by length) as AnsiCompareText compares the
// texts: for sorting many texts, each folded once.
std::u32string AnsiSortKey(const String& s);

String IntToStr(std::int64_t value);

// Upper-case hex digits, at least `digits` of them; negative values show their two's complement
// in the width of their type (IntToHex(-1, 2) == "FFFFFFFF").
String IntToHexBits(std::uint64_t bits, int digits);
template <std::integral T>
String IntToHex(T value, int digits) {
    if constexpr (sizeof(T) <= 4)
        return IntToHexBits(static_cast<std::uint32_t>(value), digits);
    else
        return IntToHexBits(static_cast<std::uint64_t>(value), digits);
}

// Decimal, or hex after "$" or "0x", with an optional sign; no blanks allowed.
// StrToInt raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(const String& s);
int StrToIntDef(const String& s, int defaultValue);
bool TryStrToInt(const String& s, int& value);
std::int64_t StrToInt64(const String& s);
std::int64_t StrToInt64Def(const String& s, std::int64_t defaultValue);
bool TryStrToInt64(const String& s, std::int64_t& value);

// Shortest form with 15 significant digits; scientific ("1E20", "1,5E-7") for exponents of 15 and
// more and for magnitudes below 0.00001. The decimal separator is FormatSettings.DecimalSeparator.
String FloatToStr(double value);

// ffGeneral: the shortest of fixed and scientific ("1,5E-0007") with `digits` exponent digits at
// least; ffExponent: "-d,dddE+dddd"; ffFixed: `digits` decimals; ffCurrency: ffFixed with thousands
// grouped and the currency string. Precision counts significant digits (2 to 18); a number with
// more whole digits than that is written in scientific form. The separators are FormatSettings'.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffCurrency };
String FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// Blanks around the number are allowed; the decimal separator is FormatSettings'. StrToFloat raises
// EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const String& s);
bool TryStrToFloat(const String& s, double& value);

// One argument of Format: an integer or a text.
class TVarRec {
public:
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    TVarRec(T value)
        : FKind(kInteger), FInteger(static_cast<std::int64_t>(value)), FWide(sizeof(T) > 4),
          FUnsigned(std::is_unsigned_v<T>) {}
    TVarRec(char value) : FKind(kString), FString(1, value) {}
    TVarRec(const char* value) : FKind(kString), FString(value ? value : "") {}
    TVarRec(const String& value) : FKind(kString), FString(value) {}

    bool IsInteger() const { return FKind == kInteger; }
    std::int64_t Integer() const { return FInteger; }
    bool Wide() const { return FWide; }
    bool Unsigned() const { return FUnsigned; }
    const String& Text() const { return FString; }

private:
    enum Kind { kInteger, kString };
    Kind FKind;
    std::int64_t FInteger = 0;
    bool FWide = false;
    bool FUnsigned = false;
    String FString;
};

// Format("%s has %d items", {name, count}). Specifiers: "%" [index ":"] ["-"] [width] ["." precision]
// then s, d, u or x (upper-case hex), and "%%". Width and precision count characters. A bad
// specifier or an argument of the wrong kind raises EConvertError.
String Format(const String& format, std::initializer_list<TVarRec> args);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
class TReplaceFlags {
public:
    TReplaceFlags() = default;
    TReplaceFlags(std::initializer_list<TReplaceFlag> flags) {
        for (TReplaceFlag f : flags) FBits |= f;
    }
    bool Contains(TReplaceFlag flag) const { return (FBits & flag) != 0; }

private:
    unsigned FBits = 0;
};

// StringReplace(s, "a", "b", {rfReplaceAll, rfIgnoreCase}).
String StringReplace(const String& s, const String& oldPattern, const String& newPattern, TReplaceFlags flags);

// 1-based byte position of the first occurrence; 0 when absent or when substr is empty.
int Pos(const String& substr, const String& s);

// 'text' with every quote doubled.
String QuotedStr(const String& s);

// ---- File names ----------------------------------------------------------------------------------

constexpr char PathDelim = '/';

String ExtractFilePath(const String& fileName);  // up to and with the last '/'
String ExtractFileDir(const String& fileName);   // without that '/', except for the root "/"
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);    // ".ext" of the name part; "" when none
String ExtractFileDrive(const String& fileName);  // always "" for POSIX paths
String ChangeFileExt(const String& fileName, const String& extension);
// Absolute path against the current folder, with "." and ".." resolved and "//" collapsed.
String ExpandFileName(const String& fileName);
String IncludeTrailingPathDelimiter(const String& s);
String ExcludeTrailingPathDelimiter(const String& s);

// ---- Files ---------------------------------------------------------------------------------------

bool FileExists(const String& fileName);  // anything but a folder
bool DirectoryExists(const String& directory);
bool ForceDirectories(const String& directory);  // raises EInOutError for an empty name
bool CreateDir(const String& directory);
bool RemoveDir(const String& directory);
bool DeleteFile(const String& fileName);
bool RenameFile(const String& oldName, const String& newName);  // fails when newName exists
String GetCurrentDir();
bool SetCurrentDir(const String& directory);

constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;

// faReadOnly when the owner may not write, faHidden for names starting with '.', faDirectory for
// folders; -1 when the file does not exist.
int FileGetAttr(const String& fileName);
// Only faReadOnly has an effect: with it every write permission is taken away, without it the
// owner's write permission is given back. Answers 0 or the errno value.
int FileSetAttr(const String& fileName, int attr);

// ---- Dates ---------------------------------------------------------------------------------------

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// The format settings of the system the program is made for (Russian). They never follow the
// machine's locale, so that dates and numbers read and print the same under any LANG.
struct TFormatSettings {
    char DateSeparator = '.';
    char DecimalSeparator = ',';
    char ThousandSeparator = ' ';
    char TimeSeparator = ':';
    String CurrencyString = "р.";
    // Where the currency string stands: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    BYTE CurrencyFormat = 3;
    // The same for negative amounts: the system's sixteen patterns, 8 being "-1 $".
    BYTE NegCurrFormat = 8;
    BYTE CurrencyDecimals = 2;
    // The order of day, month and year that StrToDate reads, and what "ddddd" prints.
    String ShortDateFormat = "dd.mm.yyyy";
    std::array<String, 12> ShortMonthNames;  // January first
    std::array<String, 12> LongMonthNames;
    std::array<String, 7> ShortDayNames;  // Sunday first, as DayOfWeek counts
    std::array<String, 7> LongDayNames;
};
extern TFormatSettings FormatSettings;

TDateTime Now();
TDateTime Date();
bool IsLeapYear(int year);
// Raises EConvertError for a day that does not exist or a year outside 1..9999.
TDateTime EncodeDate(int year, int month, int day);
void DecodeDate(TDateTime date, WORD& year, WORD& month, WORD& day);
int DayOfWeek(TDateTime date);  // 1 = Sunday .. 7 = Saturday

// A date as day, month and year in the order of ShortDateFormat, separated by DateSeparator, with
// blanks allowed around the numbers; without the year, the current one. A year of one or two
// digits lies within 50 years of the current one. StrToDate raises EConvertError
// "'<text>' is not a valid date".
TDateTime StrToDate(const String& s);
bool TryStrToDate(const String& s, TDateTime& value);
// The date by the format: d, dd (day), ddd, dddd (day names), ddddd (ShortDateFormat), m, mm
// (month), mmm, mmmm (month names), yy, yyyy (year), "/" (DateSeparator), text in quotes; any other
// character stands for itself. The time of day is not printed.
String FormatDateTime(const String& format, TDateTime date);

// Modification time of a file (not a folder) as a DOS date-time in local time; -1 when missing.
int FileAge(const String& fileName);
TDateTime FileDateToDateTime(int fileDate);

// ---- Command line --------------------------------------------------------------------------------

// The program's main hands its arguments over first.
void SetCommandLine(int argc, char** argv);
int ParamCount();
String ParamStr(int index);  // 0: the program's full path; "" past the last argument
// Platform: when set, ParamStr(0) answers this file instead of the running program's, so that what
// the program keeps beside itself goes elsewhere. Tests put the program into their scratch folder.
extern std::function<String()> vclProgramFileHook;
