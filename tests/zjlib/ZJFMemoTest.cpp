#include "zjlib/ZJFMemo.h"

#include "support/Harness.h"

#include <memory>

namespace {

constexpr TColor kMouse = 0x0000FF;

class ZJFMemoTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        memo = new TZJFMemo(form.get());
        memo->SetParent(form.get());
        memo->SetBounds(10, 10, 150, 80);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 120, 100, 21);
        form->Show();
        Application->ProcessMessages();
    }
    void Focus(TWinControl* control) {
        control->SetFocus();
        Application->ProcessMessages();
    }
    std::unique_ptr<TForm> form;
    TZJFMemo* memo = nullptr;
    TEdit* other = nullptr;
};

}  // namespace

// The outer line follows mouse and focus; the inner line takes the client colour of the state.
TEST_F(ZJFMemoTest, BorderAndClientFollowMouseFocusAndTheEnabledState) {
    memo->SetBorderMouseColor(kMouse);
    struct Case {
        const char* name;
        bool enabled, focused, hovered;
        TColor outer, client;
    } cases[] = {
        {"Normal", true, false, false, 0xA7A7A7, ColorToRGB(clWindow)},
        {"FocusedAndHovered", true, true, true, kMouse, 0xEAFFFF},
        {"FocusedMouseGone", true, true, false, 0xC08080, 0xEAFFFF},
        {"DisabledAndHovered", false, false, true, 0xA7A7A7, ColorToRGB(clBtnFace)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memo->SetEnabled(c.enabled);
        Focus(c.focused ? static_cast<TWinControl*>(memo) : other);
        if (c.hovered) vclMouseEnter(memo);
        else vclMouseLeave(memo);
        TBitmap bitmap;
        vclPaintControl(memo, &bitmap);
        for (TPoint p : {Point(0, 0), Point(75, 79), Point(149, 40)}) EXPECT_EQ(PixelAt(&bitmap, p.x, p.y), c.outer);
        for (TPoint p : {Point(1, 1), Point(75, 78), Point(148, 40)}) EXPECT_EQ(PixelAt(&bitmap, p.x, p.y), c.client);
    }
}

TEST_F(ZJFMemoTest, LeavingDropsTheSelectionAndPutsTheCaretFirst) {
    Focus(other);
    std::vector<String> log;
    memo->OnEnter = [&](TObject*) { log.push_back("enter " + std::to_string(memo->SelLength())); };
    memo->OnExit = [&](TObject*) { log.push_back("exit " + std::to_string(memo->SelStart())); };
    memo->SetText("first\r\nsecond");
    Focus(memo);
    memo->SetSelStart(3);
    memo->SetSelLength(6);
    Focus(other);
    EXPECT_EQ(memo->SelLength(), 0);
    EXPECT_EQ(memo->SelStart(), 0);
    EXPECT_EQ(log, (std::vector<String>{"enter 0", "exit 0"})) << "entering selects nothing";
}

TEST_F(ZJFMemoTest, QueriesOfTheCaretAndTheContent) {
    struct Case {
        const char* name;
        String text;
        int selStart, selLength;
        int line, column;
        bool empty, highlight, top, bottom;
    } cases[] = {
        {"Empty", "", 0, 0, 0, 0, true, true, true, false},
        {"OneLine", "abc", 1, 0, 0, 1, false, false, true, true},
        {"AllSelected", "ab\r\ncd", 0, 6, 1, 2, false, true, false, true},
        {"MiddleLine", "a\r\nbc\r\nd", 4, 0, 1, 1, false, false, false, false},
    };
    Focus(memo);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memo->SetText(c.text);
        memo->SetSelStart(c.selStart);
        memo->SetSelLength(c.selLength);
        EXPECT_EQ(memo->GetLine(), c.line);
        EXPECT_EQ(memo->GetColumn(), c.column);
        EXPECT_EQ(memo->GetEmpty(), c.empty);
        EXPECT_EQ(memo->GetHighlight(), c.highlight);
        EXPECT_EQ(memo->GetTopLine(), c.top);
        EXPECT_EQ(memo->GetBottomLine(), c.bottom);
    }
}

TEST_F(ZJFMemoTest, OnKeyPressComesFirstAndMayChangeTheCharacter) {
    memo->OnKeyPress = [](TObject*, char32_t& key) {
        if (key == U'a') key = U'б';
    };
    Focus(memo);
    vclTypeText(memo, "ab");
    EXPECT_EQ(memo->Text(), "бb");
}
