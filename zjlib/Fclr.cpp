#include "zjlib/Fclr.h"

#include <cmath>

namespace {

// Keeps the device context's state for the lifetime of a fill, exceptions included.
class DCStateKeeper {
public:
    explicit DCStateKeeper(HDC dc) : FDC(dc), FSaved(SaveDC(dc)) {}
    ~DCStateKeeper() {
        if (FSaved != 0) RestoreDC(FDC, FSaved);
    }
    DCStateKeeper(const DCStateKeeper&) = delete;
    DCStateKeeper& operator=(const DCStateKeeper&) = delete;

private:
    HDC FDC;
    int FSaved;
};

TZJHSLColor hslOf(TColor color) {
    const auto value = static_cast<std::uint32_t>(color);
    TZJHSLColor hsl;
    hsl.R = static_cast<BYTE>(value & 0xFF);
    hsl.G = static_cast<BYTE>((value >> 8) & 0xFF);
    hsl.B = static_cast<BYTE>((value >> 16) & 0xFF);
    zjRGBToHSL(hsl);
    return hsl;
}

// The value of band i of n between the values of the first and the last band.
double interpolate(double from, double to, int i, int n) { return ((n - 1 - i) * from + i * to) / (n - 1); }

// Band i of n across an extent, integer arithmetic: multiplied first, then divided.
int bandEdge(int extent, int i, int n) { return static_cast<int>(static_cast<long long>(extent) * i / n); }

RECT bandRect(int left, int top, int right, int bottom, int i, int n, bool horizontal, bool reverse) {
    RECT r{left, top, right, bottom};
    if (horizontal) {
        const int w = right - left;
        if (reverse) {
            r.left = right - bandEdge(w, i + 1, n);
            r.right = right - bandEdge(w, i, n);
        } else {
            r.left = left + bandEdge(w, i, n);
            r.right = left + bandEdge(w, i + 1, n);
        }
    } else {
        const int h = bottom - top;
        if (reverse) {
            r.top = bottom - bandEdge(h, i + 1, n);
            r.bottom = bottom - bandEdge(h, i, n);
        } else {
            r.top = top + bandEdge(h, i, n);
            r.bottom = top + bandEdge(h, i + 1, n);
        }
    }
    return r;
}

// One band with its own brush. A band that fails is left out; the others are still filled.
void fillBand(HDC dc, const RECT& rect, TZJHSLColor hsl) {
    try {
        zjHSLToRGB(hsl);
        HBRUSH brush = CreateSolidBrush(RGB(hsl.R, hsl.G, hsl.B));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    } catch (...) {
    }
}

}  // namespace

void zjRGBToHSL(TZJHSLColor& color) {
    int maxValue;
    int minValue;
    char largest;
    if (color.G > color.R) {
        maxValue = color.G;
        minValue = color.R;
        largest = 'G';
    } else {
        maxValue = color.R;
        minValue = color.G;
        largest = 'R';
    }
    if (color.B < minValue) {
        minValue = color.B;
    } else if (color.B > maxValue) {
        maxValue = color.B;
        largest = 'B';
    }

    if (minValue == maxValue) {
        color.L = minValue / 255.0;
        color.S = 0;
        color.H = 0;
        return;
    }
    const double sum = static_cast<double>(minValue) + maxValue;
    const double delta = static_cast<double>(maxValue) - minValue;
    color.L = sum / 510.0;
    color.S = color.L <= 0.5 ? delta / sum : delta / (510.0 - sum);
    double hue;
    if (largest == 'R')
        hue = (static_cast<double>(color.G) - color.B) * 60.0 / delta + 360.0;
    else if (largest == 'G')
        hue = (static_cast<double>(color.B) - color.R) * 60.0 / delta + 120.0;
    else
        hue = (static_cast<double>(color.R) - color.G) * 60.0 / delta + 240.0;
    if (hue >= 360.0) hue -= 360.0;
    color.H = hue;
}

void zjHSLToRGB(TZJHSLColor& color) {
    if (color.S == 0) {
        // The product rounds in double precision, so a grey comes back as the value it came from.
        const auto grey = static_cast<BYTE>(static_cast<int>(std::trunc(color.L * 255.0)));
        color.R = color.G = color.B = grey;
        return;
    }
    // Extended precision: with L = 1 the terms cancel exactly and the channels reach 255.
    const long double l = color.L;
    const long double s = color.S;
    const long double m2 = l <= 0.5L ? l * (1.0L + s) : l + s - l * s;
    const long double m1 = 2.0L * l - m2;
    const auto high = static_cast<double>(m2);
    const auto low = static_cast<double>(m1);
    color.R = static_cast<BYTE>(zjHueToChannel(color.H + 120.0, high, low));
    color.G = static_cast<BYTE>(zjHueToChannel(color.H, high, low));
    color.B = static_cast<BYTE>(zjHueToChannel(color.H - 120.0, high, low));
}

int zjHueToChannel(double hue, double m2, double m1) {
    // Far-off angles are brought near first so that the steps below stay few.
    if (std::abs(hue) > 1e6) hue = std::fmod(hue, 360.0);
    while (hue >= 360.0) hue -= 360.0;
    while (hue < 0.0) hue += 360.0;
    long double v;
    if (hue < 60.0)
        v = m1 + (static_cast<long double>(m2) - m1) * hue / 60.0L;
    else if (hue < 180.0)
        v = m2;
    else if (hue < 240.0)
        v = m1 + (static_cast<long double>(m2) - m1) * (240.0L - hue) / 60.0L;
    else
        v = m1;
    return static_cast<int>(std::trunc(v * 255.0L));
}

void zjFillGradient(HDC dc, int left, int top, int right, int bottom, TColor fromColor, TColor toColor,
                    bool horizontal) {
    if (right <= left || bottom <= top) return;
    const int n = horizontal ? right - left : bottom - top;
    // A single band has no range to interpolate over.
    if (n < 2) return;
    DCStateKeeper keeper(dc);
    const TZJHSLColor from = hslOf(fromColor);
    const TZJHSLColor to = hslOf(toColor);
    for (int i = 0; i < n; ++i) {
        TZJHSLColor band;
        band.H = interpolate(from.H, to.H, i, n);
        band.L = interpolate(from.L, to.L, i, n);
        band.S = interpolate(from.S, to.S, i, n);
        fillBand(dc, bandRect(left, top, right, bottom, i, n, horizontal, false), band);
    }
}

void zjFillLightGradient(HDC dc, int left, int top, int right, int bottom, TColor color, bool reverse,
                         bool horizontal, bool cap98) {
    if (right <= left || bottom <= top) return;
    const int n = horizontal ? right - left : bottom - top;
    if (n < 2) return;
    DCStateKeeper keeper(dc);
    const TZJHSLColor hsl = hslOf(color);
    for (int i = 0; i < n; ++i) {
        TZJHSLColor band = hsl;
        band.L = interpolate(hsl.L, 1.0, i, n);
        if (cap98 && band.L >= 0.98) band.L = 0.98;
        fillBand(dc, bandRect(left, top, right, bottom, i, n, horizontal, reverse), band);
    }
}

void zjFillLightGradientVert(HDC dc, int left, int top, int right, int bottom, TColor color, bool reverse,
                             bool cap98) {
    zjFillLightGradient(dc, left, top, right, bottom, color, reverse, false, cap98);
}

int zjScreenColorDepth() {
    HDC dc = GetWindowDC(GetDesktopWindow());
    if (!dc) return 0;
    int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(GetDesktopWindow(), dc);
    return depth;
}
