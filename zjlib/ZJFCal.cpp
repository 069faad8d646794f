#include "zjlib/ZJFCal.h"

#include "zjlib/ZJFEdit.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kColumns = 7;
constexpr int kDayRows = 6;
constexpr int kWeek = 7;
constexpr TColor kEdgeShadowColor = 0x808080;

// Puts the number on the cell, or no text for 0.
String DayText(int day) { return day > 0 ? std::to_string(day) : String(); }

}  // namespace

TZJFCal::TZJFCal(TComponent* owner) : TStringGrid(owner) {
    SetParentColor(false);
    SetColCount(kColumns);
    SetRowCount(kDayRows + 1);
    SetFixedCols(0);
    SetFixedRows(1);
    SetScrollBars(ssNone);
    SetOptions(Options() & ~(goRangeSelect | goDrawFocusSelected));
    SetCalendarDate(::Date());
    // Monday first; the framework's day names start on Sunday.
    for (int c = 0; c < kColumns; ++c)
        SetCells(c, 0, FormatSettings.ShortDayNames[static_cast<std::size_t>((c + 1) % kColumns)]);
}

// ---------------------------------------------------------------------------------------------
// The date

int TZJFCal::RusDayOfWeek(TDateTime date) { return (DayOfWeek(date) + 5) % 7 + 1; }

int TZJFCal::DaysPerMonth(int year, int month) {
    static const int days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 0 || month > 12) return 0;
    return days[month] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

void TZJFCal::SetCalendarDate(TDateTime value) {
    if (value == FDate) return;
    FDate = value;
    if (OnChanging) OnChanging(this);
    UpdateCalendar();
    Change();
}

int TZJFCal::GetDateElement(int index) const {
    WORD year, month, day;
    DecodeDate(FDate, year, month, day);
    switch (index) {
    case 1: return year;
    case 2: return month;
    case 3: return day;
    default: return -1;
    }
}

void TZJFCal::SetDate(int year, int month, int day) {
    SetCalendarDate(EncodeDate(year, month, std::min(day, DaysPerMonth(year, month))));
}

void TZJFCal::SetDateElement(int index, int value) {
    if (value <= 0 || FUpdating) return;
    const int year = Year(), month = Month(), day = Day();
    if (index == 1 && value != year) SetDate(value, month, day);
    else if (index == 2 && value <= 12 && value != month) SetDate(year, value, day);
    else if (index == 3 && value <= DaysPerMonth(year, month) && value != day) SetDate(year, month, value);
}

void TZJFCal::PrevMonth() {
    if (Month() == 1) SetDate(Year() - 1, 12, Day());
    else SetDate(Year(), Month() - 1, Day());
}

void TZJFCal::NextMonth() {
    if (Month() == 12) SetDate(Year() + 1, 1, Day());
    else SetDate(Year(), Month() + 1, Day());
}

void TZJFCal::PrevYear() { SetDate(Year() - 1, Month(), Day()); }

void TZJFCal::NextYear() { SetDate(Year() + 1, Month(), Day()); }

void TZJFCal::Change() {
    FNotInChange = false;
    try {
        if (OnChange) OnChange(this);
    } catch (...) {
        FNotInChange = true;
        throw;
    }
    FNotInChange = true;
}

// The days in rows 1 to 6 from the month's first weekday on; the current day becomes the selected
// cell.
void TZJFCal::UpdateCalendar() {
    FUpdating = true;
    const int lead = RusDayOfWeek(EncodeDate(Year(), Month(), 1)) - 1;
    FDaysInMonth = DaysPerMonth(Year(), Month());
    TGridCoord current{0, 1};
    for (int i = 0; i < kColumns * kDayRows; ++i) {
        const int day = i >= lead && i - lead < FDaysInMonth ? i - lead + 1 : 0;
        const TGridCoord cell{i % kColumns, 1 + i / kColumns};
        SetCells(cell.X, cell.Y, DayText(day));
        if (day == Day()) current = cell;
    }
    FUpdating = false;
    MoveColRow(current.X, current.Y, false, false);
    Invalidate();
    Change();
}

// ---------------------------------------------------------------------------------------------
// Selection and keys

bool TZJFCal::SelectCell(int aCol, int aRow) {
    if (FUpdating || Cells(aCol, aRow).empty()) return false;
    return TStringGrid::SelectCell(aCol, aRow);
}

void TZJFCal::Click() {
    const String text = Cells(Col(), Row());
    if (!text.empty()) SetDay(StrToIntDef(text, 0));
    if (OnClick) OnClick(this);
}

