#include "qxlib/Nclr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <tuple>
#include <vector>

namespace {

TQXHSLColor FromRGB(BYTE r, BYTE g, BYTE b) {
    TQXHSLColor c;
    c.R = r;
    c.G = g;
    c.B = b;
    qxRGBToHSL(c);
    return c;
}

TQXHSLColor FromHSL(double h, double s, double l) {
    TQXHSLColor c;
    c.H = h;
    c.S = s;
    c.L = l;
    qxHSLToRGB(c);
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
    double LightnessAt(int x, int y) {
        const TColor c = At(x, y);
        return FromRGB(GetRValue(c), GetGValue(c), GetBValue(c)).L;
    }
    // Every pixel outside the rectangle still has the background colour.
    bool UntouchedOutside(const TRect& r) {
        for (int y = 0; y < Bitmap.Height(); ++y)
            for (int x = 0; x < Bitmap.Width(); ++x)
                if (!PtInRect(r, Point(x, y)) && At(x, y) != Background) return false;
        return true;
    }
    bool Untouched() { return UntouchedOutside(Rect(0, 0, 0, 0)); }
};

// Red in a shade whose green and blue channels are g: (255, g, g).
TColor PaleRed(int g) { return static_cast<TColor>(RGB(255, static_cast<BYTE>(g), static_cast<BYTE>(g))); }

}  // namespace

TEST(NclrTest, HintColours) {
    EXPECT_EQ(qxHintColor, 0xEBD8D8);
    EXPECT_EQ(qxCurrentRowHintColor, 0xE0C2C2);
}

