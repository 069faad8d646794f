#include "qxlib/QXSplitter.h"

#include "support/Harness.h"

#include <memory>

namespace {

// Three panels and a bar: a top one, the bar under it, the rest for the client panel.
class QXSplitterTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 300, 200);
        top = Panel(alTop, clTeal);
        top->SetHeight(50);
        splitter = new TQXSplitter(form.get());
        splitter->SetParent(form.get());
        splitter->SetAlign(alTop);
        client = Panel(alClient, clOlive);
        splitter->OnPosChanged = [this](TObject*) { ++applied; };
        form->Show();
        Application->ProcessMessages();
    }
    TPanel* Panel(TAlign align, TColor color) {
        auto* panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBevelOuter(bvNone);
        panel->SetColor(color);
        panel->SetAlign(align);
        return panel;
    }
    TColor FormPixel(int x, int y) {
        vclPaintControl(form.get(), &bitmap);
        return PixelAt(&bitmap, x, y);
    }
    // The rows of the form's column x that show inverted: the sizing line.
    std::vector<int> InvertedRows(int x) {
        vclPaintControl(form.get(), &bitmap);
        std::vector<int> rows;
        for (int y = 0; y < bitmap.Height(); ++y) {
            const TColor c = PixelAt(&bitmap, x, y);
            if (c == (clTeal ^ 0xFFFFFF) || c == (clOlive ^ 0xFFFFFF)) rows.push_back(y);
        }
        return rows;
    }

    std::unique_ptr<TForm> form;
    TPanel* top = nullptr;
    TPanel* client = nullptr;
    TQXSplitter* splitter = nullptr;
    TBitmap bitmap;
    int applied = 0;
};

}  // namespace

TEST_F(QXSplitterTest, ABarAlignedLikeItsSiblingSizesItByADrag) {
    EXPECT_EQ(splitter->Height(), 3) << "aligned to the top, the bar is 3 pixels high";
    EXPECT_EQ(splitter->ControlFirst(), top) << "the control just above the bar";
    EXPECT_EQ(splitter->GetStyle(), 1);
    EXPECT_EQ(splitter->Cursor(), crVSplit);
    EXPECT_EQ(splitter->Top(), 50);

    vclMouseDown(splitter, mbLeft, 10, 1);
    EXPECT_TRUE(splitter->Sizing());
    EXPECT_FALSE(Application->ShowHint()) << "no hints during a drag";
    vclMouseMove(splitter, 10, 31);
    EXPECT_EQ(InvertedRows(150), (std::vector<int>{80, 81})) << "a 2-pixel line where the bar's middle would be";
    EXPECT_EQ(top->Height(), 50) << "nothing changes before the release";
    vclMouseUp(splitter, mbLeft, 10, 31);

    EXPECT_EQ(top->Height(), 80);
    EXPECT_EQ(splitter->Top(), 80) << "the bar follows its sibling";
    EXPECT_EQ(client->Top(), 83);
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(InvertedRows(150).empty()) << "the line is gone";
    EXPECT_FALSE(form->Canvas()->HandleAllocated());
    EXPECT_TRUE(Application->ShowHint());
    EXPECT_FALSE(splitter->Sizing());
}

TEST_F(QXSplitterTest, ABarAtTheRightSizesTheSecondControlFromItsRightEdge) {
    auto* right = Panel(alRight, clNavy);
    right->SetWidth(60);
    auto* bar = new TQXSplitter(form.get());
    bar->SetParent(form.get());
    bar->SetAlign(alRight);
    EXPECT_EQ(bar->Width(), 3);
    EXPECT_EQ(bar->ControlFirst(), right) << "the control just right of the bar";
    bar->SetControlFirst(client);
    bar->SetControlSecond(right);
    EXPECT_EQ(bar->GetStyle(), 4);
    EXPECT_EQ(bar->Cursor(), crHSplit);

    vclMouseDown(bar, mbLeft, 1, 40);
    vclMouseMove(bar, 11, 40);
    vclMouseUp(bar, mbLeft, 11, 40);
    EXPECT_EQ(right->Width(), 50);
    EXPECT_EQ(bar->Left(), 300 - 50 - 3);
}

