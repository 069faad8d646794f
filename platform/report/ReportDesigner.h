// The report designer shared by both generators: a window that shows the pages of a report
// document at a chosen zoom and lets the user select, move, resize, add, delete and edit text
// objects, then save the document in its generator's file format.
#pragma once

#include "report/ReportFiles.h"
#include "report/ReportModel.h"
#include "report/ReportRenderer.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <functional>
#include <optional>

class TReportDesigner;

// The file format a designer writes.
enum TReportDesignFormat { dfFr3, dfFrf };

// The pages of the document in the previews' scrolling page view, with the selection drawn over
// them and the mouse selecting, moving and sizing objects.
class TReportPageView : public TReportPreviewView {
public:
    TReportPageView(TComponent* owner, TReportDesigner* designer);

    // Where a point of a page (pixels from the top left corner of its printable area) stands in the
    // view's client coordinates now.
    TPoint PageToView(int pageIndex, double x, double y);
    // The object's rectangle in client coordinates, and its sizing handle (bottom right corner).
    TRect ObjectRect(int pageIndex, const TReportObject* object);
    TRect HandleRect(int pageIndex, const TReportObject* object);
    // The object picked at a client point: the smallest one there (thin objects with a little
    // slack), of equal ones the topmost; null when none.
    TReportObject* DesignObjectAt(int x, int y, int* pageIndex);

protected:
    const TReportDocument* Pages() const override;
    bool DesignView() const override { return true; }
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;

private:
    enum TDragMode { dmNone, dmMove, dmSize };

    TReportDesigner* FDesigner;
    TDragMode FDrag = dmNone;
    TPoint FDragStart{};
    TReportBounds FDragBounds;
    bool FDragged = false;
};

class TReportDesigner : public TForm {
public:
    explicit TReportDesigner(TComponent* owner);
    ~TReportDesigner() override;

    // Edits the document in place (it must outlive the designer's work with it). A document without
    // pages gets one empty page of NewPage's settings. fileName is where Save writes; "" makes Save
    // ask for a name as Save as does.
    void Open(TReportDocument* document, const String& fileName);
    TReportDocument* Document() const { return FDocument; }
    // Edits a copy of one page (from 0) of a set of shown pages: Save puts the copy in place of that
    // page, while the page is still there; the designer then loads no other file and has no Save
    // as. PageStored tells whether a save has put it there.
    void OpenPage(TReportDocument* pages, int index);
    bool PageStored() const { return FPageStored; }
    // The file the document was opened from or last saved to; "" for a new one never saved.
    const String& FileName() const { return FFileName; }
    bool Modified() const { return FModified; }

    // Where Save as starts when the document has no file yet.
    const String& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const String& value) { FInitialDir = value; }
    TReportDesignFormat Format() const { return FFormat; }
    void SetFormat(TReportDesignFormat value) { FFormat = value; }
    // The settings of the page a new document starts with (paper, margins, orientation).
    TReportPage& NewPage() { return FNewPage; }
    // The font of new text objects, unless UseObjectFont takes the last selected text's font.
    TReportFont& DefaultFont() { return FDefaultFont; }
    // Whether new text objects take the font of the text object last selected; off unless switched
    // on, so that a designer nobody set up gives new texts the default font.
    bool UseObjectFont() const { return FUseObjectFont; }
    void SetUseObjectFont(bool value) { FUseObjectFont = value; }
    // What the user may not do; the menu offers only what is allowed.
    bool AllowSave() const { return FAllowSave; }
    void SetAllowSave(bool value);
    bool AllowInsert() const { return FAllowInsert; }
    void SetAllowInsert(bool value);
    bool AllowLoad() const { return FAllowLoad; }
    void SetAllowLoad(bool value);

    // Zoom: 1 is 100 %; the page view keeps it.
    double Zoom() const;
    void SetZoom(double value);

    // The selected object and its page; null and -1 when nothing is selected.
    TReportObject* Selected() const { return FSelected; }
    int SelectedPage() const { return FSelectedPage; }
    void Select(int pageIndex, TReportObject* object);
    // The page new objects go to: the selected object's, or the page last clicked.
    int CurrentPage() const { return FCurrentPage; }

    // The commands of the menu.
    TReportText* AddText();
    void DeleteSelected();
    // Opens the text dialog on the selected text object; true when the text was changed.
    bool EditSelectedText();
    // Shows ReportPropertiesText of the selected object, or of the report when none is selected,
    // in a window that only shows them.
    void ShowProperties();
    // Replaces the document by another template the user chooses (after offering to save
    // changes); true when one was loaded.
    bool Load();
    // Save answers false when there was no name and the user cancelled the dialog.
    bool Save();
    bool SaveAs();

    TReportPageView* PageView() const { return FView; }
    TMainMenu* MainMenu() const { return FMainMenu; }
    TMenuItem* OpenItem() const { return FOpenItem; }
    TMenuItem* SaveItem() const { return FSaveItem; }
    TMenuItem* SaveAsItem() const { return FSaveAsItem; }
    TMenuItem* CloseItem() const { return FCloseItem; }
    TMenuItem* AddTextItem() const { return FAddTextItem; }
    TMenuItem* DeleteItem() const { return FDeleteItem; }
    TMenuItem* EditTextItem() const { return FEditTextItem; }
    TMenuItem* PropertiesItem() const { return FPropertiesItem; }
    // The zoom entries: 50, 75, 100, 150 and 200 %, and the whole page and page width modes.
    TMenuItem* ZoomItem(int percent) const;
    TMenuItem* WholePageItem() const { return FWholePageItem; }
    TMenuItem* PageWidthItem() const { return FPageWidthItem; }

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    bool CloseQuery() override;
    // Where Save and Save as put the document: the template file in the designer's format. A
    // failure raises; the designer tells the user and keeps the work.
    virtual void WriteDocument(const String& fileName);
    // Runs after every successful save with the file written.
    virtual void DocumentSaved(const String& fileName);
    // Loads the template the user chooses into the document (its generator may do it its own
    // way); true when the document was replaced. The base asks with an open dialog.
    virtual bool LoadDocument();
    // Asks for a file to open with the format's filter; "" when cancelled.
    String ChooseTemplate();
    // Offers to save changes (Yes, No, Cancel); false when the work must stay open: the user
    // cancelled, or the save failed or was cancelled.
    bool ConfirmDiscard();
    String Filter() const;

