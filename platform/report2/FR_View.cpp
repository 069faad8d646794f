/*
 * TfrPreview owns a TfrPreviewForm filling its client area, and the form holds the page box,
 * scroll bars, status labels and file dialogs. The page box draws the pages of the form's report
 * and calls back into the form when it scrolls, changes page, is double-clicked or wants a context
 * menu. The form mirrors the box into the scroll bars and labels. ConnectBack detaches the report
 * and remembers its view, so a following Connect with the same report returns there; a save relies
 * on this around the write. The search state lives on the form and feeds the box's FindFrom.
 */
#include "report2/FR_View.h"

#include "report/ReportPrint.h"
#include "report/ReportSearch.h"
#include "report2/FR_Desgn.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <cmath>
#include <memory>

// ---- The page box --------------------------------------------------------------------------------

TfrPreviewBox::TfrPreviewBox(TfrPreviewForm* form) : TReportPreviewView(form), FForm(form) {
    SetParentColor(true);
}

const TReportDocument* TfrPreviewBox::Pages() const {
    const TfrEMFPages* pages = FForm->EMFPages();
    // Null while the form has no report or the report has no prepared pages, leaving the view
    // nothing to draw.
    return pages ? &pages->Document() : nullptr;
}

void TfrPreviewBox::ScrollChanged() { FForm->SyncScrollBars(); }

void TfrPreviewBox::DoPageChanged() { FForm->PageChanged(); }

void TfrPreviewBox::DblClick() {
    // The base handler runs first, so the page under the mouse is current before the form edits
    // it.
    TReportPreviewView::DblClick();
    FForm->PageDblClick();
}

void TfrPreviewBox::DoContextPopup(const TPoint& mousePos, bool& handled) {
    TReportPreviewView::DoContextPopup(mousePos, handled);
    TPopupMenu* menu = FForm->Preview()->PopupMenu();
    // A popup already handled by the base class, or a preview without an auto-popup menu, keeps
    // the box's own menu.
    if (handled || !menu || !menu->AutoPopup()) return;
    // A negative x, given when no mouse position applies, opens the menu at the box's top-left
    // corner.
    const TPoint at = mousePos.x < 0 ? ClientToScreen(Point(0, 0)) : ClientToScreen(mousePos);
    menu->SetPopupComponent(FForm->Preview());
    menu->Popup(at.x, at.y);
    handled = true;
}

// ---- The form ------------------------------------------------------------------------------------

namespace {

// Creates a control owned by owner and sets its name, parent and alignment in one step.
template <class T, class Owner>
T* Placed(Owner* owner, TWinControl* parent, const char* name, TAlign align) {
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetAlign(align);
    return control;
}

}  // namespace

