#include "zjlib/Fclr.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>
#include <vector>

namespace {

TZJHSLColor FromRGB(TColor color) {
    TZJHSLColor c;
    c.R = GetRValue(color);
    c.G = GetGValue(color);
    c.B = GetBValue(color);
    zjRGBToHSL(c);
    return c;
}

TZJHSLColor FromHSL(double h, double s, double l) {
    TZJHSLColor c;
    c.H = h;
    c.S = s;
    c.L = l;
    zjHSLToRGB(c);
    return c;
}

constexpr TColor Background = clBlack;

// A bitmap on a black background that the fills paint into through its canvas handle.
struct Board {
    TBitmap Bitmap;
    Board(int width, int height) {
        Bitmap.SetSize(width, height);
        Bitmap.Canvas()->Brush()->SetColor(Background);
        Bitmap.Canvas()->FillRect(Rect(0, 0, width, height));
    }
    HDC DC() { return Bitmap.Canvas()->Handle(); }
    TColor At(int x, int y) { return Bitmap.Canvas()->Pixels(x, y); }
    double LightnessAt(int x, int y) { return FromRGB(At(x, y)).L; }
    bool UntouchedOutside(const TRect& r) {
        for (int y = 0; y < Bitmap.Height(); ++y)
            for (int x = 0; x < Bitmap.Width(); ++x)
                if (!PtInRect(r, Point(x, y)) && At(x, y) != Background) return false;
        return true;
    }
    bool Untouched() { return UntouchedOutside(Rect(0, 0, 0, 0)); }
};

}  // namespace

TEST(FclrTest, RGBToHSLKnownColours) {
    const std::tuple<TColor, double, double, double> cases[] = {
        {clRed, 0, 1, 0.5},
        {clLime, 120, 1, 0.5},
        {clBlue, 240, 1, 0.5},
        {static_cast<TColor>(RGB(200, 200, 100)), 60, 100.0 / 210, 300.0 / 510},  // red and green tie
        {static_cast<TColor>(RGB(200, 100, 200)), 300, 100.0 / 210, 300.0 / 510}, // red and blue tie
        {static_cast<TColor>(RGB(0, 51, 102)), 210, 1, 0.2},
        {clGray, 0, 0, 128.0 / 255},
        {clWhite, 0, 0, 1},
        {clBlack, 0, 0, 0},
    };
    for (const auto& [color, h, s, l] : cases) {
        const TZJHSLColor hsl = FromRGB(color);
        EXPECT_NEAR(hsl.H, h, 1e-9) << std::hex << color;
        EXPECT_NEAR(hsl.S, s, 1e-9) << std::hex << color;
        EXPECT_NEAR(hsl.L, l, 1e-9) << std::hex << color;
    }
}

TEST(FclrTest, HSLToRGB) {
    struct Case {
        double h, s, l;
        BYTE r, g, b;
    };
    const Case cases[] = {
        {0, 1, 0.5, 255, 0, 0},     {120, 1, 0.5, 0, 255, 0},  {240, 1, 0.5, 0, 0, 255},
        {0, 0, 0.5, 127, 127, 127}, {90, 0.5, 0.75, 191, 223, 159},
        // Only a saturation of exactly 0 is a grey: a negative one takes the general formula
        // (m2 = 0.25, m1 = 0.75), where the twin in the QX library gives grey 127.
        {0, -0.5, 0.5, 63, 191, 191},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.l);
        const TZJHSLColor rgb = FromHSL(c.h, c.s, c.l);
        EXPECT_EQ(rgb.R, c.r);
        EXPECT_EQ(rgb.G, c.g);
        EXPECT_EQ(rgb.B, c.b);
    }
    // Full lightness is white whatever the hue and saturation (the light gradients end there).
    for (double s : {0.13, 0.4, 0.57, 1.0})
        for (double h : {0.0, 75.0, 200.0, 330.0}) {
            const TZJHSLColor c = FromHSL(h, s, 1.0);
            EXPECT_EQ(static_cast<TColor>(RGB(c.R, c.G, c.B)), clWhite) << h << " " << s;
        }
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                TZJHSLColor c = FromRGB(static_cast<TColor>(RGB(BYTE(r), BYTE(g), BYTE(b))));
                zjHSLToRGB(c);
                ASSERT_TRUE(c.R <= r && c.R >= r - 1 && c.G <= g && c.G >= g - 1 && c.B <= b && c.B >= b - 1)
                    << r << "," << g << "," << b;
            }
}

TEST(FclrTest, HueToChannelSegments) {
    const std::tuple<double, int> cases[] = {
        {30, 127}, {100, 229}, {210, 127}, {300, 25}, {390, 127}, {-330, 127},
    };
    for (const auto& [hue, expected] : cases) EXPECT_EQ(zjHueToChannel(hue, 0.9, 0.1), expected) << hue;
}

