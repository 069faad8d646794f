#include "zjlib/ZJFListBox.h"

#include "support/Harness.h"
#include "zjlib/ZJTypes.h"

#include <memory>

namespace {

const char* const kLong = "an item whose text is far too long for the list";

class ZJFListBoxTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 300);
        list = new TZJFListBox(form.get());
        list->SetParent(form.get());
        list->SetBounds(10, 10, 100, 4 * 16 + 4);
        list->SetStyle(lbOwnerDrawFixed);
        for (const char* item : {"Alpha", kLong, "Gamma ray", "alphabet"}) list->Items()->Add(item);
        list->OnChange = [this](TObject*) { Changes.push_back(list->ItemIndex()); };
        other = new TListBox(form.get());
        other->SetParent(form.get());
        other->SetBounds(150, 10, 100, 50);
        form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        AppTest::TearDown();
    }
    TPoint Row(int row) { return Point(20, row * 16 + 8); }
    bool HintShown() { return list->HintWindow()->HandleAllocated(); }
    TColor Pixel(int x, int y) {
        TBitmap bitmap;
        vclPaintControl(list, &bitmap);
        return PixelAt(&bitmap, x, y);
    }

    std::unique_ptr<TForm> form;
    TZJFListBox* list = nullptr;
    TListBox* other = nullptr;
    std::vector<int> Changes;
};

}  // namespace

// A clipped item shows its whole text over itself when the mouse comes onto it, once; a fitting
// item takes the hint away; crossing the border forgets the item, so coming back shows it again.
TEST_F(ZJFListBoxTest, AClippedItemShowsItsHintOncePerVisit) {
    list->SetCellHints(true);
    vclMouseMove(list, Row(1).x, Row(1).y);
    ASSERT_TRUE(HintShown());
    EXPECT_EQ(list->HintWindow()->Caption(), kLong);
    EXPECT_EQ(list->HintWindow()->Color(), clInfoBk);
    const TPoint item = list->ClientToScreen(Point(0, 16));
    EXPECT_EQ(vclScreenRect(list->HintWindow()).TopLeft(), Point(item.x - 1, item.y - 1));
    list->HintWindow()->ReleaseHandle();
    vclMouseMove(list, Row(1).x + 10, Row(1).y + 3);
    EXPECT_FALSE(HintShown()) << "no second showing within the same item";
    vclMouseMove(list, Row(0).x, Row(0).y);
    EXPECT_FALSE(HintShown());
    vclMouseMove(list, Row(1).x, Row(1).y);
    EXPECT_TRUE(HintShown());
    vclWindowMouseMove(list, 0, 20);
    EXPECT_FALSE(HintShown()) << "over the border";
    vclMouseMove(list, Row(1).x, Row(1).y);
    EXPECT_TRUE(HintShown()) << "back on the item";
    vclMouseDown(list, mbLeft, Row(1).x, Row(1).y);
    EXPECT_FALSE(HintShown());
    vclMouseUp(list, mbLeft, Row(1).x, Row(1).y);

    // The selected item's hint is light blue; the standard style places it 3 pixels up.
    list->SetStyle(lbStandard);
    vclMouseMove(list, Row(0).x, 1);
    const int row = list->ItemHeight();
    vclMouseMove(list, Row(1).x, row + 2);
    ASSERT_TRUE(HintShown());
    EXPECT_EQ(list->HintWindow()->Color(), TColor(0xFFFBF0));
    const TPoint standard = list->ClientToScreen(Point(0, row));
    EXPECT_EQ(vclScreenRect(list->HintWindow()).TopLeft(), Point(standard.x - 1, standard.y - 3));
    list->HintWindow()->ReleaseHandle();
    list->SetCellHints(false);
    vclMouseMove(list, Row(0).x, 1);
    vclMouseMove(list, Row(1).x, row + 2);
    EXPECT_FALSE(HintShown());
}

// OnChange tells a real change once, whatever told of it: a press on the same item, or a key that
// does not move the selection, tells nothing.
TEST_F(ZJFListBoxTest, OnChangeOnlyOnARealChange) {
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    vclClick(list, Row(1).x, Row(1).y);
    vclClick(list, Row(1).x, Row(1).y);
    EXPECT_EQ(Changes, std::vector<int>{1});
    EXPECT_GE(clicks, 2);
    vclKey(list, VK_END);
    vclKey(list, VK_END);
    vclKey(list, VK_DOWN);
    EXPECT_EQ(Changes, (std::vector<int>{1, 3}));
}

