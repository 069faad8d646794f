/*
 * Implements the file and print dialogs. A file dialog's Execute fills an OPENFILENAMEA from its
 * properties and runs the system dialog function, unless vclFileDialogHook is set, in which case
 * the hook answers. The static DialogHook finds each dialog's object through a map of windows
 * shared by all dialogs. That map is filled at WM_INITDIALOG and emptied at WM_DESTROY, and the
 * hook passes on show, selection, overwrite and close notices. The print dialog goes to
 * vclPrintDialogHook or vclRunPrintDialog, between OnShow and OnClose.
 */
#include "vcl/Dialogs.h"

#include "vcl/Forms.h"
#include "vcl/Printers_p.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

std::function<bool(TOpenDialog* dialog, String& fileName)> vclFileDialogHook;
std::function<bool(TPrintDialog* dialog)> vclPrintDialogHook;

namespace {

// Semicolons become spaces and empty pieces are dropped, so "*.txt;;*.log" gives the two patterns
// "*.txt" and "*.log".
QStringList PatternList(QString patterns) {
    patterns.replace(';', ' ');
    return patterns.split(' ', Qt::SkipEmptyParts);
}

// The dialogs whose window is up, by window.
std::map<HWND, TOpenDialog*>& ShownDialogs() {
    static std::map<HWND, TOpenDialog*> dialogs;
    return dialogs;
}

// "a|b|c|d" as the dialog function's "a\0b\0c\0d\0\0".
std::vector<char> PairList(const String& filter) {
    // Each '|' becomes a NUL and two more NULs follow: one ends the last string, the other ends
    // the list. For example, "Text|*.txt" gives "Text\0*.txt\0\0".
    std::vector<char> pairs(filter.begin(), filter.end());
    for (char& c : pairs)
        if (c == '|') c = '\0';
    pairs.push_back('\0');
    pairs.push_back('\0');
    return pairs;
}

DWORD FlagsOf(TOpenOptions options) {
    // The hook and explorer flags are set on every call so DialogHook gets its notices;
    // ofOldStyleDialog has no row in the table.
    DWORD flags = OFN_ENABLEHOOK | OFN_EXPLORER;
    const std::pair<TOpenOptions, DWORD> table[] = {
        {ofReadOnly, OFN_READONLY},           {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
        {ofHideReadOnly, OFN_HIDEREADONLY},   {ofNoChangeDir, OFN_NOCHANGEDIR},
        {ofAllowMultiSelect, OFN_ALLOWMULTISELECT}, {ofPathMustExist, OFN_PATHMUSTEXIST},
        {ofFileMustExist, OFN_FILEMUSTEXIST}, {ofEnableSizing, OFN_ENABLESIZING},
    };
    for (const auto& [option, flag] : table)
        if (options & option) flags |= flag;
    return flags;
}

// An empty property leaves the field null, so the dialog uses its own default.
const char* OrNull(const String& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

String ToolkitFilter(const String& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    // Parts are taken in pairs, and a trailing description without patterns is dropped. For
    // example, "Text|*.txt;*.log|All" gives the single entry "Text (*.txt *.log)"; entries are
    // joined with ";;".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), PatternList(parts[i + 1]).join(' '));
    return entries.join(QStringLiteral(";;")).toStdString();
}

void TCommonDialog::DoShow() {
    if (OnShow) OnShow(this);
}

void TCommonDialog::DoClose() {
    if (OnClose) OnClose(this);
}

bool TOpenDialog::Execute() { return DoExecute(GetOpenFileNameA); }

bool TSaveDialog::Execute() { return DoExecute(GetSaveFileNameA); }

bool TOpenDialog::DoExecute(TOpenFileNameFunc func) {
    const std::vector<char> filter = PairList(FFilter);
    // Room for the longest path the system takes.
    std::vector<char> file(std::max<std::size_t>(4096, FFileName.size() + 1), '\0');
    // No terminator is copied; the zero-filled buffer supplies it.
    std::memcpy(file.data(), FFileName.c_str(), FFileName.size());
    OPENFILENAMEA ofn;
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    ofn.hwndOwner = Application ? Application->Handle() : nullptr;
    ofn.lpstrFilter = FFilter.empty() ? nullptr : filter.data();
    ofn.nFilterIndex = static_cast<DWORD>(FFilterIndex);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = OrNull(FInitialDir);
    ofn.lpstrTitle = OrNull(FTitle);
    ofn.Flags = FlagsOf(FOptions);
    ofn.lpstrDefExt = OrNull(FDefaultExt);
    // Carries the object to DialogHook, which reads it back at WM_INITDIALOG.
    ofn.lCustData = reinterpret_cast<LPARAM>(this);
    ofn.lpfnHook = DialogHook;
    if (!FTemplate.empty()) {
        ofn.Flags |= OFN_ENABLETEMPLATE;
        ofn.lpTemplateName = FTemplate.c_str();
    }
    // Selection notices overwrite FFileName while the dialog is shown, so a cancel restores the
    // name it had before.
    const String before = FFileName;
    const bool chosen = TaskModalDialog(func, ofn) != FALSE;
    if (chosen) {
        FFileName = ofn.lpstrFile;
        FFilterIndex = static_cast<int>(ofn.nFilterIndex);
    } else {
        FFileName = before;
    }
    return chosen;
}

BOOL TOpenDialog::TaskModalDialog(TOpenFileNameFunc func, OPENFILENAMEA& ofn) {
    // The modal guard spans both the hook and the system dialog.
    VclModalWindow modal;
    if (vclFileDialogHook) return AnswerFromHook(ofn);
    return func(&ofn);
}

BOOL TOpenDialog::AnswerFromHook(OPENFILENAMEA& ofn) {
    String chosen = ofn.lpstrFile ? ofn.lpstrFile : "";
    // A refusal by the hook, a missing buffer, or a name that does not fit with its NUL answers
    // FALSE and writes nothing.
    if (!vclFileDialogHook(this, chosen) || !ofn.lpstrFile || chosen.size() + 1 > ofn.nMaxFile) return FALSE;
    std::memcpy(ofn.lpstrFile, chosen.c_str(), chosen.size() + 1);
    return TRUE;
}

UINT_PTR TOpenDialog::DialogHook(HWND window, UINT msg, WPARAM, LPARAM lParam) {
    auto& shown = ShownDialogs();
    switch (msg) {
    case WM_INITDIALOG: {
        auto* dialog = reinterpret_cast<TOpenDialog*>(reinterpret_cast<OPENFILENAMEA*>(lParam)->lCustData);
        dialog->FHandle = window;
        shown[window] = dialog;
        return 0;
    }
    case WM_NOTIFY: {
        auto it = shown.find(window);
        // Notices for a window not yet registered at WM_INITDIALOG are ignored.
        if (it == shown.end()) return 0;
        TOpenDialog* dialog = it->second;
        const auto* notice = reinterpret_cast<const OFNOTIFYA*>(lParam);
        if (notice->hdr.code == CDN_INITDONE) {
            dialog->DoShow();
        } else if (notice->hdr.code == CDN_SELCHANGE) {
            dialog->FFileName = notice->pszFile ? notice->pszFile : "";
            dialog->DoSelectionChange();
        } else if (notice->hdr.code == CDN_OVERWRITEQUERY && dialog->WrittenAsChosen) {
            // Answers 1 when WrittenAsChosen says the name is not the file written, and 0
            // otherwise.
            return dialog->WrittenAsChosen(notice->pszFile ? notice->pszFile : "") ? 0 : 1;
        }
        return 0;
    }
    case WM_DESTROY: {
        auto it = shown.find(window);
        if (it == shown.end()) return 0;
        TOpenDialog* dialog = it->second;
        // FHandle is cleared only after DoClose, so OnClose still sees the window.
        shown.erase(it);
        dialog->DoClose();
        dialog->FHandle = nullptr;
        return 0;
    }
    default: return 0;
    }
}

void TOpenDialog::DoSelectionChange() {
    if (OnSelectionChange) OnSelectionChange(this);
}

TRect TOpenDialog::GetStaticRect() {
    RECT r{};
    // With no window shown, the result is an empty rectangle.
    if (!FHandle) return TRect(0, 0, 0, 0);
    // Old-style dialogs, or a failed lookup, fall back to the whole client area.
    if (!(FOptions & ofOldStyleDialog) && vclGetStandardControlsRect(FHandle, &r)) return r;
    GetClientRect(FHandle, &r);
    return r;
}

// ---- Print dialog --------------------------------------------------------------------------------

bool TPrintDialog::Execute() {
    // OnShow and OnClose run on both routes, whether the hook or the system dialog answers.
    VclModalWindow modal;
    DoShow();
    const bool accepted = vclPrintDialogHook ? vclPrintDialogHook(this)
                                             : vclRunPrintDialog(this, FCopies, FPrintRange, FFromPage, FToPage);
    DoClose();
    return accepted;
}
