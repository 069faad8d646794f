/*
 * Drives a TQXDateEdit through real focus, keys, clicks and painting on a shown form; it is a
 * masked dd.mm.yyyy edit whose button opens a pop-up TQXDateGrid calendar. The fixture focuses the
 * edit and keeps a plain TEdit to move the focus to. It logs OnDateChange, OnDropDown and
 * OnCloseUp into Events so tests can check their order, and it finds the pop-up and its button
 * among the components the edit owns. Tests cover typed text on exit, SetDate's range, opening,
 * moving and closing the calendar, its screen position, state colours, caret and button sizes, and
 * the shared day lists.
 */
#include "qxlib/QXDates.h"

#include "qxlib/QXButtons.h"
#include "support/Harness.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <memory>

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// The text of an empty edit under the mask !99.99.9999;1; is blanks, with the saved dots as the
// 3rd and 6th characters.
const char* const kBlank = "  .  .    ";

// A date edit and a plain edit to take the focus on a shown form.
class QXDateEditTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        edit = new TQXDateEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(20, 20, 100, 21);
        edit->OnDateChange = [this](TObject*) { Events += "date "; };
        edit->OnDropDown = [this](TObject*) { Events += "drop "; };
        edit->OnCloseUp = [this](TObject*) { Events += "close "; };
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(20, 60, 100, 21);
        form->Show();
        Application->ProcessMessages();
        edit->SetFocus();
        Application->ProcessMessages();
        // The pop-up and the button are found by type among the edit's owned components; the
        // ASSERTs below stop the test if either is not found.
        for (int i = 0; i < edit->ComponentCount(); ++i) {
            if (auto* p = dynamic_cast<TQXPopupDateGrid*>(edit->Components(i))) popup = p;
            if (auto* b = dynamic_cast<TQXInplaceBtn*>(edit->Components(i))) button = b;
        }
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(button, nullptr);
    }

    void TearDown() override {
        // The form is released before the base fixture tears down.
        form.reset();
        AppTest::TearDown();
    }

    TQXDateGrid* Grid() { return popup->Grid(); }
    void Leave() {
        // Pumping messages lets the edit's exit handling run before the test reads its text.
        other->SetFocus();
        Application->ProcessMessages();
    }
    void Key(int vk, TShiftState shift = 0, char32_t ch = 0) { vclKey(edit, vk, shift, ch); }
    // The screen point of the edit's window's top-left corner.
    TPoint EditOrigin() { return form->ClientToScreen(Point(edit->Left(), edit->Top())); }
    // A click on the pop-up's day cell (row, column).
    void ClickDay(int row, int column) {
        // Day cells are 23 x 15 pixels from (3, 56), and the click lands 10 and 7 pixels inside
        // one: row 2, column 1 gives (36, 93).
        const int x = 3 + 23 * column + 10, y = 56 + 15 * row + 7;
        vclMouseDown(Grid(), mbLeft, x, y);
        vclMouseUp(Grid(), mbLeft, x, y);
    }
    bool CaretShown() {
        GUITHREADINFO info;
        // True only when the thread's caret belongs to the edit and is blinking, that is, shown.
        return GetGUIThreadInfo(0, &info) && info.hwndCaret == edit->Handle() && (info.flags & GUI_CARETBLINKING);
    }

    std::unique_ptr<TForm> form;
    TQXDateEdit* edit = nullptr;
    TEdit* other = nullptr;
    TQXPopupDateGrid* popup = nullptr;
    TQXInplaceBtn* button = nullptr;
    String Events;
};

}  // namespace

