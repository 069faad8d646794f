/*
 * Builds the text editor window in code: a tool bar panel holding a font list, a size list, bold
 * and wrap toggles and exit and Ok buttons, above a memo that fills the rest. Each control comes
 * from Make, which leaves it loading until the constructor's last loop ends loading for all of
 * them together. FormShow reads the settings and pushes each one into the memo by calling the same
 * handler the control would call, and FormClose writes them back. Every handler acts only on the
 * memo's font or scroll bars, or on the modal result.
 */
#include "workbench/Fred4Fm.h"

#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqfile.h"
#include "gmqlib/Gmqlib.h"
#include "qxlib/QXButtons.h"
#include "vcl/ImgList.h"
#include "vcl/IniFiles.h"
#include "workbench/MainImages.h"
#include "zjlib/ZJFComboBox.h"
#include "zjlib/ZJFFontCombo.h"
#include "zjlib/ZJFMemo.h"
#include "zjlib/ZJFPanel.h"

#include <cstdio>
#include <functional>
#include <vector>

// The single shared editor window; the destructor sets this back to null only when it still points
// at the window being destroyed.
TfmFred4* fmFred4 = nullptr;

namespace {

// Settings go under this section; the keys are FontName, FontSize, FBold and FWrap.
const char* const kSection = "fmFred4";
const char* const kDefaultFont = "Arial";
const char* const kDefaultSize = "10";
// The sizes the size list offers; index 2, "10", is where LoadSettings falls back.
const char* const kSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18"};
constexpr TColor kColorFocused = 0xEAFFFF;
constexpr TColor kColorDisabled = 0xEAF3F4;
constexpr TColor kGlyphKey = clFuchsia;

// A 16 x 16 glyph on the key colour, which its bottom-left pixel names.
void SetGlyph(TQXCustomSpeedBtn* button, const std::function<void(TCanvas*)>& paint) {
    TBitmap glyph;
    glyph.SetSize(16, 16);
    TCanvas* canvas = glyph.Canvas();
    canvas->Brush()->SetColor(kGlyphKey);
    canvas->FillRect(Rect(0, 0, 16, 16));
    paint(canvas);
    // The paint step may have drawn over pixel (0, 15). Setting it back to the key colour keeps
    // the transparent colour that this pixel names; otherwise whatever colour was painted there
    // would turn transparent across the glyph.
    canvas->SetPixels(0, 15, kGlyphKey);
    button->SetGlyph(&glyph);
}

// Bold: a heavy letter Ж.
void PaintBold(TCanvas* canvas) {
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetName(kDefaultFont);
    // A negative height gives the character height in pixels, so the letter is 13 pixels high
    // inside the 16-pixel glyph.
    canvas->Font()->SetHeight(-13);
    canvas->Font()->SetStyle(fsBold);
    canvas->Font()->SetColor(clBlack);
    canvas->TextOut(2, 1, "Ж");
}

// Word wrap: lines of text and an arrow bending back to the start of the next line.
void PaintWrap(TCanvas* canvas) {
    canvas->Pen()->SetColor(clBlack);
    for (int y : {3, 7}) {
        canvas->MoveTo(1, y);
        canvas->LineTo(14, y);
    }
    canvas->MoveTo(1, 11);
    canvas->LineTo(6, 11);
    canvas->Pen()->SetColor(clNavy);
    canvas->MoveTo(14, 7);
    canvas->LineTo(14, 11);
    canvas->LineTo(9, 11);
    canvas->MoveTo(11, 9);
    canvas->LineTo(9, 11);
    canvas->LineTo(12, 14);
}

// Ok: a green tick.
void PaintOk(TCanvas* canvas) {
    canvas->Pen()->SetColor(clGreen);
    // Two passes, the second one pixel lower, give a tick two pixels thick.
    for (int i = 0; i < 2; ++i) {
        canvas->MoveTo(3, 8 + i);
        canvas->LineTo(6, 11 + i);
        canvas->LineTo(13, 4 + i);
    }
}

// Exit: the main window's door with an arrow.
void PaintExit(TQXCustomSpeedBtn* button) {
    TImageList images(nullptr);
    FillMainImages(&images);
    TBitmap glyph;
    // The glyph is image 0 of the main window's image list.
    images.GetBitmap(0, &glyph);
    button->SetGlyph(&glyph);
}

template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    T* control = new T(owner);
    // The control stays in its loading state until the loop at the end of the constructor calls
    // EndLoading. A control made through Make but left out of that loop never leaves it.
    control->BeginLoading();
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

template <class Button>
Button* MakeToolButton(TComponent* owner, TWinControl* parent, const char* name, int left, int width) {
    // Top 2 and height 21 place the button inside the 25-pixel tool bar panel.
    auto* button = Make<Button>(owner, parent, name, left, 2, width, 21);
    button->SetTransparent(true);
    button->SetGradient(true);
    return button;
}

template <class Combo>
void SetFlatColours(Combo* combo) {
    combo->SetColorFocused(kColorFocused);
    combo->SetColorDisabled(kColorDisabled);
    combo->SetBarColor1(static_cast<TColor>(0xB56A6A));
    combo->SetBarColor2(static_cast<TColor>(0xC99292));
}

}  // namespace

