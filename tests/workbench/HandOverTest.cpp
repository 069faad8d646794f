// Two processes: the built program started a second time hands its file to a running instance.
#include "workbench/MFm.h"

#include "Program.h"
#include "support/Harness.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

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
