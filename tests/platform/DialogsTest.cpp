#include "support/Harness.h"
#include "support/XDesktop.h"

#include "vcl/Bridge_p.h"
#include "vcl/CommDlg.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/SysUtils.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>

namespace {

using DialogsTest = AppTest;

}  // namespace

// The toolkit reads the patterns, separated by spaces, from the parentheses at the end of a line,
// whatever the description before them holds.
TEST_F(DialogsTest, AFileTypeLineEndsInItsPatternsForTheToolkit) {
    struct Case {
        const char* filter;
        const char* toolkit;
    } cases[] = {
        {"Шаблон 4.x (*.fr3)|*.fr3", "Шаблон 4.x (*.fr3) (*.fr3)"},
        {"Отчёты|*.fp3;*.f3z", "Отчёты (*.fp3 *.f3z)"},
        {"Файлы отчетов 4.x (*.fp3,*.f3z)|*.fp3; *.f3z", "Файлы отчетов 4.x (*.fp3,*.f3z) (*.fp3 *.f3z)"},
        {"Отчёт 4.x (*.fp3)|*.fp3|Все файлы|*.*", "Отчёт 4.x (*.fp3) (*.fp3);;Все файлы (*.*)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToolkitFilter(c.filter), c.toolkit) << c.filter;
}

TEST_F(DialogsTest, TheToolkitsOwnDialogsAndButtonsSpeakRussian) {
    EXPECT_EQ(vclToolkitText("QPlatformTheme", "&Yes"), "&Да");
    EXPECT_EQ(vclToolkitText("QPlatformTheme", "&No"), "&Нет");
    EXPECT_EQ(vclToolkitText("QPlatformTheme", "Cancel"), "Отмена");
    EXPECT_EQ(vclToolkitText("QFileDialog", "Look in:"), "Перейти к:");
}

namespace {

// Runs the dialog with the real dialog function; inside its loop the test looks and answers.
bool RunDialog(TOpenDialog& dialog, std::function<void()> inside) {
    vclFileDialogHook = nullptr;
    vclPost(inside);
    return dialog.Execute();
}

}  // namespace

TEST_F(DialogsTest, TheFrameworksDialogsPassTheOlderStructureAndShowNoPlacesBar) {
    TOpenDialog dialog(nullptr);
    dialog.SetTitle("Открыть отчёт");
    bool shown = false, places = true;
    dialog.OnShow = [&](TObject*) { shown = dialog.Handle() != nullptr; };
    EXPECT_FALSE(RunDialog(dialog, [&] {
        places = vclFileDialogShowsPlaces();
        vclFileDialogClose(false);
    }));
    EXPECT_TRUE(shown) << "the show notice comes with the dialog's window";
    EXPECT_FALSE(places);
    EXPECT_EQ(dialog.Handle(), nullptr);
}

// As a modal form does, a file dialog keeps the input from the program's other windows while it is
// up.
TEST_F(DialogsTest, AFileDialogHoldsTheProgramsOtherWindows) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 100, 100);
    int presses = 0;
    panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
    form->Show();
    TOpenDialog dialog(nullptr);
    EXPECT_FALSE(RunDialog(dialog, [&] {
        vclClick(panel, 10, 10);
        vclFileDialogClose(false);
    }));
    EXPECT_EQ(presses, 0);
    vclClick(panel, 10, 10);
    EXPECT_EQ(presses, 1);
}

TEST_F(DialogsTest, TheChosenFileAndFilterReachTheComponentAndSelectionChangesAreTold) {
    const String text = Scratch.Write("b.txt", "x");
    Scratch.Write("a.log", "x");
    TSaveDialog dialog(nullptr);
    dialog.SetFilter("Журналы|*.log|Тексты|*.txt");
    dialog.SetFilterIndex(2);
    dialog.SetInitialDir(Scratch.Path());
    std::vector<String> seen;
    dialog.OnSelectionChange = [&](TObject*) { seen.push_back(dialog.FileName()); };
    EXPECT_TRUE(RunDialog(dialog, [&] {
        vclFileDialogSelect(text.c_str());
        vclFileDialogClose(true);
    }));
    EXPECT_EQ(dialog.FileName(), text);
    EXPECT_EQ(dialog.FilterIndex(), 2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), text);

    dialog.SetFileName("kept.txt");
    EXPECT_FALSE(RunDialog(dialog, [&] {
        vclFileDialogSelect(text.c_str());
        vclFileDialogClose(false);
    }));
    EXPECT_EQ(dialog.FileName(), "kept.txt") << "a cancelled dialog leaves the name as it was";
}

// The caller writes x.dat as x.frp and asks about x.frp itself: the dialog's own replace question
// comes only for a name written as chosen, and its "Нет" keeps the dialog open.
TEST_F(DialogsTest, TheReplaceQuestionOfASaveDialogConcernsOnlyANameWrittenAsChosen) {
    const String dat = Scratch.Write("x.dat", "x");
    const String frp = Scratch.Write("x.frp", "x");
    TSaveDialog dialog(nullptr);
    dialog.SetOptions(dialog.Options() | ofOverwritePrompt);
    dialog.SetInitialDir(Scratch.Path());
    dialog.WrittenAsChosen = [](const String& fileName) { return ExtractFileExt(fileName) == ".frp"; };
    // Presses Save on the file; the answer goes to a question asked meanwhile.
    const auto pressSave = [](const String& fileName, bool yes) {
        std::string asked;
        vclFileDialogSelect(fileName.c_str());
        vclPost([&asked, yes] { asked = vclFileDialogAnswerQuestion(yes); });
        vclFileDialogPressAccept();
        vclProcessEvents();
        return asked;
    };
    std::vector<std::string> asked;
    EXPECT_TRUE(RunDialog(dialog, [&] { asked.push_back(pressSave(dat, true)); }));
    EXPECT_EQ(dialog.FileName(), dat);
    EXPECT_TRUE(RunDialog(dialog, [&] {
        asked.push_back(pressSave(frp, false));
        asked.push_back(pressSave(frp, true));
    }));
    EXPECT_EQ(dialog.FileName(), frp);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], "") << "x.dat is not written";
    EXPECT_EQ(asked[1], "x.frp уже существует.\nЗаменить его?");
    EXPECT_EQ(asked[2], asked[1]) << "the dialog stayed open after Нет";
}

