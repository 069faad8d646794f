// The toolkit's application object behind the class library's TApplication: its event loop,
// nested loops for modal windows, posted actions, the application's cursor and message boxes.
#pragma once

#include "vcl/Controls.h"

#include <functional>
#include <memory>

// Creates the toolkit's application object once (later calls do nothing). argc and argv must
// outlive it, as the toolkit requires.
void vclCreateToolkitApplication(int& argc, char** argv);
bool vclToolkitApplicationExists();

// The application goes on when its last window closes; when the desktop session ends,
// onSessionEnd runs.
void vclPrepareToolkitApplication(std::function<void()> onSessionEnd);
// Runs the application's event loop until vclExitToolkitLoop.
void vclRunToolkitLoop();
void vclExitToolkitLoop();
// Delivers the events posted so far; vclProcessToolkitEvents also takes what the window system sent.
void vclSendPostedEvents();
void vclProcessToolkitEvents();
// Runs the action from the event loop that runs next.
void vclPostAction(std::function<void()> action);
// Runs the handler from the event loop whenever the file descriptor has data to read.
void vclWatchReadable(int fd, std::function<void()> handler);

// A cursor shown over the whole application until it is restored.
void vclSetOverrideCursor(TCursor cursor);
void vclRestoreOverrideCursor();

// The toolkit's modal message box, with the icon and buttons of the MB_ flags; answers the button
// chosen (IDOK ...).
int vclToolkitMessageBox(const String& text, const String& caption, UINT flags);

// A nested event loop, as a modal window runs one: Run handles events until Quit.
class VclEventLoop {
public:
    VclEventLoop();
    ~VclEventLoop();
    VclEventLoop(const VclEventLoop&) = delete;
    VclEventLoop& operator=(const VclEventLoop&) = delete;

    void Run();
    void Quit();
    // Runs the action from the event loop that runs next, unless this loop is gone by then.
    void Post(std::function<void()> action);

private:
    struct Loop;
    std::unique_ptr<Loop> FLoop;
};
