#include "zjlib/ZJFComboBox.h"

#include "support/Harness.h"
#include "vcl/Clipbrd.h"
#include "zjlib/Fclr.h"

#include <memory>

namespace {

constexpr TColor kMouse = 0x0000FF;

class ZJFComboBoxTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 300);
        combo = new TZJFComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(10, 10, 120, 22);
        combo->OnChange = [this](TObject*) { log.push_back("change " + combo->Text()); };
        combo->OnKeyDown = [this](TObject*, WORD& key, TShiftState) { log.push_back("keydown " + std::to_string(key)); };
        combo->OnKeyPress = [this](TObject*, char32_t& key) { log.push_back("keypress " + std::to_string(key)); };
        combo->OnCloseUp = [this](TObject*) { log.push_back("closeup"); };
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 200, 100, 21);
        form->Show();
        Application->ProcessMessages();
    }
    // The text editor's size box.
    void SizeBox() {
        combo->SetStyle(csOwnerDrawFixed);
        combo->SetItemHeight(15);
        for (const char* size : {"8", "9", "10", "11", "12", "14", "16", "18"}) combo->Items()->Add(size);
    }
    void Focus(TWinControl* control) {
        control->SetFocus();
        Application->ProcessMessages();
    }
    TWinControl* List() { return FindControl(combo->ListHandle()); }

    std::unique_ptr<TForm> form;
    TZJFComboBox* combo = nullptr;
    TEdit* other = nullptr;
    std::vector<String> log;
};

}  // namespace

TEST_F(ZJFComboBoxTest, Defaults) {
    EXPECT_EQ(combo->DropDownCount(), 8);
    EXPECT_EQ(combo->Style(), csDropDown);
    combo->SetStyle(csOwnerDrawFixed);
    EXPECT_EQ(combo->Height(), 22) << "the field of the default item height";
    EXPECT_EQ(combo->BarColor1(), static_cast<TColor>(0xB56A6A));
    EXPECT_EQ(combo->BarColor2(), static_cast<TColor>(0xC99292));
    EXPECT_EQ(combo->MarkMouseColor(), static_cast<TColor>(0x804000));
    EXPECT_EQ(combo->MarkActiveColor(), clBlack);
    EXPECT_EQ(combo->BtnActiveColor(), static_cast<TColor>(0xCF9E9E));
    EXPECT_EQ(combo->BtnDisableColor(), static_cast<TColor>(0xDADADA));
    EXPECT_FALSE(combo->SpaceUpDown());
}

