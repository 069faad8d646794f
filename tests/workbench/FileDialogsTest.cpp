// The file dialogs of every window of the program, driven by real keys under a window manager.
#include "workbench/MFm.h"

#include "report/Fr3Format.h"
#include "report/FrfFormat.h"
#include "report/ReportDesigner.h"
#include "report/ReportFiles.h"
#include "report/ReportSamples.h"
#include "support/Harness.h"
#include "support/XDesktop.h"
#include "vcl/CommDlg.h"
#include "vcl/SysUtils.h"
#include "workbench/FrviemFm.h"
#include "workbench/Frvm4Fm.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>

namespace {

class FileDialogsUnderX : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
        manager = std::make_unique<WindowManager>();
        ASSERT_TRUE(manager->Ready()) << "openbox runs";
        vclFileDialogHook = nullptr;
        savedDir = GetCurrentDir();
        SetCurrentDir(Scratch.Path());
        for (const char* name :
             {"inv.fp3", "inv.frp", "inv.fr3", "inv.frf", "other.fp3", "other.frp", "other.fr3", "other.frf"})
            Write(name);
        main = Construct<TfmM>(Application);
        main->IniFileName = Scratch.File("Orbelin.ini");
        main->Show();
        // After the settings the window reads as it shows.
        main->GFROpenDir = main->GFRBlankDir = Scratch.Path();
        ASSERT_TRUE(vclWaitFor([this] { return main->Active(); }, 5000)) << "the main window is active";
    }
    void TearDown() override {
        delete main;
        if (!savedDir.empty()) SetCurrentDir(savedDir);
        AppTest::TearDown();
    }

    // A sample report or template in the format its extension names.
    void Write(const String& name) {
        const String file = Scratch.File(name);
        const String ext = ExtractFileExt(name);
        const TReportFileKind kind = ext == ".fp3" || ext == ".frp" ? fkPrepared : fkTemplate;
        const TReportDocument invoice = ReportSamples::Invoice();
        WriteReportFile(file, ext == ".fp3" || ext == ".fr3" ? SaveFr3(invoice, kind, file) : SaveFrf(invoice, kind, file));
    }

    // Puts up a file dialog as a person does, by the click, and once the window manager has made it
    // active types into it (the name field's text selected first) and presses Return; answers
    // whether the dialog came up.
    static bool TypeIntoDialogAndReturn(const std::function<bool()>& click, const std::function<void()>& type) {
        bool came = false;
        const auto open = [&] { EXPECT_TRUE(click()) << "the clicks were made, and each menu they open opened"; };
        XDriveModalWindow(Application->ModalLevel() + 1, "Return", open, [&](unsigned long) {
            came = true;
            // The hand leaves the mouse where no hint shows.
            XMoveMouse(Point(Screen->Width() - 1, Screen->Height() - 1));
            XKey("ctrl+a");
            type();
        });
        return came;
    }

    // Types the name slowly enough for the list of suggestions to show under it, and answers
    // whether it showed on the screen.
    static bool TypeUntilSuggested(const String& typed) {
        for (char c : typed) {
            XType(String(1, c), 0);
            vclProcessEvents(120);
        }
        return vclWaitFor([] { return vclPopupOpen() && !XWindowsOverTheOthers().empty(); }, 5000);
    }

    // Types the name and answers what reached the dialog's name field.
    static String TypeName(const String& typed) {
        XType(typed, 0);
        vclWaitFor([&] { return vclFileDialogTypedName() == typed; }, 3000);
        return vclFileDialogTypedName();
    }

    std::unique_ptr<WindowManager> manager;
    TfmM* main = nullptr;
    String savedDir;
};

}  // namespace