// The size moves with the line the user saw: the sign of the drag follows the alignment of the
// control that is sized, never that of the other sibling.
TEST_F(QXSplitterTest, TheSizedControlFollowsTheLineWhateverTheOtherSiblingsAlignment) {
    struct Case {
        const char* name;
        TAlign sized, other, bar;
        int dx, dy;
        int size;  // the sized control's height (top, bottom) or width (left, right) after the drag
    };
    for (const Case& c : {Case{"top, the other at the bottom, down", alTop, alBottom, alTop, 0, 30, 80},
                          Case{"top, the other at the bottom, up", alTop, alBottom, alTop, 0, -20, 30},
                          Case{"bottom, the other at the top, down", alBottom, alTop, alBottom, 0, 20, 30},
                          Case{"left, the other at the right, right", alLeft, alRight, alLeft, 25, 0, 75},
                          Case{"right, the other at the left, right", alRight, alLeft, alRight, 10, 0, 40}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TForm> frame(Construct<TForm>(nullptr));
        frame->SetBorderStyle(bsNone);
        frame->SetBounds(0, 0, 300, 200);
        auto panel = [&](TAlign align, int size) {
            auto* made = new TPanel(frame.get());
            made->SetParent(frame.get());
            made->SetAlign(align);
            if (align == alTop || align == alBottom) made->SetHeight(size);
            else made->SetWidth(size);
            return made;
        };
        TPanel* sized = panel(c.sized, 50);
        TPanel* other = panel(c.other, 40);
        auto* bar = new TQXSplitter(frame.get());
        bar->SetParent(frame.get());
        bar->SetAlign(c.bar);
        panel(alClient, 0);
        bar->SetControlFirst(sized);
        bar->SetControlSecond(other);
        ASSERT_NE(bar->GetStyle(), 0);
        frame->Show();
        vclMouseDown(bar, mbLeft, 1, 1);
        vclMouseMove(bar, 1 + c.dx, 1 + c.dy);
        vclMouseUp(bar, mbLeft, 1 + c.dx, 1 + c.dy);
        EXPECT_EQ(c.dy ? sized->Height() : sized->Width(), c.size);
        EXPECT_EQ(c.dy ? other->Height() : other->Width(), 40) << "the other sibling keeps its size";
    }
}

// The bar's cursor is its style's, worked out when it is read and when the mouse comes over the bar,
// so it follows a sibling whose alignment changed after it was set.
TEST_F(QXSplitterTest, TheCursorFollowsASiblingsAlignmentReadAndShown) {
    vclMouseEnter(splitter);
    EXPECT_TRUE(vclShowsCursor(splitter, crVSplit));
    vclMouseLeave(splitter);
    top->SetAlign(alLeft);
    EXPECT_EQ(splitter->Cursor(), crDefault);
    vclMouseEnter(splitter);
    EXPECT_TRUE(vclShowsCursor(splitter, crDefault));
    top->SetAlign(alTop);
    EXPECT_EQ(splitter->Cursor(), crVSplit);
    vclMouseMove(splitter, 10, 1);
    EXPECT_TRUE(vclShowsCursor(splitter, crVSplit)) << "also while the mouse stays over the bar";
}

TEST_F(QXSplitterTest, TheLimitHoldsTheLineAwayFromTheEdgeAndShowsTheNoDropCursor) {
    vclMouseDown(splitter, mbLeft, 10, 1);
    vclMouseMove(splitter, 10, -10);
    EXPECT_EQ(splitter->Cursor(), crVSplit) << "39 pixels from the edge";
    vclMouseMove(splitter, 10, -99);
    EXPECT_EQ(splitter->Cursor(), crNoDrop);
    EXPECT_EQ(InvertedRows(150), (std::vector<int>{20, 21})) << "the bar's top held 20 pixels from the edge";
    vclMouseMove(splitter, 10, -5);
    EXPECT_EQ(splitter->Cursor(), crVSplit) << "away from the limit again";
    vclMouseMove(splitter, 10, -99);
    vclMouseUp(splitter, mbLeft, 10, -99);
    EXPECT_EQ(top->Height(), 20);
    EXPECT_EQ(splitter->Cursor(), crVSplit) << "the drag over, the bar shows its own cursor";

    vclMouseDown(splitter, mbLeft, 10, 1);
    vclMouseMove(splitter, 10, 500);
    vclMouseUp(splitter, mbLeft, 10, 500);
    EXPECT_EQ(splitter->Top(), 200 - 20 - 3) << "and from the bottom edge";
}

TEST_F(QXSplitterTest, ARefusedPositionFreezesTheLineAndTheReleaseAppliesTheLastOneShown) {
    std::vector<int> asked;
    splitter->OnPosChanging = [&](TObject*, int, int y, bool& allow) {
        asked.push_back(y);
        if (y > 100) allow = false;
    };
    vclMouseDown(splitter, mbLeft, 10, 1);
    vclMouseMove(splitter, 10, 21);
    vclMouseMove(splitter, 10, 150);
    EXPECT_EQ(splitter->Cursor(), crNoDrop);
    EXPECT_EQ(InvertedRows(150), (std::vector<int>{70, 71})) << "still where y 21 put it";
    vclMouseUp(splitter, mbLeft, 10, 150);
    EXPECT_EQ(asked, (std::vector<int>{21, 150, 150})) << "every move and the release";
    EXPECT_EQ(top->Height(), 70);
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(InvertedRows(150).empty());
}

// The mouse taken away in the middle of a drag: the drag ends as if it never happened.
TEST_F(QXSplitterTest, ADragThatLosesTheMouseLeavesNoLineAndNoChange) {
    struct Case {
        const char* name;
        std::function<void()> interrupt;
    } cases[] = {
        {"CaptureTakenByAnother", [this] { client->SetMouseCapture(true); }},
        {"CancelMode", [this] { splitter->Perform(WM_CANCELMODE); }},
        {"Disabled", [this] { splitter->SetEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vclMouseDown(splitter, mbLeft, 10, 1);
        vclMouseMove(splitter, 10, 31);
        ASSERT_FALSE(InvertedRows(150).empty());
        c.interrupt();
        SetCaptureControl(nullptr);
        EXPECT_FALSE(splitter->Sizing());
        EXPECT_TRUE(InvertedRows(150).empty());
        EXPECT_FALSE(form->Canvas()->HandleAllocated()) << "the DC is given back";
        EXPECT_TRUE(Application->ShowHint());
        vclMouseUp(splitter, mbLeft, 10, 31);
        EXPECT_EQ(top->Height(), 50);
        EXPECT_EQ(applied, 0);
        splitter->SetEnabled(true);
    }

    // Freed in the middle of a drag.
    vclMouseDown(splitter, mbLeft, 10, 1);
    vclMouseMove(splitter, 10, 31);
    delete splitter;
    EXPECT_TRUE(InvertedRows(150).empty());
    EXPECT_FALSE(form->Canvas()->HandleAllocated());
    EXPECT_TRUE(Application->ShowHint());
}

TEST_F(QXSplitterTest, TheLineIsTwoPixelsThinnerThanTheBarButAtLeastTwo) {
    splitter->SetHeight(10);
    vclMouseDown(splitter, mbLeft, 10, 5);
    vclMouseMove(splitter, 10, 35);
    const auto rows = InvertedRows(150);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.back() - rows.front(), 7);
    vclMouseUp(splitter, mbLeft, 10, 35);
}

TEST_F(QXSplitterTest, OnlySiblingsAlignedLikeTheBarAreSized) {
    top->SetAlign(alLeft);
    EXPECT_EQ(splitter->GetStyle(), 0);
    splitter->SetControlFirst(nullptr);
    splitter->SetControlFirst(top);
    EXPECT_EQ(splitter->Cursor(), crDefault) << "taken when a sibling is set";
    vclMouseDown(splitter, mbLeft, 10, 1);
    EXPECT_FALSE(splitter->Sizing());
    vclMouseUp(splitter, mbLeft, 10, 1);

    auto* stranger = Construct<TForm>(nullptr);
    auto* elsewhere = new TPanel(stranger);
    elsewhere->SetParent(stranger);
    splitter->SetControlFirst(elsewhere);
    EXPECT_EQ(splitter->ControlFirst(), nullptr) << "only the parent's controls";
    splitter->SetControlFirst(form.get());
    EXPECT_EQ(splitter->ControlFirst(), nullptr);
    delete stranger;

    splitter->SetControlSecond(client);
    delete client;
    EXPECT_EQ(splitter->ControlSecond(), nullptr) << "a freed sibling is forgotten";
}

TEST_F(QXSplitterTest, TheBarIsABoxOrACentreLineInItsColours) {
    splitter->SetBackColor(clYellow);
    splitter->SetBorderColor(clRed);
    splitter->SetHeight(9);
    vclPaintControl(splitter, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), clRed);
    EXPECT_EQ(PixelAt(&bitmap, 299, 8), clRed);
    EXPECT_EQ(PixelAt(&bitmap, 5, 4), clYellow);
    splitter->SetFrame(sfrLine);
    vclPaintControl(splitter, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), clYellow);
    EXPECT_EQ(PixelAt(&bitmap, 5, 4), clRed) << "a horizontal line through the middle";
    EXPECT_EQ(PixelAt(&bitmap, 5, 3), clYellow);
}
