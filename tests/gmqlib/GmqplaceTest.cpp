#include "gmqlib/Gmqasm.h"
#include "support/Harness.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// The primary monitor with a task bar along its bottom edge, a second one to its left (negative
// coordinates, its own task bar) and one below it.
const WinFakeMonitor kPrimary{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true};
const WinFakeMonitor kLeftMonitor{RECT{-1280, 0, 0, 1024}, RECT{-1280, 0, 0, 994}, false};
const WinFakeMonitor kBelowMonitor{RECT{0, 1080, 1920, 2160}, RECT{0, 1080, 1920, 2120}, false};

using Keys = std::vector<std::pair<String, String>>;

class Placement : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        winSetFakeMonitors({kPrimary});
        ini = std::make_unique<TIniFile>(Scratch.File("Orbelin.ini"));
    }
    void TearDown() override {
        forms.clear();
        delete mainForm;
        AppTest::TearDown();
    }

    TForm* NewForm(const String& name, const TRect& bounds) {
        forms.emplace_back(Construct<TForm>(nullptr));
        TForm* form = forms.back().get();
        form->SetName(name);
        form->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
        return form;
    }

    // The application's main form, as the workbench's main window is.
    TForm* CreateMain(const TRect& bounds) {
        EXPECT_EQ(Application->MainForm(), nullptr) << "another test left a main form";
        Application->CreateForm(mainForm);
        EXPECT_EQ(Application->MainForm(), mainForm);
        mainForm->SetName("fmM");
        mainForm->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
        return mainForm;
    }

    void Store(const String& section, const Keys& keys) {
        for (const auto& [key, value] : keys) ini->WriteString(section, key, value);
    }
    Keys Stored(const String& section) {
        TStringList values;
        ini->ReadSectionValues(section, &values);
        Keys keys;
        for (int i = 0; i < values.Count(); ++i) {
            const String& line = values.Strings(i);
            auto equals = line.find('=');
            keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
        return keys;
    }

    std::unique_ptr<TIniFile> ini;
    std::vector<std::unique_ptr<TForm>> forms;
    TForm* mainForm = nullptr;
};

// A rectangle that prints as left, top, width x height in failure messages.
struct Box {
    Box(const TRect& r) : rect(r) {}
    TRect rect;
    bool operator==(const Box& other) const { return rect == other.rect; }
    friend void PrintTo(const Box& box, std::ostream* out) {
        *out << "(" << box.rect.left << ", " << box.rect.top << " " << box.rect.Width() << "x" << box.rect.Height()
             << ")";
    }
};

Box BoundsOf(const TControl* control) {
    return Bounds(control->Left(), control->Top(), control->Width(), control->Height());
}

}  // namespace

