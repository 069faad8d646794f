// Colour arithmetic of the ZJ library: RGB <-> HSL conversion and gradient fills made of one-pixel
// bands, each filled with a brush of its own.
//
// Unlike the QX twin (qxlib/Nclr.h) each band is interpolated between exact end values: the first
// band is the start colour itself and the last the end colour (white for the light gradients).
// The fills take the colour value as it is ($00BBGGRR: red in the low byte); callers convert
// system colours with ColorToRGB first. Every fill saves the device context's state and restores
// it afterwards. Rectangles are left/top inclusive, right/bottom exclusive; an empty or inverted
// rectangle, or one only a single band deep, draws nothing.
#pragma once

#include "vcl/Graphics.h"
#include "win/Gdi.h"

struct TZJHSLColor {
    BYTE R = 0;
    BYTE G = 0;
    BYTE B = 0;
    double L = 0;  // lightness 0..1
    double S = 0;  // saturation 0..1
    double H = 0;  // hue in degrees, 0 <= H < 360
};

// Fills L, S, H from R, G, B.
void zjRGBToHSL(TZJHSLColor& color);
// Fills R, G, B from H, S, L; only S = 0 exactly gives a grey.
void zjHSLToRGB(TZJHSLColor& color);
// One channel 0..255 for a hue (any angle; brought into 0..360 first).
int zjHueToChannel(double hue, double m2, double m1);

// Interpolates H, L and S from fromColor (first band) to toColor (last band). Horizontal: bands
// side by side from left to right; otherwise stacked from top to bottom.
void zjFillGradient(HDC dc, int left, int top, int right, int bottom, TColor fromColor, TColor toColor,
                    bool horizontal);
// Fades the colour to white; only the lightness changes, and with cap98 it stops at 0.98. The
// colour is at the left (horizontal) or top edge, at the right or bottom edge with reverse.
void zjFillLightGradient(HDC dc, int left, int top, int right, int bottom, TColor color, bool reverse,
                         bool horizontal, bool cap98);
// zjFillLightGradient with horizontal bands.
void zjFillLightGradientVert(HDC dc, int left, int top, int right, int bottom, TColor color, bool reverse,
                             bool cap98);

// Bits per pixel of the screen: bits per pixel times colour planes of the desktop window's device
// context. Callers switch gradients off below 16.
int zjScreenColorDepth();

