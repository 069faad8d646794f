/*
 * Tests for TQXNFEdit, a one-line text field that shows only a window of its text and scrolls that
 * window to keep the caret in view. Each test builds a form holding a field 106 pixels wide in an
 * 8-point font. It then drives the field with key presses, mouse events and painting, and checks
 * the text, the caret and the visible window. Caret positions count from 1, so after 30 characters
 * the caret is 31. The last test checks the 15-pixel minimum size after loading and inside
 * TfrmDBGFs.
 */
#include "qxlib/QXNFEdit.h"

#include "qxlib/DBGFsFrm.h"

#include "support/Harness.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <memory>

namespace {

// The pop-up's field: 106 pixels wide, so 96 pixels of text.
class QXNFEditTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 200);
        edit = new TQXNFEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 106, 22);
        edit->Font()->SetName("DejaVu Sans");
        edit->Font()->SetSize(8);
    }

    // Measures on a 1x1 bitmap whose canvas takes the field's font, so expected widths follow the
    // font rather than fixed pixel counts.
    int Width(const String& text) {
        TBitmap measure;
        measure.SetSize(1, 1);
        measure.Canvas()->Font()->Assign(edit->Font());
        return measure.Canvas()->TextWidth(text);
    }

    // Converting to UCS-4 first sends each multi-byte character as one key, and every key must
    // come back zeroed, meaning the field consumed it.
    void Type(const String& text) {
        for (char32_t c : UnicodeStringToUCS4String(text)) {
            char32_t key = c;
            edit->ProcessKeyPress(key);
            EXPECT_EQ(key, 0u);
        }
    }

    // Returns the key after ProcessKeyDown: 0 means the field consumed it, the unchanged code
    // means it was left alone.
    WORD Press(WORD vk) {
        WORD key = vk;
        edit->ProcessKeyDown(key, 0);
        return key;
    }

    // All 30 characters are single-byte, so the byte offsets used with substr below match
    // character counts.
    String Typed30() { return "abcdefghijklmnopqrstuvwxyz0123"; }

    std::unique_ptr<TForm> form;
    TQXNFEdit* edit = nullptr;
};

}  // namespace

TEST_F(QXNFEditTest, TypingScrollsSoThatTheCaretStaysJustAfterTheLastVisibleCharacter) {
    Type(Typed30());
    EXPECT_EQ(edit->GetText(), Typed30());
    const String visible = edit->VisibleText();
    EXPECT_LE(Width(visible), 96);
    // The window must be the longest tail that fits: the visible characters plus the one before
    // them must be wider than 96 pixels, e.g. with 14 visible the 15 characters from the 16th on.
    EXPECT_GT(Width(UTF8Copy(Typed30(), 30 - UTF8Length(visible), UTF8Length(visible) + 1)), 96);
    EXPECT_EQ(Typed30().substr(30 - visible.size()), visible);  // the end of the text
    // The caret is just past the last character, and VisibleCaret counts from the window's left
    // edge, one past its visible characters.
    EXPECT_EQ(edit->Caret(), 31);
    EXPECT_EQ(edit->VisibleCaret(), UTF8Length(visible) + 1);

    EXPECT_EQ(Press(VK_HOME), 0);
    EXPECT_EQ(edit->Caret(), 1);
    EXPECT_EQ(edit->VisibleCaret(), 1);
    EXPECT_EQ(Typed30().substr(0, edit->VisibleText().size()), edit->VisibleText());
    EXPECT_LE(Width(edit->VisibleText()), 96);
}

TEST_F(QXNFEditTest, BackspaceAtTheWindowsLeftEdgeDeletesNothing) {
    Type(Typed30());
    const int visible = UTF8Length(edit->VisibleText());
    for (int i = 0; i < visible; ++i) Press(VK_LEFT);  // the caret walks to the window's left edge
    EXPECT_EQ(edit->VisibleCaret(), 1);
    const int caret = edit->Caret();
    Press(VK_LEFT);  // one more scrolls the window left by one character
    EXPECT_EQ(edit->Caret(), caret - 1);
    EXPECT_EQ(edit->VisibleCaret(), 1);
    // The caret sits at the window's left edge with hidden characters before it, yet backspace is
    // consumed and removes nothing.
    char32_t backspace = 8;
    edit->ProcessKeyPress(backspace);
    EXPECT_EQ(backspace, 0u);
    EXPECT_EQ(edit->GetText(), Typed30());

    Press(VK_RIGHT);
    edit->ProcessKeyPress(backspace = 8);  // with the caret one in, the character before it goes
    EXPECT_EQ(UTF8Length(edit->GetText()), 29);
    // The caret was at caret - 1, moved to caret, and the deletion brings it back to caret - 1.
    EXPECT_EQ(edit->Caret(), caret - 1);
}

TEST_F(QXNFEditTest, EditingInsideTheTextKeepsTheCaretOnItsCharacter) {
    Type("hello");
    Press(VK_LEFT);
    Press(VK_LEFT);  // before the second "l"
    Type("X");
    EXPECT_EQ(edit->GetText(), "helXlo");
    // Caret 5 stays before the second "l", which moved one place right when X was inserted.
    EXPECT_EQ(edit->Caret(), 5);
    EXPECT_EQ(edit->VisibleCaret(), 5);
    Press(VK_DELETE);
    EXPECT_EQ(edit->GetText(), "helXo");
    // Delete removes the character after the caret, so the caret number does not change.
    EXPECT_EQ(edit->Caret(), 5);
    Press(VK_END);
    EXPECT_EQ(edit->Caret(), 6);
    EXPECT_EQ(Press(VK_DELETE), 0);  // after the end: nothing, still consumed
    EXPECT_EQ(edit->GetText(), "helXo");
    EXPECT_EQ(Press(VK_F3), VK_F3);  // left alone
    char32_t tab = 9;
    edit->ProcessKeyPress(tab);
    // Tab comes back unchanged, so the field leaves it to its owner.
    EXPECT_EQ(tab, 9u);
}

