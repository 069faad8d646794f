// Dialogs: the common file dialogs.
#pragma once

#include "vcl/Classes.h"
#include "vcl/CommDlg.h"
#include "vcl/Graphics.h"

#include <functional>

using TOpenOptions = unsigned;
constexpr TOpenOptions ofReadOnly = 1u << 0;
constexpr TOpenOptions ofOverwritePrompt = 1u << 1;
constexpr TOpenOptions ofHideReadOnly = 1u << 2;
constexpr TOpenOptions ofNoChangeDir = 1u << 3;
constexpr TOpenOptions ofAllowMultiSelect = 1u << 9;
constexpr TOpenOptions ofPathMustExist = 1u << 11;
constexpr TOpenOptions ofFileMustExist = 1u << 12;
constexpr TOpenOptions ofOldStyleDialog = 1u << 19;
constexpr TOpenOptions ofEnableSizing = 1u << 20;

// The framework draws its controls in the style of the system's new shell.
constexpr bool NewStyleControls = true;

class TCommonDialog : public TComponent {
public:
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    virtual bool Execute() = 0;
    // The dialog's window while it is shown, else null.
    HWND Handle() const { return FHandle; }

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    // The dialog's window is up, and is going.
    virtual void DoShow();
    virtual void DoClose();

    HWND FHandle = nullptr;
};

using TOpenFileNameFunc = BOOL (*)(OPENFILENAMEA* ofn);

class TOpenDialog : public TCommonDialog {
public:
    explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}

    const String& Title() const { return FTitle; }
    void SetTitle(const String& value) { FTitle = value; }
    const String& Filter() const { return FFilter; }
    void SetFilter(const String& value) { FFilter = value; }
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    const String& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const String& value) { FInitialDir = value; }
    // While the dialog is shown, the file or folder that is current in it.
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& value) { FFileName = value; }
    const String& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const String& value) { FDefaultExt = value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions value) { FOptions = value; }
    // The name of a dialog template (vclAddDialogTemplate) laid out beside the standard controls;
    // empty: none.
    const String& Template() const { return FTemplate; }
    void SetTemplate(const String& value) { FTemplate = value; }

    bool Execute() override;

    TNotifyEvent OnSelectionChange;
    // Platform: with ofOverwritePrompt, whether a chosen name is the file the caller writes; the
    // dialog asks its own replace question only about such a name, and a caller that writes
    // another file asks about that one itself. Unset: every name is written as chosen.
    std::function<bool(const String& fileName)> WrittenAsChosen;

protected:
    // Fills the structure (its older, shorter form) from the properties, runs the dialog function
    // through TaskModalDialog and takes the chosen file back.
    bool DoExecute(TOpenFileNameFunc func);
    // Runs the dialog function with the structure, counted in the application's ModalLevel
    // meanwhile; answers its result.
    virtual BOOL TaskModalDialog(TOpenFileNameFunc func, OPENFILENAMEA& ofn);
    virtual void DoSelectionChange();
    // Where the standard controls stand in the dialog's window, in its client coordinates.
    virtual TRect GetStaticRect();

private:
    // The dialog function's hook: the dialog's window, its show, selection and close notices.
    static UINT_PTR DialogHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
    // Answers through vclFileDialogHook instead of running the dialog.
    BOOL AnswerFromHook(OPENFILENAMEA& ofn);

    String FTitle;
    String FFilter;
    int FFilterIndex = 1;
    String FInitialDir;
    String FFileName;
    String FDefaultExt;
    String FTemplate;
    TOpenOptions FOptions = ofHideReadOnly | ofEnableSizing;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
    bool Execute() override;
};

// Converts a filter of the framework ("Text|*.txt;*.log|All|*.*") to the toolkit's form: each
// description as given, then its patterns in parentheses, where the toolkit reads them; a dialog
// that hides those details shows the descriptions alone.
String ToolkitFilter(const String& filter);

// Platform: when set, file dialogs do not run; the hook answers them (true: the file name it set).
extern std::function<bool(TOpenDialog* dialog, String& fileName)> vclFileDialogHook;

// ---- Print dialog --------------------------------------------------------------------------------

enum TPrintRange { prAllPages, prSelection, prPageNums };

using TPrintDialogOptions = unsigned;
constexpr TPrintDialogOptions poPageNums = 1u << 1;

// Asks for the printer (or a PDF file, the only choice where no printer is installed), the pages
// and the number of copies. OK sets the application's Printer() to the choice.
class TPrintDialog : public TCommonDialog {
public:
    explicit TPrintDialog(TComponent* owner) : TCommonDialog(owner) {}

    int Copies() const { return FCopies; }
    void SetCopies(int value) { FCopies = value; }
    // The pages chosen, from 1, while PrintRange is prPageNums; poPageNums offers the choice.
    int FromPage() const { return FFromPage; }
    void SetFromPage(int value) { FFromPage = value; }
    int ToPage() const { return FToPage; }
    void SetToPage(int value) { FToPage = value; }
    int MinPage() const { return FMinPage; }
    void SetMinPage(int value) { FMinPage = value; }
    int MaxPage() const { return FMaxPage; }
    void SetMaxPage(int value) { FMaxPage = value; }
    TPrintDialogOptions Options() const { return FOptions; }
    void SetOptions(TPrintDialogOptions value) { FOptions = value; }
    TPrintRange PrintRange() const { return FPrintRange; }
    void SetPrintRange(TPrintRange value) { FPrintRange = value; }

    bool Execute() override;

private:
    int FCopies = 1;
    int FFromPage = 0;
    int FToPage = 0;
    int FMinPage = 0;
    int FMaxPage = 0;
    TPrintDialogOptions FOptions = 0;
    TPrintRange FPrintRange = prAllPages;
};

// Platform: when set, print dialogs do not run; the hook answers them. It may set the dialog's
// pages and copies and Printer()'s printer or file; true confirms.
extern std::function<bool(TPrintDialog* dialog)> vclPrintDialogHook;
