#include "qxlib/QXDates.h"

#include "qxlib/QXTypes.h"
#include "support/Harness.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <map>
#include <memory>

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// One text the calendar drew.
struct Drawn {
    String Text;
    TRect Rect;
    TColor Color;
    bool Bold;
};

// A calendar standing alone on a shown form, focused.
class QXDateGridTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 260);
        form->Font()->SetName("DejaVu Sans");
        form->Font()->SetSize(8);
        grid = new TQXDateGrid(form.get());
        grid->SetParent(form.get());
        grid->SetLeft(10);
        grid->SetTop(10);
        grid->OnYearChange = [this](TObject*) { Events += "year "; };
        grid->OnMonthChange = [this](TObject*) { Events += "month "; };
        grid->OnDateChange = [this](TObject*) { Events += "date "; };
        form->Show();
        Application->ProcessMessages();
        grid->SetFocus();
        Application->ProcessMessages();
    }

    // The texts of the day cells by cell (row * 7 + column).
    std::map<int, Drawn> DayCells() {
        std::map<int, Drawn> cells;
        for (const Drawn& d : Texts())
            if (d.Rect.top >= 56) cells[(d.Rect.top - 56) / 15 * 7 + (d.Rect.left - 3) / 23] = d;
        return cells;
    }

    std::vector<Drawn> Texts() {
        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(grid, &bitmap);
        std::vector<Drawn> texts;
        for (const GdiTextCall& call : recorder.Calls())
            if (!(call.flags & DT_CALCRECT))
                texts.push_back({call.text, call.rect, static_cast<TColor>(call.textColor), call.bold});
        return texts;
    }

    Drawn TextAt(int left, int top) {
        for (const Drawn& d : Texts())
            if (d.Rect.left == left && d.Rect.top == top) return d;
        return Drawn{};
    }

    TColor Pixel(int x, int y) {
        TBitmap bitmap;
        vclPaintControl(grid, &bitmap);
        return PixelAt(&bitmap, x, y);
    }

    void Key(int vk, TShiftState shift = 0) { vclKey(grid, vk, shift); }

    // A second calendar on the form, to take the focus.
    TQXDateGrid* Other() {
        auto* second = new TQXDateGrid(form.get());
        second->SetParent(form.get());
        second->SetLeft(100);
        return second;
    }

    std::unique_ptr<TForm> form;
    TQXDateGrid* grid = nullptr;
    String Events;
};

// The navigation buttons: year back, month back, month forward, year forward.
const TPoint kYearBack(13, 29), kMonthBack(34, 29), kMonthForward(133, 29), kYearForward(154, 29);

TEST_F(QXDateGridTest, HasItsFixedSizeAndStartsOnToday) {
    EXPECT_EQ(grid->Width(), 169);
    EXPECT_EQ(grid->Height(), 154);
    grid->SetBounds(0, 0, 300, 40);
    EXPECT_EQ(grid->Width(), 169);
    EXPECT_EQ(grid->Height(), 154);
    EXPECT_TRUE(grid->TabStop());
    EXPECT_EQ(grid->Date(), Date());
}

TEST_F(QXDateGridTest, TheMonthFillsTheCellsWithTheNeighboursDaysAroundIt) {
    grid->SetDate(D(2007, 3, 5));  // the 1st is a Thursday
    const auto cells = DayCells();
    ASSERT_EQ(cells.size(), 42u);
    EXPECT_EQ(cells.at(0).Text, "26");
    EXPECT_EQ(cells.at(0).Color, grid->NextColor());
    EXPECT_EQ(cells.at(3).Text, "1");
    EXPECT_EQ(cells.at(3).Color, ColorToRGB(grid->DaysColor()));
    EXPECT_EQ(cells.at(33).Text, "31");
    EXPECT_EQ(cells.at(34).Text, "1");
    EXPECT_EQ(cells.at(41).Text, "8");
    EXPECT_EQ(cells.at(41).Color, grid->NextColor());
    EXPECT_EQ(cells.at(7).Text, "5") << "the current day";
    EXPECT_EQ(cells.at(7).Color, grid->TitleFontColorActive());

    const auto texts = Texts();
    EXPECT_EQ(texts[0].Text, "Март 2007");
    EXPECT_TRUE(texts[0].Bold);
    EXPECT_EQ(texts[1].Text, "Пн");
    EXPECT_EQ(texts[7].Text, "Вс");
    EXPECT_EQ(texts.back().Text, "05.03.2007");
    EXPECT_EQ(texts.back().Color, grid->CurrentColor());
}

