/*
 * Tests of the main window (TfmM), run in this process. RecordingMain records the names handed to
 * ViewReport and EditTemplate instead of opening them, and counts requests to bring the window
 * forward while still passing them on to the base. The MainWindow fixture builds a fresh one for
 * each test, with its settings file in the scratch folder. The tests cover loading and saving
 * settings, the two recent-file lists and the submenus built from them, the WM_COPYDATA hand-over
 * message, window placement, menu drawing and the report components. MainWindowUnderX repeats the
 * fixture with real mouse and keyboard input, and skips when no X server is present.
 */
#include "workbench/MFm.h"

#include "workbench/AboutFm.h"
#include "workbench/FrFm.h"
#include "workbench/SayMsgFm.h"

#include "support/Harness.h"
#include "support/XDesktop.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/Wmcd.h"

#include <sys/stat.h>

#include <memory>

namespace {

// The main window with the openers recorded instead of run.
class RecordingMain : public TfmM {
public:
    using TfmM::TfmM;
    // File names passed to ViewReport, in call order; the base opener never runs, so no viewer
    // window appears.
    std::vector<String> Viewed;
    std::vector<String> Edited;
    int Foregrounds = 0;
    // Overriding both openers lets the menu and hand-over tests check which opener a file reached
    // without loading any report.
    void ViewReport(const String& fileName) override { Viewed.push_back(fileName); }
    void EditTemplate(const String& fileName) override { Edited.push_back(fileName); }

protected:
    // Counts the request and still lets the base bring the window forward, so focus behaves as it
    // does in the program.
    void BringWindowToForeground() override {
        ++Foregrounds;
        TfmM::BringWindowToForeground();
    }
};

class MainWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Each test gets its own main window and its own settings file, so no test sees settings
        // written by another.
        main = Construct<RecordingMain>(Application);
        main->IniFileName = Scratch.File("Orbelin.ini");
    }
    void TearDown() override {
        // One test deletes main itself and sets it to nullptr, and deleting nullptr does nothing.
        delete main;
        AppTest::TearDown();
    }

    // A one-byte file is enough to pass the existence checks that the recent lists make.
    String Existing(const String& name) { return Scratch.Write(name, "x"); }

    // The captions of a submenu after "&Общее" was opened.
    std::vector<String> Captions(TMenuItem* menu) {
        std::vector<String> captions;
        for (int i = 0; i < menu->Count(); ++i) captions.push_back(menu->Items(i)->Caption());
        return captions;
    }

    RecordingMain* main = nullptr;
};

}  // namespace

TEST_F(MainWindow, ShowsOnlyCaptionAndMenuBar) {
    main->Show();
    EXPECT_EQ(main->Caption(), "Orbelin");
    EXPECT_EQ(main->Width(), 160);
    EXPECT_EQ(main->ClientHeight(), 0);
    EXPECT_EQ(main->mCom->Caption(), "&Общее");
    EXPECT_EQ(main->mComExit->Caption(), "Вы&ход");
    EXPECT_TRUE(main->mComNew4->Default());
    EXPECT_LT(main->Tag(), 0) << "the starting flag stays until the first activation";
    main->Hide();
}

// Without a settings file the limit is 7 and names are shown short. Each submenu then holds only
// its choose item, tagged -1, which is not the default item.
TEST_F(MainWindow, FirstStartWithoutSettingsShowsOnlyTheChooseItems) {
    main->LoadSettings();
    EXPECT_EQ(main->RecentTemplates->Count(), 0);
    EXPECT_EQ(main->RecentRazaved->Count(), 0);
    EXPECT_EQ(main->GMaxItems, 7);
    EXPECT_FALSE(main->GFullPath);
    main->mComClick(main->mCom);
    ASSERT_EQ(main->mComRep->Count(), 1);
    EXPECT_EQ(main->mComRep->Items(0)->Caption(), "Выбрать отчет ...");
    EXPECT_EQ(main->mComRep->Items(0)->Name(), "mcri1N");
    EXPECT_EQ(main->mComRep->Items(0)->Tag(), -1);
    EXPECT_FALSE(main->mComRep->Items(0)->Default());
    ASSERT_EQ(main->mComEdit->Count(), 1);
    EXPECT_EQ(main->mComEdit->Items(0)->Caption(), "Выбрать бланк ...");
    EXPECT_FALSE(main->mComEdit->Items(0)->Default());
}

