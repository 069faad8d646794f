/*
 * Builds the viewer for prepared reports of the 2.x generator entirely in code: a tool bar with
 * zoom, file, print, design, find and export buttons, a page bar with navigation, three popup
 * menus and a preview that fills the client area. Zoom buttons and the context menu's radio items
 * mirror each other through ZoomMode (1 real size, 2 whole page, 3 page width, 4 many pages, 5
 * chosen zoom), which is saved with LastIsXml and the chosen zoom text. FormShow loads settings
 * and replays the saved zoom; FormClose saves them. Search state lives in the Search fields and is
 * passed to the preview window; exports go through fmFr's filters into a scratch file.
 */
#include "workbench/FrviemFm.h"

#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqbmp.h"
#include "gmqlib/Gmqfile.h"
#include "gmqlib/Gmqkeybd.h"
#include "gmqlib/Gmqlib.h"
#include "report2/FR_Desgn.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/FrFm.h"
#include "workbench/MFm.h"
#include "workbench/SayMsgFm.h"
#include "workbench/ViewerParts.h"

#include <cctype>
#include <cstdio>

TfmFrviem* fmFrviem = nullptr;

namespace {

// The designed size, which is also the minimum width and the size used when restoring placement.
constexpr int kDesignedWidth = 640;
constexpr int kDesignedHeight = 274;
// Indexes into imlM256 for the two Excel glyphs that UpdateXlsButton chooses between.
constexpr int kMenuImageExcelOle = 6;
constexpr int kMenuImageExcelXml = 7;
// Indexed by export kind: 0 xls, 1 xml, 2 rtf, in the same order as the filters in ExportReport.
const char* const kExportExtensions[] = {"xls", "xml", "rtf"};

// Runs the action when the scope ends, also when an exception passes.
template <class Action>
struct Finally {
    Action action;
    // The action runs in the destructor, so it runs on a normal exit, an early return or an
    // exception passing through.
    ~Finally() { action(); }
};
template <class Action>
Finally(Action) -> Finally<Action>;

void StyleBar(TZJFPanel* panel, TColor peripheral, bool gradient) {
    panel->SetGradient(gradient);
    panel->SetGradPeripheralColor(peripheral);
    // Only the outer colour differs between bars; the centre colour is shared by all of them.
    panel->SetGradCenterColor(static_cast<TColor>(0xFBFDFD));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TfmFrviem::TfmFrviem(TComponent* owner) : TForm(owner) {
    SetName("fmFrviem");
    // The starting mark is cleared on the first FormActivate.
    gmqSetFormStarting(this);
    ProgramDir = gmqExeDir();
    SetBounds(0, 0, kDesignedWidth, kDesignedHeight);
    Constraints().MinWidth = kDesignedWidth;
    Constraints().MinHeight = 150;
    SetCaption("Просмотр");
    Font()->SetName("MS Sans Serif");
    Font()->SetSize(8);
    if (!HasState(csDesigning)) SetKeyPreview(true);

    imlM256 = new TImageList(this);
    imlM256->SetName("imlM256");
    FillViewerMenuImages(imlM256);
    // The menus are built first because the tool bar's drop-down buttons are handed popAny and
    // popXls when they are made.
    CreateMenus();
    CreateToolBar();
    CreatePageBar();

    frPview = new TfrPreview(this);
    frPview->SetName("frPview");
    frPview->SetParent(this);
    frPview->SetAlign(alClient);
    frPview->SetBevelOuter(bvLowered);
    frPview->SetColor(clAppWorkSpace);
    frPview->SetScrollBars(ssBoth);
    frPview->OnPageChanged = [this](TfrPreview* sender, int pageNo) { frPviewPageChanged(sender, pageNo); };

    fr = new TfrReport(this);
    fr->SetName("fr");
    fr->SetInitialZoom(pzDefault);
    // These are the buttons offered to the report's own preview.
    fr->SetPreviewButtons(TfrPreviewButtons{pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit});
    fr->SetRebuildPrinter(false);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnDeactivate = [this](TObject* sender) { FormDeactivate(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    OnResize = [this](TObject* sender) { FormResize(sender); };

    // Runs last, because it needs both frPview and popMenu to exist already.
    PreparePreviewForm();
}

TfmFrviem::~TfmFrviem() {
    if (fmFrviem == this) fmFrviem = nullptr;
}

// The viewer's own context menu, write-back and question before a save replaces a file; the
// bottom bar holds only the horizontal scroll bar.
void TfmFrviem::PreparePreviewForm() {
    frPview->SetPopupMenu(popMenu);
    TfrPreviewForm* window = frPview->Window();
    // A double click on a page writes the prepared report back to its file through SaveBack.
    window->OnPageDblClick = [this](TObject*) { SaveBack(); };
    window->OnReplaceQuery = [](const String& fileName) { return ViewerMayReplace(fileName); };
    for (TControl* c : std::initializer_list<TControl*>{window->Label1, window->Bevel1, window->Label2, window->Bevel3})
        c->SetVisible(false);
    // With the labels and bevels hidden, the horizontal scroll bar is the only thing left on the
    // bottom panel, which sizes itself to fit it.
    window->HScrollBar->SetAlign(alTop);
    window->BPanel->SetAutoSize(true);
}

void TfmFrviem::CreateToolBar() {
    pcb = new TZJFPanel(this);
    pcb->SetName("pcb");
    pcb->SetParent(this);
    pcb->SetAlign(alTop);
    pcb->SetHeight(26);
    pcb->SetBevelOuter(bvRaised);
    pcb->SetFlatBorderColor(clSilver);
    StyleBar(pcb, static_cast<TColor>(0xC9E0E4), false);
    tbra = new TZJFPanel(this);
    tbra->SetName("tbra");
    tbra->SetParent(pcb);
    tbra->SetBounds(1, 1, 521, 24);
    tbrr = new TZJFPanel(this);
    tbrr->SetName("tbrr");
    tbrr->SetParent(pcb);
    // Placed 42 pixels in from the right edge of pcb and anchored there, so it keeps to the right
    // when the window is resized.
    tbrr->SetBounds(pcb->Width() - 1 - 41, 1, 41, 24);
    tbrr->SetAnchors(akTop | akRight);
    for (TZJFPanel* bar : {tbra, tbrr}) {
        bar->SetBevelOuter(bvNone);
        StyleBar(bar, static_cast<TColor>(0xDADADA), true);
    }

    struct ZoomButton {
        // A reference to the member pointer, so assigning through z.button below sets sb100, sbFit
        // and the rest.
        TQXBmpBtn*& button;
        const char* name;
        int left;
        const char* hint;
        TViewerPicture picture;
        void (TfmFrviem::*click)(TObject*);
    };
    const ZoomButton zoomButtons[] = {
        {sb100, "sb100", 8, "Реальный размер", vpRealSize, &TfmFrviem::sb100Click},
        {sbFit, "sbFit", 32, "Вся страница", vpWholePage, &TfmFrviem::sbFitClick},
        {sbWidth, "sbWidth", 56, "По ширине окна  просмотра", vpPageWidth, &TfmFrviem::sbWidthClick},
        {sbMany, "sbMany", 80, "Несколько страниц", vpManyPages, &TfmFrviem::sbManyClick},
        {sbAny, "sbAny", 104, "Выбор масштаба", vpChosenZoom, &TfmFrviem::sbAnyClick},
    };
    for (const ZoomButton& z : zoomButtons) {
        z.button = new TQXBmpBtn(this);
        z.button->SetName(z.name);
        z.button->SetParent(tbra);
        z.button->SetBounds(z.left, 1, 23, 22);
        // All five zoom buttons share group 1, so only one of them is down at a time.
        z.button->SetGroupIndex(1);
        StyleViewerButton(z.button, kViewerButtonShadow);
        SetViewerGlyph(z.button, z.picture);
        z.button->SetHint(z.hint);
        z.button->SetShowHint(true);
        // The member function pointer is captured by value, so each button calls its own handler
        // on this window.
        z.button->OnClick = [this, click = z.click](TObject* sender) { (this->*click)(sender); };
    }

    snrAny = new TQXRect(this);
    snrAny->SetName("snrAny");
    snrAny->SetParent(tbra);
    snrAny->SetBounds(128, 1, 47, 22);
    StyleViewerBox(snrAny);
    snrAny->SetTitle(kViewerDefaultZoom);
    sbAnyList = new TQXSpeedMenuBtn(this);
    sbAnyList->SetName("sbAnyList");
    sbAnyList->SetParent(tbra);
    sbAnyList->SetBounds(176, 1, 15, 22);
    StyleViewerButton(sbAnyList, kViewerMenuButtonShadow);
    SetViewerGlyph(sbAnyList, vpDropDown, 1);
    sbAnyList->SetDropdownMenu(popAny);

    sbLoad = NewViewerButton(this, tbra, "sbLoad", 203, 1, "Открыть отчет", vpOpen, [this](TObject* s) { sbLoadClick(s); });
    sbSave = NewViewerButton(this, tbra, "sbSave", 227, 1, "Сохранить отчет", vpSave, [this](TObject* s) { sbSaveClick(s); });
    sbPrint = NewViewerButton(this, tbra, "sbPrint", 262, 1, "Печать отчета (Ctrl+P)", vpPrint,
                              [this](TObject* s) { sbPrintClick(s); });
    sbDesign = NewViewerButton(this, tbra, "sbDesign", 297, 1, "Редактировать отчет", vpDesign,
                               [this](TObject* s) { popMenuDesignClick(s); });
    sbFind = NewViewerButton(this, tbra, "sbFind", 321, 1, "Найти ...", vpFind, [this](TObject* s) { sbFindClick(s); });

    sbXls = new TQXMenuBtn(this);
    sbXls->SetName("sbXls");
    sbXls->SetParent(tbra);
    sbXls->SetBounds(356, 1, 36, 22);
    StyleViewerButton(sbXls, kViewerButtonShadow);
    sbXls->SetHint("Экспорт в Excel");
    sbXls->SetShowHint(true);
    sbXls->SetDropdownMenu(popXls);
    sbXls->OnClick = [this](TObject* s) { sbXlsClick(s); };
    sbRtf = NewViewerButton(this, tbra, "sbRtf", 393, 1, "Экспорт в Word", vpTableRtf, [this](TObject* s) { sbRtfClick(s); });

    sbExit = new TQXSpeedBtn(this);
    sbExit->SetName("sbExit");
    sbExit->SetParent(tbra);
    sbExit->SetBounds(428, 1, 75, 22);
    StyleViewerButton(sbExit, kViewerMenuButtonShadow);
    SetViewerGlyph(sbExit, vpExit);
    TStringList caption;
    caption.Add("Закрыть");
    sbExit->SetCaption(&caption);
    sbExit->SetMargin(5);
    sbExit->SetSpacing(4);
    sbExit->SetShortKeyColor(clTeal);
    sbExit->SetShortKeyMargin(5);
    sbExit->OnClick = [this](TObject* s) { sbExitClick(s); };

    sbSys = new TQXSpeedMenuBtn(this);
    sbSys->SetName("sbSys");
    sbSys->SetParent(tbrr);
    sbSys->SetBounds(26, 1, 15, 22);
    sbSys->SetAnchors(akTop | akRight);
    StyleViewerButton(sbSys, kViewerMenuButtonShadow);
    SetViewerGlyph(sbSys, vpDropDown, 1);
    sbSys->SetHint("Меню");
    // Starts disabled; UpdateButtons enables it only while it has a drop-down menu attached.
    sbSys->SetEnabled(false);
}

void TfmFrviem::CreatePageBar() {
    paSb = new TZJFPanel(this);
    paSb->SetName("paSb");
    paSb->SetParent(this);
    paSb->SetAlign(alBottom);
    paSb->SetHeight(25);
    paSb->SetBevelOuter(bvRaised);
    paSb->SetFlatBorderColor(clSilver);
    StyleBar(paSb, static_cast<TColor>(0xDADADA), true);
    paNav = new TQXTransPanel(this);
    paNav->SetName("paNav");
    paNav->SetParent(paSb);
    // The navigation group is centred on the bar, for example (604 - 204) / 2 = 200; FormResize
    // keeps it centred.
    paNav->SetBounds((paSb->Width() - 204) / 2, 2, 204, 22);
    sbFirst = NewViewerButton(this, paNav, "sbFirst", 0, 0, "Начало отчета", vpFirst, [this](TObject* s) { sbFirstClick(s); });
    sbPrev = NewViewerButton(this, paNav, "sbPrev", 24, 0, "Предыдущая страница", vpPrior,
                             [this](TObject* s) { sbPrevClick(s); });
    snrPage = new TQXRect(this);
    snrPage->SetName("snrPage");
    snrPage->SetParent(paNav);
    snrPage->SetBounds(51, 0, 102, 22);
    StyleViewerBox(snrPage);
    sbNext = NewViewerButton(this, paNav, "sbNext", 157, 0, "Следующая страница", vpNext,
                             [this](TObject* s) { sbNextClick(s); });
    sbLast = NewViewerButton(this, paNav, "sbLast", 181, 0, "Конец отчета", vpLast, [this](TObject* s) { sbLastClick(s); });
}

void TfmFrviem::CreateMenus() {
    popMenu = new TQXPopupMenu(this);
    popMenu->SetName("popMenu");
    popMenu->OnPopup = [this](TObject* s) { popMenuPopup(s); };
    TMenuItem* items = popMenu->Items();
    popMenu100 = NewViewerRadioItem(this, items, "popMenu100", "Реальный размер", 1, vpRealSize,
                                    [this](TObject* s) { sb100Click(s); });
    popMenuFit = NewViewerRadioItem(this, items, "popMenuFit", "Вся страница", 1, vpWholePage,
                                    [this](TObject* s) { sbFitClick(s); });
    popMenuWidth = NewViewerRadioItem(this, items, "popMenuWidth", "По ширине окна просмотра", 1, vpPageWidth,
                                      [this](TObject* s) { sbWidthClick(s); });
    popMenuMany = NewViewerRadioItem(this, items, "popMenuMany", "Несколько страниц", 1, vpManyPages,
                                     [this](TObject* s) { sbManyClick(s); });
    // In the same radio group, so that the menu never shows another mode checked while the chosen
    // zoom is on.
    popMenuAny = NewViewerRadioItem(this, items, "popMenuAny", "Выбор масштаба", 1, vpChosenZoom, nullptr);
    N4 = NewViewerItem(this, items, "N4", "-");
    popMenuPrint = NewViewerItem(this, items, "popMenuPrint", "Печать", vpPrint, [this](TObject* s) { sbPrintClick(s); });
    // Group indexes 2 and 3 keep print and design out of the zoom radio group 1.
    popMenuPrint->SetGroupIndex(2);
    N1 = NewViewerItem(this, items, "N1", "-");
    popMenuDesign = NewViewerItem(this, items, "popMenuDesign", "Редактировать отчет", vpDesign,
                                  [this](TObject* s) { popMenuDesignClick(s); });
    popMenuDesign->SetGroupIndex(3);

    popAny = new TQXPopupMenu(this);
    popAny->SetName("popAny");
    popAny->SetAlignment(paRight);
    popAny->SetAutoPopup(false);
    popAny->OnPopup = [this](TObject* s) { popAnyPopup(s); };
    // popMenuPopup looks up the zoom entries under popMenuAny, so that is where they have to be
    // found.
    AddViewerZoomItems(this, popAny->Items(), popMenuAny, [this](TObject* s) { popAnyItemClick(s); }, false);

    popXls = new TQXPopupMenu(this);
    popXls->SetName("popXls");
    popXls->SetAutoPopup(false);
    popXlsOLE = NewViewerItem(this, popXls->Items(), "popXlsOLE", "OLE - экспорт", vpExcelOle,
                              [this](TObject* s) { popXlsOLEClick(s); });
    popXlsXml = NewViewerItem(this, popXls->Items(), "popXlsXml", "XML - экспорт", vpExcelXml,
                              [this](TObject* s) { popXlsXmlClick(s); });

    for (TQXPopupMenu* menu : {popMenu, popAny, popXls}) StyleViewerMenu(menu, imlM256);
    popMenu->SetIconBarColor(static_cast<TColor>(0xB7D8DB));
}

// ---------------------------------------------------------------------------------------------
// Settings

String TfmFrviem::IniFileName() const {
    // The settings file belongs to the owning main window; without one the global fmM is used, and
    // with neither the name is empty.
    if (auto* main = dynamic_cast<TfmM*>(Owner())) return main->IniFileName;
    return fmM ? fmM->IniFileName : String();
}

void TfmFrviem::LoadSettings() {
    const String section = Name();
    TIniFile ini(IniFileName());
    RestoreViewerPlacement(this, &ini, kDesignedWidth, kDesignedHeight);
    // A missing key gives mode 1, real size.
    ZoomMode = ini.ReadInteger(section, "FFrviewBtn", 1);
    LastIsXml = ini.ReadBool(section, "FLastIsXML", false);
    TMenuItem* item = ViewerZoomItem(popAny->Items(), "popAny", ini.ReadString(section, "FAnyZoom", kViewerDefaultZoom));
    // A stored zoom text that matches no popAny entry shows the default zoom text instead.
    snrAny->SetTitle(item ? ViewerWithoutFirst(item->Caption(), '&') : kViewerDefaultZoom);
}

void TfmFrviem::SaveSettings() {
    const String fileName = IniFileName();
    // An empty file name or a file that cannot be written skips saving altogether.
    if (fileName.empty() || !gmqCanWriteFile(fileName, false)) return;
    const String section = Name();
    TIniFile ini(fileName);
    gmqSaveFormPlacement(this, &ini);
    ini.WriteInteger(section, "FFrviewBtn", ZoomMode);
    ini.WriteBool(section, "FLastIsXML", LastIsXml);
    ini.WriteString(section, "FAnyZoom", snrAny->Title());
    // The window closes also when the file cannot be replaced; the old file stays whole.
    try {
        ini.UpdateFile();
    } catch (const EIniFileException& e) {
        std::fprintf(stderr, "Orbelin: настройки просмотра не сохранены (%s)\n", e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Showing, activation, closing

void TfmFrviem::FormShow(TObject*) {
    LoadSettings();
    UpdateCaption();
    UpdateXlsButton();
    struct Mode {
        TQXBmpBtn* button;
        TMenuItem* item;
        void (TfmFrviem::*click)(TObject*);
    };
    const Mode modes[] = {{sbFit, popMenuFit, &TfmFrviem::sbFitClick},
                          {sbWidth, popMenuWidth, &TfmFrviem::sbWidthClick},
                          {sbMany, popMenuMany, &TfmFrviem::sbManyClick}};
    // Mode 3, for example, picks modes[1] and presses sbWidth; modes 2 to 4 check their menu item
    // here too.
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
    gmqRestoreWindowState(this, IniFileName());
}

void TfmFrviem::FormActivate(TObject*) {
    if (gmqIsFormStarting(this)) gmqClearFormStarting(this);
    UpdateButtons();
    KillHints();
}

void TfmFrviem::FormDeactivate(TObject*) { KillHints(); }

void TfmFrviem::KillHints() {
    gmqKillHintWindow();
    frPview->Window()->Update();
}

void TfmFrviem::FormClose(TObject*, TCloseAction&) {
    SaveSettings();
    // Designer restrictions are reset to their defaults each time the window closes.
    DesignerRestrictions = TfrDesignerRestrictions();
}

void TfmFrviem::UpdateCaption() { SetCaption(ViewerCaption(ReportFileName, ShowFullPath)); }

void TfmFrviem::UpdateButtons() {
    const TfrEMFPages* pages = Pages();
    sbPrint->SetEnabled(pages != nullptr);
    popMenuPrint->SetEnabled(pages != nullptr);
    // Navigation is enabled only for more than one page. sbFirst gets the value, and the loop
    // copies it to all four buttons, with hints shown only while a button is enabled.
    sbFirst->SetEnabled(pages && pages->Count() > 1);
    for (TQXSpeedBmpBtn* button : {sbFirst, sbPrev, sbNext, sbLast}) {
        button->SetEnabled(sbFirst->Enabled());
        button->SetShowHint(button->Enabled());
    }
    sbSys->SetEnabled(sbSys->DropdownMenu() != nullptr);
    sbSys->SetShowHint(sbSys->Enabled());
}

void TfmFrviem::UpdateXlsButton() {
    TBitmap glyph;
    glyph.SetSize(imlM256->Width(), imlM256->Height());
    glyph.Canvas()->Brush()->SetColor(sbXls->Color());
    // Draws image 7 when LastIsXml is set and image 6 otherwise, on the button's own colour.
    gmqDrawImageListImage(imlM256, LastIsXml ? kMenuImageExcelXml : kMenuImageExcelOle, glyph.Canvas(), sbXls->Color());
    sbXls->SetGlyph(&glyph);
    sbXls->SetHint(LastIsXml ? "Экспорт в Excel (XML)" : "Экспорт в Excel (OLE)");
    sbXls->Invalidate();
}

void TfmFrviem::FormResize(TObject*) { paNav->SetLeft((paSb->Width() - paNav->Width()) / 2); }

// ---------------------------------------------------------------------------------------------
// Keys

void TfmFrviem::FormKeyDown(TObject*, WORD& key, TShiftState shift) {
    // With no pages shown, no key is handled or consumed here.
    if (!Pages()) return;
    TfrPreviewForm* window = frPview->Window();
    TScrollBar* vert = window->VScrollBar;
    TScrollBar* horz = window->HScrollBar;
    const bool ctrl = (shift & ssCtrl) != 0;
    switch (key) {
    case VK_UP:
        // Ctrl turns Up and Down into previous and next page; without it they scroll by a small
        // step.
        if (ctrl) sbPrevClick(sbPrev);
        else vert->SetPosition(vert->Position() - vert->SmallChange());
        break;
    case VK_DOWN:
        if (ctrl) sbNextClick(sbNext);
        else vert->SetPosition(vert->Position() + vert->SmallChange());
        break;
    case VK_LEFT: horz->SetPosition(horz->Position() - (ctrl ? horz->LargeChange() : horz->SmallChange())); break;
    case VK_RIGHT: horz->SetPosition(horz->Position() + (ctrl ? horz->LargeChange() : horz->SmallChange())); break;
    case VK_PRIOR:
        // Ctrl+PgUp jumps to the top, while Ctrl+PgDn goes to the last page.
        if (ctrl) vert->SetPosition(0);
        else vert->SetPosition(vert->Position() - vert->LargeChange());
        break;
    case VK_NEXT:
        if (ctrl) sbLastClick(sbLast);
        else vert->SetPosition(vert->Position() + vert->LargeChange());
        break;
    case VK_HOME:
        if (ctrl) vert->SetPosition(0);
        else horz->SetPosition(0);
        break;
    case VK_END:
        if (ctrl) vert->SetPosition(vert->Max());
        else horz->SetPosition(horz->Max());
        break;
    case VK_F3:
        // F3 finds the next match from the current position.
        SearchFromStart = false;
        RunSearch();
        break;
    case VK_MENU:
        // With Ctrl held, Alt returns early, so the key is not consumed.
        if (ctrl) return;
        if (sbSys->Enabled()) sbSys->CheckMenuDropdown();
        break;
    default: {
        // Only Ctrl plus a letter counts as a command. Any other unlisted key goes on unconsumed.
        if (!ctrl) return;
        struct Command {
            char letter;
            TControl* button;
            void (TfmFrviem::*click)(TObject*);
        };
        const Command commands[] = {{'E', sbDesign, &TfmFrviem::popMenuDesignClick},
                                    {'F', sbFind, &TfmFrviem::sbFindClick},
                                    {'L', sbLoad, &TfmFrviem::sbLoadClick},
                                    {'P', sbPrint, &TfmFrviem::sbPrintClick},
                                    {'S', sbSave, &TfmFrviem::sbSaveClick}};
        // Ctrl+p and Ctrl+P both map to 'P', which calls sbPrintClick.
        const char letter = static_cast<char>(std::toupper(key & 0xFF));
        const Command* command = nullptr;
        for (const Command& c : commands)
            if (c.letter == letter) command = &c;
        if (!command) return;
        key = 0;
        // A known command consumes the key even when its button is disabled, but then it does
        // nothing.
        if (command->button->Enabled()) (this->*command->click)(command->button);
        return;
    }
    }
    // Every case that breaks out of the switch reaches this line and consumes the key.
    key = 0;
}

void TfmFrviem::FormKeyPress(TObject*, char32_t& key) {
    // Esc closes the window unless Ctrl is held down.
    if (key != 27 || gmqCtrlDown()) return;
    key = 0;
    Close();
}

// ---------------------------------------------------------------------------------------------
// Zoom

void TfmFrviem::ApplyFixedZoom(TObject* sender, int mode, const std::function<void()>& zoom) {
    TQXBmpBtn* const buttons[] = {sb100, sbFit, sbWidth, sbMany};
    TMenuItem* const items[] = {popMenu100, popMenuFit, popMenuWidth, popMenuMany};
    zoom();
    ZoomMode = mode;
    // Mode runs from 1 to 4, so mode 2 checks items[1] (popMenuFit).
    items[mode - 1]->SetChecked(true);
    // When a menu item sent the click, its matching button is pressed to follow; a button click
    // has already pressed itself.
    if (dynamic_cast<TMenuItem*>(sender)) buttons[mode - 1]->SetDown(true);
    // The chosen-zoom box turns to the waiting colour while a fixed mode is on; sbAnyClick sets it
    // back to black.
    SetZoomBoxColor(kViewerWaitingZoomColor);
}

void TfmFrviem::SetZoomBoxColor(TColor color) {
    snrAny->Font()->SetColor(color);
    snrAny->Invalidate();
}

void TfmFrviem::sb100Click(TObject* sender) {
    ApplyFixedZoom(sender, 1, [this] { frPview->SetZoom(100); });
}

void TfmFrviem::sbFitClick(TObject* sender) {
    ApplyFixedZoom(sender, 2, [this] { frPview->OnePage(); });
}

void TfmFrviem::sbWidthClick(TObject* sender) {
    ApplyFixedZoom(sender, 3, [this] { frPview->PageWidth(); });
}

void TfmFrviem::sbManyClick(TObject* sender) {
    ApplyFixedZoom(sender, 4, [this] { frPview->TwoPages(); });
}

void TfmFrviem::sbAnyClick(TObject*) {
    try {
        frPview->SetZoom(gmqStrToInt(ViewerWithoutFirst(snrAny->Title(), '%')));
    } catch (const Exception&) {
        // A title that gmqStrToInt cannot convert makes it throw, and the zoom falls back to 150.
        frPview->SetZoom(150);
    }
    ZoomMode = 5;
    popMenuAny->SetChecked(true);
    SetZoomBoxColor(clBlack);
    // SetDown is called only if the button is not already down.
    if (!sbAny->Down()) sbAny->SetDown(true);
}

void TfmFrviem::popAnyItemClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    snrAny->SetTitle(ViewerWithoutFirst(item->Caption(), '&'));
    // Picking an entry only changes the title while another mode is on; the zoom is applied
    // straight away only when sbAny is down.
    if (sbAny->Down()) sbAnyClick(sender);
}

void TfmFrviem::CheckZoomItem(TMenuItem* list, const String& prefix) {
    // Checks the entry whose text matches the current title; when none matches, no entry is
    // checked.
    if (TMenuItem* item = ViewerZoomItem(list, prefix, snrAny->Title())) item->SetChecked(true);
}

void TfmFrviem::popAnyPopup(TObject*) { CheckZoomItem(popAny->Items(), "popAny"); }

void TfmFrviem::popMenuPopup(TObject*) { CheckZoomItem(popMenuAny, "popMenuAny"); }

// ---------------------------------------------------------------------------------------------
// Pages

void TfmFrviem::frPviewPageChanged(TfrPreview*, int pageNo) {
    const int count = frPview->GetAllPages();
    // Shows, for example, "3 из 12"; with no pages the box is left empty.
    snrPage->SetTitle(count > 0 ? IntToStr(pageNo) + " из " + IntToStr(count) : String());
}

void TfmFrviem::sbFirstClick(TObject*) { frPview->First(); }

void TfmFrviem::sbPrevClick(TObject*) { frPview->Prev(); }

void TfmFrviem::sbNextClick(TObject*) { frPview->Next(); }

void TfmFrviem::sbLastClick(TObject*) { frPview->Last(); }

// ---------------------------------------------------------------------------------------------
// Commands

void TfmFrviem::sbPrintClick(TObject*) {
    // The PDF offer comes before the preview's own printing.
    ProposeViewerPdf(ReportFileName);
    frPview->Print();
}

void TfmFrviem::popMenuDesignClick(TObject*) {
    // Saving back follows the report's edit in the designer.
    frPview->Window()->EditBtnClick(nullptr);
    SaveBack();
}

// Exactly to the file shown: a report opened under another extension must not land in a
// ".frp" file beside it.
void TfmFrviem::SaveBack() {
    // Nothing is written when ViewerWriteBackAllowed refuses the file name.
    if (ViewerWriteBackAllowed(ReportFileName)) frPview->Window()->SavePreparedTo(ReportFileName);
}

void TfmFrviem::sbSaveClick(TObject*) {
    // The caption and buttons are refreshed on every way out, including a cancelled dialog or an
    // exception.
    Finally refresh{[this] {
        UpdateCaption();
        UpdateButtons();
    }};
    TSaveDialog* dialog = frPview->Window()->SaveDialog;
    if (!ReportFileName.empty()) {
        dialog->SetFileName(ReportFileName);
    } else {
        dialog->SetFileName("");
        // With no file yet, the dialog opens in the owning main window's report directory, if it
        // has one.
        if (auto* main = dynamic_cast<TfmM*>(Owner())) dialog->SetInitialDir(main->GFROpenDir);
    }
    if (!frPview->SaveToFile()) return;
    // The name kept is the dialog's name passed through frPreparedFileName, not the raw name the
    // dialog returned.
    ReportFileName = frPreparedFileName(dialog->FileName());
}

void TfmFrviem::sbLoadClick(TObject*) {
    Finally refresh{[this] {
        UpdateCaption();
        UpdateButtons();
    }};
    if (!frPview->LoadFromFile()) return;
    // The open dialog's file name is kept only when loading succeeded.
    ReportFileName = frPview->Window()->OpenDialog->FileName();
}

// ---------------------------------------------------------------------------------------------
// Search

void TfmFrviem::sbFindClick(TObject*) {
    TfrPreviewForm* window = frPview->Window();
    // A new search starts from the beginning unless the last search found something; RunViewerFind
    // can change this.
    bool fromStart = !window->IsStrFound();
    LastModalResult = RunViewerFind(this, SearchText, SearchCaseSensitive, fromStart);
    if (LastModalResult != mrOk) return;
    SearchFromStart = fromStart;
    // The preview's find string and case flag are set only when one of them changed. Without case
    // sensitivity the string is stored upper-cased.
    if (SearchText != window->GetFindString() || SearchCaseSensitive != window->GetCaseSensitive()) {
        window->SetCaseSensitive(SearchCaseSensitive);
        window->SetFindString(SearchCaseSensitive ? SearchText : AnsiUpperCase(SearchText));
    }
    RunSearch();
}

void TfmFrviem::RunSearch() {
    TfrPreviewForm* window = frPview->Window();
    if (SearchFromStart) {
        // Starting over resets the last found page and object to 0 before NewFind; otherwise the
        // search goes on from the last match.
        window->SetLastFoundObject(0);
        window->SetLastFoundPage(0);
        window->NewFind();
    } else {
        window->FindNextText();
    }
    if (window->IsStrFound()) return;
    // When nothing is found, a message is shown and the old found frame is removed.
    gmqSayInfo(gmqsSearch, gmqsNotFound + gmqsDoubleExclamation);
    window->RemoveFoundRect();
}

// ---------------------------------------------------------------------------------------------
// Exports

void TfmFrviem::sbXlsClick(TObject*) { ExportReport(LastIsXml ? 1 : 0); }

// Choosing a kind from the menu remembers it and redraws sbXls, so a later plain click on sbXls
// repeats that kind.
void TfmFrviem::popXlsOLEClick(TObject*) {
    if (LastIsXml) {
        LastIsXml = false;
        UpdateXlsButton();
    }
    ExportReport(0);
}

void TfmFrviem::popXlsXmlClick(TObject*) {
    if (!LastIsXml) {
        LastIsXml = true;
        UpdateXlsButton();
    }
    ExportReport(1);
}

void TfmFrviem::sbRtfClick(TObject*) { ExportReport(2); }

void TfmFrviem::ExportReport(int kind) {
    // Any kind outside 0 to 2, or a missing fmFr, exports nothing.
    if (kind < 0 || kind > 2 || !fmFr) return;
    TfrExportFilter* const filters[] = {fmFr->XLSExport, fmFr->XMLExport, fmFr->RTFExport};
    // Kind 1, for example, uses XMLExport and the scratch file "export__.xml".
    const String fileName = ViewerScratchFile(ProgramDir, "export__." + String(kExportExtensions[kind]));
    if (!ViewerScratchWritable(fileName)) return;
    RemoveDeadPagePictures(gmqFileDir(fileName));
    Application->ProcessMessages();
    TfrPreviewForm* window = frPview->Window();
    TfrReport* report = window->Report();
    if (!report) return;
    // The window is disconnected for the export and reconnected to the same report afterwards, on
    // both the normal path and the exception path, before the exception is rethrown.
    window->ConnectBack();
    window->Update();
    try {
        report->ExportTo(filters[kind], fileName);
    } catch (...) {
        window->Connect(report);
        window->Update();
        Application->ProcessMessages();
        throw;
    }
    window->Connect(report);
    window->Update();
    Application->ProcessMessages();
    // Opened only after a successful export and reconnect.
    OpenViewerExport(fileName);
}

void TfmFrviem::sbExitClick(TObject*) { Close(); }
