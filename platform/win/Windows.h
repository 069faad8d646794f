// Operating-system services under their Windows names: windows of every running instance and the
// messages between them, named mutexes, key state, cursor, screens, files, version, tones, shell.
//
// Everything that touches windows runs on the user-interface thread.
#pragma once

#include "win/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Window registry

// Hooks through which the registry reaches a window's owner. All run on the UI thread.
struct WindowHooks {
    std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)> message;  // SendMessage target
    std::function<void()> foreground;   // SetForegroundWindow: raise and activate
    std::function<void()> destroy;      // DestroyWindow: the owner hides and releases its window
    std::function<bool()> visible;      // IsWindowVisible
    std::function<bool(RECT& normal, UINT& showCmd)> placement;  // GetWindowPlacement
    std::function<HDC()> windowDC;      // GetWindowDC: a DC over the whole window, or null
    std::function<HDC()> lockedDC;      // GetDCEx with DCX_LOCKWINDOWUPDATE, or null
    std::function<bool(HDC dc)> releaseDC;  // ReleaseDC of a DC the window gave: whether it took it
    std::function<void()> invalidate;   // the window manager changed what the window shows
    std::function<bool(RECT& client)> clientRect;  // GetClientRect
    // The window's caret: while it owns one, its width and height and whether it shows; a window
    // that owns none (width 0) shows its own.
    std::function<void(int width, int height, bool shown)> caret;
};

// Registers a window of this process; a null parent makes it a top-level window, which other
// instances can find and send messages to.
HWND winRegisterWindow(const std::string& className, const std::string& caption, HWND parent, WindowHooks hooks);
void winUnregisterWindow(HWND window);  // the window is gone (no destroy hook called)
// Whether the handle names a window this process has registered and not yet unregistered.
bool winIsOwnWindow(HWND window);
void winSetWindowCaption(HWND window, const std::string& caption);
std::string winGetWindowText(HWND window);
// Asks a window of this process to paint itself again, its non-client area included.
void winInvalidateWindow(HWND window);

// The folder that holds the published windows, sockets and mutex lock files of this user:
// $XDG_RUNTIME_DIR/orbelin, else /tmp/orbelin-<uid>. Empty when it cannot be created or is not a
// directory owned by this user with no group or other permissions; a refusal is told on standard
// error.
std::string winRuntimeDir();

// The parent of a message-only window: it receives messages but is never shown, published or found.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));

HWND FindWindowA(const char* className, const char* windowName);

constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
// The window's state and the rectangle it has when restored (its own process's windows only).
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
HWND FindWindowExA(HWND parent, HWND childAfter, const char* className, const char* windowName);
// To another process only WM_NULL, WM_CLOSE and WM_COPYDATA (with its data) are delivered: the
// receiver answers 0 to anything else, whose parameters could be pointers into the sender. The
// sender waits as long as the receiver handles the message, but answers 0 with ERROR_TIMEOUT when
// the receiving process says nothing for 5 seconds (it is stopped or hung).
LRESULT SendMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
// Another process's window: FALSE with ERROR_TIMEOUT as SendMessageA.
BOOL SetForegroundWindow(HWND window);
BOOL DestroyWindow(HWND window);
int GetWindowTextA(HWND window, char* buffer, int maxCount);
int GetClassNameA(HWND window, char* buffer, int maxCount);
// The window's own DC over the whole window (its windowDC hook); null for other windows.
HDC winWindowDC(HWND window);
// The window's DC that draws over it and its children (its lockedDC hook); null for other windows.
HDC winLockedWindowDC(HWND window);
// Gives a DC back to the window that made it (its releaseDC hook); false when the window did not.
bool winReleaseWindowDC(HWND window, HDC dc);
// The client area of one of this process's windows, from (0, 0).
BOOL GetClientRect(HWND window, RECT* rect);

// ---------------------------------------------------------------------------------------------
// Errors and handles

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_TIMEOUT = 1460;

DWORD GetLastError();
void SetLastError(DWORD error);

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t(0));

BOOL CloseHandle(HANDLE handle);

// Named mutex: a lock file in the runtime folder, held while a handle of this process is open.
// A later CreateMutexA of the same name (in any live process) answers a valid handle and leaves
// ERROR_ALREADY_EXISTS for GetLastError.
HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, const char* name);
BOOL ReleaseMutex(HANDLE mutex);

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse

SHORT GetAsyncKeyState(int vk);  // high bit set while the key is down
SHORT GetKeyState(int vk);       // as above; low bit toggles with each press
// Called by the class library for every key and mouse-button event it delivers.
void winNoteKeyState(int vk, bool down);
void winResetKeyState();

BOOL GetCursorPos(POINT* point);
void winSetFakeCursorPos(const POINT* point);  // null ends the override

