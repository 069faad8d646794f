/*
 * Tests the flat edit TZJFEdit: its default colours, how its frame, inner line and client area are
 * painted for each enabled, focused and hovered state, and how typed, pasted and assigned text
 * pass its digit, English, upper-case, no-space and length filters. The first fixture puts the
 * edit and a plain TEdit on a shown form, and the TEdit exists to take the focus away.
 * Table-driven tests set a whole filter set through Apply before feeding input. A second fixture,
 * skipped without an X server, middle-clicks a selection owned by another program into the flat
 * edit, memo, spin edit and combo box, and checks that each control's own rules hold.
 */
#include "zjlib/ZJFEdit.h"

#include "support/Harness.h"
#include "support/XDesktop.h"
#include "vcl/Clipbrd.h"
#include "zjlib/ZJFComboBox.h"
#include "zjlib/ZJFMemo.h"
#include "zjlib/ZJFSpin.h"

#include <memory>

namespace {

// Differs from the active and inactive border defaults, so a hovered frame can be told apart from
// the other states.
constexpr TColor kMouse = 0x0000FF;

class ZJFEditTest : public AppTest {
protected:
    // The form is shown and messages are processed so both controls are ready to take focus. The
    // clipboard is emptied so no text from an earlier test can be pasted.
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        edit = new TZJFEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 121, 22);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 50, 121, 21);
        form->Show();
        Application->ProcessMessages();
        Clipboard()->SetAsText("");
    }
    // Every field defaults to off, with maxLength 0. A case written with designated initializers
    // therefore switches off the filters it does not name.
    struct Filters {
        bool digits = false, english = false, upper = false, noSpaces = false;
        int maxLength = 0;
    };
    // Always sets all five filters, so no filter from an earlier case carries over.
    void Apply(const Filters& f) {
        edit->SetDigitsOnly(f.digits);
        edit->SetEnglishOnly(f.english);
        edit->SetUpperCase(f.upper);
        edit->SetNoSpaces(f.noSpaces);
        edit->SetMaxLength(f.maxLength);
    }
    // Processes messages so the focus change and any OnEnter or OnExit handlers have finished
    // before the test asserts.
    void Focus(TWinControl* control) {
        control->SetFocus();
        Application->ProcessMessages();
    }
    std::unique_ptr<TForm> form;
    TZJFEdit* edit = nullptr;
    TEdit* other = nullptr;
};

}  // namespace

TEST_F(ZJFEditTest, DefaultsOfTheFlatColourSet) {
    EXPECT_EQ(edit->Height(), 22);
    EXPECT_TRUE(edit->SelectOnEnter());
    EXPECT_TRUE(edit->CutPasteEnable());
    EXPECT_EQ(edit->BorderMouseColor(), static_cast<TColor>(0xC08080));
    EXPECT_EQ(edit->BorderActiveColor(), static_cast<TColor>(0xC08080));
    EXPECT_EQ(edit->BorderInactiveColor(), static_cast<TColor>(0xA7A7A7));
    EXPECT_EQ(edit->ColorFocused(), static_cast<TColor>(0xEAFFFF));
    EXPECT_EQ(edit->ColorEnabled(), clWindow);
    EXPECT_EQ(edit->ColorDisabled(), clBtnFace);
    EXPECT_EQ(edit->ShadLineColor(), static_cast<TColor>(0xF4F4F4));
    EXPECT_FALSE(edit->MouseOver());
}

