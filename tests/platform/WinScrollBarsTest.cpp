#include "support/Harness.h"

#include "win/Windows.h"

namespace {

// A window of this process that records what the window manager sends it; its scroll bar is a
// vertical one in the rectangle (0, 0, 16, 200): arrows of 16, a track of 168.
class WinScrollBarsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        WindowHooks hooks;
        hooks.message = [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg == WM_VSCROLL) {
                Scrolls.push_back({LOWORD(wParam), static_cast<std::int16_t>(HIWORD(wParam))});
                if (OnScroll) OnScroll(LOWORD(wParam));
            }
            if (msg == WM_NCCALCSIZE) ++FrameChanges;
            return 0;
        };
        hooks.invalidate = [this] { ++Repaints; };
        window = winRegisterWindow("TScrolled", "", Application->Handle(), hooks);
        Set(0, 99, 10, 0);
        ShowScrollBar(window, SB_VERT, TRUE);
        FrameChanges = 0;
    }
    void TearDown() override {
        winUnregisterWindow(window);
        AppTest::TearDown();
    }

    void Set(int min, int max, UINT page, int pos) {
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = min;
        info.nMax = max;
        info.nPage = page;
        info.nPos = pos;
        SetScrollInfo(window, SB_VERT, &info, TRUE);
    }
    SCROLLINFO Get() {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        GetScrollInfo(window, SB_VERT, &info);
        return info;
    }
    int Count(int code) const {
        return static_cast<int>(std::count_if(Scrolls.begin(), Scrolls.end(), [&](auto& s) { return s.first == code; }));
    }

    const RECT bar = Rect(0, 0, 16, 200);
    HWND window = nullptr;
    std::vector<std::pair<int, int>> Scrolls;
    std::function<void(int code)> OnScroll;
    int FrameChanges = 0;
    int Repaints = 0;
};

}  // namespace

TEST_F(WinScrollBarsTest, RangePageAndPositionAreKeptConsistent) {
    const struct {
        int min, max;
        UINT page;
        int pos;
        int wantMax;
        UINT wantPage;
        int wantPos;
    } cases[] = {
        {0, 99, 10, 50, 99, 10, 50}, {0, 99, 10, 95, 99, 10, 90},  // the last position shows the last page
        {0, 99, 0, 99, 99, 0, 99},   {0, 9, 30, 5, 9, 10, 0},      // a page beyond the range is cut
        {5, 2, 1, 0, 5, 1, 5},       {-10, 10, 5, -20, 10, 5, -10},
    };
    for (const auto& c : cases) {
        Set(c.min, c.max, c.page, c.pos);
        const SCROLLINFO info = Get();
        EXPECT_EQ(info.nMax, c.wantMax) << c.min << ".." << c.max;
        EXPECT_EQ(info.nPage, c.wantPage) << c.min << ".." << c.max;
        EXPECT_EQ(info.nPos, c.wantPos) << c.min << ".." << c.max;
        EXPECT_EQ(info.nTrackPos, c.wantPos);
    }
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    EXPECT_FALSE(GetScrollInfo(reinterpret_cast<HWND>(1), SB_VERT, &info));
}

TEST_F(WinScrollBarsTest, ShowingOrHidingABarChangesTheWindowsFrameOnce) {
    ShowScrollBar(window, SB_VERT, TRUE);
    EXPECT_EQ(FrameChanges, 0);
    ShowScrollBar(window, SB_BOTH, TRUE);
    EXPECT_EQ(FrameChanges, 1);
    EXPECT_TRUE(winScrollBarShown(window, SB_HORZ));
    ShowScrollBar(window, SB_BOTH, FALSE);
    EXPECT_EQ(FrameChanges, 2);
    EXPECT_FALSE(winScrollBarShown(window, SB_VERT));
    EXPECT_FALSE(ShowScrollBar(reinterpret_cast<HWND>(1), SB_VERT, TRUE));
}

