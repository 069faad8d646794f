/*
 * Runs the program's main window and its one-instance start. WinMain holds a named mutex; a later
 * start finds the running window, hands its command-line file over through WmcdSendOpenFile and
 * returns, while the first start builds TfmM and runs it. The form builds its menu and both report
 * engines in the constructor, loads the ini settings and recent lists when first shown, opens a
 * command-line file on its first activation only, and saves on close. Reports (.frp, .fp3, .f3z)
 * go to ViewReport and templates (.frf, .fr3) to EditTemplate. Each kind keeps a recent list: a
 * file is appended before it opens, moved to the front after its window closes, and the list is
 * then cut to GMaxItems.
 */
#include "workbench/MFm.h"

#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqfile.h"
#include "gmqlib/Gmqint.h"
#include "gmqlib/Gmqlib.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/AboutFm.h"
#include "workbench/Frc4Fm.h"
#include "workbench/FrFm.h"
#include "workbench/FrviemFm.h"
#include "workbench/Frvm4Fm.h"
#include "workbench/MainImages.h"
#include "workbench/ParamsFm.h"
#include "workbench/SayMsgFm.h"
#include "workbench/Wmcd.h"

#include <cstdio>
#include <memory>

// Set by Application->CreateForm in WinMain; the destructor clears it only while it still points
// to the instance being destroyed.
TfmM* fmM = nullptr;

namespace {

// Bit of the form's Tag set by the constructor and cleared by the first FormActivate, so the
// command-line file is opened once and not on every later activation.
constexpr int StartingBit = 31;

// Posted to the main window for each handed-over file that could not be opened.
constexpr UINT WM_TELLHANDOVERFAILURE = WM_USER + 1;

// Creates an item owned by owner; with a null parent the caller adds the item itself, as
// RebuildRecentMenu does after setting its tag and handler. An imageIndex of -1 gives no picture.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const String& name, const String& caption,
                   int imageIndex = -1) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetImageIndex(imageIndex);
    if (parent) parent->Add(item);
    return item;
}

}  // namespace

void StyleProgramMenu(TQXMenuColors* menu) {
    menu->SetColorDisableItem(static_cast<TColor>(0x9A9A9A));
    menu->SetColorCheckedItem(static_cast<TColor>(0xE7CFCF));
    menu->SetColorCheckedItemBorder(static_cast<TColor>(0xC08080));
    menu->SetColorShortCut(clGray);
    menu->SetIconBarColor(static_cast<TColor>(0xDADADA));
    menu->SetIconShadowColor(static_cast<TColor>(0xC8AFA6));
    menu->SetSeparatorColor(clSilver);
    menu->SetSelectBarColor(static_cast<TColor>(0xD2BDB5));
    menu->SetSelectBarBorderColor(static_cast<TColor>(0xC08080));
    menu->SetStandardCheckGradientColor(static_cast<TColor>(0xDADADA));
    menu->SetStandardCheckBorderColor(static_cast<TColor>(0xC08080));
    menu->SetStandardCheckMarkColor(clNavy);
    menu->SetGrayScale(20);
}

// ---------------------------------------------------------------------------------------------
// Construction

TfmM::TfmM(TComponent* owner) : TForm(owner) {
    SetName("fmM");
    SetCaption("Orbelin");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    Constraints().MinWidth = 160;
    Constraints().MinHeight = 45;
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    // The image list is filled inside CreateMenu before the menu refers to it by index.
    CreateMenu();
    odv = new TOpenDialogEx(this);
    odv->SetName("odv");
    odd = new TOpenDialogEx(this);
    odd->SetName("odd");
    CreateReportComponents();
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };

    Application->SetHintWindowClass<TGMQHintWindow>();
    Application->SetHintPause(100);
    Application->SetHintShortPause(100);
    // The ini file sits beside the executable under the same base name, e.g. C:\prog\app.exe gives
    // C:\prog\app.ini.
    IniFileName = ChangeFileExt(ParamStr(0), ".ini");
    fmFr = new TfmFr(this);
    fmFrc4 = new TfmFrc4(this);
    RecentTemplates = new TStringList;
    RecentRazaved = new TStringList;
    // Marks the form as not yet activated; FormActivate tests and clears this bit.
    std::int32_t tag = Tag();
    gmqSetBit(tag, StartingBit);
    SetTag(tag);
}

