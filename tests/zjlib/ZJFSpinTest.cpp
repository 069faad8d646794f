#include "zjlib/ZJFSpin.h"

#include "support/Harness.h"
#include "vcl/SysUtils.h"

#include <climits>
#include <memory>

namespace {

class ZJFSpinTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        spin = new TZJFSpinEdit(form.get());
        spin->SetParent(form.get());
        spin->SetBounds(10, 10, 49, 21);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 50, 121, 21);
        form->Show();
        Application->ProcessMessages();
    }
    void Focus(TWinControl* control) {
        control->SetFocus();
        Application->ProcessMessages();
    }
    void Limits(int min, int max) {
        spin->SetMinValue(min);
        spin->SetMaxValue(max);
    }
    // The up (0) or down (1) button.
    TZJFTimerSpeedButton* Arrow(int tag) { return tag == 0 ? spin->Button()->UpButton() : spin->Button()->DownButton(); }

    std::unique_ptr<TForm> form;
    TZJFSpinEdit* spin = nullptr;
    TEdit* other = nullptr;
};

}  // namespace

TEST_F(ZJFSpinTest, ValuesAreKeptWithinTheLimitsAndEqualLimitsMeanNone) {
    EXPECT_EQ(spin->Text(), "0");
    Limits(3, 15);
    spin->SetValue(20);
    EXPECT_EQ(spin->Text(), "15");
    spin->SetValue(1);
    EXPECT_EQ(spin->Text(), "3");
    for (const char* text : {"", "-", "abc"}) {
        spin->SetText(text);
        EXPECT_EQ(spin->Value(), 3) << "a text that is no number reads as MinValue: '" << text << "'";
    }
    Limits(0, 0);
    spin->SetValue(-250);
    EXPECT_EQ(spin->Text(), "-250");
}

// Digits too many for an integer read as its end on their side, kept within the limits; any other
// text that is no number still reads as MinValue.
TEST_F(ZJFSpinTest, ANumberTooLargeForAnIntegerReadsAsTheNearerLimit) {
    struct Case {
        int min, max;
        const char* text;
        int value;
    };
    for (const Case& c : {Case{3, 15, "99999999999", 15}, Case{3, 15, "2147483648", 15},
                          Case{3, 15, "-99999999999", 3}, Case{-10, 10, "-2147483649", -10},
                          Case{0, 0, "99999999999", INT_MAX}, Case{0, 0, "-99999999999", INT_MIN},
                          Case{5, 5, "00000000000000000000012", 12}, Case{3, 15, "99999999999a", 3},
                          Case{3, 15, "--99999999999", 3}, Case{3, 15, " 99999999999", 3}}) {
        SCOPED_TRACE(c.text);
        Limits(c.min, c.max);
        spin->SetText(c.text);
        EXPECT_EQ(spin->Value(), c.value);
    }
}

TEST_F(ZJFSpinTest, StepsSaturateAtTheIntegerLimitsInsteadOfWrappingRound) {
    spin->SetValue(INT_MAX - 1);
    spin->SetIncrement(5);
    spin->UpClick(spin);
    EXPECT_EQ(spin->Value(), INT_MAX);
    spin->UpClick(spin);
    EXPECT_EQ(spin->Value(), INT_MAX);
    spin->SetValue(INT_MIN + 2);
    spin->DownClick(spin);
    EXPECT_EQ(spin->Value(), INT_MIN);
    Limits(3, 15);
    spin->SetValue(14);
    spin->UpClick(spin);
    EXPECT_EQ(spin->Value(), 15) << "a step beyond a limit stops at it";
}

TEST_F(ZJFSpinTest, AReadOnlyEditBeepsInsteadOfStepping) {
    spin->SetValue(5);
    spin->SetReadOnly(true);
    spin->UpClick(spin);
    EXPECT_EQ(spin->Value(), 5);
    EXPECT_EQ(Tones.size(), 1u);
    spin->SetReadOnly(false);
    spin->SetEnabled(false);
    spin->UpClick(spin);
    EXPECT_EQ(spin->Value(), 5) << "a disabled edit does not step";
}

TEST_F(ZJFSpinTest, TypedValueIsClampedOnExitAfterOnExitSawIt) {
    Limits(3, 15);
    String seen;
    spin->OnExit = [&](TObject*) { seen = spin->Text(); };
    Focus(spin);
    vclTypeText(spin, "99");
    Focus(other);
    EXPECT_EQ(seen, "99");
    EXPECT_EQ(spin->Text(), "15");

    Focus(spin);
    spin->SetText("");
    Focus(other);
    EXPECT_EQ(spin->Text(), "3") << "an empty edit gets MinValue";

    Focus(spin);
    vclTypeText(spin, "99999999999");
    Focus(other);
    EXPECT_EQ(spin->Text(), "15") << "a number too large shows the limit it reads as";
}

