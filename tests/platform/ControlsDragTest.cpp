/*
 * Tests dragging between two sibling controls on a shown form: a source at (10,10) and a target at
 * (150,10), each 80 by 80. The target's OnDragOver and OnDragDrop and the source's OnEndDrag each
 * append one string to Log. Each test calls AcceptOnTarget before driving the mouse, so the
 * target's handlers are in place. It then compares Joined() with the expected sequence of enter,
 * move, leave, drop and end entries.
 */
#include "support/Harness.h"

#include "win/Windows.h"

#include <memory>

namespace {

// Two controls side by side on a shown form: a source on the left, a target on the right.
class ControlsDragTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(50, 50, 300, 200);
        source = new TCustomControl(form.get());
        source->SetParent(form.get());
        source->SetBounds(10, 10, 80, 80);
        target = new TCustomControl(form.get());
        target->SetParent(form.get());
        target->SetBounds(150, 10, 80, 80);
        form->Show();
        Application->ProcessMessages();
        // onto is compared with target first, so an end on any other control logs "other" and an
        // end on no control logs "none", followed by the coordinates passed in.
        source->OnEndDrag = [this](TObject*, TObject* onto, int x, int y) {
            Log.push_back(String("end ") + (onto == target ? "target " : onto ? "other " : "none ") +
                          std::to_string(x) + "," + std::to_string(y));
        };
    }

    void AcceptOnTarget(bool accept) {
        target->OnDragOver = [this, accept](TObject*, TObject* from, int x, int y, TDragState state, bool& ok) {
            // names is indexed directly by state, so its order must match the order of
            // TDragState's values. A from other than source is marked foreign.
            const char* names[] = {"enter", "leave", "move"};
            Log.push_back(String(names[state]) + " " + std::to_string(x) + "," + std::to_string(y) +
                          (from == source ? "" : " foreign"));
            // ok is the target's answer; with false the release ends the drag with a leave instead
            // of a drop.
            ok = accept;
        };
        target->OnDragDrop = [this](TObject*, TObject* from, int x, int y) {
            Log.push_back("drop " + std::to_string(x) + "," + std::to_string(y) + (from == source ? "" : " foreign"));
        };
    }

    String Joined() const {
        String all;
        // No separator goes before the first entry, so an empty Log gives an empty string.
        for (const auto& line : Log) all += (all.empty() ? "" : "; ") + line;
        return all;
    }

    // source and target are created with form as owner and parent; only form is held by the smart
    // pointer.
    std::unique_ptr<TForm> form;
    TCustomControl* source = nullptr;
    TCustomControl* target = nullptr;
    std::vector<String> Log;
};

}  // namespace

TEST_F(ControlsDragTest, TheControlUnderTheMouseAcceptsAndGetsTheDrop) {
    AcceptOnTarget(true);
    vclMouseDown(source, mbLeft, 5, 5);
    source->BeginDrag(true);
    EXPECT_TRUE(source->Dragging());
    vclMouseMove(source, 150, 20, ssLeft);  // 10, 20 inside the target
    vclMouseMove(source, 152, 21, ssLeft);
    vclMouseUp(source, mbLeft, 152, 21);
    // Source x 150 is target x 10 because the target's left is 150, and both tops are 10, so y is
    // unchanged. The drop and the end take the last move's position.
    EXPECT_EQ(Joined(), "enter 10,20; move 12,21; drop 12,21; end target 12,21");
    EXPECT_FALSE(source->Dragging());
}

TEST_F(ControlsDragTest, ARefusedDropOrEscapeEndsWithoutADrop) {
    AcceptOnTarget(false);
    vclMouseDown(source, mbLeft, 5, 5);
    source->BeginDrag(true);
    vclMouseMove(source, 150, 20, ssLeft);
    vclMouseUp(source, mbLeft, 150, 20);
    // A refused target gets a leave at the release point instead of a drop, and the end names no
    // control.
    EXPECT_EQ(Joined(), "enter 10,20; leave 10,20; end none 10,20");

    Log.clear();
    AcceptOnTarget(true);
    vclMouseDown(source, mbLeft, 5, 5);
    source->BeginDrag(true);
    vclMouseMove(source, 150, 20, ssLeft);
    vclMouseMove(source, 40, 20, ssLeft);  // back over the source, which takes no drops
    // Escape cancels the drag before the release, so the following mouse-up drops nothing.
    vclKey(source, VK_ESCAPE);
    vclMouseUp(source, mbLeft, 40, 20);
    // Moving from the target back over the source gives the target its leave. The source has no
    // OnDragOver, so nothing is logged for it.
    EXPECT_EQ(Joined(), "enter 10,20; leave 10,20; end none 40,20");
}

TEST_F(ControlsDragTest, AutomaticModeDragsOnAPressInsteadOfPressing) {
    AcceptOnTarget(true);
    int downs = 0;
    source->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    source->SetDragMode(dmAutomatic);
    vclMouseDown(source, mbLeft, 5, 5);
    EXPECT_TRUE(source->Dragging());
    // In dmAutomatic the press starts the drag instead of reaching OnMouseDown, so downs stays 0.
    EXPECT_EQ(downs, 0);
    vclMouseMove(source, 150, 20, ssLeft);
    vclMouseUp(source, mbLeft, 150, 20);
    // The first move over the target logs only enter, with no move entry for the same point.
    EXPECT_EQ(Joined(), "enter 10,20; drop 10,20; end target 10,20");
}

TEST_F(ControlsDragTest, APendingDragStartsBeyondTheThreshold) {
    AcceptOnTarget(true);
    const TPoint pressed = source->ClientToScreen(Point(5, 5));
    // The fake cursor is pinned to the pressed point while BeginDrag(false, 5) records where the
    // pending drag starts, then cleared.
    winSetFakeCursorPos(&pressed);
    vclMouseDown(source, mbLeft, 5, 5);
    source->BeginDrag(false, 5);
    winSetFakeCursorPos(nullptr);
    // From (5,5) to (10,10) is five pixels each way, which does not pass the threshold of 5.
    vclMouseMove(source, 10, 10, ssLeft);  // five pixels: not yet
    vclMouseUp(source, mbLeft, 10, 10);
    EXPECT_TRUE(Log.empty());  // never started: no end either
    EXPECT_FALSE(source->Dragging());
}

TEST_F(ControlsDragTest, ASourceFreedWhileDraggingEndsTheDrag) {
    AcceptOnTarget(true);
    vclMouseDown(source, mbLeft, 5, 5);
    source->BeginDrag(true);
    vclMouseMove(source, 150, 20, ssLeft);
    // Freeing the source mid-drag must end the drag without logging a leave, drop or end.
    delete source;
    source = nullptr;
    // The move goes to the target, since the source no longer exists.
    vclMouseMove(target, 20, 20);
    EXPECT_EQ(Joined(), "enter 10,20");
    vclMouseUp(target, mbLeft, 20, 20);
}
