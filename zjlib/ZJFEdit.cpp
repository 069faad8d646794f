/*
 * Draws the flat family's borders on a window's DC, picks the flat colour set's colours, and
 * implements the flat edit. The edit's Dispatch sends painting through zjFlatPaint: the state
 * colours go on first, then the inherited painting, then the border. Text can arrive by typing
 * (KeyPress), by pasting (Paste) or by assignment (WM_SETTEXT). FilterText and UpperCased apply
 * the flags to pasted and assigned text, and Change removes any non-digit under DigitsOnly. Focus
 * and hover messages run the inherited handling first, then repaint and raise the edit's own
 * events.
 */
#include "zjlib/ZJFEdit.h"

#include "vcl/Clipbrd.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

namespace {

// The font colour ApplyTo gives a disabled control.
constexpr TColor kDisabledFontColor = static_cast<TColor>(0x808080);

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// GetKeyState returns a negative value while the key is held down.
bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

// The text with only the characters that pass.
template <class Keep>
String Kept(const String& text, Keep keep) {
    // Each code point is tested whole, so a character made of several code units is kept or
    // dropped as one.
    UCS4String kept;
    for (char32_t c : UnicodeStringToUCS4String(text))
        if (keep(c)) kept += c;
    return UCS4StringToUnicodeString(kept);
}

}  // namespace

void zjFrameFlatBorder(HDC dc, int width, int height, TColor outerColor, TColor innerColor) {
    // The outer frame lies on the window's edge, then shrinks one pixel for the inner line: for
    // 100 x 22, the outer frame covers 0..100 x 0..22 and the inner one covers 1..99 x 1..21.
    RECT r = Rect(0, 0, width, height);
    HBRUSH outer = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(outerColor)));
    FrameRect(dc, &r, outer);
    InflateRect(&r, -1, -1);
    HBRUSH inner = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(innerColor)));
    FrameRect(dc, &r, inner);
    DeleteObject(outer);
    DeleteObject(inner);
}

void zjDrawFlatBorder(TWinControl* control, TColor outerColor, TColor innerColor) {
    if (control->HasState(csLoading) || control->HasState(csReading)) return;
    HWND window = control->Handle();
    // The window DC includes the non-client area, so the frame is drawn over the edit's sunken
    // edge.
    HDC dc = GetWindowDC(window);
    zjFrameFlatBorder(dc, control->Width(), control->Height(), outerColor, innerColor);
    ReleaseDC(window, dc);
}

void zjDrawShadowedFlatBorder(TWinControl* control, bool shadow, TColor borderColor, TColor shadowColor, int start) {
    if (control->HasState(csLoading) || control->HasState(csReading)) return;
    const int width = control->Width(), height = control->Height();
    TWinControl* parent = control->Parent();
    HWND window = control->Handle();
    HDC dc = GetWindowDC(window);
    if (!parent || !shadow || ColorToRGB(parent->Color()) == ColorToRGB(shadowColor)) {
        zjFrameFlatBorder(dc, width, height, borderColor, control->Color());
    } else {
        // The outer ring takes the parent's colour so it blends into the background, and the
        // shadow is then drawn over its right and bottom edges. With width 100, height 22 and
        // start 3, the bottom row runs from x 3 to 98 and the right column from y 21 up to 3.
        zjFrameFlatBorder(dc, width, height, parent->Color(), borderColor);
        HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(ColorToRGB(shadowColor)));
        // The previous pen is selected back before DeleteObject, because a pen still selected into
        // a DC must not be deleted.
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, start, height - 1, nullptr);
        LineTo(dc, width - 1, height - 1);
        LineTo(dc, width - 1, start - 1);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    ReleaseDC(window, dc);
}

TColor TZJFlatColours::FrameColour(TControl* control, bool focused, bool hovered) const {
    // Disabled or design time wins over everything, and hover wins over focus: focused and hovered
    // gives BorderMouseColor.
    if (!control->Enabled() || control->HasState(csDesigning) || (!focused && !hovered)) return BorderInactiveColor;
    return hovered ? BorderMouseColor : BorderActiveColor;
}

