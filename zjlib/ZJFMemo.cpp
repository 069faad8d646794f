#include "zjlib/ZJFMemo.h"

#include "qxlib/QXTypes.h"
#include "vcl/SysUtils.h"
#include "zjlib/ZJFEdit.h"

void TZJFMemo::SetBorderActiveColor(TColor value) {
    if (ChangeField(FBorderActiveColor, value)) DrawFlatBorder();
}

void TZJFMemo::SetBorderInactiveColor(TColor value) {
    if (ChangeField(FBorderInactiveColor, value)) DrawFlatBorder();
}

bool TZJFMemo::GetHighlight() {
    return SelLength() == UTF8Length(Text());
}

void TZJFMemo::DrawFlatBorder() {
    const TColor outer = zjFlatBorderColor(Enabled(), HasState(csDesigning), Focused(), FMouseOver, FBorderMouseColor,
                                           FBorderActiveColor, FBorderInactiveColor);
    zjDrawFlatBorder(this, outer, Color());
}

void TZJFMemo::Dispatch(TMessage& message) {
    if (qxHoverNotice(this, message, FMouseOver, OnMouseEnter, OnMouseLeave)) return;
    switch (message.Msg) {
    case WM_PAINT:
        zjApplyStateColours(this, Focused(), FColorFocused, FColorFocusedFnt, FColorEnabled, FColorEnabledFnt,
                            FColorDisabled);
        TCustomMemo::Dispatch(message);
        DrawFlatBorder();
        return;
    case WM_NCPAINT:
        TCustomMemo::Dispatch(message);
        DrawFlatBorder();
        return;
    case CM_ENABLEDCHANGED:
        TCustomMemo::Dispatch(message);
        Invalidate();
        return;
    case CM_ENTER:
        TCustomMemo::Dispatch(message);
        Invalidate();
        if (OnEnter) OnEnter(this);
        return;
    case CM_EXIT:
        TCustomMemo::Dispatch(message);
        Invalidate();
        SetSelLength(0);
        SetSelStart(0);
        if (OnExit) OnExit(this);
        return;
    default: TCustomMemo::Dispatch(message); return;
    }
}

void TZJFMemo::Loaded() {
    TCustomMemo::Loaded();
    Invalidate();
}

void TZJFMemo::KeyPress(char32_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
    TCustomMemo::KeyPress(key);
}
