// The list box: its items and their selection, its rows and scroll bar, the mouse and the keys.
#include "vcl/StdCtrls.h"

#include "support/Harness.h"
#include "win/Windows.h"

#include <memory>

namespace {

// Records what it was asked to draw.
class TRecordingListBox : public TListBox {
public:
    using TListBox::TListBox;
    struct Drawn {
        int index;
        TRect rect;
        TOwnerDrawState state;
    };
    std::vector<Drawn> DrawnItems;

protected:
    void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override {
        DrawnItems.push_back({index, rect, state});
        TListBox::DrawItem(index, rect, state);
    }
};

class ListBoxTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 300);
        list = new TRecordingListBox(form.get());
        list->SetParent(form.get());
        list->SetBounds(10, 10, 120, 4 * 16 + 4);
        list->SetStyle(lbOwnerDrawFixed);
        for (const char* item : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"})
            list->Items()->Add(item);
        list->OnClick = [this](TObject*) { Clicks.push_back(list->ItemIndex()); };
        form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        AppTest::TearDown();
    }
    // The middle of the row on view.
    TPoint Row(int row) { return Point(20, row * 16 + 8); }

    std::unique_ptr<TForm> form;
    TRecordingListBox* list = nullptr;
    std::vector<int> Clicks;
};

}  // namespace

// The selection stays with its item while others come and go; a sorted list takes new items at
// their place.
TEST_F(ListBoxTest, TheSelectionStaysWithItsItem) {
    list->SetItemIndex(2);
    list->Items()->Insert(0, "first");
    EXPECT_EQ(list->ItemIndex(), 3);
    list->Items()->Delete(1);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(list->Items()->Strings(2), "gamma");
    list->Items()->Delete(2);
    EXPECT_EQ(list->ItemIndex(), -1) << "the selected item went";
    list->SetItemIndex(0);
    list->SetSorted(true);
    EXPECT_EQ(list->Items()->Strings(0), "beta");
    EXPECT_EQ(list->Items()->Strings(list->ItemIndex()), "first");
    EXPECT_EQ(list->Items()->Add("Cappa"), 1);
    list->SetItemIndex(99);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(Clicks.empty()) << "code tells nothing";
}

// A press selects and tells a changed selection; the held button drags the selection and scrolls
// past the last row; a double click is told after its selection.
TEST_F(ListBoxTest, TheMouseSelectsAndTellsAChange) {
    String dbl;
    list->OnDblClick = [&](TObject*) { dbl = list->Items()->Strings(list->ItemIndex()); };
    vclClick(list, Row(1).x, Row(1).y);
    EXPECT_TRUE(list->Focused());
    vclClick(list, Row(1).x, Row(1).y);
    EXPECT_EQ(Clicks, std::vector<int>{1}) << "the same item again is no change";
    vclMouseDown(list, mbLeft, Row(2).x, Row(2).y);
    vclMouseMove(list, Row(3).x, Row(3).y, ssLeft);
    vclMouseMove(list, Row(3).x, 4 * 16 + 10, ssLeft);
    vclMouseUp(list, mbLeft, Row(3).x, 4 * 16 + 10);
    EXPECT_EQ(list->ItemIndex(), 4);
    EXPECT_EQ(list->TopIndex(), 1);
    EXPECT_EQ(Clicks, (std::vector<int>{1, 2, 3, 4}));
    vclClick(list, Row(0).x, Row(0).y);
    vclDoubleClick(list, Row(0).x, Row(0).y);
    EXPECT_EQ(dbl, "beta");
    vclClick(list, Row(1).x, 4 * 16 + 1);
    EXPECT_EQ(list->ItemAtPos(Point(5, 200), true), -1);
    EXPECT_EQ(list->ItemAtPos(Point(5, 5), false), 1);
}