TEST_F(DialogsTest, TheDialogFunctionRefusesAStructureOfUnknownSize) {
    OPENFILENAMEA ofn;
    ofn.lStructSize = 60;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    EXPECT_FALSE(GetSaveFileNameA(nullptr));
}

// Each filter shows the name the program gives it, whatever that name holds, and nothing more.
TEST_F(DialogsTest, EachFileTypeShowsItsNameAsTheProgramGivesIt) {
    struct Case {
        const char* filter;
        std::vector<std::string> shown;
    } cases[] = {
        {"Файлы отчетов 4.x (*.fp3,*.f3z)|*.fp3;*.f3z", {"Файлы отчетов 4.x (*.fp3,*.f3z)"}},
        {"Отчёты|*.fp3;*.f3z", {"Отчёты"}},
        {"Шаблон 4.x (*.fr3)|*.fr3|Все файлы (*.*)|*.*", {"Шаблон 4.x (*.fr3)", "Все файлы (*.*)"}},
    };
    for (const Case& c : cases) {
        TOpenDialog dialog(nullptr);
        dialog.SetFilter(c.filter);
        std::vector<std::string> shown;
        RunDialog(dialog, [&] {
            shown = vclFileDialogFileTypes();
            vclFileDialogClose(false);
        });
        EXPECT_EQ(shown, c.shown) << c.filter;
    }
}

namespace {

class DialogsUnderX : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
        manager = std::make_unique<WindowManager>();
        ASSERT_TRUE(manager->Ready()) << "openbox runs";
    }
    std::unique_ptr<WindowManager> manager;
};

// The modal window shown last, as the window manager sees it: whether it is marked modal, and
// whether it stands over the window.
struct ShownModal {
    bool Marked = false;
    bool Over = false;
};

ShownModal ModalOnTop(QWidget* owner) {
    ShownModal seen;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return seen;
    const unsigned long window = modal->winId();
    seen.Marked = vclWaitFor(
        [window] { return XProperty(window, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL") != String::npos; }, 3000);
    seen.Over = modal->windowHandle() && modal->windowHandle()->transientParent() == owner->windowHandle();
    return seen;
}

}  // namespace

// Every modal window of the program is marked modal for the window manager and stands over the
// window it was opened from, so that no task bar or Alt+Tab puts that window above it.
TEST_F(DialogsUnderX, EveryModalWindowIsModalForTheWindowManagerOverItsWindow) {
    const String existing = Scratch.Write("x.txt", "x");
    vclFileDialogHook = nullptr;
    vclMessageBoxHook = nullptr;
    vclPrintDialogHook = nullptr;
    auto* owner = Construct<TForm>(Application);
    owner->SetBounds(100, 100, 400, 300);
    // Looks at the dialog that opens, then closes it.
    const auto lookAt = [](QWidget* over, ShownModal* seen, const std::function<void()>& close) {
        vclPost([=] {
            *seen = ModalOnTop(over);
            close();
        });
    };
    const auto closeToolkitDialog = [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); };
    AnswerModal([&](TCustomForm* form) {
        EXPECT_TRUE(vclWaitFor([form] { return form->Active(); }, 5000)) << "the form is active";
        QWidget* window = vclWidgetOf(form)->window();
        ShownModal seen;
        EXPECT_TRUE(vclWaitFor(
            [form] {
                return XProperty(vclNativeWindowId(form), "_NET_WM_STATE").find("_NET_WM_STATE_MODAL") != String::npos;
            },
            3000))
            << "the form";
        TOpenDialog open(nullptr);
        lookAt(window, &seen, [] { vclFileDialogClose(false); });
        open.Execute();
        EXPECT_TRUE(seen.Marked && seen.Over) << "the open dialog";
        TSaveDialog save(nullptr);
        save.SetOptions(save.Options() | ofOverwritePrompt);
        save.SetInitialDir(Scratch.Path());
        lookAt(window, &seen, [&] {
            ShownModal question;
            vclFileDialogSelect(existing.c_str());
            vclPost([&] {
                question = ModalOnTop(QApplication::activeModalWidget()->parentWidget()->window());
                vclFileDialogAnswerQuestion(false);
            });
            vclFileDialogPressAccept();
            EXPECT_TRUE(question.Marked && question.Over) << "the replace question";
            vclFileDialogClose(false);
        });
        save.Execute();
        EXPECT_TRUE(seen.Marked && seen.Over) << "the save dialog";
        lookAt(window, &seen, closeToolkitDialog);
        Application->MessageBox("Текст", "Заголовок", MB_OK);
        EXPECT_TRUE(seen.Marked && seen.Over) << "a message box";
        TPrintDialog print(nullptr);
        lookAt(window, &seen, closeToolkitDialog);
        print.Execute();
        EXPECT_TRUE(seen.Marked && seen.Over) << "the print dialog";
        form->SetModalResult(mrCancel);
    });
    owner->ShowModal();
    delete owner;
}
