/*
 * Checks the string, number, file-name, file-system, date, random, command-line and exception
 * helpers from the included header by calling them with fixed inputs and comparing the results.
 * String, number and date tests are plain TEST cases with no shared state. File tests use the
 * SysUtilsFiles fixture: SetUp creates a unique temporary folder, and TearDown restores the
 * working folder and then deletes the temporary one. Some tests change process-wide state. The
 * random test changes RandSeed and vclRandomizeHook and sets the hook back to null before it ends.
 * The command-line test calls SetCommandLine and clears the command line again at its end.
 */
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

// A fresh folder per test, removed afterwards; the current folder is put back too.
class SysUtilsFiles : public ::testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in the buffer and creates the folder, so Dir takes the generated
    // name. OldCwd is saved so that TearDown can undo any SetCurrentDir a test makes.
    void SetUp() override {
        char pattern[] = "/tmp/orbelin-sysutils-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Dir = pattern;
        OldCwd = std::filesystem::current_path().string();
    }
    void TearDown() override {
        // The old working folder is restored before the removal, because a test may have moved
        // into Dir.
        std::filesystem::current_path(OldCwd);
        std::error_code ec;
        // Owner permissions are added back to Dir before remove_all, so the folder can be emptied
        // even if its own permissions were taken away. The error_code overloads keep cleanup from
        // throwing.
        std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(Dir, ec);
    }
    // Joins the name onto Dir with '/'. The name is not checked, so "a/b/c/" yields a nested path
    // inside Dir.
    String Path(const String& name) const { return Dir + "/" + name; }
    // The temporary ofstream closes at the end of the statement, so the file is complete before
    // the next line looks at it.
    void Touch(const String& name, const String& text = "x") const { std::ofstream(Path(name)) << text; }

    String Dir;
    String OldCwd;
};

}  // namespace

// Each case gives the input and the expected result of Trim, TrimLeft and TrimRight. Tab, CR, LF,
// space and \x01 are all stripped. The bytes of a multi-byte UTF-8 character are kept, as the last
// case shows.
TEST(SysUtilsStrings, TrimRemovesBlanksAndControlCharactersOnly) {
    struct Case {
        String in, both, left, right;
    } cases[] = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\t\r\n x\x01", "x", "x\x01", "\t\r\n x"},
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // no-break space stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trim(c.in), c.both) << c.in;
        EXPECT_EQ(TrimLeft(c.in), c.left) << c.in;
        EXPECT_EQ(TrimRight(c.in), c.right) << c.in;
    }
}

// UpperCase and LowerCase map only ASCII letters and leave Cyrillic as it is. The Ansi variants
// also map Cyrillic, including Ё/ё, and Latin letters such as Ä.
TEST(SysUtilsStrings, CaseMappingAsciiVersusUnicode) {
    EXPECT_EQ(UpperCase("Файл.frp"), "Файл.FRP");
    EXPECT_EQ(LowerCase("ФАЙЛ.FRP"), "ФАЙЛ.frp");
    EXPECT_EQ(AnsiUpperCase("Файл.frp ёж"), "ФАЙЛ.FRP ЁЖ");
    EXPECT_EQ(AnsiLowerCase("ФАЙЛ.FRP ЁЖ Ärger"), "файл.frp ёж ärger");
    // Bytes that are not UTF-8 pass through untouched.
    EXPECT_EQ(AnsiUpperCase("a\xFF\xD0z"), "A\xFF\xD0Z");
}

