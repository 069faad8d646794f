// The window registry of this process and the messages between running instances.
//
// Every process that has top-level windows publishes them in <runtime>/<pid>.windows and answers on
// the Unix-domain socket <runtime>/<pid>.sock. A sender connects, writes one request frame and
// waits for the reply frame; the receiver serves the socket from its Qt event loop (socket
// notifiers and a timer, so modal loops serve it too) and from any SendMessage it is waiting in
// itself, as a Windows thread blocked in SendMessage still handles the messages sent to it.
//
// The receiver never waits for a client: each connection is read as its bytes arrive and dropped
// when its frame is not whole within its own deadline. While a request is being handled (which
// lasts as long as a viewer opened for a handed-over file stays open), the receiver tells the
// sender every second that it is busy; a sender that hears nothing for a few seconds gives up
// with ERROR_TIMEOUT, as the receiver is then stopped or hung. A request whose sender has given
// up is not handled.
//
// Request frame (56 bytes, little-endian), then cbData bytes of WM_COPYDATA data:
//   0 magic "ORBW"   4 version u16   6 kind u16   8 hwnd u64   16 msg u32   20 flags u32
//   24 wParam u64    32 lParam u64   40 dwData u64   48 cbData u32   52 reserved u32 (0)
// Reply frame (16 bytes): magic, version, kind | 0x8000, result u64. Busy frames have the same
// form with the kind 3 | 0x8000 and result 0.
#include "win/Windows.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kMagic = 0x5742524F;  // "ORBW" in file order
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kKindMessage = 1;
constexpr std::uint16_t kKindForeground = 2;
constexpr std::uint16_t kKindBusy = 3;  // receiver to sender only
constexpr std::uint16_t kReplyBit = 0x8000;
constexpr std::uint32_t kFlagCopyData = 1;
constexpr std::size_t kHeaderSize = 56;
constexpr std::size_t kReplySize = 16;
constexpr std::uint32_t kMaxCopyData = 1u << 20;
constexpr auto kFrameTimeout = std::chrono::milliseconds(2000);   // for a client to send its frame
constexpr auto kAnswerTimeout = std::chrono::milliseconds(5000);  // for a receiver to say anything
constexpr auto kBusyInterval = std::chrono::milliseconds(1000);
constexpr auto kTick = std::chrono::milliseconds(200);  // how often deadlines are looked at
constexpr std::size_t kMaxConnections = 64;
constexpr std::size_t kMaxWindowsFile = 1u << 20;
constexpr const char* kWindowsFileTag = "orbelin-windows";

struct Window {
    std::string className;
    std::string caption;
    HWND parent = nullptr;
    WindowHooks hooks;
};

void dropNotifier(QPointer<QSocketNotifier>& notifier) {
    if (notifier) {
        // May run inside the notifier's own signal: disable now, delete later.
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    notifier.clear();
}

// A client's connection while its request frame arrives.
struct Connection {
    int fd = -1;
    Clock::time_point deadline;
    std::vector<unsigned char> bytes;  // the frame so far
    QPointer<QSocketNotifier> notifier;

    ~Connection() {
        dropNotifier(notifier);
        if (fd >= 0) close(fd);
    }
};

// A connection whose request is being handled, and when its sender is next told so.
struct BusyConnection {
    int fd;
    Clock::time_point nextNotice;
};

struct Registry {
    pid_t pid = 0;
    std::uint32_t nextSerial = 1;
    std::map<std::uint32_t, Window> windows;  // by serial, that is in registration order
    int listenFd = -1;
    std::string publishedDir;  // the folder holding our files while we publish
    QPointer<QSocketNotifier> notifier;
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<BusyConnection> busy;
    QPointer<QTimer> timer;
};

// Never destroyed: hooks may still be called while other static objects go away.
Registry* gRegistry = nullptr;

Registry& registry() {
    if (!gRegistry) gRegistry = new Registry;
    Registry& r = *gRegistry;
    if (r.pid != getpid()) {
        // A forked child: the windows and the published files belong to the parent.
        if (r.pid != 0) {
            if (r.notifier) r.notifier->setEnabled(false);
            r.notifier.clear();
            for (auto& connection : r.connections) {
                if (connection->notifier) connection->notifier->setEnabled(false);
                connection->notifier.clear();
            }
            r.connections.clear();
            r.busy.clear();
            r.timer.clear();
            if (r.listenFd >= 0) close(r.listenFd);
            r.listenFd = -1;
            r.publishedDir.clear();
            r.windows.clear();
            r.nextSerial = 1;
        }
        r.pid = getpid();
    }
    return r;
}

std::uint32_t handlePid(HWND h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h) >> 32); }
std::uint32_t handleSerial(HWND h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h) & 0xFFFFFFFFu); }
HWND makeHandle(std::uint32_t pid, std::uint32_t serial) {
    return reinterpret_cast<HWND>((static_cast<std::uintptr_t>(pid) << 32) | serial);
}

