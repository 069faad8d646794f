/*
 * Checks a GDI-style drawing layer that paints onto Qt images and painters through device
 * contexts, by drawing with the usual GDI calls and reading the resulting pixels back. The GdiTest
 * fixture gives each test a fresh 48 by 32 white image, an image DC on it and a 12-pixel DejaVu
 * Sans font selected, plus helpers that read pixels, find coloured boxes and measure text. Clear
 * and Snapshot end the DC's painting before they touch the image, so call them between cases and
 * before comparing pictures. Two recorders, one for text calls and one for painted runs, are set
 * with a callback and cleared with nullptr before the test ends. The standalone tests cover
 * font-face resolution, system colours and the RECT helpers without the fixture.
 */
#include "win/Gdi.h"

#include "win/Gdi_p.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// kWhite matches the fixture's fill, so "painted" below always means "no longer white".
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Each test gets its own image, DC and font, so no selection, clip, origin or raster mode carries
// over from one test to the next.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        image = QImage(48, 32, QImage::Format_RGB32);
        image.fill(Qt::white);
        dc = gdiCreateImageDC(&image);
        // A negative height asks for a character height of 12 pixels rather than a cell height, as
        // in Win32.
        font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
        SelectObject(dc, font);
    }
    void TearDown() override {
        // The DC goes before the font it still holds selected.
        gdiDeleteDC(dc);
        DeleteObject(font);
    }

    // Ends the DC's painting first, then whites the whole image, so each case in a loop starts
    // from a blank picture.
    void Clear() {
        gdiEndPaint(dc);
        image.fill(Qt::white);
    }
    // Returns a deep copy, so later drawing leaves it unchanged and it can be compared with ==
    // against the image after more drawing.
    QImage Snapshot() {
        gdiEndPaint(dc);
        return image.copy();
    }
    // A pixel of the image itself, whatever the DC's origin.
    COLORREF At(int x, int y) {
        // Reads the QImage directly, bypassing the DC, so viewport origins and painter
        // translations do not shift it; GetPixel goes through the DC instead.
        const QRgb p = image.pixel(x, y);
        return RGB(static_cast<BYTE>(qRed(p)), static_cast<BYTE>(qGreen(p)), static_cast<BYTE>(qBlue(p)));
    }
    bool Painted(int x, int y) { return At(x, y) != kWhite; }
    int CountPainted() {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += Painted(x, y);
        return n;
    }
    // The bounding box of the pixels of one colour; empty when there are none.
    RECT BoxOf(COLORREF color) {
        // Starts inverted so the first match sets every side. right stays -1 only when no pixel
        // matched, and then an all-zero RECT is returned. One matching pixel at (3,4) gives
        // {3,4,4,5}, since right and bottom are exclusive.
        RECT box{1000, 1000, -1, -1};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (At(x, y) == color) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.right < 0 ? RECT{} : box;
    }
    // The width in pixels of text in the currently selected font; tests use it as the expected
    // width of measured or drawn text.
    SIZE Extent(const std::string& text) {
        SIZE size;
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }
    int LineHeight() {
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        // The selected font's full line height, which DrawText's one-line results are compared
        // against.
        return tm.tmHeight;
    }
    // The rect is taken by value and DT_CALCRECT is added, so nothing is drawn and the caller gets
    // back the adjusted rectangle.
    RECT Measure(const std::string& text, RECT rect, UINT flags) {
        DrawTextA(dc, text.c_str(), -1, &rect, flags | DT_CALCRECT);
        return rect;
    }

    QImage image;
    HDC dc = nullptr;
    HFONT font = nullptr;
};

TEST_F(GdiTest, ShapesLeaveOutTheRightAndBottomEdges) {
    HBRUSH black = CreateSolidBrush(kBlack);
    // Right and bottom are exclusive: the last column painted is 16 and the last row 12, while
    // column 17 and row 13 must stay white.
    const RECT box{5, 4, 17, 13};
    struct Case {
        const char* name;
        std::function<void()> draw;
    };
    const std::vector<Case> cases = {
        {"FillRect", [&] { FillRect(dc, &box, black); }},
        {"FrameRect", [&] { FrameRect(dc, &box, black); }},
        {"Rectangle", [&] { Rectangle(dc, box.left, box.top, box.right, box.bottom); }},
        {"Ellipse", [&] { Ellipse(dc, box.left, box.top, box.right, box.bottom); }},
        {"RoundRect", [&] { RoundRect(dc, box.left, box.top, box.right, box.bottom, 4, 4); }},
    };
    // The same eight probes serve all five shapes; for Ellipse and RoundRect they sit mid-edge,
    // where the curve reaches the box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        c.draw();
        EXPECT_TRUE(Painted(5, 8));    // left edge
        EXPECT_TRUE(Painted(16, 8));   // last column
        EXPECT_TRUE(Painted(11, 4));   // top edge
        EXPECT_TRUE(Painted(11, 12));  // last row
        EXPECT_FALSE(Painted(17, 8));
        EXPECT_FALSE(Painted(11, 13));
        EXPECT_FALSE(Painted(4, 8));
        EXPECT_FALSE(Painted(11, 3));
    }
    // Without a pen the filled area is one pixel smaller still.
    Clear();
    // With NULL_PEN only the brush fills, covering columns 5 to 15 and rows 4 to 11, so (16,8) and
    // (11,12) stay white while (15,11) is filled.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, black);
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    EXPECT_TRUE(Painted(15, 11));
    EXPECT_FALSE(Painted(16, 8));
    EXPECT_FALSE(Painted(11, 12));
    // Selecting a stock brush back first means the created brush is no longer in the DC when it is
    // deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(black);
}

