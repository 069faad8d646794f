#include "support/Harness.h"

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/SysUtils.h"

namespace {

using DialogsTest = AppTest;

}  // namespace

TEST_F(DialogsTest, AFileTypeLineShowsItsPatternsOnce) {
    struct Case {
        const char* filter;
        const char* shown;
    } cases[] = {
        {"Шаблон 4.x (*.fr3)|*.fr3", "Шаблон 4.x (*.fr3)"},
        {"Все файлы (*.*)|*.*", "Все файлы (*.*)"},
        {"Отчёты|*.fp3;*.f3z", "Отчёты (*.fp3 *.f3z)"},
        {"Отчёты (*.fp3; *.f3z)|*.fp3;*.f3z", "Отчёты (*.fp3 *.f3z)"},
        {"Картинки (bmp)|*.bmp", "Картинки (bmp) (*.bmp)"},
        {"Отчёт 4.x (*.fp3)|*.fp3|Все файлы|*.*", "Отчёт 4.x (*.fp3);;Все файлы (*.*)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToolkitFilter(c.filter), c.shown) << c.filter;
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
