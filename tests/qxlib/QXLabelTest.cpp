#include "qxlib/QXLabel.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXTypes.h"
#include "support/Harness.h"

#include <memory>

namespace {

constexpr UINT kBase = DT_EXPANDTABS | DT_EDITCONTROL;

class QXLabelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        label = Make<TQXLabel>();
    }
    template <class T>
    T* Make() {
        auto* made = new T(form.get());
        made->SetParent(form.get());
        made->SetBounds(10, 10, 80, 30);
        made->Font()->SetName("DejaVu Sans");
        return made;
    }
    void SetLines(const String& text) {
        TStringList lines;
        lines.SetText(text);
        label->SetCaption(&lines);
    }
    std::vector<GdiTextCall> Paint(const String& text) {
        TextRecorder recorder;
        vclPaintControl(label, &bitmap);
        return recorder.Drawn(text);
    }
    TRect Measure(const String& text, UINT flags) {
        TBitmap scratch;
        scratch.SetSize(1, 1);
        scratch.Canvas()->Font()->Assign(label->Font());
        RECT r = Rect(0, 0, label->Width(), label->Height());
        DrawTextA(scratch.Canvas()->Handle(), text.c_str(), -1, &r, flags | DT_CALCRECT);
        return r;
    }

    std::unique_ptr<TForm> form;
    TQXLabel* label = nullptr;
    TBitmap bitmap;
};

}  // namespace

TEST_F(QXLabelTest, TheCaptionIsDrawnTrimmedInOneCallWithTheLabelsFlags) {
    SetLines("  first\nsecond\n\n");
    auto drawn = Paint("first\r\nsecond");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rect, Rect(0, 0, 80, 30));
    EXPECT_EQ(drawn[0].bkMode, TRANSPARENT);

    SetLines("A & B");
    struct Case {
        const char* name;
        TAlignment alignment;
        TTextLayout layout;
        bool wordWrap, accel;
        TQXEllipsis ellipsis;
        UINT flags;
    } cases[] = {
        {"Plain", taLeftJustify, tlTop, false, false, qxeNone, kBase | DT_NOPREFIX | DT_SINGLELINE},
        {"AccelRightCentre", taRightJustify, tlCenter, false, true, qxeEnd,
         kBase | DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS},
        {"CentreBottomPath", taCenter, tlBottom, false, false, qxePath,
         kBase | DT_CENTER | DT_NOPREFIX | DT_SINGLELINE | DT_BOTTOM | DT_PATH_ELLIPSIS},
        {"WrapIgnoresLayout", taLeftJustify, tlBottom, true, false, qxeNone, kBase | DT_NOPREFIX | DT_WORDBREAK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        label->SetAlignment(c.alignment);
        label->SetLayout(c.layout);
        label->SetWordWrap(c.wordWrap);
        label->SetShowAccelChar(c.accel);
        label->SetEllipsis(c.ellipsis);
        drawn = Paint("A & B");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].flags, c.flags);
    }
}

TEST_F(QXLabelTest, AnEmptyCaptionPaintsOnlyTheBackgroundAndATransparentLabelNotEvenThat) {
    label->SetColor(clRed);
    SetLines("   \n");
    TextRecorder recorder;
    vclPaintControl(label, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), clRed);
    EXPECT_EQ(PixelAt(&bitmap, 79, 29), clRed);
    EXPECT_TRUE(recorder.Calls().empty());
    label->SetTransparent(true);
    vclPaintControl(label, &bitmap);
    EXPECT_NE(PixelAt(&bitmap, 0, 0), clRed);
}

TEST_F(QXLabelTest, AutoSizeSizesTheLabelWhenSwitchedAndWhenTheListIsGiven) {
    SetLines("a rather long caption");
    const TRect text = Measure("a rather long caption", kBase | DT_NOPREFIX | DT_SINGLELINE);
    ASSERT_NE(text.Width(), 80);
    label->SetAutoSize(true);
    EXPECT_EQ(label->Width(), text.Width());
    EXPECT_EQ(label->Height(), text.Height());
    label->SetAutoSize(false);
    EXPECT_EQ(label->Width(), text.Width()) << "switching off leaves the text's size";

    label->SetAutoSize(true);
    SetLines("short");
    EXPECT_EQ(label->Width(), Measure("short", kBase | DT_NOPREFIX | DT_SINGLELINE).Width());
    const int width = label->Width();
    label->SetCaptionText("a caption set as text");
    EXPECT_EQ(label->Width(), width) << "the text setter does not size the label";
}