TfrPreviewForm::TfrPreviewForm(TfrPreview* preview) : TCustomPanel(preview), FPreview(preview) {
    SetName("frPreviewForm");
    SetBevelOuter(bvNone);
    SetParentColor(true);

    BPanel = Placed<TPanel>(this, this, "BPanel", alBottom);
    BPanel->SetBevelOuter(bvNone);
    // Sized from the system's horizontal scroll bar height, so HScrollBar inside keeps its usual
    // height.
    BPanel->SetHeight(GetSystemMetrics(SM_CYHSCROLL) + 2);
    Label1 = Placed<TLabel>(this, BPanel, "Label1", alLeft);
    Label1->SetWidth(120);
    Label1->SetAlignment(taCenter);
    Label1->SetLayout(tlCenter);
    Label1->SetCaption("");
    Bevel1 = Placed<TBevel>(this, BPanel, "Bevel1", alLeft);
    Bevel1->SetWidth(2);
    Bevel1->SetShape(bsLeftLine);
    Label2 = Placed<TLabel>(this, BPanel, "Label2", alLeft);
    Label2->SetWidth(48);
    Label2->SetAlignment(taCenter);
    Label2->SetLayout(tlCenter);
    Label2->SetCaption("");
    Bevel3 = Placed<TBevel>(this, BPanel, "Bevel3", alLeft);
    Bevel3->SetWidth(2);
    Bevel3->SetShape(bsLeftLine);
    HScrollBar = Placed<TScrollBar>(this, BPanel, "HScrollBar", alClient);
    HScrollBar->SetSmallChange(TReportPreviewView::kLineStep);
    // FSyncing keeps SyncScrollBars' own position changes from being pushed back into the box.
    HScrollBar->OnChange = [this](TObject*) {
        if (!FSyncing) PBox->SetHorzPosition(HScrollBar->Position());
    };

    VScrollBar = Placed<TScrollBar>(this, this, "VScrollBar", alRight);
    VScrollBar->SetKind(sbVertical);
    VScrollBar->SetWidth(GetSystemMetrics(SM_CXVSCROLL));
    VScrollBar->SetSmallChange(TReportPreviewView::kLineStep);
    VScrollBar->OnChange = [this](TObject*) {
        if (!FSyncing) PBox->SetVertPosition(VScrollBar->Position());
    };

    // As alClient the box fills what BPanel at the bottom and VScrollBar at the right leave.
    PBox = Placed<TfrPreviewBox>(this, this, "PBox", alClient);
    auto* separator = new TMenuItem(PBox->ZoomMenu());
    separator->SetCaption("-");
    PBox->ZoomMenu()->Items()->Add(separator);
    // Hidden until Connect gets a report that allows modifying its prepared pages.
    FEditPageItem = new TMenuItem(PBox->ZoomMenu());
    FEditPageItem->SetName("N5");
    FEditPageItem->SetCaption("Редактировать страницу...");
    FEditPageItem->SetVisible(false);
    FEditPageItem->OnClick = [this](TObject* sender) { EditBtnClick(sender); };
    PBox->ZoomMenu()->Items()->Add(FEditPageItem);

    SaveDialog = new TSaveDialog(this);
    SaveDialog->SetName("SaveDialog");
    SaveDialog->SetTitle("Сохранить отчёт");
    SaveDialog->SetFilter("Подготовленный отчёт (*.frp)|*.frp");
    SaveDialog->SetDefaultExt("frp");
    SaveDialog->SetOptions(SaveDialog->Options() | ofOverwritePrompt | ofPathMustExist);
    // The dialog's overwrite prompt stands only when the name written equals the chosen one; for
    // x.dat, SaveBtnClick asks about x.frp itself.
    SaveDialog->WrittenAsChosen = [](const String& fileName) { return frPreparedFileName(fileName) == fileName; };
    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetName("OpenDialog");
    OpenDialog->SetTitle("Открыть отчёт");
    OpenDialog->SetFilter("Подготовленный отчёт (*.frp)|*.frp|Все файлы (*.*)|*.*");
    OpenDialog->SetOptions(OpenDialog->Options() | ofFileMustExist);
    // Runs once PBox exists, so the bars start with the box's ranges; earlier calls from the box
    // returned early.
    SyncScrollBars();
}

void TfrPreviewForm::SetReport(TfrReport* report) {
    // Moves the free notification to the new report so Notification can drop FReport when that
    // report is destroyed.
    if (report == FReport) return;
    if (FReport) FReport->RemoveFreeNotification(this);
    FReport = report;
    if (report) report->FreeNotification(this);
}

void TfrPreviewForm::Connect(TfrReport* report) {
    // Taken before FDetached is cleared: only the report ConnectBack detached last gets its view
    // back; any other report, or null, starts at the first page.
    const bool back = report && report == FDetached;
    FDetached = nullptr;
    SetReport(report);
    FEditPageItem->SetVisible(report && report->ModifyPrepared());
    PBox->PagesChanged();
    if (back) {
        PBox->RestoreView(FDetachedPage, FDetachedX, FDetachedY);
    } else {
        // The first page is told also when it was the current one already.
        const int before = CurPage();
        PBox->First();
        // If the box was on page 1 already, First changes nothing, so PageChanged refreshes Label1
        // and OnPageChanged by hand.
        if (CurPage() == before) PageChanged();
    }
    PBox->Invalidate();
}

