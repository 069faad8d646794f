// The 4.x viewer window: showing, settings, the zoom modes and box, the page bar, keys, search,
// print and page edit.
#include "workbench/Frvm4Fm.h"
#include "workbench/ViewerParts.h"

#include "report/Fr3Format.h"
#include "report/ReportFiles.h"
#include "report/ReportProgress.h"
#include "report/ReportRenderer.h"
#include "report/ReportSamples.h"
#include "support/Harness.h"
#include "ReplaceQuestion.h"
#include "SpoiledFile.h"
#include "vcl/IniFiles.h"
#include "vcl/Printers.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/Frc4Fm.h"
#include "workbench/Fred4Fm.h"
#include "workbench/FrfindFm.h"
#include "workbench/FrviemFm.h"
#include "workbench/MFm.h"
#include "workbench/SayMsgFm.h"
#include "zjlib/ZJFMemo.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

class Viewer4 : public AppTest {
protected:
    // Set-up order matters. The fake monitor is installed first, so the viewer is centred on its
    // work area. The main form gets a scratch ini name before the viewer exists, so settings
    // written by Store are on disk before each Show.
    void SetUp() override {
        AppTest::SetUp();
        // There is one primary monitor of 1280x1024 with a 1280x1000 work area, and centring uses
        // the work area. A 640x333 window therefore lands at left (1280-640)/2 = 320 and top
        // (1000-333)/2 = 333.
        winSetFakeMonitors({WinFakeMonitor{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 1000}, true}});
        main = Construct<TfmM>(Application);
        main->IniFileName = Scratch.File("Orbelin.ini");
        viewer = new TfmFrvm4(main);
        // The viewer starts on the sample invoice, whose three pages give the page bar "1 из 3".
        viewer->frDes->PreviewPages()->Document() = ReportSamples::Invoice();
        viewer->ReportFileName = Scratch.File("invoice.fp3");
    }
    // Only main is deleted because the viewer was created with main as its owner, and a VCL owner
    // frees the components it owns.
    void TearDown() override {
        delete main;
        AppTest::TearDown();
    }
    // Each pair goes into the "fmFrvm4" section. UpdateFile flushes them so the next viewer reads
    // them from disk.
    void Store(const std::vector<std::pair<String, String>>& keys) {
        TIniFile ini(main->IniFileName);
        for (const auto& [key, value] : keys) ini.WriteString("fmFrvm4", key, value);
        ini.UpdateFile();
    }
    // A missing key reads as "-". A setting the viewer never wrote then fails the comparison
    // instead of matching an empty default.
    String Stored(const String& key) { return TIniFile(main->IniFileName).ReadString("fmFrvm4", key, "-"); }
    // Shows the viewer modally, runs inside while it is up and closes it with Esc.
    int Show(std::function<void()> inside) {
        // AnswerModal queues a handler for the next modal form. The handler runs the test body and
        // then presses Esc (character 27) on the preview, which closes the window. ShowModal
        // returns the result, mrCancel for an Esc close.
        AnswerModal([this, inside](TCustomForm*) {
            inside();
            vclKey(viewer->frPview, VK_ESCAPE, 0, 27);
        });
        return viewer->ShowModal();
    }
    // Answers the next modal form, which must be the program's message box, and keeps its text.
    void AnswerMessageBox(String* text) {
        // If the form is not the message box, the ASSERT leaves only this lambda: text stays
        // unchanged and the form is not answered here.
        AnswerModal([text](TCustomForm* form) {
            auto* box = dynamic_cast<TfmSayMsg*>(form);
            ASSERT_NE(box, nullptr) << form->ClassName();
            *text = box->MsgCaption + ": " + box->MsgText;
            form->SetModalResult(mrOk);
        });
    }
    // Scans the five zoom buttons and returns the one that is down, or nullptr when none is. A
    // second pressed button is reported as a failure but the scan goes on, so the last pressed
    // button wins.
    TQXBmpBtn* DownZoomButton() {
        TQXBmpBtn* down = nullptr;
        // This order matches the saved FFrvm4Btn values 1 to 5: buttons[zoomMode - 1] picks the
        // expected button in the settings test.
        for (TQXBmpBtn* b : {viewer->sb100, viewer->sbFit, viewer->sbWidth, viewer->sbMany, viewer->sbAny})
            if (b->Down()) {
                EXPECT_EQ(down, nullptr) << "two zoom buttons down";
                down = b;
            }
        return down;
    }

    TfmM* main = nullptr;
    TfmFrvm4* viewer = nullptr;
};

}  // namespace

TEST_F(Viewer4, OpensCentredWithItsFileAndPageAndClosesOnEscOnlyWhileCtrlIsUp) {
    EXPECT_EQ(Show([&] {
                  EXPECT_EQ(vclWindowTitle(viewer), "Просмотр - invoice.fp3");
                  // 640x333 centred in the 1280x1000 work area gives left 320 and top (1000-333)/2
                  // = 333 after integer division.
                  EXPECT_EQ(viewer->BoundsRect(), Bounds((1280 - 640) / 2, (1000 - 333) / 2, 640, 333));
                  EXPECT_EQ(viewer->snrPage->Title(), "1 из 3");
                  EXPECT_TRUE(viewer->sbPrint->Enabled());
                  EXPECT_EQ(viewer->ActiveControl(), viewer->frPview);
                  // The handler is called directly with its own button as sender, just as a click
                  // would call it.
                  viewer->sbLastClick(viewer->sbLast);
                  EXPECT_EQ(viewer->snrPage->Title(), "3 из 3");
                  // Ctrl+Esc is ignored. Only the plain Esc that Show sends afterwards closes the
                  // window, which is why the result is mrCancel.
                  vclKey(viewer->frPview, VK_ESCAPE, ssCtrl, 27);
                  EXPECT_TRUE(viewer->Showing()) << "Ctrl+Esc does nothing";
              }),
              mrCancel);
    // What closing wrote, in its defaults.
    const std::pair<const char*, const char*> saved[] = {{"FFrvm4Btn", "1"}, {"FLastIsXML", "0"}, {"FLastIsJPG", "0"},
                                                         {"FQuickEdit", "1"}, {"FJpegQual", "80"}, {"FAnyZoom", "150%"},
                                                         {"FFWidth", "640"}};
    // Closing writes every setting even when nothing changed. FFWidth is the 640 the window opened
    // with.
    for (const auto& [key, value] : saved) EXPECT_EQ(Stored(key), value) << key;

    // The caption can be rebuilt after close. ShowFullPath puts the whole path after the title,
    // and an empty ReportFileName leaves the bare title without " - ".
    viewer->ShowFullPath = true;
    viewer->UpdateCaption();
    EXPECT_EQ(viewer->Caption(), "Просмотр - " + Scratch.File("invoice.fp3"));
    viewer->ReportFileName = "";
    viewer->UpdateCaption();
    EXPECT_EQ(viewer->Caption(), "Просмотр");
}

TEST_F(Viewer4, StoredSettingsChooseTheZoomAndTheBoxWithinTheList) {
    struct Case {
        const char* name;
        const char* mode;
        const char* anyZoom;
        int pages;
        int zoomMode;  // as saved at close
        const char* box;
        TfrxZoomMode previewMode;
        double zoom;  // 0: fitted by the mode
    };
    // Worked cases. "75" without its per cent becomes box "75%" and zoom 0.75. "80%", "много" and
    // "%" fall back to the box default "150%". Mode 4 on a one-page report falls back to real
    // size, saved as 1, with zoom 1.0. The unknown mode 9 also becomes 1, but keeps its valid box
    // "25%".
    const Case cases[] = {
        {"one page cannot show several", "4", "150%", 1, 1, "150%", zmDefault, 1.0},
        {"several pages", "4", "150%", 3, 4, "150%", zmManyPages, 0},
        {"page width", "3", "75%", 3, 3, "75%", zmPageWidth, 0},
        {"a number without its per cent", "5", "75", 3, 5, "75%", zmDefault, 0.75},
        {"not in the list", "5", "80%", 3, 5, "150%", zmDefault, 1.5},
        {"not a number", "5", "много", 3, 5, "150%", zmDefault, 1.5},
        {"only the per cent", "5", "%", 3, 5, "150%", zmDefault, 1.5},
        {"an unknown mode acts as real size", "9", "25%", 3, 1, "25%", zmDefault, 1.0},
    };
    // Each case writes its settings, shows a fresh viewer and rebuilds it at the end, so the next
    // case's settings are read by a new window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store({{"FFrvm4Btn", c.mode}, {"FAnyZoom", c.anyZoom}});
        // The page count matters: several-page mode is refused when there is only one page.
        viewer->frDes->PreviewPages()->Document() = ReportSamples::LongReport(c.pages);
        Show([&] {
            EXPECT_EQ(viewer->snrAny->Title(), c.box);
            EXPECT_EQ(viewer->frPview->ZoomMode(), c.previewMode);
            // A zoom of 0 means the mode fits the pages to the window, so the exact value depends
            // on the window size and is not checked.
            if (c.zoom > 0) {
                EXPECT_DOUBLE_EQ(viewer->frPview->Zoom(), c.zoom);
            }
            TQXBmpBtn* const buttons[] = {viewer->sb100, viewer->sbFit, viewer->sbWidth, viewer->sbMany, viewer->sbAny};
            EXPECT_EQ(DownZoomButton(), buttons[c.zoomMode - 1]);
            // The box's text is black only while the any-zoom mode (5) is active. In every other
            // mode it is drawn in 0x808080.
            EXPECT_EQ(viewer->snrAny->Font()->Color(), c.zoomMode == 5 ? clBlack : static_cast<TColor>(0x808080));
        });
        // Closing saves the mode actually used and the box's text, so a rejected stored value is
        // replaced on disk, e.g. "80%" becomes "150%".
        EXPECT_EQ(Stored("FFrvm4Btn"), IntToStr(c.zoomMode));
        EXPECT_EQ(Stored("FAnyZoom"), c.box);
        delete viewer;
        viewer = new TfmFrvm4(main);
    }
}

