// The 4.x viewer window: showing, settings, the zoom modes and box, the page bar, keys, search,
// print and page edit.
#include "workbench/Frvm4Fm.h"

#include "report/Fr3Format.h"
#include "report/ReportFiles.h"
#include "report/ReportSamples.h"
#include "support/Harness.h"
#include "vcl/IniFiles.h"
#include "vcl/Printers.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/FrfindFm.h"
#include "workbench/FrviemFm.h"
#include "workbench/MFm.h"
#include "workbench/SayMsgFm.h"

#include <sys/stat.h>

namespace {

class Viewer4 : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        winSetFakeMonitors({WinFakeMonitor{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 1000}, true}});
        main = Construct<TfmM>(Application);
        main->IniFileName = Scratch.File("Orbelin.ini");
        viewer = new TfmFrvm4(main);
        viewer->frDes->PreviewPages()->Document() = ReportSamples::Invoice();
        viewer->ReportFileName = Scratch.File("invoice.fp3");
    }
    void TearDown() override {
        delete main;
        AppTest::TearDown();
    }
    void Store(const std::vector<std::pair<String, String>>& keys) {
        TIniFile ini(main->IniFileName);
        for (const auto& [key, value] : keys) ini.WriteString("fmFrvm4", key, value);
        ini.UpdateFile();
    }
    String Stored(const String& key) { return TIniFile(main->IniFileName).ReadString("fmFrvm4", key, "-"); }
    // Shows the viewer modally, runs inside while it is up and closes it with Esc.
    int Show(std::function<void()> inside) {
        AnswerModal([this, inside](TCustomForm*) {
            inside();
            vclKey(viewer->frPview, VK_ESCAPE, 0, 27);
        });
        return viewer->ShowModal();
    }
    // Answers the next modal form, which must be the program's message box, and keeps its text.
    void AnswerMessageBox(String* text) {
        AnswerModal([text](TCustomForm* form) {
            auto* box = dynamic_cast<TfmSayMsg*>(form);
            ASSERT_NE(box, nullptr) << form->ClassName();
            *text = box->MsgCaption + ": " + box->MsgText;
            form->SetModalResult(mrOk);
        });
    }
    TQXBmpBtn* DownZoomButton() {
        TQXBmpBtn* down = nullptr;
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
                  EXPECT_EQ(viewer->BoundsRect(), Bounds((1280 - 640) / 2, (1000 - 333) / 2, 640, 333));
                  EXPECT_EQ(viewer->snrPage->Title(), "1 из 3");
                  EXPECT_TRUE(viewer->sbPrint->Enabled());
                  EXPECT_EQ(viewer->ActiveControl(), viewer->frPview);
                  viewer->sbLastClick(viewer->sbLast);
                  EXPECT_EQ(viewer->snrPage->Title(), "3 из 3");
                  vclKey(viewer->frPview, VK_ESCAPE, ssCtrl, 27);
                  EXPECT_TRUE(viewer->Showing()) << "Ctrl+Esc does nothing";
              }),
              mrCancel);
    // What closing wrote, in its defaults.
    const std::pair<const char*, const char*> saved[] = {{"FFrvm4Btn", "1"}, {"FLastIsXML", "0"}, {"FLastIsJPG", "0"},
                                                         {"FQuickEdit", "1"}, {"FJpegQual", "80"}, {"FAnyZoom", "150%"},
                                                         {"FFWidth", "640"}};
    for (const auto& [key, value] : saved) EXPECT_EQ(Stored(key), value) << key;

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store({{"FFrvm4Btn", c.mode}, {"FAnyZoom", c.anyZoom}});
        viewer->frDes->PreviewPages()->Document() = ReportSamples::LongReport(c.pages);
        Show([&] {
            EXPECT_EQ(viewer->snrAny->Title(), c.box);
            EXPECT_EQ(viewer->frPview->ZoomMode(), c.previewMode);
            if (c.zoom > 0) {
                EXPECT_DOUBLE_EQ(viewer->frPview->Zoom(), c.zoom);
            }
            TQXBmpBtn* const buttons[] = {viewer->sb100, viewer->sbFit, viewer->sbWidth, viewer->sbMany, viewer->sbAny};
            EXPECT_EQ(DownZoomButton(), buttons[c.zoomMode - 1]);
            EXPECT_EQ(viewer->snrAny->Font()->Color(), c.zoomMode == 5 ? clBlack : static_cast<TColor>(0x808080));
        });
        EXPECT_EQ(Stored("FFrvm4Btn"), IntToStr(c.zoomMode));
        EXPECT_EQ(Stored("FAnyZoom"), c.box);
        delete viewer;
        viewer = new TfmFrvm4(main);
    }
}