TEST_F(QXDateGridTest, CellsOfMonthsOutsideTheRangeStayBlank) {
    grid->SetDate(D(1900, 1, 10));  // a Monday starts the month: no December 1899
    auto cells = DayCells();
    EXPECT_EQ(cells.at(0).Text, "1");
    EXPECT_EQ(cells.at(41).Text, "11");
    grid->SetDate(D(2050, 12, 10));  // the 1st is a Thursday
    cells = DayCells();
    EXPECT_EQ(cells.at(0).Text, "28");
    EXPECT_EQ(cells.at(33).Text, "31");
    EXPECT_EQ(cells.size(), 34u) << "no January 2051";
    EXPECT_EQ(Pixel(3 + 23 * 6 + 10, 56 + 15 * 5 + 7), grid->BackColor());
}

TEST_F(QXDateGridTest, ListedDaysOfTheMonthTakeTheirColoursAndTodayIsBold) {
    const TDateTime today = Date();
    const TDateTime other = qxMonthOf(today + 1) == qxMonthOf(today) ? today + 1 : today - 1;
    grid->SetDate(other);
    grid->SetWeekEndColor(0x0000AA);
    grid->SetShortDayColor(0xAA0000);
    const TDateTime first = qxFirstDayOfMonth(today);
    grid->AddWeekEnd(first - 1);  // shown in the row before the 1st, unless the month starts on Monday
    grid->AddWeekEnd(today);
    grid->AddShortDay(today);
    EXPECT_FALSE(grid->WeekEndExists(today)) << "a day added to one list leaves the other";
    EXPECT_TRUE(grid->ShortDayExists(static_cast<int>(today)));
    grid->AddWeekEnd(today);
    EXPECT_FALSE(grid->ShortDayExists(today));
    const auto cells = DayCells();
    bool sawToday = false;
    for (const auto& [cell, d] : cells) {
        if (d.Text != FormatDateTime("d", today) || d.Color == grid->NextColor()) continue;
        sawToday = true;
        EXPECT_EQ(d.Color, 0x0000AA);
        EXPECT_TRUE(d.Bold);
    }
    EXPECT_TRUE(sawToday);
    if (qxWeekDayIndex(first) > 0) {
        const Drawn& before = cells.at(qxWeekDayIndex(first) - 1);
        EXPECT_EQ(before.Color, grid->NextColor()) << "another month's day keeps its colour";
        EXPECT_FALSE(before.Bold);
    }
    EXPECT_TRUE(grid->DeleteWeekEnd(today));
    EXPECT_FALSE(grid->DeleteWeekEnd(today));
    grid->AddShortDay(D(2051, 1, 1));
    EXPECT_FALSE(grid->ShortDayExists(D(2051, 1, 1))) << "days outside the range are not kept";
}