// The stored JPEG quality is used as read within what an encoder takes; the menu checks "80%" for
// a value it does not list.
TEST_F(Viewer4, TheJpegQualityIsKeptWithinOneToAHundred) {
    // The stored quality is clamped into 1..100: 0 and -3 become 1, 500 becomes 100, and 75 and 60
    // stay as read.
    const std::pair<const char*, int> cases[] = {{"0", 1}, {"500", 100}, {"-3", 1}, {"75", 75}, {"60", 60}};
    for (const auto& [stored, used] : cases) {
        SCOPED_TRACE(stored);
        Store({{"FJpegQual", stored}});
        Show([&] {
            EXPECT_EQ(viewer->JpegQuality, used);
            // Calling the menu's popup handler refreshes the item checks just as dropping the menu
            // down would.
            viewer->popParPopup(viewer->popPar);
            // Of the used values, only 60 and 100 get their own item checked. 1, 75 and the other
            // clamped values check the 80 item.
            const String checked = "popParJpegQual" + IntToStr(used == 60 || used == 100 ? used : 80);
            EXPECT_TRUE(static_cast<TMenuItem*>(viewer->FindComponent(checked))->Checked());
        });
        // Closing writes the clamped value back, so "500" is stored as "100".
        EXPECT_EQ(Stored("FJpegQual"), IntToStr(used));
        delete viewer;
        viewer = new TfmFrvm4(main);
    }
}

TEST_F(Viewer4, TheChosenZoomWaitsGreyInAnotherModeAndTheMenusFollowTheButtons) {
    // Mode 3 is page width, so sbWidth is down when the window opens.
    Store({{"FFrvm4Btn", "3"}});
    Show([&] {
        ASSERT_EQ(DownZoomButton(), viewer->sbWidth);
        std::vector<String> shown;
        // The hook runs whenever a popup menu opens and records the names of its checked items at
        // that moment.
        vclPopupMenuHook = [&](TPopupMenu* menu) {
            for (int i = 0; i < menu->Items()->Count(); ++i)
                if (menu->Items()->Items(i)->Checked()) shown.push_back(menu->Items()->Items(i)->Name());
        };
        viewer->sbAnyList->CheckMenuDropdown();
        EXPECT_EQ(shown, std::vector<String>{"popAny150"}) << "the box's item is checked when the list opens";
        // Chosen while another mode is active, the item only changes the box text. The text stays
        // grey and the preview keeps page width until sbAny is pressed.
        vclChooseMenuItem(viewer->popAny->Items()->Items(3));  // 200%
        EXPECT_EQ(viewer->snrAny->Title(), "200%");
        EXPECT_EQ(viewer->snrAny->Font()->Color(), static_cast<TColor>(0x808080));
        EXPECT_EQ(viewer->frPview->ZoomMode(), zmPageWidth) << "only the box changed";
        // Pressing sbAny switches to mode 5 and applies the waiting 200%, so Zoom becomes 2.0 and
        // the box turns black.
        vclClick(viewer->sbAny, 5, 5);
        EXPECT_EQ(viewer->ZoomMode, 5);
        EXPECT_DOUBLE_EQ(viewer->frPview->Zoom(), 2.0);
        EXPECT_EQ(viewer->snrAny->Font()->Color(), clBlack);
        EXPECT_EQ(DownZoomButton(), viewer->sbAny);
        EXPECT_TRUE(viewer->popMenuAny->Checked());
        // The popup handler syncs the main menu's zoom items to the chosen percentage before they
        // are checked.
        viewer->popMenuPopup(viewer->popMenu);
        EXPECT_TRUE(static_cast<TMenuItem*>(viewer->FindComponent("popMenuAny200"))->Checked());

        // Chosen in the mode itself, an item zooms at once.
        vclChooseMenuItem(viewer->popAny->Items()->Items(7));  // 50%
        EXPECT_DOUBLE_EQ(viewer->frPview->Zoom(), 0.5);

        // The menu item acts like its button: the button goes down and the menu checks move with
        // it.
        vclChooseMenuItem(viewer->popMenuMany);
        EXPECT_EQ(DownZoomButton(), viewer->sbMany);
        EXPECT_TRUE(viewer->popMenuMany->Checked());
        EXPECT_FALSE(viewer->popMenuAny->Checked());
        EXPECT_EQ(viewer->frPview->ZoomMode(), zmManyPages);
        vclClick(viewer->sb100, 5, 5);
        EXPECT_TRUE(viewer->popMenu100->Checked());
        EXPECT_DOUBLE_EQ(viewer->frPview->Zoom(), 1.0);
    });
    // The last box value, 50%, is what closing stores, even though the mode ended as real size.
    EXPECT_EQ(Stored("FAnyZoom"), "50%");
}

TEST_F(Viewer4, F3FindsTheNextHitAfterTheFindDialogAndTellsAMiss) {
    String told;
    // Handlers answer modal forms in the order they are queued. First comes the viewer. Then the
    // find dialog that the first F3 opens while no text is set. Then the first miss message. Then
    // the dialog reopened by Ctrl+F, and finally its miss message.
    AnswerModal([&](TCustomForm*) {
        vclKey(viewer->frPview, VK_F3);
        EXPECT_EQ(viewer->frPview->FoundObject()->Name, "mRow2_2");
        // After the first hit, each F3 finds the next row holding the text: rows 14, 26, 38 and
        // 50, twelve rows apart.
        for (const char* next : {"mRow14_2", "mRow26_2", "mRow38_2", "mRow50_2"}) {
            vclKey(viewer->frPview, VK_F3);
            EXPECT_EQ(viewer->frPview->FoundObject()->Name, next);
        }
        vclKey(viewer->frPview, VK_F3);  // past the last hit
        EXPECT_EQ(told, "Поиск: Контекст не найден !!");
        // A miss leaves the view where the last hit put it, on the last page.
        EXPECT_EQ(viewer->snrPage->Title(), "3 из 3") << "the view stays";
        told.clear();
        vclKey(viewer->frPview, 'F', ssCtrl);  // the dialog again
        // The second search is case-sensitive. Capital "КАРТРИДЖ" misses, so the same message
        // comes back.
        EXPECT_EQ(told, "Поиск: Контекст не найден !!") << "the goods are written with a capital";
        vclKey(viewer->frPview, VK_ESCAPE, 0, 27);
    });
    AnswerModal([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TfmFrfind*>(form);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(fmFrfind, dialog);
        // A dialog opened before any hit starts with the from-the-start choice selected.
        EXPECT_TRUE(dialog->rbB->Checked()) << "from the start without a hit";
        dialog->edStr->SetText("КАРТРИДЖ");
        dialog->bbOkClick(dialog->bbOk);
    });
    AnswerMessageBox(&told);
    AnswerModal([&](TCustomForm* form) {
        auto* dialog = static_cast<TfmFrfind*>(form);
        EXPECT_EQ(dialog->edStr->Text(), "КАРТРИДЖ");
        EXPECT_TRUE(dialog->rbB->Checked()) << "the miss left no hit";
        dialog->chkCase->SetChecked(true);
        dialog->bbOkClick(dialog->bbOk);
    });
    AnswerMessageBox(&told);
    viewer->ShowModal();
    // The dialog's global pointer is reset once the dialog closes.
    EXPECT_EQ(fmFrfind, nullptr);
    // The viewer keeps the last search text and options after the dialog has gone.
    EXPECT_EQ(viewer->SearchText, "КАРТРИДЖ");
    EXPECT_TRUE(viewer->SearchCaseSensitive);
    EXPECT_TRUE(viewer->SearchFromStart);
    EXPECT_EQ(viewer->LastModalResult, mrOk);
}

