/*
 * Tests the emulated window registry. Windows of this process are registered with hooks, found by
 * class and caption, and sent messages by direct calls. Top-level windows are published in a
 * private runtime folder as a socket and a .windows list, through which other processes find them
 * and deliver messages. The same binary also acts as the helper process: a static initializer
 * reads a role variable from the environment and, if it is set, runs serveRole, sendRole or
 * mutexRole and exits before main. Helpers report lines on fd 4, which the tests read through
 * WinHelperProcess::ReadLine.
 */
#include "platform/WinTestProcess.h"
#include "win/Windows.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

// ---------------------------------------------------------------------------------------------
// Helper-process roles (run before main when ORBELIN_WIN_TEST_ROLE is set)

namespace {

// The serving helper registers under this class, and the tests find its window by it.
constexpr const char* kServerClass = "TWinTestServer";

// Writes one line to fd 4, the helper's report pipe, and loops until every byte is written.
// Interrupted writes are retried; any other error drops the rest of the line.
void say(const std::string& line) {
    std::string text = line + "\n";
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = write(4, text.data() + done, text.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else if (errno != EINTR) return;
    }
}

// Short data as hex; long data (which would not fit in the pipe) as its size and byte sum.
std::string hex(const void* data, std::size_t size) {
    // Example: "ok" gives "6f6b" and empty data gives "-". A megabyte of 'x' ending in 'y' gives
    // "1048576-bytes-sum-" followed by 0x78 times (2^20 minus 1) plus 0x79.
    static const char digits[] = "0123456789abcdef";
    std::string out;
    if (size > 64) {
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < size; ++i) sum += static_cast<const unsigned char*>(data)[i];
        return std::to_string(size) + "-bytes-sum-" + std::to_string(sum);
    }
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<const unsigned char*>(data)[i];
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

// A top-level window in a Qt event loop. WM_COPYDATA is reported on fd 4 and answered 7; its
// dwData picks a behaviour: 1 runs a nested loop until a message with 2 arrives, 3 sends a
// WM_COPYDATA (dwData 4) back to the sender's window and answers that answer plus one.
int serveRole(const std::string& caption) {
    // These are static because QCoreApplication needs argc and argv to stay valid for as long as
    // it lives.
    static int argc = 1;
    static char name[] = "winhelper";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // modal points at the nested loop only while it runs, so a later dwData 2 can quit it. With no
    // nested loop running, dwData 2 is just answered 7.
    QEventLoop* modal = nullptr;
    HWND self = nullptr;
    WindowHooks hooks;
    hooks.message = [&](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // Quitting the main loop leads to the window being unregistered and "bye" being reported.
        // The answer 1 is what AClosedOwnerRemovesItsFiles expects.
        if (msg == WM_CLOSE) {
            QCoreApplication::quit();
            return 1;
        }
        if (msg != WM_COPYDATA) {
            // For example, WM_NULL is reported as "message 0" and answered 100.
            say("message " + std::to_string(msg));
            return 100;
        }
        auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
        // A null lParam is what a frame sent without data arrives as.
        if (!cds) {
            say("copydata none");
            return 7;
        }
        const char* bytes = static_cast<const char*>(cds->lpData);
        // It reads the byte just past the data to check the zero guard. The sender shows as
        // "window" only if wParam names a live window.
        say("copydata " + std::to_string(cds->dwData) + " " + hex(bytes, cds->cbData) + " guard " +
            (bytes[cds->cbData] == 0 ? "zero" : "set") + " sender " +
            (IsWindow(reinterpret_cast<HWND>(wParam)) ? "window" : "none"));
        if (cds->dwData == 1) {
            say("modal");
            // The handler does not return until dwData 2 arrives, so the sender of dwData 1 keeps
            // waiting for its 7 while other senders are served from inside this loop.
            QEventLoop loop;
            modal = &loop;
            loop.exec();
            modal = nullptr;
        } else if (cds->dwData == 2 && modal) {
            modal->quit();
        } else if (cds->dwData == 3) {
            // Only dwData is set before back is sent to the window named by wParam, with self as
            // the sender. The reply is that window's answer plus one: a client answering 20 gets
            // 21.
            COPYDATASTRUCT back;
            back.dwData = 4;
            return SendMessageA(reinterpret_cast<HWND>(wParam), WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                                reinterpret_cast<LPARAM>(&back)) + 1;
        }
        return 7;
    };
    hooks.foreground = [] { say("foreground"); };
    // The window always counts as visible, so IsWindowVisible across processes is true.
    hooks.visible = [] { return true; };
    self = winRegisterWindow(kServerClass, caption, nullptr, hooks);
    // "ready" is reported only after registration, so the parent's FindWindowA finds the window as
    // soon as it reads the line.
    say("ready");
    QCoreApplication::exec();
    // Unregistering comes before "bye", so the published files are already gone when the parent
    // reads it.
    winUnregisterWindow(self);
    say("bye");
    return 0;
}

// Sends WM_COPYDATA with the given dwData to the first server window and reports the answer.
int sendRole(const std::string& dwData) {
    COPYDATASTRUCT cds;
    cds.dwData = std::stoul(dwData);
    // The answer of the first server window found, or 0 when the send fails, is reported as
    // decimal text.
    LRESULT answer = SendMessageA(FindWindowA(kServerClass, nullptr), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    say(std::to_string(answer));
    return 0;
}

// Creates the named mutex, reports GetLastError and holds the mutex until fd 3 closes.
int mutexRole(const std::string& name) {
    // Reports GetLastError right after creating the mutex, then blocks reading fd 3 until the
    // parent closes it.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    say(std::to_string(GetLastError()));
    char c;
    while (read(3, &c, 1) > 0) {
    }
    CloseHandle(mutex);
    return 0;
}

// Runs during static initialization. Without a role it yields 0 and the tests run normally; with
// one, _exit ends the process before main, and an unknown role exits with 99.
const int gHelperRole = [] {
    const char* role = std::getenv("ORBELIN_WIN_TEST_ROLE");
    if (!role) return 0;
    const char* argument = std::getenv("ORBELIN_WIN_TEST_ARG");
    std::string text = argument ? argument : "";
    std::string name = role;
    int status = name == "serve" ? serveRole(text) : name == "send" ? sendRole(text) : name == "mutex" ? mutexRole(text) : 99;
    _exit(status);
}();

}  // namespace

// ---------------------------------------------------------------------------------------------
// Windows of this process

namespace {

class WinRegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (HWND window : Registered) winUnregisterWindow(window);
    }
    HWND Register(const std::string& className, const std::string& caption, HWND parent = nullptr,
                  WindowHooks hooks = {}) {
        HWND window = winRegisterWindow(className, caption, parent, std::move(hooks));
        Registered.push_back(window);
        return window;
    }
    // Builds the path of the socket or window list that process pid publishes in the runtime
    // folder.
    std::string RuntimeFile(pid_t pid, const char* suffix) const {
        return Runtime.path + "/orbelin/" + std::to_string(pid) + suffix;
    }

