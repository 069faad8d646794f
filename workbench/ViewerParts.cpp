#include "workbench/ViewerParts.h"

#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqfile.h"
#include "gmqlib/Gmqlib.h"
#include "report/ReportModel.h"
#include "vcl/IniFiles.h"
#include "vcl/Printers.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/FrfindFm.h"
#include "workbench/MFm.h"
#include "workbench/SayMsgFm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

String ViewerWithoutFirst(const String& text, char c) {
    String result = text;
    const std::size_t at = result.find(c);
    if (at != String::npos) result.erase(at, 1);
    return result;
}

void StyleViewerButton(TQXCustomSpeedBtn* button, TColor shadow) {
    button->SetTransparent(true);
    button->SetGradient(true);
    button->SetBorderMouseColor(static_cast<TColor>(0xC08080));
    button->SetFillMouseColor(static_cast<TColor>(0xD2BDB5));
    button->SetFillDownColor(static_cast<TColor>(0xDBCABA));
    button->SetShadowColor(shadow);
}

void SetViewerGlyph(TQXCustomSpeedBtn* button, TViewerPicture picture, int cells) {
    TBitmap glyph;
    PaintViewerGlyph(&glyph, picture, cells);
    button->SetGlyph(&glyph);
}

TQXSpeedBmpBtn* NewViewerButton(TComponent* owner, TWinControl* parent, const String& name, int left, int top,
                                const String& hint, TViewerPicture picture, TNotifyEvent onClick) {
    auto* button = new TQXSpeedBmpBtn(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(left, top, 23, 22);
    StyleViewerButton(button, kViewerButtonShadow);
    SetViewerGlyph(button, picture);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->OnClick = std::move(onClick);
    return button;
}

void StyleViewerBox(TQXRect* box) {
    box->SetAlignment(taCenter);
    box->SetTitleMargin(4);
    box->SetBorderColor(clSilver);
    box->SetGradColor(clSilver);
    box->SetBrushColor(clWindow);
    box->SetShadowColor(static_cast<TColor>(0xDADADA));
}

void StyleViewerMenu(TQXPopupMenu* menu, TImageList* images) {
    menu->SetImages(images);
    menu->SetAutoHotkeys(maManual);
    StyleProgramMenu(menu);
}

TMenuItem* NewViewerItem(TComponent* owner, TMenuItem* parent, const String& name, const String& caption,
                         int imageIndex, TNotifyEvent onClick) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetImageIndex(imageIndex);
    item->OnClick = std::move(onClick);
    parent->Add(item);
    return item;
}

TMenuItem* NewViewerRadioItem(TComponent* owner, TMenuItem* parent, const String& name, const String& caption,
                              int groupIndex, int imageIndex, TNotifyEvent onClick, int tag) {
    TMenuItem* item = NewViewerItem(owner, parent, name, caption, imageIndex, std::move(onClick));
    item->SetRadioItem(true);
    item->SetGroupIndex(groupIndex);
    item->SetTag(tag);
    return item;
}

TMenuItem* ViewerZoomItem(TMenuItem* list, const String& prefix, const String& title) {
    const String name = prefix + ViewerWithoutFirst(title, '%');
    for (int i = 0; i < list->Count(); ++i)
        if (list->Items(i)->Name() == name) return list->Items(i);
    return nullptr;
}

void AddViewerZoomItems(TComponent* owner, TMenuItem* list, TMenuItem* submenu, const TNotifyEvent& click, bool tagged) {
    for (int percent : kViewerChosenZooms) {
        const String caption = IntToStr(percent) + "%";
        const int tag = tagged ? percent : 0;
        NewViewerRadioItem(owner, list, "popAny" + IntToStr(percent), caption, 0, -1, click, tag);
        NewViewerRadioItem(owner, submenu, "popMenuAny" + IntToStr(percent), caption, 0, -1, click, tag);
    }
}

void RestoreViewerPlacement(TForm* form, TIniFile* ini, int width, int height) {
    const String section = form->Name();
    const bool placed = ini->ValueExists(section, "FFWidth") || ini->ValueExists(section, "FFHeight");
    gmqRestoreFormPlacement(form, ini, true, true);
    if (placed) return;
    const TRect area = gmqGetWorkArea();
    width = std::min(width, area.Width());
    height = std::min(height, area.Height());
    form->SetBounds(area.left + (area.Width() - width) / 2, area.top + (area.Height() - height) / 2, width, height);
}

