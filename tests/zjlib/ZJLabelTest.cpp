#include "zjlib/ZJLabel.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXTypes.h"

#include "support/Harness.h"

#include <memory>

namespace {

class ZJLabelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 200);
        label = new TZJLabel(form.get());
        label->SetParent(form.get());
        label->SetBounds(10, 20, 80, 30);
        label->Font()->SetName("DejaVu Sans");
        label->Font()->SetSize(9);
        label->Font()->SetColor(clNavy);
        label->SetCaption("Caption");
    }

    std::vector<GdiTextCall> Paint(const String& text) {
        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(label, &bitmap);
        return recorder.Drawn(text);
    }

    // The caption's size as the label measures it, in its font.
    TRect Measure(UINT flags) {
        TBitmap measure;
        measure.SetSize(1, 1);
        measure.Canvas()->Font()->Assign(label->Font());
        RECT r = label->ClientRect();
        DrawTextA(measure.Canvas()->Handle(), label->Caption().c_str(), -1, &r, flags | DT_CALCRECT);
        return r;
    }

    std::unique_ptr<TForm> form;
    TZJLabel* label = nullptr;
};

constexpr UINT kBase = DT_EXPANDTABS | DT_EDITCONTROL;

}  // namespace

TEST_F(ZJLabelTest, HighlightCopyIsDrawnBeforeTheTextByStyle) {
    struct Case {
        TZJLabelStyle style;
        int shift;
    };
    for (const Case c : {Case{lsRaised, -1}, Case{lsLowered, 1}, Case{lsNormal, 0}}) {
        SCOPED_TRACE(c.style);
        label->SetStyle(c.style);
        const auto drawn = Paint("Caption");
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(ColorToRGB(clBtnHighlight)));
        EXPECT_EQ(TRect(drawn[0].rect), TRect(c.shift, c.shift, 80 + c.shift, 30 + c.shift));
        EXPECT_EQ(drawn[1].textColor, static_cast<DWORD>(clNavy));
        EXPECT_EQ(TRect(drawn[1].rect), TRect(0, 0, 80, 30));
        EXPECT_EQ(drawn[1].bkMode, TRANSPARENT);
        EXPECT_EQ(drawn[0].flags, drawn[1].flags);
    }
    EXPECT_EQ(TZJLabel(nullptr).Style(), lsRaised);
}

TEST_F(ZJLabelTest, DisabledLabelDrawsOnceInGrayText) {
    label->SetEnabled(false);
    const auto drawn = Paint("Caption");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(ColorToRGB(clGrayText)));
    EXPECT_EQ(label->Font()->Color(), clNavy);
}

TEST_F(ZJLabelTest, DrawingFlagsFollowAlignmentLayoutWrapAndEllipsis) {
    struct Case {
        TAlignment alignment;
        TTextLayout layout;
        bool wordWrap;
        bool accel;
        TZJEllipsis ellipsis;
        UINT flags;
    };
    const Case cases[] = {
        {taLeftJustify, tlTop, false, true, elsNone, kBase | DT_SINGLELINE},
        {taRightJustify, tlCenter, false, true, elsEnd, kBase | DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS},
        {taCenter, tlBottom, false, false, elsPath,
         kBase | DT_CENTER | DT_NOPREFIX | DT_SINGLELINE | DT_BOTTOM | DT_PATH_ELLIPSIS},
        // Word wrap ignores the layout.
        {taLeftJustify, tlBottom, true, true, elsNone, kBase | DT_WORDBREAK},
    };
    for (const Case& c : cases) {
        label->SetAlignment(c.alignment);
        label->SetLayout(c.layout);
        label->SetWordWrap(c.wordWrap);
        label->SetShowAccelChar(c.accel);
        label->SetEllipsis(c.ellipsis);
        const auto drawn = Paint("Caption");
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[1].flags, c.flags);
    }
}

TEST_F(ZJLabelTest, BackgroundIsFilledUnlessTransparentAndNothingWhileLoading) {
    label->SetCaption("");
    label->SetColor(clRed);
    TBitmap bitmap;
    vclPaintControl(label, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), clRed);
    EXPECT_EQ(PixelAt(&bitmap, 79, 29), clRed);

    label->SetTransparent(true);
    vclPaintControl(label, &bitmap);
    EXPECT_NE(PixelAt(&bitmap, 0, 0), clRed);

    label->SetTransparent(false);
    label->SetCaption("Caption");
    label->BeginLoading();
    EXPECT_TRUE(Paint("Caption").empty());
}

