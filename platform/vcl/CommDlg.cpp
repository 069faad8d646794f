// The common file dialogs on the toolkit's file dialog: a window of the system (with a handle that
// controls can stand in) holding the toolkit's dialog as its standard controls, and beside them the
// room a dialog template asks for.
#include "vcl/CommDlg.h"

#include "vcl/Bridge_p.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/Gdi.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// The code CommDlgExtendedError returns. RunFileDialog sets it to 0 at the start of each call,
// then to CDERR_STRUCTSIZE or FNERR_BUFFERTOOSMALL on failure.
DWORD LastError = 0;

std::map<std::string, VclDialogTemplate>& Templates() {
    // The map is a function-local static, so it is built on first use and can be filled at any
    // time before a dialog runs. Registering a name a second time replaces the earlier template.
    static std::map<std::string, VclDialogTemplate> templates;
    return templates;
}

// Horizontal dialog units of a template's font in pixels: a quarter of the average letter width.
int DialogUnitsToPixels(const VclDialogTemplate& dialogTemplate, int units) {
    TFont font;
    font.SetName(dialogTemplate.fontName);
    font.SetSize(dialogTemplate.pointSize);
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font.Handle());
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    // The text extent of all 52 letters, divided by 26, gives twice the average letter width.
    // Adding 1 and halving rounds that width to the nearest pixel: an extent of 338 gives 13, then
    // (13 + 1) / 2 = 7, so 8 units come to MulDiv(8, 7, 4) = 14 pixels.
    GetTextExtentPoint32A(dc, letters, 52, &extent);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    const int baseWidth = (extent.cx / 26 + 1) / 2;
    return MulDiv(units, baseWidth, 4);
}

// The framework's pairs "description\0patterns\0...\0" in the toolkit's form.
QStringList ToolkitFilters(const char* filter) {
    String pairs;
    // Each NUL-terminated string is appended with a "|" after it, so descriptions and patterns
    // alternate. The loop ends at the empty string that the second NUL makes, or at once for a
    // null filter. The converted result is split on ";;", and empty parts are dropped.
    for (const char* p = filter; p && *p; p += std::strlen(p) + 1) pairs += String(p) + "|";
    return QString::fromStdString(ToolkitFilter(pairs)).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
}

// The places bar: the user's own folders and the whole file system.
QList<QUrl> Places() {
    QList<QUrl> places;
    for (auto location : {QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation,
                          QStandardPaths::DocumentsLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        const QUrl url = QUrl::fromLocalFile(path);
        // Folders that are empty, missing or already listed are skipped; for example, a documents
        // folder that is the same as home appears once.
        if (!path.isEmpty() && QDir(path).exists() && !places.contains(url)) places << url;
    }
    // The file system's root is appended last.
    places << QUrl::fromLocalFile(QDir::rootPath());
    return places;
}

// The toolkit's dialog, whose replace question the caller may spare for a chosen file it does not
// write under that name.
class VclFileList : public QFileDialog {
public:
    VclFileList(QWidget* parent, std::function<bool(const QString&)> spareQuestion)
        : QFileDialog(parent), FSpareQuestion(std::move(spareQuestion)) {}

    void accept() override;

private:
    bool WouldAskToReplace(const QString& fileName) const;

    std::function<bool(const QString&)> FSpareQuestion;
};

bool VclFileList::WouldAskToReplace(const QString& fileName) const {
    // Only a save of an existing regular file is asked about, and only while the dialog still
    // confirms overwrites.
    return acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite) && QFileInfo(fileName).isFile();
}

// The name the toolkit takes (the default suffix added) is the one it would ask about.
void VclFileList::accept() {
    const QStringList files = selectedFiles();
    // The callback is consulted only when the toolkit would actually ask about the file. When it
    // spares the question, DontConfirmOverwrite is set for this one accept and cleared afterwards,
    // so a later accept asks again.
    const bool spared = !files.isEmpty() && WouldAskToReplace(files.front()) && FSpareQuestion(files.front());
    if (spared) setOption(DontConfirmOverwrite, true);
    QFileDialog::accept();
    if (spared) setOption(DontConfirmOverwrite, false);
}

class VclFileDialogWindow : public QDialog {
public:
    VclFileDialogWindow(OPENFILENAMEA* ofn, bool save);
    ~VclFileDialogWindow() override;