TEST_F(MainWindow, LimitIsClampedWhenRead) {
    struct Case {
        const char* stored;
        int expected;
    };
    // The stored limit is clamped to 3..15, and text that is not a number gives the default: "99"
    // gives 15, "0" and "-5" give 3, "abc" gives 7, and "10" stays 10.
    for (Case c : {Case{"99", 15}, Case{"0", 3}, Case{"-5", 3}, Case{"abc", 7}, Case{"10", 10}}) {
        TIniFile(main->IniFileName).WriteString("fmM", "GMaxItems", c.stored);
        main->LoadSettings();
        EXPECT_EQ(main->GMaxItems, c.expected) << c.stored;
    }
}

TEST_F(MainWindow, RecentListsKeepFileOrderTrimAndCutToTheLimit) {
    TIniFile ini(main->IniFileName);
    std::vector<String> files;
    for (int i = 0; i < 9; ++i) files.push_back(Existing("r" + IntToStr(i) + ".fp3"));
    // Keys out of order, blanks around a name, one missing file.
    ini.WriteString("FPS", "3", files[0]);
    ini.WriteString("FPS", "0", "  " + files[1] + "  ");
    ini.WriteString("FPS", "1", Scratch.File("gone.fp3"));
    // Keys 12 to 18 hold files[2] to files[8], so a numeric order of keys would differ from the
    // order in which the entries stand.
    for (int i = 2; i < 9; ++i) ini.WriteString("FPS", IntToStr(10 + i), files[static_cast<std::size_t>(i)]);
    ini.UpdateFile();
    // Entries are taken in the order they stand in the section, not by key: files[0], files[1]
    // (trimmed), gone, then files[2] to files[8], ten in all. Cutting to 7 leaves files[0],
    // files[1], gone and files[2] to files[5]; dropping gone leaves 6.
    main->LoadSettings();
    ASSERT_EQ(main->RecentRazaved->Count(), 6) << "cut to 7, then the missing file dropped";
    EXPECT_EQ(main->RecentRazaved->Strings(0), files[0]);
    EXPECT_EQ(main->RecentRazaved->Strings(1), files[1]);
    EXPECT_EQ(main->RecentRazaved->Strings(2), files[2]);

    // Saving renumbers the keys from 0 in list order, so the sparse keys 3, 0, 12… come back as 0
    // to 5.
    main->SaveSettings();
    TStringList keys;
    TIniFile(main->IniFileName).ReadSection("FPS", &keys);
    ASSERT_EQ(keys.Count(), 6);
    for (int i = 0; i < keys.Count(); ++i) EXPECT_EQ(keys.Strings(i), IntToStr(i));
}

TEST_F(MainWindow, SettingsAreWrittenOnCloseOnlyWhenTheFileCanBeWritten) {
    main->LoadSettings();
    main->GMaxItems = 9;
    main->GFullPath = true;
    main->RecentTemplates->Add(Existing("a.fr3"));
    TCloseAction action = caHide;
    // Closing, even with caHide, writes the settings: GFullPath as "1", and templates under FRS.
    main->FormClose(main, action);
    TIniFile ini(main->IniFileName);
    EXPECT_EQ(ini.ReadInteger("fmM", "GMaxItems", 0), 9);
    EXPECT_EQ(ini.ReadString("fmM", "GFullPath", ""), "1");
    EXPECT_EQ(ini.ReadString("FRS", "0", ""), Scratch.File("a.fr3"));
    EXPECT_TRUE(ini.SectionExists("fmM"));
    EXPECT_FALSE(ini.ValueExists("fmM", "GFRLastRep"));

    String before = Scratch.Read("Orbelin.ini");
    // Once the file can't be written, SaveSettings must neither throw nor change it; the bytes are
    // compared with the copy read before.
    chmod(main->IniFileName.c_str(), 0444);
    main->GMaxItems = 4;
    EXPECT_NO_THROW(main->SaveSettings());
    EXPECT_EQ(Scratch.Read("Orbelin.ini"), before);
}

