#include "zjlib/unit_DialogsEx.h"

#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <cstring>
#include <memory>

namespace {

constexpr const char* kTemplateName = "DLGTEMPLATE";
constexpr const char* kPreviewText = "Preview";
constexpr const char* kPictureSize = " (%dx%d)";

// The system shows the places bar from Windows 2000 (NT 5) and Windows ME (9x 4.90) on.
bool PlacesBarAvailable() {
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(&info)) return false;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) return info.dwMajorVersion >= 5;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        return info.dwMajorVersion >= 4 && info.dwMinorVersion >= 90;
    return false;
}

// The template of the picture dialogs: the standard controls on the left, the preview's room on
// the right; 316 x 76 dialog units of 8-point "MS Sans Serif", the controls in 204 x 76 of them.
void AddPictureTemplate() {
    static const bool added = [] {
        VclDialogTemplate dialogTemplate;
        dialogTemplate.size = SIZE{316, 76};
        dialogTemplate.standardControls = RECT{0, 0, 204, 76};
        vclAddDialogTemplate(kTemplateName, dialogTemplate);
        return true;
    }();
    (void)added;
}

// The preview button's glyph: a magnifier, 16 x 16.
void PaintPreviewGlyph(TBitmap* glyph) {
    glyph->SetSize(16, 16);
    TCanvas* canvas = glyph->Canvas();
    canvas->Brush()->SetColor(clOlive);
    canvas->FillRect(Rect(0, 0, 16, 16));
    canvas->Brush()->SetColor(clAqua);
    canvas->Pen()->SetColor(clNavy);
    canvas->Ellipse(1, 1, 11, 11);
    canvas->Pen()->SetColor(clMaroon);
    canvas->Pen()->SetWidth(2);
    canvas->MoveTo(10, 10);
    canvas->LineTo(14, 14);
}

