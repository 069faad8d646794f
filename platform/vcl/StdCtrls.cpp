#include "vcl/StdCtrls.h"

#include "vcl/Bridge.h"
#include "vcl/Clipbrd.h"
#include "vcl/StdCtrls_p.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"

#include <vector>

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

// Every line break ("\r\n", "\n" or "\r") as "\r\n".
String WithCrLf(const String& text) {
    String out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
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
    VclWidget* widget = vclCreateEditWidget(this, ParentWidget(), MultiLine());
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
    FSelStart = std::clamp(value, 0, UTF8Length(Text()));
    FSelLength = 0;
    if (HasWidget()) vclSetEditSelection(Widget(), FSelStart, 0);
}

void TCustomEdit::SetSelLength(int value) {
    const int start = SelStart();
    FSelLength = std::clamp(value, -start, UTF8Length(Text()) - start);
    if (HasWidget()) vclSetEditSelection(Widget(), start, FSelLength);
}

String TCustomEdit::SelText() {
    const int start = SelStart(), length = SelLength();
    const int from = std::min(start, start + length);
    return UTF8Copy(Text(), from + 1, std::abs(length));
}

void TCustomEdit::SetSelText(const String& value) {
    Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

void TCustomEdit::SelectAll() {
    FSelStart = 0;
    FSelLength = UTF8Length(Text());
    if (HasWidget()) vclSetEditSelection(Widget(), FSelStart, FSelLength);
}

void TCustomEdit::DoEnter() {
    // A click places the caret itself; a multi-line edit keeps its caret.
    if (FAutoSelect && !MultiLine() && !(FControlState & csLButtonDown)) SelectAll();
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
    String insert = MultiLine() ? WithCrLf(text) : FirstLine(text);
    if (FMaxLength > 0) {
        // The selection gives its room to what replaces it.
        const int room = FMaxLength - (UTF8Length(Text()) - std::abs(SelLength()));
        insert = UTF8Copy(insert, 1, room);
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
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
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
        ReplaceSelection(UnicodeToUTF8(key));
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
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (message.LParam && HasWidget()) vclSetEditRect(Widget(), *reinterpret_cast<const RECT*>(message.LParam));
        return;
    case EM_SETSEL: {
        // From start to end; a start of -1 removes the selection, an end of -1 means the end.
        const int start = static_cast<int>(static_cast<std::intptr_t>(message.WParam));
        const int end = static_cast<int>(message.LParam);
        const int count = UTF8Length(Text());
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

// ---------------------------------------------------------------------------------------------
// TCustomMemo

namespace {

// The memo's text line by line.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TCustomMemo* memo) : FMemo(memo) {}

    int Count() const override { return static_cast<int>(Split().size()); }
    String Strings(int index) const override {
        const std::vector<String> lines = Split();
        if (index < 0 || index >= static_cast<int>(lines.size())) IndexError(index);
        return lines[static_cast<std::size_t>(index)];
    }
    void Insert(int index, const String& s) override {
        std::vector<String> lines = Split();
        if (index < 0 || index > static_cast<int>(lines.size())) IndexError(index);
        lines.insert(lines.begin() + index, FirstLine(s));
        Join(lines);
    }
    void Delete(int index) override {
        std::vector<String> lines = Split();
        if (index < 0 || index >= static_cast<int>(lines.size())) IndexError(index);
        lines.erase(lines.begin() + index);
        Join(lines);
    }
    void Clear() override { FMemo->SetText(""); }
    // The whole text at once: one change of the memo.
    void SetText(const String& text) override {
        String lines = WithCrLf(text);
        if (lines.size() >= 2 && lines.compare(lines.size() - 2, 2, "\r\n") == 0) lines.resize(lines.size() - 2);
        FMemo->SetText(lines);
    }

private:
    std::vector<String> Split() const {
        std::vector<String> lines;
        const String& text = FMemo->Text();
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end == String::npos ? String::npos : end - start));
            if (end == String::npos) break;
            start = end + 2;
        }
        return lines;
    }
    void Join(const std::vector<String>& lines) {
        String text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
        FMemo->SetText(text);
    }

    TCustomMemo* FMemo;
};

}  // namespace

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), FLines(new TMemoStrings(this)) {
    FControlStyle &= ~static_cast<unsigned>(csFixedHeight);
    SetBounds(Left(), Top(), 185, 89);
}

TCustomMemo::~TCustomMemo() { delete FLines; }

VclWidget* TCustomMemo::CreateWidget() {
    VclWidget* widget = TCustomEdit::CreateWidget();
    LayOut(widget);
    return widget;
}

// A horizontal scroll bar switches wrapping off, as the system's edit scrolls its lines then.
void TCustomMemo::LayOut(VclWidget* widget) {
    const bool horizontal = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool vertical = FScrollBars == ssVertical || FScrollBars == ssBoth;
    vclSetMemoLayout(widget, FWordWrap && !horizontal, horizontal, vertical);
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
    if (value == FScrollBars) return;
    FScrollBars = value;
    if (HasWidget()) LayOut(Widget());
}

