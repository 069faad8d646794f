// Two processes: the built program started a second time hands its file to a running instance.
#include "workbench/MFm.h"

#include "DamagedFiles.h"
#include "Program.h"
#include "report/Fr3Format.h"
#include "report/FrfFormat.h"
#include "report/ReportDesigner.h"
#include "report/ReportFiles.h"
#include "report/ReportSamples.h"
#include "support/Harness.h"
#include "support/XDesktop.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/FrviemFm.h"
#include "workbench/Frvm4Fm.h"

#include <gmock/gmock.h>

#include <exception>
#include <filesystem>
#include <utility>

namespace {

class RecordingMain : public TfmM {
public:
    using TfmM::TfmM;
    std::vector<String> Viewed;
    int Foregrounds = 0;
    // Whether a report handed over is also opened, or only recorded.
    bool Opens = false;
    // Whether bringing the window to the front raises it, or is only counted.
    bool Raises = false;
    // Thrown by the next report handed over.
    std::exception_ptr Failure;
    void ViewReport(const String& fileName) override {
        Viewed.push_back(fileName);
        if (Failure) std::rethrow_exception(std::exchange(Failure, nullptr));
        if (Opens) TfmM::ViewReport(fileName);
    }

protected:
    void BringWindowToForeground() override {
        ++Foregrounds;
        if (Raises) TfmM::BringWindowToForeground();
    }
    // The second start looks for the main window's class.
    void CreateParams(TCreateParams& params) override {
        TfmM::CreateParams(params);
        params.WinClassName = "TfmM";
    }
};

// This process plays the running instance: it holds the mutex and shows the main window.
class RunningInstance : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        mutex = CreateMutexA(nullptr, FALSE, "GMQ_Orbelin");
        ASSERT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
        main = Construct<RecordingMain>(Application);
        main->IniFileName = Scratch.File("Orbelin.ini");
        main->Show();
        main->Foregrounds = 0;
    }
    void TearDown() override {
        delete main;
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        AppTest::TearDown();
    }
    HANDLE mutex = nullptr;
    RecordingMain* main = nullptr;
};

// The running instance opens what it is handed, on a real X server under a window manager.
class RunningInstanceUnderX : public RunningInstance {
protected:
    void SetUp() override {
        RunningInstance::SetUp();
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
        manager = std::make_unique<WindowManager>();
        ASSERT_TRUE(manager->Ready()) << "openbox runs";
        main->Opens = true;
    }
    std::unique_ptr<WindowManager> manager;
};

}  // namespace

TEST_F(RunningInstance, ASecondStartHandsItsFileOverAndEnds) {
    String report = Scratch.Write("Отчет.FRP", "x");
    Program second({"  " + report + " "});
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(main->Viewed, std::vector<String>{report});
    EXPECT_GE(main->Foregrounds, 1);
}

// A launcher passes the name as the user gave it; this process's folder is another one.
TEST_F(RunningInstance, ARelativeNameIsSentAsTheSecondStartResolvedIt) {
    String report = Scratch.Write("reports/Счет.fp3", "x");
    Program second({"Счет.fp3"}, ORBELIN_PROGRAM, Scratch.File("reports"));
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(main->Viewed, std::vector<String>{report});
}

TEST_F(RunningInstance, ASecondStartWithoutAFileOnlyBringsTheWindowForward) {
    Program second({});
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_GE(main->Foregrounds, 1);
    EXPECT_TRUE(main->Viewed.empty());
}