Window* ownWindow(HWND h) {
    Registry& r = registry();
    if (!h || handlePid(h) != static_cast<std::uint32_t>(r.pid)) return nullptr;
    auto it = r.windows.find(handleSerial(h));
    return it == r.windows.end() ? nullptr : &it->second;
}

bool hasTopLevel(const Registry& r) {
    return std::any_of(r.windows.begin(), r.windows.end(), [](const auto& w) { return !w.second.parent; });
}

// ---------------------------------------------------------------------------------------------
// Processes and their published files

unsigned long long processStartTime(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[1024];
    ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0) return 0;
    buffer[n] = 0;
    const char* p = std::strrchr(buffer, ')');
    if (!p) return 0;
    // The fields after the command name start with the state (field 3); the start time is field 22.
    for (int field = 2; field < 22; ++field) {
        p = std::strchr(p + 1, ' ');
        if (!p) return 0;
    }
    return std::strtoull(p + 1, nullptr, 10);
}

bool processAlive(pid_t pid, unsigned long long recordedStart) {
    if (pid <= 0) return false;
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    if (recordedStart != 0) {
        unsigned long long now = processStartTime(pid);
        if (now != 0 && now != recordedStart) return false;  // the pid was reused
    }
    return true;
}

std::string processFile(const std::string& dir, pid_t pid, const char* suffix) {
    return dir + "/" + std::to_string(pid) + suffix;
}

void removeProcessFiles(const std::string& dir, pid_t pid) {
    unlink(processFile(dir, pid, ".windows").c_str());
    unlink(processFile(dir, pid, ".sock").c_str());
}

std::string escapeField(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "=";
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> unescapeField(const std::string& field) {
    if (field.empty() || field[0] != '=') return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 1; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        if (i + 2 >= field.size()) return std::nullopt;
        int hi = hex(field[i + 1]), lo = hex(field[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

struct Published {
    HWND handle = nullptr;
    std::string className;
    std::string caption;
    bool visible = false;
};

struct ProcessWindows {
    unsigned long long startTime = 0;
    std::vector<Published> windows;
};

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        words.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return words;
}

std::optional<ProcessWindows> parseWindowsFile(const std::string& text, pid_t pid) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) return std::nullopt;  // every line ends with a newline
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty()) return std::nullopt;
    auto header = splitWords(lines[0]);
    if (header.size() != 4 || header[0] != kWindowsFileTag || header[1] != "1" ||
        header[2] != std::to_string(pid))
        return std::nullopt;
    ProcessWindows result;
    char* end = nullptr;
    result.startTime = std::strtoull(header[3].c_str(), &end, 10);
    if (header[3].empty() || *end) return std::nullopt;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        auto words = splitWords(lines[i]);
        if (words.size() != 4 || words[0].empty() || (words[1] != "0" && words[1] != "1")) return std::nullopt;
        std::uintptr_t value = std::strtoull(words[0].c_str(), &end, 16);
        auto className = unescapeField(words[2]);
        auto caption = unescapeField(words[3]);
        if (*end || !className || !caption) return std::nullopt;
        HWND handle = reinterpret_cast<HWND>(value);
        if (handlePid(handle) != static_cast<std::uint32_t>(pid) || handleSerial(handle) == 0) return std::nullopt;
        result.windows.push_back({handle, *className, *caption, words[1] == "1"});
    }
    return result;
}

std::optional<std::string> readSmallFile(const std::string& path) {
    int fd = winOpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxWindowsFile) {
            close(fd);
            return std::nullopt;
        }
    }
    close(fd);
    return text;
}

// The windows another live process publishes; the files of a dead one are removed.
std::optional<ProcessWindows> otherProcessWindows(const std::string& dir, pid_t pid) {
    auto text = readSmallFile(processFile(dir, pid, ".windows"));
    if (!text) {
        if (!processAlive(pid, 0)) removeProcessFiles(dir, pid);
        return std::nullopt;
    }
    auto parsed = parseWindowsFile(*text, pid);
    if (!processAlive(pid, parsed ? parsed->startTime : 0)) {
        removeProcessFiles(dir, pid);
        return std::nullopt;
    }
    return parsed;
}

