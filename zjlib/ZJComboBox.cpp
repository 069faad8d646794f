#include "zjlib/ZJComboBox.h"

void TZJComboBox::CloseUp() {
    SetText(GetCurrentListString());
    TComboBox::CloseUp();
}

String TZJComboBox::GetCurrentListString() {
    const int index = ItemIndex();
    if (index < 0 || index >= Items()->Count()) return Text();
    return Items()->Strings(index);
}

void TZJComboBox::Dispatch(TMessage& message) {
    TComboBox::Dispatch(message);
    if (message.Msg != CM_MOUSEENTER && message.Msg != CM_MOUSELEAVE) return;
    const TNotifyEvent& notice = message.Msg == CM_MOUSEENTER ? OnMouseEnter : OnMouseLeave;
    if (Enabled() && notice) notice(this);
}
