// Real input and other programs on a real X server, for the paths the toolkit would handle by
// itself (the middle-click paste of the primary selection) and for what a window manager makes of
// the program's windows. Tests named "...UnderX" use them and
// run under xvfb-run with the xcb platform (CMakeLists.txt); elsewhere they are skipped.
#pragma once

#include "vcl/Controls.h"

#include <sys/types.h>

// Whether the toolkit talks to a real X server.
bool UnderXServer();

// While it lives, another program (xclip) owns the primary selection with the text.
class ForeignSelection {
public:
    explicit ForeignSelection(const String& text);
    ~ForeignSelection();
    ForeignSelection(const ForeignSelection&) = delete;
    ForeignSelection& operator=(const ForeignSelection&) = delete;
    // Whether the other program answers for the selection.
    bool Ready() const { return FReady; }

private:
    pid_t FPid = -1;
    bool FReady = false;
};

// While it lives, openbox manages the windows of the X server (tools/deps installs it).
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // Whether it has taken the screen.
    bool Ready() const { return FReady; }

private:
    pid_t FPid = -1;
    bool FReady = false;
};

// The value of an X window's property as xprop prints it after "=" (atoms separated by ", "), or
// its several lines for a structure; empty when the property is not set.
String XProperty(unsigned long window, const String& property);

// A click of the button (1 left, 2 middle, 3 right) at the control's client point, made by the X
// server (xdotool) as a person's would be; answers whether it was made.
bool XClick(TControl* control, int x, int y, int button);
