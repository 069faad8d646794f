#include "vcl/StdCtrls.h"

#include "vcl/Bridge.h"
#include "vcl/Clipbrd.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    FControlStyle |= csOpaque | csReplicatable;
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment value) {
    if (FAlignment == value) return;
    FAlignment = value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value) {
    if (FLayout == value) return;
    FLayout = value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
    if (FWordWrap == value) return;
    FWordWrap = value;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
    if (FShowAccelChar == value) return;
    FShowAccelChar = value;
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
    if (FTransparent == value) return;
    FTransparent = value;
    if (value)
        FControlStyle &= ~static_cast<unsigned>(csOpaque);
    else
        FControlStyle |= csOpaque;
    Invalidate();
}

UINT TCustomLabel::TextFlags() const {
    UINT flags = DT_EXPANDTABS;
    if (FAlignment == taRightJustify) flags |= DT_RIGHT;
    if (FAlignment == taCenter) flags |= DT_CENTER;
    if (FWordWrap) flags |= DT_WORDBREAK;
    if (!FShowAccelChar) flags |= DT_NOPREFIX;
    return flags;
}

void TCustomLabel::DoDrawText(TRect& rect, UINT flags) {
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    const char* text = Caption().c_str();
    if (Enabled() || (flags & DT_CALCRECT)) {
        DrawTextA(canvas->Handle(), text, -1, &rect, flags);
        return;
    }
    // Disabled: a highlight copy one pixel down-right under the text in the shadow colour.
    OffsetRect(&rect, 1, 1);
    canvas->Font()->SetColor(clBtnHighlight);
    DrawTextA(canvas->Handle(), text, -1, &rect, flags);
    OffsetRect(&rect, -1, -1);
    canvas->Font()->SetColor(clBtnShadow);
    DrawTextA(canvas->Handle(), text, -1, &rect, flags);
}

void TCustomLabel::Paint() {
    TRect r = ClientRect();
    if (!FTransparent) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(r);
    }
    const int oldMode = SetBkMode(Canvas()->Handle(), TRANSPARENT);
    const UINT flags = TextFlags();
    if (FLayout != tlTop) {
        // The text's own height decides where a centred or bottom text starts.
        TRect measured = r;
        DoDrawText(measured, flags | DT_CALCRECT);
        const int height = measured.bottom - measured.top;
        r.top = FLayout == tlBottom ? r.bottom - height : r.top + (r.bottom - r.top - height) / 2;
    }
    DoDrawText(r, flags);
    SetBkMode(Canvas()->Handle(), oldMode);
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit

namespace {

// The first line of a text: a single-line edit takes nothing after a line break.
String FirstLine(const String& text) { return text.substr(0, text.find_first_of("\r\n")); }

int CharacterCount(const String& text) { return static_cast<int>(UnicodeStringToUCS4String(text).size()); }

String LeftCharacters(const String& text, int count) {
    UCS4String characters = UnicodeStringToUCS4String(text);
    if (static_cast<int>(characters.size()) > count) characters.resize(static_cast<std::size_t>(std::max(0, count)));
    return UCS4StringToUnicodeString(characters);
}

}  // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    // The edit captures the mouse itself while it selects.
    FControlStyle = csClickEvents | csSetCaption | csDoubleClicks | csFixedHeight;
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
}

VclWidget* TCustomEdit::CreateWidget() {
    VclWidget* widget = vclCreateEditWidget(this, ParentWidget());
    vclSetEditText(widget, Text());
    vclSetEditSelection(widget, FSelStart, FSelLength);
    vclSetEditReadOnly(widget, FReadOnly);
    vclSetEditLook(widget, Color(), Font(), FHideSelection);
    return widget;
}

void TCustomEdit::SetReadOnly(bool value) {
    FReadOnly = value;
    if (HasWidget()) vclSetEditReadOnly(Widget(), value);
}

void TCustomEdit::SetHideSelection(bool value) {
    FHideSelection = value;
    ApplyLook();
}

void TCustomEdit::ApplyLook() {
    if (HasWidget()) vclSetEditLook(Widget(), Color(), Font(), FHideSelection);
}

int TCustomEdit::SelStart() {
    if (HasWidget()) vclEditSelection(Widget(), FSelStart, FSelLength);
    return FSelStart;
}

int TCustomEdit::SelLength() {
    if (HasWidget()) vclEditSelection(Widget(), FSelStart, FSelLength);
    return FSelLength;
}

// As the system edit: a new start leaves no selection, a length counts from the start.
void TCustomEdit::SetSelStart(int value) {
    FSelStart = std::clamp(value, 0, CharacterCount(Text()));
    FSelLength = 0;
    if (HasWidget()) vclSetEditSelection(Widget(), FSelStart, 0);
}

void TCustomEdit::SetSelLength(int value) {
    const int start = SelStart();
    FSelLength = std::clamp(value, -start, CharacterCount(Text()) - start);
    if (HasWidget()) vclSetEditSelection(Widget(), start, FSelLength);
}