// Return over the suggestions confirms the name as it stands, in every file dialog: the list goes
// with its dialog, so that nothing stays on the screen above the windows and the next click on the
// window reaches it; the dialog that click opens takes the keys, and its Return opens or saves
// what was typed.
TEST_F(FileDialogsUnderX, ReturnOverTheSuggestionsLeavesNoListAndTheNextDialogTakesTheKeys) {
    using Body = std::function<void(TCustomForm* window)>;
    // The main window, or a viewer or designer it opens, up while the body runs.
    const auto mainWindow = [this](const Body& body) { body(main); };
    const auto opened = [this](const String& name) {
        return [this, name](const Body& body) {
            AnswerModal([body](TCustomForm* window) {
                // As the user's keys find it.
                EXPECT_TRUE(vclWaitFor([window] { return window->Active(); }, 5000)) << "the window is active";
                body(window);
                window->SetModalResult(mrCancel);
            });
            const String file = Scratch.File(name);
            if (ExtractFileExt(name) == ".fp3" || ExtractFileExt(name) == ".frp") main->ViewReport(file);
            else main->EditTemplate(file);
        };
    };
    // The clicks that open a dialog: on a tool bar's button, or through the menus.
    const auto middleOf = [](TControl* control) {
        return XClick(control, control->Width() / 2, control->Height() / 2, 1);
    };
    const auto chooseOf = [this](TMenuItem* recent) {
        return [this, recent](TCustomForm*) {
            return XOpenMenu(main, main->mCom) && XOpenMenu(main, recent) &&
                   XClickMenuEntry(main, recent->Items(recent->Count() - 1));
        };
    };
    const auto designerMenu = [](TMenuItem* (TReportDesigner::*entry)() const) {
        return [entry](TCustomForm* window) {
            TMenuItem* item = (dynamic_cast<TReportDesigner*>(window)->*entry)();
            return XOpenMenu(window, item->Parent()) && XClickMenuEntry(window, item);
        };
    };
    const struct {
        const char* name;
        std::function<void(const Body&)> within;
        std::function<bool(TCustomForm* window)> click;
        const char* typed;
        // A save writes this file; an open in the main window opens a window, closed at once.
        const char* written;
        bool opensWindow;
    } roads[] = {
        {"the main window's reports", mainWindow, chooseOf(main->mComRep), "inv.fp3", nullptr, true},
        {"the main window's templates", mainWindow, chooseOf(main->mComEdit), "inv.fr3", nullptr, true},
        {"the 4.x viewer's open", opened("inv.fp3"), [&](TCustomForm*) { return middleOf(fmFrvm4->sbLoad); },
         "inv.fp3", nullptr, false},
        {"the 4.x viewer's save", opened("inv.fp3"), [&](TCustomForm*) { return middleOf(fmFrvm4->sbSave); },
         "in", "in.fp3", false},
        {"the 2.x viewer's open", opened("inv.frp"), [&](TCustomForm*) { return middleOf(fmFrviem->sbLoad); },
         "inv.frp", nullptr, false},
        {"the 2.x viewer's save", opened("inv.frp"), [&](TCustomForm*) { return middleOf(fmFrviem->sbSave); },
         "in", "in.frp", false},
        {"the 4.x designer's save as", opened("inv.fr3"), designerMenu(&TReportDesigner::SaveAsItem), "in", "in.fr3",
         false},
        {"the 2.x designer's open", opened("inv.frf"), designerMenu(&TReportDesigner::OpenItem), "inv.frf", nullptr,
         false},
        {"the 2.x designer's save as", opened("inv.frf"), designerMenu(&TReportDesigner::SaveAsItem), "in", "in.frf",
         false},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        const String ext = ExtractFileExt(road.written ? road.written : road.typed);
        // The next dialog saves a new file, or opens another one than the first.
        const String next = road.written ? String("zz") : "other" + ext;
        road.within([&](TCustomForm* window) {
            auto shown = std::make_shared<String>();
            const auto click = [&] { return road.click(window); };
            for (int dialog = 0; road.opensWindow && dialog < 2; ++dialog)
                AnswerModal([shown](TCustomForm* form) {
                    *shown = vclWindowTitle(form);
                    form->SetModalResult(mrCancel);
                });
            bool suggested = false;
            EXPECT_TRUE(TypeIntoDialogAndReturn(click, [&] { suggested = TypeUntilSuggested(road.typed); }))
                << "the click opened the dialog";
            EXPECT_TRUE(suggested) << "the suggestions showed under " << road.typed;
            EXPECT_TRUE(vclWaitFor([] { return XWindowsOverTheOthers().empty(); }, 2000))
                << "nothing is left on the screen above the windows";
            EXPECT_FALSE(vclPopupOpen()) << "a list of suggestions outlived its dialog";
            if (road.written) {
                EXPECT_TRUE(FileExists(Scratch.File(road.written))) << road.written;
            }

            String reached;
            EXPECT_TRUE(TypeIntoDialogAndReturn(click, [&] { reached = TypeName(next); }))
                << "the next click on the window opened the next dialog";
            EXPECT_EQ(reached, next) << "the next dialog took the keys";
            if (road.written) {
                EXPECT_TRUE(FileExists(Scratch.File(next + ext))) << "its Return saved " << next + ext;
            } else {
                EXPECT_THAT(road.opensWindow ? *shown : vclWindowTitle(window), testing::HasSubstr(next))
                    << "its Return opened " << next;
            }
        });
    }
}
