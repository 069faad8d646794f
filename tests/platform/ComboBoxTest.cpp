// The combo box: its field, its drop-down list and the notices both send.
#include "vcl/StdCtrls.h"

#include "support/Harness.h"
#include "vcl/Clipbrd.h"
#include "vcl/Bridge_p.h"

#include <QGuiApplication>
#include <QWindow>

#include <memory>

namespace {

// Records the notices in order, and what it was asked to draw.
class TLoggingCombo : public TComboBox {
public:
    using TComboBox::TComboBox;
    // Notices in the order they arrive. CloseUp adds the ItemIndex at close, so the log shows
    // whether the choice was made before or after the close-up.
    std::vector<String> Log;
    struct Item {
        int index;
        TOwnerDrawState state;
        TRect rect;
    };
    std::vector<Item> Drawn;
    // When set, ListWndProc drops LB_SETTOPINDEX, so opening the list does not scroll it to the
    // chosen item.
    bool SwallowTopIndex = false;
    // Counts WM_NCPAINT messages seen by ListWndProc, to show that the list's painting passes
    // through it.
    int ListPaints = 0;

protected:
    void DropDown() override { Log.push_back("dropdown"); }
    void CloseUp() override { Log.push_back("closeup " + std::to_string(ItemIndex())); }
    void Change() override { Log.push_back("change " + Text()); }
    void Click() override { Log.push_back("click"); }
    void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override {
        Drawn.push_back({index, state, rect});
        // Calls the base as well, so recording an item does not stop it from being painted.
        TComboBox::DrawItem(index, rect, state);
    }
    void ListWndProc(TMessage& message) override {
        if (message.Msg == WM_NCPAINT) ++ListPaints;
        if (message.Msg == LB_SETTOPINDEX && SwallowTopIndex) return;
        TComboBox::ListWndProc(message);
    }
};

class ComboBoxTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 300);
        combo = new TLoggingCombo(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(10, 10, 120, 21);
        // Ten items, more than the eight rows the list shows, so the list has something to scroll.
        for (const char* item : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"})
            combo->Items()->Add(item);
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 200, 100, 21);
        form->Show();
        Application->ProcessMessages();
    }
    // Looks up the control behind the list's handle and assumes that it is a TCustomControl.
    TCustomControl* List() { return static_cast<TCustomControl*>(FindControl(combo->ListHandle())); }
    // The middle of the list's row, at the list's client coordinates.
    TPoint Row(int row) { return Point(20, row * combo->ItemHeight() + combo->ItemHeight() / 2); }

    std::unique_ptr<TForm> form;
    TLoggingCombo* combo = nullptr;
    TEdit* other = nullptr;
};

}  // namespace

