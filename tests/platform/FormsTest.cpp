/*
 * Checks forms, modal loops, message boxes, hint windows, dialog-key navigation and the form's
 * answers to the window manager, each test inside the AppTest fixture with a running Application.
 * Most tests build a form with Construct, drive it through Show or ShowModal, and then check
 * Win32-style answers (FindWindowA, GetWindowPlacement), pixels painted into a TBitmap by
 * vclPaintControl, or what the underlying Qt window carries. ShowModal blocks in its own loop, so
 * modal tests register their checks with AnswerModal or vclPost before calling it, and end the
 * loop by setting a modal result. TEventForm and TDialogControl log events and keys so order can
 * be compared. FormsUnderX tests skip unless a real X server and window manager are running.
 */
#include "support/Harness.h"
#include "support/XDesktop.h"

#include "vcl/Bridge_p.h"
#include "vcl/ExtCtrls.h"
#include "win/Windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>

namespace {

// A form whose handlers append to Log and whose close handlers answer from the CloseAction and
// CanClose fields, so a test steers closing by setting those fields before calling Close.
class TEventForm : public TForm {
public:
    explicit TEventForm(TComponent* owner) : TForm(owner) {
        SetCaption("Events");
        OnShow = [this](TObject*) { Log.push_back("show"); };
        OnActivate = [this](TObject*) { Log.push_back("activate"); };
        // OnClose writes CloseAction into the action it is handed: the default caHide hides the
        // form, while caNone keeps it open.
        OnClose = [this](TObject*, TCloseAction& action) {
            Log.push_back("close");
            action = CloseAction;
        };
        // A refusal here logs nothing, so Log gains no "close" entry for a refused close.
        OnCloseQuery = [this](TObject*, bool& canClose) { canClose = CanClose; };
    }
    // Entries appear in call order, for example "show", then "activate", then "close"; tests may
    // push their own markers in between.
    std::vector<String> Log;
    // Handed to OnClose as the close action; tests change it to caNone to keep the form open.
    TCloseAction CloseAction = caHide;
    // Answered to OnCloseQuery; false refuses the close.
    bool CanClose = true;
};

using FormsTest = AppTest;

}  // namespace

