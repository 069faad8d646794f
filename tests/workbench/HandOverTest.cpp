// Two processes: the built program started a second time hands its file to a running instance.
#include "workbench/MFm.h"

#include "support/Harness.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The built program, started with arguments; its exit is waited for while this process keeps
// handling its own messages (a hand-over blocks the sender until the receiver has answered).
class Program {
public:
    explicit Program(const std::vector<String>& args, const String& executable = ORBELIN_PROGRAM) {
        std::vector<char*> argv;
        std::vector<String> all{executable};
        all.insert(all.end(), args.begin(), args.end());
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, executable.c_str(), nullptr, nullptr, argv.data(), environ) != 0) FPid = -1;
    }
    ~Program() {
        if (FPid > 0 && !FExited) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    // The exit code, or -1 when it did not end in time.
    int Wait(int timeoutMs = 20000) {
        if (FPid <= 0) return -1;
        int status = 0;
        bool ended = vclWaitFor([&] { return waitpid(FPid, &status, WNOHANG) == FPid; }, timeoutMs);
        if (!ended) return -1;
        FExited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t Pid() const { return FPid; }

private:
    pid_t FPid = -1;
    bool FExited = false;
};

class RecordingMain : public TfmM {
public:
    using TfmM::TfmM;
    std::vector<String> Viewed;
    int Foregrounds = 0;
    void ViewReport(const String& fileName) override { Viewed.push_back(fileName); }

protected:
    void BringWindowToForeground() override { ++Foregrounds; }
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

}  // namespace

TEST_F(RunningInstance, ASecondStartHandsItsFileOverAndEnds) {
    String report = Scratch.Write("Отчет.FRP", "x");
    Program second({"  " + report + " "});
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(main->Viewed, std::vector<String>{report});
    EXPECT_GE(main->Foregrounds, 1);
}

TEST_F(RunningInstance, ASecondStartWithoutAFileOnlyBringsTheWindowForward) {
    Program second({});
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_GE(main->Foregrounds, 1);
    EXPECT_TRUE(main->Viewed.empty());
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

// The real program as the running instance: it ends on SIGTERM as on its close box, writing its
// settings beside the program.
TEST(Program, TerminationClosesTheMainWindowAndWritesTheSettings) {
    ScratchDir scratch;
    String copy = scratch.File("Orbelin");
    std::filesystem::copy_file(ORBELIN_PROGRAM, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    String report = scratch.Write("r.fp3", "x"), templ = scratch.Write("t.fr3", "x");
    scratch.Write("Orbelin.ini", "[FPS]\n0=" + report + "\n[FRS]\n0=" + templ + "\n");
    Program first({}, copy);
    ASSERT_GT(first.Pid(), 0);
    bool up = vclWaitFor([] { return FindWindowA("TfmM", "Orbelin") != nullptr; }, 20000);
    ASSERT_TRUE(up);
    // A second start finds it and ends at once.
    EXPECT_EQ(Program({}, copy).Wait(), 0);
    kill(first.Pid(), SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    TIniFile ini(scratch.File("Orbelin.ini"));
    EXPECT_EQ(ini.ReadInteger("fmM", "GMaxItems", 0), 7);
    EXPECT_EQ(ini.ReadString("FPS", "0", ""), report);
    EXPECT_EQ(ini.ReadString("FRS", "0", ""), templ);
    EXPECT_TRUE(std::filesystem::is_directory(scratch.File("DSP")));
}
