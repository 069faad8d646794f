#include "workbench/ViewerParts.h"

#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqfile.h"
#include "gmqlib/Gmqlib.h"
#include "vcl/IniFiles.h"
#include "vcl/Printers.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/FrfindFm.h"
#include "workbench/MFm.h"
#include "workbench/SayMsgFm.h"

#include <algorithm>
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