// The stored JPEG quality is used as read within what an encoder takes; the menu checks "80%" for
// a value it does not list.
TEST_F(Viewer4, TheJpegQualityIsKeptWithinOneToAHundred) {
    const std::pair<const char*, int> cases[] = {{"0", 1}, {"500", 100}, {"-3", 1}, {"75", 75}, {"60", 60}};
    for (const auto& [stored, used] : cases) {
        SCOPED_TRACE(stored);
        Store({{"FJpegQual", stored}});
        Show([&] {
            EXPECT_EQ(viewer->JpegQuality, used);
            viewer->popParPopup(viewer->popPar);
            const String checked = "popParJpegQual" + IntToStr(used == 60 || used == 100 ? used : 80);
            EXPECT_TRUE(static_cast<TMenuItem*>(viewer->FindComponent(checked))->Checked());
        });
        EXPECT_EQ(Stored("FJpegQual"), IntToStr(used));
        delete viewer;
        viewer = new TfmFrvm4(main);
    }
}

TEST_F(Viewer4, TheChosenZoomWaitsGreyInAnotherModeAndTheMenusFollowTheButtons) {
    Store({{"FFrvm4Btn", "3"}});
    Show([&] {
        ASSERT_EQ(DownZoomButton(), viewer->sbWidth);
        std::vector<String> shown;
        vclPopupMenuHook = [&](TPopupMenu* menu) {
            for (int i = 0; i < menu->Items()->Count(); ++i)
                if (menu->Items()->Items(i)->Checked()) shown.push_back(menu->Items()->Items(i)->Name());
        };
        viewer->sbAnyList->CheckMenuDropdown();
        EXPECT_EQ(shown, std::vector<String>{"popAny150"}) << "the box's item is checked when the list opens";
        vclChooseMenuItem(viewer->popAny->Items()->Items(3));  // 200%
        EXPECT_EQ(viewer->snrAny->Title(), "200%");
        EXPECT_EQ(viewer->snrAny->Font()->Color(), static_cast<TColor>(0x808080));
        EXPECT_EQ(viewer->frPview->ZoomMode(), zmPageWidth) << "only the box changed";
        vclClick(viewer->sbAny, 5, 5);
        EXPECT_EQ(viewer->ZoomMode, 5);
        EXPECT_DOUBLE_EQ(viewer->frPview->Zoom(), 2.0);
        EXPECT_EQ(viewer->snrAny->Font()->Color(), clBlack);
        EXPECT_EQ(DownZoomButton(), viewer->sbAny);
        EXPECT_TRUE(viewer->popMenuAny->Checked());
        viewer->popMenuPopup(viewer->popMenu);
        EXPECT_TRUE(static_cast<TMenuItem*>(viewer->FindComponent("popMenuAny200"))->Checked());

        // Chosen in the mode itself, an item zooms at once.
        vclChooseMenuItem(viewer->popAny->Items()->Items(7));  // 50%
        EXPECT_DOUBLE_EQ(viewer->frPview->Zoom(), 0.5);

        vclChooseMenuItem(viewer->popMenuMany);
        EXPECT_EQ(DownZoomButton(), viewer->sbMany);
        EXPECT_TRUE(viewer->popMenuMany->Checked());
        EXPECT_FALSE(viewer->popMenuAny->Checked());
        EXPECT_EQ(viewer->frPview->ZoomMode(), zmManyPages);
        vclClick(viewer->sb100, 5, 5);
        EXPECT_TRUE(viewer->popMenu100->Checked());
        EXPECT_DOUBLE_EQ(viewer->frPview->Zoom(), 1.0);
    });
    EXPECT_EQ(Stored("FAnyZoom"), "50%");
}

