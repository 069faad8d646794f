/*
 * Implements a masked edit: the edit mask is parsed into a list of places, each a literal or a
 * mask character with a letter case, and the edit text keeps one character per place. Text set by
 * code arrives as WM_SETTEXT and is laid over the places by Fitted. KeyDown, KeyPress, MouseUp and
 * the message handler take typing, Backspace, Delete, arrows, paste, cut and Esc. Each of them
 * edits a copy of the shown text and writes it back through Store, with the caret left on a place.
 * FOldValue, set on entering and on every fitted WM_SETTEXT, is the text Esc brings back, and Text
 * turns the shown text into the saved form. A mask that yields no places leaves everything to the
 * plain edit.
 */
#include "vcl/Mask.h"

#include "vcl/Clipbrd.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <algorithm>

namespace {

constexpr char32_t kFieldSeparator = U';';

// The mask's fields, split at the separators that no backslash escapes.
std::vector<UCS4String> MaskFields(const UCS4String& mask) {
    // Starts with one field, so an empty mask still gives one empty field. An escaped pair is kept
    // with its backslash, so ParseMask still sees the escape: "\;0;0" splits into "\;0" and "0".
    std::vector<UCS4String> fields(1);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as an ordinary character.
        if (mask[i] == U'\\' && i + 1 < mask.size()) {
            fields.back() += mask.substr(i, 2);
            ++i;
        } else if (mask[i] == kFieldSeparator) {
            fields.emplace_back();
        } else {
            fields.back() += mask[i];
        }
    }
    return fields;
}

bool IsOptional(char32_t maskChar) {
    return maskChar == U'9' || maskChar == U'#' || maskChar == U'l' || maskChar == U'a' || maskChar == U'c';
}

bool IsMaskChar(char32_t c) { return c == U'0' || c == U'L' || c == U'A' || c == U'C' || IsOptional(c); }

char32_t ChangeCase(char32_t ch, int letterCase) {
    if (letterCase == 0) return ch;
    const String one = UCS4StringToUnicodeString(UCS4String(1, ch));
    const UCS4String changed = UnicodeStringToUCS4String(letterCase > 0 ? AnsiUpperCase(one) : AnsiLowerCase(one));
    // When the case change does not give exactly one character, the character is kept as typed.
    return changed.size() == 1 ? changed[0] : ch;
}

int Length(const UCS4String& text) { return static_cast<int>(text.size()); }

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::SetEditMask(const String& value) {
    if (value == FEditMask) return;
    // Read before the mask changes, so it is the text in the old mask's saved form, which is then
    // fitted into the new places.
    const String text = Text();
    FEditMask = value;
    ParseMask();
    // The text is fitted anew even when it stays the same string.
    TMessage set{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), 0};
    DefaultHandler(set);
}

void TCustomMaskEdit::ParseMask() {
    FPlaces.clear();
    // The options fall back to their defaults on every parse, so a mask without the save or blank
    // field does not inherit the old ones.
    FSaveLiterals = true;
    FBlank = U'_';
    const std::vector<UCS4String> fields = MaskFields(UnicodeStringToUCS4String(FEditMask));
    // Only a leading '0' in the save field drops the literals; any other character keeps them.
    if (fields.size() > 1 && !fields[1].empty()) FSaveLiterals = fields[1][0] != U'0';
    if (fields.size() > 2 && !fields[2].empty()) FBlank = fields[2][0];
    const UCS4String& mask = fields[0];
    int letterCase = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char32_t c = mask[i];
        if (c == U'!') continue;
        // The two-character pair "<>" is checked before the single '<', which would otherwise
        // start lower-casing.
        if (c == U'<' && i + 1 < mask.size() && mask[i + 1] == U'>') {
            letterCase = 0;
            ++i;
        } else if (c == U'>' || c == U'<') {
            letterCase = c == U'>' ? 1 : -1;
        } else if (c == U'\\' && i + 1 < mask.size()) {
            // The escaped character becomes a literal, and no letter case applies to it.
            FPlaces.push_back({true, mask[++i], 0});
        } else if (IsMaskChar(c)) {
            FPlaces.push_back({false, c, letterCase});
        } else if (c == U'/') {
            FPlaces.push_back({true, static_cast<char32_t>(FormatSettings.DateSeparator), 0});
        } else {
            // An underscore in the mask shows as a space literal.
            FPlaces.push_back({true, c == U'_' ? U' ' : c, 0});
        }
    }
}

// With the literals saved, the value lies over the places one to one, its characters at literal
// places giving way to the literals; without, its characters fill the other places in order.
String TCustomMaskEdit::Fitted(const String& value) const {
    const UCS4String typed = UnicodeStringToUCS4String(value);
    UCS4String text;
    std::size_t next = 0;
    // Example, mask "00/00" with literals saved: the value "12/34" keeps the typed '/' in step
    // with the slash place and gives "12/34". With literals not saved, "1234" gives the same text,
    // and "12" gives "12/__".
    for (const Place& place : FPlaces) {
        if (place.literal) {
            text += place.ch;
            if (FSaveLiterals) ++next;
            continue;
        }
        char32_t ch = next < typed.size() ? typed[next] : U' ';
        ++next;
        // Fits may change the character's case, and the changed character is the one stored.
        if (ch == U' ' || ch == FBlank || !Fits(place, ch)) ch = FBlank;
        text += ch;
    }
    return UCS4StringToUnicodeString(text);
}

