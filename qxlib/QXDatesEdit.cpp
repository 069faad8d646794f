// The date edit and its calendar pop-up (the QXDates unit's second part).
#include "qxlib/QXDates.h"

#include "qxlib/QXButtons.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"

#include <algorithm>

namespace {

// Edit mask of two-digit day, two-digit month and four-digit year separated by dots, the same
// layout kDisplayFormat writes, so text set by SetDate fits the mask.
const char* const kDateMask = "!99.99.9999;1; ";
const char* const kDisplayFormat = "dd.mm.yyyy";
// Starting height of the button only; PlaceButton later sizes it to the edit's height minus 4.
constexpr int kButtonHeight = 19;
// Each picture cell is 11 pixels square, and the bitmap holds two cells side by side, 22 by 11.
constexpr int kGlyphSize = 11;
constexpr TColor kGlyphKeyColor = clFuchsia;
constexpr TColor kDisabledFontColor = 0x808080;

// The button's picture: a leaf of a calendar, normal and disabled side by side, on the key colour
// (the bottom row and the right column stay free of it).
void DrawDatePickGlyph(TBitmap* glyph) {
    glyph->SetSize(2 * kGlyphSize, kGlyphSize);
    TCanvas* canvas = glyph->Canvas();
    canvas->Brush()->SetColor(kGlyphKeyColor);
    // The whole bitmap is filled with the key colour first, so every pixel not painted below keeps
    // it.
    canvas->FillRect(Rect(0, 0, glyph->Width(), glyph->Height()));
    // Cell 0 is the normal look and cell 1 the disabled one; the constructor's SetNumGlyphs(2)
    // tells the button about the two cells.
    const struct {
        TColor frame, head, days;
    } looks[] = {{clNavy, clMaroon, clBlack}, {clGray, clGray, clSilver}};
    for (int cell = 0; cell < 2; ++cell) {
        const int left = cell * kGlyphSize;
        canvas->Pen()->SetColor(looks[cell].frame);
        canvas->Brush()->SetColor(clWhite);
        // The rectangle ends before left + 10 and row 10, so the frame covers columns left..left+9
        // and rows 0..9, leaving the cell's last column and row in the key colour.
        canvas->Rectangle(left, 0, left + 10, 10);
        canvas->Brush()->SetColor(looks[cell].head);
        // A two-row header band, rows 1 and 2, just inside the frame.
        canvas->FillRect(Rect(left + 1, 1, left + 9, 3));
        // Day dots at y 4, 6, 8 and x 2, 4, 6: a 3 by 3 grid of nine pixels per cell.
        for (int y = 4; y <= 8; y += 2)
            for (int x = 2; x <= 7; x += 2) canvas->SetPixels(left + x, y, looks[cell].days);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TQXPopupDateGrid

TQXPopupDateGrid::TQXPopupDateGrid(TComponent* owner) : TQXPopupWindow(owner, true) {
    FGrid = new TQXDateGrid(this);
    FGrid->SetTabStop(false);
    FGrid->SetParent(this);
    FGrid->SetBounds(0, 0, FGrid->Width(), FGrid->Height());
    // When the owner is not a TQXDateEdit, the dynamic_cast yields nullptr and the grid gets no
    // linked edit.
    FGrid->SetLinkedEdit(dynamic_cast<TQXDateEdit*>(owner));
    // The window takes the calendar's size.
    SetBounds(Left(), Top(), FGrid->Width(), FGrid->Height());
}

void TQXPopupDateGrid::Show(TPoint point) {
    TQXPopupWindow::Show(point);
    // The grid is refreshed after the window is shown, so it paints with the date and colours
    // ShowPopup set just before.
    FGrid->Update();
}

// ---------------------------------------------------------------------------------------------
// TQXDateEdit: construction and the date

TQXDateEdit::TQXDateEdit(TComponent* owner) : TCustomMaskEdit(owner) {
    // The edit owns the bitmap and deletes it in the destructor; the button only receives the
    // pointer.
    FGlyph = new TBitmap;
    DrawDatePickGlyph(FGlyph);
    FGlyph->SetTransparent(true);
    FButton = new TQXInplaceBtn(this);
    FButton->SetParent(this);
    // The button is as wide as a system vertical scroll bar; PlaceButton at the end of the
    // constructor moves it to the right edge.
    FButton->SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), kButtonHeight);
    FButton->OnClick = [this](TObject*) { ButtonClick(); };
    FButton->SetEnabled(Enabled());
    FButton->SetFillColor(FBtnInactiveColor);
    FButton->SetBorderColor(FBorderInactiveColor);
    FButton->SetGlyph(FGlyph);
    FButton->SetNumGlyphs(2);
    // The range limits SetDate and ShowPopup: dates outside it are written as empty text and never
    // passed to the grid.
    FMinDate = EncodeDate(qxFirstYear, 1, 1);
    FMaxDate = EncodeDate(qxLastYear, 12, 31);
    TCustomMaskEdit::SetEditMask(kDateMask);
    // Created after the mask is set; its constructor casts this owner to TQXDateEdit to link the
    // grid back to the edit.
    FPopup = new TQXPopupDateGrid(this);
    PlaceButton();
}

TQXDateEdit::~TQXDateEdit() {
    Destroying();
    // Each pointer is set to nullptr after deletion, so the FPopup and FButton guards in the other
    // methods see nothing left during teardown.
    delete FPopup;
    FPopup = nullptr;
    delete FButton;
    FButton = nullptr;
    delete FGlyph;
}

TDateTime TQXDateEdit::CurrentDate() const {
    const String text = qxNormalizeDateText(Text());
    TDateTime date = 0;
    // Empty or unparsable normalised text gives 0, so 0 stands for "no date" throughout the class.
    if (text.empty() || !TryStrToDate(text, date)) return 0;
    return date;
}

void TQXDateEdit::SetDate(TDateTime value) {
    // Setting the date already shown does nothing and raises no event; an empty edit and a value
    // of 0 count as equal.
    if (value == CurrentDate()) return;
    // A date outside FMinDate..FMaxDate clears the text instead of writing it.
    SetText(value >= FMinDate && value <= FMaxDate ? FormatDateTime(kDisplayFormat, value) : String());
    // While the pop-up is open the event is withheld; CloseUp raises it once after hiding.
    if (!PopupVisible() && OnDateChange) OnDateChange(this);
}

void TQXDateEdit::SetUseMark(bool value) {
    if (value == FUseMark) return;
    FUseMark = value;
    // In mark mode, or when there is no drawn glyph, the button shows no picture; otherwise both
    // cells are restored.
    if (FUseMark || !FGlyph || FGlyph->Empty()) {
        FButton->SetGlyph(nullptr);
    } else {
        FButton->SetGlyph(FGlyph);
        FButton->SetNumGlyphs(2);
    }
    Invalidate();
}

void TQXDateEdit::ChangeFrame(TColor& field, TColor value) {
    // The frame is redrawn only when ChangeField returns true.
    if (ChangeField(field, value)) DrawFrame();
}

// ---------------------------------------------------------------------------------------------
// The calendar's day lists

void TQXDateEdit::ClearWeekEnds() {
    // The day lists live in the pop-up's grid; without a pop-up, adders and clearers do nothing
    // and queries and deletes return false.
    if (FPopup) FPopup->Grid()->ClearWeekEnds();
}
void TQXDateEdit::AddWeekEnd(TDateTime date) {
    if (FPopup) FPopup->Grid()->AddWeekEnd(date);
}
bool TQXDateEdit::WeekEndExists(TDateTime date) const { return FPopup && FPopup->Grid()->WeekEndExists(date); }
bool TQXDateEdit::WeekEndExists(int day) const { return FPopup && FPopup->Grid()->WeekEndExists(day); }
bool TQXDateEdit::DeleteWeekEnd(TDateTime date) { return FPopup && FPopup->Grid()->DeleteWeekEnd(date); }
void TQXDateEdit::ClearShortDays() {
    if (FPopup) FPopup->Grid()->ClearShortDays();
}
void TQXDateEdit::AddShortDay(TDateTime date) {
    if (FPopup) FPopup->Grid()->AddShortDay(date);
}
bool TQXDateEdit::ShortDayExists(TDateTime date) const { return FPopup && FPopup->Grid()->ShortDayExists(date); }
bool TQXDateEdit::ShortDayExists(int day) const { return FPopup && FPopup->Grid()->ShortDayExists(day); }
bool TQXDateEdit::DeleteShortDay(TDateTime date) { return FPopup && FPopup->Grid()->DeleteShortDay(date); }

// ---------------------------------------------------------------------------------------------
// The pop-up

bool TQXDateEdit::PopupVisible() const { return FPopup && FPopup->Visible(); }

// Copied onto the grid each time it opens, so colour properties changed on the edit while closed
// apply at the next opening; both title states get the same colours.
void TQXDateEdit::ColourGrid(TQXDateGrid* grid) const {
    grid->SetBackColor(FPopupBackColor);
    grid->SetBorderColor(FPopupBorderColor);
    grid->SetTitleColorActive(FPopupTitleColor);
    grid->SetTitleColorInactive(FPopupTitleColor);
    grid->SetTitleFontColorActive(FPopupTitleFontColor);
    grid->SetTitleFontColorInactive(FPopupTitleFontColor);
    grid->SetCurrentColor(FPopupCurrentColor);
    grid->SetShadowColor(FPopupShadowColor);
    grid->SetShadowBackColor(FPopupShadowBackColor);
    grid->SetDayNamesColor(FPopupDayNamesColor);
    grid->SetDayLinesColor(FPopupDayLinesColor);
    grid->SetDaysColor(FPopupDaysColor);
    grid->SetNextColor(FPopupNextColor);
    grid->SetWeekEndColor(FPopupWeekEndColor);
    grid->SetShortDayColor(FPopupShortDayColor);
    grid->SetGradient(FPopupGradient);
}

// Below the edit, or above it when the screen's work area has no room below; never past the work
// area's left or right edge.
TPoint TQXDateEdit::PopupPlace() const {
    // The edit's top-left in screen coordinates; without a parent, Left and Top are used as they
    // are.
    const TPoint origin = Parent() ? Parent()->ClientToScreen(Point(Left(), Top())) : Point(Left(), Top());
    const int width = FPopup->Width(), height = FPopup->Height();
    // Right alignment by default. Example: origin.x 100, edit width 120, pop-up width 180 gives x
    // 40; qxpaLeft gives 100; qxpaCenter gives 100 + 60 - 90 = 70.
    int x = origin.x + Width() - width;
    if (FPopupAlign == qxpaLeft) x = origin.x;
    if (FPopupAlign == qxpaCenter) x = origin.x + Width() / 2 - width / 2;
    int y = origin.y + Height();
    const RECT edit = Rect(origin.x, origin.y, origin.x + Width(), origin.y + Height());
    MONITORINFO monitor;
    // If the monitor information cannot be read, the position is returned unclamped.
    if (!GetMonitorInfoA(MonitorFromRect(&edit, MONITOR_DEFAULTTONEAREST), &monitor)) return Point(x, y);
    const RECT& work = monitor.rcWork;
    // Example: work bottom 1040, edit bottom 1000, pop-up height 160: 1160 exceeds 1040, so y
    // becomes origin.y - 160, but never above work.top.
    if (y + height > work.bottom) y = std::max<int>(work.top, origin.y - height);
    // The right edge is clamped first and the left edge last, so a pop-up wider than the work area
    // lines up with its left edge.
    x = std::max<int>(work.left, std::min<int>(x, work.right - width));
    return Point(x, y);
}

void TQXDateEdit::ShowPopup() {
    if (!FPopup || PopupVisible()) return;
    // OnDropDown runs first, so a handler may change colours or the range before they are read
    // below.
    if (OnDropDown) OnDropDown(this);
    TQXDateGrid* grid = FPopup->Grid();
    ColourGrid(grid);
    const TDateTime date = CurrentDate();
    // An empty or out-of-range text leaves the grid on whatever date it already shows.
    if (date >= FMinDate && date <= FMaxDate) grid->SetDate(date);
    FPopup->Show(PopupPlace());
    // The caret is hidden while the calendar has the keys; HidePopup recreates it.
    if (HandleAllocated()) HideCaret(Handle());
    // The selection is saved here and restored by HidePopup.
    FSavedSelStart = SelStart();
    FSavedSelLength = SelLength();
    SetSelStart(FSavedSelStart);
}

void TQXDateEdit::HidePopup() {
    if (!PopupVisible()) return;
    // OnCloseUp is raised while the pop-up is still visible.
    if (OnCloseUp) OnCloseUp(this);
    FPopup->Hide();
    // The caret is only recreated when focused; otherwise WM_SETFOCUS creates it later.
    if (Focused()) CreateEditCaret();
    SetSelStart(FSavedSelStart);
    SetSelLength(FSavedSelLength);
}

// The date picked raises OnDateChange once the pop-up is closed.
void TQXDateEdit::CloseUp(bool accept) {
    // Cancelling, or having no pop-up, just hides it and discards the grid's date.
    if (!accept || !FPopup) return HidePopup();
    const TDateTime before = CurrentDate();
    SetDate(FPopup->Grid()->Date());
    // SetDate withholds its event while the pop-up is visible, so the change is measured here and
    // raised once, after hiding, and only if the text's date really changed.
    const bool changed = CurrentDate() != before;
    HidePopup();
    if (changed && OnDateChange) OnDateChange(this);
}

void TQXDateEdit::ButtonClick() {
    // Ignored when the button is disabled or at design time.
    if (!FButton->Enabled() || HasState(csDesigning)) return;
    // Focus moves to the edit first so key strokes reach KeyDown and KeyPress, which pass them to
    // the grid while the pop-up is open.
    if (!Focused() && CanFocus()) SetFocus();
    if (PopupVisible()) HidePopup();
    else ShowPopup();
}

bool TQXDateEdit::InPopup(const TControl* control) const {
    // Walks up the parent chain: true for the pop-up itself or any control inside it such as the
    // grid; nullptr gives false.
    for (const TControl* c = control; c; c = c->Parent())
        if (c == FPopup) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Window, layout and frame

void TQXDateEdit::CreateParams(TCreateParams& params) {
    TCustomMaskEdit::CreateParams(params);
    // A standard edit control honours a formatting rectangle only when multiline, which
    // SetFormattingRect needs; WS_CLIPCHILDREN keeps the edit's painting off the button.
    params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
}

void TQXDateEdit::WidgetCreated() {
    TCustomMaskEdit::WidgetCreated();
    // The formatting rectangle can only be set once the window exists, so it is applied here as
    // well as from PlaceButton.
    SetFormattingRect();
}

int TQXDateEdit::TextHeight() {
    HDC dc = GetDC(nullptr);
    TEXTMETRICA metrics{};
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    GetTextMetricsA(dc, &metrics);
    const int systemHeight = metrics.tmHeight;
    SelectObject(dc, Font()->Handle());
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The smaller of the system font's and the control font's heights: system 16 and font 13 give
    // 13.
    return std::min<int>(systemHeight, metrics.tmHeight);
}

// Example: text height 13 and a one-pixel border give 13 + 4 + 2 = 19.
int TQXDateEdit::MinHeight() { return TextHeight() + 4 * GetSystemMetrics(SM_CYBORDER) + 2; }

void TQXDateEdit::PlaceButton() {
    if (!FButton) return;
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    // Width and Height include the frame, hence the 4 pixels taken off.
    FButton->SetBounds(Width() - width - 4, 0, width, Height() - 4);
    FButton->Invalidate();
    SetFormattingRect();
}

void TQXDateEdit::SetFormattingRect() {
    if (!FButton || !HasWidget()) return;
    // The text area stops 2 pixels short of the button so typed digits never run under it.
    RECT rect = Rect(0, 0, ClientWidth() - FButton->Width() - 2, ClientHeight() + 1);
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
}

void TQXDateEdit::CreateEditCaret() {
    // A 1-pixel caret for bold fonts, 2 pixels otherwise.
    CreateCaret(Handle(), nullptr, Font()->Style().contains(fsBold) ? 1 : 2, TextHeight());
    ShowCaret(Handle());
}

bool TQXDateEdit::OwnsCaret() {
    GUITHREADINFO info;
    // Only a caret that belongs to this window is destroyed on focus loss.
    return HandleAllocated() && GetGUIThreadInfo(0, &info) && info.hwndCaret == Handle();
}

void TQXDateEdit::ApplyStateColours() {
    if (!Enabled()) {
        SetColor(FColorDisabled);
        // The disabled font colour is fixed grey rather than a property.
        Font()->SetColor(kDisabledFontColor);
    } else if (Focused()) {
        SetColor(FColorFocused);
        Font()->SetColor(FColorFocusedFnt);
    } else {
        SetColor(FColorEnabled);
        Font()->SetColor(FColorEnabledFnt);
    }
}

// The outer frame and the button follow the state; inside the frame a line of ShadLineColor
// (ColorDisabled while disabled).
void TQXDateEdit::DrawFrame() {
    // Nothing is drawn while loading or reading, nor before the button exists.
    if (HasState(csLoading) || HasState(csReading) || !FButton) return;
    FButton->SetGradient(FBtnGradient);
    const bool hovered = FMouseInside || FButton->MouseInControlRect();
    TColor border = FBorderInactiveColor, fill = FBtnInactiveColor;
    // Three levels: hovered and focused gives the mouse colours, either alone the active ones,
    // else inactive; Inactive() forces the inactive colours.
    if (!Inactive() && hovered && Focused()) {
        border = FBorderMouseColor;
        fill = FBtnMouseColor;
    } else if (!Inactive() && (hovered || Focused())) {
        border = FBorderActiveColor;
        fill = FBtnActiveColor;
    }
    FButton->SetFillColor(fill);
    FButton->SetBorderColor(border);
    // A window DC covers the non-client area, so both frames are drawn over the border; the
    // brushes and DC are released on every call.
    HDC dc = GetWindowDC(Handle());
    if (!dc) return;
    RECT r = Rect(0, 0, Width(), Height());
    HBRUSH outer = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(border)));
    FrameRect(dc, &r, outer);
    InflateRect(&r, -1, -1);
    HBRUSH inner = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Enabled() ? FShadLineColor : FColorDisabled)));
    FrameRect(dc, &r, inner);
    DeleteObject(outer);
    DeleteObject(inner);
    ReleaseDC(Handle(), dc);
}