TEST_F(QXLabelTest, TheTextSetterRaisesOnTextChangeAndTheListSetterDoesNot) {
    int changes = 0;
    label->OnTextChange = [&](TObject* sender) {
        EXPECT_EQ(sender, label);
        ++changes;
    };
    label->SetCaptionText("one line");
    label->SetCaptionText("one line");
    EXPECT_EQ(changes, 2) << "the list's text ends with a line break, so the string always differs";
    label->SetCaptionText("one line\n");
    EXPECT_EQ(changes, 2);
    SetLines("other");
    EXPECT_EQ(changes, 2);
    label->Clear();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(label->CaptionText(), "");
    label->SetTag(7);
    label->ClearWithTag();
    EXPECT_EQ(label->Tag(), 0);
    label->BeginLoading();
    label->SetCaptionText("while loading");
    EXPECT_EQ(label->CaptionText(), "while loading");
    EXPECT_EQ(changes, 3) << "clearing an empty caption and loading raise nothing";
}

TEST_F(QXLabelTest, ALabelNamedLikeItsCaptionFollowsARename) {
    label->SetName("First");
    EXPECT_EQ(label->CaptionText(), "First") << "an empty caption is the empty name";
    label->SetName("Second");
    EXPECT_EQ(label->CaptionText(), "Second");
    label->SetCaptionText("Own text");
    label->SetName("Third");
    EXPECT_EQ(label->CaptionText(), "Own text");

    auto* loose = new TQXLabel(form.get());
    loose->SetName("Loose");
    EXPECT_EQ(loose->CaptionText(), "Loose") << "without a parent the list takes the name directly";
}

TEST_F(QXLabelTest, ACellHintShowsTheWholeCaptionWhileItDoesNotFit) {
    label->SetCellHints(true);
    int painted = 0;
    label->OnPaintCellHint = [&](TObject*) { ++painted; };
    form->Show();
    Application->ProcessMessages();
    TQXCHintWindow* hint = label->HintWindow();
    vclMouseEnter(label);

    SetLines("fits");
    vclMouseMove(label, 5, 5);
    EXPECT_FALSE(hint->HandleAllocated());

    SetLines("a caption far too long for the label to show");
    vclMouseMove(label, 6, 5);
    ASSERT_TRUE(hint->HandleAllocated());
    const TPoint origin = label->ClientOrigin();
    EXPECT_EQ(hint->Left(), origin.x - 3);
    EXPECT_EQ(hint->Top(), origin.y - 3);
    EXPECT_EQ(hint->Caption(), label->CaptionText());
    EXPECT_EQ(hint->Color(), qxHintColor);
    EXPECT_TRUE(hint->PaintHook);

    vclMouseLeave(label);
    EXPECT_FALSE(hint->HandleAllocated());

    // Disabled: no hint and no events, but a shown hint still goes when the mouse leaves.
    vclMouseMove(label, 5, 5);
    ASSERT_TRUE(hint->HandleAllocated());
    int events = 0;
    label->OnMouseLeave = [&](TObject*) { ++events; };
    label->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++events; };
    label->SetEnabled(false);
    label->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    label->Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(hint->HandleAllocated());
    label->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(hint->HandleAllocated());
    EXPECT_EQ(events, 0);
}

TEST_F(QXLabelTest, AClickLabelTakesItsHoverLookAndLeavesWithWhatItHad) {
    auto* link = Make<TQXClkLabel>();
    link->Font()->SetColor(clGreen);
    link->SetCursor(crIBeam);
    link->SetHoverUnderline(true);
    std::vector<String> events;
    link->OnMouseEnter = [&](TObject*) { events.push_back("enter " + std::to_string(link->Font()->Color())); };
    link->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };

    link->Perform(CM_MOUSEENTER);
    EXPECT_EQ(link->Font()->Color(), clNavy);
    EXPECT_TRUE(link->Font()->Style().contains(fsUnderline));
    EXPECT_EQ(link->Cursor(), crHandPoint);
    link->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(link->Font()->Color(), clGreen);
    EXPECT_FALSE(link->Font()->Style().contains(fsUnderline));
    EXPECT_EQ(link->Cursor(), crIBeam);
    EXPECT_EQ(events, (std::vector<String>{"enter " + std::to_string(clGreen), "leave"}))
        << "the label's own notice comes before the hover look";

    // Disabled between enter and leave: the look still goes back, and the next enter saves the
    // real colour, not the hover colour.
    link->Perform(CM_MOUSEENTER);
    link->SetEnabled(false);
    link->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(link->Font()->Color(), clGreen);
    link->SetEnabled(true);
    link->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(link->Font()->Color(), clGreen) << "a leave without an enter changes nothing";
    EXPECT_EQ(link->Cursor(), crIBeam);
}