void TCustomMemo::SetWordWrap(bool value) {
    if (value == FWordWrap) return;
    FWordWrap = value;
    if (HasWidget()) LayOut(Widget());
}

TPoint TCustomMemo::CaretPos() {
    int line = 0, column = 0;
    if (HasWidget()) {
        vclEditCaret(Widget(), line, column);
        return Point(column, line);
    }
    // Before the window exists the caret stands at the end of the selection.
    const UCS4String before = UnicodeStringToUCS4String(Text()).substr(0, static_cast<std::size_t>(SelStart() + SelLength()));
    for (char32_t c : before) {
        if (c == U'\n') {
            ++line;
            column = 0;
        } else if (c != U'\r') {
            ++column;
        }
    }
    return Point(column, line);
}

// The lines scroll by the scroll bar's code; the caret stays where it is.
void TCustomMemo::ScrollLines(int code, int position) {
    if (!HasWidget()) return;
    const int first = vclMemoFirstVisibleLine(Widget());
    const int page = std::max(1, ClientHeight() / std::max(1, vclTextLineHeight(Font())));
    switch (code) {
    case SB_LINEUP: vclMemoScrollToLine(Widget(), first - 1); return;
    case SB_LINEDOWN: vclMemoScrollToLine(Widget(), first + 1); return;
    case SB_PAGEUP: vclMemoScrollToLine(Widget(), first - page); return;
    case SB_PAGEDOWN: vclMemoScrollToLine(Widget(), first + page); return;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: vclMemoScrollToLine(Widget(), position); return;
    case SB_TOP: vclMemoScrollToLine(Widget(), 0); return;
    case SB_BOTTOM: vclMemoScrollToLine(Widget(), Lines()->Count()); return;
    default: return;
    }
}

void TCustomMemo::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
    case WM_SETTEXT: {
        const String text = WithCrLf(message.LParam ? reinterpret_cast<const char*>(message.LParam) : "");
        TMessage stored{WM_SETTEXT, message.WParam, reinterpret_cast<LPARAM>(text.c_str()), 0};
        TCustomEdit::DefaultHandler(stored);
        message.Result = stored.Result;
        return;
    }
    case WM_GETDLGCODE:
        TCustomEdit::DefaultHandler(message);
        if (FWantReturns) message.Result |= DLGC_WANTALLKEYS;
        if (FWantTabs) message.Result |= DLGC_WANTTAB;
        return;
    case EM_GETFIRSTVISIBLELINE: message.Result = HasWidget() ? vclMemoFirstVisibleLine(Widget()) : 0; return;
    case WM_VSCROLL: ScrollLines(LOWORD(message.WParam), HIWORD(message.WParam)); return;
    case WM_CHAR:
        if ((message.WParam == '\r' && FWantReturns) || (message.WParam == '\t' && FWantTabs)) {
            if (!ReadOnly()) ReplaceSelection(message.WParam == '\r' ? "\r\n" : "\t");
            return;
        }
        break;
    default: break;
    }
    TCustomEdit::DefaultHandler(message);
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox

namespace {

bool OwnerDrawn(TComboBoxStyle style) { return style == csOwnerDrawFixed || style == csOwnerDrawVariable; }

}  // namespace

TShiftState vclKeyShift() {
    return (GetKeyState(VK_SHIFT) < 0 ? ssShift : 0) | (GetKeyState(VK_CONTROL) < 0 ? ssCtrl : 0) |
           (GetKeyState(VK_MENU) < 0 ? ssAlt : 0);
}

int vclTextLineHeight(TFont* font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font->Handle());
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics.tmHeight;
}

void vclDrawOwnerDrawnItem(TCanvas* canvas, TWinControl* control, const DRAWITEMSTRUCT& item,
                           const std::function<void(int index, const TRect& rect, TOwnerDrawState state)>& draw) {
    const int index = static_cast<int>(item.itemID);
    const TOwnerDrawState state = item.itemState;
    const TRect rect = item.rcItem;
    canvas->SetHandle(item.hDC);
    try {
        canvas->Font()->Assign(control->Font());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(control->Color());
        if (index >= 0 && (state & odSelected)) {
            canvas->Brush()->SetColor(clHighlight);
            canvas->Font()->SetColor(clHighlightText);
        }
        if (index >= 0) draw(index, rect, state);
        else canvas->FillRect(rect);
        if (state & odFocused) DrawFocusRect(item.hDC, &rect);
    } catch (...) {
        canvas->SetHandle(nullptr);
        throw;
    }
    canvas->SetHandle(nullptr);
}