// ---------------------------------------------------------------------------------------------
// Messages, keys and the mouse

void TQXDateEdit::Exited() {
    const String normalized = qxNormalizeDateText(Text());
    // The text is written back only when normalising changed it.
    if (normalized != Text()) SetText(normalized);
}

void TQXDateEdit::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_SIZE:
        TCustomMaskEdit::Dispatch(message);
        // SetHeight sends another WM_SIZE; the height then meets the minimum, so the recursion
        // stops there.
        if (Height() < MinHeight()) SetHeight(MinHeight());
        PlaceButton();
        return;
    case WM_PAINT:
        // Colours are set before the base paint uses them, and the frame is drawn after so it is
        // not painted over.
        ApplyStateColours();
        TCustomMaskEdit::Dispatch(message);
        DrawFrame();
        return;
    case WM_NCPAINT:
        TCustomMaskEdit::Dispatch(message);
        DrawFrame();
        return;
    case WM_SETFOCUS:
        TCustomMaskEdit::Dispatch(message);
        DrawFrame();
        CreateEditCaret();
        return;
    case WM_KILLFOCUS:
        TCustomMaskEdit::Dispatch(message);
        if (OwnsCaret()) DestroyCaret();
        // Losing focus closes the pop-up without accepting its date.
        HidePopup();
        DrawFrame();
        return;
    case CM_CANCELMODE: {
        const auto* sender = reinterpret_cast<const TControl*>(message.LParam);
        // Not passed to the base. The sender comes in LParam; the pop-up stays open for the edit,
        // its button and anything inside the pop-up, since the button toggles it itself.
        if (FPopup && FButton && sender != this && sender != FButton && !InPopup(sender)) HidePopup();
        return;
    }
    case CM_ENABLEDCHANGED:
        TCustomMaskEdit::Dispatch(message);
        if (FButton) FButton->SetEnabled(Enabled());
        Invalidate();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        if (!Enabled()) return;
        // Disabled edits ignore hovering; the button repaints because DrawFrame's colours depend
        // on FMouseInside.
        qxHoverNotice(this, message, FMouseInside, OnMouseEnter, OnMouseLeave);
        if (FButton) FButton->Invalidate();
        return;
    case CM_ENTER:
        TCustomMaskEdit::Dispatch(message);
        if (OnEnter) OnEnter(this);
        return;
    case CM_EXIT:
        // Normalising runs before the base handler and OnExit, so both see the final text.
        Exited();
        TCustomMaskEdit::Dispatch(message);
        if (OnExit) OnExit(this);
        return;
    default: TCustomMaskEdit::Dispatch(message); return;
    }
}