// SameText and CompareText fold ASCII case only, so a Cyrillic case difference still counts.
// CompareStr compares raw bytes, where 'a' (0x61) comes after 'B' (0x42). CompareText folds first,
// so there "a" comes before "B".
TEST(SysUtilsStrings, Comparisons) {
    EXPECT_TRUE(SameText("Orbelin.INI", "orbelin.ini"));
    EXPECT_FALSE(SameText("Файл", "ФАЙЛ"));
    EXPECT_TRUE(AnsiSameText("Файл", "ФАЙЛ"));
    EXPECT_FALSE(AnsiSameText("Файл", "Файлы"));
    EXPECT_EQ(CompareStr("a", "a"), 0);
    EXPECT_GT(CompareStr("a", "B"), 0);  // bytes: 'a' after 'B'
    EXPECT_LT(CompareText("a", "B"), 0);
    // A proper prefix sorts first.
    EXPECT_LT(CompareText("ab", "ABC"), 0);
    // After folding, the first letters match, and Б comes before Щ.
    EXPECT_LT(AnsiCompareText("яблоко", "ЯЩИК"), 0);
    // Ё and ё fold to the same letter, so the second letter decides: л comes after ж, giving a
    // positive result.
    EXPECT_GT(AnsiCompareText("Ёлка", "ёж"), 0);
    // Word order: punctuation, then digits, then letters; Ё between Е and Ж; Latin before Cyrillic.
    EXPECT_LT(AnsiCompareText("a_b", "ab"), 0);
    // '-' is punctuation and sorts before the digit 1.
    EXPECT_LT(AnsiCompareText("a-b", "a1"), 0);
    EXPECT_LT(AnsiCompareText("9", "a"), 0);
    EXPECT_LT(AnsiCompareText("Ель", "ёж"), 0);
    EXPECT_LT(AnsiCompareText("ёж", "Жук"), 0);
    EXPECT_LT(AnsiCompareText("zebra", "арбуз"), 0);
    EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
    // Case-sensitive order: by letter first, then lower case before upper case.
    EXPECT_LT(AnsiCompareStr("a", "A"), 0);
    EXPECT_LT(AnsiCompareStr("A", "b"), 0);
    // The letters are equal when case is ignored, so the first difference in case decides:
    // lower-case a in "aB" wins over A in "Ab".
    EXPECT_LT(AnsiCompareStr("aB", "Ab"), 0);
    EXPECT_LT(AnsiCompareStr("ж", "Ж"), 0);
    EXPECT_EQ(AnsiCompareStr("Ж", "Ж"), 0);
}

// name holds four two-byte Cyrillic letters (8 bytes), one stray 0xFF and "ok", 11 bytes in all.
// The stray byte counts as one character, giving 7.
TEST(SysUtilsStrings, UTF8HelpersCountCharactersNotBytes) {
    const String name = "Иван\xFFok";  // Cyrillic, a stray byte, ASCII
    EXPECT_EQ(UTF8Length(name), 7);
    EXPECT_EQ(UTF8Length(""), 0);
    // Offset 0 starts a two-byte letter. Offset 8 is the stray byte, which counts as length 1. The
    // end offset gives 0.
    EXPECT_EQ(UTF8CharLength(name, 0), 2);
    EXPECT_EQ(UTF8CharLength(name, 8), 1);
    EXPECT_EQ(UTF8CharLength(name, name.size()), 0);
    // UTF8Copy takes a 1-based character index and a count. {4,3} runs from н across the stray
    // byte to o. A count past the end is clipped, so {7,5} gives "k". Index 8 of 7 characters, or
    // a count of 0, gives "".
    const struct {
        int index, count;
        const char* expected;
    } copies[] = {{1, 2, "Ив"}, {3, 2, "ан"}, {4, 3, "н\xFFo"}, {0, 1, "И"}, {7, 5, "k"}, {8, 1, ""}, {2, 0, ""}};
    for (const auto& c : copies) EXPECT_EQ(UTF8Copy(name, c.index, c.count), c.expected) << c.index << "," << c.count;
    // The three calls cover code points that encode to one, two and four bytes.
    EXPECT_EQ(UnicodeToUTF8(U'Ж') + UnicodeToUTF8(U'a') + UnicodeToUTF8(U'\U0001F600'), "Жa\U0001F600");
}

// Accepted forms are an optional sign, then decimal digits or hex after $ or 0x. Hex is read as 32
// bits, so $FFFFFFFF wraps to -1 and $80000000 to INT32_MIN. Decimal must fit in an int. Each good
// text must give the same value through StrToInt, TryStrToInt and StrToIntDef.
TEST(SysUtilsStrings, StrToIntAcceptsTheFrameworksSyntax) {
    struct Case {
        const char* text;
        int value;
    } good[] = {
        {"0", 0},           {"12", 12},         {"-12", -12},         {"+7", 7},
        {"$1F", 31},        {"$1f", 31},        {"0x1f", 31},         {"0X10", 16},
        {"-$10", -16},      {"$FFFFFFFF", -1},  {"$80000000", INT32_MIN},
        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"007", 7},
    };
    for (const Case& c : good) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        int v = 0;
        EXPECT_TRUE(TryStrToInt(c.text, v)) << c.text;
        EXPECT_EQ(StrToIntDef(c.text, 99), c.value) << c.text;
    }
    // These are refused: any blank, trailing junk, a prefix or sign with no digits, decimals and
    // exponents, and values one past the 32-bit range in decimal, or nine hex digits.
    const char* bad[] = {"", " 1", "1 ", "12x", "abc", "$", "0x", "-", "1.0", "2147483648", "-2147483649", "$100000000", "1e3"};
    for (const char* text : bad) {
        int v = 5;
        EXPECT_FALSE(TryStrToInt(text, v)) << text;
        EXPECT_EQ(StrToIntDef(text, 99), 99) << text;
        EXPECT_THROW(StrToInt(text), EConvertError) << text;
    }
    // The exception message quotes the input exactly. FAIL is reached only if nothing is thrown.
    try {
        StrToInt("12x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
    }
}