void TfrPreviewForm::ConnectBack() {
    if (!FReport) return;
    // The report, page and scroll positions stored here are what the next Connect with this report
    // restores.
    FDetached = FReport;
    FDetachedPage = CurPage();
    FDetachedX = PBox->HorzPosition();
    FDetachedY = PBox->VertPosition();
    SetReport(nullptr);
    PBox->PagesChanged();
    PBox->Invalidate();
}

void TfrPreviewForm::Notification(TComponent* component, TOperation operation) {
    TCustomPanel::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FDetached) FDetached = nullptr;
    // The destroyed report is dropped without SetReport, and the box is told it has no pages.
    if (component == FReport) {
        FReport = nullptr;
        FEditPageItem->SetVisible(false);
        PBox->PagesChanged();
    }
}

void TfrPreviewForm::PageChanged() {
    const int count = PBox->PageCount();
    // With 10 pages on page 3 the label reads "Страница 3 из 10"; without pages it is empty, yet
    // OnPageChanged still fires with page 0.
    Label1->SetCaption(count > 0 ? "Страница " + IntToStr(CurPage()) + " из " + IntToStr(count) : "");
    if (FPreview->OnPageChanged) FPreview->OnPageChanged(FPreview, CurPage());
}

void TfrPreviewForm::SyncScrollBar(TScrollBar* bar, int max, int page, int position) {
    // A page of at least 1 keeps range and page size valid while the view has no size.
    page = std::max(1, page);
    // The range ends at max + page - 1 so the largest position is max: for max 500 and page 300
    // the range is 0..799 and positions run 0..500.
    bar->SetParams(bar->Position(), 0, max + page - 1);
    bar->SetPageSize(page);
    bar->SetPosition(position);
    bar->SetLargeChange(page);
}

void TfrPreviewForm::SyncScrollBars() {
    // The page box tells of its scrolling while the form is still being built.
    if (FSyncing || !PBox || !HScrollBar || !VScrollBar) return;
    FSyncing = true;
    const TRect view = PBox->ViewRect();
    SyncScrollBar(HScrollBar, PBox->HorzMax(), view.Width(), PBox->HorzPosition());
    SyncScrollBar(VScrollBar, PBox->VertMax(), view.Height(), PBox->VertPosition());
    // Zoom is a factor: 1.25 shows "125%".
    Label2->SetCaption(IntToStr(std::lround(PBox->Zoom() * 100)) + "%");
    FSyncing = false;
}

void TfrPreviewForm::PageDblClick() {
    // Editing comes first, then OnPageDblClick, which gets no sender.
    if (FEditPageItem->Visible()) EditBtnClick(nullptr);
    if (OnPageDblClick) OnPageDblClick(nullptr);
}

void TfrPreviewForm::EditBtnClick(TObject*) {
    TfrEMFPages* pages = EMFPages();
    // Pages are indexed from 0 while CurPage counts from 1: page 1 is index 0. A report that
    // forbids editing prepared pages, or a missing page, ends here.
    if (!pages || !FReport->ModifyPrepared() || !pages->Page(CurPage() - 1)) return;
    std::unique_ptr<TfrReportDesigner> designer(Construct<TfrReportDesigner>(nullptr));
    designer->SetFormat(dfFrf);
    designer->OpenPage(&pages->Document(), CurPage() - 1);
    frApplyDesignerRestrictions(designer.get());
    designer->ShowModal();
    // Only a stored page makes the box reload the pages, so the edited page shows.
    if (!designer->PageStored()) return;
    PBox->PagesChanged();
    PBox->Invalidate();
}

bool TfrPreviewForm::SaveBtnClick() {
    if (!FReport || !SaveDialog->Execute()) return false;
    const String chosen = SaveDialog->FileName();
    const String fileName = frPreparedFileName(chosen);
    // Choosing report.dat writes report.frp; an existing report.frp is asked about here because
    // the dialog checked only report.dat.
    if (fileName != chosen && FileExists(fileName) && !MayReplace(fileName)) return false;
    SavePreparedTo(fileName);
    return true;
}