TEST_F(MainWindow, RecentItemsCarryTheirImageByExtension) {
    main->LoadSettings();
    // The image depends on the extension and ignores its case: .FRP gives 4, .fp3 and .f3z give 5,
    // .fr3 gives 7, .FRF gives 6.
    for (const char* name : {"a.FRP", "b.fp3", "c.f3z"}) main->RecentRazaved->Add(Existing(name));
    for (const char* name : {"d.fr3", "e.FRF"}) main->RecentTemplates->Add(Existing(name));
    main->mComClick(main->mCom);
    ASSERT_EQ(main->mComRep->Count(), 5);
    EXPECT_EQ(main->mComRep->Items(0)->ImageIndex(), 4);
    EXPECT_EQ(main->mComRep->Items(1)->ImageIndex(), 5);
    EXPECT_EQ(main->mComRep->Items(2)->ImageIndex(), 5);
    // Recent items are named mcri and their index and carry that index as Tag. A separator named
    // mcriSep and the default choose item follow them.
    EXPECT_EQ(main->mComRep->Items(2)->Name(), "mcri2");
    EXPECT_EQ(main->mComRep->Items(2)->Tag(), 2);
    EXPECT_EQ(main->mComRep->Items(3)->Name(), "mcriSep");
    EXPECT_TRUE(main->mComRep->Items(4)->Default());
    EXPECT_EQ(main->mComEdit->Items(0)->ImageIndex(), 7);
    EXPECT_EQ(main->mComEdit->Items(1)->ImageIndex(), 6);
    // Opening the menu again rebuilds the items under the same names.
    main->mComClick(main->mCom);
    EXPECT_EQ(main->mComRep->Count(), 5);
}

TEST_F(MainWindow, ChoosingThroughTheDialogAddsAtTheEndOnlyANewName) {
    main->LoadSettings();
    main->GMaxItems = 3;
    String a = Existing("a.fp3"), b = Existing("b.fp3"), c = Existing("c.fp3"), d = Existing("d.frp");
    for (const auto& f : {a, b, c}) main->RecentRazaved->Add(f);
    main->mComClick(main->mCom);
    TMenuItem* choose = main->mComRep->Items(main->mComRep->Count() - 1);

    // The answers are used in order. Upper-case b is viewed but not added, because names match
    // without regard to case. d is added with the list full at the limit of 3, so it replaces the
    // last entry. The empty answer cancels and opens nothing.
    AnswerFileDialogs({AnsiUpperCase(b), d, ""});
    choose->Click();
    EXPECT_EQ(main->RecentRazaved->Count(), 3) << "a name differing in case only is not added";
    choose->Click();
    ASSERT_EQ(main->RecentRazaved->Count(), 3);
    EXPECT_EQ(main->RecentRazaved->Strings(2), d) << "the last entry gives way to the new file";
    choose->Click();
    EXPECT_EQ(main->Viewed, (std::vector<String>{AnsiUpperCase(b), d}));
    EXPECT_EQ(DialogTitles.front(), "Файлы отчетов ");
    EXPECT_EQ(main->odv->Filter(), "Файлы отчетов (*.frp,*.fp3,*.f3z)|*.frp;*.fp3;*.f3z");
    EXPECT_EQ(main->odv->InitialDir(), main->GFROpenDir);
}

