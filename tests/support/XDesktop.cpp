/*
 * Runs other programs and X command-line tools beside a test to drive a real X server and read
 * back what it and the window manager hold. HelperProgram spawns a child with posix_spawnp, feeds
 * its standard input through a pipe, then polls a readiness check; ForeignSelection, WindowManager
 * and ForeignWindow each supply only the command line and that check. Queries go through Output
 * (popen) and parse the text that xprop or xwininfo print, and input is one xdotool or wmctrl
 * command run by std::system that reports only a zero exit. XDriveModalWindow ties these to the
 * application's modal loop through a TTimer.
 */
#include "support/XDesktop.h"

#include "vcl/Automation.h"
#include "vcl/CommDlg.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawnp so that each child gets this process's environment, DISPLAY included.
extern char** environ;

namespace {

// The output of a command, or empty when it fails.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        // A failing command yields empty text even after partial output, so callers compare whole
        // strings and read "" as unknown.
        if (pclose(pipe) != 0) out.clear();
    }
    return out;
}

}  // namespace

bool UnderXServer() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as no X server.
    return platform && std::string(platform) == "xcb" && display && *display;
}

HelperProgram::HelperProgram(const std::vector<const char*>& argv, const String& input, int attempts,
                             const std::function<bool()>& ready, const String& output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    // The child closes its copy of the write end; otherwise it would never see the end of its
    // input.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    // Opened in the child as its standard output and truncated there, so a log file holds only
    // this run's output.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<const char*> args = argv;
    // posix_spawnp needs a null-terminated argument array.
    args.push_back(nullptr);
    // A failed spawn leaves FPid at -1, so the destructor neither signals nor waits.
    if (posix_spawnp(&FPid, args[0], &actions, nullptr, const_cast<char* const*>(args.data()), environ) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    // The input must go in one write; a short write counts as not fed, and readiness is then never
    // polled.
    const bool fed = FPid > 0 && write(pipeEnds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    // Closing the write end gives the child end of file after the input.
    close(pipeEnds[1]);
    if (FPid <= 0 || !fed) return;
    // With 100 attempts, readiness is asked at most 100 times, sleeping 20 ms after each failed
    // answer, about 2 s of sleep in all.
    for (int attempt = 0; attempt < attempts && !FReady; ++attempt) {
        FReady = ready();
        if (!FReady) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

HelperProgram::~HelperProgram() {
    if (FPid <= 0) return;
    // SIGTERM, then a blocking waitpid, so the child is reaped before the object goes.
    kill(FPid, SIGTERM);
    int status = 0;
    waitpid(FPid, &status, 0);
}

// Until xclip owns the selection, asking for it may ask this process (a text field of an earlier
// test selected text), which answers nothing while it waits here: each question has a deadline.
ForeignSelection::ForeignSelection(const String& text)
    : HelperProgram({"xclip", "-selection", "primary", "-quiet"}, text, 100,
                    [text] { return Output("timeout 1 xclip -o -selection primary 2>/dev/null") == text; }) {}

// Each start takes a new number ("1", then "2"), so a mark left on the root by an earlier window
// manager never counts as ready.
WindowManager::WindowManager() : WindowManager(std::to_string(++Starts)) {}

// Openbox names its check window on the root before it has finished starting, and a window mapped
// meanwhile may never be managed: it is ready once it runs its start-up command, which marks the
// root with the number of this start.
WindowManager::WindowManager(const std::string& start)
    : HelperProgram({"openbox", "--sm-disable", "--startup",
                     ("xprop -root -f ORBELIN_WM_STARTED 32c -set ORBELIN_WM_STARTED " + start).c_str()},
                    "", 250, [start] {
                        // Exact match, trailing newline included; a failed xprop gives "" and so
                        // is not ready.
                        return Output("xprop -root ORBELIN_WM_STARTED 2>/dev/null") ==
                               "ORBELIN_WM_STARTED(CARDINAL) = " + start + "\n";
                    }) {}

// Counts starts across the whole test process.
int WindowManager::Starts = 0;

namespace {

// Given to xev as its window name and used by xdotool to find that window again.
constexpr const char* kForeignWindowName = "orbelin-foreign-window";

// The occurrences of the text in the file.
int CountInFile(const String& file, const std::string& text) {
    // A missing or unreadable file reads as empty, giving 0.
    std::ifstream in(file);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int count = 0;
    // The search resumes after each match, so occurrences are counted without overlap.
    for (size_t at = content.find(text); at != std::string::npos; at = content.find(text, at + text.size())) ++count;
    return count;
}

}  // namespace

// xev tells of the window's mapping among the structure events, and of every press.
ForeignWindow::ForeignWindow(int left, int top, const String& log)
    : HelperProgram({"xev", "-geometry", ("200x150+" + std::to_string(left) + "+" + std::to_string(top)).c_str(),
                     "-name", kForeignWindowName, "-event", "button", "-event", "structure"},
                    "", 250, [log] { return CountInFile(log, "MapNotify") > 0; }, log),
      FLog(log) {}

bool ForeignWindow::Click() const {
    // %1 is the first window the search found; 100 75 is the middle of the 200x150 geometry given
    // to xev.
    const std::string command = std::string("xdotool search --name ") + kForeignWindowName +
                                " mousemove --window %1 100 75 click 1 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Raises the xev window found by its name.
bool ForeignWindow::Raise() const {
    const std::string command =
        std::string("xdotool search --name ") + kForeignWindowName + " windowraise >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Counts the lines that xev wrote to the log, which is its standard output.
int ForeignWindow::Presses() const { return CountInFile(FLog, "ButtonPress event"); }

String XProperty(unsigned long window, const String& property) {
    const std::string out = Output("xprop -id " + std::to_string(window) + " " + property + " 2>/dev/null");
    // Output that does not begin with the property name and "(" is taken as unset.
    if (out.rfind(property + "(", 0) != 0) return "";
    const size_t equals = out.find(" = ");
    const size_t colon = out.find(":\n");
    // A one-line value, as in "_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN\n", gives
    // "_NET_WM_STATE_FULLSCREEN"; a ":\n" before any " = " means a structure, whose lines are
    // answered.
    if (equals != std::string::npos && (colon == std::string::npos || equals < colon)) {
        std::string value = out.substr(equals + 3);
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    return colon == std::string::npos ? "" : out.substr(colon + 2);
}

namespace {

// The windows a property of the root window lists ("window id # 0x..., 0x...").
std::vector<unsigned long> RootWindowList(const std::string& property) {
    const std::string out = Output("xprop -root " + property + " 2>/dev/null");
    std::vector<unsigned long> windows;
    // The ids follow "# "; no mark means the property is unset and the list is empty.
    const size_t mark = out.find("# ");
    if (mark == std::string::npos) return windows;
    for (size_t at = mark + 2; at < out.size();) {
        size_t used = 0;
        try {
            // Base 16 accepts the "0x" prefix, and used gives the characters read: "# 0x1a00003,
            // 0x1c00007" yields two ids; the first entry that cannot be parsed ends the list.
            windows.push_back(std::stoul(out.substr(at), &used, 16));
        } catch (const std::exception&) {
            break;
        }
        at = out.find(", ", at + used);
        if (at == std::string::npos) break;
        at += 2;
    }
    return windows;
}

}  // namespace

unsigned long XActiveWindow() {
    // The property holds a single window; when it is unset the answer is 0.
    const std::vector<unsigned long> active = RootWindowList("_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

unsigned long XTopWindow() {
    // EWMH keeps this list in stacking order from bottom to top, so the last entry is the top
    // window.
    const std::vector<unsigned long> stacking = RootWindowList("_NET_CLIENT_LIST_STACKING");
    return stacking.empty() ? 0 : stacking.back();
}

unsigned long XNewestWindow() {
    // EWMH keeps this list in the order the windows were mapped, so the last entry is the newest.
    const std::vector<unsigned long> clients = RootWindowList("_NET_CLIENT_LIST");
    return clients.empty() ? 0 : clients.back();
}

namespace {

// A field of a window that xwininfo describes ("  Map State: IsViewable"); empty when missing.
std::string WindowField(const std::string& description, const std::string& name) {
    const std::string label = "  " + name + ": ";
    const size_t at = description.find(label);
    if (at == std::string::npos) return "";
    const size_t start = at + label.size();
    // Without a newline, find gives npos and substr takes the rest of the text.
    return description.substr(start, description.find('\n', start) - start);
}

int WindowNumber(const std::string& description, const std::string& name) {
    try {
        // stoi reads the leading number; a missing or non-numeric field gives 0.
        return std::stoi(WindowField(description, name));
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

std::vector<unsigned long> XWindowsOverTheOthers() {
    // The root first, then each of its children; a child gone meanwhile is left out.
    const std::string out = Output(
        "xwininfo -root; for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do xwininfo -id $w; done "
        "2>/dev/null; true");
    const std::string mark = "xwininfo: Window id: ";
    std::vector<std::string> descriptions;
    for (size_t at = out.find(mark); at != std::string::npos;) {
        const size_t start = at + mark.size();
        at = out.find(mark, start);
        // Each piece starts with the window's hex id; the last piece runs to the end of the
        // output.
        descriptions.push_back(out.substr(start, at == std::string::npos ? at : at - start));
    }
    std::vector<unsigned long> shown;
    if (descriptions.empty()) {
        ADD_FAILURE() << "xwininfo describes the root window";
        return shown;
    }
    // The first description is the root's, and its size is the screen's.
    const int screenWidth = WindowNumber(descriptions.front(), "Width");
    const int screenHeight = WindowNumber(descriptions.front(), "Height");
    for (size_t i = 1; i < descriptions.size(); ++i) {
        const std::string& window = descriptions[i];
        const bool unmanaged = WindowField(window, "Override Redirect State") == "yes";
        // Only override-redirect windows that are viewable are kept.
        if (!unmanaged || WindowField(window, "Map State") != "IsViewable") continue;
        const int left = WindowNumber(window, "Absolute upper-left X");
        const int top = WindowNumber(window, "Absolute upper-left Y");
        // The window must overlap the screen: on a 1024x768 screen, one at left -250 that is 200
        // wide ends at -50 and is left out.
        const bool onScreen = left < screenWidth && top < screenHeight && left + WindowNumber(window, "Width") > 0 &&
                              top + WindowNumber(window, "Height") > 0;
        // stoul stops after the leading "0x..." id of the description.
        if (onScreen) shown.push_back(std::stoul(window, nullptr, 16));
    }
    return shown;
}

bool XCloseWindow(unsigned long window) {
    return std::system(("wmctrl -i -c " + std::to_string(window) + " >/dev/null 2>&1").c_str()) == 0;
}

void XDriveModalWindow(int level, const String& key, const std::function<void()>& open,
                       const std::function<void(unsigned long window)>& whileUp) {
    unsigned long window = 0;
    int waited = 0;
    bool closed = false;
    // The timer must exist before open(), whose modal loop delivers its ticks; all its state lives
    // on this stack frame until open returns.
    TTimer watch(nullptr);
    watch.SetInterval(50);
    watch.OnTimer = [&](TObject*) {
        if (!window) {
            // Nothing is done until open's modal window has raised the level to the one asked for.
            if (Application->ModalLevel() != level) return;
            // The level counts the window before the window manager has taken it: until then the
            // newest and active window is the one it stands over.
            EXPECT_TRUE(vclWaitFor(
                [&] {
                    window = vclModalWindowId();
                    return window && window == XNewestWindow() && window == XActiveWindow();
                },
                5000))
                << "the window manager took the modal window, which holds the program's other windows, and made it active";
            whileUp(window);
            EXPECT_TRUE(XKey(key));
        } else if (Application->ModalLevel() < level) {
            closed = true;
            watch.SetEnabled(false);
        } else if (++waited % 100 == 0) {
            if (waited == 100) ADD_FAILURE() << "the modal window took no key";
            XCloseWindow(window);
            // A file dialog held by another modal window takes not even that.
            vclFileDialogClose(false);
        }
    };
    open();
    // open may itself return only after the window has gone, and this wait covers the case where
    // it only sent the input.
    EXPECT_TRUE(vclWaitFor([&] { return closed; }, 10000)) << "the modal window came and went";
}

bool XRequestWindowState(unsigned long window, const String& change) {
    const std::string command = "wmctrl -i -r " + std::to_string(window) + " -b " + change + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool XClick(TControl* control, int x, int y, int button, int clicks) {
    // Client coordinates become screen coordinates, since xdotool moves the pointer on the screen.
    const TPoint at = control->ClientToScreen(Point(x, y));
    // The server takes the move and the click in order; no waiting for the pointer, which may
    // already be there.
    const std::string command = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                                " click --repeat " + std::to_string(clicks) + " --delay 60 " +
                                std::to_string(button) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool XMoveMouse(TPoint screen) {
    const std::string command = "xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) +
                                " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool XClickMenuEntry(TCustomForm* form, TMenuItem* entry) {
    // An entry belongs to the bar when its parent is the items of the form's main menu.
    const bool onBar = form->Menu() && entry->Parent() == form->Menu()->Items();
    const TRect menu = onBar ? vclScreenRect(form) : vclOpenMenuRect();
    // Neither an open menu nor a visible form gives an empty rectangle and no click.
    if (menu.IsEmpty()) return false;
    const TRect rect = vclMenuItemRect(entry);
    // The item rectangle is offset by the menu's origin: with the menu at (100,200) and the item
    // spanning x 10..50, y 0..20, the screen point is (130,210), which is then turned back into
    // form coordinates for XClick.
    const TPoint middle = form->ScreenToClient(
        Point(menu.left + (rect.left + rect.right) / 2, menu.top + (rect.top + rect.bottom) / 2));
    return XClick(form, middle.x, middle.y, 1);
}

bool XOpenMenu(TCustomForm* form, TMenuItem* entry) {
    // The rectangle from before the click is kept so that a menu already open does not count as
    // the one opened.
    const TRect before = vclOpenMenuRect();
    return XClickMenuEntry(form, entry) && vclWaitFor(
                                               [&] {
                                                   const TRect open = vclOpenMenuRect();
                                                   return !open.IsEmpty() && !(open == before);
                                               },
                                               3000);
}

bool XDrag(TControl* control, int x, int y, TPoint releaseAt) {
    const TPoint at = control->ClientToScreen(Point(x, y));
    // A single command makes the server take the press, the move and the release in this order.
    const std::string command = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                                " mousedown 1 mousemove " + std::to_string(releaseAt.x) + " " +
                                std::to_string(releaseAt.y) + " mouseup 1 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool XType(const String& text, int delayMs) {
    // The text reaches xdotool inside single quotes on the shell command line.
    const std::string command = "xdotool type --delay " + std::to_string(delayMs) + " '" + text + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Several key names separated by spaces become separate arguments, and xdotool presses them one
// after another.
bool XKey(const String& key) { return std::system(("xdotool key " + key + " >/dev/null 2>&1").c_str()) == 0; }
