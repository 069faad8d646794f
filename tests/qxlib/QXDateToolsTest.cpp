/*
 * Table-driven checks of the qxlib date helpers. qxNormalizeDateText turns masked dd.mm.yyyy input
 * into a full date or an empty string. The day and week steps drop the time of day and stay inside
 * the years 1900 to 2050. The part helpers split a TDateTime into year, month, weekday and month
 * length. D builds a midnight TDateTime through EncodeDate.
 */
#include "qxlib/QXDateTools.h"

#include <gtest/gtest.h>

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// Two-digit years pivot at 20: 19 becomes 2019, while 20 becomes 1920 and 49 becomes 1949. One
// digit lands in the 2000s, so 7 becomes 2007. Years 1899 and 2100 are refused, as is any day the
// calendar lacks, such as 29.02.1900; each refusal gives an empty string.
TEST(QXDateTools, NormalizeDateText) {
    struct Case {
        const char* typed;
        const char* normal;
    } cases[] = {
        // Years completed by their length.
        {"31.12.49", "31.12.1949"},
        {"01.01.19", "01.01.2019"},
        {"01.01.20", "01.01.1920"},
        {"01.01.7", "01.01.2007"},
        {"01.01.x", "01.01.2000"},
        {"01.01.998", "01.01.1998"},
        {"01.01.005", "01.01.2005"},
        {"01.01.123", ""},
        {"01.01.1x", ""},
        {"01.01.02007", "01.01.02007"},
        {"01.01.2100", ""},
        {"01.01.1899", ""},
        {"01.01.", ""},
        // The dots stand at the 3rd and 6th characters; blanks of the mask are trimmed.
        {"1.1.2007", ""},
        {" 1. 1.2007", "01.01.2007"},
        {" 5. 3.07", "05.03.2007"},
        {"05.03.2007   ", "05.03.2007"},
        {"", ""},
        // Month lengths, leap years.
        {"29.02.2000", "29.02.2000"},
        {"29.02.1900", ""},
        {"29.02.2004", "29.02.2004"},
        {"31.04.2007", ""},
        {"01.13.2007", ""},
        {"32.01.2007", ""},
        // A day or month of 0, negative or no number is no date either.
        {"00.05.2007", ""},
        {"-1.05.2007", ""},
        {"05.00.2007", ""},
        {"00.00.2007", ""},
        {"ab.05.2007", ""},
        {"05.ab.2007", ""},
        {"+5.05.2007", ""},
        {"дд.05.2007", ""},
    };
    // Streaming the typed text names the failing case.
    for (const Case& c : cases) EXPECT_EQ(qxNormalizeDateText(c.typed), c.normal) << '"' << c.typed << '"';
}

// A week step that would leave the range does not move at all: back from the 7th of the first
// January stays on the 7th rather than stopping at the 1st. A day step at either end stays on that
// day.
TEST(QXDateTools, DayAndWeekStepsDropTheTimeAndStopAtTheRangeEnds) {
    struct Case {
        const char* name;
        // Each case runs one of the four step functions through this pointer.
        TDateTime (*step)(TDateTime);
        TDateTime from, to;
    } cases[] = {
        {"prev day at the start, noon", qxPrevDay, D(1900, 1, 1) + 0.5, D(1900, 1, 1)},
        {"prev day", qxPrevDay, D(1900, 1, 2) + 0.5, D(1900, 1, 1)},
        {"next day at the end", qxNextDay, D(2050, 12, 31) + 0.25, D(2050, 12, 31)},
        {"next day", qxNextDay, D(2007, 3, 5) + 0.75, D(2007, 3, 6)},
        {"prev week in the first week", qxPrevWeek, D(1900, 1, 7), D(1900, 1, 7)},
        {"prev week from the 8th", qxPrevWeek, D(1900, 1, 8), D(1900, 1, 1)},
        {"next week in the last week", qxNextWeek, D(2050, 12, 25), D(2050, 12, 25)},
        {"next week from the 24th", qxNextWeek, D(2050, 12, 24), D(2050, 12, 31)},
        {"next week across a month", qxNextWeek, D(2007, 2, 26) + 0.1, D(2007, 3, 5)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.step(c.from), c.to) << c.name;
}

// qxDaysInMonth answers 0 for month 0; qxWeekDayIndex counts Monday as 0 through Sunday as 6;
// qxYearOf, qxMonthOf and qxFirstDayOfMonth ignore the time fraction.
TEST(QXDateTools, PartsOfADate) {
    EXPECT_EQ(qxDaysInMonth(2000, 2), 29);
    EXPECT_EQ(qxDaysInMonth(1900, 2), 28);
    EXPECT_EQ(qxDaysInMonth(2004, 2), 29);
    EXPECT_EQ(qxDaysInMonth(2007, 4), 30);
    EXPECT_EQ(qxDaysInMonth(2007, 0), 0);
    EXPECT_EQ(qxWeekDayIndex(D(2007, 3, 5)), 0);  // a Monday
    EXPECT_EQ(qxWeekDayIndex(D(2007, 3, 11)), 6);
    EXPECT_EQ(qxYearOf(D(2007, 3, 5) + 0.9), 2007);
    EXPECT_EQ(qxMonthOf(D(2007, 3, 5) + 0.9), 3);
    EXPECT_EQ(qxFirstDayOfMonth(D(2007, 3, 5) + 0.75), D(2007, 3, 1));
    // qxShortDayNames keeps index 0 empty, so the names run from 1 to 7 in the same Monday-first
    // order.
    EXPECT_EQ(qxShortDayNames[0], "");
    EXPECT_EQ(qxShortDayNames[1], "Пн");
    EXPECT_EQ(qxShortDayNames[7], "Вс");
}

}  // namespace
