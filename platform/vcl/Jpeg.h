// Jpeg: the JPEG image class. It keeps the compressed bytes it was loaded from or last made, and
// the pixels they stand for; assigning a bitmap compresses it at CompressionQuality.
#pragma once

#include "vcl/Graphics.h"

#include <cstdint>
#include <memory>
#include <vector>

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    // A bitmap is compressed at CompressionQuality; a JPEG image is copied as it is.
    void Assign(TPersistent* source) override;
    TGraphicClass ClassType() const override;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    // A JPEG image is not resized in place: both raise EInvalidGraphicOperation.
    void SetWidth(int value) override;
    void SetHeight(int value) override;

    // 1 .. 100; values outside are taken as the nearest bound. A new image is made at 90.
    int CompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int value);

    // Raises EInvalidGraphic for data that is not a JPEG image.
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;
    // The compressed bytes; empty for an empty image.
    const std::vector<std::uint8_t>& Data() const { return FData; }
    // The pixels as a bitmap (made on demand, owned by the image).
    TBitmap* Bitmap();

protected:
    void Draw(TCanvas* canvas, const TRect& rect) override;

private:
    std::vector<std::uint8_t> FData;
    std::unique_ptr<TBitmap> FBitmap;
    int FWidth = 0;
    int FHeight = 0;
    int FQuality = 90;
};
