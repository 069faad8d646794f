#include "qxlib/QXNFEdit.h"

#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"

#include <algorithm>

namespace {

constexpr int kIndent = 4;
// Below this the border, the text and the caret strip overlap.
constexpr int kMinSize = 15;

String Utf8(const std::u32string& text) { return UCS4StringToUnicodeString(text); }

}  // namespace

TQXNFEdit::TQXNFEdit(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(Left(), Top(), 121, 22);
    SetShowHint(false);
}

String TQXNFEdit::GetText() const { return Utf8(FChars); }

String TQXNFEdit::VisibleText() const { return Utf8(FVisible); }

void TQXNFEdit::SetText(const String& value) {
    std::u32string chars = UnicodeStringToUCS4String(value);
    if (chars == FChars) return;
    if (FMaxLength > 0 && static_cast<int>(chars.size()) > FMaxLength) chars.resize(static_cast<std::size_t>(FMaxLength));
    FChars = std::move(chars);
    FCaret = Length() + 1;
    UpdateStrings();
}

void TQXNFEdit::SetMaxLength(int value) {
    value = std::max(0, value);
    if (value == FMaxLength) return;
    FMaxLength = value;
    if (FMaxLength > 0 && FMaxLength < Length()) {
        FChars.resize(static_cast<std::size_t>(FMaxLength));
        FCaret = Length() + 1;
        UpdateStrings();
    }
}

// Measured in the field's font, whether or not it is painting.
int TQXNFEdit::WidthOf(const std::u32string& text) const {
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(Font());
    return measure.Canvas()->TextWidth(Utf8(text));
}

// ---------------------------------------------------------------------------------------------
// The window on the text

void TQXNFEdit::UpdateStrings() {
    const int n = Length();
    const int w = TextWidth();
    if (n == 0) {
        FVisible = FChars;
        FVisibleCaret = FCaret;
    } else if (FCaret >= n) {
        // The caret on the last character or after it: the window shows the end of the text.
        FVisible = FChars;
        while (!FVisible.empty() && WidthOf(FVisible) > w) FVisible.erase(0, 1);
        FVisibleCaret = static_cast<int>(FVisible.size()) + (FCaret > n ? 1 : 0);
    } else if (FCaret <= 1) {
        FCaret = FVisibleCaret = 1;
        if (WidthOf(FChars) > w) {
            FVisible.clear();
            for (int i = 0; i < n && WidthOf(FVisible) <= w; ++i) FVisible += FChars[static_cast<std::size_t>(i)];
        } else {
            FVisible = FChars;
        }
        if (WidthOf(FVisible) > w) FVisible.pop_back();
    } else if (FVisibleCaret == 1) {
        // The caret was at the window's left edge: the window starts at it.
        FVisible.clear();
        for (int i = FCaret - 1; i < n && WidthOf(FVisible) < w; ++i) FVisible += FChars[static_cast<std::size_t>(i)];
        if (WidthOf(FVisible) > w) FVisible.pop_back();
    } else {
        // The window ends at the caret's character.
        FVisible = FChars.substr(0, static_cast<std::size_t>(FCaret));
        while (WidthOf(FVisible) > w) FVisible.erase(0, 1);
        FVisibleCaret = static_cast<int>(FVisible.size());
    }
    Invalidate();
}

void TQXNFEdit::ShowFrom(int position, int caret, int visibleCaret) {
    FVisibleCaret = 1;
    FCaret = position;
    UpdateStrings();
    FCaret = caret;
    FVisibleCaret = visibleCaret;
}

void TQXNFEdit::DrawCaret() { Invalidate(); }

// ---------------------------------------------------------------------------------------------
// Keys

void TQXNFEdit::ProcessKeyDown(WORD& key, TShiftState) {
    const int n = Length();
    switch (key) {
    case VK_END:
        if (n > 0) {
            FCaret = n + 1;
            UpdateStrings();
        }
        break;
    case VK_HOME:
        if (n > 0) {
            FCaret = 1;
            UpdateStrings();
        }
        break;
    case VK_LEFT:
        if (FVisibleCaret > 1) {
            --FVisibleCaret;
            --FCaret;
            DrawCaret();
        } else if (FCaret > 1) {
            --FCaret;
            UpdateStrings();
        }
        break;
    case VK_RIGHT:
        if (FVisibleCaret < static_cast<int>(FVisible.size())) {
            ++FVisibleCaret;
            ++FCaret;
            DrawCaret();
        } else if (n >= FCaret) {
            ++FCaret;
            UpdateStrings();
        }
        break;
    case VK_DELETE:
        if (n > 0 && FCaret <= n) {
            FChars.erase(static_cast<std::size_t>(FCaret - 1), 1);
            ShowFrom(FirstVisible(), FCaret, FVisibleCaret);
            DrawCaret();
        }
        break;
    default: return;
    }
    key = 0;
}

