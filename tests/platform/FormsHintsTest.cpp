// The application's hints of controls: the pauses, the text, and what takes a hint away.
#include "support/Harness.h"
#include "vcl/ExtCtrls.h"
#include "win/Windows.h"

namespace {

// Three panels side by side on a shown form. The third has ShowHint off, and the pauses are 500 ms
// to show, 50 ms when moving from a shown hint, and 2500 ms before hiding.
class Hints : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form = Construct<TForm>(Application);
        form->SetBounds(100, 100, 400, 200);
        // The text after "|" is the long part; only the short part becomes the caption.
        first = AddPanel(10, "Первая|И её длинная часть");
        second = AddPanel(120, "Вторая");
        plain = AddPanel(230, "Без показа");
        plain->SetShowHint(false);
        form->Show();
        Application->SetHintPause(500);
        Application->SetHintShortPause(50);
        Application->SetHintHidePause(2500);
    }
    void TearDown() override {
        delete form;
        AppTest::TearDown();
    }
    TPanel* AddPanel(int left, const String& hint) {
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(left, 10, 100, 50);
        panel->SetHint(hint);
        panel->SetShowHint(true);
        return panel;
    }
    // The hint shown now, "" for none.
    String Shown() {
        THintWindow* window = Application->ShownHintWindow();
        // A hint window that exists but is hidden counts as no hint.
        return window && window->Visible() ? window->Caption() : String();
    }

    // Hint pauses run only through timers.Advance.
    ManualTimers timers;
    TForm* form = nullptr;
    TPanel* first = nullptr;
    TPanel* second = nullptr;
    TPanel* plain = nullptr;
};

}  // namespace

TEST_F(Hints, AHintShowsAfterThePauseBelowTheCursorForItsHidePause) {
    vclMouseMove(first, 20, 20);
    // 499 then 1 ms: the hint appears exactly at the 500 ms pause.
    timers.Advance(499);
    EXPECT_EQ(Shown(), "");
    timers.Advance(1);
    EXPECT_EQ(Shown(), "Первая");
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(Application->ShownHintWindow()->Left(), cursor.x);
    EXPECT_GT(Application->ShownHintWindow()->Top(), cursor.y);
    vclMouseMove(first, 30, 25);  // moving over the same control changes nothing
    // The hide pause counts from when the hint was shown; the move above does not restart it.
    timers.Advance(2499);
    EXPECT_EQ(Shown(), "Первая");
    timers.Advance(1);
    EXPECT_EQ(Shown(), "");

    // From a shown hint to the next control: the short pause.
    vclMouseMove(second, 20, 20);
    // No hint was showing when the cursor moved, so the full 500 ms pause applies.
    timers.Advance(500);
    ASSERT_EQ(Shown(), "Вторая");
    vclMouseMove(first, 20, 20);
    EXPECT_EQ(Shown(), "");
    timers.Advance(50);
    EXPECT_EQ(Shown(), "Первая");
}

TEST_F(Hints, APressLeavingOrFreeingTheControlTakesTheHintAway) {
    vclMouseMove(first, 20, 20);
    timers.Advance(500);
    ASSERT_EQ(Shown(), "Первая");
    // A press and release hides the hint.
    vclMouseDown(first, mbLeft, 20, 20);
    vclMouseUp(first, mbLeft, 20, 20);
    EXPECT_EQ(Shown(), "");
    vclMouseMove(first, 40, 20);
    timers.Advance(3000);
    EXPECT_EQ(Shown(), "") << "not again on the pressed control";
    vclMouseMove(plain, 20, 20);
    timers.Advance(3000);
    EXPECT_EQ(Shown(), "") << "a control without ShowHint shows none";
    vclMouseMove(first, 20, 20);
    timers.Advance(500);
    EXPECT_EQ(Shown(), "Первая");

    vclMouseLeave(first);
    EXPECT_EQ(Shown(), "");
    vclMouseMove(second, 20, 20);
    timers.Advance(500);
    ASSERT_EQ(Shown(), "Вторая");
    // Freeing the control under a shown hint hides the hint at once.
    delete second;
    EXPECT_EQ(Shown(), "");
    timers.Advance(3000);

    // The application-wide switch stops hints on every control until it is turned back on.
    Application->SetShowHint(false);
    vclMouseMove(first, 20, 20);
    timers.Advance(3000);
    EXPECT_EQ(Shown(), "");
    Application->SetShowHint(true);
}