TEST_F(Placement, SizeableWindowOnOneMonitor) {
    struct Case {
        const char* what;
        Keys keys;
        bool centre, useDefault;
        int minWidth, minHeight;
        Box expected;
    };
    // The form starts at (10, 20), 320 x 240; the work area is 1920 x 1040.
    const std::vector<Case> cases = {
        {"nothing stored, centred", {}, true, true, 0, 0, Bounds(800, 400, 200, 100)},
        {"nothing stored, top of the work area", {}, false, true, 0, 0, Bounds(800, 0, 200, 100)},
        {"nothing stored, stays", {}, false, false, 0, 0, Bounds(10, 20, 200, 100)},
        {"nothing stored, minimum size", {}, true, true, 300, 150, Bounds(800, 400, 300, 150)},
        {"inside the work area",
         {{"FFTop", "50"}, {"FFLeft", "100"}, {"FFWidth", "640"}, {"FFHeight", "480"}}, true, true, 0, 0,
         Bounds(100, 50, 640, 480)},
        {"wider than the work area",
         {{"FFTop", "50"}, {"FFLeft", "500"}, {"FFWidth", "3000"}, {"FFHeight", "480"}}, true, true, 0, 0,
         Bounds(0, 50, 1920, 480)},
        {"larger than the work area",
         {{"FFTop", "300"}, {"FFLeft", "500"}, {"FFWidth", "3000"}, {"FFHeight", "2000"}}, true, true, 0, 0,
         Bounds(0, 0, 1920, 1040)},
        {"on a second monitor that is gone",
         {{"FFTop", "200"}, {"FFLeft", "-1000"}, {"FFWidth", "800"}, {"FFHeight", "600"}}, true, true, 0, 0,
         Bounds(0, 200, 800, 600)},
        {"past the bottom right corner",
         {{"FFTop", "900"}, {"FFLeft", "1800"}, {"FFWidth", "640"}, {"FFHeight", "480"}}, true, true, 0, 0,
         Bounds(1280, 560, 640, 480)},
        {"damaged values",
         {{"FFTop", "abc"}, {"FFLeft", ""}, {"FFWidth", "wide"}, {"FFHeight", "12x"}}, true, true, 0, 0,
         Bounds(800, 400, 200, 100)},
        {"sizes below one", {{"FFWidth", "0"}, {"FFHeight", "-40"}}, true, true, 250, 0, Bounds(800, 400, 250, 100)},
        {"extreme values",
         {{"FFTop", "2147483647"}, {"FFLeft", "-2147483648"}, {"FFWidth", "2147483647"}, {"FFHeight", "2147483647"}},
         true, true, 0, 0, Bounds(0, 0, 1920, 1040)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ini->EraseSection("fmFrvm4");
        Store("fmFrvm4", c.keys);
        TForm* form = NewForm("fmFrvm4", Bounds(10, 20, 320, 240));
        form->Constraints().MinWidth = c.minWidth;
        form->Constraints().MinHeight = c.minHeight;
        gmqRestoreFormPlacement(form, ini.get(), c.centre, c.useDefault);
        EXPECT_EQ(BoundsOf(form), c.expected);
    }
}

TEST_F(Placement, SizeableWindowOnSeveralMonitors) {
    struct Case {
        const char* what;
        std::vector<WinFakeMonitor> monitors;
        Keys keys;
        Box expected;
    };
    const std::vector<WinFakeMonitor> leftAndPrimary = {kLeftMonitor, kPrimary};
    const std::vector<WinFakeMonitor> primaryAndBelow = {kPrimary, kBelowMonitor};
    auto at = [](int left, int top, int width, int height) {
        return Keys{{"FFTop", IntToStr(top)}, {"FFLeft", IntToStr(left)}, {"FFWidth", IntToStr(width)},
                    {"FFHeight", IntToStr(height)}};
    };
    const std::vector<Case> cases = {
        {"on the left monitor", leftAndPrimary, at(-1000, 100, 800, 600), Bounds(-1000, 100, 800, 600)},
        {"kept in the left monitor's whole bounds", leftAndPrimary, at(-1000, 900, 800, 600),
         Bounds(-1000, 424, 800, 600)},
        {"wider than the left monitor", leftAndPrimary, at(-1000, 100, 2000, 600), Bounds(-1280, 100, 1280, 600)},
        {"on the primary monitor: its work area", leftAndPrimary, at(100, 900, 800, 600),
         Bounds(100, 440, 800, 600)},
        {"outside every monitor", leftAndPrimary, at(5000, 100, 800, 600), Bounds(1120, 100, 800, 600)},
        {"above the left monitor", leftAndPrimary, at(-1000, -300, 800, 600), Bounds(-1000, 0, 800, 600)},
        {"position incomplete: centred on the primary", leftAndPrimary,
         {{"FFLeft", "-1000"}, {"FFWidth", "800"}, {"FFHeight", "600"}}, Bounds(800, 400, 800, 600)},
        {"upper of two stacked monitors", primaryAndBelow, at(100, 100, 800, 600), Bounds(100, 100, 800, 600)},
        {"lower of two stacked monitors", primaryAndBelow, at(100, 1900, 800, 600), Bounds(100, 1560, 800, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winSetFakeMonitors(c.monitors);
        ini->EraseSection("fmFrviem");
        Store("fmFrviem", c.keys);
        TForm* form = NewForm("fmFrviem", Bounds(10, 20, 320, 240));
        gmqRestoreFormPlacement(form, ini.get(), true, true);
        EXPECT_EQ(BoundsOf(form), c.expected);
    }
}

TEST_F(Placement, SizeableWindowReopensAtItsOffsetFromTheMainWindow) {
    TForm* main = CreateMain(Bounds(100, 100, 160, 45));
    TForm* viewer = NewForm("fmFrviem", Bounds(150, 130, 700, 500));
    gmqSaveFormPlacement(viewer, ini.get());
    EXPECT_EQ(Stored("fmFrviem"), (Keys{{"FFState", "0"}, {"FFTop", "130"}, {"FFLeft", "150"}, {"FFWidth", "700"},
                                        {"FFHeight", "500"}, {"FFTopMF", "30"}, {"FFLeftMF", "50"}}));

    struct Case {
        TRect mainBounds;
        Box expected;
    };
    const std::vector<Case> cases = {
        {Bounds(400, 300, 160, 45), Bounds(450, 330, 700, 500)},
        {Bounds(1500, 800, 160, 45), Bounds(1220, 540, 700, 500)},  // kept inside the work area
        {Bounds(-40, -20, 160, 45), Bounds(10, 10, 700, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Box(c.mainBounds)));
        main->SetBounds(c.mainBounds.left, c.mainBounds.top, c.mainBounds.Width(), c.mainBounds.Height());
        TForm* reopened = NewForm("fmFrviem", Bounds(0, 0, 320, 240));
        gmqRestoreFormPlacement(reopened, ini.get(), true, true);
        EXPECT_EQ(BoundsOf(reopened), c.expected);
    }
}

TEST_F(Placement, RelativeRestoreStaysOnTheMainWindowsMonitor) {
    winSetFakeMonitors({kPrimary, kLeftMonitor});
    CreateMain(Bounds(-1000, 100, 160, 45));
    struct Case {
        const char* what;
        Keys keys;
        Box expected;
    };
    const std::vector<Case> cases = {
        {"at the offset", {{"FFTopMF", "30"}, {"FFLeftMF", "50"}, {"FFWidth", "700"}, {"FFHeight", "500"}},
         Bounds(-950, 130, 700, 500)},
        {"offset onto the primary monitor",
         {{"FFTopMF", "30"}, {"FFLeftMF", "1500"}, {"FFWidth", "700"}, {"FFHeight", "500"}},
         Bounds(-700, 130, 700, 500)},
        {"taller than the monitor", {{"FFTopMF", "30"}, {"FFLeftMF", "50"}, {"FFWidth", "700"}, {"FFHeight", "2000"}},
         Bounds(-950, 0, 700, 1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ini->EraseSection("fmFred4");
        Store("fmFred4", c.keys);
        TForm* editor = NewForm("fmFred4", Bounds(0, 0, 320, 240));
        gmqRestoreFormPlacement(editor, ini.get(), true, true);
        EXPECT_EQ(BoundsOf(editor), c.expected);
    }
}

TEST_F(Placement, OffsetsNeedAMainWindowOtherThanTheForm) {
    TForm* viewer = NewForm("fmFrvm4", Bounds(150, 130, 700, 500));
    gmqSaveFormPlacement(viewer, ini.get());
    gmqSaveDialogPosition(viewer, ini.get());
    EXPECT_FALSE(ini->ValueExists("fmFrvm4", "FFTopMF"));
    EXPECT_FALSE(ini->ValueExists("fmFrvm4", "FFLeftMF"));

    // Stored offsets without a main window: the absolute position is used.
    Store("fmFrvm4", {{"FFTopMF", "30"}, {"FFLeftMF", "50"}});
    TForm* reopened = NewForm("fmFrvm4", Bounds(0, 0, 320, 240));
    gmqRestoreFormPlacement(reopened, ini.get(), true, true);
    EXPECT_EQ(BoundsOf(reopened), Box(Bounds(150, 130, 700, 500)));

    TForm* main = CreateMain(Bounds(100, 100, 400, 300));
    gmqSaveFormPlacement(main, ini.get());
    gmqSaveDialogPosition(main, ini.get());
    EXPECT_FALSE(ini->ValueExists("fmM", "FFTopMF"));
    EXPECT_FALSE(ini->ValueExists("fmM", "FFLeftMF"));
}

TEST_F(Placement, MaximisedWindowKeepsItsNormalRectangle) {
    TForm* viewer = NewForm("fmFrvm4", Bounds(150, 130, 700, 500));
    viewer->SetWindowState(wsMaximized);
    gmqSaveFormPlacement(viewer, ini.get());
    EXPECT_EQ(ini->ReadInteger("fmFrvm4", "FFState", -1), 2);
    ini->UpdateFile();

    TForm* reopened = NewForm("fmFrvm4", Bounds(0, 0, 320, 240));
    gmqRestoreFormPlacement(reopened, ini.get(), true, true);
    gmqRestoreWindowState(reopened, ini->FileName());
    EXPECT_EQ(reopened->WindowState(), wsMaximized);
    EXPECT_EQ(BoundsOf(reopened), Box(Bounds(150, 130, 700, 500)));
}

TEST_F(Placement, WindowStateRestoresOnlyMaximisedForSizingOrSingleBorders) {
    struct Case {
        TBorderStyle border;
        const char* state;
        TWindowState expected;
    };
    const std::vector<Case> cases = {
        {bsSizeable, "2", wsMaximized}, {bsSingle, "2", wsMaximized}, {bsDialog, "2", wsNormal},
        {bsToolWindow, "2", wsNormal},  {bsNone, "2", wsNormal},      {bsSizeable, "1", wsNormal},
        {bsSizeable, "0", wsNormal},    {bsSizeable, "x", wsNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.border << " " << c.state);
        ini->WriteString("fmFred4", "FFState", c.state);
        ini->UpdateFile();
        TForm* form = NewForm("fmFred4", Bounds(0, 0, 320, 240));
        form->SetBorderStyle(c.border);
        gmqRestoreWindowState(form, ini->FileName());
        EXPECT_EQ(form->WindowState(), c.expected);
    }

    TForm* form = NewForm("fmFred4", Bounds(0, 0, 320, 240));
    gmqRestoreWindowState(form, Scratch.File("missing.ini"));
    EXPECT_EQ(form->WindowState(), wsNormal);
}

TEST_F(Placement, DialogPosition) {
    struct Case {
        const char* what;
        std::vector<WinFakeMonitor> monitors;
        Keys keys;
        bool centreVertically;
        TPoint expected;
    };
    const std::vector<WinFakeMonitor> one = {kPrimary};
    const std::vector<WinFakeMonitor> two = {kPrimary, kLeftMonitor};
    // The dialog is 321 x 201 and keeps that size.
    const std::vector<Case> cases = {
        {"nothing stored, centred", one, {}, true, TPoint{799, 419}},
        {"nothing stored, at the top", one, {}, false, TPoint{799, 0}},
        {"stored", one, {{"FFTop", "70"}, {"FFLeft", "90"}}, true, TPoint{90, 70}},
        {"stored past the corner", one, {{"FFTop", "1000"}, {"FFLeft", "1900"}}, true, TPoint{1599, 839}},
        {"stored left of the desktop", one, {{"FFTop", "-50"}, {"FFLeft", "-900"}}, true, TPoint{0, 0}},
        {"damaged", one, {{"FFTop", "?"}, {"FFLeft", "1.5"}}, true, TPoint{799, 419}},
        {"on the left monitor", two, {{"FFTop", "900"}, {"FFLeft", "-1200"}}, true, TPoint{-1200, 823}},
        {"on the primary monitor", two, {{"FFTop", "900"}, {"FFLeft", "1700"}}, true, TPoint{1599, 839}},
        {"only the top stored", two, {{"FFTop", "900"}}, true, TPoint{799, 419}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winSetFakeMonitors(c.monitors);
        ini->EraseSection("fmParams");
        Store("fmParams", c.keys);
        TForm* dialog = NewForm("fmParams", Bounds(5, 5, 321, 201));
        gmqRestoreDialogPosition(dialog, ini.get(), c.centreVertically);
        EXPECT_EQ(BoundsOf(dialog), Box(Bounds(c.expected.x, c.expected.y, 321, 201)));
    }

    // A dialog larger than the work area keeps its size and sticks to the top-left corner.
    winSetFakeMonitors(one);
    Store("fmParams", {{"FFTop", "300"}, {"FFLeft", "300"}});
    TForm* large = NewForm("fmParams", Bounds(0, 0, 2500, 1200));
    gmqRestoreDialogPosition(large, ini.get(), true);
    EXPECT_EQ(BoundsOf(large), Box(Bounds(0, 0, 2500, 1200)));
}

TEST_F(Placement, DialogFollowsTheMainWindow) {
    TForm* main = CreateMain(Bounds(100, 100, 160, 45));
    TForm* dialog = NewForm("fmParams", Bounds(180, 90, 321, 201));
    gmqSaveDialogPosition(dialog, ini.get());
    EXPECT_EQ(Stored("fmParams"), (Keys{{"FFTop", "90"}, {"FFLeft", "180"}, {"FFTopMF", "-10"}, {"FFLeftMF", "80"}}));

    main->SetBounds(600, 400, 160, 45);
    TForm* reopened = NewForm("fmParams", Bounds(0, 0, 321, 201));
    gmqRestoreDialogPosition(reopened, ini.get(), true);
    EXPECT_EQ(BoundsOf(reopened), Box(Bounds(680, 390, 321, 201)));

    // Without an offset it is centred over the main window, halves truncated toward zero.
    TForm* fresh = NewForm("fmAbout", Bounds(0, 0, 321, 201));
    gmqRestoreDialogRelative(fresh, ini.get());
    EXPECT_EQ(BoundsOf(fresh), Box(Bounds(600 - 80, 400 - 78, 321, 201)));
}

TEST_F(Placement, MainWindowSavesStatePositionAndWidthOnly) {
    TForm* main = CreateMain(Bounds(300, 200, 160, 64));
    gmqSaveMainFormPlacement(main, ini.get());
    EXPECT_EQ(Stored("fmM"), (Keys{{"FFState", "0"}, {"FFTop", "200"}, {"FFLeft", "300"}, {"FFWidth", "160"}}));
}

TEST_F(Placement, MainWindowRestore) {
    struct Case {
        const char* what;
        std::vector<WinFakeMonitor> monitors;
        Keys keys;
        int minWidth;
        Box expected;
    };
    const std::vector<WinFakeMonitor> one = {kPrimary};
    const std::vector<WinFakeMonitor> two = {kPrimary, kLeftMonitor};
    // The main window is 64 high and keeps its height.
    const std::vector<Case> cases = {
        {"nothing stored", one, {}, 0, Bounds(710, 0, 500, 64)},
        {"nothing stored, minimum width", one, {}, 160, Bounds(880, 0, 160, 64)},
        {"stored", one, {{"FFTop", "200"}, {"FFLeft", "300"}, {"FFWidth", "700"}}, 160, Bounds(300, 200, 700, 64)},
        {"wider than the work area", one, {{"FFTop", "200"}, {"FFLeft", "300"}, {"FFWidth", "5000"}}, 160,
         Bounds(0, 200, 1920, 64)},
        {"on a monitor that is gone", one, {{"FFTop", "200"}, {"FFLeft", "-1000"}, {"FFWidth", "700"}}, 160,
         Bounds(0, 200, 700, 64)},
        {"on the left monitor", two, {{"FFTop", "100"}, {"FFLeft", "-1000"}, {"FFWidth", "700"}}, 160,
         Bounds(-1000, 100, 700, 64)},
        {"wider than the left monitor", two, {{"FFTop", "100"}, {"FFLeft", "-1000"}, {"FFWidth", "1500"}}, 160,
         Bounds(-1280, 100, 1280, 64)},
        {"wider than the primary's work area", two, {{"FFTop", "100"}, {"FFLeft", "100"}, {"FFWidth", "2500"}}, 160,
         Bounds(0, 100, 1920, 64)},
        {"damaged width", one, {{"FFTop", "200"}, {"FFLeft", "300"}, {"FFWidth", "x"}}, 160,
         Bounds(300, 200, 160, 64)},
    };
    TForm* main = CreateMain(Bounds(0, 0, 160, 64));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winSetFakeMonitors(c.monitors);
        ini->EraseSection("fmM");
        Store("fmM", c.keys);
        main->Constraints().MinWidth = c.minWidth;
        main->SetBounds(0, 0, 160, 64);
        gmqRestoreMainFormPlacement(main, ini.get());
        EXPECT_EQ(BoundsOf(main), c.expected);
    }
}

TEST_F(Placement, MonitorWorkRect) {
    winSetFakeMonitors({kLeftMonitor, kPrimary});
    EXPECT_EQ(Box(gmqGetMonitorWorkRect(MonitorFromPoint(POINT{5, 5}, MONITOR_DEFAULTTONULL))), Box(kPrimary.work));
    EXPECT_EQ(Box(gmqGetMonitorWorkRect(MonitorFromPoint(POINT{-5, 5}, MONITOR_DEFAULTTONULL))),
              Box(kLeftMonitor.monitor));
    EXPECT_EQ(Box(gmqGetMonitorWorkRect(nullptr)), Box(TRect(0, 0, 0, 0)));
}

TEST_F(Placement, NothingHappensWithoutAFormOrAnIniFile) {
    TComponent component(nullptr);
    component.SetName("fmM");
    for (TObject* notAForm : {static_cast<TObject*>(nullptr), static_cast<TObject*>(&component)}) {
        gmqSaveFormPlacement(notAForm, ini.get());
        gmqSaveDialogPosition(notAForm, ini.get());
        gmqSaveMainFormPlacement(notAForm, ini.get());
        gmqRestoreFormPlacement(notAForm, ini.get(), true, true);
        gmqRestoreFormRelative(notAForm, ini.get());
        gmqRestoreDialogPosition(notAForm, ini.get(), true);
        gmqRestoreDialogRelative(notAForm, ini.get());
        gmqRestoreMainFormPlacement(notAForm, ini.get());
        gmqRestoreWindowState(notAForm, ini->FileName());
        EXPECT_EQ(Box(gmqGetFormNormalRect(notAForm)), Box(TRect(0, 0, 0, 0)));
    }
    EXPECT_FALSE(FileExists(ini->FileName()));

    CreateMain(Bounds(100, 100, 160, 45));
    TForm* form = NewForm("fmFrvm4", Bounds(10, 20, 320, 240));
    gmqSaveFormPlacement(form, nullptr);
    gmqSaveDialogPosition(form, nullptr);
    gmqSaveMainFormPlacement(form, nullptr);
    gmqRestoreFormPlacement(form, nullptr, true, true);
    gmqRestoreFormRelative(form, nullptr);
    gmqRestoreDialogPosition(form, nullptr, true);
    gmqRestoreDialogRelative(form, nullptr);
    gmqRestoreMainFormPlacement(form, nullptr);
    EXPECT_EQ(BoundsOf(form), Box(Bounds(10, 20, 320, 240)));
}

TEST_F(Placement, AShownWindowMaximisedKeepsTheRectangleItComesBackTo) {
    TForm* viewer = NewForm("fmFrvm4", Bounds(150, 130, 700, 500));
    viewer->Show();
    viewer->SetWindowState(wsMaximized);
    vclWaitFor([viewer] { return viewer->Width() != 700; }, 2000);
    ASSERT_NE(viewer->Width(), 700) << "the window is maximised";
    gmqSaveFormPlacement(viewer, ini.get());
    EXPECT_EQ(ini->ReadInteger("fmFrvm4", "FFWidth", 0), 700);
    EXPECT_EQ(ini->ReadInteger("fmFrvm4", "FFHeight", 0), 500);
    EXPECT_EQ(ini->ReadInteger("fmFrvm4", "FFLeft", 0), 150);
    viewer->Hide();
}
