/*
 * Tests the emulated Win32 timers and posted messages. Under ManualTimers, time moves only when
 * Advance is called, so each test sets timers, advances a chosen number of milliseconds and checks
 * which WM_TIMER ids a TimerWindow or the RecordTick callback recorded. The last two tests switch
 * to real timers and let the toolkit's event loop deliver through vclWaitFor and vclProcessEvents.
 * The fixture declares the timers before the window, so the window is destroyed first.
 */
#include "support/Harness.h"

#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <vector>

namespace {

// A window of this process that records the timer ids it is sent.
class TimerWindow {
public:
    // The hook captures this, so ticks land in Ticks only while this object stays where it was
    // built. The destructor unregisters the window, so no tick can reach a destroyed object.
    TimerWindow() {
        WindowHooks hooks;
        hooks.message = [this](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
            // For WM_TIMER the wParam is the timer id.
            if (msg == WM_TIMER) Ticks.push_back(wParam);
            return 0;
        };
        Handle = winRegisterWindow("TTimerWindow", "", HWND_MESSAGE, std::move(hooks));
    }
    ~TimerWindow() { winUnregisterWindow(Handle); }
    HWND Handle;
    std::vector<WPARAM> Ticks;
};

// RecordTick is passed to SetTimer as a plain function pointer and cannot capture anything, so it
// records into this global; the test that uses it clears it first.
std::vector<UINT_PTR> CallbackTicks;
void RecordTick(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER) CallbackTicks.push_back(id);
}

class WinTimersTest : public AppTest {
protected:
    ManualTimers timers;
    TimerWindow window;
};

}  // namespace

TEST_F(WinTimersTest, AWindowTimerSendsItsIdEveryPeriodUntilKilled) {
    // With a window, SetTimer answers the id it was given. With a 100 ms period, nothing fires at
    // 99, one tick fires at 100, and advancing 250 more reaches 350 with ticks at 200 and 300,
    // which makes three.
    EXPECT_EQ(SetTimer(window.Handle, 7, 100, nullptr), 7u);
    timers.Advance(99);
    EXPECT_TRUE(window.Ticks.empty());
    timers.Advance(1);
    EXPECT_EQ(window.Ticks, (std::vector<WPARAM>{7}));
    timers.Advance(250);
    EXPECT_EQ(window.Ticks.size(), 3u);

    // Only the first KillTimer succeeds; after it no more ticks come.
    EXPECT_TRUE(KillTimer(window.Handle, 7));
    timers.Advance(1000);
    EXPECT_EQ(window.Ticks.size(), 3u);
    EXPECT_FALSE(KillTimer(window.Handle, 7)) << "already gone";
}

TEST_F(WinTimersTest, SettingARunningTimerAgainStartsItsPeriodAfresh) {
    SetTimer(window.Handle, 1, 100, nullptr);
    timers.Advance(80);
    // Setting the timer again at 80 restarts its period, so the next tick is due at 180 and not at
    // 100. At 160 nothing has fired, and at 180 one tick has.
    SetTimer(window.Handle, 1, 100, nullptr);
    timers.Advance(80);
    EXPECT_TRUE(window.Ticks.empty());
    timers.Advance(20);
    EXPECT_EQ(window.Ticks.size(), 1u);
}

TEST_F(WinTimersTest, PeriodsBelowTenMillisecondsTickEveryTen) {
    // Periods 0 and 3 are both raised to 10, so both timers fire together at 10, in the order they
    // were set.
    SetTimer(window.Handle, 1, 0, nullptr);
    SetTimer(window.Handle, 2, 3, nullptr);
    timers.Advance(9);
    EXPECT_TRUE(window.Ticks.empty());
    timers.Advance(1);
    EXPECT_EQ(window.Ticks, (std::vector<WPARAM>{1, 2}));
}

TEST_F(WinTimersTest, TicksComeInTimeOrderAcrossTimers) {
    // Timer 2 fires at 20, 40 and 60, and timer 1 fires at 30 and 60. At the tie at 60, timer 1
    // goes first because it was set first, which gives 2, 1, 2, 1, 2.
    SetTimer(window.Handle, 1, 30, nullptr);
    SetTimer(window.Handle, 2, 20, nullptr);
    timers.Advance(60);
    EXPECT_EQ(window.Ticks, (std::vector<WPARAM>{2, 1, 2, 1, 2})) << "a tie goes to the timer started first";
}

