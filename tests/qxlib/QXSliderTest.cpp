#include "qxlib/QXSlider.h"

#include "support/Harness.h"

#include <functional>
#include <memory>

namespace {

class QXSliderTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        slider = new TQXSlider(form.get());
        slider->SetParent(form.get());
        slider->SetBounds(10, 10, 105, 30);
        slider->OnChange = [this](TObject*) { ++changes; };
        form->Show();
        Application->ProcessMessages();
    }
    TColor At(int x, int y) { return PixelAt(&bitmap, x, y); }
    // A left drag of the thumb from its middle by dx pixels.
    void Drag(int dx) {
        TQXSliderGrad* thumb = slider->Thumb();
        vclMouseEnter(thumb);
        vclMouseDown(thumb, mbLeft, 5, 7);
        vclMouseMove(thumb, 5 + dx, 7);
        // Where the thumb followed, the mouse is over it again.
        vclMouseMove(thumb, 5, 7);
    }
    void Drop() { vclMouseUp(slider->Thumb(), mbLeft, 5, 7); }

    std::unique_ptr<TForm> form;
    TQXSlider* slider = nullptr;
    TBitmap bitmap;
    int changes = 0;
};

}  // namespace

TEST_F(QXSliderTest, TheLengthIsCutIntoWholeCellsWithTrackThumbAndOneMarkPerCell) {
    EXPECT_EQ(slider->Maximum(), 9);
    EXPECT_EQ(slider->Track()->BoundsRect(), Rect(0, 4, 100, 11)) << "centred on the thumb's middle";
    slider->SetPosition(3);
    EXPECT_EQ(slider->Thumb()->BoundsRect(), Rect(30, 0, 40, 14));
    EXPECT_EQ(slider->MarksArea(), Rect(0, 19, 100, 24));

    vclPaintControl(slider, &bitmap);
    EXPECT_EQ(At(5, 19), clNavy) << "long marks on even cells";
    EXPECT_EQ(At(5, 23), clNavy);
    EXPECT_EQ(At(15, 21), clBlue) << "short marks on odd cells";
    EXPECT_EQ(At(15, 22), clBlue);
    EXPECT_EQ(At(15, 20), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(15, 23), ColorToRGB(clBtnFace));
    EXPECT_NE(At(35, 4), clSilver) << "the thumb lies over the track's border";
    EXPECT_EQ(At(55, 4), clSilver);

    slider->SetFirstMarkShort(true);
    vclPaintControl(slider, &bitmap);
    EXPECT_EQ(At(5, 21), clBlue);
    EXPECT_EQ(At(15, 19), clNavy);

    slider->SetMarkLayout(qxmlTopLeft);
    EXPECT_EQ(slider->Thumb()->Top(), 10) << "marks at the top push track and thumb down";
    EXPECT_EQ(slider->MarksArea(), Rect(0, 0, 100, 5));
    slider->SetHideMarks(true);
    EXPECT_EQ(slider->Thumb()->Top(), 0);
    EXPECT_TRUE(slider->MarksArea().IsEmpty());
}

TEST_F(QXSliderTest, AVerticalSliderCountsFromTheBottom) {
    slider->SetDirection(qxdVert);
    slider->SetBounds(10, 10, 30, 105);
    slider->SetPosition(2);
    EXPECT_EQ(slider->Maximum(), 9);
    EXPECT_EQ(slider->Track()->BoundsRect(), Rect(4, 5, 11, 105)) << "the track sits at the bottom";
    EXPECT_EQ(slider->Thumb()->BoundsRect(), Rect(0, 75, 14, 85));
    EXPECT_EQ(slider->MarksArea(), Rect(19, 5, 24, 105));
}