TEST_F(MainWindow, AMissingRecentFileIsReportedAndKept) {
    main->LoadSettings();
    String gone = Scratch.File("gone.fr3");
    main->RecentTemplates->Add(gone);
    TMenuItem item(nullptr);
    // Tag 0 picks the first recent template, which is the missing file.
    item.SetTag(0);
    String caption, text;
    AnswerModal([&](TCustomForm* form) {
        auto* box = dynamic_cast<TfmSayMsg*>(form);
        ASSERT_TRUE(box);
        caption = vclWindowTitle(box);
        text = box->lblMess->Caption();
        // The box is a TfmSayMsg, closed by clicking its OK button. The test expects the single
        // tone pair {300, 200}, and the entry stays in the list.
        vclClick(box->bbOk, 10, 10);
    });
    main->RecentTemplateClick(&item);
    EXPECT_EQ(text, "Файл " + gone + " не найден!");
    EXPECT_EQ(caption, "Внимание !");
    EXPECT_EQ(Tones, (std::vector<std::pair<DWORD, DWORD>>{{300, 200}}));
    EXPECT_EQ(main->RecentTemplates->Count(), 1);
    EXPECT_TRUE(main->Edited.empty());
}

TEST_F(MainWindow, CheckRecentListDropsMissingFilesAndKeepsOrder) {
    main->GMaxItems = 5;
    String a = Existing("a.fp3"), b = Existing("b.fp3");
    for (const auto& f : {Scratch.File("x.fp3"), a, Scratch.File("y.fp3"), b}) main->RecentRazaved->Add(f);
    // x.fp3 and y.fp3 don't exist and are dropped, while a and b keep their order. RecentIndexOf
    // ignores case, and a null list gives -1 and is not an error.
    main->CheckRecentList(main->RecentRazaved);
    ASSERT_EQ(main->RecentRazaved->Count(), 2);
    EXPECT_EQ(main->RecentRazaved->Strings(0), a);
    EXPECT_EQ(main->RecentIndexOf(main->RecentRazaved, AnsiUpperCase(b)), 1);
    EXPECT_EQ(main->RecentIndexOf(nullptr, b), -1);
    EXPECT_NO_THROW(main->CheckRecentList(nullptr));
}

// ---------------------------------------------------------------------------------------------
// The hand-over message

