#include "vcl/QtHost.h"

#include <QApplication>

void vclCreateToolkitApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    new QApplication(argc, argv);
}

bool vclToolkitApplicationExists() { return QCoreApplication::instance() != nullptr; }