TEST_F(ZJFSpinTest, OnlyDigitsAndAFirstMinusWhileNegativeValuesAreAllowedAreTyped) {
    struct Case {
        const char* what;
        int min, max;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"letters and signs are swallowed", 0, 100, "1a+2.", "12"},
        {"no minus with both limits 0", 0, 0, "-5", "5"},
        {"no minus with limits above 0", 3, 15, "-5", "5"},
        {"a minus first and once", -10, 10, "-5-", "-5"},
        {"no minus after a digit", -10, 10, "5-", "5"},
    };
    std::vector<char32_t> reached;
    spin->OnKeyPress = [&](TObject*, char32_t& key) { reached.push_back(key); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Limits(c.min, c.max);
        Focus(spin);
        spin->SetText("");
        reached.clear();
        vclTypeText(spin, c.typed);
        EXPECT_EQ(spin->Text(), c.shown);
        EXPECT_EQ(reached.size(), String(c.shown).size()) << "swallowed characters do not reach OnKeyPress";
    }
}

TEST_F(ZJFSpinTest, IsValidCharAdmitsASignOnlyAtTheStartOrOverASelection) {
    struct Case {
        const char* what;
        int min, max;
        const char* text;
        int selStart, selLength;
        char32_t key;
        bool valid;
    };
    const Case cases[] = {
        {"a digit", 3, 15, "12", 2, 0, U'7', true},
        {"a letter", 3, 15, "12", 2, 0, U'a', false},
        {"Backspace with text", 3, 15, "1", 1, 0, 8, true},
        {"Backspace without text", 3, 15, "", 0, 0, 8, false},
        {"plus at the start", 3, 15, "12", 0, 0, U'+', true},
        {"plus after a digit", 3, 15, "12", 1, 0, U'+', false},
        {"plus over a selection", 3, 15, "12", 1, 1, U'+', true},
        {"a second minus", -5, 5, "-1", 0, 0, U'-', false},
        {"minus with a negative limit", -5, 5, "1", 0, 0, U'-', true},
        {"minus without limits", 0, 0, "1", 0, 0, U'-', true},
        {"minus with positive limits", 3, 15, "1", 0, 0, U'-', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Limits(c.min, c.max);
        spin->SetText(c.text);
        spin->SetSelStart(c.selStart);
        spin->SetSelLength(c.selLength);
        EXPECT_EQ(spin->IsValidChar(c.key), c.valid);
    }
}

TEST_F(ZJFSpinTest, ArrowKeysStepOnlyWhenAskedAndReachOnKeyDownAsZero) {
    Focus(spin);
    spin->SetValue(5);
    std::vector<WORD> keys;
    spin->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keys.push_back(key); };
    vclKey(spin, VK_UP);
    EXPECT_EQ(spin->Value(), 5);
    spin->SetUseArrowKeys(true);
    vclKey(spin, VK_UP);
    vclKey(spin, VK_UP);
    vclKey(spin, VK_DOWN);
    EXPECT_EQ(spin->Value(), 6);
    EXPECT_EQ(keys, (std::vector<WORD>{VK_UP, 0, 0, 0}));
    spin->SetUseNumKeys(true);
    vclKey(spin, VK_ADD, 0, '+');
    EXPECT_EQ(spin->Value(), 7);
    EXPECT_EQ(spin->Text(), "7") << "the keypad's plus sign is not typed";
}

TEST_F(ZJFSpinTest, AHeldButtonRepeatsAfter400MsThenEvery100MsWhileThePointerStaysOnIt) {
    ManualTimers timers;
    spin->SetValue(0);
    TZJFTimerSpeedButton* up = Arrow(0);
    vclMouseDown(up, mbLeft, 5, 3);
    EXPECT_EQ(form->ActiveControl(), spin) << "a press focuses the edit";
    timers.Advance(399);
    EXPECT_EQ(spin->Value(), 0);
    timers.Advance(1);
    EXPECT_EQ(spin->Value(), 1);
    timers.Advance(200);
    EXPECT_EQ(spin->Value(), 3);
    vclMouseMove(up, 5, 40);
    timers.Advance(300);
    EXPECT_EQ(spin->Value(), 3) << "off the button the repetition pauses";
    vclMouseMove(up, 5, 3);
    timers.Advance(100);
    EXPECT_EQ(spin->Value(), 4);
    vclMouseUp(up, mbLeft, 5, 3);
    EXPECT_EQ(spin->Value(), 5) << "the release adds its own step";
    timers.Advance(1000);
    EXPECT_EQ(spin->Value(), 5);

    vclClick(Arrow(1), 5, 3);
    EXPECT_EQ(spin->Value(), 4);
}

