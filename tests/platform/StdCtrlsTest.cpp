#include "vcl/StdCtrls.h"

#include "support/Harness.h"

#include <memory>

namespace {

class StdCtrlsTest : public AppTest {};

}  // namespace

TEST_F(StdCtrlsTest, LabelDrawsItsCaptionByAlignmentLayoutAndState) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(0, 0, 100, 40);
    label->Font()->SetName("DejaVu Sans");
    label->Font()->SetSize(9);
    label->Font()->SetColor(clNavy);
    label->SetCaption("Text");
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(label->Font());
    const int textHeight = measure.Canvas()->TextHeight("Text");

    struct Case {
        TAlignment alignment;
        TTextLayout layout;
        bool accel;
        UINT flags;
        int top;
    };
    const Case cases[] = {
        {taLeftJustify, tlTop, true, DT_EXPANDTABS, 0},
        {taRightJustify, tlBottom, true, DT_EXPANDTABS | DT_RIGHT, 40 - textHeight},
        {taCenter, tlCenter, false, DT_EXPANDTABS | DT_CENTER | DT_NOPREFIX, (40 - textHeight) / 2},
    };
    for (const Case& c : cases) {
        label->SetAlignment(c.alignment);
        label->SetLayout(c.layout);
        label->SetShowAccelChar(c.accel);
        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(label, &bitmap);
        const auto drawn = recorder.Drawn("Text");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].flags, c.flags);
        EXPECT_EQ(drawn[0].rect.top, c.top);
        EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(clNavy));
    }

    label->SetLayout(tlTop);
    label->SetEnabled(false);
    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(label, &bitmap);
    const auto drawn = recorder.Drawn("Text");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(TRect(drawn[0].rect), TRect(1, 1, 101, 41));
    EXPECT_EQ(drawn[1].textColor, static_cast<DWORD>(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(TRect(drawn[1].rect), TRect(0, 0, 100, 40));
}

TEST_F(StdCtrlsTest, LabelFillsItsBackgroundUnlessTransparent) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(0, 0, 30, 20);
    label->SetColor(clLime);
    EXPECT_TRUE(label->ControlStyle() & csOpaque);
    TBitmap bitmap;
    vclPaintControl(label, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 29, 19), clLime);
    label->SetTransparent(true);
    EXPECT_FALSE(label->ControlStyle() & csOpaque);
    vclPaintControl(label, &bitmap);
    EXPECT_NE(PixelAt(&bitmap, 29, 19), clLime);
}