TColor TZJFlatColours::InnerLineColour(TControl* control) const {
    return control->Enabled() ? ShadLineColor : ColorDisabled;
}

void TZJFlatColours::ApplyTo(TControl* control, bool focused) const {
    // The disabled test comes first, so a disabled control that still reports focus gets the
    // disabled colours.
    if (!control->Enabled()) {
        control->SetColor(ColorDisabled);
        control->Font()->SetColor(kDisabledFontColor);
    } else if (focused) {
        control->SetColor(ColorFocused);
        control->Font()->SetColor(ColorFocusedFnt);
    } else {
        control->SetColor(ColorEnabled);
        control->Font()->SetColor(ColorEnabledFnt);
    }
}

// ---------------------------------------------------------------------------------------------
// TZJFEdit

TZJFEdit::TZJFEdit(TComponent* owner) : TCustomEdit(owner) { SetHeight(22); }

void TZJFEdit::SetBorderActiveColor(TColor value) {
    // An equal value returns early, so nothing is redrawn.
    if (value == FColours.BorderActiveColor) return;
    FColours.BorderActiveColor = value;
    DrawFlatBorder();
}

void TZJFEdit::SetBorderInactiveColor(TColor value) {
    if (value == FColours.BorderInactiveColor) return;
    FColours.BorderInactiveColor = value;
    DrawFlatBorder();
}

void TZJFEdit::SetColorFocused(TColor value) {
    if (value == FColours.ColorFocused) return;
    FColours.ColorFocused = value;
    Invalidate();
}

void TZJFEdit::SetColorFocusedFnt(TColor value) {
    if (value == FColours.ColorFocusedFnt) return;
    FColours.ColorFocusedFnt = value;
    Invalidate();
}

void TZJFEdit::SetShadLineColor(TColor value) {
    if (value == FColours.ShadLineColor) return;
    FColours.ShadLineColor = value;
    Invalidate();
}

void TZJFEdit::DrawFlatBorder() {
    zjDrawFlatBorder(this, FColours.FrameColour(this, Focused(), FMouseOver), FColours.InnerLineColour(this));
}

String TZJFEdit::FilterText(const String& text) const {
    String filtered = text;
    // DigitsOnly removes spaces too and takes precedence over EnglishOnly: "a 1b2" becomes "12".
    if (FNoSpaces || FDigitsOnly) filtered = Kept(filtered, [](char32_t c) { return c != U' '; });
    if (FDigitsOnly) filtered = Kept(filtered, IsDigit);
    else if (FEnglishOnly) filtered = Kept(filtered, [](char32_t c) { return c >= 32 && c <= 126; });
    return filtered;
}

String TZJFEdit::UpperCased(const String& text) const {
    return FUpperCase && !FDigitsOnly ? AnsiUpperCase(text) : text;
}

// The filtered text replaces the selection; what the clipboard holds stays as the user copied it.
void TZJFEdit::Paste() {
    // The paste is dropped when the edit is disabled or read-only, or when cut and paste are
    // turned off.
    if (!Enabled() || ReadOnly() || !FCutPasteEnable) return;
    String text;
    try {
        text = Clipboard()->AsText();
    } catch (const std::exception&) {
        text.clear();
    }
    if (!text.empty()) {
        text = FilterText(text);
        // The selection is not counted as room.
        const int room = std::max(0, MaxLength() - UTF8Length(Text()));
        if (!text.empty() && MaxLength() > 0 && UTF8Length(text) > room) text = UTF8Copy(text, 1, room);
    }
    text = UpperCased(text);
    // When nothing is left after filtering, the selection stays untouched.
    if (text.empty()) return;
    SetSelText(text);
}

void TZJFEdit::Entered() {
    Invalidate();
    if (FSelectOnEnter) SelectAll();
    if (OnEnter) OnEnter(this);
}

void TZJFEdit::Exited() {
    Invalidate();
    // Leaving the edit clears the selection and puts the caret at the start.
    SetSelLength(0);
    SetSelStart(0);
    if (OnExit) OnExit(this);
}

