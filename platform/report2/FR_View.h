// The 2.x preview: a panel that holds its preview form, which shows the prepared pages (EMFPages)
// of the report connected to it with scroll bars, a status bar, stock save, open, print and page
// edit commands and a search with a hit mark.
#pragma once

#include "report/ReportRenderer.h"
#include "report2/FR_Class.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <functional>

class TfrPreview;
class TfrPreviewForm;

using TfrPageChangedEvent = std::function<void(TfrPreview* sender, int pageNo)>;
// Whether the existing file may be replaced; true lets the save write it.
using TfrReplaceQueryEvent = std::function<bool(const String& fileName)>;

// The page box of the preview form: the pages of the form's report, scrolled by the form's scroll
// bars. Its context menu is the preview's PopupMenu when the preview has one, else the form's own.
class TfrPreviewBox : public TReportPreviewView {
public:
    explicit TfrPreviewBox(TfrPreviewForm* form);

protected:
    const TReportDocument* Pages() const override;
    bool HasOwnScrollBars() const override { return false; }
    void ScrollChanged() override;
    void DoPageChanged() override;
    void DblClick() override;
    void DoContextPopup(const TPoint& mousePos, bool& handled) override;

private:
    TfrPreviewForm* FForm;
};

// The preview's form: the page box with the vertical scroll bar at its right and, below, the bar
// BPanel with the page label (Label1), the zoom label (Label2), their separators (Bevel1, Bevel3)
// and the horizontal scroll bar. The generator shows it as a window docked into the preview; here
// it is a control standing in the preview's client area.
//
// The search state (text, case flag, found flag, last found page and object) is the form's own:
// the stock search runs from the last found page (from 0) and object (0: the page's first; after a
// hit, the object after it) through the last page; a hit becomes the current page, is scrolled
// into view and marked; a miss clears the found flag and leaves the last found page past the last
// page. When the search ignores case the search text must be held upper-cased.
class TfrPreviewForm : public TCustomPanel {
public:
    explicit TfrPreviewForm(TfrPreview* preview);

    TfrPreviewBox* PBox = nullptr;
    TScrollBar* VScrollBar = nullptr;
    TPanel* BPanel = nullptr;
    TLabel* Label1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* Label2 = nullptr;
    TBevel* Bevel3 = nullptr;
    TScrollBar* HScrollBar = nullptr;
    TSaveDialog* SaveDialog = nullptr;
    TOpenDialog* OpenDialog = nullptr;

    TfrPreview* Preview() const { return FPreview; }
    // The report shown; null while none is connected.
    TfrReport* Report() const { return FReport; }
    // Its prepared pages; null while no report is connected.
    TfrEMFPages* EMFPages() const { return FReport ? FReport->EMFPages() : nullptr; }
    // The current page, from 1 (0 without pages).
    int CurPage() const { return PBox->PageNo(); }
    // "Edit page..." of the context menu: visible while the report allows editing its pages.
    TMenuItem* EditPageItem() const { return FEditPageItem; }

    // Shows the report's pages from the first page on. The report detached last by ConnectBack
    // comes back at the page and scroll positions it had.
    void Connect(TfrReport* report);
    // Detaches the report: the form shows no pages until Connect.
    void ConnectBack();
    // Edits the current page in the designer when the report allows editing its pages; a save
    // there puts the edited page in place of the shown one.
    void EditBtnClick(TObject* sender);
    // The stock save: the save dialog, then the prepared pages written under the chosen name with
    // the extension ".frp" (frPreparedFileName). An existing file of that name that is not the
    // chosen one is replaced only when OnReplaceQuery (else the framework's message box) allows
    // it; the dialog asks about the chosen name only when it is the name written. False when
    // cancelled, refused or without a report.
    bool SaveBtnClick();
    // The stock open: the open dialog, then the chosen prepared report loaded and shown from the
    // first page. False when cancelled or without a report; a file that cannot be read raises and
    // leaves the shown pages as they were.
    bool LoadBtnClick();
    // Prints through the print dialog; nothing without pages.
    void PrintBtnClick();