    WinScratchRuntime Runtime;
    std::vector<HWND> Registered;
};

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The upper 32 bits of a handle hold the owner's pid and the lower bits a serial. Example: pid
// 1234, serial 1 gives (1234 << 32) | 1.
std::uint32_t pidOf(HWND window) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window) >> 32); }

}  // namespace

TEST_F(WinRegistryTest, HandlesCarryTheProcessIdAndASerial) {
    HWND first = Register("TA", "a");
    HWND second = Register("TB", "b", first);
    EXPECT_EQ(pidOf(first), static_cast<std::uint32_t>(getpid()));
    EXPECT_EQ(pidOf(second), static_cast<std::uint32_t>(getpid()));
    EXPECT_NE(first, second);
    // The serial part is never zero.
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(first) & 0xFFFFFFFFu, 0u);
}

TEST_F(WinRegistryTest, FindWindowMatchesClassAndCaptionExactly) {
    HWND main = Register("TfmM", "Orbelin");
    HWND other = Register("TfmM", "Other");
    HWND hint = Register("THintWindow", "Orbelin");
    Register("TChild", "Orbelin", main);

    struct Case {
        const char* className;
        const char* caption;
        HWND expected;
    };
    // Matching is exact and case-sensitive, and null matches anything. An empty caption does not
    // match "Orbelin", and a trailing space fails. When several windows match, the first
    // registered one wins: main over hint for the caption alone.
    const Case cases[] = {
        {"TfmM", nullptr, main},          {nullptr, "Orbelin", main},     {"THintWindow", nullptr, hint},
        {"TfmM", "Other", other},         {"THintWindow", "Orbelin", hint},
        {"tfmm", nullptr, nullptr},       {nullptr, "orbelin", nullptr}, {nullptr, "Orbelin ", nullptr},
        {"TfmM", "", nullptr},            {"TChild", nullptr, nullptr},  // children are not top-level
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindWindowA(c.className, c.caption), c.expected)
            << (c.className ? c.className : "(null)") << " / " << (c.caption ? c.caption : "(null)");
    }
    // With no class and no caption given, some top-level window is found.
    EXPECT_NE(FindWindowA(nullptr, nullptr), nullptr);
}

