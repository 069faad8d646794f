#include "workbench/Frvm4Fm.h"

#include "gmqlib/Gmqkeybd.h"
#include "gmqlib/Gmqlib.h"
#include "vcl/SysUtils.h"

TfmFrvm4* fmFrvm4 = nullptr;

TfmFrvm4::TfmFrvm4(TComponent* owner) : TForm(owner) {
    SetName("fmFrvm4");
    SetBounds(0, 0, 800, 600);
    // Centred until the window keeps its placement in the settings file.
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    frDes = new TfrxReport(this);
    frDes->SetName("frDes");
    frPview = new TfrxPreview(this);
    frPview->SetName("frPview");
    frPview->SetParent(this);
    frPview->SetAlign(alClient);
    frPview->SetReport(frDes);
}

TfmFrvm4::~TfmFrvm4() {
    if (fmFrvm4 == this) fmFrvm4 = nullptr;
}

void TfmFrvm4::FormKeyPress(TObject*, char32_t& key) {
    if (key != 27 || gmqCtrlDown()) return;
    key = 0;
    Close();
}

void TfmFrvm4::DoShow() {
    SetCaption("Просмотр" + gmqsSpacedDash + (ShowFullPath ? ReportFileName : ExtractFileName(ReportFileName)));
    TForm::DoShow();
}
