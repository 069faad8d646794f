#include "workbench/FrviemFm.h"

#include "gmqlib/Gmqlib.h"
#include "vcl/SysUtils.h"

TfmFrviem* fmFrviem = nullptr;

TfmFrviem::TfmFrviem(TComponent* owner) : TForm(owner) {
    SetName("fmFrviem");
    SetBounds(0, 0, 800, 600);
    frPview = new TfrPreview(this);
    frPview->SetName("frPview");
    frPview->SetParent(this);
    frPview->SetAlign(alClient);
}

TfmFrviem::~TfmFrviem() {
    if (fmFrviem == this) fmFrviem = nullptr;
}

void TfmFrviem::DoShow() {
    SetCaption("Просмотр" + gmqsSpacedDash + (ShowFullPath ? ReportFileName : ExtractFileName(ReportFileName)));
    TForm::DoShow();
}
