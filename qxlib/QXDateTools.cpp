/*
 * Implements the calendar's date helpers. Parts of a date are decoded, the weekday is counted from
 * Monday, and month lengths come from a table with a leap-year case for February. Single-day and
 * week steps are clamped to qxFirstYear .. qxLastYear, whose end days are built once on first use
 * and compared with the date's whole day. Typed "dd.mm.yy" text is checked and its year completed.
 */
#include "qxlib/QXDateTools.h"

#include <algorithm>
#include <cmath>

const std::array<String, 8> qxShortDayNames = {"", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

namespace {

// Entry 0 pads the table so a month number indexes it directly; February's 28 is replaced by 29 in
// leap years.
const int kMonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

TDateTime FirstDay() {
    static const TDateTime day = EncodeDate(qxFirstYear, 1, 1);
    return day;
}

TDateTime LastDay() {
    static const TDateTime day = EncodeDate(qxLastYear, 12, 31);
    return day;
}

TDateTime WholeDay(TDateTime date) { return std::trunc(date); }

// The value of a text of decimal digits only; -1 for any other text.
int DecimalValue(const String& text) {
    // Nine digits at most, so the value always fits an int (999999999); empty text is refused too.
    if (text.empty() || text.size() > 9) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The year text completed to four digits by its length; empty when it cannot be.
String CompleteYear(const String& year) {
    switch (UTF8Length(year)) {
    case 0: return String();
    // One character: "7" gives 2007; a non-digit gives -1, which is clamped to 0, so 2000.
    case 1: return std::to_string(std::max(DecimalValue(year), 0) + 2000);
    // Two characters: 20 or more falls in the 1900s ("49" gives 1949, "19" gives 2019); non-digits
    // give -1, get "20" prefixed and are refused later by DecimalValue.
    case 2: return (DecimalValue(year) >= 20 ? "19" : "20") + year;
    case 3:
        // Three characters: "998" gives 1998 and "005" gives 2005; any other first character gives
        // empty text, which DecimalValue refuses.
        if (year[0] == '9') return "1" + year;
        if (year[0] == '0') return "2" + year;
        return String();
    default: return year;
    }
}

String TwoDigitText(const String& text) { return text.size() == 1 ? "0" + text : text; }

String Part(const UCS4String& text, std::size_t from, std::size_t count) {
    return Trim(UCS4StringToUnicodeString(text.substr(from, count)));
}

}  // namespace

int qxYearOf(TDateTime date) {
    WORD year, month, day;
    DecodeDate(date, year, month, day);
    return year;
}

int qxMonthOf(TDateTime date) {
    WORD year, month, day;
    DecodeDate(date, year, month, day);
    return month;
}

// DayOfWeek counts Sunday as 1: Sunday (1 + 5) % 7 = 6, Monday (2 + 5) % 7 = 0.
int qxWeekDayIndex(TDateTime date) { return (DayOfWeek(date) + 5) % 7; }

int qxDaysInMonth(WORD year, WORD month) {
    if (month > 12) return 0;
    // Month 0 reads entry 0 of the table and gives 0.
    return month == 2 && IsLeapYear(year) ? 29 : kMonthDays[month];
}

TDateTime qxFirstDayOfMonth(TDateTime date) {
    WORD year, month, day;
    DecodeDate(date, year, month, day);
    return EncodeDate(year, month, 1);
}

TDateTime qxPrevDay(TDateTime date) {
    const TDateTime day = WholeDay(date);
    return day == FirstDay() ? day : day - 1;
}

TDateTime qxNextDay(TDateTime date) {
    const TDateTime day = WholeDay(date);
    return day == LastDay() ? day : day + 1;
}

TDateTime qxPrevWeek(TDateTime date) {
    const TDateTime day = WholeDay(date);
    // Only days within the range's first seven stay put: 1900-01-05 stays, 1900-01-08 goes to
    // 1900-01-01.
    return day >= FirstDay() && day < FirstDay() + 7 ? day : day - 7;
}

TDateTime qxNextWeek(TDateTime date) {
    const TDateTime day = WholeDay(date);
    return day > LastDay() - 7 && day <= LastDay() ? day : day + 7;
}

// Day and month must be numbers of a real date: a day or month of 0, a negative one or one that is
// no number is refused like any other impossible date.
String qxNormalizeDateText(const String& text) {
    const UCS4String s = UnicodeStringToUCS4String(TrimRight(text));
    // The positions are counted in UCS-4 code points, so a multi-byte character counts once; at
    // least seven are needed, so one year character follows the second dot.
    if (s.size() < 7 || s[2] != U'.' || s[5] != U'.') return String();
    // Part trims, so the masked " 5" gives "5", which TwoDigitText pads back to "05".
    const String dayText = Part(s, 0, 2);
    const String monthText = Part(s, 3, 2);
    const String yearText = CompleteYear(Part(s, 6, UCS4String::npos));
    const int year = DecimalValue(yearText);
    // Years up to 2099 pass here, beyond the calendar's qxLastYear.
    if (year < 1900 || year > 2099) return String();
    const int month = DecimalValue(monthText);
    if (month < 1 || month > 12) return String();
    const int day = DecimalValue(dayText);
    if (day < 1 || day > qxDaysInMonth(static_cast<WORD>(year), static_cast<WORD>(month))) return String();
    // Example: " 5. 3.07" gives day "5", month "3", year "2007", so "05.03.2007".
    return TwoDigitText(dayText) + "." + TwoDigitText(monthText) + "." + yearText;
}
