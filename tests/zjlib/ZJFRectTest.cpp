#include "zjlib/ZJFRect.h"

#include "support/Harness.h"

#include <memory>

namespace {

class ProbeRect : public TZJFRect {
public:
    using TZJFRect::TZJFRect;
    using TZJFRect::Loaded;
};

class ZJFRectTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        rect = Construct<TZJFRect>(form.get());
        rect->SetParent(form.get());
    }

    TBitmap& Paint() {
        vclPaintControl(rect, &bitmap);
        return bitmap;
    }
    TColor At(int x, int y) { return PixelAt(&bitmap, x, y); }

    std::unique_ptr<TForm> form;
    TZJFRect* rect = nullptr;
    TBitmap bitmap;
};

constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Green = 0x00FF00;

}  // namespace

TEST_F(ZJFRectTest, DefaultsAndClampedValues) {
    EXPECT_EQ(rect->Width(), 25);
    EXPECT_EQ(rect->Height(), 23);
    EXPECT_EQ(rect->BorderColor(), static_cast<TColor>(0xA7A7A7));
    EXPECT_EQ(rect->BrushColor1(), clWindow);
    EXPECT_EQ(rect->ShadowColor(), clSilver);
    EXPECT_EQ(rect->TwoPercent(), 50);

    struct Case { int value; int hident; int vident; };
    for (const Case& c : {Case{500, 24, 22}, Case{-3, 0, 0}, Case{25, 25, 22}, Case{23, 23, 23}, Case{7, 7, 7}}) {
        rect->SetFillHIdent(c.value);
        rect->SetFillVIdent(c.value);
        EXPECT_EQ(rect->FillHIdent(), c.hident) << c.value;
        EXPECT_EQ(rect->FillVIdent(), c.vident) << c.value;
    }
    rect->SetTwoPercent(140);
    EXPECT_EQ(rect->TwoPercent(), 100);
    rect->SetTwoPercent(-1);
    EXPECT_EQ(rect->TwoPercent(), 0);
}

TEST_F(ZJFRectTest, TitleChangedOnlyOnChangeAndNotWhileLoading) {
    int changes = 0;
    rect->OnTitleChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, rect);
        ++changes;
    };
    rect->SetTitle("Page 1");
    rect->SetTitle("Page 1");
    EXPECT_EQ(changes, 1);
    rect->BeginLoading();
    rect->SetTitle("Page 2");
    EXPECT_EQ(rect->Title(), "Page 2");
    EXPECT_EQ(changes, 1);
}

TEST_F(ZJFRectTest, TwoStepGradientSplitsAtThePercentage) {
    rect->SetBounds(0, 0, 100, 10);
    rect->SetGradient(true);
    rect->SetTwoStep(true);
    rect->SetDisableBorder(true);
    rect->SetBrushColor1(Red);
    rect->SetBrushColor2(Blue);
    rect->SetBrushColor3(Green);
    Paint();
    EXPECT_EQ(At(0, 5), Red);
    EXPECT_EQ(At(49, 5), Blue);
    EXPECT_EQ(At(50, 5), Blue);
    EXPECT_EQ(At(99, 5), Green);
    EXPECT_NE(At(75, 5), Blue);

    // No second part: one gradient over the whole width, ending in the second colour.
    rect->SetTwoPercent(0);
    Paint();
    EXPECT_EQ(At(0, 5), Red);
    EXPECT_EQ(At(99, 5), Blue);

    // The indent keeps the first pixels in the flat fill of the first colour.
    rect->SetTwoPercent(50);
    rect->SetFillHIdent(20);
    Paint();
    EXPECT_EQ(At(10, 5), Red);
    EXPECT_EQ(At(59, 5), Blue);  // first part 20..60, second part the last 40 pixels
    EXPECT_EQ(At(60, 5), Blue);
    EXPECT_EQ(At(99, 5), Green);
}

TEST_F(ZJFRectTest, OneColourTwoStepFadesMeetAtTheSplit) {
    rect->SetBounds(0, 0, 100, 10);
    rect->SetGradient(true);
    rect->SetOneColor(true);
    rect->SetTwoStep(true);
    rect->SetDisableBorder(true);
    rect->SetBrushColor1(Red);
    Paint();
    EXPECT_EQ(At(0, 5), Red);
    EXPECT_EQ(At(49, 5), clWhite);
    EXPECT_EQ(At(50, 5), clWhite);
    EXPECT_EQ(At(99, 5), Red);

    rect->SetLightToDark(true);
    Paint();
    EXPECT_EQ(At(0, 5), clWhite);
    EXPECT_EQ(At(49, 5), Red);
    EXPECT_EQ(At(50, 5), Red);
    EXPECT_EQ(At(99, 5), clWhite);
}

