#include "qxlib/QXCheckBox.h"

#include "support/Harness.h"
#include "vcl/ExtCtrls.h"

#include <memory>

namespace {

constexpr TColor MarkMouse = 0x0000FF, MarkActive = 0xFF0000, MarkInactive = 0x00FF00;

class QXCheckBoxTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        box = new TQXCheckBox(form.get());
        box->SetParent(form.get());
        box->SetBounds(10, 10, 121, 13);
        box->Font()->SetName("DejaVu Sans");
        box->Font()->SetColor(clNavy);
        SetCaption("&Text");
        box->SetMarkMouseColor(MarkMouse);
        box->SetMarkActiveColor(MarkActive);
        box->SetMarkInactiveColor(MarkInactive);
    }
    void SetCaption(const String& text) {
        TStringList lines;
        lines.SetText(text);
        box->SetCaption(&lines);
    }
    void Paint() { vclPaintControl(box, &bitmap); }
    TColor At(int x, int y) { return PixelAt(&bitmap, x, y); }

    std::unique_ptr<TForm> form;
    TQXCheckBox* box = nullptr;
    TBitmap bitmap;
};

}  // namespace

TEST_F(QXCheckBoxTest, BoxAndMarkTakeTheColoursOfTheState) {
    box->SetChecked(true);
    form->Show();
    Application->ProcessMessages();
    struct Case {
        const char* name;
        bool enabled, focused, hovered;
        TColor border, fill, mark, text;
    } cases[] = {
        {"Inactive", true, false, false, 0xA7A7A7, 0xF3F3F3, MarkInactive, clNavy},
        {"Hovered", true, false, true, 0xAF5F5F, 0xAAD5FF, MarkMouse, clNavy},
        {"Focused", true, true, false, 0xAF5F5F, 0xC6E2FF, MarkActive, clNavy},
        {"FocusedAndHovered", true, true, true, 0xAF5F5F, 0xAAD5FF, MarkMouse, clNavy},
        {"Disabled", false, false, false, clSilver, ColorToRGB(clBtnFace), clSilver, 0x808080},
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
        EXPECT_EQ(At(0, 0), c.border);
        EXPECT_EQ(At(12, 12), c.border);
        EXPECT_EQ(At(1, 11), c.fill);
        EXPECT_EQ(At(5, 8), c.mark);
        const auto text = recorder.Drawn("&Text");
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].textColor, static_cast<DWORD>(c.text));
        EXPECT_EQ(text[0].bkMode, TRANSPARENT);
    }
}

TEST_F(QXCheckBoxTest, TheGradientIsLightestInTheMiddleOfTheBox) {
    box->SetGradient(true);
    Paint();
    auto light = [&](int y) { return (At(6, y) >> 8) & 0xFF; };
    EXPECT_LT(light(1), light(5));
    EXPECT_LT(light(11), light(6));
    EXPECT_EQ(At(0, 6), static_cast<TColor>(0xA7A7A7)) << "the border stays";
}

TEST_F(QXCheckBoxTest, BoxAndCaptionArePlacedByLayoutAndAlignment) {
    box->SetBounds(10, 10, 121, 40);
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(box->Font());
    const int th = measure.Canvas()->TextHeight("Text");
    struct Case {
        const char* name;
        TQXCheckBoxLayout layout;
        TQXVAlignment alignment;
        TRect boxRect, textRect;
    } cases[] = {
        {"LeftTop", qxclLeft, qxvaTop, Rect(0, 0, 13, 13), Rect(18, 0, 121, th)},
        {"RightBottom", qxclRight, qxvaBottom, Rect(108, 27, 121, 40), Rect(0, 40 - th, 103, 40)},
        {"LeftCenter", qxclLeft, qxvaCenter, Rect(0, 13, 13, 26), Rect(18, (40 - th) / 2, 121, (40 - th) / 2 + th)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetLayout(c.layout);
        box->SetVAlignment(c.alignment);
        TextRecorder recorder;
        Paint();
        EXPECT_EQ(box->BoxRect(), c.boxRect);
        const auto text = recorder.Drawn("&Text");
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].rect, c.textRect);
        EXPECT_EQ(text[0].flags, static_cast<UINT>(DT_SINGLELINE));
    }
    box->SetWordWrap(true);
    TextRecorder recorder;
    Paint();
    EXPECT_EQ(recorder.Drawn("&Text").at(0).flags, static_cast<UINT>(DT_WORDBREAK));
}

TEST_F(QXCheckBoxTest, ACaptionOfSeveralLinesIsTrimmedWithWindowsLineBreaks) {
    SetCaption("  first\nsecond\n\n");
    box->RefreshFcap();
    EXPECT_EQ(box->CaptionText(), "first\r\nsecond");
    box->SetCaption(nullptr);
    EXPECT_EQ(box->Caption()->Count(), 3) << "a missing list is ignored";
}

TEST_F(QXCheckBoxTest, ALargerBoxEnlargesTheControlAndTakesItsOwnMark) {
    box->SetBoxSize(qxczLarge);
    EXPECT_EQ(box->Width(), 121);
    EXPECT_EQ(box->Height(), 31);
    box->SetChecked(true);
    Paint();
    EXPECT_EQ(At(12, 22), MarkInactive) << "a point of the large mark";
    EXPECT_EQ(At(5, 22), static_cast<TColor>(0xF3F3F3));
}

// A double click toggles twice: the release after it raises no click of its own.
TEST_F(QXCheckBoxTest, ClicksKeysAndAcceleratorsToggleAndRaiseTheControlsOwnEvents) {
    form->Show();
    Application->ProcessMessages();
    std::vector<String> events;
    box->OnClick = [&](TObject*) { events.push_back(box->Checked() ? "click on" : "click off"); };
    box->OnDblClick = [&](TObject*) { events.push_back("double"); };
    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("down"); };
    box->OnKeyPress = [&](TObject*, char32_t& key) { events.push_back("key " + std::to_string(key)); };

    vclClick(box, 5, 5);
    EXPECT_TRUE(box->Focused()) << "a press takes the focus";
    vclDoubleClick(box, 5, 5);
    EXPECT_EQ(events, (std::vector<String>{"down", "click on", "down", "click off", "click on", "double", "down"}));
    events.clear();
    vclKey(box, VK_SPACE, 0, U' ');
    vclKey(box, 'T', ssAlt, U't');
    EXPECT_EQ(events, (std::vector<String>{"click off", "key 32", "click on"}));

    events.clear();
    box->SetEnabled(false);
    box->Perform(CM_DIALOGCHAR, 't');
    box->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    box->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    box->Perform(WM_CHAR, ' ');
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(box->Checked()) << "unchanged";
}

// The parent paints its own face under the control; only a transparent one lets it show.
TEST_F(QXCheckBoxTest, TheParentsPaintingShowsThroughATransparentControl) {
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clTeal);
    panel->SetBounds(0, 0, 200, 60);
    box->SetParent(panel);
    Paint();
    EXPECT_EQ(At(110, 6), ColorToRGB(clBtnFace));
    box->SetTransparent(true);
    Paint();
    EXPECT_EQ(At(110, 6), clTeal);
    EXPECT_EQ(At(0, 0), static_cast<TColor>(0xA7A7A7));
}