TEST_F(QXDateGridTest, KeysStepByDayWeekMonthAndYearAndStopAtTheRangeEnds) {
    const struct {
        const char* name;
        TDateTime from;
        int vk;
        TShiftState shift;
        TDateTime to;
        const char* events;
    } cases[] = {
        {"right", D(2007, 3, 31), VK_RIGHT, 0, D(2007, 4, 1), "month date "},
        {"up", D(2007, 3, 5), VK_UP, 0, D(2007, 2, 26), "month date "},
        {"down", D(2007, 12, 28), VK_DOWN, 0, D(2008, 1, 4), "year month date "},
        {"ctrl right from 29 February", D(2004, 2, 29), VK_RIGHT, ssCtrl, D(2005, 2, 28), "year month date "},
        {"ctrl up from 31 March", D(2007, 3, 31), VK_UP, ssCtrl, D(2007, 2, 28), "month date "},
        {"ctrl down from December", D(2007, 12, 31), VK_DOWN, ssCtrl, D(2008, 1, 31), "year month date "},
        {"ctrl left in 1900", D(1900, 6, 1), VK_LEFT, ssCtrl, D(1900, 6, 1), ""},
        {"ctrl right in 2050", D(2050, 6, 1), VK_RIGHT, ssCtrl, D(2050, 6, 1), ""},
        {"ctrl up in January 1900", D(1900, 1, 20), VK_UP, ssCtrl, D(1900, 1, 20), ""},
        {"ctrl down in December 2050", D(2050, 12, 1), VK_DOWN, ssCtrl, D(2050, 12, 1), ""},
        {"left on the first day", D(1900, 1, 1), VK_LEFT, 0, D(1900, 1, 1), ""},
        {"right on the last day", D(2050, 12, 31), VK_RIGHT, 0, D(2050, 12, 31), ""},
        {"down in the last week", D(2050, 12, 26), VK_DOWN, 0, D(2050, 12, 26), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetDate(c.from);
        Events.clear();
        Key(c.vk, c.shift);
        EXPECT_EQ(grid->Date(), c.to);
        EXPECT_EQ(Events, c.events);
    }
    grid->SetDate(D(2007, 3, 5));
    vclKey(grid, 0, 0, U't');
    EXPECT_EQ(grid->Date(), Date());
}

TEST_F(QXDateGridTest, AClickOnADayChoosesItAndTheButtonsStepOnce) {
    grid->SetDate(D(2007, 3, 5));
    int clicks = 0;
    grid->OnClick = [&](TObject*) { ++clicks; };
    vclClick(grid, 3 + 23 * 4 + 10, 56 + 15 * 2 + 7);  // row 2, Friday
    EXPECT_EQ(grid->Date(), D(2007, 3, 16));
    vclClick(grid, 3 + 23 * 2 + 10, 56 + 15 * 0 + 7);  // a day of February
    EXPECT_EQ(grid->Date(), D(2007, 2, 28));
    vclClick(grid, 3 + 23 + 22, 56 + 7);  // between two cells
    EXPECT_EQ(grid->Date(), D(2007, 2, 28));
    for (TPoint button : {kMonthForward, kYearForward, kYearBack, kMonthBack}) vclClick(grid, button.x, button.y);
    EXPECT_EQ(grid->Date(), D(2007, 2, 28));
    EXPECT_EQ(clicks, 7);
}

TEST_F(QXDateGridTest, TheTitleAndCurrentDayShowTheFocus) {
    grid->SetDate(D(2007, 3, 5));
    const TPoint title(80, 5), current(3 + 5, 56 + 15 + 3);
    EXPECT_EQ(Pixel(title.x, title.y), grid->TitleColorActive());
    EXPECT_EQ(Pixel(current.x, current.y), grid->TitleColorActive());
    Other()->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(Pixel(title.x, title.y), grid->TitleColorInactive());
    EXPECT_EQ(Pixel(current.x, current.y), grid->TitleColorInactive());

    // Linked to a date edit the calendar looks focused, and its date changes go untold.
    grid->SetLinkedEdit(new TQXDateEdit(form.get()));
    EXPECT_EQ(Pixel(title.x, title.y), grid->TitleColorActive());
    EXPECT_EQ(Pixel(current.x, current.y), grid->TitleColorActive());
    Events.clear();
    grid->SetDate(D(2008, 4, 6));
    EXPECT_EQ(Events, "");
    vclClick(grid, 3 + 23 * 4 + 10, 56 + 15 * 2 + 7);
    EXPECT_FALSE(grid->Focused()) << "a linked calendar takes no focus";
}

// The desktop draws no drop shadow under any window, so the calendar draws its own one-pixel shadow
// wherever it stands, also in a pop-up that asked the system for one.
TEST_F(QXDateGridTest, TheCalendarDrawsItsOwnShadowAlsoInAPopUpSinceTheDesktopDrawsNone) {
    grid->SetShadowColor(0x123456);
    grid->SetShadowBackColor(0x654321);
    auto expectShadow = [&] {
        EXPECT_EQ(Pixel(168, 0), 0x654321);
        EXPECT_EQ(Pixel(0, 153), 0x654321);
        EXPECT_EQ(Pixel(168, 80), 0x123456);
        EXPECT_EQ(Pixel(80, 153), 0x123456);
        EXPECT_EQ(Pixel(167, 80), grid->BorderColor());
        EXPECT_EQ(Pixel(80, 152), grid->BorderColor());
    };
    {
        SCOPED_TRACE("standing alone");
        expectShadow();
    }
    for (bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "in a pop-up with a system shadow asked for" : "in a pop-up without one");
        auto* popup = new TQXPopupWindow(form.get(), asked);
        popup->SetBounds(0, 0, 169, 154);
        grid->SetParent(popup);
        grid->SetBounds(0, 0, 169, 154);
        expectShadow();
    }
}

