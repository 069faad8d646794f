#include "zjlib/ZJFMemo.h"

#include "qxlib/QXTypes.h"
#include "vcl/SysUtils.h"
#include "zjlib/ZJFEdit.h"

void TZJFMemo::SetBorderActiveColor(TColor value) {
    if (ChangeField(FColours.BorderActiveColor, value)) DrawFlatBorder();
}

void TZJFMemo::SetBorderInactiveColor(TColor value) {
    if (ChangeField(FColours.BorderInactiveColor, value)) DrawFlatBorder();
}

bool TZJFMemo::GetHighlight() {
    return SelLength() == UTF8Length(Text());
}

void TZJFMemo::DrawFlatBorder() { zjDrawFlatBorder(this, FColours.FrameColour(this, Focused(), FMouseOver), Color()); }

void TZJFMemo::Dispatch(TMessage& message) {
    if (qxHoverNotice(this, message, FMouseOver, OnMouseEnter, OnMouseLeave)) return;
    const auto inherited = [&] { TCustomMemo::Dispatch(message); };
    if (zjFlatPaint(this, message, FColours, Focused(), inherited, [this] { DrawFlatBorder(); })) return;
    switch (message.Msg) {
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