TEST(NclrTest, RGBToHSLKnownColours) {
    struct Case {
        BYTE r, g, b;
        double h, s, l;
        std::int32_t maxChannel;
    };
    const Case cases[] = {
        {255, 0, 0, 0, 1, 0.5, 0x0000FF},
        {0, 255, 0, 120, 1, 0.5, 0x00FF00},
        {0, 0, 255, 240, 1, 0.5, 0xFF0000},
        {255, 0, 255, 300, 1, 0.5, 0x0000FF},       // red and blue tie: red is the largest
        {200, 200, 100, 60, 100.0 / 210, 300.0 / 510, 0x0000FF},  // red and green tie: red
        {100, 200, 200, 180, 100.0 / 210, 300.0 / 510, 0x00FF00},  // green and blue tie: green
        {102, 153, 204, 210, 0.5, 0.6, 0xFF0000},
        {0, 51, 102, 210, 1, 0.2, 0xFF0000},
        {128, 128, 128, 0, 0, 128.0 / 255, 0x0000FF},
        {255, 255, 255, 0, 0, 1, 0x0000FF},
        {0, 0, 0, 0, 0, 0, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        const TQXHSLColor hsl = FromRGB(c.r, c.g, c.b);
        EXPECT_NEAR(hsl.H, c.h, 1e-9);
        EXPECT_NEAR(hsl.S, c.s, 1e-9);
        EXPECT_NEAR(hsl.L, c.l, 1e-9);
        EXPECT_EQ(hsl.MaxChannel, c.maxChannel);
        EXPECT_EQ(hsl.Min, std::min({c.r, c.g, c.b}));
        EXPECT_EQ(hsl.Max, std::max({c.r, c.g, c.b}));
    }
}

TEST(NclrTest, RGBToHSLKeepsWorkingValuesOfAGrey) {
    TQXHSLColor c;
    c.R = c.G = c.B = 90;
    c.MinD = -1;
    c.MaxD = -2;
    qxRGBToHSL(c);
    EXPECT_EQ(c.MinD, -1);
    EXPECT_EQ(c.MaxD, -2);

    c.B = 30;
    qxRGBToHSL(c);
    EXPECT_EQ(c.MinD, 30);
    EXPECT_EQ(c.MaxD, 90);
}

TEST(NclrTest, HSLToRGBKnownColours) {
    struct Case {
        double h, s, l;
        BYTE r, g, b;
    };
    const Case cases[] = {
        {0, 1, 0.5, 255, 0, 0},       {120, 1, 0.5, 0, 255, 0},    {240, 1, 0.5, 0, 0, 255},
        {60, 1, 0.5, 255, 255, 0},    {180, 1, 0.5, 0, 255, 255},  {300, 1, 0.5, 255, 0, 255},
        {0, 0, 0.5, 127, 127, 127},   // a grey truncates: 127.5 gives 127
        {200, 0, 1, 255, 255, 255},   {0, 1, 0, 0, 0, 0},
        {0, 1, 0.25, 127, 0, 0},      // lightness below one half: m2 = L * (1 + S)
        {90, 0.5, 0.75, 191, 223, 159},  // above one half: m2 = L + S - L * S
        {0, -0.5, 0.5, 127, 127, 127},   // a negative saturation counts as a grey here
        {75, 0.13, 1, 255, 255, 255},    // full lightness is white whatever the saturation
        {330, 0.57, 1, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.l);
        const TQXHSLColor rgb = FromHSL(c.h, c.s, c.l);
        EXPECT_EQ(rgb.R, c.r);
        EXPECT_EQ(rgb.G, c.g);
        EXPECT_EQ(rgb.B, c.b);
    }
}

// Truncation may lose one unit per channel on the way back, never more and never upward; greys and
// the pure colours come back exactly.
TEST(NclrTest, RoundTripLosesAtMostOneUnit) {
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                TQXHSLColor c = FromRGB(BYTE(r), BYTE(g), BYTE(b));
                qxHSLToRGB(c);
                ASSERT_TRUE(c.R <= r && c.R >= r - 1 && c.G <= g && c.G >= g - 1 && c.B <= b && c.B >= b - 1)
                    << r << "," << g << "," << b << " -> " << int(c.R) << "," << int(c.G) << "," << int(c.B);
            }
    for (int v = 0; v < 256; ++v) {
        TQXHSLColor c = FromRGB(BYTE(v), BYTE(v), BYTE(v));
        qxHSLToRGB(c);
        ASSERT_EQ(c.R, v);
        ASSERT_EQ(c.B, v);
    }
    for (TColor pure : {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia}) {
        TQXHSLColor c = FromRGB(GetRValue(pure), GetGValue(pure), GetBValue(pure));
        qxHSLToRGB(c);
        EXPECT_EQ(static_cast<TColor>(RGB(c.R, c.G, c.B)), pure);
    }
}

TEST(NclrTest, HueToChannelSegments) {
    // m2 = 0.9, m1 = 0.1: the rising ramp below 60, m2 up to 180, the falling ramp up to 240, m1
    // beyond; hues outside 0..360 are brought back first.
    const std::tuple<double, int> cases[] = {
        {0, 25},    {30, 127},  {45, 178},  {100, 229}, {179.9, 229}, {180, 229},   {210, 127}, {225, 76},
        {240, 25},  {300, 25},  {360, 25},  {390, 127}, {750, 127},   {-330, 127}, {-120, 25},
    };
    for (const auto& [hue, expected] : cases) EXPECT_EQ(qxHueToChannel(hue, 0.9, 0.1), expected) << hue;
}

TEST(NclrTest, FillGradientStepsTheHueWithoutWrapping) {
    // From red (hue 0) to blue (240) in four lines: every line is one step on, the last one is blue.
    const TColor redToBlue[] = {clYellow, clLime, clAqua, clBlue};
    // From magenta (300) to red (0) the hue runs down through blue rather than across 360.
    const TColor magentaToRed[] = {clBlue, clAqua, clLime, clYellow, clRed};
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        {
            Board board(8, 8);
            const TRect r = horizontal ? Rect(2, 1, 6, 7) : Rect(1, 2, 7, 6);
            qxFillGradient(board.DC(), r.left, r.top, r.right, r.bottom, clRed, clBlue, horizontal);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(horizontal ? board.At(2 + i, 1) : board.At(1, 2 + i), redToBlue[i]) << i;
                EXPECT_EQ(horizontal ? board.At(2 + i, 6) : board.At(6, 2 + i), redToBlue[i]) << i;
            }
            EXPECT_TRUE(board.UntouchedOutside(r));
        }
        {
            Board board(5, 5);
            qxFillGradient(board.DC(), 0, 0, 5, 5, clFuchsia, clRed, horizontal);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(horizontal ? board.At(i, 2) : board.At(2, i), magentaToRed[i]) << i;
        }
    }
}

