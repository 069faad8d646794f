// The QX library's month calendar: a control of fixed size with the month and year as its title, a
// navigation row of four arrow buttons (year back, month back, month forward, year forward) around
// the current date, the weekday names from Monday on and 6 x 7 day cells. It keeps one current date
// within 1900-01-01 .. 2050-12-31, moved by the keys, a click on a day and the buttons, which
// repeat every 200 ms while the left button holds them. Today is bold; days of two lists, week-end
// days and short days, take their own colours.
#pragma once

#include "qxlib/QXDateTools.h"
#include "vcl/Controls.h"

#include <array>
#include <vector>

class TTimer;

// Warning: the events named as the framework's (OnClick, OnMouseDown, OnKeyDown, OnEnter ...) are
// the calendar's own fields and hide the base classes' fields of the same names.
class TQXDateGrid : public TCustomControl {
public:
    explicit TQXDateGrid(TComponent* owner);
    ~TQXDateGrid() override;

    // The current date. Setting another one raises OnYearChange (another year), OnMonthChange
    // (another month or year) and OnDateChange in this order. The range is not checked here.
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime value);

    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value) { ChangeProperty(FBackColor, value); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value) { ChangeProperty(FBorderColor, value); }
    // The title and the current day's box while the calendar has the focus; hover frames.
    TColor TitleColorActive() const { return FTitleColorActive; }
    void SetTitleColorActive(TColor value) { ChangeProperty(FTitleColorActive, value); }
    TColor TitleColorInactive() const { return FTitleColorInactive; }
    void SetTitleColorInactive(TColor value) { ChangeProperty(FTitleColorInactive, value); }
    TColor TitleFontColorActive() const { return FTitleFontColorActive; }
    void SetTitleFontColorActive(TColor value) { ChangeProperty(FTitleFontColorActive, value); }
    TColor TitleFontColorInactive() const { return FTitleFontColorInactive; }
    void SetTitleFontColorInactive(TColor value) { ChangeProperty(FTitleFontColorInactive, value); }
    // The date text of the navigation row.
    TColor CurrentColor() const { return FCurrentColor; }
    void SetCurrentColor(TColor value) { ChangeProperty(FCurrentColor, value); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value) { ChangeProperty(FShadowColor, value); }
    TColor ShadowBackColor() const { return FShadowBackColor; }
    void SetShadowBackColor(TColor value) { ChangeProperty(FShadowBackColor, value); }
    TColor DayNamesColor() const { return FDayNamesColor; }
    void SetDayNamesColor(TColor value) { ChangeProperty(FDayNamesColor, value); }
    TColor DayLinesColor() const { return FDayLinesColor; }
    void SetDayLinesColor(TColor value) { ChangeProperty(FDayLinesColor, value); }
    TColor DaysColor() const { return FDaysColor; }
    void SetDaysColor(TColor value) { ChangeProperty(FDaysColor, value); }
    // Days of the months before and after the shown one.
    TColor NextColor() const { return FNextColor; }
    void SetNextColor(TColor value) { ChangeProperty(FNextColor, value); }
    TColor WeekEndColor() const { return FWeekEndColor; }
    void SetWeekEndColor(TColor value) { ChangeProperty(FWeekEndColor, value); }
    TColor ShortDayColor() const { return FShortDayColor; }
    void SetShortDayColor(TColor value) { ChangeProperty(FShortDayColor, value); }
    // Light gradients instead of flat boxes.
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value) { ChangeProperty(FGradient, value); }

    // The two day lists hold whole days of the calendar's range and never the same day: a day added
    // to one leaves the other. The colours show at the next repaint.
    void ClearWeekEnds() { FWeekEnds.clear(); }
    void AddWeekEnd(TDateTime date);
    bool WeekEndExists(TDateTime date) const;
    bool WeekEndExists(int day) const;
    // Answers whether the day was in the list.
    bool DeleteWeekEnd(TDateTime date);
    void ClearShortDays() { FShortDays.clear(); }
    void AddShortDay(TDateTime date);
    bool ShortDayExists(TDateTime date) const;
    bool ShortDayExists(int day) const;
    bool DeleteShortDay(TDateTime date);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnClick;
    TNotifyEvent OnDateChange;
    TNotifyEvent OnYearChange;
    TNotifyEvent OnMonthChange;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    void Paint() override;
    void Loaded() override;
    void Click() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void Dispatch(TMessage& message) override;

private:
    enum Button { kNoButton = -1, kYearBack, kMonthBack, kMonthForward, kYearForward };
    static constexpr int kCells = 42;

    // Geometry
    bool HasShadow();
    TRect OuterRect();
    TRect TitleRect();
    static TRect ButtonRect(int button);
    static TRect DayCellRect(int cell);
    Button ButtonAt(int x, int y) const;
    // The day of the cell under the point; 0 where there is none.
    int DayAt(int x, int y) const;

    // Steps: each answers whether it moved the date.
    bool Step(int button);
    bool StepYear(int delta);
    bool StepMonth(int delta);
    void StartRepeat(Button button);
    void StopRepeat();
    void RepeatTick();

    void FillCells();
    bool StillHeld() const;

    // Painting
    void Box(const TRect& rect, TColor color);
    void GradientBox(const TRect& rect);
    void Text(const TRect& rect, const String& text, TColor color, bool bold);
    void PaintShadow(const TRect& outer);
    void PaintTitle();
    void PaintDayNames();
    void PaintButton(int button);
    void PaintArrows(int button, TColor color);
    void PaintCell(int cell);
    void PaintHoverFrames();
    void PaintDateText();

    TDateTime FDate = 0;
    WORD FYear = 0, FMonth = 0, FDay = 0;
    std::array<int, kCells> FCells{};
    int FToday = 0;
    std::vector<int> FWeekEnds;
    std::vector<int> FShortDays;

    bool FMouseInside = false;
    TPoint FMousePos{-1, -1};
    int FHoverDay = -1;
    Button FHotButton = kNoButton;
    // The button the left button holds down, repeating its step.
    Button FPressedButton = kNoButton;
    TTimer* FRepeatTimer = nullptr;

    TColor FBackColor = 0xFFFFFF;
    TColor FBorderColor = 0xC0C0C0;
    TColor FTitleColorActive = 0xD1ACA5;
    TColor FTitleColorInactive = 0xDBBDB7;
    TColor FTitleFontColorActive = 0x804000;
    TColor FTitleFontColorInactive = 0x804000;
    TColor FCurrentColor = 0x4080FF;
    TColor FShadowColor = 0xDADADA;
    TColor FShadowBackColor = clBtnFace;
    TColor FDayNamesColor = clWindowText;
    TColor FDayLinesColor = 0xC0C0C0;
    TColor FDaysColor = clWindowText;
    TColor FNextColor = 0xC0C0C0;
    TColor FWeekEndColor = 0x0000FF;
    TColor FShortDayColor = 0xFF0000;
    bool FGradient = false;
};