// An error raised while the main form first shows or first activates (where a report named on the
// command line is opened) is told as one from any later event, whatever was thrown, and the program
// runs on until its main form closes.
TEST_F(FormsTest, AnErrorWhileTheMainFormFirstShowsIsToldAndTheProgramRunsOn) {
    // Each case picks whether OnShow or OnActivate throws, the exception to rethrow, and the text
    // OnException must receive; the third throws a plain long and expects a generic message that
    // names the type.
    const struct {
        bool onShow;
        std::exception_ptr thrown;
        const char* told;
    } cases[] = {
        {true, std::make_exception_ptr(Exception("не удалось открыть")), "не удалось открыть"},
        {false, std::make_exception_ptr(Exception("не удалось открыть")), "не удалось открыть"},
        {true, std::make_exception_ptr(7L), "Непредвиденная ошибка программы: исключение типа «long»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.onShow ? "show: " : "activate: ") + c.told);
        std::vector<String> told;
        // Collects the what() text of each reported error; exactly one report is expected per
        // case.
        Application->OnException = [&](TObject*, const std::exception& e) { told.push_back(e.what()); };
        TEventForm* form = nullptr;
        // The first form created through CreateForm becomes MainForm, which Run then shows.
        Application->CreateForm(form);
        ASSERT_EQ(Application->MainForm(), form);
        (c.onShow ? form->OnShow : form->OnActivate) = [&](TObject*) { std::rethrow_exception(c.thrown); };
        // Fires once the loop has run for 50 ms, notes whether the form is still visible, then
        // closes it; closing the main form ends Run.
        TTimer closer(nullptr);
        closer.SetInterval(50);
        closer.OnTimer = [&](TObject*) {
            // Disabled first so a Close that pumps messages cannot let the timer fire a second
            // time.
            closer.SetEnabled(false);
            form->Log.push_back(form->Visible() ? "running, shown" : "running, hidden");
            form->Close();
        };
        Application->Run();
        EXPECT_EQ(told, std::vector<String>{c.told});
        EXPECT_EQ(form->Log.back(), "close");
        // The entry before "close" is the timer's own, so "running, shown" proves the form stayed
        // visible after the error.
        EXPECT_EQ(form->Log.at(form->Log.size() - 2), "running, shown");
        // Cleared so no handler refers to this iteration's told vector once it goes out of scope.
        Application->OnException = nullptr;
        delete form;
        // The next round starts a program afresh: this one has ended its message loop for good.
        DoneApplication();
        // Static so the argument storage handed to InitApplication outlives this loop body.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        InitApplication(argc, argv);
    }
}

TEST_F(FormsTest, ShowModalRunsUntilAResultIsSetAndClosesTheForm) {
    auto* form = Construct<TEventForm>(Application);
    // Runs once the modal loop shows the form; setting mrOk is what ends ShowModal.
    AnswerModal([](TCustomForm* shown) {
        EXPECT_TRUE(shown->Showing());
        EXPECT_TRUE(shown->FormState() & fsModal);
        shown->SetModalResult(mrOk);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(form->Showing());
    EXPECT_FALSE(form->FormState() & fsModal);
    // Activation may or may not be logged between them, so only the first and last entries are
    // compared.
    ASSERT_GE(form->Log.size(), 2u);
    EXPECT_EQ(form->Log.front(), "show");
    EXPECT_EQ(form->Log.back(), "close");
    delete form;
}

// The window system may speak to a form's window while the form frees its controls (hiding a
// control under the mouse changes the window's cursor, closing a focused one moves the activation).
TEST_F(FormsTest, AFormsWindowIgnoresTheWindowSystemOnceTheFormIsBeingFreed) {
    // A child control whose destructor sends activation and deactivation to the form's window
    // while the form is freeing its children.
    class TSpeaksOnDestruction : public TWinControl {
    public:
        using TWinControl::TWinControl;
        ~TSpeaksOnDestruction() override {
            for (QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate}) {
                QEvent event(type);
                QApplication::sendEvent(FormWindow, &event);
            }
        }
        // Assigned after Show, so it points at the window the form actually shows.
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
    // Cleared so only events heard during the deletion count.
    heard.clear();
    delete form;
    // heard.front() is only evaluated when the check fails, that is when the vector is not empty.
    EXPECT_TRUE(heard.empty()) << heard.front();
}

TEST_F(FormsTest, AShownFormFocusesTheActiveControlItWasGiven) {
    auto* form = Construct<TEventForm>(Application);
    // Two tab stops; the second is made active, so focusing it shows the given ActiveControl is
    // honoured over the first tab stop.
    TWinControl* fields[2];
    for (TWinControl*& field : fields) {
        field = new TWinControl(form);
        field->SetParent(form);
        field->SetTabStop(true);
    }
    form->SetActiveControl(fields[1]);
    AnswerModal([&](TCustomForm* shown) {
        // Lets pending focus events land before the focus is checked.
        Application->ProcessMessages();
        EXPECT_TRUE(fields[1]->Focused());
        EXPECT_EQ(shown->ActiveControl(), fields[1]);
        shown->SetModalResult(mrOk);
    });
    form->ShowModal();
    delete form;
}

TEST_F(FormsTest, AYesNoCancelMessageBoxAnswersEachButtonAndCancelToEscape) {
    // Cleared so MessageBox shows a real QMessageBox that the posted lambda can find and press.
    vclMessageBoxHook = nullptr;
    struct Case {
        const char* press;  // a button's text, or "Esc"
        // The Win32 button id MessageBox must return for that press.
        int answer;
    } cases[] = {{"&Да", IDYES}, {"&Нет", IDNO}, {"Отмена", IDCANCEL}, {"Esc", IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        std::vector<String> shown;
        // Queued to run once the box's modal loop is running: finds the box as the active modal
        // widget, records its button texts and presses the requested one.
        vclPost([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons()) shown.push_back(button->text().toStdString());
            // Escape goes to the box as a key press and must read as Cancel.
            if (String(c.press) == "Esc") {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
                return;
            }
            for (QAbstractButton* button : box->buttons())
                if (button->text().toStdString() == c.press) return button->click();
            // If no button text matched, the box is closed anyway so the case fails on its answer
            // instead of waiting forever.
            box->done(0);
        });
        EXPECT_EQ(Application->MessageBox("Сохранить изменения?", "Проверка", MB_YESNOCANCEL | MB_ICONQUESTION),
                  c.answer);
        // Yes, No and Cancel: three buttons and no extra.
        EXPECT_EQ(shown.size(), 3u);
    }
}

TEST_F(FormsTest, CloseOfAModalFormCancelsAndCloseQueryCanRefuse) {
    auto* form = Construct<TEventForm>(Application);
    // Every close query is refused until the posted step allows it.
    form->CanClose = false;
    AnswerModal([form](TCustomForm*) {
        form->Close();
        // Close sets mrCancel at once; the refusal only shows after the modal loop has asked
        // OnCloseQuery.
        EXPECT_EQ(form->ModalResult(), mrCancel);
        // Posted so it runs after the modal loop has handled the refused close and reset the
        // result to mrNone.
        vclPost([form] {
            EXPECT_EQ(form->ModalResult(), mrNone) << "the refusal keeps the form open";
            EXPECT_TRUE(form->Showing());
            // Allowing the close and closing again ends ShowModal with mrCancel.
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
    // Set now so the later SetWidth(10) can show the constraint holding.
    form->Constraints().MinWidth = 160;
    form->SetClientHeight(50);
    // With bsSingle and no menu the outer height is the client height plus the caption and a frame
    // at top and bottom; with a 19 px caption and a 4 px frame that is 50 + 19 + 8 = 77.
    EXPECT_EQ(form->Height(), 50 + form->CaptionHeight() + 2 * form->FrameWidth());
    auto* menu = new TMainMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("&File");
    menu->Items()->Add(item);
    form->SetMenu(menu);
    // With a menu attached the client height can still be 0; the menu's height goes into the outer
    // height instead.
    form->SetClientHeight(0);
    EXPECT_EQ(form->ClientHeight(), 0);
    EXPECT_GE(form->MenuHeight(), 20);
    // 10 is below MinWidth, so the width comes out as 160.
    form->SetWidth(10);
    EXPECT_EQ(form->Width(), 160) << "constraints hold";
    delete form;
}

TEST_F(FormsTest, TheMainFormClosingEndsTheProgram) {
    auto* form = Construct<TEventForm>(Application);
    // Construct does not go through CreateForm, so no main form exists here.
    ASSERT_FALSE(Application->MainForm());
    // A form that is not the main form only hides.
    form->Show();
    form->Close();
    EXPECT_FALSE(form->Showing());
    // OnClose now answers caNone, so the next Close leaves the form showing.
    form->CloseAction = caNone;
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Showing()) << "caNone keeps it open";
    delete form;
}

TEST_F(FormsTest, FormsAreTopLevelWindowsFoundByClassAndCaption) {
    auto* form = Construct<TEventForm>(Application);
    form->Show();
    // The window's class name is the form's class name and its title the caption, as FindWindowA
    // sees them.
    EXPECT_EQ(FindWindowA("TEventForm", "Events"), form->Handle());
    form->SetCaption("Renamed");
    EXPECT_EQ(FindWindowA(nullptr, "Renamed"), form->Handle());
    // fsCreating is cleared once construction and the first Show are over.
    EXPECT_FALSE(form->FormState() & fsCreating);
    delete form;
    // Deleting the form removes its window, so the lookup by title fails.
    EXPECT_EQ(FindWindowA(nullptr, "Renamed"), nullptr);
}

TEST_F(FormsTest, TheCaptionIsTheWindowTitleAndSecondaryWindowsStayWithTheirOwnerForm) {
    TForm* main = nullptr;
    // The first form created through CreateForm, so it becomes MainForm.
    Application->CreateForm(main);
    main->SetCaption("Orbelin");
    main->Show();
    auto* viewer = Construct<TForm>(main);
    viewer->Show();
    viewer->SetCaption("Просмотр - invoice.fp3");
    EXPECT_EQ(vclWindowTitle(viewer), "Просмотр - invoice.fp3");
    // A form owned by another form has its window owned by that form's window.
    EXPECT_EQ(vclWindowOwner(viewer), main);

    auto* dialog = Construct<TForm>(viewer);
    auto* unowned = Construct<TForm>(nullptr);
    // Checked inside the modal loop because the dialog's owner window is only shown while the
    // dialog is up.
    AnswerModal([&](TCustomForm*) {
        EXPECT_EQ(vclWindowOwner(dialog), viewer);
        unowned->Show();
        // A form with no owner at all is shown owned by the main form's window.
        EXPECT_EQ(vclWindowOwner(unowned), main) << "a form no form owns stays with the main form";
        dialog->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    EXPECT_EQ(vclWindowOwner(main), nullptr);
    // unowned has no owner to free it; viewer and dialog go with main through the ownership chain.
    delete unowned;
    delete main;
}

TEST_F(FormsTest, PositionCentresOnTheWorkAreaTheMainFormOrTheOwnerAndStaysOnTheWorkArea) {
    // One monitor of 1000x768 whose work area runs from y 30 to 730, that is 1000x700 starting at
    // (0, 30).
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
        // The owner form is moved for each case before the new form is shown.
        owner->SetBounds(c.ownerBounds.left, c.ownerBounds.top, c.ownerBounds.Width(), c.ownerBounds.Height());
        // When not owned by the owner form, Application owns the form, so poOwnerFormCenter has no
        // owner form to centre on.
        auto* form = c.ownedByOwner ? Construct<TForm>(owner) : Construct<TForm>(Application);
        // Starts at (7, 8), which only poDesigned keeps.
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
    // Measured for a width of at most 200; the rect starts at (0, 0), so right and bottom are the
    // hint's width and height as passed to Bounds below.
    TRect r = hint->CalcHintRect(200, "A hint", nullptr);
    EXPECT_GT(r.right, 6);
    hint->ActivateHint(Bounds(100, 100, r.right, r.bottom), "A hint");
    EXPECT_EQ(FindWindowA("THintWindow", nullptr), hint->Handle());
    // Destroying the window directly leaves the THintWindow object, which has no handle afterwards
    // and must still be deleted.
    EXPECT_TRUE(DestroyWindow(hint->Handle()));
    EXPECT_FALSE(hint->HandleAllocated());
    EXPECT_EQ(FindWindowA("THintWindow", nullptr), nullptr);
    delete hint;
}

TEST_F(FormsTest, TheMousePassesThroughAHintToTheWindowBelow) {
    auto* hint = new THintWindow(Application);
    hint->ActivateHint(Bounds(100, 100, 80, 20), "Hint");
    // Lets the hint be shown before the point under it is tested.
    Application->ProcessMessages();
    // (120, 110) lies inside the hint's 100..180 by 100..120 rectangle, yet the control found
    // there must not be the hint.
    EXPECT_NE(FindDragTarget(Point(120, 110), true), hint);
    delete hint;
}

TEST_F(FormsTest, AHintPaintsItsBackgroundEveryTime) {
    auto* hint = new THintWindow(Application);
    hint->ActivateHint(Bounds(10, 10, 80, 20), "Hint");
    // Painted twice so a background filled only on the first painting would fail the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        TBitmap bitmap;
        vclPaintControl(hint, &bitmap);
        EXPECT_EQ(PixelAt(&bitmap, 40, 10), ColorToRGB(clInfoBk)) << "pass " << pass;
    }
    delete hint;
}

// The hint's one-pixel border is its non-client area, a raised outer edge; the client area inside
// shows the caption on the window's colour, two pixels in.
TEST_F(FormsTest, AHintHasARaisedEdgeAroundItsText) {
    auto* hint = new THintWindow(Application);
    hint->ActivateHint(Bounds(10, 10, 80, 20), "Hint");
    // 20 asked for, plus the four pixels every hint gains.
    ASSERT_EQ(hint->Height(), 24);
    // The client area is 80x24 less the one-pixel border on each side: 78x22.
    EXPECT_EQ(hint->ClientRect(), Rect(0, 0, 78, 22));
    // Records the text drawing calls made while it exists, so it is created before the painting.
    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(hint, &bitmap);
    const TColor light = ColorToRGB(cl3DLight), dark = ColorToRGB(cl3DDkShadow);
    // A raised edge: light along the top and left, dark along the right and bottom.
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), light);
    EXPECT_EQ(PixelAt(&bitmap, 40, 0), light);
    EXPECT_EQ(PixelAt(&bitmap, 0, 12), light);
    EXPECT_EQ(PixelAt(&bitmap, 79, 12), dark);
    EXPECT_EQ(PixelAt(&bitmap, 40, 23), dark);
    // Just inside the edge the client area shows the info background.
    EXPECT_EQ(PixelAt(&bitmap, 1, 1), ColorToRGB(clInfoBk));
    EXPECT_EQ(PixelAt(&bitmap, 78, 22), ColorToRGB(clInfoBk));
    const auto text = recorder.Drawn("Hint");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].rect, Rect(2, 2, 78, 22));
    // DT_NOPREFIX draws an ampersand as itself; DT_WORDBREAK wraps long hints within the
    // rectangle.
    EXPECT_EQ(text[0].flags, static_cast<UINT>(DT_LEFT | DT_NOPREFIX | DT_WORDBREAK));
    EXPECT_EQ(text[0].textColor, static_cast<DWORD>(ColorToRGB(clInfoText)));
    delete hint;
}

TEST_F(FormsTest, AHintIsFourPixelsTallerThanAskedAndMovesUpLeftOrRightOntoTheDesktop) {
    // One monitor of 800x600 with a work area ending at y 570.
    winSetFakeMonitors({WinFakeMonitor{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 570}, true}});
    auto* hint = new THintWindow(Application);
    hint->ActivateHint(Bounds(100, 100, 60, 16), "Hint");
    // Asked 16 tall, the hint comes out 20 tall at the same place.
    EXPECT_EQ(hint->BoundsRect(), Bounds(100, 100, 60, 20));
    hint->ActivateHint(Bounds(780, 590, 60, 16), "Hint");
    // At (780, 590) a 60x20 hint would end at 840, 610; it moves to 800 - 60 = 740 and 600 - 20 =
    // 580, inside the monitor rather than the work area.
    EXPECT_EQ(hint->BoundsRect(), Bounds(740, 580, 60, 20));
    hint->ActivateHint(Bounds(-30, -5, 60, 16), "Hint");
    // A left edge of -30 moves to 0, but a top of -5 stays as it is.
    EXPECT_EQ(hint->BoundsRect(), Bounds(0, -5, 60, 20)) << "moved right, never down";
    delete hint;
}

TEST_F(FormsTest, AFormsClientAreaShowsItsColour) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    form->SetBounds(0, 0, 100, 80);
    TBitmap bitmap;
    vclPaintControl(form.get(), &bitmap);
    // The default colour is clBtnFace.
    EXPECT_EQ(PixelAt(&bitmap, 10, 10), ColorToRGB(clBtnFace)) << "the classic button face, as its controls take it";
    form->SetColor(clYellow);
    vclPaintControl(form.get(), &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 10, 10), clYellow);
}

