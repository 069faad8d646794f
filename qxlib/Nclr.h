// Colour arithmetic of the QX library: RGB <-> HSL conversion, gradient fills drawn line by line
// with one pen per line, the greyed glyph of disabled buttons and the hint background colours.
//
// The fill functions take the colour value as it is ($00BBGGRR: red in the low byte); callers convert
// system colours with ColorToRGB first. qxWashOutGlyph and qxShiftLightness convert by themselves.
// Every fill saves the device context's state and restores it afterwards, so the caller's
// selections stay as they were. Rectangles are left/top inclusive, right/bottom exclusive; an
// empty or inverted rectangle draws nothing.
#pragma once

#include "vcl/Graphics.h"
#include "win/Gdi.h"

#include <cstdint>

struct TQXHSLColor {
    BYTE R = 0;
    BYTE G = 0;
    BYTE B = 0;
    double L = 0;  // lightness 0..1
    double S = 0;  // saturation 0..1
    double H = 0;  // hue in degrees, 0 <= H < 360
    // Working values of qxRGBToHSL: the smallest and largest channel, and which channel is the
    // largest (0x0000FF red, 0x00FF00 green, 0xFF0000 blue).
    double MinD = 0;
    double MaxD = 0;
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::int32_t MaxChannel = 0;
};

// Background of every hint window of the library and of cell hints.
extern TColor qxHintColor;
// Background of a grid's cell hint on the grid's current row.
extern TColor qxCurrentRowHintColor;

// Fills L, S, H (and the working fields) from R, G, B.
void qxRGBToHSL(TQXHSLColor& color);
// Fills R, G, B from H, S, L; S <= 0 gives a grey.
void qxHSLToRGB(TQXHSLColor& color);
// One channel 0..255 for a hue (any angle; brought into 0..360 first).
int qxHueToChannel(double hue, double m2, double m1);

// Steps H, L and S by constant deltas from fromColor to toColor: the first line already carries one
// step, the last line is toColor. Horizontal: vertical lines from left to right; otherwise
// horizontal lines from top to bottom.
void qxFillGradient(HDC dc, int left, int top, int right, int bottom, TColor fromColor, TColor toColor,
                    bool horizontal);
// Fades the colour toward white in horizontal lines; only the lightness changes. The edge that
// carries the colour is the top (the bottom with fromBottom); its line is already one step lighter
// and the lightness stops at 0.965 (cap965) or 0.999.
void qxFillLightGradientVert(HDC dc, int left, int top, int right, int bottom, TColor color, bool fromBottom,
                             bool cap965);
// The vertical fade mirrored: the colour at the top and bottom edges, lightest in the middle.
void qxFillLightGradientMirror(HDC dc, int left, int top, int right, int bottom, TColor color, bool cap965);
// As qxFillLightGradientVert with vertical lines; the colour at the left (the right with fromRight).
void qxFillLightGradientHorz(HDC dc, int left, int top, int right, int bottom, TColor color, bool fromRight,
                             bool cap965);
// Concentric filled ellipses, one pixel apart, from the colour at the outside to white inside.
void qxFillLightGradientRadial(HDC dc, TColor color, TRect rect);

// Turns a glyph into its light-grey disabled look in place; the bottom-left pixel's colour is the
// transparent colour and stays.
void qxWashOutGlyph(TBitmap* bitmap);
// The colour with its lightness moved by n/255; the colour as passed when that leaves 0..1.
TColor qxShiftLightness(TColor color, int n);

// Bits per pixel of the screen: bits per pixel times colour planes of the desktop window's device
// context. Callers switch gradients off below 16.
int qxScreenColorDepth();
