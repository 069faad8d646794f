// The second library's combo box: the framework's combo box whose text takes the chosen list item
// when the list closes (also in the editable style), and which tells the mouse coming and going.
#pragma once

#include "vcl/StdCtrls.h"

class TZJComboBox : public TComboBox {
public:
    using TComboBox::TComboBox;

    // Raised while enabled, after the framework's handling. They hide TControl's fields of the
    // same names: set them on the combo box, never through a base pointer.
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    // Text takes the list's current string, then OnCloseUp.
    void CloseUp() override;
    // The text of the item selected in the list, whole; the current Text when none is.
    String GetCurrentListString();
    void Dispatch(TMessage& message) override;
};
