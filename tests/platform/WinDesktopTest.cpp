/*
 * Tests the Win32-style desktop functions for monitors, metrics, work area, key state and cursor.
 * winSetFakeMonitors replaces the real screens with a given list. winSetFakeCursorPos fixes the
 * cursor position. winNoteKeyState feeds the key events that GetKeyState and GetAsyncKeyState read
 * back. The fixture's TearDown clears all three, so each test starts from the real screens and no
 * keys down.
 */
#include "win/Windows.h"

#include <gtest/gtest.h>

namespace {

class WinDesktopTest : public ::testing::Test {
protected:
    void TearDown() override {
        winSetFakeMonitors({});
        winSetFakeCursorPos(nullptr);
        winResetKeyState();
    }
};

// A primary 1920x1080 monitor with a task bar below, and a smaller one to its right, higher up.
const std::vector<WinFakeMonitor> kTwoMonitors = {
    {RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true},
    {RECT{1920, -200, 3200, 824}, RECT{1920, -200, 3200, 824}, false},
};

// Returns the monitor rectangle, or all -1 when GetMonitorInfoA fails, as it does for a null
// handle.
RECT monitorRect(HMONITOR monitor) {
    MONITORINFO info;
    return GetMonitorInfoA(monitor, &info) ? info.rcMonitor : RECT{-1, -1, -1, -1};
}

}  // namespace

// Screen size and work area come from the monitor marked primary. The virtual screen is the union
// of all monitors: left 0, top -200, width 3200, and height 1080 - (-200) = 1280. Caption, frame
// and border sizes are fixed numbers.
TEST_F(WinDesktopTest, FakeMonitorsDriveMetricsAndWorkArea) {
    winSetFakeMonitors(kTwoMonitors);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, (RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), -200);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYBORDER), 1);

    // The primary monitor need not come first.
    winSetFakeMonitors({kTwoMonitors[1], kTwoMonitors[0]});
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, (RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    // An unknown action returns FALSE.
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, &work, 0));
    BOOL shadows = TRUE;
    // The drop-shadow query succeeds and reports FALSE.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETDROPSHADOW, 0, &shadows, 0));
    EXPECT_FALSE(shadows) << "the desktop draws no window shadows";
}

// A monitor covers left <= x < right, so x = 3200 falls outside. The point (2500, 900) lies 76
// below the second monitor but 580 right of the primary, so the nearest is the second.
// mostlySecond has 120 pixels on the primary and 180 on the second, so the larger overlap wins.
// The empty rectangle is treated as its point (2000, 10).
TEST_F(WinDesktopTest, MonitorsArePickedByPointAndRectangle) {
    winSetFakeMonitors(kTwoMonitors);
    const RECT primary = kTwoMonitors[0].monitor, second = kTwoMonitors[1].monitor;
    struct Case {
        const char* what;
        HMONITOR monitor;
        RECT expected;  // {-1,...} for no monitor
    };
    const RECT none{-1, -1, -1, -1};
    RECT mostlySecond{1800, 0, 2100, 100}, outside{5000, 5000, 5100, 5100}, empty{2000, 10, 2000, 10};
    const Case cases[] = {
        {"inside the primary", MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL), primary},
        {"inside the second", MonitorFromPoint(POINT{1920, -200}, MONITOR_DEFAULTTONULL), second},
        {"right edge is outside", MonitorFromPoint(POINT{3200, 0}, MONITOR_DEFAULTTONULL), none},
        {"below the second, nearest", MonitorFromPoint(POINT{2500, 900}, MONITOR_DEFAULTTONEAREST), second},
        {"below the second, primary", MonitorFromPoint(POINT{2500, 900}, MONITOR_DEFAULTTOPRIMARY), primary},
        {"left of both, nearest", MonitorFromPoint(POINT{-50, 500}, MONITOR_DEFAULTTONEAREST), primary},
        {"rect mostly on the second", MonitorFromRect(&mostlySecond, MONITOR_DEFAULTTONULL), second},
        {"rect outside, null", MonitorFromRect(&outside, MONITOR_DEFAULTTONULL), none},
        {"rect outside, nearest", MonitorFromRect(&outside, MONITOR_DEFAULTTONEAREST), second},
        {"empty rect as a point", MonitorFromRect(&empty, MONITOR_DEFAULTTONULL), second},
        {"unknown window, null", MonitorFromWindow(nullptr, MONITOR_DEFAULTTONULL), none},
        {"unknown window, nearest", MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST), primary},
    };
    for (const Case& c : cases) EXPECT_EQ(monitorRect(c.monitor), c.expected) << c.what;

    MONITORINFO info;
    // Flag 0 asks for no fallback. Both points lie on a monitor, so each call returns one.
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, 0), &info));
    EXPECT_EQ(info.rcWork, (RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{2000, 0}, 0), &info));
    EXPECT_EQ(info.dwFlags, 0u);
    // A cbSize larger than the structure makes the call fail.
    info.cbSize = sizeof info + 32;
    EXPECT_FALSE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, 0), &info));
    EXPECT_FALSE(GetMonitorInfoA(nullptr, &info));
}

