#include "platform/WinTestProcess.h"
#include "vcl/Automation.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class WinSystemTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return Runtime.path + "/" + name; }
    std::string Write(const std::string& name, const std::string& content, mode_t mode = 0644) const {
        std::string path = File(name);
        std::ofstream(path) << content;
        chmod(path.c_str(), mode);
        return path;
    }
    std::string Read(const std::string& path) const {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static mode_t Mode(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }

    WinScratchRuntime Runtime;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Named mutex

TEST_F(WinSystemTest, AMutexHeldByAnotherProcessAlreadyExists) {
    WinHelperProcess holder("mutex", "GMQ_Orbelin");
    EXPECT_EQ(holder.ReadLine(), "0");  // the first one creates it

    SetLastError(0);
    HANDLE later = CreateMutexA(nullptr, FALSE, "GMQ_Orbelin");
    EXPECT_NE(later, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(later));

    HANDLE otherName = CreateMutexA(nullptr, FALSE, "Another");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(otherName);

    holder.CloseInput();  // the holder closes its handle and ends
    EXPECT_EQ(holder.Wait(), 0);
    HANDLE first = CreateMutexA(nullptr, FALSE, "GMQ_Orbelin");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    WinHelperProcess second("mutex", "GMQ_Orbelin");
    EXPECT_EQ(second.ReadLine(), std::to_string(ERROR_ALREADY_EXISTS));
    CloseHandle(first);
}

TEST_F(WinSystemTest, AMutexLivesWhileAnyHandleOfThisProcessIsOpen) {
    HANDLE first = CreateMutexA(nullptr, TRUE, "Single");
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutexA(nullptr, FALSE, "Single");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(first, second);

    // Only the creator that asked for ownership owns it, and only once.
    EXPECT_FALSE(ReleaseMutex(second));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_FALSE(ReleaseMutex(first));

    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateMutexA(nullptr, FALSE, "Single");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);  // second is still open
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(third));
    EXPECT_FALSE(CloseHandle(third));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    HANDLE again = CreateMutexA(nullptr, FALSE, "Single");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);

    // A name stays inside the runtime folder.
    HANDLE slashed = CreateMutexA(nullptr, FALSE, "../Global/x");
    EXPECT_TRUE(std::filesystem::exists(winRuntimeDir() + "/.._Global_x.lock"));
    CloseHandle(slashed);
    HANDLE unnamed = CreateMutexA(nullptr, FALSE, nullptr);
    EXPECT_NE(unnamed, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(unnamed);
}

// ---------------------------------------------------------------------------------------------
// Files

