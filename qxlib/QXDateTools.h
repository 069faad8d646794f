// The QX library's date functions: parts of a date, the weekday counted from Monday, month lengths,
// steps of a day or a week that stop at the ends of the calendar's range, and the normalisation of
// typed date text to "dd.mm.yyyy".
#pragma once

#include "vcl/SysUtils.h"

#include <array>

// The weekday captions of the calendar's header: index 0 empty, then Monday (1) to Sunday (7).
extern const std::array<String, 8> qxShortDayNames;

// The calendar's range: 1900-01-01 to 2050-12-31.
constexpr int qxFirstYear = 1900;
constexpr int qxLastYear = 2050;

int qxYearOf(TDateTime date);
int qxMonthOf(TDateTime date);
// Monday 0 .. Sunday 6.
int qxWeekDayIndex(TDateTime date);
// Months 0 to 12; month 0 has no days.
int qxDaysInMonth(WORD year, WORD month);
TDateTime qxFirstDayOfMonth(TDateTime date);

// Each drops the time of day and stays on the day where a step would leave the range.
TDateTime qxPrevDay(TDateTime date);
TDateTime qxNextDay(TDateTime date);
TDateTime qxPrevWeek(TDateTime date);
TDateTime qxNextWeek(TDateTime date);

// Typed date text as "dd.mm.yyyy", or empty text when it is no date of the years 1900 to 2099. The
// dots stand at the 3rd and 6th characters; day and month may be one digit with a blank beside it;
// a year of one, two or three digits is completed (7: 2007, 49: 1949, 19: 2019, 998: 1998, 005: 2005).
String qxNormalizeDateText(const String& text);