// Frees the two recent lists and the two designer forms created in the constructor; the menu,
// dialogs and report components are owned by the form.
TfmM::~TfmM() {
    delete RecentRazaved;
    RecentRazaved = nullptr;
    delete RecentTemplates;
    RecentTemplates = nullptr;
    delete fmFrc4;
    delete fmFr;
    if (fmM == this) fmM = nullptr;
}

// Two report engines: frR2 with dataset frUD2 handles .frp and .frf files, and frR4 with frUD4
// handles .fp3, .f3z and .fr3. frR4 is tied to its dataset by the user name given on the line
// before.
void TfmM::CreateReportComponents() {
    frUD2 = new TfrUserDataset(this);
    frUD2->SetName("frUD2");
    frR2 = new TfrReport(this);
    frR2->SetName("frR2");
    frR2->SetDataset(frUD2);
    frR2->SetInitialZoom(pzDefault);
    frR2->SetPreviewButtons(TfrPreviewButtons{pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit});
    frR2->SetShowProgress(false);
    frR2->SetRebuildPrinter(false);

    frUD4 = new TfrxUserDataSet(this);
    frUD4->SetName("frUD4");
    frUD4->SetUserName("frUD4");
    frR4 = new TfrxReport(this);
    frR4->SetName("frR4");
    frR4->SetDataSet(frUD4);
    frR4->SetDataSetName("frUD4");
    frR4->SetDotMatrixReport(false);
    frR4->SetIniFile("\\Software\\Orbelin");
    frR4->PreviewOptions()->SetButtons(TfrxPreviewButtons{pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline,
                                                          pbPageSetup, pbTools, pbEdit, pbNavigator, pbExportQuick});
    frR4->PreviewOptions()->SetZoom(1);
    frR4->PrintOptions()->SetPrinter("По умолчанию");
    frR4->PrintOptions()->SetPrintOnSheet(0);
    frR4->SetScriptLanguage("PascalScript");
    frR4->SetShowProgress(false);
    frR4->SetStoreInDFM(false);
}

void TfmM::CreateMenu() {
    imlMain256 = new TImageList(this);
    imlMain256->SetName("imlMain256");
    // The picture indexes passed to NewItem below are positions in MainImages.cpp's Pictures
    // array: 0 exit, 1 edit, 2 view, 3 about, 8 and 9 new templates, 10 parameters.
    FillMainImages(imlMain256);

    mMenu = new TQXMainMenu(this);
    mMenu->SetName("mMenu");
    mMenu->SetOwnerDraw(true);
    mMenu->SetAutoHotkeys(maManual);
    mMenu->SetImages(imlMain256);
    StyleProgramMenu(mMenu);
    TMenuItem* root = mMenu->Items();

    // mComRep and mComEdit get no items here; clicking the top menu rebuilds both from the recent
    // lists before they drop down.
    mCom = NewItem(this, root, "mCom", "&Общее");
    mCom->OnClick = [this](TObject* sender) { mComClick(sender); };
    mComRep = NewItem(this, mCom, "mComRep", "Пр&осмотр отчета", 2);
    N2 = NewItem(this, mCom, "N2", "-");
    mComEdit = NewItem(this, mCom, "mComEdit", "&Редактировать бланк", 1);
    mComNew = NewItem(this, mCom, "mComNew", "&Новый бланк");
    mComNew2 = NewItem(this, mComNew, "mComNew2", "Генератор 2.x", 8);
    mComNew2->OnClick = [this](TObject* sender) { mComNew2Click(sender); };
    mComNew4 = NewItem(this, mComNew, "mComNew4", "Генератор 4.x", 9);
    mComNew4->OnClick = [this](TObject* sender) { mComNew4Click(sender); };
    mComNew4->SetDefault(true);
    N1 = NewItem(this, mCom, "N1", "-");
    mComParams = NewItem(this, mCom, "mComParams", "&Параметры ...", 10);
    mComParams->OnClick = [this](TObject* sender) { mComParamsClick(sender); };
    N3 = NewItem(this, mCom, "N3", "-");
    mComExit = NewItem(this, mCom, "mComExit", "Вы&ход", 0);
    mComExit->OnClick = [this](TObject* sender) { mComExitClick(sender); };
    mHelp = NewItem(this, root, "mHelp", "&?");
    mHelpAbout = NewItem(this, mHelp, "mHelpAbout", "&О программе ...", 3);
    mHelpAbout->OnClick = [this](TObject* sender) { mHelpAboutClick(sender); };

    SetMenu(mMenu);
}