// Every other process with published windows, by process id; files of dead processes are removed.
std::map<pid_t, ProcessWindows> otherProcesses() {
    std::map<pid_t, ProcessWindows> result;
    std::string dir = winRuntimeDir();
    if (dir.empty()) return result;
    DIR* d = opendir(dir.c_str());
    if (!d) return result;
    std::vector<pid_t> published, leftovers;
    while (dirent* entry = readdir(d)) {
        const char* name = entry->d_name;
        char* end = nullptr;
        long pid = std::strtol(name, &end, 10);
        if (end == name || pid <= 0 || pid > 0x7FFFFFFF || pid == registry().pid) continue;
        if (std::strcmp(end, ".windows") == 0) published.push_back(static_cast<pid_t>(pid));
        else if (std::strcmp(end, ".sock") == 0 || std::strcmp(end, ".windows.tmp") == 0) leftovers.push_back(static_cast<pid_t>(pid));
    }
    closedir(d);
    for (pid_t pid : leftovers) {
        if (!processAlive(pid, 0)) {
            removeProcessFiles(dir, pid);
            unlink(processFile(dir, pid, ".windows.tmp").c_str());
        }
    }
    for (pid_t pid : published) {
        if (auto windows = otherProcessWindows(dir, pid)) result.emplace(pid, std::move(*windows));
    }
    return result;
}

