/*
 * Draws and drives the month calendar. FillCells turns FDate into 42 whole-day numbers, and Paint
 * redraws everything from that state on each call. Keys, clicks and the four buttons change the
 * date only through SetDate, which refills the cells, invalidates and raises the date events. A
 * held button captures the mouse and steps again on each timer tick until StillHeld fails. The
 * week-end and short-day lists are vectors of whole days kept disjoint by AddDay; when a date edit
 * is linked, a clicked day is handed to it on mouse up.
 */
#include "qxlib/QXDates.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXTypes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Gdi.h"

#include <algorithm>
#include <cmath>

namespace {

// The design size at 96 pixels per inch, less one pixel.
constexpr int kDesignWidth = 168;
constexpr int kDesignHeight = 153;
constexpr unsigned kRepeatInterval = 200;

// The layout coordinates below are client pixels at design size; unlike the control's size they
// are not passed through ScaledSize.
constexpr int kTitleBottom = 21;
constexpr int kNavigationTop = 22;
constexpr int kNavigationBottom = 37;
constexpr int kUpperLineY = 38;
constexpr int kLowerLineY = 55;
constexpr int kDaysTop = 56;
constexpr int kDaysBottom = 151;
constexpr int kCellLeft = 3;
constexpr int kCellWidth = 22;
// Cells 22 wide on a pitch of 23 leave a one-pixel gap; the seventh column ends at 3 + 6 * 23 + 22
// = 163.
constexpr int kColumnPitch = 23;
constexpr int kCellHeight = 15;

const TRect kDateTextRect(45, kNavigationTop, 122, kNavigationBottom);
// Left edges in the order of the Button enum (year back, month back, month forward, year forward);
// the date text lies between 45 and 122.
constexpr int kButtonLefts[4] = {3, 24, 123, 144};
constexpr int kButtonWidth = 20;

constexpr TColor kHotPenColor = 0x800000;
constexpr TColor kHotBrushColor = 0xD2BDB5;

int ScaledSize(int designSize) {
    // At 96 dpi 168 gives 169; at 120 dpi 96 / 120 * 168 = 134.4 truncates to 134, plus one gives
    // 135.
    return static_cast<int>(96.0 / Screen->PixelsPerInch() * designSize) + 1;
}

// Day numbers are the integer part of TDateTime; 0 is 1899-12-30, outside the range, so it can
// mark an empty cell.
int WholeDay(TDateTime date) { return static_cast<int>(std::trunc(date)); }

bool InRange(int day) {
    return day >= WholeDay(EncodeDate(qxFirstYear, 1, 1)) && day <= WholeDay(EncodeDate(qxLastYear, 12, 31));
}

bool Contains(const std::vector<int>& days, int day) { return std::find(days.begin(), days.end(), day) != days.end(); }

// Answers whether the day was there.
bool Remove(std::vector<int>& days, int day) {
    const auto found = std::find(days.begin(), days.end(), day);
    if (found == days.end()) return false;
    days.erase(found);
    return true;
}

// Adds the day to one list and takes it out of the other.
void AddDay(std::vector<int>& to, std::vector<int>& other, TDateTime date) {
    const int day = WholeDay(date);
    // A day outside the range changes neither list.
    if (!InRange(day)) return;
    // The list takes no duplicate; the day then leaves the other list if it was there.
    if (!Contains(to, day)) to.push_back(day);
    Remove(other, day);
}

}  // namespace

TQXDateGrid::TQXDateGrid(TComponent* owner) : TCustomControl(owner) {
    FControlStyle = csClickEvents | csOpaque;
    // Equal minimum and maximum constraints fix the size so the unscaled layout is never
    // stretched.
    const int width = ScaledSize(kDesignWidth), height = ScaledSize(kDesignHeight);
    SetBounds(Left(), Top(), width, height);
    Constraints().MinWidth = Constraints().MaxWidth = width;
    Constraints().MinHeight = Constraints().MaxHeight = height;
    SetTabStop(true);
    // The timer has no owner, so the destructor deletes it; it stays off until a button is held.
    FRepeatTimer = new TTimer(nullptr);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(kRepeatInterval);
    FRepeatTimer->OnTimer = [this](TObject*) { RepeatTick(); };
    FDate = ::Date();
    // Fills FYear, FMonth, FDay and the cells before the first paint.
    FillCells();
}

