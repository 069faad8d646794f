#include "workbench/Frvm4Fm.h"

#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqfile.h"
#include "gmqlib/Gmqkeybd.h"
#include "gmqlib/Gmqlib.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/Frc4Fm.h"
#include "workbench/FrfindFm.h"
#include "workbench/MFm.h"
#include "workbench/SayMsgFm.h"
#include "workbench/ViewerImages.h"

#include <algorithm>
#include <cctype>
#include <memory>

TfmFrvm4* fmFrvm4 = nullptr;

namespace {

constexpr TColor kButtonShadow = static_cast<TColor>(0xA08D83);
constexpr TColor kMenuButtonShadow = static_cast<TColor>(0xC8AFA6);
constexpr TColor kWaitingZoomColor = static_cast<TColor>(0x808080);
constexpr int kChosenZooms[] = {500, 400, 250, 200, 150, 125, 75, 50, 25};
constexpr int kJpegQualities[] = {50, 60, 70, 80, 90, 100};
constexpr int kDefaultJpegQuality = 80;
constexpr int kDesignedWidth = 640;
constexpr int kDesignedHeight = 333;
const String kDefaultZoomTitle = "150%";

// The text without the first occurrence of the character.
String WithoutFirst(const String& text, char c) {
    String result = text;
    const std::size_t at = result.find(c);
    if (at != String::npos) result.erase(at, 1);
    return result;
}

void StyleButton(TQXCustomSpeedBtn* button, TColor shadow) {
    button->SetTransparent(true);
    button->SetGradient(true);
    button->SetBorderMouseColor(static_cast<TColor>(0xC08080));
    button->SetFillMouseColor(static_cast<TColor>(0xD2BDB5));
    button->SetFillDownColor(static_cast<TColor>(0xDBCABA));
    button->SetShadowColor(shadow);
}

void SetGlyph(TQXCustomSpeedBtn* button, TViewerPicture picture, int cells = 2) {
    TBitmap glyph;
    PaintViewerGlyph(&glyph, picture, cells);
    button->SetGlyph(&glyph);
}

void StyleFlatBar(TZJFPanel* panel, TColor centre) {
    panel->SetGradient(true);
    panel->SetGradPeripheralColor(static_cast<TColor>(0xDADADA));
    panel->SetGradCenterColor(centre);
}

TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const String& name, const String& caption,
                   int imageIndex = -1, TNotifyEvent onClick = nullptr) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetImageIndex(imageIndex);
    item->OnClick = std::move(onClick);
    parent->Add(item);
    return item;
}