private:
    friend class TReportPageView;
    // Writes the document; a failure is reported to the user and answers false.
    bool WriteTo(const String& fileName);
    // The file's name, or "Без имени" for a document never saved.
    String DocumentName() const;
    void SetModified();
    void UpdateCaption();
    void UpdateCommands();
    void UpdateZoomChecks();
    bool CanChange(TObjectRestriction restriction) const;
    bool CanEditText() const;
    String UniqueName(const String& base) const;

    TReportDocument* FDocument = nullptr;
    // The shown pages OpenPage edits a page of, the page and its copy.
    TReportDocument* FPageSource = nullptr;
    int FPageIndex = -1;
    TReportDocument FPageCopy;
    bool FPageStored = false;
    String FFileName;
    String FInitialDir;
    bool FModified = false;
    TReportDesignFormat FFormat = dfFr3;
    TReportPage FNewPage;
    TReportFont FDefaultFont;
    bool FUseObjectFont = false;
    bool FAllowSave = true;
    bool FAllowInsert = true;
    bool FAllowLoad = true;
    TReportObject* FSelected = nullptr;
    int FSelectedPage = -1;
    int FCurrentPage = 0;
    std::optional<TReportFont> FLastFont;  // of the text object last selected

    TReportPageView* FView;
    TMainMenu* FMainMenu;
    TMenuItem* FOpenItem;
    TMenuItem* FSaveItem;
    TMenuItem* FSaveAsItem;
    TMenuItem* FCloseItem;
    TMenuItem* FAddTextItem;
    TMenuItem* FDeleteItem;
    TMenuItem* FEditTextItem;
    TMenuItem* FPropertiesItem;
    std::vector<std::pair<int, TMenuItem*>> FZoomItems;
    TMenuItem* FWholePageItem;
    TMenuItem* FPageWidthItem;
};

class TMemo;

// The modal dialog that edits a text object's text; OK (or Ctrl+Enter) takes it, Cancel (or
// Escape) leaves it.
class TReportTextDialog : public TForm {
public:
    explicit TReportTextDialog(TComponent* owner);

    // Lines separated by "\r\n", as text objects keep them.
    String EditText() const;
    void SetEditText(const String& value);
    // Shows the text without letting it be changed, with one button that closes the dialog.
    void SetReadOnly(bool value);
    TControl* OkButton() const { return FOk; }
    TControl* CancelButton() const { return FCancel; }
    TWinControl* Memo() const;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;

private:
    void Arrange();

    TMemo* FMemo;
    TControl* FOk;
    TControl* FCancel;
};

// What the designer tells of an object, or with object null of the document, for both generations,
// one setting a line ("Имя: Memo1"): kind, band, place, visibility, data set or condition, display
// format, flags, font, frame, script; of the report its printer, two-pass flag, variables and script.
String ReportPropertiesText(const TReportDocument& document, const TReportObject* object);

// The paper of a printer paper code in millimetres (portrait); A4 for codes it does not know.
void ReportPaperSize(int paperSize, double& width, double& height);