TQXDateGrid::~TQXDateGrid() {
    delete FRepeatTimer;
    FRepeatTimer = nullptr;
}

void TQXDateGrid::Loaded() {
    TCustomControl::Loaded();
    SetBounds(Left(), Top(), Width(), Height());
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// The date and the day lists

void TQXDateGrid::SetDate(TDateTime value) {
    // An equal value raises nothing; one differing only in its time of day still refills and
    // raises OnDateChange.
    if (value == FDate) return;
    // Saved before FillCells decodes the new date into FYear and FMonth, so the events can compare
    // old and new.
    const WORD oldYear = FYear, oldMonth = FMonth;
    FDate = value;
    FillCells();
    Invalidate();
    if (FLinkedEdit) return;
    if (FYear != oldYear && OnYearChange) OnYearChange(this);
    if ((FYear != oldYear || FMonth != oldMonth) && OnMonthChange) OnMonthChange(this);
    if (OnDateChange) OnDateChange(this);
}

void TQXDateGrid::AddWeekEnd(TDateTime date) { AddDay(FWeekEnds, FShortDays, date); }
bool TQXDateGrid::WeekEndExists(TDateTime date) const { return Contains(FWeekEnds, WholeDay(date)); }
bool TQXDateGrid::WeekEndExists(int day) const { return Contains(FWeekEnds, day); }
bool TQXDateGrid::DeleteWeekEnd(TDateTime date) { return Remove(FWeekEnds, WholeDay(date)); }
void TQXDateGrid::AddShortDay(TDateTime date) { AddDay(FShortDays, FWeekEnds, date); }
bool TQXDateGrid::ShortDayExists(TDateTime date) const { return Contains(FShortDays, WholeDay(date)); }
bool TQXDateGrid::ShortDayExists(int day) const { return Contains(FShortDays, day); }
bool TQXDateGrid::DeleteShortDay(TDateTime date) { return Remove(FShortDays, WholeDay(date)); }

// The first row starts with the last days of the month before, the cells after the month's last
// day hold the days of the next one; cells of a month outside the range stay blank.
void TQXDateGrid::FillCells() {
    DecodeDate(FDate, FYear, FMonth, FDay);
    // Today is read only here, so it follows the clock only when the date is set.
    FToday = WholeDay(::Date());
    FCells.fill(0);
    if (FMonth == 0) return;
    const int prevYear = FMonth == 1 ? FYear - 1 : FYear;
    const int nextYear = FMonth == 12 ? FYear + 1 : FYear;
    const TDateTime first = EncodeDate(FYear, FMonth, 1);
    // lead counts the cells before the 1st: a month starting on Wednesday gives 2, so cells 0 and
    // 1 hold the Monday and Tuesday before it.
    const int lead = qxWeekDayIndex(first);
    const int length = qxDaysInMonth(FYear, FMonth);
    // For January 1900 the month before lies outside the range, so the leading cells stay 0.
    if (prevYear >= qxFirstYear) {
        const int prevFirst = WholeDay(first) - lead;
        for (int c = 0; c < lead; ++c) FCells[static_cast<std::size_t>(c)] = prevFirst + c;
    }
    // A 31-day month with lead 2 fills cells 2..32, and cells 33..41 take days 1..9 of the next
    // month.
    for (int cell = lead, day = WholeDay(first); cell < kCells; ++cell, ++day) {
        const bool nextMonthDay = cell >= lead + length;
        // For December 2050 the next month's days are left 0.
        if (nextMonthDay && nextYear > qxLastYear) break;
        FCells[static_cast<std::size_t>(cell)] = day;
    }
}

// ---------------------------------------------------------------------------------------------
// Steps

bool TQXDateGrid::Step(int button) {
    switch (button) {
    case kYearBack: return StepYear(-1);
    case kYearForward: return StepYear(1);
    case kMonthBack: return StepMonth(-1);
    case kMonthForward: return StepMonth(1);
    default: return false;
    }
}

bool TQXDateGrid::StepYear(int delta) {
    // The day is clamped to the target month: 29 February 2024 a year on gives 28 February 2025.
    const int year = FYear + delta;
    if (year < qxFirstYear || year > qxLastYear) return false;
    const int day = std::min<int>(FDay, qxDaysInMonth(static_cast<WORD>(year), FMonth));
    SetDate(EncodeDate(year, FMonth, day));
    return true;
}

bool TQXDateGrid::StepMonth(int delta) {
    // Only one month's wrap is handled, which suffices for deltas of -1 and 1: January back gives
    // December of the year before.
    int year = FYear, month = FMonth + delta;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    if (year < qxFirstYear || year > qxLastYear) return false;
    // 31 March a month back gives 29 February in a leap year.
    const int day = std::min<int>(FDay, qxDaysInMonth(static_cast<WORD>(year), static_cast<WORD>(month)));
    SetDate(EncodeDate(year, month, day));
    return true;
}

// The step runs at once and then on a timer for as long as the left button holds it; the calendar
// keeps the mouse meanwhile, so a release anywhere, the loss of the mouse, hiding, disabling or
// freeing the calendar ends it.
void TQXDateGrid::StartRepeat(Button button) {
    // Set before the first step, so PaintButton draws the button pushed and StillHeld can see it.
    FPressedButton = button;
    SetMouseCapture(true);
    Invalidate();
    // The timer starts only if the first step moved the date and the button is still held after
    // its handlers ran; otherwise the button stays pressed without repeating until the release.
    if (Step(button) && StillHeld()) FRepeatTimer->SetEnabled(true);
}

void TQXDateGrid::StopRepeat() {
    FRepeatTimer->SetEnabled(false);
    // FPressedButton is cleared before the capture is released, so the capture-changed message
    // this causes returns here.
    if (FPressedButton == kNoButton) return;
    FPressedButton = kNoButton;
    if (MouseCapture()) SetMouseCapture(false);
    Invalidate();
}

bool TQXDateGrid::StillHeld() const {
    return FPressedButton != kNoButton && Enabled() && Showing() && MouseCapture() &&
           (ControlState() & csLButtonDown);
}

void TQXDateGrid::RepeatTick() {
    if (!StillHeld()) {
        StopRepeat();
        return;
    }
    // No tick may come while the step's handlers run; the range's end stops the repeat.
    FRepeatTimer->SetEnabled(false);
    if (Step(FPressedButton) && StillHeld()) FRepeatTimer->SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Geometry

// A calendar in a pop-up window that asked for a drop shadow has the system's instead of its own,
// where the desktop draws one.
bool TQXDateGrid::HasShadow() {
    const auto* popup = dynamic_cast<TQXPopupWindow*>(Parent());
    return !(popup && popup->Shadow && qxDropShadowDrawn());
}

TRect TQXDateGrid::OuterRect() {
    TRect outer = ClientRect();
    if (HasShadow()) {
        // The frame stops one pixel short, leaving column outer.right and row outer.bottom to
        // PaintShadow.
        --outer.right;
        --outer.bottom;
    }
    return outer;
}

TRect TQXDateGrid::TitleRect() {
    TRect title = OuterRect();
    InflateRect(title, -1, -1);
    // A fixed coordinate, unscaled like the rest of the layout.
    title.bottom = kTitleBottom;
    return title;
}

TRect TQXDateGrid::ButtonRect(int button) {
    const int left = kButtonLefts[button];
    return TRect(left, kNavigationTop, left + kButtonWidth, kNavigationBottom);
}

TRect TQXDateGrid::DayCellRect(int cell) {
    // Cell 9 is row 1, column 2: left 3 + 46 = 49, top 56 + 15 = 71.
    const int left = kCellLeft + kColumnPitch * (cell % 7), top = kDaysTop + kCellHeight * (cell / 7);
    return TRect(left, top, left + kCellWidth, top + kCellHeight);
}

TQXDateGrid::Button TQXDateGrid::ButtonAt(int x, int y) const {
    for (int b = kYearBack; b <= kYearForward; ++b)
        if (ButtonRect(b).Contains(Point(x, y))) return static_cast<Button>(b);
    return kNoButton;
}

int TQXDateGrid::DayAt(int x, int y) const {
    // Points above or below the day rows skip the search; the gaps between cells also give 0.
    if (y < kDaysTop || y >= kDaysBottom) return 0;
    for (int cell = 0; cell < kCells; ++cell)
        if (DayCellRect(cell).Contains(Point(x, y))) return FCells[static_cast<std::size_t>(cell)];
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Painting: everything is drawn from the state on each paint.

void TQXDateGrid::Box(const TRect& rect, TColor color) {
    Canvas()->Pen()->SetColor(color);
    // Pen and brush take the same colour, so the box is filled right up to its edge.
    Canvas()->Brush()->SetColor(color);
    Canvas()->Rectangle(rect);
}

// A light fade of the inactive title colour framed in the active one: a lit button, the current day.
void TQXDateGrid::GradientBox(const TRect& rect) {
    TRect inner = rect;
    InflateRect(inner, -1, -1);
    qxFillLightGradientVert(Canvas()->Handle(), inner.left, inner.top, inner.right, inner.bottom, FTitleColorInactive,
                            false, false);
    Canvas()->Brush()->SetColor(FTitleColorActive);
    Canvas()->FrameRect(rect);
}

void TQXDateGrid::Text(const TRect& rect, const String& text, TColor color, bool bold) {
    TCanvas* canvas = Canvas();
    canvas->Font()->SetColor(color);
    canvas->Font()->SetStyle(bold ? TFontStyles(fsBold) : TFontStyles());
    RECT r = rect;
    HDC dc = canvas->Handle();
    // Transparent mode keeps the box or gradient beneath the text.
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TQXDateGrid::Paint() {
    TCanvas* canvas = Canvas();
    const TRect outer = OuterRect();
    canvas->Pen()->SetColor(FBorderColor);
    canvas->Brush()->SetColor(FBackColor);
    // Border pen and background brush draw the frame and the fill in one call.
    canvas->Rectangle(outer);
    if (HasShadow()) PaintShadow(outer);
    // Order matters: hover frames come after the cells so they lie on top, and the date text last,
    // in the navigation row between the buttons.
    for (int b = kYearBack; b <= kYearForward; ++b) PaintButton(b);
    PaintTitle();
    PaintDayNames();
    for (int cell = 0; cell < kCells; ++cell) PaintCell(cell);
    if (FMouseInside) PaintHoverFrames();
    PaintDateText();
}

void TQXDateGrid::PaintShadow(const TRect& outer) {
    TCanvas* canvas = Canvas();
    for (int x = outer.left + 1; x <= outer.right; ++x) canvas->SetPixels(x, outer.bottom, FShadowColor);
    for (int y = outer.top + 1; y <= outer.bottom; ++y) canvas->SetPixels(outer.right, y, FShadowColor);
    canvas->SetPixels(outer.right, outer.top, FShadowBackColor);
    canvas->SetPixels(outer.left, outer.bottom, FShadowBackColor);
}

void TQXDateGrid::PaintTitle() {
    const TRect title = TitleRect();
    TColor fontColor;
    // The gradient title looks the same with or without the focus; only the flat one follows
    // Lit().
    if (FGradient) {
        qxFillLightGradientVert(Canvas()->Handle(), title.left, title.top, title.right, title.bottom,
                                FTitleColorInactive, false, true);
        Canvas()->Brush()->SetColor(FTitleColorInactive);
        Canvas()->FrameRect(title);
        fontColor = FTitleFontColorActive;
    } else {
        Box(title, Lit() ? FTitleColorActive : FTitleColorInactive);
        fontColor = Lit() ? FTitleFontColorActive : FTitleFontColorInactive;
    }
    Text(title, FormatDateTime("mmmm yyyy", FDate), fontColor, true);
}

void TQXDateGrid::PaintDayNames() {
    TCanvas* canvas = Canvas();
    const TRect title = TitleRect();
    canvas->Pen()->SetColor(FDayLinesColor);
    for (int y : {kUpperLineY, kLowerLineY}) {
        canvas->MoveTo(title.left, y);
        canvas->LineTo(title.right + 1, y);
    }
    for (int c = 0; c < 7; ++c) {
        const TRect cell(kCellLeft + kColumnPitch * c, kUpperLineY + 1, kCellLeft + kColumnPitch * c + kCellWidth,
                         kLowerLineY - 1);
        Box(cell, FBackColor);
        Text(cell, qxShortDayNames[static_cast<std::size_t>(c + 1)], FDayNamesColor, false);
    }
}

void TQXDateGrid::PaintButton(int button) {
    const TRect rect = ButtonRect(button);
    if (button != FHotButton) {
        Box(rect, FBackColor);
    } else if (FGradient) {
        GradientBox(rect);
    } else {
        Canvas()->Pen()->SetColor(kHotPenColor);
        Canvas()->Brush()->SetColor(kHotBrushColor);
        Canvas()->Rectangle(rect);
    }
    // A held button is drawn pushed only while the mouse is over it; dragging off shows it raised
    // while the repeat goes on.
    const bool pushed = button == FPressedButton && ButtonAt(FMousePos.x, FMousePos.y) == button;
    PaintArrows(button, pushed ? clWhite : clBlack);
}

void TQXDateGrid::PaintArrows(int button, TColor color) {
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetColor(color);
    // leftArrow's longest line is at base and shrinks to one pixel three columns to its left;
    // rightArrow's one-pixel tip is at tip and grows leftward. The y values are unscaled.
    auto leftArrow = [&](int base) {
        for (int i = 0; i <= 3; ++i) {
            canvas->MoveTo(base - i, 26 + i);
            canvas->LineTo(base - i, 33 - i);
        }
    };
    auto rightArrow = [&](int tip) {
        for (int i = 0; i <= 3; ++i) {
            canvas->MoveTo(tip - i, 29 - i);
            canvas->LineTo(tip - i, 30 + i);
        }
    };
    switch (button) {
    case kYearBack:
        // The year buttons draw two arrows five pixels apart.
        leftArrow(16);
        leftArrow(11);
        break;
    case kMonthBack: leftArrow(35); break;
    case kMonthForward: rightArrow(135); break;
    case kYearForward:
        rightArrow(158);
        rightArrow(153);
        break;
    default: break;
    }
}

void TQXDateGrid::PaintCell(int cell) {
    const TRect rect = DayCellRect(cell);
    const int day = FCells[static_cast<std::size_t>(cell)];
    if (day == 0) {
        Canvas()->Brush()->SetColor(FBackColor);
        Canvas()->FillRect(rect);
        return;
    }
    const String text = FormatDateTime("d", day);
    // With gradients the current day is bold when it is today; the flat box never shows it bold.
    if (day == WholeDay(FDate)) {
        if (FGradient) {
            GradientBox(rect);
            Text(rect, text, clWindowText, day == FToday);
        } else {
            Box(rect, Lit() ? FTitleColorActive : FTitleColorInactive);
            Text(rect, text, Lit() ? FTitleFontColorActive : FTitleFontColorInactive, false);
        }
        return;
    }
    Box(rect, FBackColor);
    // Days of the neighbouring months take FNextColor, never the list colours.
    if (qxMonthOf(day) != FMonth) {
        Text(rect, text, FNextColor, false);
        return;
    }
    // A week-end day wins over a short day, though AddDay keeps the lists apart.
    const TColor color = WeekEndExists(day) ? FWeekEndColor : ShortDayExists(day) ? FShortDayColor : FDaysColor;
    Text(rect, text, color, day == FToday);
}

// While the mouse is over the calendar the day under it and the current day are framed.
void TQXDateGrid::PaintHoverFrames() {
    Canvas()->Brush()->SetColor(FTitleColorActive);
    for (int cell = 0; cell < kCells; ++cell) {
        const int day = FCells[static_cast<std::size_t>(cell)];
        // FHoverDay -1 never matches a day, so only the current day is framed when no day is
        // hovered.
        if (day != 0 && (day == FHoverDay || day == WholeDay(FDate))) Canvas()->FrameRect(DayCellRect(cell));
    }
}

void TQXDateGrid::PaintDateText() {
    Canvas()->Brush()->SetColor(FBackColor);
    // Cleared first because the text is drawn transparent and would lie over the old date.
    Canvas()->FillRect(kDateTextRect);
    Text(kDateTextRect, FormatDateTime("dd.mm.yyyy", FDate), FCurrentColor, false);
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void TQXDateGrid::MouseMove(TShiftState shift, int x, int y) {
    if (!Enabled() || HasState(csDesigning)) return;
    const TPoint old = FMousePos;
    FMousePos = Point(x, y);
    const Button over = ButtonAt(x, y);
    const int day = DayAt(x, y);
    // -1 rather than 0 stands for no day, matching FHoverDay's start value and the leave handler.
    const int hover = day != 0 ? day : -1;
    // While a button is held, crossing onto or off it changes its pushed look, so a repaint is
    // needed even when the hot button is unchanged.
    const bool pushChanged = FPressedButton != kNoButton && over != ButtonAt(old.x, old.y);
    if (over != FHotButton || hover != FHoverDay || pushChanged) Invalidate();
    FHotButton = over;
    FHoverDay = hover;
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TQXDateGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    FMousePos = Point(x, y);
    if (button == mbLeft) {
        if (TabStop() && !FLinkedEdit && !Focused() && CanFocus()) {
            SetFocus();
            Invalidate();
        }
        const Button hit = ButtonAt(x, y);
        const int day = DayAt(x, y);
        // Read by MouseUp, which closes a linked pop-up only when this press chose a day and not a
        // button.
        FDayHit = hit == kNoButton && day != 0;
        if (hit != kNoButton) StartRepeat(hit);
        else if (day != 0) SetDate(day);
    }
    if (FLinkedEdit) return;
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    TCustomControl::MouseDown(button, shift, x, y);
}

void TQXDateGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Any left release stops the repeat, even while disabled, before the enabled check returns.
    if (button == mbLeft) StopRepeat();
    if (!Enabled()) return;
    FMousePos = Point(x, y);
    const Button over = ButtonAt(x, y);
    if (over != FHotButton) Invalidate();
    FHotButton = over;
    if (!FLinkedEdit) {
        if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
        return;
    }
    if (button != mbLeft || !FDayHit) return;
    FDayHit = false;
    // The chosen day is painted before the edit closes the pop-up.
    Update();
    // The edit closes the pop-up: nothing of the calendar is touched after this.
    FLinkedEdit->CloseUp(true);
}

void TQXDateGrid::DoContextPopup(const TPoint& mousePos, bool& handled) {
    if (FLinkedEdit) {
        handled = true;
        return;
    }
    TCustomControl::DoContextPopup(mousePos, handled);
}

void TQXDateGrid::Click() {
    if (Enabled() && !HasState(csDesigning) && OnClick) OnClick(this);
    TCustomControl::Click();
}

void TQXDateGrid::KeyDown(WORD& key, TShiftState shift) {
    if (!Enabled()) return;
    const bool ctrl = (shift & ssCtrl) != 0;
    const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
    if (arrow && ctrl) {
        if (key == VK_LEFT || key == VK_RIGHT) StepYear(key == VK_LEFT ? -1 : 1);
        else StepMonth(key == VK_UP ? -1 : 1);
    } else if (arrow) {
        // Left and right move a day, up and down a week; with Ctrl, left and right step a year and
        // up and down a month.
        TDateTime (*const step)(TDateTime) = key == VK_LEFT    ? qxPrevDay
                                             : key == VK_RIGHT ? qxNextDay
                                             : key == VK_UP    ? qxPrevWeek
                                                               : qxNextWeek;
        SetDate(step(FDate));
    }
    // Arrow keys are consumed, so neither OnKeyDown nor the base class sees them.
    if (arrow) key = 0;
    if (key != 0 && OnKeyDown) OnKeyDown(this, key, shift);
    TCustomControl::KeyDown(key, shift);
}

void TQXDateGrid::KeyPress(char32_t& key) {
    // T or t jumps to today and is swallowed.
    if (key == U'T' || key == U't') {
        key = 0;
        SetDate(::Date());
    }
    if (key != 0 && OnKeyPress) OnKeyPress(this, key);
    TCustomControl::KeyPress(key);
}

void TQXDateGrid::Dispatch(TMessage& message) {
    switch (message.Msg) {
    // Answers that the calendar wants arrow keys, so they reach KeyDown instead of moving the
    // focus.
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS; return;
    // A lost capture ends the repeat; the message then goes on to the base class.
    case WM_CAPTURECHANGED: StopRepeat(); break;
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
        // The base class runs first so Enabled and Visible already hold the new state.
        TCustomControl::Dispatch(message);
        if (!Enabled() || !Visible()) StopRepeat();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        TCustomControl::Dispatch(message);
        if (message.Msg == CM_MOUSELEAVE) {
            // Leaving clears the hover day and the hot button so the next paint shows no frame or
            // lit button.
            FHoverDay = -1;
            FHotButton = kNoButton;
        }
        qxHoverNotice(this, message, FMouseInside, OnMouseEnter, OnMouseLeave);
        return;
    case CM_ENTER:
    case CM_EXIT: {
        TCustomControl::Dispatch(message);
        // Repainted so the title and the current day switch between the active and inactive
        // colours.
        Invalidate();
        const TNotifyEvent& notice = message.Msg == CM_ENTER ? OnEnter : OnExit;
        if (notice) notice(this);
        return;
    }
    default: break;
    }
    TCustomControl::Dispatch(message);
}