TEST_F(QXDateGridTest, TheDayUnderTheMouseAndTheCurrentDayAreFramedWhileTheMouseIsIn) {
    grid->SetDate(D(2007, 3, 5));
    grid->SetTitleColorActive(0x00AA00);
    Other()->SetFocus();  // the current day's box then takes the inactive colour
    Application->ProcessMessages();
    const TPoint hovered(3 + 23 * 2, 56 + 15 * 2), current(3, 56 + 15);  // 14 March, 5 March
    vclMouseEnter(grid);
    vclMouseMove(grid, hovered.x + 5, hovered.y + 5);
    EXPECT_EQ(Pixel(hovered.x, hovered.y + 5), 0x00AA00);
    EXPECT_EQ(Pixel(current.x, current.y + 5), 0x00AA00);
    EXPECT_EQ(Pixel(current.x + 5, current.y + 5), grid->TitleColorInactive());
    vclMouseMove(grid, 80, 5);
    EXPECT_EQ(Pixel(hovered.x, hovered.y + 5), grid->BackColor());
    vclMouseLeave(grid);
    EXPECT_EQ(Pixel(current.x, current.y + 5), grid->TitleColorInactive());
}

TEST_F(QXDateGridTest, TheButtonUnderTheMouseIsLitAndItsArrowsTurnWhiteWhilePressed) {
    vclMouseMove(grid, kMonthForward.x - 8, 24);
    EXPECT_EQ(Pixel(kMonthForward.x - 8, 24), 0xD2BDB5);
    EXPECT_EQ(Pixel(135, 29), clBlack);
    grid->SetGradient(true);
    EXPECT_EQ(Pixel(123, 22), grid->TitleColorActive()) << "a gradient button is framed";
    grid->SetGradient(false);
    vclMouseDown(grid, mbLeft, kMonthForward.x, kMonthForward.y);
    EXPECT_EQ(Pixel(135, 29), clWhite);
    vclMouseMove(grid, 80, 100, ssLeft);
    EXPECT_EQ(Pixel(135, 29), clBlack) << "not over the button any more";
    vclMouseUp(grid, mbLeft, 80, 100);
    EXPECT_EQ(Pixel(kMonthForward.x - 8, 24), grid->BackColor());
}

class QXDateGridRepeatTest : public QXDateGridTest {
protected:
    void SetUp() override {
        QXDateGridTest::SetUp();
        grid->SetDate(D(2007, 3, 5));
        grid->OnDateChange = [this](TObject*) { ++Steps; };
    }
    ManualTimers timers;
    int Steps = 0;
};

TEST_F(QXDateGridRepeatTest, AHeldButtonStepsAtOnceThenEvery200MsUntilReleasedAnywhere) {
    vclMouseDown(grid, mbLeft, kMonthForward.x, kMonthForward.y);
    EXPECT_EQ(Steps, 1);
    timers.Advance(199);
    EXPECT_EQ(Steps, 1);
    timers.Advance(1);
    EXPECT_EQ(Steps, 2);
    timers.Advance(600);
    EXPECT_EQ(Steps, 5);
    EXPECT_EQ(grid->Date(), D(2007, 8, 5));
    vclMouseUp(grid, mbLeft, 400, 400);  // far outside the calendar
    timers.Advance(2000);
    EXPECT_EQ(Steps, 5);
}

TEST_F(QXDateGridRepeatTest, TheRepeatStopsAtTheRangesEndAndWhenTheMouseOrTheCalendarIsGone) {
    grid->SetDate(D(2049, 6, 1));
    Steps = 0;
    vclMouseDown(grid, mbLeft, kYearForward.x, kYearForward.y);
    timers.Advance(2000);
    EXPECT_EQ(grid->Date(), D(2050, 6, 1));
    EXPECT_EQ(Steps, 1);
    vclMouseUp(grid, mbLeft, kYearForward.x, kYearForward.y);

    const struct {
        const char* name;
        std::function<void()> interrupt;
        std::function<void()> undo;
    } cases[] = {
        {"capture taken away", [] { SetCaptureControl(nullptr); }, [] {}},
        {"disabled", [this] { grid->SetEnabled(false); }, [this] { grid->SetEnabled(true); }},
        {"form closed", [this] { form->Close(); }, [this] { form->Show(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetDate(D(2007, 3, 5));
        Steps = 0;
        vclMouseDown(grid, mbLeft, kMonthBack.x, kMonthBack.y);
        timers.Advance(200);
        ASSERT_EQ(Steps, 2);
        c.interrupt();
        timers.Advance(1000);
        c.undo();
        timers.Advance(1000);
        EXPECT_EQ(Steps, 2);
        vclMouseUp(grid, mbLeft, 400, 400);
    }
}

TEST_F(QXDateGridRepeatTest, FreeingTheFormWhileAButtonIsHeldLeavesNothingRunning) {
    vclMouseDown(grid, mbLeft, kYearBack.x, kYearBack.y);
    timers.Advance(200);
    ASSERT_EQ(Steps, 2);
    form.reset();
    timers.Advance(2000);
    EXPECT_EQ(Steps, 2);
}

}  // namespace
