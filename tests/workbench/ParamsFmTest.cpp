/*
 * Tests of the parameters dialog (TfmParams) opened from the main window's menu: the list-length
 * spin edit, the full-path check box, the OK and exit buttons, keys, and where the dialog reopens.
 * The fixture creates the real main form through Application->CreateForm, so fmM and the
 * application's main form are the same window, on one fake monitor with a scratch settings file.
 * Open sets up a modal answer and then chooses the menu item. The answer checks that the global
 * fmParams points to the dialog while it is up, runs the steps, and aborts the dialog if they set
 * no result. After the dialog closes, fmParams must be null again.
 */
#include "workbench/ParamsFm.h"

#include "support/Harness.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "workbench/MFm.h"

#include <sys/stat.h>

namespace {

// The work area is 40 pixels shorter than the 1920 by 1080 screen.
const WinFakeMonitor kScreen{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true};

class ParamsDialog : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        winSetFakeMonitors({kScreen});
        // The main form, whose place the dialog keeps its offset from.
        Application->CreateForm(fmM);
        main = fmM;
        ASSERT_EQ(Application->MainForm(), main);
        main->IniFileName = Scratch.File("Orbelin.ini");
        main->Show();
    }
    void TearDown() override {
        delete main;
        // Deleting the main form must clear the global fmM as well.
        EXPECT_EQ(fmM, nullptr);
        AppTest::TearDown();
    }

    // Seven files in each recent list.
    void FillLists() {
        // Seven entries each, the default limit, so a limit of 3 cuts the lists and 15 leaves them
        // whole.
        for (int i = 0; i < 7; ++i) {
            main->RecentRazaved->Add(Scratch.Write("r" + IntToStr(i) + ".fp3", "x"));
            main->RecentTemplates->Add(Scratch.Write("t" + IntToStr(i) + ".fr3", "x"));
        }
    }

    // Opens the dialog from the menu and runs the steps in it.
    void Open(std::function<void(TfmParams*)> inside) {
        AnswerModal([inside](TCustomForm* form) {
            auto* dialog = dynamic_cast<TfmParams*>(form);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(fmParams, dialog);
            inside(dialog);
            // mrAbort ends the modal loop when the steps left the dialog open.
            if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
        });
        vclChooseMenuItem(main->mComParams);
        EXPECT_EQ(fmParams, nullptr);
    }

    TfmM* main = nullptr;
};

}  // namespace

TEST_F(ParamsDialog, OkWithoutAChangeAnswersCancelAndLeavesTheListsAlone) {
    FillLists();
    main->RecentRazaved->Add(Scratch.File("gone.fp3"));
    Open([this](TfmParams* dialog) {
        EXPECT_EQ(vclWindowTitle(dialog), "Параметры");
        EXPECT_EQ(dialog->seMaxItems->Value(), 7);
        EXPECT_FALSE(dialog->chkFullPath->Checked());
        vclClick(dialog->bbOk, 10, 10);
        EXPECT_EQ(dialog->ModalResult(), mrCancel);
    });
    // Seven files plus gone.fp3 give 8; an unchanged OK answers mrCancel and drops nothing.
    EXPECT_EQ(main->RecentRazaved->Count(), 8) << "the lists are not checked";
}

TEST_F(ParamsDialog, ALengthOfThreeCutsBothListsAsSoonAsTheDialogCloses) {
    FillLists();
    Open([](TfmParams* dialog) {
        dialog->seMaxItems->SetFocus();
        dialog->seMaxItems->SetText("");
        vclTypeText(dialog->seMaxItems, "3");
        vclClick(dialog->chkFullPath, 3, 3);
        vclClick(dialog->bbOk, 10, 10);
        EXPECT_EQ(dialog->ModalResult(), mrOk);
    });
    EXPECT_EQ(main->GMaxItems, 3);
    EXPECT_TRUE(main->GFullPath);
    // Both lists are cut to their first three entries when the dialog closes, keeping t0.fr3
    // first.
    EXPECT_EQ(main->RecentRazaved->Count(), 3);
    EXPECT_EQ(main->RecentTemplates->Count(), 3);
    EXPECT_EQ(main->RecentTemplates->Strings(0), Scratch.File("t0.fr3"));
    EXPECT_EQ(TIniFile(main->IniFileName).ReadString("fmM", "GMaxItems", "none"), "none")
        << "the settings file is written only when the main window closes";
}