// Whatever opening the file throws, a std::exception or not, is told in Russian once the second
// start has ended, and the next file handed over opens.
TEST_F(RunningInstance, AnythingThrownWhileAHandedOverFileOpensIsToldAndTheProgramGoesOn) {
    const String report = Scratch.Write("r.fp3", "x");
    main->Failure = std::make_exception_ptr(42);
    EXPECT_EQ(Program({report}).Wait(), 0);
    ASSERT_TRUE(vclWaitFor([&] { return !Messages.empty(); }, 5000));
    EXPECT_EQ(Messages[0].Text, "Непредвиденная ошибка программы: исключение типа «int».");
    EXPECT_EQ(Messages[0].Flags & 0xF0, static_cast<UINT>(MB_ICONERROR));

    EXPECT_EQ(Program({report}).Wait(), 0);
    EXPECT_EQ(main->Viewed, (std::vector<String>{report, report}));
    EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(RunningInstance, NamesTooLongOrMissingAreNotSent) {
    String dir = Scratch.Path() + "/";
    // 511 characters fit a file name only within the file system's 255-byte name limit: use a
    // deep folder path.
    String deep = dir;
    while (deep.size() < 511 - 40) deep += String(30, 'd') + "/";
    std::filesystem::create_directories(deep);
    String fits = deep + String(511 - deep.size() - 4, 'f') + ".fp3";
    ASSERT_EQ(fits.size(), 511u);
    Scratch.Write(fits.substr(dir.size()), "x");
    String tooLong = deep + String(512 - deep.size() - 4, 'g') + ".fp3";
    ASSERT_EQ(tooLong.size(), 512u);
    Scratch.Write(tooLong.substr(dir.size()), "x");

    EXPECT_EQ(Program({tooLong}).Wait(), 0);
    EXPECT_EQ(Program({Scratch.File("missing.fp3")}).Wait(), 0);
    EXPECT_TRUE(main->Viewed.empty());
    EXPECT_EQ(Program({fits}).Wait(), 0);
    EXPECT_EQ(main->Viewed, std::vector<String>{fits});
}

// The real program as the running instance, stopped: a later start gives up after a few seconds
// and says why, instead of waiting for good.
TEST(Program, ASecondStartGivesUpOnAStoppedFirstInstance) {
    ScratchDir scratch;
    String copy = CopyProgram(scratch);
    String report = scratch.Write("r.fp3", "x");
    Program first({}, copy);
    ASSERT_TRUE(MainWindowUp());
    first.Signal(SIGSTOP);
    Program second({report}, copy);
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_THAT(second.Errors(), testing::HasSubstr("Orbelin: запущенная копия программы не отвечает\n"));
    first.Signal(SIGCONT);
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
}

// A damaged file handed over is told as the first start tells it, and only once the second start
// has its answer and has ended, so that nothing waits on the box. No window opens, no list takes
// the file, and the program goes on opening what it is handed.
TEST_F(RunningInstanceUnderX, ADamagedFileHandedOverIsToldOnceTheSecondStartHasEnded) {
    std::unique_ptr<Program> second;
    bool secondEndedFirst = false;
    vclMessageBoxHook = [&](const String& text, const String& caption, UINT flags) {
        secondEndedFirst = second && second->EndsWithin(3000);
        Messages.push_back({text, caption, flags});
        return IDOK;
    };
    for (const DamagedFile& damaged : kDamagedFiles) {
        SCOPED_TRACE(damaged.Name);
        const String file = Scratch.Write(damaged.Name, damaged.Content);
        Messages.clear();
        second = std::make_unique<Program>(std::vector<String>{file});
        EXPECT_EQ(second->Wait(), 0);
        EXPECT_TRUE(vclWaitFor([&] { return !Messages.empty(); }, 5000));
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Text.rfind("Не удалось открыть файл «" + file + "»: ", 0), 0u) << Messages[0].Text;
        EXPECT_EQ(Messages[0].Flags & 0xF0, static_cast<UINT>(MB_ICONERROR));
        EXPECT_TRUE(secondEndedFirst) << "the second start waited for the box";
    }
    EXPECT_EQ(main->RecentRazaved->Count(), 0);
    EXPECT_EQ(main->RecentTemplates->Count(), 0);

    const String sound = Scratch.File("sound.fp3");
    WriteReportFile(sound, SaveFr3(ReportSamples::Invoice(), fkPrepared, sound));
    AnswerModal([](TCustomForm* viewer) { viewer->SetModalResult(mrCancel); });
    second = std::make_unique<Program>(std::vector<String>{sound});
    EXPECT_EQ(second->Wait(), 0);
    ASSERT_EQ(main->RecentRazaved->Count(), 1);
    EXPECT_EQ(main->RecentRazaved->Strings(0), sound);
}