TEST_F(Viewer4, KeysGoToTheirCommandsOnlyWhilePagesAreShownAndDisabledOnesAreSwallowed) {
    // Save and design are disabled before showing, so their buttons and menu items come up
    // disabled.
    viewer->AllowSave = false;
    viewer->AllowDesign = false;
    Show([&] {
        EXPECT_FALSE(viewer->sbSave->Enabled());
        EXPECT_FALSE(viewer->popMenuDesign->Enabled());
        // Ctrl+S, Ctrl+E and a lowercase 's' are zeroed even though their commands are disabled.
        // Such keys are swallowed rather than passed on to the preview.
        for (WORD letter : {'S', 'E', 's'}) {
            WORD key = letter;
            viewer->FormKeyDown(viewer, key, ssCtrl);
            EXPECT_EQ(key, 0) << letter;
        }
        WORD key = VK_DOWN;
        // Ctrl+Down turns to the next page and consumes the key.
        viewer->FormKeyDown(viewer, key, ssCtrl);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(viewer->snrPage->Title(), "2 из 3");
        vclKey(viewer->frPview, VK_UP, ssCtrl);
        EXPECT_EQ(viewer->snrPage->Title(), "1 из 3");
        key = VK_DOWN;
        // Without Ctrl the key is left as VK_DOWN so that the preview can scroll.
        viewer->FormKeyDown(viewer, key, 0);
        EXPECT_EQ(key, VK_DOWN) << "without Ctrl the preview scrolls";

        // F10 drops the parameters menu down, its items showing the settings.
        std::vector<String> dropped;
        // The hook runs when the menu drops down. It checks that the quick-edit item already shows
        // the current setting.
        vclPopupMenuHook = [&](TPopupMenu* menu) {
            dropped.push_back(menu->Name());
            EXPECT_TRUE(viewer->popParQuickEdit->Checked());
        };
        vclKey(viewer->frPview, VK_F10);
        EXPECT_EQ(dropped, std::vector<String>{"popPar"});
        // Choosing the item turns quick edit off, and closing then stores "0".
        vclChooseMenuItem(viewer->popParQuickEdit);
        EXPECT_FALSE(viewer->QuickEdit);
    });
    EXPECT_EQ(Stored("FQuickEdit"), "0");

    // A report without pages: the preview is never bound, so keys do nothing and print is off.
    delete viewer;
    // This viewer gets no pages, so the page bar stays empty and printing is disabled.
    viewer = new TfmFrvm4(main);
    Show([&] {
        // FormActivate is called again by hand to show that activating does not bind the preview
        // to an empty report.
        viewer->FormActivate(viewer);
        EXPECT_EQ(viewer->snrPage->Title(), "");
        EXPECT_FALSE(viewer->sbPrint->Enabled());
        EXPECT_FALSE(viewer->popMenuPrint->Enabled());
        // F3, Ctrl+F and F10 come back unchanged, so they are neither consumed nor acted on.
        for (WORD pressed : {static_cast<WORD>(VK_F3), static_cast<WORD>('F'), static_cast<WORD>(VK_F10)}) {
            WORD key = pressed;
            viewer->FormKeyDown(viewer, key, pressed == 'F' ? ssCtrl : 0);
            EXPECT_EQ(key, pressed);
        }
    });
}

