// The 4.x viewer window: the prepared pages of its report in a preview, with a tool bar (five zoom
// modes and the chosen-zoom box, open, save, print, edit, find, exports, close, parameters), a page
// bar, a context menu, keys and its settings in the main window's settings file.
#pragma once

#include "qxlib/QXButtons.h"
#include "qxlib/QXMenus.h"
#include "qxlib/QXRect.h"
#include "qxlib/QXTransPanel.h"
#include "report4/frxClass.h"
#include "report4/frxPreview.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "workbench/ViewerImages.h"
#include "zjlib/ZJFPanel.h"
#include "zjlib/unit_DialogsEx.h"

class TfmM;

class TfmFrvm4 : public TForm {
public:
    explicit TfmFrvm4(TComponent* owner);
    ~TfmFrvm4() override;

    // Components of the form.
    TPanel* pcb;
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
    TQXMenuBtn* sbRtf;
    TQXSpeedBmpBtn* sbPdf;
    TQXSpeedBmpBtn* sbGif;
    TQXSpeedBtn* sbExit;
    TQXSpeedMenuBtn* sbPar;
    TfrxPreview* frPview;
    TZJFPanel* paSb;
    TQXTransPanel* paNav;
    TQXSpeedBmpBtn* sbFirst;
    TQXSpeedBmpBtn* sbPrev;
    TQXRect* snrPage;
    TQXSpeedBmpBtn* sbNext;
    TQXSpeedBmpBtn* sbLast;
    TfrxReport* frDes;
    TfrxReport* frExp;
    TTimer* tm;
    TSaveDialogEx* sd;
    TOpenDialogEx* od;
    TImageList* imlM256;
    TImageList* imlBtn;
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
    TQXPopupMenu* popRtf;
    TMenuItem* popRtfRTF;
    TMenuItem* popRtfJPG;
    TQXPopupMenu* popPar;
    TMenuItem* popParQuickEdit;
    TMenuItem* N3;
    TMenuItem* popParJpegQual;

    // The file shown; set by the main window, changed by open and save, read back by it.
    String ReportFileName;
    // The caption shows the full path instead of the bare file name.
    bool ShowFullPath = false;
    // 1 real size, 2 whole page, 3 page width, 4 several pages, 5 the chosen zoom.
    int ZoomMode = 0;
    // The Excel button's face runs the XML export (else the OLE one); the RTF button's the
    // picture RTF (else the table RTF).
    bool LastIsXml = false;
    bool LastIsJpg = false;
    // A double click edits text and check-box objects in place.
    bool QuickEdit = false;
    // Quality of the pictures of the picture RTF, 1 to 100.
    int JpegQuality = 0;
    // The last search as confirmed in the find dialog.
    String SearchText;
    bool SearchCaseSensitive = false;
    bool SearchFromStart = false;
    // The modal result of the last dialog this window ran.
    int LastModalResult = 0;
    // Options a caller may set between construction and showing.
    bool OnlyCompressed = false;
    bool AllowDesign = true;
    bool AllowExport = true;
    bool AllowOpen = true;
    bool AllowSave = true;
    // The folder whose "DSP" folder, or itself, takes the exports' scratch files: the program's.
    String ProgramDir;

    void FormShow(TObject* sender);
    void FormActivate(TObject* sender);
    void FormDeactivate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    // Esc closes the window while no Ctrl key is down.
    void FormKeyPress(TObject* sender, char32_t& key);
    void FormMouseWheel(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled);
    void FormResize(TObject* sender);
    void frPviewPageChanged(TfrxPreview* sender, int pageNo);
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
    void sbDesignClick(TObject* sender);
    void sbFindClick(TObject* sender);
    void sbExitClick(TObject* sender);
    void popParPopup(TObject* sender);
    void popParQuickEditClick(TObject* sender);
    void popParJpegQualItemClick(TObject* sender);
    // The file side: opening, saving and the exports.
    void sbLoadClick(TObject* sender);
    void sbSaveClick(TObject* sender);
    void sbXlsClick(TObject* sender);
    void sbRtfClick(TObject* sender);
    void sbPdfClick(TObject* sender);
    void sbGifClick(TObject* sender);
    void popXlsOLEClick(TObject* sender);
    void popXlsXmlClick(TObject* sender);
    void popRtfRTFClick(TObject* sender);
    // The picture document: one JPEG picture per page in one RTF file.
    void popRtfJPGClick(TObject* sender);
    // A double click on an object of a shown page: quick edit of texts, check marks ("mchk...")
    // and check boxes, written back to the file by tm a moment later; else the page edit.
    void frDesDblClickObject(TfrxView* sender, TMouseButton button, TShiftState shift, bool& modified);
    // The deferred save-back of quick edits.
    void tmTimer(TObject* sender);
    // Kinds 0 Excel (.xls), 1 Excel XML, 2 table RTF, 3 PDF, 4 GIF: the shown pages go to a
    // scratch file "export__." plus the kind's extension, which the shell then opens. A failed
    // export opens nothing and raises EReportError with the reason.
    void ExportReport(int kind);

