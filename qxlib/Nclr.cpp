#include "qxlib/Nclr.h"

#include <cmath>

TColor qxHintColor = 0xEBD8D8;
TColor qxCurrentRowHintColor = 0xE0C2C2;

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

TQXHSLColor hslOf(TColor color) {
    const auto value = static_cast<std::uint32_t>(color);
    TQXHSLColor hsl;
    hsl.R = static_cast<BYTE>(value & 0xFF);
    hsl.G = static_cast<BYTE>((value >> 8) & 0xFF);
    hsl.B = static_cast<BYTE>((value >> 16) & 0xFF);
    qxRGBToHSL(hsl);
    return hsl;
}

COLORREF rgbOf(const TQXHSLColor& hsl) { return RGB(hsl.R, hsl.G, hsl.B); }

// One line with its own pen; the end point is left out as LineTo does.
void drawLine(HDC dc, COLORREF color, int x0, int y0, int x1, int y1) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The colour's hue and saturation at another lightness.
COLORREF withLightness(TQXHSLColor hsl, double lightness) {
    hsl.L = lightness;
    qxHSLToRGB(hsl);
    return rgbOf(hsl);
}

double capOf(bool cap965) { return cap965 ? 0.965 : 0.999; }

}  // namespace

void qxRGBToHSL(TQXHSLColor& color) {
    int maxValue;
    int minValue;
    std::int32_t maxChannel;
    if (color.G > color.R) {
        maxValue = color.G;
        minValue = color.R;
        maxChannel = 0x00FF00;
    } else {
        maxValue = color.R;
        minValue = color.G;
        maxChannel = 0x0000FF;
    }
    if (color.B < minValue) {
        minValue = color.B;
    } else if (color.B > maxValue) {
        maxValue = color.B;
        maxChannel = 0xFF0000;
    }
    color.Min = minValue;
    color.Max = maxValue;
    color.MaxChannel = maxChannel;

    if (minValue == maxValue) {
        color.L = minValue / 255.0;
        color.S = 0;
        color.H = 0;
        return;
    }
    color.MinD = minValue;
    color.MaxD = maxValue;
    const double sum = color.MinD + color.MaxD;
    const double delta = color.MaxD - color.MinD;
    color.L = sum / 510.0;
    color.S = color.L <= 0.5 ? delta / sum : delta / (510.0 - sum);
    double hue;
    if (maxChannel == 0x0000FF)
        hue = (static_cast<double>(color.G) - color.B) * 60.0 / delta + 360.0;
    else if (maxChannel == 0x00FF00)
        hue = (static_cast<double>(color.B) - color.R) * 60.0 / delta + 120.0;
    else
        hue = (static_cast<double>(color.R) - color.G) * 60.0 / delta + 240.0;
    if (hue >= 360.0) hue -= 360.0;
    color.H = hue;
}