TEST_F(WinRegistryTest, FindWindowExWalksTopLevelWindowsInRegistrationOrder) {
    HWND first = Register("TfmM", "one");
    HWND between = Register("TOther", "x");
    HWND second = Register("TfmM", "two");
    HWND child = Register("TfmM", "child", first);
    HWND grandChild = Register("TfmM", "grandchild", child);

    std::vector<HWND> found;
    // Passing the previous result as the second argument continues the walk after it, in
    // registration order. Children are skipped; an unknown handle to start after gives null.
    for (HWND w = FindWindowExA(nullptr, nullptr, "TfmM", nullptr); w; w = FindWindowExA(nullptr, w, "TfmM", nullptr))
        found.push_back(w);
    EXPECT_EQ(found, (std::vector<HWND>{first, second}));
    EXPECT_EQ(FindWindowExA(nullptr, first, nullptr, nullptr), between);
    EXPECT_EQ(FindWindowExA(nullptr, reinterpret_cast<HWND>(std::uintptr_t(0x7777)), nullptr, nullptr), nullptr);

    // Under a parent: its direct children only.
    EXPECT_EQ(FindWindowExA(first, nullptr, nullptr, nullptr), child);
    EXPECT_EQ(FindWindowExA(first, child, nullptr, nullptr), nullptr);
    EXPECT_EQ(FindWindowExA(child, nullptr, "TfmM", "grandchild"), grandChild);
}

TEST_F(WinRegistryTest, SendMessageToAnOwnWindowCallsItsHookDirectly) {
    struct Seen {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Seen> seen;
    WindowHooks hooks;
    hooks.message = [&](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        seen.push_back({msg, wParam, lParam});
        return 42;
    };
    HWND window = Register("TfmM", "Orbelin", nullptr, hooks);

    COPYDATASTRUCT cds;
    char data[] = "abc";
    cds.cbData = 3;
    cds.lpData = data;
    EXPECT_EQ(SendMessageA(window, WM_COPYDATA, 5, reinterpret_cast<LPARAM>(&cds)), 42);
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 6, -7), 42);
    ASSERT_EQ(seen.size(), 2u);
    // In the own process the pointer goes through unchanged, as on Windows.
    EXPECT_EQ(seen[0].lParam, reinterpret_cast<LPARAM>(&cds));
    EXPECT_EQ(seen[1].msg, WM_USER + 1);
    EXPECT_EQ(seen[1].wParam, 6u);
    EXPECT_EQ(seen[1].lParam, -7);

    // A null handle, or an unknown serial under our own pid, is answered 0.
    EXPECT_EQ(SendMessageA(nullptr, WM_NULL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>((std::uintptr_t(getpid()) << 32) | 0xFFFFFF), WM_NULL, 0, 0), 0);
}