// The caret: one for the thread, owned by one window. CreateCaret replaces any caret there was and
// leaves the new one hidden; each HideCaret needs a ShowCaret before the caret shows again. The
// caret is a solid block: bitmap must be null.
BOOL CreateCaret(HWND window, void* bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);

constexpr DWORD GUI_CARETBLINKING = 0x00000001;  // the caret is shown
// The caret's part of the thread's state: its window and its size as rcCaret from (0, 0); the
// other windows stay null.
struct GUITHREADINFO {
    DWORD cbSize = sizeof(GUITHREADINFO);
    DWORD flags = 0;
    HWND hwndActive = nullptr;
    HWND hwndFocus = nullptr;
    HWND hwndCapture = nullptr;
    HWND hwndMenuOwner = nullptr;
    HWND hwndMoveSize = nullptr;
    HWND hwndCaret = nullptr;
    RECT rcCaret{};
};
BOOL GetGUIThreadInfo(DWORD threadId, GUITHREADINFO* info);

// Whether the character is a letter (a letter or a digit) of any alphabet.
BOOL IsCharAlphaW(char32_t ch);
BOOL IsCharAlphaNumericW(char32_t ch);

// ---------------------------------------------------------------------------------------------
// Timers and posted messages
//
// A timer ticks from the event loop every elapse milliseconds, at least every USER_TIMER_MINIMUM.
// A tick of a window's timer sends WM_TIMER (wParam the id) to the window, or calls the callback
// when one is given. Ticks never pile up: one that comes late is not made up for. A window's
// timers end with the window.

constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;
using UINT_PTR = std::uintptr_t;
using TIMERPROC = void (*)(HWND window, UINT msg, UINT_PTR id, DWORD time);

// Starts the window's timer id, or restarts it with the new period; without a window a new id is
// made. Answers the id; 0 when the window is not one of this process's.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// Puts the message in the queue of one of this process's windows and answers at once; the event
// loop that runs next sends it to the window, unless the window is gone by then. FALSE for a
// window of another process or none. Posted messages do not follow the tests' manual clock.
BOOL PostMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Every tick and every posted message runs through the guard, which keeps exceptions from
// unwinding into the event loop; without one, such an exception is dropped.
void winSetDeliveryGuard(std::function<void(const std::function<void()>& delivery)> guard);
// Tests: while manual, timers tick only inside winAdvanceTimers, which moves a clock of their own on
// by the given time and delivers every tick that falls due, in time order. Switching either way
// starts the running timers' periods afresh.
void winSetManualTimers(bool manual);
void winAdvanceTimers(DWORD milliseconds);

// ---------------------------------------------------------------------------------------------
// Screens and monitors

constexpr UINT SPI_GETWORKAREA = 48;
// Whether the desktop draws the drop shadow of windows whose class asks for one (a BOOL).
constexpr UINT SPI_GETDROPSHADOW = 0x1024;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CYMENU = 15;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYFRAME = 33;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};

BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* param, UINT winIni);
int GetSystemMetrics(int index);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);

// Replaces the toolkit's screens for every function above; an empty list ends the override.
struct WinFakeMonitor {
    RECT monitor;
    RECT work;
    bool primary = false;
};
void winSetFakeMonitors(const std::vector<WinFakeMonitor>& monitors);

// ---------------------------------------------------------------------------------------------
// Scroll bars
//
// A window's standard scroll bars as the window manager keeps them: range, page, position and
// whether each is shown. They stand in the window's non-client area; showing or hiding one changes
// the window's frame, so the window gets WM_NCCALCSIZE with wParam TRUE (lParam 0) to recompute its
// client area. A press on a bar scrolls through WM_VSCROLL and WM_HSCROLL (wParam: the SB_ code in
// the low word, the thumb position in the high word; lParam 0).

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_BOTH = 3;

constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_TRACKPOS = 0x10;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// The page is cut to the number of positions (nMax - nMin + 1) and the position brought into
// nMin .. nMax - page + 1, as Windows does; answers the position. A bar never set has the range
// 0..0, page 0 and position 0.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
// SB_VERT, SB_HORZ or SB_BOTH; answers FALSE for a window that does not exist.
BOOL ShowScrollBar(HWND window, int bar, BOOL show);

// The window manager's side, for the class library's handling of the non-client area. Rectangles
// are in the window's coordinates (its top-left corner is 0, 0).
bool winScrollBarShown(HWND window, int bar);
// Paints the bar into its rectangle: arrow buttons at both ends, the track and the thumb; a bar
// whose page covers its whole range is drawn without a thumb.
void winDrawScrollBar(HWND window, int bar, HDC dc, const RECT& rect);
// The left button went down at a point of the bar: an arrow steps a line, the track a page, both
// again and again while the button is held; the thumb follows the mouse. The tracking lasts until
// winScrollBarTrackEnd, which sends SB_ENDSCROLL.
void winScrollBarTrackStart(HWND window, int bar, const RECT& rect, POINT point);
bool winScrollBarTracking(HWND window);
void winScrollBarTrackMove(HWND window, POINT point);
void winScrollBarTrackEnd(HWND window, POINT point);