TEST_F(GdiTest, LineToLeavesOutItsEndPoint) {
    struct Case {
        POINT from, to;
    };
    const std::vector<Case> cases = {
        {{2, 2}, {12, 2}}, {{12, 5}, {2, 5}}, {{3, 3}, {3, 15}}, {{4, 4}, {14, 14}}, {{30, 5}, {20, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        Clear();
        MoveToEx(dc, c.from.x, c.from.y, nullptr);
        LineTo(dc, c.to.x, c.to.y);
        EXPECT_TRUE(Painted(c.from.x, c.from.y));
        EXPECT_FALSE(Painted(c.to.x, c.to.y));
        // The pixel count is the larger of |dx| and |dy|: {30,5} to {20,9} has dx of -10 and dy of
        // 4, so 10 pixels.
        EXPECT_EQ(CountPainted(), std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y)));
        POINT pos;
        GetCurrentPositionEx(dc, &pos);
        // The current position moves to the end point even though that pixel is not drawn.
        EXPECT_EQ(pos, c.to);
    }
}

TEST_F(GdiTest, StyledPenShowsTheBackgroundColourInItsGapsWhenOpaque) {
    HPEN dot = CreatePen(PS_DOT, 1, kBlack);
    SelectObject(dc, dot);
    SetBkColor(dc, kRed);
    SetBkMode(dc, OPAQUE);
    MoveToEx(dc, 0, 1, nullptr);
    LineTo(dc, 12, 1);
    // The expected dot pattern is three on, three off, so it repeats every six pixels and is
    // indexed by x % 6.
    const std::vector<COLORREF> expected = {kBlack, kBlack, kBlack, kRed, kRed, kRed};
    for (int x = 0; x < 12; ++x) EXPECT_EQ(GetPixel(dc, x, 1), expected[x % 6]) << x;
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 0, 3, nullptr);
    LineTo(dc, 12, 3);
    // x = 4 falls in a gap (4 % 6 = 4); in TRANSPARENT mode the gap keeps the white beneath it.
    EXPECT_EQ(GetPixel(dc, 4, 3), kWhite);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(dot);
}

TEST_F(GdiTest, InvertingRasterOperationsDrawnTwiceRestoreThePixels) {
    HBRUSH stripe = CreateSolidBrush(RGB(30, 160, 90));
    // Three-pixel stripes every six pixels put both coloured and white pixels under every shape,
    // so the raster operations act on mixed destinations.
    for (int x = 0; x < image.width(); x += 6) {
        const RECT r{x, 0, x + 3, image.height()};
        FillRect(dc, &r, stripe);
    }
    const QImage before = Snapshot();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x12, 0x34, 0x56));
    HBRUSH brush = CreateSolidBrush(RGB(0x0F, 0xF0, 0x33));
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    const POINT zigzag[] = {{1, 30}, {10, 2}, {20, 28}, {40, 3}};
    auto drawAll = [&] {
        Rectangle(dc, 2, 2, 30, 20);
        Ellipse(dc, 10, 5, 40, 30);
        RoundRect(dc, 4, 8, 44, 26, 6, 6);
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, 47, 31);
        Polyline(dc, zigzag, 4);
    };
    // XOR with the same pen, NOT, and NOTXOR with the same pen each undo themselves, so a second
    // identical pass must restore the stripes exactly; the first pass must change something.
    for (int rop : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
        SCOPED_TRACE(rop);
        SetROP2(dc, rop);
        drawAll();
        EXPECT_NE(Snapshot(), before);
        drawAll();
        EXPECT_EQ(Snapshot(), before);
    }
    // A XOR pen combines its colour with the pixel: white ^ pen.
    SetROP2(dc, R2_XORPEN);
    // Row 31 at x = 4 lies in the white gap between stripes (0-2 and 6-8), and the one-pixel line
    // paints only x = 4, since LineTo leaves out its end: 0xFF ^ 0x12 gives 0xED, and so on.
    MoveToEx(dc, 4, 31, nullptr);
    LineTo(dc, 5, 31);
    EXPECT_EQ(GetPixel(dc, 4, 31), RGB(0xFF ^ 0x12, 0xFF ^ 0x34, 0xFF ^ 0x56));
    // Stock objects go back in before the created pen and brush are deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(stripe);
}