TEST_F(ZJFRectTest, GradientSuppressedWhenTheIndentLeavesNoRoom) {
    rect->SetGradient(true);
    rect->SetBrushColor1(Red);
    rect->SetBrushColor2(Blue);
    rect->SetFillHIdent(25);
    Paint();
    EXPECT_EQ(At(0, 0), static_cast<TColor>(0xA7A7A7));
    EXPECT_EQ(At(1, 5), Red);
    EXPECT_EQ(At(23, 5), Red);

    // A vertical gradient needs more than four pixels of height.
    rect->SetFillHIdent(0);
    rect->SetDirection(grdVert);
    rect->SetHeight(4);
    Paint();
    EXPECT_EQ(At(5, 1), Red);
    EXPECT_EQ(At(5, 2), Red);
    rect->SetHeight(20);
    rect->SetDisableBorder(true);
    Paint();
    EXPECT_EQ(At(5, 0), Red);
    EXPECT_EQ(At(5, 19), Blue);
    EXPECT_NE(At(5, 10), Red);
}

TEST_F(ZJFRectTest, ShadowLineAndFlatBody) {
    rect->SetBounds(0, 0, 30, 20);
    rect->SetBrushColor(Green);
    rect->SetShadow(true);
    rect->SetShadowColor(Blue);
    rect->SetBorderColor(Red);
    Paint();
    EXPECT_EQ(At(0, 0), Red);
    EXPECT_EQ(At(28, 18), Red);  // frame ends one pixel in
    EXPECT_EQ(At(10, 10), Green);
    EXPECT_EQ(At(2, 19), Blue);
    EXPECT_EQ(At(29, 19), Blue);
    EXPECT_EQ(At(29, 2), Blue);
    EXPECT_NE(At(1, 19), Blue);
    EXPECT_NE(At(29, 1), Blue);

    rect->SetShadow(false);
    rect->SetDisableBorder(true);
    Paint();
    EXPECT_EQ(At(0, 0), Green);
    EXPECT_EQ(At(29, 19), Green);
}

TEST_F(ZJFRectTest, TitleRectangleAndFlags) {
    rect->SetBounds(0, 0, 80, 20);
    rect->SetTitle("Some & title");
    struct Case { TAlignment alignment; TZJFEllipsis ellipsis; bool shadow; int width; UINT extra; int right; };
    const Case cases[] = {
        {taLeftJustify, zjeNone, false, 80, DT_LEFT, 76},
        {taRightJustify, zjeEnd, false, 80, DT_RIGHT | DT_END_ELLIPSIS, 76},
        {taCenter, zjePath, true, 80, DT_CENTER | DT_PATH_ELLIPSIS, 75},
        {taLeftJustify, zjeNone, false, 9, DT_LEFT, 9},  // too narrow to lose the margins
    };
    for (const Case& c : cases) {
        rect->SetAlignment(c.alignment);
        rect->SetEllipsis(c.ellipsis);
        rect->SetShadow(c.shadow);
        rect->SetWidth(c.width);
        TextRecorder recorder;
        Paint();
        const auto drawn = recorder.Drawn("Some & title");
        ASSERT_EQ(drawn.size(), 1u);
        const UINT expected = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | c.extra;
        EXPECT_EQ(drawn[0].flags, expected) << c.width;
        EXPECT_EQ(drawn[0].rect.left, c.width >= 10 ? 4 : 0);
        EXPECT_EQ(drawn[0].rect.right, c.right);
        EXPECT_EQ(drawn[0].rect.bottom, c.shadow ? 19 : 20);
        EXPECT_EQ(drawn[0].bkMode, TRANSPARENT);
    }
}

TEST_F(ZJFRectTest, MouseEventsOnlyWhileEnabled) {
    int enters = 0, leaves = 0;
    rect->OnMouseEnter = [&](TObject*) { ++enters; };
    rect->OnMouseLeave = [&](TObject*) { ++leaves; };
    rect->Perform(CM_MOUSEENTER);
    rect->Perform(CM_MOUSELEAVE);
    rect->SetEnabled(false);
    rect->Perform(CM_MOUSEENTER);
    rect->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}

TEST_F(ZJFRectTest, PaintsNothingWhileLoading) {
    rect->SetBrushColor(Green);
    rect->SetTitle("x");
    Paint();
    EXPECT_EQ(At(10, 10), Green);
    rect->BeginLoading();
    TextRecorder recorder;
    Paint();
    EXPECT_NE(At(10, 10), Green);
    EXPECT_TRUE(recorder.Drawn("x").empty());
}

TEST_F(ZJFRectTest, LoadedKeepsTheGradientOnATrueColourScreenAndPaintsAgain) {
    auto* loaded = Construct<ProbeRect>(form.get());
    loaded->SetParent(form.get());
    loaded->BeginLoading();
    loaded->SetGradient(true);
    loaded->SetDisableBorder(true);
    loaded->SetBrushColor1(Red);
    loaded->SetBrushColor2(Blue);
    loaded->Loaded();
    EXPECT_TRUE(loaded->Gradient());
    vclPaintControl(loaded, &bitmap);
    EXPECT_EQ(At(0, 5), Red);
    EXPECT_EQ(At(24, 5), Blue);
}
