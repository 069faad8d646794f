// ComCtrls, the rich edit: redo, the clipboard's question and the word breaks.
#include "vcl/ComCtrls.h"

#include "vcl/Bridge.h"
#include "vcl/Clipbrd.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <algorithm>

namespace {

// The classes that WB_CLASSIFY reports, with the WBF flags added on top. A run is a stretch of
// neighbouring characters that share one class, and every move below stops at the edge of a run.
enum CharClass : LRESULT { kBlank = 0, kLineBreak = 1, kOther = 2, kWord = 3 };

// Answers EM_FINDWORDBREAK queries over the control's text after it is converted to UCS-4, so
// positions count elements of FText, not bytes of the original String.
class WordBreaks {
public:
    explicit WordBreaks(const String& text) : FText(UnicodeStringToUCS4String(text)) {}

    LRESULT Find(WPARAM code, int position) const {
        // Out-of-range positions act as the nearest end of the text; for example, -5 acts as 0 and
        // any value past the end acts as Length().
        const int p = std::clamp(position, 0, Length());
        switch (code) {
        case WB_LEFT: return RunStartBefore(p);
        case WB_RIGHT: return p < Length() ? RunEndAt(p) : Length();
        case WB_ISDELIMITER: return p < Length() && ClassAt(p) == kBlank ? 1 : 0;
        case WB_CLASSIFY: {
            if (p >= Length()) return 0;
            const CharClass c = ClassAt(p);
            return c | (c == kBlank ? WBF_ISWHITE : 0) | (c == kLineBreak ? WBF_BREAKLINE : 0);
        }
        // Skips the blanks before p, then goes to the start of the run before them. In "ab  cd"
        // from 4, the blanks start at 2 and the word "ab" starts at 0, so the answer is 0.
        case WB_MOVEWORDLEFT: return RunStartBefore(BlanksStartBefore(p));
        case WB_MOVEWORDRIGHT: {
            // From inside a non-blank run, the move first goes to that run's end, then past any
            // blanks. In "ab  cd" from 0, it reaches 2 and then stops at 4.
            int i = p < Length() && ClassAt(p) != kBlank ? RunEndAt(p) : p;
            while (i < Length() && ClassAt(i) == kBlank) ++i;
            return i;
        }
        case WB_LEFTBREAK: return BlanksStartBefore(p);
        case WB_RIGHTBREAK: {
            int i = p;
            while (i < Length() && ClassAt(i) == kBlank) ++i;
            // When only blanks remain after p, the answer is the text's end.
            return i < Length() ? RunEndAt(i) : i;
        }
        default: return 0;
        }
    }

private:
    int Length() const { return static_cast<int>(FText.size()); }
    CharClass ClassAt(int i) const {
        const char32_t c = FText[static_cast<std::size_t>(i)];
        if (c == U' ' || c == U'\t') return kBlank;
        if (c == U'\r' || c == U'\n') return kLineBreak;
        return IsCharAlphaNumericW(c) ? kWord : kOther;
    }
    bool CrLfAt(int i) const { return i + 1 < Length() && FText[std::size_t(i)] == U'\r' && FText[std::size_t(i) + 1] == U'\n'; }
    // The end of the run the character at i starts or lies in; a line break is one run.
    int RunEndAt(int i) const {
        const CharClass c = ClassAt(i);
        // CR followed by LF counts as a single two-character run, so no move stops between them.
        if (c == kLineBreak) return i + (CrLfAt(i) ? 2 : 1);
        while (i < Length() && ClassAt(i) == c) ++i;
        return i;
    }
    // The start of the run the character before i lies in.
    int RunStartBefore(int i) const {
        if (i <= 0) return 0;
        const CharClass c = ClassAt(i - 1);
        // Mirrors RunEndAt: a CR LF just before i is stepped over as a whole.
        if (c == kLineBreak) return i - (i >= 2 && CrLfAt(i - 2) ? 2 : 1);
        while (i > 0 && ClassAt(i - 1) == c) --i;
        return i;
    }
    int BlanksStartBefore(int i) const {
        while (i > 0 && ClassAt(i - 1) == kBlank) --i;
        return i;
    }

    UCS4String FText;
};

}  // namespace

void TCustomRichEdit::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
    case EM_CANREDO: message.Result = HasWidget() && vclEditRedoAvailable(Widget()) ? TRUE : FALSE; return;
    case EM_REDO:
        message.Result = FALSE;
        // Redo is refused, with a FALSE result, on a read-only control or when the widget has
        // nothing to redo.
        if (ReadOnly() || !HasWidget() || !vclEditRedoAvailable(Widget())) return;
        vclEditRedo(Widget());
        // TextEdited runs only after a redo that was actually made.
        TextEdited();
        message.Result = TRUE;
        return;
    case EM_CANPASTE:
        // A WParam of 0 asks about any format, but only CF_TEXT is accepted or looked for on the
        // clipboard.
        message.Result = (message.WParam == 0 || message.WParam == CF_TEXT) && Clipboard()->HasFormat(CF_TEXT) ? TRUE : FALSE;
        return;
    case EM_FINDWORDBREAK:
        message.Result = WordBreaks(Text()).Find(message.WParam, static_cast<int>(message.LParam));
        return;
    case WM_CHAR:
        // Ctrl+Y
        if (message.WParam == 25) {
            // The character is not passed on to TCustomMemo, so Ctrl+Y never reaches the memo's
            // own character handling.
            Perform(EM_REDO);
            return;
        }
        break;
    default: break;
    }
    // Every message not answered above, and WM_CHAR for other characters, falls through to the
    // memo.
    TCustomMemo::DefaultHandler(message);
}