TPanel* NewPanel(TComponent* owner, const String& name, const TRect& bounds) {
    auto* panel = new TPanel(owner);
    panel->SetName(name);
    panel->SetCaption("");
    panel->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    return panel;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TOpenDialogEx, TSaveDialogEx

// The dialog function gets the full structure, zero past the caller's part, and the caller gets
// its part back with the dialog's answers.
BOOL TOpenDialogEx::TaskModalDialog(TOpenFileNameFunc func, OPENFILENAMEA& ofn) {
    OPENFILENAMEA full;
    std::memset(static_cast<void*>(&full), 0, sizeof full);
    std::memcpy(static_cast<void*>(&full), &ofn, OPENFILENAME_SIZE_VERSION_400);
    if (PlacesBarAvailable()) full.lStructSize = sizeof(OPENFILENAMEA);
    const BOOL result = TOpenDialog::TaskModalDialog(func, full);
    std::memcpy(static_cast<void*>(&ofn), &full, OPENFILENAME_SIZE_VERSION_400);
    return result;
}

bool TSaveDialogEx::Execute() { return DoExecute(GetSaveFileNameA); }

// ---------------------------------------------------------------------------------------------
// TOpenPictureDialogEx, TSavePictureDialogEx

TOpenPictureDialogEx::TOpenPictureDialogEx(TComponent* owner) : TOpenDialogEx(owner) {
    SetFilter(GraphicFilter());
    FPicture = new TPicture;

    FPicturePanel = NewPanel(this, "PicturePanel", Bounds(204, 5, 169, 262));
    FPicturePanel->SetBevelOuter(bvNone);
    FPicturePanel->SetBorderWidth(9);
    FPicturePanel->SetTabOrder(1);

    FPictureLabel = new TLabel(this);
    FPictureLabel->SetName("PictureLabel");
    FPictureLabel->SetCaption("");
    FPictureLabel->SetBounds(6, 6, 157, 23);
    FPictureLabel->SetAlign(alTop);
    FPictureLabel->SetParent(FPicturePanel);

    FPreviewButton = new TSpeedButton(this);
    FPreviewButton->SetName("PreviewButton");
    FPreviewButton->SetFlat(true);
    FPreviewButton->SetBounds(77, 1, 23, 22);
    FPreviewButton->SetEnabled(false);
    TBitmap glyph;
    PaintPreviewGlyph(&glyph);
    FPreviewButton->SetGlyph(&glyph);
    FPreviewButton->SetHint(kPreviewText);
    FPreviewButton->SetShowHint(true);
    FPreviewButton->OnClick = [this](TObject* sender) { PreviewClick(sender); };
    FPreviewButton->SetParent(FPicturePanel);

    FPaintPanel = NewPanel(this, "PaintPanel", Bounds(6, 29, 157, 207));
    FPaintPanel->SetAlign(alClient);
    FPaintPanel->SetBevelInner(bvRaised);
    FPaintPanel->SetBevelOuter(bvLowered);
    FPaintPanel->SetTabOrder(0);
    FPaintPanel->SetParent(FPicturePanel);

    FPaintBox = new TPaintBox(this);
    FPaintBox->SetName("PaintBox");
    FPaintBox->SetBounds(0, 0, 153, 203);
    FPaintBox->SetAlign(alClient);
    FPaintBox->OnDblClick = [this](TObject* sender) { PreviewClick(sender); };
    FPaintBox->OnPaint = [this](TObject* sender) { PaintBoxPaint(sender); };
    FPaintBox->SetParent(FPaintPanel);
}

TOpenPictureDialogEx::~TOpenPictureDialogEx() {
    Destroying();
    delete FPaintBox;
    delete FPaintPanel;
    delete FPreviewButton;
    delete FPictureLabel;
    delete FPicturePanel;
    delete FPicture;
}

void TOpenPictureDialogEx::ChooseTemplate() {
    AddPictureTemplate();
    SetTemplate(NewStyleControls && !(Options() & ofOldStyleDialog) ? kTemplateName : "");
}

bool TOpenPictureDialogEx::Execute() {
    ChooseTemplate();
    return TOpenDialogEx::Execute();
}

bool TSavePictureDialogEx::Execute() {
    ChooseTemplate();
    return DoExecute(GetSaveFileNameA);
}

// The pane takes the dialog's room right of the standard controls.
void TOpenPictureDialogEx::DoShow() {
    RECT client{};
    GetClientRect(Handle(), &client);
    TRect preview = client;
    const TRect standard = GetStaticRect();
    preview.left = standard.left + (standard.right - standard.left);
    preview.top += 4;
    FPicturePanel->SetBounds(preview.left, preview.top, preview.Width(), preview.Height());
    FPreviewButton->SetLeft(FPaintPanel->BoundsRect().right - FPreviewButton->Width() - 2);
    FPicture->Assign(nullptr);
    FPicturePanel->SetParentWindow(Handle());
    TOpenDialogEx::DoShow();
}

void TOpenPictureDialogEx::DoClose() {
    TOpenDialogEx::DoClose();
    if (Application) Application->CancelHint();
}

// A file that cannot be read as a picture empties the pane without a word.
void TOpenPictureDialogEx::DoSelectionChange() {
    const String name = FileName();
    bool valid = FileExists(name) && GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (valid) {
        try {
            FPicture->LoadFromFile(name);
            FPictureLabel->SetCaption(Format(kPictureSize, {FPicture->Width(), FPicture->Height()}));
            FPreviewButton->SetEnabled(true);
        } catch (const std::exception&) {
            valid = false;
        }
    }
    if (!valid) {
        FPictureLabel->SetCaption("");
        FPreviewButton->SetEnabled(false);
        FPicture->Assign(nullptr);
    }
    FPaintBox->Invalidate();
    TOpenDialogEx::DoSelectionChange();
}

// A picture larger than the pane fits by the tighter of the two directions, so that a wide
// picture in a wide pane keeps within its height too.
void TOpenPictureDialogEx::PaintBoxPaint(TObject*) {
    TCanvas* canvas = FPaintBox->Canvas();
    canvas->Brush()->SetColor(FPaintBox->Color());
    TRect r = FPaintBox->ClientRect();
    const int width = FPicture->Width(), height = FPicture->Height();
    if (width == 0) return;
    if (width > r.Width() || height > r.Height()) {
        if (static_cast<long long>(width) * r.Height() > static_cast<long long>(height) * r.Width())
            r.bottom = r.top + MulDiv(height, r.Width(), width);
        else
            r.right = r.left + MulDiv(width, r.Height(), height);
        canvas->StretchDraw(r, FPicture->Graphic());
    } else {
        canvas->Draw(r.left + (r.Width() - width) / 2, r.top + (r.Height() - height) / 2, FPicture->Graphic());
    }
}

void TOpenPictureDialogEx::PreviewClick(TObject*) {
    std::unique_ptr<TForm> form(new TForm(this));
    form->SetName("PreviewForm");
    form->SetCaption(kPreviewText);
    form->SetBorderStyle(bsSizeToolWin);
    form->SetKeyPreview(true);
    form->SetPosition(poScreenCenter);
    TForm* shown = form.get();
    form->OnKeyPress = [shown](TObject*, char32_t& key) {
        if (key == 27) shown->Close();
    };
    TPanel* panel = NewPanel(form.get(), "Panel", Bounds(0, 0, 185, 41));
    panel->SetParent(form.get());
    panel->SetAlign(alClient);
    panel->SetBevelOuter(bvNone);
    panel->SetBorderStyle(bsSingle);
    panel->SetBorderWidth(5);
    panel->SetColor(clWindow);
    auto* image = new TImage(form.get());
    image->SetName("Image");
    image->SetParent(panel);
    image->SetAlign(alClient);
    image->SetStretch(true);
    image->Picture()->Assign(FPicture);
    if (FPicture->Width() == 0) return;
    // The panel's border counts in its client size once its window exists.
    panel->HandleNeeded();
    form->SetClientWidth(form->ClientWidth() - panel->ClientWidth() + FPicture->Width() + 10);
    form->SetClientHeight(form->ClientHeight() - panel->ClientHeight() + FPicture->Height() + 10);
    form->ShowModal();
}