// The two flat lines lie over the sunken edge: the outer one follows mouse and focus, the inner one
// and the client area the enabled and focused states.
TEST_F(ZJFEditTest, FrameLineAndClientFollowMouseFocusAndTheEnabledState) {
    // Only the hovered cases should show this colour on the outer line.
    edit->SetBorderMouseColor(kMouse);
    struct Case {
        const char* name;
        bool enabled, focused, hovered;
        TColor outer, inner, client, font;
    } cases[] = {
        {"Normal", true, false, false, 0xA7A7A7, 0xF4F4F4, ColorToRGB(clWindow), clWindowText},
        {"Hovered", true, false, true, kMouse, 0xF4F4F4, ColorToRGB(clWindow), clWindowText},
        {"Focused", true, true, false, 0xC08080, 0xF4F4F4, 0xEAFFFF, clWindowText},
        {"FocusedAndHovered", true, true, true, kMouse, 0xF4F4F4, 0xEAFFFF, clWindowText},
        {"DisabledAndHovered", false, false, true, 0xA7A7A7, ColorToRGB(clBtnFace), ColorToRGB(clBtnFace), 0x808080},
    };
    // Each case sets enabled, then focus, then hover. The disabled case gives the focus to the
    // other edit. Its hover must still leave the inactive frame and the disabled font colour.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetEnabled(c.enabled);
        Focus(c.focused ? static_cast<TWinControl*>(edit) : other);
        ASSERT_EQ(edit->Focused(), c.focused);
        if (c.hovered) vclMouseEnter(edit);
        else vclMouseLeave(edit);
        TBitmap bitmap;
        vclPaintControl(edit, &bitmap);
        // The control is 121 by 22, so column 120 and row 21 are its last. These points are
        // corners and edge midpoints of the outermost ring.
        for (TPoint p : {Point(0, 0), Point(60, 0), Point(120, 21), Point(0, 11)}) EXPECT_EQ(PixelAt(&bitmap, p.x, p.y), c.outer);
        // One pixel in from the outer ring, on the inner line.
        for (TPoint p : {Point(1, 1), Point(60, 20), Point(119, 11)}) EXPECT_EQ(PixelAt(&bitmap, p.x, p.y), c.inner);
        EXPECT_EQ(PixelAt(&bitmap, 60, 11), c.client);
        EXPECT_EQ(edit->Font()->Color(), c.font);
    }
}

TEST_F(ZJFEditTest, TypedCharactersPassTheFilters) {
    struct Case {
        const char* name;
        Filters filters;
        String typed, expected;
    } cases[] = {
        {"DigitsOnly", {.digits = true}, "a1b2 ", "12"},
        {"EnglishOnly", {.english = true}, "aЖb~ z", "ab~ z"},
        {"UpperCaseCyrillic", {.upper = true}, "abж", "ABЖ"},
        {"UpperCaseWithDigitsOnly", {.digits = true, .upper = true}, "a1", "1"},
        {"NoSpaces", {.noSpaces = true}, "a b", "ab"},
        {"MaxLengthInCharacters", {.maxLength = 3}, "абвг", "абв"},
    };
    // The edit is focused once. Each case then clears the text and types it again. For example,
    // maxLength 3 keeps "абв" from "абвг", which shows the limit counts characters, not bytes.
    Focus(edit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.filters);
        edit->SetText("");
        vclTypeText(edit, c.typed);
        EXPECT_EQ(edit->Text(), c.expected);
    }
    // Backspace passes the digit filter, and a key with Ctrl held passes unfiltered.
    Apply({.digits = true});
    edit->SetText("123");
    edit->SetSelStart(3);
    // The caret is at 3, so the backspace removes the '3' although it is no digit.
    vclKey(edit, VK_BACK, 0, U'\b');
    EXPECT_EQ(edit->Text(), "12");
    // The text is "12" by now, so a whole selection has length 2.
    vclKey(edit, 'A', ssCtrl);
    EXPECT_EQ(edit->SelLength(), 2) << "Ctrl+A selected everything";
}