TEST_F(Viewer4, CtrlPPrintsThePagesAndEditSavesThePageBackToItsFile) {
    // The file is named in capitals: the edit is written back to that very file.
    const String file = Scratch.File("REPORT.FP3");
    // The fixture's file is written as a prepared report and loaded through LoadFromFile, so the
    // viewer holds it exactly as opened from disk.
    WriteReportFile(file, SaveFr3(ReportSamples::Invoice(), fkPrepared, file));
    viewer->frDes->PreviewPages()->LoadFromFile(file, true);
    viewer->ReportFileName = file;
    const String pdf = Scratch.File("printed.pdf");
    // The dialog must offer 3 pages, one per invoice page. Index -1 together with a file name
    // sends the print into the PDF, and returning true confirms.
    AnswerPrintDialog([&](TPrintDialog* dialog) {
        EXPECT_EQ(dialog->MaxPage(), 3);
        Printer()->SetPrinterIndex(-1);
        Printer()->SetFileName(pdf);
        return true;
    });
    // The viewer's handler prints, moves to the last page and opens the designer twice. The two
    // designers are answered by the two handlers queued after this one, in order.
    AnswerModal([&](TCustomForm*) {
        vclKey(viewer->frPview, 'P', ssCtrl);
        viewer->sbLastClick(viewer->sbLast);
        // Closed without a change, the designer leaves the file alone (read-only here: no error).
        chmod(file.c_str(), 0444);
        vclKey(viewer->frPview, 'E', ssCtrl);
        EXPECT_TRUE(Messages.empty());
        chmod(file.c_str(), 0644);
        vclKey(viewer->frPview, 'E', ssCtrl);
        vclKey(viewer->frPview, VK_ESCAPE, 0, 27);
    });
    // The first designer is closed without changes.
    AnswerModal([](TCustomForm* form) { form->Close(); });
    // The second designer renames the total label on its page 0 and saves.
    AnswerModal([&](TCustomForm* form) {
        auto* designer = dynamic_cast<TReportDesigner*>(form);
        ASSERT_NE(designer, nullptr);
        auto* total = static_cast<TReportText*>(designer->Document()->Pages[0].FindObject("mTotalLabel"));
        total->Text = "Итого к оплате:";
        EXPECT_TRUE(designer->Save());
        form->Close();
    });
    viewer->ShowModal();
    EXPECT_EQ(Scratch.Read("printed.pdf").substr(0, 5), "%PDF-");
    // The designer edited the page shown, the last one after sbLastClick, so the saved change is
    // found on page index 2 of the written file.
    TReportDocument written = LoadFr3(ReadReportFile(file), fkPrepared, file);
    auto* label = static_cast<TReportText*>(written.Pages[2].FindObject("mTotalLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text, "Итого к оплате:");
}

// The wheel over the bars reaches the form (the toolkit passes it up from a child that ignores it,
// which synthetic events do not show), and the form scrolls the pages.
TEST_F(Viewer4, ThePageBarStaysCentredAndTheWheelOverTheFormScrollsThePages) {
    Show([&] {
        viewer->SetWidth(900);
        // The navigation panel is centred in paSb: its left equals half of what remains of paSb's
        // width beside it.
        EXPECT_EQ(viewer->paNav->Left(), (viewer->paSb->Width() - 204) / 2);
        const int before = viewer->frPview->VertPosition();
        // A wheel delta of -120 is one notch downwards, so the vertical position must grow.
        vclWheel(viewer, -120);
        EXPECT_GT(viewer->frPview->VertPosition(), before);
    });
}

TEST_F(Viewer4, AReadOnlySettingsFileIsLeftAloneAndTheWindowStillCloses) {
    Store({{"FFrvm4Btn", "2"}});
    // The ini file is read-only, while sb100 below changes the mode, so closing has something to
    // write.
    chmod(main->IniFileName.c_str(), 0444);
    const String before = Scratch.Read("Orbelin.ini");
    // Even with the write refused, the window closes with mrCancel and the file keeps its bytes.
    EXPECT_EQ(Show([&] { viewer->sb100Click(viewer->sb100); }), mrCancel);
    EXPECT_EQ(Scratch.Read("Orbelin.ini"), before);
    chmod(main->IniFileName.c_str(), 0644);
}

namespace {

// The viewer's open, save, save-back and exports, run inside the shown viewer.
class Viewer4Files : public Viewer4 {
protected:
    // Exports look for the DSP folder under ProgramDir. Creating it here sends their scratch files
    // to DSP/export__.*, as the scratch-file test shows.
    void SetUp() override {
        Viewer4::SetUp();
        viewer->ProgramDir = Scratch.Path();
        ForceDirectories(Scratch.File("DSP"));
    }
    // Runs the handler as the program runs event handlers: an error becomes a message.
    static void Run(const std::function<void()>& handler) { vclRunHandler(handler); }
    // Renders the pages in a throwaway viewer without an owner and saves them compressed through
    // fmFrc4 from that viewer's preview. The holder is destroyed on return.
    String WriteCompressed(const String& name, const TReportDocument& pages) {
        const String file = Scratch.File(name);
        TfmFrvm4 holder(nullptr);
        holder.frDes->PreviewPages()->Document() = pages;
        holder.frDes->ShowPreparedReport();
        EXPECT_TRUE(fmFrc4->SaveCompressedReport(file, holder.frPview));
        return file;
    }
    String WritePrepared(const String& name, const TReportDocument& pages) {
        const String file = Scratch.File(name);
        WriteReportFile(file, SaveFr3(pages, fkPrepared, file));
        return file;
    }
    // Loads a compressed file into a throwaway viewer's preview and returns a copy of the document
    // it now holds.
    TReportDocument ReadCompressed(const String& file) {
        TfmFrvm4 holder(nullptr);
        EXPECT_TRUE(fmFrc4->LoadCompressedReport(file, holder.frPview));
        return holder.frDes->PreviewPages()->Document();
    }
    // Returns the text of the first object of that name, searching page by page, or "-" when no
    // page has a text object by that name.
    String ShownText(const char* object) {
        for (int i = 0; i < viewer->frDes->PreviewPages()->Count(); ++i)
            if (auto* text = dynamic_cast<TReportText*>(viewer->frDes->PreviewPages()->Page(i)->FindObject(object)))
                return text->Text;
        return "-";
    }
    // Sets every text object of that name on every page. Prepared pages repeat names, so one edit
    // reaches all copies.
    void SetShownText(const char* object, const String& value) {
        for (int i = 0; i < viewer->frDes->PreviewPages()->Count(); ++i)
            if (auto* text = dynamic_cast<TReportText*>(viewer->frDes->PreviewPages()->Page(i)->FindObject(object)))
                text->Text = value;
    }
};

}  // namespace

TEST_F(Viewer4Files, SaveWritesTheChosenTypeAndOpenShowsTheOtherReport) {
    Show([&] {
        // Type 1 of the full filter is .fp3; a typed extension gives way to the chosen type's.
        AnswerFileDialogs({Scratch.File("copy.txt")});
        viewer->sbSaveClick(viewer->sbSave);
        EXPECT_EQ(viewer->sd->Filter(), "Файл отчета 4.x (*.fp3)|*.fp3|Сжатый файл отчета (*.f3z)|*.f3z");
        EXPECT_EQ(viewer->sd->Title(), "Файлы отчетов 4.x");
        // The typed ".txt" is replaced by the chosen type's extension, giving copy.fp3, and the
        // caption follows the new name.
        EXPECT_EQ(viewer->ReportFileName, Scratch.File("copy.fp3"));
        EXPECT_EQ(vclWindowTitle(viewer), "Просмотр - copy.fp3");
        // The folder of the saved file becomes the main window's folder for opening reports.
        EXPECT_EQ(main->GFROpenDir, Scratch.Path());
        EXPECT_EQ(LoadFr3(ReadReportFile(Scratch.File("copy.fp3")), fkPrepared, ""), ReportSamples::Invoice());

        // Only the compressed type: a typed .fp3 is written as .f3z.
        viewer->OnlyCompressed = true;
        AnswerFileDialogs({Scratch.File("a.fp3")});
        viewer->sbSaveClick(viewer->sbSave);
        EXPECT_EQ(viewer->sd->Filter(), "Сжатый файл отчета (*.f3z)|*.f3z");
        // With only the compressed type offered, a typed ".fp3" is not written under that name.
        EXPECT_FALSE(FileExists(Scratch.File("a.fp3")));
        EXPECT_EQ(viewer->ReportFileName, Scratch.File("a.f3z"));
        EXPECT_EQ(ReadCompressed(Scratch.File("a.f3z")), ReportSamples::Invoice());

        // Open: the other report's pages are shown at once, with its page count.
        const String other = WritePrepared("other.fp3", ReportSamples::LongReport(5));
        // The remembered folder is cleared so that the open below can be seen to set it again.
        main->GFROpenDir = "";
        AnswerFileDialogs({other});
        // Ctrl+L runs the same open as the load button.
        vclKey(viewer->frPview, 'L', ssCtrl);
        EXPECT_EQ(viewer->od->Filter(), "Файлы отчетов 4.x (*.fp3,*.f3z)|*.fp3;*.f3z");
        EXPECT_EQ(viewer->ReportFileName, other);
        EXPECT_EQ(viewer->snrPage->Title(), "1 из 5");
        EXPECT_EQ(main->GFROpenDir, Scratch.Path());
        EXPECT_EQ(vclWindowTitle(viewer), "Просмотр - other.fp3");

        // A cancelled open changes nothing.
        AnswerFileDialogs({""});
        viewer->sbLoadClick(viewer->sbLoad);
        EXPECT_EQ(viewer->ReportFileName, other);
        // A cancelled open posts no message either.
        EXPECT_TRUE(Messages.empty());
    });
    EXPECT_EQ(viewer->ReportFileName, Scratch.File("other.fp3")) << "read back by the main window";
}

// The save writes the chosen type's extension: the file it writes in place of the typed name is
// replaced only after a "Да" naming it; a name written as typed is replaced without a question.
TEST_F(Viewer4Files, SaveAsksBeforeReplacingTheFileItWritesInPlaceOfTheTypedName) {
    using enum ReplaceAnswer;
    Show([&] {
        CheckReplaceCases(Scratch,
                          {{"r.txt", "r.fp3", true, No},
                           {"R.FP3", "R.fp3", true, Esc},
                           {"S.FP3", "S.fp3", true, Yes},
                           {"n", "n.fp3", true, No},
                           {"new.txt", "new.fp3", false, None},
                           {"own.fp3", "own.fp3", true, None},
                           {"a.fp3", "a.f3z", true, No, true},
                           {"b.fp3", "b.f3z", false, None, true},
                           {"own.f3z", "own.f3z", true, None, true}},
                          viewer->ReportFileName, [&](const ReplaceCase& c, String* told) {
                              // Rows whose answer is None expect no question, so no answer is
                              // queued for them. A question arising there would find no handler.
                              viewer->OnlyCompressed = c.OnlyCompressed;
                              if (c.Answer != None) AnswerModal(AnswerReplaceQuestion(c.Answer, told));
                              AnswerFileDialogs({Scratch.File(c.Typed)});
                              viewer->sbSaveClick(viewer->sbSave);
                          });
    });
}

// Each case failed before its mend.
TEST_F(Viewer4Files, MendedFaultsOfOpenSaveBackAndExport) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a failed export opens nothing, not even an older file of that name",
         [&] {
             // ProgramDir points nowhere, so the scratch file falls back to TMPDIR. That folder is
             // made read-only while an older file already sits at the export's name.
             viewer->ProgramDir = Scratch.File("missing");
             const String temp = Scratch.File("tmp");
             Scratch.Write("tmp/export__.xls", "an older export");
             ::chmod(temp.c_str(), 0555);
             ::setenv("TMPDIR", temp.c_str(), 1);
             // Run turns the thrown error into a message, the way the program's event handlers do.
             Run([&] { viewer->sbXlsClick(viewer->sbXls); });
             ::unsetenv("TMPDIR");
             ::chmod(temp.c_str(), 0755);
             EXPECT_TRUE(ShellOpens.empty());
             ASSERT_EQ(Messages.size(), 1u);
             // The message names the path that could not be written.
             EXPECT_NE(Messages[0].Text.find(temp + "/export__.xls"), String::npos) << Messages[0].Text;
         }},
        {"a failed export keeps the older export of that name",
         [&] {
             viewer->ProgramDir = Scratch.File("missing");
             // Here the folder is writable but the older export file itself is read-only.
             const String older = Scratch.Write("tmp2/export__.pdf", "an older export");
             ::chmod(older.c_str(), 0444);
             ::setenv("TMPDIR", Scratch.File("tmp2").c_str(), 1);
             Run([&] { viewer->sbPdfClick(viewer->sbPdf); });
             ::unsetenv("TMPDIR");
             EXPECT_TRUE(ShellOpens.empty());
             ASSERT_EQ(Messages.size(), 1u);
             EXPECT_NE(Messages[0].Text.find(older), String::npos) << Messages[0].Text;
             // The older export keeps its bytes.
             EXPECT_EQ(Scratch.Read("tmp2/export__.pdf"), "an older export");
         }},
        {"the picture document holds exactly this export's pages, whatever an earlier run left",
         [&] {
             // Stale pictures 4 and 6 stand for what an earlier run left in DSP.
             for (const char* stale : {"DSP/FRV_JS.4.jpg", "DSP/FRV_JS.6.jpg"}) Scratch.Write(stale, "stale");
             viewer->popRtfJPGClick(viewer->popRtfJPG);
             ASSERT_EQ(ShellOpens.size(), 1u);
             EXPECT_EQ(ShellOpens[0].second, Scratch.File("DSP/export__.rtf"));
             const String rtf = Scratch.Read("DSP/export__.rtf");
             int pictures = 0;
             // Counts the "\pict" groups in the RTF. The invoice has 3 pages, so 3 pictures means
             // the stale files were not taken in.
             for (std::size_t at = rtf.find("\\pict"); at != String::npos; at = rtf.find("\\pict", at + 1)) ++pictures;
             EXPECT_EQ(pictures, 3);
             // Every page picture is gone after the export, including the stale ones.
             for (const char* left : {"FRV_JS.1.jpg", "FRV_JS.3.jpg", "FRV_JS.4.jpg", "FRV_JS.6.jpg"})
                 EXPECT_FALSE(FileExists(Scratch.File(String("DSP/") + left))) << left;
         }},
        {"after a failed open the name stays with the pages shown",
         [&] {
             const String shown = WritePrepared("shown.fp3", ReportSamples::Invoice());
             viewer->ReportFileName = shown;
             // One file holds data that will not inflate and the other is not a report. Each of
             // the two loads below fails with its own message.
             const String damaged = Scratch.Write("damaged.f3z", "F3Z not deflate data");
             const String foreign = Scratch.Write("foreign.fp3", "<html></html>");
             AnswerFileDialogs({damaged, foreign});
             Run([&] { viewer->sbLoadClick(viewer->sbLoad); });
             Run([&] { viewer->sbLoadClick(viewer->sbLoad); });
             EXPECT_EQ(Messages.size(), 2u);
             // After both failures the viewer still names the file of the pages it shows, and the
             // page bar still counts its 3 pages.
             EXPECT_EQ(viewer->ReportFileName, shown);
             EXPECT_EQ(viewer->snrPage->Title(), "1 из 3");
             SetShownText("mTotalLabel", "Всего:");
             // SaveBack writes to the shown file. The files that failed to open keep their bytes.
             viewer->SaveBack();
             EXPECT_EQ(Scratch.Read("damaged.f3z"), "F3Z not deflate data");
             EXPECT_EQ(Scratch.Read("foreign.fp3"), "<html></html>");
             TReportDocument written = LoadFr3(ReadReportFile(shown), fkPrepared, shown);
             EXPECT_EQ(static_cast<TReportText*>(written.Pages[2].FindObject("mTotalLabel"))->Text, "Всего:");
         }},
        {"a name in capitals is kept, and the edit is written back to that file",
         [&] {
             // The name keeps its capitals, and the load keeps them too.
             const String file = WriteCompressed("X.F3Z", ReportSamples::LongReport(2));
             AnswerFileDialogs({file});
             viewer->sbLoadClick(viewer->sbLoad);
             EXPECT_EQ(viewer->ReportFileName, file);
             EXPECT_EQ(viewer->snrPage->Title(), "1 из 2");
             TReportDocument edited = viewer->frDes->PreviewPages()->Document();
             edited.Pages[1].Name = "Edited";
             viewer->frDes->PreviewPages()->Document() = edited;
             viewer->SaveBack();
             // The save went to X.F3Z itself: no file with a lowercase extension appears beside
             // it.
             EXPECT_FALSE(FileExists(Scratch.File("X.f3z")));
             EXPECT_EQ(ReadCompressed(file), edited);
         }},
    };
    // Every case starts with empty message and shell-open logs and ends on a fresh viewer. The
    // fixture's pages and ProgramDir are set again because SetUp ran only once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages.clear();
        ShellOpens.clear();
        Show(c.run);
        delete viewer;
        viewer = new TfmFrvm4(main);
        viewer->frDes->PreviewPages()->Document() = ReportSamples::Invoice();
        viewer->ProgramDir = Scratch.Path();
    }
}