void vclDrawStandardItem(HDC dc, TWinControl* control, const String& text, const TRect& rect, TOwnerDrawState state,
                         int tabStop) {
    const bool selected = state & odSelected;
    TBrush brush;
    brush.SetColor(selected ? clHighlight : (control->Enabled() ? control->Color() : clBtnFace));
    FillRect(dc, &rect, brush.Handle());
    HGDIOBJ oldFont = SelectObject(dc, control->Font()->Handle());
    const COLORREF oldColor = SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(
        selected ? clHighlightText : control->Enabled() ? control->Font()->Color() : clGrayText)));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT textRect = rect;
    textRect.left += 2;
    const int origin = textRect.left;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = tabStop > 0 ? text.find('\t', start) : String::npos;
        const String piece = text.substr(start, tab == String::npos ? String::npos : tab - start);
        DrawTextA(dc, piece.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (tab == String::npos) break;
        SIZE size{};
        GetTextExtentPoint32A(dc, piece.c_str(), static_cast<int>(piece.size()), &size);
        textRect.left = origin + ((textRect.left + size.cx - origin) / tabStop + 1) * tabStop;
        start = tab + 1;
    }
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
    SelectObject(dc, oldFont);
    if (state & odFocused) DrawFocusRect(dc, &rect);
}

// The drop-down list: a pop-up window on the screen with a one-pixel border, the items from its top
// index down and a vertical scroll bar when they do not all fit. It never takes the focus (the
// combo box keeps it and moves the selection with the keys) and holds the mouse while it is open.
// Its messages pass through the combo box's ListWndProc before its own handling.
class TComboListWindow : public TCustomControl {
public:
    explicit TComboListWindow(TCustomComboBox* combo) : TCustomControl(combo), FCombo(combo) {
        FControlStyle = csOpaque;
        TControl::SetVisible(false);
    }

    // Once the combo box holds the list (not while the list is being made).
    void WndProc(TMessage& message) override {
        if (FCombo->FList == this) FCombo->ListWndProc(message);
        else DefaultWndProc(message);
    }
    // The list's own handling, for the combo box's list procedure.
    void DefaultWndProc(TMessage& message) { TCustomControl::WndProc(message); }

    int TopIndex() const { return FTopIndex; }
    int HotIndex() const { return FHotIndex; }

    // Sizes the list for the items and shows it under the combo box (above it when the screen
    // ends below), holding the mouse; the top index stays where it was, within the items.
    void Open() {
        const int count = FCombo->Items()->Count();
        FRows = std::clamp(count, 1, FCombo->DropDownCount());
        FBar = count > FRows;
        int height = 0;
        for (int i = 0; i < FRows; ++i) height += count ? FCombo->ListItemHeight(i) : FCombo->ItemHeight();
        height += 2;
        FHotIndex = FCombo->ItemIndex();
        HWND handle = Handle();
        if (winScrollBarShown(handle, SB_VERT) != FBar) ShowScrollBar(handle, SB_VERT, FBar);
        SetTopIndex(FTopIndex);
        TPoint origin = FCombo->ClientToScreen(Point(0, 0));
        int top = origin.y + FCombo->Height();
        const TRect screen = Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                    GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
        if (top + height > screen.bottom && origin.y - height >= screen.top) top = origin.y - height;
        SetBounds(origin.x, top, FCombo->Width(), height);
        TControl::SetVisible(true);
        BringToFront();
        SetMouseCapture(true);
    }
    void Close() {
        if (winScrollBarTracking(Handle())) winScrollBarTrackEnd(Handle(), Point(-1, -1));
        SetMouseCapture(false);
        TControl::SetVisible(false);
    }

    // The item the keys moved to is shown, scrolling as little as needed.
    void SetHotIndex(int index) {
        FHotIndex = index;
        if (index >= 0 && index < FTopIndex) SetTopIndex(index);
        else if (index >= FTopIndex + FRows) SetTopIndex(index - FRows + 1);
        Invalidate();
    }

protected:
    void CreateParams(TCreateParams& params) override {
        TCustomControl::CreateParams(params);
        params.Style = WS_POPUP | WS_BORDER;
        params.ExStyle = WS_EX_TOOLWINDOW;
        params.WndParent = FCombo->Handle();
        params.WinClassName = "ComboLBox";
    }

    void Paint() override {
        HDC dc = Canvas()->Handle();
        const int count = FCombo->Items()->Count();
        const int right = ItemsRight();
        int y = 0;
        for (int i = FTopIndex; i < count && y < ClientHeight(); ++i) {
            const int h = FCombo->ListItemHeight(i);
            FCombo->DrawOneItem(dc, i, Rect(0, y, right, y + h), i == FHotIndex ? odSelected | odFocused : 0);
            y += h;
        }
        if (y < ClientHeight()) {
            TBrush brush;
            brush.SetColor(FCombo->Color());
            const RECT rest = Rect(0, y, right, ClientHeight());
            FillRect(dc, &rest, brush.Handle());
        }
        if (FBar) winDrawScrollBar(Handle(), SB_VERT, dc, BarRect());
    }