TEST_F(QXSliderTest, SetValuePicksTheNearestCellAndTiesGoUp) {
    slider->SetMinValue(5);
    slider->SetInterval(10);
    EXPECT_EQ(changes, 2) << "MinValue and Interval raise OnChange though the position stays";
    slider->SetPosition(3);
    EXPECT_EQ(slider->Value(), 35);
    struct Case {
        int value, position;
    } cases[] = {{40, 4}, {39, 3}, {1000, 9}, {-7, 0}, {95, 9}, {6, 0}, {10, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        slider->SetValue(c.value);
        EXPECT_EQ(slider->Position(), c.position);
    }
    changes = 0;
    slider->SetPosition(10);
    slider->SetPosition(-1);
    slider->SetPosition(1);
    EXPECT_EQ(changes, 0) << "out of range and unchanged positions are refused";
}

TEST_F(QXSliderTest, ASliderNotYetPaintedTakesItsValue) {
    auto* fresh = new TQXSlider(form.get());
    fresh->SetBounds(0, 0, 105, 30);
    fresh->SetValue(7);
    EXPECT_EQ(fresh->Position(), 7);
}

TEST_F(QXSliderTest, SizesOutsideTheirLimitsAreIgnored) {
    slider->SetThumbWidth(4);
    slider->SetTrackHeight(4);
    slider->SetThumbHeight(6);
    slider->SetTrackHeight(15);
    EXPECT_EQ(slider->ThumbWidth(), 10);
    EXPECT_EQ(slider->TrackHeight(), 7);
    EXPECT_EQ(slider->ThumbHeight(), 14);
    slider->SetThumbWidth(20);
    EXPECT_EQ(slider->Maximum(), 4);
    EXPECT_EQ(slider->Thumb()->Width(), 20);
    EXPECT_EQ(slider->Track()->Width(), 100);
}

TEST_F(QXSliderTest, ADraggedThumbFollowsTheMouseAndDropsIntoTheNearerCell) {
    Drag(15);
    EXPECT_EQ(slider->Thumb()->Left(), 15);
    EXPECT_EQ(slider->Position(), 0) << "the position waits for the drop";
    EXPECT_EQ(slider->Thumb()->GradColor(), slider->ThumbPressColor());
    slider->SetPosition(5);
    EXPECT_EQ(slider->Position(), 0) << "refused during the drag";
    Drop();
    EXPECT_EQ(slider->Position(), 1) << "midway keeps the lower cell";
    EXPECT_EQ(slider->Thumb()->Left(), 10);
    EXPECT_EQ(slider->Thumb()->GradColor(), slider->ThumbHoverColor());

    Drag(17);
    Drop();
    EXPECT_EQ(slider->Position(), 3);
    Drag(500);
    EXPECT_EQ(slider->Thumb()->Left(), 90) << "held inside the track";
    Drop();
    EXPECT_EQ(slider->Position(), 9);

    changes = 0;
    Drag(-3);
    Drop();
    EXPECT_EQ(changes, 0) << "a drop into the same cell changes nothing";
    EXPECT_EQ(slider->Thumb()->Left(), 90) << "and the thumb goes back to its cell";

    Drag(-40);
    slider->SetEnabled(false);
    Drop();
    EXPECT_EQ(slider->Position(), 9) << "a slider disabled during the drag takes no drop";
    EXPECT_EQ(slider->Thumb()->Left(), 90);
    slider->SetEnabled(true);
    slider->SetPosition(2);
    EXPECT_EQ(slider->Position(), 2) << "and is not left dragging";
}

TEST_F(QXSliderTest, APressOnTheTrackOrTheMarksPicksTheCellUnlessTheMarksAreHidden) {
    vclClick(slider->Track(), 47, 3);
    EXPECT_EQ(slider->Position(), 4);
    EXPECT_TRUE(slider->Focused()) << "a left press takes the focus";
    vclMouseDown(slider, mbRight, 72, 24);
    vclMouseUp(slider, mbRight, 72, 24);
    EXPECT_EQ(slider->Position(), 7) << "any button, the area's edges included";
    vclClick(slider, 55, 26);
    EXPECT_EQ(slider->Position(), 7) << "below the marks";
    slider->SetHideMarks(true);
    vclClick(slider, 25, 20);
    EXPECT_EQ(slider->Position(), 7);
}

TEST_F(QXSliderTest, KeysStepAndJumpAlongTheSliderAndAreConsumed) {
    slider->SetFocus();
    std::vector<WORD> seen;
    slider->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { seen.push_back(key); };
    struct Step {
        int vk;
        TShiftState shift;
        int position;
    } steps[] = {{VK_RIGHT, 0, 1}, {VK_RIGHT, ssCtrl, 9}, {VK_RIGHT, 0, 9}, {VK_HOME, 0, 0},
                 {VK_LEFT, 0, 0},  {VK_END, 0, 9},       {VK_LEFT, 0, 8},  {VK_LEFT, ssCtrl, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.vk);
        vclKey(slider, s.vk, s.shift);
        EXPECT_EQ(slider->Position(), s.position);
    }
    EXPECT_EQ(seen, std::vector<WORD>(8, 0)) << "every one consumed, also where nothing moved";
    seen.clear();
    vclKey(slider, VK_UP);
    EXPECT_EQ(seen, std::vector<WORD>{VK_UP}) << "across the slider a key goes on";
    EXPECT_EQ(slider->Position(), 0);

    slider->SetDirection(qxdVert);
    slider->SetBounds(10, 10, 30, 105);
    vclKey(slider, VK_UP);
    EXPECT_EQ(slider->Position(), 1);
    vclKey(slider, VK_DOWN);
    EXPECT_EQ(slider->Position(), 0);
}

// A shorter slider or a wider cell that ends before the position takes the position back to the
// last cell at once, with one OnChange that already finds the thumb there: the thumb stays on the
// slider and the keys go on from there.
TEST_F(QXSliderTest, AMaximumShrunkBelowThePositionTakesThePositionToIt) {
    struct Case {
        const char* name;
        std::function<void()> shrink;
        int position;
        int changes;
    };
    const Case cases[] = {
        {"shorter", [this] { slider->SetWidth(55); }, 4, 1},
        {"wider thumb", [this] { slider->SetThumbWidth(20); }, 4, 1},
        {"vertical, so its height is the length", [this] { slider->SetDirection(qxdVert); }, 2, 1},
        {"one cell long", [this] { slider->SetWidth(12); }, 0, 1},
        {"longer", [this] { slider->SetWidth(205); }, 9, 0},
    };
    auto expectThumbInside = [this](const char* when) {
        const TRect thumb = slider->Thumb()->BoundsRect();
        EXPECT_TRUE(thumb.left >= 0 && thumb.top >= 0 && thumb.right <= slider->Width() && thumb.bottom <= slider->Height())
            << when << ": thumb " << thumb.left << "," << thumb.top << "," << thumb.right << "," << thumb.bottom;
    };
    slider->OnChange = [&](TObject*) {
        ++changes;
        expectThumbInside("in OnChange");
    };
    slider->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider->SetDirection(qxdHorz);
        slider->SetThumbWidth(10);
        slider->SetBounds(10, 10, 105, 30);
        slider->SetPosition(9);
        ASSERT_EQ(slider->Position(), 9);
        changes = 0;
        c.shrink();
        EXPECT_EQ(slider->Position(), c.position);
        EXPECT_EQ(changes, c.changes);
        expectThumbInside("after the change");
        if (c.position > 0) {
            vclKey(slider, slider->Direction() == qxdHorz ? VK_LEFT : VK_DOWN);
            EXPECT_EQ(slider->Position(), c.position - 1) << "the keys move the thumb again";
        }
    }
}

TEST_F(QXSliderTest, TrackAndThumbTakeTheColoursOfTheState) {
    TQXSliderGrad* track = slider->Track();
    TQXSliderGrad* thumb = slider->Thumb();
    auto* other = new TQXSlider(form.get());
    other->SetParent(form.get());
    other->SetTop(50);
    other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(track->GradColor(), slider->TrackNormalColor());
    EXPECT_EQ(thumb->GradColor(), slider->ThumbNormalColor());
    slider->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(track->GradColor(), slider->TrackActiveColor());
    EXPECT_EQ(thumb->GradColor(), slider->ThumbActiveColor());
    vclMouseEnter(thumb);
    vclPaintControl(slider, &bitmap);
    EXPECT_EQ(thumb->GradColor(), slider->ThumbHoverColor());
    slider->SetEnabled(false);
    EXPECT_EQ(track->GradColor(), slider->TrackDisableColor());
    EXPECT_EQ(thumb->GradColor(), slider->ThumbDisableColor());
}