// What the watch saw happen to the page pictures, in order: "open N" and "delete N" for
// FRV_JS.N.jpg, a file opened again before anything else happened to it counted once.
std::vector<String> PagePictureEvents(int watch) {
    // Reads the non-blocking watch until read returns nothing more. Once the queue is drained the
    // call fails, which ends the outer loop.
    std::vector<String> seen;
    // The buffer is aligned for inotify_event so that events can be read straight from it.
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Each event is its header followed by len bytes of name, which is where the next
            // event begins.
            at += sizeof(inotify_event) + event->len;
            const String name = event->len ? String(event->name) : String();
            if (name.rfind("FRV_JS.", 0) != 0) continue;
            // Drops the 7 characters of "FRV_JS." and the 4 of ".jpg". For example,
            // "FRV_JS.12.jpg" (13 characters) yields substr(7, 2) = "12".
            const String number = name.substr(7, name.size() - 11);
            // The watch asks only for opens and deletes, so anything that is not an open is a
            // delete.
            const String what = String(event->mask & IN_OPEN ? "open " : "delete ") + number;
            // Only a repeat of the previous entry is dropped. Repeated opens of one picture count
            // once, but the same event after something else is kept.
            if (seen.empty() || seen.back() != what) seen.push_back(what);
        }
    }
    return seen;
}

// The picture document reads each page picture and removes it before it reads the next, and keeps
// what it read beside the document: it needs no temporary folder. Any export first removes the
// page pictures that a killed run left, never those of a run still going, which another picture
// document does not touch either.
TEST_F(Viewer4Files, PagePicturesGoOnceReadAndOtherExportsRemoveOnlyThoseOfAKilledRun) {
    const String dsp = Scratch.File("DSP");
    // The watch is non-blocking so that PagePictureEvents stops when it has drained the queue.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dsp.c_str(), IN_OPEN | IN_DELETE), 0);
    ::setenv("TMPDIR", Scratch.File("no-such-folder").c_str(), 1);
    // TMPDIR names a folder that does not exist. A successful run then shows the picture document
    // needs no temporary folder.
    Show([&] { Run([&] { viewer->popRtfJPGClick(viewer->popRtfJPG); }); });
    ::unsetenv("TMPDIR");
    EXPECT_TRUE(Messages.empty()) << Messages.front().Text;
    EXPECT_EQ(ShellOpens.size(), 1u);
    // Each page's picture is opened and deleted before the next is opened: 1, then 2, then 3.
    EXPECT_EQ(PagePictureEvents(watch),
              (std::vector<String>{"open 1", "delete 1", "open 2", "delete 2", "open 3", "delete 3"}));
    close(watch);

    // Another run holds its page pictures in the folder until it is killed.
    int ready[2];
    // The pipe lets the parent wait until the child holds its pictures.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t run = fork();
    if (run == 0) {
        // The child keeps a TViewerPagePictures for DSP/FRV_JS alive, writes picture 2 and
        // signals. It then waits in pause() until it is killed.
        const TViewerPagePictures held(dsp + "/FRV_JS");
        std::ofstream(dsp + "/FRV_JS.2.jpg") << "a picture of a run still going";
        (void)!write(ready[1], "!", 1);
        pause();
        _exit(0);
    }
    char sign = 0;
    // The parent blocks here until the child's single byte arrives.
    ASSERT_EQ(read(ready[0], &sign, 1), 1);
    close(ready[0]);
    close(ready[1]);
    const String live = dsp + "/FRV_JS.2.jpg";
    Messages.clear();
    Show([&] {
        Run([&] { viewer->sbPdfClick(viewer->sbPdf); });
        EXPECT_TRUE(FileExists(live)) << "the export removed a picture of a run still going";
        // The picture document is refused while the other run is alive, and its message names the
        // DSP folder.
        Run([&] { viewer->popRtfJPGClick(viewer->popRtfJPG); });
        EXPECT_TRUE(FileExists(live)) << "the picture document removed a picture of a run still going";
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Text, "Документ из рисунков страниц уже собирается в папке " + dsp +
                                        ". Дождитесь, пока он будет готов.");
        // The child is killed and reaped, so it now counts as a killed run, and the next export
        // removes its picture.
        kill(run, SIGKILL);
        waitpid(run, nullptr, 0);
        Run([&] { viewer->sbPdfClick(viewer->sbPdf); });
        EXPECT_FALSE(FileExists(live)) << "the picture of a killed run stayed";
    });
}