std::optional<Published> remoteWindow(HWND h) {
    std::uint32_t pid = handlePid(h);
    if (!h || pid == 0 || pid > 0x7FFFFFFF || pid == static_cast<std::uint32_t>(registry().pid)) return std::nullopt;
    std::string dir = winRuntimeDir();
    if (dir.empty()) return std::nullopt;
    auto windows = otherProcessWindows(dir, static_cast<pid_t>(pid));
    if (!windows) return std::nullopt;
    for (auto& w : windows->windows) {
        if (w.handle == h) return w;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Socket input and output

void put16(unsigned char* p, std::uint16_t v) {
    for (int i = 0; i < 2; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t get32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
std::uint64_t get64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

struct Request {
    std::uint16_t kind = 0;
    HWND hwnd = nullptr;
    UINT msg = 0;
    std::uint32_t flags = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    ULONG_PTR dwData = 0;
    std::uint32_t cbData = 0;
};

void encodeRequest(const Request& r, unsigned char* h) {
    std::memset(h, 0, kHeaderSize);
    put32(h, kMagic);
    put16(h + 4, kVersion);
    put16(h + 6, r.kind);
    put64(h + 8, reinterpret_cast<std::uintptr_t>(r.hwnd));
    put32(h + 16, r.msg);
    put32(h + 20, r.flags);
    put64(h + 24, r.wParam);
    put64(h + 32, static_cast<std::uint64_t>(r.lParam));
    put64(h + 40, r.dwData);
    put32(h + 48, r.cbData);
}

bool decodeRequest(const unsigned char* h, Request& r) {
    if (get32(h) != kMagic || get16(h + 4) != kVersion || get32(h + 52) != 0) return false;
    r.kind = get16(h + 6);
    r.hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(get64(h + 8)));
    r.msg = get32(h + 16);
    r.flags = get32(h + 20);
    r.wParam = static_cast<WPARAM>(get64(h + 24));
    r.lParam = static_cast<LPARAM>(get64(h + 32));
    r.dwData = static_cast<ULONG_PTR>(get64(h + 40));
    r.cbData = get32(h + 48);
    if ((r.flags & ~kFlagCopyData) != 0 || r.cbData > kMaxCopyData) return false;
    if (r.kind == kKindMessage) {
        bool copyData = (r.flags & kFlagCopyData) != 0;
        if (copyData && r.msg != WM_COPYDATA) return false;
        if (!copyData && r.cbData != 0) return false;
        return true;
    }
    if (r.kind == kKindForeground) return r.msg == 0 && r.flags == 0 && r.cbData == 0;
    return false;
}

void encodeReply(unsigned char* p, std::uint16_t kind, LRESULT result) {
    put32(p, kMagic);
    put16(p + 4, kVersion);
    put16(p + 6, static_cast<std::uint16_t>(kind | kReplyBit));
    put64(p + 8, static_cast<std::uint64_t>(result));
}

// Messages whose parameters are plain values, or whose data is carried over (WM_COPYDATA): only
// these reach a window from another process.
bool deliverableFromOutside(UINT msg) { return msg == WM_NULL || msg == WM_CLOSE || msg == WM_COPYDATA; }

LRESULT dispatchRequest(const Request& request, std::vector<char>& data) {
    Window* window = ownWindow(request.hwnd);
    if (!window) return 0;
    try {
        if (request.kind == kKindForeground) {
            auto hook = window->hooks.foreground;  // the hook may unregister its window
            if (hook) hook();
            return 1;
        }
        if (!deliverableFromOutside(request.msg)) return 0;
        auto hook = window->hooks.message;
        if (!hook) return 0;
        if (request.msg != WM_COPYDATA) return hook(request.msg, request.wParam, request.lParam);
        if (!(request.flags & kFlagCopyData)) return hook(request.msg, request.wParam, 0);
        COPYDATASTRUCT cds;
        cds.dwData = request.dwData;
        cds.cbData = request.cbData;
        cds.lpData = data.data();
        return hook(request.msg, request.wParam, reinterpret_cast<LPARAM>(&cds));
    } catch (...) {
        // Nothing may unwind into the event loop from a message of another process.
        return 0;
    }
}

bool onToolkitThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Writes a 16-byte frame if the socket takes it now; a client that reads nothing misses it.
void sendFrame(int fd, std::uint16_t kind, LRESULT result) {
    unsigned char frame[kReplySize];
    encodeReply(frame, kind, result);
    ssize_t ignored = send(fd, frame, sizeof frame, MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)ignored;
}

void serviceConnections();

// The timer runs while connections wait for their frames or requests are being handled.
void updateTimer() {
    Registry& r = registry();
    if (r.connections.empty() && r.busy.empty()) {
        if (r.timer) r.timer->stop();
        return;
    }
    if (!r.timer) {
        if (!onToolkitThread()) return;
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(kTick);
        QObject::connect(timer, &QTimer::timeout, timer, [] { serviceConnections(); });
        r.timer = timer;
    }
    if (!r.timer->isActive()) r.timer->start();
}

void acceptConnections() {
    Registry& r = registry();
    while (r.listenFd >= 0) {
        int fd = accept4(r.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (r.connections.size() >= kMaxConnections) {
            close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->deadline = Clock::now() + kFrameTimeout;
        if (onToolkitThread()) {
            auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, QCoreApplication::instance());
            QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { serviceConnections(); });
            connection->notifier = notifier;
        }
        r.connections.push_back(std::move(connection));
    }
}

enum class FrameState { Incomplete, Complete, Broken };

// Takes what the client has sent so far, never waiting for more.
FrameState readFrame(Connection& c, Request& request) {
    for (;;) {
        std::size_t wanted = kHeaderSize;
        if (c.bytes.size() >= kHeaderSize) {
            if (!decodeRequest(c.bytes.data(), request)) return FrameState::Broken;
            if (request.flags & kFlagCopyData) wanted += request.cbData;
            if (c.bytes.size() == wanted) return FrameState::Complete;
        }
        unsigned char buffer[4096];
        ssize_t n = recv(c.fd, buffer, std::min(sizeof buffer, wanted - c.bytes.size()), 0);
        if (n > 0) c.bytes.insert(c.bytes.end(), buffer, buffer + n);
        else if (n < 0 && errno == EINTR) continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return FrameState::Incomplete;
        else return FrameState::Broken;  // closed before the frame was whole, or failed
    }
}

// The sender closed its end: it has given up waiting.
bool senderGone(int fd) {
    pollfd p{fd, POLLOUT, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
}

// Handles a whole request and answers it; anything else is answered 0. Runs the window's handler,
// which may serve further connections in loops of its own.
void answer(std::unique_ptr<Connection> c, FrameState state, const Request& request) {
    dropNotifier(c->notifier);
    const bool valid = state == FrameState::Complete;
    if (valid && senderGone(c->fd)) return;
    LRESULT result = 0;
    if (valid) {
        std::vector<char> data(c->bytes.begin() + kHeaderSize, c->bytes.end());
        data.push_back(0);  // one zero byte beyond the data as a guard
        registry().busy.push_back({c->fd, Clock::now() + kBusyInterval});
        updateTimer();
        result = dispatchRequest(request, data);
        std::erase_if(registry().busy, [&](const BusyConnection& b) { return b.fd == c->fd; });
    }
    sendFrame(c->fd, valid ? request.kind : 0, result);
}

void tellBusySenders() {
    auto now = Clock::now();
    for (BusyConnection& b : registry().busy) {
        if (now < b.nextNotice) continue;
        sendFrame(b.fd, kKindBusy, 0);
        b.nextNotice = now + kBusyInterval;
    }
}

// Accepts new clients, reads what they sent, answers whole requests and drops clients past their
// deadline. Safe to re-enter from a handler's own loop.
void serviceConnections() {
    Registry& r = registry();
    acceptConnections();
    for (std::size_t i = 0; i < r.connections.size();) {
        Request request;
        FrameState state = readFrame(*r.connections[i], request);
        if (state == FrameState::Incomplete && Clock::now() < r.connections[i]->deadline) {
            ++i;
            continue;
        }
        std::unique_ptr<Connection> done = std::move(r.connections[i]);
        r.connections.erase(r.connections.begin() + static_cast<long>(i));
        answer(std::move(done), state, request);
        i = 0;  // the handler may have changed the list
    }
    tellBusySenders();
    updateTimer();
}

// The sockets serviceConnections reads, for a loop that waits on them.
void addServedSockets(std::vector<pollfd>& fds) {
    Registry& r = registry();
    if (r.listenFd >= 0) fds.push_back({r.listenFd, POLLIN, 0});
    for (auto& connection : r.connections) fds.push_back({connection->fd, POLLIN, 0});
}

// ---------------------------------------------------------------------------------------------
// Publication

void ensureNotifier() {
    Registry& r = registry();
    if (r.listenFd < 0 || r.notifier || !onToolkitThread()) return;
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(r.listenFd), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { serviceConnections(); });
    r.notifier = notifier;
}

void unpublish() {
    Registry& r = registry();
    if (!r.publishedDir.empty()) unlink(processFile(r.publishedDir, r.pid, ".windows").c_str());
    dropNotifier(r.notifier);
    if (r.listenFd >= 0) close(r.listenFd);
    r.listenFd = -1;
    if (!r.publishedDir.empty()) unlink(processFile(r.publishedDir, r.pid, ".sock").c_str());
    r.publishedDir.clear();
}

bool openListener(const std::string& dir) {
    Registry& r = registry();
    std::string path = processFile(dir, r.pid, ".sock");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    unlink(path.c_str());  // left by an earlier process with our pid
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || chmod(path.c_str(), 0600) != 0 ||
        listen(fd, 16) != 0) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    r.listenFd = fd;
    return true;
}

bool writeWindowsFile(const std::string& dir) {
    Registry& r = registry();
    std::string text = std::string(kWindowsFileTag) + " 1 " + std::to_string(r.pid) + " " +
                       std::to_string(processStartTime(r.pid)) + "\n";
    char number[32];
    for (auto& [serial, window] : r.windows) {
        if (window.parent) continue;
        bool visible = false;
        if (window.hooks.visible) {
            try {
                visible = window.hooks.visible();
            } catch (...) {
            }
        }
        std::snprintf(number, sizeof number, "%llx",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(makeHandle(r.pid, serial))));
        text += std::string(number) + (visible ? " 1 " : " 0 ") + escapeField(window.className) + " " +
                escapeField(window.caption) + "\n";
    }
    std::string temp = processFile(dir, r.pid, ".windows.tmp");
    int fd = winOpenRegularFile(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else ok = n < 0 && errno == EINTR;
    }
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), processFile(dir, r.pid, ".windows").c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

// Brings the published files in line with our top-level windows.
void publish() {
    Registry& r = registry();
    std::string dir = hasTopLevel(r) ? winRuntimeDir() : std::string();
    if (dir.empty()) {
        unpublish();
        return;
    }
    if (r.publishedDir != dir || r.listenFd < 0) {
        unpublish();
        if (!openListener(dir)) return;
        r.publishedDir = dir;
    }
    writeWindowsFile(dir);
    ensureNotifier();
}

// Removes our files when the process ends normally.
struct ExitCleanup {
    ~ExitCleanup() {
        Registry* r = gRegistry;
        if (!r || r->pid != getpid() || r->publishedDir.empty()) return;
        unlink(processFile(r->publishedDir, r->pid, ".windows").c_str());
        unlink(processFile(r->publishedDir, r->pid, ".sock").c_str());
    }
} exitCleanup;

// ---------------------------------------------------------------------------------------------
// Sending to another process

// Waits up to the given time for a socket this process serves, then serves them.
void serveFor(std::chrono::milliseconds wait) {
    std::vector<pollfd> fds;
    addServedSockets(fds);
    poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    serviceConnections();
}

// Connects to a receiver's socket. A receiver that accepts nothing (stopped or hung) fills its
// backlog, and the connection is then refused with EAGAIN until the deadline.
int connectTo(const std::string& dir, pid_t pid, Clock::time_point deadline) {
    std::string path = processFile(dir, pid, ".sock");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    while (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN && Clock::now() < deadline) {
            serveFor(std::chrono::milliseconds(20));
            continue;
        }
        if (errno == EAGAIN) SetLastError(ERROR_TIMEOUT);
        if (errno == ECONNREFUSED) removeProcessFiles(dir, pid);  // nobody listens
        close(fd);
        return -1;
    }
    return fd;
}