// The filtered text replaces the selection and the clipboard keeps what the user copied.
TEST_F(ZJFEditTest, PastedTextIsFilteredAndTheClipboardKeepsWhatWasCopied) {
    struct Case {
        const char* name;
        Filters filters;
        String before;
        int selStart, selLength;
        String clipboard, expected;
    } cases[] = {
        {"DigitsOnly", {.digits = true}, "", 0, 0, "1 2a3", "123"},
        {"EnglishOnly", {.english = true}, "", 0, 0, "a\tb\r\nЖ~\x7f!", "ab~!"},
        {"UpperCase", {.upper = true}, "", 0, 0, "мир", "МИР"},
        {"RoomLeft", {.digits = true, .maxLength = 5}, "123", 3, 0, "45678", "12345"},
        {"CyrillicLongerThanTheRoom", {.maxLength = 4}, "аб", 2, 0, "вгде", "абвг"},
        {"FullEditWithASelection", {.digits = true, .maxLength = 5}, "12345", 1, 2, "9", "12345"},
        {"ReplacesTheSelection", {}, "abcdef", 1, 3, "XY", "aXYef"},
        {"LongerThanTheWholeLimit", {.maxLength = 3}, "", 0, 0, "a long text", "a l"},
    };
    Focus(edit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is set with no filters and the filters are applied afterwards, so "before" is
        // stored exactly as written.
        Apply({});
        edit->SetText(c.before);
        Apply(c.filters);
        edit->SetSelStart(c.selStart);
        edit->SetSelLength(c.selLength);
        Clipboard()->SetAsText(c.clipboard);
        // RoomLeft: "123" with limit 5 leaves room for 2, so only "45" of "45678" lands.
        // FullEditWithASelection: "12345" already fills the limit, and the paste is expected to
        // change nothing even though the selection covers two characters.
        vclKey(edit, 'V', ssCtrl);
        EXPECT_EQ(edit->Text(), c.expected);
        // The filtered text is never written back, so the clipboard still holds the raw text.
        EXPECT_EQ(Clipboard()->AsText(), c.clipboard);
    }

    // A picture on the clipboard: nothing lands, the picture stays, the selection too.
    Apply({});
    // With only a bitmap on the clipboard, the paste must leave the text, the whole selection and
    // the bitmap format as they were.
    edit->SetText("keep");
    edit->SelectAll();
    TBitmap picture;
    picture.SetSize(8, 8);
    Clipboard()->Assign(&picture);
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), "keep");
    EXPECT_EQ(edit->SelLength(), 4);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
}

TEST_F(ZJFEditTest, CutAndPasteAreRefusedWhenNotAllowed) {
    edit->SetText("text");
    edit->SelectAll();
    Clipboard()->SetAsText("copied");
    edit->SetCutPasteEnable(false);
    // Both messages return 0 when cut and paste are disabled. The text and clipboard checks after
    // the read-only part confirm nothing changed.
    EXPECT_EQ(edit->Perform(WM_PASTE), 0);
    EXPECT_EQ(edit->Perform(WM_CUT), 0);
    edit->SetCutPasteEnable(true);
    edit->SetReadOnly(true);
    edit->PasteFromClipboard();
    edit->CutToClipboard();
    EXPECT_EQ(edit->Text(), "text");
    EXPECT_EQ(Clipboard()->AsText(), "copied");
    edit->CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "text") << "copying is never restricted";
}