    void Dispatch(TMessage& message) override {
        switch (message.Msg) {
        case WM_MOUSEMOVE: MouseMoved(vclPointOf(message.LParam)); return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: Pressed(vclPointOf(message.LParam)); return;
        case WM_LBUTTONUP: Released(vclPointOf(message.LParam)); return;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (!ClientRect().Contains(vclPointOf(message.LParam))) FCombo->CloseList(-1);
            return;
        case WM_MOUSEWHEEL:
            Scroll(static_cast<std::int16_t>(HIWORD(message.WParam)) > 0 ? -kWheelLines : kWheelLines);
            message.Result = 1;
            return;
        // Another window took the mouse: the list closes, as the system's does.
        case WM_CAPTURECHANGED:
            if (FCombo->DroppedDown()) FCombo->CloseList(-1);
            return;
        case LB_SETTOPINDEX: {
            const int index = static_cast<int>(static_cast<std::intptr_t>(message.WParam));
            if (index < 0 || index >= FCombo->Items()->Count()) {
                message.Result = LB_ERR;
                return;
            }
            SetTopIndex(index);
            message.Result = 0;
            return;
        }
        case LB_GETTOPINDEX: message.Result = FTopIndex; return;
        case WM_VSCROLL: ScrollMessage(LOWORD(message.WParam), HIWORD(message.WParam)); return;
        case WM_NCCALCSIZE: return;
        default: break;
        }
        TCustomControl::Dispatch(message);
    }

private:
    int ItemsRight() const { return ClientWidth() - (FBar ? GetSystemMetrics(SM_CXVSCROLL) : 0); }
    TRect BarRect() const { return Rect(ItemsRight(), 0, ClientWidth(), ClientHeight()); }

    int ItemAt(TPoint p) {
        if (p.x < 0 || p.x >= ItemsRight() || p.y < 0) return -1;
        int y = 0;
        for (int i = FTopIndex; i < FCombo->Items()->Count() && y < ClientHeight(); ++i) {
            y += FCombo->ListItemHeight(i);
            if (p.y < y) return i;
        }
        return -1;
    }

    void MouseMoved(TPoint p) {
        if (winScrollBarTracking(Handle())) {
            winScrollBarTrackMove(Handle(), p);
            return;
        }
        const int item = ItemAt(p);
        if (item >= 0 && item != FHotIndex) {
            FHotIndex = item;
            Invalidate();
        }
    }
    void Pressed(TPoint p) {
        if (!ClientRect().Contains(p)) {
            FCombo->CloseList(-1);
            return;
        }
        if (FBar && BarRect().Contains(p)) winScrollBarTrackStart(Handle(), SB_VERT, BarRect(), p);
        else MouseMoved(p);
    }
    void Released(TPoint p) {
        if (winScrollBarTracking(Handle())) {
            winScrollBarTrackEnd(Handle(), p);
            return;
        }
        const int item = ItemAt(p);
        if (item >= 0) FCombo->CloseList(item);
    }

    int MaxTop() const { return std::max(0, FCombo->Items()->Count() - FRows); }
    void SetTopIndex(int index) {
        FTopIndex = std::clamp(index, 0, MaxTop());
        if (FBar && HandleAllocated()) {
            SCROLLINFO info;
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            info.nMax = FCombo->Items()->Count() - 1;
            info.nPage = static_cast<UINT>(FRows);
            info.nPos = FTopIndex;
            SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
        }
        Invalidate();
    }
    void Scroll(int lines) { SetTopIndex(FTopIndex + lines); }
    void ScrollMessage(int code, int position) {
        switch (code) {
        case SB_LINEUP: Scroll(-1); break;
        case SB_LINEDOWN: Scroll(1); break;
        case SB_PAGEUP: Scroll(-FRows); break;
        case SB_PAGEDOWN: Scroll(FRows); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTopIndex(position); break;
        case SB_TOP: SetTopIndex(0); break;
        case SB_BOTTOM: SetTopIndex(MaxTop()); break;
        default: break;
        }
    }

    TCustomComboBox* FCombo;
    int FTopIndex = 0;
    int FHotIndex = -1;
    int FRows = 1;
    bool FBar = false;
};

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), FItems(new TStringList), FCanvas(new TCanvas), FList(new TComboListWindow(this)) {
    // A press opens the list, which then holds the mouse; a click is no click of the control.
    FControlStyle = csSetCaption | csDoubleClicks | csFixedHeight | csOpaque;
    static_cast<TStringList*>(FItems)->OnChange = [this](TObject*) { ItemsChanged(); };
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 145, 0);
}

TCustomComboBox::~TCustomComboBox() {
    Destroying();
    // The list goes first, while its messages can still reach this control.
    delete FList;
    FList = nullptr;
    delete FCanvas;
    delete FItems;
}

VclWidget* TCustomComboBox::CreateWidget() {
    VclWidget* widget = vclCreateComboWidget(this, ParentWidget());
    vclSetEditText(widget, Text());
    vclSetEditReadOnly(widget, FEditReadOnly);
    vclSetEditLook(widget, Color(), Font(), true);
    vclPlaceEditPart(widget, FieldRect(), Editable());
    return widget;
}