// A radio item of the group; tag, when given, is the item's Tag.
TMenuItem* NewRadioItem(TComponent* owner, TMenuItem* parent, const String& name, const String& caption,
                        int groupIndex, int imageIndex, TNotifyEvent onClick, int tag = 0) {
    TMenuItem* item = NewItem(owner, parent, name, caption, imageIndex, std::move(onClick));
    item->SetRadioItem(true);
    item->SetGroupIndex(groupIndex);
    item->SetTag(tag);
    return item;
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
    if (!HasState(csDesigning)) SetKeyPreview(true);

    imlM256 = new TImageList(this);
    imlM256->SetName("imlM256");
    FillViewerMenuImages(imlM256);
    imlBtn = new TImageList(this);
    imlBtn->SetName("imlBtn");
    FillViewerButtonImages(imlBtn);
    CreateMenus();
    CreateToolBar();
    CreatePageBar();

    frPview = new TfrxPreview(this);
    frPview->SetName("frPview");
    frPview->SetParent(this);
    frPview->SetAlign(alClient);
    frPview->OnPageChanged = [this](TfrxPreview* sender, int pageNo) { frPviewPageChanged(sender, pageNo); };
    frPview->SetPopupMenu(popMenu);
    frDes = new TfrxReport(this);
    frDes->SetName("frDes");
    frDes->SetPreview(frPview);
    frExp = new TfrxReport(this);
    frExp->SetName("frExp");
    tm = new TTimer(this);
    tm->SetName("tm");
    tm->SetEnabled(false);
    tm->SetInterval(500);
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

TQXSpeedBmpBtn* TfmFrvm4::NewToolButton(TWinControl* parent, const String& name, int left, const String& hint,
                                        int picture, TNotifyEvent onClick) {
    auto* button = new TQXSpeedBmpBtn(this);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(left, parent == paNav ? 0 : 2, 23, 22);
    StyleButton(button, kButtonShadow);
    SetGlyph(button, static_cast<TViewerPicture>(picture));
    button->SetHint(hint);
    button->SetShowHint(true);
    button->OnClick = std::move(onClick);
    return button;
}

TQXMenuBtn* TfmFrvm4::NewSplitButton(const String& name, int left, const String& hint, TPopupMenu* menu,
                                     TNotifyEvent onClick) {
    auto* button = new TQXMenuBtn(this);
    button->SetName(name);
    button->SetParent(tbra);
    button->SetBounds(left, 2, 36, 22);
    StyleButton(button, kButtonShadow);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->SetDropdownMenu(menu);
    button->OnClick = std::move(onClick);
    return button;
}

TQXSpeedMenuBtn* TfmFrvm4::NewMenuButton(TWinControl* parent, const String& name, const TRect& bounds, int picture,
                                         int cells, TPopupMenu* menu) {
    auto* button = new TQXSpeedMenuBtn(this);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    StyleButton(button, kMenuButtonShadow);
    SetGlyph(button, static_cast<TViewerPicture>(picture), cells);
    button->SetDropdownMenu(menu);
    return button;
}

// The chosen-zoom box and the page label.
TQXRect* TfmFrvm4::NewBox(TWinControl* parent, const String& name, const TRect& bounds) {
    auto* box = new TQXRect(this);
    box->SetName(name);
    box->SetParent(parent);
    box->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    box->SetAlignment(taCenter);
    box->SetTitleMargin(4);
    box->SetBorderColor(clSilver);
    box->SetGradColor(clSilver);
    box->SetBrushColor(clWindow);
    box->SetShadowColor(static_cast<TColor>(0xDADADA));
    return box;
}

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
    for (const ZoomButton& z : zoomButtons) {
        z.button = new TQXBmpBtn(this);
        z.button->SetName(z.name);
        z.button->SetParent(tbra);
        z.button->SetBounds(z.left, 2, 23, 22);
        z.button->SetGroupIndex(1);
        StyleButton(z.button, kButtonShadow);
        SetGlyph(z.button, z.picture);
        z.button->SetHint(z.hint);
        z.button->SetShowHint(true);
        z.button->OnClick = [this, click = z.click](TObject* sender) { (this->*click)(sender); };
    }

    snrAny = NewBox(tbra, "snrAny", Bounds(128, 2, 47, 22));
    snrAny->SetTitle(kDefaultZoomTitle);
    sbAnyList = NewMenuButton(tbra, "sbAnyList", Bounds(176, 2, 14, 22), vpDropDown, 1, popAny);

    sbLoad = NewToolButton(tbra, "sbLoad", 203, "Открыть отчет", vpOpen, [this](TObject* s) { sbLoadClick(s); });
    sbSave = NewToolButton(tbra, "sbSave", 227, "Сохранить отчет", vpSave, [this](TObject* s) { sbSaveClick(s); });
    sbPrint = NewToolButton(tbra, "sbPrint", 263, "Печать отчета (Ctrl+P)", vpPrint,
                            [this](TObject* s) { sbPrintClick(s); });
    sbDesign = NewToolButton(tbra, "sbDesign", 299, "Редактировать отчет", vpDesign,
                             [this](TObject* s) { sbDesignClick(s); });
    sbFind = NewToolButton(tbra, "sbFind", 323, "Найти ...", vpFind, [this](TObject* s) { sbFindClick(s); });

    sbXls = NewSplitButton("sbXls", 359, "Экспорт в Excel", popXls, [this](TObject* s) { sbXlsClick(s); });
    sbRtf = NewSplitButton("sbRtf", 396, "Экспорт в RTF", popRtf, [this](TObject* s) { sbRtfClick(s); });
    sbPdf = NewToolButton(tbra, "sbPdf", 433, "Экспорт в PDF", vpPdf, [this](TObject* s) { sbPdfClick(s); });
    sbGif = NewToolButton(tbra, "sbGif", 457, "Экспорт в GIF", vpGif, [this](TObject* s) { sbGifClick(s); });

    sbExit = new TQXSpeedBtn(this);
    sbExit->SetName("sbExit");
    sbExit->SetParent(tbra);
    sbExit->SetBounds(493, 2, 75, 22);
    StyleButton(sbExit, kMenuButtonShadow);
    SetGlyph(sbExit, vpExit);
    TStringList caption;
    caption.Add("Закрыть");
    sbExit->SetCaption(&caption);
    sbExit->SetMargin(5);
    sbExit->SetSpacing(4);
    sbExit->SetShortKeyColor(clTeal);
    sbExit->SetShortKeyMargin(5);
    sbExit->OnClick = [this](TObject* s) { sbExitClick(s); };

    sbPar = NewMenuButton(tbrr, "sbPar", Bounds(15, 2, 21, 22), vpParams, 2, popPar);
    sbPar->SetHint("Параметры (F10)");
    sbPar->SetShowHint(true);
}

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
    paNav->SetBounds((paSb->Width() - 204) / 2, 2, 204, 22);
    sbFirst = NewToolButton(paNav, "sbFirst", 0, "Начало отчета", vpFirst, [this](TObject* s) { sbFirstClick(s); });
    sbPrev = NewToolButton(paNav, "sbPrev", 24, "Предыдущая страница", vpPrior, [this](TObject* s) { sbPrevClick(s); });
    snrPage = NewBox(paNav, "snrPage", Bounds(51, 0, 102, 22));
    sbNext = NewToolButton(paNav, "sbNext", 157, "Следующая страница", vpNext, [this](TObject* s) { sbNextClick(s); });
    sbLast = NewToolButton(paNav, "sbLast", 181, "Конец отчета", vpLast, [this](TObject* s) { sbLastClick(s); });
}

