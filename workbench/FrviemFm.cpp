#include "workbench/FrviemFm.h"

#include "gmqlib/Gmqkeybd.h"
#include "gmqlib/Gmqlib.h"
#include "vcl/SysUtils.h"

TfmFrviem* fmFrviem = nullptr;

TfmFrviem::TfmFrviem(TComponent* owner) : TForm(owner) {
    SetName("fmFrviem");
    SetBounds(0, 0, 800, 600);
    // Centred until the window keeps its placement in the settings file.
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    frPview = new TfrPreview(this);
    frPview->SetName("frPview");
    frPview->SetParent(this);
    frPview->SetAlign(alClient);
}

TfmFrviem::~TfmFrviem() {
    if (fmFrviem == this) fmFrviem = nullptr;
}

void TfmFrviem::FormKeyPress(TObject*, char32_t& key) {
    if (key != 27 || gmqCtrlDown()) return;
    key = 0;
    Close();
}

void TfmFrviem::DoShow() {
    SetCaption("Просмотр" + gmqsSpacedDash + (ShowFullPath ? ReportFileName : ExtractFileName(ReportFileName)));
    TForm::DoShow();
}