// The frames a receiver sends back: busy notices, then the reply.
struct ReplyReader {
    std::uint16_t kind = 0;
    Clock::time_point deadline;  // moved on by every busy notice
    LRESULT result = 0;
    unsigned char frame[kReplySize] = {};
    std::size_t got = 0;

    enum State { Waiting, Answered, Dropped };

    State Read(int fd) {
        for (;;) {
            ssize_t n = recv(fd, frame + got, kReplySize - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Waiting;
            if (n <= 0) return Dropped;
            got += static_cast<std::size_t>(n);
            if (got < kReplySize) continue;
            got = 0;
            if (get32(frame) != kMagic || get16(frame + 4) != kVersion) return Dropped;
            const std::uint16_t answered = get16(frame + 6);
            if (answered == (kKindBusy | kReplyBit)) {
                deadline = Clock::now() + kAnswerTimeout;
                continue;
            }
            if (answered == (kind | kReplyBit)) result = static_cast<LRESULT>(get64(frame + 8));
            return Answered;
        }
    }
};

// Sends one request to the process that owns target and waits for its reply, serving the
// requests that reach us meanwhile. 0 when the owner is gone or drops the connection; 0 with
// ERROR_TIMEOUT when it says nothing for kAnswerTimeout.
LRESULT remoteCall(HWND target, const Request& request, const void* payload) {
    SetLastError(ERROR_SUCCESS);
    std::uint32_t pid = handlePid(target);
    if (pid == 0 || pid > 0x7FFFFFFF) return 0;
    std::string dir = winRuntimeDir();
    if (dir.empty()) return 0;
    ReplyReader reader;
    reader.kind = request.kind;
    reader.deadline = Clock::now() + kAnswerTimeout;
    int fd = connectTo(dir, static_cast<pid_t>(pid), reader.deadline);
    if (fd < 0) return 0;

    std::vector<unsigned char> out(kHeaderSize + request.cbData);
    encodeRequest(request, out.data());
    if (request.cbData) std::memcpy(out.data() + kHeaderSize, payload, request.cbData);
    std::size_t sent = 0;
    for (;;) {
        std::vector<pollfd> fds{{fd, static_cast<short>(POLLIN | (sent < out.size() ? POLLOUT : 0)), 0}};
        addServedSockets(fds);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(reader.deadline - Clock::now());
        if (poll(fds.data(), fds.size(), static_cast<int>(std::clamp(left, std::chrono::milliseconds(0), kTick).count())) < 0 &&
            errno != EINTR)
            break;
        serviceConnections();
        if (sent < out.size()) {
            ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
        }
        // Read before looking at the clock: notices may have waited while we served others.
        ReplyReader::State state = reader.Read(fd);
        if (state != ReplyReader::Waiting) break;
        if (Clock::now() >= reader.deadline) {
            SetLastError(ERROR_TIMEOUT);
            break;
        }
    }
    close(fd);
    return reader.result;
}

// ---------------------------------------------------------------------------------------------
// Enumeration

struct Entry {
    HWND handle;
    std::string className;
    std::string caption;
};

std::vector<Entry> topLevelWindows() {
    std::vector<Entry> entries;
    Registry& r = registry();
    for (auto& [serial, window] : r.windows) {
        if (!window.parent) entries.push_back({makeHandle(r.pid, serial), window.className, window.caption});
    }
    for (auto& [pid, process] : otherProcesses()) {
        for (auto& w : process.windows) entries.push_back({w.handle, w.className, w.caption});
    }
    return entries;
}

bool matches(const Entry& entry, const char* className, const char* windowName) {
    return (!className || entry.className == className) && (!windowName || entry.caption == windowName);
}

int copyText(const std::string& text, char* buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxCount - 1));
    // Never cut a UTF-8 sequence in two.
    if (n < text.size()) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

