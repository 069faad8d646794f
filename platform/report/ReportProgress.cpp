/*
 * Shows a small dialog with a page label and a Cancel button while an export runs. Start shows it
 * once and disables the program's other windows. The destructor enables again whatever Start
 * disabled. Step updates the label and lets waiting messages run. A press of Cancel or Esc only
 * sets a flag, which Step turns into EAbort.
 */
#include "report/ReportProgress.h"

#include "report/ReportButton_p.h"
#include "vcl/Bridge.h"
#include "vcl/Graphics.h"
#include "win/Gdi.h"
#include "vcl/SysUtils.h"

namespace {

String PageText(int pageNo, int count) { return "Страница " + IntToStr(pageNo) + " из " + IntToStr(count); }

}  // namespace

TReportProgress::TReportProgress(TComponent* owner, int pageCount) : TForm(owner), FPageCount(pageCount) {
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetCaption("Экспорт");
    SetClientWidth(260);
    SetClientHeight(86);
    SetKeyPreview(true);
    PageLabel = new TLabel(this);
    PageLabel->SetParent(this);
    PageLabel->SetBounds(12, 14, 236, 16);
    PageLabel->SetCaption(PageText(0, pageCount));
    CancelButton = new TReportButton(this);
    CancelButton->SetParent(this);
    CancelButton->SetBounds(92, 48, 76, 25);
    CancelButton->SetCaption("Отмена");
    CancelButton->OnClick = [this](TObject*) { Cancel(); };
}

TReportProgress::~TReportProgress() { EnableTaskWindows(FDisabled); }

void TReportProgress::Start() {
    if (FStarted) return;
    FStarted = true;
    // Above a modal window too, or its Cancel could not be pressed.
    vclSetFormModal(Widget(), true);
    Show();
    FDisabled = DisableTaskWindows(Handle());
    if (Application) Application->ProcessMessages();
}

void TReportProgress::Step(int pageNo) {
    PageLabel->SetCaption(PageText(pageNo, FPageCount));
    if (Application) Application->ProcessMessages();
    // The flag is checked after the messages have run, so a click handled in this very call stops
    // this step.
    if (FCancelled) throw EAbort("экспорт прерван");
}

void TReportProgress::KeyDown(WORD& key, TShiftState shift) {
    if (key == VK_ESCAPE) {
        key = 0;
        Cancel();
        return;
    }
    TForm::KeyDown(key, shift);
}

void TReportProgress::Cancel() { FCancelled = true; }