HWND TCustomComboBox::ListHandle() { return FList->Handle(); }

TRect TCustomComboBox::ButtonRect() const {
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    return Rect(Width() - 2 - width, 2, Width() - 2, Height() - 2);
}

TRect TCustomComboBox::FieldRect() const {
    return Rect(3, 3, FStyle == csSimple ? Width() - 3 : ButtonRect().left - 1, Height() - 3);
}

int TCustomComboBox::ItemHeight() const {
    return OwnerDrawn(FStyle) ? FItemHeight : vclTextLineHeight(Font());
}

int TCustomComboBox::ListItemHeight(int index) {
    int height = ItemHeight();
    if (FStyle == csOwnerDrawVariable) MeasureItem(index, height);
    return height;
}

int TCustomComboBox::FieldHeight() const { return OwnerDrawn(FStyle) ? FItemHeight : vclTextLineHeight(Font()) + 2; }

void TCustomComboBox::SetBounds(int left, int top, int width, int height) {
    // The field decides the height, as the system's combo box keeps it.
    if (FStyle != csSimple) height = FieldHeight() + 6;
    TWinControl::SetBounds(left, top, width, height);
    PlaceEditPart();
}

void TCustomComboBox::FitHeight() { SetBounds(Left(), Top(), Width(), Height()); }

void TCustomComboBox::PlaceEditPart() {
    if (HasWidget()) vclPlaceEditPart(Widget(), FieldRect(), Editable());
}

void TCustomComboBox::SetItemHeight(int value) {
    if (value <= 0 || value == FItemHeight) return;
    FItemHeight = value;
    FitHeight();
    Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
    if (value == FStyle) return;
    SetDroppedDown(false);
    FStyle = value;
    FitHeight();
    PlaceEditPart();
    if (!Editable()) ShowItemText();
    Invalidate();
}

void TCustomComboBox::SetSorted(bool value) {
    FSorted = value;
    static_cast<TStringList*>(FItems)->SetSorted(value);
}

void TCustomComboBox::SetMaxLength(int value) { FMaxLength = std::max(0, value); }

void TCustomComboBox::SetItemIndex(int value) {
    if (value < -1 || value >= FItems->Count()) value = -1;
    FItemIndex = value;
    ShowItemText();
    if (FDroppedDown) FList->SetHotIndex(value);
    Invalidate();
}

// The field shows the chosen item; an edit's text becomes the item's, selected while focused.
void TCustomComboBox::ShowItemText() {
    const String text = FItemIndex >= 0 ? FItems->Strings(FItemIndex) : String();
    TMessage store{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), 0};
    TWinControl::DefaultHandler(store);
    if (!Editable() || !HasWidget()) return;
    vclSetEditText(Widget(), text);
    if (Focused()) vclSetEditSelection(Widget(), 0, UTF8Length(text));
}

void TCustomComboBox::ItemsChanged() {
    if (FItemIndex >= FItems->Count()) SetItemIndex(-1);
    Invalidate();
    if (FDroppedDown) FList->Invalidate();
}

void TCustomComboBox::SetDroppedDown(bool value) {
    if (value) OpenList();
    else CloseList(-1);
}

void TCustomComboBox::OpenList() {
    if (FDroppedDown || FStyle == csSimple || !Showing() || !Enabled()) return;
    Perform(CN_COMMAND, MAKEWPARAM(0, CBN_DROPDOWN), 0);
    if (FDroppedDown || !Showing()) return;
    FDroppedDown = true;
    FList->Open();
    SendMessageA(ListHandle(), LB_SETTOPINDEX, static_cast<WPARAM>(FItemIndex), 0);
    Invalidate();
}

// chosen: the item clicked in the list, or -1 when the list closes without a choice.
void TCustomComboBox::CloseList(int chosen) {
    if (!FDroppedDown) return;
    FDroppedDown = false;
    FList->Close();
    if (HasWidget()) vclCheckMouseInside(Widget());
    const bool changed = chosen >= 0 && chosen != FItemIndex;
    if (changed) SetItemIndex(chosen);
    Invalidate();
    Perform(CN_COMMAND, MAKEWPARAM(0, CBN_CLOSEUP), 0);
    if (changed) Perform(CN_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), 0);
}

// A key moved the selection: chosen at once, and told.
void TCustomComboBox::SelectByKey(int index) {
    if (FItems->Count() == 0) return;
    index = std::clamp(index, 0, FItems->Count() - 1);
    if (index == FItemIndex) return;
    SetItemIndex(index);
    Perform(CN_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), 0);
}