TEST_F(ParamsDialog, ALengthTypedOutsideItsLimitsIsKeptWithinThem) {
    Open([](TfmParams* dialog) {
        dialog->seMaxItems->SetFocus();
        dialog->seMaxItems->SetText("");
        vclTypeText(dialog->seMaxItems, "99");
        vclClick(dialog->bbOk, 10, 10);
    });
    EXPECT_EQ(main->GMaxItems, 15);
}

TEST_F(ParamsDialog, ALengthTooLargeForAnIntegerIsTheLargestAndCutsNoList) {
    FillLists();
    Open([](TfmParams* dialog) {
        dialog->seMaxItems->SetFocus();
        dialog->seMaxItems->SetText("");
        vclTypeText(dialog->seMaxItems, "99999999999");
        vclClick(dialog->bbOk, 10, 10);
    });
    // A value too large for an int is taken as the maximum of 15, so seven entries stay in each
    // list.
    EXPECT_EQ(main->GMaxItems, 15);
    EXPECT_EQ(main->RecentRazaved->Count(), 7);
    EXPECT_EQ(main->RecentTemplates->Count(), 7);
}

TEST_F(ParamsDialog, EnterMovesOnLikeTabUnlessAButtonHasTheFocus) {
    Open([](TfmParams* dialog) {
        dialog->seMaxItems->SetFocus();
        vclKey(dialog->seMaxItems, VK_RETURN, 0, 13);
        EXPECT_EQ(dialog->ModalResult(), mrNone);
        EXPECT_EQ(dialog->ActiveControl(), dialog->chkFullPath);
        vclKey(dialog->chkFullPath, VK_DOWN);
        EXPECT_EQ(dialog->ActiveControl(), dialog->bbOk);
        vclKey(dialog->bbOk, VK_UP);
        vclKey(dialog->chkFullPath, VK_UP);
        // Down and Up move between the edit, the check box and OK.
        EXPECT_EQ(dialog->ActiveControl(), dialog->seMaxItems);
        dialog->bbExit->SetFocus();
        vclKey(dialog->bbExit, VK_RETURN, 0, 13);
        EXPECT_EQ(dialog->ModalResult(), mrCancel) << "Enter on a button presses it";
    });
}

TEST_F(ParamsDialog, EscCancelsButNotWithCtrl) {
    Open([](TfmParams* dialog) {
        dialog->seMaxItems->SetFocus();
        vclTypeText(dialog->seMaxItems, "5");
        vclKey(dialog->seMaxItems, VK_ESCAPE, ssCtrl, 27);
        EXPECT_EQ(dialog->ModalResult(), mrNone);
        vclKey(dialog->seMaxItems, VK_ESCAPE, 0, 27);
        EXPECT_EQ(dialog->ModalResult(), mrCancel);
    });
    // The Esc that cancelled throws away the typed 5, so the limit stays 7.
    EXPECT_EQ(main->GMaxItems, 7);
}

TEST_F(ParamsDialog, ReopensWhereItWasClosedRelativeToTheMainWindow) {
    Open([](TfmParams* dialog) {
        EXPECT_EQ(dialog->ClientWidth(), 406);
        EXPECT_EQ(dialog->ClientHeight(), 217);
        dialog->SetBounds(500, 260, dialog->Width(), dialog->Height());
        dialog->SetModalResult(mrCancel);
    });
    TIniFile ini(main->IniFileName);
    EXPECT_EQ(ini.ReadInteger("fmParams", "FFLeft", 0), 500);
    EXPECT_EQ(ini.ReadInteger("fmParams", "FFTop", 0), 260);
    // Moving the main window by 50 and 40 moves the reopened dialog by as much, from 500 and 260
    // to 550 and 300.
    main->SetBounds(main->Left() + 50, main->Top() + 40, main->Width(), main->Height());
    Open([](TfmParams* dialog) {
        EXPECT_EQ(dialog->Left(), 550);
        EXPECT_EQ(dialog->Top(), 300);
        dialog->SetModalResult(mrCancel);
    });
}

TEST_F(ParamsDialog, AReadOnlySettingsFileIsNotWrittenAndTheDialogStillCloses) {
    TIniFile(main->IniFileName).WriteString("fmM", "GMaxItems", "7");
    const String before = Scratch.Read("Orbelin.ini");
    chmod(main->IniFileName.c_str(), 0444);
    // The dialog still closes, and Open's check that fmParams is null again still holds, even
    // though its placement can't be written.
    Open([](TfmParams* dialog) { dialog->SetModalResult(mrCancel); });
    EXPECT_EQ(Scratch.Read("Orbelin.ini"), before);
}