String TCustomEdit::SelText() {
    const int start = SelStart(), length = SelLength();
    const UCS4String characters = UnicodeStringToUCS4String(Text());
    const int from = std::min(start, start + length);
    return UCS4StringToUnicodeString(characters.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(std::abs(length))));
}

void TCustomEdit::SetSelText(const String& value) {
    Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

void TCustomEdit::SelectAll() {
    FSelStart = 0;
    FSelLength = CharacterCount(Text());
    if (HasWidget()) vclSetEditSelection(Widget(), FSelStart, FSelLength);
}

void TCustomEdit::DoEnter() {
    // A click places the caret itself.
    if (FAutoSelect && !(FControlState & csLButtonDown)) SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
        TWinControl::Dispatch(message);
        ApplyLook();
        return;
    default: TWinControl::Dispatch(message); return;
    }
}

void TCustomEdit::TextEdited() {
    const String now = vclEditText(Widget());
    if (now == Text()) return;
    TMessage store{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(now.c_str()), 0};
    TWinControl::DefaultHandler(store);
    Change();
}

void TCustomEdit::ReplaceSelection(const String& text) {
    String insert = FirstLine(text);
    if (FMaxLength > 0) {
        // The selection gives its room to what replaces it.
        const int room = FMaxLength - (CharacterCount(Text()) - std::abs(SelLength()));
        insert = LeftCharacters(insert, room);
    }
    if (insert.empty() && SelLength() == 0) return;
    vclEditInsert(Widget(), insert);
    TextEdited();
}

void TCustomEdit::EditKeyDown(WORD key) {
    const TShiftState shift = (GetKeyState(VK_SHIFT) < 0 ? ssShift : 0) | (GetKeyState(VK_CONTROL) < 0 ? ssCtrl : 0);
    switch (key) {
    case VK_INSERT:
        if (shift == ssShift) Perform(WM_PASTE);
        else if (shift == ssCtrl) Perform(WM_COPY);
        return;
    case VK_DELETE:
        if (shift == ssShift) {
            Perform(WM_CUT);
            return;
        }
        if (FReadOnly) return;
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END: break;
    default: return;
    }
    vclEditKey(Widget(), key, shift);
    TextEdited();
}

// Control characters are the clipboard's and undo's shortcuts (Ctrl+C, V, X, Z, A), Backspace,
// and Ctrl+Backspace deleting a word.
void TCustomEdit::EditChar(char32_t key) {
    switch (key) {
    case 1: SelectAll(); return;
    case 3: Perform(WM_COPY); return;
    case 22: Perform(WM_PASTE); return;
    case 24: Perform(WM_CUT); return;
    case 26: Perform(WM_UNDO); return;
    case 8:
    case 127:
        if (FReadOnly) return;
        vclEditBackspace(Widget(), key == 127);
        TextEdited();
        return;
    default:
        if (key < 32 || FReadOnly) return;
        ReplaceSelection(UCS4StringToUnicodeString(UCS4String(1, key)));
        return;
    }
}

void TCustomEdit::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
    case WM_SETTEXT:
        TWinControl::DefaultHandler(message);
        if (HasWidget()) vclSetEditText(Widget(), Text());
        FSelStart = FSelLength = 0;
        Change();
        return;
    case WM_GETDLGCODE: {
        TCreateParams params;
        CreateParams(params);
        message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        if (params.Style & ES_MULTILINE) message.Result |= DLGC_WANTALLKEYS;
        return;
    }
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (message.LParam) vclSetEditRect(Widget(), *reinterpret_cast<const RECT*>(message.LParam));
        return;
    case WM_KEYDOWN: EditKeyDown(static_cast<WORD>(message.WParam)); return;
    case WM_CHAR: EditChar(static_cast<char32_t>(message.WParam)); return;
    case WM_COPY:
        if (SelLength() != 0) Clipboard()->SetAsText(SelText());
        return;
    case WM_CUT:
        if (FReadOnly || SelLength() == 0) return;
        Clipboard()->SetAsText(SelText());
        ReplaceSelection("");
        return;
    case WM_CLEAR:
        if (!FReadOnly) ReplaceSelection("");
        return;
    case WM_PASTE:
        if (!FReadOnly) ReplaceSelection(Clipboard()->AsText());
        return;
    case WM_UNDO:
        if (FReadOnly || !HasWidget()) return;
        vclEditUndo(Widget());
        TextEdited();
        return;
    case EM_REPLACESEL:
        ReplaceSelection(message.LParam ? reinterpret_cast<const char*>(message.LParam) : "");
        return;
    case EM_SETSEL: {
        // From start to end; a start of -1 removes the selection, an end of -1 means the end.
        const int start = static_cast<int>(static_cast<std::intptr_t>(message.WParam));
        const int end = static_cast<int>(message.LParam);
        const int count = CharacterCount(Text());
        if (start < 0) {
            SetSelLength(0);
            return;
        }
        SetSelStart(start);
        SetSelLength((end < 0 ? count : std::min(end, count)) - FSelStart);
        return;
    }
    default: TWinControl::DefaultHandler(message); return;
    }
}