    // The search, for a viewer with its own search dialog.
    // When the search text is not empty: from the current page's start unless the current page is
    // the last found page, then the stock search.
    void FindNextText();
    void SetFindString(const String& value);
    const String& GetFindString() const { return FFindString; }
    void SetLastFoundPage(int value);
    int GetLastFoundPage() const { return FLastFoundPage; }
    void SetCaseSensitive(bool value);
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetLastFoundObject(int value);
    int GetLastFoundObject() const { return FLastFoundObject; }
    bool IsStrFound() const { return FStrFound; }
    // Draws the pages again without the hit mark.
    void RemoveFoundRect();
    // The stock search from the last found page and object.
    void NewFind();
    // Writes the shown prepared report under the name with the extension ".frp"
    // (frPreparedFileName), the report detached meanwhile and attached again also when the write
    // fails; a failed write raises and leaves an older file of that name as it was. Nothing
    // without a report.
    void SaveFileByName(const String& fileName);
    // The same under exactly that name, whatever its extension.
    void SavePreparedTo(const String& fileName);

    // Called with no sender after a double click on the page box has made the page under the mouse
    // current and, while "Edit page..." is visible, edited it.
    TNotifyEvent OnPageDblClick;
    // Asked by the save before it writes over an existing file in place of the name chosen in its
    // dialog (x.frp for x.dat).
    TfrReplaceQueryEvent OnReplaceQuery;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TfrPreviewBox;
    void SetReport(TfrReport* report);
    void PageChanged();
    void PageDblClick();
    bool MayReplace(const String& fileName) const;
    // The scroll bars and the zoom label follow the page box.
    void SyncScrollBars();
    void SyncScrollBar(TScrollBar* bar, int max, int page, int position);

    TfrPreview* FPreview;
    TfrReport* FReport = nullptr;
    TMenuItem* FEditPageItem = nullptr;
    bool FSyncing = false;
    // The report ConnectBack detached, and where its pages stood.
    TfrReport* FDetached = nullptr;
    int FDetachedPage = 0;
    int FDetachedX = 0;
    int FDetachedY = 0;

    String FFindString;
    bool FCaseSensitive = false;
    bool FStrFound = false;
    int FLastFoundPage = 0;
    int FLastFoundObject = 0;
};

// The preview component: a panel whose client area is its preview form (Window). Zoom is in per
// cent (100 = real size); pages, navigation and scrolling as TReportPreviewView.
class TfrPreview : public TCustomPanel {
public:
    explicit TfrPreview(TComponent* owner);

    TfrPreviewForm* Window() const { return FWindow; }
    TfrReport* Report() const { return FWindow->Report(); }
    // Shows the report's prepared pages from the first page on; null shows none.
    void Connect(TfrReport* report) { FWindow->Connect(report); }
    void Disconnect() { FWindow->Connect(nullptr); }
    // The shown pages; null while no report is connected.
    TfrEMFPages* EMFPages() const { return FWindow->EMFPages(); }

    double Zoom() const { return FWindow->PBox->Zoom() * 100; }
    void SetZoom(double percent) { FWindow->PBox->SetZoom(percent / 100); }
    TfrxZoomMode ZoomMode() const { return FWindow->PBox->ZoomMode(); }
    void OnePage() { FWindow->PBox->SetZoomMode(zmWholePage); }
    void PageWidth() { FWindow->PBox->SetZoomMode(zmPageWidth); }
    void TwoPages() { FWindow->PBox->SetZoomMode(zmManyPages); }
    void First() { FWindow->PBox->First(); }
    void Prev() { FWindow->PBox->Prior(); }
    void Next() { FWindow->PBox->Next(); }
    void Last() { FWindow->PBox->Last(); }
    int GetAllPages() const { return FWindow->PBox->PageCount(); }
    // The current page, from 1 (0 without pages).
    int Page() const { return FWindow->CurPage(); }
    void SetPage(int value) { FWindow->PBox->SetPageNo(value); }

    // Which of the form's scroll bars are shown.
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);

    void Print() { FWindow->PrintBtnClick(); }
    // The form's stock save and open, each with its dialog; false when nothing was saved or opened.
    bool SaveToFile() { return FWindow->SaveBtnClick(); }
    bool LoadFromFile() { return FWindow->LoadBtnClick(); }

    // Every change of the current page, by navigation or by scrolling, and the first page shown.
    TfrPageChangedEvent OnPageChanged;

private:
    TfrPreviewForm* FWindow;
    TScrollStyle FScrollBars = ssBoth;
};
