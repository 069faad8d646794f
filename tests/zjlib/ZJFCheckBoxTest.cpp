#include "zjlib/ZJFCheckBox.h"

#include "support/Harness.h"

#include <memory>

namespace {

constexpr TColor MarkMouse = 0x0000FF, MarkActive = 0xFF0000, MarkInactive = 0x00FF00;
constexpr TColor FocusedText = 0x008000, EnabledText = 0x800080;

class ZJFCheckBoxTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        box = new TZJFCheckBox(form.get());
        box->SetParent(form.get());
        box->SetLeft(10);
        box->SetTop(10);
        box->SetCaption("&Text");
        box->SetMarkMouseColor(MarkMouse);
        box->SetMarkActiveColor(MarkActive);
        box->SetMarkInactiveColor(MarkInactive);
        box->SetColorFocusedFnt(FocusedText);
        box->SetColorEnabledFnt(EnabledText);
    }
    void ShowForm() {
        form->Show();
        Application->ProcessMessages();
    }
    void Paint() { vclPaintControl(box, &bitmap); }
    TColor At(int x, int y) { return PixelAt(&bitmap, x, y); }

    std::unique_ptr<TForm> form;
    TZJFCheckBox* box = nullptr;
    TBitmap bitmap;
};

}  // namespace

TEST_F(ZJFCheckBoxTest, TheHeightIsTheFontSizePlusNine) {
    EXPECT_EQ(box->Height(), 17);
    box->Font()->SetSize(12);
    EXPECT_EQ(box->Height(), 21);
    EXPECT_EQ(box->Width(), 121) << "left, top and width are kept";
    EXPECT_EQ(box->Left(), 10);

    // Painting a focused box does not touch its font, so it still follows its parent's.
    box->SetParentFont(true);
    ShowForm();
    box->SetFocus();
    Paint();
    form->Font()->SetSize(14);
    EXPECT_EQ(box->Height(), 23);
}

TEST_F(ZJFCheckBoxTest, TheBoxItsTickAndTheCaptionStandAtTheirPixels) {
    box->SetChecked(true);
    TextRecorder recorder;
    Paint();
    const TColor back = ColorToRGB(clBtnFace);
    const TColor frame = 0xA7A7A7, fill = 0xF3F3F3;
    EXPECT_EQ(At(0, 1), frame);
    EXPECT_EQ(At(12, 13), frame);
    EXPECT_EQ(At(0, 0), back);
    EXPECT_EQ(At(13, 14), back);
    EXPECT_EQ(At(1, 2), fill);
    EXPECT_EQ(At(11, 12), fill);
    // The tick: three pixels thick, its low point at the box's middle column.
    for (TPoint p : {Point(3, 6), Point(3, 8), Point(5, 8), Point(5, 9), Point(5, 10), Point(9, 4), Point(9, 6)})
        EXPECT_EQ(At(p.x, p.y), MarkInactive) << p.x << "," << p.y;
    EXPECT_EQ(At(5, 11), fill);
    EXPECT_EQ(At(8, 10), fill);
    const auto text = recorder.Drawn("&Text");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].rect.left, 19);
    EXPECT_EQ(text[0].rect.top, 1);
    EXPECT_EQ(text[0].textColor, static_cast<DWORD>(EnabledText));

}

TEST_F(ZJFCheckBoxTest, AtTheRightTheBoxEndsOnePixelInAndTheCaptionEndsSixPixelsBeforeIt) {
    box->SetLayout(claRight);
    TextRecorder recorder;
    Paint();
    EXPECT_EQ(At(108, 1), static_cast<TColor>(0xA7A7A7)) << "the frame's left edge at Width - H + 4";
    EXPECT_EQ(At(120, 1), static_cast<TColor>(0xA7A7A7));
    const auto text = recorder.Drawn("&Text");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].rect.right, 102);
}

TEST_F(ZJFCheckBoxTest, TheBoxTickAndCaptionTakeTheColoursOfTheState) {
    box->SetChecked(true);
    ShowForm();
    struct Case {
        const char* name;
        bool enabled, focused, hovered;
        TColor frame, fill, tick, text;
    } cases[] = {
        {"Inactive", true, false, false, 0xA7A7A7, 0xF3F3F3, MarkInactive, EnabledText},
        {"Hovered", true, false, true, 0xAF5F5F, 0xAAD5FF, MarkMouse, EnabledText},
        {"Focused", true, true, false, 0xC08080, 0xEAFFFF, MarkActive, FocusedText},
        {"FocusedAndHovered", true, true, true, 0xAF5F5F, 0xAAD5FF, MarkMouse, FocusedText},
        {"Disabled", false, false, true, 0xA7A7A7, ColorToRGB(clBtnFace), 0x808080, 0x808080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetEnabled(c.enabled);
        if (c.focused) box->SetFocus();
        else form->SetFocus();
        Application->ProcessMessages();
        ASSERT_EQ(box->Focused(), c.focused);
        if (c.hovered) vclMouseEnter(box);
        else vclMouseLeave(box);
        TextRecorder recorder;
        Paint();
        EXPECT_EQ(At(0, 1), c.frame);
        EXPECT_EQ(At(1, 2), c.fill);
        EXPECT_EQ(At(5, 10), c.tick);
        const auto text = recorder.Drawn("&Text");
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].textColor, static_cast<DWORD>(c.text));
    }
}

TEST_F(ZJFCheckBoxTest, ClicksKeysAndAcceleratorsInvertTheBoxAndRaiseItsOwnEvents) {
    ShowForm();
    std::vector<String> events;
    box->OnClick = [&](TObject*) { events.push_back(box->Checked() ? "click on" : "click off"); };
    box->OnDblClick = [&](TObject*) { events.push_back("double"); };
    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("down"); };
    box->OnKeyPress = [&](TObject*, char32_t& key) { events.push_back("key " + std::to_string(key)); };

    vclDoubleClick(box, 5, 5);
    EXPECT_TRUE(box->Focused()) << "a press takes the focus";
    EXPECT_EQ(events, (std::vector<String>{"down", "click on", "click off", "double", "down"}));
    events.clear();
    vclKey(box, VK_SPACE, 0, U' ');
    EXPECT_EQ(events, (std::vector<String>{"click on", "key 32"})) << "Space clicks, then the key is raised";

    events.clear();
    box->Perform(CM_DIALOGCHAR, 't');
    EXPECT_TRUE(events.empty()) << "the accelerator of a focused box does not click it";
    form->SetFocus();
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 't'), 1);
    EXPECT_TRUE(box->Focused());
    EXPECT_EQ(events, (std::vector<String>{"click off"}));

    events.clear();
    form->SetFocus();
    box->SetEnabled(false);
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 't'), 0);
    box->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    box->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    box->Perform(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    box->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    box->Perform(WM_CHAR, ' ');
    box->Perform(CM_MOUSEENTER);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(box->Checked()) << "unchanged";
    box->SetChecked(true);
    EXPECT_TRUE(events.empty()) << "setting Checked raises nothing";
}

TEST_F(ZJFCheckBoxTest, ATransparentBoxLetsItsParentShowAroundTheBox) {
    box->SetBackColor(clRed);
    form->SetColor(clTeal);
    vclPaintControl(form.get(), &bitmap);
    EXPECT_EQ(At(10 + 15, 10 + 5), clRed);
    box->SetTransparent(true);
    vclPaintControl(form.get(), &bitmap);
    EXPECT_EQ(At(10 + 15, 10 + 5), clTeal);
    EXPECT_EQ(At(10 + 0, 10 + 1), static_cast<TColor>(0xA7A7A7)) << "the box is drawn";
}
