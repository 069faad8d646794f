/*
 * Checks the find dialog: the fields it shows from SearchText, SearchCaseSensitive and
 * SearchFromStart, the trimmed text and choices it writes back on Ok, the 50-character limit, and
 * how Enter, Esc and the arrow keys move the focus or close it. The fixture builds one dialog per
 * test, owned by a unique_ptr and also put in the global fmFrfind, which destroying the dialog is
 * expected to clear. Run queues the test's steps inside the modal loop, with the edit focused
 * first. It closes the dialog with mrAbort when the steps left it open, so ShowModal comes back.
 */
#include "workbench/FrfindFm.h"

#include "support/Harness.h"
#include "support/XDesktop.h"

#include <memory>

namespace {

class FindDialog : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dialog.reset(Construct<TfmFrfind>(Application));
        fmFrfind = dialog.get();
    }
    void TearDown() override {
        // Destroys the dialog here so the check below can see that its destruction reset the
        // global.
        dialog.reset();
        EXPECT_EQ(fmFrfind, nullptr);
        AppTest::TearDown();
    }

    // Shows the dialog with the fields given, runs the test's steps in it and answers the result.
    TModalResult Run(std::function<void()> inside) {
        AnswerModal([this, inside](TCustomForm*) {
            dialog->edStr->SetFocus();
            inside();
            // mrAbort is neither mrOk nor mrCancel, so a test that checks the result can tell that
            // its steps did not close the dialog.
            if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
        });
        return dialog->ShowModal();
    }

    std::unique_ptr<TfmFrfind> dialog;
};

}  // namespace

TEST_F(FindDialog, ShowsTheFieldsAndReturnsTheTrimmedTextWithTheChoices) {
    dialog->SearchText = "старое";
    dialog->SearchCaseSensitive = true;
    // Not from the start is shown as rbC checked, as the test below expects.
    dialog->SearchFromStart = false;
    const TModalResult result = Run([this] {
        EXPECT_EQ(vclWindowTitle(dialog.get()), "Поиск");
        EXPECT_EQ(dialog->edStr->Text(), "старое");
        EXPECT_TRUE(dialog->chkCase->Checked());
        EXPECT_FALSE(dialog->rbB->Checked());
        EXPECT_TRUE(dialog->rbC->Checked()) << "not from the start means from the current position";
        // Cleared first, since typing would otherwise add to "старое".
        dialog->edStr->SetText("");
        // Ok hands back "Итого по листу": the spaces at both ends are trimmed.
        vclTypeText(dialog->edStr, "  Итого по листу  ");
        vclClick(dialog->rbB, 3, 3);
        vclClick(dialog->chkCase, 3, 3);
        vclClick(dialog->bbOk, 10, 10);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialog->SearchText, "Итого по листу");
    EXPECT_FALSE(dialog->SearchCaseSensitive);
    EXPECT_TRUE(dialog->SearchFromStart);
}

TEST_F(FindDialog, BlankTextDisablesOkAndEnterThenMovesOnToTheCaseCheckBox) {
    Run([this] {
        // The empty edit keeps Ok disabled, and so do three spaces, so blankness is judged on the
        // trimmed text.
        EXPECT_FALSE(dialog->bbOk->Enabled()) << "an empty text";
        vclTypeText(dialog->edStr, "   ");
        EXPECT_FALSE(dialog->bbOk->Enabled());
        // With Ok disabled, Enter does not close the dialog; it moves the focus on to the case
        // check box.
        vclKey(dialog->edStr, VK_RETURN, 0, 13);
        EXPECT_EQ(dialog->ModalResult(), mrNone);
        EXPECT_EQ(dialog->ActiveControl(), dialog->chkCase);
        vclKey(dialog->chkCase, VK_RETURN, 0, 13);
        EXPECT_EQ(dialog->ActiveControl(), dialog->rbB) << "Enter outside the edit moves on like Tab";
    });
}

TEST_F(FindDialog, EnterInTheEditConfirmsOnceThereIsText) {
    const TModalResult result = Run([this] {
        vclTypeText(dialog->edStr, "x");
        EXPECT_TRUE(dialog->bbOk->Enabled());
        // With text present, Enter in the edit confirms like Ok.
        vclKey(dialog->edStr, VK_RETURN, 0, 13);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialog->SearchText, "x");
}

TEST_F(FindDialog, AtMostFiftyCharactersCanBeTyped) {
    // Of the 60 characters typed only 50 are kept; Run then closes the dialog with mrAbort.
    Run([this] { vclTypeText(dialog->edStr, String(60, 'a')); });
    EXPECT_EQ(dialog->edStr->Text(), String(50, 'a'));
}

TEST_F(FindDialog, EscCancelsAndChangesNothingButNotWithCtrl) {
    dialog->SearchText = "было";
    dialog->SearchFromStart = true;
    const TModalResult result = Run([this] {
        vclTypeText(dialog->edStr, "стало");
        vclClick(dialog->rbC, 3, 3);
        // Esc with Ctrl leaves the dialog open; a plain Esc then cancels, and the typed text and
        // the rbC click are not written back.
        vclKey(dialog->edStr, VK_ESCAPE, ssCtrl, 27);
        EXPECT_EQ(dialog->ModalResult(), mrNone);
        vclKey(dialog->edStr, VK_ESCAPE, 0, 27);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(dialog->SearchText, "было");
    EXPECT_TRUE(dialog->SearchFromStart);
}

TEST_F(FindDialog, UpAndDownMoveTheFocusThroughTheTabStops) {
    Run([this] {
        vclKey(dialog->edStr, VK_DOWN);
        EXPECT_EQ(dialog->ActiveControl(), dialog->chkCase);
        vclKey(dialog->chkCase, VK_DOWN);
        EXPECT_EQ(dialog->ActiveControl(), dialog->rbB);
        vclKey(dialog->rbB, VK_UP);
        vclKey(dialog->chkCase, VK_UP);
        EXPECT_EQ(dialog->ActiveControl(), dialog->edStr);
        // Up from the first tab stop goes round to the last one, bbExit.
        vclKey(dialog->edStr, VK_UP);
        EXPECT_EQ(dialog->ActiveControl(), dialog->bbExit) << "round from the first to the last";
    });
}

namespace {

class FindDialogUnderX : public FindDialog {
protected:
    void SetUp() override {
        FindDialog::SetUp();
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
    }
};

}  // namespace

// A middle click pastes the primary selection, which another program owns, through the edit's own
// paste: 80 characters fill the 50 places, and Ok follows the text.
TEST_F(FindDialogUnderX, AMiddleClickPastesAtMostFiftyCharactersAndEnablesOk) {
    // 80 characters are offered, more than the edit's 50 places.
    ForeignSelection owner(String(80, 'x'));
    ASSERT_TRUE(owner.Ready());
    Run([this] {
        ASSERT_TRUE(vclWaitFor([this] { return vclIsShown(dialog->edStr); }, 5000));
        EXPECT_FALSE(dialog->bbOk->Enabled());
        ASSERT_TRUE(XClick(dialog->edStr, 10, 8, 2));
        // The paste arrives from the X server later, so the test waits for it up to 5000 ms.
        EXPECT_TRUE(vclWaitFor([this] { return !dialog->edStr->Text().empty(); }, 5000));
        EXPECT_EQ(dialog->edStr->Text(), String(50, 'x'));
        EXPECT_TRUE(dialog->bbOk->Enabled());
        vclClick(dialog->bbOk, 10, 10);
    });
    EXPECT_EQ(dialog->SearchText, String(50, 'x'));
}
