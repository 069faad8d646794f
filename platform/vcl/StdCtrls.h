// StdCtrls: the label, the edit, and the scroll-bar choice of controls that scroll.
#pragma once

#include "vcl/Controls.h"

#include <algorithm>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// Edit styles: a multi-line edit wants all keys, Enter and Esc included.
constexpr DWORD ES_MULTILINE = 0x0004;

// A graphic control that shows its caption. Setters store a changed value and repaint.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* owner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    // A transparent label leaves its background unpainted.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

protected:
    // The DrawText flags of the label's alignment, layout, word wrap and accelerator switch.
    UINT TextFlags() const;
    // Draws (or with DT_CALCRECT measures) the caption in the rectangle.
    virtual void DoDrawText(TRect& rect, UINT flags);
    void Paint() override;

private:
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    bool FTransparent = false;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

// A single-line edit: the system's edit control in the client area, inside a sunken client edge
// (a plain border without Ctl3D). Its text is Text (set through WM_SETTEXT); typing comes as
// WM_KEYDOWN and WM_CHAR, which a descendant may filter before the edit's own handling, and every
// change of the text raises Change. Positions and lengths count characters. EM_SETRECTNP keeps the
// text to a rectangle of the client area.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* owner);

    // The most characters the user can type or paste; 0: no limit. Text set by code is not cut.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = std::max(0, value); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // The whole text is selected when the edit takes the focus other than by a click.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    // The selection is not shown while the edit has not the focus.
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value);

    int SelStart();
    void SetSelStart(int value);
    int SelLength();
    void SetSelLength(int value);
    String SelText();
    // Replaces the selection by the text.
    void SetSelText(const String& value);
    void SelectAll();
    void CopyToClipboard() { Perform(WM_COPY); }
    void CutToClipboard() { Perform(WM_CUT); }
    void PasteFromClipboard() { Perform(WM_PASTE); }

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    VclWidget* CreateWidget() override;
    void Dispatch(TMessage& message) override;
    // The system edit's own handling of the text, keys, characters and clipboard messages.
    void DefaultHandler(TMessage& message) override;
    void DoEnter() override;
    // The text changed (by the user or by code): raises OnChange.
    virtual void Change();

private:
    // The text as the user left it, told as a change when it differs.
    void TextEdited();
    // Replaces the selection with the text's first line, cut to the room MaxLength leaves.
    void ReplaceSelection(const String& text);
    void EditKeyDown(WORD key);
    void EditChar(char32_t key);
    void ApplyLook();

    int FMaxLength = 0;
    bool FReadOnly = false;
    bool FAutoSelect = true;
    bool FHideSelection = true;
    // The selection while the edit has no window yet.
    int FSelStart = 0;
    int FSelLength = 0;
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};
