#include "workbench/ParamsFm.h"

#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqfile.h"
#include "gmqlib/Gmqkeybd.h"
#include "gmqlib/Gmqlib.h"
#include "vcl/IniFiles.h"
#include "win/Windows.h"
#include "workbench/AboutFm.h"
#include "workbench/MainImages.h"
#include "workbench/MFm.h"
#include "workbench/SayMsgFm.h"

#include <cstdio>

TfmParams* fmParams = nullptr;

TfmParams::TfmParams(TComponent* owner) : TForm(owner) {
    SetName("fmParams");
    SetCaption("Параметры");
    SetBorderStyle(bsDialog);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    SetClientWidth(406);
    SetClientHeight(217);

    sngTop = NewHeaderBand(this);
    img = NewHeaderPicture(this, PaintParamsPicture);
    Label1 = NewHeaderTitle(this, "Установка параметров");

    Label2 = NewLabel(this, "Label2", Bounds(24, 68, 216, 28), "Запоминать в списках\nпоследних отчетов и бланков по");
    Label2->SetAlignment(taRightJustify);
    seMaxItems = new TZJFSpinEdit(this);
    seMaxItems->SetName("seMaxItems");
    seMaxItems->SetParent(this);
    seMaxItems->SetBounds(248, 72, 49, 21);
    seMaxItems->SetMinValue(3);
    seMaxItems->SetMaxValue(15);
    seMaxItems->SetValue(3);
    seMaxItems->SetGradient(true);
    Label3 = NewLabel(this, "Label3", Bounds(304, 76, 40, 13), "файлов");
    Label4 = NewLabel(this, "Label4", Bounds(248, 98, 60, 13), "(3 ... 15)");
    Label4->Font()->SetColor(clGray);

    chkFullPath = new TQXCheckBox(this);
    chkFullPath->SetName("chkFullPath");
    chkFullPath->SetParent(this);
    chkFullPath->SetBounds(48, 130, 320, 13);
    TStringList caption;
    caption.Add("Показывать полные имена файлов в заголовках");
    chkFullPath->SetCaption(&caption);
    chkFullPath->SetGradient(true);

    bbOk = new TZJFBitBtn(this);
    bbOk->SetName("bbOk");
    bbOk->SetBounds(124, 176, 75, 22);
    bbOk->SetCaption(gmqsOk);
    bbOk->OnClick = [this](TObject* sender) { bbOkClick(sender); };
    bbExit = new TZJFBitBtn(this);
    bbExit->SetName("bbExit");
    bbExit->SetBounds(207, 176, 75, 22);
    bbExit->SetCaption("Отмена");
    bbExit->OnClick = [this](TObject* sender) { bbExitClick(sender); };
    for (TZJFBitBtn* button : {bbOk, bbExit}) {
        button->SetParent(this);
        StyleDialogButton(button);
    }

    if (!HasState(csDesigning)) SetKeyPreview(true);
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
}

TfmParams::~TfmParams() {
    if (fmParams == this) fmParams = nullptr;
}

void TfmParams::RestorePosition() {
    TIniFile ini(fmM->IniFileName);
    gmqRestoreDialogPosition(this, &ini, true);
}

// A settings file that cannot be written keeps what it holds, and the dialog closes all the same.
void TfmParams::SavePosition() {
    if (!gmqCanWriteFile(fmM->IniFileName, false)) return;
    TIniFile ini(fmM->IniFileName);
    gmqSaveDialogPosition(this, &ini);
    try {
        ini.UpdateFile();
    } catch (const EIniFileException& e) {
        std::fprintf(stderr, "Orbelin: место окна параметров не сохранено (%s)\n", e.what());
    }
}

void TfmParams::FormShow(TObject*) {
    RestorePosition();
    seMaxItems->SetValue(fmM->GMaxItems);
    chkFullPath->SetChecked(fmM->GFullPath);
}

void TfmParams::FormClose(TObject*, TCloseAction&) { SavePosition(); }

// The value as the edit keeps it once left: within 3 to 15.
int TfmParams::ChosenMaxItems() { return seMaxItems->CheckValue(seMaxItems->Value()); }

bool TfmParams::IsChanged() { return ChosenMaxItems() != fmM->GMaxItems || chkFullPath->Checked() != fmM->GFullPath; }

void TfmParams::bbOkClick(TObject*) {
    if (!IsChanged()) {
        SetModalResult(mrCancel);
        return;
    }
    fmM->GMaxItems = ChosenMaxItems();
    fmM->GFullPath = chkFullPath->Checked();
    SetModalResult(mrOk);
}

void TfmParams::bbExitClick(TObject*) { SetModalResult(mrCancel); }

void TfmParams::FormKeyDown(TObject*, WORD& key, TShiftState) {
    if (key != VK_UP && key != VK_DOWN) return;
    const bool forward = key == VK_DOWN;
    key = 0;
    SelectNext(ActiveControl(), forward, true);
}

void TfmParams::FormKeyPress(TObject* sender, char32_t& key) {
    if (key == 13) {
        if (ActiveControl() == bbOk || ActiveControl() == bbExit) return;
        key = 0;
        Perform(CM_DIALOGKEY, VK_TAB, 0);
    } else if (key == 27 && !gmqCtrlDown()) {
        key = 0;
        bbExitClick(sender);
    }
}
