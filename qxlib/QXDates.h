// The QX library's month calendar: a control of fixed size with the month and year as its title, a
// navigation row of four arrow buttons (year back, month back, month forward, year forward) around
// the current date, the weekday names from Monday on and 6 x 7 day cells. It keeps one current date
// within 1900-01-01 .. 2050-12-31, moved by the keys, a click on a day and the buttons, which
// repeat every 200 ms while the left button holds them. Today is bold; days of two lists, week-end
// days and short days, take their own colours.
//
// The date edit: a masked "dd.mm.yyyy" edit with a drop-down button that opens the calendar in a
// pop-up window; the calendar is linked to the edit meanwhile.
#pragma once

#include "qxlib/QXDateTools.h"
#include "qxlib/QXTypes.h"
#include "vcl/Controls.h"
#include "vcl/Mask.h"

#include <array>
#include <vector>

class TTimer;
class TQXDateEdit;
class TQXInplaceBtn;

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

    // The date edit whose pop-up holds the calendar, or null. While linked the calendar raises no
    // date events and neither OnMouseDown nor OnMouseUp, never takes the focus and offers no
    // context menu; its title and current day show the active colours, and a click on a day hands
    // the date to the edit, which closes the pop-up.
    TQXDateEdit* LinkedEdit() const { return FLinkedEdit; }
    void SetLinkedEdit(TQXDateEdit* edit) { FLinkedEdit = edit; }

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
    void DoContextPopup(const TPoint& mousePos, bool& handled) override;

private:
    // The open pop-up's keys are the calendar's.
    friend class TQXDateEdit;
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
    // The title and the current day show the active colours.
    bool Lit() const { return Focused() || FLinkedEdit; }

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
    TQXDateEdit* FLinkedEdit = nullptr;
    // The last press of the left button chose a day.
    bool FDayHit = false;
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

enum TQXPopupAlign { qxpaLeft, qxpaRight, qxpaCenter };

// The date edit's drop-down: a pop-up window of the calendar's size holding a calendar without a
// tab stop, linked to the owner when that is a date edit.
class TQXPopupDateGrid : public TQXPopupWindow {
public:
    explicit TQXPopupDateGrid(TComponent* owner);

    // Shows the window with its top-left at the screen point and paints the calendar.
    void Show(TPoint point) override;
    TQXDateGrid* Grid() const { return FGrid; }

private:
    TQXDateGrid* FGrid;
};

// A one-line edit of the mask "!99.99.9999;1; " with a drop-down button at its right edge, inside a
// flat frame whose colours follow the mouse, the focus and the enabled state. The button, Alt+Down
// or Space (unless SpaceAsChar) opens the calendar below the edit, or above it where the screen has
// no room below; while it is open the keys are the calendar's: Enter, Space or a click on a day take
// its date, Esc closes it. Leaving the edit completes a typed date ("5.3.07" becomes "05.03.2007")
// or empties the text when it is no date.
//
// Warning: the events named as the framework's (OnEnter, OnExit, OnKeyDown, OnKeyUp, OnKeyPress,
// OnMouseDown, OnMouseEnter, OnMouseLeave) are the edit's own fields and hide the base classes'.
class TQXDateEdit : public TCustomMaskEdit {
public:
    explicit TQXDateEdit(TComponent* owner);
    ~TQXDateEdit() override;

    // The date in the text, or 0 when the text holds none.
    TDateTime CurrentDate() const;
    // The text shows the date, blank outside MinDate .. MaxDate; OnDateChange follows unless the
    // pop-up is open.
    void SetDate(TDateTime value);
    TDateTime MinDate() const { return FMinDate; }
    TDateTime MaxDate() const { return FMaxDate; }
    // Warning: hides TCustomMaskEdit::SetEditMask. The mask stays the date's.
    void SetEditMask(const String&) {}

    void ShowPopup();
    void HidePopup();
    // Closes the pop-up; with accept the text takes the calendar's date first (OnDateChange
    // follows the closing when the date changed).
    void CloseUp(bool accept);
    bool PopupVisible() const;

    // The calendar's day lists; without a calendar the queries answer false.
    void ClearWeekEnds();
    void AddWeekEnd(TDateTime date);
    bool WeekEndExists(TDateTime date) const;
    bool WeekEndExists(int day) const;
    bool DeleteWeekEnd(TDateTime date);
    void ClearShortDays();
    void AddShortDay(TDateTime date);
    bool ShortDayExists(TDateTime date) const;
    bool ShortDayExists(int day) const;
    bool DeleteShortDay(TDateTime date);