namespace {

LRESULT SendCopyData(TfmM* main, ULONG_PTR id, const String& name, HWND sender) {
    _TGMQWmcdMsgOrbelinOpenfile record;
    // Only the name's characters are copied; cbData counts one byte more, and the name is read up
    // to a terminator or cbData, whichever comes first.
    std::copy(name.begin(), name.end(), record.Name);
    COPYDATASTRUCT data{id, static_cast<DWORD>(name.size() + 1), &record};
    // Perform calls the window procedure directly and returns its result, so the answer can be
    // checked without a second process.
    return main->Perform(WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
}

}  // namespace

TEST_F(MainWindow, HandOverIsAcceptedOnlyWithItsIdentifierAndAlwaysAnswered) {
    String report = Existing("report.FRP");
    HWND sender = Application->Handle();
    struct Case {
        ULONG_PTR id;
        bool accepted;
    };
    // Every message is answered with 1, accepted or not. Only the listed identifiers lead to a
    // view.
    for (Case c : {Case{0x50FA0FE6, true}, Case{0x50FAFFE6, true}, Case{0x50FB0FE6, false}, Case{0x50FA0FE7, false}}) {
        main->Viewed.clear();
        EXPECT_EQ(SendCopyData(main, c.id, report, sender), 1);
        EXPECT_EQ(main->Viewed.size(), c.accepted ? 1u : 0u) << std::hex << c.id;
    }
    main->Viewed.clear();
    // 0x7777 is not a window handle, so the message is answered but the file is not opened.
    EXPECT_EQ(SendCopyData(main, WmcdMsgOpenfileId, report, reinterpret_cast<HWND>(0x7777)), 1);
    EXPECT_TRUE(main->Viewed.empty()) << "wParam must be a window";
    EXPECT_EQ(main->Perform(WM_COPYDATA, reinterpret_cast<WPARAM>(sender), 0), 1) << "no data";
}

TEST_F(MainWindow, HandOverOpensByExtension) {
    HWND sender = Application->Handle();
    String templ = Existing("t.fr3"), text = Existing("notes.txt"), compressed = Existing("c.F3Z");
    // Each name goes to its opener by extension, ignoring case: .fr3 goes to the designer, .F3Z to
    // the viewer, and .txt to neither.
    for (const auto& name : {templ, text, compressed}) SendCopyData(main, WmcdMsgOpenfileId, name, sender);
    EXPECT_EQ(main->Edited, std::vector<String>{templ});
    EXPECT_EQ(main->Viewed, std::vector<String>{compressed});
}

TEST_F(MainWindow, HandOverWhileAWindowIsUpBringsItToTheFront) {
    class Probe : public TfmAbout {
    public:
        using TfmAbout::TfmAbout;
        int Foregrounds = 0;

    protected:
        void BringWindowToForeground() override { ++Foregrounds; }
    };
    auto* viewer = Construct<Probe>(main);
    viewer->Show();
    // With fmAbout set, a window counts as up. The hand-over brings it forward once and opens
    // nothing. The global is cleared before the checks so that it doesn't point to the probe that
    // main owns and will delete.
    fmAbout = viewer;
    SendCopyData(main, WmcdMsgOpenfileId, Existing("r.fp3"), Application->Handle());
    fmAbout = nullptr;
    EXPECT_EQ(viewer->Foregrounds, 1);
    EXPECT_TRUE(main->Viewed.empty());
}

TEST_F(MainWindow, AHandOverNameIsReadUpToItsEndOrTheDataSize) {
    char bytes[8] = {'/', 't', 'm', 'p', '/', 'a', 'b', 'c'};  // no terminator
    // cbData of 5 limits the read to the first five of eight unterminated bytes, "/tmp/". A null
    // lpData gives an empty name.
    COPYDATASTRUCT data{WmcdMsgOpenfileId, 5, bytes};
    EXPECT_EQ(WmcdReadFileName(data), "/tmp/");
    data.lpData = nullptr;
    EXPECT_EQ(WmcdReadFileName(data), "");
}

TEST_F(MainWindow, AWindowClosedBeforeItWasShownLeavesTheSettingsFileAsItWas) {
    // A window closed before it was ever shown must leave the file byte for byte as it was,
    // including its recent lists.
    String text = "[fmM]\nGMaxItems=9\n[FPS]\n0=" + Existing("a.fp3") + "\n[FRS]\n0=" + Existing("b.fr3") + "\n";
    Scratch.Write("Orbelin.ini", text);
    main->Close();
    EXPECT_EQ(Scratch.Read("Orbelin.ini"), text);
}

TEST_F(MainWindow, PlacementIsWrittenOnCloseAndRestoredOnShow) {
    // There is one fake monitor: the screen is 1920 by 1080 and the work area 1920 by 1040.
    winSetFakeMonitors({{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true}});
    main->Show();
    EXPECT_EQ(main->Top(), 0) << "without settings: top of the work area, centred";
    // Centring the 160-pixel window gives (1920 - 160) / 2 = 880.
    EXPECT_EQ(main->Left(), (1920 - 160) / 2);
    main->SetBounds(300, 200, main->Width(), main->Height());
    main->Close();
    TIniFile ini(main->IniFileName);
    // FFState 0 is the state saved for a window that is neither minimised nor maximised here.
    EXPECT_EQ(ini.ReadInteger("fmM", "FFState", -1), 0);
    EXPECT_EQ(ini.ReadInteger("fmM", "FFTop", -1), 200);
    EXPECT_EQ(ini.ReadInteger("fmM", "FFLeft", -1), 300);
    EXPECT_EQ(ini.ReadInteger("fmM", "FFWidth", -1), 160);

    delete main;
    // A new window on the same file restores the left, top and width that were written on close.
    main = Construct<RecordingMain>(Application);
    main->IniFileName = ini.FileName();
    main->Show();
    EXPECT_EQ(main->Left(), 300);
    EXPECT_EQ(main->Top(), 200);
    EXPECT_EQ(main->Width(), 160);
    main->Hide();
}

TEST_F(MainWindow, TheMenuIsDrawnByTheOwnerDrawnMainMenuWithItsColours) {
    main->Show();
    EXPECT_EQ(main->mMenu->SelectBarColor(), static_cast<TColor>(0xD2BDB5));
    EXPECT_EQ(main->mMenu->StandardCheckMarkColor(), clNavy);
    main->RecentRazaved->Add(Existing("a.frp"));
    auto entries = vclOpenSubMenu(main->mCom);
    ASSERT_GE(entries.size(), 4u);
    TMenuItem* recent = main->mComRep->Items(0);
    // Items built when the submenu opens must get the owner-draw handler too, or they would be
    // drawn plainly.
    EXPECT_TRUE(recent->OnAdvancedDrawItem) << "items made when the menu opens are drawn by the menu too";
    TBitmap bitmap;
    vclPaintSubMenu(main->mComRep, &bitmap, recent);
    TRect hot = vclMenuItemRect(recent);
    // With one recent entry the report submenu holds that entry, the separator and the choose
    // item, so index 2 is the choose item.
    TRect choose = vclMenuItemRect(main->mComRep->Items(2));
    EXPECT_EQ(PixelAt(&bitmap, hot.left, hot.top), static_cast<TColor>(0xC08080)) << "selection bar border";
    // The icon bar fades from its colour at the left edge.
    TColor bar = PixelAt(&bitmap, choose.left, choose.top + 2);
    // Each of the three colour bytes of the pixel is within 2 of 0xDA at the bar's left edge.
    for (int shift : {0, 8, 16}) EXPECT_NEAR((bar >> shift) & 0xFF, 0xDA, 2) << "icon bar";
    main->Hide();
}

namespace {

class MainWindowUnderX : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
    }
    // The middle of an entry's rectangle in the menu or menu bar whose top left corner is at origin.
    static TPoint Middle(TPoint origin, const TRect& entry) {
        // Integer halves of the entry's edges, moved by origin from menu coordinates to screen
        // coordinates.
        return Point(origin.x + (entry.left + entry.right) / 2, origin.y + (entry.top + entry.bottom) / 2);
    }
};

}  // namespace

