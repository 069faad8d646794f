#include "support/XDesktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The output of a command, or empty when it fails.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        if (pclose(pipe) != 0) out.clear();
    }
    return out;
}

}  // namespace

bool UnderXServer() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    return platform && std::string(platform) == "xcb" && display && *display;
}

ForeignSelection::ForeignSelection(const String& text) {
    int input[2];
    if (pipe(input) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // In the foreground, so that it ends with its process.
    char* argv[] = {const_cast<char*>("xclip"), const_cast<char*>("-selection"), const_cast<char*>("primary"),
                    const_cast<char*>("-quiet"), nullptr};
    const bool spawned = posix_spawnp(&FPid, "xclip", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    if (spawned && write(input[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) FReady = false;
    close(input[1]);
    if (!spawned) {
        FPid = -1;
        return;
    }
    for (int attempt = 0; attempt < 100 && !FReady; ++attempt) {
        FReady = Output("xclip -o -selection primary 2>/dev/null") == text;
        if (!FReady) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ForeignSelection::~ForeignSelection() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    int status = 0;
    waitpid(FPid, &status, 0);
}

namespace {

// Starts the program in the foreground of this process, its output thrown away; -1 when it cannot.
pid_t Spawn(std::vector<const char*> argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

WindowManager::WindowManager() {
    FPid = Spawn({"openbox", "--sm-disable"});
    if (FPid <= 0) return;
    // The window manager names its check window on the root once it manages the screen.
    for (int attempt = 0; attempt < 250 && !FReady; ++attempt) {
        FReady = Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
        if (!FReady) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

WindowManager::~WindowManager() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    int status = 0;
    waitpid(FPid, &status, 0);
}

String XProperty(unsigned long window, const String& property) {
    const std::string out = Output("xprop -id " + std::to_string(window) + " " + property + " 2>/dev/null");
    if (out.rfind(property + "(", 0) != 0) return "";
    const size_t equals = out.find(" = ");
    const size_t colon = out.find(":\n");
    if (equals != std::string::npos && (colon == std::string::npos || equals < colon)) {
        std::string value = out.substr(equals + 3);
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    return colon == std::string::npos ? "" : out.substr(colon + 2);
}

bool XClick(TControl* control, int x, int y, int button) {
    const TPoint at = control->ClientToScreen(Point(x, y));
    // The server takes the move and the click in order; no waiting for the pointer, which may
    // already be there.
    const std::string command = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                                " click " + std::to_string(button) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}