TEST_F(QXNFEditTest, MaxLengthLimitsTypingAndCutsTheText) {
    // A negative limit is stored as 0, and 0 does not cut the six-character text set next.
    edit->SetMaxLength(-4);
    EXPECT_EQ(edit->MaxLength(), 0);
    edit->SetText("abcdef");
    edit->SetMaxLength(4);
    EXPECT_EQ(edit->GetText(), "abcd");
    // Cutting to four characters puts the caret just after the last kept one.
    EXPECT_EQ(edit->Caret(), 5);
    Type("x");  // full: ignored, still consumed
    EXPECT_EQ(edit->GetText(), "abcd");
    edit->SetText("Привет мир");
    // The cut counts characters, not bytes: four Cyrillic letters take eight UTF-8 bytes.
    EXPECT_EQ(edit->GetText(), "Прив");
}

TEST_F(QXNFEditTest, ThePressedCharacterGetsTheCaretAndTheCaretIsATriangleUnderIt) {
    form->Show();
    Application->ProcessMessages();
    edit->SetText("abcd");
    vclMouseEnter(edit);
    // The text starts 4 pixels in, so "b" spans from the end of "a" to the end of "ab"; pressing
    // its middle gives it the caret.
    const int bStart = 4 + Width("a"), bEnd = 4 + Width("ab");
    vclMouseDown(edit, mbLeft, (bStart + bEnd) / 2, 10);
    vclMouseUp(edit, mbLeft, (bStart + bEnd) / 2, 10);
    EXPECT_EQ(edit->Caret(), 2);
    EXPECT_EQ(edit->VisibleCaret(), 2);

    TBitmap bitmap;
    vclPaintControl(edit, &bitmap);
    // The triangle is centred on "b" in the 22-pixel field: its tip is 5 rows above the bottom, it
    // is wider 3 rows above, and 2 rows above is background.
    const int c = bStart + (bEnd - bStart) / 2;
    EXPECT_EQ(PixelAt(&bitmap, c, 22 - 5), clMaroon);  // the tip
    EXPECT_EQ(PixelAt(&bitmap, c - 2, 22 - 3), clMaroon);
    EXPECT_EQ(PixelAt(&bitmap, c, 22 - 2), ColorToRGB(clWindow));
    EXPECT_EQ(PixelAt(&bitmap, 0, 5), static_cast<TColor>(0xC08080));  // hovered: the active border

    vclClick(edit, 2, 10);  // the left margin with the window at the start: stays
    EXPECT_EQ(edit->Caret(), 1);
    vclClick(edit, 100, 10);  // right of the text: its last character
    EXPECT_EQ(edit->Caret(), 4);
    vclMouseLeave(edit);
    vclClick(edit, 6, 10);  // not hovered: nothing
    EXPECT_EQ(edit->Caret(), 4);
}

TEST_F(QXNFEditTest, TheFieldIsNeverSmallerThan15PixelsOnceLoadedAndInTheFindFrame) {
    TfrmDBGFs* frame = new TfrmDBGFs(form.get());
    frame->SetParent(form.get());
    // Asking the find frame's field for 4x3 pixels still gives 15x15.
    frame->edStr->SetBounds(30, 6, 4, 3);
    EXPECT_EQ(frame->edStr->Width(), 15);
    EXPECT_EQ(frame->edStr->Height(), 15);

    // Each case gives the constraints and size set while loading, then the values expected after
    // EndLoading.
    struct Case {
        const char* name;
        int minWidth, minHeight, width, height;
        int loadedMinWidth, loadedMinHeight, loadedWidth, loadedHeight;
    };
    for (const Case& c : {Case{"no limits, loaded small", 0, 0, 8, 5, 15, 15, 15, 15},
                          Case{"larger limits stay", 20, 16, 30, 18, 20, 16, 30, 18},
                          Case{"one side below", 40, 3, 50, 10, 40, 15, 50, 15}}) {
        SCOPED_TRACE(c.name);
        TQXNFEdit* field = new TQXNFEdit(form.get());
        field->BeginLoading();
        field->SetParent(form.get());
        field->Constraints().MinWidth = c.minWidth;
        field->Constraints().MinHeight = c.minHeight;
        field->SetBounds(0, 40, c.width, c.height);
        // EndLoading raises each minimum below 15 to 15 and grows the size to match, while larger
        // minimums and sizes stay.
        field->EndLoading();
        EXPECT_EQ(field->Constraints().MinWidth, c.loadedMinWidth);
        EXPECT_EQ(field->Constraints().MinHeight, c.loadedMinHeight);
        EXPECT_EQ(field->Width(), c.loadedWidth);
        EXPECT_EQ(field->Height(), c.loadedHeight);
        // Shrinking to 1x1 afterwards shows that the raised minimums still hold.
        field->SetBounds(0, 40, 1, 1);
        EXPECT_EQ(field->Width(), c.loadedMinWidth);
        EXPECT_EQ(field->Height(), c.loadedMinHeight);
    }
}
