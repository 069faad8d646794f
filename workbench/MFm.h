// Entry point and main window: single instance, settings, recent lists and their menus.
#pragma once

#include "qxlib/QXMenus.h"
#include "report2/FR_Class.h"
#include "report4/frxClass.h"
#include "vcl/Classes.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/IniFiles.h"
#include "vcl/Menus.h"
#include "zjlib/unit_DialogsEx.h"

#include <cstdint>
#include <deque>
#include <exception>

class TfmM : public TForm {
public:
    explicit TfmM(TComponent* owner);
    ~TfmM() override;

    // Components of the form.
    TQXMainMenu* mMenu;
    TMenuItem* mCom;
    TMenuItem* mComRep;
    TMenuItem* N2;
    TMenuItem* mComEdit;
    TMenuItem* mComNew;
    TMenuItem* mComNew2;
    TMenuItem* mComNew4;
    TMenuItem* N1;
    TMenuItem* mComParams;
    TMenuItem* N3;
    TMenuItem* mComExit;
    TMenuItem* mHelp;
    TMenuItem* mHelpAbout;
    TImageList* imlMain256;
    TOpenDialogEx* odv;
    TOpenDialogEx* odd;
    TfrReport* frR2;
    TfrUserDataset* frUD2;
    TfrxReport* frR4;
    TfrxUserDataSet* frUD4;

    // Program state.
    TStringList* RecentTemplates = nullptr;
    TStringList* RecentRazaved = nullptr;
    String IniFileName;
    String CommandLineFile;
    String GFROpenDir;
    String GFRBlankDir;
    String GFRLastRep;
    String GFRLastBlank;
    std::int32_t GMaxItems = 7;
    bool GFullPath = false;

    void FormShow(TObject* sender);
    void FormActivate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void mComExitClick(TObject* sender);
    void mComClick(TObject* sender);
    void RecentReportClick(TObject* sender);
    void RecentTemplateClick(TObject* sender);
    void mComParamsClick(TObject* sender);
    void mHelpAboutClick(TObject* sender);
    void mComNew2Click(TObject* sender);
    void mComNew4Click(TObject* sender);

    void LoadSettings();
    void SaveSettings();
    void CheckRecentList(TStringList* list);
    int RecentIndexOf(TStringList* list, const String& fileName) const;

    // Opening files; the viewers and designers come later.
    virtual void ViewReport(const String& fileName);
    virtual void EditTemplate(const String& fileName);

    void WMCopyData(TMessage& message);

    // Extensions of the files the program opens, lower-cased.
    static bool IsReportExt(const String& ext) { return ext == ".frp" || ext == ".fp3" || ext == ".f3z"; }
    static bool IsTemplateExt(const String& ext) { return ext == ".frf" || ext == ".fr3"; }

protected:
    void Dispatch(TMessage& message) override;

private:
    void CreateMenu();
    void CreateReportComponents();
    void RebuildRecentMenu(TMenuItem* menu, TStringList* list, const String& namePrefix, const String& chooseCaption,
                           const TNotifyEvent& handler, int imageForFirstKind, const String& firstKindExt,
                           int imageForOthers);
    void ChooseRecentFile(TOpenDialogEx* dialog, TStringList* list, const String& title, const String& filterSuffix,
                          const String& folder, void (TfmM::*open)(const String&));
    void ReadRecentList(TIniFile* ini, const String& section, TStringList* list, const String& seed);
    void WriteRecentList(TIniFile* ini, const String& section, TStringList* list);
    // Recent-list steps of opening a file: added at the end before opening, moved to the front
    // after the window closed, cut to the limit.
    void AppendIfMissing(TStringList* list, const String& fileName);
    // Opens the file with the list holding it while it opens; a file that fails to open leaves
    // the list as it was, the entries cut to make room included.
    void OpenListed(TStringList* list, const String& fileName, void (TfmM::*open)(const String&));
    // A file of an extension that opens nothing (opens answers false for it) gives its folder but
    // stays out of the list, where it could not be opened again.
    void UpdateRecentList(TStringList* list, String& lastFolder, const String& shown, bool (*opens)(const String& ext));
    void CutToLimit(TStringList* list);
    void PutNewTemplateFirst(const String& savedName, const String& ext);
    bool DesignerOpen() const;
    bool FSettingsLoaded = false;
    // The first of the program's windows that is up, in the hand-over's order; else this window
    // while another modal window (a box, a file dialog) holds it; else null. Brought to the front, a
    // window comes with the modal window that holds it, which the window manager keeps above it and
    // activates.
    TCustomForm* ShowingSystemWindow();
    // Handed-over files that failed to open, each told from a message posted for it.
    std::deque<std::exception_ptr> FHandOverFailures;
    void TellHandOverFailure();
};

// The colours of the program's owner-drawn menus, the main window's and the viewers'.
void StyleProgramMenu(TQXMenuColors* menu);

// Windows of the program, each set while it exists.
extern TfmM* fmM;

// The program's entry: one instance runs the main window, a later start hands its file over.
// Answers 0, or 1 when a later start gave up on a running instance that does not answer.
int WinMain();
