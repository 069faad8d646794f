// Real input and other programs on a real X server, for the paths the toolkit would handle by
// itself (the middle-click paste of the primary selection) and for what a window manager makes of
// the program's windows. Tests named "...UnderX" use them and run by themselves under xvfb-run with
// the xcb platform (CMakeLists.txt); elsewhere, and in a run with the offscreen tests, they are
// skipped.
#pragma once

#include "vcl/Controls.h"

class TCustomForm;
class TMenuItem;

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Whether the toolkit talks to a real X server.
bool UnderXServer();

// Another program run beside a test for as long as this object lives, then ended.
class HelperProgram {
public:
    ~HelperProgram();
    HelperProgram(const HelperProgram&) = delete;
    HelperProgram& operator=(const HelperProgram&) = delete;
    // Whether the program has started and answered that it is ready.
    bool Ready() const { return FReady; }

protected:
    // Starts the program in the foreground of this process (so that it ends with it), the input
    // on its standard input and its output written to the output file (else thrown away), then
    // asks ready every 20 ms, at most the attempts' number of times, until it answers true.
    HelperProgram(const std::vector<const char*>& argv, const String& input, int attempts,
                  const std::function<bool()>& ready, const String& output = "/dev/null");

private:
    pid_t FPid = -1;
    bool FReady = false;
};

// While it lives, another program (xclip) owns the primary selection with the text.
class ForeignSelection : public HelperProgram {
public:
    explicit ForeignSelection(const String& text);
};

// While it lives, openbox manages the windows of the X server (tools/deps installs it and wmctrl).
class WindowManager : public HelperProgram {
public:
    WindowManager();

private:
    explicit WindowManager(const std::string& start);
    static int Starts;
};

// While it lives, another program (xev) shows a window of its own with its top-left corner near
// the screen point, and writes the mouse button presses it gets into the log file.
class ForeignWindow : public HelperProgram {
public:
    ForeignWindow(int left, int top, const String& log);
    // A click of the left button in the window, made by the X server; answers whether it was made.
    bool Click() const;
    // Puts the window above the others, as a task bar's choice does; answers whether it was asked.
    bool Raise() const;
    // The presses of a mouse button that reached the window.
    int Presses() const;

private:
    String FLog;
};

// The value of an X window's property as xprop prints it after "=" (atoms separated by ", "), or
// its several lines for a structure; empty when the property is not set.
String XProperty(unsigned long window, const String& property);

// Asks the window manager to change the X window's state as a task bar does (wmctrl's change, such
// as "add,fullscreen"); answers whether the request was sent.
bool XRequestWindowState(unsigned long window, const String& change);

// The window the window manager has made active (the one the keys go to) and the managed window on
// top of all the others; 0 when there is none.
unsigned long XActiveWindow();
unsigned long XTopWindow();
// The window the window manager took on last.
unsigned long XNewestWindow();
// The windows shown above all the others, as a screenshot would show them: mapped windows that
// no window manager manages (menus, lists of suggestions, hints) covering part of the screen.
std::vector<unsigned long> XWindowsOverTheOthers();
// Presses and releases of keys one after another (xdotool's names: "Escape", "Right Return",
// "ctrl+a") made by the X server as a person's would be, to whichever window has the focus;
// answers whether they were made.
bool XKey(const String& keys);
// Asks the window manager to close the window as its close box would.
bool XCloseWindow(unsigned long window);

// Drives a modal window as a person would: open puts it up (the application's ModalLevel reaching
// level) and returns once it has gone, or sends the input that puts it up. Inside its loop, once
// the window manager has made it active, whileUp runs with its X window, then the key is pressed.
// A window that takes no key fails the test and is closed for it every 5 s until it goes.
void XDriveModalWindow(int level, const String& key, const std::function<void()>& open,
                       const std::function<void(unsigned long window)>& whileUp);

// A click of the button (1 left, 2 middle, 3 right) at the control's client point, made by the X
// server (xdotool) as a person's would be; answers whether it was made. Clicks of 2 follow each
// other as quickly as a double click's.
bool XClick(TControl* control, int x, int y, int button, int clicks = 1);
// The mouse moved to the screen point by the X server; answers whether it was.
bool XMoveMouse(TPoint screen);
// A click on an entry of the form's menu bar, or of the menu open now; answers whether it was made.
bool XClickMenuEntry(TCustomForm* form, TMenuItem* entry);
// The same on an entry that opens a menu; answers whether that menu opened within 3 s.
bool XOpenMenu(TCustomForm* form, TMenuItem* entry);
// A press of the left button at the control's client point, the mouse moved to the screen point
// and the button let go there, made by the X server; answers whether it was made.
bool XDrag(TControl* control, int x, int y, TPoint releaseAt);

// The text typed by the X server into the window that has the keyboard (xdotool), a character
// every delay, as a person would; answers whether it was sent.
bool XType(const String& text, int delayMs);
