// Dialogs: the common file dialogs.
#pragma once

#include "vcl/Classes.h"

#include <functional>

using TOpenOptions = unsigned;
constexpr TOpenOptions ofReadOnly = 1u << 0;
constexpr TOpenOptions ofOverwritePrompt = 1u << 1;
constexpr TOpenOptions ofHideReadOnly = 1u << 2;
constexpr TOpenOptions ofNoChangeDir = 1u << 3;
constexpr TOpenOptions ofAllowMultiSelect = 1u << 9;
constexpr TOpenOptions ofPathMustExist = 1u << 11;
constexpr TOpenOptions ofFileMustExist = 1u << 12;
constexpr TOpenOptions ofEnableSizing = 1u << 20;

class TCommonDialog : public TComponent {
public:
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    virtual bool Execute() = 0;
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;
};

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
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& value) { FFileName = value; }
    const String& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const String& value) { FDefaultExt = value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions value) { FOptions = value; }

    bool Execute() override;

protected:
    virtual bool IsSaveDialog() const { return false; }

private:
    String FTitle;
    String FFilter;
    int FFilterIndex = 1;
    String FInitialDir;
    String FFileName;
    String FDefaultExt;
    TOpenOptions FOptions = ofHideReadOnly | ofEnableSizing;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

protected:
    bool IsSaveDialog() const override { return true; }
};

// Converts a filter of the framework ("Text|*.txt;*.log|All|*.*") to the toolkit's form.
String ToolkitFilter(const String& filter);

// Platform: when set, file dialogs do not run; the hook answers them (true: the file name it set).
extern std::function<bool(TOpenDialog* dialog, String& fileName)> vclFileDialogHook;