TEST(FclrTest, FillGradientRunsFromTheFirstColourToTheLast) {
    // Hue 0 to 240 over five bands: the first band is red itself, the last blue.
    const TColor bands[] = {clRed, clYellow, clLime, clAqua, clBlue};
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        Board board(9, 9);
        const TRect r = horizontal ? Rect(2, 1, 7, 8) : Rect(1, 2, 8, 7);
        zjFillGradient(board.DC(), r.left, r.top, r.right, r.bottom, clRed, clBlue, horizontal);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(horizontal ? board.At(2 + i, 1) : board.At(1, 2 + i), bands[i]) << i;
            EXPECT_EQ(horizontal ? board.At(2 + i, 7) : board.At(7, 2 + i), bands[i]) << i;
        }
        EXPECT_TRUE(board.UntouchedOutside(r));
    }
    // The hue is not wrapped: magenta (300) to red (0) runs down through blue.
    Board board(6, 2);
    zjFillGradient(board.DC(), 0, 0, 6, 2, clFuchsia, clRed, true);
    const TColor down[] = {clFuchsia, clBlue, clAqua, clLime, clYellow, clRed};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(board.At(i, 1), down[i]) << i;
}

TEST(FclrTest, LightGradientStartsAtTheColourAndEndsAtWhite) {
    // Ten bands of red: lightness 0.5 + i/18, the colour itself at one edge and white at the other;
    // the 0.98 cap leaves the last band at (255, 244, 244).
    struct Case {
        bool horizontal;
        bool reverse;
    };
    for (const Case& c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}})
        for (bool cap98 : {false, true}) {
            SCOPED_TRACE(testing::Message() << "horizontal " << c.horizontal << " reverse " << c.reverse << " cap "
                                            << cap98);
            Board board(12, 12);
            const TRect r = c.horizontal ? Rect(1, 3, 11, 9) : Rect(3, 1, 9, 11);
            if (c.horizontal)
                zjFillLightGradient(board.DC(), r.left, r.top, r.right, r.bottom, clRed, c.reverse, true, cap98);
            else
                zjFillLightGradientVert(board.DC(), r.left, r.top, r.right, r.bottom, clRed, c.reverse, cap98);
            auto band = [&](int i) {
                const int at = c.reverse ? 10 - i : 1 + i;
                return c.horizontal ? board.At(at, 5) : board.At(5, at);
            };
            EXPECT_EQ(band(0), clRed);
            EXPECT_EQ(band(9), cap98 ? static_cast<TColor>(RGB(255, 244, 244)) : clWhite);
            std::set<TColor> distinct;
            for (int i = 0; i < 10; ++i) {
                distinct.insert(band(i));
                const TColor t = band(i);
                EXPECT_NEAR(FromRGB(t).L, std::min(0.5 + i / 18.0, cap98 ? 0.98 : 1.0), 0.003) << i;
            }
            EXPECT_EQ(distinct.size(), 10u);
            EXPECT_TRUE(board.UntouchedOutside(r));
        }
}

TEST(FclrTest, TinyOrInvertedRectanglesDrawNothing) {
    using Fill = std::function<void(HDC, const TRect&)>;
    const std::vector<std::pair<const char*, Fill>> fills = {
        {"Gradient horz", [](HDC dc, const TRect& r) { zjFillGradient(dc, r.left, r.top, r.right, r.bottom, clRed, clBlue, true); }},
        {"Gradient vert", [](HDC dc, const TRect& r) { zjFillGradient(dc, r.left, r.top, r.right, r.bottom, clRed, clBlue, false); }},
        {"Light horz", [](HDC dc, const TRect& r) { zjFillLightGradient(dc, r.left, r.top, r.right, r.bottom, clRed, false, true, false); }},
        {"Light horz reverse", [](HDC dc, const TRect& r) { zjFillLightGradient(dc, r.left, r.top, r.right, r.bottom, clRed, true, true, true); }},
        {"Light vert", [](HDC dc, const TRect& r) { zjFillLightGradientVert(dc, r.left, r.top, r.right, r.bottom, clRed, false, false); }},
        {"Light vert reverse", [](HDC dc, const TRect& r) { zjFillLightGradientVert(dc, r.left, r.top, r.right, r.bottom, clRed, true, true); }},
    };
    // Empty, inverted, and one band deep in either direction (a single band has nothing to span).
    const TRect rects[] = {Rect(2, 2, 2, 8), Rect(2, 2, 8, 2), Rect(8, 2, 2, 8), Rect(2, 8, 8, 2),
                           Rect(2, 2, 3, 3)};
    for (const auto& [name, fill] : fills)
        for (const TRect& r : rects) {
            Board board(10, 10);
            fill(board.DC(), r);
            EXPECT_TRUE(board.Untouched()) << name << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
    // One band deep along the gradient only: horizontal over one column, vertical over one row.
    Board column(10, 10);
    zjFillLightGradient(column.DC(), 4, 0, 5, 10, clRed, false, true, false);
    EXPECT_TRUE(column.Untouched());
    Board row(10, 10);
    zjFillGradient(row.DC(), 0, 4, 10, 5, clRed, clBlue, false);
    EXPECT_TRUE(row.Untouched());
    // Two bands are enough: the colour and white.
    Board two(10, 10);
    zjFillLightGradientVert(two.DC(), 0, 0, 10, 2, clRed, false, false);
    EXPECT_EQ(two.At(0, 0), clRed);
    EXPECT_EQ(two.At(0, 1), clWhite);
}


TEST(FclrScreen, TheScreenHas32BitColour) { EXPECT_EQ(zjScreenColorDepth(), 32); }
