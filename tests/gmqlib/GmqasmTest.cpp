#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqlib.h"
#include "support/Harness.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// Records the starting answer from inside its constructor.
class StartingProbeForm : public TForm {
public:
    explicit StartingProbeForm(TComponent* owner) : TForm(owner) { StartingInConstructor = gmqIsFormStarting(this); }
    bool StartingInConstructor = false;
};

// Stands in for the second library's hint window, which is sought before the framework's.
class TZJHintWindow : public THintWindow {
public:
    using THintWindow::THintWindow;
};

class GmqasmTest : public AppTest {};

}  // namespace

TEST_F(GmqasmTest, BeepPlaysTheToneOnThisNtPlatform) {
    EXPECT_TRUE(gmqIsWinNT());
    EXPECT_FALSE(gmqIsWin9x());
    gmqBeep(880, 120);
    gmqBeep(32767, 1);
    EXPECT_EQ(Tones, (std::vector<std::pair<DWORD, DWORD>>{{880, 120}, {32767, 1}}));
}

TEST_F(GmqasmTest, WorkAreaIsThePrimaryMonitorsWorkArea) {
    winSetFakeMonitors({{RECT{-1280, 0, 0, 1024}, RECT{-1280, 0, 0, 1000}, false},
                        {RECT{0, 0, 1920, 1080}, RECT{0, 30, 1920, 1080}, true}});
    EXPECT_EQ(gmqGetWorkArea(), TRect(0, 30, 1920, 1080));
}

TEST_F(GmqasmTest, FormStartingFlag) {
    std::unique_ptr<StartingProbeForm> form(Construct<StartingProbeForm>(nullptr));
    EXPECT_TRUE(form->StartingInConstructor);  // still creating, flag not set
    EXPECT_FALSE(gmqIsFormStarting(form.get()));

    form->SetTag(5);
    gmqSetFormStarting(form.get());
    EXPECT_LT(form->Tag(), 0);
    EXPECT_TRUE(gmqIsFormStarting(form.get()));
    gmqClearFormStarting(form.get());
    EXPECT_EQ(form->Tag(), 5);
    EXPECT_FALSE(gmqIsFormStarting(form.get()));

    form->SetTag(-1);
    EXPECT_TRUE(gmqIsFormStarting(form.get()));  // any negative Tag counts
}

TEST_F(GmqasmTest, FormStartingIgnoresObjectsThatAreNoForms) {
    TComponent component(nullptr);
    gmqSetFormStarting(&component);
    EXPECT_EQ(component.Tag(), 0);
    component.SetTag(-1);
    EXPECT_FALSE(gmqIsFormStarting(&component));
    gmqClearFormStarting(&component);
    EXPECT_EQ(component.Tag(), -1);
    EXPECT_FALSE(gmqIsFormStarting(nullptr));
    gmqSetFormStarting(nullptr);
}

TEST_F(GmqasmTest, KillHintWindowDestroysTheFirstClassInOrderOnly) {
    std::unique_ptr<TGMQHintWindow> gmq(new TGMQHintWindow(nullptr));
    std::unique_ptr<THintWindow> plain(new THintWindow(nullptr));
    std::unique_ptr<TZJHintWindow> zj(new TZJHintWindow(nullptr));
    for (THintWindow* hint : {static_cast<THintWindow*>(gmq.get()), plain.get(), static_cast<THintWindow*>(zj.get())})
        hint->ActivateHint(Rect(10, 10, 80, 30), "hint");
    const HWND gmqHandle = gmq->Handle();
    const HWND plainHandle = plain->Handle();
    const HWND zjHandle = zj->Handle();

    gmqKillHintWindow();
    EXPECT_FALSE(IsWindow(zjHandle));
    EXPECT_TRUE(IsWindow(plainHandle));
    EXPECT_TRUE(IsWindow(gmqHandle));

    gmqKillHintWindow();
    EXPECT_FALSE(IsWindow(plainHandle));
    EXPECT_TRUE(IsWindow(gmqHandle));

    gmqKillHintWindow();
    EXPECT_FALSE(IsWindow(gmqHandle));
    gmqKillHintWindow();  // none left: nothing happens
}
