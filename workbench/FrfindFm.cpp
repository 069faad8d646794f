/*
 * Builds the find dialog in code: a search edit, a case check box and two radio buttons choosing
 * where the search starts, with Ok and cancel buttons. FormShow copies the owner's three Search
 * fields into the controls, and only bbOkClick copies them back, and only on a non-empty trimmed
 * text. Key preview lets the form handle Enter, Esc and the arrow keys before the focused control
 * sees them.
 */
#include "workbench/FrfindFm.h"

#include "gmqlib/Gmqasm.h"
#include "gmqlib/Gmqkeybd.h"
#include "gmqlib/Gmqlib.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "workbench/SayMsgFm.h"

TfmFrfind* fmFrfind = nullptr;

namespace {

// The lines of a check box's or radio button's caption.
void SetCheckCaption(TQXCheckControl* control, const String& text) {
    TStringList lines;
    lines.Add(text);
    control->SetCaption(&lines);
}

}  // namespace

TfmFrfind::TfmFrfind(TComponent* owner) : TForm(owner) {
    SetName("fmFrfind");
    // The starting mark set here is cleared in FormActivate the first time the dialog is
    // activated.
    gmqSetFormStarting(this);
    SetBorderStyle(bsDialog);
    SetCaption(gmqsSearch);
    SetBounds(0, 0, 409, 220);
    SetPosition(poOwnerFormCenter);
    Font()->SetName("MS Sans Serif");
    Font()->SetSize(8);
    if (!HasState(csDesigning)) SetKeyPreview(true);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetBounds(32, 28, 110, 13);
    Label1->SetCaption("Текст для поиска :");

    edStr = new TZJFEdit(this);
    edStr->SetName("edStr");
    edStr->SetParent(this);
    edStr->SetBounds(144, 24, 217, 21);
    // Typing is capped at 50 characters, so SearchText can never be longer than that.
    edStr->SetMaxLength(50);
    edStr->SetColorDisabled(static_cast<TColor>(0xEAF3F4));
    edStr->OnChange = [this](TObject* sender) { edStrChange(sender); };

    chkCase = new TQXCheckBox(this);
    chkCase->SetName("chkCase");
    chkCase->SetParent(this);
    chkCase->SetBounds(144, 56, 193, 13);
    SetCheckCaption(chkCase, "С учетом регистра");

    QXSeparator1 = new TQXSeparator(this);
    QXSeparator1->SetName("QXSeparator1");
    QXSeparator1->SetParent(this);
    QXSeparator1->SetBounds(144, 80, 217, 9);
    QXSeparator1->SetDirection(qxsdHorz);
    QXSeparator1->SetColor(clSilver);

    rbB = new TQXRadioButton(this);
    rbB->SetName("rbB");
    rbB->SetBounds(144, 96, 169, 13);
    SetCheckCaption(rbB, "С начала документа");
    rbC = new TQXRadioButton(this);
    rbC->SetName("rbC");
    rbC->SetBounds(144, 112, 169, 13);
    SetCheckCaption(rbC, "С текущей позиции");
    // This loop is the only place rbB and rbC get their parent; all three controls also share
    // their gradient, spacing and back colour here.
    for (TQXCheckControl* control : {static_cast<TQXCheckControl*>(chkCase), static_cast<TQXCheckControl*>(rbB),
                                     static_cast<TQXCheckControl*>(rbC)}) {
        control->SetParent(this);
        control->SetGradient(true);
        control->SetSpacing(5);
        control->SetBackColor(clBtnFace);
    }

    bbOk = new TZJFBitBtn(this);
    bbOk->SetName("bbOk");
    bbOk->SetBounds(128, 144, 75, 22);
    bbOk->SetCaption(gmqsOk);
    bbOk->OnClick = [this](TObject* sender) { bbOkClick(sender); };
    bbExit = new TZJFBitBtn(this);
    bbExit->SetName("bbExit");
    bbExit->SetBounds(208, 144, 75, 22);
    bbExit->SetCaption("Отмена");
    bbExit->OnClick = [this](TObject* sender) { bbExitClick(sender); };
    for (TZJFBitBtn* button : {bbOk, bbExit}) {
        button->SetParent(this);
        StyleDialogButton(button);
    }

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
}

TfmFrfind::~TfmFrfind() {
    if (fmFrfind == this) fmFrfind = nullptr;
}

void TfmFrfind::FormShow(TObject* sender) {
    edStr->SetText(SearchText);
    chkCase->SetChecked(SearchCaseSensitive);
    rbB->SetChecked(SearchFromStart);
    // When the search does not start from the beginning, rbC is checked, so exactly one of the two
    // radio buttons is always on.
    if (!rbB->Checked()) rbC->SetChecked(true);
    // Sets Ok's enabled state to match the text just loaded, for example disabled when SearchText
    // is empty.
    edStrChange(sender);
}

void TfmFrfind::FormActivate(TObject*) {
    gmqKillHintWindow();
    if (gmqIsFormStarting(this)) gmqClearFormStarting(this);
}

void TfmFrfind::FormClose(TObject*, TCloseAction&) {}

void TfmFrfind::FormKeyDown(TObject*, WORD& key, TShiftState shift) {
    if (key == VK_UP) {
        key = 0;
        // Up and Down move focus to the previous or next control; Alt+Down is left alone so it can
        // still open a drop-down.
        SelectNext(ActiveControl(), false, true);
    } else if (key == VK_DOWN && !(shift & ssAlt)) {
        key = 0;
        SelectNext(ActiveControl(), true, true);
    }
}

void TfmFrfind::FormKeyPress(TObject* sender, char32_t& key) {
    if (key == 13) {
        TWinControl* focused = ActiveControl();
        // Enter on either button goes through unchanged, so the button acts on it as usual.
        if (focused == bbOk || focused == bbExit) return;
        key = 0;
        // In the edit, Enter runs Ok only while Ok is enabled; anywhere else it moves focus on as
        // Tab would.
        if (focused == edStr && bbOk->Enabled()) bbOkClick(sender);
        else Perform(CM_DIALOGKEY, VK_TAB, 0);
    } else if (key == 27 && !gmqCtrlDown()) {
        // Esc cancels unless Ctrl is held down.
        key = 0;
        bbExitClick(sender);
    }
}

// Spaces alone count as empty: "   " leaves Ok disabled.
void TfmFrfind::edStrChange(TObject*) { bbOk->SetEnabled(!Trim(edStr->Text()).empty()); }

void TfmFrfind::bbOkClick(TObject*) {
    const String text = Trim(edStr->Text());
    // Reached through a direct call even when the text is blank; it then cancels and leaves all
    // three fields unchanged.
    if (text.empty()) {
        SetModalResult(mrCancel);
        return;
    }
    // "  abc " is stored as "abc"; the case box and start choice are copied together with it.
    SearchText = text;
    SearchCaseSensitive = chkCase->Checked();
    SearchFromStart = rbB->Checked();
    SetModalResult(mrOk);
}

void TfmFrfind::bbExitClick(TObject*) { SetModalResult(mrCancel); }
