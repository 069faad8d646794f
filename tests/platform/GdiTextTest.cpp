// DrawText's line breaking and ellipses, without a device context: every character is ten pixels
// wide, so the widths in the tables count characters.
#include "win/GdiInternals_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both measures give ten pixels per character: width serves the ellipsis functions, and pieces
// serves the line breaker, ignoring its text because advance depends only on the length of the
// span.
struct TenPixelsPerCharacter {
    struct Pieces {
        // The span is half-open, so advance(2, 5) covers three characters and gives 30.
        double advance(int begin, int end) const { return 10.0 * (end - begin); }
    };
    int width(const QString& text) const { return 10 * static_cast<int>(text.size()); }
    Pieces pieces(const QString&) const { return {}; }
};

// Turns each half-open (begin, end) pair from wordBreak into its substring, so the cases compare
// whole lines as text rather than as offsets.
std::vector<std::string> Broken(const std::string& text, int maxWidth, bool breakWords) {
    const QString s = QString::fromStdString(text);
    std::vector<std::string> lines;
    for (const auto& [begin, end] : gdi::wordBreak(s, TenPixelsPerCharacter{}.pieces(s), maxWidth, breakWords))
        lines.push_back(s.mid(begin, end - begin).toStdString());
    return lines;
}

// underline is an index into text, with -1 for none; shown and shownUnderline are the text and
// underline expected after shortening.
struct EllipsisCase {
    std::string name;
    bool path;  // DT_PATH_ELLIPSIS, else DT_END_ELLIPSIS
    std::string text;
    int underline;
    int maxWidth;
    std::string shown;
    int shownUnderline;
};

}  // namespace

TEST(GdiLineBreaking, BreaksAtBlanksIntoLinesNoWiderThanTheRectangle) {
    struct Case {
        std::string name;
        std::string text;
        int maxWidth;
        bool breakWords;
        std::vector<std::string> lines;
    };
    // In BreaksAtTheBlank, "abc def" needs 70 pixels and only 60 fit, so it breaks at the blank
    // into "abc" (30) and "def" (30). In the last case a width of 5 holds no character, yet every
    // line still takes one.
    const std::vector<Case> cases = {
        {"EmptyTextIsOneEmptyLine", "", 50, false, {""}},
        {"FitsOnOneLine", "abc def", 70, false, {"abc def"}},
        {"BreaksAtTheBlank", "abc def", 60, false, {"abc", "def"}},
        {"BlanksAtABreakAreDropped", "abc   def", 50, false, {"abc", "def"}},
        {"LeadingBlanksStay", "  abc", 50, false, {"  abc"}},
        {"TrailingBlanksMakeNoLine", "abc   ", 30, false, {"abc"}},
        {"EachLineTakesAllWordsThatFit", "a b c d e", 30, false, {"a b", "c d", "e"}},
        {"ALongWordStaysWhole", "abcdefgh ij", 50, false, {"abcdefgh", "ij"}},
        {"ALongWordIsCutForAnEditControl", "abcdefgh ij", 30, true, {"abc", "def", "gh", "ij"}},
        {"ACutTakesOneCharacterEvenWhenNoneFits", "abc", 5, true, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Broken(c.text, c.maxWidth, c.breakWords), c.lines);
    }
}

TEST(GdiLineBreaking, EllipsesShortenALineUntilItFits) {
    // At 60 pixels six characters fit, and the dots take three, leaving "abc...". For the paths,
    // ".../file.txt" is twelve characters (120), and at 150 the three spare characters go to
    // "/ho". In UnderlineInTheCutGoes, index 5 lies past the kept "abc", so the underline becomes
    // -1.
    const std::vector<EllipsisCase> cases = {
        {"CutAtTheEnd", false, "abcdefgh", -1, 60, "abc...", -1},
        {"NothingFitsButTheDots", false, "abcdefgh", -1, 25, "...", -1},
        {"UnderlineBeforeTheCutStays", false, "abcdefgh", 1, 60, "abc...", 1},
        {"UnderlineInTheCutGoes", false, "abcdefgh", 5, 60, "abc...", -1},
        {"PathKeepsTheFileName", true, "/home/user/file.txt", -1, 120, ".../file.txt", -1},
        {"PathKeepsWhatFitsOfTheFolders", true, "/home/user/file.txt", -1, 150, "/ho.../file.txt", -1},
        {"BackslashesSeparateToo", true, "C:\\dir\\name.txt", -1, 150, "C:\\...\\name.txt", -1},
        {"PathWithoutSeparatorIsCutAtTheEnd", true, "filename.txt", -1, 60, "fil...", -1},
    };
    for (const EllipsisCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ellipsis functions change the line in place, so its text and underline are read
        // back after the call.
        gdi::TextLine line{QString::fromStdString(c.text), c.underline, 0};
        if (c.path)
            gdi::pathEllipsis(line, TenPixelsPerCharacter{}, c.maxWidth);
        else
            gdi::endEllipsis(line, TenPixelsPerCharacter{}, c.maxWidth);
        EXPECT_EQ(line.text.toStdString(), c.shown);
        EXPECT_EQ(line.underline, c.shownUnderline);
    }
}

// DrawText reads its text a character at a time as the toolkit decodes the whole: a byte that
// starts no valid character (a stray, overlong, surrogate, too large or cut short one) is one
// replacement character, the next byte starts afresh.
TEST(GdiUtf8, EachCharacterDecodesAsTheToolkitDecodesTheWholeText) {
    const std::vector<std::string> texts = {
        "plain",         "Счёт № 17",         "\xE2\x82\xAC",         "\xF0\x9F\x98\x80",     "\xD0",
        "\xE2\x82",      "\x80\x80x",         "\xC0\xAF",           "\xED\xA0\x80",     "\xF4\x90\x80\x80",
        "\xE0\x80\xAF",  "\xF0\x8F\xBF\xBF",  "\xFFz",               "\xE2\x82\xE2\x82\xAC", "\xF4\x8F\xBF\xBF",
        "\xEF\xBF\xBE",  "a\xD0\nb",
    };
    for (const std::string& text : texts) {
        QString decoded;
        // Each decodeUtf8 result gives a code point and the number of bytes it used; the view
        // advances by that count, so the loop ends only if every count is positive.
        for (std::string_view rest = text; !rest.empty();) {
            const gdi::Utf8Char c = gdi::decodeUtf8(rest);
            decoded += QString::fromUcs4(&c.code, 1);
            rest.remove_prefix(static_cast<std::size_t>(c.length));
        }
        // On failure the bytes are printed as hex, since the text itself may not print.
        EXPECT_EQ(decoded, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
            << QByteArray::fromStdString(text).toHex().toStdString();
    }
}