    void LoadSettings();
    void SaveSettings();
    void UpdateCaption();
    // Print is enabled exactly while the preview holds pages.
    void UpdateButtons();
    // The split buttons' glyph and hint follow the kind their face exports.
    void UpdateXlsButton();
    void UpdateRtfButton();
    // Writes the shown pages back to ReportFileName when that file exists: as .fp3 for that
    // extension (whatever the letters' case), compressed for any other. A file that has become a
    // folder or is gone is told and not written; a failed write leaves the file as it was and
    // raises.
    void SaveBack();
    // Reads a .fp3 file, or a compressed one under any other extension, into frDes's pages
    // without showing them; raises EReportError naming the file when it cannot.
    void ReadPages(const String& fileName);

private:
    void CreateToolBar();
    void CreatePageBar();
    void CreateMenus();
    TQXMenuBtn* NewSplitButton(const String& name, int left, const String& hint, TPopupMenu* menu,
                               TNotifyEvent onClick);
    TQXSpeedMenuBtn* NewMenuButton(TWinControl* parent, const String& name, const TRect& bounds,
                                   TViewerPicture picture, int cells, TPopupMenu* menu);
    TQXRect* NewBox(TWinControl* parent, const String& name, const TRect& bounds);
    void UpdateSplitButton(TQXMenuBtn* button, int image, const String& hint);
    // The zoom of modes 1 to 4: the preview's call, the mode, its menu item and button.
    void ApplyFixedZoom(TObject* sender, int mode, const std::function<void()>& zoom);
    void SetZoomBoxColor(TColor color);
    // The chosen-zoom list of the prefix: popAny's items for "popAny", else the context submenu.
    TMenuItem* ZoomList(const String& prefix) const;
    void CheckZoomItem(const String& prefix);
    String IniFileName() const;
    // Whether the preview shows a set of prepared pages (keys do nothing until it does).
    bool PagesBound() const { return frPview->PreviewPages() != nullptr; }
    int PageCount() const { return PagesBound() ? frPview->PreviewPages()->Count() : 0; }
    void NotFound();
    // The main window this viewer belongs to, or null.
    TfmM* MainWindow() const;
    // The open and save dialogs start at the shown file, else at the last report folder, else in
    // the program's folder.
    void PrepareFileDialog(TOpenDialog* dialog) const;
    void RememberFolder(const String& fileName);
    // Loads a .fp3 or .f3z file into the shown pages and shows them; raises EReportError when it
    // cannot, with the pages left as they were.
    void LoadPages(const String& fileName);
    // Writes the shown pages into the file as .fp3, or compressed as .f3z.
    void WritePages(const String& fileName, bool compressed);
    // The shown pages into frExp, which the exports write from.
    void CopyPagesForExport();
    // Writes a quick edit whose save-back is still waiting for the timer; false when its file has
    // become a folder or is gone, which the user was told.
    bool SavePendingEdit();
    // SaveBack, answering false when the file has become a folder or is gone.
    bool WriteBack();
    // The text object's text in the text editor; true when the editor was confirmed.
    bool EditText(TfrxCustomMemoView* memo);
    void SetXlsKind(bool xml);
    void SetRtfKind(bool jpg);
};

extern TfmFrvm4* fmFrvm4;
