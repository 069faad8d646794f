/*
 * Tests TQXPanel painting on a 120x40 teal panel with an empty caption: each test paints into a
 * bitmap and samples pixels, while OnAfterPaint counts paints. They cover the silver border drawn
 * with the outer bevel, a gradient mirrored about the middle row, a parent gradient taken from the
 * form, and caption drawing seen through TextRecorder.
 */
#include "qxlib/QXPanel.h"

#include "qxlib/Nclr.h"
#include "support/Harness.h"

#include <memory>

namespace {

class QXPanelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        panel = new TQXPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(10, 10, 120, 40);
        panel->SetCaption("");
        panel->SetColor(clTeal);
        panel->OnAfterPaint = [this](TObject*) { ++paints; };
    }
    void Paint() { vclPaintControl(panel, &bitmap); }
    TColor At(int x, int y) { return PixelAt(&bitmap, x, y); }
    // Green channel: the lightness of a grey fill.
    int Light(int y) { return (At(60, y) >> 8) & 0xFF; }

    std::unique_ptr<TForm> form;
    TQXPanel* panel = nullptr;
    TBitmap bitmap;
    int paints = 0;
};

}  // namespace

TEST_F(QXPanelTest, TheBorderFollowsTheOuterBevelAndTheFaceIsFlatWithoutAGradient) {
    Paint();
    EXPECT_EQ(At(0, 0), clSilver);
    EXPECT_EQ(At(119, 39), clSilver);
    EXPECT_EQ(At(1, 1), clTeal);
    panel->SetBevelOuter(bvNone);
    Paint();
    EXPECT_EQ(At(0, 0), clTeal) << "no border: the fill covers the whole panel";
    EXPECT_EQ(At(119, 39), clTeal);
    EXPECT_EQ(paints, 2) << "OnAfterPaint after every painting, also without a caption";
}

TEST_F(QXPanelTest, AGradientIsMirroredAboutTheMiddleRowUnlessTheFaceIsTooLow) {
    panel->SetGradient(true);
    panel->SetGradColor(0x808080);
    Paint();
    // Lightness rises from the top row towards the middle row, then falls again below it, so row
    // 38 is darker than row 29.
    EXPECT_LT(Light(1), Light(10));
    EXPECT_LT(Light(10), Light(20));
    EXPECT_LT(Light(38), Light(29));
    EXPECT_EQ(At(0, 0), clSilver);

    // A height of 6 leaves four rows inside the 1-pixel border, too low for a gradient, so the
    // face is filled flat.
    panel->SetHeight(6);
    Paint();
    EXPECT_EQ(At(60, 1), clTeal) << "4 rows inside the border are filled flat";
    EXPECT_EQ(At(60, 4), clTeal);
}

TEST_F(QXPanelTest, AParentGradientTakesTheFormsColourShiftedDarker) {
    panel->SetGradient(true);
    panel->SetParentGradient(true);
    Paint();
    // With a parent gradient the colour is clBtnFace shifted 20 darker, and the shift must make a
    // visible difference.
    const TColor shifted = qxShiftLightness(clBtnFace, -20);
    EXPECT_EQ(panel->ParentGradColor(), shifted);
    EXPECT_NE(shifted, ColorToRGB(clBtnFace));
    TBitmap viaParent;
    viaParent.Assign(&bitmap);

    panel->SetParentGradient(false);
    panel->SetGradColor(shifted);
    Paint();
    // Setting the same colour by hand must give the same pixels as the parent gradient.
    for (int y : {1, 10, 20, 38}) EXPECT_EQ(PixelAt(&viaParent, 60, y), At(60, y)) << y;
}

TEST_F(QXPanelTest, TheCaptionIsWrappedWithoutPrefixesAndCentredVertically) {
    // TextRecorder keeps every text-drawing call made while it is alive, across paints.
    TextRecorder recorder;
    panel->SetCaption("   ");
    Paint();
    EXPECT_TRUE(recorder.Calls().empty()) << "a caption of blanks draws nothing";

    // Trailing blanks are trimmed, and DT_NOPREFIX keeps "&" as a literal character.
    panel->SetCaption("Fish & chips  ");
    Paint();
    const auto text = recorder.Drawn("Fish & chips");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].flags, static_cast<UINT>(DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_CENTER));
    EXPECT_EQ(text[0].bkMode, TRANSPARENT);
    TBitmap measure;
    measure.Canvas()->Font()->Assign(panel->Font());
    const int lineHeight = measure.Canvas()->TextHeight("Fish");
    // The text rectangle is inset 2 pixels on each side of the 120-pixel panel.
    EXPECT_EQ(text[0].rect.left, 2);
    EXPECT_EQ(text[0].rect.right, 118);
    // A single line is centred in 40 pixels, e.g. a 13-pixel line starts at row 13.
    EXPECT_EQ(text[0].rect.top, (40 - lineHeight) >> 1);

    panel->SetAlignment(taRightJustify);
    panel->SetWidth(40);
    Paint();
    // The recorder keeps the first paint's call too, so the new narrow paint is the second entry.
    const auto wrapped = recorder.Drawn("Fish & chips");
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped[1].flags & (DT_RIGHT | DT_CENTER), static_cast<UINT>(DT_RIGHT));
    // At 40 pixels the caption wraps, and centring the taller two-line block starts it higher.
    EXPECT_LT(wrapped[1].rect.top, text[0].rect.top) << "two lines start higher";
}