void TfmFrvm4::CreateMenus() {
    popMenu = new TQXPopupMenu(this);
    popMenu->SetName("popMenu");
    popMenu->OnPopup = [this](TObject* s) { popMenuPopup(s); };
    TMenuItem* items = popMenu->Items();
    popMenu100 = NewRadioItem(this, items, "popMenu100", "Реальный размер", 1, vpRealSize,
                              [this](TObject* s) { sb100Click(s); });
    popMenuFit = NewRadioItem(this, items, "popMenuFit", "Вся страница", 1, vpWholePage,
                              [this](TObject* s) { sbFitClick(s); });
    popMenuWidth = NewRadioItem(this, items, "popMenuWidth", "По ширине окна просмотра", 1, vpPageWidth,
                                [this](TObject* s) { sbWidthClick(s); });
    popMenuMany = NewRadioItem(this, items, "popMenuMany", "Несколько страниц", 1, vpManyPages,
                               [this](TObject* s) { sbManyClick(s); });
    // In the same radio group: checked while the chosen zoom is the mode, so that the menu never
    // shows another mode checked.
    popMenuAny = NewRadioItem(this, items, "popMenuAny", "Выбор масштаба", 1, vpChosenZoom, nullptr);
    N4 = NewItem(this, items, "N4", "-");
    popMenuPrint = NewItem(this, items, "popMenuPrint", "Печать", vpPrint, [this](TObject* s) { sbPrintClick(s); });
    popMenuPrint->SetGroupIndex(2);
    N1 = NewItem(this, items, "N1", "-");
    popMenuDesign = NewItem(this, items, "popMenuDesign", "Редактировать отчет", vpDesign,
                            [this](TObject* s) { sbDesignClick(s); });
    popMenuDesign->SetGroupIndex(3);

    popAny = new TQXPopupMenu(this);
    popAny->SetName("popAny");
    popAny->SetAlignment(paRight);
    popAny->SetAutoPopup(false);
    popAny->OnPopup = [this](TObject* s) { popAnyPopup(s); };
    for (int percent : kChosenZooms) {
        const String caption = IntToStr(percent) + "%";
        auto click = [this](TObject* s) { popAnyItemClick(s); };
        NewRadioItem(this, popAny->Items(), "popAny" + IntToStr(percent), caption, 0, -1, click, percent);
        NewRadioItem(this, popMenuAny, "popMenuAny" + IntToStr(percent), caption, 0, -1, click, percent);
    }

    popXls = new TQXPopupMenu(this);
    popXls->SetName("popXls");
    popXls->SetAutoPopup(false);
    popXlsOLE = NewItem(this, popXls->Items(), "popXlsOLE", "OLE - экспорт", vpExcelOle);
    popXlsXml = NewItem(this, popXls->Items(), "popXlsXml", "XML - экспорт", vpExcelXml);
    popRtf = new TQXPopupMenu(this);
    popRtf->SetName("popRtf");
    popRtf->SetAutoPopup(false);
    popRtfRTF = NewItem(this, popRtf->Items(), "popRtfRTF", "Word RTF", vpTableRtf);
    popRtfJPG = NewItem(this, popRtf->Items(), "popRtfJPG", "Jpeg RTF", vpPictureRtf);

    popPar = new TQXPopupMenu(this);
    popPar->SetName("popPar");
    popPar->SetAlignment(paRight);
    popPar->SetAutoPopup(false);
    popPar->OnPopup = [this](TObject* s) { popParPopup(s); };
    popParQuickEdit = NewItem(this, popPar->Items(), "popParQuickEdit", "Быстрое редактирование", -1,
                              [this](TObject* s) { popParQuickEditClick(s); });
    N3 = NewItem(this, popPar->Items(), "N3", "-");
    popParJpegQual = NewItem(this, popPar->Items(), "popParJpegQual", "Сжатие JPEG");
    for (int quality : kJpegQualities) {
        TMenuItem* item = NewRadioItem(this, popParJpegQual, "popParJpegQual" + IntToStr(quality),
                                       IntToStr(quality) + "%", 0, -1,
                                       [this](TObject* s) { popParJpegQualItemClick(s); }, quality);
        item->SetDefault(quality == kDefaultJpegQuality);
    }

    for (TQXPopupMenu* menu : {popMenu, popAny, popXls, popRtf, popPar}) {
        menu->SetImages(imlM256);
        menu->SetAutoHotkeys(maManual);
        StyleProgramMenu(menu);
    }
}