String TCustomMaskEdit::Text() const {
    if (!IsMasked()) return EditText();
    const UCS4String shown = UnicodeStringToUCS4String(EditText());
    UCS4String text;
    // Stops at the shorter of the places and the shown text, and a blank character is saved as a
    // space.
    for (std::size_t i = 0; i < FPlaces.size() && i < shown.size(); ++i) {
        if (FPlaces[i].literal) {
            if (FSaveLiterals) text += shown[i];
        } else {
            text += shown[i] == FBlank ? U' ' : shown[i];
        }
    }
    return UCS4StringToUnicodeString(text);
}

// A blank goes into an optional place only; letters and digits are those of any alphabet.
bool TCustomMaskEdit::Fits(const Place& place, char32_t& ch) const {
    if (place.literal) return false;
    // Fitted never gets here with a space, but Input and Paste can, and a space goes into an
    // optional place only.
    if (ch == U' ') return IsOptional(place.ch);
    // Control characters fit no place, not even 'C' or 'c', which take anything else through the
    // default branch.
    if (ch < 32) return false;
    bool fits = false;
    switch (place.ch) {
    case U'0':
    case U'9': fits = ch >= U'0' && ch <= U'9'; break;
    case U'#': fits = (ch >= U'0' && ch <= U'9') || ch == U'+' || ch == U'-'; break;
    case U'L':
    case U'l': fits = IsCharAlphaW(ch); break;
    case U'A':
    case U'a': fits = IsCharAlphaNumericW(ch); break;
    default: fits = true; break;
    }
    if (fits) ch = ChangeCase(ch, place.letterCase);
    return fits;
}

int TCustomMaskEdit::NextPlace(int from) const {
    for (int i = std::max(0, from); i < static_cast<int>(FPlaces.size()); ++i)
        if (!FPlaces[static_cast<std::size_t>(i)].literal) return i;
    return -1;
}

int TCustomMaskEdit::PrevPlace(int before) const {
    for (int i = std::min(before, static_cast<int>(FPlaces.size())) - 1; i >= 0; --i)
        if (!FPlaces[static_cast<std::size_t>(i)].literal) return i;
    return -1;
}

void TCustomMaskEdit::Selection(int& start, int& end) {
    start = SelStart();
    end = start + SelLength();
    if (end < start) std::swap(start, end);
}

void TCustomMaskEdit::SetCursor(int position) {
    const int length = static_cast<int>(FPlaces.size());
    position = std::clamp(position, 0, length);
    SetSelStart(position);
    // At the end there is no place to select, so the caret is left bare.
    if (position < length) SetSelLength(1);
}

void TCustomMaskEdit::Store(const UCS4String& text, int cursor) {
    const String value = UCS4StringToUnicodeString(text);
    // This writes through the plain edit's handler, so the text is not refitted and FOldValue
    // keeps the value Esc should restore.
    if (value != EditText()) {
        TMessage set{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()), 0};
        TCustomEdit::DefaultHandler(set);
    }
    SetCursor(cursor);
}

void TCustomMaskEdit::Clear(UCS4String& text, int start, int end) const {
    // Literal places are never blanked, and the range is cut to the text's length.
    for (int i = std::max(0, start); i < end && i < Length(text); ++i)
        if (!FPlaces[static_cast<std::size_t>(i)].literal) text[static_cast<std::size_t>(i)] = FBlank;
}

bool TCustomMaskEdit::Input(char32_t ch) {
    int start, end;
    Selection(start, end);
    UCS4String text = UnicodeStringToUCS4String(EditText());
    if (end - start > 1) Clear(text, start, end);
    // Typing on a literal goes to the next place after it.
    const int place = NextPlace(start);
    if (place >= 0 && Fits(FPlaces[static_cast<std::size_t>(place)], ch)) {
        text[static_cast<std::size_t>(place)] = ch;
        const int next = NextPlace(place + 1);
        Store(text, next >= 0 ? next : Length(text));
        return true;
    }
    // The literal that comes next, typed, moves the caret past it.
    const auto literal = std::find_if(FPlaces.begin() + std::min<std::ptrdiff_t>(start, Length(text)), FPlaces.end(),
                                      [](const Place& p) { return p.literal; });
    if (literal != FPlaces.end() && literal->ch == ch) {
        const int after = static_cast<int>(literal - FPlaces.begin()) + 1;
        const int next = NextPlace(after);
        Store(text, next >= 0 ? next : Length(text));
        return true;
    }
    // A refused character still stores the text, so a selection cleared above stays cleared. The
    // false result makes KeyPress beep.
    Store(text, start);
    return false;
}