void TZJFCal::KeyDown(WORD& key, TShiftState shift) {
    if (!Enabled()) return;
    if (OnKeyDown) OnKeyDown(this, key, shift);
    const int day = Day();
    const bool lastRow = Row() >= RowCount() - 1;
    int target = 0;
    if (key == VK_RIGHT && day < FDaysInMonth && Col() == kColumns - 1 && !lastRow) target = day + 1;
    else if (key == VK_LEFT && day > 1 && Col() == 0 && Row() > 0) target = day - 1;
    else if (key == VK_UP && day <= kWeek) target = 1;
    else if (key == VK_DOWN && day + kWeek > FDaysInMonth && !lastRow) target = FDaysInMonth;
    if (target > 0) {
        SetDay(target);
        key = 0;
    }
    TStringGrid::KeyDown(key, shift);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TZJFCal::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    if (FUpdating) return;
    if (HasState(csDesigning) || FDefaultDrawing) {
        if (aRow == 0) DrawHeaderCell(rect, Cells(aCol, aRow));
        else DrawDayCell(rect, Cells(aCol, aRow), (state & gdSelected) != 0);
    } else if (OnDrawCell) {
        OnDrawCell(this, aCol, aRow, rect, state);
    }
}

void TZJFCal::DrawHeaderCell(const TRect& rect, const String& text) {
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(rect);
    canvas->Font()->SetColor(Font()->Color());
    SetBkMode(canvas->Handle(), TRANSPARENT);
    canvas->TextOut(rect.left + (rect.Width() - canvas->TextWidth(text)) / 2,
                    rect.top + (rect.Height() - canvas->TextHeight(text)) / 2, text);
    canvas->Pen()->SetColor(clWhite);
    canvas->MoveTo(rect.left, rect.bottom - 1);
    canvas->LineTo(rect.left, rect.top);
    canvas->MoveTo(rect.left + 1, rect.top);
    canvas->LineTo(rect.right - 1, rect.top);
    canvas->Pen()->SetColor(kEdgeShadowColor);
    canvas->MoveTo(rect.right, rect.top);
    canvas->LineTo(rect.right, rect.bottom);
    canvas->MoveTo(rect.right - 1, rect.bottom);
    canvas->LineTo(rect.left, rect.bottom);
}

void TZJFCal::DrawDayCell(const TRect& rect, const String& text, bool selected) {
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(selected ? clHighlight : Color());
    if (!text.empty()) canvas->Font()->SetColor(selected ? clWhite : Font()->Color());
    canvas->TextRect(rect, rect.left + (rect.Width() - canvas->TextWidth(text)) / 2,
                     rect.top + (rect.Height() - canvas->TextHeight(text)) / 2, text);
}

bool TZJFCal::IsDayCell(const TGridCoord& cell) const {
    return cell.X >= 0 && cell.X < kColumns && cell.Y >= 1 && cell.Y <= kDayRows && !Cells(cell.X, cell.Y).empty();
}

// The day under the mouse is framed one pixel outside its cell, over the grid lines.
void TZJFCal::Paint() {
    TStringGrid::Paint();
    if (!FMouseBorder || !IsDayCell(FHoverCell)) return;
    TRect frame = CellRect(FHoverCell.X, FHoverCell.Y);
    InflateRect(frame, 1, 1);
    Canvas()->Brush()->SetColor(FMouseBorderColor);
    Canvas()->FrameRect(frame);
}


// ---------------------------------------------------------------------------------------------
// Mouse and messages

void TZJFCal::MouseMove(TShiftState shift, int x, int y) {
    if (Enabled() && !HasState(csDesigning) && FNotInChange) {
        const TGridCoord cell = MouseCoord(x, y);
        if (FMouseBorder && !(cell == FHoverCell)) Invalidate();
        FHoverCell = cell;
    }
    TStringGrid::MouseMove(shift, x, y);
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TZJFCal::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_SIZE:
        TStringGrid::Dispatch(message);
        SetDefaultColWidth((ClientWidth() - 6 * GridLineWidth()) / kColumns);
        SetDefaultRowHeight((ClientHeight() - 6 * GridLineWidth()) / (kDayRows + 1));
        return;
    case WM_NCPAINT:
        TStringGrid::Dispatch(message);
        zjDrawShadowedFlatBorder(this, FShadow, FFlatBorderColor, FShadowColor, 2);
        return;
    case CM_MOUSEENTER:
        TStringGrid::Dispatch(message);
        if (Enabled() && OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        TStringGrid::Dispatch(message);
        if (Enabled()) {
            if (IsDayCell(FHoverCell)) Invalidate();
            if (OnMouseLeave) OnMouseLeave(this);
        }
        FHoverCell = TGridCoord{-1, -1};
        return;
    default: break;
    }
    TStringGrid::Dispatch(message);
}