// ---------------------------------------------------------------------------------------------
// Files and volumes

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x1;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x2;
constexpr DWORD FILE_READ_ONLY_VOLUME = 0x80000;

constexpr DWORD MAX_PATH = 260;

// Read-only means the owner has no write permission; hidden means the name starts with '.'.
DWORD GetFileAttributesA(const char* fileName);
BOOL SetFileAttributesA(const char* fileName, DWORD attributes);
// Sharing modes are not enforced. A read-only file refuses GENERIC_WRITE and deletion, as on
// Windows, whatever the user's privileges. Only regular files open (winOpenRegularFile); anything
// else answers ERROR_ACCESS_DENIED.
HANDLE CreateFileA(const char* fileName, DWORD access, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL DeleteFileA(const char* fileName);

// errno value of winOpenRegularFile for a path that names a FIFO, a socket or a device.
constexpr int WIN_ENOTREG = 0x2000;

// open(2) for files the program reads or writes as documents: only a regular file is opened (or
// created with O_CREAT), and nothing ever waits for the other end of a FIFO or for a device. A
// folder fails with EISDIR, anything else that is not a regular file with WIN_ENOTREG. O_CLOEXEC
// is added. Answers a blocking descriptor, or -1 with errno set.
int winOpenRegularFile(const char* path, int flags, unsigned mode = 0666);

DWORD GetTempPathA(DWORD bufferLength, char* buffer);
// The folder of the user's own configuration of the program, where Windows has its directory for
// the settings of shared libraries: $XDG_CONFIG_HOME/orbelin (else ~/.config/orbelin), made (mode
// 0700) when missing. Answers the length without the NUL, the size needed when the buffer is too
// small, or 0 when there is no such folder.
UINT GetWindowsDirectoryA(char* buffer, UINT size);
// TRUE when the file system holding rootPath answers (null: the current directory's).
BOOL GetVolumeInformationA(const char* rootPath, char* volumeNameBuffer, DWORD volumeNameSize,
                           DWORD* volumeSerialNumber, DWORD* maximumComponentLength,
                           DWORD* fileSystemFlags, char* fileSystemNameBuffer, DWORD fileSystemNameSize);
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// ---------------------------------------------------------------------------------------------
// System

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    CHAR szCSDVersion[128] = {};
};

// Reports Windows NT 6.1; the build number is the kernel release (major * 10000 + minor * 100 +
// patch) and szCSDVersion names the kernel.
BOOL GetVersionExA(OSVERSIONINFOA* info);

// number * numerator / denominator, rounded to the nearest, without overflow on the way; -1 when
// the denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator);

void Sleep(DWORD milliseconds);
DWORD GetTickCount();
DWORD GetCurrentProcessId();

// ---------------------------------------------------------------------------------------------
// Tones

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;

// A sine wave through the default sound device, blocking until played; without a device, a wait
// of the same length. The frequency must lie in 37..32767 Hz.
BOOL Beep(DWORD frequency, DWORD durationMs);
BOOL MessageBeep(UINT type);
// While set, tones are reported here instead of being played (and nothing waits).
void winSetToneRecorder(std::function<void(DWORD frequency, DWORD durationMs)> recorder);

// ---------------------------------------------------------------------------------------------
// Shell

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SE_ERR_NOASSOC = 31;

// The verb "open" (or none) hands the file to xdg-open, started detached; answers a value above
// 32 when it started. Parameters are not passed on (xdg-open takes none); the folder becomes the
// started program's working folder.
HINSTANCE ShellExecuteA(HWND window, const char* verb, const char* file, const char* parameters,
                        const char* directory, int showCommand);
// Told the reason, in the user's language, why the desktop could not open a file.
using ShellFailure = std::function<void(const std::string& reason)>;
// Hands the file to the desktop as ShellExecuteA's "open" does, and answers whether the opener
// started; when it did not, failed is called at once. While an event loop runs, the opener is
// watched for 5 s: when it ends with a failure (a non-zero exit code or a signal) within that time,
// failed is called later from the event loop. A shell recorder takes the open as it takes
// ShellExecuteA's.
bool winShellOpen(const std::string& file, ShellFailure failed);
// While set, shell opens are reported here instead of being run.
void winSetShellRecorder(std::function<void(const std::string& verb, const std::string& file)> recorder);