// ---------------------------------------------------------------------------------------------
// Show, activation, close

void TfmM::FormShow(TObject*) {
    // Settings are loaded here rather than in the constructor; the flag this sets is what allows
    // SaveSettings to write anything.
    LoadSettings();
    // Shrinks the window to its minimum width and a zero client area, so only the caption and menu
    // bar remain.
    SetWidth(Constraints().MinWidth);
    SetClientHeight(0);
    SetBounds(Left(), Top(), Width(), Height());
    // A DSP folder under the program folder is created if missing; a failure to create it is
    // ignored and showing goes on.
    String exportDir = gmqExeDir() + "/DSP";
    if (!gmqDirectoryExists(exportDir)) {
        try {
            CreateDir(exportDir);
        } catch (...) {
        }
    }
    frR4->EngineOptions()->SetTempDir(gmqFileDir(gmqTempDir()));
}

void TfmM::FormActivate(TObject*) {
    std::int32_t tag = Tag();
    // Every activation after the first returns here.
    if (!gmqBitIsSet(tag, StartingBit)) return;
    gmqClearBit(tag, StartingBit);
    SetTag(tag);

    CommandLineFile = Trim(ParamStr(1));
    if (CommandLineFile.empty()) return;
    // A bare name is taken from the current folder, e.g. "a.frp" becomes "<current folder>/a.frp".
    if (gmqFileDir(CommandLineFile).empty())
        CommandLineFile = GetCurrentDir() + "/" + ExtractFileName(CommandLineFile);
    // A name that does not lead to a file is dropped, so CommandLineFile stays empty.
    if (!gmqFileExists(CommandLineFile)) {
        CommandLineFile.clear();
        return;
    }
    // Lower-cased so "A.FRP" matches the lower-case extension tests.
    String ext = AnsiLowerCase(ExtractFileExt(CommandLineFile));
    if (IsReportExt(ext)) {
        OpenListed(RecentRazaved, CommandLineFile, &TfmM::ViewReport);
    } else if (IsTemplateExt(ext)) {
        OpenListed(RecentTemplates, CommandLineFile, &TfmM::EditTemplate);
    } else {
        CommandLineFile.clear();
    }
}

void TfmM::FormClose(TObject*, TCloseAction&) { SaveSettings(); }

void TfmM::mComExitClick(TObject*) { Close(); }

// ---------------------------------------------------------------------------------------------
// Settings

void TfmM::ReadRecentList(TIniFile* ini, const String& section, TStringList* list, const String& seed) {
    // ReadSectionValues gives "key=value" lines; each is replaced by its trimmed value, e.g. "0=
    // C:\x.frf" becomes "C:\x.frf". A missing or empty section gives a list seeded with the
    // last-used file alone, which CheckRecentList drops unless such a file exists.
    list->Clear();
    if (ini->SectionExists(section)) ini->ReadSectionValues(section, list);
    if (list->Count() > 0) {
        for (int i = 0; i < list->Count(); ++i) {
            String entry = list->Strings(i);
            auto equals = entry.find('=');
            if (equals != String::npos) list->SetStrings(i, Trim(entry.substr(equals + 1)));
        }
    } else {
        list->Add(seed);
    }
    CheckRecentList(list);
}

