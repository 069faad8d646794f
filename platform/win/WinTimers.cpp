// Timers on the toolkit's timers, or on a clock of their own that tests move on; posted messages.

#include "win/Windows.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    // Tells a timer apart from a later one of the same window and id.
    std::uint64_t serial = 0;
    // Running on the toolkit: its timer; on the manual clock: when the next tick falls due.
    std::unique_ptr<QTimer> toolkit;
    std::uint64_t due = 0;
};

struct TimerState {
    std::vector<Timer> timers;
    std::uint64_t nextSerial = 1;
    UINT_PTR nextId = 1;
    bool manual = false;
    std::uint64_t manualNow = 0;
    std::function<void(const std::function<void()>&)> guard;
};

TimerState& state() {
    static TimerState s;
    return s;
}

Timer* findTimer(HWND window, UINT_PTR id) {
    auto& timers = state().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
    return it == timers.end() ? nullptr : &*it;
}

Timer* findSerial(std::uint64_t serial) {
    auto& timers = state().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.serial == serial; });
    return it == timers.end() ? nullptr : &*it;
}

// A timer stopped from its own tick is still inside the toolkit's signal: it goes afterwards.
void dropToolkitTimer(Timer& timer) {
    if (!timer.toolkit) return;
    timer.toolkit->stop();
    timer.toolkit.release()->deleteLater();
}

void removeSerial(std::uint64_t serial) {
    auto& timers = state().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.serial == serial; });
    if (it == timers.end()) return;
    dropToolkitTimer(*it);
    timers.erase(it);
}

void guarded(const std::function<void()>& delivery) {
    if (state().guard) {
        state().guard(delivery);
        return;
    }
    try {
        delivery();
    } catch (...) {
        // Nothing may unwind into the event loop.
    }
}

void deliver(std::uint64_t serial) {
    Timer* timer = findSerial(serial);
    if (!timer) return;
    if (timer->window && !winIsOwnWindow(timer->window)) {
        removeSerial(serial);
        return;
    }
    const HWND window = timer->window;
    const UINT_PTR id = timer->id;
    const TIMERPROC proc = timer->proc;
    auto tick = [=] {
        if (proc) proc(window, WM_TIMER, id, GetTickCount());
        else SendMessageA(window, WM_TIMER, id, 0);
    };
    // The tick may kill or restart any timer, this one included.
    guarded(tick);
}

void arm(Timer& timer) {
    TimerState& s = state();
    if (s.manual) {
        dropToolkitTimer(timer);
        timer.due = s.manualNow + timer.elapse;
        return;
    }
    if (!timer.toolkit) {
        timer.toolkit = std::make_unique<QTimer>();
        const std::uint64_t serial = timer.serial;
        QObject::connect(timer.toolkit.get(), &QTimer::timeout, [serial] { deliver(serial); });
    }
    timer.toolkit->start(static_cast<int>(timer.elapse));
}

// The timer due first on the manual clock, not later than the limit; the earliest started wins a tie.
Timer* nextDue(std::uint64_t limit) {
    Timer* next = nullptr;
    for (Timer& t : state().timers)
        if (t.due <= limit && (!next || t.due < next->due)) next = &t;
    return next;
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    TimerState& s = state();
    if (window && !winIsOwnWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!window) id = s.nextId++;
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    Timer* timer = findTimer(window, id);
    if (!timer) {
        s.timers.push_back(Timer{window, id, elapse, proc, s.nextSerial++, nullptr, 0});
        timer = &s.timers.back();
    }
    timer->elapse = elapse;
    timer->proc = proc;
    arm(*timer);
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    Timer* timer = findTimer(window, id);
    if (!timer) return FALSE;
    removeSerial(timer->serial);
    return TRUE;
}

void winSetDeliveryGuard(std::function<void(const std::function<void()>& delivery)> guard) {
    state().guard = std::move(guard);
}

BOOL PostMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!winIsOwnWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QTimer::singleShot(0, [=] {
        // A window gone before its turn takes its messages with it.
        if (!winIsOwnWindow(window)) return;
        guarded([=] { SendMessageA(window, msg, wParam, lParam); });
    });
    return TRUE;
}

void winSetManualTimers(bool manual) {
    TimerState& s = state();
    if (s.manual == manual) return;
    s.manual = manual;
    for (Timer& t : s.timers) arm(t);
}

void winAdvanceTimers(DWORD milliseconds) {
    TimerState& s = state();
    if (!s.manual) return;
    const std::uint64_t target = s.manualNow + milliseconds;
    while (Timer* timer = nextDue(target)) {
        s.manualNow = std::max(s.manualNow, timer->due);
        timer->due = s.manualNow + timer->elapse;
        deliver(timer->serial);
    }
    s.manualNow = std::max(s.manualNow, target);
}