// DigitsOnlyMaxLengthOne: "a12" filters to "12", and the limit then cuts it to "1". EnglishOnly
// drops the tab as well as the Cyrillic letter.
TEST_F(ZJFEditTest, AssignedTextIsFilteredAndCutToMaxLength) {
    struct Case {
        const char* name;
        Filters filters;
        String assigned, expected;
    } cases[] = {
        {"NoSpaces", {.noSpaces = true}, "1 2 3", "123"},
        {"DigitsOnlyMaxLengthOne", {.digits = true, .maxLength = 1}, "a12", "1"},
        {"UpperCase", {.upper = true}, "abc ж", "ABC Ж"},
        {"EnglishOnly", {.english = true}, "aЖ\tb", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The edit is cleared with no filters, so only the assigned text meets the new filters.
        Apply({});
        edit->SetText("");
        Apply(c.filters);
        edit->SetText(c.assigned);
        EXPECT_EQ(edit->Text(), c.expected);
    }
}

// Text that gets past the filters another way is corrected to its digits, with the caret at the end;
// OnChange comes for the correction and for the change that caused it.
TEST_F(ZJFEditTest, DigitsOnlyCorrectsTheTextAfterAChange) {
    edit->SetDigitsOnly(true);
    std::vector<String> changes;
    edit->OnChange = [&](TObject*) { changes.push_back(edit->Text()); };
    // SetSelText goes round the key filter. Both OnChange calls record "12", so the handler
    // already sees the corrected text, and the caret ends at 2, the end.
    edit->SetSelText("a1b2");
    EXPECT_EQ(edit->Text(), "12");
    EXPECT_EQ(changes, (std::vector<String>{"12", "12"}));
    EXPECT_EQ(edit->SelStart(), 2);
}

TEST_F(ZJFEditTest, EnteringSelectsTheTextLeavingPutsTheCaretAtTheStart) {
    Focus(other);
    // AutoSelect is off, so the whole selection seen in OnEnter (9, the length of "some text")
    // comes from SelectOnEnter.
    edit->SetAutoSelect(false);
    edit->SetText("some text");
    std::vector<String> events;
    edit->OnEnter = [&](TObject*) { events.push_back("enter " + std::to_string(edit->SelLength())); };
    edit->OnExit = [&](TObject*) { events.push_back("exit " + std::to_string(edit->SelStart())); };
    Focus(edit);
    edit->SetSelStart(4);
    edit->SetSelLength(2);
    Focus(other);
    // The 2-character selection made at 4 is gone by the time OnExit runs, and the caret is at 0.
    EXPECT_EQ(events, (std::vector<String>{"enter 9", "exit 0"}));
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(edit->SelStart(), 0);
}

TEST_F(ZJFEditTest, KeysReachTheOwnEventsAfterTheFiltersAndHoverOnlyWhileEnabled) {
    Focus(edit);
    edit->SetUpperCase(true);
    std::vector<String> events;
    edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { events.push_back("down " + std::to_string(key)); };
    edit->OnKeyPress = [&](TObject*, char32_t& key) { events.push_back("press " + std::to_string(key)); };
    edit->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
    edit->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };
    // 81 is the code of 'Q'. OnKeyPress receives the typed 'q' already upper-cased.
    vclKey(edit, 'Q', 0, U'q');
    vclMouseEnter(edit);
    edit->SetEnabled(false);
    // After disabling, the leave raises no OnMouseLeave, yet MouseOver still ends false.
    vclMouseLeave(edit);
    EXPECT_FALSE(edit->MouseOver());
    EXPECT_EQ(events, (std::vector<String>{"down 81", "press 81", "enter"}));
}

// ---- Under a real X server ---------------------------------------------------------------------

namespace {

// A middle click pastes the primary selection, which another program owns, through each flat
// control's own paste: its filters, lengths and read-only rules apply, Text and OnChange follow, and
// the clipboard keeps its text.
class ZJFlatPasteUnderX : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Returns before building the form when there is no X server.
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 200);
        form->Show();
        ASSERT_TRUE(vclWaitFor([this] { return vclIsShown(form.get()); }, 5000));
        // Gives the clipboard known text that differs from every selection, so a paste from the
        // wrong source shows.
        Clipboard()->SetAsText("clip");
    }
    // Places the control and pastes the selection into it with a middle click at the client point
    // (the end of a short text); answers the texts its OnChange saw.
    template <class Control>
    std::vector<String> MiddleClick(Control* control, const String& selection, int x = 150) {
        // x 150 lies inside the 200-pixel-wide control, past the end of a short text, so the paste
        // lands at the end.
        control->SetParent(form.get());
        control->SetBounds(10, 10, 200, control->Height());
        std::vector<String> changes;
        control->OnChange = [&](TObject*) { changes.push_back(control->Text()); };
        bool released = false;
        control->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState, int, int) { released |= button == mbMiddle; };
        // The owner must hold the selection while the click happens. Events are then processed so
        // the ownership takes hold first.
        ForeignSelection owner(selection);
        EXPECT_TRUE(owner.Ready()) << "another program owns the primary selection";
        vclProcessEvents(50);
        // Button 2 is the middle button.
        EXPECT_TRUE(XClick(control, x, control->ClientHeight() / 2, 2));
        EXPECT_TRUE(vclWaitFor([&] { return released; }, 5000)) << "the control hears of the release";
        EXPECT_EQ(Clipboard()->AsText(), "clip") << "the clipboard keeps its text";
        // Both handlers capture this call's locals by reference, so they are cleared before those
        // locals go out of scope.
        control->OnMouseUp = nullptr;
        control->OnChange = nullptr;
        return changes;
    }
    std::unique_ptr<TForm> form;
};

}  // namespace

