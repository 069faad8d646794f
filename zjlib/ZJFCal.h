// The ZJ library's flat month calendar: a string grid of 7 x 7 cells whose fixed first row holds the
// short weekday names from Monday on and whose six other rows hold the days of the month. Selecting
// a day chooses it; Year, Month and Day set the date part by part; the arrow keys go on across the
// ends of the rows and stay inside the month. A flat frame of two rings with an optional shadow, and
// an optional frame around the day under the mouse.
#pragma once

#include "vcl/Grids.h"
#include "vcl/SysUtils.h"

// Warning: DefaultDrawing is the calendar's own switch and hides the grid's (which stays on, so the
// grid still fills the cells' backgrounds); the events named as the framework's (OnClick, OnDrawCell,
// OnKeyDown, OnMouseMove, OnMouseEnter, OnMouseLeave) are the calendar's own fields.
class TZJFCal : public TStringGrid {
public:
    explicit TZJFCal(TComponent* owner);

    // Off: the cells show the grid's backgrounds and what OnDrawCell draws.
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value) { ChangeProperty(FDefaultDrawing, value); }
    TColor FlatBorderColor() const { return FFlatBorderColor; }
    void SetFlatBorderColor(TColor value) { ChangeProperty(FFlatBorderColor, value); }
    // The frame's outer ring in the parent's colour with a shadow line along the right and bottom,
    // unless the parent has the shadow's colour.
    bool Shadow() const { return FShadow; }
    void SetShadow(bool value) { ChangeProperty(FShadow, value); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value) { ChangeProperty(FShadowColor, value); }
    // A frame around the day under the mouse.
    bool MouseBorder() const { return FMouseBorder; }
    void SetMouseBorder(bool value) { FMouseBorder = value; }
    TColor MouseBorderColor() const { return FMouseBorderColor; }
    void SetMouseBorderColor(TColor value) { FMouseBorderColor = value; }

    // Setting another date raises OnChanging once and OnChange twice (once as the cells are filled).
    TDateTime CalendarDate() const { return FDate; }
    void SetCalendarDate(TDateTime value);
    // 1 year, 2 month, 3 day; -1 for any other index.
    int GetDateElement(int index) const;
    // Values of 0 or less are ignored, a month above 12 and a day past the month's end too; a new
    // year or month cuts the day to the month's length.
    void SetDateElement(int index, int value);
    int Year() const { return GetDateElement(1); }
    void SetYear(int value) { SetDateElement(1, value); }
    int Month() const { return GetDateElement(2); }
    void SetMonth(int value) { SetDateElement(2, value); }
    int Day() const { return GetDateElement(3); }
    void SetDay(int value) { SetDateElement(3, value); }

    // Monday 1 .. Sunday 7.
    static int RusDayOfWeek(TDateTime date);
    static int DaysPerMonth(int year, int month);
    // The day is cut to the new month's length; 29 February becomes the 28th a year away.
    void PrevMonth();
    void NextMonth();
    void PrevYear();
    void NextYear();

    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TDrawCellEvent OnDrawCell;
    TKeyEvent OnKeyDown;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseMoveEvent OnMouseMove;

protected:
    void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int aCol, int aRow) override;
    void Click() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    virtual void Change();

private:
    void UpdateCalendar();
    void SetDate(int year, int month, int day);
    bool IsDayCell(const TGridCoord& cell) const;
    void DrawHeaderCell(const TRect& rect, const String& text);
    void DrawDayCell(const TRect& rect, const String& text, bool selected);

    bool FMouseBorder = false;
    bool FNotInChange = true;
    TColor FMouseBorderColor = 0xFF0000;
    bool FUpdating = false;
    bool FDefaultDrawing = false;
    bool FShadow = false;
    TColor FFlatBorderColor = 0xC0C0C0;
    TColor FShadowColor = 0xC0C0C0;
    TDateTime FDate = 0;
    TGridCoord FHoverCell{-1, -1};
    int FDaysInMonth = 0;
};