// Frame, inner line, button and arrow by state; the arrow of a hovered combo box is the mark
// colour while closed and the down colour while open.
TEST_F(ZJFComboBoxTest, FrameAndButtonFollowMouseFocusTheListAndTheEnabledState) {
    SizeBox();
    combo->SetItemIndex(0);
    combo->SetBorderMouseColor(kMouse);
    const int w = combo->Width(), h = combo->Height();
    const TRect button = Rect(w - 18, 2, w - 2, h - 2);
    const int cx = button.left + 8, cy = button.top + (button.bottom - button.top) / 2;
    struct Case {
        const char* name;
        bool enabled, focused, hovered, open;
        TColor outer, inner, outline, face, mark;
    } cases[] = {
        {"Normal", true, false, false, false, 0xA7A7A7, 0xF4F4F4, 0xA7A7A7, 0xCDCDCD, 0x804000},
        {"Focused", true, true, false, false, 0xC08080, 0xF4F4F4, 0xC08080, 0xCF9E9E, 0x804000},
        {"FocusedOpen", true, true, false, true, 0xC08080, 0xF4F4F4, 0xC08080, 0xCF9E9E, clBlack},
        {"FocusedHovered", true, true, true, false, kMouse, 0xF4F4F4, kMouse, 0xCDCDCD, 0x804000},
        {"FocusedHoveredOpen", true, true, true, true, kMouse, 0xF4F4F4, kMouse, 0xCDCDCD, clWhite},
        {"Disabled", false, false, true, false, 0xA7A7A7, ColorToRGB(clBtnFace), 0xA7A7A7, 0xDADADA, 0x808080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        combo->SetEnabled(c.enabled);
        Focus(c.focused ? static_cast<TWinControl*>(combo) : other);
        if (c.hovered) vclMouseEnter(combo);
        else vclMouseLeave(combo);
        combo->SetDroppedDown(c.open);
        TBitmap bitmap;
        vclPaintControl(combo, &bitmap);
        EXPECT_EQ(PixelAt(&bitmap, 0, 0), c.outer);
        EXPECT_EQ(PixelAt(&bitmap, w - 1, 10), c.outer);
        EXPECT_EQ(PixelAt(&bitmap, 1, 1), c.inner);
        EXPECT_EQ(PixelAt(&bitmap, 5, h - 1), c.open ? 0xEAFFFF : c.outer) << "the field opens into the list";
        EXPECT_EQ(PixelAt(&bitmap, button.left, button.top + 5), c.outline);
        EXPECT_EQ(PixelAt(&bitmap, button.left + 2, button.top + 2), c.face);
        for (TPoint p : {Point(cx - 2, cy - 1), Point(cx + 2, cy - 1), Point(cx, cy), Point(cx, cy + 1)})
            EXPECT_EQ(PixelAt(&bitmap, p.x, p.y), c.mark);
        EXPECT_EQ(PixelAt(&bitmap, cx + 1, cy + 1), c.face) << "a downward triangle";
        combo->SetDroppedDown(false);
    }
}

// The gradient face fades from the face colour at the top to white at the bottom; a list style
// with no item shows the control's colour over the system's edge.
TEST_F(ZJFComboBoxTest, GradientButtonAndAnEmptyListStyleField) {
    SizeBox();
    combo->SetGradient(true);
    Focus(other);
    TBitmap bitmap;
    vclPaintControl(combo, &bitmap);
    const int w = combo->Width();
    EXPECT_EQ(PixelAt(&bitmap, w - 15, 3), 0xCDCDCD);
    EXPECT_EQ(PixelAt(&bitmap, w - 15, combo->Height() - 4), clWhite);
    EXPECT_EQ(PixelAt(&bitmap, 2, 5), ColorToRGB(clWindow)) << "no sunken edge under the flat lines";
}

// The list is framed in the active border colour; with DropDownCount 8 it stays at its top for
// the ninth item, and moves to the tenth.
TEST_F(ZJFComboBoxTest, TheListIsFramedAndKeepsItsTopUpToItemDropDownCount) {
    combo->SetStyle(csOwnerDrawFixed);
    for (int i = 0; i < 20; ++i) combo->Items()->Add("item " + std::to_string(i));
    combo->SetItemIndex(8);
    combo->SetDroppedDown(true);
    EXPECT_EQ(SendMessageA(combo->ListHandle(), LB_GETTOPINDEX, 0, 0), 0);
    TBitmap bitmap;
    vclPaintControl(List(), &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), 0xC08080);
    EXPECT_EQ(PixelAt(&bitmap, List()->Width() - 1, List()->Height() - 1), 0xC08080);
    combo->SetDroppedDown(false);
    combo->SetItemIndex(9);
    combo->SetDroppedDown(true);
    EXPECT_EQ(SendMessageA(combo->ListHandle(), LB_GETTOPINDEX, 0, 0), 9);
    combo->SetDroppedDown(false);
}

// A selected item stands on the bar's gradient in white (or on the highlight colour with
// OwnerDrawTextSolid), with no focus rectangle; the others in the enabled font colour.
TEST_F(ZJFComboBoxTest, ItemsAreDrawnOnTheBarWithoutAFocusRectangle) {
    SizeBox();
    combo->SetItemIndex(2);
    Focus(combo);
    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(combo, &bitmap);
    const TRect field = Rect(3, 3, combo->Width() - 19, 18);
    TBitmap bar;
    bar.SetSize(combo->Width(), combo->Height());
    zjFillGradient(bar.Canvas()->Handle(), field.left, field.top, field.right, field.bottom, 0xB56A6A, 0xC99292, true);
    for (TPoint p : {field.TopLeft(), Point(field.right - 1, field.bottom - 1), Point(field.left + 5, field.bottom - 1)})
        EXPECT_EQ(PixelAt(&bitmap, p.x, p.y), PixelAt(&bar, p.x, p.y)) << "the bar, with no focus rectangle over it";
    auto drawn = recorder.Drawn("10");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].textColor, 0xFFFFFFu);
    EXPECT_EQ(drawn[0].rect, Rect(field.left + 2, field.top, field.right - 2, field.bottom));
    EXPECT_EQ(drawn[0].flags, DT_END_ELLIPSIS);
    EXPECT_EQ(drawn[0].bkMode, TRANSPARENT);

    combo->SetOwnerDrawTextSolid(true);
    vclPaintControl(combo, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, field.left + 1, field.top + 1), ColorToRGB(clHighlight));
    combo->SetColorEnabledFnt(clRed);
    combo->SetDroppedDown(true);
    vclPaintControl(List(), &bitmap);
    auto eight = recorder.Drawn("8");
    ASSERT_FALSE(eight.empty());
    EXPECT_EQ(eight.back().textColor, static_cast<DWORD>(clRed)) << "an item not chosen";
    combo->SetDroppedDown(false);
}

