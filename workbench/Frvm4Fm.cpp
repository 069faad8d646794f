/*
 * Builds the 4.x viewer in code and runs it: prepared pages live in frDes, which the preview
 * frPview shows and pages through, while frExp gets a copy of those pages for each export. The
 * constructor builds image lists, menus, both bars, the preview, both reports, a timer and
 * dialogs, and wires every event handler. FormShow loads the settings, shows the prepared report
 * again, applies the stored zoom mode and enables commands from the Allow flags. A quick edit by
 * double-click changes frDes's pages and starts tm, whose tick writes them back to ReportFileName;
 * SavePendingEdit forces that write before closing or loading. FormClose then stores the settings
 * in the main window's settings file.
 */
#include "workbench/Frvm4Fm.h"

#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqfile.h"
#include "gmqlib/Gmqkeybd.h"
#include "gmqlib/Gmqlib.h"
#include "report/ReportExport.h"
#include "report/ReportFiles.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/Frc4Fm.h"
#include "workbench/Fred4Fm.h"
#include "workbench/MFm.h"
#include "workbench/SayMsgFm.h"
#include "workbench/ViewerImages.h"
#include "workbench/ViewerParts.h"
#include "zjlib/ZJFMemo.h"

#include <algorithm>
#include <cctype>
#include <memory>

// Cleared by the destructor when it still points at the window being destroyed.
TfmFrvm4* fmFrvm4 = nullptr;