// Leaving the edit completes a typed date or empties the text of one that does not exist.
TEST_F(QXDateEditTest, LeavingTheEditCompletesOrEmptiesTheDate) {
    struct Case {
        const char* text;
        const char* left;
    };
    // '1.1.1' fails because its dots miss the 3rd and 6th places, and '31.02.2007' is no real
    // date; both leave kBlank.
    const Case cases[] = {
        {" 5. 3.07", "05.03.2007"},
        {"31.02.2007", kBlank},
        {"29.02.2004", "29.02.2004"},
        {"1.1.1", kBlank},
        {"", kBlank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit->SetFocus();
        edit->SetText(c.text);
        Leave();
        EXPECT_EQ(edit->Text(), c.left);
    }
    edit->SetFocus();
    edit->SetText("");
    edit->SelectAll();
    // The dot key skips the rest of a mask section, so typing 5.3.07 leaves blanks after 5 and 3.
    // Leaving then pads the day and month and completes the year.
    vclTypeText(edit, "5.3.07");
    EXPECT_EQ(edit->Text(), "5 .3 .07  ");
    Leave();
    EXPECT_EQ(edit->Text(), "05.03.2007");
    EXPECT_EQ(edit->CurrentDate(), D(2007, 3, 5));
}

TEST_F(QXDateEditTest, SetDateShowsDatesOfTheRangeAndBlanksOthers) {
    // The first set fires OnDateChange; repeating the same date fires nothing.
    edit->SetDate(D(2007, 3, 5));
    EXPECT_EQ(edit->Text(), "05.03.2007");
    EXPECT_EQ(Events, "date ");
    edit->SetDate(D(2007, 3, 5));
    EXPECT_EQ(Events, "date ") << "the same date changes nothing";
    // A date before 1900 or after 2050 blanks the text and makes CurrentDate 0.
    edit->SetDate(D(1899, 12, 31));
    EXPECT_EQ(edit->Text(), kBlank);
    EXPECT_EQ(edit->CurrentDate(), 0);
    edit->SetDate(D(2050, 12, 31));
    edit->SetDate(D(2051, 1, 1));
    EXPECT_EQ(edit->Text(), kBlank);
    // Clearing the mask is ignored. With literals kept, characters that fall on a dot are lost:
    // 12345678901 keeps 12, loses 3, keeps 45, loses 6, keeps 7890 and drops the final 1.
    edit->SetEditMask("");
    edit->SetText("12345678901");
    EXPECT_EQ(edit->EditMask(), "!99.99.9999;1; ") << "the mask stays the date's";
    EXPECT_EQ(edit->Text(), "12.45.7890");
}

// No system shadow lies under the open calendar, so it shows its own in the edit's shadow colours.
TEST_F(QXDateEditTest, TheOpenCalendarShowsItsOwnShadow) {
    edit->SetPopupShadowColor(0x123456);
    edit->SetPopupShadowBackColor(0x654321);
    edit->ShowPopup();
    ASSERT_TRUE(edit->PopupVisible());
    TBitmap bitmap;
    vclPaintControl(Grid(), &bitmap);
    // The column at x 168 and the row at y 153 are shadow, the top of that column shows the back
    // colour, and x 167 is still the calendar's border.
    EXPECT_EQ(PixelAt(&bitmap, 168, 80), static_cast<TColor>(0x123456));
    EXPECT_EQ(PixelAt(&bitmap, 80, 153), static_cast<TColor>(0x123456));
    EXPECT_EQ(PixelAt(&bitmap, 168, 0), static_cast<TColor>(0x654321));
    EXPECT_EQ(PixelAt(&bitmap, 167, 80), edit->PopupBorderColor());
    edit->HidePopup();
}

// The button, Alt+Down or Space open the calendar on the edit's date in the edit's colours; a blank
// text leaves the calendar on its previous date. Space is typed instead with SpaceAsChar.
TEST_F(QXDateEditTest, TheButtonAltDownOrSpaceOpenTheCalendarOnTheDate) {
    edit->SetPopupTitleColor(clYellow);
    edit->SetPopupGradient(true);
    edit->SetDate(D(2007, 3, 5));
    // The button opens the calendar on the edit's date, with the title colour used for both title
    // states and the gradient on; the caret hides while the calendar is open.
    vclClick(button, 5, 5);
    ASSERT_TRUE(edit->PopupVisible());
    EXPECT_EQ(Grid()->Date(), D(2007, 3, 5));
    EXPECT_EQ(Grid()->TitleColorActive(), clYellow);
    EXPECT_EQ(Grid()->TitleColorInactive(), clYellow);
    EXPECT_TRUE(Grid()->Gradient());
    EXPECT_FALSE(CaretShown());
    vclClick(button, 5, 5);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_TRUE(CaretShown());
    EXPECT_EQ(Events, "date drop close ");

    edit->SetText("");
    // A blank text is no date, so the calendar opens on the date it showed last.
    Key(VK_DOWN, ssAlt);
    ASSERT_TRUE(edit->PopupVisible());
    EXPECT_EQ(Grid()->Date(), D(2007, 3, 5)) << "the calendar keeps its date";
    // Esc closes the calendar, then Space alone reopens it.
    Key(VK_ESCAPE, 0, U'\x1b');
    Key(VK_SPACE, 0, U' ');
    EXPECT_TRUE(edit->PopupVisible());
    Key(VK_ESCAPE, 0, U'\x1b');
    // With SpaceAsChar set, the space replaces the selected text and the calendar stays shut.
    edit->SetSpaceAsChar(true);
    edit->SelectAll();
    Key(VK_SPACE, 0, U' ');
    EXPECT_FALSE(edit->PopupVisible());
}

TEST_F(QXDateEditTest, KeysInTheOpenCalendarMoveItsDateAndEnterTakesIt) {
    edit->SetDate(D(2007, 3, 5));
    Events.clear();
    // The first Alt+Down opens the calendar; the second, inside the open calendar, steps a week.
    Key(VK_DOWN, ssAlt);
    Key(VK_DOWN, ssAlt);
    EXPECT_EQ(Grid()->Date(), D(2007, 3, 12)) << "Alt+Down in the open calendar moves a week";
    // Left goes back a day to the 11th, and Ctrl+Up goes back a month to 11 February.
    Key(VK_LEFT);
    Key(VK_UP, ssCtrl);
    EXPECT_EQ(Grid()->Date(), D(2007, 2, 11));
    // Delete and digit keys go to the calendar, not to the masked text.
    Key(VK_DELETE);
    Key('7', 0, U'7');
    EXPECT_EQ(edit->Text(), "05.03.2007") << "the text waits for the calendar";
    Key(VK_RETURN, 0, U'\r');
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->Text(), "11.02.2007");
    EXPECT_EQ(Events, "drop close date ") << "the date picked is told once the calendar has closed";

    Events.clear();
    Key(VK_DOWN, ssAlt);
    Key(VK_RIGHT);
    // Esc closes without taking the calendar's moved date, so only drop and close are logged.
    Key(VK_ESCAPE, 0, U'\x1b');
    EXPECT_EQ(edit->Text(), "11.02.2007") << "Esc leaves the text";
    Key(VK_DOWN, ssAlt);
    // Shift+T moves the calendar to today, and Space takes that date as Enter does.
    Key('T', ssShift, U'T');
    EXPECT_EQ(Grid()->Date(), Date());
    Key(VK_SPACE, 0, U' ');
    EXPECT_EQ(edit->CurrentDate(), Date());
    EXPECT_EQ(Events, "drop close drop close date ");
}

