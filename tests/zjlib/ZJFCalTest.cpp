#include "zjlib/ZJFCal.h"

#include "support/Harness.h"
#include "win/Windows.h"

#include <memory>

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

class ZJFCalTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        form->SetColor(clYellow);
        form->Font()->SetName("DejaVu Sans");
        form->Font()->SetSize(8);
        cal = new TZJFCal(form.get());
        cal->SetParent(form.get());
        cal->SetBounds(10, 10, 7 * 30 + 6 + 4, 7 * 20 + 6 + 4);
        cal->OnChanging = [this](TObject*) { Events += "changing "; };
        cal->OnChange = [this](TObject*) { Events += "change "; };
    }

    void ShowFocused() {
        form->Show();
        Application->ProcessMessages();
        cal->SetFocus();
        Application->ProcessMessages();
    }

    // The texts of rows 1 to 6, seven to a row.
    std::vector<String> Row(int row) {
        std::vector<String> texts;
        for (int c = 0; c < 7; ++c) texts.push_back(cal->Cells(c, row));
        return texts;
    }

    TBitmap* Painted() {
        vclPaintControl(cal, &bitmap);
        return &bitmap;
    }

    std::unique_ptr<TForm> form;
    TZJFCal* cal = nullptr;
    String Events;
    TBitmap bitmap;
};