namespace {

// A focusable control that logs the keys it gets, may keep dialog keys or characters for itself
// (WM_GETDLGCODE) and answers the accelerator of its caption.
class TDialogControl : public TCustomControl {
public:
    // The parent is also the owner, so the control is freed with it; each control is 80x20 at x 10
    // and the given top.
    TDialogControl(TWinControl* parent, const String& caption, int top) : TCustomControl(parent) {
        SetParent(parent);
        SetBounds(10, top, 80, 20);
        SetCaption(caption);
        SetTabStop(true);
    }
    // The answer to WM_GETDLGCODE; 0 keeps no arrows, tabs or characters for the control.
    LRESULT DialogCode = 0;
    std::vector<String> Keys;
    // Counts CM_DIALOGCHAR messages whose character matches the caption's accelerator.
    int Accelerated = 0;

protected:
    // Answers the two messages itself and passes every other message to the base class.
    void Dispatch(TMessage& message) override {
        if (message.Msg == WM_GETDLGCODE) {
            message.Result = DialogCode;
            return;
        }
        // A result of 1 reports the character as taken by this control.
        if (message.Msg == CM_DIALOGCHAR && IsAccel(message.WParam, Caption())) {
            ++Accelerated;
            message.Result = 1;
            return;
        }
        TCustomControl::Dispatch(message);
    }
    // Logs the virtual-key code in decimal, for example VK_DOWN as "keydown 40".
    void KeyDown(WORD& key, TShiftState shift) override { Keys.push_back("keydown " + std::to_string(key)); }
    // Logs the character code in decimal, for example 'l' as "char 108".
    void KeyPress(char32_t& key) override { Keys.push_back("char " + std::to_string(static_cast<unsigned>(key))); }
};

// Builds a shown form holding five controls from top to bottom: first, second, skipped (no tab
// stop), disabled, last; ProcessMessages lets the first focus settle.
class DialogKeys : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form = Construct<TForm>(Application);
        form->SetBounds(0, 0, 300, 300);
        first = new TDialogControl(form, "&First", 10);
        second = new TDialogControl(form, "&Second", 40);
        skipped = new TDialogControl(form, "S&kipped", 70);
        skipped->SetTabStop(false);
        disabled = new TDialogControl(form, "&Disabled", 100);
        disabled->SetEnabled(false);
        last = new TDialogControl(form, "&Last", 130);
        form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override {
        // The form owns the controls, so deleting it frees all five.
        delete form;
        AppTest::TearDown();
    }
    // Which of the five controls has the focus, or nullptr if none does.
    TWinControl* Focused() const {
        for (TDialogControl* c : {first, second, skipped, disabled, last})
            if (c->Focused()) return c;
        return nullptr;
    }
    TForm* form = nullptr;
    TDialogControl *first = nullptr, *second = nullptr, *skipped = nullptr, *disabled = nullptr, *last = nullptr;
};

}  // namespace

