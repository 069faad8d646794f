#include "qxlib/QXTransPanel.h"

#include "support/Harness.h"

#include <memory>

namespace {

// Blue left of x = 50, green from there; logs the messages that paint it.
class TTwoTone : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<String> Log;

protected:
    void Dispatch(TMessage& message) override {
        if (message.Msg == WM_ERASEBKGND) Log.push_back("erase");
        if (message.Msg == WM_PAINT) Log.push_back("paint");
        TCustomControl::Dispatch(message);
    }
    void Paint() override {
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(Rect(0, 0, 50, Height()));
        Canvas()->Brush()->SetColor(clLime);
        Canvas()->FillRect(Rect(50, 0, Width(), Height()));
    }
};

class Designable : public TQXTransPanel {
public:
    using TQXTransPanel::TQXTransPanel;
    void SetDesigning(bool value) { TQXTransPanel::SetDesigning(value); }
};

class QXTransPanelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 200);
        back = Construct<TTwoTone>(form.get());
        back->SetParent(form.get());
        back->SetBounds(0, 0, 200, 100);
        panel = Construct<Designable>(form.get());
        panel->SetParent(back);
        panel->SetBounds(40, 10, 20, 20);
    }
    std::unique_ptr<TForm> form;
    TTwoTone* back = nullptr;
    Designable* panel = nullptr;
    TBitmap bitmap;
};

}  // namespace

TEST_F(QXTransPanelTest, TheParentPaintsItselfIntoThePanelsPlace) {
    EXPECT_EQ(panel->Height(), 20);
    std::unique_ptr<TQXTransPanel> fresh(Construct<TQXTransPanel>(nullptr));
    EXPECT_EQ(fresh->Height(), 24);
    EXPECT_EQ(fresh->BevelOuter(), bvNone);
    EXPECT_FALSE(fresh->ParentPopupMenu());

    back->Log.clear();
    vclPaintControl(panel, &bitmap);
    EXPECT_EQ(back->Log, (std::vector<String>{"erase", "paint"}));
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), clBlue) << "x 40 of the parent";
    EXPECT_EQ(PixelAt(&bitmap, 9, 19), clBlue);
    EXPECT_EQ(PixelAt(&bitmap, 10, 0), clLime) << "x 50 of the parent";

    panel->SetDesigning(true);
    vclPaintControl(panel, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), clSilver);
    EXPECT_EQ(PixelAt(&bitmap, 19, 10), clSilver);
    EXPECT_EQ(PixelAt(&bitmap, 10, 10), clLime);
}

TEST_F(QXTransPanelTest, ARightClickShowsOnlyTheParentsMenuWhenAllowedOrThePanelsOwn) {
    std::vector<TPopupMenu*> shown;
    vclPopupMenuHook = [&](TPopupMenu* menu) { shown.push_back(menu); };
    auto* formMenu = new TPopupMenu(form.get());
    form->SetPopupMenu(formMenu);
    form->Show();

    vclContextMenu(panel, 5, 5);
    EXPECT_TRUE(shown.empty()) << "not even the form's";
    panel->SetParentPopupMenu(true);
    vclContextMenu(panel, 5, 5);
    auto* own = new TPopupMenu(form.get());
    panel->SetParentPopupMenu(false);
    panel->SetPopupMenu(own);
    vclContextMenu(panel, 5, 5);
    EXPECT_EQ(shown, (std::vector<TPopupMenu*>{formMenu, own}));
}