// The same syntax is checked over 64 bits: sixteen F's wrap to -1, 2^32 is accepted, and INT64_MAX
// + 1 is refused.
TEST(SysUtilsStrings, StrToInt64HandlesTheWholeRange) {
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(StrToInt64Def("x", 3), 3);
}

// IntToHex pads to at least the given width but never truncates, so 0x50FA0FE6 with width 2 keeps
// all 8 digits. A negative number prints as two's complement, and the argument's type picks 8 or
// 16 digits.
TEST(SysUtilsStrings, IntToStrAndIntToHex) {
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0x50FA0FE6, 2), "50FA0FE6");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(std::int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
}

// FloatToStr writes at most 15 significant digits with a decimal comma. 1/3 gives fifteen 3s, and
// 0.1+0.2 rounds to 0,3. 0.00001 stays plain but 0.000001 becomes 1E-6. 1e14 fits in 15 digits,
// while 1e15 would need 16 and switches to 1E15.
TEST(SysUtilsStrings, FloatToStrUsesFifteenDigitsTheDecimalCommaAndSwitchesToScientific) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},          {1.5, "1,5"},       {-2.25, "-2,25"},          {100.0, "100"},
        {0.1, "0,1"},        {1.0 / 3, "0,333333333333333"},               {0.00001, "0,00001"},
        {0.000001, "1E-6"},  {1.5e-7, "1,5E-7"}, {1e14, "100000000000000"}, {1e15, "1E15"},
        {123456789012345678.0, "1,23456789012346E17"}, {0.1 + 0.2, "0,3"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
    // NaN and infinities print as words, keeping the sign.
    EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
    EXPECT_EQ(FloatToStr(-INFINITY), "-INF");
}