// A click on a day hands the date to the edit, which closes the calendar; the calendar's own date
// and mouse events stay silent while it is linked, and it never takes the focus.
TEST_F(QXDateEditTest, AClickOnADayTakesItsDate) {
    // Counts the grid's own date and mouse events, which must stay at zero while the edit is
    // linked to the grid.
    int gridEvents = 0;
    Grid()->OnDateChange = [&](TObject*) { ++gridEvents; };
    Grid()->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++gridEvents; };
    Grid()->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++gridEvents; };
    edit->SetDate(D(2007, 3, 5));  // the 1st is a Thursday: row 2, column 1 is the 13th
    Events.clear();
    vclClick(button, 5, 5);
    ClickDay(2, 1);
    // After the pick the edit keeps the focus and shows its caret again.
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->Text(), "13.03.2007");
    EXPECT_EQ(Events, "drop close date ");
    EXPECT_EQ(gridEvents, 0);
    EXPECT_TRUE(edit->Focused());
    EXPECT_TRUE(CaretShown());

    vclClick(button, 5, 5);
    vclClick(Grid(), 154, 29);  // year forward
    EXPECT_TRUE(edit->PopupVisible()) << "the navigation keeps the calendar open";
    EXPECT_EQ(Grid()->Date(), D(2008, 3, 13));
    bool menuAsked = false;
    Grid()->OnContextPopup = [&](TObject*, TPoint, bool&) { menuAsked = true; };
    vclContextMenu(Grid(), 50, 80);
    EXPECT_FALSE(menuAsked) << "no context menu while linked";
}