TEST_F(ZJFSpinTest, AStepThatFailsWhileRepeatingStopsTheRepetitionAndIsShown) {
    ManualTimers timers;
    int clicks = 0;
    spin->Button()->OnUpClick = [&](TObject*) {
        ++clicks;
        throw Exception("step failed");
    };
    vclMouseDown(Arrow(0), mbLeft, 5, 3);
    timers.Advance(400);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "step failed.");
    timers.Advance(1000);
    EXPECT_EQ(clicks, 1);
    vclMouseUp(Arrow(0), mbLeft, 5, 40);
}

TEST_F(ZJFSpinTest, EnteringFromAnotherControlSelectsAllAndComingBackRestoresTheSelection) {
    Focus(other);
    spin->SetText("12345");
    Focus(spin);
    EXPECT_EQ(spin->SelStart(), 0);
    EXPECT_EQ(spin->SelLength(), 5);
    spin->SetSelStart(1);
    spin->SetSelLength(2);
    // Another window takes the focus and gives it back: only the window's focus changes.
    spin->Perform(WM_KILLFOCUS);
    EXPECT_EQ(spin->SelLength(), 0) << "the selection is hidden while away";
    spin->Perform(WM_SETFOCUS);
    EXPECT_EQ(spin->SelStart(), 1);
    EXPECT_EQ(spin->SelLength(), 2);
    Focus(other);
    spin->SetValue(1234567);
    Focus(spin);
    EXPECT_EQ(spin->SelLength(), 7) << "the whole text, also when it changed meanwhile";
}

TEST_F(ZJFSpinTest, TheButtonsShareTheHeightWithAGapOnlyWhenItIsOdd) {
    struct Case {
        int height;
        TRect up, down;
    };
    for (const Case& c : {Case{17, Rect(0, 0, 17, 8), Rect(0, 9, 17, 17)}, Case{18, Rect(0, 0, 17, 9), Rect(0, 9, 17, 18)}}) {
        SCOPED_TRACE(c.height);
        spin->Button()->SetHeight(c.height);
        EXPECT_EQ(Arrow(0)->BoundsRect(), c.up);
        EXPECT_EQ(Arrow(1)->BoundsRect(), c.down);
    }
    spin->Button()->SetWidth(9);
    EXPECT_EQ(spin->Button()->Width(), 15) << "at least 15 pixels wide";
    EXPECT_EQ(Arrow(0)->Width(), 15);
}

TEST_F(ZJFSpinTest, TheButtonsSitInsideTheRightEdgeAndTheMinimumHeightFollowsTheFont) {
    EXPECT_EQ(spin->Button()->BoundsRect(), Rect(49 - 17 - 4, 0, 49 - 4, 21 - 4));
    EXPECT_LT(spin->GetMinHeight(), 21);
    spin->SetHeight(3);
    EXPECT_EQ(spin->Height(), spin->GetMinHeight());
}

TEST_F(ZJFSpinTest, AnEvenPairIsOneBodyWithArrowsInTheMarkColours) {
    Focus(other);
    spin->SetBtnInactiveColor(clYellow);
    spin->SetMarkInactiveColor(clRed);
    spin->Button()->SetHeight(18);
    TBitmap up, down;
    vclPaintControl(Arrow(0), &up);
    vclPaintControl(Arrow(1), &down);
    EXPECT_EQ(PixelAt(&up, 0, 0), static_cast<TColor>(0xA7A7A7)) << "the inactive frame";
    EXPECT_EQ(PixelAt(&up, 5, 8), clYellow) << "no line where the two meet";
    EXPECT_EQ(PixelAt(&down, 5, 0), clYellow);
    // Both 17 x 9: up 1, 3 and 5 pixels on rows 3 to 5 around x 8; down 5, 3 and 1.
    EXPECT_EQ(PixelAt(&up, 8, 3), clRed);
    EXPECT_EQ(PixelAt(&up, 7, 3), clYellow);
    EXPECT_EQ(PixelAt(&up, 6, 5), clRed);
    EXPECT_EQ(PixelAt(&up, 10, 5), clRed);
    EXPECT_EQ(PixelAt(&down, 6, 3), clRed);
    EXPECT_EQ(PixelAt(&down, 8, 5), clRed);
    EXPECT_EQ(PixelAt(&down, 7, 5), clYellow);

    spin->SetEnabled(false);
    vclPaintControl(Arrow(0), &up);
    EXPECT_EQ(PixelAt(&up, 8, 3), static_cast<TColor>(0x808080)) << "disabled arrows are grey";
}