// With the Russian settings: a comma before the decimals, a blank between thousands, "р." after.
TEST(SysUtilsStrings, FloatToStrFWritesTheFormatsWithTheSettingsSeparators) {
    // Rounding works on the 15-digit decimal form. 2.675 is stored slightly below 2.675 yet prints
    // 2,68. Ties round up: 1234.5 at four digits gives 1,235E+03, and 0.125 at two gives 0,13.
    // 99.996 carries into a new digit, giving 100,00. -0.001 rounds to zero and loses its sign.
    struct Case {
        double value;
        TFloatFormat format;
        // precision counts significant digits. digits is the number of decimals for ffFixed and
        // ffCurrency, and the minimum exponent width for ffGeneral and ffExponent. For example,
        // 1.5e-7 with digits 4 gives E-0007. ffGeneral writes no '+' on a positive exponent, but
        // ffExponent does.
        int precision, digits;
        const char* text;
    } cases[] = {
        {12.5, ffGeneral, 15, 0, "12,5"},
        {-0.5, ffGeneral, 15, 4, "-0,5"},
        {1.5e-7, ffGeneral, 15, 4, "1,5E-0007"},
        {1e20, ffGeneral, 15, 4, "1E0020"},
        {1.0 / 3, ffGeneral, 4, 0, "0,3333"},
        {0.0, ffGeneral, 15, 4, "0"},
        {12.5, ffFixed, 15, 2, "12,50"},
        {2.675, ffFixed, 15, 2, "2,68"},  // rounded from its 15 digits, not from the binary value
        {-0.001, ffFixed, 15, 2, "0,00"},
        {99.996, ffFixed, 15, 2, "100,00"},
        {1234567.891, ffCurrency, 15, 2, "1 234 567,89 р."},
        {-5.0, ffCurrency, 15, 2, "-5,00 р."},
        {1234.5, ffExponent, 4, 2, "1,235E+03"},  // a tie rounds up
        {0.125, ffGeneral, 2, 0, "0,13"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.text) << c.text;
}

// Only the comma separates decimals, so "12.5" fails. Outer blanks are trimmed, but inner ones ("1
// 000") are refused. ",5" without an integer part is accepted. An exponent marker needs digits
// after it.
TEST(SysUtilsStrings, StrToFloatReadsTheSettingsDecimalSeparatorOnly) {
    struct Case {
        const char* text;
        bool valid;
        double value;
    } cases[] = {
        {"12,5", true, 12.5}, {" -3,25 ", true, -3.25}, {"+7", true, 7}, {"1,5E3", true, 1500},
        {",5", true, 0.5},    {"12.5", false, 0},       {"", false, 0},  {"1 000", false, 0},
        {"1E", false, 0},     {"abc", false, 0},
    };
    for (const Case& c : cases) {
        // value is compared only for valid texts, so what a failed call leaves in it is not
        // checked here.
        double value = -1;
        EXPECT_EQ(TryStrToFloat(c.text, value), c.valid) << c.text;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_THROW(StrToFloat(""), EConvertError);
    try {
        StrToFloat("x1");
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x1' is not a valid floating point value");
    }
}

// For every ordered pair of the eleven texts, comparing the two sort keys as plain strings must
// give the same sign as AnsiCompareText. This includes equality for pairs that differ only in
// case, such as жук and Жук, so keys can be sorted without the comparer.
TEST(SysUtilsStrings, AnsiSortKeysCompareAsAnsiCompareText) {
    const String texts[] = {"", "a", "B", "ab", "Ёж", "Еж", "жук", "Жук", "1", "-", "z9"};
    for (const String& a : texts)
        for (const String& b : texts) {
            const int expected = AnsiCompareText(a, b);
            const int keyed = AnsiSortKey(a).compare(AnsiSortKey(b));
            EXPECT_EQ(expected < 0, keyed < 0) << a << " " << b;
            EXPECT_EQ(expected == 0, keyed == 0) << a << " " << b;
        }
}

// Width pads on the left, or on the right with '-'. Precision on %d adds zeros after the sign (-3
// becomes -03). On %s, precision cuts characters rather than bytes, and width counts characters
// too: Отчёт has five letters in ten bytes, so width 7 adds two blanks.
TEST(SysUtilsStrings, FormatSpecifiers) {
    struct Case {
        String format;
        String result;
    };
    String name = "Отчёт";
    // %x and %u show a negative int as 32 bits and an int64 as 64. A char prints through %s. In
    // "%1:s %0:s %s", the plain %s continues with the argument after the last indexed one, giving
    // "b a b".
    Case cases[] = {
        {Format("%s has %d pages", {name, 3}), "Отчёт has 3 pages"},
        {Format("%5d|%-5d|%.3d|%-6.2d|", {42, 42, 7, -3}), "   42|42   |007|-03   |"},
        {Format("%x %X %.4x", {255, 255, 10}), "FF FF 000A"},
        {Format("%x %u", {-1, -1}), "FFFFFFFF 4294967295"},
        {Format("%x", {std::int64_t{-1}}), "FFFFFFFFFFFFFFFF"},
        {Format("%d", {INT64_MIN}), "-9223372036854775808"},
        {Format("[%7s][%-7s][%.2s]", {name, "ab", name}), "[  Отчёт][ab     ][От]"},
        {Format("100%% %s", {'x'}), "100% x"},
        {Format("%1:s %0:s %s", {"a", "b"}), "b a b"},
        {Format("no args", {}), "no args"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.format, c.result);

    // Each of these throws EConvertError: an argument of the wrong type for its specifier, an
    // unknown or incomplete specifier, and too few arguments.
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    for (const char* format : {"%s", "%q", "%", "%5", "%.d", "%f"}) EXPECT_THROW(Format(format, {5}), EConvertError) << format;
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
}

// Without rfReplaceAll only the first match is replaced. Scanning resumes after the inserted text,
// so the "a" inside "xa" is not matched again. rfIgnoreCase folds Cyrillic too. An empty pattern
// leaves the text unchanged.
TEST(SysUtilsStrings, StringReplacePosAndQuotedStr) {
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", {}), "a+b-c");
    EXPECT_EQ(StringReplace("a-b-c", "-", "+", {rfReplaceAll}), "a+b+c");
    EXPECT_EQ(StringReplace("aAa", "a", "xa", {rfReplaceAll}), "xaAxa");  // no rescan of the replacement
    EXPECT_EQ(StringReplace("Abc abC", "ABC", "-", {rfIgnoreCase}), "- abC");
    EXPECT_EQ(StringReplace("Abc abC", "ABC", "-", {rfReplaceAll, rfIgnoreCase}), "- -");
    EXPECT_EQ(StringReplace("Файл ФАЙЛ файл", "файл", "F", {rfReplaceAll, rfIgnoreCase}), "F F F");
    EXPECT_EQ(StringReplace("abc", "", "x", {rfReplaceAll}), "abc");

    // Pos is 1-based and returns 0 both for no match and for an empty needle.
    EXPECT_EQ(Pos("b", "abcb"), 2);
    EXPECT_EQ(Pos("z", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);

    // Inner quotes are doubled and the whole text is wrapped in quotes.
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
}

// ExtractFilePath keeps the trailing slash. ExtractFileDir drops it, except for the root. The
// extension starts at the last dot after the last slash, so "u.d" in a folder name gives none, and
// a trailing dot gives ".". Drive is empty in each case.
TEST(SysUtilsFileNames, Parts) {
    struct Case {
        String name, path, dir, file, ext;
    } cases[] = {
        {"/home/u/rep.fr3", "/home/u/", "/home/u", "rep.fr3", ".fr3"},
        {"/home/u.d/rep", "/home/u.d/", "/home/u.d", "rep", ""},
        {"rep.tar.gz", "", "", "rep.tar.gz", ".gz"},
        {"/rep.frp", "/", "/", "rep.frp", ".frp"},
        {"/", "/", "/", "", ""},
        {"/home/u/", "/home/u/", "/home/u", "", ""},
        {"name.", "", "", "name.", "."},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(ExtractFileDrive(c.name), "") << c.name;
    }
    // ChangeFileExt appends when there is no extension, even when a folder name holds a dot. An
    // empty extension removes the old one.
    EXPECT_EQ(ChangeFileExt("/a/Orbelin", ".ini"), "/a/Orbelin.ini");
    EXPECT_EQ(ChangeFileExt("/a/rep.fp3", ".f3z"), "/a/rep.f3z");
    EXPECT_EQ(ChangeFileExt("/a.b/rep", ".ini"), "/a.b/rep.ini");
    EXPECT_EQ(ChangeFileExt("rep.fp3", ""), "rep");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a"), "/a");
    EXPECT_EQ(PathDelim, '/');
}

// GetCurrentDir must equal the canonical form of Dir. ExpandFileName joins relative names to it
// and collapses ., .. and doubled slashes: "x" need not exist, ".." above the root stays at the
// root, a trailing slash is kept, and an empty name stays empty.
TEST_F(SysUtilsFiles, ExpandFileNameResolvesAgainstTheCurrentFolder) {
    ASSERT_TRUE(SetCurrentDir(Dir));
    String cwd = GetCurrentDir();
    EXPECT_EQ(cwd, std::filesystem::canonical(Dir).string());
    EXPECT_EQ(ExpandFileName("rep.fr3"), cwd + "/rep.fr3");
    EXPECT_EQ(ExpandFileName("./x/../rep.fr3"), cwd + "/rep.fr3");
    EXPECT_EQ(ExpandFileName("sub/"), cwd + "/sub/");
    EXPECT_EQ(ExpandFileName("/a//b/./c/../d"), "/a/b/d");
    EXPECT_EQ(ExpandFileName("/../.."), "/");
    EXPECT_EQ(ExpandFileName(""), "");
    // A missing folder gives false rather than an exception.
    EXPECT_FALSE(SetCurrentDir(Path("missing")));
}

// FileExists is false for a folder and for an empty name. DirectoryExists is false for a file.
TEST_F(SysUtilsFiles, ExistenceCreationAndRemoval) {
    Touch("f.txt");
    EXPECT_TRUE(FileExists(Path("f.txt")));
    EXPECT_FALSE(FileExists(Dir));
    EXPECT_FALSE(FileExists(Path("none")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(Dir));
    EXPECT_FALSE(DirectoryExists(Path("f.txt")));

    // ForceDirectories creates every missing level and accepts a trailing slash. It returns true
    // when the levels already exist and false when a file blocks one. An empty name throws
    // EInOutError instead.
    EXPECT_TRUE(ForceDirectories(Path("a/b/c/")));
    EXPECT_TRUE(DirectoryExists(Path("a/b/c")));
    EXPECT_TRUE(ForceDirectories(Path("a/b")));          // already there
    EXPECT_FALSE(ForceDirectories(Path("f.txt/sub")));  // a file in the way
    EXPECT_THROW(ForceDirectories(""), EInOutError);

    // CreateDir fails on an existing folder. RemoveDir only removes an empty folder.
    EXPECT_TRUE(CreateDir(Path("d")));
    EXPECT_FALSE(CreateDir(Path("d")));
    EXPECT_FALSE(RemoveDir(Path("a")));  // not empty
    EXPECT_TRUE(RemoveDir(Path("d")));
    EXPECT_FALSE(DirectoryExists(Path("d")));

    // DeleteFile refuses a folder and returns false for a file that is already gone.
    EXPECT_FALSE(DeleteFile(Path("a")));  // a folder is no file
    EXPECT_TRUE(DeleteFile(Path("f.txt")));
    EXPECT_FALSE(DeleteFile(Path("f.txt")));
}

TEST_F(SysUtilsFiles, RenameFileNeverOverwrites) {
    Touch("a", "A");
    Touch("b", "B");
    // The target b exists, so the rename fails and both files stay as they were.
    EXPECT_FALSE(RenameFile(Path("a"), Path("b")));
    EXPECT_TRUE(FileExists(Path("a")));
    std::ifstream in(Path("b"));
    EXPECT_EQ(String(std::istreambuf_iterator<char>(in), {}), "B");
    EXPECT_TRUE(RenameFile(Path("a"), Path("c")));
    EXPECT_FALSE(FileExists(Path("a")));
    EXPECT_TRUE(FileExists(Path("c")));
    EXPECT_FALSE(RenameFile(Path("missing"), Path("d")));
}

// FileGetAttr gives faHidden for a name starting with a dot, faDirectory for a folder, -1 for a
// missing path and 0 for a plain file. faReadOnly clears all three write bits, so mode & 0222
// becomes 0. After faArchive, FileGetAttr reads 0, so the file is writable again and the archive
// bit is not kept.
TEST_F(SysUtilsFiles, AttributesMapToPermissions) {
    Touch("f");
    Touch(".hidden");
    EXPECT_EQ(FileGetAttr(Path("f")), 0);
    EXPECT_EQ(FileGetAttr(Path(".hidden")), faHidden);
    EXPECT_EQ(FileGetAttr(Dir), faDirectory);
    EXPECT_EQ(FileGetAttr(Path("none")), -1);

    EXPECT_EQ(FileSetAttr(Path("f"), faReadOnly), 0);
    EXPECT_EQ(FileGetAttr(Path("f")), faReadOnly);
    struct stat st;
    ASSERT_EQ(stat(Path("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(FileSetAttr(Path("f"), faArchive), 0);
    EXPECT_EQ(FileGetAttr(Path("f")), 0);
    // FileSetAttr returns 0 on success and nonzero for a missing file.
    EXPECT_NE(FileSetAttr(Path("none"), 0), 0);
}

// Dates count days from 1899-12-30 as 0: 1900-01-01 is 2 and 2000-01-01 is 36526. The valid range
// runs from year 1 (-693593) to 9999-12-31 (2958465).
TEST(SysUtilsDates, EncodeDecodeAndWeekdays) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);

    struct Case {
        int y, m, d;
    } dates[] = {{2000, 2, 29}, {1899, 12, 29}, {1, 1, 1}, {2024, 12, 31}, {1970, 1, 1}, {9999, 12, 31}};
    for (const Case& c : dates) {
        // A time of day moves away from day 0: -1.75 is 1899-12-29 at 18:00.
        TDateTime date = EncodeDate(c.y, c.m, c.d);
        WORD y, m, d;
        // DecodeDate must drop the time of day on either side of day 0 and still return the
        // original date.
        DecodeDate(date < 0 ? date - 0.75 : date + 0.75, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
    // These are refused: Feb 29 in a non-leap year (1900 is a century year not divisible by 400),
    // month 13, April 31, years outside 1..9999, and day 0.
    Case invalid[] = {{2023, 2, 29}, {1900, 2, 29}, {2000, 13, 1}, {2000, 4, 31}, {0, 1, 1}, {10000, 1, 1}, {2000, 1, 0}};
    for (const Case& c : invalid) EXPECT_THROW(EncodeDate(c.y, c.m, c.d), EConvertError) << c.y << "-" << c.m << "-" << c.d;

    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2023));

    // DayOfWeek runs from 1 for Sunday to 7 for Saturday, and stays correct for negative dates.
    EXPECT_EQ(DayOfWeek(0), 7);                         // 1899-12-30, a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 7)), 1);    // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);       // Monday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);  // before day 0
}

// Date must be Now with the fraction cut off. The local calendar reading is taken just before, so
// the date check allows one day of slack and the time check allows 5 seconds.
TEST(SysUtilsDates, NowIsTodaysLocalDate) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    TDateTime now = Now();
    TDateTime today = Date();
    EXPECT_EQ(today, std::trunc(now));
    WORD y, m, d;
    DecodeDate(today, y, m, d);
    // Allow for midnight passing between the two readings.
    TDateTime expected = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    EXPECT_LE(std::fabs(today - expected), 1.0);
    // The day fraction times 86400 gives seconds since midnight.
    double seconds = (now - today) * 86400;
    EXPECT_NEAR(seconds, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 5.0);
}

// Dates are read as day.month.year separated by dots. Blanks around the numbers and leading zeros
// in the year are allowed. Slashes, trailing text, extra or empty parts, a minus sign, an
// impossible day and an overlong year are refused. On failure TryStrToDate must leave value at -1.
TEST(SysUtilsDates, StrToDateReadsDayMonthYearWhateverTheLocale) {
    struct Case {
        const char* text;
        int y, m, d;
    } valid[] = {
        {"05.03.2004", 2004, 3, 5}, {" 5. 3.2004 ", 2004, 3, 5}, {"29.02.2000", 2000, 2, 29},
        {"01.01.02007", 2007, 1, 1}, {"31.12.9999", 9999, 12, 31},
    };
    for (const Case& c : valid) EXPECT_EQ(StrToDate(c.text), EncodeDate(c.y, c.m, c.d)) << c.text;
    const char* invalid[] = {"", "29.02.1900", "31.04.2007", "00.05.2007", "-1.05.2007", "05/03/2004",
                             "05.03.2004x", "1.2.3.4", "05..2004", "01.01.1234567890"};
    for (const char* text : invalid) {
        TDateTime value = -1;
        EXPECT_FALSE(TryStrToDate(text, value)) << text;
        EXPECT_EQ(value, -1) << text;
    }
    try {
        // The text is well formed but names no real day, and the message quotes it.
        StrToDate("31.02.2007");
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'31.02.2007' is not a valid date");
    }
}

// A missing year takes the current one. A two-digit year takes the century that places it within
// 50 years of the current year Y: the last two digits of Y+10 map to Y+10, and those of Y-60 map
// to Y+40.
TEST(SysUtilsDates, StrToDateCompletesShortAndMissingYearsFromTheCurrentOne) {
    WORD year, month, day;
    DecodeDate(Date(), year, month, day);
    EXPECT_EQ(StrToDate("5.3"), EncodeDate(year, 3, 5));
    // Two digits take the century that puts the year within 50 years of the current one.
    const int near = year + 10, far = year - 60;
    EXPECT_EQ(StrToDate("01.01." + std::to_string(near % 100)), EncodeDate(near, 1, 1));
    EXPECT_EQ(StrToDate("01.01." + std::to_string(far % 100)), EncodeDate(far + 100, 1, 1));
    // The loop finds the first year at or after Y-50 that ends in 07, which is the year that "7"
    // must resolve to.
    int seven = year - 50;
    while (seven % 100 != 7) ++seven;
    EXPECT_EQ(StrToDate("01.01.7"), EncodeDate(seven, 1, 1));
}

// mmmm and mmm give the full and short month names, ddd and dddd the short and full weekday, and
// ddddd the short date format. '/' prints the date separator, a dot here. Text in either kind of
// quotes is copied literally, and specifiers ignore case.
TEST(SysUtilsDates, FormatDateTimeInRussian) {
    const TDateTime date = EncodeDate(2007, 3, 5) + 0.75;  // a Monday, at 18:00
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"dd.mm.yyyy", "05.03.2007"}, {"d", "5"}, {"d.m.yy", "5.3.07"}, {"yyyymmdd", "20070305"},
        {"mmmm yyyy", "Март 2007"}, {"mmm", "мар"}, {"ddd, dddd", "Пн, понедельник"}, {"ddddd", "05.03.2007"},
        {"dd/mm", "05.03"}, {"\"d\" 'mm' d", "d mm 5"}, {"YYYY-MM-DD", "2007-03-05"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, date), c.text) << c.format;
    // Day 0 formats as 1899-12-30.
    EXPECT_EQ(FormatDateTime("yyyymmdd", 0), "18991230");
    EXPECT_EQ(FormatDateTime("mmmm", EncodeDate(2050, 12, 31)), "Декабрь");
}

// Setting RandSeed fixes the sequence from Random, and a different seed changes it. Random(7)
// stays within 0..6 and hits all seven values in 100 draws, and Random(0) gives 0. Randomize takes
// its seed from vclRandomizeHook when one is set, and otherwise from the clock, checked to within
// 2 seconds.
TEST(SysUtilsRandom, TheSeedFixesTheSequenceAndNumbersStayInRange) {
    auto sequence = [](std::uint32_t seed) {
        RandSeed = seed;
        std::vector<int> numbers;
        for (int i = 0; i < 100; ++i) numbers.push_back(Random(7));
        return numbers;
    };
    const std::vector<int> first = sequence(42);
    EXPECT_EQ(sequence(42), first);
    EXPECT_NE(sequence(43), first);
    for (int n : first) EXPECT_TRUE(n >= 0 && n < 7) << n;
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 7u) << "every value comes up";
    EXPECT_EQ(Random(0), 0);
    vclRandomizeHook = [] { return 42u; };
    Randomize();
    EXPECT_EQ(RandSeed, 42u);
    vclRandomizeHook = nullptr;
    Randomize();
    EXPECT_NEAR(static_cast<double>(RandSeed), static_cast<double>(std::time(nullptr)), 2.0);
}

// utimes sets both access and modification time to a fixed local time built with mktime. tm_mon 5
// is June, and tm_isdst -1 leaves daylight saving to mktime. FileDateToDateTime must turn
// FileAge's value back into that local time. A missing path and a folder both give -1.
TEST_F(SysUtilsFiles, FileAgeIsTheModificationTimeInLocalTime) {
    Touch("f");
    std::tm when{};
    when.tm_year = 2021 - 1900;
    when.tm_mon = 5;
    when.tm_mday = 14;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 30;
    when.tm_isdst = -1;
    timeval times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
    ASSERT_EQ(utimes(Path("f").c_str(), times), 0);
    int age = FileAge(Path("f"));
    ASSERT_NE(age, -1);
    TDateTime expected = EncodeDate(2021, 6, 14) + (13 * 3600 + 45 * 60 + 30) / 86400.0;
    EXPECT_NEAR(FileDateToDateTime(age), expected, 1e-9);
    EXPECT_EQ(FileAge(Path("none")), -1);
    EXPECT_EQ(FileAge(Dir), -1);
}

// ParamCount does not count argv[0], and an empty argument is still counted. Indexes out of range
// give "", the same as the empty argument. ParamStr(0) ignores argv[0] and returns the canonical
// path of the running program, checked against /proc/self/exe.
TEST(SysUtilsCommandLine, ParamsComeFromSetCommandLine) {
    char program[] = "orbelin";
    char first[] = "/tmp/Отчёт.fr3";
    char second[] = "";
    char* argv[] = {program, first, second};
    SetCommandLine(3, argv);
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(1), "/tmp/Отчёт.fr3");
    EXPECT_EQ(ParamStr(2), "");
    EXPECT_EQ(ParamStr(3), "");
    EXPECT_EQ(ParamStr(-1), "");
    // The program's own file, whatever argv[0] said.
    String self = ParamStr(0);
    EXPECT_EQ(self.front(), '/');
    EXPECT_TRUE(FileExists(self));
    EXPECT_EQ(std::filesystem::canonical("/proc/self/exe").string(), self);
    // Clearing with 0 and nullptr leaves no parameters behind for later tests.
    SetCommandLine(0, nullptr);
    EXPECT_EQ(ParamCount(), 0);
}

// EAbort is caught as Exception. SysErrorMessage returns the C library text for an errno, and
// EOSError keeps the code it was given.
TEST(SysUtilsExceptions, AbortAndSystemMessages) {
    EXPECT_THROW(Abort(), EAbort);
    try {
        Abort();
    } catch (const Exception& e) {
        EXPECT_NE(dynamic_cast<const EAbort*>(&e), nullptr);
    }
    EXPECT_EQ(SysErrorMessage(ENOENT), "No such file or directory");
    EOSError os("failed", 5);
    EXPECT_EQ(os.ErrorCode, 5);
}
