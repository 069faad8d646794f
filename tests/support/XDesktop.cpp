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

bool XClick(TControl* control, int x, int y, int button) {
    const TPoint at = control->ClientToScreen(Point(x, y));
    // The server takes the move and the click in order; no waiting for the pointer, which may
    // already be there.
    const std::string command = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                                " click " + std::to_string(button) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}
