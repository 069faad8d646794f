#include "zjlib/ZJFPanel.h"

#include "support/Harness.h"

#include <memory>

namespace {

constexpr TColor ParentGreen = 0x00C000;
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;

class ZJFPanelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetColor(ParentGreen);
        panel = Construct<TZJFPanel>(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(0, 0, 40, 21);
    }

    void Paint() { vclPaintControl(panel, &bitmap); }
    TColor At(int x, int y) { return PixelAt(&bitmap, x, y); }

    std::unique_ptr<TForm> form;
    TZJFPanel* panel = nullptr;
    TBitmap bitmap;
};

}  // namespace

TEST_F(ZJFPanelTest, FlatBorderAndRingsCoverTheBevel) {
    int painted = 0;
    panel->OnAfterPaint = [&](TObject* sender) {
        EXPECT_EQ(sender, panel);
        ++painted;
    };
    Paint();
    EXPECT_GE(painted, 1);
    EXPECT_EQ(At(0, 0), clSilver);
    EXPECT_EQ(At(39, 20), clSilver);
    EXPECT_EQ(At(1, 1), ParentGreen);
    EXPECT_EQ(At(38, 19), ParentGreen);
    EXPECT_EQ(At(10, 10), ColorToRGB(clBtnFace));

    // No outer bevel: only the two rings in the parent's colour.
    panel->SetBevelOuter(bvNone);
    Paint();
    EXPECT_EQ(At(0, 0), ParentGreen);
    EXPECT_EQ(At(39, 20), ParentGreen);
    EXPECT_EQ(At(10, 10), ColorToRGB(clBtnFace));
}

TEST_F(ZJFPanelTest, ShadowUnlessTheParentHasItsColour) {
    panel->SetShadow(true);
    panel->SetShadowColor(Blue);
    panel->SetFlatBorderColor(Red);
    Paint();
    EXPECT_EQ(At(0, 0), Red);
    EXPECT_EQ(At(38, 19), Red);
    EXPECT_EQ(At(2, 20), Blue);
    EXPECT_EQ(At(39, 20), Blue);
    EXPECT_EQ(At(39, 3), Blue);
    EXPECT_EQ(At(1, 20), ParentGreen);
    EXPECT_EQ(At(39, 2), ParentGreen);

    panel->SetShadowColor(ParentGreen);
    Paint();
    EXPECT_EQ(At(20, 20), ParentGreen);
    EXPECT_EQ(At(39, 10), ParentGreen);
}

TEST_F(ZJFPanelTest, GradientModes) {
    panel->SetGradient(true);
    panel->SetGradPeripheralColor(Red);
    panel->SetGradCenterColor(Blue);
    // R is (1, 1, 39, 20) inside the border; the halves split at row 10.
    struct Case { bool oneStep; bool oneColor; bool lightToDark; TColor top; TColor row9; TColor row10; TColor bottom; };
    const Case cases[] = {
        {false, false, false, Red, Blue, Blue, Red},
        {false, false, true, Blue, Red, Red, Blue},
        {false, true, false, Red, clWhite, clWhite, Red},
        {false, true, true, clWhite, Red, Red, clWhite},
        {true, false, false, Red, 0, 0, Blue},
        {true, false, true, Blue, 0, 0, Red},
        {true, true, false, Red, 0, 0, clWhite},
        {true, true, true, clWhite, 0, 0, Red},
    };
    for (const Case& c : cases) {
        panel->SetGradOneStep(c.oneStep);
        panel->SetGradOneColor(c.oneColor);
        panel->SetGradLightToDark(c.lightToDark);
        Paint();
        SCOPED_TRACE(testing::Message() << c.oneStep << c.oneColor << c.lightToDark);
        EXPECT_EQ(At(10, 1), c.top);
        EXPECT_EQ(At(10, 19), c.bottom);
        if (!c.oneStep) {
            EXPECT_EQ(At(10, 9), c.row9);
            EXPECT_EQ(At(10, 10), c.row10);
        }
        EXPECT_EQ(At(0, 0), clSilver);
        EXPECT_EQ(At(38, 10), At(10, 10));
    }

    // The gradient covers the border ring too.
    panel->SetGradOneStep(false);
    panel->SetGradOneColor(false);
    panel->SetGradLightToDark(false);
    panel->SetGradDisableBorder(true);
    Paint();
    EXPECT_EQ(At(10, 0), Red);
    EXPECT_EQ(At(10, 20), Red);
    EXPECT_EQ(At(10, 9), Blue);  // split at 21 / 2
    EXPECT_EQ(At(10, 10), Blue);
}

TEST_F(ZJFPanelTest, LowGradientPanelShowsNoFill) {
    panel->SetGradient(true);
    panel->SetGradPeripheralColor(Red);
    panel->SetHeight(4);
    panel->SetWidth(40);
    Paint();
    for (int x = 1; x < 39; ++x) {
        EXPECT_EQ(At(x, 1), ParentGreen) << x;
        EXPECT_EQ(At(x, 2), ParentGreen) << x;
    }
    EXPECT_EQ(At(10, 0), clSilver);
}

TEST_F(ZJFPanelTest, CaptionPlacement) {
    panel->SetCaption("Pages & more");
    panel->SetAlignment(taRightJustify);
    {
        TextRecorder recorder;
        Paint();
        const auto drawn = recorder.Drawn("Pages & more");
        ASSERT_EQ(drawn.size(), 1u);  // the framework's caption; no second one without a gradient
        EXPECT_TRUE(drawn[0].flags & DT_RIGHT);
    }
    panel->SetGradient(true);
    TextRecorder recorder;
    Paint();
    const auto drawn = recorder.Drawn("Pages & more");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].flags, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_RIGHT);
    EXPECT_EQ(drawn[0].rect.left, 1);
    EXPECT_EQ(drawn[0].rect.top, 1);
    EXPECT_EQ(drawn[0].rect.right, 39);
    EXPECT_EQ(drawn[0].rect.bottom, 20);
    EXPECT_EQ(drawn[0].bkMode, TRANSPARENT);
}

TEST_F(ZJFPanelTest, MouseEventsOnlyWhileEnabled) {
    int enters = 0, leaves = 0;
    panel->OnMouseEnter = [&](TObject*) { ++enters; };
    panel->OnMouseLeave = [&](TObject*) { ++leaves; };
    panel->Perform(CM_MOUSEENTER);
    panel->Perform(CM_MOUSELEAVE);
    panel->SetEnabled(false);
    panel->Perform(CM_MOUSEENTER);
    panel->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}
