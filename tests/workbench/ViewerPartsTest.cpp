// The placement the two viewers keep under a real window manager, opened from the main window as
// a user opens them.
#include "workbench/ViewerParts.h"

#include "report/ReportSamples.h"
#include "support/Harness.h"
#include "support/XDesktop.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "workbench/FrviemFm.h"
#include "workbench/Frvm4Fm.h"
#include "workbench/MFm.h"

namespace {

class ViewerPlacementUnderX : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
        // The viewers keep their offset from the main form, as in the program.
        Application->CreateForm(fmM);
        main = fmM;
        ASSERT_EQ(Application->MainForm(), main);
        main->IniFileName = Scratch.File("Orbelin.ini");
        ReportSamples::WriteAll(Scratch.Path());
    }
    void TearDown() override {
        delete main;
        AppTest::TearDown();
    }

    // Opens the report from the main window; while its viewer is up and active, whileUp runs with
    // the viewer and its X window, then Esc closes it.
    void View(const String& file, const std::function<void(TForm* viewer, unsigned long window)>& whileUp) {
        // The viewer takes its answer from the key.
        AnswerModal([](TCustomForm*) {});
        XDriveModalWindow(1, "Escape", [&] { main->ViewReport(file); }, [&](unsigned long window) {
            TForm* viewer = fmFrvm4 ? static_cast<TForm*>(fmFrvm4) : static_cast<TForm*>(fmFrviem);
            ASSERT_NE(viewer, nullptr);
            whileUp(viewer, window);
        });
    }
    // Waits for the viewer to take the state and the size it brings.
    static bool ComesTo(TForm* viewer, TWindowState state) {
        const bool maximised = state == wsMaximized;
        return vclWaitFor([&] { return (viewer->WindowState() == wsMaximized) == maximised; }, 5000) &&
               vclWaitFor([&] { return (viewer->Width() >= 1000) == maximised; }, 5000);
    }
    // The stored state and rectangle and the offset from the main form, as one line.
    String Placement(const String& section) {
        TIniFile ini(main->IniFileName);
        String line;
        for (const char* key : {"FFState", "FFLeft", "FFTop", "FFWidth", "FFHeight", "FFLeftMF", "FFTopMF"})
            line += String(key) + "=" + ini.ReadString(section, key, "-") + " ";
        return line;
    }
    String ExpectedPlacement(int state, const TRect& normal) {
        return "FFState=" + IntToStr(state) + " FFLeft=" + IntToStr(normal.left) + " FFTop=" + IntToStr(normal.top) +
               " FFWidth=" + IntToStr(normal.Width()) + " FFHeight=" + IntToStr(normal.Height()) +
               " FFLeftMF=" + IntToStr(normal.left - main->Left()) + " FFTopMF=" + IntToStr(normal.top - main->Top()) +
               " ";
    }

    TfmM* main = nullptr;
};

}  // namespace

// A viewer maximised and closed saves the place it has when not maximised; reopened maximised and
// closed, round after round, it saves that same place, and brought back from maximised it stands
// there again and keeps it.
TEST_F(ViewerPlacementUnderX, AViewerClosedMaximisedSavesItsNormalPlaceEveryRound) {
    WindowManager manager;
    ASSERT_TRUE(manager.Ready()) << "openbox runs";
    main->Show();
    struct Case {
        const char* section;
        const char* file;
    };
    for (const Case& c : {Case{"fmFrvm4", "invoice.fp3"}, Case{"fmFrviem", "invoice.frp"}}) {
        SCOPED_TRACE(c.section);
        const String file = Scratch.File(c.file);
        {
            TIniFile ini(main->IniFileName);
            ini.WriteInteger(c.section, "FFTop", 200);
            ini.WriteInteger(c.section, "FFLeft", 150);
            ini.WriteInteger(c.section, "FFWidth", 700);
            ini.WriteInteger(c.section, "FFHeight", 500);
            ini.UpdateFile();
        }
        TRect normal;
        View(file, [&](TForm* viewer, unsigned long window) {
            normal = viewer->BoundsRect();
            ASSERT_TRUE(XRequestWindowState(window, "add,maximized_vert,maximized_horz"));
            EXPECT_TRUE(ComesTo(viewer, wsMaximized));
        });
        EXPECT_EQ(normal, Bounds(150, 200, 700, 500)) << "the viewer opened where it was stored";
        EXPECT_EQ(Placement(c.section), ExpectedPlacement(wsMaximized, normal));
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(testing::Message() << "reopened maximised, round " << round);
            View(file, [&](TForm* viewer, unsigned long) { EXPECT_TRUE(ComesTo(viewer, wsMaximized)); });
            EXPECT_EQ(Placement(c.section), ExpectedPlacement(wsMaximized, normal));
        }
        View(file, [&](TForm* viewer, unsigned long window) {
            ASSERT_TRUE(ComesTo(viewer, wsMaximized));
            ASSERT_TRUE(XRequestWindowState(window, "remove,maximized_vert,maximized_horz"));
            EXPECT_TRUE(ComesTo(viewer, wsNormal));
            EXPECT_TRUE(vclWaitFor([&] { return viewer->BoundsRect() == normal; }, 3000))
                << "back from maximised at " << viewer->Left() << ", " << viewer->Top();
        });
        EXPECT_EQ(Placement(c.section), ExpectedPlacement(wsNormal, normal));
    }
    main->Hide();
}
