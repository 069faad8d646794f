/*
 * Tests the extended controls: panel defaults, bevel and caption painting, auto-sized panels,
 * bevel shapes, timers, images and paint boxes. Visual tests place controls on a form, paint them
 * into a bitmap with vclPaintControl and read pixels back with PixelAt. Colours come from
 * ColorToRGB so system colours compare as RGB values. Timer tests move time only through
 * ManualTimers::Advance, so each tick count is exact.
 */
#include "vcl/ExtCtrls.h"

#include "support/Harness.h"

#include <memory>

namespace {

class ExtCtrlsTest : public AppTest {};

}  // namespace

TEST_F(ExtCtrlsTest, PanelDefaults) {
    // The panel has no owner, so the unique_ptr frees it.
    std::unique_ptr<TPanel> panel(Construct<TPanel>(nullptr));
    EXPECT_EQ(panel->Width(), 185);
    EXPECT_EQ(panel->Height(), 41);
    EXPECT_EQ(panel->Color(), clBtnFace);
    EXPECT_FALSE(panel->ParentColor());
    EXPECT_EQ(panel->BevelOuter(), bvRaised);
    EXPECT_EQ(panel->BevelInner(), bvNone);
    EXPECT_EQ(panel->Alignment(), taCenter);
    // Accepting child controls is what lets the auto-size test place a label and a strip inside a
    // panel.
    EXPECT_TRUE(panel->ControlStyle() & csAcceptsControls);
}

TEST_F(ExtCtrlsTest, PanelBevelsFaceAndCaption) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* panel = Construct<TPanel>(form.get());
    panel->SetParent(form.get());
    // With 30 x 20 bounds the outer corners are (0, 0) and (29, 19), and (15, 10) lies well inside
    // any bevel tested.
    panel->SetBounds(0, 0, 30, 20);
    TBitmap bitmap;
    struct Case { TBevelCut outer; TBevelCut inner; int width; TColor topLeft; TColor bottomRight; TColor inside; };
    const TColor light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow), face = ColorToRGB(clBtnFace);
    // Pixel (1, 1) sits just inside a width-1 outer bevel. It shows the face with no inner bevel,
    // or the inner bevel's first colour. With width 2 it is still the outer bevel's second row, so
    // a raised edge gives the highlight there.
    const Case cases[] = {
        {bvRaised, bvNone, 1, light, dark, face},
        {bvLowered, bvNone, 1, dark, light, face},
        {bvNone, bvNone, 1, face, face, face},
        {bvRaised, bvLowered, 1, light, dark, dark},  // (1, 1) is the inner bevel's top-left
        {bvRaised, bvNone, 2, light, dark, light},
    };
    for (const Case& c : cases) {
        panel->SetBevelOuter(c.outer);
        panel->SetBevelInner(c.inner);
        panel->SetBevelWidth(c.width);
        vclPaintControl(panel, &bitmap);
        // The trace labels any failure with the case's outer cut, inner cut and width.
        SCOPED_TRACE(testing::Message() << c.outer << c.inner << c.width);
        EXPECT_EQ(PixelAt(&bitmap, 0, 0), c.topLeft);
        EXPECT_EQ(PixelAt(&bitmap, 29, 19), c.bottomRight);
        EXPECT_EQ(PixelAt(&bitmap, 1, 1), c.inside);
        // The centre stays the face colour in every case, so no bevel paints past its edge.
        EXPECT_EQ(PixelAt(&bitmap, 15, 10), face);
    }

    // The loop's last case is still set: a raised outer bevel of width 2.
    panel->SetCaption("Caption");
    panel->SetAlignment(taLeftJustify);
    // The recorder captures the text drawn during the next paint, so flags and rectangle can be
    // checked.
    TextRecorder recorder;
    vclPaintControl(panel, &bitmap);
    const auto drawn = recorder.Drawn("Caption");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].flags, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    EXPECT_EQ(drawn[0].rect.left, 2);  // inside both bevels of width 2
    // 30 - 2 = 28: the right side is inset by the same bevel width as the left.
    EXPECT_EQ(drawn[0].rect.right, 28);
}

