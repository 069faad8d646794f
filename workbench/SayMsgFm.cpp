#include "workbench/SayMsgFm.h"

#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqkeybd.h"
#include "gmqlib/Gmqlib.h"
#include "win/Gdi.h"
#include "workbench/MainImages.h"

#include <iterator>
#include <memory>

TfmSayMsg* fmSayMsg = nullptr;

namespace {

struct Tone {
    WORD frequency;
    DWORD duration;
};

// The tones of kinds 0 to 4.
constexpr Tone Tones[] = {{300, 200}, {200, 200}, {100, 200}, {400, 200}, {3000, 20}};

constexpr int ButtonGap = 8;

}  // namespace

void StyleDialogButton(TZJFBitBtn* button) {
    button->SetGradient(true);
    button->SetBorderMouseColor(static_cast<TColor>(0xA7A7A7));
    button->SetBorderActiveColor(static_cast<TColor>(0xA7A7A7));
    button->SetBorderInactiveColor(static_cast<TColor>(0xA7A7A7));
    button->SetBorderDottedColor(static_cast<TColor>(0xE3F0F2));
    button->SetFillMouseColor(static_cast<TColor>(0xD8D8D8));
    button->SetFillActiveColor(static_cast<TColor>(0xE2E2E2));
    button->SetFillInactiveColor(static_cast<TColor>(0xE2E2E2));
    button->SetFillDisableColor(static_cast<TColor>(0xE2E2E2));
    button->SetFillPressedColor(static_cast<TColor>(0xEAEAEA));
    button->SetBRShadowColor(static_cast<TColor>(0xDADADA));
    button->SetFontActiveColor(clBtnText);
    button->SetFontInactiveColor(clBtnText);
    button->Font()->SetColor(clBtnText);
}

TfmSayMsg::TfmSayMsg(TComponent* owner) : TForm(owner) {
    SetName("fmSayMsg");
    gmqSetFormStarting(this);
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    SetClientWidth(442);
    SetClientHeight(95);
    if (!HasState(csDesigning)) SetKeyPreview(true);

    svfrAll = new TZJFRect(this);
    svfrAll->SetName("svfrAll");
    svfrAll->SetParent(this);
    svfrAll->SetAlign(alClient);
    svfrAll->SetGradient(true);
    svfrAll->SetDirection(grdVert);
    svfrAll->SetTwoStep(true);
    svfrAll->SetTwoPercent(50);
    svfrAll->SetLightToDark(true);
    svfrAll->SetBrushColor(clBtnFace);
    svfrAll->SetBrushColor1(clWindow);
    svfrAll->SetBrushColor2(static_cast<TColor>(0xF2F2F2));
    svfrAll->SetBrushColor3(clSilver);
    svfrAll->SetBorderColor(clSilver);
    svfrAll->SetShadowColor(clSilver);

    lblMess = new TZJLabel(this);
    lblMess->SetName("lblMess");
    lblMess->SetParent(this);
    lblMess->SetBounds(96, 16, 329, 33);
    lblMess->SetAnchors(akLeft | akTop | akRight | akBottom);
    lblMess->SetWordWrap(true);
    lblMess->SetTransparent(true);
    lblMess->SetStyle(lsNormal);

    img = new TImage(this);
    img->SetName("img");
    img->SetParent(this);
    img->SetBounds(24, 16, 32, 32);
    img->SetTransparent(true);

    bbOk = new TZJFBitBtn(this);
    bbOk->SetName("bbOk");
    bbExit = new TZJFBitBtn(this);
    bbExit->SetName("bbExit");
    for (TZJFBitBtn* button : {bbOk, bbExit}) {
        button->SetParent(this);
        button->SetBounds(0, 62, 75, 22);
        button->SetAnchors(akLeft | akBottom);
        StyleDialogButton(button);
    }
    bbOk->OnClick = [this](TObject* sender) { bbOkClick(sender); };
    bbExit->OnClick = [this](TObject* sender) { bbExitClick(sender); };

    iml = new TImageList(this);
    iml->SetName("iml");
    FillMessageImages(iml);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
}

TfmSayMsg::~TfmSayMsg() {
    if (fmSayMsg == this) fmSayMsg = nullptr;
}