// ---------------------------------------------------------------------------------------------
// Settings

String TfmFrvm4::IniFileName() const {
    if (auto* main = dynamic_cast<TfmM*>(Owner())) return main->IniFileName;
    return fmM ? fmM->IniFileName : String();
}

TMenuItem* TfmFrvm4::ZoomItemFor(const String& prefix, const String& title) const {
    auto* item = dynamic_cast<TMenuItem*>(FindComponent(prefix + WithoutFirst(title, '%')));
    // Only the list's own items: "popAny" alone names the menu, "popMenuAny" its submenu.
    TMenuItem* list = prefix == "popAny" ? popAny->Items() : popMenuAny;
    return item && item->Parent() == list ? item : nullptr;
}

void TfmFrvm4::LoadSettings() {
    const String section = Name();
    TIniFile ini(IniFileName());
    const bool placed = ini.ValueExists(section, "FFWidth") || ini.ValueExists(section, "FFHeight");
    gmqRestoreFormPlacement(this, &ini, true, true);
    // Without a stored size the placement takes the smallest one, a strip of tool bars; the first
    // view keeps the window's own size, centred in the work area.
    if (!placed) {
        const TRect area = gmqGetWorkArea();
        const int width = std::min(kDesignedWidth, area.Width());
        const int height = std::min(kDesignedHeight, area.Height());
        SetBounds(area.left + (area.Width() - width) / 2, area.top + (area.Height() - height) / 2, width, height);
    }
    ZoomMode = ini.ReadInteger(section, "FFrvm4Btn", 1);
    LastIsXml = ini.ReadBool(section, "FLastIsXML", false);
    LastIsJpg = ini.ReadBool(section, "FLastIsJPG", false);
    QuickEdit = ini.ReadBool(section, "FQuickEdit", true);
    // A hand-edited value outside what an encoder takes is brought back within 1 .. 100.
    JpegQuality = std::clamp(ini.ReadInteger(section, "FJpegQual", kDefaultJpegQuality), 1, 100);
    TMenuItem* item = ZoomItemFor("popAny", ini.ReadString(section, "FAnyZoom", kDefaultZoomTitle));
    snrAny->SetTitle(item ? WithoutFirst(item->Caption(), '&') : kDefaultZoomTitle);
}

