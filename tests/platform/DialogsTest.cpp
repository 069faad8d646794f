#include "support/Harness.h"

#include "vcl/Dialogs.h"

namespace {

using DialogsTest = AppTest;

}  // namespace

TEST_F(DialogsTest, AFileTypeLineShowsItsPatternsOnce) {
    struct Case {
        const char* filter;
        const char* shown;
    } cases[] = {
        {"Шаблон FastReport 4.x (*.fr3)|*.fr3", "Шаблон FastReport 4.x (*.fr3)"},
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
