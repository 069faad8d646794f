/*
 * Tests TZJComboBox on a shown form holding the items one, two and three. OnCloseUp appends the
 * text at that moment to Seen, so Seen records what the text was at each close.
 */
#include "zjlib/ZJComboBox.h"

#include "support/Harness.h"
#include "vcl/Forms.h"

#include <memory>

namespace {

class ZJComboBoxTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 300);
        combo = new TZJComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(10, 10, 120, 21);
        for (const char* item : {"one", "two", "three"}) combo->Items()->Add(item);
        combo->OnCloseUp = [this](TObject*) { Seen.push_back(combo->Text()); };
        form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        AppTest::TearDown();
    }
    // This maps the dropped list's window handle back to a control, so harness mouse calls can
    // target the list.
    TControl* List() { return FindControl(combo->ListHandle()); }

    std::unique_ptr<TForm> form;
    TZJComboBox* combo = nullptr;
    std::vector<String> Seen;
};

}  // namespace

// The editable style too: the text is the chosen item when OnCloseUp comes, and what was typed
// over it gives way to it; a list closed with no item chosen leaves the text.
TEST_F(ZJComboBoxTest, TheTextTakesTheListsItemAtTheCloseUp) {
    combo->SetText("typed");
    combo->SetDroppedDown(true);
    combo->SetDroppedDown(false);
    EXPECT_EQ(combo->Text(), "typed");
    combo->SetDroppedDown(true);
    // This is the vertical middle of the third row: with an item height of 16 it is 32 + 8 = 40,
    // inside "three".
    const int row = combo->ItemHeight() * 2 + combo->ItemHeight() / 2;
    vclMouseMove(List(), 20, row);
    vclClick(List(), 20, row);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "three");
    combo->SetFocus();
    vclTypeText(combo, "x");
    ASSERT_EQ(combo->Text(), "x");
    // The text "x" was typed over the choice, and closing without choosing an item puts back
    // "three", the item chosen last.
    combo->SetDroppedDown(true);
    combo->SetDroppedDown(false);
    EXPECT_EQ(combo->Text(), "three");
    EXPECT_EQ(Seen, (std::vector<String>{"typed", "three", "three"}));
}

TEST_F(ZJComboBoxTest, TheMouseComingAndGoingIsToldWhileEnabled) {
    String events;
    combo->OnMouseEnter = [&](TObject*) { events += "enter "; };
    combo->OnMouseLeave = [&](TObject*) { events += "leave "; };
    vclMouseEnter(combo);
    vclMouseLeave(combo);
    // Once the control is disabled, the enter and leave events that follow must not be raised.
    combo->SetEnabled(false);
    vclMouseEnter(combo);
    vclMouseLeave(combo);
    EXPECT_EQ(events, "enter leave ");
}