void TZJFEdit::MouseCrossed(bool entered) {
    // FMouseOver is updated even while disabled or at design time, so later frame colours follow
    // the pointer; only the repaint and the events are skipped.
    FMouseOver = entered;
    if (!Enabled() || HasState(csDesigning)) return;
    Invalidate();
    const TNotifyEvent& event = entered ? OnMouseEnter : OnMouseLeave;
    if (event) event(this);
}

void TZJFEdit::Dispatch(TMessage& message) {
    const auto inherited = [&] { TCustomEdit::Dispatch(message); };
    if (zjFlatPaint(this, message, FColours, Focused(), inherited, [this] { DrawFlatBorder(); })) return;
    switch (message.Msg) {
    case WM_SETTEXT: {
        // LParam is read as a narrow string; a null pointer counts as empty.
        String text = message.LParam ? reinterpret_cast<const char*>(message.LParam) : "";
        if (!text.empty()) {
            text = FilterText(text);
            if (MaxLength() > 0) text = UTF8Copy(text, 1, MaxLength());
        }
        text = UpperCased(text);
        // The inherited handler gets the filtered text instead; text is still alive while the
        // dispatch runs, so its pointer remains valid.
        TMessage filtered{WM_SETTEXT, message.WParam, reinterpret_cast<LPARAM>(text.c_str()), 0};
        TCustomEdit::Dispatch(filtered);
        message.Result = filtered.Result;
        return;
    }
    case WM_CUT:
        // Cut answers 0 and does nothing when it is not allowed or nothing is selected.
        if (!Enabled() || ReadOnly() || !FCutPasteEnable || SelLength() == 0) {
            message.Result = 0;
            return;
        }
        break;
    case WM_PASTE:
        // Paste is always handled here, never by the inherited handler, so the clipboard text
        // always passes the filters.
        message.Result = 0;
        Paste();
        return;
    case CM_ENABLEDCHANGED:
        // The inherited handling runs first, so Enabled() already reports the new state when the
        // repaint happens.
        TCustomEdit::Dispatch(message);
        Invalidate();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: MouseCrossed(message.Msg == CM_MOUSEENTER); return;
    case CM_ENTER:
        TCustomEdit::Dispatch(message);
        Entered();
        return;
    case CM_EXIT:
        TCustomEdit::Dispatch(message);
        Exited();
        return;
    default: break;
    }
    TCustomEdit::Dispatch(message);
}

void TZJFEdit::Loaded() {
    TCustomEdit::Loaded();
    Invalidate();
}

void TZJFEdit::KeyDown(WORD& key, TShiftState shift) {
    // The handler sees the key first and may change or zero it before the inherited handling.
    if (OnKeyDown) OnKeyDown(this, key, shift);
    TCustomEdit::KeyDown(key, shift);
}

void TZJFEdit::KeyPress(char32_t& key) {
    bool swallowed = false;
    // Backspace (8) and Ctrl combinations get through, so clipboard shortcuts still work.
    if (FDigitsOnly && !IsDigit(key) && key != 8 && !CtrlDown()) {
        key = 0;
        swallowed = true;
    }
    // Every character outside ASCII stands where the single-byte text had 128 to 255.
    if (FEnglishOnly && !swallowed && !CtrlDown() && ((key < 32 && key != 8) || key >= 128)) key = 0;
    if (FNoSpaces && key == U' ') key = 0;
    // The character is upper-cased as a one-character string. Only a result that stays a single
    // code point replaces the key; otherwise the key is kept as typed.
    if (FUpperCase && !FDigitsOnly && key != 0) {
        const UCS4String upper = UnicodeStringToUCS4String(AnsiUpperCase(UnicodeToUTF8(key)));
        if (upper.size() == 1) key = upper[0];
    }
    if (OnKeyPress) OnKeyPress(this, key);
    TCustomEdit::KeyPress(key);
}

void TZJFEdit::Change() {
    if (FDigitsOnly) {
        // Any non-digit that reached the text is removed and the caret moves to the end: "12a3"
        // becomes "123" with the caret at 3.
        const String digits = Kept(Text(), IsDigit);
        if (digits != Text()) {
            SetText(digits);
            SetSelStart(UTF8Length(Text()));
        }
    }
    TCustomEdit::Change();
}