TEST_F(ZJFListBoxTest, TheRightButtonSelectsUnlessTheListHasOneItem) {
    vclClick(list, Row(2).x, Row(2).y);
    vclMouseDown(list, mbRight, Row(1).x, Row(1).y);
    vclMouseUp(list, mbRight, Row(1).x, Row(1).y);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->SetRightClickSelect(false);
    vclMouseDown(list, mbRight, Row(0).x, Row(0).y);
    EXPECT_EQ(list->ItemIndex(), 1);
    vclMouseUp(list, mbRight, Row(0).x, Row(0).y);
    list->SetRightClickSelect(true);
    while (list->Items()->Count() > 1) list->Items()->Delete(1);
    list->SetItemIndex(-1);
    vclMouseDown(list, mbRight, Row(0).x, Row(0).y);
    EXPECT_EQ(list->ItemIndex(), -1);
    vclMouseUp(list, mbRight, Row(0).x, Row(0).y);
    EXPECT_EQ(Changes, (std::vector<int>{2, 1, -1})) << "the selection that went with its item is told";
}

// A notch moves the selection one item and stops at either end; a handler may take the notch.
TEST_F(ZJFListBoxTest, TheWheelStepsOneItemAndStopsAtTheEnds) {
    for (int notch = 0; notch < 6; ++notch) vclWheel(list, -120);
    EXPECT_EQ(list->ItemIndex(), 3);
    for (int notch = 0; notch < 6; ++notch) vclWheel(list, 120);
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(Changes, (std::vector<int>{0, 1, 2, 3, 2, 1, 0}));
    list->OnMouseWheelDown = [](TObject*, TShiftState, TPoint, bool& handled) { handled = true; };
    vclWheel(list, -120);
    EXPECT_EQ(list->ItemIndex(), 0);
}

TEST_F(ZJFListBoxTest, TheSearchesTrimAndIgnoreCase) {
    EXPECT_EQ(list->FindListItemSubtitle("  aL "), 0);
    list->SetItemIndex(0);
    EXPECT_EQ(list->FindListItemSubtitleNext("ALPHA"), 3);
    EXPECT_EQ(list->FindListItemSubstring("RAY"), 2);
    EXPECT_EQ(list->FindListItemSubstringNext("a"), 1);
    list->SetItemIndex(3);
    EXPECT_EQ(list->FindListItemSubstringNext("a"), -1) << "no going round";
    EXPECT_EQ(list->ItemIndex(), 3) << "the searches select nothing";
    EXPECT_EQ(list->ItemText(), "alphabet");
    list->Items()->Clear();
    EXPECT_EQ(list->FindListItemSubtitle("a"), -1);
    EXPECT_EQ(list->ItemText(), "");
}

// The frame takes the mouse colour under the mouse, the active colour with the focus, the inactive
// one otherwise; inside it the client colour; with Shadow a line along the bottom and right.
TEST_F(ZJFListBoxTest, TheBorderFollowsTheStateAndCanCastAShadow) {
    list->SetBorderMouseColor(clRed);
    list->SetBorderActiveColor(clLime);
    other->SetFocus();
    Application->ProcessMessages();
    const int middle = 30;
    EXPECT_EQ(Pixel(0, middle), 0xA7A7A7);
    EXPECT_EQ(Pixel(1, middle), ColorToRGB(clWindow));
    list->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(Pixel(0, middle), ColorToRGB(clLime));
    EXPECT_EQ(Pixel(1, middle), 0xEAFFFF) << "the focused colour";
    vclMouseEnter(list);
    EXPECT_EQ(Pixel(0, middle), ColorToRGB(clRed));
    list->SetShadow(true);
    list->SetShadowColor(0x123456);
    EXPECT_EQ(Pixel(list->Width() - 1, middle), 0x123456);
    EXPECT_EQ(Pixel(list->Width() - 1, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(Pixel(list->Width() - 2, middle), ColorToRGB(clRed));
}

// The selected owner-drawn item lies on a bar from the first bar colour at the left to the second at
// the right, in white; the focused list's bar colours differ from the unfocused one's.
TEST_F(ZJFListBoxTest, TheSelectedItemLiesOnAGradientBar) {
    list->SetBarInactiveColor1(0x404040);
    list->SetBarActiveColor1(0x606060);
    list->SetItemIndex(0);
    other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(Pixel(2, 2 + 8), 0x404040);
    list->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(Pixel(2, 2 + 8), 0x606060) << "the focus rectangle drawn twice leaves the bar";
    TextRecorder recorder;
    Pixel(0, 0);
    const auto drawn = recorder.Drawn("Alpha");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(ColorToRGB(clWhite)));
    EXPECT_EQ(drawn[0].rect.left, 3);
    EXPECT_NE(drawn[0].flags & DT_END_ELLIPSIS, 0u);
}