std::optional<std::string> windowClassName(HWND h) {
    if (Window* w = ownWindow(h)) return w->className;
    if (auto w = remoteWindow(h)) return w->className;
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {

std::string octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

}  // namespace

std::string winRuntimeDir() {
    std::string dir;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/') dir = std::string(xdg) + "/orbelin";
    else dir = "/tmp/orbelin-" + std::to_string(geteuid());
    std::string refusal;
    struct stat st;
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) refusal = std::string("it cannot be made: ") + std::strerror(errno);
    else if (lstat(dir.c_str(), &st) != 0) refusal = std::string("it cannot be examined: ") + std::strerror(errno);
    else if (S_ISLNK(st.st_mode)) refusal = "it is a symbolic link";
    else if (!S_ISDIR(st.st_mode)) refusal = "it is not a folder";
    else if (st.st_uid != geteuid()) refusal = "it belongs to user " + std::to_string(st.st_uid);
    else if ((st.st_mode & 077) != 0) refusal = "its mode " + octal(st.st_mode & 0777) + " lets others in";
    if (refusal.empty()) return dir;
    // Without the folder every start is a first instance: say so, once for each folder and reason.
    static std::string told;
    if (told != dir + refusal) {
        told = dir + refusal;
        std::fprintf(stderr, "Refused the runtime folder %s (%s): running instances cannot find each other\n",
                     dir.c_str(), refusal.c_str());
    }
    return {};
}

