// Key state, character classes, cursor position, screens and monitors.
#include "win/Windows.h"

#include <QChar>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <climits>
#include <mutex>
#include <optional>

namespace {

// Key state as the class library reports it from the events it delivers.
std::array<bool, 256> gKeyDown{};
std::array<bool, 256> gKeyToggled{};

// Whether the toolkit can ask the keyboard itself which modifiers are held. Without a display
// (the offscreen platform) its answer is only the modifiers of the last key sent to a widget, which
// stay "held" after that key's release.
bool CanAskTheKeyboard() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool keyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    bool down = gKeyDown[static_cast<std::size_t>(vk)];
    if (!down && qGuiApp && (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) && CanAskTheKeyboard()) {
        Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
        Qt::KeyboardModifier wanted = vk == VK_SHIFT ? Qt::ShiftModifier
                                      : vk == VK_CONTROL ? Qt::ControlModifier
                                                         : Qt::AltModifier;
        down = modifiers.testFlag(wanted);
    }
    return down;
}

constexpr SHORT kDownBit = static_cast<SHORT>(0x8000);

std::mutex gFakeMutex;
std::optional<POINT> gFakeCursor;
std::vector<WinFakeMonitor> gFakeMonitors;

RECT toRect(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// The monitors, the primary one flagged; the fake ones while they are set.
std::vector<WinFakeMonitor> monitors() {
    {
        std::lock_guard lock(gFakeMutex);
        if (!gFakeMonitors.empty()) {
            auto list = gFakeMonitors;
            bool anyPrimary = false;
            for (auto& m : list) {
                m.primary = m.primary && !anyPrimary;  // exactly one primary, the first flagged
                anyPrimary = anyPrimary || m.primary;
            }
            if (!anyPrimary) list.front().primary = true;
            return list;
        }
    }
    std::vector<WinFakeMonitor> list;
    if (!qGuiApp) return list;
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        list.push_back({toRect(screen->geometry()), toRect(screen->availableGeometry()), screen == primary});
    }
    if (!list.empty() && std::none_of(list.begin(), list.end(), [](auto& m) { return m.primary; }))
        list.front().primary = true;
    return list;
}

int primaryIndex(const std::vector<WinFakeMonitor>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].primary) return static_cast<int>(i);
    }
    return list.empty() ? -1 : 0;
}

HMONITOR monitorHandle(int index) {
    return index < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index) + 1);
}

long long axisDistance(LONG value, LONG low, LONG high) {
    if (value < low) return static_cast<long long>(low) - value;
    if (value >= high) return static_cast<long long>(value) - (high - 1);
    return 0;
}

// Squared distance between two rectangles (0 when they overlap).
long long rectDistance(const RECT& a, const RECT& b) {
    long long dx = 0, dy = 0;
    if (a.right <= b.left) dx = static_cast<long long>(b.left) - a.right + 1;
    else if (b.right <= a.left) dx = static_cast<long long>(a.left) - b.right + 1;
    if (a.bottom <= b.top) dy = static_cast<long long>(b.top) - a.bottom + 1;
    else if (b.bottom <= a.top) dy = static_cast<long long>(a.top) - b.bottom + 1;
    return dx * dx + dy * dy;
}

