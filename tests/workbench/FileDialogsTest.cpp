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
        for (const char* name : {"inv.fp3", "inv.frp", "inv.fr3", "inv.frf"}) Write(name);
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

    // Runs the dialog the action opens and types into it as a person does, slowly enough for the
    // list of suggestions to show under the name, then presses Return while the list shows.
    static void ConfirmOverSuggestions(const std::function<void()>& openDialog, const String& typed) {
        auto suggested = std::make_shared<bool>(false);
        InsideDialog([suggested, typed] {
            XKey("ctrl+a");
            for (char c : typed) {
                XType(String(1, c), 0);
                vclProcessEvents(120);
            }
            *suggested = vclWaitFor(vclPopupOpen, 5000);
            XKey("Return");
            // The list goes once the dialog has taken the key.
            vclWaitFor([] { return !vclPopupOpen(); }, 3000);
        }, openDialog);
        EXPECT_TRUE(*suggested) << "the suggestions showed under " << typed;
    }

    // Runs the dialog again and types a name into it; answers what reached its name field.
    static String TypedIntoNextDialog(const std::function<void()>& openDialog) {
        auto reached = std::make_shared<String>();
        InsideDialog([reached] {
            XKey("ctrl+a");
            XType("zz", 0);
            vclWaitFor([] { return vclFileDialogTypedName() == "zz"; }, 3000);
            *reached = vclFileDialogTypedName();
        }, openDialog);
        return *reached;
    }

    // Runs the action inside the file dialog that opens, once it is active (or has had the time to
    // become so), and then cancels the dialog unless the action has closed it.
    static void InsideDialog(std::function<void()> action, const std::function<void()>& openDialog) {
        auto ran = std::make_shared<bool>(false);
        vclPost([ran, action] {
            vclWaitFor(vclFileDialogActive, 5000);
            action();
            vclFileDialogClose(false);
            *ran = true;
        });
        openDialog();
        EXPECT_TRUE(*ran) << "the file dialog ran";
    }

    std::unique_ptr<WindowManager> manager;
    TfmM* main = nullptr;
    String savedDir;
};

}  // namespace

// Return over the suggestions confirms the name as it stands, in every file dialog: the list goes
// with its dialog, and the dialog opened next stands over its window and takes the keys.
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
    TMenuItem choose(nullptr);
    choose.SetTag(-1);
    const auto designer = [](TCustomForm* window) { return dynamic_cast<TReportDesigner*>(window); };
    const struct {
        const char* name;
        std::function<void(const Body&)> within;
        std::function<void(TCustomForm* window)> dialog;
        const char* typed;
        // A save writes this file; an open in the main window opens a window, closed at once.
        const char* written;
        bool opensWindow;
    } roads[] = {
        {"the main window's reports", mainWindow, [&](TCustomForm*) { main->RecentReportClick(&choose); },
         "inv.fp3", nullptr, true},
        {"the main window's templates", mainWindow, [&](TCustomForm*) { main->RecentTemplateClick(&choose); },
         "inv.fr3", nullptr, true},
        {"the 4.x viewer's open", opened("inv.fp3"), [](TCustomForm*) { fmFrvm4->sbLoadClick(fmFrvm4->sbLoad); },
         "inv.fp3", nullptr, false},
        {"the 4.x viewer's save", opened("inv.fp3"), [](TCustomForm*) { fmFrvm4->sbSaveClick(fmFrvm4->sbSave); },
         "in", "in.fp3", false},
        {"the 2.x viewer's open", opened("inv.frp"), [](TCustomForm*) { fmFrviem->sbLoadClick(fmFrviem->sbLoad); },
         "inv.frp", nullptr, false},
        {"the 2.x viewer's save", opened("inv.frp"), [](TCustomForm*) { fmFrviem->sbSaveClick(fmFrviem->sbSave); },
         "in", "in.frp", false},
        {"the 4.x designer's save as", opened("inv.fr3"), [&](TCustomForm* window) { designer(window)->SaveAs(); },
         "in", "in.fr3", false},
        {"the 2.x designer's open", opened("inv.frf"), [&](TCustomForm* window) { designer(window)->Load(); },
         "inv.frf", nullptr, false},
        {"the 2.x designer's save as", opened("inv.frf"), [&](TCustomForm* window) { designer(window)->SaveAs(); },
         "in", "in.frf", false},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        road.within([&](TCustomForm* window) {
            if (road.opensWindow) AnswerModal([](TCustomForm* form) { form->SetModalResult(mrCancel); });
            ConfirmOverSuggestions([&] { road.dialog(window); }, road.typed);
            EXPECT_FALSE(vclPopupOpen()) << "a list of suggestions outlived its dialog";
            if (road.written) {
                EXPECT_TRUE(FileExists(Scratch.File(road.written))) << road.written;
            }
            EXPECT_EQ(TypedIntoNextDialog([&] { road.dialog(window); }), "zz") << "the next dialog took the keys";
        });
    }
}