HWND winRegisterWindow(const std::string& className, const std::string& caption, HWND parent, WindowHooks hooks) {
    Registry& r = registry();
    std::uint32_t serial = r.nextSerial++;
    r.windows.emplace(serial, Window{className, caption, parent, std::move(hooks)});
    if (!parent) publish();
    return makeHandle(r.pid, serial);
}

void winUnregisterWindow(HWND window) {
    Registry& r = registry();
    if (!ownWindow(window)) return;
    auto it = r.windows.find(handleSerial(window));
    bool topLevel = !it->second.parent;
    r.windows.erase(it);
    if (topLevel) publish();
}

bool winIsOwnWindow(HWND window) { return ownWindow(window) != nullptr; }

void winSetWindowCaption(HWND window, const std::string& caption) {
    Window* w = ownWindow(window);
    if (!w || w->caption == caption) return;
    w->caption = caption;
    if (!w->parent) publish();
}

std::string winGetWindowText(HWND window) {
    if (Window* w = ownWindow(window)) return w->caption;
    if (auto w = remoteWindow(window)) return w->caption;
    return {};
}

void winInvalidateWindow(HWND window) {
    if (Window* w = ownWindow(window)) {
        auto hook = w->hooks.invalidate;
        if (hook) hook();
    }
}

HWND FindWindowA(const char* className, const char* windowName) {
    return FindWindowExA(nullptr, nullptr, className, windowName);
}

HWND FindWindowExA(HWND parent, HWND childAfter, const char* className, const char* windowName) {
    ensureNotifier();
    if (parent) {
        Registry& r = registry();
        if (!ownWindow(parent)) return nullptr;
        bool started = childAfter == nullptr;
        for (auto& [serial, window] : r.windows) {
            HWND handle = makeHandle(r.pid, serial);
            if (!started) {
                started = handle == childAfter;
                continue;
            }
            if (window.parent == parent && matches({handle, window.className, window.caption}, className, windowName))
                return handle;
        }
        return nullptr;
    }
    auto entries = topLevelWindows();
    auto it = entries.begin();
    if (childAfter) {
        it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.handle == childAfter; });
        if (it == entries.end()) return nullptr;
        ++it;
    }
    for (; it != entries.end(); ++it) {
        if (matches(*it, className, windowName)) return it->handle;
    }
    return nullptr;
}

LRESULT SendMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    ensureNotifier();
    if (Window* w = ownWindow(window)) {
        auto hook = w->hooks.message;  // the hook may unregister its own window
        return hook ? hook(msg, wParam, lParam) : 0;
    }
    std::uint32_t pid = handlePid(window);
    if (!window || pid == static_cast<std::uint32_t>(registry().pid)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Request request;
    request.kind = kKindMessage;
    request.hwnd = window;
    request.msg = msg;
    request.wParam = wParam;
    const void* payload = nullptr;
    if (msg == WM_COPYDATA) {
        if (const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam)) {
            if (cds->cbData > kMaxCopyData || (cds->cbData && !cds->lpData)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            request.flags = kFlagCopyData;
            request.dwData = cds->dwData;
            request.cbData = cds->cbData;
            payload = cds->lpData;
        }
    } else {
        request.lParam = lParam;
    }
    return remoteCall(window, request, payload);
}

