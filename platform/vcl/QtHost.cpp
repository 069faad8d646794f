#include "vcl/QtHost.h"

#include "vcl/Bridge_p.h"
#include "vcl/Forms.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

namespace {

// The program speaks Russian whatever the desktop's language, and so do the toolkit's own file
// dialogs, message boxes and editing menus.
void SpeakRussian(QCoreApplication* app) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    auto* translator = new QTranslator(app);
    if (translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app->installTranslator(translator);
    else
        delete translator;
}

}  // namespace

void vclCreateToolkitApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    SpeakRussian(new QApplication(argc, argv));
    vclClosePopupsWithTheirWindows();
}

bool vclToolkitApplicationExists() { return QCoreApplication::instance() != nullptr; }

void vclPrepareToolkitApplication(std::function<void()> onSessionEnd) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    app->setQuitOnLastWindowClosed(false);
    QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                     [handler = std::move(onSessionEnd)](QSessionManager&) { handler(); });
}

void vclRunToolkitLoop() { QApplication::exec(); }

void vclExitToolkitLoop() { QCoreApplication::exit(0); }

void vclSendPostedEvents() { QCoreApplication::sendPostedEvents(); }

void vclProcessToolkitEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void vclPostAction(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

void vclWatchReadable(int fd, std::function<void()> handler) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, std::move(handler));
}

void vclSetOverrideCursor(TCursor cursor) { QApplication::setOverrideCursor(QCursor(CursorShapeOf(cursor))); }

void vclRestoreOverrideCursor() { QApplication::restoreOverrideCursor(); }

int vclToolkitMessageBox(const String& text, const String& caption, UINT flags) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if ((flags & 0xF) == MB_OKCANCEL) buttons = QMessageBox::Ok | QMessageBox::Cancel;
    if ((flags & 0xF) == MB_YESNO) buttons = QMessageBox::Yes | QMessageBox::No;
    // Escape and the close box answer Cancel.
    if ((flags & 0xF) == MB_YESNOCANCEL) buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), buttons);
    vclStandModalOverTopWindow(&box);
    switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}

// ---------------------------------------------------------------------------------------------
// VclEventLoop

struct VclEventLoop::Loop {
    QEventLoop loop;
};

VclEventLoop::VclEventLoop() : FLoop(std::make_unique<Loop>()) {}

VclEventLoop::~VclEventLoop() = default;

void VclEventLoop::Run() { FLoop->loop.exec(); }

void VclEventLoop::Quit() { FLoop->loop.quit(); }

void VclEventLoop::Post(std::function<void()> action) { QTimer::singleShot(0, &FLoop->loop, std::move(action)); }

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