// Red has lightness 0.5; over eight lines each step adds 1/16, so green and blue grow by 31.875
// per line until the cap: 0.999 gives 254, 0.965 gives 237.
TEST(NclrTest, LightGradientVertFadesAwayFromTheColourEdge) {
    const int uncapped[] = {31, 63, 95, 127, 159, 191, 223, 254};
    for (bool fromBottom : {false, true})
        for (bool cap965 : {false, true}) {
            SCOPED_TRACE(testing::Message() << "fromBottom " << fromBottom << " cap965 " << cap965);
            Board board(6, 10);
            HDC dc = board.DC();
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
            HGDIOBJ original = SelectObject(dc, pen);
            qxFillLightGradientVert(dc, 1, 1, 5, 9, clRed, fromBottom, cap965);
            EXPECT_EQ(SelectObject(dc, original), pen);  // the caller's pen is selected again
            DeleteObject(pen);
            for (int i = 0; i < 8; ++i) {
                const int expected = (i == 7 && cap965) ? 237 : uncapped[i];
                const int y = fromBottom ? 8 - i : 1 + i;
                EXPECT_EQ(board.At(1, y), PaleRed(expected)) << i;
                EXPECT_EQ(board.At(4, y), PaleRed(expected)) << i;
            }
            EXPECT_TRUE(board.UntouchedOutside(Rect(1, 1, 5, 9)));
        }
}

TEST(NclrTest, LightGradientHorzFadesAwayFromTheColourEdge) {
    const int uncapped[] = {31, 63, 95, 127, 159, 191, 223, 254};
    for (bool fromRight : {false, true})
        for (bool cap965 : {false, true}) {
            SCOPED_TRACE(testing::Message() << "fromRight " << fromRight << " cap965 " << cap965);
            Board board(10, 5);
            qxFillLightGradientHorz(board.DC(), 1, 1, 9, 4, clRed, fromRight, cap965);
            for (int i = 0; i < 8; ++i) {
                const int expected = (i == 7 && cap965) ? 237 : uncapped[i];
                const int x = fromRight ? 8 - i : 1 + i;
                EXPECT_EQ(board.At(x, 1), PaleRed(expected)) << i;
                EXPECT_EQ(board.At(x, 3), PaleRed(expected)) << i;
            }
            EXPECT_TRUE(board.UntouchedOutside(Rect(1, 1, 9, 4)));
        }
}