TEST_F(GdiTest, FocusRectangleInvertsEveryOtherFramePixelAndTwiceRestores) {
    const QImage before = Snapshot();
    // Frame rows are 3 and 8, columns 3 to 12; the right edge at x = 13 stays untouched.
    const RECT r{3, 3, 13, 9};
    DrawFocusRect(dc, &r);
    for (int x = 3; x < 12; ++x) {
        EXPECT_NE(Painted(x, 3), Painted(x + 1, 3)) << x;  // alternating along the top
        // Along the bottom row the inverted pixels are those where x + 8 is even: x = 4 gives 12
        // and is inverted, x = 5 is not.
        EXPECT_EQ(Painted(x, 8), (x + 8) % 2 == 0) << x;
    }
    EXPECT_FALSE(Painted(6, 5));   // inside
    EXPECT_FALSE(Painted(13, 3));  // right of the frame
    // Drawing the same focus rectangle again inverts the same pixels back.
    DrawFocusRect(dc, &r);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(GdiTest, DrawEdgeUsesTheClassicColours) {
    // The four cases each pair an outer ring and an inner ring from these four colours, in
    // different orders.
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW),
                   highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    struct Case {
        UINT edge;
        COLORREF outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    };
    const std::vector<Case> cases = {
        {EDGE_RAISED, light, dark, highlight, shadow},
        {EDGE_SUNKEN, shadow, highlight, dark, light},
        {EDGE_ETCHED, shadow, highlight, highlight, shadow},
        {EDGE_BUMP, light, dark, dark, light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        Clear();
        RECT r{4, 4, 20, 14};
        // With BF_RECT each ring is one pixel: the outer at columns 4 and 19 and rows 4 and 13,
        // the inner at 5 and 18 and rows 5 and 12. BF_MIDDLE fills the rest with the button face,
        // and BF_ADJUST pulls each side in by two pixels, giving {6,6,18,12}.
        DrawEdge(dc, &r, c.edge, BF_RECT | BF_ADJUST | BF_MIDDLE);
        EXPECT_EQ(GetPixel(dc, 4, 4), c.outerTopLeft);
        EXPECT_EQ(GetPixel(dc, 10, 4), c.outerTopLeft);
        EXPECT_EQ(GetPixel(dc, 19, 13), c.outerBottomRight);
        EXPECT_EQ(GetPixel(dc, 19, 4), c.outerBottomRight);  // the corners belong to the bottom-right
        EXPECT_EQ(GetPixel(dc, 4, 13), c.outerBottomRight);
        EXPECT_EQ(GetPixel(dc, 5, 5), c.innerTopLeft);
        EXPECT_EQ(GetPixel(dc, 18, 12), c.innerBottomRight);
        EXPECT_EQ(GetPixel(dc, 10, 8), GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(GetPixel(dc, 20, 8), kWhite);
        EXPECT_EQ(r, (RECT{6, 6, 18, 12}));
    }
    // Only the sides asked for, only the outer ring.
    Clear();
    RECT r{4, 4, 20, 14};
    // Only the bottom side of the outer ring is drawn, at row 13; BF_ADJUST then moves just that
    // side in by one pixel, from 14 to 13.
    DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_BOTTOM | BF_ADJUST);
    EXPECT_EQ(GetPixel(dc, 10, 13), dark);
    EXPECT_EQ(GetPixel(dc, 10, 12), kWhite);
    EXPECT_EQ(GetPixel(dc, 4, 8), kWhite);
    EXPECT_EQ(r, (RECT{4, 4, 20, 13}));
}

TEST_F(GdiTest, CalcRectMeasuresWithoutDrawing) {
    const int h = LineHeight();
    RECT r{10, 5, 10, 5};
    // The return value is the text height, and the empty starting rect grows right by the text
    // width and down by one line, from its own top-left.
    EXPECT_EQ(DrawTextA(dc, "Hello", -1, &r, DT_CALCRECT | DT_SINGLELINE), h);
    EXPECT_EQ(r, (RECT{10, 5, 10 + Extent("Hello").cx, 5 + h}));
    EXPECT_EQ(CountPainted(), 0);

    // Word break: the lines fill the width, the rectangle shrinks to the widest line.
    const int w = Extent("aaa bbb").cx;
    // The width w + 3 holds "aaa bbb" but not "aaa bbb ccc", so the text breaks into two lines and
    // the right edge shrinks to the wider line, w.
    EXPECT_EQ(Measure("aaa bbb ccc ddd", RECT{0, 0, w + 3, 0}, DT_WORDBREAK), (RECT{0, 0, w, 2 * h}));
    EXPECT_EQ(Measure("aaa\nbbb ccc", RECT{0, 0, 200, 0}, DT_WORDBREAK).bottom, 2 * h);
    // Without DT_WORDBREAK the line ends still split the text, and the empty line between the two
    // CRLFs counts as a third line.
    EXPECT_EQ(Measure("aaa\r\n\r\nbbb", RECT{0, 0, 200, 0}, 0).bottom, 3 * h);
    EXPECT_EQ(Measure("", RECT{0, 0, 200, 0}, DT_WORDBREAK), (RECT{0, 0, 0, 0}));
    // A word wider than the rectangle widens it, unless an edit control breaks it.
    const int word = Extent("abcdefghijkl").cx;
    // A single word wider than the rect keeps the word whole and widens the rect to it;
    // DT_EDITCONTROL instead cuts the word across at least three lines within the 20 pixels.
    EXPECT_EQ(Measure("abcdefghijkl", RECT{0, 0, 20, 0}, DT_WORDBREAK), (RECT{0, 0, word, h}));
    const RECT broken = Measure("abcdefghijkl", RECT{0, 0, 20, 0}, DT_WORDBREAK | DT_EDITCONTROL);
    EXPECT_LE(broken.right, 20);
    EXPECT_GE(broken.bottom, 3 * h);
}

TEST_F(GdiTest, PrefixCharactersAreNotMeasured) {
    struct Case {
        const char* text;
        UINT flags;
        const char* shown;
    };
    // A single & is removed and underlines the next letter, && shows one &, DT_HIDEPREFIX still
    // removes the &, and DT_NOPREFIX measures it as text.
    const std::vector<Case> cases = {
        {"&File", 0, "File"},
        {"Save &as", 0, "Save as"},
        {"A&&B", 0, "A&B"},
        {"&File", DT_HIDEPREFIX, "File"},
        {"&File", DT_NOPREFIX, "&File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Measure(c.text, RECT{0, 0, 0, 0}, c.flags | DT_SINGLELINE).right, Extent(c.shown).cx);
    }
}

TEST_F(GdiTest, EllipsisKeepsTheTextWithinTheWidth) {
    const RECT end = Measure("A rather long caption for this", RECT{0, 0, 60, 0}, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(end.right, 60);
    // Wider than the ellipsis alone, so some of the caption is kept before the "...".
    EXPECT_GT(end.right, Extent("...").cx);
    // Eight pixels of slack above ".../file.txt" let the path ellipsis keep the file name but not
    // the whole directory part.
    const int width = Extent(".../file.txt").cx + 8;
    const RECT path = Measure("/usr/share/some/folder/file.txt", RECT{0, 0, width, 0}, DT_SINGLELINE | DT_PATH_ELLIPSIS);
    EXPECT_LE(path.right, width);
    EXPECT_GE(path.right, Extent(".../file.txt").cx);
    // Text that fits is left alone.
    EXPECT_EQ(Measure("short", RECT{0, 0, 200, 0}, DT_SINGLELINE | DT_END_ELLIPSIS).right, Extent("short").cx);
}

TEST_F(GdiTest, ModifyStringWritesTheShortenedTextBack) {
    const std::string text = "A rather long caption";
    // Four spare bytes, zero-filled by the vector, leave room for the shortened text and a
    // terminator, so data() can be read as a C string afterwards.
    std::vector<char> buffer(text.size() + 4);
    std::copy(text.begin(), text.end(), buffer.begin());
    RECT r{0, 0, 60, 20};
    DrawTextA(dc, buffer.data(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    const std::string shown = buffer.data();
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // The text shown before the "..." must be the caption's own beginning.
    EXPECT_EQ(text.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0);
    EXPECT_LE(Extent(shown).cx, 60);
    // Without the flag, or when the text fits, the buffer stays as it was.
    char fits[16] = "short";
    r = RECT{0, 0, 200, 20};
    DrawTextA(dc, fits, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    EXPECT_STREQ(fits, "short");
    // The buffer is refilled with the original caption before the run without DT_MODIFYSTRING, so
    // an unchanged buffer is not left over from the earlier call.
    std::copy(text.begin(), text.end(), buffer.begin());
    r = RECT{0, 0, 60, 20};
    DrawTextA(dc, buffer.data(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(std::string(buffer.data(), text.size()), text);
}

TEST_F(GdiTest, EachBrokenLineIsAsWideAsTheToolkitMeasuresItAlone) {
    // Lines are weighed by adding up their characters' advances; right-aligned, each must still end
    // exactly at the edge, in faces with ligatures and kerning pairs and at several sizes.
    const std::string text = "office affine fjord WAVE Ty — «Счёт-фактура» № 17 от 12.03.2024 на сумму 1 234,56 руб. "
                             "Поставщик обязуется передать товар в течение пяти банковских дней";
    std::vector<GdiPaintedText> runs;
    // The recorder gets one call per painted run, here one per broken line, and lets the test
    // check where each line was placed.
    gdiSetPaintedTextRecorder([&runs](const GdiPaintedText& run) { runs.push_back(run); });
    for (const char* face : {"DejaVu Sans", "Arial", "Times New Roman"}) {
        for (int height : {-9, -12, -17}) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(height));
            HFONT lineFont = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
            HGDIOBJ old = SelectObject(dc, lineFont);
            runs.clear();
            // A 150-pixel-wide rect that is tall enough for every line.
            RECT r{0, 0, 150, 1000};
            DrawTextA(dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_RIGHT | DT_NOPREFIX);
            std::string joined;
            for (const GdiPaintedText& run : runs) {
                const std::string line = run.text.toStdString();
                // Right alignment means each line's start plus its toolkit-measured width lands
                // exactly on 150.
                EXPECT_EQ(run.baseline.x() + Extent(line).cx, 150) << line;
                EXPECT_LE(Extent(line).cx, 150) << line;
                // The lines joined by single spaces must give back the text, which holds no double
                // spaces, so every break falls on one blank and no character is lost or added.
                joined += (joined.empty() ? "" : " ") + line;
            }
            EXPECT_EQ(joined, text);
            // The fixture font goes back in before the line font is deleted, for each of the nine
            // face and size pairs.
            SelectObject(dc, old);
            DeleteObject(lineFont);
        }
    }
    gdiSetPaintedTextRecorder(nullptr);
}

// Of a line far wider than what can show of it, only the characters that can show go to the
// painter, each where it stands in the whole line: the picture is the toolkit's of the whole line,
// aligned, clipped or turned.
TEST_F(GdiTest, ALineFarWiderThanItsClipGoesToThePainterAsWhatShowsOfIt) {
    std::string line;
    // Three hundred numbered entries make a line thousands of pixels wide against a 240-pixel
    // image.
    for (int i = 0; i < 300; ++i) line += "Счёт №" + std::to_string(i) + " ";
    const QString whole = QString::fromStdString(line);
    QImage drawn(240, 40, QImage::Format_RGB32);
    HDC local = gdiCreateImageDC(&drawn);
    const HFONT upright = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    // An escapement and orientation of 1800 (tenths of a degree) give the upside-down font for the
    // TextOut case.
    const HFONT upsideDown = CreateFontA(-12, 0, 1800, 1800, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    const QFont qfont = gdiQFont(upright);
    const int width = QFontMetrics(qfont).horizontalAdvance(whole), ascent = QFontMetrics(qfont).ascent();
    const RECT box{10, 5, 230, 35};
    struct Case {
        const char* name;
        UINT format;  // DrawText's; 0: TextOut at (200, 30) upside down
        int x;        // where the toolkit starts the line
    };
    // Centred starts at (10 + 230 - width) / 2 and right-aligned at 230 - width, so both start far
    // to the left of the box when the line is this wide.
    const std::vector<Case> cases = {
        {"left", DT_LEFT, 10}, {"centred", DT_CENTER, (10 + 230 - width) / 2}, {"right", DT_RIGHT, 230 - width}, {"turned", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawn.fill(Qt::white);
        qsizetype painted = 0;
        // Counts the characters handed to the painter; it must stay below 300 although the whole
        // line is many times longer.
        gdiSetPaintedTextRecorder([&painted](const GdiPaintedText& run) { painted += run.text.size(); });
        SelectObject(local, c.format ? upright : upsideDown);
        RECT r = box;
        if (c.format)
            DrawTextA(local, line.c_str(), -1, &r, c.format | DT_SINGLELINE | DT_NOPREFIX);
        else
            TextOutA(local, 200, 30, line.c_str(), static_cast<int>(line.size()));
        gdiSetPaintedTextRecorder(nullptr);
        gdiEndPaint(local);
        QImage expected(drawn.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter p(&expected);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(qfont);
        p.setPen(Qt::black);
        if (c.format) {
            // QRect from two points is inclusive, so box.right - 1 and box.bottom - 1 give the
            // same pixels as the RECT's exclusive edges.
            p.setClipRect(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)));
            p.drawText(QPoint(c.x, box.top + ascent), whole);
        } else {
            // Translating to the reference point and rotating by -180 draws what the upside-down
            // TextOut at (200,30) should draw.
            p.translate(200, 30);
            p.rotate(-180);
            p.drawText(QPoint(0, ascent), whole);
        }
        p.end();
        // An exact pixel match: drawing only the visible characters, each at its place in the
        // whole line, must give the same picture as Qt drawing the whole line.
        EXPECT_TRUE(drawn == expected);
        EXPECT_LT(painted, 300) << "of " << whole.size() << " characters";
    }
    gdiDeleteDC(local);
    DeleteObject(upright);
    DeleteObject(upsideDown);
}

// A text cut where gdiLeadingLines says its first lines end is laid out by DrawText as the same
// lines: breaks at blanks and at line ends, prefixes, words cut for an edit control, unbroken and
// single lines, a byte-order mark and broken bytes alike.
TEST_F(GdiTest, ATextCutAfterItsLeadingLinesIsLaidOutAsTheSameLines) {
    struct Case {
        const char* name;
        std::string text;
        UINT format;
        int width;
    };
    const std::vector<Case> cases = {
        {"words", "один два  три четыре пять шесть", DT_WORDBREAK | DT_NOPREFIX, 50},
        {"line ends", "один\r\n\r\nдва три\nчетыре\r\n", DT_WORDBREAK | DT_NOPREFIX, 50},
        {"prefixes", "&Файл && &правка и&\r\nещё &строка", DT_WORDBREAK, 50},
        {"edit control", "длинноесловоещё и ещё", DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX, 40},
        {"unbroken", "первая строка\r\nвторая\r\nтретья", DT_NOPREFIX, 40},
        {"single line", "первая\r\nвторая", DT_SINGLELINE | DT_NOPREFIX, 40},
        {"odd bytes", "\xEF\xBB\xBFодин \xD0 два \xE2\x82 три \xF0\x9F\x98\x80 четыре", DT_WORDBREAK | DT_NOPREFIX, 40},
    };
    // Lays out text in a tall rect without clipping and returns each painted line, so the full
    // text and its cut prefix can be compared.
    const auto lines = [this](std::string_view text, UINT format, int width) {
        std::vector<std::string> drawn;
        gdiSetPaintedTextRecorder([&drawn](const GdiPaintedText& run) { drawn.push_back(run.text.toStdString()); });
        RECT r{0, 0, width, 1000};
        DrawTextA(dc, text.data(), static_cast<int>(text.size()), &r, format | DT_NOCLIP);
        gdiSetPaintedTextRecorder(nullptr);
        return drawn;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> all = lines(c.text, c.format, c.width);
        ASSERT_FALSE(all.empty());
        // Asking for up to one line more than exist checks that the count is capped at the real
        // number of lines.
        for (std::size_t wanted = 1; wanted <= all.size() + 1; ++wanted) {
            SCOPED_TRACE(wanted);
            const GdiLeadingLines leading = gdiLeadingLines(dc, c.text, c.width, c.format, static_cast<int>(wanted));
            const std::size_t count = std::min(wanted, all.size());
            EXPECT_EQ(leading.count, static_cast<int>(count));
            // When every line is asked for, the cut length must cover the whole text, trailing
            // line ends included.
            if (count == all.size()) {
                EXPECT_EQ(leading.length, c.text.size());
            }
            EXPECT_EQ(lines(std::string_view(c.text).substr(0, leading.length), c.format, c.width),
                      std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)));
        }
    }
}

TEST_F(GdiTest, DrawTextPlacesTheLineByTheAlignmentFlags) {
    // Text and background in one colour: the opaque cell shows where the line went, glyphs aside.
    SetTextColor(dc, kRed);
    SetBkColor(dc, kRed);
    SetBkMode(dc, OPAQUE);
    const int h = LineHeight();
    const int w = Extent("Wg").cx;
    const RECT area{4, 2, 44, 30};
    struct Case {
        UINT flags;
        RECT cell;
    };
    const std::vector<Case> cases = {
        {DT_SINGLELINE, {4, 2, 4 + w, 2 + h}},
        {DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {44 - w, 30 - h, 44, 30}},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, {(48 - w) / 2, (32 - h) / 2, (48 - w) / 2 + w, (32 - h) / 2 + h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Clear();
        RECT r = area;
        const int result = DrawTextA(dc, "Wg", -1, &r, c.flags);
        EXPECT_EQ(BoxOf(kRed), c.cell);
        // DrawText returns the height from the area's top to the bottom of the line: h for a
        // top-aligned line, 28 for a bottom-aligned one.
        EXPECT_EQ(result, c.cell.bottom - area.top);
    }
    // Clipped to the rectangle unless DT_NOCLIP.
    Clear();
    RECT small{4, 4, 10, 10};
    DrawTextA(dc, "Wide text", -1, &small, DT_SINGLELINE);
    // The text is wider than the 6-pixel square, so its opaque cell fills the square exactly when
    // clipped.
    EXPECT_EQ(BoxOf(kRed), small);
    DrawTextA(dc, "Wide text", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(BoxOf(kRed).right, 10);
}

// A font's escapement turns TextOut's run, its cell included, counter-clockwise about the
// reference point; the opaque cell in the text colour shows where the run went.
TEST_F(GdiTest, TextOutTurnsItsRunByTheFontsEscapement) {
    SetTextColor(dc, kRed);
    SetBkColor(dc, kRed);
    SetBkMode(dc, OPAQUE);
    const int w = Extent("W").cx;
    const int h = LineHeight();
    struct Case {
        int escapement;
        RECT cell;
    };
    // Escapement is in tenths of a degree, counter-clockwise. At 900 the run goes upward from
    // (24,16), so the cell spans w up and h to the right; -900 matches 2700.
    const std::vector<Case> cases = {
        {0, {24, 16, 24 + w, 16 + h}},
        {900, {24, 16 - w, 24 + h, 16}},
        {1800, {24 - w, 16 - h, 24, 16}},
        {2700, {24 - h, 16, 24, 16 + w}},
        {-900, {24 - h, 16, 24, 16 + w}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escapement);
        Clear();
        HFONT turned = CreateFontA(-12, 0, c.escapement, c.escapement, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                   "DejaVu Sans");
        HGDIOBJ old = SelectObject(dc, turned);
        TextOutA(dc, 24, 16, "W", 1);
        EXPECT_EQ(BoxOf(kRed), c.cell);
        SelectObject(dc, old);
        DeleteObject(turned);
    }
}

TEST_F(GdiTest, TextBackgroundFollowsTheBackgroundMode) {
    SetBkColor(dc, kRed);
    SetBkMode(dc, TRANSPARENT);
    // Spaces have no ink, so in TRANSPARENT mode nothing is painted; OPAQUE shows just the
    // background cell.
    TextOutA(dc, 5, 5, "   ", 3);
    EXPECT_EQ(CountPainted(), 0);
    SetBkMode(dc, OPAQUE);
    TextOutA(dc, 5, 5, "   ", 3);
    EXPECT_EQ(BoxOf(kRed), (RECT{5, 5, 5 + Extent("   ").cx, 5 + LineHeight()}));
    // ExtTextOut fills and clips to its rectangle.
    Clear();
    SetBkMode(dc, TRANSPARENT);
    const RECT box{20, 2, 30, 12};
    // ETO_OPAQUE fills the box with the background colour even in TRANSPARENT mode, and
    // ETO_CLIPPED keeps the wider text from spilling past x = 30.
    ExtTextOutA(dc, 22, 4, ETO_OPAQUE | ETO_CLIPPED, &box, "Wide text", 9, nullptr);
    EXPECT_EQ(BoxOf(kRed), box);
    EXPECT_FALSE(Painted(31, 6));
}

TEST_F(GdiTest, TextCallsAreRecorded) {
    std::vector<GdiTextCall> calls;
    gdiSetTextRecorder([&](const GdiTextCall& call) { calls.push_back(call); });
    // The sixth argument is the italic flag, set to 1 here, which is why the recorded call reports
    // italic as well as bold.
    HFONT bold = CreateFontA(-13, 0, 0, 0, FW_BOLD, 1, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    SelectObject(dc, bold);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, 40, 20};
    const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    DrawTextA(dc, "&OK", -1, &r, flags);
    // A DT_CALCRECT call is recorded too, with its flags as given.
    DrawTextA(dc, "&OK", -1, &r, flags | DT_CALCRECT);
    TextOutA(dc, 3, 4, "Hi", 2);
    gdiSetTextRecorder(nullptr);
    // Made after the recorder is cleared, so it must not show up among the three calls.
    TextOutA(dc, 3, 4, "unseen", 6);

    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, "DrawText");
    EXPECT_EQ(calls[0].text, "&OK");
    EXPECT_EQ(calls[0].rect, (RECT{0, 0, 40, 20}));
    EXPECT_EQ(calls[0].flags, flags);
    EXPECT_EQ(calls[0].textColor, RGB(1, 2, 3));
    EXPECT_EQ(calls[0].bkMode, TRANSPARENT);
    EXPECT_EQ(calls[0].fontName, "DejaVu Sans");
    EXPECT_EQ(calls[0].fontHeight, -13);
    EXPECT_TRUE(calls[0].bold);
    EXPECT_TRUE(calls[0].italic);
    EXPECT_FALSE(calls[0].underline);
    EXPECT_EQ(calls[1].flags, flags | DT_CALCRECT);
    EXPECT_EQ(calls[2].function, "TextOut");
    // For TextOut the recorded rect is the text's cell at the reference point.
    EXPECT_EQ(calls[2].rect, (RECT{3, 4, 3 + Extent("Hi").cx, 4 + LineHeight()}));
    SelectObject(dc, font);
    DeleteObject(bold);
}

TEST_F(GdiTest, ClippingAndViewportOrigin) {
    HBRUSH black = CreateSolidBrush(kBlack);
    const RECT all{0, 0, 48, 32};
    IntersectClipRect(dc, 10, 10, 20, 20);
    // The saved state holds the 10..20 square clip, so RestoreDC must bring it back after the
    // exclusion.
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, 10, 10, 15, 20);
    FillRect(dc, &all, black);
    // Excluding the left half of the square leaves columns 15 to 19 filled.
    EXPECT_EQ(BoxOf(kBlack), (RECT{15, 10, 20, 20}));
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{15, 10, 20, 20}));
    EXPECT_TRUE(RestoreDC(dc, saved));
    FillRect(dc, &all, black);
    EXPECT_EQ(BoxOf(kBlack), (RECT{10, 10, 20, 20}));
    // Removes the clip so the viewport part starts with no clip.
    SelectClipRgn(dc, nullptr);

    // Drawing and the clip box follow the viewport origin; a clip set earlier stays where it was.
    Clear();
    IntersectClipRect(dc, 0, 0, 30, 30);
    // The clip was set in device pixels before the origin moved, so it stays at 0..30 on the
    // image, while drawing shifts by (5,6).
    SetViewportOrgEx(dc, 5, 6, nullptr);
    const RECT small{0, 0, 2, 2};
    FillRect(dc, &small, black);
    EXPECT_EQ(BoxOf(kBlack), (RECT{5, 6, 7, 8}));
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    // Seen through the new origin, the unchanged clip reads as {-5,-6,25,24}.
    EXPECT_EQ(box, (RECT{-5, -6, 25, 24}));
    // GetPixel takes logical coordinates, so (0,0) reads image pixel (5,6), filled just above.
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
    DeleteObject(black);
}

TEST_F(GdiTest, BitBltCombinesImageDCs) {
    QImage sourceImage(8, 8, QImage::Format_RGB32);
    sourceImage.fill(QColor(0x0F, 0xF0, 0x55));
    HDC source = gdiCreateImageDC(&sourceImage);
    struct Case {
        DWORD rop;
        COLORREF before, after;
    };
    const COLORREF s = RGB(0x0F, 0xF0, 0x55);
    const COLORREF d = RGB(0x33, 0x33, 0xCC);
    const std::vector<Case> cases = {
        {SRCCOPY, d, s},
        {SRCAND, d, RGB(0x03, 0x30, 0x44)},
        {SRCPAINT, d, RGB(0x3F, 0xF3, 0xDD)},
        {SRCINVERT, d, RGB(0x3C, 0xC3, 0x99)},
        {NOTSRCCOPY, d, RGB(0xF0, 0x0F, 0xAA)},
        {DSTINVERT, d, RGB(0xCC, 0xCC, 0x33)},
        {BLACKNESS, d, kBlack},
        {WHITENESS, d, kWhite},
    };
    HBRUSH fill = CreateSolidBrush(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rop);
        const RECT r{0, 0, 48, 32};
        // Refilled each case, so each operation starts from the same destination colour d.
        FillRect(dc, &r, fill);
        // The 4 by 4 block lands on columns and rows 10 to 13; (14,13) lies just outside and keeps
        // d.
        EXPECT_TRUE(BitBlt(dc, 10, 10, 4, 4, source, 2, 2, c.rop));
        EXPECT_EQ(GetPixel(dc, 10, 10), c.after);
        EXPECT_EQ(GetPixel(dc, 13, 13), c.after);
        EXPECT_EQ(GetPixel(dc, 14, 13), c.before);
    }
    // Only what the source holds is copied.
    const RECT all{0, 0, 48, 32};
    FillRect(dc, &all, fill);
    // From (6,6) the 8 by 8 source has only 2 by 2 pixels, so only (10,10) to (11,11) change and
    // (12,12) keeps d.
    BitBlt(dc, 10, 10, 4, 4, source, 6, 6, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 11, 11), s);
    EXPECT_EQ(GetPixel(dc, 12, 12), d);
    gdiDeleteDC(source);
    DeleteObject(fill);
}

TEST_F(GdiTest, PainterDCsLeaveThePainterAsTheyFoundIt) {
    QImage target(10, 10, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    painter.translate(2, 3);
    painter.setPen(QColor(Qt::green));
    // The DC draws through the painter's own translation, so logical (0,0) lands on target pixel
    // (2,3).
    HDC pdc = gdiCreatePainterDC(&painter);
    HBRUSH black = CreateSolidBrush(kBlack);
    const RECT r{0, 0, 1, 1};
    FillRect(pdc, &r, black);
    EXPECT_EQ(GetPixel(pdc, 0, 0), kBlack);  // read through the painter's own translation
    SetROP2(pdc, R2_XORPEN);
    SelectObject(pdc, GetStockObject(WHITE_PEN));
    MoveToEx(pdc, 1, 1, nullptr);
    // The white XOR pen turns white target pixels black; logical row 1 is target row 4.
    LineTo(pdc, 4, 1);
    // Drawing through the DC must leave the painter's pen and composition mode as they were
    // before.
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    gdiDeleteDC(pdc);
    // The painter is ended after the DC is deleted, and only then is the target's raw image
    // checked.
    painter.end();
    EXPECT_EQ(target.pixel(2, 3), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(3, 4), qRgb(0, 0, 0));  // white ^ white pen

    // A painter on something that is no image cannot be read.
    QPixmap pixmap(4, 4);
    QPainter pixmapPainter(&pixmap);
    HDC pixmapDC = gdiCreatePainterDC(&pixmapPainter);
    // A painter on a pixmap has no image to read, so GetPixel answers CLR_INVALID.
    EXPECT_EQ(GetPixel(pixmapDC, 0, 0), CLR_INVALID);
    gdiDeleteDC(pixmapDC);
    DeleteObject(black);
}

TEST_F(GdiTest, DeviceIsAScreenOf96DpiWith32BitColour) {
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    // The horizontal resolution is the width of the fixture's image.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 48);
}

TEST_F(GdiTest, SelectObjectAnswersThePreviousObject) {
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    // The fixture selected only a font, so the pen in the DC is still the stock black pen.
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_TRUE(DeleteObject(pen));
    // A second delete of the same pen fails, and selecting the deleted handle answers null.
    EXPECT_FALSE(DeleteObject(pen));  // gone
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
    // Deleting a stock object reports success, yet it can still be selected afterwards.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects stay usable
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), GetStockObject(WHITE_BRUSH));
}