    // The button shows the drop-down mark instead of the calendar picture.
    bool UseMark() const { return FUseMark; }
    void SetUseMark(bool value);
    // Space is typed instead of opening the calendar.
    bool SpaceAsChar() const { return FSpaceAsChar; }
    void SetSpaceAsChar(bool value) { FSpaceAsChar = value; }
    TQXPopupAlign PopupAlign() const { return FPopupAlign; }
    void SetPopupAlign(TQXPopupAlign value) { FPopupAlign = value; }

    // The frame's colours: the mouse colour while the mouse is over the edit or its button and the
    // edit has the focus, the active colour while only one of the two holds, else the inactive
    // colour. The border and inner-line setters redraw the frame.
    TColor BorderMouseColor() const { return FBorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FBorderMouseColor = value; }
    TColor BorderActiveColor() const { return FBorderActiveColor; }
    void SetBorderActiveColor(TColor value) { ChangeFrame(FBorderActiveColor, value); }
    TColor BorderInactiveColor() const { return FBorderInactiveColor; }
    void SetBorderInactiveColor(TColor value) { ChangeFrame(FBorderInactiveColor, value); }
    TColor ColorFocused() const { return FColorFocused; }
    void SetColorFocused(TColor value) { ChangeFrame(FColorFocused, value); }
    TColor ColorFocusedFnt() const { return FColorFocusedFnt; }
    void SetColorFocusedFnt(TColor value) { ChangeFrame(FColorFocusedFnt, value); }
    TColor ColorDisabled() const { return FColorDisabled; }
    void SetColorDisabled(TColor value) { FColorDisabled = value; }
    TColor ColorEnabled() const { return FColorEnabled; }
    void SetColorEnabled(TColor value) { FColorEnabled = value; }
    TColor ColorEnabledFnt() const { return FColorEnabledFnt; }
    void SetColorEnabledFnt(TColor value) { FColorEnabledFnt = value; }
    TColor ShadLineColor() const { return FShadLineColor; }
    void SetShadLineColor(TColor value) { ChangeFrame(FShadLineColor, value); }
    // The button's colours by the same states; the down and shadow colours are kept only.
    TColor BtnMouseColor() const { return FBtnMouseColor; }
    void SetBtnMouseColor(TColor value) { FBtnMouseColor = value; }
    TColor BtnActiveColor() const { return FBtnActiveColor; }
    void SetBtnActiveColor(TColor value) { ChangeProperty(FBtnActiveColor, value); }
    TColor BtnInactiveColor() const { return FBtnInactiveColor; }
    void SetBtnInactiveColor(TColor value) { ChangeProperty(FBtnInactiveColor, value); }
    TColor BtnDownColor() const { return FBtnDownColor; }
    void SetBtnDownColor(TColor value) { ChangeProperty(FBtnDownColor, value); }
    TColor BtnShadowColor() const { return FBtnShadowColor; }
    void SetBtnShadowColor(TColor value) { ChangeProperty(FBtnShadowColor, value); }
    bool BtnGradient() const { return FBtnGradient; }
    void SetBtnGradient(bool value) { ChangeProperty(FBtnGradient, value); }