TEST_F(WinScrollBarsTest, AHeldArrowStepsAgainUntilReleasedThenEndsTheScroll) {
    winScrollBarTrackStart(window, SB_VERT, bar, Point(8, 195));
    EXPECT_EQ(Count(SB_LINEDOWN), 1);
    EXPECT_TRUE(winScrollBarTracking(window));
    ASSERT_TRUE(vclWaitFor([&] { return Count(SB_LINEDOWN) >= 3; }, 3000));
    winScrollBarTrackEnd(window, Point(8, 195));
    const int steps = Count(SB_LINEDOWN);
    EXPECT_EQ(Scrolls.back().first, SB_ENDSCROLL);
    vclProcessEvents(600);
    EXPECT_EQ(Count(SB_LINEDOWN), steps);
    EXPECT_FALSE(winScrollBarTracking(window));
}

TEST_F(WinScrollBarsTest, AHeldPageStopsWhenTheThumbReachesTheMouse) {
    // The window scrolls as it is told; the thumb (16 long) moves down the 168 of the track.
    OnScroll = [&](int code) {
        if (code == SB_PAGEDOWN) Set(0, 99, 10, Get().nPos + 10);
    };
    winScrollBarTrackStart(window, SB_VERT, bar, Point(8, 120));
    ASSERT_TRUE(vclWaitFor([&] { return Get().nPos >= 60; }, 3000));
    vclProcessEvents(300);
    EXPECT_EQ(Get().nPos, 60);  // the thumb now lies under the mouse
    winScrollBarTrackEnd(window, Point(8, 120));
}

TEST_F(WinScrollBarsTest, TheThumbFollowsTheMouseAndLandsOnRelease) {
    Set(0, 99, 10, 0);
    // The thumb spans 16..32; the 152 pixels it can travel stand for the positions 0 to 90.
    winScrollBarTrackStart(window, SB_VERT, bar, Point(8, 20));
    EXPECT_TRUE(Scrolls.empty());
    winScrollBarTrackMove(window, Point(8, 20 + 76));
    ASSERT_EQ(Scrolls.size(), 1u);
    EXPECT_EQ(Scrolls[0], std::make_pair(static_cast<int>(SB_THUMBTRACK), 45));
    EXPECT_EQ(Get().nTrackPos, 45);
    EXPECT_EQ(Get().nPos, 0);  // the window decides where the bar stands
    winScrollBarTrackEnd(window, Point(30, 400));  // off the bar: the thumb is still held
    ASSERT_EQ(Scrolls.size(), 4u);
    EXPECT_EQ(Scrolls[1], std::make_pair(static_cast<int>(SB_THUMBTRACK), 90));
    EXPECT_EQ(Scrolls[2], std::make_pair(static_cast<int>(SB_THUMBPOSITION), 90));
    EXPECT_EQ(Scrolls[3].first, SB_ENDSCROLL);
}

TEST_F(WinScrollBarsTest, PaintsArrowsTrackAndAThumbWhereThePositionIs) {
    auto paint = [&](TBitmap& bitmap) {
        bitmap.SetSize(16, 200);
        winDrawScrollBar(window, SB_VERT, bitmap.Canvas()->Handle(), bar);
    };
    const TColor face = ColorToRGB(clBtnFace), light = ColorToRGB(clBtnHighlight);
    auto isTrack = [&](TBitmap& bitmap, int y) {
        const TColor a = PixelAt(&bitmap, 7, y), b = PixelAt(&bitmap, 8, y);
        return a != b && (a == face || a == light) && (b == face || b == light);
    };
    TBitmap top, bottom, disabled;
    Set(0, 99, 10, 0);
    paint(top);
    Set(0, 99, 10, 90);
    paint(bottom);
    Set(0, 9, 10, 0);
    paint(disabled);
    EXPECT_EQ(PixelAt(&top, 8, 24), face);  // the thumb's face under the up arrow
    EXPECT_TRUE(isTrack(top, 100));
    EXPECT_TRUE(isTrack(bottom, 24));
    EXPECT_EQ(PixelAt(&bottom, 8, 175), face);  // the thumb just above the down arrow
    EXPECT_TRUE(isTrack(disabled, 24));          // no thumb when everything is on view
    EXPECT_TRUE(isTrack(disabled, 175));
    EXPECT_EQ(PixelAt(&top, 8, 8), clBlack);  // the up arrow's glyph
    EXPECT_EQ(PixelAt(&disabled, 8, 8), ColorToRGB(clBtnShadow));
}