void TfmFrvm4::SaveSettings() {
    const String fileName = IniFileName();
    if (fileName.empty() || !gmqCanWriteFile(fileName, false)) return;
    const String section = Name();
    TIniFile ini(fileName);
    gmqSaveFormPlacement(this, &ini);
    ini.WriteInteger(section, "FFrvm4Btn", ZoomMode);
    ini.WriteBool(section, "FLastIsXML", LastIsXml);
    ini.WriteBool(section, "FLastIsJPG", LastIsJpg);
    ini.WriteBool(section, "FQuickEdit", QuickEdit);
    ini.WriteInteger(section, "FJpegQual", JpegQuality);
    ini.WriteString(section, "FAnyZoom", snrAny->Title());
    // The file is replaced as the object goes; a file that cannot be replaced stays whole, the
    // failure is told on standard error and the window closes all the same.
}

// ---------------------------------------------------------------------------------------------
// Showing, activation, closing

void TfmFrvm4::FormShow(TObject*) {
    LoadSettings();
    if (frPview->Report() && frPview->Report()->PreviewPages()->Count() > 0) frPview->Report()->ShowPreparedReport();
    UpdateCaption();
    UpdateXlsButton();
    UpdateRtfButton();
    if (PageCount() < 2 && ZoomMode == 4) ZoomMode = 1;
    struct Mode {
        TQXBmpBtn* button;
        TMenuItem* item;
        void (TfmFrvm4::*click)(TObject*);
    };
    const Mode modes[] = {{sbFit, popMenuFit, &TfmFrvm4::sbFitClick},
                          {sbWidth, popMenuWidth, &TfmFrvm4::sbWidthClick},
                          {sbMany, popMenuMany, &TfmFrvm4::sbManyClick}};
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
    sbDesign->SetEnabled(AllowDesign);
    sbDesign->SetShowHint(AllowDesign);
    popMenuDesign->SetEnabled(sbDesign->Enabled());
    for (TQXCustomSpeedBtn* button : {static_cast<TQXCustomSpeedBtn*>(sbXls), static_cast<TQXCustomSpeedBtn*>(sbRtf),
                                      static_cast<TQXCustomSpeedBtn*>(sbGif)}) {
        button->SetEnabled(AllowExport);
        button->SetShowHint(AllowExport);
    }
    popParJpegQual->SetEnabled(AllowExport);
    sbLoad->SetEnabled(AllowOpen);
    sbSave->SetEnabled(AllowSave);
    gmqFocusControl(frPview);
    gmqRestoreWindowState(this, IniFileName());
}

void TfmFrvm4::FormActivate(TObject*) {
    UpdateButtons();
    gmqKillHintWindow();
}

void TfmFrvm4::FormDeactivate(TObject*) { gmqKillHintWindow(); }

void TfmFrvm4::FormClose(TObject*, TCloseAction&) { SaveSettings(); }

void TfmFrvm4::UpdateCaption() {
    String caption = "Просмотр";
    if (!ReportFileName.empty())
        caption += gmqsSpacedDash + (ShowFullPath ? ReportFileName : ExtractFileName(ReportFileName));
    SetCaption(caption);
}

void TfmFrvm4::UpdateButtons() {
    const bool printable = PageCount() > 0;
    sbPrint->SetEnabled(printable);
    popMenuPrint->SetEnabled(printable);
}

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

void TfmFrvm4::FormResize(TObject*) { paNav->SetLeft((paSb->Width() - paNav->Width()) / 2); }

// ---------------------------------------------------------------------------------------------
// Keys and the wheel

void TfmFrvm4::FormKeyDown(TObject*, WORD& key, TShiftState shift) {
    if (!PagesBound()) return;
    const bool ctrl = (shift & ssCtrl) != 0;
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
        const char letter = static_cast<char>(std::toupper(key & 0xFF));
        for (const Command& c : commands) {
            if (c.letter != letter) continue;
            key = 0;
            if (c.button->Enabled()) (this->*c.click)(c.button);
            break;
        }
    }
}

void TfmFrvm4::FormKeyPress(TObject*, char32_t& key) {
    if (key != 27 || gmqCtrlDown()) return;
    key = 0;
    Close();
}

void TfmFrvm4::FormMouseWheel(TObject*, TShiftState, int wheelDelta, TPoint, bool&) {
    frPview->MouseWheelScroll(wheelDelta, false, false);
}

// ---------------------------------------------------------------------------------------------
// Zoom

