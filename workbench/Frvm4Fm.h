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
#include "zjlib/ZJFPanel.h"
#include "zjlib/unit_DialogsEx.h"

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

    void LoadSettings();
    void SaveSettings();
    void UpdateCaption();
    // Print is enabled exactly while the preview holds pages.
    void UpdateButtons();
    // The split buttons' glyph and hint follow the kind their face exports.
    void UpdateXlsButton();
    void UpdateRtfButton();
    // Writes the shown pages back to ReportFileName when that file exists, as .fp3 or .f3z by
    // its extension (whatever the letters' case).
    void SaveBack();

private:
    void CreateToolBar();
    void CreatePageBar();
    void CreateMenus();
    TQXSpeedBmpBtn* NewToolButton(TWinControl* parent, const String& name, int left, const String& hint,
                                  int picture, TNotifyEvent onClick);
    TQXMenuBtn* NewSplitButton(const String& name, int left, const String& hint, TPopupMenu* menu,
                               TNotifyEvent onClick);
    TQXSpeedMenuBtn* NewMenuButton(TWinControl* parent, const String& name, const TRect& bounds, int picture,
                                   int cells, TPopupMenu* menu);
    TQXRect* NewBox(TWinControl* parent, const String& name, const TRect& bounds);
    void UpdateSplitButton(TQXMenuBtn* button, int image, const String& hint);
    // The zoom of modes 1 to 4: the preview's call, the mode, its menu item and button.
    void ApplyFixedZoom(TObject* sender, int mode, const std::function<void()>& zoom);
    void SetZoomBoxColor(TColor color);
    // The chosen-zoom list's item of that box title, in popAny (or the context submenu).
    TMenuItem* ZoomItemFor(const String& prefix, const String& title) const;
    void CheckZoomItem(const String& prefix);
    String IniFileName() const;
    // Whether the preview shows a set of prepared pages (keys do nothing until it does).
    bool PagesBound() const { return frPview->PreviewPages() != nullptr; }
    int PageCount() const { return PagesBound() ? frPview->PreviewPages()->Count() : 0; }
    void NotFound();
};

extern TfmFrvm4* fmFrvm4;
