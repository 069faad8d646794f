// The 2.x viewer window: showing, settings, the keys, the page bar, search, page edit with the
// write-back, open, save and the exports.
#include "workbench/FrviemFm.h"

#include "report/FrfFormat.h"
#include "report/ReportFiles.h"
#include "report/ReportSamples.h"
#include "gmqlib/Gmqfile.h"
#include "report2/FR_Desgn.h"
#include "support/Harness.h"
#include "support/XDesktop.h"
#include "ReplaceQuestion.h"
#include "SpoiledFile.h"
#include "vcl/IniFiles.h"
#include "vcl/Printers.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/FrfindFm.h"
#include "workbench/MFm.h"
#include "workbench/SayMsgFm.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

// A register of three pages whose last two pages end in a total.
TReportDocument RegisterWithTotals() {
    TReportDocument document = ReportSamples::LongReport(3);
    for (int p = 1; p < 3; ++p) {
        TReportPage& page = document.Pages[static_cast<std::size_t>(p)];
        auto total = std::make_unique<TReportText>();
        total->Name = "mTotal";
        total->Bounds = {0, 980, 300, 20};
        total->Text = "Итого за страницу " + IntToStr(p + 1);
        page.Add(std::move(total));
    }
    return document;
}

class Viewer2 : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        winSetFakeMonitors({WinFakeMonitor{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 1000}, true}});
        main = Construct<TfmM>(Application);
        main->IniFileName = Scratch.File("Orbelin.ini");
        file = Scratch.Write("report.frp", SaveFrf(RegisterWithTotals(), fkPrepared, "x"));
        Open(RegisterWithTotals());
    }
    void TearDown() override {
        delete main;
        AppTest::TearDown();
    }
    // A new viewer showing the pages as the main window shows a prepared report.
    void Open(const TReportDocument& pages) {
        delete viewer;
        viewer = new TfmFrviem(main);
        main->frR2->SetPreview(viewer->frPview);
        main->frR2->EMFPages()->Document() = pages;
        main->frR2->ShowPreparedReport();
        viewer->ReportFileName = file;
    }
    void Store(const std::vector<std::pair<String, String>>& keys) {
        TIniFile ini(main->IniFileName);
        for (const auto& [key, value] : keys) ini.WriteString("fmFrviem", key, value);
        ini.UpdateFile();
    }
    String Stored(const String& key) { return TIniFile(main->IniFileName).ReadString("fmFrviem", key, "-"); }
    // Shows the viewer modally, runs inside while it is up and closes it with Esc.
    int Show(std::function<void()> inside) {
        AnswerModal([this, inside](TCustomForm*) {
            EXPECT_TRUE(vclWaitFor([this] { return viewer->Active(); }, 2000)) << "activated";
            inside();
            vclKey(viewer->frPview->Window()->PBox, VK_ESCAPE, 0, 27);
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
    // Answers the next modal form, the find dialog, with the text and flags.
    void AnswerFind(const String& text, bool caseSensitive, bool fromStart, bool* offeredFromStart = nullptr) {
        AnswerModal([=](TCustomForm* form) {
            auto* dialog = dynamic_cast<TfmFrfind*>(form);
            ASSERT_NE(dialog, nullptr) << form->ClassName();
            if (offeredFromStart) *offeredFromStart = dialog->rbB->Checked();
            dialog->edStr->SetText(text);
            dialog->chkCase->SetChecked(caseSensitive);
            (fromStart ? dialog->rbB : dialog->rbC)->SetChecked(true);
            dialog->bbOkClick(dialog->bbOk);
        });
    }
    void Key(int vk, TShiftState shift = 0) { vclKey(viewer->frPview->Window()->PBox, vk, shift); }
    TReportPreviewView* Box() { return viewer->frPview->Window()->PBox; }
    TScrollBar* VBar() { return viewer->frPview->Window()->VScrollBar; }
    TScrollBar* HBar() { return viewer->frPview->Window()->HScrollBar; }

    TfmM* main = nullptr;
    TfmFrviem* viewer = nullptr;
    String file;
};

}  // namespace

TEST_F(Viewer2, OpensWithItsFileAndPageAndTheKeysMoveThroughThePages) {
    DesignerRestrictions = TfrDesignerRestrictions{frdrDontSaveReport};
    EXPECT_EQ(Show([&] {
                  EXPECT_EQ(vclWindowTitle(viewer), "Просмотр - report.frp");
                  EXPECT_EQ(viewer->BoundsRect(), Bounds((1280 - 640) / 2, (1000 - 274) / 2, 640, 274));
                  EXPECT_EQ(viewer->snrPage->Title(), "1 из 3");
                  // The preview form as the viewer prepared it: the bottom bar is its scroll bar.
                  TfrPreviewForm* window = viewer->frPview->Window();
                  EXPECT_FALSE(window->Label1->Visible());
                  EXPECT_EQ(window->BPanel->Height(), HBar()->Height());
                  EXPECT_EQ(viewer->frPview->PopupMenu(), viewer->popMenu);

                  Key(VK_NEXT, ssCtrl);
                  EXPECT_EQ(viewer->snrPage->Title(), "3 из 3");
                  Key(VK_PRIOR, ssCtrl);
                  EXPECT_EQ(Box()->VertPosition(), 0);
                  EXPECT_EQ(viewer->snrPage->Title(), "1 из 3");
                  Key(VK_NEXT);
                  EXPECT_EQ(Box()->VertPosition(), VBar()->LargeChange());
                  Key(VK_DOWN);
                  EXPECT_EQ(Box()->VertPosition(), VBar()->LargeChange() + VBar()->SmallChange());
                  Key(VK_PRIOR);
                  Key(VK_UP);
                  EXPECT_EQ(Box()->VertPosition(), 0);
                  Key(VK_END, ssCtrl);
                  EXPECT_EQ(Box()->VertPosition(), Box()->VertMax());
                  EXPECT_EQ(viewer->snrPage->Title(), "3 из 3");
                  Key(VK_HOME, ssCtrl);
                  EXPECT_EQ(Box()->VertPosition(), 0);
                  Key(VK_DOWN, ssCtrl);
                  Key(VK_DOWN, ssCtrl);
                  Key(VK_UP, ssCtrl);
                  EXPECT_EQ(viewer->snrPage->Title(), "2 из 3");

                  viewer->sb100Click(viewer->sb100);  // the page is wider than the window
                  ASSERT_GT(Box()->HorzMax(), 0);
                  Key(VK_END);
                  EXPECT_EQ(Box()->HorzPosition(), Box()->HorzMax());
                  Key(VK_HOME);
                  Key(VK_RIGHT);
                  EXPECT_EQ(Box()->HorzPosition(), std::min(HBar()->SmallChange(), Box()->HorzMax()));
                  Key(VK_LEFT);
                  EXPECT_EQ(Box()->HorzPosition(), 0);
                  Key(VK_RIGHT, ssCtrl);
                  EXPECT_EQ(Box()->HorzPosition(), std::min(HBar()->LargeChange(), Box()->HorzMax()));

                  vclKey(Box(), VK_ESCAPE, ssCtrl, 27);
                  EXPECT_TRUE(viewer->Showing()) << "Ctrl+Esc does nothing";
              }),
              mrCancel);
    const std::pair<const char*, const char*> saved[] = {
        {"FFrviewBtn", "1"}, {"FLastIsXML", "0"}, {"FAnyZoom", "150%"}, {"FFWidth", "640"}};
    for (const auto& [key, value] : saved) EXPECT_EQ(Stored(key), value) << key;
    EXPECT_TRUE(DesignerRestrictions.empty());
}

TEST_F(Viewer2, AOnePageReportDisablesTheNavigationAndKeepsPrint) {
    Open(ReportSamples::LongReport(1));
    Show([&] {
        for (TQXSpeedBmpBtn* b : {viewer->sbFirst, viewer->sbPrev, viewer->sbNext, viewer->sbLast}) {
            EXPECT_FALSE(b->Enabled()) << b->Name();
            EXPECT_FALSE(b->ShowHint()) << b->Name();
        }
        EXPECT_TRUE(viewer->sbPrint->Enabled());
        EXPECT_TRUE(viewer->popMenuPrint->Enabled());
        EXPECT_FALSE(viewer->sbSys->Enabled());
        EXPECT_FALSE(viewer->sbSys->ShowHint());
    });
    // Without a report the viewer prints nothing and its keys do nothing.
    Open(ReportSamples::LongReport(3));
    main->frR2->SetPreview(nullptr);
    Show([&] {
        EXPECT_FALSE(viewer->sbPrint->Enabled());
        EXPECT_FALSE(viewer->sbFirst->Enabled());
        WORD key = VK_NEXT;
        viewer->FormKeyDown(viewer, key, ssCtrl);
        EXPECT_EQ(key, VK_NEXT) << "not consumed";
    });
}

TEST_F(Viewer2, StoredSettingsChooseTheZoomAndTheBoxWithinTheList) {
    struct Case {
        const char* name;
        const char* mode;
        const char* anyZoom;
        int pages;
        int zoomMode;
        const char* box;
        TfrxZoomMode previewMode;
        double zoom;  // per cent; 0: fitted by the mode
    };
    const Case cases[] = {
        {"several pages also for one page", "4", "150%", 1, 4, "150%", zmManyPages, 0},
        {"page width", "3", "75%", 3, 3, "75%", zmPageWidth, 0},
        {"a number without its per cent", "5", "75", 3, 5, "75%", zmDefault, 75},
        {"not in the list", "5", "80%", 3, 5, "150%", zmDefault, 150},
        {"an unknown mode acts as real size", "0", "25%", 3, 1, "25%", zmDefault, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store({{"FFrviewBtn", c.mode}, {"FAnyZoom", c.anyZoom}});
        Open(ReportSamples::LongReport(c.pages));
        Show([&] {
            EXPECT_EQ(viewer->snrAny->Title(), c.box);
            EXPECT_EQ(viewer->frPview->ZoomMode(), c.previewMode);
            if (c.zoom > 0) {
                EXPECT_DOUBLE_EQ(viewer->frPview->Zoom(), c.zoom);
            }
            EXPECT_EQ(viewer->ZoomMode, c.zoomMode);
            EXPECT_EQ(viewer->snrAny->Font()->Color(), c.zoomMode == 5 ? clBlack : static_cast<TColor>(0x808080));
        });
        EXPECT_EQ(Stored("FFrviewBtn"), IntToStr(c.zoomMode));
        EXPECT_EQ(Stored("FAnyZoom"), c.box);
    }
}

TEST_F(Viewer2, TheSearchHandsItsTextToThePreviewFormAndF3GoesOn) {
    TfrPreviewForm* window = viewer->frPview->Window();
    Show([&] {
        // Before any search F3 finds nothing.
        String told;
        AnswerMessageBox(&told);
        Key(VK_F3);
        EXPECT_EQ(told, "Поиск: Контекст не найден !!");

        bool offeredFromStart = false;
        AnswerFind("итого", false, true, &offeredFromStart);
        vclKey(Box(), 'F', ssCtrl);
        EXPECT_TRUE(offeredFromStart) << "nothing found yet";
        EXPECT_EQ(window->GetFindString(), "ИТОГО");
        EXPECT_FALSE(window->GetCaseSensitive());
        ASSERT_TRUE(window->IsStrFound());
        EXPECT_EQ(viewer->snrPage->Title(), "2 из 3");
        EXPECT_EQ(Box()->FoundPage(), 1);

        Key(VK_F3);
        EXPECT_EQ(Box()->FoundPage(), 2);
        EXPECT_EQ(viewer->snrPage->Title(), "3 из 3");
        told.clear();
        AnswerMessageBox(&told);
        Key(VK_F3, ssCtrl);
        EXPECT_EQ(told, "Поиск: Контекст не найден !!");
        EXPECT_EQ(Box()->FoundObject(), nullptr) << "the mark is gone";

        // With case: the text as typed, and "итого" is not "Итого".
        AnswerFind("итого", true, true, &offeredFromStart);
        told.clear();
        AnswerMessageBox(&told);
        viewer->sbFindClick(viewer->sbFind);
        EXPECT_TRUE(offeredFromStart) << "the last search found nothing";
        EXPECT_EQ(window->GetFindString(), "итого");
        EXPECT_EQ(told, "Поиск: Контекст не найден !!");
        EXPECT_EQ(viewer->LastModalResult, mrOk);
    });
}

// The file name after open and save: each check here failed before its mend.
TEST_F(Viewer2, OpenSaveAndWriteBackKeepTheRightFileName) {
    const String other = Scratch.Write("other.frp", SaveFrf(ReportSamples::LongReport(2), fkPrepared, "x"));
    const String damaged = Scratch.Write("damaged.frp", "not a report");
    Show([&] {
        // Save as B, then an open that is cancelled or fails: the name stays B.
        AnswerFileDialogs({Scratch.File("b.frp"), "", damaged});
        viewer->sbSaveClick(viewer->sbSave);
        EXPECT_EQ(viewer->ReportFileName, Scratch.File("b.frp"));
        viewer->sbLoadClick(viewer->sbLoad);
        EXPECT_EQ(viewer->ReportFileName, Scratch.File("b.frp"));
        EXPECT_THROW(viewer->sbLoadClick(viewer->sbLoad), EReportError);
        EXPECT_EQ(viewer->ReportFileName, Scratch.File("b.frp"));
        EXPECT_EQ(vclWindowTitle(viewer), "Просмотр - b.frp");

        // A cancelled save keeps the name as it was; an extension in capitals names the file written.
        AnswerFileDialogs({"", Scratch.File("C.FRP"), Scratch.File("d.txt"), other});
        viewer->sbSaveClick(viewer->sbSave);
        EXPECT_EQ(viewer->ReportFileName, Scratch.File("b.frp"));
        viewer->sbSaveClick(viewer->sbSave);
        EXPECT_EQ(viewer->ReportFileName, Scratch.File("C.FRP"));
        EXPECT_TRUE(FileExists(Scratch.File("C.FRP")));
        EXPECT_FALSE(FileExists(Scratch.File("C.frp")));
        viewer->sbSaveClick(viewer->sbSave);
        EXPECT_EQ(viewer->ReportFileName, Scratch.File("d.frp"));
        EXPECT_FALSE(FileExists(Scratch.File("d.txt")));
        viewer->sbLoadClick(viewer->sbLoad);
        EXPECT_EQ(viewer->ReportFileName, other);
        EXPECT_EQ(viewer->snrPage->Title(), "1 из 2");
    });
}

TEST_F(Viewer2, ADoubleClickWritesTheReportBackAndAFailedWriteLeavesTheFileWhole) {
    main->frR2->SetModifyPrepared(false);
    Open(RegisterWithTotals());
    viewer->ReportFileName = Scratch.Write("edited.frp", SaveFrf(ReportSamples::LongReport(1), fkPrepared, "x"));
    Show([&] {
        viewer->sbFitClick(viewer->sbFit);
        const TRect page = Box()->PageRect(0);
        vclDoubleClick(Box(), page.left + 10, page.top + 10);
        EXPECT_TRUE(Scratch.Read("edited.frp") == SaveFrf(RegisterWithTotals(), fkPrepared, "x"));

        const String before = SaveFrf(ReportSamples::LongReport(1), fkPrepared, "x");
        const String locked = Scratch.Write("locked.frp", before);
        ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
        viewer->ReportFileName = locked;
        vclDoubleClick(Box(), page.left + 10, page.top + 10);
        ASSERT_EQ(Messages.size(), 1u) << "the failure is told";
        EXPECT_TRUE(Scratch.Read("locked.frp") == before);
        EXPECT_EQ(viewer->frPview->Report(), main->frR2) << "still shown";
    });
}

// The save writes ".frp": a typed name it does not write is never asked about, and the file it
// writes instead is replaced only after a "Да" naming it.
TEST_F(Viewer2, SaveAsksBeforeReplacingTheFileItWritesInPlaceOfTheTypedName) {
    using enum ReplaceAnswer;
    Show([&] {
        CheckReplaceCases(Scratch,
                          {{"x.dat", "x.frp", true, No},
                           {"x2.dat", "x2.frp", true, Yes},
                           {"q.txt", "q.frp", true, Esc},
                           {"n", "n.frp", true, No},
                           {"fresh.dat", "fresh.frp", false, None},
                           {"own.frp", "own.frp", true, None}},
                          viewer->ReportFileName, [&](const ReplaceCase& c, String* told) {
                              if (c.Answer != None) AnswerModal(AnswerReplaceQuestion(c.Answer, told));
                              AnswerFileDialogs({Scratch.File(c.Typed)});
                              viewer->sbSaveClick(viewer->sbSave);
                          });
    });
}

// x.dat must never be written into an unrelated x.frp beside it.
TEST_F(Viewer2, AReportOpenedUnderAnotherExtensionIsWrittenBackToThatFileOnly) {
    const String dat = Scratch.Write("x.dat", SaveFrf(ReportSamples::LongReport(2), fkPrepared, "x"));
    Scratch.Write("x.frp", "another report");
    main->frR2->SetModifyPrepared(false);
    Show([&] {
        AnswerFileDialogs({dat});
        viewer->sbLoadClick(viewer->sbLoad);
        EXPECT_EQ(viewer->ReportFileName, dat);
        EXPECT_EQ(vclWindowTitle(viewer), "Просмотр - x.dat");
        Scratch.Write("x.dat", "changed meanwhile");
        viewer->sbFitClick(viewer->sbFit);
        const TRect page = Box()->PageRect(0);
        vclDoubleClick(Box(), page.left + 10, page.top + 10);
        EXPECT_TRUE(Scratch.Read("x.dat") == SaveFrf(ReportSamples::LongReport(2), fkPrepared, "x"));
        EXPECT_EQ(Scratch.Read("x.frp"), "another report");
    });
    EXPECT_EQ(viewer->ReportFileName, dat);
}

// The page stays shown as it is; the user hears once, by name, that the file did not take it.
TEST_F(Viewer2, AWriteBackToAFileThatBecameAFolderOrVanishedIsTold) {
    main->frR2->SetModifyPrepared(false);
    Open(RegisterWithTotals());
    Show([&] {
        viewer->sbFitClick(viewer->sbFit);
        const TRect page = Box()->PageRect(0);
        for (const SpoiledFile& c : kSpoiledFiles) {
            SCOPED_TRACE(c.Name);
            std::filesystem::remove_all(file);
            Scratch.Write("report.frp", "old");
            c.Spoil(file);
            String told;
            AnswerMessageBox(&told);
            vclDoubleClick(Box(), page.left + 10, page.top + 10);
            EXPECT_EQ(told, "Внимание !: Изменения не записаны в файл " + file + c.Reason);
            EXPECT_EQ(viewer->frPview->Report(), main->frR2) << "still shown";
        }
    });
}

TEST_F(Viewer2, EditingThePageInTheDesignerWritesTheReportBack) {
    Show([&] {
        AnswerModal([](TCustomForm* shown) {
            auto* designer = dynamic_cast<TfrReportDesigner*>(shown);
            ASSERT_NE(designer, nullptr) << shown->ClassName();
            static_cast<TReportText*>(designer->Document()->FindObject("mTitle"))->Text = "Исправлено";
            designer->Save();
            designer->Close();
        });
        vclKey(Box(), 'E', ssCtrl);
        TfrReport written(nullptr);
        written.LoadPreparedReport(file);
        EXPECT_EQ(static_cast<TReportText*>(written.EMFPages()->Page(0)->FindObject("mTitle"))->Text, "Исправлено");
    });
}

TEST_F(Viewer2, TheExportsWriteTheScratchFileAndOpenItOnceKeepingThePage) {
    Show([&] {
        Key(VK_NEXT, ssCtrl);
        struct Case {
            const char* name;
            std::function<void()> run;
            const char* extension;
            const char* hint;
        };
        const Case cases[] = {
            {"workbook", [&] { viewer->sbXlsClick(viewer->sbXls); }, "xls", "Экспорт в Excel (OLE)"},
            {"Excel XML chosen", [&] { vclChooseMenuItem(viewer->popXlsXml); }, "xml", "Экспорт в Excel (XML)"},
            {"the face follows the choice", [&] { viewer->sbXlsClick(viewer->sbXls); }, "xml", "Экспорт в Excel (XML)"},
            {"Word", [&] { vclClick(viewer->sbRtf, 5, 5); }, "rtf", "Экспорт в Excel (XML)"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ShellOpens.clear();
            c.run();
            ASSERT_EQ(ShellOpens.size(), 1u);
            const String opened = ShellOpens[0].second;
            EXPECT_EQ(ShellOpens[0].first, "open");
            EXPECT_EQ(ExtractFileName(opened), String("export__.") + c.extension);
            EXPECT_TRUE(ExtractFileDir(opened) == gmqExeDir() || ExtractFileDir(opened) == gmqExeDir() + "/DSP")
                << opened;
            EXPECT_GT(ReadReportFile(opened).size(), 0u);
            EXPECT_EQ(viewer->sbXls->Hint(), c.hint);
            EXPECT_EQ(viewer->frPview->Report(), main->frR2);
            EXPECT_EQ(viewer->snrPage->Title(), "3 из 3");
        }
    });
    EXPECT_EQ(Stored("FLastIsXML"), "1");
}

// No folder admits the scratch file (the temporary folder's older export is read-only): the export
// is told by the file's name, and nothing is written or opened.
TEST_F(Viewer2, AnExportNoFolderAdmitsIsToldAndOpensNothing) {
    viewer->ProgramDir = Scratch.File("missing");
    const String older = Scratch.Write("tmp/export__.xls", "an older export");
    ASSERT_EQ(chmod(older.c_str(), 0444), 0);
    ::setenv("TMPDIR", Scratch.File("tmp").c_str(), 1);
    String told;
    Show([&] {
        AnswerMessageBox(&told);
        viewer->sbXlsClick(viewer->sbXls);
    });
    ::unsetenv("TMPDIR");
    EXPECT_EQ(told, "Внимание !: Файл " + older + " нельзя записать.");
    EXPECT_TRUE(ShellOpens.empty());
    EXPECT_EQ(Scratch.Read("tmp/export__.xls"), "an older export");
}

// The 2.x viewer's exports share the scratch folder: they too first remove the page pictures that
// a killed picture document of the 4.x viewer left there.
TEST_F(Viewer2, AnExportRemovesThePagePicturesAKilledRunLeft) {
    viewer->ProgramDir = Scratch.Path();
    for (const char* left : {"DSP/FRV_JS.1.jpg", "DSP/FRV_JS.5.jpg"}) Scratch.Write(left, "left by a killed run");
    Show([&] { viewer->sbRtfClick(viewer->sbRtf); });
    EXPECT_TRUE(FileExists(Scratch.File("DSP/export__.rtf")));
    for (const char* left : {"DSP/FRV_JS.1.jpg", "DSP/FRV_JS.5.jpg"}) EXPECT_FALSE(FileExists(Scratch.File(left))) << left;
}

// The desktop's opener is a stand-in on PATH here: one that fails within its first seconds, and
// none at all.
TEST_F(Viewer2, AnExportTheDesktopCannotOpenIsToldWithItsPath) {
    viewer->ProgramDir = Scratch.Path();
    ForceDirectories(Scratch.File("DSP"));
    const String bin = Scratch.File("bin");
    Scratch.Write("bin/xdg-open", "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    const char* savedPath = std::getenv("PATH");
    const std::string oldPath = savedPath ? savedPath : "";
    const String exported = Scratch.File("DSP/export__.rtf");
    struct Case {
        String path;
        String reason;
    };
    const Case cases[] = {
        {bin, "xdg-open завершился с кодом 3"},
        {Scratch.File("empty"), "xdg-open не запускается: No such file or directory"},
    };
    winSetShellRecorder(nullptr);
    Show([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.reason);
            String told;
            AnswerMessageBox(&told);
            ::setenv("PATH", c.path.c_str(), 1);
            viewer->sbRtfClick(viewer->sbRtf);
            ::setenv("PATH", oldPath.c_str(), 1);
            // A guard against a hang: the opener's failure arrives from the event loop.
            EXPECT_TRUE(vclWaitFor([&] { return !told.empty(); }, 10000));
            EXPECT_EQ(told, "Внимание !: Экспорт записан в файл " + exported + ", но открыть его не удалось (" +
                                c.reason + ").");
            EXPECT_GT(ReadReportFile(exported).size(), 0u);
        }
    });
}

TEST_F(Viewer2, PrintIntoAPdfProposesTheReportsNameInItsFolder) {
    String proposed;
    AnswerPrintDialog([&](TPrintDialog*) {
        proposed = Printer()->FileName();
        return false;
    });
    Show([&] { Key('P', ssCtrl); });
    EXPECT_EQ(proposed, Scratch.File("report.pdf"));
}

// A click on either scroll bar's track or a drag of its thumb ends with its release: the bar lets
// go of the mouse, and the next click reaches a button of the page bar and of the tool bar.
TEST_F(Viewer2, AClickOnAScrollBarLetsGoOfTheMouseForTheNextClick) {
    Show([&] {
        viewer->sb100Click(viewer->sb100);  // the page is wider than the window
        for (TScrollBar* bar : {VBar(), HBar()}) {
            SCOPED_TRACE(bar->Name());
            const bool vertical = bar == VBar();
            const int along = vertical ? bar->Height() : bar->Width();
            auto press = [&](int at) { vertical ? vclMouseDown(bar, mbLeft, 8, at) : vclMouseDown(bar, mbLeft, at, 8); };
            auto release = [&](int at) { vertical ? vclMouseUp(bar, mbLeft, 8, at) : vclMouseUp(bar, mbLeft, at, 8); };
            viewer->sbFirstClick(viewer->sbFirst);
            press(along - 25);
            release(along - 25);
            EXPECT_GT(bar->Position(), 0) << "the track pages on";
            EXPECT_TRUE(MouseIsFree());
            vclClick(viewer->sbNext, 5, 5);
            EXPECT_EQ(viewer->snrPage->Title(), "2 из 3");
            bar->SetPosition(0);
            press(20);  // the thumb, dragged
            release(45);
            EXPECT_GT(bar->Position(), 0) << "the thumb follows the mouse";
            EXPECT_TRUE(MouseIsFree());
            vclClick(viewer->sbFit, 5, 5);
            EXPECT_TRUE(viewer->sbFit->Down());
            viewer->sb100Click(viewer->sb100);
        }
    });
}

namespace {

class Viewer2UnderX : public Viewer2 {
protected:
    void SetUp() override {
        Viewer2::SetUp();
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
    }
};

}  // namespace

// With a real mouse: after a click on the vertical scroll bar's track, a drag of its thumb and a
// press let go outside the window, the next clicks reach a button of the tool bar, one of the page
// bar and the window of another program (the toolkit would otherwise hold the X server's pointer).
TEST_F(Viewer2UnderX, AfterAnyPressOnAScrollBarTheNextClickReachesTheBarsAndAnotherProgram) {
    WindowManager manager;
    ASSERT_TRUE(manager.Ready()) << "openbox runs";
    ForeignWindow other(1020, 780, Scratch.File("xev.log"));
    ASSERT_TRUE(other.Ready()) << "xev shows its window";
    Show([&] {
        TScrollBar* bar = VBar();
        const int track = bar->Height() - 25;
        const TPoint outside = Point(100, 100);
        struct Case {
            const char* name;
            std::function<bool()> press;
        };
        const Case cases[] = {
            {"a click on the track", [&] { return XClick(bar, 8, track, 1); }},
            {"a drag of the thumb", [&] { return XDrag(bar, 8, 20, bar->ClientToScreen(Point(8, 45))); }},
            {"a press let go outside the window", [&] { return XDrag(bar, 8, track, outside); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            viewer->sb100Click(viewer->sb100);
            viewer->sbFirstClick(viewer->sbFirst);
            ASSERT_EQ(bar->Position(), 0);
            ASSERT_TRUE(c.press());
            EXPECT_TRUE(vclWaitFor([&] { return bar->Position() > 0; }, 3000)) << "the bar scrolled";
            vclProcessEvents(100);
            EXPECT_TRUE(MouseIsFree());
            ASSERT_TRUE(XClick(viewer->sbFit, 5, 5, 1));
            EXPECT_TRUE(vclWaitFor([&] { return viewer->sbFit->Down(); }, 3000)) << "the tool bar got the click";
            ASSERT_TRUE(XClick(viewer->sbNext, 5, 5, 1));
            EXPECT_TRUE(vclWaitFor([&] { return viewer->snrPage->Title() == "2 из 3"; }, 3000))
                << viewer->snrPage->Title();
            const int presses = other.Presses();
            ASSERT_TRUE(other.Click());
            EXPECT_TRUE(vclWaitFor([&] { return other.Presses() > presses; }, 3000)) << "the other window got the click";
        }
    });
}

// The viewer's keys reach it while a scroll bar has the focus after a click on it: the bar keeps
// the arrows from the dialog's focus moves, with Ctrl and without.
TEST_F(Viewer2, TheKeysTurnAndScrollThePagesAfterAClickOnEitherScrollBar) {
    Show([&] {
        viewer->sb100Click(viewer->sb100);  // the page is wider than the window
        for (TScrollBar* bar : {VBar(), HBar()}) {
            SCOPED_TRACE(bar->Name());
            viewer->sbFirstClick(viewer->sbFirst);
            vclUserClick(bar, bar->Width() / 2, bar->Height() / 2);
            ASSERT_EQ(viewer->ActiveControl(), bar) << "a click gives the bar the focus, not " << (viewer->ActiveControl() ? viewer->ActiveControl()->Name() : "none");
            vclKey(bar, VK_DOWN, ssCtrl);
            EXPECT_EQ(viewer->snrPage->Title(), "2 из 3");
            vclKey(bar, VK_DOWN, ssCtrl);
            vclKey(bar, VK_UP, ssCtrl);
            EXPECT_EQ(viewer->snrPage->Title(), "2 из 3");
            viewer->sbFirstClick(viewer->sbFirst);
            HBar()->SetPosition(0);
            const int top = Box()->VertPosition();
            vclKey(bar, VK_DOWN);
            EXPECT_EQ(Box()->VertPosition(), top + VBar()->SmallChange());
            vclKey(bar, VK_RIGHT);
            EXPECT_EQ(Box()->HorzPosition(), HBar()->SmallChange());
            vclKey(bar, VK_LEFT);
            vclKey(bar, VK_UP);
            EXPECT_EQ(Box()->HorzPosition(), 0);
            EXPECT_EQ(Box()->VertPosition(), top);
            EXPECT_EQ(viewer->ActiveControl(), bar) << "no arrow moved the focus";
        }
    });
}

// Clicks on the bars' buttons, boxes and free space leave the focus on the page, where Ctrl+Up and
// Ctrl+Down go on turning it (a panel or the form that took it made the arrows dialog keys).
TEST_F(Viewer2, ClicksOnTheBarsLeaveThePageTheFocusForCtrlArrows) {
    Show([&] {
        vclUserClick(Box(), 5, 5);
        ASSERT_TRUE(Box()->Focused());
        for (TControl* clicked : std::initializer_list<TControl*>{viewer->sbFit, viewer->snrAny, viewer->tbra, viewer->pcb,
                                                                   viewer->snrPage, viewer->paSb}) {
            vclUserClick(clicked, 2, 2);
            EXPECT_TRUE(Box()->Focused()) << clicked->Name();
        }
        Key(VK_DOWN, ssCtrl);
        EXPECT_EQ(viewer->snrPage->Title(), "2 из 3");
        Key(VK_UP, ssCtrl);
        EXPECT_EQ(viewer->snrPage->Title(), "1 из 3");
    });
}