    // The calendar's look, given to it each time it opens.
    bool PopupGradient() const { return FPopupGradient; }
    void SetPopupGradient(bool value) { FPopupGradient = value; }
    TColor PopupBackColor() const { return FPopupBackColor; }
    void SetPopupBackColor(TColor value) { FPopupBackColor = value; }
    TColor PopupBorderColor() const { return FPopupBorderColor; }
    void SetPopupBorderColor(TColor value) { FPopupBorderColor = value; }
    // Both title colours, active and inactive.
    TColor PopupTitleColor() const { return FPopupTitleColor; }
    void SetPopupTitleColor(TColor value) { FPopupTitleColor = value; }
    TColor PopupTitleFontColor() const { return FPopupTitleFontColor; }
    void SetPopupTitleFontColor(TColor value) { FPopupTitleFontColor = value; }
    TColor PopupCurrentColor() const { return FPopupCurrentColor; }
    void SetPopupCurrentColor(TColor value) { FPopupCurrentColor = value; }
    TColor PopupShadowColor() const { return FPopupShadowColor; }
    void SetPopupShadowColor(TColor value) { FPopupShadowColor = value; }
    TColor PopupShadowBackColor() const { return FPopupShadowBackColor; }
    void SetPopupShadowBackColor(TColor value) { FPopupShadowBackColor = value; }
    TColor PopupDayNamesColor() const { return FPopupDayNamesColor; }
    void SetPopupDayNamesColor(TColor value) { FPopupDayNamesColor = value; }
    TColor PopupDayLinesColor() const { return FPopupDayLinesColor; }
    void SetPopupDayLinesColor(TColor value) { FPopupDayLinesColor = value; }
    TColor PopupDaysColor() const { return FPopupDaysColor; }
    void SetPopupDaysColor(TColor value) { FPopupDaysColor = value; }
    TColor PopupNextColor() const { return FPopupNextColor; }
    void SetPopupNextColor(TColor value) { FPopupNextColor = value; }
    TColor PopupWeekEndColor() const { return FPopupWeekEndColor; }
    void SetPopupWeekEndColor(TColor value) { FPopupWeekEndColor = value; }
    TColor PopupShortDayColor() const { return FPopupShortDayColor; }
    void SetPopupShortDayColor(TColor value) { FPopupShortDayColor = value; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnDateChange;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;

protected:
    void CreateParams(TCreateParams& params) override;
    void WidgetCreated() override;
    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    // The smaller of the system font's and the edit font's heights.
    int TextHeight();
    int MinHeight();
    void PlaceButton();
    void SetFormattingRect();
    void CreateEditCaret();
    bool OwnsCaret();
    void ApplyStateColours();
    void DrawFrame();
    void ChangeFrame(TColor& field, TColor value);
    void ButtonClick();
    // Where the pop-up opens: below the edit as PopupAlign says, kept on the edit's screen.
    TPoint PopupPlace() const;
    void ColourGrid(TQXDateGrid* grid) const;
    // Whether the control is the pop-up or lies inside it.
    bool InPopup(const TControl* control) const;
    void Exited();
    bool Inactive() const { return !Enabled() || HasState(csDesigning); }

    TQXInplaceBtn* FButton = nullptr;
    TQXPopupDateGrid* FPopup = nullptr;
    TBitmap* FGlyph = nullptr;
    TQXPopupAlign FPopupAlign = qxpaRight;
    bool FUseMark = false;
    bool FSpaceAsChar = false;
    bool FBtnGradient = false;
    bool FPopupGradient = false;
    // The selection while the pop-up is open.
    int FSavedSelStart = 0;
    int FSavedSelLength = 0;
    TDateTime FMinDate = 0;
    TDateTime FMaxDate = 0;
    bool FMouseInside = false;

    TColor FBorderMouseColor = 0xC08080;
    TColor FBorderActiveColor = 0xC08080;
    TColor FBorderInactiveColor = 0xA7A7A7;
    TColor FColorFocused = 0xEAFFFF;
    TColor FColorFocusedFnt = clWindowText;
    TColor FColorDisabled = clBtnFace;
    TColor FColorEnabled = clWindow;
    TColor FColorEnabledFnt = clWindowText;
    TColor FShadLineColor = 0xF4F4F4;
    TColor FBtnMouseColor = 0xD2BDB5;
    TColor FBtnActiveColor = 0xD2BDB5;
    TColor FBtnInactiveColor = 0xDADADA;
    TColor FBtnDownColor = 0xDBCABA;
    TColor FBtnShadowColor = 0xA08D83;
    TColor FPopupBackColor = 0xFFFFFF;
    TColor FPopupBorderColor = 0xA7A7A7;
    TColor FPopupTitleColor = 0xDBBDB7;
    TColor FPopupTitleFontColor = 0x804000;
    TColor FPopupCurrentColor = 0x4080FF;
    TColor FPopupShadowColor = 0xDADADA;
    TColor FPopupShadowBackColor = clBtnFace;
    TColor FPopupDayNamesColor = clWindowText;
    TColor FPopupDayLinesColor = 0xC0C0C0;
    TColor FPopupDaysColor = clWindowText;
    TColor FPopupNextColor = 0xC0C0C0;
    TColor FPopupWeekEndColor = 0x0000FF;
    TColor FPopupShortDayColor = 0xFF0000;
};