BOOL IsWindow(HWND window) {
    if (ownWindow(window)) return TRUE;
    return remoteWindow(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    if (ownWindow(window)) {
        // Visible only when the window and all its ancestors are.
        for (Window* w = ownWindow(window); w; w = ownWindow(w->parent)) {
            auto hook = w->hooks.visible;
            if (!hook || !hook()) return FALSE;
            if (!w->parent) break;
        }
        return TRUE;
    }
    auto remote = remoteWindow(window);
    return remote && remote->visible ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    Window* w = ownWindow(window);
    if (!w || !placement || placement->length != sizeof(WINDOWPLACEMENT) || !w->hooks.placement) return FALSE;
    auto hook = w->hooks.placement;
    return hook(placement->rcNormalPosition, placement->showCmd) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND window) {
    if (Window* w = ownWindow(window)) {
        auto hook = w->hooks.foreground;
        if (hook) hook();
        return TRUE;
    }
    if (!window || handlePid(window) == static_cast<std::uint32_t>(registry().pid)) return FALSE;
    Request request;
    request.kind = kKindForeground;
    request.hwnd = window;
    return remoteCall(window, request, nullptr) != 0 ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND window) {
    if (!ownWindow(window)) {
        SetLastError(window && remoteWindow(window) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto hook = ownWindow(window)->hooks.destroy;
    if (hook) hook();
    // The window and every window below it are gone, as on Windows.
    Registry& r = registry();
    std::vector<HWND> doomed{window};
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        for (auto& [serial, w] : r.windows) {
            if (w.parent == doomed[i]) doomed.push_back(makeHandle(r.pid, serial));
        }
    }
    for (HWND h : doomed) winUnregisterWindow(h);
    return TRUE;
}

int GetWindowTextA(HWND window, char* buffer, int maxCount) {
    return copyText(winGetWindowText(window), buffer, maxCount);
}

int GetClassNameA(HWND window, char* buffer, int maxCount) {
    auto name = windowClassName(window);
    if (!name) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        if (buffer && maxCount > 0) buffer[0] = 0;
        return 0;
    }
    return copyText(*name, buffer, maxCount);
}

BOOL GetClientRect(HWND window, RECT* rect) {
    Window* w = ownWindow(window);
    if (!w || !rect || !w->hooks.clientRect) return FALSE;
    auto hook = w->hooks.clientRect;
    return hook(*rect) ? TRUE : FALSE;
}

HDC winWindowDC(HWND window) {
    Window* w = ownWindow(window);
    if (!w || !w->hooks.windowDC) return nullptr;
    auto hook = w->hooks.windowDC;
    return hook();
}

HDC winLockedWindowDC(HWND window) {
    Window* w = ownWindow(window);
    if (!w || !w->hooks.lockedDC) return nullptr;
    auto hook = w->hooks.lockedDC;
    return hook();
}

bool winReleaseWindowDC(HWND window, HDC dc) {
    Window* w = ownWindow(window);
    if (!w || !w->hooks.releaseDC) return false;
    auto hook = w->hooks.releaseDC;
    return hook(dc);
}

// ---------------------------------------------------------------------------------------------
// The caret

namespace {

struct Caret {
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    int hideCount = 0;
};
Caret gCaret;

// Tells the caret's window how its caret shows; a caret that left the window tells it with width 0.
void tellCaret(HWND window, const Caret& caret) {
    Window* w = ownWindow(window);
    if (!w || !w->hooks.caret) return;
    auto hook = w->hooks.caret;
    hook(caret.window == window ? caret.width : 0, caret.window == window ? caret.height : 0,
         caret.window == window && caret.hideCount == 0);
}

}  // namespace

BOOL CreateCaret(HWND window, void* bitmap, int width, int height) {
    if (!ownWindow(window) || bitmap) return FALSE;
    DestroyCaret();
    gCaret = Caret{window, std::max(1, width), std::max(1, height), 1};
    tellCaret(window, gCaret);
    return TRUE;
}

BOOL DestroyCaret() {
    if (!gCaret.window) return FALSE;
    const HWND window = gCaret.window;
    gCaret = Caret{};
    tellCaret(window, gCaret);
    return TRUE;
}

BOOL ShowCaret(HWND window) {
    if (!gCaret.window || (window && window != gCaret.window) || gCaret.hideCount == 0) return FALSE;
    if (--gCaret.hideCount == 0) tellCaret(gCaret.window, gCaret);
    return TRUE;
}

BOOL HideCaret(HWND window) {
    if (!gCaret.window || (window && window != gCaret.window)) return FALSE;
    if (gCaret.hideCount++ == 0) tellCaret(gCaret.window, gCaret);
    return TRUE;
}

BOOL GetGUIThreadInfo(DWORD, GUITHREADINFO* info) {
    if (!info || info->cbSize != sizeof(GUITHREADINFO)) return FALSE;
    *info = GUITHREADINFO{};
    // A caret whose window went away is gone with it.
    if (gCaret.window && !ownWindow(gCaret.window)) gCaret = Caret{};
    info->hwndCaret = gCaret.window;
    if (gCaret.window) info->rcCaret = RECT{0, 0, gCaret.width, gCaret.height};
    if (gCaret.window && gCaret.hideCount == 0) info->flags |= GUI_CARETBLINKING;
    return TRUE;
}
