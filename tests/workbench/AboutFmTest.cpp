/*
 * Checks the about box reached from the main window's help menu: it is a modal dialog centred on
 * one fake 1920×1080 monitor, shows fixed captions, closes on plain Escape or its OK button, and
 * is freed once closed. Each test hands AnswerModal its checks before the menu choice or handler
 * call that shows the box, and those checks end with the key or click that closes it. A third test
 * runs only under a real X server with openbox and reads the box's window properties to see that
 * it can be neither resized nor maximised.
 */
#include "workbench/AboutFm.h"

#include "support/Harness.h"
#include "support/XDesktop.h"
#include "workbench/MFm.h"

#include <memory>

namespace {

// The work area stops at 1040, but the centring checks below use the full 1080 height, so the box
// is centred on the whole screen, not on the work area.
const WinFakeMonitor kScreen{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true};

class AboutBox : public AppTest {
protected:
    // The fake monitor is installed before the main window is built, so the main window and the
    // box it opens are placed on this screen; the settings file lives in the scratch folder.
    void SetUp() override {
        AppTest::SetUp();
        winSetFakeMonitors({kScreen});
        main = Construct<TfmM>(Application);
        main->IniFileName = Scratch.File("Orbelin.ini");
    }
    // main is built after the base SetUp, so it is deleted before the base TearDown runs.
    void TearDown() override {
        delete main;
        AppTest::TearDown();
    }
    TfmM* main = nullptr;
};

}  // namespace

TEST_F(AboutBox, OpensFromTheMenuCentredOnTheScreenAndClosesOnEscButNotWithCtrl) {
    AnswerModal([](TCustomForm* form) {
        auto* box = dynamic_cast<TfmAbout*>(form);
        ASSERT_TRUE(box);
        EXPECT_EQ(fmAbout, box);
        EXPECT_EQ(vclWindowTitle(box), "О программе");
        EXPECT_EQ(box->ClientWidth(), 405);
        EXPECT_EQ(box->ClientHeight(), 252);
        // Left and Top come from the outer size, which can be larger than the 405×252 client area;
        // for example, an outer width of 421 gives (1920 − 421) / 2 = 749 with integer division.
        EXPECT_EQ(box->Left(), (1920 - box->Width()) / 2);
        EXPECT_EQ(box->Top(), (1080 - box->Height()) / 2);
        EXPECT_EQ(box->Label1->Caption(), "Orbelin 2.113");
        EXPECT_EQ(box->lblVer->Caption(), "Версии генератора отчетов - 2.4 ... 4.15.6");
        // With Ctrl held, Escape must leave ModalResult at mrNone; only the plain key below closes
        // the box.
        vclKey(box->bbOk, VK_ESCAPE, ssCtrl, 27);
        EXPECT_EQ(box->ModalResult(), mrNone);
        vclKey(box->bbOk, VK_ESCAPE, 0, 27);
        EXPECT_NE(box->ModalResult(), mrNone);
    });
    vclChooseMenuItem(main->mHelpAbout);
    // By the time the menu call returns, the modal loop has ended and the global fmAbout must be
    // null again.
    EXPECT_EQ(fmAbout, nullptr) << "the box is freed once closed";
}

TEST_F(AboutBox, TheWebAddressOpensThroughTheShellAndOkCloses) {
    AnswerModal([this](TCustomForm* form) {
        auto* box = static_cast<TfmAbout*>(form);
        // A click at (5, 5) inside the label must record exactly one shell request: the verb
        // "open" with the label's own caption.
        vclClick(box->lblWebAddress, 5, 5);
        ASSERT_EQ(ShellOpens.size(), 1u);
        EXPECT_EQ(ShellOpens[0], std::make_pair(std::string("open"), box->lblWebAddress->Caption()));
        vclClick(box->bbOk, 10, 10);
    });
    // The handler is called directly here, while the first test reaches the box through the menu.
    main->mHelpAboutClick(main->mHelpAbout);
}

namespace {

// The skip comes after the base SetUp, so the base TearDown still runs and deletes main.
class AboutBoxUnderX : public AboutBox {
protected:
    void SetUp() override {
        AboutBox::SetUp();
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
    }
};

}  // namespace

// Under openbox the box, fixed in size from its first mapping, may be neither resized nor
// maximised: the maximise button openbox keeps beside the minimise button is its disabled one.
TEST_F(AboutBoxUnderX, TheWindowManagerOffersNeitherResizingNorMaximising) {
    WindowManager manager;
    ASSERT_TRUE(manager.Ready()) << "openbox runs";
    main->Show();
    String actions, hints;
    AnswerModal([&](TCustomForm* form) {
        const unsigned long window = vclNativeWindowId(form);
        // Openbox publishes the allowed actions some time after mapping, so the property is polled
        // for up to 5000 ms; the assignment inside the lambda keeps the last value read. The size
        // hints are read once, after that.
        vclWaitFor([&] { return !(actions = XProperty(window, "_NET_WM_ALLOWED_ACTIONS")).empty(); }, 5000);
        hints = XProperty(window, "WM_NORMAL_HINTS");
        vclKey(static_cast<TfmAbout*>(form)->bbOk, VK_ESCAPE, 0, 27);
    });
    vclChooseMenuItem(main->mHelpAbout);
    EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), String::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), String::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), String::npos) << actions;
    // Equal minimum and maximum sizes, both matching the client size checked in the first test,
    // are what pin the window's size.
    EXPECT_NE(hints.find("program specified minimum size: 405 by 252"), String::npos) << hints;
    EXPECT_NE(hints.find("program specified maximum size: 405 by 252"), String::npos) << hints;
}
