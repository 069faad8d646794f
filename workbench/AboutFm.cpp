#include "workbench/AboutFm.h"

#include "gmqlib/Gmqkeybd.h"
#include "win/Windows.h"
#include "workbench/MainImages.h"
#include "workbench/SayMsgFm.h"

TfmAbout* fmAbout = nullptr;

TQXGrad* NewHeaderBand(TForm* form) {
    auto* band = new TQXGrad(form);
    band->SetName("sngTop");
    band->SetParent(form);
    band->SetHeight(50);
    band->SetAlign(alTop);
    band->SetBorderColor(clSilver);
    band->SetGradColor(static_cast<TColor>(0xDADADA));
    band->SetDirection(grdrVert);
    return band;
}

TImage* NewHeaderPicture(TForm* form, void (*paint)(TBitmap* bitmap)) {
    auto* image = new TImage(form);
    image->SetName("img");
    image->SetParent(form);
    image->SetBounds(16, 8, 32, 32);
    image->SetTransparent(true);
    paint(image->Picture()->Bitmap());
    return image;
}

TLabel* NewLabel(TForm* form, const String& name, const TRect& bounds, const String& caption) {
    auto* label = new TLabel(form);
    label->SetName(name);
    label->SetParent(form);
    label->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    label->SetCaption(caption);
    return label;
}

TLabel* NewHeaderTitle(TForm* form, const String& caption) {
    TLabel* title = NewLabel(form, "Label1", Bounds(62, 9, 300, 16), caption);
    title->Font()->SetStyle(fsBold);
    title->Font()->SetHeight(-13);
    title->Font()->SetColor(clNavy);
    title->SetTransparent(true);
    return title;
}

TfmAbout::TfmAbout(TComponent* owner) : TForm(owner) {
    SetName("fmAbout");
    SetCaption("О программе");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    SetClientWidth(405);
    SetClientHeight(252);

    sngTop = NewHeaderBand(this);
    img = NewHeaderPicture(this, PaintAboutPicture);

    Label1 = NewHeaderTitle(this, "Orbelin 2.113");
    lblVer = NewLabel(this, "lblVer", Bounds(62, 29, 300, 13), "");
    lblVer->Font()->SetColor(clGray);
    lblVer->SetTransparent(true);
    Label4 = NewLabel(this, "Label4", Bounds(58, 64, 289, 33), "Создание, просмотр и редактирование отчетов.");
    Label4->SetAlignment(taCenter);
    Label4->SetWordWrap(true);
    ZJLabel1 = new TZJLabel(this);
    ZJLabel1->SetName("ZJLabel1");
    ZJLabel1->SetParent(this);
    ZJLabel1->SetBounds(58, 100, 289, 13);
    ZJLabel1->SetAlignment(taCenter);
    ZJLabel1->SetCaption("23.01.2014");
    ZJLabel1->Font()->SetColor(clGray);
    Label2 = NewLabel(this, "Label2", Bounds(24, 126, 357, 13), "Orbelin для Linux");
    Label5 = NewLabel(this, "Label5", Bounds(24, 144, 357, 13), "Разработка: команда Orbelin");
    Label6 = NewLabel(this, "Label6", Bounds(24, 162, 357, 13), "Вопросы и замечания присылайте на страницу проекта:");
    for (TLabel* label : {Label2, Label5, Label6}) label->SetAlignment(taCenter);

    lblWebAddress = new TZJClickLabel(this);
    lblWebAddress->SetName("lblWebAddress");
    lblWebAddress->SetParent(this);
    lblWebAddress->SetBounds(24, 180, 357, 13);
    lblWebAddress->SetAlignment(taCenter);
    lblWebAddress->SetCaption("https://orbelin.example.org");
    lblWebAddress->Font()->SetColor(clNavy);
    lblWebAddress->SetColorOver(clBlue);
    lblWebAddress->SetColorDown(clNavy);
    lblWebAddress->SetUnderlineOver(true);
    lblWebAddress->SetCursorOver(crHandPoint);
    lblWebAddress->OnClick = [this](TObject* sender) { lblWebAddressClick(sender); };
    lblWebAddress->OnDblClick = [this](TObject* sender) { lblWebAddressClick(sender); };

    bbOk = new TZJFBitBtn(this);
    bbOk->SetName("bbOk");
    bbOk->SetParent(this);
    bbOk->SetBounds(167, 208, 75, 22);
    bbOk->SetCaption("Ok");
    bbOk->SetHideFocusRect(true);
    StyleDialogButton(bbOk);
    bbOk->OnClick = [this](TObject* sender) { bbOkClick(sender); };

    if (!HasState(csDesigning)) SetKeyPreview(true);
    SetTop((Screen->Height() - Height()) >> 1);
    SetLeft((Screen->Width() - Width()) >> 1);
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
}

TfmAbout::~TfmAbout() {
    if (fmAbout == this) fmAbout = nullptr;
}

void TfmAbout::FormShow(TObject*) { lblVer->SetCaption("Версии генератора отчетов - 2.4 ... 4.15.6"); }

void TfmAbout::FormKeyPress(TObject*, char32_t& key) {
    if (key != 27 || gmqCtrlDown()) return;
    key = 0;
    Close();
}

void TfmAbout::bbOkClick(TObject*) { Close(); }

void TfmAbout::lblWebAddressClick(TObject*) {
    ShellExecuteA(nullptr, "open", lblWebAddress->Caption().c_str(), nullptr, nullptr, SW_SHOW);
}
