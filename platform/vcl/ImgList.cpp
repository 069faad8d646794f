#include "vcl/ImgList.h"

#include "vcl/Graphics_p.h"
#include "win/Gdi_p.h"

#include <QImage>

#include <algorithm>
#include <vector>

struct TImageList::Store {
    std::vector<QImage> images;  // ARGB32, the list's size; transparent pixels keep their colour
};

namespace {

QRgb RgbOf(TColor color) {
    const auto c = static_cast<DWORD>(ColorToRGB(color));
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

constexpr QRgb kRgbMask = 0x00FFFFFFu;

// Cell `index` of a strip of images, at the list's size; what the strip lacks stays transparent.
QImage CutCell(const QImage& strip, const QImage* mask, bool useColor, QRgb key, int index, int width, int height) {
    QImage cell(width, height, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    for (int y = 0; y < std::min(height, strip.height()); ++y) {
        for (int x = 0; x < width; ++x) {
            const int sx = index * width + x;
            if (sx >= strip.width()) break;
            const QRgb rgb = strip.pixel(sx, y) & kRgbMask;
            bool transparent = false;
            if (mask)
                transparent = sx < mask->width() && y < mask->height() && (mask->pixel(sx, y) & kRgbMask) == kRgbMask;
            else if (useColor)
                transparent = rgb == (key & kRgbMask);
            cell.setPixel(x, y, transparent ? rgb : (rgb | 0xFF000000u));
        }
    }
    return cell;
}

QRgb Mix(QRgb a, QRgb b, int percentB) {
    auto mix = [&](int ca, int cb) { return (ca * (100 - percentB) + cb * percentB) / 100; };
    return qRgba(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)), qAlpha(a));
}

}  // namespace

TImageList::TImageList(TComponent* owner) : TComponent(owner), FStore(std::make_unique<Store>()) {}

TImageList::~TImageList() = default;

int TImageList::Count() const { return static_cast<int>(FStore->images.size()); }

void TImageList::Change() {
    if (OnChange) OnChange(this);
}

void TImageList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EInvalidGraphicOperation("Invalid ImageList Index");
}

void TImageList::SetWidth(int value) {
    if (value <= 0 || value == FWidth) return;
    FWidth = value;
    Clear();
}

void TImageList::SetHeight(int value) {
    if (value <= 0 || value == FHeight) return;
    FHeight = value;
    Clear();
}

void TImageList::SetBkColor(TColor value) {
    if (value == FBkColor) return;
    FBkColor = value;
    Change();
}

void TImageList::SetBlendColor(TColor value) {
    if (value == FBlendColor) return;
    FBlendColor = value;
    Change();
}

void TImageList::SetDrawingStyle(TDrawingStyle value) {
    if (value == FDrawingStyle) return;
    FDrawingStyle = value;
    Change();
}

int TImageList::AddImages(TBitmap* image, TBitmap* mask, bool useColor, TColor maskColor) {
    if (!image || image->Empty()) return -1;
    const QImage& strip = image->Image();
    const QImage* maskImage = FMasked && mask && !mask->Empty() ? &mask->Image() : nullptr;
    QRgb key = 0;
    if (useColor) key = maskColor == clDefault ? strip.pixel(0, strip.height() - 1) : RgbOf(maskColor);
    const int first = Count();
    const int cells = std::max(1, strip.width() / FWidth);
    for (int i = 0; i < cells; ++i)
        FStore->images.push_back(CutCell(strip, maskImage, useColor && FMasked, key, i, FWidth, FHeight));
    Change();
    return first;
}

int TImageList::Add(TBitmap* image, TBitmap* mask) { return AddImages(image, mask, false, clNone); }

int TImageList::AddMasked(TBitmap* image, TColor maskColor) { return AddImages(image, nullptr, true, maskColor); }

void TImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
    CheckIndex(index);
    if (!image || image->Empty()) return;
    const QImage* maskImage = FMasked && mask && !mask->Empty() ? &mask->Image() : nullptr;
    FStore->images[static_cast<std::size_t>(index)] = CutCell(image->Image(), maskImage, false, 0, 0, FWidth, FHeight);
    Change();
}

void TImageList::Delete(int index) {
    CheckIndex(index);
    FStore->images.erase(FStore->images.begin() + index);
    Change();
}

void TImageList::Clear() {
    FStore->images.clear();
    Change();
}

void TImageList::GetBitmap(int index, TBitmap* image) {
    if (!image) return;
    image->SetSize(FWidth, FHeight);
    if (index < 0 || index >= Count()) return;
    QImage out = FStore->images[static_cast<std::size_t>(index)].convertToFormat(QImage::Format_ARGB32);
    const bool fill = FBkColor != clNone;
    const QRgb bk = RgbOf(FBkColor);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = (qAlpha(line[x]) == 0 && fill ? bk : line[x]) | 0xFF000000u;
    }
    image->SetImage(out);
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
    if (!canvas || index < 0 || index >= Count()) return;
    HDC dc = canvas->Handle();
    const QImage& source = FStore->images[static_cast<std::size_t>(index)];
    const RECT all{0, 0, FWidth, FHeight};
    if (!enabled) {
        // The framework's disabled look: every drawn pixel that is not white becomes the button
        // highlight one pixel down and right, then the button shadow in place.
        QImage highlight(FWidth, FHeight, QImage::Format_ARGB32);
        highlight.fill(Qt::transparent);
        QImage shadow = highlight;
        for (int py = 0; py < FHeight; ++py)
            for (int px = 0; px < FWidth; ++px) {
                const QRgb p = source.pixel(px, py);
                if (qAlpha(p) == 0 || (p & kRgbMask) == kRgbMask) continue;
                highlight.setPixel(px, py, RgbOf(clBtnHighlight));
                shadow.setPixel(px, py, RgbOf(clBtnShadow));
            }
        gdiDrawImageAlpha(dc, RECT{x + 1, y + 1, x + 1 + FWidth, y + 1 + FHeight}, highlight, all);
        gdiDrawImageAlpha(dc, RECT{x, y, x + FWidth, y + FHeight}, shadow, all);
        return;
    }
    QImage image = source;
    if (FDrawingStyle == dsNormal && FBkColor != clNone) {
        const QRgb bk = RgbOf(FBkColor);
        for (int py = 0; py < FHeight; ++py)
            for (int px = 0; px < FWidth; ++px)
                if (qAlpha(image.pixel(px, py)) == 0) image.setPixel(px, py, bk);
    } else if (FDrawingStyle == dsFocus || FDrawingStyle == dsSelected) {
        const QRgb blend = RgbOf(FBlendColor == clNone || FBlendColor == clDefault ? clHighlight : FBlendColor);
        const int percent = FDrawingStyle == dsFocus ? 25 : 50;
        for (int py = 0; py < FHeight; ++py)
            for (int px = 0; px < FWidth; ++px) {
                const QRgb p = image.pixel(px, py);
                if (qAlpha(p) != 0) image.setPixel(px, py, Mix(p, blend, percent));
            }
    }
    gdiDrawImageAlpha(dc, RECT{x, y, x + FWidth, y + FHeight}, image, all);
}
