/*
 * Checks that TMaskEdit fits text into its mask, both text set by code and text typed, pasted or
 * deleted through real key and clipboard messages. Each test reads back EditText, Text, the
 * selection and the beeps recorded in Tones. The fixture shows a form holding one masked edit and
 * empties the clipboard. Each test sets its mask before anything else, because the mask decides
 * where later text and keys land. Focus has to run before keys are sent, since the edit only gets
 * them while it holds the focus.
 */
#include "vcl/Mask.h"

#include "support/Harness.h"
#include "vcl/Clipbrd.h"

#include <memory>

namespace {

class MaskEditTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The form has no owner, so the unique_ptr frees it when the fixture ends, and the edit
        // goes with it because the form owns it.
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        edit = new TMaskEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 150, 21);
        form->Show();
        // Lets the form finish showing, so that a later SetFocus reaches a window that already
        // exists.
        Application->ProcessMessages();
        // An empty clipboard means a paste in one test never sees text left over from another.
        Clipboard()->SetAsText("");
    }

    // Focuses the edit with the caret at the position.
    void Focus(int position) {
        edit->SetFocus();
        Application->ProcessMessages();
        // The selection is set only after the focus messages have been handled, so the focus
        // change cannot move it again. A one-character selection is how the caret stands on a
        // place.
        edit->SetSelStart(position);
        edit->SetSelLength(1);
    }
    void Type(const String& text) { vclTypeText(edit, text); }
    // Sends both the key and its character, as a real Backspace press would.
    void Backspace() { vclKey(edit, VK_BACK, 0, U'\b'); }

    std::unique_ptr<TForm> form;
    TMaskEdit* edit = nullptr;
};

}  // namespace