// The list opened in a modal window belongs to that window, so the modal state does not keep the
// mouse from it; and the field hears that the mouse left while the list held it.
TEST_F(ComboBoxTest, TheListTakesInputInAModalWindowAndTheFieldHearsTheMouseLeft) {
    auto* dialog = Construct<TForm>(Application);
    dialog->SetBounds(50, 50, 200, 120);
    auto* inDialog = new TComboBox(dialog);
    inDialog->SetParent(dialog);
    inDialog->SetBounds(10, 10, 120, 21);
    inDialog->Items()->Add("one");
    bool listBlocked = true;
    AnswerModal([&](TCustomForm*) {
        inDialog->SetDroppedDown(true);
        QWindow* list = vclWidgetOf(FindControl(inDialog->ListHandle()))->windowHandle();
        QWindow* modal = QGuiApplication::modalWindow();
        // Follows the list window's chain of transient parents. Reaching the modal window means
        // the list belongs to it and is not blocked.
        for (QWindow* w = list; w; w = w->transientParent())
            if (w == modal) listBlocked = false;
        inDialog->SetDroppedDown(false);
        dialog->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    EXPECT_FALSE(listBlocked);
    delete dialog;

    int leaves = 0;
    combo->OnMouseLeave = [&](TObject*) { ++leaves; };
    const TPoint inside = combo->ClientToScreen(Point(5, 5));
    const TPoint outside = other->ClientToScreen(Point(5, 5));
    struct Case {
        TPoint cursor;
        int leaves;
    };
    // The cursor is placed before the list closes. Inside the field no leave is sent; over the
    // other edit exactly one is.
    for (const Case& c : {Case{inside, 0}, Case{outside, 1}}) {
        leaves = 0;
        vclMouseEnter(combo);
        combo->SetDroppedDown(true);
        const POINT cursor{c.cursor.x, c.cursor.y};
        winSetFakeCursorPos(&cursor);
        combo->SetDroppedDown(false);
        // Passing nullptr ends the fake cursor before the next case.
        winSetFakeCursorPos(nullptr);
        EXPECT_EQ(leaves, c.leaves) << c.cursor.x << "," << c.cursor.y;
        vclMouseLeave(combo);
    }
}

// A press opens a list-style combo box and the list then holds the mouse: releasing over an item
// chooses it after the close-up; a press outside closes without a choice.
TEST_F(ComboBoxTest, TheMouseOpensTheListAndChoosesInIt) {
    combo->SetStyle(csDropDownList);
    vclMouseDown(combo, mbLeft, 30, 10);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_TRUE(combo->Focused());
    EXPECT_TRUE(vclIsShown(List()));
    EXPECT_EQ(List()->Height(), 8 * combo->ItemHeight() + 2) << "DropDownCount rows and the border";
    // The list's top lies one pixel below the field's bottom edge.
    EXPECT_EQ(List()->ClientToScreen(Point(0, 0)).y, combo->ClientToScreen(Point(0, combo->Height())).y + 1);
    vclMouseUp(combo, mbLeft, 30, 10);
    EXPECT_TRUE(combo->DroppedDown()) << "releasing over the field chooses nothing";
    vclMouseMove(List(), Row(2).x, Row(2).y);
    vclClick(List(), Row(2).x, Row(2).y);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "three");
    // The close-up comes first, and the click and change come after it.
    EXPECT_EQ(combo->Log, (std::vector<String>{"dropdown", "closeup 2", "click", "change three"}));

    combo->Log.clear();
    vclMouseDown(combo, mbLeft, 30, 10);
    vclMouseUp(combo, mbLeft, 30, 10);
    vclMouseDown(other, mbLeft, 5, 5);
    vclMouseUp(other, mbLeft, 5, 5);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 2);
    // A press outside only closes the list; ItemIndex stays 2 and no click or change is sent.
    EXPECT_EQ(combo->Log, (std::vector<String>{"dropdown", "closeup 2"}));
}

TEST_F(ComboBoxTest, KeysMoveTheSelectionOpenAndCloseTheList) {
    combo->SetStyle(csDropDownList);
    combo->SetFocus();
    vclKey(combo, VK_DOWN);
    vclKey(combo, VK_DOWN);
    // On a closed list-style box, each down arrow moves the selection and sends a click and then a
    // change.
    EXPECT_EQ(combo->Log, (std::vector<String>{"click", "change one", "click", "change two"}));
    combo->Log.clear();
    // The typed letter searches from the item after the current one, so "two" goes to "three",
    // then to "ten", then wraps round to "two".
    vclTypeText(combo, "t");
    EXPECT_EQ(combo->Text(), "three") << "the next item with that letter";
    vclTypeText(combo, "t");
    EXPECT_EQ(combo->Text(), "ten");
    vclTypeText(combo, "t");
    EXPECT_EQ(combo->Text(), "two") << "round from the end";

    combo->Log.clear();
    vclKey(combo, VK_DOWN, ssAlt);
    ASSERT_TRUE(combo->DroppedDown());
    vclKey(combo, VK_DOWN);
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "three");
    vclKey(combo, VK_RETURN, 0, U'\r');
    EXPECT_FALSE(combo->DroppedDown());
    // While the list is open, the down arrow sends click and change at once, and Enter only closes
    // the list.
    EXPECT_EQ(combo->Log, (std::vector<String>{"dropdown", "click", "change three", "closeup 2"}));
    vclKey(combo, VK_F4);
    // Escape closes the list and must not reach the form.
    vclKey(combo, VK_ESCAPE, 0, 27);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_TRUE(form->Showing());
}

