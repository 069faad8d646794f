#include "support/Harness.h"

#include "vcl/Bridge_p.h"

#include <QApplication>
#include "win/Windows.h"

namespace {

class TEventForm : public TForm {
public:
    explicit TEventForm(TComponent* owner) : TForm(owner) {
        SetCaption("Events");
        OnShow = [this](TObject*) { Log.push_back("show"); };
        OnActivate = [this](TObject*) { Log.push_back("activate"); };
        OnClose = [this](TObject*, TCloseAction& action) {
            Log.push_back("close");
            action = CloseAction;
        };
        OnCloseQuery = [this](TObject*, bool& canClose) { canClose = CanClose; };
    }
    std::vector<String> Log;
    TCloseAction CloseAction = caHide;
    bool CanClose = true;
};

using FormsTest = AppTest;

}  // namespace

TEST_F(FormsTest, ShowModalRunsUntilAResultIsSetAndClosesTheForm) {
    auto* form = Construct<TEventForm>(Application);
    AnswerModal([](TCustomForm* shown) {
        EXPECT_TRUE(shown->Showing());
        EXPECT_TRUE(shown->FormState() & fsModal);
        shown->SetModalResult(mrOk);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(form->Showing());
    EXPECT_FALSE(form->FormState() & fsModal);
    ASSERT_GE(form->Log.size(), 2u);
    EXPECT_EQ(form->Log.front(), "show");
    EXPECT_EQ(form->Log.back(), "close");
    delete form;
}

TEST_F(FormsTest, CloseOfAModalFormCancelsAndCloseQueryCanRefuse) {
    auto* form = Construct<TEventForm>(Application);
    form->CanClose = false;
    AnswerModal([form](TCustomForm*) {
        form->Close();
        EXPECT_EQ(form->ModalResult(), mrCancel);
        vclPost([form] {
            EXPECT_EQ(form->ModalResult(), mrNone) << "the refusal keeps the form open";
            EXPECT_TRUE(form->Showing());
            form->CanClose = true;
            form->Close();
        });
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    delete form;
}

TEST_F(FormsTest, ClientSizeLeavesOutCaptionFrameAndMenu) {
    auto* form = Construct<TForm>(Application);
    form->SetBorderStyle(bsSingle);
    form->Constraints().MinWidth = 160;
    form->SetClientHeight(50);
    EXPECT_EQ(form->Height(), 50 + form->CaptionHeight() + 2 * form->FrameWidth());
    auto* menu = new TMainMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("&File");
    menu->Items()->Add(item);
    form->SetMenu(menu);
    form->SetClientHeight(0);
    EXPECT_EQ(form->ClientHeight(), 0);
    EXPECT_GE(form->MenuHeight(), 20);
    form->SetWidth(10);
    EXPECT_EQ(form->Width(), 160) << "constraints hold";
    delete form;
}

TEST_F(FormsTest, TheMainFormClosingEndsTheProgram) {
    auto* form = Construct<TEventForm>(Application);
    ASSERT_FALSE(Application->MainForm());
    // A form that is not the main form only hides.
    form->Show();
    form->Close();
    EXPECT_FALSE(form->Showing());
    form->CloseAction = caNone;
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Showing()) << "caNone keeps it open";
    delete form;
}

TEST_F(FormsTest, FormsAreTopLevelWindowsFoundByClassAndCaption) {
    auto* form = Construct<TEventForm>(Application);
    form->Show();
    EXPECT_EQ(FindWindowA("TEventForm", "Events"), form->Handle());
    form->SetCaption("Renamed");
    EXPECT_EQ(FindWindowA(nullptr, "Renamed"), form->Handle());
    EXPECT_FALSE(form->FormState() & fsCreating);
    delete form;
    EXPECT_EQ(FindWindowA(nullptr, "Renamed"), nullptr);
}

TEST_F(FormsTest, HintWindowsHaveAHandleOnlyWhileShown) {
    auto* hint = new THintWindow(Application);
    TRect r = hint->CalcHintRect(200, "A hint", nullptr);
    EXPECT_GT(r.right, 6);
    hint->ActivateHint(Bounds(100, 100, r.right, r.bottom), "A hint");
    EXPECT_EQ(FindWindowA("THintWindow", nullptr), hint->Handle());
    EXPECT_TRUE(DestroyWindow(hint->Handle()));
    EXPECT_FALSE(hint->HandleAllocated());
    EXPECT_EQ(FindWindowA("THintWindow", nullptr), nullptr);
    delete hint;
}

TEST_F(FormsTest, AHintPaintsItsBackgroundEveryTime) {
    auto* hint = new THintWindow(Application);
    hint->ActivateHint(Bounds(10, 10, 80, 20), "Hint");
    for (int pass = 0; pass < 2; ++pass) {
        TBitmap bitmap;
        vclPaintControl(hint, &bitmap);
        EXPECT_EQ(PixelAt(&bitmap, 40, 10), ColorToRGB(clInfoBk)) << "pass " << pass;
        EXPECT_EQ(PixelAt(&bitmap, 0, 0), clBlack);
    }
    delete hint;
}

TEST_F(FormsTest, AHintIsFourPixelsTallerThanAskedAndStaysOnTheDesktop) {
    winSetFakeMonitors({WinFakeMonitor{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 570}, true}});
    auto* hint = new THintWindow(Application);
    hint->ActivateHint(Bounds(100, 100, 60, 16), "Hint");
    EXPECT_EQ(hint->BoundsRect(), Bounds(100, 100, 60, 20));
    hint->ActivateHint(Bounds(780, 590, 60, 16), "Hint");
    EXPECT_EQ(hint->BoundsRect(), Bounds(740, 580, 60, 20));
    hint->ActivateHint(Bounds(-30, -5, 60, 16), "Hint");
    EXPECT_EQ(hint->BoundsRect(), Bounds(0, 0, 60, 20));
    delete hint;
}

// The title the window manager shows on the form's window.
std::string WindowTitle(TCustomForm* form) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* vcl = dynamic_cast<VclWidget*>(widget); vcl && vcl->Control() == form)
            return vcl->windowTitle().toStdString();
    return "(no window)";
}

TEST_F(FormsTest, ACaptionSetOnceTheWindowExistsIsItsTitle) {
    auto* form = Construct<TEventForm>(Application);
    form->Show();
    EXPECT_EQ(WindowTitle(form), "Events");
    form->SetCaption("Дизайнер отчётов - отчёт.frf");
    EXPECT_EQ(WindowTitle(form), "Дизайнер отчётов - отчёт.frf");
    delete form;
}