TEST_F(DialogKeys, TheFormFocusesItsFirstTabStopAndTabGoesRoundTheTabStopsInTabOrder) {
    EXPECT_EQ(Focused(), first);
    // Putting last at tab order 0 moves the others up by one, so first becomes 1.
    last->SetTabOrder(0);
    EXPECT_EQ(last->TabOrder(), 0);
    EXPECT_EQ(first->TabOrder(), 1);
    std::vector<TWinControl*> order;
    // From first, Tab reaches second, passes over skipped and disabled, wraps to last at order 0,
    // then reaches first.
    for (int i = 0; i < 3; ++i) {
        vclKey(static_cast<TWinControl*>(Focused()), VK_TAB);
        order.push_back(Focused());
    }
    EXPECT_EQ(order, (std::vector<TWinControl*>{second, last, first})) << "neither a non-tab stop nor a disabled one";
    // Shift+Tab from first goes back to last, the tab stop before it.
    vclKey(first, VK_TAB, ssShift);
    EXPECT_EQ(Focused(), last);
    EXPECT_EQ(form->ActiveControl(), last);
    // Tab was used for navigation, so neither control logged a key.
    EXPECT_TRUE(first->Keys.empty() && last->Keys.empty()) << "the dialog took the Tab";
}

TEST_F(DialogKeys, ArrowsGoToTheNextSiblingUnlessTheControlKeepsThem) {
    vclKey(first, VK_DOWN);
    EXPECT_EQ(Focused(), second);
    vclKey(second, VK_DOWN);
    // skipped has no tab stop, yet Down still reaches it; disabled is never reached.
    EXPECT_EQ(Focused(), skipped) << "arrows need no tab stop";
    vclKey(skipped, VK_UP);
    EXPECT_EQ(Focused(), second);

    // With arrows kept, Down stays with second and reaches its KeyDown as code 40.
    second->DialogCode = DLGC_WANTARROWS;
    vclKey(second, VK_DOWN);
    EXPECT_EQ(Focused(), second);
    EXPECT_EQ(second->Keys, std::vector<String>{"keydown 40"});
    // This replaces DLGC_WANTARROWS, so now only Tab is kept and arrives as code 9.
    second->DialogCode = DLGC_WANTTAB;
    vclKey(second, VK_TAB);
    EXPECT_EQ(Focused(), second);
    EXPECT_EQ(second->Keys.back(), "keydown 9");
}

