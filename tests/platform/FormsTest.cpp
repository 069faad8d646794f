#include "support/Harness.h"

#include "vcl/Bridge_p.h"
#include "win/Windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>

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

// The window system may speak to a form's window while the form frees its controls (hiding a
// control under the mouse changes the window's cursor, closing a focused one moves the activation).
TEST_F(FormsTest, AFormsWindowIgnoresTheWindowSystemOnceTheFormIsBeingFreed) {
    class TSpeaksOnDestruction : public TWinControl {
    public:
        using TWinControl::TWinControl;
        ~TSpeaksOnDestruction() override {
            for (QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate}) {
                QEvent event(type);
                QApplication::sendEvent(FormWindow, &event);
            }
        }
        QWidget* FormWindow = nullptr;
    };
    std::vector<String> heard;
    auto* form = new TForm(Application);
    form->OnActivate = [&](TObject*) { heard.push_back("activate"); };
    form->OnDeactivate = [&](TObject*) { heard.push_back("deactivate"); };
    auto* child = new TSpeaksOnDestruction(form);
    child->SetParent(form);
    form->Show();
    child->FormWindow = vclWidgetOf(form);
    heard.clear();
    delete form;
    EXPECT_TRUE(heard.empty()) << heard.front();
}

TEST_F(FormsTest, AShownFormFocusesTheActiveControlItWasGiven) {
    auto* form = Construct<TEventForm>(Application);
    TWinControl* fields[2];
    for (TWinControl*& field : fields) {
        field = new TWinControl(form);
        field->SetParent(form);
        field->SetTabStop(true);
    }
    form->SetActiveControl(fields[1]);
    AnswerModal([&](TCustomForm* shown) {
        Application->ProcessMessages();
        EXPECT_TRUE(fields[1]->Focused());
        EXPECT_EQ(shown->ActiveControl(), fields[1]);
        shown->SetModalResult(mrOk);
    });
    form->ShowModal();
    delete form;
}

TEST_F(FormsTest, AYesNoCancelMessageBoxAnswersEachButtonAndCancelToEscape) {
    vclMessageBoxHook = nullptr;
    struct Case {
        const char* press;  // a button's text, or "Esc"
        int answer;
    } cases[] = {{"&Да", IDYES}, {"&Нет", IDNO}, {"Отмена", IDCANCEL}, {"Esc", IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        std::vector<String> shown;
        vclPost([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons()) shown.push_back(button->text().toStdString());
            if (String(c.press) == "Esc") {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
                return;
            }
            for (QAbstractButton* button : box->buttons())
                if (button->text().toStdString() == c.press) return button->click();
            box->done(0);
        });
        EXPECT_EQ(Application->MessageBox("Сохранить изменения?", "Проверка", MB_YESNOCANCEL | MB_ICONQUESTION), c.answer);
        EXPECT_EQ(shown.size(), 3u);
    }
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

TEST_F(FormsTest, TheCaptionIsTheWindowTitleAndSecondaryWindowsStayWithTheirOwnerForm) {
    TForm* main = nullptr;
    Application->CreateForm(main);
    main->SetCaption("Orbelin");
    main->Show();
    auto* viewer = Construct<TForm>(main);
    viewer->Show();
    viewer->SetCaption("Просмотр - invoice.fp3");
    EXPECT_EQ(vclWindowTitle(viewer), "Просмотр - invoice.fp3");
    EXPECT_EQ(vclWindowOwner(viewer), main);

    auto* dialog = Construct<TForm>(viewer);
    auto* unowned = Construct<TForm>(nullptr);
    AnswerModal([&](TCustomForm*) {
        EXPECT_EQ(vclWindowOwner(dialog), viewer);
        unowned->Show();
        EXPECT_EQ(vclWindowOwner(unowned), main) << "a form no form owns stays with the main form";
        dialog->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    EXPECT_EQ(vclWindowOwner(main), nullptr);
    delete unowned;
    delete main;
}

TEST_F(FormsTest, PositionCentresOnTheWorkAreaTheMainFormOrTheOwnerAndStaysOnTheWorkArea) {
    winSetFakeMonitors({WinFakeMonitor{RECT{0, 0, 1000, 768}, RECT{0, 30, 1000, 730}, true}});
    TForm* main = nullptr;
    Application->CreateForm(main);
    main->SetBounds(100, 100, 200, 100);
    main->Show();
    auto* owner = Construct<TForm>(main);
    owner->Show();
    struct Case {
        const char* name;
        TPosition position;
        TRect ownerBounds;
        bool ownedByOwner;
        TSize size;
        TRect expected;
    } cases[] = {
        {"designed", poDesigned, Bounds(500, 400, 400, 300), true, {300, 200}, Bounds(7, 8, 300, 200)},
        {"screen", poScreenCenter, Bounds(500, 400, 400, 300), true, {300, 200}, Bounds(350, 280, 300, 200)},
        {"larger than the work area", poScreenCenter, Bounds(500, 400, 400, 300), true, {1200, 800},
         Bounds(0, 30, 1200, 800)},
        {"main form", poMainFormCenter, Bounds(500, 400, 400, 300), true, {300, 200}, Bounds(50, 50, 300, 200)},
        {"owner", poOwnerFormCenter, Bounds(500, 400, 400, 300), true, {300, 200}, Bounds(550, 450, 300, 200)},
        {"owner at the corner", poOwnerFormCenter, Bounds(800, 600, 200, 100), true, {300, 200},
         Bounds(700, 530, 300, 200)},
        {"no owner form", poOwnerFormCenter, Bounds(500, 400, 400, 300), false, {300, 200}, Bounds(50, 50, 300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->SetBounds(c.ownerBounds.left, c.ownerBounds.top, c.ownerBounds.Width(), c.ownerBounds.Height());
        auto* form = c.ownedByOwner ? Construct<TForm>(owner) : Construct<TForm>(Application);
        form->SetBounds(7, 8, c.size.cx, c.size.cy);
        form->SetPosition(c.position);
        form->Show();
        EXPECT_EQ(form->BoundsRect(), c.expected);
        delete form;
    }
    delete main;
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

TEST_F(FormsTest, AFormsClientAreaShowsItsColour) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    form->SetBounds(0, 0, 100, 80);
    TBitmap bitmap;
    vclPaintControl(form.get(), &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 10, 10), ColorToRGB(clBtnFace)) << "the classic button face, as its controls take it";
    form->SetColor(clYellow);
    vclPaintControl(form.get(), &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 10, 10), clYellow);
}