TEST_F(WinSystemTest, FileAttributesFollowPermissionsAndNames) {
    std::filesystem::create_directory(File("folder"));
    std::filesystem::create_directory(File(".hiddenfolder"));
    struct Case {
        std::string path;
        DWORD expected;
    };
    const Case cases[] = {
        {Write("plain.txt", "x"), FILE_ATTRIBUTE_ARCHIVE},
        {Write("locked.txt", "x", 0444), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {Write("groupwrite.txt", "x", 0464), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {Write(".profile", "x"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {File("folder"), FILE_ATTRIBUTE_DIRECTORY},
        {File("folder/"), FILE_ATTRIBUTE_DIRECTORY},
        {File(".hiddenfolder/"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {File("folder/.."), FILE_ATTRIBUTE_DIRECTORY},
        {"/dev/null", FILE_ATTRIBUTE_NORMAL},
        {File("missing.txt"), INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.expected) << c.path;
    GetFileAttributesA(File("missing.txt").c_str());
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    GetFileAttributesA(File("nofolder/missing.txt").c_str());
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(WinSystemTest, ReadOnlyAttributeRoundTrip) {
    std::string path = Write("doc.frf", "x", 0664);
    EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(Mode(path), 0444u);  // every write permission goes
    EXPECT_EQ(GetFileAttributesA(path.c_str()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(Mode(path), 0644u);  // the owner gets write permission back
    EXPECT_EQ(GetFileAttributesA(path.c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_FALSE(SetFileAttributesA(File("missing").c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(WinSystemTest, CreateFileDispositions) {
    struct Case {
        const char* what;
        bool exists;
        DWORD disposition;
        bool opens;
        DWORD error;
        const char* contentAfter;  // null: no file afterwards
    };
    const Case cases[] = {
        {"create new, missing", false, CREATE_NEW, true, ERROR_SUCCESS, ""},
        {"create new, existing", true, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
        {"create always, missing", false, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
        {"create always, existing", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"open existing, missing", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"open existing, existing", true, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
        {"open always, missing", false, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        {"open always, existing", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
        {"truncate existing, missing", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"truncate existing, existing", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
        {"unknown disposition", true, 9, false, ERROR_INVALID_PARAMETER, "old"},
    };
    for (const Case& c : cases) {
        std::string path = File("probe.txt");
        std::filesystem::remove(path);
        if (c.exists) Write("probe.txt", "old");
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h)) << c.what;
        }
        if (c.contentAfter) {
            EXPECT_EQ(Read(path), c.contentAfter) << c.what;
        } else {
            EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
        }
    }
}

TEST_F(WinSystemTest, ReadOnlyFilesRefuseWritingAndDeletion) {
    std::string path = Write("locked.txt", "keep", 0444);
    // Refused whatever the user's privileges, as the attribute is on Windows.
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Read(path), "keep");

    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    std::filesystem::create_directory(File("folder"));
    EXPECT_EQ(CreateFileA(File("folder").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA(File("folder").c_str()));
    EXPECT_EQ(CreateFileA(File("nofolder/x").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(WinSystemTest, TempPathEndsWithASlashAndReportsTheSizeNeeded) {
    const char* saved = std::getenv("TMPDIR");
    std::string old = saved ? saved : "";
    char buffer[MAX_PATH];

    setenv("TMPDIR", "/var/tmp/x", 1);
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 11u);
    EXPECT_STREQ(buffer, "/var/tmp/x/");
    EXPECT_EQ(GetTempPathA(11, buffer), 12u);  // no room for the terminator: the size needed
    EXPECT_EQ(GetTempPathA(12, buffer), 11u);
    setenv("TMPDIR", "/scratch/", 1);
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 9u);
    EXPECT_STREQ(buffer, "/scratch/");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 5u);
    EXPECT_STREQ(buffer, "/tmp/");

    if (saved) setenv("TMPDIR", old.c_str(), 1);
}

// The libraries' per-user settings folder stands where Windows has its directory.
TEST_F(WinSystemTest, WindowsDirectoryIsTheUsersConfigurationFolderMadeWhenMissing) {
    const std::string savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    char buffer[MAX_PATH];

    setenv("XDG_CONFIG_HOME", File("config").c_str(), 1);
    const std::string expected = File("config") + "/orbelin";
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), expected.size());
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(Mode(expected), 0700u);
    EXPECT_EQ(GetWindowsDirectoryA(buffer, static_cast<UINT>(expected.size())), expected.size() + 1)
        << "no room for the terminator: the size needed";

    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", File("home").c_str(), 1);
    EXPECT_GT(GetWindowsDirectoryA(buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(buffer), File("home") + "/.config/orbelin");

    Write("blocked", "a file where the folder would go");
    setenv("HOME", File("blocked").c_str(), 1);
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), 0u);
    setenv("HOME", "relative", 1);
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), 0u);

    setenv("HOME", savedHome.c_str(), 1);
    if (!savedConfig.empty()) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

TEST_F(WinSystemTest, VolumeInformationAnswersForExistingPaths) {
    DWORD serial = 0, maxComponent = 0, flags = 0;
    char name[32] = "junk";
    EXPECT_TRUE(GetVolumeInformationA("/", name, sizeof name, &serial, &maxComponent, &flags, nullptr, 0));
    EXPECT_STREQ(name, "");
    EXPECT_GT(maxComponent, 0u);
    EXPECT_TRUE(flags & FILE_CASE_SENSITIVE_SEARCH);
    EXPECT_TRUE(GetVolumeInformationA(Runtime.path.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(GetVolumeInformationA(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(GetVolumeInformationA(File("missing/").c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST_F(WinSystemTest, ModuleFileNameIsTheRunningProgram) {
    std::string expected = std::filesystem::read_symlink("/proc/self/exe").string();
    char buffer[4096];
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), expected.size());
    EXPECT_EQ(buffer, expected);
    char small[5];
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), expected.substr(0, 4));
}

// ---------------------------------------------------------------------------------------------
// System

TEST_F(WinSystemTest, VersionIsWindowsNt61AndChecksTheStructureSize) {
    static_assert(sizeof(OSVERSIONINFOA) == 148);
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_GT(info.dwBuildNumber, 0u);
    EXPECT_EQ(std::string(info.szCSDVersion).rfind("Linux ", 0), 0u);

    for (DWORD size : {0u, 147u, 156u}) {
        OSVERSIONINFOA wrong;
        wrong.dwOSVersionInfoSize = size;
        EXPECT_FALSE(GetVersionExA(&wrong)) << size;
        EXPECT_EQ(wrong.dwPlatformId, 0u);
    }
    EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST_F(WinSystemTest, SleepWaitsAtLeastAsLongAsAsked) {
    DWORD before = GetTickCount();
    Sleep(30);
    EXPECT_GE(GetTickCount() - before, 30u);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

// ---------------------------------------------------------------------------------------------
// Tones and shell

TEST_F(WinSystemTest, TonesAreRecordedWhileARecorderIsSet) {
    std::vector<std::pair<DWORD, DWORD>> tones;
    winSetToneRecorder([&](DWORD frequency, DWORD ms) { tones.emplace_back(frequency, ms); });
    EXPECT_TRUE(Beep(440, 200));
    EXPECT_TRUE(Beep(37, 0));
    EXPECT_TRUE(Beep(32767, 10));
    EXPECT_FALSE(Beep(36, 100));  // outside the range Windows accepts
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(Beep(32768, 100));
    EXPECT_TRUE(MessageBeep(MB_OK));
    winSetToneRecorder(nullptr);
    ASSERT_EQ(tones.size(), 4u);
    EXPECT_EQ(tones[0], std::make_pair(DWORD(440), DWORD(200)));
    EXPECT_EQ(tones[1], std::make_pair(DWORD(37), DWORD(0)));
    EXPECT_EQ(tones[2], std::make_pair(DWORD(32767), DWORD(10)));
    EXPECT_GT(tones[3].first, 0u);
    EXPECT_GT(tones[3].second, 0u);
}

TEST_F(WinSystemTest, ShellOpensAreRecordedWhileARecorderIsSet) {
    std::vector<std::pair<std::string, std::string>> opens;
    winSetShellRecorder([&](const std::string& verb, const std::string& file) { opens.emplace_back(verb, file); });
    auto result = [](HINSTANCE h) { return reinterpret_cast<std::intptr_t>(h); };
    EXPECT_GT(result(ShellExecuteA(nullptr, "open", "http://www.example.com", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_GT(result(ShellExecuteA(nullptr, nullptr, "/tmp/report.pdf", "", "", SW_SHOWDEFAULT)), 32);
    EXPECT_EQ(result(ShellExecuteA(nullptr, "print", "/tmp/report.pdf", nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
    EXPECT_EQ(result(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOW)), static_cast<std::intptr_t>(ERROR_FILE_NOT_FOUND));
    winSetShellRecorder(nullptr);
    EXPECT_EQ(opens, (std::vector<std::pair<std::string, std::string>>{{"open", "http://www.example.com"},
                                                                       {"", "/tmp/report.pdf"}}));
}

TEST_F(WinSystemTest, ShellOpenStartsXdgOpenDetached) {
    // A stand-in xdg-open on PATH writes down its folder and argument.
    std::string bin = File("bin");
    std::filesystem::create_directory(bin);
    std::string marker = File("opened.txt");
    Write("bin/xdg-open", "#!/bin/sh\necho \"$PWD|$1\" > " + marker + ".part && /bin/mv " + marker + ".part " + marker + "\n", 0755);
    std::filesystem::create_directory(File("work"));
    const char* savedPath = std::getenv("PATH");
    std::string oldPath = savedPath ? savedPath : "";

    setenv("PATH", bin.c_str(), 1);
    auto started = reinterpret_cast<std::intptr_t>(
        ShellExecuteA(nullptr, "open", "my file.fp3", nullptr, File("work").c_str(), SW_SHOW));
    setenv("PATH", File("empty").c_str(), 1);
    auto missing = reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, "open", "x", nullptr, nullptr, SW_SHOW));
    setenv("PATH", oldPath.c_str(), 1);

    EXPECT_GT(started, 32);
    EXPECT_EQ(missing, static_cast<std::intptr_t>(ERROR_FILE_NOT_FOUND));
    // The opener runs on its own; wait for its note (a guard against a hang, not a timing condition).
    for (int i = 0; i < 1000 && !std::filesystem::exists(marker); ++i) Sleep(10);
    EXPECT_EQ(Read(marker), File("work") + "|my file.fp3\n");
}

// Stand-in openers on PATH: the reason of a failure within the watch reaches the event loop; a start
// that fails is told at once; an opener that does its work is never reported.
TEST_F(WinSystemTest, AWatchedShellOpenTellsTheOpenersEarlyFailure) {
    std::string bin = File("bin");
    std::filesystem::create_directory(bin);
    const char* savedPath = std::getenv("PATH");
    std::string oldPath = savedPath ? savedPath : "";
    struct Case {
        std::string script;  // none: no opener on PATH
        bool started;
        std::string reason;
    };
    const Case cases[] = {
        {"exit 4", true, "xdg-open завершился с кодом 4"},
        {"kill -9 $$", true, "xdg-open прерван сигналом 9"},
        {"", false, "xdg-open не запускается: No such file or directory"},
        {"echo \"$1\" > " + File("opened.txt") + ".part && /bin/mv " + File("opened.txt") + ".part " + File("opened.txt"), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::filesystem::remove(bin + "/xdg-open");
        if (!c.script.empty()) Write("bin/xdg-open", "#!/bin/sh\n" + c.script + "\n", 0755);
        std::vector<std::string> reasons;
        setenv("PATH", bin.c_str(), 1);
        const bool started = winShellOpen("/tmp/report.pdf", [&](const std::string& reason) { reasons.push_back(reason); });
        setenv("PATH", oldPath.c_str(), 1);
        EXPECT_EQ(started, c.started);
        if (c.reason.empty()) {
            // Guards against a hang, not timing conditions: the opener's note, then a while for a
            // report that must not come.
            EXPECT_TRUE(vclWaitFor([&] { return std::filesystem::exists(File("opened.txt")); }, 10000));
            vclWaitFor([&] { return !reasons.empty(); }, 500);
            EXPECT_TRUE(reasons.empty());
            EXPECT_EQ(Read(File("opened.txt")), "/tmp/report.pdf\n");
        } else {
            EXPECT_TRUE(vclWaitFor([&] { return !reasons.empty(); }, 10000));
            EXPECT_EQ(reasons, std::vector<std::string>{c.reason});
        }
    }
}

TEST(WinSystem, MulDivRoundsHalvesAwayFromZeroAndRefusesWhatDoesNotFit) {
    struct Case {
        int number, numerator, denominator, result;
    };
    for (const Case& c : {Case{500, 153, 1000, 77}, Case{-500, 153, 1000, -77}, Case{5, 1, 2, 3}, Case{-5, 1, 2, -3},
                          Case{7, 3, -2, -11}, Case{1 << 30, 1 << 30, 1 << 30, 1 << 30}, Case{1, 2, 0, -1},
                          Case{1 << 30, 8, 1, -1}}) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}