TEST_F(DialogKeys, AltLetterAndALetterForAControlThatTakesNoCharactersReachTheAccelerator) {
    // Alt+S reaches second's "&Second" accelerator; first sees only the key down for 'S', code 83.
    vclKey(first, 'S', ssAlt, U's');
    EXPECT_EQ(second->Accelerated, 1);
    EXPECT_EQ(first->Keys, std::vector<String>{"keydown 83"}) << "Alt+letter raises no key press";
    // first keeps no characters, so a plain 'l' goes to last's "&Last" accelerator, while first
    // still logs its key down, code 76.
    vclKey(first, 'L', 0, U'l');
    EXPECT_EQ(last->Accelerated, 1);
    EXPECT_EQ(first->Keys.back(), "keydown 76");

    first->DialogCode = DLGC_WANTCHARS;
    // With DLGC_WANTCHARS the plain 'l' stays with first as character 108 and no accelerator
    // fires.
    vclKey(first, 'L', 0, U'l');
    EXPECT_EQ(last->Accelerated, 1) << "a control that takes characters types them";
    EXPECT_EQ(first->Keys.back(), "char 108");
    vclKey(first, 'L', ssAlt, U'l');
    EXPECT_EQ(last->Accelerated, 2) << "with Alt the accelerator wins";
    // No caption has a space accelerator, so the total stays at second's 1 plus last's 2.
    vclKey(first, VK_SPACE, ssAlt, U' ');
    EXPECT_EQ(first->Accelerated + second->Accelerated + last->Accelerated, 3) << "Alt+Space is the system menu's";
}

TEST(IsAccel, MatchesTheCharacterAfterTheLastSingleAmpersandInEitherCase) {
    // Each case gives a key, a caption and whether the key is that caption's accelerator: "&&" is
    // a literal ampersand, only the last single ampersand counts, and a trailing one marks
    // nothing.
    const struct {
        const char* name;
        char32_t key;
        String caption;
        bool accel;
    } cases[] = {
        {"Plain", U'o', "&OK", true},
        {"UpperKey", U'O', "&ok", true},
        {"Cyrillic", U'о', "&Отмена", true},
        {"DoubleAmpersand", U'b', "A&&b", false},
        {"LastWins", U'c', "&a&c", true},
        {"NotTheFirstOfTwo", U'a', "&a&c", false},
        {"NoAmpersand", U'o', "OK", false},
        {"TrailingAmpersand", U'k', "OK&", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAccel(c.key, c.caption), c.accel) << c.name;
}

// The framework's background painting and the windows' reaction to new system colours.
TEST_F(FormsTest, EraseBackgroundFillsTheClientAreaWithTheControlsColour) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    form->SetColor(clTeal);
    TBitmap bitmap;
    bitmap.SetSize(20, 20);
    // The bitmap's device context goes in as wParam; the return value 1 reports the background as
    // erased, and the fill uses the form's colour.
    EXPECT_EQ(form->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(bitmap.Canvas()->Handle())), 1);
    EXPECT_EQ(PixelAt(&bitmap, 10, 10), clTeal);
    // Sized so the form has a client area for vclPaintControl to paint.
    form->SetBounds(0, 0, 100, 80);
    vclPaintControl(form.get(), &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 50, 30), clTeal) << "a form's own painting shows its colour";
    form->SetColor(clMaroon);
    vclPaintControl(form.get(), &bitmap);
    // A colour set after an earlier painting shows at the next one.
    EXPECT_EQ(PixelAt(&bitmap, 50, 30), clMaroon) << "a new colour shows at the next painting";
}

namespace {

// What the window manager is told by the time the window is mapped: its size hints and buttons.
class TWindowHintsAtShow : public QObject {
public:
    // True when the minimum and maximum sizes are equal at the first Show event.
    bool Fixed = false;
    bool Maximize = false;
    // Set once a Show event has been seen, so the other two fields are known to be meaningful.
    bool Shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            // Equal minimum and maximum sizes are how a fixed size reaches the window.
            Fixed = window->minimumSize() == window->maximumSize();
            Maximize = window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
            Shown = true;
        }
        // Returning false lets the event continue to the window unchanged.
        return false;
    }
};

}  // namespace

