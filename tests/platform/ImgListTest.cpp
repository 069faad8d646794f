#include "vcl/ImgList.h"

#include "vcl/Graphics_p.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TBitmap> MakeBitmap(int width, int height, TColor color) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    bitmap->Canvas()->Brush()->SetColor(color);
    bitmap->Canvas()->FillRect(Rect(0, 0, width, height));
    return bitmap;
}

// A 16 x 16 glyph: a fuchsia background, a black square (4, 4)-(12, 12) and a white dot at (6, 6).
std::unique_ptr<TBitmap> Glyph() {
    auto glyph = MakeBitmap(16, 16, clFuchsia);
    glyph->Canvas()->Brush()->SetColor(clBlack);
    glyph->Canvas()->FillRect(Rect(4, 4, 12, 12));
    glyph->Canvas()->SetPixels(6, 6, clWhite);
    return glyph;
}

TEST(ImageList, MaskedImagesDrawOnlyTheirOpaquePixels) {
    for (TColor maskColor : {clFuchsia, clDefault}) {
        SCOPED_TRACE(maskColor);
        TImageList list(nullptr);
        EXPECT_EQ(list.AddMasked(Glyph().get(), maskColor), 0);
        auto target = MakeBitmap(24, 24, clLime);
        list.Draw(target->Canvas(), 3, 2, 0);
        TCanvas* c = target->Canvas();
        EXPECT_EQ(c->Pixels(3, 2), clLime);
        EXPECT_EQ(c->Pixels(3 + 3, 2 + 8), clLime);
        EXPECT_EQ(c->Pixels(3 + 4, 2 + 4), clBlack);
        EXPECT_EQ(c->Pixels(3 + 11, 2 + 11), clBlack);
        EXPECT_EQ(c->Pixels(3 + 12, 2 + 11), clLime);
        EXPECT_EQ(c->Pixels(3 + 6, 2 + 6), clWhite);
    }
}

TEST(ImageList, MaskBitmapWhiteIsTransparent) {
    TImageList list(nullptr);
    auto image = MakeBitmap(16, 16, clRed);
    auto mask = MakeBitmap(16, 16, clWhite);
    mask->Canvas()->Brush()->SetColor(clBlack);
    mask->Canvas()->FillRect(Rect(0, 0, 8, 16));
    list.Add(image.get(), mask.get());
    list.Add(image.get(), nullptr);  // no mask: all opaque
    auto target = MakeBitmap(40, 16, clBlue);
    list.Draw(target->Canvas(), 0, 0, 0);
    list.Draw(target->Canvas(), 20, 0, 1);
    EXPECT_EQ(target->Canvas()->Pixels(7, 5), clRed);
    EXPECT_EQ(target->Canvas()->Pixels(8, 5), clBlue);
    EXPECT_EQ(target->Canvas()->Pixels(35, 5), clRed);
}

TEST(ImageList, GetBitmapFillsTheTransparentParts) {
    TImageList list(nullptr);
    list.AddMasked(Glyph().get(), clFuchsia);
    TBitmap out;
    list.GetBitmap(0, &out);
    EXPECT_EQ(out.Width(), 16);
    EXPECT_EQ(out.Height(), 16);
    EXPECT_EQ(out.Canvas()->Pixels(0, 0), clFuchsia);  // the image's own colour there
    EXPECT_EQ(out.Canvas()->Pixels(5, 5), clBlack);
    EXPECT_EQ(out.TransparentColor(), clFuchsia);

    // Round trip: the copy drawn transparently looks like the list's own drawing.
    out.SetTransparent(true);
    auto viaBitmap = MakeBitmap(16, 16, clLime);
    viaBitmap->Canvas()->Draw(0, 0, &out);
    auto viaList = MakeBitmap(16, 16, clLime);
    list.Draw(viaList->Canvas(), 0, 0, 0);
    EXPECT_EQ(viaBitmap->Image(), viaList->Image());

    list.SetBkColor(clYellow);
    list.GetBitmap(0, &out);
    EXPECT_EQ(out.Canvas()->Pixels(0, 0), clYellow);
    EXPECT_EQ(out.Canvas()->Pixels(6, 6), clWhite);
    // With a background colour dsNormal drawing fills the transparent parts too.
    list.Draw(viaList->Canvas(), 0, 0, 0);
    EXPECT_EQ(viaList->Canvas()->Pixels(0, 0), clYellow);
}

TEST(ImageList, DisabledImagesAreEmbossed) {
    TImageList list(nullptr);
    list.AddMasked(Glyph().get(), clFuchsia);
    auto target = MakeBitmap(20, 20, clLime);
    list.Draw(target->Canvas(), 0, 0, 0, false);
    TCanvas* c = target->Canvas();
    EXPECT_EQ(c->Pixels(4, 4), ColorToRGB(clBtnShadow));
    EXPECT_EQ(c->Pixels(11, 11), ColorToRGB(clBtnShadow));
    EXPECT_EQ(c->Pixels(12, 12), ColorToRGB(clBtnHighlight));  // one down and right of the square
    EXPECT_EQ(c->Pixels(3, 3), clLime);
    EXPECT_EQ(c->Pixels(13, 13), clLime);
}

TEST(ImageList, StripsReplaceDeleteAndErrors) {
    TImageList list(nullptr);
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    auto strip = MakeBitmap(48, 16, clRed);
    strip->Canvas()->Brush()->SetColor(clGreen);
    strip->Canvas()->FillRect(Rect(16, 0, 32, 16));
    strip->Canvas()->Brush()->SetColor(clBlue);
    strip->Canvas()->FillRect(Rect(32, 0, 48, 16));
    EXPECT_EQ(list.Add(strip.get(), nullptr), 0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Add(MakeBitmap(16, 16, clAqua).get(), nullptr), 3);
    EXPECT_EQ(changes, 2);

    TBitmap out;
    list.GetBitmap(2, &out);
    EXPECT_EQ(out.Canvas()->Pixels(0, 0), clBlue);
    list.Delete(1);
    list.GetBitmap(1, &out);
    EXPECT_EQ(out.Canvas()->Pixels(0, 0), clBlue);
    list.Replace(0, MakeBitmap(16, 16, clYellow).get(), nullptr);
    list.GetBitmap(0, &out);
    EXPECT_EQ(out.Canvas()->Pixels(15, 15), clYellow);
    EXPECT_EQ(list.Count(), 3);

    EXPECT_THROW(list.Delete(3), EInvalidGraphicOperation);
    EXPECT_THROW(list.Replace(-1, strip.get(), nullptr), EInvalidGraphicOperation);
    list.Draw(out.Canvas(), 0, 0, 7);  // drawing a missing image draws nothing

    list.SetWidth(32);  // a new size empties the list
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Add(strip.get(), nullptr), 0);
    EXPECT_EQ(list.Count(), 1);
}

TEST(ImageList, SelectedStyleBlendsWithTheBlendColour) {
    TImageList list(nullptr);
    list.Add(MakeBitmap(16, 16, clWhite).get(), nullptr);
    list.SetDrawingStyle(dsSelected);
    list.SetBlendColor(clBlack);
    auto target = MakeBitmap(16, 16, clLime);
    list.Draw(target->Canvas(), 0, 0, 0);
    EXPECT_EQ(target->Canvas()->Pixels(5, 5), static_cast<TColor>(RGB(127, 127, 127)));
}

}  // namespace
