#include "vcl/Buttons.h"

#include "support/Harness.h"

#include <memory>

namespace {

constexpr TColor Key = clFuchsia;

// A 16 x 16 cell per colour: the key colour around a 4 x 4 block of the cell's colour at (6, 6).
void FillGlyph(TBitmap& glyph, std::initializer_list<TColor> cells) {
    glyph.SetSize(16 * static_cast<int>(cells.size()), 16);
    glyph.Canvas()->Brush()->SetColor(Key);
    glyph.Canvas()->FillRect(Rect(0, 0, glyph.Width(), 16));
    int left = 0;
    for (TColor color : cells) {
        glyph.Canvas()->Brush()->SetColor(color);
        glyph.Canvas()->FillRect(Rect(left + 6, 6, left + 10, 10));
        left += 16;
    }
}

class SpeedButtonTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 200, 100);
        button = Construct<TSpeedButton>(form.get());
        button->SetParent(form.get());
        button->SetBounds(10, 10, 24, 24);
        button->OnClick = [this](TObject*) { ++clicks; };
        form->Show();
    }
    TColor At(int x, int y) {
        vclPaintControl(button, &bitmap);
        return PixelAt(&bitmap, x, y);
    }
    std::unique_ptr<TForm> form;
    TSpeedButton* button = nullptr;
    TBitmap bitmap;
    int clicks = 0;
};

}  // namespace

TEST_F(SpeedButtonTest, ItSinksWhileHeldOverItAndClicksWhenReleasedThere) {
    vclMouseDown(button, mbLeft, 5, 5);
    EXPECT_EQ(button->State(), bsDown);
    vclMouseMove(button, 40, 5);
    EXPECT_EQ(button->State(), bsUp) << "dragged off";
    vclMouseMove(button, 5, 5);
    EXPECT_EQ(button->State(), bsDown);
    vclMouseUp(button, mbLeft, 5, 5);
    EXPECT_EQ(button->State(), bsUp);
    EXPECT_EQ(clicks, 1);

    vclMouseDown(button, mbLeft, 5, 5);
    vclMouseUp(button, mbLeft, 40, 5);
    EXPECT_EQ(clicks, 1) << "released off the button";

    vclMouseDown(button, mbRight, 5, 5);
    vclMouseUp(button, mbRight, 5, 5);
    EXPECT_EQ(clicks, 1) << "only the left button";

    button->SetEnabled(false);
    EXPECT_EQ(button->State(), bsDisabled);
    vclClick(button, 5, 5);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SpeedButtonTest, AFlatButtonShowsItsEdgeOnlyWhileHoveredOrPressed) {
    button->SetFlat(true);
    EXPECT_EQ(At(0, 0), clWhite) << "the parent shows through";
    vclMouseEnter(button);
    EXPECT_EQ(At(0, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(23, 23), ColorToRGB(clBtnShadow));
    vclMouseDown(button, mbLeft, 5, 5);
    EXPECT_EQ(At(0, 0), ColorToRGB(clBtnShadow)) << "sunken";
    EXPECT_EQ(At(23, 23), ColorToRGB(clBtnHighlight));
    vclMouseUp(button, mbLeft, 5, 5);
    vclMouseLeave(button);
    EXPECT_EQ(At(0, 0), clWhite);
}

TEST_F(SpeedButtonTest, TheGlyphIsCentredMovesWhenPressedAndHasADisabledLook) {
    TBitmap glyph;
    FillGlyph(glyph, {clRed});
    button->SetGlyph(&glyph);
    EXPECT_EQ(button->NumGlyphs(), 1);
    // Inside the 2-pixel edge the cell starts at (4, 4): its block at (10, 10).
    EXPECT_EQ(At(10, 10), clRed);
    EXPECT_EQ(At(9, 9), ColorToRGB(clBtnFace)) << "the key colour is transparent";
    vclMouseDown(button, mbLeft, 5, 5);
    EXPECT_EQ(At(14, 14), clRed) << "pressed: one pixel down and right";
    EXPECT_NE(At(10, 10), clRed);
    vclMouseUp(button, mbLeft, 5, 5);

    button->SetEnabled(false);
    EXPECT_EQ(At(10, 10), ColorToRGB(clBtnShadow)) << "embossed";
    EXPECT_EQ(At(14, 14), ColorToRGB(clBtnHighlight));

    FillGlyph(glyph, {clRed, clBlue});
    button->SetGlyph(&glyph);
    EXPECT_EQ(button->NumGlyphs(), 2);
    EXPECT_EQ(At(10, 10), clBlue) << "its own disabled cell";
}