String ViewerCaption(const String& fileName, bool fullPath) {
    String caption = "Просмотр";
    if (!fileName.empty()) caption += gmqsSpacedDash + (fullPath ? fileName : ExtractFileName(fileName));
    return caption;
}

int RunViewerFind(TForm* owner, String& text, bool& caseSensitive, bool& fromStart) {
    std::unique_ptr<TfmFrfind> dialog(new TfmFrfind(owner));
    fmFrfind = dialog.get();
    struct Ending {
        TForm* owner;
        ~Ending() {
            fmFrfind = nullptr;
            owner->Update();
        }
    } ending{owner};
    dialog->SearchText = text;
    dialog->SearchCaseSensitive = caseSensitive;
    dialog->SearchFromStart = fromStart;
    const int result = dialog->ShowModal();
    if (result == mrOk) {
        text = dialog->SearchText;
        caseSensitive = dialog->SearchCaseSensitive;
        fromStart = dialog->SearchFromStart;
    }
    return result;
}

void ProposeViewerPdf(const String& reportFileName) {
    if (!reportFileName.empty()) Printer()->SetFileName(ChangeFileExt(reportFileName, ".pdf"));
}

bool ViewerWriteBackAllowed(const String& fileName) {
    if (fileName.empty()) return false;
    const bool folder = gmqDirectoryExists(fileName);
    if (!folder && gmqFileExists(fileName)) return true;
    gmqSayWarning("Изменения не записаны в файл " + fileName + (folder ? ": это папка." : ": файла больше нет."));
    return false;
}

bool ViewerMayReplace(const String& fileName) {
    return gmqAskYesNo("Сохранить отчет",
                       "Отчет будет сохранен в файл «" + fileName + "». Этот файл уже существует. Заменить его?", 3);
}

String ViewerScratchFile(const String& programDir, const String& name) {
    for (const String& candidate : {programDir + "/DSP/" + name, programDir + "/" + name})
        if (gmqCanWriteFile(candidate, false)) return candidate;
    return gmqTempDir() + name;
}

namespace {

// Every page picture of the base, numbered or not in a row: an interrupted run may have left any
// of them.
void RemovePagePictures(const String& base) {
    const String folder = gmqFileDir(base);
    const String prefix = ExtractFileName(base) + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        const String name = entry.path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".jpg") != 0)
            continue;
        const String number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
            DeleteFile(entry.path().string());
    }
}

// The named mutex that a run holds for the page pictures of the folder, named after the folder
// itself whatever the path that reaches it.
HANDLE HoldPagePictures(const String& folder) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, error);
    if (error) path = std::filesystem::absolute(folder.empty() ? "." : folder, error);
    char name[64];
    std::snprintf(name, sizeof name, "GMQ_FRV_JS_%016zx", std::hash<std::string>{}(path.string()));
    return CreateMutexA(nullptr, TRUE, name);
}

}  // namespace

TViewerPagePictures::TViewerPagePictures(const String& base) : FBase(base), FHold(HoldPagePictures(gmqFileDir(base))) {
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(FHold);
        throw EReportError("Документ из рисунков страниц уже собирается в папке " + gmqFileDir(base) +
                           ". Дождитесь, пока он будет готов.");
    }
    RemovePagePictures(base);
}

TViewerPagePictures::~TViewerPagePictures() {
    RemovePagePictures(FBase);
    CloseHandle(FHold);
}

void RemoveDeadPagePictures(const String& folder) {
    const HANDLE hold = HoldPagePictures(folder);
    if (GetLastError() != ERROR_ALREADY_EXISTS) RemovePagePictures(IncludeTrailingPathDelimiter(folder) + kViewerPagePictureBase);
    CloseHandle(hold);
}

bool ViewerScratchWritable(const String& fileName) {
    if (gmqCanWriteFile(fileName, false)) return true;
    gmqSayWarning("Файл " + fileName + " нельзя записать.");
    return false;
}

// The failure may come from the event loop seconds later, when the viewer may be gone: the message
// needs nothing of it.
void OpenViewerExport(const String& fileName) {
    winShellOpen(fileName, [fileName](const std::string& reason) {
        gmqSayWarning("Экспорт записан в файл " + fileName + ", но открыть его не удалось (" + reason + ").");
    });
}
