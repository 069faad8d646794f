// Mask: the edit whose text keeps the form of an input mask, as the framework reads masks.
#pragma once

#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <vector>

// An edit with an EditMask "mask;save;blank": the mask, then 0 when Text leaves the mask's literals
// out (1, the default, keeps them), then the character that shows an empty place (default '_'). In
// the mask:
//   0 a digit            9 a digit or a blank      # a digit, + or -, or a blank
//   L a letter           l a letter or a blank
//   A a letter or digit  a a letter, digit or blank
//   C any character      c any character or a blank
//   > upper-cases the places after it, < lower-cases them, <> ends either; \ makes the next
//   character a literal; / stands for the date separator, _ for a blank; ! is read and changes
//   nothing here; any other character is a literal.
// The edit text always has one character per place: literals where the mask has them, the blank
// character where nothing was typed. Typing overwrites the place at the caret, which shows as a
// one-character selection, and moves on past the literals; a character that fits no place beeps,
// unless it is the literal that comes next, which moves the caret past it. Backspace and Delete
// empty places, Esc brings back the text the edit had when it took the focus or was last set by
// code. Without a mask the edit is a plain edit.
class TCustomMaskEdit : public TCustomEdit {
public:
    explicit TCustomMaskEdit(TComponent* owner);

    const String& EditMask() const { return FEditMask; }
    // The text is fitted into the new mask.
    void SetEditMask(const String& value);
    bool IsMasked() const { return !FPlaces.empty(); }
    // The text as the edit shows it.
    const String& EditText() const { return TControl::Text(); }
    // Warning: hides TControl::Text. The text as the mask saves it: without the literals when the
    // mask says so, blanks where nothing was typed; through a TControl pointer, the edit text.
    String Text() const;

protected:
    // Text set in any way is fitted into the mask, place by place.
    void DefaultHandler(TMessage& message) override;
    void DoEnter() override;
    // The framework's key handling (OnKeyDown, OnKeyPress) first; then the mask's.
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // Brings back the text the edit had when it took the focus or was last set by code.
    void Reset();

private:
    struct Place {
        bool literal = false;
        char32_t ch = 0;  // the literal, or the mask character
        int letterCase = 0;  // 1 upper, -1 lower
    };
    void ParseMask();
    String Fitted(const String& value) const;
    bool Fits(const Place& place, char32_t& ch) const;
    // The first place to type into at or after (before) the position; -1 when there is none.
    int NextPlace(int from) const;
    int PrevPlace(int before) const;
    // The selection as start and end, start first.
    void Selection(int& start, int& end);
    // The caret stands at the position: the character there is selected.
    void SetCursor(int position);
    void Store(const UCS4String& text, int cursor);
    void Clear(UCS4String& text, int start, int end) const;
    // Types the character at the caret; answers whether it went in.
    bool Input(char32_t ch);
    void EmptySelection(bool backwards);
    bool ArrowKey(WORD key);
    void Paste();

    String FEditMask;
    std::vector<Place> FPlaces;
    bool FSaveLiterals = true;
    char32_t FBlank = U'_';
    String FOldValue;
};

class TMaskEdit : public TCustomMaskEdit {
public:
    using TCustomMaskEdit::TCustomMaskEdit;
};