// Typing 1 in the size box chooses "10", the first item starting with it, and again "10"; Delete
// clears the choice unless IgnoreDelKey, when OnKeyDown gets it; Enter reaches no event.
TEST_F(ZJFComboBoxTest, KeysOfTheSizeBox) {
    SizeBox();
    Focus(combo);
    vclTypeText(combo, "1");
    EXPECT_EQ(combo->Text(), "10");
    vclTypeText(combo, "1");
    EXPECT_EQ(combo->Text(), "10") << "the search starts at the first item";
    EXPECT_EQ(log, (std::vector<String>{"keydown 49", "keypress 49", "change 10", "keydown 49", "keypress 49", "change 10"}));

    log.clear();
    vclKey(combo, VK_DELETE);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(log, std::vector<String>{"change "});
    combo->SetItemIndex(1);
    combo->SetIgnoreDelKey(true);
    log.clear();
    vclKey(combo, VK_DELETE);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(log, std::vector<String>{"keydown 46"});

    log.clear();
    vclKey(combo, VK_DOWN, ssAlt);
    ASSERT_TRUE(combo->DroppedDown());
    vclKey(combo, VK_RETURN, 0, U'\r');
    EXPECT_FALSE(combo->DroppedDown()) << "Enter closes the list";
    EXPECT_EQ(log, (std::vector<String>{"keydown 40", "closeup"})) << "Enter reaches neither OnKeyDown nor OnKeyPress";
}

// Space opens and closes a list style with SpaceUpDown; an editable combo box that takes typing
// had SpaceUpDown switched off when it was loaded, and types the space.
TEST_F(ZJFComboBoxTest, SpaceOpensAListStyleAndTypesIntoAnEditableOne) {
    SizeBox();
    combo->SetSpaceUpDown(true);
    Focus(combo);
    vclKey(combo, VK_SPACE, 0, U' ');
    EXPECT_TRUE(combo->DroppedDown());
    vclKey(combo, VK_SPACE, 0, U' ');
    EXPECT_FALSE(combo->DroppedDown());

    auto* editable = new TZJFComboBox(form.get());
    editable->BeginLoading();
    editable->SetParent(form.get());
    editable->SetBounds(10, 50, 120, 22);
    editable->SetSpaceUpDown(true);
    editable->EndLoading();
    EXPECT_FALSE(editable->SpaceUpDown());
    Focus(editable);
    vclTypeText(editable, "a b");
    EXPECT_EQ(editable->Text(), "a b");
    EXPECT_FALSE(editable->DroppedDown());
}

// The edit part of a read-only editable combo box takes no typing, deleting or pasting; its text
// can still be selected and copied.
TEST_F(ZJFComboBoxTest, AReadOnlyEditPartRefusesEveryEditingKey) {
    combo->SetText("fixed");
    combo->SetReadOnly(true);
    Focus(combo);
    Clipboard()->SetAsText("pasted");
    log.clear();
    vclTypeText(combo, "ab");
    vclKey(combo, VK_BACK, 0, U'\b');
    vclKey(combo, VK_DELETE);
    vclKey(combo, 'V', ssCtrl, 22);
    vclKey(combo, VK_INSERT, ssShift);
    EXPECT_EQ(combo->Text(), "fixed");
    for (const String& entry : log) EXPECT_NE(entry.rfind("change", 0), 0u) << entry;
    vclKey(combo, 'A', ssCtrl, 1);
    vclKey(combo, 'C', ssCtrl, 3);
    EXPECT_EQ(Clipboard()->AsText(), "fixed");

    combo->SetReadOnly(false);
    vclTypeText(combo, "x");
    EXPECT_EQ(combo->Text(), "x") << "typing returns with ReadOnly off";
}

// Closing the list puts the chosen item's text back into an edited field; the mouse over an open
// combo box is noted but told to nobody.
TEST_F(ZJFComboBoxTest, CloseUpRestoresTheItemsTextAndHoverIsQuietWhileOpen) {
    for (const char* item : {"alpha", "beta"}) combo->Items()->Add(item);
    combo->SetItemIndex(1);
    Focus(combo);
    vclTypeText(combo, "x");
    ASSERT_EQ(combo->Text(), "x");
    int hovers = 0;
    combo->OnMouseEnter = [&](TObject*) { ++hovers; };
    combo->SetDroppedDown(true);
    vclMouseEnter(combo);
    EXPECT_TRUE(combo->MouseOver());
    EXPECT_EQ(hovers, 0);
    log.clear();
    combo->SetDroppedDown(false);
    EXPECT_EQ(combo->Text(), "beta");
    EXPECT_EQ(log, std::vector<String>{"closeup"});
}