// A bar at the bottom of a form whose only shown child is a strip aligned to its top: the bar
// shrinks to the strip inside its bevel, keeps the width its own alignment gives it, and follows
// the strip's height; hidden children count for nothing.
TEST_F(ExtCtrlsTest, AnAutoSizedPanelTakesTheSizeOfItsShownChildren) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    // The form owns the panel and frees it with its other children.
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(alBottom);
    panel->SetHeight(40);
    auto* label = new TLabel(form.get());
    label->SetParent(panel);
    label->SetAlign(alLeft);
    auto* strip = new TPanel(form.get());
    strip->SetParent(panel);
    strip->SetAlign(alClient);

    // The panel starts at height 40, with a label at the left and a client-aligned strip inside
    // it.
    panel->SetAutoSize(true);
    EXPECT_EQ(panel->Height(), 40);  // a child aligned to the client gives no size of its own
    label->SetVisible(false);
    strip->SetAlign(alTop);
    strip->SetHeight(16);
    // 16 for the strip plus one pixel of the default width-1 raised bevel at top and bottom.
    EXPECT_EQ(panel->Height(), 16 + 2);
    // alBottom still fixes the width to the form's client width, so auto-size changes only the
    // height.
    EXPECT_EQ(panel->Width(), form->ClientWidth());
    // The panel keeps its bottom edge on the form's bottom: top = client height - 18.
    EXPECT_EQ(panel->Top(), form->ClientHeight() - 18);
    strip->SetHeight(20);
    EXPECT_EQ(panel->Height(), 22);
    strip->SetVisible(false);
    // With no shown child left, the last size (22) is kept rather than shrinking to zero.
    EXPECT_EQ(panel->Height(), 22);

    // Not aligned itself: both sides follow a child placed inside it.
    auto* free = new TPanel(form.get());
    free->SetParent(form.get());
    // With no bevel nothing is added around the child: 5 + 30 = 35 wide and 6 + 40 = 46 high.
    free->SetBevelOuter(bvNone);
    auto* inner = new TPanel(form.get());
    inner->SetParent(free);
    inner->SetBounds(5, 6, 30, 40);
    free->SetAutoSize(true);
    EXPECT_EQ(free->Width(), 35);
    EXPECT_EQ(free->Height(), 46);
}

TEST_F(ExtCtrlsTest, BevelDrawsItsEdgeInTheShadowAndHighlightColours) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* bevel = new TBevel(form.get());
    bevel->SetParent(form.get());
    // At 10 x 8 the corners are (0, 0) and (9, 7), and row 7 is the bottom row used by the bottom
    // line.
    bevel->SetBounds(0, 0, 10, 8);
    const TColor light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow);
    struct Case {
        const char* name;
        TBevelShape shape;
        TBevelStyle style;
        TPoint first, second;  // a pixel of each of the edge's two colours
        TColor firstColor, secondColor;
    };
    // An etched frame puts the dark line at (0, 0) and the light one offset by a pixel at (1, 1).
    // Both lines draw two pixels: the left line in columns 0 and 1, the bottom line in rows 6 and
    // 7.
    const Case cases[] = {
        {"lowered box", bsBox, bsLowered, Point(0, 0), Point(9, 7), dark, light},
        {"raised box", bsBox, bsRaised, Point(0, 0), Point(9, 7), light, dark},
        {"etched frame", bsFrame, bsLowered, Point(0, 0), Point(1, 1), dark, light},
        {"left line", bsLeftLine, bsLowered, Point(0, 4), Point(1, 4), dark, light},
        {"bottom line", bsBottomLine, bsRaised, Point(5, 6), Point(5, 7), light, dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bevel->SetShape(c.shape);
        bevel->SetStyle(c.style);
        TBitmap bitmap;
        vclPaintControl(bevel, &bitmap);
        EXPECT_EQ(PixelAt(&bitmap, c.first.x, c.first.y), c.firstColor);
        EXPECT_EQ(PixelAt(&bitmap, c.second.x, c.second.y), c.secondColor);
    }
}

TEST_F(ExtCtrlsTest, TimerRaisesOnTimerEveryIntervalWhileEnabled) {
    ManualTimers timers;
    std::unique_ptr<TTimer> timer(Construct<TTimer>(nullptr));
    EXPECT_TRUE(timer->Enabled());
    // Enabled with a 1000 ms interval by default, so advancing 2000 ms gives two ticks.
    EXPECT_EQ(timer->Interval(), 1000u);
    int ticks = 0;
    timer->OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, timer.get());
        ++ticks;
    };
    timers.Advance(2000);
    EXPECT_EQ(ticks, 2);

    // While disabled, 5000 ms pass without a tick.
    timer->SetEnabled(false);
    timers.Advance(5000);
    EXPECT_EQ(ticks, 2);

    timer->SetInterval(300);
    timer->SetEnabled(true);
    timers.Advance(299);
    EXPECT_EQ(ticks, 2) << "enabling starts a fresh period";
    timers.Advance(1);
    EXPECT_EQ(ticks, 3);

    // Interval 0 is tested with the timer still enabled.
    timer->SetInterval(0);
    timers.Advance(5000);
    EXPECT_EQ(ticks, 3) << "interval 0 stops the timer";
}