void TfmFrvm4::ApplyFixedZoom(TObject* sender, int mode, const std::function<void()>& zoom) {
    TQXBmpBtn* const buttons[] = {sb100, sbFit, sbWidth, sbMany};
    TMenuItem* const items[] = {popMenu100, popMenuFit, popMenuWidth, popMenuMany};
    zoom();
    ZoomMode = mode;
    items[mode - 1]->SetChecked(true);
    if (dynamic_cast<TMenuItem*>(sender)) buttons[mode - 1]->SetDown(true);
    SetZoomBoxColor(kWaitingZoomColor);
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
    const int percent = StrToIntDef(WithoutFirst(snrAny->Title(), '%'), 150);
    frPview->SetZoom(percent / 100.0);
    ZoomMode = 5;
    popMenuAny->SetChecked(true);
    SetZoomBoxColor(clBlack);
    if (!sbAny->Down()) sbAny->SetDown(true);
}

void TfmFrvm4::popAnyItemClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    snrAny->SetTitle(WithoutFirst(item->Caption(), '&'));
    if (sbAny->Down()) sbAnyClick(sender);
}

void TfmFrvm4::CheckZoomItem(const String& prefix) {
    if (TMenuItem* item = ZoomItemFor(prefix, snrAny->Title())) item->SetChecked(true);
}

void TfmFrvm4::popAnyPopup(TObject*) { CheckZoomItem("popAny"); }

void TfmFrvm4::popMenuPopup(TObject*) { CheckZoomItem("popMenuAny"); }

// ---------------------------------------------------------------------------------------------
// Pages

void TfmFrvm4::frPviewPageChanged(TfrxPreview*, int pageNo) {
    const int count = PageCount();
    snrPage->SetTitle(count > 0 ? IntToStr(pageNo) + " из " + IntToStr(count) : String());
}

void TfmFrvm4::sbFirstClick(TObject*) { frPview->First(); }

void TfmFrvm4::sbPrevClick(TObject*) { frPview->Prior(); }

void TfmFrvm4::sbNextClick(TObject*) { frPview->Next(); }

void TfmFrvm4::sbLastClick(TObject*) { frPview->Last(); }

// ---------------------------------------------------------------------------------------------
// Commands

void TfmFrvm4::sbPrintClick(TObject*) { frPview->Print(); }

// Only an edited page is written back: a designer closed without a change leaves the file alone.
void TfmFrvm4::sbDesignClick(TObject*) {
    if (frPview->Edit()) SaveBack();
}

void TfmFrvm4::NotFound() { gmqSayInfo(gmqsSearch, gmqsNotFound + gmqsDoubleExclamation); }

void TfmFrvm4::sbFindClick(TObject*) {
    {
        std::unique_ptr<TfmFrfind> dialog(new TfmFrfind(this));
        fmFrfind = dialog.get();
        struct Ending {
            TfmFrvm4* viewer;
            ~Ending() {
                fmFrfind = nullptr;
                viewer->Update();
            }
        } ending{this};
        dialog->SearchText = SearchText;
        dialog->SearchCaseSensitive = SearchCaseSensitive;
        dialog->SearchFromStart = !frPview->FindTextFound();
        LastModalResult = dialog->ShowModal();
        if (LastModalResult == mrOk) {
            SearchText = dialog->SearchText;
            SearchCaseSensitive = dialog->SearchCaseSensitive;
            SearchFromStart = dialog->SearchFromStart;
        }
    }
    if (LastModalResult != mrOk) return;
    frPview->FindText(SearchText, SearchFromStart, SearchCaseSensitive);
    if (!frPview->FindTextFound()) NotFound();
}

void TfmFrvm4::sbExitClick(TObject*) { Close(); }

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
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) JpegQuality = item->Tag();
}

// ---------------------------------------------------------------------------------------------
// The file side

void TfmFrvm4::SaveBack() {
    if (ReportFileName.empty() || !gmqFileExists(ReportFileName)) return;
    const String ext = AnsiLowerCase(ExtractFileExt(ReportFileName));
    if (ext == ".fp3") frDes->PreviewPages()->SaveToFile(ReportFileName);
    else if (ext == ".f3z" && fmFrc4) fmFrc4->SaveCompressedReport(ReportFileName, frPview);
}

void TfmFrvm4::sbLoadClick(TObject*) {}

void TfmFrvm4::sbSaveClick(TObject*) {}

void TfmFrvm4::sbXlsClick(TObject*) {}

void TfmFrvm4::sbRtfClick(TObject*) {}

void TfmFrvm4::sbPdfClick(TObject*) {}

void TfmFrvm4::sbGifClick(TObject*) {}