TEST_F(WinTimersTest, ATimerWithoutWindowGetsItsOwnIdAndCallsItsCallback) {
    CallbackTicks.clear();
    // Without a window the id argument is ignored; each call hands out a distinct nonzero id, and
    // both timers fire at 50 in creation order.
    UINT_PTR first = SetTimer(nullptr, 0, 50, RecordTick);
    UINT_PTR second = SetTimer(nullptr, 0, 50, RecordTick);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    timers.Advance(50);
    EXPECT_EQ(CallbackTicks, (std::vector<UINT_PTR>{first, second}));
    KillTimer(nullptr, first);
    KillTimer(nullptr, second);
}

TEST_F(WinTimersTest, ATimerEndsWithItsWindowAndForeignWindowsAreRefused) {
    auto* doomed = new TimerWindow;
    SetTimer(doomed->Handle, 1, 10, nullptr);
    // The handle is copied before the delete because doomed is freed. The advance checks that the
    // window's timer is gone, and a later SetTimer on that handle fails.
    HWND handle = doomed->Handle;
    delete doomed;
    timers.Advance(100);
    EXPECT_FALSE(KillTimer(handle, 1)) << "the timer went with its window";

    EXPECT_EQ(SetTimer(handle, 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WinTimersTest, ATickMayKillItsOwnTimer) {
    WindowHooks hooks;
    int ticks = 0;
    HWND self = nullptr;
    hooks.message = [&](UINT msg, WPARAM id, LPARAM) -> LRESULT {
        // The second tick kills its own timer while being delivered. The remaining 80 ms of the
        // advance bring no third tick.
        if (msg == WM_TIMER && ++ticks == 2) KillTimer(self, id);
        return 0;
    };
    self = winRegisterWindow("TTimerWindow", "", HWND_MESSAGE, std::move(hooks));
    SetTimer(self, 1, 10, nullptr);
    timers.Advance(100);
    EXPECT_EQ(ticks, 2);
    winUnregisterWindow(self);
}

TEST_F(WinTimersTest, OnTheToolkitATimerTicksFromTheEventLoop) {
    // From here on, timers run on real time and tick only while the event loop runs; vclWaitFor
    // allows up to 5000 ms for two ticks.
    winSetManualTimers(false);
    SetTimer(window.Handle, 3, 10, nullptr);
    EXPECT_TRUE(vclWaitFor([&] { return window.Ticks.size() >= 2; }, 5000));
    KillTimer(window.Handle, 3);
    std::size_t seen = window.Ticks.size();
    // After KillTimer, 30 ms of event processing must add no tick.
    vclProcessEvents(30);
    EXPECT_EQ(window.Ticks.size(), seen);
}

// The poster goes on before the window sees its message; messages come in the order they were
// posted, a window gone meanwhile gets none, and whatever the handler throws is told.
TEST_F(WinTimersTest, APostedMessageComesFromTheEventLoopInOrderAndOnlyToALiveWindow) {
    std::vector<UINT> received;
    WindowHooks hooks;
    hooks.message = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        received.push_back(msg);
        // Both throws are caught by the loop and reported in Messages. An Exception gives its text
        // with a full stop added, and any other thrown type gives a fixed text naming the type.
        if (msg == WM_USER + 2) throw Exception("posted handler failed");
        if (msg == WM_USER + 3) throw 42;
        return 0;
    };
    HWND live = winRegisterWindow("TPostWindow", "", HWND_MESSAGE, std::move(hooks));
    auto* doomed = new TimerWindow;
    // PostMessageA returns at once. doomed is deleted before the loop runs, so its WM_USER is
    // dropped while the four posts to live arrive in order.
    EXPECT_TRUE(PostMessageA(doomed->Handle, WM_USER, 0, 0));
    EXPECT_TRUE(PostMessageA(live, WM_USER + 1, 0, 0));
    EXPECT_TRUE(PostMessageA(live, WM_USER + 2, 0, 0));
    EXPECT_TRUE(PostMessageA(live, WM_USER + 3, 0, 0));
    EXPECT_TRUE(PostMessageA(live, WM_USER + 4, 0, 0));
    const HWND gone = doomed->Handle;
    delete doomed;
    EXPECT_TRUE(received.empty());
    // Waits for the four deliveries, then processes 30 ms more so that a late fifth message would
    // show up.
    EXPECT_TRUE(vclWaitFor([&] { return received.size() == 4; }, 5000));
    vclProcessEvents(30);
    EXPECT_EQ(received, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}));
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0].Text, "posted handler failed.");
    EXPECT_EQ(Messages[1].Text, "Непредвиденная ошибка программы: исключение типа «int».");

    // Posting to a handle whose window is gone fails with ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_FALSE(PostMessageA(gone, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    winUnregisterWindow(live);
}