TEST_F(ExtCtrlsTest, TimerSetToItsCurrentValuesKeepsItsPeriod) {
    ManualTimers timers;
    std::unique_ptr<TTimer> timer(Construct<TTimer>(nullptr));
    timer->SetInterval(100);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    // The timer is already enabled with interval 100 from this moment.
    timers.Advance(60);
    timer->SetEnabled(true);
    timer->SetInterval(100);
    // Setting the same values at 60 ms keeps the period, so the tick comes at 100 ms, 40 ms later.
    // A restart would have moved it to 160 ms.
    timers.Advance(40);
    EXPECT_EQ(ticks, 1);
}

TEST_F(ExtCtrlsTest, AFreedTimerNeverTicksAndAnExceptionOfATickIsShown) {
    ManualTimers timers;
    int ticks = 0;
    auto* freed = Construct<TTimer>(nullptr);
    freed->OnTimer = [&](TObject*) { ++ticks; };
    // Freed before any time passes, so both ticks counted below come from the failing timer at
    // 1000 and 2000 ms.
    delete freed;

    std::unique_ptr<TTimer> failing(Construct<TTimer>(nullptr));
    failing->OnTimer = [&](TObject*) {
        ++ticks;
        throw Exception("tick failed");
    };
    timers.Advance(2000);
    EXPECT_EQ(ticks, 2) << "the failing timer goes on ticking";
    // Each tick's exception becomes one message, and its text gets a final period added.
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0].Text, "tick failed.");
}

TEST_F(ExtCtrlsTest, ImageShowsItsPictureAtTheCornerOrStretchedAndFollowsChanges) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* image = Construct<TImage>(form.get());
    image->SetParent(form.get());
    // A new image is 105 pixels wide by default.
    EXPECT_EQ(image->Width(), 105);
    image->SetBounds(0, 0, 40, 40);
    // The picture's bitmap is filled in place, as an image list fills it.
    TBitmap* picture = image->Picture()->Bitmap();
    picture->SetSize(10, 10);
    picture->Canvas()->Brush()->SetColor(clRed);
    picture->Canvas()->FillRect(Rect(0, 0, 10, 10));
    picture->Canvas()->SetPixels(0, 9, clLime);
    TBitmap bitmap;
    vclPaintControl(image, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 5, 5), clRed);
    EXPECT_EQ(PixelAt(&bitmap, 0, 9), clLime);
    // Unstretched, the 10 x 10 picture covers only the top-left corner, so (20, 20) shows the
    // white background.
    EXPECT_EQ(PixelAt(&bitmap, 20, 20), clWhite);

    image->SetTransparent(true);
    vclPaintControl(image, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 0, 9), clWhite) << "the bottom-left colour is transparent";
    // Resizing the picture again keeps its graphic transparent.
    picture->SetSize(10, 10);
    EXPECT_TRUE(image->Picture()->Graphic()->Transparent());

    image->SetStretch(true);
    vclPaintControl(image, &bitmap);
    // Stretched to 40 x 40 each picture pixel covers 4 x 4. Thus (35, 20) maps to picture pixel
    // (8, 5), which is red.
    EXPECT_EQ(PixelAt(&bitmap, 35, 20), clRed);
}

TEST_F(ExtCtrlsTest, PaintBoxPaintsThroughOnPaintWithItsColourAndFont) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* box = Construct<TPaintBox>(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 30, 20);
    box->SetColor(clYellow);
    box->Font()->SetColor(clNavy);
    int painted = 0;
    box->OnPaint = [&](TObject* sender) {
        EXPECT_EQ(sender, box);
        EXPECT_EQ(box->Canvas()->Font()->Color(), clNavy);
        // The fill uses the canvas brush, which carries the box's yellow colour.
        box->Canvas()->FillRect(Rect(0, 0, 10, 10));
        ++painted;
    };
    TBitmap bitmap;
    vclPaintControl(box, &bitmap);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(PixelAt(&bitmap, 5, 5), clYellow);
    // (15, 15) is outside the filled square, so only the handler's fill coloured the box.
    EXPECT_EQ(PixelAt(&bitmap, 15, 15), clWhite);
}