void TfmM::LoadSettings() {
    auto ini = std::make_unique<TIniFile>(IniFileName);
    gmqRestoreMainFormPlacement(this, ini.get());
    GFROpenDir = ini->ReadString("fmM", "GFROpenDir", gmqExeDir());
    GFRBlankDir = ini->ReadString("fmM", "GFRBlankDir", gmqExeDir());
    GFRLastRep = ini->ReadString("fmM", "GFRLastRep", "");
    GFRLastBlank = ini->ReadString("fmM", "GFRLastBlank", "");
    // Clamped to 3..15, e.g. 20 becomes 15 and 1 becomes 3. The lists are read after this because
    // CheckRecentList cuts them to GMaxItems.
    GMaxItems = ini->ReadInteger("fmM", "GMaxItems", 7);
    if (GMaxItems < 3) GMaxItems = 3;
    else if (GMaxItems > 15) GMaxItems = 15;
    GFullPath = ini->ReadBool("fmM", "GFullPath", false);
    ReadRecentList(ini.get(), "FRS", RecentTemplates, GFRLastBlank);
    ReadRecentList(ini.get(), "FPS", RecentRazaved, GFRLastRep);
    FSettingsLoaded = true;
}

void TfmM::WriteRecentList(TIniFile* ini, const String& section, TStringList* list) {
    // The section is erased first so entries from a larger earlier limit do not linger; keys are
    // written as 0, 1, 2 and so on, at most GMaxItems of them.
    ini->EraseSection(section);
    for (int i = 0; i < list->Count() && i < GMaxItems; ++i) ini->WriteString(section, IntToStr(i), list->Strings(i));
}