// With no fakes, the answers come from the real screens. A point far off every screen still
// reaches the primary through MONITOR_DEFAULTTOPRIMARY.
TEST_F(WinDesktopTest, RealScreensAnswerWithoutFakes) {
    // The test program runs on the toolkit's offscreen screen.
    ASSERT_GE(GetSystemMetrics(SM_CMONITORS), 1);
    HMONITOR primary = MonitorFromPoint(POINT{-100000, -100000}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoA(primary, &info));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(info.rcMonitor.right - info.rcMonitor.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, info.rcWork);
}

// GetAsyncKeyState sets the high bit while a key is down, which is at least 256 once the result is
// read as unsigned. GetKeyState's low bit flips on each new press but not on repeated downs: one
// press and release leaves 1, and a second returns it to 0. Codes outside 0..255 read as 0 and are
// ignored when noted.
TEST_F(WinDesktopTest, KeyStateFollowsTheNotedEvents) {
    auto asUnsigned = [](SHORT state) { return static_cast<std::uint16_t>(state); };
    EXPECT_EQ(GetAsyncKeyState(VK_F3), 0);
    winNoteKeyState(VK_F3, true);
    EXPECT_GE(asUnsigned(GetAsyncKeyState(VK_F3)), 256);  // the test the program itself makes
    EXPECT_TRUE(GetKeyState(VK_F3) & 0x8000);
    winNoteKeyState(VK_F3, true);  // auto-repeat does not toggle
    winNoteKeyState(VK_F3, false);
    EXPECT_EQ(GetAsyncKeyState(VK_F3), 0);
    EXPECT_EQ(GetKeyState(VK_F3), 1);  // toggled once
    winNoteKeyState(VK_F3, true);
    winNoteKeyState(VK_F3, false);
    EXPECT_EQ(GetKeyState(VK_F3), 0);

    winNoteKeyState(VK_CONTROL, true);
    winNoteKeyState(VK_LBUTTON, true);
    EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    winResetKeyState();
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
    winNoteKeyState(300, true);  // ignored
}

// A faked position is returned as given. After clearing, the real cursor answers, and a null
// output pointer makes the call fail.
TEST_F(WinDesktopTest, CursorPositionCanBeFaked) {
    POINT fake{123, -45};
    winSetFakeCursorPos(&fake);
    POINT pos;
    ASSERT_TRUE(GetCursorPos(&pos));
    EXPECT_EQ(pos, fake);
    winSetFakeCursorPos(nullptr);
    EXPECT_TRUE(GetCursorPos(&pos));  // the toolkit's cursor again
    EXPECT_FALSE(GetCursorPos(nullptr));
}