TEST_F(ZJLabelTest, CellHintShowsTheWholeCaptionOnlyWhenItDoesNotFit) {
    label->SetWordWrap(true);
    label->SetCellHints(true);
    form->Show();
    Application->ProcessMessages();
    TQXCHintWindow* hint = label->HintWindow();
    vclMouseEnter(label);

    label->SetCaption("short");
    ASSERT_LE(Measure(kBase | DT_WORDBREAK).bottom, label->Height());
    vclMouseMove(label, 5, 5);
    EXPECT_FALSE(hint->HandleAllocated());

    label->SetCaption("one two three four five six seven eight nine ten eleven twelve");
    ASSERT_GT(Measure(kBase | DT_WORDBREAK).bottom, label->Height());
    vclMouseMove(label, 6, 5);
    ASSERT_TRUE(hint->HandleAllocated());
    EXPECT_TRUE(vclIsShown(hint));
    const TPoint origin = label->ClientOrigin();
    EXPECT_EQ(hint->Left(), origin.x - 3);
    EXPECT_EQ(hint->Top(), origin.y - 3);
    EXPECT_EQ(hint->Width(), hint->CalcHintRect(label->Width(), label->Caption(), nullptr).right);
    EXPECT_EQ(hint->Caption(), label->Caption());
    EXPECT_EQ(hint->Color(), qxHintColor);
    EXPECT_FALSE(hint->PaintHook);

    vclMouseLeave(label);
    EXPECT_FALSE(hint->HandleAllocated());
}

TEST_F(ZJLabelTest, NoCellHintWhenDisabledOrSwitchedOff) {
    label->SetCaption("a caption far too long for the label to show in one line");
    form->Show();
    Application->ProcessMessages();
    vclMouseMove(label, 5, 5);
    EXPECT_FALSE(label->HintWindow()->HandleAllocated());
    label->SetCellHints(true);
    label->SetEnabled(false);
    vclMouseMove(label, 6, 5);
    EXPECT_FALSE(label->HintWindow()->HandleAllocated());
}

TEST_F(ZJLabelTest, HintIsRemovedByMouseDownAndTextChangeAndUsesThePaintHook) {
    label->SetCaption("a caption far too long for the label to show in one line");
    label->SetCellHints(true);
    int painted = 0;
    label->OnPaintCellHint = [&](TObject*) { ++painted; };
    int textChanges = 0;
    label->OnTextChange = [&](TObject* sender) {
        EXPECT_EQ(sender, label);
        ++textChanges;
    };
    std::vector<TMouseButton> downs;
    label->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int, int) {
        EXPECT_FALSE(label->HintWindow()->HandleAllocated());
        downs.push_back(b);
    };
    form->Show();
    Application->ProcessMessages();
    TQXCHintWindow* hint = label->HintWindow();

    vclMouseMove(label, 5, 5);
    ASSERT_TRUE(hint->HandleAllocated());
    EXPECT_TRUE(hint->PaintHook);
    vclMouseDown(label, mbRight, 5, 5);
    vclMouseUp(label, mbRight, 5, 5);
    EXPECT_EQ(downs, std::vector<TMouseButton>{mbRight});

    vclMouseMove(label, 6, 5);
    ASSERT_TRUE(hint->HandleAllocated());
    label->SetCaption("another caption that again does not fit the label at all");
    EXPECT_FALSE(hint->HandleAllocated());
    EXPECT_EQ(textChanges, 1);

    label->BeginLoading();
    label->SetCaption("loaded");
    EXPECT_EQ(textChanges, 1);
}

TEST_F(ZJLabelTest, MouseEventsOnlyWhileEnabled) {
    std::vector<String> events;
    label->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
    label->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };
    label->OnMouseMove = [&](TObject*, TShiftState, int x, int y) {
        events.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    form->Show();
    Application->ProcessMessages();
    vclMouseEnter(label);
    vclMouseMove(label, 7, 8);
    vclMouseLeave(label);
    label->SetEnabled(false);
    vclMouseEnter(label);
    vclMouseMove(label, 3, 4);
    vclMouseLeave(label);
    EXPECT_EQ(events, (std::vector<String>{"enter", "move 7,8", "leave"}));
}

TEST_F(ZJLabelTest, FontChangeReachesTheCanvasAndTheHint) {
    label->SetCaption("a caption far too long for the label to show in one line");
    label->SetCellHints(true);
    label->Font()->SetName("DejaVu Serif");
    EXPECT_EQ(label->Canvas()->Font()->Name(), "DejaVu Serif");
    form->Show();
    Application->ProcessMessages();
    vclMouseMove(label, 5, 5);
    ASSERT_TRUE(label->HintWindow()->HandleAllocated());
    EXPECT_EQ(label->HintWindow()->Canvas()->Font()->Name(), "DejaVu Serif");
}