TEST_F(QXDateEditTest, FocusLossOrAPressElsewhereClosesTheCalendar) {
    vclClick(button, 5, 5);
    ASSERT_TRUE(edit->PopupVisible());
    Leave();
    EXPECT_FALSE(edit->PopupVisible());

    auto* box = new TPaintBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(200, 20, 50, 50);
    edit->SetFocus();
    vclClick(button, 5, 5);
    ASSERT_TRUE(edit->PopupVisible());
    // The focus stays on the edit while the calendar closes.
    vclClick(box, 5, 5);
    EXPECT_FALSE(edit->PopupVisible()) << "a control that takes no focus cancels the mode";
    EXPECT_TRUE(edit->Focused());

    vclClick(button, 5, 5);
    // A click on the edit itself also closes the calendar.
    vclClick(edit, 5, 5);
    EXPECT_FALSE(edit->PopupVisible());
}

// Below the edit as PopupAlign says; above it where the work area has no room below, and never past
// the work area's left or right edge.
TEST_F(QXDateEditTest, TheCalendarOpensWhereTheScreenHasRoomForIt) {
    // The edit is 100 x 21 and the calendar 169 x 154, so right alignment shifts left by 169 - 100
    // and centring by 84 - 50.
    const TPoint origin = EditOrigin();
    struct Case {
        const char* name;
        TQXPopupAlign align;
        RECT work;
        TPoint expected;
    };
    const RECT wide = Rect(0, 0, 1600, 1000);
    // With the work area's bottom at origin.y + 100, only 79 pixels lie below the edit, too few
    // for 154, so the calendar opens above at origin.y - 154. When the top is also close, the
    // calendar is pinned to the work area's top. Left and right are clamped to the work area's
    // edges in the same way.
    const Case cases[] = {
        {"right", qxpaRight, wide, Point(origin.x + 100 - 169, origin.y + 21)},
        {"left", qxpaLeft, wide, Point(origin.x, origin.y + 21)},
        {"centre", qxpaCenter, wide, Point(origin.x + 50 - 84, origin.y + 21)},
        {"bottom edge", qxpaLeft, Rect(0, -500, 1600, origin.y + 100), Point(origin.x, origin.y - 154)},
        {"no room either way", qxpaLeft, Rect(0, origin.y - 10, 1600, origin.y + 100), Point(origin.x, origin.y - 10)},
        {"left edge", qxpaRight, Rect(origin.x + 20, 0, 1600, 1000), Point(origin.x + 20, origin.y + 21)},
        {"right edge", qxpaLeft, Rect(0, 0, origin.x + 150, 1000), Point(origin.x + 150 - 169, origin.y + 21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fake monitor of 1600 x 1000 whose work area each case sets.
        winSetFakeMonitors({{Rect(0, 0, 1600, 1000), c.work, true}});
        edit->SetPopupAlign(c.align);
        edit->ShowPopup();
        // Checked right after ShowPopup and again once messages have moved the real window.
        EXPECT_EQ(popup->ClientOrigin(), c.expected);
        Application->ProcessMessages();
        EXPECT_EQ(vclScreenRect(popup).TopLeft(), c.expected) << "where the window shows";
        edit->HidePopup();
    }
}

// The frame and the button follow the mouse, the focus and the enabled state.
TEST_F(QXDateEditTest, TheFrameAndTheButtonFollowTheState) {
    // The mouse colours need both hover and focus, and either one alone shows the active colours.
    // With neither, or when disabled even if hovered, the frame is 0xA7A7A7 and the button
    // 0xDADADA.
    edit->SetBorderMouseColor(clRed);
    edit->SetBtnMouseColor(clMaroon);
    edit->SetBorderActiveColor(clLime);
    edit->SetBtnActiveColor(clGreen);
    struct Case {
        const char* name;
        bool enabled, hovered, focused;
        TColor border, fill;
    };
    const Case cases[] = {
        {"hovered and focused", true, true, true, clRed, clMaroon},
        {"hovered", true, true, false, clLime, clGreen},
        {"focused", true, false, true, clLime, clGreen},
        {"neither", true, false, false, 0xA7A7A7, 0xDADADA},
        {"disabled", false, true, false, 0xA7A7A7, 0xDADADA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetEnabled(c.enabled);
        if (c.focused) edit->SetFocus();
        else other->SetFocus();
        Application->ProcessMessages();
        if (c.hovered) vclMouseEnter(edit);
        else vclMouseLeave(edit);
        TBitmap bitmap;
        vclPaintControl(edit, &bitmap);
        // Pixel (0, 10) is the frame; (1, 10) just inside it is 0xF4F4F4, or clBtnFace when the
        // edit is disabled.
        EXPECT_EQ(PixelAt(&bitmap, 0, 10), ColorToRGB(c.border));
        EXPECT_EQ(PixelAt(&bitmap, 1, 10), ColorToRGB(c.enabled ? 0xF4F4F4 : clBtnFace));
        EXPECT_EQ(button->FillColor(), c.fill);
        EXPECT_EQ(button->BorderColor(), c.border);
        // The edit's own colour is clBtnFace when disabled, 0xEAFFFF when focused and clWindow
        // otherwise.
        EXPECT_EQ(edit->Color(), !c.enabled ? clBtnFace : c.focused ? TColor(0xEAFFFF) : clWindow);
    }
}

// The caret is 2 pixels wide, 1 with a bold font, as high as the text; the edit is never lower than
// the text and its frame, and the button fills its right end.
TEST_F(QXDateEditTest, CaretHeightAndButtonFollowTheFont) {
    // The caret sits at the client origin, so its right and bottom give its width and the text
    // height.
    GUITHREADINFO info;
    ASSERT_TRUE(GetGUIThreadInfo(0, &info));
    EXPECT_EQ(info.hwndCaret, edit->Handle());
    EXPECT_EQ(info.rcCaret.right, 2);
    const int textHeight = info.rcCaret.bottom;
    EXPECT_GT(textHeight, 8);
    // A height of 5 is raised to the text height plus 6.
    edit->SetHeight(5);
    EXPECT_EQ(edit->Height(), textHeight + 6);
    const int buttonWidth = GetSystemMetrics(SM_CXVSCROLL);
    // The button is a scroll bar's width wide, ends 4 pixels in from the right end, and is the
    // text height plus 2 tall.
    EXPECT_EQ(button->BoundsRect(), Rect(100 - buttonWidth - 4, 0, 100 - 4, textHeight + 2));

    edit->Font()->SetStyle(TFontStyles(fsBold));
    // The caret is made on focus, so the bold width shows only after leaving and returning.
    Leave();
    edit->SetFocus();
    Application->ProcessMessages();
    ASSERT_TRUE(GetGUIThreadInfo(0, &info));
    EXPECT_EQ(info.rcCaret.right, 1);
    Leave();
    ASSERT_TRUE(GetGUIThreadInfo(0, &info));
    EXPECT_EQ(info.hwndCaret, nullptr) << "the caret goes with the focus";

    // With UseMark the button has no glyph; without it the glyph is 22 wide and holds 2 images.
    edit->SetUseMark(true);
    EXPECT_TRUE(button->Glyph()->Empty());
    edit->SetUseMark(false);
    EXPECT_EQ(button->Glyph()->Width(), 22);
    EXPECT_EQ(button->NumGlyphs(), 2);
}

TEST_F(QXDateEditTest, TheDayListsAreTheCalendars) {
    // The day lists live in the calendar grid, so a date added through the edit shows there. A day
    // can't be both a weekend and a short day, so AddShortDay takes it off the weekend list.
    edit->AddWeekEnd(D(2007, 3, 8));
    EXPECT_TRUE(Grid()->WeekEndExists(D(2007, 3, 8)));
    edit->AddShortDay(D(2007, 3, 8));
    EXPECT_FALSE(edit->WeekEndExists(D(2007, 3, 8)));
    EXPECT_TRUE(edit->ShortDayExists(static_cast<int>(D(2007, 3, 8))));
    // DeleteShortDay reports true when the date was listed.
    EXPECT_TRUE(edit->DeleteShortDay(D(2007, 3, 8)));
    EXPECT_FALSE(edit->ShortDayExists(D(2007, 3, 8)));
}
