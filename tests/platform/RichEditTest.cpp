// The rich edit: redo, the clipboard's question, the word breaks; and the memo's scrolling.
#include "vcl/ComCtrls.h"

#include "support/Harness.h"
#include "vcl/Clipbrd.h"

#include <memory>

namespace {

// A 200 by 100 rich edit on a shown form. ProcessMessages runs after Show, so the window is up
// before each test.
class RichEditTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 300);
        edit = new TRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 200, 100);
        form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        AppTest::TearDown();
    }
    // Sends EM_FINDWORDBREAK with the action code and a character position, and returns the edit's
    // answer.
    LRESULT Break(WPARAM code, int position) { return edit->Perform(EM_FINDWORDBREAK, code, position); }

    std::unique_ptr<TForm> form;
    TRichEdit* edit = nullptr;
};

}  // namespace

// Words are runs of letters and digits or of other characters; blanks follow the word before them
// when moving by words; a line break stands alone.
TEST_F(RichEditTest, WordBreaksFollowTheRunsOfTheText) {
    edit->SetText("hello, world\r\nnext");
    struct Case {
        WPARAM code;
        int position;
        LRESULT result;
    };
    // In "hello, world\r\nnext", 0 to 4 are letters, 5 is the comma, 6 the blank, 7 to 11 letters,
    // 12 and 13 the line break, and 18 the end. So moving right from 5 passes ", " to 7, from 12
    // passes the break alone to 14, and 99 clamps to 18. WB_CLASSIFY gives 3 for letters, 2 for
    // punctuation, and 1 with WBF_BREAKLINE for the break.
    const Case cases[] = {
        {WB_MOVEWORDRIGHT, 0, 5},  {WB_MOVEWORDRIGHT, 5, 7},  {WB_MOVEWORDRIGHT, 7, 12},
        {WB_MOVEWORDRIGHT, 12, 14}, {WB_MOVEWORDRIGHT, 18, 18}, {WB_MOVEWORDRIGHT, 99, 18},
        {WB_MOVEWORDLEFT, 14, 12}, {WB_MOVEWORDLEFT, 12, 7},  {WB_MOVEWORDLEFT, 7, 5},
        {WB_MOVEWORDLEFT, 0, 0},   {WB_LEFT, 7, 6},           {WB_LEFT, 10, 7},
        {WB_RIGHT, 7, 12},         {WB_RIGHT, 12, 14},        {WB_ISDELIMITER, 6, 1},
        {WB_ISDELIMITER, 7, 0},    {WB_CLASSIFY, 6, WBF_ISWHITE}, {WB_CLASSIFY, 12, 1 | WBF_BREAKLINE},
        {WB_CLASSIFY, 5, 2},       {WB_CLASSIFY, 0, 3},       {WB_LEFTBREAK, 7, 6},
        {WB_LEFTBREAK, 5, 5},      {WB_RIGHTBREAK, 6, 12},
    };
    for (const Case& c : cases) EXPECT_EQ(Break(c.code, c.position), c.result) << c.code << " at " << c.position;
    edit->SetText("Привет мир");
    // "Привет" is 6 characters but 12 UTF-8 bytes, and 7 is the position just after the blank.
    EXPECT_EQ(Break(WB_MOVEWORDRIGHT, 0), 7) << "positions count characters";
}

TEST_F(RichEditTest, WhatWasUndoneIsDoneAgain) {
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText("base");
    edit->SetFocus();
    edit->SetSelStart(4);
    EXPECT_EQ(edit->Perform(EM_CANREDO), FALSE);
    vclTypeText(edit, "x");
    vclKey(edit, 'Z', ssCtrl);
    ASSERT_EQ(edit->Text(), "base");
    EXPECT_EQ(edit->Perform(EM_CANREDO), TRUE);
    // Reset so that only the redo's change is counted: the redo must fire OnChange exactly once.
    changes = 0;
    vclKey(edit, 'Y', ssCtrl);
    EXPECT_EQ(edit->Text(), "basex");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->Perform(EM_CANREDO), FALSE);
    EXPECT_EQ(edit->Perform(EM_REDO), FALSE);
}

TEST_F(RichEditTest, ItCanPasteText) {
    Clipboard()->SetAsText("text");
    EXPECT_EQ(edit->Perform(EM_CANPASTE), TRUE);
    EXPECT_EQ(edit->Perform(EM_CANPASTE, CF_TEXT), TRUE);
    EXPECT_EQ(edit->Perform(EM_CANPASTE, CF_BITMAP), FALSE);
    TBitmap picture;
    picture.SetSize(4, 4);
    Clipboard()->Assign(&picture);
    // A picture replaces the text on the clipboard, and the edit accepts only text, so nothing can
    // be pasted.
    EXPECT_EQ(edit->Perform(EM_CANPASTE), FALSE);
    Clipboard()->Clear();
    EXPECT_EQ(edit->Perform(EM_CANPASTE), FALSE);
}

// The memo's lines scroll by WM_VSCROLL, the thumb's position a line; the caret stays.
TEST_F(RichEditTest, TheLinesScrollAndTheCaretStays) {
    String text;
    for (int line = 0; line < 60; ++line) text += "line " + std::to_string(line) + "\r\n";
    edit->SetText(text);
    edit->SetSelStart(9);
    edit->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20), 0);
    EXPECT_EQ(edit->Perform(EM_GETFIRSTVISIBLELINE), 20);
    edit->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(edit->Perform(EM_GETFIRSTVISIBLELINE), 21);
    edit->Perform(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    EXPECT_EQ(edit->Perform(EM_GETFIRSTVISIBLELINE), 0);
    EXPECT_EQ(edit->SelStart(), 9);
}