bool TCustomComboBox::ListKeyDown(WORD key, TShiftState shift) {
    switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_F4: CloseList(-1); return true;
    case VK_UP:
        if (shift & ssAlt) CloseList(-1);
        else SelectByKey(FItemIndex - 1);
        return true;
    case VK_DOWN:
        if (shift & ssAlt) CloseList(-1);
        else SelectByKey(FItemIndex + 1);
        return true;
    case VK_PRIOR: SelectByKey(FItemIndex - (DropDownCount() - 1)); return true;
    case VK_NEXT: SelectByKey(FItemIndex + (DropDownCount() - 1)); return true;
    case VK_HOME: SelectByKey(0); return true;
    case VK_END: SelectByKey(FItems->Count() - 1); return true;
    default: return false;
    }
}

void TCustomComboBox::EditChanged() {
    const String now = vclEditText(Widget());
    if (now == Text()) return;
    TMessage store{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(now.c_str()), 0};
    TWinControl::DefaultHandler(store);
    Perform(CN_COMMAND, MAKEWPARAM(0, CBN_EDITCHANGE), 0);
}

// The edit's clipboard messages: a read-only edit only copies; a paste keeps to MaxLength, the
// selection giving its room.
void TCustomComboBox::EditClipboard(UINT msg) {
    int start = 0, length = 0;
    vclEditSelection(Widget(), start, length);
    const String text = vclEditText(Widget());
    const String selected = UTF8Copy(text, start + 1, length);
    if (msg == WM_COPY || msg == WM_CUT) {
        if (length == 0) return;
        if (msg == WM_COPY || !FEditReadOnly) Clipboard()->SetAsText(selected);
    }
    if (msg == WM_COPY || FEditReadOnly) return;
    String insert = msg == WM_PASTE ? FirstLine(Clipboard()->AsText()) : String();
    if (FMaxLength > 0) insert = UTF8Copy(insert, 1, std::max(0, FMaxLength - (UTF8Length(text) - length)));
    if (insert.empty() && length == 0) return;
    vclEditInsert(Widget(), insert);
    EditChanged();
}

void TCustomComboBox::ListWndProc(TMessage& message) { FList->DefaultWndProc(message); }

void TCustomComboBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    FCanvas->FillRect(rect);
    if (index >= 0) FCanvas->TextOut(rect.left + 2, rect.top, FItems->Strings(index));
}

void TCustomComboBox::MeasureItem(int index, int& height) {
    if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TCustomComboBox::DrawOneItem(HDC dc, int index, const TRect& rect, TOwnerDrawState state) {
    if (OwnerDrawn(FStyle)) {
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_COMBOBOX;
        item.itemID = static_cast<UINT>(index);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hwndItem = (state & odComboBoxEdit) ? Handle() : ListHandle();
        item.hDC = dc;
        item.rcItem = rect;
        Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        return;
    }
    if (index < 0) {
        TBrush brush;
        brush.SetColor(Enabled() ? Color() : clBtnFace);
        FillRect(dc, &rect, brush.Handle());
        return;
    }
    vclDrawStandardItem(dc, this, FItems->Strings(index), rect, state);
}

// The canvas is prepared as the framework prepares it for owner-drawn items; a focused item gets
// the focus rectangle afterwards.
void TCustomComboBox::DrawItemMessage(TMessage& message) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
    if (!item) return;
    vclDrawOwnerDrawnItem(FCanvas, this, *item,
                          [this](int index, const TRect& rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
    message.Result = 1;
}

void TCustomComboBox::DrawFieldItem(HDC dc) {
    TOwnerDrawState state = odComboBoxEdit;
    if (!Enabled()) state |= odDisabled;
    else if (Focused() && !FDroppedDown) state |= odSelected | odFocused;
    DrawOneItem(dc, FItemIndex, FieldRect(), state);
}

// The system's look: a field in the control's colour inside a sunken edge, the chosen item in it
// (an edit covers it in the editable styles), and the drop-down button with its arrow.
void TCustomComboBox::PaintFace(HDC dc) {
    RECT r = Rect(0, 0, Width(), Height());
    TBrush field;
    field.SetColor(Enabled() ? Color() : clBtnFace);
    FillRect(dc, &r, field.Handle());
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    if (!Editable()) DrawFieldItem(dc);
    if (FStyle == csSimple) return;
    RECT b = ButtonRect();
    FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &b, FDroppedDown ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
    const int cx = (b.left + b.right) / 2 + (FDroppedDown ? 1 : 0), cy = (b.top + b.bottom) / 2 + (FDroppedDown ? 1 : 0);
    HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(ColorToRGB(Enabled() ? clBtnText : clGrayText)));
    HGDIOBJ old = SelectObject(dc, pen);
    for (int row = 0; row < 4; ++row) {
        MoveToEx(dc, cx - 3 + row, cy - 2 + row, nullptr);
        LineTo(dc, cx + 4 - row, cy - 2 + row);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void TCustomComboBox::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CN_COMMAND:
        switch (HIWORD(message.WParam)) {
        case CBN_DROPDOWN: DropDown(); break;
        case CBN_CLOSEUP: CloseUp(); break;
        case CBN_SELCHANGE:
            Click();
            Change();
            break;
        case CBN_EDITCHANGE: Change(); break;
        default: break;
        }
        return;
    case CN_DRAWITEM: DrawItemMessage(message); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (CanFocus() && !Focused()) SetFocus();
        const TPoint p = vclPointOf(message.LParam);
        if (FStyle != csSimple && (!Editable() || ButtonRect().Contains(p))) SetDroppedDown(!FDroppedDown);
        break;
    }
    case WM_MOUSEWHEEL:
        TWinControl::Dispatch(message);
        if (message.Result == 0 && !FDroppedDown && Focused()) {
            SelectByKey(FItemIndex + (static_cast<std::int16_t>(HIWORD(message.WParam)) > 0 ? -1 : 1));
            message.Result = 1;
        }
        return;
    case CM_CANCELMODE:
        // A press on the combo box itself toggles the list there.
        if (reinterpret_cast<TControl*>(message.LParam) == this) break;
        [[fallthrough]];
    case WM_KILLFOCUS:
        CloseList(-1);
        Invalidate();
        break;
    case WM_SETFOCUS: Invalidate(); break;
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
        if (!Enabled() || !Visible()) CloseList(-1);
        Invalidate();
        break;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
        TWinControl::Dispatch(message);
        if (HasWidget()) vclSetEditLook(Widget(), Color(), Font(), true);
        if (message.Msg == CM_FONTCHANGED) FitHeight();
        return;
    default: break;
    }
    TWinControl::Dispatch(message);
}

