// The second library's rich edit: the framework's rich edit inside a flat one-pixel border with an
// optional shadow line, with redo and paste queries, word breaks and word selection, scrolling to
// the top, and its own mouse and double-click events.
#pragma once

#include "vcl/ComCtrls.h"

// Warning: OnMouseEnter, OnMouseLeave and OnDblClick are the edit's own fields; they hide
// TControl's fields of the same names.
class TZJRichEdit : public TRichEdit {
public:
    using TRichEdit::TRichEdit;

    // The border line; with Shadow, on a parent of another colour than ShadowColor, the parent's
    // colour outside it and the shadow along its bottom and right. Each setter redraws the border.
    TColor FlatBorderColor() const { return FFlatBorderColor; }
    void SetFlatBorderColor(TColor value) { ChangeBorder(FFlatBorderColor, value); }
    bool Shadow() const { return FShadow; }
    void SetShadow(bool value) { ChangeBorder(FShadow, value); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value) { ChangeBorder(FShadowColor, value); }

    bool GetCanRedo() { return Perform(EM_CANREDO) != 0; }
    void Redo() { Perform(EM_REDO); }
    // Whether the clipboard holds something the edit can paste.
    bool GetCanPaste() { return Perform(EM_CANPASTE) != 0; }
    // The word break of the kind (WB_LEFT .. WB_RIGHTBREAK) at the position.
    int FindWordBreak(WPARAM kind, int position) {
        return static_cast<int>(Perform(EM_FINDWORDBREAK, kind, static_cast<LPARAM>(position)));
    }
    // The word after the position (the one it stands in) into the range, selected when asked;
    // at the end of the text there is none: the range is not written and false is answered.
    bool FindWord(TCharRange& range, int position, bool select);
    // Selects the word after the position and answers its start; -1 when there is none.
    int SelectWord(int position);
    // Scrolls the text to its top; the caret stays.
    void GoTop();

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnDblClick;

protected:
    void DblClick() override;
    void Dispatch(TMessage& message) override;

private:
    template <typename T>
    void ChangeBorder(T& field, const T& value) {
        if (ChangeField(field, value)) DrawBorder();
    }
    void DrawBorder();

    TColor FFlatBorderColor = 0xC0C0C0;
    bool FShadow = false;
    TColor FShadowColor = 0xC0C0C0;
};