TEST_F(Viewer4Files, ASaveBackThatCannotWriteLeavesTheFileByteIdenticalAndSaysWhy) {
    // Both files sit in a folder that is made read-only around each SaveBack.
    ForceDirectories(Scratch.File("locked"));
    const String prepared = WritePrepared("locked/report.fp3", ReportSamples::Invoice());
    const String compressed = WriteCompressed("locked/report.f3z", ReportSamples::Invoice());
    Show([&] {
        for (const String& file : {prepared, compressed}) {
            SCOPED_TRACE(file);
            // The bytes are kept so that a failed save can be checked to the byte.
            const String before = ReadReportFile(file);
            viewer->ReportFileName = file;
            SetShownText("mTotalLabel", "Всего:");
            Messages.clear();
            ::chmod(Scratch.File("locked").c_str(), 0555);
            Run([&] { viewer->SaveBack(); });
            ::chmod(Scratch.File("locked").c_str(), 0755);
            // The refused save leaves the file exactly as it was.
            EXPECT_EQ(ReadReportFile(file), before);
            ASSERT_EQ(Messages.size(), 1u);
            // The single message names the file that could not be written.
            EXPECT_NE(Messages[0].Text.find(file), String::npos) << Messages[0].Text;
        }
    });
}

TEST_F(Viewer4Files, ARealPreparedReportIsWrittenBackWithEverythingItHeld) {
    // A real prepared report is copied into scratch, so only the copy is written back.
    const String real = String(ORBELIN_REAL_REPORTS) + "/fp3/en_vkb_report_L.fp3";
    const String file = Scratch.File("en_vkb_report_L.fp3");
    WriteReportFile(file, ReadReportFile(real));
    Show([&] {
        AnswerFileDialogs({file});
        viewer->sbLoadClick(viewer->sbLoad);
        viewer->SaveBack();
    });
    // The written file and the original are compared as parsed documents, not as bytes.
    EXPECT_EQ(LoadFr3(ReadReportFile(file), fkPrepared, real), LoadFr3(ReadReportFile(real), fkPrepared, real));
}

TEST_F(Viewer4Files, EachExportWritesItsScratchFileAndTheShellOpensIt) {
    Store({{"FJpegQual", "75"}});
    Show([&] {
        // A click on sbXls exports in the current kind. Choosing popXlsXml then exports XML and
        // makes XML the face's kind, as the hint shows. Each click or choice adds one shell open.
        vclClick(viewer->sbXls, 5, 5);
        vclChooseMenuItem(viewer->popXlsXml);
        EXPECT_EQ(viewer->sbXls->Hint(), "Экспорт в Excel (XML)");
        vclClick(viewer->sbRtf, 5, 5);
        vclChooseMenuItem(viewer->popRtfJPG);
        EXPECT_EQ(viewer->sbRtf->Hint(), "Экспорт в Rtf (JPEG)");
        // The JPEG picture export uses the stored quality of 75.
        EXPECT_EQ(fmFrc4->JPEGExport->JPEGQuality(), 75);
        EXPECT_EQ(fmFrc4->rvw->ItemCount(), 0) << "the view is emptied after the document is saved";
        vclClick(viewer->sbPdf, 5, 5);
        vclClick(viewer->sbGif, 5, 5);
    });
    // The expected starts of the files, in the order the shell opened them. Both RTF exports write
    // export__.rtf, so both rows check the file the second one left.
    const std::pair<const char*, const char*> written[] = {{"xls", "\xD0\xCF\x11\xE0"}, {"xml", "<?xml"},
                                                           {"rtf", "{\\rtf"},            {"rtf", "{\\rtf"},
                                                           {"pdf", "%PDF-"},              {"gif", "GIF89a"}};
    ASSERT_EQ(ShellOpens.size(), std::size(written));
    for (std::size_t i = 0; i < std::size(written); ++i) {
        const String name = "DSP/export__." + String(written[i].first);
        // Each file was handed to the shell with the "open" verb, at its DSP path.
        EXPECT_EQ(ShellOpens[i], std::make_pair(std::string("open"), Scratch.File(name)));
        EXPECT_EQ(Scratch.Read(name).substr(0, std::strlen(written[i].second)), written[i].second) << name;
    }
    EXPECT_TRUE(Messages.empty());
    // The last choices, XML and JPEG, are stored on close.
    EXPECT_EQ(Stored("FLastIsXML"), "1");
    EXPECT_EQ(Stored("FLastIsJPG"), "1");

    // After a restart the faces export the kinds chosen last.
    delete viewer;
    viewer = new TfmFrvm4(main);
    viewer->frDes->PreviewPages()->Document() = ReportSamples::Invoice();
    viewer->ProgramDir = Scratch.Path();
    ShellOpens.clear();
    // The old XML file is deleted, so it can only reappear if the new viewer exports XML from the
    // stored choice.
    DeleteFile(Scratch.File("DSP/export__.xml"));
    Show([&] { vclClick(viewer->sbXls, 5, 5); });
    EXPECT_EQ(ShellOpens.size(), 1u);
    EXPECT_TRUE(FileExists(Scratch.File("DSP/export__.xml")));
}

// Cancel in the progress window of the Excel export opens nothing and leaves no file; an Esc
// pressed during the GIF export does not close the viewer afterwards.
TEST_F(Viewer4Files, ACancelledExportOpensNothingAndKeysPressedDuringAnExportAreDropped) {
    bool progressShown = false;
    // Waits for the progress window through the messages the viewer lets run, then cancels.
    std::function<void()> cancel = [&] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* window = dynamic_cast<TReportProgress*>(Screen->Forms(i))) {
                progressShown = true;
                vclClick(window->CancelButton, 5, 5);
                return;
            }
        vclPost(cancel);
    };
    Show([&] {
        // Posted before the click, so it runs only inside the message processing the export does.
        vclPost(cancel);
        vclClick(viewer->sbXls, 5, 5);
        vclProcessEvents();
        EXPECT_TRUE(progressShown);
        EXPECT_TRUE(ShellOpens.empty());
        // A cancelled Excel export leaves no file and opens nothing.
        EXPECT_FALSE(FileExists(Scratch.File("DSP/export__.xls")));

        // Pressed once the export runs, as the messages it lets run show.
        std::function<void()> escape = [&] {
            // The hourglass cursor shows the export is running. Only then is Esc pressed,
            // otherwise the check is posted again.
            if (Screen->Cursor() == crHourGlass) vclKey(viewer->frPview, VK_ESCAPE, 0, 27);
            else vclPost(escape);
        };
        vclPost(escape);
        vclClick(viewer->sbGif, 5, 5);
        vclProcessEvents();
        // The Esc pressed during the export is dropped and does not close the viewer afterwards.
        EXPECT_EQ(viewer->ModalResult(), mrNone) << "the Esc pressed during the export closed the viewer";
        // Only the GIF export reached the shell, because the Excel one was cancelled.
        EXPECT_EQ(ShellOpens.size(), 1u);
    });
    EXPECT_TRUE(Messages.empty());
}

TEST_F(Viewer4Files, TheScratchFileGoesToTheFirstFolderThatAdmitsIt) {
    const String temp = Scratch.File("tmp");
    ForceDirectories(temp);
    ::setenv("TMPDIR", temp.c_str(), 1);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        String programDir;
        String expected;
    };
    // Cases run in order and prepare steps are never undone. The second case leaves a read-only
    // DSP/export__.xml, so the file goes to the program folder itself. "nodsp" has no DSP folder,
    // so its own folder is used. A missing program folder falls back to TMPDIR.
    const Case cases[] = {
        {"the DSP folder", [] {}, Scratch.Path(), Scratch.File("DSP/export__.xml")},
        {"a DSP folder whose file cannot be written",
         [&] { ::chmod(Scratch.Write("DSP/export__.xml", "locked").c_str(), 0444); }, Scratch.Path(),
         Scratch.File("export__.xml")},
        {"no DSP folder", [&] { ForceDirectories(Scratch.File("nodsp")); }, Scratch.File("nodsp"),
         Scratch.File("nodsp/export__.xml")},
        {"no program folder", [] {}, Scratch.File("missing"), temp + "/export__.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        EXPECT_EQ(ViewerScratchFile(c.programDir, "export__.xml"), c.expected);
    }
    ::unsetenv("TMPDIR");
}