// Code that sets the item or the text tells nothing; a list style shows only its items.
TEST_F(ComboBoxTest, ItemAndTextSetByCodeAreNoChange) {
    combo->SetItemIndex(3);
    EXPECT_EQ(combo->Text(), "four");
    // Index 10 is past the last of the ten items, so the choice is cleared along with the text.
    combo->SetItemIndex(10);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    combo->SetText("typed");
    EXPECT_EQ(combo->Text(), "typed");
    combo->SetStyle(csDropDownList);
    // In list style the text must match an item, ignoring case, and the item's own spelling is
    // shown. A text with no match clears the choice.
    combo->SetText("FIVE");
    EXPECT_EQ(combo->ItemIndex(), 4);
    EXPECT_EQ(combo->Text(), "five");
    combo->SetText("eleven");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    EXPECT_TRUE(combo->Log.empty());
    combo->Items()->Delete(9);
    combo->SetItemIndex(8);
    // Item 9 is deleted first so that the chosen item 8 is the last one; deleting it clears
    // ItemIndex.
    combo->Items()->Delete(8);
    EXPECT_EQ(combo->ItemIndex(), -1) << "the chosen item went";
}

TEST_F(ComboBoxTest, TheEditOfAnEditableComboTakesWhatIsTypedUnlessReadOnly) {
    combo->SetFocus();
    vclTypeText(combo, "ab");
    EXPECT_EQ(combo->Text(), "ab");
    EXPECT_EQ(combo->Log, (std::vector<String>{"change a", "change ab"}));
    vclKey(combo, VK_BACK, 0, U'\b');
    EXPECT_EQ(combo->Text(), "a");
    combo->SetMaxLength(2);
    vclTypeText(combo, "xyz");
    // With MaxLength 2 only "x" fits after "a"; "y" and "z" are dropped.
    EXPECT_EQ(combo->Text(), "ax");
    combo->Perform(EM_SETREADONLY, 1);
    vclTypeText(combo, "q");
    EXPECT_EQ(combo->Text(), "ax");

    combo->Log.clear();
    vclMouseDown(combo, mbLeft, 20, 10);
    vclMouseUp(combo, mbLeft, 20, 10);
    EXPECT_FALSE(combo->DroppedDown()) << "a press in the edit opens nothing";
    // Ten pixels in from the right edge, on the drop-down button.
    const int button = combo->Width() - 10;
    vclMouseDown(combo, mbLeft, button, 10);
    EXPECT_TRUE(combo->DroppedDown()) << "the button does";
    vclKey(combo, VK_DOWN);
    EXPECT_EQ(combo->Text(), "one");
    vclKey(combo, VK_ESCAPE, 0, 27);
    EXPECT_FALSE(combo->DroppedDown());
    vclMouseUp(combo, mbLeft, button, 10);
}

// The edit's clipboard keys and messages (the edit's own menu sends the messages) paste within
// MaxLength, cut and copy the selection, and leave a read-only edit as it is.
TEST_F(ComboBoxTest, TheClipboardMessagesWorkOnTheEditWithinMaxLengthUnlessReadOnly) {
    combo->SetFocus();
    combo->SetMaxLength(4);
    Clipboard()->SetAsText("hello\nworld");
    vclKey(combo, 'V', ssCtrl, 22);
    // The paste is cut to MaxLength 4, so "hello\nworld" becomes "hell" and sends one change.
    EXPECT_EQ(combo->Text(), "hell");
    EXPECT_EQ(combo->Log, std::vector<String>{"change hell"});
    vclKey(combo, 'A', ssCtrl, 1);
    combo->Perform(WM_CUT);
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ(Clipboard()->AsText(), "hell");
    vclKey(combo, VK_INSERT, ssShift);
    EXPECT_EQ(combo->Text(), "hell");

    combo->Perform(EM_SETREADONLY, 1);
    combo->Log.clear();
    Clipboard()->SetAsText("x");
    vclKey(combo, 'A', ssCtrl, 1);
    // A read-only edit ignores paste, cut and clear, and sends no change.
    for (UINT msg : {WM_PASTE, WM_CUT, WM_CLEAR}) combo->Perform(msg);
    EXPECT_EQ(combo->Text(), "hell");
    EXPECT_TRUE(combo->Log.empty());
    combo->Perform(WM_COPY);
    EXPECT_EQ(Clipboard()->AsText(), "hell") << "a read-only edit still copies";
}