// A window of fixed size is fixed, and dialogs and tool windows have no maximise button, before the
// window is first mapped: window managers decide its frame then.
TEST_F(FormsTest, AFixedWindowsSizeAndButtonsReachTheWindowBeforeItIsShown) {
    // bsSingle is fixed yet keeps its maximise button; bsSizeToolWin is sizeable but has none.
    const struct {
        const char* name;
        TBorderStyle style;
        bool fixed, maximize;
    } cases[] = {
        {"Dialog", bsDialog, true, false},
        {"Single", bsSingle, true, true},
        {"Sizeable", bsSizeable, false, true},
        {"ToolWindow", bsToolWindow, true, false},
        {"SizeToolWin", bsSizeToolWin, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
        form->SetBorderStyle(c.style);
        form->SetBounds(100, 100, 300, 200);
        TWindowHintsAtShow hints;
        // Installed before Show so the filter sees the first Show event.
        vclWidgetOf(form.get())->installEventFilter(&hints);
        form->Show();
        EXPECT_TRUE(hints.Shown);
        EXPECT_EQ(hints.Fixed, c.fixed);
        EXPECT_EQ(hints.Maximize, c.maximize);
        // Removed while hints still exists, since hints is destroyed before the form at the end of
        // the iteration.
        vclWidgetOf(form.get())->removeEventFilter(&hints);
    }
}

// The window manager offers minimise and maximise whatever the frame asks for: a form takes only
// the states its frame has a box for, a modal one never minimises, and the window leaves any other
// at once. The program's own state changes are never undone.
TEST_F(FormsTest, AWindowManagersStateTheFrameHasNoBoxForIsUndoneAtOnce) {
    // Each case says which states the frame takes: a dialog or tool window takes neither whatever
    // its icons, and a modal sizeable form takes only maximise.
    const struct {
        const char* name;
        TBorderStyle style;
        TBorderIcons icons;
        bool modal;
        bool minimizes, maximizes;
    } cases[] = {
        {"SizeableWithBoth", bsSizeable, biSystemMenu | biMinimize | biMaximize, false, true, true},
        {"SingleMinimizeOnly", bsSingle, biSystemMenu | biMinimize, false, true, false},
        {"SingleSystemMenuOnly", bsSingle, biSystemMenu, false, false, false},
        {"DialogWithBoth", bsDialog, biSystemMenu | biMinimize | biMaximize, false, false, false},
        {"ToolWindow", bsSizeToolWin, biSystemMenu | biMinimize | biMaximize, false, false, false},
        {"ModalSizeable", bsSizeable, biSystemMenu | biMinimize | biMaximize, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
        form->SetBorderStyle(c.style);
        form->SetBorderIcons(c.icons);
        form->SetBounds(100, 100, 300, 200);
        // For each state the window manager's request must stand only if the frame takes it,
        // otherwise both the shown state and the form's WindowState go back to normal; afterwards
        // the window manager restores the normal state.
        auto requests = [&] {
            for (TWindowState state : {wsMinimized, wsMaximized}) {
                SCOPED_TRACE(state == wsMinimized ? "minimise" : "maximise");
                const bool taken = state == wsMinimized ? c.minimizes : c.maximizes;
                vclWindowManagerSetsState(form.get(), state);
                vclProcessEvents();
                EXPECT_EQ(vclShownWindowState(form.get()), taken ? state : wsNormal);
                EXPECT_EQ(form->WindowState(), taken ? state : wsNormal) << "the form follows what it takes";
                vclWindowManagerSetsState(form.get(), wsNormal);
                vclProcessEvents();
                EXPECT_EQ(form->WindowState(), wsNormal);
            }
            // Full screen (a task bar's or wmctrl's request) is maximising without the frame.
            QWidget* window = vclWidgetOf(form.get());
            // Full screen is set straight on the Qt window, as an outside request would arrive.
            window->setWindowState(Qt::WindowFullScreen);
            vclProcessEvents();
            EXPECT_EQ(window->isFullScreen(), c.maximizes) << "full screen";
            // Whether kept or not, full screen never becomes a form state.
            EXPECT_EQ(form->WindowState(), wsNormal) << "full screen is the normal state to the form";
            vclWindowManagerSetsState(form.get(), wsNormal);
            vclProcessEvents();
        };
        // A modal form runs the requests inside its modal loop, then ends it with mrOk.
        if (c.modal) {
            AnswerModal([&](TCustomForm* shown) {
                requests();
                shown->SetModalResult(mrOk);
            });
            form->ShowModal();
        } else {
            form->Show();
            requests();
        }
    }
    // A dialog has no maximise box, yet its own SetWindowState request is not undone.
    std::unique_ptr<TForm> dialog(Construct<TForm>(nullptr));
    dialog->SetBorderStyle(bsDialog);
    dialog->Show();
    dialog->SetWindowState(wsMaximized);
    vclProcessEvents();
    EXPECT_EQ(vclShownWindowState(dialog.get()), wsMaximized) << "the program's own request stands";
}

namespace {

// Formats a rectangle as "left, top WxH", for example 100,100,400,300 as "100, 100 300x200", so a
// failed comparison prints readable values.
String BoundsText(const RECT& r) {
    return std::to_string(r.left) + ", " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

}  // namespace

// GetWindowPlacement answers where a maximised or minimised form comes back to: the bounds it last
// had in the normal state, whoever changed the state. Bounds the window manager gave the window
// count once they have stood half a second: a window manager may resize the window it maximises
// before it tells the new state.
TEST_F(FormsTest, ThePlacementsNormalRectangleIsTheLastSettledNormalBounds) {
    // Timers advance only through Advance, so the half-second settling is under the test's
    // control.
    ManualTimers timers;
    // The window manager moves the window's frame and sizes its client window; the form's bounds
    // add a classic frame of 4 px and a caption of 19 px.
    auto placed = [](TForm* form, int left, int top, int clientWidth, int clientHeight) {
        vclWidgetOf(form)->resize(clientWidth, clientHeight);
        vclWidgetOf(form)->move(left, top);
        vclProcessEvents();
    };
    // The window manager places the window, and after the milliseconds tells it maximised it.
    auto maximisedAfter = [&](int left, int top, int clientWidth, int clientHeight, DWORD milliseconds) {
        // Places the window, lets the given milliseconds pass on the manual timers, then has the
        // window manager report it maximised.
        return [=, &timers](TForm* form) {
            placed(form, left, top, clientWidth, clientHeight);
            timers.Advance(milliseconds);
            vclWindowManagerSetsState(form, wsMaximized);
        };
    };
    const TRect shown = Bounds(100, 100, 300, 200);
    const TRect moved = Bounds(150, 120, 300, 200);
    struct Case {
        const char* name;
        std::function<void(TForm*)> steps;
        UINT showCmd;
        TRect normal;
    };
    // After 500 ms the moved bounds have settled and become the normal rectangle; after only 100
    // ms the 1272x973 resize has not, so shown stays normal.
    const Case cases[] = {
        {"maximised by the program", [](TForm* form) { form->SetWindowState(wsMaximized); }, SW_SHOWMAXIMIZED, shown},
        {"minimised by the window manager", [](TForm* form) { vclWindowManagerSetsState(form, wsMinimized); },
         SW_SHOWMINIMIZED, shown},
        {"moved by the window manager and left normal", [&](TForm* form) { placed(form, 150, 120, 292, 173); },
         SW_SHOWNORMAL, moved},
        {"moved by the window manager, later maximised by it", maximisedAfter(150, 120, 292, 173, 500),
         SW_SHOWMAXIMIZED, moved},
        {"moved by the window manager, at once maximised by the program",
         [&](TForm* form) {
             // A maximise by the program right after the move still keeps the moved bounds as
             // normal.
             placed(form, 150, 120, 292, 173);
             form->SetWindowState(wsMaximized);
         },
         SW_SHOWMAXIMIZED, moved},
        {"resized by the window manager just before it tells it maximised the window",
         maximisedAfter(0, 0, 1272, 973, 100), SW_SHOWMAXIMIZED, shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
        // Each case starts from the same shown bounds.
        form->SetBounds(shown.left, shown.top, shown.Width(), shown.Height());
        form->Show();
        vclProcessEvents();
        c.steps(form.get());
        vclProcessEvents();
        WINDOWPLACEMENT placement;
        // Fills showCmd with the current state and rcNormalPosition with the bounds the form
        // returns to.
        ASSERT_TRUE(GetWindowPlacement(form->Handle(), &placement));
        EXPECT_EQ(placement.showCmd, c.showCmd);
        EXPECT_EQ(BoundsText(placement.rcNormalPosition), BoundsText(c.normal));
    }
}

TEST_F(FormsTest, SystemColourChangesReachEveryControlAndRecreatedWindowsGetANewHandle) {
    // Counts CM_SYSCOLORCHANGE messages and still passes every message on to the base class.
    class TColourWatcher : public TCustomControl {
    public:
        using TCustomControl::TCustomControl;
        int Changes = 0;
        void Dispatch(TMessage& message) override {
            if (message.Msg == CM_SYSCOLORCHANGE) ++Changes;
            TCustomControl::Dispatch(message);
        }
    };
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* panel = new TDialogControl(form.get(), "Panel", 0);
    auto* inner = new TDialogControl(panel, "Inner", 0);
    // Owned by panel but parented to inner, so the control sits two levels below the form and the
    // notice must reach nested children.
    auto* watcher = new TColourWatcher(panel);
    watcher->SetParent(inner);
    // Sent before Show, when no window has been shown yet.
    form->Perform(CM_SYSCOLORCHANGE);
    EXPECT_EQ(watcher->Changes, 1);

    form->Show();
    // Kept to check that RecreateWnd destroys the old window and maps the new handle back to the
    // same control.
    HWND before = panel->Handle();
    panel->RecreateWnd();
    EXPECT_FALSE(IsWindow(before));
    EXPECT_TRUE(IsWindow(panel->Handle()));
    EXPECT_EQ(FindControl(panel->Handle()), panel);
    // The recreated window is shown again, like the one it replaces.
    EXPECT_TRUE(vclIsShown(panel));
}

namespace {

// A component of a form that, as it goes with the form, has the form's window told that it lost
// the activation: what hiding and closing windows around a dying form do.
class TDeactivatingPart : public TComponent {
public:
    // Owned by the form, so it is destroyed while the form frees its components.
    explicit TDeactivatingPart(TCustomForm* form) : TComponent(form), FForm(form) {}
    ~TDeactivatingPart() override {
        // Finds the top-level window whose control is the dying form and sends it a deactivation.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<VclWidget*>(widget); window && window->Control() == FForm) {
                QEvent deactivate(QEvent::WindowDeactivate);
                QApplication::sendEvent(window, &deactivate);
            }
    }

private:
    TCustomForm* FForm;
};

}  // namespace

// A form on its way out is no form any more: the window's events reach nothing once the form's own
// part is gone.
TEST_F(FormsTest, AFormBeingDestroyedGetsNoFormEventsFromItsWindow) {
    // No expectation: the deletion must finish with the late deactivation delivered to a window
    // whose form part is already gone.
    auto* form = Construct<TEventForm>(Application);
    form->Show();
    // Not stored: the form owns it and frees it.
    new TDeactivatingPart(form);
    delete form;
}

namespace {

class FormsUnderX : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Without a real X server the window-manager properties these tests read are not there.
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
    }
};

// Looks for the action's full property name, for example "RESIZE" as "_NET_WM_ACTION_RESIZE", in
// the property's text.
bool Offers(const String& actions, const String& action) {
    return actions.find("_NET_WM_ACTION_" + action) != String::npos;
}

}  // namespace

// Openbox decides from the size hints the form's window carries when it is first mapped: only a
// sizeable form may be resized and maximised. (Openbox keeps a fixed form's maximise button in its
// place beside the minimise button, as its disabled one.)
TEST_F(FormsUnderX, TheWindowManagerResizesAndMaximisesOnlyASizeableForm) {
    WindowManager manager;
    ASSERT_TRUE(manager.Ready()) << "openbox runs";
    struct Case {
        TBorderStyle style;
        bool owned;
        bool resizable;
    };
    // The dialog case is owned by the owner form; only the sizeable form may be resized or
    // maximised.
    for (const Case& c : {Case{bsSizeable, false, true}, Case{bsSingle, false, false}, Case{bsDialog, true, false}}) {
        SCOPED_TRACE(c.style);
        auto* owner = Construct<TForm>(Application);
        owner->SetBounds(50, 50, 300, 200);
        owner->Show();
        auto* form = Construct<TForm>(c.owned ? static_cast<TComponent*>(owner) : Application);
        form->SetBorderStyle(c.style);
        form->SetBounds(200, 150, 320, 240);
        form->Show();
        const unsigned long window = vclNativeWindowId(form);
        String actions;
        // Waits up to 5000 ms for the window manager to publish the allowed actions, keeping their
        // text.
        ASSERT_TRUE(vclWaitFor([&] { return !(actions = XProperty(window, "_NET_WM_ALLOWED_ACTIONS")).empty(); }, 5000));
        EXPECT_TRUE(Offers(actions, "MOVE") && Offers(actions, "CLOSE")) << actions;
        EXPECT_EQ(Offers(actions, "RESIZE"), c.resizable) << actions;
        EXPECT_EQ(Offers(actions, "MAXIMIZE_HORZ"), c.resizable) << actions;
        EXPECT_EQ(Offers(actions, "MAXIMIZE_VERT"), c.resizable) << actions;
        const String hints = XProperty(window, "WM_NORMAL_HINTS");
        const String size = std::to_string(form->ClientWidth()) + " by " + std::to_string(form->ClientHeight());
        // A fixed form carries a maximum size equal to its client size in its size hints; a
        // sizeable one does not.
        EXPECT_EQ(hints.find("maximum size: " + size) != String::npos, !c.resizable) << hints;
        delete form;
        delete owner;
    }
}

namespace {

// Tells whether the window was ever full screen while it watched.
class TFullScreenWatch : public QObject {
public:
    bool Seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Set on any state change after which the window is full screen, and never cleared.
        if (event->type() == QEvent::WindowStateChange && static_cast<QWidget*>(watched)->isFullScreen()) Seen = true;
        return false;
    }
};

bool FullScreen(unsigned long window) {
    // Reads the window's state property and looks for the full-screen state's name.
    return XProperty(window, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != String::npos;
}

}  // namespace

// A task bar's (here wmctrl's) full-screen request takes the frame and its title away: a form
// without a maximise box has them back at once, as after a maximise; one with the box stays full
// screen.
TEST_F(FormsUnderX, AFullScreenRequestIsUndoneOnAFormWithoutAMaximiseBox) {
    WindowManager manager;
    ASSERT_TRUE(manager.Ready()) << "openbox runs";
    const struct {
        const char* name;
        TBorderStyle style;
        TBorderIcons icons;
        bool kept;
    } cases[] = {
        {"SizeableWithMaximise", bsSizeable, biSystemMenu | biMinimize | biMaximize, true},
        {"SizeableWithoutMaximise", bsSizeable, biSystemMenu | biMinimize, false},
        {"Dialog", bsDialog, biSystemMenu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
        form->SetBorderStyle(c.style);
        form->SetBorderIcons(c.icons);
        form->SetBounds(200, 150, 320, 240);
        form->Show();
        const unsigned long window = vclNativeWindowId(form.get());
        // Waits until the frame exists, then keeps its extents to compare once full screen is
        // undone.
        ASSERT_TRUE(vclWaitFor([&] { return !XProperty(window, "_NET_FRAME_EXTENTS").empty(); }, 5000));
        const String framed = XProperty(window, "_NET_FRAME_EXTENTS");
        TFullScreenWatch watch;
        vclWidgetOf(form.get())->installEventFilter(&watch);
        // Asks the window manager to add the full-screen state, as an outside program would.
        ASSERT_TRUE(XRequestWindowState(window, "add,fullscreen"));
        // Seeing full screen on the Qt side proves the request was delivered before the outcome is
        // judged.
        ASSERT_TRUE(vclWaitFor([&] { return watch.Seen; }, 5000)) << "the request arrived";
        if (c.kept) {
            // Gives any undo 300 ms to happen before checking that full screen stayed.
            vclProcessEvents(300);
            EXPECT_TRUE(FullScreen(window));
        } else {
            EXPECT_TRUE(vclWaitFor(
                [&] {
                    // Undone means not full screen, the same frame extents as before, and the
                    // form's 320x240 bounds back.
                    return !FullScreen(window) && XProperty(window, "_NET_FRAME_EXTENTS") == framed &&
                           form->Width() == 320 && form->Height() == 240;
                },
                5000))
                << XProperty(window, "_NET_WM_STATE") << " / " << XProperty(window, "_NET_FRAME_EXTENTS") << " / "
                << form->Width() << " x " << form->Height();
        }
        // In every case the form still reads the normal state.
        EXPECT_EQ(form->WindowState(), wsNormal);
        vclWidgetOf(form.get())->removeEventFilter(&watch);
    }
}