// With a real mouse and keyboard: "Общее" opened by a click and the submenu of "Просмотр отчета"
// by resting the mouse on it, Right enters that submenu as it does one opened by keys, so Enter
// opens its first entry, the recent report, and the "?" menu stays shut.
TEST_F(MainWindowUnderX, RightEntersTheSubmenuTheMouseOpened) {
    WindowManager manager;
    ASSERT_TRUE(manager.Ready()) << "openbox runs";
    main->Show();
    ASSERT_TRUE(vclWaitFor([this] { return main->Active(); }, 3000)) << "activated";
    const String recent = Existing("recent.fp3");
    main->RecentRazaved->Add(recent);
    const TPoint com = Middle(vclScreenRect(main).TopLeft(), vclMenuItemRect(main->mCom));
    const TPoint client = main->ScreenToClient(com);
    ASSERT_TRUE(XClick(main, client.x, client.y, 1));
    ASSERT_TRUE(vclWaitFor([] { return !vclOpenMenuRect().IsEmpty(); }, 3000)) << "Общее opened";
    const TRect comMenu = vclOpenMenuRect();
    ASSERT_TRUE(XMoveMouse(Middle(comMenu.TopLeft(), vclMenuItemRect(main->mComRep))));
    // The submenu counts as open when an open menu starts at the right edge of the "Общее" menu,
    // less 10 pixels of overlap.
    ASSERT_TRUE(vclWaitFor([&] { return vclOpenMenuRect().left >= comMenu.right - 10; }, 3000)) << "the submenu opened";
    const TRect submenu = vclOpenMenuRect();
    ASSERT_TRUE(XKey("Right"));
    vclProcessEvents(200);
    const TRect open = vclOpenMenuRect();
    // Right must leave the same submenu open with the keys, not move on along the menu bar.
    EXPECT_TRUE(EqualRect(&open, &submenu)) << "the submenu still has the keys";
    ASSERT_TRUE(XKey("Return"));
    EXPECT_TRUE(vclWaitFor([this] { return !main->Viewed.empty(); }, 3000));
    EXPECT_EQ(main->Viewed, std::vector<String>{recent});
    main->Hide();
}