    BOOL Run();
    bool ShowsPlaces() const { return FSidebar && FSidebar->isVisible(); }
    void Select(const QString& fileName);
    void Close(bool accept);
    void PressAccept() { FFiles->accept(); }
    std::string AnswerQuestion(bool yes);
    QString TypedName() const;
    QStringList FileTypes() const;
    HWND Handle() const { return FHandle; }
    QRect StandardControls() const { return FFiles->geometry(); }

private:
    void SetUpFiles(bool save);
    void SetUpExtension();
    void CurrentChanged(const QString& path);
    UINT_PTR Hook(UINT msg, LPARAM lParam);
    UINT_PTR Notify(UINT code, char* file);
    BOOL TakeChosenFile(const QString& path);

    OPENFILENAMEA* FOfn;
    VclFileList* FFiles;
    QWidget* FSidebar = nullptr;
    HWND FHandle = nullptr;
    std::string FCurrent;
    QString FChosen;
    VclFileDialogWindow* FOuter;
};

VclFileDialogWindow* Running = nullptr;

// FOuter remembers the dialog that was running before this one. The destructor restores it, so a
// dialog opened from a hook leaves the vcl* functions pointing at the outer dialog once it ends.
VclFileDialogWindow::VclFileDialogWindow(OPENFILENAMEA* ofn, bool save) : FOfn(ofn), FOuter(Running) {
    setWindowTitle(ofn->lpstrTitle && *ofn->lpstrTitle ? QString::fromUtf8(ofn->lpstrTitle)
                                                       : (save ? QStringLiteral("Сохранить как") : QStringLiteral("Открыть")));
    vclStandModalOverTopWindow(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolkit's dialog as a widget inside this window (a dialog is a window of its own unless
    // told otherwise), shown with it.
    FFiles = new VclFileList(this, [this](const QString& path) {
        std::string file = QDir::cleanPath(path).toStdString();
        // The path is cleaned and handed to the hook as CDN_OVERWRITEQUERY. A nonzero answer
        // spares the replace question.
        return Notify(CDN_OVERWRITEQUERY, file.data()) != 0;
    });
    // Qt::Widget makes the file dialog a plain child of this window rather than a window of its
    // own.
    FFiles->setWindowFlags(Qt::Widget);
    layout->addWidget(FFiles);
    FFiles->setVisible(true);
    SetUpFiles(save);
    SetUpExtension();

    WindowHooks hooks;
    hooks.visible = [this] { return isVisible(); };
    hooks.destroy = [this] { reject(); };
    hooks.foreground = [this] {
        raise();
        activateWindow();
    };
    hooks.clientRect = [this](RECT& client) {
        client = RECT{0, 0, width(), height()};
        return true;
    };
    // The window is registered under the dialog class name so the hook receives a real HWND. Its
    // owner is hwndOwner, or HWND_MESSAGE when none is given.
    FHandle = winRegisterWindow("#32770", windowTitle().toStdString(), ofn->hwndOwner ? ofn->hwndOwner : HWND_MESSAGE,
                                std::move(hooks));
    vclSetForeignWindow(FHandle, this);
    // From here until the destructor runs, the vcl* helpers at the end of the file act on this
    // window.
    Running = this;
}

VclFileDialogWindow::~VclFileDialogWindow() {
    Running = FOuter;
    vclSetForeignWindow(FHandle, nullptr);
    winUnregisterWindow(FHandle);
}

void VclFileDialogWindow::SetUpFiles(bool save) {
    // The toolkit's own widget-based dialog is used; the methods below look up its child widgets
    // by object name.
    FFiles->setOption(QFileDialog::DontUseNativeDialog, true);
    FFiles->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    FFiles->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Overwrites are confirmed only when the caller sets OFN_OVERWRITEPROMPT.
    FFiles->setOption(QFileDialog::DontConfirmOverwrite, !(FOfn->Flags & OFN_OVERWRITEPROMPT));
    // Each file type shows its description only, as the program gives it.
    FFiles->setOption(QFileDialog::HideNameFilterDetails, true);
    if (FOfn->lpstrInitialDir && *FOfn->lpstrInitialDir) FFiles->setDirectory(QString::fromUtf8(FOfn->lpstrInitialDir));
    const QStringList filters = ToolkitFilters(FOfn->lpstrFilter);
    if (!filters.isEmpty()) {
        FFiles->setNameFilters(filters);
        const int index = static_cast<int>(FOfn->nFilterIndex);
        // nFilterIndex starts at 1. A value of 0, or one past the number of filters, leaves the
        // toolkit's own choice.
        if (index >= 1 && index <= filters.size()) FFiles->selectNameFilter(filters[index - 1]);
    }
    if (FOfn->lpstrDefExt && *FOfn->lpstrDefExt) FFiles->setDefaultSuffix(QString::fromUtf8(FOfn->lpstrDefExt));
    if (FOfn->lpstrFile && *FOfn->lpstrFile) FFiles->selectFile(QString::fromUtf8(FOfn->lpstrFile));
    FSidebar = FFiles->findChild<QWidget*>(QStringLiteral("sidebar"));
    // The places bar is shown only for the full-size structure, and only when FlagsEx lacks
    // OFN_EX_NOPLACESBAR. The older size has no FlagsEx field to read.
    const bool places = FOfn->lStructSize == sizeof(OPENFILENAMEA) && !(FOfn->FlagsEx & OFN_EX_NOPLACESBAR);
    if (places) FFiles->setSidebarUrls(Places());
    if (FSidebar) FSidebar->setVisible(places);
    // When the inner dialog finishes, this window finishes with the same result, which ends the
    // exec in Run.
    QObject::connect(FFiles, &QDialog::finished, this, &QDialog::done);
    QObject::connect(FFiles, &QFileDialog::currentChanged, this, [this](const QString& path) { CurrentChanged(path); });
}

// A template's room lies right of the standard controls; the dialog then keeps its size, so that
// what stands in that room stays beside them.
void VclFileDialogWindow::SetUpExtension() {
    if (!(FOfn->Flags & OFN_ENABLETEMPLATE) || !FOfn->lpTemplateName) return;
    auto it = Templates().find(FOfn->lpTemplateName);
    if (it == Templates().end()) return;
    const VclDialogTemplate& dialogTemplate = it->second;
    auto* room = new QWidget(this);
    // The extra room's width is the template's width minus the right edge of the standard-controls
    // placeholder, in dialog units. For example, 300 - 260 = 40 units at a base width of 7 gives
    // 70 pixels.
    room->setFixedWidth(DialogUnitsToPixels(dialogTemplate, dialogTemplate.size.cx - dialogTemplate.standardControls.right));
    static_cast<QHBoxLayout*>(layout())->addWidget(room);
    // SetFixedSize holds the window at its layout's size, so the extra room keeps its place beside
    // the standard controls.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

UINT_PTR VclFileDialogWindow::Hook(UINT msg, LPARAM lParam) {
    // Without OFN_ENABLEHOOK or a hook function, every call answers 0.
    if (!(FOfn->Flags & OFN_ENABLEHOOK) || !FOfn->lpfnHook) return 0;
    UINT_PTR answer = 0;
    vclRunHandler([&] { answer = FOfn->lpfnHook(FHandle, msg, 0, lParam); });
    return answer;
}

UINT_PTR VclFileDialogWindow::Notify(UINT code, char* file) {
    // idFrom keeps its default of 0. pszFile points into the caller's string and is valid only for
    // the duration of the hook call.
    OFNOTIFYA notice;
    notice.hdr.hwndFrom = FHandle;
    notice.hdr.code = code;
    notice.lpOFN = FOfn;
    notice.pszFile = file;
    return Hook(WM_NOTIFY, reinterpret_cast<LPARAM>(&notice));
}

void VclFileDialogWindow::CurrentChanged(const QString& path) {
    const std::string current = QDir::cleanPath(path).toStdString();
    // The path is compared after cleaning, so repeated signals for the same file give a single
    // CDN_SELCHANGE.
    if (current == FCurrent) return;
    FCurrent = current;
    Notify(CDN_SELCHANGE, FCurrent.data());
}

void VclFileDialogWindow::Select(const QString& fileName) {
    FFiles->selectFile(fileName);
    CurrentChanged(fileName);
}

void VclFileDialogWindow::Close(bool accept) {
    if (!isVisible()) return;
    // Accepting takes the last current path. When there is none, the window closes as cancelled
    // instead.
    if (accept) FChosen = QString::fromStdString(FCurrent);
    done(accept && !FChosen.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
}

std::string VclFileDialogWindow::AnswerQuestion(bool yes) {
    // The first visible message box that has the requested Yes or No button gets that button
    // clicked, and its text is returned. When no such box exists, the answer is empty.
    for (QMessageBox* box : FFiles->findChildren<QMessageBox*>()) {
        QAbstractButton* button = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
        if (!box->isVisible() || !button) continue;
        const std::string text = box->text().toStdString();
        button->click();
        return text;
    }
    return std::string();
}

QString VclFileDialogWindow::TypedName() const {
    auto* edit = FFiles->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QString();
}

QStringList VclFileDialogWindow::FileTypes() const {
    QStringList shown;
    if (auto* types = FFiles->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
    return shown;
}

// The chosen name goes into the caller's buffer with the offsets of its name and extension.
BOOL VclFileDialogWindow::TakeChosenFile(const QString& path) {
    const std::string chosen = QDir::cleanPath(path).toStdString();
    // The buffer must also hold the terminating NUL; for example, an nMaxFile of 10 fits at most 9
    // characters.
    if (!FOfn->lpstrFile || chosen.size() + 1 > FOfn->nMaxFile) {
        LastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(FOfn->lpstrFile, chosen.c_str(), chosen.size() + 1);
    const auto slash = chosen.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = chosen.find_last_of('.');
    FOfn->nFileOffset = static_cast<WORD>(nameStart);
    // For "/home/a/b.txt", the name starts at 8 and the dot is at 9, so nFileExtension is 10. A
    // dot found only in a folder name, as in "/a.d/b", gives 0.
    FOfn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > nameStart ? dot + 1 : 0);
    const int filter = static_cast<int>(FFiles->nameFilters().indexOf(FFiles->selectedNameFilter()));
    // The chosen filter is written back starting at 1. When the selected filter is not found in
    // the list, nFilterIndex keeps its old value.
    if (filter >= 0) FOfn->nFilterIndex = static_cast<DWORD>(filter + 1);
    return TRUE;
}

BOOL VclFileDialogWindow::Run() {
    // The hook receives WM_INITDIALOG before the window shows, CDN_INITDONE right after it shows,
    // and WM_DESTROY once exec returns, whatever the result.
    Hook(WM_INITDIALOG, reinterpret_cast<LPARAM>(FOfn));
    show();
    Notify(CDN_INITDONE, FCurrent.data());
    const int result = exec();
    Hook(WM_DESTROY, 0);
    if (result != QDialog::Accepted) return FALSE;
    // A file fixed by Close(true) wins over the inner dialog's own selection.
    if (!FChosen.isEmpty()) return TakeChosenFile(FChosen);
    const QStringList selected = FFiles->selectedFiles();
    return selected.isEmpty() ? FALSE : TakeChosenFile(selected.front());
}

BOOL RunFileDialog(OPENFILENAMEA* ofn, bool save) {
    LastError = 0;
    // Only the older size and the full size of the structure are accepted; any other lStructSize
    // fails with CDERR_STRUCTSIZE.
    if (!ofn || (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400 && ofn->lStructSize != sizeof(OPENFILENAMEA))) {
        LastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    VclFileDialogWindow window(ofn, save);
    return window.Run();
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return RunFileDialog(ofn, false); }

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return RunFileDialog(ofn, true); }

DWORD CommDlgExtendedError() { return LastError; }

void vclAddDialogTemplate(const char* name, const VclDialogTemplate& dialogTemplate) {
    Templates()[name] = dialogTemplate;
}

BOOL vclGetStandardControlsRect(HWND dialog, RECT* rect) {
    if (!Running || Running->Handle() != dialog || !rect) return FALSE;
    const QRect area = Running->StandardControls();
    *rect = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    return TRUE;
}

bool vclFileDialogShowsPlaces() { return Running && Running->ShowsPlaces(); }

void vclFileDialogSelect(const char* fileName) {
    if (Running) Running->Select(QString::fromUtf8(fileName));
}

void vclFileDialogClose(bool accept) {
    if (Running) Running->Close(accept);
}

void vclFileDialogPressAccept() {
    if (Running) Running->PressAccept();
}

std::string vclFileDialogAnswerQuestion(bool yes) { return Running ? Running->AnswerQuestion(yes) : std::string(); }

std::string vclFileDialogTypedName() { return Running ? Running->TypedName().toStdString() : std::string(); }

std::vector<std::string> vclFileDialogFileTypes() {
    std::vector<std::string> types;
    if (Running)
        for (const QString& type : Running->FileTypes()) types.push_back(type.toStdString());
    return types;
}