void TCustomComboBox::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
    case WM_PAINT: PaintFace(reinterpret_cast<HDC>(message.WParam)); return;
    case WM_SETTEXT: {
        String text = message.LParam ? reinterpret_cast<const char*>(message.LParam) : "";
        // A list style shows items only: the first item of that text (in any case), or none.
        if (!Editable()) {
            FItemIndex = FItems->IndexOf(text);
            text = FItemIndex >= 0 ? FItems->Strings(FItemIndex) : String();
        }
        TMessage store{WM_SETTEXT, message.WParam, reinterpret_cast<LPARAM>(text.c_str()), 0};
        TWinControl::DefaultHandler(store);
        message.Result = store.Result;
        if (Editable() && HasWidget()) vclSetEditText(Widget(), text);
        return;
    }
    case WM_GETDLGCODE:
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (FDroppedDown ? DLGC_WANTALLKEYS : 0);
        return;
    case WM_COPY:
    case WM_CUT:
    case WM_CLEAR:
    case WM_PASTE:
        if (Editable()) EditClipboard(message.Msg);
        return;
    case EM_SETREADONLY:
        FEditReadOnly = message.WParam != 0;
        if (HasWidget()) vclSetEditReadOnly(Widget(), FEditReadOnly);
        message.Result = 1;
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const WORD key = static_cast<WORD>(message.WParam);
        const TShiftState shift = vclKeyShift();
        if (FDroppedDown && ListKeyDown(key, shift)) return;
        if (FStyle != csSimple && (key == VK_F4 || ((shift & ssAlt) && (key == VK_DOWN || key == VK_UP)))) {
            SetDroppedDown(!FDroppedDown);
            return;
        }
        switch (key) {
        case VK_UP: SelectByKey(FItemIndex - 1); return;
        case VK_DOWN: SelectByKey(FItemIndex + 1); return;
        default: break;
        }
        if (!Editable()) {
            switch (key) {
            case VK_LEFT: SelectByKey(FItemIndex - 1); return;
            case VK_RIGHT: SelectByKey(FItemIndex + 1); return;
            case VK_PRIOR: SelectByKey(FItemIndex - (DropDownCount() - 1)); return;
            case VK_NEXT: SelectByKey(FItemIndex + (DropDownCount() - 1)); return;
            case VK_HOME: SelectByKey(0); return;
            case VK_END: SelectByKey(FItems->Count() - 1); return;
            default: return;
            }
        }
        // The clipboard's keys go through the clipboard messages, as Ctrl+C, V and X do.
        if (key == VK_INSERT && (shift == ssShift || shift == ssCtrl)) {
            Perform(shift == ssShift ? WM_PASTE : WM_COPY);
            return;
        }
        if (key == VK_DELETE && shift == ssShift) {
            Perform(WM_CUT);
            return;
        }
        switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_DELETE:
        case VK_INSERT:
            vclEditKey(Widget(), key, shift);
            EditChanged();
            return;
        default: return;
        }
    }
    case WM_CHAR: {
        const char32_t ch = static_cast<char32_t>(message.WParam);
        if (ch == '\r' || ch == 27 || ch == '\t') return;
        if (Editable()) {
            switch (ch) {
            case 3: Perform(WM_COPY); return;
            case 22: Perform(WM_PASTE); return;
            case 24: Perform(WM_CUT); return;
            default: break;
            }
            if (ch >= 32 && FMaxLength > 0) {
                int start = 0, length = 0;
                vclEditSelection(Widget(), start, length);
                if (UTF8Length(vclEditText(Widget())) - length >= FMaxLength) return;
            }
            vclEditChar(Widget(), ch);
            EditChanged();
            return;
        }
        // A list style jumps to the next item that starts with the letter, round from the end.
        if (ch < 32) return;
        const String typed = AnsiUpperCase(UnicodeToUTF8(ch));
        const int count = FItems->Count();
        for (int step = 1; step <= count; ++step) {
            const int i = (FItemIndex + step + count) % count;
            const String item = FItems->Strings(i);
            if (!item.empty() && AnsiUpperCase(item).rfind(typed, 0) == 0) {
                SelectByKey(i);
                return;
            }
        }
        return;
    }
    default: TWinControl::DefaultHandler(message); return;
    }
}