bool TfrPreviewForm::MayReplace(const String& fileName) const {
    // A set OnReplaceQuery decides alone, and no message box appears.
    if (OnReplaceQuery) return OnReplaceQuery(fileName);
    return Application->MessageBox("Файл «" + fileName + "» уже существует. Заменить его?", "Сохранить отчёт",
                                   MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TfrPreviewForm::LoadBtnClick() {
    TfrReport* report = FReport;
    if (!report || !OpenDialog->Execute()) return false;
    // Connect runs only after a load that did not throw, rereading the pages and showing the first
    // page.
    report->LoadPreparedReport(OpenDialog->FileName());
    Connect(report);
    return true;
}

void TfrPreviewForm::PrintBtnClick() {
    const TfrEMFPages* pages = EMFPages();
    if (!pages || pages->Count() == 0) return;
    // The title is the report's file name without its folder, or "Отчёт" without a file name.
    const String title = FReport->FileName().empty() ? String("Отчёт") : ExtractFileName(FReport->FileName());
    ReportPrintWithDialog(pages->Document(), title);
}

// ---- The search ----------------------------------------------------------------------------------

void TfrPreviewForm::SetFindString(const String& value) {
    if (value != FFindString) FFindString = value;
}

void TfrPreviewForm::SetLastFoundPage(int value) {
    if (value != FLastFoundPage) FLastFoundPage = value;
}

void TfrPreviewForm::SetCaseSensitive(bool value) {
    if (value != FCaseSensitive) FCaseSensitive = value;
}

void TfrPreviewForm::SetLastFoundObject(int value) {
    if (value != FLastFoundObject) FLastFoundObject = value;
}

void TfrPreviewForm::NewFind() {
    // FLastFoundPage is a page index from 0, FLastFoundObject the ordinal to start at: after a hit
    // on index 2, object 4, the next search starts at index 2, object 5.
    const TReportHit hit = PBox->FindFrom(FFindString, FCaseSensitive, FLastFoundPage, FLastFoundObject);
    FStrFound = static_cast<bool>(hit);
    if (hit) {
        FLastFoundPage = hit.Page;
        FLastFoundObject = hit.Ordinal + 1;
    } else {
        // A miss leaves the page at PageCount, one past the last index.
        FLastFoundPage = PBox->PageCount();
    }
}

void TfrPreviewForm::FindNextText() {
    if (FFindString.empty()) return;
    // The search continues from the last hit only while its page is current; on page 5 after a hit
    // at index 2 it restarts at index 4, object 0.
    if (CurPage() != FLastFoundPage + 1) {
        FLastFoundPage = CurPage() - 1;
        FLastFoundObject = 0;
    }
    NewFind();
}

void TfrPreviewForm::RemoveFoundRect() { PBox->RemoveHitMark(); }

void TfrPreviewForm::SaveFileByName(const String& fileName) { SavePreparedTo(frPreparedFileName(fileName)); }

// ConnectBack stores page and scroll position, so the Connect after the write, also after a throw,
// shows the report where it was.
void TfrPreviewForm::SavePreparedTo(const String& fileName) {
    // Kept locally because ConnectBack clears FReport.
    TfrReport* report = FReport;
    if (!report) return;
    ConnectBack();
    try {
        report->SavePreparedReport(fileName);
    } catch (...) {
        Connect(report);
        throw;
    }
    Connect(report);
}

// ---- The preview ---------------------------------------------------------------------------------

TfrPreview::TfrPreview(TComponent* owner) : TCustomPanel(owner), FWindow(new TfrPreviewForm(this)) {
    FWindow->SetParent(this);
    FWindow->SetAlign(alClient);
}

void TfrPreview::SetScrollBars(TScrollStyle value) {
    if (value == FScrollBars) return;
    FScrollBars = value;
    // ssBoth is the initial value, so both bars start visible.
    FWindow->HScrollBar->SetVisible(value == ssHorizontal || value == ssBoth);
    FWindow->VScrollBar->SetVisible(value == ssVertical || value == ssBoth);
}