TEST(GdiFonts, MissingFacesMapToInstalledLookAlikes) {
    const QStringList installed = QFontDatabase::families();
    struct Case {
        const char* face;
        std::set<std::string> expected;
    };
    // Each face maps to one of its listed look-alikes; the lower-case "dejavu sans" must resolve
    // to the installed family's own spelling.
    const std::vector<Case> cases = {
        {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
        {"Arial", {"Liberation Sans", "DejaVu Sans"}},
        {"Tahoma", {"Liberation Sans", "DejaVu Sans"}},
        {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
        {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
        {"dejavu sans", {"DejaVu Sans"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const std::string family = gdiResolveFontFamily(c.face);
        EXPECT_TRUE(c.expected.count(family)) << family;
        // The chosen family must also be installed, not just named.
        EXPECT_TRUE(installed.contains(QString::fromStdString(family))) << family;
    }
}

TEST(GdiColours, SystemColoursAreTheClassicScheme) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    // An index with no colour answers 0.
    EXPECT_EQ(GetSysColor(99), 0u);
    QImage image(4, 4, QImage::Format_RGB32);
    HDC dc = gdiCreateImageDC(&image);
    const RECT r{0, 0, 4, 4};
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(64, 64, 64));
    // An index plus one passed as a brush paints that system colour, here the window colour.
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));  // a colour index + 1 serves as a brush
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    gdiDeleteDC(dc);
}

TEST(GdiRects, RectangleHelpers) {
    RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, out;
    // These helpers take references rather than pointers, except OffsetRect.
    EXPECT_TRUE(IntersectRect(out, a, b));
    EXPECT_EQ(out, (RECT{5, 5, 10, 10}));
    // Rectangles that only share an edge do not intersect, and the output is then zeroed.
    EXPECT_FALSE(IntersectRect(out, a, RECT{10, 0, 20, 10}));  // touching edges do not meet
    EXPECT_EQ(out, RECT{});
    EXPECT_TRUE(UnionRect(out, a, b));
    EXPECT_EQ(out, (RECT{0, 0, 15, 15}));
    EXPECT_TRUE(PtInRect(a, POINT{0, 9}));
    EXPECT_FALSE(PtInRect(a, POINT{10, 5}));
    EXPECT_TRUE(IsRectEmpty(RECT{3, 3, 3, 8}));
    // Inflating by (2,-1) widens by 2 on each side and narrows by 1 at the top and bottom:
    // {-2,1,12,9}.
    InflateRect(a, 2, -1);
    EXPECT_EQ(a, (RECT{-2, 1, 12, 9}));
    OffsetRect(&a, 2, -1);
    EXPECT_EQ(a, (RECT{0, 0, 14, 8}));
}

}  // namespace