void TQXNFEdit::ProcessKeyPress(char32_t& key) {
    if (key == 8) {
        key = 0;
        if (FCaret <= 1 || FVisibleCaret < 2) return;
        --FCaret;
        if (FVisibleCaret > 2 || FCaret == 1) --FVisibleCaret;
        FChars.erase(static_cast<std::size_t>(FCaret - 1), 1);
        ShowFrom(FCaret - FVisibleCaret + 1, FCaret, FVisibleCaret);
        DrawCaret();
        return;
    }
    if (key < 32) return;
    const char32_t typed = key;
    key = 0;
    if (FMaxLength > 0 && Length() >= FMaxLength) return;
    if (FCaret > Length()) {
        FChars += typed;
        ++FCaret;
        UpdateStrings();
        return;
    }
    const int caret = FCaret, visibleCaret = FVisibleCaret, first = FirstVisible();
    FChars.insert(static_cast<std::size_t>(FCaret - 1), 1, typed);
    ShowFrom(first, caret + 1, visibleCaret + 1);
    // The caret passed the window's right edge: the window moves on by one to keep it there.
    if (FVisibleCaret > static_cast<int>(FVisible.size())) ShowFrom(first + 1, caret + 1, visibleCaret);
    DrawCaret();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TQXNFEdit::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft || !Enabled() || HasState(csDesigning) || !FHover) return;
    const TRect client = ClientRect();
    const int visible = static_cast<int>(FVisible.size());
    const int textRight = kIndent + WidthOf(FVisible);
    if (y < client.top + 1) return;
    if (visible > 0 && x >= kIndent && x <= textRight) {
        for (int i = 1; i <= visible; ++i) {
            const int from = kIndent + WidthOf(FVisible.substr(0, static_cast<std::size_t>(i - 1)));
            const int to = kIndent + WidthOf(FVisible.substr(0, static_cast<std::size_t>(i)));
            if (x < from || x > to) continue;
            if (i != FVisibleCaret) {
                FCaret = FirstVisible() + (i - 1);
                FVisibleCaret = i;
                DrawCaret();
            }
            return;
        }
        return;
    }
    if (x >= client.left + 1 && x <= client.left + 3) {
        const int first = FirstVisible();
        FCaret = first - 1 >= 1 ? first - 1 : first;
        FVisibleCaret = 1;
        UpdateStrings();
        return;
    }
    if (x >= textRight && x <= client.right && visible > 0) {
        const int first = FirstVisible();
        FVisibleCaret = visible;
        FCaret = first + visible - 1;
        DrawCaret();
        if (FCaret < Length()) {
            ++FCaret;
            UpdateStrings();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Painting and messages

void TQXNFEdit::Loaded() {
    TGraphicControl::Loaded();
    TSizeConstraints& limits = Constraints();
    limits.MinWidth = std::max(limits.MinWidth, kMinSize);
    limits.MinHeight = std::max(limits.MinHeight, kMinSize);
    SetBounds(Left(), Top(), Width(), Height());  // a smaller loaded size grows to the limits
    Invalidate();
}

void TQXNFEdit::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_FONTCHANGED:
        TGraphicControl::Dispatch(message);
        Invalidate();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        FHover = message.Msg == CM_MOUSEENTER;
        if (Enabled() && !HasState(csDesigning)) Invalidate();
        break;
    default: break;
    }
    TGraphicControl::Dispatch(message);
}

void TQXNFEdit::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(FHover ? FBorderActiveColor : FBorderInactiveColor);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FBrushColor);
    canvas->Rectangle(0, 0, client.right, client.bottom);
    if (!FVisible.empty()) {
        const String text = Utf8(FVisible);
        RECT r = Rect(client.left + kIndent, client.top + 3, client.left + kIndent + canvas->TextWidth(text),
                      client.bottom - 4);
        canvas->Brush()->SetStyle(bsClear);
        // A typed ampersand is a character, not a prefix.
        DrawTextA(canvas->Handle(), text.c_str(), -1, &r, DT_SINGLELINE | DT_EDITCONTROL | DT_NOPREFIX);
        canvas->Brush()->SetStyle(bsSolid);
    }
    // The caret: a small triangle pointing up at its character, under the text.
    canvas->FillRect(Rect(client.left + 1, client.bottom - 5, client.right - 1, client.bottom - 1));
    int x1, x2;
    if (FChars.empty()) {
        x1 = kIndent;
        x2 = kIndent + canvas->TextWidth("0");
    } else if (FCaret > Length()) {
        x1 = kIndent + WidthOf(FVisible) + 1;
        x2 = x1 + 5;
    } else {
        x1 = kIndent + WidthOf(FVisible.substr(0, static_cast<std::size_t>(std::max(0, FVisibleCaret - 1))));
        x2 = kIndent + WidthOf(FVisible.substr(0, static_cast<std::size_t>(std::max(0, FVisibleCaret))));
    }
    const int c = x1 + (x2 - x1) / 2, b = client.bottom;
    canvas->Pen()->SetColor(FCaretColor);
    canvas->Polyline({Point(c, b - 5), Point(c + 2, b - 3), Point(c - 2, b - 3), Point(c, b - 5), Point(c, b - 3)});
}