// Whatever modal window is up (a box, a file dialog, a designer's dialog), a file handed over opens
// nothing: the modal window that takes the input comes above the window another program had put on
// top, takes the activation and the next key.
TEST_F(RunningInstanceUnderX, AFileHandedOverWhileAModalWindowIsUpBringsThatWindowForwardAndOpensNothing) {
    vclMessageBoxHook = nullptr;
    vclFileDialogHook = nullptr;
    main->Raises = true;
    const String handed = Scratch.Write("handed.fp3", "x");
    const String damaged = Scratch.Write("damaged.fp3", "<not a report");
    const String prepared4 = Scratch.File("invoice.fp3");
    WriteReportFile(prepared4, SaveFr3(ReportSamples::Invoice(), fkPrepared, prepared4));
    const String prepared2 = Scratch.Write("invoice.frp", SaveFrf(ReportSamples::Invoice(), fkPrepared, "x"));
    const String template2 = Scratch.Write("invoice.frf", SaveFrf(ReportSamples::Invoice(), fkTemplate, "x"));
    const String template4 = Scratch.File("invoice.fr3");
    WriteReportFile(template4, SaveFr3(ReportSamples::Invoice(), fkTemplate, template4));
    ForeignWindow other(900, 700, Scratch.File("xev.log"));
    ASSERT_TRUE(other.Ready());

    // The viewer or designer the file opens in puts the window up, and closes after it.
    const auto inside = [this](const std::function<void(TCustomForm*)>& open) {
        AnswerModal([open](TCustomForm* form) {
            open(form);
            form->SetModalResult(mrCancel);
        });
    };
    const struct {
        const char* Name;
        int Level;
        const char* Key;
        std::function<void()> Open;
    } cases[] = {
        {"the box telling of a damaged file handed over", 1, "Return",
         [&] {
             main->Opens = true;
             EXPECT_EQ(Program({damaged}).Wait(), 0);
         }},
        {"the main window's choose dialog", 1, "Escape",
         [&] {
             TMenuItem choose(nullptr);
             choose.SetTag(-1);
             main->RecentReportClick(&choose);
         }},
        {"the 4.x viewer's open dialog", 2, "Escape",
         [&] {
             inside([](TCustomForm* viewer) { static_cast<TfmFrvm4*>(viewer)->sbLoadClick(nullptr); });
             main->TfmM::ViewReport(prepared4);
         }},
        {"the 2.x viewer's open dialog", 2, "Escape",
         [&] {
             inside([](TCustomForm* viewer) { static_cast<TfmFrviem*>(viewer)->sbLoadClick(nullptr); });
             main->TfmM::ViewReport(prepared2);
         }},
        {"the 2.x designer's properties", 2, "Escape",
         [&] {
             inside([](TCustomForm* designer) { static_cast<TReportDesigner*>(designer)->ShowProperties(); });
             // The properties take their answer from the key.
             AnswerModal([](TCustomForm*) {});
             main->EditTemplate(template2);
         }},
        {"the 4.x designer's save dialog", 2, "Escape",
         [&] {
             inside([](TCustomForm* designer) { static_cast<TReportDesigner*>(designer)->SaveAs(); });
             main->EditTemplate(template4);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        XDriveModalWindow(c.Level, c.Key, c.Open, [&](unsigned long modal) {
            // The user works in another program, long enough for the window manager to let this
            // one take the activation again.
            main->Opens = false;
            EXPECT_TRUE(vclWaitFor([&] { return other.Raise() && other.Click(); }, 3000));
            EXPECT_TRUE(vclWaitFor([&] { return XActiveWindow() != modal; }, 5000));
            vclProcessEvents(700);
            EXPECT_EQ(Program({handed}).Wait(), 0);
            EXPECT_TRUE(vclWaitFor([&] { return XActiveWindow() == modal && XTopWindow() == modal; }, 5000))
                << "active " << XActiveWindow() << ", on top " << XTopWindow() << ", the modal window " << modal;
        });
    }
    EXPECT_THAT(main->Viewed, testing::ElementsAre(damaged));
}