// While the pop-up is open the edit's own handling of keys rests: the keys are the calendar's.
void TQXDateEdit::DefaultHandler(TMessage& message) {
    // Without this the underlying edit control would also act on the keys, moving the caret or
    // changing the text.
    if ((message.Msg == WM_KEYDOWN || message.Msg == WM_SYSKEYDOWN) && PopupVisible()) return;
    TCustomMaskEdit::DefaultHandler(message);
}

void TQXDateEdit::KeyDown(WORD& key, TShiftState shift) {
    if (Inactive()) return;
    if (PopupVisible()) {
        // Keys go to the grid only; OnKeyDown is not raised.
        FPopup->Grid()->KeyDown(key, shift);
        return;
    }
    // Alt+Down opens the pop-up and the key is consumed.
    if (key == VK_DOWN && (shift & ssAlt)) {
        key = 0;
        ShowPopup();
        return;
    }
    if (OnKeyDown) OnKeyDown(this, key, shift);
    TCustomMaskEdit::KeyDown(key, shift);
}

void TQXDateEdit::KeyUp(WORD& key, TShiftState shift) {
    if (Inactive()) return;
    if (!PopupVisible() && OnKeyUp) OnKeyUp(this, key, shift);
    TCustomMaskEdit::KeyUp(key, shift);
}

void TQXDateEdit::KeyPress(char32_t& key) {
    if (Inactive()) return;
    if (PopupVisible()) {
        char32_t typed = key;
        key = 0;
        // Enter or space accepts, Escape (27) cancels, anything else goes to the grid; key is
        // zeroed so the edit inserts nothing.
        if (typed == U'\r' || typed == U' ') CloseUp(true);
        else if (typed == 27) HidePopup();
        else FPopup->Grid()->KeyPress(typed);
        return;
    }
    // Space opens the pop-up unless it is meant as a character; the zeroed key still passes
    // through OnKeyPress and the base.
    if (key == U' ' && !FSpaceAsChar) {
        key = 0;
        ShowPopup();
    }
    if (OnKeyPress) OnKeyPress(this, key);
    TCustomMaskEdit::KeyPress(key);
    if (FButton) FButton->Invalidate();
}

void TQXDateEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Inactive()) {
        // A click in the edit closes the pop-up without accepting; OnMouseDown is raised only
        // while the mouse is inside.
        HidePopup();
        if (FMouseInside && OnMouseDown) OnMouseDown(this, button, shift, x, y);
    }
    TCustomMaskEdit::MouseDown(button, shift, x, y);
}