TEST_F(Viewer4, F3FindsTheNextHitAfterTheFindDialogAndTellsAMiss) {
    String told;
    AnswerModal([&](TCustomForm*) {
        vclKey(viewer->frPview, VK_F3);
        EXPECT_EQ(viewer->frPview->FoundObject()->Name, "mRow2_2");
        for (const char* next : {"mRow14_2", "mRow26_2", "mRow38_2", "mRow50_2"}) {
            vclKey(viewer->frPview, VK_F3);
            EXPECT_EQ(viewer->frPview->FoundObject()->Name, next);
        }
        vclKey(viewer->frPview, VK_F3);  // past the last hit
        EXPECT_EQ(told, "Поиск: Контекст не найден !!");
        EXPECT_EQ(viewer->snrPage->Title(), "3 из 3") << "the view stays";
        told.clear();
        vclKey(viewer->frPview, 'F', ssCtrl);  // the dialog again
        EXPECT_EQ(told, "Поиск: Контекст не найден !!") << "the goods are written with a capital";
        vclKey(viewer->frPview, VK_ESCAPE, 0, 27);
    });
    AnswerModal([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TfmFrfind*>(form);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(fmFrfind, dialog);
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
    EXPECT_EQ(fmFrfind, nullptr);
    EXPECT_EQ(viewer->SearchText, "КАРТРИДЖ");
    EXPECT_TRUE(viewer->SearchCaseSensitive);
    EXPECT_TRUE(viewer->SearchFromStart);
    EXPECT_EQ(viewer->LastModalResult, mrOk);
}

TEST_F(Viewer4, KeysGoToTheirCommandsOnlyWhilePagesAreShownAndDisabledOnesAreSwallowed) {
    viewer->AllowSave = false;
    viewer->AllowDesign = false;
    Show([&] {
        EXPECT_FALSE(viewer->sbSave->Enabled());
        EXPECT_FALSE(viewer->popMenuDesign->Enabled());
        for (WORD letter : {'S', 'E', 's'}) {
            WORD key = letter;
            viewer->FormKeyDown(viewer, key, ssCtrl);
            EXPECT_EQ(key, 0) << letter;
        }
        WORD key = VK_DOWN;
        viewer->FormKeyDown(viewer, key, ssCtrl);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(viewer->snrPage->Title(), "2 из 3");
        vclKey(viewer->frPview, VK_UP, ssCtrl);
        EXPECT_EQ(viewer->snrPage->Title(), "1 из 3");
        key = VK_DOWN;
        viewer->FormKeyDown(viewer, key, 0);
        EXPECT_EQ(key, VK_DOWN) << "without Ctrl the preview scrolls";

        // F10 drops the parameters menu down, its items showing the settings.
        std::vector<String> dropped;
        vclPopupMenuHook = [&](TPopupMenu* menu) {
            dropped.push_back(menu->Name());
            EXPECT_TRUE(viewer->popParQuickEdit->Checked());
        };
        vclKey(viewer->frPview, VK_F10);
        EXPECT_EQ(dropped, std::vector<String>{"popPar"});
        vclChooseMenuItem(viewer->popParQuickEdit);
        EXPECT_FALSE(viewer->QuickEdit);
    });
    EXPECT_EQ(Stored("FQuickEdit"), "0");

    // A report without pages: the preview is never bound, so keys do nothing and print is off.
    delete viewer;
    viewer = new TfmFrvm4(main);
    Show([&] {
        viewer->FormActivate(viewer);
        EXPECT_EQ(viewer->snrPage->Title(), "");
        EXPECT_FALSE(viewer->sbPrint->Enabled());
        EXPECT_FALSE(viewer->popMenuPrint->Enabled());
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
    WriteReportFile(file, SaveFr3(ReportSamples::Invoice(), fkPrepared, file));
    viewer->frDes->PreviewPages()->LoadFromFile(file, true);
    viewer->ReportFileName = file;
    const String pdf = Scratch.File("printed.pdf");
    AnswerPrintDialog([&](TPrintDialog* dialog) {
        EXPECT_EQ(dialog->MaxPage(), 3);
        Printer()->SetPrinterIndex(-1);
        Printer()->SetFileName(pdf);
        return true;
    });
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
    AnswerModal([](TCustomForm* form) { form->Close(); });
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
        EXPECT_EQ(viewer->paNav->Left(), (viewer->paSb->Width() - 204) / 2);
        const int before = viewer->frPview->VertPosition();
        vclWheel(viewer, -120);
        EXPECT_GT(viewer->frPview->VertPosition(), before);
    });
}

TEST_F(Viewer4, AReadOnlySettingsFileIsLeftAloneAndTheWindowStillCloses) {
    Store({{"FFrvm4Btn", "2"}});
    chmod(main->IniFileName.c_str(), 0444);
    const String before = Scratch.Read("Orbelin.ini");
    EXPECT_EQ(Show([&] { viewer->sb100Click(viewer->sb100); }), mrCancel);
    EXPECT_EQ(Scratch.Read("Orbelin.ini"), before);
    chmod(main->IniFileName.c_str(), 0644);
}

// The 2.x viewer keeps its first shape until it is built out.
TEST_F(Viewer4, The2xViewerShowsItsFileCentredAndClosesOnEsc) {
    auto other = std::make_unique<TfmFrviem>(Application);
    other->ReportFileName = "/tmp/invoice.frp";
    AnswerModal([&](TCustomForm* form) {
        EXPECT_EQ(vclWindowTitle(form), "Просмотр - invoice.frp");
        EXPECT_EQ(form->BoundsRect(), Bounds((1280 - 640) / 2, (1000 - 274) / 2, 640, 274));
        vclKey(form, VK_ESCAPE, ssCtrl, 27);
        EXPECT_TRUE(form->Showing());
        vclKey(form, VK_ESCAPE, 0, 27);
    });
    EXPECT_EQ(other->ShowModal(), mrCancel);
}