TEST_F(MainWindow, CarriesTheReportComponentsAndTheHiddenHolderForm) {
    ASSERT_NE(fmFr, nullptr);
    // fmFr is created with main as its owner and stays hidden. Deleting main resets the global to
    // null, which the test checks at its end.
    EXPECT_EQ(fmFr->Owner(), main);
    EXPECT_FALSE(fmFr->Showing());
    EXPECT_FALSE(fmFr->XLSExport->ShowDialog());
    EXPECT_FALSE(fmFr->XLSExport->CellsMerged());
    EXPECT_FALSE(fmFr->RTFExport->OpenAfterExport());
    EXPECT_TRUE(fmFr->RTFExport->Wysiwyg());
    // The components placed only for their kinds.
    for (const char* name : {"frTextExport1", "frRTFExport1", "frCSVExport1", "frHTMExport1", "frBMPExport1",
                             "frJPEGExport1", "frTIFFExport1", "frTextAdvExport1", "frHTMLTableExport1"})
        EXPECT_NE(dynamic_cast<TfrExportFilter*>(fmFr->FindComponent(name)), nullptr) << name;
    for (const char* name : {"frDialogControls1", "frRichObject1", "frShapeObject1", "frBarCodeObject1",
                             "frRoundRectObject1", "frCrossObject1", "frOLEObject1", "frCheckBoxObject1",
                             "frADOComponents1"})
        EXPECT_NE(dynamic_cast<TfrAddInComponent*>(fmFr->FindComponent(name)), nullptr) << name;
    EXPECT_EQ(fmFr->frCSVExport1->Delimiter(), ";");
    EXPECT_TRUE(fmFr->frHTMLTableExport1->OpenAfterExport());
    EXPECT_TRUE(fmFr->frHTMLTableExport1->Multipage());
    EXPECT_EQ(main->frR2->Dataset(), main->frUD2);
    EXPECT_FALSE(main->frR2->ShowProgress());
    EXPECT_EQ(main->frR4->DataSet(), main->frUD4);
    EXPECT_EQ(main->frR4->DataSetName(), "frUD4");
    EXPECT_EQ(main->frR4->IniFile(), "\\Software\\Orbelin");
    EXPECT_EQ(main->frR4->PrintOptions()->Printer(), "По умолчанию");
    EXPECT_FALSE(main->frR4->StoreInDFM());
    main->Show();
    String temp = main->frR4->EngineOptions()->TempDir();
    EXPECT_FALSE(temp.empty());
    // The temporary folder is set only once the window shows, without a trailing '/'.
    EXPECT_NE(temp.back(), '/') << "the temporary folder without its trailing separator";
    main->Hide();
    delete main;
    main = nullptr;
    EXPECT_EQ(fmFr, nullptr);
}
