/*
 * Tests the status bar on a shown form. The fixture builds a 300 by 200 form, docks a bar on it,
 * shows it and processes pending messages so the layout is done before each test. One test checks
 * where the bar and its panels lie; the other paints the bar into a bitmap while a TextRecorder
 * captures what text is drawn and how.
 */
#include "vcl/ComCtrls.h"

#include "support/Harness.h"

#include <memory>

namespace {

class ComCtrlsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 200);
        bar = new TStatusBar(form.get());
        // The form owns the bar through its constructor argument and deletes it. The unique_ptr
        // owns only the form.
        bar->SetParent(form.get());
        form->Show();
        Application->ProcessMessages();
    }

    std::unique_ptr<TForm> form;
    TStatusBar* bar = nullptr;
};

}  // namespace

TEST_F(ComCtrlsTest, TheBarLiesAlongTheBottomAndItsLastPanelReachesItsEnd) {
    EXPECT_EQ(bar->Align(), alBottom);
    EXPECT_EQ(bar->Height(), 19);
    EXPECT_EQ(bar->Top() + bar->Height(), form->ClientHeight());
    bar->Panels()->Add()->SetWidth(80);
    bar->Panels()->Add()->SetWidth(40);
    // The first panel starts at y 2 and stops 2 pixels short of its 80-pixel width.
    EXPECT_EQ(bar->PanelRect(0), TRect(0, 2, 78, 19));
    EXPECT_EQ(bar->Width(), form->ClientWidth());
    // The last panel ignores its own width of 40 and stretches to 2 pixels short of the client
    // edge.
    EXPECT_EQ(bar->PanelRect(1), TRect(80, 2, bar->ClientWidth() - 2, 19));
}

TEST_F(ComCtrlsTest, PanelsShowTheirTextsAndAMissingPanelRaises) {
    bar->Panels()->Add()->SetText("first");
    TStatusPanel* second = bar->Panels()->Add();
    second->SetText("second");
    second->SetAlignment(taRightJustify);
    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(bar, &bitmap);
    ASSERT_EQ(recorder.Drawn("second").size(), 1u);
    EXPECT_TRUE(recorder.Drawn("second")[0].flags & DT_RIGHT);
    EXPECT_EQ(recorder.Drawn("first").size(), 1u);
    EXPECT_THROW(bar->Panels()->Items(2), EListError);
    EXPECT_THROW(bar->Panels()->Items(-1), EListError);

    // In simple mode only the simple text is drawn, and the panels are not.
    bar->SetSimplePanel(true);
    bar->SetSimpleText("simple");
    TextRecorder simple;
    vclPaintControl(bar, &bitmap);
    EXPECT_EQ(simple.Drawn("simple").size(), 1u);
    EXPECT_TRUE(simple.Drawn("first").empty());
}