void qxHSLToRGB(TQXHSLColor& color) {
    if (color.S <= 0) {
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
    color.R = static_cast<BYTE>(qxHueToChannel(color.H + 120.0, high, low));
    color.G = static_cast<BYTE>(qxHueToChannel(color.H, high, low));
    color.B = static_cast<BYTE>(qxHueToChannel(color.H - 120.0, high, low));
}

int qxHueToChannel(double hue, double m2, double m1) {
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

void qxFillGradient(HDC dc, int left, int top, int right, int bottom, TColor fromColor, TColor toColor,
                    bool horizontal) {
    if (right <= left || bottom <= top) return;
    const int n = horizontal ? right - left : bottom - top;
    DCStateKeeper keeper(dc);
    const TQXHSLColor from = hslOf(fromColor);
    const TQXHSLColor to = hslOf(toColor);
    const double dH = (to.H - from.H) / n;
    const double dL = (to.L - from.L) / n;
    const double dS = (to.S - from.S) / n;
    TQXHSLColor running = from;
    for (int i = 0; i < n; ++i) {
        running.H += dH;
        running.L += dL;
        running.S += dS;
        try {
            TQXHSLColor line = running;
            qxHSLToRGB(line);
            if (horizontal)
                drawLine(dc, rgbOf(line), left + i, top, left + i, bottom);
            else
                drawLine(dc, rgbOf(line), left, top + i, right, top + i);
        } catch (...) {
            // A line that fails is left out; the others are still drawn.
        }
    }
}

void qxFillLightGradientVert(HDC dc, int left, int top, int right, int bottom, TColor color, bool fromBottom,
                             bool cap965) {
    if (right <= left || bottom <= top) return;
    const int n = bottom - top;
    DCStateKeeper keeper(dc);
    const TQXHSLColor hsl = hslOf(color);
    const double step = (1.0 - hsl.L) / n;
    const double cap = capOf(cap965);
    double lightness = hsl.L;
    for (int i = 1; i <= n; ++i) {
        lightness += step;
        const int y = fromBottom ? bottom - i : top + i - 1;
        drawLine(dc, withLightness(hsl, lightness > cap ? cap : lightness), left, y, right, y);
    }
}

void qxFillLightGradientMirror(HDC dc, int left, int top, int right, int bottom, TColor color, bool cap965) {
    if (right <= left || bottom <= top) return;
    const int n = (bottom - top) >> 1;
    if (n == 0) return;  // a single row has no half to fade over
    DCStateKeeper keeper(dc);
    const TQXHSLColor hsl = hslOf(color);
    const double step = (1.0 - hsl.L) / n;
    const double cap = capOf(cap965);
    double lightness = hsl.L + step;
    drawLine(dc, withLightness(hsl, lightness > cap ? cap : lightness), left, top, right, top);
    for (int i = 1; i <= n; ++i) {
        lightness += step;
        const COLORREF line = withLightness(hsl, lightness > cap ? cap : lightness);
        drawLine(dc, line, left, top + i, right, top + i);
        drawLine(dc, line, left, bottom - i, right, bottom - i);
    }
}

void qxFillLightGradientHorz(HDC dc, int left, int top, int right, int bottom, TColor color, bool fromRight,
                             bool cap965) {
    if (right <= left || bottom <= top) return;
    const int n = right - left;
    DCStateKeeper keeper(dc);
    const TQXHSLColor hsl = hslOf(color);
    const double step = (1.0 - hsl.L) / n;
    const double cap = capOf(cap965);
    double lightness = hsl.L;
    for (int i = 1; i <= n; ++i) {
        lightness += step;
        const int x = fromRight ? right - i : left + i - 1;
        drawLine(dc, withLightness(hsl, lightness >= cap ? cap : lightness), x, top, x, bottom);
    }
}

void qxFillLightGradientRadial(HDC dc, TColor color, TRect rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int n = (width < height ? width : height) / 3;
    // One ellipse alone has no range to spread the lightness over.
    if (n <= 1) return;
    DCStateKeeper keeper(dc);
    const TQXHSLColor hsl = hslOf(color);
    for (int i = 0; i < n; ++i) {
        const double lightness = ((n - 1 - i) * hsl.L + i) / (n - 1);
        const COLORREF ring = withLightness(hsl, lightness);
        HPEN pen = CreatePen(PS_SOLID, 1, ring);
        HBRUSH brush = CreateSolidBrush(ring);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
        InflateRect(&rect, -1, -1);
    }
}

void qxWashOutGlyph(TBitmap* bitmap) {
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return;
    TCanvas* canvas = bitmap->Canvas();
    const TColor transparent = canvas->Pixels(0, bitmap->Height() - 1);
    for (int y = 0; y < bitmap->Height(); ++y) {
        for (int x = 0; x < bitmap->Width(); ++x) {
            const TColor pixel = canvas->Pixels(x, y);
            if (pixel == transparent) continue;
            const auto rgb = static_cast<std::uint32_t>(ColorToRGB(pixel));
            const unsigned r = rgb & 0xFF;
            const unsigned g = (rgb >> 8) & 0xFF;
            const unsigned b = (rgb >> 16) & 0xFF;
            auto grey = static_cast<BYTE>((77 * r + 150 * g + 29 * b + 128) >> 8);
            if (grey < 160) grey = 160;
            if (grey >= 240)
                canvas->SetPixels(x, y, transparent);
            else
                canvas->SetPixels(x, y, static_cast<TColor>(RGB(grey, grey, grey)));
        }
    }
}

TColor qxShiftLightness(TColor color, int n) {
    TQXHSLColor hsl = hslOf(ColorToRGB(color));
    const double lightness = hsl.L + n / 255.0;
    if (lightness < 0.0 || lightness > 1.0) return color;
    hsl.L = lightness;
    qxHSLToRGB(hsl);
    return static_cast<TColor>(rgbOf(hsl));
}

int qxScreenColorDepth() {
    HDC dc = GetWindowDC(GetDesktopWindow());
    if (!dc) return 0;
    int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(GetDesktopWindow(), dc);
    return depth;
}