TEST_F(WinRegistryTest, AWindowMayUnregisterItselfWhileHandlingAMessage) {
    HWND window = nullptr;
    WindowHooks hooks;
    hooks.message = [&](UINT, WPARAM, LPARAM) -> LRESULT {
        // The window unregisters itself from inside its hook. The send still returns the hook's
        // result, 3.
        winUnregisterWindow(window);
        return 3;
    };
    window = Register("TSelfDestroying", "x", nullptr, hooks);
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 3);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WinRegistryTest, TextClassVisibilityAndDestruction) {
    bool mainVisible = true, childVisible = true;
    int destroyed = 0;
    WindowHooks mainHooks;
    mainHooks.visible = [&] { return mainVisible; };
    mainHooks.destroy = [&] { ++destroyed; };
    HWND main = Register("TfmMain", "Grüße", nullptr, mainHooks);
    WindowHooks childHooks;
    childHooks.visible = [&] { return childVisible; };
    HWND child = Register("TPanel", "", main, childHooks);

    char buffer[32];
    // Lengths count UTF-8 bytes. "Grüße" is 7 bytes because ü and ß take two each. A 4-byte buffer
    // leaves 3 bytes, but a whole ü no longer fits after "Gr", so only 2 bytes are copied. The
    // class name is cut to 3 bytes plus the terminator.
    EXPECT_EQ(GetWindowTextA(main, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Grüße");
    EXPECT_EQ(GetWindowTextA(main, buffer, 4), 2);  // "ü" does not fit in the remaining byte
    EXPECT_STREQ(buffer, "Gr");
    EXPECT_EQ(GetClassNameA(main, buffer, 4), 3);
    EXPECT_STREQ(buffer, "Tfm");
    EXPECT_EQ(GetClassNameA(nullptr, buffer, sizeof buffer), 0);

    winSetWindowCaption(main, "Orbelin");
    EXPECT_EQ(winGetWindowText(main), "Orbelin");
    // Changing the caption is seen at once by FindWindowA; the old caption no longer matches.
    EXPECT_EQ(FindWindowA(nullptr, "Orbelin"), main);
    EXPECT_EQ(FindWindowA(nullptr, "Grüße"), nullptr);

    EXPECT_TRUE(IsWindowVisible(child));
    mainVisible = false;  // a child of a hidden window is hidden
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_FALSE(IsWindowVisible(main));

    // Destroying main calls its destroy hook once and removes its child as well. A second
    // DestroyWindow fails with ERROR_INVALID_WINDOW_HANDLE and does not call the hook again.
    EXPECT_TRUE(DestroyWindow(main));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(main));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(WinRegistryTest, PublishesTopLevelWindowsInAPrivateFolder) {
    std::string dir = Runtime.path + "/orbelin";
    EXPECT_EQ(winRuntimeDir(), dir);
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // The folder must be 0700, the socket 0600, and the window list must have no group or other
    // bits.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The nonzero parent makes this a child window, and a child alone publishes no socket.
    HWND child = Register("TChildOnly", "x", reinterpret_cast<HWND>(std::uintptr_t(1)));
    EXPECT_FALSE(exists(RuntimeFile(getpid(), ".sock")));  // children alone publish nothing

    HWND main = Register("TfmM", "Orbelin");
    ASSERT_EQ(stat(RuntimeFile(getpid(), ".sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(RuntimeFile(getpid(), ".windows").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);

    winUnregisterWindow(main);
    winUnregisterWindow(child);
    // Top-level windows the process keeps besides (the application's, once one was made) stay
    // published; the files go with the last one (AClosedOwnerRemovesItsFiles).
    std::ifstream published(RuntimeFile(getpid(), ".windows"));
    const std::string listed((std::istreambuf_iterator<char>(published)), std::istreambuf_iterator<char>());
    // Once unregistered, the window's class is no longer in the published list.
    EXPECT_EQ(listed.find("TfmM"), std::string::npos) << listed;
}

TEST_F(WinRegistryTest, RefusesARuntimeFolderOthersCouldUse) {
    std::string dir = Runtime.path + "/orbelin";
    std::string target = Runtime.path + "/elsewhere";
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // Each case leaves something unfit at the folder's path: entry or write rights for others, a
    // plain file, or a symlink even to a private target. For each, winRuntimeDir gives "" and
    // writes a refusal line to stderr.
    const Case cases[] = {
        {"group and others may enter", [&] { mkdir(dir.c_str(), 0700), chmod(dir.c_str(), 0755); }},
        {"group may write", [&] { mkdir(dir.c_str(), 0700), chmod(dir.c_str(), 0770); }},
        {"a plain file", [&] { close(open(dir.c_str(), O_CREAT | O_WRONLY, 0600)); }},
        {"a link to a private folder", [&] { symlink(target.c_str(), dir.c_str()); }},
    };
    for (const Case& c : cases) {
        // remove_all deletes a symlink itself and not its target, so every case starts from an
        // empty path while target stays.
        std::filesystem::remove_all(dir);
        c.make();
        testing::internal::CaptureStderr();
        EXPECT_EQ(winRuntimeDir(), "") << c.what;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Refused the runtime folder " + dir + " ("),
                  std::string::npos)
            << c.what;
        // A refused folder still leaves local registration and lookup working, but no socket
        // appears either at the path or through the link.
        HWND window = Register("TfmM", "Orbelin");
        EXPECT_EQ(FindWindowA("TfmM", nullptr), window) << c.what;  // own windows are still found
        EXPECT_FALSE(exists(target + "/" + std::to_string(getpid()) + ".sock")) << c.what;
        EXPECT_FALSE(exists(dir + "/" + std::to_string(getpid()) + ".sock")) << c.what;
        winUnregisterWindow(window);
    }
}

// ---------------------------------------------------------------------------------------------
// Windows of another process

namespace {

class WinCrossProcessTest : public WinRegistryTest {
protected:
    void SetUp() override {
        Server = std::make_unique<WinHelperProcess>("serve", "Server window");
        // Waits for "ready" before looking the window up, because the helper reports it only after
        // registering.
        ASSERT_EQ(Server->ReadLine(), "ready");
        ServerPid = Server->pid;
        ServerWindow = FindWindowA(kServerClass, nullptr);
        ASSERT_NE(ServerWindow, nullptr);
    }
    void TearDown() override {
        Server.reset();
        WinRegistryTest::TearDown();
    }

    LRESULT SendData(ULONG_PTR dwData, const std::string& data, WPARAM wParam = 0) {
        COPYDATASTRUCT cds;
        cds.dwData = dwData;
        cds.cbData = static_cast<DWORD>(data.size());
        // Empty data goes as a null lpData with cbData 0. wParam can name a sending window.
        cds.lpData = data.empty() ? nullptr : const_cast<char*>(data.data());
        return SendMessageA(ServerWindow, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&cds));
    }

    std::unique_ptr<WinHelperProcess> Server;
    pid_t ServerPid = -1;
    HWND ServerWindow = nullptr;
};

// Request frames written by hand: 56-byte header, little-endian.
struct RawFrame {
    // The fields add up to 56 bytes: 4+2+2+8+4+4+8+8+8+4+4. A flags value of 1 means cbData bytes
    // of data follow the header; with 0 the receiver passes a null lParam.
    std::uint32_t magic = 0x5742524F;
    std::uint16_t version = 1;
    std::uint16_t kind = 1;
    std::uint64_t hwnd = 0;
    std::uint32_t msg = WM_COPYDATA;
    std::uint32_t flags = 1;
    std::uint64_t wParam = 0;
    std::uint64_t lParam = 0;
    std::uint64_t dwData = 0;
    std::uint32_t cbData = 0;
    std::uint32_t reserved = 0;

    std::string Bytes() const {
        std::string out;
        auto put = [&](std::uint64_t v, int size) {
            // Writes each field lowest byte first, size bytes long.
            for (int i = 0; i < size; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        put(magic, 4), put(version, 2), put(kind, 2), put(hwnd, 8), put(msg, 4), put(flags, 4);
        put(wParam, 8), put(lParam, 8), put(dwData, 8), put(cbData, 4), put(reserved, 4);
        return out;
    }
};

// Half of the 56-byte header.
constexpr std::size_t kHalfFrame = 28;

int connectTo(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and at most the size minus one byte is copied, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Writes bytes, closes the writing side and collects the answer: the result of a complete reply
// frame, or nothing when the receiver closed without one.
std::optional<std::int64_t> exchangeRaw(const std::string& socketPath, const std::string& bytes) {
    int fd = connectTo(socketPath);
    if (fd < 0) return std::nullopt;
    // Closing the writing side lets the receiver see the end of the request. The reply must be
    // exactly 16 bytes, otherwise the result is nullopt.
    ssize_t ignored = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    (void)ignored;
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[64];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) reply.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    if (reply.size() != 16) return std::nullopt;
    std::int64_t result = 0;
    // Reads bytes 8 to 15 of the reply as a little-endian signed 64-bit result.
    for (int i = 7; i >= 0; --i) result = (result << 8) | static_cast<unsigned char>(reply[8 + i]);
    return result;
}

}  // namespace

TEST_F(WinCrossProcessTest, CopyDataReachesTheOtherProcessAndItsAnswerComesBack) {
    HWND client = Register("TWinTestClient", "client");
    EXPECT_EQ(pidOf(ServerWindow), static_cast<std::uint32_t>(ServerPid));

    const std::string data("hello\0world", 11);
    // dwData shows in decimal in the report. The hex shows the embedded zero byte came through,
    // and the sender shows as a window because client was passed in wParam.
    EXPECT_EQ(SendData(0x50FA0FE6, data, reinterpret_cast<WPARAM>(client)), 7);
    // The receiver sees the bytes with a zero guard after them, and can tell our window while we wait.
    EXPECT_EQ(Server->ReadLine(), "copydata 1358565350 68656c6c6f00776f726c64 guard zero sender window");

    EXPECT_EQ(SendData(9, ""), 7);
    EXPECT_EQ(Server->ReadLine(), "copydata 9 - guard zero sender none");
    EXPECT_EQ(SendMessageA(ServerWindow, WM_COPYDATA, 0, 0), 7);
    EXPECT_EQ(Server->ReadLine(), "copydata none");

    // Example sum: 1048575 bytes of 0x78 plus one of 0x79. With one more byte SendData answers 0
    // and nothing is delivered.
    std::string big(1u << 20, 'x');  // the largest data allowed
    big.back() = 'y';
    EXPECT_EQ(SendData(5, big), 7);
    EXPECT_EQ(Server->ReadLine(), "copydata 5 1048576-bytes-sum-" + std::to_string(0x78u * ((1u << 20) - 1) + 0x79u) +
                                      " guard zero sender none");
    EXPECT_EQ(SendData(6, big + "z"), 0);  // one byte too many: not sent
}

TEST_F(WinCrossProcessTest, AnotherProcessWindowsAreFoundAfterOwnOnes) {
    HWND own = Register(kServerClass, "Own server");
    // Our own windows are found before those of other processes. The walk goes from own into the
    // server's and ends after it.
    EXPECT_EQ(FindWindowA(kServerClass, nullptr), own);
    EXPECT_EQ(FindWindowExA(nullptr, own, kServerClass, nullptr), ServerWindow);
    EXPECT_EQ(FindWindowExA(nullptr, ServerWindow, kServerClass, nullptr), nullptr);
    EXPECT_EQ(FindWindowA(nullptr, "Server window"), ServerWindow);

    EXPECT_TRUE(IsWindow(ServerWindow));
    EXPECT_TRUE(IsWindowVisible(ServerWindow));
    EXPECT_EQ(winGetWindowText(ServerWindow), "Server window");
    char buffer[64];
    EXPECT_EQ(GetClassNameA(ServerWindow, buffer, sizeof buffer), 14);
    EXPECT_STREQ(buffer, kServerClass);

    EXPECT_TRUE(SetForegroundWindow(ServerWindow));
    EXPECT_EQ(Server->ReadLine(), "foreground");
    // Only the owning process can destroy its windows; others get ERROR_ACCESS_DENIED.
    EXPECT_FALSE(DestroyWindow(ServerWindow));  // only the owner destroys its windows
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(IsWindow(ServerWindow));
}

TEST_F(WinCrossProcessTest, OnlyPlainMessagesAndKnownWindowsReachTheOwner) {
    // Messages whose parameters might be pointers into the sender are refused.
    EXPECT_EQ(SendMessageA(ServerWindow, WM_USER + 5, 1, 2), 0);
    EXPECT_EQ(SendMessageA(ServerWindow, WM_SETTEXT, 0, 12345), 0);
    // The server's pid with a serial it never gave out.
    HWND unknown = reinterpret_cast<HWND>((std::uintptr_t(ServerPid) << 32) | 999);
    EXPECT_EQ(SendMessageA(unknown, WM_NULL, 0, 0), 0);
    EXPECT_FALSE(IsWindow(unknown));
    EXPECT_EQ(SendMessageA(ServerWindow, WM_NULL, 0, 0), 100);
    EXPECT_EQ(Server->ReadLine(), "message 0");  // the first message that reached the window
}

TEST_F(WinCrossProcessTest, MalformedFramesAreDroppedAndTheReceiverCarriesOn) {
    std::string socketPath = RuntimeFile(ServerPid, ".sock");
    std::uint64_t window = reinterpret_cast<std::uintptr_t>(ServerWindow);
    // A valid header for the server's window with dwData 8, which each case then spoils in one
    // way.
    auto frame = [&] {
        RawFrame f;
        f.hwnd = window;
        f.dwData = 8;
        return f;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing", ""});
    cases.push_back({"a short header", frame().Bytes().substr(0, 20)});
    {
        RawFrame f = frame();
        f.magic = 0x12345678;
        cases.push_back({"a wrong magic", f.Bytes()});
    }
    {
        RawFrame f = frame();
        f.version = 2;
        cases.push_back({"a wrong version", f.Bytes()});
    }
    {
        RawFrame f = frame();
        f.kind = 9;
        cases.push_back({"an unknown kind", f.Bytes()});
    }
    {
        RawFrame f = frame();
        f.cbData = (1u << 20) + 1;
        // cbData claims more than 1 MiB while only 4096 bytes follow.
        cases.push_back({"data over 1 MiB", f.Bytes() + std::string(4096, 'a')});
    }
    {
        RawFrame f = frame();
        f.cbData = 100;
        cases.push_back({"data shorter than announced", f.Bytes() + std::string(10, 'a')});
    }
    {
        RawFrame f = frame();
        f.msg = WM_CLOSE;
        f.cbData = 4;
        cases.push_back({"data on another message", f.Bytes() + "abcd"});
    }
    {
        RawFrame f = frame();
        f.reserved = 1;
        cases.push_back({"a reserved field set", f.Bytes()});
    }
    {
        RawFrame f = frame();
        f.hwnd = (std::uint64_t(ServerPid) << 32) | 999;
        cases.push_back({"an unknown window", f.Bytes()});
    }
    {
        RawFrame f = frame();
        f.msg = WM_USER + 5;
        f.flags = 0;
        cases.push_back({"a message that could carry pointers", f.Bytes()});
    }
    for (const Case& c : cases) {
        auto answer = exchangeRaw(socketPath, c.bytes);
        // The receiver may either close without a reply or answer 0; both are accepted.
        if (answer) {
            EXPECT_EQ(*answer, 0) << c.what;
        }
    }
    // None of them reached the window: the next report is this one's. Its lParam is never taken
    // for a pointer.
    RawFrame noData = frame();
    noData.flags = 0;
    // flags 0 means no data follows, so lParam 0xDEAD is not used as a pointer and the window sees
    // a null lParam.
    noData.lParam = 0xDEAD;
    EXPECT_EQ(exchangeRaw(socketPath, noData.Bytes()), std::optional<std::int64_t>(7));
    EXPECT_EQ(Server->ReadLine(), "copydata none");
    EXPECT_EQ(SendData(10, "ok"), 7);
    EXPECT_EQ(Server->ReadLine(), "copydata 10 6f6b guard zero sender none");

    // A client that connects and says nothing holds the receiver only briefly.
    int silent = connectTo(socketPath);
    ASSERT_GE(silent, 0);
    EXPECT_EQ(SendData(11, ""), 7);
    EXPECT_EQ(Server->ReadLine(), "copydata 11 - guard zero sender none");
    close(silent);

    // Frames built correctly by hand are served like SendMessage's.
    RawFrame good = frame();
    good.cbData = 3;
    // A correct hand-made frame with 3 data bytes is reported as "78797a" with dwData 8.
    EXPECT_EQ(exchangeRaw(socketPath, good.Bytes() + "xyz"), std::optional<std::int64_t>(7));
    EXPECT_EQ(Server->ReadLine(), "copydata 8 78797a guard zero sender none");
}

TEST_F(WinCrossProcessTest, SlowClientsNeverHoldUpTheReceiver) {
    // Twenty clients that send half a frame and wait.
    std::vector<int> slow;
    RawFrame half;
    half.hwnd = reinterpret_cast<std::uintptr_t>(ServerWindow);
    const std::string bytes = half.Bytes().substr(0, kHalfFrame);
    // Twenty connections each send 28 of the 56 header bytes and stall. A WM_NULL must still be
    // answered within a second, and later each stalled socket becomes readable within 10 s.
    for (int i = 0; i < 20; ++i) {
        int fd = connectTo(RuntimeFile(ServerPid, ".sock"));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        slow.push_back(fd);
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessageA(ServerWindow, WM_NULL, 0, 0), 100);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Server->ReadLine(), "message 0");
    // Each slow client is let go when its own time is up.
    for (int fd : slow) {
        pollfd p{fd, POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 10000), 1);
        close(fd);
    }
}

TEST_F(WinCrossProcessTest, ASenderWaitsForABusyReceiverAndGivesUpOnAStoppedOne) {
    // A receiver busy with a message for longer than a sender waits for a silent one.
    WinHelperProcess sender("send", "1");
    EXPECT_EQ(Server->ReadLine(), "copydata 1 - guard zero sender none");
    EXPECT_EQ(Server->ReadLine(), "modal");
    std::this_thread::sleep_for(std::chrono::seconds(7));
    EXPECT_EQ(SendData(2, ""), 7);
    EXPECT_EQ(Server->ReadLine(), "copydata 2 - guard zero sender none");
    EXPECT_EQ(sender.ReadLine(), "7");

    // While the server is stopped, sends fail with 0 and ERROR_TIMEOUT, and so does
    // SetForegroundWindow. After SIGCONT the next report is 12, so the abandoned 11 was never
    // handled.
    kill(ServerPid, SIGSTOP);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(SendData(11, ""), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_FALSE(SetForegroundWindow(ServerWindow));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    kill(ServerPid, SIGCONT);
    // What the sender gave up on is never handled.
    EXPECT_EQ(SendData(12, ""), 7);
    EXPECT_EQ(Server->ReadLine(), "copydata 12 - guard zero sender none");
}

TEST_F(WinCrossProcessTest, ANestedLoopOfTheReceiverServesFurtherSenders) {
    WinHelperProcess sender("send", "1");
    EXPECT_EQ(Server->ReadLine(), "copydata 1 - guard zero sender none");
    EXPECT_EQ(Server->ReadLine(), "modal");
    // The first sender waits while the receiver's nested loop answers us.
    EXPECT_EQ(SendData(2, ""), 7);
    EXPECT_EQ(Server->ReadLine(), "copydata 2 - guard zero sender none");
    EXPECT_EQ(sender.ReadLine(), "7");
    EXPECT_EQ(sender.Wait(), 0);
}

TEST_F(WinCrossProcessTest, AWaitingSenderServesMessagesSentBackToIt) {
    WindowHooks hooks;
    std::vector<ULONG_PTR> received;
    hooks.message = [&](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        if (msg == WM_COPYDATA && lParam) received.push_back(reinterpret_cast<COPYDATASTRUCT*>(lParam)->dwData);
        return 20;
    };
    HWND client = Register("TWinTestClient", "client", nullptr, hooks);
    // The server's dwData 3 sends dwData 4 back to client while we still wait in SendMessageA.
    // client answers 20, and the server returns 21.
    EXPECT_EQ(SendData(3, "", reinterpret_cast<WPARAM>(client)), 21);
    EXPECT_EQ(received, std::vector<ULONG_PTR>{4});
}

TEST_F(WinCrossProcessTest, AClosedOwnerRemovesItsFiles) {
    EXPECT_TRUE(exists(RuntimeFile(ServerPid, ".windows")));
    // WM_CLOSE is answered 1; both files are gone by the time "bye" is read, before the helper
    // exits.
    EXPECT_EQ(SendMessageA(ServerWindow, WM_CLOSE, 0, 0), 1);
    EXPECT_EQ(Server->ReadLine(), "bye");
    EXPECT_FALSE(exists(RuntimeFile(ServerPid, ".windows"))) << "gone with the last window, before the exit";
    EXPECT_FALSE(exists(RuntimeFile(ServerPid, ".sock")));
    EXPECT_EQ(Server->Wait(), 0);
    EXPECT_FALSE(IsWindow(ServerWindow));
}

TEST_F(WinCrossProcessTest, ADeadOwnerIsForgottenAndItsFilesRemoved) {
    Server->Kill();
    Server->Wait();
    // Killing the owner leaves its files behind. The IsWindow query finds the owner dead and
    // removes them.
    EXPECT_TRUE(exists(RuntimeFile(ServerPid, ".windows")));
    EXPECT_FALSE(IsWindow(ServerWindow));
    EXPECT_FALSE(exists(RuntimeFile(ServerPid, ".windows")));
    EXPECT_FALSE(exists(RuntimeFile(ServerPid, ".sock")));
    EXPECT_EQ(FindWindowA(kServerClass, nullptr), nullptr);
    EXPECT_EQ(SendData(1, "x"), 0);
    EXPECT_FALSE(SetForegroundWindow(ServerWindow));
}

TEST_F(WinRegistryTest, FilesOfAnOwnerWhoseSocketRefusesAreRemoved) {
    // What a crashed process leaves behind when its pid has been taken by another live process
    // (here our parent, which never listens in this folder).
    std::string dir = winRuntimeDir() + "/";
    std::string pid = std::to_string(getppid());
    ASSERT_EQ(close(open((dir + pid + ".sock").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    ASSERT_EQ(close(open((dir + pid + ".windows").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    HWND stale = reinterpret_cast<HWND>((std::uintptr_t(getppid()) << 32) | 1);
    EXPECT_EQ(SendMessageA(stale, WM_NULL, 0, 0), 0);
    EXPECT_FALSE(exists(dir + pid + ".sock"));
    EXPECT_FALSE(exists(dir + pid + ".windows"));
}
