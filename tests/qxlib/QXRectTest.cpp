#include "qxlib/QXRect.h"

#include "support/Harness.h"

#include <memory>

namespace {

class QXRectTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 200);
        rect = Construct<TQXRect>(form.get());
        rect->SetParent(form.get());
        rect->SetBounds(10, 10, 100, 20);
        rect->Font()->SetName("DejaVu Sans");
    }
    TColor At(int x, int y) {
        vclPaintControl(rect, &bitmap);
        return PixelAt(&bitmap, x, y);
    }
    static int Lightness(TColor c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

    std::unique_ptr<TForm> form;
    TQXRect* rect = nullptr;
    TBitmap bitmap;
};

}  // namespace

TEST_F(QXRectTest, Defaults) {
    std::unique_ptr<TQXRect> fresh(Construct<TQXRect>(nullptr));
    EXPECT_EQ(fresh->Width(), 25);
    EXPECT_EQ(fresh->Height(), 25);
    EXPECT_EQ(fresh->TitleMargin(), 4);
    EXPECT_EQ(fresh->BorderColor(), clSilver);
    EXPECT_EQ(fresh->BrushColor(), clWindow);
    EXPECT_EQ(fresh->GradColor(), clSilver);
    EXPECT_EQ(fresh->ShadowColor(), static_cast<TColor>(0xDADADA));
    EXPECT_EQ(fresh->Direction(), grdrHorz);
    EXPECT_EQ(fresh->Ellipsis(), qxeNone);
    fresh->SetTitleMargin(-3);
    EXPECT_EQ(fresh->TitleMargin(), 0);
}

TEST_F(QXRectTest, ANewTitleIsReportedAndEveryTitlePaintsAtOnce) {
    form->Show();
    int changes = 0;
    rect->OnTitleChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, rect);
        ++changes;
    };
    rect->SetTitle("Page 1");
    vclProcessEvents();
    {
        TextRecorder recorder;
        rect->SetTitle("Page 1");
        EXPECT_EQ(recorder.Drawn("Page 1").size(), 1u) << "painted before SetTitle returns";
    }
    EXPECT_EQ(changes, 1);
    rect->BeginLoading();
    rect->SetTitle("Page 2");
    EXPECT_EQ(rect->Title(), "Page 2");
    EXPECT_EQ(changes, 1) << "nothing while loading";
}

TEST_F(QXRectTest, TheTitleKeepsItsMarginFromTheEdgeItIsAlignedTo) {
    rect->SetTitle("Zoom");
    struct Case {
        const char* name;
        TAlignment alignment;
        bool shadow;
        TQXEllipsis ellipsis;
        RECT text;
        UINT flags;
    };
    const Case cases[] = {
        {"left", taLeftJustify, false, qxeNone, {4, 0, 100, 20}, 0},
        {"right", taRightJustify, false, qxeEnd, {0, 0, 96, 20}, DT_RIGHT | DT_END_ELLIPSIS},
        {"right with shadow", taRightJustify, true, qxePath, {0, 0, 95, 19}, DT_RIGHT | DT_PATH_ELLIPSIS},
        {"centre: no margin", taCenter, false, qxeNone, {0, 0, 100, 20}, DT_CENTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rect->SetAlignment(c.alignment);
        rect->SetShadow(c.shadow);
        rect->SetEllipsis(c.ellipsis);
        TextRecorder recorder;
        vclPaintControl(rect, &bitmap);
        auto drawn = recorder.Drawn("Zoom");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].rect, c.text);
        EXPECT_EQ(drawn[0].flags, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | c.flags);
        EXPECT_EQ(drawn[0].bkMode, TRANSPARENT);
    }
}

TEST_F(QXRectTest, FlatBodyFrameAndShadow) {
    rect->SetBrushColor(clYellow);
    rect->SetBorderColor(clBlue);
    EXPECT_EQ(At(0, 0), clBlue);
    EXPECT_EQ(At(99, 19), clBlue);
    EXPECT_EQ(At(50, 10), clYellow);

    rect->SetShadow(true);
    rect->SetShadowColor(clRed);
    EXPECT_EQ(At(98, 18), clBlue) << "the body loses a pixel at the right and bottom";
    EXPECT_EQ(At(99, 19), clRed);
    EXPECT_EQ(At(2, 19), clRed);
    EXPECT_EQ(At(99, 2), clRed);
    EXPECT_EQ(At(1, 19), clWhite) << "the shadow starts two pixels in";
    EXPECT_EQ(At(99, 1), clWhite) << "and stops short of the top";

    rect->SetDisableBorder(true);
    EXPECT_EQ(At(0, 0), clYellow);
}

TEST_F(QXRectTest, TheGradientHasTheColourAtTheEdgesOrInTheMiddle) {
    rect->SetGradient(true);
    rect->SetGradColor(0x808080);
    EXPECT_LT(Lightness(At(1, 10)), Lightness(At(49, 10)));
    EXPECT_LT(Lightness(At(98, 10)), Lightness(At(50, 10)));
    EXPECT_EQ(At(0, 10), clSilver) << "framed";
    rect->SetLightToDark(true);
    EXPECT_GT(Lightness(At(1, 10)), Lightness(At(49, 10)));
    EXPECT_GT(Lightness(At(98, 10)), Lightness(At(50, 10)));

    rect->SetLightToDark(false);
    rect->SetDirection(grdrVert);
    rect->SetBounds(10, 10, 100, 40);
    EXPECT_LT(Lightness(At(50, 1)), Lightness(At(50, 19)));
    EXPECT_LT(Lightness(At(50, 38)), Lightness(At(50, 20)));

    rect->SetHeight(4);
    EXPECT_EQ(At(50, 1), static_cast<TColor>(0x808080)) << "too low for halves: flat";
    EXPECT_EQ(At(50, 2), static_cast<TColor>(0x808080));
    EXPECT_EQ(At(50, 0), clSilver);
}

TEST_F(QXRectTest, MouseEventsOnlyWhileEnabled) {
    int entered = 0, left = 0;
    rect->OnMouseEnter = [&](TObject*) { ++entered; };
    rect->OnMouseLeave = [&](TObject*) { ++left; };
    rect->Perform(CM_MOUSEENTER);
    rect->Perform(CM_MOUSELEAVE);
    rect->SetEnabled(false);
    rect->Perform(CM_MOUSEENTER);
    rect->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}
