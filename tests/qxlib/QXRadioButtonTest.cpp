#include "qxlib/QXRadioButton.h"

#include "support/Harness.h"

#include <memory>

namespace {

// A class of its own name: never in a TQXRadioButton's group.
class TOtherRadio : public TQXRadioButton {
public:
    using TQXRadioButton::TQXRadioButton;
};

class QXRadioButtonTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 300);
    }
    template <class T>
    T* Make(int group, int top) {
        auto* control = new T(form.get());
        control->SetParent(form.get());
        control->SetBounds(10, top, 121, 13);
        if constexpr (std::is_base_of_v<TQXRadioButton, T>) control->SetGroupIndex(group);
        return control;
    }
    std::unique_ptr<TForm> form;
};

}  // namespace

TEST_F(QXRadioButtonTest, CheckingOneUnchecksOnlyItsGroup) {
    auto* first = Make<TQXRadioButton>(0, 0);
    auto* second = Make<TQXRadioButton>(0, 20);
    auto* otherGroup = Make<TQXRadioButton>(1, 40);
    auto* otherClass = Make<TOtherRadio>(0, 60);
    auto* checkBox = Make<TQXCheckBox>(0, 80);
    for (TQXCheckControl* c : std::initializer_list<TQXCheckControl*>{second, otherGroup, otherClass, checkBox})
        c->SetChecked(true);
    EXPECT_EQ(first->ObjectsInGroup(), 2);
    first->SetChecked(true);
    EXPECT_TRUE(first->Checked());
    EXPECT_FALSE(second->Checked());
    EXPECT_TRUE(otherGroup->Checked());
    EXPECT_TRUE(otherClass->Checked());
    EXPECT_TRUE(checkBox->Checked());
}

TEST_F(QXRadioButtonTest, AClickChecksAndLeavesACheckedOneCheckedUnlessItIsAlone) {
    auto* first = Make<TQXRadioButton>(0, 0);
    auto* second = Make<TQXRadioButton>(0, 20);
    auto* alone = Make<TQXRadioButton>(5, 40);
    form->Show();
    Application->ProcessMessages();
    int clicks = 0;
    first->OnClick = [&](TObject*) { ++clicks; };
    vclClick(first, 5, 5);
    vclClick(first, 5, 5);
    EXPECT_TRUE(first->Checked());
    EXPECT_EQ(clicks, 2) << "the click on the checked one is raised all the same";
    vclClick(second, 5, 5);
    EXPECT_FALSE(first->Checked());
    vclClick(alone, 5, 5);
    EXPECT_TRUE(alone->Checked());
    vclClick(alone, 5, 5);
    EXPECT_FALSE(alone->Checked());
}

TEST_F(QXRadioButtonTest, TheDotLiesInsideTheRoundBoxByTheBoxSize) {
    auto* radio = Make<TQXRadioButton>(0, 0);
    radio->SetMarkInactiveColor(clRed);
    radio->SetChecked(true);
    struct Case {
        TQXCheckBoxSize size;
        int inset, box;
    } cases[] = {{qxczSmall, 4, 13}, {qxczMiddle, 7, 23}, {qxczLarge, 10, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        radio->SetBoxSize(c.size);
        EXPECT_EQ(radio->DotInset(), c.inset);
        TBitmap bitmap;
        vclPaintControl(radio, &bitmap);
        const int middle = c.box / 2;
        EXPECT_EQ(PixelAt(&bitmap, middle, middle), clRed);
        EXPECT_EQ(PixelAt(&bitmap, c.inset, middle), clRed) << "the dot's edge";
        EXPECT_EQ(PixelAt(&bitmap, c.inset - 2, middle), static_cast<TColor>(0xF3F3F3)) << "the box's fill";
        EXPECT_NE(PixelAt(&bitmap, 0, 0), static_cast<TColor>(0xA7A7A7)) << "a round box leaves its corners";
    }
}
