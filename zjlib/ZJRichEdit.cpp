#include "zjlib/ZJRichEdit.h"

#include "win/Windows.h"

#include <algorithm>
#include "zjlib/ZJFEdit.h"

namespace {

// The shadow starts this many pixels past the outer ring's corners.
constexpr int kShadowStart = 3;

}  // namespace

bool TZJRichEdit::FindWord(TCharRange& range, int position, bool select) {
    const int right = FindWordBreak(WB_MOVEWORDRIGHT, position);
    if (right == position) return false;
    const int start = FindWordBreak(WB_MOVEWORDLEFT, right);
    int end = FindWordBreak(WB_LEFT, right);
    if (end == start) end = right;
    end = std::max(end, FindWordBreak(WB_LEFTBREAK, right));
    if (select) {
        SetSelStart(start);
        SetSelLength(end - start);
    }
    range.cpMin = start;
    range.cpMax = end;
    return true;
}

int TZJRichEdit::SelectWord(int position) {
    TCharRange range;
    return FindWord(range, position, true) ? range.cpMin : -1;
}

void TZJRichEdit::GoTop() { Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0); }

void TZJRichEdit::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TZJRichEdit::DrawBorder() {
    if (HasWidget()) zjDrawShadowedFlatBorder(this, FShadow, FFlatBorderColor, FShadowColor, kShadowStart);
}

void TZJRichEdit::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_NCPAINT:
        TRichEdit::Dispatch(message);
        DrawBorder();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        TRichEdit::Dispatch(message);
        const TNotifyEvent& notice = message.Msg == CM_MOUSEENTER ? OnMouseEnter : OnMouseLeave;
        if (Enabled() && notice) notice(this);
        return;
    }
    default: TRichEdit::Dispatch(message); return;
    }
}