void TfmSayMsg::PlaceButtons() {
    const int area = svfrAll->Width();
    if (OkOnly) {
        bbExit->Hide();
        bbOk->SetLeft((area - bbOk->Width()) / 2);
        bbOk->SetCaption(gmqsOk);
        return;
    }
    bbExit->Show();
    bbOk->SetLeft((area - bbOk->Width() - ButtonGap - bbExit->Width()) / 2);
    bbExit->SetLeft(bbOk->Left() + bbOk->Width() + ButtonGap);
    bbOk->SetCaption(gmqsYes);
    bbExit->SetCaption(gmqsNo);
    gmqFocusControl(DefaultYes ? bbOk : bbExit);
}

// The label, anchored on every side, grows with the form; the box never shrinks below its
// designed size.
void TfmSayMsg::GrowToText() {
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(lblMess->Font());
    RECT r = lblMess->ClientRect();
    DrawTextA(measure.Canvas()->Handle(), MsgText.c_str(), -1, &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    const int missing = (r.bottom - r.top) - lblMess->ClientHeight();
    if (missing > 0) SetHeight(Height() + missing);
}

// Centred on the screen unless a place was asked for, then kept on the work area. A box taller
// than the work area is cut to it, so that its buttons stay on the screen.
void TfmSayMsg::PlaceOnWorkArea() {
    WorkArea = gmqGetWorkArea();
    if (Height() > WorkArea.Height()) SetHeight(WorkArea.Height());
    const int top = std::max(MsgTop, 0);
    const int left = std::max(MsgLeft, 0);
    if (top == 0 && left == 0) {
        SetLeft((Screen->Width() - Width()) >> 1);
        SetTop((Screen->Height() - Height()) >> 1);
    } else {
        SetLeft(left);
        SetTop(top);
    }
    if (Left() + Width() > WorkArea.right) SetLeft(WorkArea.right - Width());
    if (Left() < WorkArea.left) SetLeft(WorkArea.left);
    if (Top() + Height() > WorkArea.bottom) SetTop(WorkArea.bottom - Height());
    if (Top() < WorkArea.top) SetTop(WorkArea.top);
}

void TfmSayMsg::FormShow(TObject*) {
    PlaceButtons();
    SetCaption(MsgCaption);
    GrowToText();
    lblMess->SetCaption(MsgText);
    PlaceOnWorkArea();
    const bool known = MsgKind >= 0 && MsgKind < static_cast<int>(std::size(Tones));
    if (known) iml->GetBitmap(MsgKind, img->Picture()->Bitmap());
    if (known) gmqBeep(Tones[MsgKind].frequency, Tones[MsgKind].duration);
    BringToFront();
}

void TfmSayMsg::FormActivate(TObject*) {
    gmqKillHintWindow();
    if (gmqIsFormStarting(this)) gmqClearFormStarting(this);
}

void TfmSayMsg::FormKeyPress(TObject* sender, char32_t& key) {
    if (key != 27 || gmqCtrlDown()) return;
    if (bbExit->Visible()) bbExitClick(sender);
    else bbOkClick(sender);
}

void TfmSayMsg::bbOkClick(TObject*) { SetModalResult(mrOk); }

void TfmSayMsg::bbExitClick(TObject*) { SetModalResult(mrCancel); }

// ---------------------------------------------------------------------------------------------

namespace {

int ShowSayMsg(const String& caption, const String& text, int kind, int top, int left, bool okOnly) {
    std::unique_ptr<TfmSayMsg> box(Construct<TfmSayMsg>(Application));
    fmSayMsg = box.get();
    box->OkOnly = okOnly;
    box->MsgKind = kind;
    box->MsgCaption = caption;
    box->MsgText = text;
    box->MsgTop = top;
    box->MsgLeft = left;
    return box->ShowModal();
}

}  // namespace

void gmqSayMsg(const String& caption, const String& text, int kind, int top, int left) {
    ShowSayMsg(caption, text, kind, top, left, true);
}

bool gmqAskYesNo(const String& caption, const String& text, int kind) {
    return ShowSayMsg(caption, text, kind, 0, 0, false) == mrOk;
}

void gmqSayWarning(const String& text) { gmqSayMsg(gmqsWarning + gmqsExclamation, text, 0, 0, 0); }

void gmqSayInfo(const String& caption, const String& text) { gmqSayMsg(caption, text, 4, 0, 0); }