// ---------------------------------------------------------------------------------------------
// TScrollBar

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
    FControlStyle &= ~static_cast<unsigned>(csDoubleClicks);
    SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
}

void TScrollBar::SetKind(TScrollBarKind value) {
    if (value == FKind) return;
    if (HandleAllocated()) ShowScrollBar(Handle(), Bar(), FALSE);
    FKind = value;
    if (!HasState(csLoading)) SetBounds(Left(), Top(), Height(), Width());
    if (HandleAllocated()) {
        ShowScrollBar(Handle(), Bar(), TRUE);
        UpdateScrollInfo();
    }
}

int TScrollBar::Bar() const { return FKind == sbVertical ? SB_VERT : SB_HORZ; }

int TScrollBar::LastPosition() const { return std::max(FMin, FMax - std::max(FPageSize, 1) + 1); }

void TScrollBar::SetPageSize(int value) {
    value = std::clamp(value, 0, FMax - FMin + 1);
    if (value == FPageSize) return;
    FPageSize = value;
    SetParams(FPosition, FMin, FMax);
    UpdateScrollInfo();
}

void TScrollBar::SetParams(int position, int min, int max) {
    max = std::max(min, max);
    const bool rangeChanged = min != FMin || max != FMax;
    FMin = min;
    FMax = max;
    FPageSize = std::min(FPageSize, FMax - FMin + 1);
    position = std::clamp(position, FMin, LastPosition());
    const bool moved = position != FPosition;
    FPosition = position;
    if (rangeChanged || moved) UpdateScrollInfo();
    if (moved) Change();
}

void TScrollBar::UpdateScrollInfo() {
    if (!HandleAllocated()) return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = FMin;
    info.nMax = FMax;
    info.nPage = static_cast<UINT>(FPageSize);
    info.nPos = FPosition;
    SetScrollInfo(Handle(), Bar(), &info, TRUE);
}

void TScrollBar::CreateHandle() {
    TWinControl::CreateHandle();
    ShowScrollBar(Handle(), Bar(), TRUE);
    UpdateScrollInfo();
}

void TScrollBar::Change() {
    if (OnChange) OnChange(this);
}

void TScrollBar::PaintWindow(HDC dc) { winDrawScrollBar(Handle(), Bar(), dc, ClientRect()); }

void TScrollBar::Scroll(int code) {
    switch (code) {
    case SB_LINEUP: SetPosition(FPosition - FSmallChange); break;
    case SB_LINEDOWN: SetPosition(FPosition + FSmallChange); break;
    case SB_PAGEUP: SetPosition(FPosition - FLargeChange); break;
    case SB_PAGEDOWN: SetPosition(FPosition + FLargeChange); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The whole track position: the message carries only its low word.
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(Handle(), Bar(), &info);
        SetPosition(info.nTrackPos);
        break;
    }
    case SB_TOP: SetPosition(FMin); break;
    case SB_BOTTOM: SetPosition(FMax); break;
    default: break;
    }
}

void TScrollBar::Dispatch(TMessage& message) {
    switch (message.Msg) {
    // The bar fills the client area; it takes nothing off the window's frame.
    case WM_NCCALCSIZE: return;
    // The arrows are the bar's, not the dialog's focus moves: a form previewing its keys sees
    // them while the bar has the focus.
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS; return;
    case WM_HSCROLL:
    case WM_VSCROLL: Scroll(LOWORD(message.WParam)); return;
    case WM_LBUTTONDOWN:
        TWinControl::Dispatch(message);
        if (Enabled()) winScrollBarTrackStart(Handle(), Bar(), ClientRect(), vclPointOf(message.LParam));
        return;
    case WM_MOUSEMOVE:
        TWinControl::Dispatch(message);
        winScrollBarTrackMove(Handle(), vclPointOf(message.LParam));
        return;
    case WM_LBUTTONUP:
        winScrollBarTrackEnd(Handle(), vclPointOf(message.LParam));
        TWinControl::Dispatch(message);
        return;
    case WM_CAPTURECHANGED:
        if (winScrollBarTracking(Handle())) winScrollBarTrackEnd(Handle(), Point(-1, -1));
        TWinControl::Dispatch(message);
        return;
    default: break;
    }
    TWinControl::Dispatch(message);
}