void TfmM::SaveSettings() {
    // A window closed before it was first shown holds only defaults: writing them would empty the
    // user's recent lists.
    if (!FSettingsLoaded || !gmqCanWriteFile(IniFileName, false)) return;
    auto ini = std::make_unique<TIniFile>(IniFileName);
    gmqSaveMainFormPlacement(this, ini.get());
    ini->WriteString("fmM", "GFROpenDir", GFROpenDir);
    ini->WriteString("fmM", "GFRBlankDir", GFRBlankDir);
    ini->WriteInteger("fmM", "GMaxItems", GMaxItems);
    ini->WriteBool("fmM", "GFullPath", GFullPath);
    WriteRecentList(ini.get(), "FRS", RecentTemplates);
    WriteRecentList(ini.get(), "FPS", RecentRazaved);
    // Closing goes on when the file cannot be replaced (a full disk, a read-only folder): the old
    // file stays whole, and the loss is told where a box cannot hold the program up.
    try {
        ini->UpdateFile();
    } catch (const EIniFileException& e) {
        std::fprintf(stderr, "Orbelin: настройки не сохранены (%s)\n", e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Recent lists

void TfmM::CheckRecentList(TStringList* list) {
    // A null or empty list is left alone.
    if (!list || list->Count() == 0) return;
    while (list->Count() > GMaxItems) list->Delete(list->Count() - 1);
    // Each pass deletes the first missing file and starts over, until a pass deletes nothing. E.g.
    // [a, gone1, b, gone2]: pass one removes gone1, pass two removes gone2, pass three finds none
    // and the loop ends.
    int before;
    do {
        before = list->Count();
        for (int i = 0; i < list->Count(); ++i) {
            if (!gmqFileExists(list->Strings(i))) {
                list->Delete(i);
                break;
            }
        }
    } while (list->Count() != before);
}

int TfmM::RecentIndexOf(TStringList* list, const String& fileName) const {
    if (!list) return -1;
    // Case-insensitive: both names are upper-cased, so "c:\A.frp" matches "C:\a.FRP". Returns the
    // first match or -1.
    String wanted = AnsiUpperCase(fileName);
    for (int i = 0; i < list->Count(); ++i)
        if (AnsiUpperCase(list->Strings(i)) == wanted) return i;
    return -1;
}

void TfmM::RebuildRecentMenu(TMenuItem* menu, TStringList* list, const String& namePrefix,
                             const String& chooseCaption, const TNotifyEvent& handler, int imageForFirstKind,
                             const String& firstKindExt, int imageForOthers) {
    // Missing files are dropped first, so the menu lists only existing files and item tags match
    // list indexes.
    CheckRecentList(list);
    menu->Clear();
    for (int i = 0; i < list->Count(); ++i) {
        const String entry = list->Strings(i);
        // An entry whose extension equals firstKindExt gets imageForFirstKind, any other gets
        // imageForOthers.
        bool firstKind = AnsiLowerCase(ExtractFileExt(entry)) == firstKindExt;
        TMenuItem* item = NewItem(this, nullptr, namePrefix + IntToStr(i), entry,
                                  firstKind ? imageForFirstKind : imageForOthers);
        // The tag is the entry's index in the list, which the click handler reads back; the choose
        // item below gets -1.
        item->SetTag(i);
        item->OnClick = handler;
        menu->Add(item);
    }
    // With an empty list there is neither a separator nor a default item, only the choose item.
    if (menu->Count() > 0) NewItem(this, menu, namePrefix + "Sep", "-");
    TMenuItem* choose = NewItem(this, nullptr, namePrefix + "1N", chooseCaption);
    choose->SetTag(-1);
    choose->OnClick = handler;
    if (menu->Count() > 0) choose->SetDefault(true);
    menu->Add(choose);
}

void TfmM::mComClick(TObject*) {
    // Report entries: .frp gets picture 4, others 5. Template entries: .frf gets 6, others 7.
    RebuildRecentMenu(mComRep, RecentRazaved, "mcri", "Выбрать отчет ...",
                      [this](TObject* sender) { RecentReportClick(sender); }, 4, ".frp", 5);
    RebuildRecentMenu(mComEdit, RecentTemplates, "mcei", "Выбрать бланк ...",
                      [this](TObject* sender) { RecentTemplateClick(sender); }, 6, ".frf", 7);
}

void TfmM::ChooseRecentFile(TOpenDialogEx* dialog, TStringList* list, const String& title,
                            const String& filterSuffix, const String& folder, void (TfmM::*open)(const String&)) {
    dialog->SetTitle(title);
    // The filter is the title followed by the suffix, e.g. "Файлы отчетов
    // (*.frp,*.fp3,*.f3z)|*.frp;*.fp3;*.f3z": text before the bar is shown, the patterns after it
    // filter.
    dialog->SetFilter(title + filterSuffix);
    // Falls back to the program folder when the remembered folder no longer exists.
    dialog->SetInitialDir(gmqDirectoryExists(folder) ? folder : gmqExeDir());
    if (!dialog->Execute()) return;
    OpenListed(list, dialog->FileName(), open);
}

void TfmM::RecentReportClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    int t = item->Tag();
    if (t >= 0) {
        // An index beyond the current list is ignored.
        if (t >= RecentRazaved->Count()) return;
        String fileName = RecentRazaved->Strings(t);
        // A listed file opens directly, without OpenListed, since it is already in the list.
        if (gmqFileExists(fileName)) ViewReport(fileName);
        else gmqSayWarning("Файл " + fileName + " не найден!");
        return;
    }
    // Only the choose item's -1 opens the dialog; other negative tags do nothing.
    if (t != -1) return;
    ChooseRecentFile(odv, RecentRazaved, "Файлы отчетов ", "(*.frp,*.fp3,*.f3z)|*.frp;*.fp3;*.f3z", GFROpenDir,
                     &TfmM::ViewReport);
}

void TfmM::RecentTemplateClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    int t = item->Tag();
    if (t >= 0) {
        if (t >= RecentTemplates->Count()) return;
        String fileName = RecentTemplates->Strings(t);
        if (gmqFileExists(fileName)) EditTemplate(fileName);
        else gmqSayWarning("Файл " + fileName + " не найден!");
        return;
    }
    if (t != -1) return;
    ChooseRecentFile(odd, RecentTemplates, "Бланки отчетов ", "(*.frf;*.fr3)|*.frf;*.fr3", GFRBlankDir,
                     &TfmM::EditTemplate);
}

// ---------------------------------------------------------------------------------------------
// Operations built with the viewers, designers and dialogs

void TfmM::mComParamsClick(TObject*) {
    // fmParams points to the dialog while it is up, so ShowingSystemWindow can find it.
    std::unique_ptr<TfmParams> dialog(Construct<TfmParams>(this));
    fmParams = dialog.get();
    const TModalResult result = dialog->ShowModal();
    dialog.reset();
    Application->ProcessMessages();
    // On OK the lists are cut again to GMaxItems and checked for missing files.
    if (result != mrOk) return;
    CheckRecentList(RecentRazaved);
    CheckRecentList(RecentTemplates);
}

void TfmM::mHelpAboutClick(TObject*) {
    std::unique_ptr<TfmAbout> box(Construct<TfmAbout>(this));
    fmAbout = box.get();
    box->ShowModal();
}

void TfmM::mComNew2Click(TObject*) {
    // Clearing the file name and the report gives an empty template; after the designer returns,
    // FileName holds the name it was saved under, or is empty, which PutNewTemplateFirst ignores.
    frR2->SetFileName("");
    frR2->Clear();
    frR2->DesignReport();
    PutNewTemplateFirst(frR2->FileName(), ".frf");
}

void TfmM::mComNew4Click(TObject*) {
    frR4->SetFileName("");
    frR4->Clear();
    frR4->DesignReport(true, false);
    PutNewTemplateFirst(frR4->FileName(), ".fr3");
}

void TfmM::PutNewTemplateFirst(const String& savedName, const String& ext) {
    if (savedName.empty()) return;
    // The saved name gets the engine's extension, e.g. "C:/t/a.txt" becomes "C:/t/a.frf".
    String name = ChangeFileExt(savedName, ext);
    int i = RecentIndexOf(RecentTemplates, name);
    // A new name goes in front and the list is cut; a listed one is moved to the front.
    if (i == -1) {
        RecentTemplates->Insert(0, name);
        CutToLimit(RecentTemplates);
    } else if (i > 0) {
        RecentTemplates->Move(i, 0);
    }
}

void TfmM::OpenListed(TStringList* list, const String& fileName, void (TfmM::*open)(const String&)) {
    // Copy of the list before the append. E.g. limit 3 and [a, b, c]: opening d gives [a, b, d];
    // if opening throws, [a, b, c] comes back and the error goes on to the caller.
    TStringList before;
    before.Assign(list);
    AppendIfMissing(list, fileName);
    try {
        (this->*open)(fileName);
    } catch (...) {
        list->Assign(&before);
        throw;
    }
}

void TfmM::AppendIfMissing(TStringList* list, const String& fileName) {
    // A listed file leaves the list unchanged; otherwise the tail is trimmed to GMaxItems - 1 so
    // the count after adding stays at most GMaxItems.
    if (RecentIndexOf(list, fileName) != -1) return;
    while (list->Count() > GMaxItems - 1) list->Delete(list->Count() - 1);
    list->Add(fileName);
}

void TfmM::CutToLimit(TStringList* list) {
    while (list->Count() > GMaxItems) list->Delete(list->Count() - 1);
}

void TfmM::UpdateRecentList(TStringList* list, String& lastFolder, const String& shown,
                            bool (*opens)(const String& ext)) {
    // shown is the name the window ended with, which can differ from the one opened. The
    // remembered folder follows any existing file; the list is not cut here, callers call
    // CutToLimit.
    if (!gmqFileExists(shown)) return;
    lastFolder = gmqFileDir(shown);
    if (!opens(AnsiLowerCase(ExtractFileExt(shown)))) return;
    int i = RecentIndexOf(list, shown);
    if (i == -1) list->Insert(0, shown);
    else if (i > 0) list->Move(i, 0);
}

void TfmM::ViewReport(const String& fileName) {
    // Only one viewer at a time: while one exists, a further request (e.g. a handed-over file)
    // returns at once.
    if (fmFrviem || fmFrvm4 || !gmqFileExists(fileName)) return;
    Application->ProcessMessages();
    String ext = AnsiLowerCase(ExtractFileExt(fileName));
    if (ext == ".frp") {
        fmFrviem = new TfmFrviem(this);
        try {
            // The preview belongs to the viewer, so it is detached from frR2 before the viewer is
            // deleted, on both the error path and the normal path.
            frR2->SetPreview(fmFrviem->frPview);
            frR2->LoadPreparedReport(fileName);
            frR2->ShowPreparedReport();
            fmFrviem->ReportFileName = fileName;
            fmFrviem->ShowFullPath = GFullPath;
            fmFrviem->ShowModal();
            UpdateRecentList(RecentRazaved, GFROpenDir, fmFrviem->ReportFileName, &IsReportExt);
        } catch (...) {
            frR2->SetPreview(nullptr);
            delete fmFrviem;
            // Cleared so this guard and ShowingSystemWindow see no viewer.
            fmFrviem = nullptr;
            throw;
        }
        frR2->SetPreview(nullptr);
        delete fmFrviem;
        fmFrviem = nullptr;
    } else if (ext == ".fp3" || ext == ".f3z") {
        fmFrvm4 = new TfmFrvm4(this);
        try {
            fmFrvm4->ReadPages(fileName);
            fmFrvm4->ReportFileName = fileName;
            fmFrvm4->ShowFullPath = GFullPath;
            fmFrvm4->ShowModal();
            UpdateRecentList(RecentRazaved, GFROpenDir, fmFrvm4->ReportFileName, &IsReportExt);
        } catch (...) {
            delete fmFrvm4;
            fmFrvm4 = nullptr;
            throw;
        }
        delete fmFrvm4;
        fmFrvm4 = nullptr;
    }
    // Runs for any extension, including one that opened no viewer.
    CutToLimit(RecentRazaved);
}

bool TfmM::DesignerOpen() const {
    return frR4->Designer() != nullptr || (frDesigner && frDesigner->Showing());
}

void TfmM::EditTemplate(const String& fileName) {
    // Either engine's designer being up blocks a second one.
    if (DesignerOpen() || !gmqFileExists(fileName)) return;
    Application->ProcessMessages();
    String ext = AnsiLowerCase(ExtractFileExt(fileName));
    if (ext == ".frf") {
        frR2->LoadFromFile(fileName);
        // The 2.x designer's open dialog starts in the folder of the loaded file.
        fmFr->frDesigner->SetOpenDir(gmqFileDir(frR2->FileName()));
        frR2->DesignReport();
        // Read after the designer returns, so a template saved under a new name is listed by that
        // name.
        UpdateRecentList(RecentTemplates, GFRBlankDir, frR2->FileName(), &IsTemplateExt);
    } else if (ext == ".fr3") {
        frR4->LoadFromFile(fileName, true);
        frR4->DesignReport(true, false);
        UpdateRecentList(RecentTemplates, GFRBlankDir, frR4->FileName(), &IsTemplateExt);
    }
    CutToLimit(RecentTemplates);
}

// ---------------------------------------------------------------------------------------------
// Hand-over

void TfmM::Dispatch(TMessage& message) {
    // The copy-data message and the posted failure message are handled here; all others go to the
    // form's own handling.
    switch (message.Msg) {
    case WM_COPYDATA: WMCopyData(message); break;
    case WM_TELLHANDOVERFAILURE: TellHandOverFailure(); break;
    default: TForm::Dispatch(message); break;
    }
}

TCustomForm* TfmM::ShowingSystemWindow() {
    for (TCustomForm* form : {static_cast<TCustomForm*>(fmFrviem), static_cast<TCustomForm*>(fmFrvm4),
                              static_cast<TCustomForm*>(fmAbout), static_cast<TCustomForm*>(fmSayMsg),
                              static_cast<TCustomForm*>(fmParams)})
        if (form && form->Showing()) return form;
    if (frDesigner && frDesigner->Showing()) return frDesigner;
    if (TCustomForm* designer = frR4->Designer()) return designer;
    return Application->ModalLevel() > 0 ? this : nullptr;
}

void TfmM::WMCopyData(TMessage& message) {
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
    // Accepted only with data present, the open-file id, and a live window handle in WParam.
    bool accepted = data && WmcdIsOpenfileId(data->dwData) && IsWindow(reinterpret_cast<HWND>(message.WParam));
    if (accepted) {
        try {
            String fileName = WmcdReadFileName(*data);
            String ext = AnsiLowerCase(ExtractFileExt(fileName));
            // While any program window or modal window is up, it is brought to the front and the
            // file is not opened.
            if (TCustomForm* window = ShowingSystemWindow()) {
                window->BringToFront();
            } else if (ext == ".frp" || ext == ".fp3" || ext == ".f3z") {
                ViewReport(fileName);
            } else if (ext == ".frf" || ext == ".fr3") {
                EditTemplate(fileName);
            }
        } catch (...) {
            // Told once the second start has its answer, so that it ends at once and does not
            // wait for the box to be closed.
            FHandOverFailures.push_back(std::current_exception());
            PostMessageA(Handle(), WM_TELLHANDOVERFAILURE, 0, 0);
        }
    }
    // Set for every message, accepted or not.
    message.Result = 1;
}

// Raised again from the posted message, the error is told as any event's error, as the first start
// tells a file that failed on its command line.
void TfmM::TellHandOverFailure() {
    // Each posted message rethrows one stored failure, oldest first; with none queued it does
    // nothing.
    if (FHandOverFailures.empty()) return;
    const std::exception_ptr failure = FHandOverFailures.front();
    FHandOverFailures.pop_front();
    std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------
// Entry point

namespace {

// A later start whose running instance does not answer (stopped or hung) ends instead of waiting.
int RunningInstanceSilent() {
    std::fprintf(stderr, "Orbelin: запущенная копия программы не отвечает\n");
    return 1;
}

}  // namespace

int WinMain() {
    // If the mutex already exists, this call still returns a handle to it, which is closed before
    // this start ends.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "GMQ_Orbelin");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mutex) CloseHandle(mutex);
        // This start's application title is cleared before the search by caption below.
        Application->SetTitle("");
        if (HWND running = FindWindowA(nullptr, "Orbelin")) {
            // A foreground switch that fails with a timeout is taken as a running instance that
            // does not answer: exit code 1.
            if (!SetForegroundWindow(running) && GetLastError() == ERROR_TIMEOUT) return RunningInstanceSilent();
        }
        String fileName = Trim(ParamStr(1));
        // The running instance has a current folder of its own: a name relative to this start's
        // folder (a launcher or a shell passes one) is sent whole.
        if (!fileName.empty() && fileName[0] != '/') fileName = ExpandFileName(fileName);
        // With no file the start only brings the running window forward and returns 0; a failed
        // send returns 1.
        if (!fileName.empty() && !WmcdSendOpenFile(fileName)) return RunningInstanceSilent();
        return 0;
    }
    try {
        Application->Initialize();
        Application->CreateForm(fmM);
        Application->Run();
    } catch (...) {
        // An error from starting or running the first instance goes to the application's exception
        // handler instead of leaving WinMain.
        Application->HandleException();
    }
    if (mutex) {
        // The mutex is released only after Run ends, so later starts keep handing over until then.
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    return 0;
}
