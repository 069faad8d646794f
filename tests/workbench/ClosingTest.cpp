// The real program closing under faults: signals, kills while it writes its settings, a folder it
// cannot write to, FIFOs in place of its files.
#include "Program.h"
#include "support/Harness.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

using testing::HasSubstr;

namespace {

// A copy of the program beside a settings file naming existing reports and templates.
class ProgramFolder {
public:
    ProgramFolder() : Executable(CopyProgram(Scratch)) {
        String text = "[fmM]\nGMaxItems=7\n[FPS]\n";
        for (int i = 0; i < 5; ++i) text += IntToStr(i) + "=" + Scratch.Write("r" + IntToStr(i) + ".fp3", "x") + "\n";
        text += "[FRS]\n";
        for (int i = 0; i < 5; ++i) text += IntToStr(i) + "=" + Scratch.Write("t" + IntToStr(i) + ".fr3", "x") + "\n";
        Settings = Scratch.Write("Orbelin.ini", text);
        OldSettings = text;
    }

    std::vector<String> Temporaries() const {
        std::vector<String> names;
        for (const auto& entry : std::filesystem::directory_iterator(Scratch.Path())) {
            String name = entry.path().filename().string();
            if (name.rfind(".Orbelin.ini.tmp", 0) == 0) names.push_back(name);
        }
        return names;
    }

    ScratchDir Scratch;
    String Executable;
    String Settings;
    String OldSettings;
};

}  // namespace

TEST(Closing, TerminationSignalsCloseTheMainWindowAndWriteTheSettings) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ProgramFolder folder;
        Program first({}, folder.Executable);
        ASSERT_TRUE(MainWindowUp());
        // A second start finds it and ends at once.
        EXPECT_EQ(Program({}, folder.Executable).Wait(), 0);
        first.Signal(signal);
        EXPECT_EQ(first.Wait(), 0);
        TIniFile ini(folder.Settings);
        EXPECT_EQ(ini.ReadString("FPS", "4", ""), folder.Scratch.File("r4.fp3"));
        EXPECT_EQ(ini.ReadString("FRS", "0", ""), folder.Scratch.File("t0.fr3"));
        EXPECT_TRUE(ini.ValueExists("fmM", "FFWidth")) << "the settings were written";
        EXPECT_TRUE(std::filesystem::is_directory(folder.Scratch.File("DSP")));
    }
}

// A request to end that comes while the program is still starting (its first window is published,
// the main window is not shown yet) ends it normally, and never writes settings it has not read.
TEST(Closing, ATerminationSignalWhileStartingEndsTheProgramAndKeepsTheSettings) {
    ProgramFolder folder;
    String newSettings;
    {
        Program program({}, folder.Executable);
        ASSERT_TRUE(MainWindowUp());
        program.Signal(SIGTERM);
        ASSERT_EQ(program.Wait(), 0);
        newSettings = folder.Scratch.Read("Orbelin.ini");
    }
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + IntToStr(round));
        folder.Scratch.Write("Orbelin.ini", folder.OldSettings);
        Program program({}, folder.Executable);
        String windows = winRuntimeDir() + "/" + IntToStr(program.Pid()) + ".windows";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (access(windows.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(), 0);
        String settings = folder.Scratch.Read("Orbelin.ini");
        EXPECT_TRUE(settings == folder.OldSettings || settings == newSettings) << "left:\n" << settings;
    }
}

// Killed at moments spread over its closing, the program leaves the old settings file or the new
// one, whole, with every recent entry; a temporary file a kill leaves is gone after the next close.
TEST(Closing, AKillWhileClosingLeavesTheOldOrTheNewSettingsWhole) {
    ProgramFolder folder;
    auto start = [&] {
        auto program = std::make_unique<Program>(std::vector<String>{}, folder.Executable);
        EXPECT_TRUE(MainWindowUp());
        return program;
    };
    std::chrono::steady_clock::duration closing;
    {
        auto program = start();
        auto asked = std::chrono::steady_clock::now();
        program->Signal(SIGTERM);
        ASSERT_EQ(program->Wait(), 0);
        closing = std::chrono::steady_clock::now() - asked;
    }
    const String newSettings = folder.Scratch.Read("Orbelin.ini");
    ASSERT_NE(newSettings, folder.OldSettings);

    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        folder.Scratch.Write("Orbelin.ini", folder.OldSettings);
        auto program = start();
        program->Signal(SIGTERM);
        std::this_thread::sleep_for(closing * (2 * round + 1) / (2 * kRounds));
        program->Signal(SIGKILL);
        program->Wait();
        String settings = folder.Scratch.Read("Orbelin.ini");
        EXPECT_TRUE(settings == folder.OldSettings || settings == newSettings)
            << "round " << round << " left:\n" << settings;
    }
    auto program = start();
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(), 0);
    EXPECT_EQ(folder.Scratch.Read("Orbelin.ini"), newSettings);
    EXPECT_EQ(folder.Temporaries(), std::vector<String>{});
}

// A settings file that cannot be replaced (here its folder is read-only) is told on standard error;
// the program still ends, and the old file stays whole.
TEST(Closing, AnUnwritableSettingsFileIsToldAndTheProgramEnds) {
    ProgramFolder folder;
    ASSERT_EQ(chmod(folder.Scratch.Path().c_str(), 0555), 0);
    Program program({}, folder.Executable);
    ASSERT_TRUE(MainWindowUp());
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_THAT(program.Errors(), HasSubstr("Orbelin: настройки не сохранены (Не удалось записать файл «" + folder.Settings + "» (Permission denied))\n"));
    EXPECT_EQ(folder.Scratch.Read("Orbelin.ini"), folder.OldSettings);
}

// FIFOs as the settings file and as the report named on the command line: nothing waits on them,
// both are told, and the program ends as usual.
TEST(Closing, FifosInPlaceOfTheSettingsAndTheReportNeverHoldTheProgram) {
    ProgramFolder folder;
    std::filesystem::remove(folder.Settings);
    ASSERT_EQ(mkfifo(folder.Settings.c_str(), 0600), 0);
    String report = folder.Scratch.File("x.f3z");
    ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
    Program program({report}, folder.Executable);
    ASSERT_TRUE(MainWindowUp());
    // A second start is answered once the first one's loop runs, which is after it tried the
    // report and put its error on the screen.
    EXPECT_EQ(Program({}, folder.Executable).Wait(), 0);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_THAT(program.Errors(), HasSubstr("Не удалось прочитать файл «" + folder.Settings + "» (Not a regular file)\n"));
    struct stat st {};
    ASSERT_EQ(lstat(folder.Settings.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