namespace {

// Quick edit of the sample invoice, opened from its file.
class QuickEdit : public Viewer4Files {
protected:
    // The fixture writes the invoice to a file and shows it from there. Fit mode and a 1000x1000
    // window are stored so every object is on screen at once.
    void SetUp() override {
        Viewer4Files::SetUp();
        file = WritePrepared("invoice.fp3", ReportSamples::Invoice());
        ShowFile();
        // Whole pages in a large window: every object can be reached.
        Store({{"FFrvm4Btn", "2"}, {"FFWidth", "1000"}, {"FFHeight", "1000"}});
    }
    void ShowFile() {
        viewer->frDes->PreviewPages()->LoadFromFile(file, true);
        viewer->ReportFileName = file;
    }
    // A new viewer on the file, written afresh when asked.
    void Reopen(bool afresh) {
        // remove_all also clears a file that a spoil case turned into a folder before it is
        // written afresh.
        if (afresh) {
            std::filesystem::remove_all(file);
            WritePrepared("invoice.fp3", ReportSamples::Invoice());
        }
        delete viewer;
        viewer = new TfmFrvm4(main);
        ShowFile();
    }
    // A double click on the middle of the object, on its page.
    void DoubleClick(const String& name) {
        // Turns to the first page holding the object and asks the renderer for the object's
        // rectangle at the preview's position and zoom. It then double-clicks the centre, e.g. a
        // rectangle from 100 to 140 across gives x = 120.
        TfrxPreview* preview = viewer->frPview;
        for (int i = 0; i < viewer->frDes->PreviewPages()->Count(); ++i) {
            const TReportPage& page = *viewer->frDes->PreviewPages()->Page(i);
            const TReportObject* object = page.FindObject(name);
            if (!object) continue;
            preview->SetPageNo(i + 1);
            const TRect pageRect = preview->PageRect(i);
            const TRect r = TReportRenderer::ObjectRect(page, *object, pageRect.left, pageRect.top, preview->Zoom());
            vclDoubleClick(preview, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return;
        }
        // Reached only when no page has an object of that name.
        ADD_FAILURE() << "no object " << name;
    }
    String WrittenText(const String& name) {
        // The file is parsed afresh on each call, so the helper shows only what reached the disk.
        TReportDocument written = LoadFr3(ReadReportFile(file), fkPrepared, file);
        return static_cast<TReportText*>(written.FindObject(name))->Text;
    }
    bool WrittenChecked(const String& name) {
        TReportDocument written = LoadFr3(ReadReportFile(file), fkPrepared, file);
        return static_cast<TReportCheckBox*>(written.FindObject(name))->Checked;
    }
    bool ShownChecked(const String& name) {
        return static_cast<TReportCheckBox*>(viewer->frDes->PreviewPages()->Document().FindObject(name))->Checked;
    }

    // These timers move only through Advance, so the pause before writing is measured exactly.
    ManualTimers timers;
    String file;
};

}  // namespace

TEST_F(QuickEdit, MarksAndBoxesToggleAndTheEditsOfOnePauseAreWrittenOnce) {
    const String before = ReadReportFile(file);
    Show([&] {
        DoubleClick("mchk1");  // "X"
        EXPECT_EQ(ShownText("mchk1"), "");
        // The second edit comes 100 after the first. At 499 after the first nothing is on disk,
        // and at 500 both edits arrive together.
        timers.Advance(100);
        DoubleClick("cbState1");  // checked
        EXPECT_FALSE(ShownChecked("cbState1"));
        timers.Advance(399);
        EXPECT_EQ(ReadReportFile(file), before) << "nothing is written within the pause";
        timers.Advance(1);
        EXPECT_EQ(WrittenText("mchk1"), "");
        EXPECT_FALSE(WrittenChecked("cbState1"));
        // Once the edits are written, the pause timer is switched off.
        EXPECT_FALSE(viewer->tm->Enabled());

        // A mark counts as set by its trimmed text.
        const std::pair<const char*, const char*> marks[] = {{" X ", ""}, {"", "X"}, {"   ", "X"}, {"x", ""}};
        for (const auto& [shown, toggled] : marks) {
            SCOPED_TRACE(shown);
            SetShownText("mchk2", shown);
            DoubleClick("mchk2");
            EXPECT_EQ(ShownText("mchk2"), toggled);
        }
        // The last toggle, from "x", leaves "" and is written after a full pause.
        timers.Advance(500);
        EXPECT_EQ(WrittenText("mchk2"), "");
    });
    EXPECT_TRUE(Messages.empty());
}

TEST_F(QuickEdit, TextsAreEditedInTheTextEditorUnlessProtectedAndOtherObjectsOpenTheDesigner) {
    String before;
    // Modal forms come in this order: the viewer; the text editor for mRow1_2, confirmed; two
    // editors closed unanswered, for mRow2_2 and MCHKX; the designer for Logo; the designer for
    // mRow4_2 once quick edit is off.
    AnswerModal([&](TCustomForm*) {
        before = ReadReportFile(file);
        // Confirmed: the text changes and is written after the pause.
        DoubleClick("mRow1_2");
        EXPECT_EQ(ShownText("mRow1_2"), "Картридж HP 305, чёрный");
        // The editor's global pointer is reset once the editor has closed.
        EXPECT_EQ(fmFred4, nullptr);
        EXPECT_EQ(viewer->LastModalResult, mrOk);
        timers.Advance(500);
        EXPECT_EQ(WrittenText("mRow1_2"), "Картридж HP 305, чёрный");
        before = ReadReportFile(file);
        // Cancelled: nothing changes and nothing is written.
        DoubleClick("mRow2_2");
        // A closed editor leaves the result mrCancel and the text unchanged.
        EXPECT_EQ(viewer->LastModalResult, mrCancel);
        // A name in capitals is no check mark: it goes to the editor (cancelled too).
        viewer->frDes->PreviewPages()->Document().FindObject("mRow3_2")->Name = "MCHKX";
        DoubleClick("MCHKX");
        // Protected texts ignore the double click, designer or not.
        DoubleClick("mTitle");
        DoubleClick("mTotal");
        // Another kind of object goes to the designer.
        DoubleClick("Logo");
        // A full pause later, nothing has been written, because neither the cancelled editors nor
        // the closed designer changed anything.
        timers.Advance(1000);
        EXPECT_EQ(ReadReportFile(file), before);
        // With quick edit off a text goes to the designer too.
        viewer->popParQuickEditClick(viewer->popParQuickEdit);
        DoubleClick("mRow4_2");
        vclKey(viewer->frPview, VK_ESCAPE, 0, 27);
    });
    AnswerModal([&](TCustomForm* form) {
        auto* editor = dynamic_cast<TfmFred4*>(form);
        ASSERT_NE(editor, nullptr) << form->ClassName();
        EXPECT_EQ(fmFred4, editor);
        // The editor shares the main window's settings file.
        EXPECT_EQ(editor->IniFileName, main->IniFileName);
        // The editor opens on the text as the view shows it.
        EXPECT_EQ(editor->me->Text(), ShownText("mRow1_2"));
        editor->me->SetText("Картридж HP 305, чёрный");
        editor->sbOkClick(editor->sbOk);
    });
    std::vector<String> shown;
    // The two editors that are closed unanswered, for mRow2_2 and MCHKX.
    for (int i = 0; i < 2; ++i)
        AnswerModal([&](TCustomForm* form) {
            shown.push_back(form->ClassName());
            form->Close();
        });
    AnswerModal([&](TCustomForm* form) {
        shown.push_back(dynamic_cast<TReportDesigner*>(form) ? "designer" : form->ClassName());
        form->Close();
    });
    AnswerModal([&](TCustomForm* form) {
        shown.push_back(dynamic_cast<TReportDesigner*>(form) ? "designer" : form->ClassName());
        form->Close();
    });
    viewer->ShowModal();
    EXPECT_EQ(shown, (std::vector<String>{"TfmFred4", "TfmFred4", "designer", "designer"}));
}

TEST_F(QuickEdit, ClosingOrOpeningAnotherReportWithinThePauseWritesTheEditFirst) {
    // Closing within the pause writes the pending edit first, so the unticked box is on disk
    // afterwards.
    Show([&] { DoubleClick("cbState2"); });
    EXPECT_TRUE(WrittenChecked("cbState2"));
    const String other = WritePrepared("other.fp3", ReportSamples::LongReport(2));
    Show([&] {
        DoubleClick("mchk1");
        AnswerFileDialogs({other});
        viewer->sbLoadClick(viewer->sbLoad);
        // Opening another report writes the mark's edit to the first file before the new file
        // replaces it, and stops the timer.
        EXPECT_EQ(WrittenText("mchk1"), "") << "the mark was \"X\"";
        EXPECT_FALSE(viewer->tm->Enabled());
    });

    // When it cannot be written the user is told and the window stays open.
    Reopen(false);
    const String before = ReadReportFile(file);
    Show([&] {
        DoubleClick("cbState2");
        ::chmod(Scratch.Path().c_str(), 0555);
        // Writing is refused, so FormClose sets caNone and the window stays open. The message
        // names the file, and the file keeps its bytes.
        TCloseAction action = caHide;
        viewer->FormClose(viewer, action);
        ::chmod(Scratch.Path().c_str(), 0755);
        EXPECT_EQ(action, caNone);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_NE(Messages[0].Text.find(file), String::npos);
        EXPECT_EQ(ReadReportFile(file), before);
    });
}

// The edit stays in the view; the user hears once, by name, that the file did not take it.
TEST_F(QuickEdit, ASaveBackToAFileThatBecameAFolderOrVanishedIsToldOnce) {
    // Each spoil case damages the file after the edit. When the pause ends, the message box gives
    // the reason, while the view keeps the edit.
    for (const SpoiledFile& c : kSpoiledFiles) {
        SCOPED_TRACE(c.Name);
        // Rebuilt afresh because the previous case spoiled the file.
        Reopen(true);
        String told;
        Show([&] {
            DoubleClick("cbState2");
            c.Spoil(file);
            AnswerMessageBox(&told);
            timers.Advance(500);
            EXPECT_TRUE(ShownChecked("cbState2"));
        });
        // The message joins the file's name with the case's reason.
        EXPECT_EQ(told, "Внимание !: Изменения не записаны в файл " + file + c.Reason);
    }

    // Closed within the pause, the window stays open after telling, so the edit can be saved
    // elsewhere; a second close lets it go.
    Reopen(true);
    String told;
    Show([&] {
        DoubleClick("cbState2");
        DeleteFile(file);
        AnswerMessageBox(&told);
        TCloseAction action = caHide;
        // The first close tells the user and keeps the window open with caNone. The second close
        // lets it go with caHide.
        viewer->FormClose(viewer, action);
        EXPECT_EQ(action, caNone);
        action = caHide;
        viewer->FormClose(viewer, action);
        EXPECT_EQ(action, caHide);
    });
    EXPECT_EQ(told, "Внимание !: Изменения не записаны в файл " + file + ": файла больше нет.");
}

// Clicks on the bars' buttons, boxes and free space leave the focus on the preview, where Ctrl+Up
// and Ctrl+Down go on turning the pages.
TEST_F(Viewer4, ClicksOnTheBarsLeaveThePreviewTheFocusForCtrlArrows) {
    Show([&] {
        // Waits up to 2000 for the preview to hold the focus before clicking.
        ASSERT_TRUE(vclWaitFor([&] { return viewer->frPview->Focused(); }, 2000));
        for (TControl* clicked : std::initializer_list<TControl*>{viewer->sbFit, viewer->snrAny, viewer->tbra, viewer->pcb,
                                                                   viewer->snrPage, viewer->paSb}) {
            // vclUserClick clicks like a user, so focus changes happen as they would in real use.
            vclUserClick(clicked, 2, 2);
            EXPECT_TRUE(viewer->frPview->Focused()) << clicked->Name();
        }
        vclKey(viewer->frPview, VK_DOWN, ssCtrl);
        EXPECT_EQ(viewer->snrPage->Title(), "2 из 3");
        vclKey(viewer->frPview, VK_UP, ssCtrl);
        EXPECT_EQ(viewer->snrPage->Title(), "1 из 3");
    });
}

// The preview draws its scroll bars itself: a click on either bar's track or thumb ends with its
// release, and the viewer's keys (arrows with Ctrl and without) go on reaching the preview.
TEST_F(Viewer4, TheKeysTurnAndScrollThePagesAfterAClickOnEitherScrollBar) {
    Show([&] {
        ASSERT_TRUE(vclWaitFor([&] { return viewer->Active(); }, 2000));
        // Real size makes the page wider than the window, so both scroll bars appear.
        viewer->sb100Click(viewer->sb100);  // the page is wider than the window
        TfrxPreview* preview = viewer->frPview;
        // The bars lie outside ViewRect. The presses fall on the vertical bar just above its lower
        // end, on the horizontal bar just left of its right end, and on the vertical bar just
        // below its top.
        const TRect view = preview->ViewRect();
        const int bar = TReportPreviewView::kScrollBarSize;
        const TPoint presses[] = {Point(view.right + bar / 2, view.bottom - bar - 5),
                                  Point(view.right - bar - 5, view.bottom + bar / 2), Point(view.right + bar / 2, bar + 3)};
        for (const TPoint& at : presses) {
            SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
            // Each press starts from the first page, so the page turns below can be checked
            // against fixed titles.
            viewer->sbFirstClick(viewer->sbFirst);
            vclUserClick(preview, at.x, at.y);
            // The mouse is free again, so the bar's press ended with its release.
            EXPECT_TRUE(MouseIsFree());
            ASSERT_EQ(viewer->ActiveControl(), preview);
            vclKey(preview, VK_DOWN, ssCtrl);
            EXPECT_EQ(viewer->snrPage->Title(), "2 из 3");
            vclKey(preview, VK_UP, ssCtrl);
            EXPECT_EQ(viewer->snrPage->Title(), "1 из 3");
            // The horizontal position starts at 0 so that one right arrow must give exactly one
            // line step.
            preview->SetHorzPosition(0);
            const int top = preview->VertPosition();
            vclKey(preview, VK_DOWN);
            vclKey(preview, VK_RIGHT);
            // Each plain arrow scrolls by one line step, vertically and horizontally.
            EXPECT_EQ(preview->VertPosition(), top + TReportPreviewView::kLineStep);
            EXPECT_EQ(preview->HorzPosition(), TReportPreviewView::kLineStep);
        }
    });
}

TEST_F(Viewer4, PrintIntoAPdfProposesTheReportsNameInItsFolder) {
    String proposed;
    AnswerPrintDialog([&](TPrintDialog*) {
        // The proposed file name is read as the dialog opens. Returning false then cancels the
        // print.
        proposed = Printer()->FileName();
        return false;
    });
    Show([&] { vclKey(viewer->frPview, 'P', ssCtrl); });
    // The report's name with a .pdf extension, in the report's own folder.
    EXPECT_EQ(proposed, Scratch.File("invoice.pdf"));
}

// A text of a real report edited in place: the file differs from before in that text alone.
TEST_F(QuickEdit, ARealReportKeepsAllButTheEditedText) {
    const String real = String(ORBELIN_REAL_REPORTS) + "/fp3/en_vkb_report_simplified.fp3";
    WriteReportFile(file, ReadReportFile(real));
    ShowFile();
    TReportDocument expected = LoadFr3(ReadReportFile(real), fkPrepared, real);
    // Prepared pages repeat their objects' names: the edit goes to the first object of the name.
    String name;
    // The first text object on page 0 reading "102" is chosen. FindObject on the whole document
    // gives that same first object, which gets the expected new text.
    ForEachObject(expected.Pages[0].Objects(), [&](TReportObject& object) {
        if (name.empty() && object.Kind() == rkText && static_cast<TReportText&>(object).Text == "102") name = object.Name;
    });
    auto* text = dynamic_cast<TReportText*>(expected.FindObject(name));
    ASSERT_NE(text, nullptr);
    text->Text = "Сто два";
    AnswerModal([&](TCustomForm*) {
        // The double click opens the text editor, which is answered by the handler queued next.
        DoubleClick(name);
        vclKey(viewer->frPview, VK_ESCAPE, 0, 27);
    });
    AnswerModal([&](TCustomForm* form) {
        auto* editor = static_cast<TfmFred4*>(form);
        editor->me->SetText("Сто два");
        editor->sbOkClick(editor->sbOk);
    });
    viewer->ShowModal();
    // The written file must equal the original in everything except that one text, compared as
    // parsed documents.
    EXPECT_EQ(LoadFr3(ReadReportFile(file), fkPrepared, real), expected);
}

// The 2.x viewer keeps its first shape until it is built out.
TEST_F(Viewer4, The2xViewerShowsItsFileCentredAndClosesOnEsc) {
    // The 2.x viewer is checked separately and carries its own file name.
    auto other = std::make_unique<TfmFrviem>(Application);
    // Only the file's name, not its folder, goes into the title.
    other->ReportFileName = "/tmp/invoice.frp";
    AnswerModal([&](TCustomForm* form) {
        EXPECT_EQ(vclWindowTitle(form), "Просмотр - invoice.frp");
        // 640x274 centred in the work area gives left 320 and top (1000-274)/2 = 363.
        EXPECT_EQ(form->BoundsRect(), Bounds((1280 - 640) / 2, (1000 - 274) / 2, 640, 274));
        // As in the 4.x viewer, Ctrl+Esc is ignored and plain Esc closes with mrCancel.
        vclKey(form, VK_ESCAPE, ssCtrl, 27);
        EXPECT_TRUE(form->Showing());
        vclKey(form, VK_ESCAPE, 0, 27);
    });
    EXPECT_EQ(other->ShowModal(), mrCancel);
}
