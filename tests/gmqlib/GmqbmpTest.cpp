#include "gmqlib/Gmqbmp.h"

#include "support/Harness.h"

#include <memory>

namespace {

// A 4 x 3 picture on a fuchsia background (the bottom-left colour), fuchsia also at (3, 0).
std::unique_ptr<TBitmap> Picture() {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(4, 3);
    TCanvas* c = bitmap->Canvas();
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, 4, 3));
    c->SetPixels(0, 0, clRed);
    c->SetPixels(1, 1, clBlue);
    c->SetPixels(2, 2, clLime);
    c->SetPixels(3, 1, clBlack);
    return bitmap;
}

std::unique_ptr<TBitmap> Target(TColor color) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(6, 5);
    bitmap->Canvas()->Brush()->SetColor(color);
    bitmap->Canvas()->FillRect(Rect(0, 0, 6, 5));
    return bitmap;
}

class GmqbmpTest : public AppTest {};

}  // namespace

TEST_F(GmqbmpTest, DrawTransparentLeavesOutTheBottomLeftColour) {
    auto picture = Picture();
    auto target = Target(clWhite);
    gmqDrawTransparent(picture.get(), target->Canvas());
    TCanvas* t = target->Canvas();
    EXPECT_EQ(t->Pixels(0, 0), clRed);
    EXPECT_EQ(t->Pixels(1, 1), clBlue);
    EXPECT_EQ(t->Pixels(2, 2), clLime);
    EXPECT_EQ(t->Pixels(3, 1), clBlack);
    EXPECT_EQ(t->Pixels(0, 2), clWhite);  // the transparent colour itself
    EXPECT_EQ(t->Pixels(3, 0), clWhite);  // the same colour elsewhere
    EXPECT_EQ(t->Pixels(1, 0), clWhite);
    EXPECT_EQ(t->Pixels(4, 0), clWhite);  // beyond the picture
    EXPECT_EQ(t->Pixels(0, 3), clWhite);
}

TEST_F(GmqbmpTest, DrawTransparentWithNothingToDrawChangesNothing) {
    auto target = Target(clWhite);
    TBitmap empty;
    gmqDrawTransparent(nullptr, target->Canvas());
    gmqDrawTransparent(&empty, target->Canvas());
    auto picture = Picture();
    gmqDrawTransparent(picture.get(), nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(target->Canvas()->Pixels(x, y), clWhite) << x << "," << y;
}

TEST_F(GmqbmpTest, DrawImageListImageFillsWithTheBrushUnlessToldNotTo) {
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(3);
    auto picture = Picture();
    list.AddMasked(picture.get(), clFuchsia);

    struct Case {
        int index;
        TColor color;
        TColor transparentPart;  // (0, 2) after drawing
        TColor imagePart;        // (1, 1)
    };
    const Case cases[] = {
        {0, clSilver, clGreen, clBlue},  // filled with the brush, then the image
        {0, -1, clWhite, clBlue},        // no fill: the canvas shows through
        {1, clSilver, clGreen, clGreen}, // no such image: only the fill
        {-1, -1, clWhite, clWhite},
    };
    for (const Case& c : cases) {
        auto target = Target(clWhite);
        target->Canvas()->Brush()->SetColor(clGreen);
        gmqDrawImageListImage(&list, c.index, target->Canvas(), c.color);
        EXPECT_EQ(target->Canvas()->Pixels(0, 2), c.transparentPart) << c.index << " " << c.color;
        EXPECT_EQ(target->Canvas()->Pixels(1, 1), c.imagePart) << c.index << " " << c.color;
        EXPECT_EQ(target->Canvas()->Pixels(4, 0), clWhite);  // the fill stops at the image's size
    }

    auto target = Target(clWhite);
    target->Canvas()->Brush()->SetColor(clGreen);
    gmqDrawImageListImage(nullptr, 0, target->Canvas(), clSilver);
    EXPECT_EQ(target->Canvas()->Pixels(0, 0), clWhite);
}