HMONITOR fallback(const std::vector<WinFakeMonitor>& list, DWORD flags, const RECT& area) {
    if (flags == MONITOR_DEFAULTTOPRIMARY) return monitorHandle(primaryIndex(list));
    if (flags != MONITOR_DEFAULTTONEAREST || list.empty()) return nullptr;
    int best = 0;
    long long bestDistance = LLONG_MAX;
    for (std::size_t i = 0; i < list.size(); ++i) {
        long long d = rectDistance(area, list[i].monitor);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return monitorHandle(best);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Keys

void winNoteKeyState(int vk, bool down) {
    if (vk < 0 || vk > 255) return;
    auto index = static_cast<std::size_t>(vk);
    if (down && !gKeyDown[index]) gKeyToggled[index] = !gKeyToggled[index];
    gKeyDown[index] = down;
}

void winResetKeyState() {
    gKeyDown.fill(false);
    gKeyToggled.fill(false);
}

SHORT GetAsyncKeyState(int vk) { return keyDown(vk) ? kDownBit : 0; }

SHORT GetKeyState(int vk) {
    SHORT state = keyDown(vk) ? kDownBit : 0;
    if (vk >= 0 && vk <= 255 && gKeyToggled[static_cast<std::size_t>(vk)]) state |= 1;
    return state;
}

BOOL IsCharAlphaW(char32_t ch) { return QChar::isLetter(ch) ? TRUE : FALSE; }

BOOL IsCharAlphaNumericW(char32_t ch) { return QChar::isLetterOrNumber(ch) ? TRUE : FALSE; }

// ---------------------------------------------------------------------------------------------
// Cursor

void winSetFakeCursorPos(const POINT* point) {
    std::lock_guard lock(gFakeMutex);
    if (point) gFakeCursor = *point;
    else gFakeCursor.reset();
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    {
        std::lock_guard lock(gFakeMutex);
        if (gFakeCursor) {
            *point = *gFakeCursor;
            return TRUE;
        }
    }
    if (!qGuiApp) return FALSE;
    QPoint pos = QCursor::pos();
    *point = POINT{pos.x(), pos.y()};
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Screens

void winSetFakeMonitors(const std::vector<WinFakeMonitor>& list) {
    std::lock_guard lock(gFakeMutex);
    gFakeMonitors = list;
}

BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* param, UINT winIni) {
    if (action == SPI_GETDROPSHADOW && param) {
        // The toolkit's windows carry no shadow of their own, whatever their class asks for.
        *static_cast<BOOL*>(param) = FALSE;
        return TRUE;
    }
    if (action != SPI_GETWORKAREA || !param) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto list = monitors();
    int primary = primaryIndex(list);
    if (primary < 0) return FALSE;
    *static_cast<RECT*>(param) = list[static_cast<std::size_t>(primary)].work;
    return TRUE;
}

int GetSystemMetrics(int index) {
    // Frame and scroll-bar sizes of the classic Windows look at 96 dpi.
    switch (index) {
    case SM_CYCAPTION: return 19;
    case SM_CYMENU: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 16;
    case SM_CXMENUCHECK: return 13;
    default: break;
    }
    auto list = monitors();
    if (list.empty()) return 0;
    const RECT& primary = list[static_cast<std::size_t>(primaryIndex(list))].monitor;
    RECT all = list.front().monitor;
    for (auto& m : list) {
        all.left = std::min(all.left, m.monitor.left);
        all.top = std::min(all.top, m.monitor.top);
        all.right = std::max(all.right, m.monitor.right);
        all.bottom = std::max(all.bottom, m.monitor.bottom);
    }
    switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return static_cast<int>(list.size());
    default: return 0;
    }
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    auto list = monitors();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const RECT& r = list[i].monitor;
        if (axisDistance(point.x, r.left, r.right) == 0 && axisDistance(point.y, r.top, r.bottom) == 0)
            return monitorHandle(static_cast<int>(i));
    }
    return fallback(list, flags, RECT{point.x, point.y, point.x + 1, point.y + 1});
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (!rect) return nullptr;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return MonitorFromPoint(POINT{rect->left, rect->top}, flags);
    auto list = monitors();
    int best = -1;
    long long bestArea = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const RECT& m = list[i].monitor;
        long long w = static_cast<long long>(std::min(rect->right, m.right)) - std::max(rect->left, m.left);
        long long h = static_cast<long long>(std::min(rect->bottom, m.bottom)) - std::max(rect->top, m.top);
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = static_cast<int>(i);
        }
    }
    return best >= 0 ? monitorHandle(best) : fallback(list, flags, *rect);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    // A window's rectangle is its owner's business: every window counts as on the primary monitor.
    if (!IsWindow(window) && flags == MONITOR_DEFAULTTONULL) return nullptr;
    return monitorHandle(primaryIndex(monitors()));
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
    if (!info || info->cbSize != sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto list = monitors();
    auto index = reinterpret_cast<std::uintptr_t>(monitor);
    if (index == 0 || index > list.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const WinFakeMonitor& m = list[index - 1];
    info->rcMonitor = m.monitor;
    info->rcWork = m.work;
    info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