TEST_F(ZJFCalTest, StartsOnTodayUnderTheRussianWeekdayNames) {
    EXPECT_EQ(cal->CalendarDate(), Date());
    EXPECT_EQ(Row(0), (std::vector<String>{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"}));
    EXPECT_EQ(cal->Cells(cal->Col(), cal->Row()), std::to_string(cal->Day()));
    EXPECT_EQ(cal->FixedRows(), 1);
    EXPECT_EQ(cal->FixedCols(), 0);
    EXPECT_EQ(cal->DefaultColWidth(), 30);
    EXPECT_EQ(cal->DefaultRowHeight(), 20);
}

TEST_F(ZJFCalTest, TheMonthFillsTheRowsFromItsFirstWeekday) {
    cal->SetCalendarDate(D(2007, 1, 10));  // starts on a Monday
    EXPECT_EQ(Row(1), (std::vector<String>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(Row(5), (std::vector<String>{"29", "30", "31", "", "", "", ""}));
    EXPECT_EQ(cal->Col(), 2);
    EXPECT_EQ(cal->Row(), 2);
    cal->SetCalendarDate(D(2013, 12, 31));  // 31 days from a Sunday
    EXPECT_EQ(Row(1), (std::vector<String>{"", "", "", "", "", "", "1"}));
    EXPECT_EQ(Row(6), (std::vector<String>{"30", "31", "", "", "", "", ""}));
    EXPECT_EQ(cal->Col(), 1);
    EXPECT_EQ(cal->Row(), 6);
}

TEST_F(ZJFCalTest, PartsOfTheDateSetThroughYearMonthAndDay) {
    const struct {
        const char* name;
        TDateTime from;
        int index, value;
        TDateTime to;
    } cases[] = {
        {"month 2 on 31 January", D(2007, 1, 31), 2, 2, D(2007, 2, 28)},
        {"year 2007 on 29 February 2008", D(2008, 2, 29), 1, 2007, D(2007, 2, 28)},
        {"day 31 in April", D(2007, 4, 10), 3, 31, D(2007, 4, 10)},
        {"month 13", D(2007, 4, 10), 2, 13, D(2007, 4, 10)},
        {"day 0", D(2007, 4, 10), 3, 0, D(2007, 4, 10)},
        {"year -1", D(2007, 4, 10), 1, -1, D(2007, 4, 10)},
        {"day 30 in April", D(2007, 4, 10), 3, 30, D(2007, 4, 30)},
        {"another index", D(2007, 4, 10), 4, 1, D(2007, 4, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cal->SetCalendarDate(c.from);
        cal->SetDateElement(c.index, c.value);
        EXPECT_EQ(cal->CalendarDate(), c.to);
    }
    EXPECT_EQ(cal->GetDateElement(4), -1);
    cal->SetCalendarDate(D(2008, 2, 29));
    cal->NextYear();
    EXPECT_EQ(cal->CalendarDate(), D(2009, 2, 28));
    cal->SetCalendarDate(D(2007, 3, 31));
    cal->PrevMonth();
    EXPECT_EQ(cal->CalendarDate(), D(2007, 2, 28));
    cal->SetCalendarDate(D(2007, 12, 31));
    cal->NextMonth();
    EXPECT_EQ(cal->CalendarDate(), D(2008, 1, 31));
}

TEST_F(ZJFCalTest, ADateChangeRaisesOnChangingOnceAndOnChangeTwice) {
    cal->SetCalendarDate(D(2007, 4, 10));
    EXPECT_EQ(Events, "changing change change ");
    Events.clear();
    cal->SetCalendarDate(D(2007, 4, 10));
    cal->SetDay(10);
    EXPECT_EQ(Events, "");
}

TEST_F(ZJFCalTest, ArrowsGoOnAcrossTheRowEndsAndStayInsideTheMonth) {
    ShowFocused();
    const struct {
        const char* name;
        TDateTime from;
        int vk;
        TDateTime to;
    } cases[] = {
        {"right in the last column: the next row", D(2007, 1, 7), VK_RIGHT, D(2007, 1, 8)},
        {"left in the first column: the row above", D(2007, 1, 8), VK_LEFT, D(2007, 1, 7)},
        {"right inside a row", D(2007, 1, 8), VK_RIGHT, D(2007, 1, 9)},
        {"down inside the month", D(2007, 1, 8), VK_DOWN, D(2007, 1, 15)},
        {"right on the last day", D(2007, 1, 31), VK_RIGHT, D(2007, 1, 31)},
        {"down on the 25th of a 30-day month from a Monday", D(2013, 4, 25), VK_DOWN, D(2013, 4, 30)},
        {"up in the first week", D(2007, 1, 5), VK_UP, D(2007, 1, 1)},
        {"up into an empty cell", D(2013, 12, 8), VK_UP, D(2013, 12, 1)},
        {"left on the first day", D(2007, 1, 1), VK_LEFT, D(2007, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cal->SetCalendarDate(c.from);
        vclKey(cal, c.vk);
        EXPECT_EQ(cal->CalendarDate(), c.to);
        EXPECT_EQ(cal->Cells(cal->Col(), cal->Row()), std::to_string(cal->Day()));
    }
}

TEST_F(ZJFCalTest, AClickOnADayChoosesItAndEmptyCellsCannotBeChosen) {
    ShowFocused();
    cal->SetCalendarDate(D(2013, 12, 31));
    int clicks = 0;
    cal->OnClick = [&](TObject*) { ++clicks; };
    const TRect day = cal->CellRect(3, 3), empty = cal->CellRect(0, 1);
    vclClick(cal, day.left + 5, day.top + 5);
    EXPECT_EQ(cal->CalendarDate(), D(2013, 12, 12));
    vclClick(cal, empty.left + 5, empty.top + 5);
    EXPECT_EQ(cal->CalendarDate(), D(2013, 12, 12));
    EXPECT_EQ(cal->Col(), 3);
    EXPECT_EQ(clicks, 2);
    cal->OnClick = nullptr;
}

TEST_F(ZJFCalTest, WithoutDefaultDrawingOnlyTheHandlerDrawsTheDays) {
    cal->SetCalendarDate(D(2007, 1, 10));
    {
        TextRecorder recorder;
        Painted();
        EXPECT_TRUE(recorder.Drawn("10").empty());
        EXPECT_TRUE(recorder.Drawn("Пн").empty());
    }
    int handled = 0;
    cal->OnDrawCell = [&](TObject*, int, int, TRect, TGridDrawState) { ++handled; };
    Painted();
    EXPECT_EQ(handled, 49);
    cal->OnDrawCell = nullptr;

    cal->SetDefaultDrawing(true);
    TextRecorder recorder;
    Painted();
    const auto selected = recorder.Drawn("10");
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].textColor, static_cast<DWORD>(clWhite));
    EXPECT_EQ(selected[0].bkColor, static_cast<DWORD>(ColorToRGB(clHighlight)));
    const auto other = recorder.Drawn("11");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].bkColor, static_cast<DWORD>(ColorToRGB(cal->Color())));
    EXPECT_EQ(recorder.Drawn("Пн").size(), 1u);
    const TRect header = cal->CellRect(2, 0);
    const int border = (cal->Width() - cal->ClientWidth()) / 2;
    EXPECT_EQ(PixelAt(&bitmap, border + header.left + 2, border + header.top + 4), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelAt(&bitmap, border + header.left, border + header.top + 4), clWhite);
}

TEST_F(ZJFCalTest, TheFrameIsFlatOrShadowedAndTheDayUnderTheMouseIsFramed) {
    cal->SetFlatBorderColor(0x336699);
    cal->SetColor(0x00EEDDCC);
    const int w = cal->Width(), h = cal->Height();
    Painted();
    EXPECT_EQ(PixelAt(&bitmap, 0, h / 2), 0x336699);
    EXPECT_EQ(PixelAt(&bitmap, 1, h / 2), 0x00EEDDCC);
    cal->SetShadow(true);
    cal->SetShadowColor(0x112233);
    Painted();
    EXPECT_EQ(PixelAt(&bitmap, 0, h / 2), clYellow);
    EXPECT_EQ(PixelAt(&bitmap, 1, h / 2), 0x336699);
    EXPECT_EQ(PixelAt(&bitmap, 1, h - 1), clYellow);
    EXPECT_EQ(PixelAt(&bitmap, 2, h - 1), 0x112233);
    EXPECT_EQ(PixelAt(&bitmap, w - 1, 1), clYellow);
    EXPECT_EQ(PixelAt(&bitmap, w - 1, 2), 0x112233);

    ShowFocused();
    cal->SetCalendarDate(D(2007, 1, 10));
    cal->SetMouseBorder(true);
    cal->SetMouseBorderColor(0x0000EE);
    const int border = (w - cal->ClientWidth()) / 2;
    const TRect day = cal->CellRect(4, 2);
    vclMouseEnter(cal);
    vclMouseMove(cal, day.left + 5, day.top + 5);
    Painted();
    EXPECT_EQ(PixelAt(&bitmap, border + day.left - 1, border + day.top + 5), 0x0000EE);
    EXPECT_EQ(PixelAt(&bitmap, border + day.right, border + day.top + 5), 0x0000EE);
    const TRect empty = cal->CellRect(6, 5);
    vclMouseMove(cal, empty.left + 5, empty.top + 5);
    Painted();
    EXPECT_NE(PixelAt(&bitmap, border + day.left - 1, border + day.top + 5), 0x0000EE);
    EXPECT_NE(PixelAt(&bitmap, border + empty.left - 1, border + empty.top + 5), 0x0000EE)
        << "no frame on an empty cell";
    vclMouseMove(cal, day.left + 5, day.top + 5);
    vclMouseLeave(cal);
    Painted();
    EXPECT_NE(PixelAt(&bitmap, border + day.left - 1, border + day.top + 5), 0x0000EE) << "the mouse has left";
}

}  // namespace