// The window as its form resource makes it: the components with their properties, then each
// told that it is loaded.
TfmFred4::TfmFred4(TComponent* owner) : TForm(owner) {
    SetName("fmFred4");
    SetCaption("Редактор текста");
    SetBounds(0, 0, 370, 147);
    Constraints().MinWidth = 370;
    Constraints().MinHeight = 120;
    SetPosition(poScreenCenter);
    // Key preview is switched on only at run time, not while the form is being designed.
    SetKeyPreview(!HasState(csDesigning));
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };

    // The panel takes the top edge, and the memo, aligned to the client area, fills everything
    // below it.
    pacb = Make<TZJFPanel>(this, this, "pacb", 0, 0, 362, 25);
    pacb->SetAlign(alTop);
    pacb->SetGradient(true);

    cbName = Make<TZJFFontCombo>(this, pacb, "cbName", 4, 2, 145, 21);
    cbName->SetCellHints(true);
    cbName->SetGradient(true);
    cbName->SetHintFontSize(14);
    cbName->SetDropDownCount(12);
    SetFlatColours(cbName);
    cbName->OnChange = [this](TObject* sender) { cbNameChange(sender); };
    cbName->OnCloseUp = [this](TObject* sender) { cbNameCloseUp(sender); };

    cbSize = Make<TZJFComboBox>(this, pacb, "cbSize", 152, 2, 49, 21);
    cbSize->SetStyle(csOwnerDrawFixed);
    cbSize->SetItemHeight(15);
    for (const char* size : kSizes) cbSize->Items()->Add(size);
    cbSize->SetGradient(true);
    SetFlatColours(cbSize);
    cbSize->OnChange = [this](TObject* sender) { cbSizeChange(sender); };
    cbSize->OnCloseUp = [this](TObject* sender) { cbSizeCloseUp(sender); };

    sbBold = MakeToolButton<TQXBmpBtn>(this, pacb, "sbBold", 204, 23);
    // Bold and wrap each have their own group index, so pressing one never lifts the other.
    sbBold->SetGroupIndex(1);
    SetGlyph(sbBold, PaintBold);
    sbBold->OnClick = [this](TObject* sender) { sbBoldClick(sender); };

    sbWrap = MakeToolButton<TQXBmpBtn>(this, pacb, "sbWrap", 236, 23);
    sbWrap->SetGroupIndex(2);
    SetGlyph(sbWrap, PaintWrap);
    sbWrap->OnClick = [this](TObject* sender) { sbWrapClick(sender); };

    sbExit = MakeToolButton<TQXSpeedBmpBtn>(this, pacb, "sbExit", 284, 23);
    PaintExit(sbExit);
    sbExit->OnClick = [this](TObject* sender) { sbExitClick(sender); };

    sbOk = MakeToolButton<TQXSpeedBtn>(this, pacb, "sbOk", 308, 49);
    TStringList caption;
    caption.Add("Ok");
    sbOk->SetCaption(&caption);
    sbOk->SetMargin(8);
    sbOk->SetSpacing(4);
    SetGlyph(sbOk, PaintOk);
    sbOk->OnClick = [this](TObject* sender) { sbOkClick(sender); };

    me = Make<TZJFMemo>(this, this, "me", 0, 25, 362, 95);
    me->SetAlign(alClient);
    me->SetHideSelection(false);
    me->SetScrollBars(ssVertical);
    me->SetColorFocused(kColorFocused);
    me->SetColorDisabled(kColorDisabled);

    // Loading ends only after every property and handler is set, and it ends for all eight
    // controls in one pass.
    for (TComponent* component : std::vector<TComponent*>{pacb, cbName, cbSize, sbBold, sbWrap, sbExit, sbOk, me})
        component->EndLoading();
}

