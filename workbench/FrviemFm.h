// The 2.x viewer window: the prepared pages of the main window's 2.x report in the window's preview,
// with a tool bar (five zoom modes and the chosen-zoom box, open, save, print, page edit, find, the
// Excel and Word exports, close), a page bar, a context menu, keys and its settings in the main
// window's settings file.
#pragma once

#include "qxlib/QXButtons.h"
#include "qxlib/QXMenus.h"
#include "qxlib/QXRect.h"
#include "qxlib/QXTransPanel.h"
#include "report2/FR_Class.h"
#include "report2/FR_View.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "zjlib/ZJFPanel.h"

#include <functional>

class TfmFrviem : public TForm {
public:
    explicit TfmFrviem(TComponent* owner);
    ~TfmFrviem() override;

    // Components of the form.
    TZJFPanel* pcb;
    TZJFPanel* tbra;
    TZJFPanel* tbrr;
    TQXBmpBtn* sb100;
    TQXBmpBtn* sbFit;
    TQXBmpBtn* sbWidth;
    TQXBmpBtn* sbMany;
    TQXBmpBtn* sbAny;
    TQXRect* snrAny;
    TQXSpeedMenuBtn* sbAnyList;
    TQXSpeedBmpBtn* sbLoad;
    TQXSpeedBmpBtn* sbSave;
    TQXSpeedBmpBtn* sbPrint;
    TQXSpeedBmpBtn* sbDesign;
    TQXSpeedBmpBtn* sbFind;
    TQXMenuBtn* sbXls;
    TQXSpeedBmpBtn* sbRtf;
    TQXSpeedBtn* sbExit;
    TQXSpeedMenuBtn* sbSys;
    TfrPreview* frPview;
    TZJFPanel* paSb;
    TQXTransPanel* paNav;
    TQXSpeedBmpBtn* sbFirst;
    TQXSpeedBmpBtn* sbPrev;
    TQXRect* snrPage;
    TQXSpeedBmpBtn* sbNext;
    TQXSpeedBmpBtn* sbLast;
    // A report of the window's own; the window shows the main window's.
    TfrReport* fr;
    TImageList* imlM256;
    TQXPopupMenu* popMenu;
    TMenuItem* popMenu100;
    TMenuItem* popMenuFit;
    TMenuItem* popMenuWidth;
    TMenuItem* popMenuMany;
    TMenuItem* popMenuAny;
    TMenuItem* N4;
    TMenuItem* popMenuPrint;
    TMenuItem* N1;
    TMenuItem* popMenuDesign;
    TQXPopupMenu* popAny;
    TQXPopupMenu* popXls;
    TMenuItem* popXlsOLE;
    TMenuItem* popXlsXml;

    // The file shown; set by the main window, changed by open and save, read back by it.
    String ReportFileName;
    // The caption shows the full path instead of the bare file name.
    bool ShowFullPath = false;
    // 1 real size, 2 whole page, 3 page width, 4 several pages, 5 the chosen zoom.
    int ZoomMode = 0;
    // The Excel button's face exports Excel XML (else a workbook).
    bool LastIsXml = false;
    // The last search as confirmed in the find dialog.
    String SearchText;
    bool SearchCaseSensitive = false;
    bool SearchFromStart = false;
    // The modal result of the last dialog this window ran.
    int LastModalResult = 0;
    // The folder whose "DSP" folder, or itself, takes the exports' scratch files first: the
    // program's folder.
    String ProgramDir;

    void FormShow(TObject* sender);
    void FormActivate(TObject* sender);
    void FormDeactivate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    // Esc closes the window while no Ctrl key is down.
    void FormKeyPress(TObject* sender, char32_t& key);
    void FormResize(TObject* sender);
    void frPviewPageChanged(TfrPreview* sender, int pageNo);
    void sb100Click(TObject* sender);
    void sbFitClick(TObject* sender);
    void sbWidthClick(TObject* sender);
    void sbManyClick(TObject* sender);
    void sbAnyClick(TObject* sender);
    void popAnyItemClick(TObject* sender);
    void popAnyPopup(TObject* sender);
    void popMenuPopup(TObject* sender);
    void sbFirstClick(TObject* sender);
    void sbPrevClick(TObject* sender);
    void sbNextClick(TObject* sender);
    void sbLastClick(TObject* sender);
    void sbPrintClick(TObject* sender);
    // Edits the current page in the designer, then writes the report back.
    void popMenuDesignClick(TObject* sender);
    void sbSaveClick(TObject* sender);
    void sbLoadClick(TObject* sender);
    void sbFindClick(TObject* sender);
    void sbXlsClick(TObject* sender);
    void popXlsOLEClick(TObject* sender);
    void popXlsXmlClick(TObject* sender);
    void sbRtfClick(TObject* sender);
    void sbExitClick(TObject* sender);

    void LoadSettings();
    void SaveSettings();
    void UpdateCaption();
    // Print follows whether the preview form has pages, the page bar whether it has more than one.
    void UpdateButtons();
    // The Excel button's glyph and hint follow the kind its face exports.
    void UpdateXlsButton();
    // Removes a stray hint window and repaints the preview at once.
    void KillHints();
    // Writes the shown report back to exactly ReportFileName when that file exists; a file that
    // has become a folder or is gone is told and not written.
    void SaveBack();
    // Kinds 0 Excel workbook, 1 Excel XML, 2 Word RTF: into the scratch file, then opened.
    void ExportReport(int kind);
    // From the start (SearchFromStart) or from the current position; a miss is told.
    void RunSearch();

private:
    void CreateToolBar();
    void CreatePageBar();
    void CreateMenus();
    void PreparePreviewForm();
    // The zoom of modes 1 to 4: the preview's call, the mode, its menu item and button.
    void ApplyFixedZoom(TObject* sender, int mode, const std::function<void()>& zoom);
    void SetZoomBoxColor(TColor color);
    void CheckZoomItem(TMenuItem* list, const String& prefix);
    String IniFileName() const;
    // The preview form's pages; null while no report is shown.
    TfrEMFPages* Pages() const { return frPview->Window()->EMFPages(); }
};

extern TfmFrviem* fmFrviem;