// A selection of several characters is emptied; otherwise the place before the caret (Backspace)
// or at it (Delete).
void TCustomMaskEdit::EmptySelection(bool backwards) {
    int start, end;
    Selection(start, end);
    UCS4String text = UnicodeStringToUCS4String(EditText());
    if (end - start > 1) {
        Clear(text, start, end);
        Store(text, start);
        return;
    }
    // Delete uses the caret's own position. On a literal, Clear changes nothing and only the caret
    // is set again.
    const int place = backwards ? PrevPlace(start) : start;
    // Backspace before the first place does nothing.
    if (place < 0) return;
    Clear(text, place, place + 1);
    Store(text, place);
}

// The caret goes from place to place; a selection of several characters collapses at its start.
bool TCustomMaskEdit::ArrowKey(WORD key) {
    int start, end;
    Selection(start, end);
    const int length = static_cast<int>(FPlaces.size());
    int target = start;
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        // With mask "(000)" and the caret at 1, PrevPlace gives -1 and min(1, NextPlace(0)) gives
        // 1, so the caret stays on the first place. At 5 it goes to 3.
        if (end - start <= 1) target = std::max(PrevPlace(start), std::min(start, NextPlace(0)));
        break;
    case VK_RIGHT:
    case VK_DOWN: {
        // Counts from the last selected character: the caret on place 1 (selection 1..2) moves to
        // place 2.
        const int next = NextPlace(std::max(start, end - 1) + 1);
        target = next >= 0 ? next : length;
        break;
    }
    case VK_HOME: target = std::max(0, NextPlace(0)); break;
    case VK_END: target = length; break;
    default: return false;
    }
    SetCursor(target);
    return true;
}

void TCustomMaskEdit::Paste() {
    if (ReadOnly()) return;
    String text = Clipboard()->AsText();
    // Only the first line is pasted, and with no line break the whole text is kept.
    text = text.substr(0, text.find_first_of("\r\n"));
    // Each character goes through Input as if typed, so characters that fit nowhere are dropped
    // without a beep.
    for (char32_t ch : UnicodeStringToUCS4String(text)) Input(ch);
}

void TCustomMaskEdit::Reset() {
    if (EditText() == FOldValue) return;
    TMessage set{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(FOldValue.c_str()), 0};
    TCustomEdit::DefaultHandler(set);
    SelectAll();
}

void TCustomMaskEdit::DefaultHandler(TMessage& message) {
    if (!IsMasked()) return TCustomEdit::DefaultHandler(message);
    switch (message.Msg) {
    case WM_SETTEXT: {
        // A null text pointer is fitted as an empty string, which gives every place blank.
        const String fitted = Fitted(message.LParam ? reinterpret_cast<const char*>(message.LParam) : "");
        message.Result = TRUE;
        // What the user types from here on is what Esc abandons.
        FOldValue = fitted;
        if (fitted == EditText()) return;
        TMessage set{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(fitted.c_str()), 0};
        TCustomEdit::DefaultHandler(set);
        return;
    }
    case WM_PASTE: Paste(); return;
    // The copy goes through Perform, which reaches the plain edit's handler through the default
    // case, before the selection is emptied.
    case WM_CUT:
        if (ReadOnly() || SelLength() == 0) return;
        Perform(WM_COPY);
        [[fallthrough]];
    case WM_CLEAR:
        if (!ReadOnly()) EmptySelection(false);
        return;
    default: TCustomEdit::DefaultHandler(message); return;
    }
}

void TCustomMaskEdit::DoEnter() {
    FOldValue = EditText();
    TCustomEdit::DoEnter();
}

void TCustomMaskEdit::KeyDown(WORD& key, TShiftState shift) {
    TCustomEdit::KeyDown(key, shift);
    // Only unmodified keys are the mask's. A key the framework's handler has zeroed is left alone.
    if (!IsMasked() || key == 0 || (shift & (ssAlt | ssShift | ssCtrl))) return;
    if (key == VK_DELETE) {
        // Delete is swallowed even when read-only, so the plain edit never deletes characters and
        // shortens the masked text.
        if (!ReadOnly()) EmptySelection(false);
        key = 0;
    } else if (ArrowKey(key)) {
        key = 0;
    }
}

// The clipboard's keys (Ctrl+C, V, X) and Ctrl+A go on to the edit, which sends the clipboard's
// messages; every other character is the mask's.
void TCustomMaskEdit::KeyPress(char32_t& key) {
    TCustomEdit::KeyPress(key);
    // Codes 1, 3, 22 and 24 are Ctrl+A, C, V and X, left to the edit.
    if (!IsMasked() || key == 0 || key == 1 || key == 3 || key == 22 || key == 24) return;
    if (key == 27) {
        if (EditText() == FOldValue) return;
        Reset();
    } else if (key == 8 && !ReadOnly()) {
        EmptySelection(true);
    } else if (key >= 32 && !ReadOnly() && !Input(key)) {
        MessageBeep(0);
    }
    // Every other key is consumed, so the plain edit never inserts it.
    key = 0;
}

// A click leaves the caret on a place: its character is selected.
void TCustomMaskEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomEdit::MouseUp(button, shift, x, y);
    // Only a click without a dragged selection is snapped to a place.
    if (IsMasked() && button == mbLeft && Focused() && SelLength() == 0) SetCursor(SelStart());
}