TEST_F(ListBoxTest, KeysSelectAndShowTheSelection) {
    list->SetFocus();
    struct Case {
        int vk;
        char32_t ch;
        int index, top;
    };
    const Case cases[] = {
        {VK_DOWN, 0, 0, 0},   {VK_END, 0, 7, 4},  {VK_UP, 0, 6, 4},  {VK_PRIOR, 0, 3, 3},
        {VK_HOME, 0, 0, 0},   {VK_NEXT, 0, 3, 0}, {'E', U'e', 4, 1}, {'E', U'E', 6, 3},
        {'E', U'e', 4, 3},    {'Q', U'q', 4, 3},
    };
    for (const Case& c : cases) {
        vclKey(list, c.vk, 0, c.ch);
        EXPECT_EQ(list->ItemIndex(), c.index) << c.vk;
        EXPECT_EQ(list->TopIndex(), c.top) << c.vk;
    }
    EXPECT_EQ(Clicks, (std::vector<int>{0, 7, 6, 3, 0, 3, 4, 6, 4}));
}

// The bar shows while the rows do not fit; a wheel notch scrolls three rows unless a handler takes it.
TEST_F(ListBoxTest, TheScrollBarAndTheWheelScroll) {
    EXPECT_EQ(list->ClientWidth(), 120 - 4 - GetSystemMetrics(SM_CXVSCROLL));
    vclWheel(list, -120);
    EXPECT_EQ(list->TopIndex(), 3);
    vclWheel(list, -120);
    EXPECT_EQ(list->TopIndex(), 4) << "the last rows fill the list";
    list->OnMouseWheelUp = [](TObject*, TShiftState, TPoint, bool& handled) { handled = true; };
    vclWheel(list, 120);
    EXPECT_EQ(list->TopIndex(), 4);
    const TPoint bar = list->ClientToScreen(Point(list->ClientWidth() + 3, 30));
    EXPECT_EQ(list->Perform(WM_NCHITTEST, 0, MAKELPARAM(bar.x, bar.y)), HTVSCROLL);
    while (list->Items()->Count() > 4) list->Items()->Delete(0);
    EXPECT_EQ(list->ClientWidth(), 120 - 4) << "four rows fit";
    EXPECT_EQ(list->TopIndex(), 0);
}

// Owner-drawn rows are as high as ItemHeight, or as MeasureItem says; the selected one is drawn
// selected, focused while the list has the focus.
TEST_F(ListBoxTest, OwnerDrawnRowsAreDrawnByTheControl) {
    list->SetItemIndex(1);
    list->SetFocus();
    list->DrawnItems.clear();
    TBitmap bitmap;
    vclPaintControl(list, &bitmap);
    ASSERT_EQ(list->DrawnItems.size(), 4u);
    EXPECT_EQ(list->DrawnItems[1].rect, Rect(0, 16, list->ClientWidth(), 32));
    EXPECT_EQ(list->DrawnItems[1].state, odSelected | odFocused);
    EXPECT_EQ(list->DrawnItems[2].state, 0u);

    list->SetStyle(lbOwnerDrawVariable);
    list->OnMeasureItem = [](TWinControl*, int index, int& height) { height = index == 0 ? 40 : 10; };
    list->DrawnItems.clear();
    vclPaintControl(list, &bitmap);
    ASSERT_GE(list->DrawnItems.size(), 3u);
    EXPECT_EQ(list->DrawnItems[1].rect, Rect(0, 40, list->ClientWidth(), 50));
    EXPECT_EQ(list->ItemAtPos(Point(5, 45), true), 1);
    EXPECT_EQ(list->ItemRect(2), Rect(0, 50, list->ClientWidth(), 60));
}

TEST_F(ListBoxTest, MultiSelectTogglesWithCtrlAndExtendsWithShift) {
    list->SetMultiSelect(true);
    vclClick(list, Row(0).x, Row(0).y);
    vclClick(list, Row(2).x, Row(2).y, ssCtrl);
    EXPECT_EQ(list->SelCount(), 2);
    vclClick(list, Row(0).x, Row(0).y, ssCtrl);
    EXPECT_FALSE(list->Selected(0));
    vclClick(list, Row(3).x, Row(3).y, ssShift);
    EXPECT_EQ(list->SelCount(), 4) << "from the last item pressed";
    vclKey(list, VK_HOME);
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_TRUE(list->Selected(0));
}