TEST_F(ZJFlatPasteUnderX, TheFlatEditsFiltersAndLengthApply) {
    struct Case {
        const char* name;
        std::function<void(TZJFEdit*)> setUp;
        const char* selection;
        const char* after;
    };
    const Case cases[] = {
        {"DigitsOnly", [](TZJFEdit* e) { e->SetDigitsOnly(true); }, "12 ab 34", "1234"},
        {"EnglishOnlyNoSpaces", [](TZJFEdit* e) { e->SetEnglishOnly(true), e->SetNoSpaces(true); }, "a b\tЖc~", "abc~"},
        {"UpperCaseMaxLength",
         [](TZJFEdit* e) {
             e->SetUpperCase(true);
             e->SetMaxLength(5);
             // "AB" plus the upper-cased "CDEFGH" meets limit 5, leaving room for three letters:
             // "ABCDE".
             e->SetText("AB");
         },
         "cdefgh", "ABCDE"},
        {"CutPasteDisabled", [](TZJFEdit* e) { e->SetCutPasteEnable(false); }, "cd", ""},
        {"ReadOnly", [](TZJFEdit* e) { e->SetReadOnly(true); }, "cd", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* edit = new TZJFEdit(form.get());
        c.setUp(edit);
        const String before = edit->Text();
        const auto changes = MiddleClick(edit, c.selection);
        EXPECT_EQ(edit->Text(), c.after);
        // OnChange must fire exactly when the text differs from before. In the disabled and
        // read-only cases it must stay silent.
        EXPECT_EQ(changes.empty(), before == c.after) << "OnChange follows the paste";
        // Each case uses a fresh edit, so its setup does not leak into the next case.
        delete edit;
    }
}

TEST_F(ZJFlatPasteUnderX, TheMemoTheSpinEditAndTheComboBoxKeepTheirRules) {
    auto* memo = new TZJFMemo(form.get());
    memo->SetHeight(60);
    // The memo stores the pasted "\n" as "\r\n", and its one OnChange sees that text.
    EXPECT_EQ(MiddleClick(memo, "one\ntwo", 20), (std::vector<String>{"one\r\ntwo"}));
    EXPECT_EQ(memo->Text(), "one\r\ntwo");

    auto* spin = new TZJFSpinEdit(form.get());
    // The text is cleared so a refused paste can be seen to leave it empty.
    spin->SetText("");
    spin->SetEditorEnabled(false);
    EXPECT_TRUE(MiddleClick(spin, "42", 20).empty());
    EXPECT_EQ(spin->Text(), "") << "EditorEnabled false allows no paste";
    spin->SetEditorEnabled(true);
    MiddleClick(spin, "42", 20);
    EXPECT_EQ(spin->Value(), 42);

    auto* combo = new TZJFComboBox(form.get());
    combo->SetMaxLength(4);
    // Limit 4 keeps "abcd" of "abcdef", and OnChange fires once.
    EXPECT_EQ(MiddleClick(combo, "abcdef", 20), std::vector<String>{"abcd"});
    combo->SetText("");
    combo->SetReadOnly(true);
    EXPECT_TRUE(MiddleClick(combo, "xyz", 20).empty());
    EXPECT_EQ(combo->Text(), "");
}