// The owner-drawn field is the chosen item with odComboBoxEdit, selected and focused while the
// control has the focus; the list draws its items from the top index, the hot one selected.
TEST_F(ComboBoxTest, OwnerDrawnFieldAndItemsAreDrawnByTheControl) {
    combo->SetStyle(csOwnerDrawFixed);
    combo->SetItemHeight(15);
    // The height is the item height of 15 plus the edges, 21.
    EXPECT_EQ(combo->Height(), 21) << "the field's height and the edge";
    combo->SetItemIndex(1);
    TBitmap bitmap;
    vclPaintControl(combo, &bitmap);
    ASSERT_EQ(combo->Drawn.size(), 1u);
    EXPECT_EQ(combo->Drawn[0].index, 1);
    EXPECT_EQ(combo->Drawn[0].state, odComboBoxEdit);
    EXPECT_EQ(combo->Drawn[0].rect, Rect(3, 3, combo->Width() - 19, 18));

    combo->SetFocus();
    combo->Drawn.clear();
    vclPaintControl(combo, &bitmap);
    ASSERT_EQ(combo->Drawn.size(), 1u);
    EXPECT_EQ(combo->Drawn[0].state, odComboBoxEdit | odSelected | odFocused);

    combo->SetDroppedDown(true);
    combo->Drawn.clear();
    vclPaintControl(List(), &bitmap);
    // Eight rows are drawn from the top index of 1, which is the chosen item. Only the hot row is
    // selected.
    ASSERT_EQ(combo->Drawn.size(), 8u);
    EXPECT_EQ(combo->Drawn[0].index, 1) << "the list opens at the chosen item";
    EXPECT_EQ(combo->Drawn[0].state, odSelected | odFocused);
    EXPECT_EQ(combo->Drawn[1].state, 0u);
    // Each row's width leaves out the 2-pixel border and the 16-pixel scroll bar.
    EXPECT_EQ(combo->Drawn[1].rect, Rect(0, 15, combo->Width() - 2 - 16, 30)) << "left of the scroll bar";
    EXPECT_GE(combo->ListPaints, 1) << "the list's painting passes through the list procedure";
    combo->SetDroppedDown(false);
}

// The list's messages pass through ListWndProc: a descendant may keep the list from moving to the
// chosen item; the scroll bar and the wheel move it.
TEST_F(ComboBoxTest, TheListScrollsThroughItsMessages) {
    combo->SetItemIndex(6);
    combo->SetDroppedDown(true);
    // With ten items and eight rows the top index can be at most 2, so opening at item 6 stops at
    // 2.
    EXPECT_EQ(SendMessageA(combo->ListHandle(), LB_GETTOPINDEX, 0, 0), 2) << "as near the chosen item as the items allow";
    combo->SetDroppedDown(false);

    combo->SwallowTopIndex = true;
    // LB_SETTOPINDEX is swallowed, so SB_TOP sent while the list is closed decides where the list
    // opens.
    SendMessageA(combo->ListHandle(), WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    combo->SetDroppedDown(true);
    EXPECT_EQ(SendMessageA(combo->ListHandle(), LB_GETTOPINDEX, 0, 0), 0);
    SendMessageA(combo->ListHandle(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(SendMessageA(combo->ListHandle(), LB_GETTOPINDEX, 0, 0), 1);
    // One notch of the wheel down from 1 stops at 2, the top index of the last page.
    vclWheel(List(), -120);
    EXPECT_EQ(SendMessageA(combo->ListHandle(), LB_GETTOPINDEX, 0, 0), 2) << "no further than the last page";
    SendMessageA(combo->ListHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    EXPECT_EQ(SendMessageA(combo->ListHandle(), LB_GETTOPINDEX, 0, 0), 0);
    combo->SetDroppedDown(false);
}

// The system's look: the field in the control's colour, the button with a black arrow.
TEST_F(ComboBoxTest, TheFaceIsTheSystemsComboBox) {
    combo->SetStyle(csDropDownList);
    combo->SetColor(clYellow);
    TBitmap bitmap;
    vclPaintControl(combo, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 60, 10), clYellow);
    const TRect button = Rect(combo->Width() - 18, 2, combo->Width() - 2, 19);
    EXPECT_EQ(PixelAt(&bitmap, button.left + 8, (button.top + button.bottom) / 2), clBlack) << "the arrow";
    // Inside the button, away from the arrow, the pixel is the button face colour.
    EXPECT_EQ(PixelAt(&bitmap, button.left + 3, button.top + 3), ColorToRGB(clBtnFace));
    combo->SetEnabled(false);
    vclPaintControl(combo, &bitmap);
    // A disabled field shows the button face colour instead of the control's yellow.
    EXPECT_EQ(PixelAt(&bitmap, 60, 10), ColorToRGB(clBtnFace));
}