// The standard style draws its rows as the system does: on the highlight when selected.
TEST_F(ListBoxTest, TheStandardStyleDrawsTheSelectionOnTheHighlight) {
    list->SetStyle(lbStandard);
    list->SetItemIndex(0);
    list->DrawnItems.clear();
    TBitmap bitmap;
    vclPaintControl(list, &bitmap);
    const int row = list->ItemHeight();
    EXPECT_EQ(PixelAt(&bitmap, list->Width() / 2, 2 + row / 2), ColorToRGB(clHighlight));
    EXPECT_EQ(PixelAt(&bitmap, list->Width() / 2, 2 + row + row / 2), ColorToRGB(clWindow));
    EXPECT_TRUE(list->DrawnItems.empty());
}

// Three columns of 100 (the window's 300 shared out less a little), two wholly on view, four rows
// of 16 each: the items run down one column and on into the next.
TEST_F(ListBoxTest, ColumnsRunTheItemsDownAndAcrossAndScrollSideways) {
    list->SetBounds(10, 10, 300, 4 * 16 + 4);
    list->SetColumns(3);
    Application->ProcessMessages();
    EXPECT_EQ(list->ClientWidth(), 296) << "no bar at the side";
    EXPECT_EQ(list->ItemRect(5), Rect(100, 16, 200, 32));
    EXPECT_EQ(list->ItemAtPos(Point(150, 20), true), 5);
    EXPECT_EQ(list->ItemAtPos(Point(250, 5), true), -1);
    list->DrawnItems.clear();
    TBitmap bitmap;
    vclPaintControl(list, &bitmap);
    ASSERT_EQ(list->DrawnItems.size(), 8u);
    EXPECT_EQ(list->DrawnItems[5].rect, Rect(100, 16, 200, 32));

    list->SetItemIndex(1);
    vclKey(list, VK_RIGHT);
    EXPECT_EQ(list->ItemIndex(), 5) << "a column across";
    vclKey(list, VK_LEFT);
    vclKey(list, VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 2);

    for (int i = 0; i < 8; ++i) list->Items()->Add("more " + std::to_string(i));
    const int rows = list->ClientHeight() / 16;
    EXPECT_LT(list->ClientHeight(), 64) << "a bar below";
    list->SetItemIndex(15);
    EXPECT_EQ(list->TopIndex() % rows, 0);
    EXPECT_GT(list->TopIndex(), 0);
    EXPECT_LE(list->ItemRect(15).right, list->ClientWidth()) << "the selected item's column on view";
    const int top = list->TopIndex();
    vclWheel(list, 120);
    EXPECT_EQ(list->TopIndex(), top - rows) << "a notch scrolls a column";
    list->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(list->TopIndex(), top);

    list->SetColumns(0);
    EXPECT_EQ(list->ItemRect(list->TopIndex()), Rect(0, 0, list->ClientWidth(), 16));
}

TEST_F(ListBoxTest, IntegralHeightShrinksTheListToWholeRows) {
    list->SetBounds(10, 10, 120, 4 * 16 + 4 + 10);
    EXPECT_EQ(list->Height(), 78) << "as set while off";
    list->SetIntegralHeight(true);
    EXPECT_EQ(list->Height(), 68);
    list->SetHeight(90);
    EXPECT_EQ(list->Height(), 84);
    list->SetHeight(14);
    EXPECT_EQ(list->Height(), 14) << "less than one row stays";
    list->SetStyle(lbOwnerDrawVariable);
    list->SetHeight(90);
    EXPECT_EQ(list->Height(), 90) << "rows of their own heights are not counted";
}

TEST_F(ListBoxTest, TabWidthSetsTheTabStopsOfStandardItems) {
    list->SetStyle(lbStandard);
    list->Items()->SetStrings(0, "a\tb");
    auto drawnAt = [&](const String& text) {
        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(list, &bitmap);
        const auto calls = recorder.Drawn(text);
        return calls.empty() ? -1 : static_cast<int>(calls[0].rect.left);
    };
    EXPECT_EQ(drawnAt("b"), -1) << "without TabWidth the tab is no stop";
    TCanvas* canvas = list->Canvas();
    canvas->Font()->Assign(list->Font());
    TBitmap measure;
    measure.Canvas()->Font()->Assign(list->Font());
    const int average = (measure.Canvas()->TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    for (int width : {16, 40}) {
        SCOPED_TRACE(width);
        list->SetTabWidth(width);
        EXPECT_EQ(drawnAt("b") - drawnAt("a"), width * average / 4);
    }
}
