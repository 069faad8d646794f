#include "vcl/QtHost.h"

#include <QApplication>

void vclCreateToolkitApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    new QApplication(argc, argv);
}

bool vclToolkitApplicationExists() { return QCoreApplication::instance() != nullptr; }

// Libraries below the toolkit keep caches for the life of the process (font configuration, the
// toolkit's own singletons); the leak checker of sanitized builds is told so, and still reports
// every leak of this program's own code.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libasound.so\n";
}