namespace {

// The 4.x viewer's own: its pictures' qualities and its designed size.
constexpr int kJpegQualities[] = {50, 60, 70, 80, 90, 100};
// A stored quality outside kJpegQualities, say 75, stays in JpegQuality, but popParPopup checks
// this item (80%) because no item for 75 exists.
constexpr int kDefaultJpegQuality = 80;
// Also the window's minimum width, and the size RestoreViewerPlacement is given.
constexpr int kDesignedWidth = 640;
constexpr int kDesignedHeight = 333;

// A gradient from a fixed light grey at the edges toward the given centre colour; shared by both
// tool bar halves and the page bar.
void StyleFlatBar(TZJFPanel* panel, TColor centre) {
    panel->SetGradient(true);
    panel->SetGradPeripheralColor(static_cast<TColor>(0xDADADA));
    panel->SetGradCenterColor(centre);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TfmFrvm4::TfmFrvm4(TComponent* owner) : TForm(owner) {
    SetName("fmFrvm4");
    SetBounds(0, 0, kDesignedWidth, kDesignedHeight);
    Constraints().MinWidth = kDesignedWidth;
    Constraints().MinHeight = 150;
    Font()->SetName("MS Sans Serif");
    Font()->SetSize(8);
    // With KeyPreview on, FormKeyDown and FormKeyPress see keys before the focused preview does,
    // which the shortcuts need.
    if (!HasState(csDesigning)) SetKeyPreview(true);
    // Where ViewerScratchFile places the export files and page pictures.
    ProgramDir = gmqExeDir();

    // imlM256 must exist before CreateMenus, which styles every menu with it; imlBtn supplies the
    // split buttons' glyphs later in UpdateSplitButton.
    imlM256 = new TImageList(this);
    imlM256->SetName("imlM256");
    FillViewerMenuImages(imlM256);
    imlBtn = new TImageList(this);
    imlBtn->SetName("imlBtn");
    FillViewerButtonImages(imlBtn);
    // Menus come before the bars because the tool bar's split and menu buttons take popXls,
    // popRtf, popAny and popPar as they are made; made later, those pointers would still be null
    // there.
    CreateMenus();
    CreateToolBar();
    CreatePageBar();

    // Created after the bars, so that as the client-aligned control it fills what the top tool bar
    // and bottom page bar leave.
    frPview = new TfrxPreview(this);
    frPview->SetName("frPview");
    frPview->SetParent(this);
    frPview->SetAlign(alClient);
    frPview->OnPageChanged = [this](TfrxPreview* sender, int pageNo) { frPviewPageChanged(sender, pageNo); };
    frPview->SetPopupMenu(popMenu);
    // frDes holds the shown pages; its double-click handler is where quick edit starts.
    frDes = new TfrxReport(this);
    frDes->SetName("frDes");
    frDes->SetPreview(frPview);
    frDes->OnDblClickObject = [this](TfrxView* sender, TMouseButton button, TShiftState shift, bool& modified) {
        frDesDblClickObject(sender, button, shift, modified);
    };
    // frExp is never shown: CopyPagesForExport replaces its pages with frDes's before each export.
    frExp = new TfrxReport(this);
    frExp->SetName("frExp");
    // Starts disabled; a quick edit enables it and the first tick, 500 ms later, disables it and
    // writes the report back.
    tm = new TTimer(this);
    tm->SetName("tm");
    tm->SetEnabled(false);
    tm->SetInterval(500);
    tm->OnTimer = [this](TObject* sender) { tmTimer(sender); };
    sd = new TSaveDialogEx(this);
    sd->SetName("sd");
    od = new TOpenDialogEx(this);
    od->SetName("od");

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnDeactivate = [this](TObject* sender) { FormDeactivate(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    OnMouseWheel = [this](TObject* sender, TShiftState shift, int delta, TPoint pos, bool& handled) {
        FormMouseWheel(sender, shift, delta, pos, handled);
    };
    OnResize = [this](TObject* sender) { FormResize(sender); };
}

TfmFrvm4::~TfmFrvm4() {
    if (fmFrvm4 == this) fmFrvm4 = nullptr;
}

// Split buttons always go on tbra at top 2 and are 36 by 22; the face click exports the last
// chosen kind, the drop-down menu chooses another.
TQXMenuBtn* TfmFrvm4::NewSplitButton(const String& name, int left, const String& hint, TPopupMenu* menu,
                                     TNotifyEvent onClick) {
    auto* button = new TQXMenuBtn(this);
    button->SetName(name);
    button->SetParent(tbra);
    button->SetBounds(left, 2, 36, 22);
    StyleViewerButton(button, kViewerButtonShadow);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->SetDropdownMenu(menu);
    button->OnClick = std::move(onClick);
    return button;
}

// cells is handed to SetViewerGlyph as given: 1 for the zoom list arrow, 2 for sbPar.
TQXSpeedMenuBtn* TfmFrvm4::NewMenuButton(TWinControl* parent, const String& name, const TRect& bounds,
                                         TViewerPicture picture,
                                         int cells, TPopupMenu* menu) {
    auto* button = new TQXSpeedMenuBtn(this);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    StyleViewerButton(button, kViewerMenuButtonShadow);
    SetViewerGlyph(button, picture, cells);
    button->SetDropdownMenu(menu);
    return button;
}

// The chosen-zoom box and the page label.
TQXRect* TfmFrvm4::NewBox(TWinControl* parent, const String& name, const TRect& bounds) {
    auto* box = new TQXRect(this);
    box->SetName(name);
    box->SetParent(parent);
    box->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    StyleViewerBox(box);
    return box;
}

// pcb is the 26-pixel top strip; tbra on its left holds the commands and tbrr on its right holds
// only sbPar, so sbPar stays at the right edge when the window widens.
void TfmFrvm4::CreateToolBar() {
    pcb = new TPanel(this);
    pcb->SetName("pcb");
    pcb->SetParent(this);
    pcb->SetAlign(alTop);
    pcb->SetHeight(26);
    pcb->SetBevelOuter(bvNone);
    tbra = new TZJFPanel(this);
    tbra->SetName("tbra");
    tbra->SetParent(pcb);
    tbra->SetAlign(alLeft);
    tbra->SetWidth(573);
    tbrr = new TZJFPanel(this);
    tbrr->SetName("tbrr");
    tbrr->SetParent(pcb);
    tbrr->SetAlign(alRight);
    tbrr->SetWidth(41);
    for (TZJFPanel* bar : {tbra, tbrr}) {
        bar->SetBevelOuter(bvNone);
        bar->SetFlatBorderColor(clSilver);
        bar->SetShadowColor(clSilver);
        StyleFlatBar(bar, static_cast<TColor>(0xFCFCFC));
    }

    // button is a reference to the member pointer, so assigning z.button in the loop sets sb100,
    // sbFit and the others themselves.
    struct ZoomButton {
        TQXBmpBtn*& button;
        const char* name;
        int left;
        const char* hint;
        TViewerPicture picture;
        void (TfmFrvm4::*click)(TObject*);
    };
    const ZoomButton zoomButtons[] = {
        {sb100, "sb100", 8, "Реальный размер", vpRealSize, &TfmFrvm4::sb100Click},
        {sbFit, "sbFit", 32, "Вся страница", vpWholePage, &TfmFrvm4::sbFitClick},
        {sbWidth, "sbWidth", 56, "По ширине окна  просмотра", vpPageWidth, &TfmFrvm4::sbWidthClick},
        {sbMany, "sbMany", 80, "Несколько страниц", vpManyPages, &TfmFrvm4::sbManyClick},
        {sbAny, "sbAny", 104, "Выбор масштаба", vpChosenZoom, &TfmFrvm4::sbAnyClick},
    };
    // The five zoom buttons sit 24 pixels apart from left 8 and share group index 1.
    for (const ZoomButton& z : zoomButtons) {
        z.button = new TQXBmpBtn(this);
        z.button->SetName(z.name);
        z.button->SetParent(tbra);
        z.button->SetBounds(z.left, 2, 23, 22);
        z.button->SetGroupIndex(1);
        StyleViewerButton(z.button, kViewerButtonShadow);
        SetViewerGlyph(z.button, z.picture);
        z.button->SetHint(z.hint);
        z.button->SetShowHint(true);
        // The member-function pointer is captured by value because zoomButtons is local to this
        // method and is gone by the time a click arrives.
        z.button->OnClick = [this, click = z.click](TObject* sender) { (this->*click)(sender); };
    }

    // The box's title is the chosen zoom as text, which sbAnyClick parses; LoadSettings replaces
    // this default with the stored choice.
    snrAny = NewBox(tbra, "snrAny", Bounds(128, 2, 47, 22));
    snrAny->SetTitle(kViewerDefaultZoom);
    // Opens popAny, from which a zoom is chosen into snrAny.
    sbAnyList = NewMenuButton(tbra, "sbAnyList", Bounds(176, 2, 14, 22), vpDropDown, 1, popAny);

    sbLoad = NewViewerButton(this, tbra, "sbLoad", 203, 2, "Открыть отчет", vpOpen, [this](TObject* s) { sbLoadClick(s); });
    sbSave = NewViewerButton(this, tbra, "sbSave", 227, 2, "Сохранить отчет", vpSave, [this](TObject* s) { sbSaveClick(s); });
    sbPrint = NewViewerButton(this, tbra, "sbPrint", 263, 2, "Печать отчета (Ctrl+P)", vpPrint,
                            [this](TObject* s) { sbPrintClick(s); });
    sbDesign = NewViewerButton(this, tbra, "sbDesign", 299, 2, "Редактировать отчет", vpDesign,
                             [this](TObject* s) { sbDesignClick(s); });
    sbFind = NewViewerButton(this, tbra, "sbFind", 323, 2, "Найти ...", vpFind, [this](TObject* s) { sbFindClick(s); });

    sbXls = NewSplitButton("sbXls", 359, "Экспорт в Excel", popXls, [this](TObject* s) { sbXlsClick(s); });
    sbRtf = NewSplitButton("sbRtf", 396, "Экспорт в RTF", popRtf, [this](TObject* s) { sbRtfClick(s); });
    sbPdf = NewViewerButton(this, tbra, "sbPdf", 433, 2, "Экспорт в PDF", vpPdf, [this](TObject* s) { sbPdfClick(s); });
    sbGif = NewViewerButton(this, tbra, "sbGif", 457, 2, "Экспорт в GIF", vpGif, [this](TObject* s) { sbGifClick(s); });

    sbExit = new TQXSpeedBtn(this);
    sbExit->SetName("sbExit");
    sbExit->SetParent(tbra);
    sbExit->SetBounds(493, 2, 75, 22);
    StyleViewerButton(sbExit, kViewerMenuButtonShadow);
    SetViewerGlyph(sbExit, vpExit);
    // The caption goes in as a string list of one line.
    TStringList caption;
    caption.Add("Закрыть");
    sbExit->SetCaption(&caption);
    sbExit->SetMargin(5);
    sbExit->SetSpacing(4);
    sbExit->SetShortKeyColor(clTeal);
    sbExit->SetShortKeyMargin(5);
    sbExit->OnClick = [this](TObject* s) { sbExitClick(s); };

    // F10 opens this menu through FormKeyDown when the button is enabled.
    sbPar = NewMenuButton(tbrr, "sbPar", Bounds(15, 2, 21, 22), vpParams, 2, popPar);
    sbPar->SetHint("Параметры (F10)");
    sbPar->SetShowHint(true);
}

// The bar is bottom-aligned, so together with pcb it frames the client-aligned preview.
void TfmFrvm4::CreatePageBar() {
    paSb = new TZJFPanel(this);
    paSb->SetName("paSb");
    paSb->SetParent(this);
    paSb->SetAlign(alBottom);
    paSb->SetHeight(25);
    paSb->SetBevelOuter(bvRaised);
    paSb->SetFlatBorderColor(clSilver);
    StyleFlatBar(paSb, static_cast<TColor>(0xFBFBFB));
    paNav = new TQXTransPanel(this);
    paNav->SetName("paNav");
    paNav->SetParent(paSb);
    // Centred at creation from the panel's width then; FormResize recentres it, e.g. a 640-wide
    // bar gives left (640 - 204) / 2 = 218.
    paNav->SetBounds((paSb->Width() - 204) / 2, 2, 204, 22);
    sbFirst = NewViewerButton(this, paNav, "sbFirst", 0, 0, "Начало отчета", vpFirst, [this](TObject* s) { sbFirstClick(s); });
    sbPrev = NewViewerButton(this, paNav, "sbPrev", 24, 0, "Предыдущая страница", vpPrior, [this](TObject* s) { sbPrevClick(s); });
    snrPage = NewBox(paNav, "snrPage", Bounds(51, 0, 102, 22));
    sbNext = NewViewerButton(this, paNav, "sbNext", 157, 0, "Следующая страница", vpNext, [this](TObject* s) { sbNextClick(s); });
    sbLast = NewViewerButton(this, paNav, "sbLast", 181, 0, "Конец отчета", vpLast, [this](TObject* s) { sbLastClick(s); });
}

// The context menu's zoom items call the same click handlers as the buttons; ApplyFixedZoom tells
// the two apart by the sender's type.
void TfmFrvm4::CreateMenus() {
    popMenu = new TQXPopupMenu(this);
    popMenu->SetName("popMenu");
    popMenu->OnPopup = [this](TObject* s) { popMenuPopup(s); };
    TMenuItem* items = popMenu->Items();
    // Radio items in group 1, the group the chosen-zoom item also joins.
    popMenu100 = NewViewerRadioItem(this, items, "popMenu100", "Реальный размер", 1, vpRealSize,
                              [this](TObject* s) { sb100Click(s); });
    popMenuFit = NewViewerRadioItem(this, items, "popMenuFit", "Вся страница", 1, vpWholePage,
                              [this](TObject* s) { sbFitClick(s); });
    popMenuWidth = NewViewerRadioItem(this, items, "popMenuWidth", "По ширине окна просмотра", 1, vpPageWidth,
                                [this](TObject* s) { sbWidthClick(s); });
    popMenuMany = NewViewerRadioItem(this, items, "popMenuMany", "Несколько страниц", 1, vpManyPages,
                               [this](TObject* s) { sbManyClick(s); });
    // In the same radio group: checked while the chosen zoom is the mode, so that the menu never
    // shows another mode checked.
    popMenuAny = NewViewerRadioItem(this, items, "popMenuAny", "Выбор масштаба", 1, vpChosenZoom, nullptr);
    N4 = NewViewerItem(this, items, "N4", "-");
    popMenuPrint = NewViewerItem(this, items, "popMenuPrint", "Печать", vpPrint, [this](TObject* s) { sbPrintClick(s); });
    // Print and Design get their own groups 2 and 3 so that they stay outside the zoom radio
    // group.
    popMenuPrint->SetGroupIndex(2);
    N1 = NewViewerItem(this, items, "N1", "-");
    popMenuDesign = NewViewerItem(this, items, "popMenuDesign", "Редактировать отчет", vpDesign,
                            [this](TObject* s) { sbDesignClick(s); });
    popMenuDesign->SetGroupIndex(3);

    popAny = new TQXPopupMenu(this);
    popAny->SetName("popAny");
    popAny->SetAlignment(paRight);
    popAny->SetAutoPopup(false);
    popAny->OnPopup = [this](TObject* s) { popAnyPopup(s); };
    // Fills popAny with the zoom choices; a pick runs popAnyItemClick.
    AddViewerZoomItems(this, popAny->Items(), popMenuAny, [this](TObject* s) { popAnyItemClick(s); }, true);

    popXls = new TQXPopupMenu(this);
    popXls->SetName("popXls");
    popXls->SetAutoPopup(false);
    popXlsOLE = NewViewerItem(this, popXls->Items(), "popXlsOLE", "OLE - экспорт", vpExcelOle,
                        [this](TObject* s) { popXlsOLEClick(s); });
    popXlsXml = NewViewerItem(this, popXls->Items(), "popXlsXml", "XML - экспорт", vpExcelXml,
                        [this](TObject* s) { popXlsXmlClick(s); });
    popRtf = new TQXPopupMenu(this);
    popRtf->SetName("popRtf");
    popRtf->SetAutoPopup(false);
    popRtfRTF = NewViewerItem(this, popRtf->Items(), "popRtfRTF", "Word RTF", vpTableRtf,
                        [this](TObject* s) { popRtfRTFClick(s); });
    popRtfJPG = NewViewerItem(this, popRtf->Items(), "popRtfJPG", "Jpeg RTF", vpPictureRtf,
                        [this](TObject* s) { popRtfJPGClick(s); });

    popPar = new TQXPopupMenu(this);
    popPar->SetName("popPar");
    popPar->SetAlignment(paRight);
    popPar->SetAutoPopup(false);
    popPar->OnPopup = [this](TObject* s) { popParPopup(s); };
    popParQuickEdit = NewViewerItem(this, popPar->Items(), "popParQuickEdit", "Быстрое редактирование", -1,
                              [this](TObject* s) { popParQuickEditClick(s); });
    N3 = NewViewerItem(this, popPar->Items(), "N3", "-");
    // The JPEG quality submenu; it and the picture RTF export read JpegQuality.
    popParJpegQual = NewViewerItem(this, popPar->Items(), "popParJpegQual", "Сжатие JPEG");
    for (int quality : kJpegQualities) {
        // Each item's name ends in its quality so popParPopup can find it with FindComponent, and
        // the last argument carries the quality that popParJpegQualItemClick reads back from the
        // item's Tag.
        TMenuItem* item = NewViewerRadioItem(this, popParJpegQual, "popParJpegQual" + IntToStr(quality),
                                       IntToStr(quality) + "%", 0, -1,
                                       [this](TObject* s) { popParJpegQualItemClick(s); }, quality);
        // Marks the 80% item as the default.
        item->SetDefault(quality == kDefaultJpegQuality);
    }

    for (TQXPopupMenu* menu : {popMenu, popAny, popXls, popRtf, popPar}) StyleViewerMenu(menu, imlM256);
}

// ---------------------------------------------------------------------------------------------
// Settings

String TfmFrvm4::IniFileName() const {
    // Empty when there is no main window; SaveSettings then writes nothing.
    TfmM* main = MainWindow();
    return main ? main->IniFileName : String();
}

// "popAny" searches popAny's own items; any other prefix searches the children of the context
// menu's popMenuAny.
TMenuItem* TfmFrvm4::ZoomList(const String& prefix) const {
    return prefix == "popAny" ? popAny->Items() : popMenuAny;
}

// The section is the form's name, so this window's values stay apart from other windows' in the
// shared file.
void TfmFrvm4::LoadSettings() {
    const String section = Name();
    TIniFile ini(IniFileName());
    RestoreViewerPlacement(this, &ini, kDesignedWidth, kDesignedHeight);
    // Real size when unset; FormShow treats any value outside 2..5 as real size as well.
    ZoomMode = ini.ReadInteger(section, "FFrvm4Btn", 1);
    LastIsXml = ini.ReadBool(section, "FLastIsXML", false);
    LastIsJpg = ini.ReadBool(section, "FLastIsJPG", false);
    // Quick edit is on unless the file says otherwise.
    QuickEdit = ini.ReadBool(section, "FQuickEdit", true);
    // A hand-edited value outside what an encoder takes is brought back within 1 .. 100.
    JpegQuality = std::clamp(ini.ReadInteger(section, "FJpegQual", kDefaultJpegQuality), 1, 100);
    // A stored zoom that matches no popAny item falls back to the default; a match shows its
    // caption without the '&'.
    TMenuItem* item = ViewerZoomItem(popAny->Items(), "popAny", ini.ReadString(section, "FAnyZoom", kViewerDefaultZoom));
    snrAny->SetTitle(item ? ViewerWithoutFirst(item->Caption(), '&') : kViewerDefaultZoom);
}

void TfmFrvm4::SaveSettings() {
    const String fileName = IniFileName();
    // Nothing is written without a settings file or when it cannot be written.
    if (fileName.empty() || !gmqCanWriteFile(fileName, false)) return;
    const String section = Name();
    TIniFile ini(fileName);
    gmqSaveFormPlacement(this, &ini);
    ini.WriteInteger(section, "FFrvm4Btn", ZoomMode);
    ini.WriteBool(section, "FLastIsXML", LastIsXml);
    ini.WriteBool(section, "FLastIsJPG", LastIsJpg);
    ini.WriteBool(section, "FQuickEdit", QuickEdit);
    ini.WriteInteger(section, "FJpegQual", JpegQuality);
    // Stored as shown; LoadSettings matches it against popAny's items again.
    ini.WriteString(section, "FAnyZoom", snrAny->Title());
    // The file is replaced as the object goes; a file that cannot be replaced stays whole, the
    // failure is told on standard error and the window closes all the same.
}

// ---------------------------------------------------------------------------------------------
// Showing, activation, closing

void TfmFrvm4::FormShow(TObject*) {
    // Settings come first: the zoom mode and kinds read here drive everything below.
    LoadSettings();
    // Shown again only when the preview has a report with at least one prepared page.
    if (frPview->Report() && frPview->Report()->PreviewPages()->Count() > 0) frPview->Report()->ShowPreparedReport();
    UpdateCaption();
    UpdateXlsButton();
    UpdateRtfButton();
    // Several pages needs two or more: a stored 4 with a one-page report becomes 1, real size.
    if (PageCount() < 2 && ZoomMode == 4) ZoomMode = 1;
    struct Mode {
        TQXBmpBtn* button;
        TMenuItem* item;
        void (TfmFrvm4::*click)(TObject*);
    };
    // Indexed by ZoomMode - 2: mode 3, page width, is modes[1].
    const Mode modes[] = {{sbFit, popMenuFit, &TfmFrvm4::sbFitClick},
                          {sbWidth, popMenuWidth, &TfmFrvm4::sbWidthClick},
                          {sbMany, popMenuMany, &TfmFrvm4::sbManyClick}};
    // Modes 2 to 4 press the button, check the item and run the click; 5 applies the chosen zoom;
    // 1 and any other value give real size.
    if (ZoomMode >= 2 && ZoomMode <= 4) {
        const Mode& m = modes[ZoomMode - 2];
        m.button->SetDown(true);
        m.item->SetChecked(true);
        (this->*m.click)(m.button);
    } else if (ZoomMode == 5) {
        sbAny->SetDown(true);
        sbAnyClick(sbAny);
    } else {
        sb100->SetDown(true);
        popMenu100->SetChecked(true);
        sb100Click(sb100);
    }
    // Design follows AllowDesign, and the design menu item copies the button.
    sbDesign->SetEnabled(AllowDesign);
    sbDesign->SetShowHint(AllowDesign);
    popMenuDesign->SetEnabled(sbDesign->Enabled());
    // sbXls, sbRtf and sbGif, plus the JPEG quality submenu below, follow AllowExport; open and
    // save follow their own flags.
    for (TQXCustomSpeedBtn* button : {static_cast<TQXCustomSpeedBtn*>(sbXls), static_cast<TQXCustomSpeedBtn*>(sbRtf),
                                      static_cast<TQXCustomSpeedBtn*>(sbGif)}) {
        button->SetEnabled(AllowExport);
        button->SetShowHint(AllowExport);
    }
    popParJpegQual->SetEnabled(AllowExport);
    sbLoad->SetEnabled(AllowOpen);
    sbSave->SetEnabled(AllowSave);
    // The preview gets the focus so that it scrolls and pages with the keyboard at once.
    gmqFocusControl(frPview);
    // The window state is restored last, after the placement LoadSettings set.
    gmqRestoreWindowState(this, IniFileName());
}

// Refreshes print's enabling on each activation, from the page count at that moment.
void TfmFrvm4::FormActivate(TObject*) {
    UpdateButtons();
    gmqKillHintWindow();
}

void TfmFrvm4::FormDeactivate(TObject*) { gmqKillHintWindow(); }

// A quick edit still waiting for its save-back is written before the window goes; when it cannot
// be written the user is told and the window stays open, so that the edit can be saved elsewhere.
void TfmFrvm4::FormClose(TObject*, TCloseAction& action) {
    // A false from SavePendingEdit means the write-back was refused: caNone keeps the window open.
    try {
        if (!SavePendingEdit()) {
            action = caNone;
            return;
        }
    } catch (const std::exception& e) {
        // A failed write is shown and the window likewise stays open, with settings not saved.
        Application->ShowException(e);
        action = caNone;
        return;
    }
    // Reached only when no quick edit is left unwritten.
    SaveSettings();
}

bool TfmFrvm4::SavePendingEdit() {
    // Nothing is pending while the timer is off.
    if (!tm->Enabled()) return true;
    // Stopped before writing so that a later tick cannot write the same edit again.
    tm->SetEnabled(false);
    return WriteBack();
}

void TfmFrvm4::UpdateCaption() {
    SetCaption(ViewerCaption(ReportFileName, ShowFullPath));
}

// Print needs at least one page.
void TfmFrvm4::UpdateButtons() {
    const bool printable = PageCount() > 0;
    sbPrint->SetEnabled(printable);
    popMenuPrint->SetEnabled(printable);
}

// Image indexes in imlBtn, as the callers use them: 0 OLE and 1 XML for Excel, 2 table and 3 JPEG
// for RTF.
void TfmFrvm4::UpdateSplitButton(TQXMenuBtn* button, int image, const String& hint) {
    TBitmap glyph;
    imlBtn->GetBitmap(image, &glyph);
    button->SetGlyph(&glyph);
    button->SetHint(hint);
    button->Invalidate();
}

void TfmFrvm4::UpdateXlsButton() {
    UpdateSplitButton(sbXls, LastIsXml ? 1 : 0, LastIsXml ? "Экспорт в Excel (XML)" : "Экспорт в Excel (OLE)");
}

void TfmFrvm4::UpdateRtfButton() {
    UpdateSplitButton(sbRtf, LastIsJpg ? 3 : 2, LastIsJpg ? "Экспорт в Rtf (JPEG)" : "Экспорт в Rtf (Таблица)");
}

// Keeps the page bar's buttons centred as the window's width changes.
void TfmFrvm4::FormResize(TObject*) { paNav->SetLeft((paSb->Width() - paNav->Width()) / 2); }

// ---------------------------------------------------------------------------------------------
// Keys and the wheel

void TfmFrvm4::FormKeyDown(TObject*, WORD& key, TShiftState shift) {
    // Until pages are bound no shortcut acts and every key passes on.
    if (!PagesBound()) return;
    const bool ctrl = (shift & ssCtrl) != 0;
    // Ctrl+Up and Ctrl+Down turn pages; key = 0 stops the preview from also scrolling.
    if (ctrl && (key == VK_UP || key == VK_DOWN)) {
        if (key == VK_UP) sbPrevClick(sbPrev);
        else sbNextClick(sbNext);
        key = 0;
    } else if (key == VK_F3) {
        key = 0;
        if (frPview->FindTextFound()) {
            if (!frPview->FindNext()) NotFound();
        } else if (sbFind->Enabled()) {
            sbFindClick(sbFind);
        }
    } else if (key == VK_F10) {
        key = 0;
        if (sbPar->Enabled()) sbPar->CheckMenuDropdown();
    } else if (ctrl) {
        struct Command {
            char letter;
            TControl* button;
            void (TfmFrvm4::*click)(TObject*);
        };
        const Command commands[] = {{'E', sbDesign, &TfmFrvm4::sbDesignClick}, {'F', sbFind, &TfmFrvm4::sbFindClick},
                                    {'L', sbLoad, &TfmFrvm4::sbLoadClick},     {'P', sbPrint, &TfmFrvm4::sbPrintClick},
                                    {'S', sbSave, &TfmFrvm4::sbSaveClick}};
        // The letter comes from the key's low byte, upper-cased: Ctrl+P arrives as 0x50, 'P', and
        // runs print.
        const char letter = static_cast<char>(std::toupper(key & 0xFF));
        for (const Command& c : commands) {
            if (c.letter != letter) continue;
            // A known letter is swallowed even when its button is disabled.
            key = 0;
            if (c.button->Enabled()) (this->*c.click)(c.button);
            break;
        }
    }
}

void TfmFrvm4::FormKeyPress(TObject*, char32_t& key) {
    // Only the Escape character without Ctrl closes the window.
    if (key != 27 || gmqCtrlDown()) return;
    key = 0;
    Close();
}

// The wheel scrolls the preview whatever control has the focus.
void TfmFrvm4::FormMouseWheel(TObject*, TShiftState, int wheelDelta, TPoint, bool&) {
    frPview->MouseWheelScroll(wheelDelta, false, false);
}

// ---------------------------------------------------------------------------------------------
// Zoom

void TfmFrvm4::ApplyFixedZoom(TObject* sender, int mode, const std::function<void()>& zoom) {
    // Both arrays are indexed by mode - 1: mode 3 is sbWidth and popMenuWidth.
    TQXBmpBtn* const buttons[] = {sb100, sbFit, sbWidth, sbMany};
    TMenuItem* const items[] = {popMenu100, popMenuFit, popMenuWidth, popMenuMany};
    zoom();
    ZoomMode = mode;
    // The menu item is always checked, so the context menu matches whichever way the zoom came.
    items[mode - 1]->SetChecked(true);
    // A button click already pressed its own button; only a menu click has to press it here.
    if (dynamic_cast<TMenuItem*>(sender)) buttons[mode - 1]->SetDown(true);
    // The chosen-zoom box is shown in the waiting colour while a fixed mode is in force.
    SetZoomBoxColor(kViewerWaitingZoomColor);
}

void TfmFrvm4::SetZoomBoxColor(TColor color) {
    snrAny->Font()->SetColor(color);
    snrAny->Invalidate();
}

void TfmFrvm4::sb100Click(TObject* sender) {
    ApplyFixedZoom(sender, 1, [this] { frPview->SetZoom(1.0); });
}

void TfmFrvm4::sbFitClick(TObject* sender) {
    ApplyFixedZoom(sender, 2, [this] { frPview->SetZoomMode(zmWholePage); });
}

void TfmFrvm4::sbWidthClick(TObject* sender) {
    ApplyFixedZoom(sender, 3, [this] { frPview->SetZoomMode(zmPageWidth); });
}

void TfmFrvm4::sbManyClick(TObject* sender) {
    ApplyFixedZoom(sender, 4, [this] { frPview->SetZoomMode(zmManyPages); });
}

void TfmFrvm4::sbAnyClick(TObject*) {
    // The title without its '%' gives the percent: "125%" becomes 1.25, and text that is no number
    // gives 150, 1.5.
    const int percent = StrToIntDef(ViewerWithoutFirst(snrAny->Title(), '%'), 150);
    frPview->SetZoom(percent / 100.0);
    ZoomMode = 5;
    popMenuAny->SetChecked(true);
    SetZoomBoxColor(clBlack);
    // Pressed here when the zoom came from FormShow or a menu pick rather than the button.
    if (!sbAny->Down()) sbAny->SetDown(true);
}

// Any sender that is not a menu item is ignored.
void TfmFrvm4::popAnyItemClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    snrAny->SetTitle(ViewerWithoutFirst(item->Caption(), '&'));
    // The new zoom takes effect at once only in chosen-zoom mode; otherwise it waits in the box
    // until sbAny is pressed.
    if (sbAny->Down()) sbAnyClick(sender);
}

// Checks the item whose text matches the box, each time a menu opens, so the list shows the
// current choice.
void TfmFrvm4::CheckZoomItem(const String& prefix) {
    if (TMenuItem* item = ViewerZoomItem(ZoomList(prefix), prefix, snrAny->Title())) item->SetChecked(true);
}

void TfmFrvm4::popAnyPopup(TObject*) { CheckZoomItem("popAny"); }

void TfmFrvm4::popMenuPopup(TObject*) { CheckZoomItem("popMenuAny"); }

// ---------------------------------------------------------------------------------------------
// Pages

void TfmFrvm4::frPviewPageChanged(TfrxPreview*, int pageNo) {
    // The label reads page of count, e.g. 3 of 12, and is emptied when there are no pages.
    const int count = PageCount();
    snrPage->SetTitle(count > 0 ? IntToStr(pageNo) + " из " + IntToStr(count) : String());
}

void TfmFrvm4::sbFirstClick(TObject*) { frPview->First(); }

void TfmFrvm4::sbPrevClick(TObject*) { frPview->Prior(); }

void TfmFrvm4::sbNextClick(TObject*) { frPview->Next(); }

void TfmFrvm4::sbLastClick(TObject*) { frPview->Last(); }

// ---------------------------------------------------------------------------------------------
// Commands

void TfmFrvm4::sbPrintClick(TObject*) {
    // ProposeViewerPdf is given the report's file name before the print starts.
    ProposeViewerPdf(ReportFileName);
    frPview->Print();
}

// Only an edited page is written back: a designer closed without a change leaves the file alone.
void TfmFrvm4::sbDesignClick(TObject*) {
    if (frPview->Edit()) SaveBack();
}

void TfmFrvm4::NotFound() { gmqSayInfo(gmqsSearch, gmqsNotFound + gmqsDoubleExclamation); }

void TfmFrvm4::sbFindClick(TObject*) {
    // The dialog starts from the beginning unless the previous search found something.
    bool fromStart = !frPview->FindTextFound();
    LastModalResult = RunViewerFind(this, SearchText, SearchCaseSensitive, fromStart);
    // A cancelled dialog leaves the search settings and the position unchanged.
    if (LastModalResult != mrOk) return;
    // Kept so that the dialog's choice is what this search and later ones use.
    SearchFromStart = fromStart;
    frPview->FindText(SearchText, SearchFromStart, SearchCaseSensitive);
    if (!frPview->FindTextFound()) NotFound();
}

void TfmFrvm4::sbExitClick(TObject*) { Close(); }

// Syncs the check marks with QuickEdit and JpegQuality each time the menu opens.
void TfmFrvm4::popParPopup(TObject*) {
    popParQuickEdit->SetChecked(QuickEdit);
    const bool listed = std::find(std::begin(kJpegQualities), std::end(kJpegQualities), JpegQuality) !=
                        std::end(kJpegQualities);
    const int shown = listed ? JpegQuality : kDefaultJpegQuality;
    if (TComponent* item = FindComponent("popParJpegQual" + IntToStr(shown)))
        static_cast<TMenuItem*>(item)->SetChecked(true);
}

void TfmFrvm4::popParQuickEditClick(TObject*) { QuickEdit = !QuickEdit; }

void TfmFrvm4::popParJpegQualItemClick(TObject* sender) {
    // The item's Tag is its quality, set when the submenu was built.
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) JpegQuality = item->Tag();
}

// ---------------------------------------------------------------------------------------------
// The file side

namespace {

const String kReportFilesTitle = "Файлы отчетов 4.x";
const String kPreparedFilter = "Файл отчета 4.x (*.fp3)|*.fp3|";
const String kCompressedFilter = "Сжатый файл отчета (*.f3z)|*.f3z";
const String kOpenFilter = "Файлы отчетов 4.x (*.fp3,*.f3z)|*.fp3;*.f3z";
const String kCannotWrite = "файл нельзя записать";

// File names keep their letters; only the comparison of extensions ignores case.
bool HasExtension(const String& fileName, const char* extension) {
    return SameText(ExtractFileExt(fileName), extension);
}

}  // namespace

// The owner when it is the main window, else the global main window, which may be null.
TfmM* TfmFrvm4::MainWindow() const {
    if (auto* main = dynamic_cast<TfmM*>(Owner())) return main;
    return fmM;
}

// Recorded so the next dialog opened without a report file starts in this folder.
void TfmFrvm4::RememberFolder(const String& fileName) {
    if (TfmM* main = MainWindow()) main->GFROpenDir = gmqFileDir(fileName);
}

// Starts the dialog at the report file when it can be written, else in its folder if that exists;
// with no report file, in the folder last remembered by the main window; and finally in the
// program's folder when the chosen start folder does not exist.
void TfmFrvm4::PrepareFileDialog(TOpenDialog* dialog) const {
    dialog->SetTitle(kReportFilesTitle);
    if (!ReportFileName.empty()) {
        if (gmqCanWriteFile(ReportFileName, false)) dialog->SetFileName(ReportFileName);
        else if (gmqDirectoryExists(gmqFileDir(ReportFileName))) dialog->SetInitialDir(gmqFileDir(ReportFileName));
    } else if (TfmM* main = MainWindow(); main && gmqDirectoryExists(main->GFROpenDir)) {
        dialog->SetInitialDir(main->GFROpenDir);
    }
    if (!gmqDirectoryExists(dialog->InitialDir())) dialog->SetInitialDir(gmqExeDir());
}

// Plain pages go straight from frDes; compressed files need fmFrc4, and without it, or when it
// fails, the failure goes to ReportWriteFail.
void TfmFrvm4::WritePages(const String& fileName, bool compressed) {
    if (!compressed) frDes->PreviewPages()->SaveToFile(fileName);
    else if (!fmFrc4 || !fmFrc4->SaveCompressedReport(fileName, frPview)) ReportWriteFail(fileName, kCannotWrite);
}

void TfmFrvm4::ReadPages(const String& fileName) {
    // ".fp3" in any case is read directly; any other extension is treated as compressed and needs
    // fmFrc4.
    if (HasExtension(fileName, ".fp3")) frDes->PreviewPages()->LoadFromFile(fileName, true);
    else if (!fmFrc4 || !fmFrc4->LoadCompressedReport(fileName, frPview))
        ReportFail(fileName, "это не сжатый отчёт или он повреждён");
}

void TfmFrvm4::LoadPages(const String& fileName) {
    // A missing file goes to ReportFail before any read is tried.
    if (!gmqFileExists(fileName)) ReportFail(fileName, "файл не найден");
    ReadPages(fileName);
    frDes->ShowPreparedReport();
}

// In the form the file was read in: ".fp3" as it is, any other extension compressed.
void TfmFrvm4::SaveBack() { WriteBack(); }

// A report without a file has nowhere to go: that is no refusal.
bool TfmFrvm4::WriteBack() {
    // Refused write-backs return false except for a report with no file name.
    if (!ViewerWriteBackAllowed(ReportFileName)) return ReportFileName.empty();
    // Compressed unless the name ends in ".fp3": "a.FP3" is written plain, "a.f3z" compressed.
    WritePages(ReportFileName, !HasExtension(ReportFileName, ".fp3"));
    return true;
}

void TfmFrvm4::sbLoadClick(TObject*) {
    // Its destructor refreshes caption and buttons on every exit, including a cancelled dialog or
    // a thrown error.
    struct Ending {
        TfmFrvm4* viewer;
        ~Ending() {
            viewer->UpdateCaption();
            viewer->UpdateButtons();
        }
    } ending{this};
    // A quick edit of the shown report goes to its file before another report replaces it.
    SavePendingEdit();
    od->SetFilter(kOpenFilter);
    PrepareFileDialog(od);
    // Cancelling leaves the shown report and its name as they were.
    if (!od->Execute()) return;
    Application->ProcessMessages();
    const String fileName = od->FileName();
    // The name changes only with the pages: after a failed load a save-back must not write the
    // old pages over the file the user tried to open.
    LoadPages(fileName);
    ReportFileName = fileName;
    RememberFolder(fileName);
}

void TfmFrvm4::sbSaveClick(TObject*) {
    // With OnlyCompressed only the ".f3z" entry is offered; otherwise entry 1 is ".fp3" and entry
    // 2 ".f3z".
    sd->SetFilter(OnlyCompressed ? kCompressedFilter : kPreparedFilter + kCompressedFilter);
    PrepareFileDialog(sd);
    if (!sd->Execute()) return;
    Application->ProcessMessages();
    // Entry 1 is ".fp3" only when both entries are offered.
    const bool prepared = !OnlyCompressed && sd->FilterIndex() == 1;
    // The extension follows the chosen entry: "a.txt" saved with entry 1 becomes "a.fp3".
    const String fileName = ChangeFileExt(sd->FileName(), prepared ? ".fp3" : ".f3z");
    // Only a name whose extension was changed is checked here: if that file exists and
    // ViewerMayReplace declines, nothing is written.
    if (fileName != sd->FileName() && gmqFileExists(fileName) && !ViewerMayReplace(fileName)) return;
    WritePages(fileName, !prepared);
    ReportFileName = fileName;
    RememberFolder(fileName);
    UpdateCaption();
    UpdateButtons();
}

void TfmFrvm4::CopyPagesForExport() {
    // The pages go through a memory stream, so the export works on frExp's copy and frDes is left
    // as it was.
    TMemoryStream stream;
    frDes->PreviewPages()->SaveToStream(&stream);
    stream.SetPosition(0);
    frExp->PreviewPages()->LoadFromStream(&stream, false);
    Application->ProcessMessages();
}

void TfmFrvm4::ExportReport(int kind) {
    // Without fmFrc4 there are no filters and no export happens.
    if (!fmFrc4) return;
    const std::pair<const char*, TfrxCustomExportFilter*> kinds[] = {{"xls", fmFrc4->XLSExport},
                                                                     {"xml", fmFrc4->XMLExport},
                                                                     {"rtf", fmFrc4->RTFExport},
                                                                     {"pdf", fmFrc4->PDFExport},
                                                                     {"gif", fmFrc4->GIFExport}};
    // Kinds beyond 0 (xls) to 4 (gif) do nothing.
    if (kind < 0 || kind >= static_cast<int>(std::size(kinds))) return;
    const auto& [extension, filter] = kinds[kind];
    // One scratch name per kind, e.g. "export__.pdf", under ProgramDir.
    const String file = ViewerScratchFile(ProgramDir, "export__." + String(extension));
    // Leftover page pictures in the scratch folder are cleared first.
    RemoveDeadPagePictures(gmqFileDir(file));
    // The filters replace an older export of that name only with a complete file, and a failed
    // export opens nothing: the older file never passes for this one's result.
    CopyPagesForExport();
    // The GIF filter writes one file, so the scratch name is the file that gets opened.
    fmFrc4->GIFExport->SetSeparateFiles(false);
    filter->SetFileName(file);
    const bool written = frExp->Export(filter);
    Application->ProcessMessages();
    // A failed export throws EReportError with the filter's own text, and nothing is opened.
    if (!written) throw EReportError(filter->ErrorText());
    OpenViewerExport(file);
}

void TfmFrvm4::popRtfJPGClick(TObject*) {
    // The RTF face button now means the picture RTF even if this export fails.
    SetRtfKind(true);
    // Without fmFrc4 there is no JPEG filter or rich view, so nothing is exported.
    if (!fmFrc4) return;
    const String base = ViewerScratchFile(ProgramDir, kViewerPagePictureBase);
    const String document = IncludeTrailingPathDelimiter(gmqFileDir(base)) + "export__.rtf";
    TRichView* view = fmFrc4->rvw;
    {
        const TViewerPagePictures pictures(base);
        // Its destructor empties the view and restores the cursor on every way out of the block,
        // thrown errors included.
        struct Ending {
            TRichView* view;
            TCursor cursor;
            ~Ending() {
                view->Clear();
                view->Reformat();
                view->DeleteUnusedStyles(true, true, true);
                Screen->SetCursor(cursor);
            }
        } ending{view, Screen->Cursor()};
        // The hourglass shows through the whole export and is put back by ending.
        Screen->SetCursor(crHourGlass);
        CopyPagesForExport();
        TfrxJPEGExport* jpeg = fmFrc4->JPEGExport;
        jpeg->SetFileName(base);
        jpeg->SetJPEGQuality(JpegQuality);
        jpeg->SetSeparateFiles(true);
        // Each page goes to its own JPEG file built from base, at JpegQuality.
        if (!frExp->Export(jpeg)) throw EReportError(jpeg->ErrorText());
        view->Clear();
        view->Format();
        view->DeleteUnusedStyles(true, true, true);
        // The view keeps its pictures beside the document it makes, which needs the room anyway.
        view->SetTempFolder(gmqFileDir(base));
        // Exactly the pages of this export, in their order; each page's file goes once read.
        const int pages = frExp->PreviewPages()->Count();
        // Pages are numbered from 1, e.g. a three-page report reads the files for pages 1, 2 and
        // 3.
        for (int page = 1; page <= pages; ++page) {
            const String file = PageFileName(base, page, "jpg");
            TPicture picture;
            picture.LoadFromFile(file);
            if (picture.Graphic()) {
                if (TGraphic* graphic = RV_CreateGraphics(picture.Graphic()->ClassType())) {
                    graphic->Assign(picture.Graphic());
                    view->AddPicture(graphic);
                }
            }
            // Each page's file is deleted whether or not its picture could be added.
            DeleteFile(file);
        }
        view->Reformat();
        // With no pages nothing is saved or opened; the block still ends and ending runs.
        if (pages == 0) return;
        if (!view->SaveRTF(document, false)) ReportWriteFail(document, kCannotWrite);
    }
    OpenViewerExport(document);
}

void TfmFrvm4::SetXlsKind(bool xml) {
    // The glyph and hint are redrawn only on a real change.
    if (LastIsXml == xml) return;
    LastIsXml = xml;
    UpdateXlsButton();
}

void TfmFrvm4::SetRtfKind(bool jpg) {
    if (LastIsJpg == jpg) return;
    LastIsJpg = jpg;
    UpdateRtfButton();
}

// The face repeats the last Excel kind: XML if LastIsXml, else the workbook.
void TfmFrvm4::sbXlsClick(TObject*) { ExportReport(LastIsXml ? 1 : 0); }

void TfmFrvm4::popXlsOLEClick(TObject*) {
    SetXlsKind(false);
    ExportReport(0);
}

void TfmFrvm4::popXlsXmlClick(TObject*) {
    SetXlsKind(true);
    ExportReport(1);
}

void TfmFrvm4::sbRtfClick(TObject* sender) {
    // The face repeats the last RTF kind: pictures if LastIsJpg, else the table export, kind 2.
    if (LastIsJpg) popRtfJPGClick(sender);
    else ExportReport(2);
    // Pending messages are handled before the click returns.
    Application->ProcessMessages();
}

void TfmFrvm4::popRtfRTFClick(TObject*) {
    SetRtfKind(false);
    ExportReport(2);
}

void TfmFrvm4::sbPdfClick(TObject*) { ExportReport(3); }

void TfmFrvm4::sbGifClick(TObject*) { ExportReport(4); }

// ---------------------------------------------------------------------------------------------
// Quick edit

void TfmFrvm4::frDesDblClickObject(TfrxView* sender, TMouseButton, TShiftState, bool& modified) {
    // A double-click on no object does nothing.
    if (!sender) return;
    if (QuickEdit) {
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(sender)) {
            // The rfind at 0 tests the name's prefix: memos named "mchk..." act as check marks.
            if (memo->Object()->Name.rfind("mchk", 0) == 0) {
                // A blank or all-space memo becomes "X"; any other text becomes empty.
                memo->SetText(Trim(memo->Text()).empty() ? "X" : "");
            } else if (memo->Restrictions().contains(rfDontEdit) || !EditText(memo)) {
                return;
            }
            modified = true;
            tm->SetEnabled(true);
            return;
        }
        // A check box object simply flips its state.
        if (auto* box = dynamic_cast<TfrxCheckBoxView*>(sender)) {
            box->SetChecked(!box->Checked());
            modified = true;
            tm->SetEnabled(true);
            return;
        }
    }
    // Without quick edit, or for other objects, the designer opens when design is allowed.
    if (AllowDesign) frPview->Edit();
}

bool TfmFrvm4::EditText(TfrxCustomMemoView* memo) {
    // The editor is deleted by unique_ptr on every exit; fmFred4 points at it only while it runs,
    // reset by ending.
    std::unique_ptr<TfmFred4> editor(new TfmFred4(this));
    fmFred4 = editor.get();
    struct Ending {
        ~Ending() { fmFred4 = nullptr; }
    } ending;
    editor->IniFileName = IniFileName();
    editor->me->SetText(memo->Text());
    LastModalResult = editor->ShowModal();
    // Anything but OK leaves the memo's text as it was.
    if (LastModalResult != mrOk) return false;
    memo->SetText(editor->me->Text());
    return true;
}

// Enabling the running timer does not restart it: the edits of one pause are written once.
void TfmFrvm4::tmTimer(TObject*) {
    // Stopped first so that SavePendingEdit finds nothing pending and the same edit is not written
    // twice.
    tm->SetEnabled(false);
    SaveBack();
}