TfmFred4::~TfmFred4() {
    if (fmFred4 == this) fmFred4 = nullptr;
}

void TfmFred4::FormShow(TObject*) {
    // Settings come first so the memo already has its font and wrap mode when it takes focus and
    // the window state is restored.
    LoadSettings();
    gmqFocusControl(me);
    gmqRestoreWindowState(this, IniFileName);
}

void TfmFred4::FormClose(TObject*, TCloseAction&) { SaveSettings(); }

void TfmFred4::LoadSettings() {
    TIniFile ini(IniFileName);
    gmqRestoreFormPlacement(this, &ini, true, true);

    const String font = ini.ReadString(kSection, "FontName", kDefaultFont);
    // A font name that is missing from the list gives IndexOf -1, so the memo falls back to Arial.
    cbName->SetFontName(cbName->Items()->IndexOf(font) >= 0 ? font : String(kDefaultFont));
    // The handler is called directly, so the memo takes the font that was just chosen.
    cbNameChange(cbName);

    const String size = ini.ReadString(kSection, "FontSize", kDefaultSize);
    // A stored "12" matches index 4; a stored "13" matches nothing, so index 2 ("10") stays
    // chosen.
    int chosen = 2;
    for (int i = 0; i < cbSize->Items()->Count(); ++i)
        if (cbSize->Items()->Strings(i) == size) chosen = i;
    cbSize->SetItemIndex(chosen);
    cbSizeChange(cbSize);

    sbBold->SetDown(ini.ReadBool(kSection, "FBold", false));
    // The button state is set first, and then the click handler applies it to the memo; the same
    // pairing follows for wrap, which defaults to on.
    sbBoldClick(sbBold);
    sbWrap->SetDown(ini.ReadBool(kSection, "FWrap", true));
    sbWrapClick(sbWrap);
}

void TfmFred4::SaveSettings() {
    // Nothing is written, not even the placement, when the settings file cannot be written.
    if (!gmqCanWriteFile(IniFileName, false)) return;
    TIniFile ini(IniFileName);
    gmqSaveFormPlacement(this, &ini);
    ini.WriteString(kSection, "FontName", cbName->GetFontName());
    ini.WriteString(kSection, "FontSize", cbSize->Text());
    ini.WriteBool(kSection, "FBold", sbBold->Down());
    ini.WriteBool(kSection, "FWrap", sbWrap->Down());
    // Closing goes on when the file cannot be replaced: the old file stays whole.
    try {
        ini.UpdateFile();
    } catch (const EIniFileException& e) {
        std::fprintf(stderr, "Orbelin: настройки редактора не сохранены (%s)\n", e.what());
    }
}

void TfmFred4::cbNameChange(TObject*) { me->Font()->SetName(cbName->GetFontName()); }

// The size list holds only whole numbers, so its text converts directly to a point size.
void TfmFred4::cbSizeChange(TObject*) { me->Font()->SetSize(gmqStrToInt(cbSize->Text())); }

void TfmFred4::sbBoldClick(TObject*) {
    TFontStyles style = me->Font()->Style();
    // Only fsBold is added or removed; any other styles the memo font has are kept.
    me->Font()->SetStyle(sbBold->Down() ? style + fsBold : style - fsBold);
}

// Wrapped lines have a vertical scroll bar only; both scroll bars switch wrapping off.
void TfmFred4::sbWrapClick(TObject*) { me->SetScrollBars(sbWrap->Down() ? ssVertical : ssBoth); }

// After either list closes up, focus returns to the memo so typing can go on.
void TfmFred4::cbNameCloseUp(TObject*) { gmqFocusControl(me); }

void TfmFred4::cbSizeCloseUp(TObject*) { gmqFocusControl(me); }

// mrOk ends the modal show; the caller then reads the memo's text.
void TfmFred4::sbOkClick(TObject*) { SetModalResult(mrOk); }

void TfmFred4::sbExitClick(TObject*) { SetModalResult(mrCancel); }