TEST(NclrTest, LightGradientMirrorIsLightestInTheMiddle) {
    // Steps of (1 - L0) / (height / 2) per row; a dark blue leaves room for every step below the cap.
    const TColor darkBlue = static_cast<TColor>(RGB(0, 0, 51));  // L0 = 0.1, hue 240
    struct Case {
        int height;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {6, {1, 2, 3, 4, 3, 2}},
        {7, {1, 2, 3, 4, 4, 3, 2}},
        {10, {1, 2, 3, 4, 5, 6, 5, 4, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Board board(4, c.height + 2);
        qxFillLightGradientMirror(board.DC(), 0, 1, 4, 1 + c.height, darkBlue, false);
        const double step = 0.9 / (c.height / 2);
        for (int row = 0; row < c.height; ++row) {
            const double expected = std::min(0.1 + c.steps[row] * step, 0.999);
            EXPECT_NEAR(board.LightnessAt(2, 1 + row), expected, 0.005) << row;
        }
        EXPECT_TRUE(board.UntouchedOutside(Rect(0, 1, 4, 1 + c.height)));
    }
    // The 0.965 cap holds in the middle.
    Board board(4, 6);
    qxFillLightGradientMirror(board.DC(), 0, 0, 4, 6, clRed, true);
    EXPECT_EQ(board.At(0, 3), PaleRed(237));
}

TEST(NclrTest, LightGradientRadialDrawsConcentricEllipsesToWhite) {
    Board board(30, 12);
    HDC dc = board.DC();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HGDIOBJ originalPen = SelectObject(dc, pen);
    HGDIOBJ originalBrush = SelectObject(dc, brush);
    qxFillLightGradientRadial(dc, clRed, Rect(0, 0, 30, 12));
    EXPECT_EQ(SelectObject(dc, originalPen), pen);
    EXPECT_EQ(SelectObject(dc, originalBrush), brush);
    DeleteObject(pen);
    DeleteObject(brush);

    // Four ellipses (12 / 3), each one pixel inside the last, lightness 0.5, 2/3, 5/6, 1.
    std::set<TColor> middleRow;
    for (int x = 0; x < 30; ++x) middleRow.insert(board.At(x, 6));
    middleRow.erase(Background);
    EXPECT_EQ(middleRow.size(), 4u);
    EXPECT_EQ(board.At(0, 6), clRed);
    EXPECT_NEAR(board.LightnessAt(1, 6), 4.0 / 6, 0.005);
    EXPECT_NEAR(board.LightnessAt(2, 6), 5.0 / 6, 0.005);
    EXPECT_EQ(board.At(15, 6), clWhite);
    EXPECT_EQ(board.At(0, 0), Background);  // outside the outer ellipse
}

TEST(NclrTest, TinyOrInvertedRectanglesDrawNothing) {
    using Fill = std::function<void(HDC, int, int, int, int)>;
    const std::vector<std::pair<const char*, Fill>> fills = {
        {"Gradient horz", [](HDC dc, int l, int t, int r, int b) { qxFillGradient(dc, l, t, r, b, clRed, clBlue, true); }},
        {"Gradient vert", [](HDC dc, int l, int t, int r, int b) { qxFillGradient(dc, l, t, r, b, clRed, clBlue, false); }},
        {"Vert", [](HDC dc, int l, int t, int r, int b) { qxFillLightGradientVert(dc, l, t, r, b, clRed, false, false); }},
        {"Vert bottom", [](HDC dc, int l, int t, int r, int b) { qxFillLightGradientVert(dc, l, t, r, b, clRed, true, true); }},
        {"Horz", [](HDC dc, int l, int t, int r, int b) { qxFillLightGradientHorz(dc, l, t, r, b, clRed, false, false); }},
        {"Horz right", [](HDC dc, int l, int t, int r, int b) { qxFillLightGradientHorz(dc, l, t, r, b, clRed, true, true); }},
        {"Mirror", [](HDC dc, int l, int t, int r, int b) { qxFillLightGradientMirror(dc, l, t, r, b, clRed, false); }},
        {"Radial", [](HDC dc, int l, int t, int r, int b) { qxFillLightGradientRadial(dc, clRed, Rect(l, t, r, b)); }},
    };
    const TRect empty[] = {Rect(2, 2, 2, 8), Rect(2, 2, 8, 2), Rect(8, 2, 2, 8), Rect(2, 8, 8, 2)};
    for (const auto& [name, fill] : fills)
        for (const TRect& r : empty) {
            Board board(10, 10);
            fill(board.DC(), r.left, r.top, r.right, r.bottom);
            EXPECT_TRUE(board.Untouched()) << name << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }

    // The mirror over one row has no half to fade over; the radial fill needs two ellipses (a
    // smaller side of 6), so 2 x 20 and 5 x 5 draw nothing.
    const std::pair<const char*, TRect> cases[] = {
        {"Mirror", Rect(0, 3, 10, 4)}, {"Radial", Rect(0, 0, 2, 10)}, {"Radial", Rect(2, 2, 7, 7)}};
    for (const auto& [name, r] : cases) {
        Board board(10, 10);
        for (const auto& [fillName, fill] : fills)
            if (std::string(fillName) == name) fill(board.DC(), r.left, r.top, r.right, r.bottom);
        EXPECT_TRUE(board.Untouched()) << name;
    }
    // Radial over 6 x 6 draws: the smallest that does.
    Board board(10, 10);
    qxFillLightGradientRadial(board.DC(), clRed, Rect(2, 2, 8, 8));
    EXPECT_FALSE(board.Untouched());
}

TEST(NclrTest, WashOutGlyphGreysAndDropsLightPixels) {
    // Bottom-left is the transparent colour (fuchsia); greys take 77:150:29 weights, at least 160,
    // and from 240 on the pixel becomes transparent.
    struct Pixel {
        TColor before;
        TColor after;
    };
    const TColor grey160 = static_cast<TColor>(RGB(160, 160, 160));
    const Pixel pixels[] = {
        {clBlack, grey160},
        {clRed, grey160},                                          // grey 77
        {static_cast<TColor>(RGB(200, 200, 200)), static_cast<TColor>(RGB(200, 200, 200))},
        {static_cast<TColor>(RGB(100, 250, 200)), static_cast<TColor>(RGB(199, 199, 199))},  // grey 199
        {static_cast<TColor>(RGB(239, 239, 239)), static_cast<TColor>(RGB(239, 239, 239))},
        {static_cast<TColor>(RGB(240, 240, 240)), clFuchsia},
        {clWhite, clFuchsia},
        {clFuchsia, clFuchsia},
    };
    const int count = static_cast<int>(std::size(pixels));
    TBitmap bitmap;
    bitmap.SetSize(count, 2);
    TCanvas* canvas = bitmap.Canvas();
    for (int x = 0; x < count; ++x) {
        canvas->SetPixels(x, 0, pixels[x].before);
        canvas->SetPixels(x, 1, x == 0 ? clFuchsia : clBlack);
    }
    qxWashOutGlyph(&bitmap);
    for (int x = 0; x < count; ++x) EXPECT_EQ(canvas->Pixels(x, 0), pixels[x].after) << x;
    EXPECT_EQ(canvas->Pixels(0, 1), clFuchsia);
    EXPECT_EQ(canvas->Pixels(1, 1), grey160);

    TBitmap empty;
    qxWashOutGlyph(&empty);
    EXPECT_TRUE(empty.Empty());
}

TEST(NclrTest, ShiftLightness) {
    // Leaving 0..1 answers the colour as passed, a system colour unconverted.
    EXPECT_EQ(qxShiftLightness(clWhite, 10), clWhite);
    EXPECT_EQ(qxShiftLightness(clBlack, -10), clBlack);
    EXPECT_EQ(qxShiftLightness(clWindow, 1), clWindow);
    EXPECT_EQ(qxShiftLightness(clWhite, -255), clBlack);
    EXPECT_EQ(qxShiftLightness(clBlack, 51), static_cast<TColor>(RGB(51, 51, 51)));

    // Red at 0.5 + 64/255 keeps its hue: (255, x, x) with x about 128.
    const TColor lighter = qxShiftLightness(clRed, 64);
    EXPECT_EQ(GetRValue(lighter), 255);
    EXPECT_NEAR(GetGValue(lighter), 128, 1);
    EXPECT_EQ(GetBValue(lighter), GetGValue(lighter));

    // A system colour is converted first; the way back through HSL may lose one unit per channel.
    const TColor face = qxShiftLightness(clBtnFace, 0);
    EXPECT_NEAR(GetRValue(face), 212, 1);
    EXPECT_NEAR(GetGValue(face), 208, 1);
    EXPECT_NEAR(GetBValue(face), 200, 1);
}

TEST(NclrScreen, TheScreenHas32BitColour) { EXPECT_EQ(qxScreenColorDepth(), 32); }
