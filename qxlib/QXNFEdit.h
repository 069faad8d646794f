// QXNFEdit: a windowless one-line text field that its owner feeds with keys. It never has the focus:
// the owner passes each key down and each character while the field is shown. The text scrolls
// sideways so that the caret stays in view; the caret is a small triangle under the character it
// stands before.
#pragma once

#include "vcl/Controls.h"

class TQXNFEdit : public TGraphicControl {
public:
    explicit TQXNFEdit(TComponent* owner);

    // The whole text. Warning: SetText overrides the control's caption setter, and the control's
    // Text() is not this text: read it with GetText.
    String GetText() const;
    // The caret goes after the end; a text longer than MaxLength is cut.
    void SetText(const String& value) override;
    // The most characters the field takes; 0: no limit. A negative value is stored as 0.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    TColor BorderActiveColor() const { return FBorderActiveColor; }
    void SetBorderActiveColor(TColor value) { ChangeProperty(FBorderActiveColor, value); }
    TColor BorderInactiveColor() const { return FBorderInactiveColor; }
    void SetBorderInactiveColor(TColor value) { ChangeProperty(FBorderInactiveColor, value); }
    TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor value) { ChangeProperty(FBrushColor, value); }
    TColor CaretColor() const { return FCaretColor; }
    void SetCaretColor(TColor value) { ChangeProperty(FCaretColor, value); }

    // End, Home, Left, Right and Delete move the caret or delete; each of them is consumed (key
    // becomes 0), any other key is left alone.
    void ProcessKeyDown(WORD& key, TShiftState shift);
    // Backspace deletes before the caret, a character from the blank on is typed at the caret (the
    // key becomes 0 in both cases, also when the text is full); other control characters are left.
    void ProcessKeyPress(char32_t& key);

    // The part of the text on view, and the caret counted in the text and in that part (1-based;
    // one past the end stands after the last character).
    String VisibleText() const;
    int Caret() const { return FCaret; }
    int VisibleCaret() const { return FVisibleCaret; }

protected:
    // The loaded field is never narrower or lower than 15 pixels: smaller minimum constraints are
    // raised to 15.
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    // A left press moves the caret to the character under it, scrolls left at the left margin and
    // right of the text goes to its last character on view (scrolling on by one when there is more).
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    int Length() const { return static_cast<int>(FChars.size()); }
    // The width W the text has: the client width less the margins.
    int TextWidth() const { return ClientWidth() - 10; }
    int WidthOf(const std::u32string& text) const;
    // Where the visible part starts in the text (1-based).
    int FirstVisible() const { return FCaret - FVisibleCaret + 1; }
    // Lays out the visible part round the caret; then repaints.
    void UpdateStrings();
    // Lays the window out from the position with the caret at its left edge, then puts the caret
    // back where it was.
    void ShowFrom(int position, int caret, int visibleCaret);
    void DrawCaret();

    std::u32string FChars;
    std::u32string FVisible;
    int FCaret = 1;
    int FVisibleCaret = 1;
    bool FHover = false;
    int FMaxLength = 0;
    TColor FBorderActiveColor = 0xC08080;
    TColor FBorderInactiveColor = 0xC0C0C0;
    TColor FBrushColor = clWindow;
    TColor FCaretColor = 0x000080;
};