// Text set by code is laid into the mask's places; Text saves the literals only when the mask says so.
TEST_F(MaskEditTest, TextIsFittedIntoTheMaskPlaceByPlace) {
    // value is passed to SetText; editText is what the control then shows, blanks included; text
    // is what Text returns.
    struct Case {
        const char* mask;
        const char* value;
        const char* editText;
        const char* text;
    };
    // Each mask string reads mask;saves-literals;blank-character. With "99/99;1;_" and "1205", the
    // value is laid over the mask one position at a time. '1' and '2' fill the digit places, '0'
    // falls on the separator's position and is dropped, and '5' fills the third place, leaving
    // "12.5_". Text turns the blank into a space. Under ";0" only the places are filled and
    // returned. A character that fits no place, like the 'a' in "a1", leaves the blank.
    const Case cases[] = {
        {"!99.99.9999;1; ", "", "  .  .    ", "  .  .    "},
        {"!99.99.9999;1; ", "05.03.2007", "05.03.2007", "05.03.2007"},
        {"99/99;1;_", "1205", "12.5_", "12.5 "},
        {"(000) 000-0000;0;_", "5551234567", "(555) 123-4567", "5551234567"},
        {"(000) 000-0000;0;_", "555", "(555) ___-____", "555       "},
        {">LL<ll;1;_", "abCD", "ABcd", "ABcd"},
        {"00;1;*", "a1", "*1", " 1"},
        {"\\A00;1;_", "x12", "A12", "A12"},
        {"cc_c;1;_", "ab-c", "ab c", "ab c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        edit->SetEditMask(c.mask);
        edit->SetText(c.value);
        EXPECT_EQ(edit->EditText(), c.editText);
        EXPECT_EQ(edit->Text(), c.text);
    }
    // With an empty mask the edit stops masking and gives the text back as it was set.
    edit->SetEditMask("");
    edit->SetText("free text");
    EXPECT_FALSE(edit->IsMasked());
    EXPECT_EQ(edit->Text(), "free text");
}

TEST_F(MaskEditTest, SettingTheSameTextAgainChangesNothing) {
    edit->SetEditMask("00-00;1;_");
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText("12");
    // "12-__" lays out the same as "12", so neither this call nor the next one fires OnChange.
    edit->SetText("12-__");
    edit->SetText("12");
    EXPECT_EQ(changes, 1);
}

// Typing overwrites the place at the caret and moves past the literals; the next literal typed
// moves there too; what fits no place beeps and changes nothing.
TEST_F(MaskEditTest, TypingFillsPlacesSkipsLiteralsAndBeepsAtWhatDoesNotFit) {
    edit->SetEditMask("!99.99.9999;1; ");
    Focus(0);
    Type("05");
    EXPECT_EQ(edit->EditText(), "05.  .    ");
    EXPECT_EQ(edit->SelStart(), 3) << "past the dot";
    EXPECT_EQ(edit->SelLength(), 1) << "the caret shows as the character it stands on";
    Type("x");
    EXPECT_EQ(edit->EditText(), "05.  .    ");
    EXPECT_EQ(Tones.size(), 1u);
    // '3' fills the first place after the dot. The typed '.' stands on a place, so the caret jumps
    // past the next literal dot and leaves that place blank. "07" then fills the year.
    Type("3.07");
    EXPECT_EQ(edit->EditText(), "05.3 .07  ");
    Focus(0);
    Type(" 5");
    EXPECT_EQ(edit->EditText(), " 5.3 .07  ") << "a blank goes into a place that may stay empty";

    edit->SetEditMask("00-LL;1;_");
    edit->SetText("");
    Focus(0);
    // The blank is refused by a required digit place and 'a' by a digit place, so there are two
    // more beeps, three in all. The caret stays on place 1.
    Type(" 1a");
    EXPECT_EQ(edit->EditText(), "1_-__") << "no blank in a required place, no letter in a digit's";
    EXPECT_EQ(Tones.size(), 3u);
    // After '2' the caret skips the '-' literal; 'L' places take the Cyrillic letter as well as
    // the Latin one.
    Type("2яz");
    EXPECT_EQ(edit->EditText(), "12-яz");
    Type("3");
    EXPECT_EQ(edit->EditText(), "12-яz") << "the end of the mask";
}

TEST_F(MaskEditTest, SelectedTextIsEmptiedBeforeTheTypedCharacter) {
    edit->SetEditMask("00-00;1;_");
    edit->SetText("12-34");
    Focus(0);
    // Typing over the whole selection blanks every place first, so the '9' lands in place 0 and
    // the rest stay blank.
    edit->SelectAll();
    Type("9");
    EXPECT_EQ(edit->EditText(), "9_-__");
}

TEST_F(MaskEditTest, BackspaceDeleteAndArrowsWorkPlaceByPlace) {
    edit->SetEditMask("00-00;1;_");
    edit->SetText("12-34");
    // The caret starts past the last place. Each Backspace blanks the place before the caret and
    // moves onto it.
    Focus(5);
    Backspace();
    EXPECT_EQ(edit->EditText(), "12-3_");
    EXPECT_EQ(edit->SelStart(), 4);
    Backspace();
    Backspace();
    EXPECT_EQ(edit->EditText(), "1_-__") << "the literal is passed over";
    EXPECT_EQ(edit->SelStart(), 1);
    // Right jumps from place 1 over the literal at 2 to place 3; Left makes the same jump back.
    vclKey(edit, VK_RIGHT);
    EXPECT_EQ(edit->SelStart(), 3);
    vclKey(edit, VK_LEFT);
    EXPECT_EQ(edit->SelStart(), 1);
    vclKey(edit, VK_HOME);
    vclKey(edit, VK_DELETE);
    EXPECT_EQ(edit->EditText(), "__-__");
    EXPECT_EQ(edit->SelStart(), 0);
    // End puts the caret after the last place, where there is no character to select, so the
    // selection length is 0.
    vclKey(edit, VK_END);
    EXPECT_EQ(edit->SelStart(), 5);
    EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(MaskEditTest, EscAbandonsWhatWasTypedSinceTheTextWasSet) {
    edit->SetEditMask("00-00;1;_");
    edit->SetText("12-34");
    Focus(0);
    Type("99");
    EXPECT_EQ(edit->EditText(), "99-34");
    // Escape goes back to the text last passed to SetText and selects all five characters.
    vclKey(edit, VK_ESCAPE, 0, U'\x1b');
    EXPECT_EQ(edit->EditText(), "12-34");
    EXPECT_EQ(edit->SelLength(), 5);
}

TEST_F(MaskEditTest, PasteTypesTheClipboardThroughTheMaskAndCutEmptiesPlaces) {
    edit->SetEditMask("00-00;1;_");
    Focus(0);
    // The paste is typed one character at a time: "12" fills the first places, 'a' is refused, the
    // caret passes the dash and "34" fills the rest. Nothing that follows finds a free place.
    Clipboard()->SetAsText("12a34\r\n56");
    vclKey(edit, 'V', ssCtrl);
    EXPECT_EQ(edit->EditText(), "12-34");
    edit->SetSelStart(3);
    edit->SetSelLength(2);
    // Cut puts the selected places on the clipboard and blanks them, leaving the literal and the
    // first places alone.
    vclKey(edit, 'X', ssCtrl);
    EXPECT_EQ(Clipboard()->AsText(), "34");
    EXPECT_EQ(edit->EditText(), "12-__");
    // A read-only edit takes neither a paste nor a typed character.
    edit->SetReadOnly(true);
    vclKey(edit, 'V', ssCtrl);
    Type("5");
    EXPECT_EQ(edit->EditText(), "12-__");
}

TEST_F(MaskEditTest, KeyEventsComeFirstAndMaySwallowTheKey) {
    edit->SetEditMask("00;1;_");
    // OnKeyPress runs before the mask sees the character. Setting the key to 0 drops the '1', and
    // the '2' is typed as '7' into place 0, which the caret never left.
    edit->OnKeyPress = [](TObject*, char32_t& key) {
        if (key == U'1') key = 0;
        if (key == U'2') key = U'7';
    };
    // OnKeyDown setting the key to 0 keeps Delete from blanking place 0.
    edit->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
        if (key == VK_DELETE) key = 0;
    };
    Focus(0);
    Type("12");
    EXPECT_EQ(edit->EditText(), "7_");
    Focus(0);
    vclKey(edit, VK_DELETE);
    EXPECT_EQ(edit->EditText(), "7_");
}
