// ComCtrls: the status bar and the rich edit.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"  // TAlignment

#include <memory>

class TStatusBar;

// A part of the status bar: a sunken box of Width pixels showing its text; the last panel reaches
// to the bar's right end.
class TStatusPanel : public TCollectionItem {
public:
    explicit TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

    const String& Text() const { return FText; }
    void SetText(const String& value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

private:
    String FText;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
};

class TStatusPanels : public TCollection {
public:
    explicit TStatusPanels(TStatusBar* bar);

    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    // Raises EListError "List index out of bounds (<index>)" for a panel the bar does not have.
    TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }

protected:
    void Update(TCollectionItem* item) override;

private:
    TStatusBar* FBar;
};

// A bar along the bottom of its parent showing panels, or with SimplePanel one text over its width.
class TStatusBar : public TCustomControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    TStatusPanels* Panels() const { return FPanels.get(); }
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool value);
    const String& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const String& value);
    // Each panel's box in client coordinates.
    TRect PanelRect(int index) const;

protected:
    void Paint() override;

private:
    void DrawPanel(const TRect& box, const String& text, TAlignment alignment);

    std::unique_ptr<TStatusPanels> FPanels;
    bool FSimplePanel = false;
    String FSimpleText;
};

// Rich edit messages.
constexpr UINT EM_CANPASTE = WM_USER + 50;       // wParam: a clipboard format, 0 for any
constexpr UINT EM_FINDWORDBREAK = WM_USER + 76;  // wParam: a WB_ code, lParam: a position
constexpr UINT EM_REDO = WM_USER + 84;
constexpr UINT EM_CANREDO = WM_USER + 85;

// What EM_FINDWORDBREAK looks for, from the position: the start of the run before it (WB_LEFT) or the
// end of the run at it (WB_RIGHT), whether the character there is a blank (WB_ISDELIMITER), its class
// (WB_CLASSIFY), the start of the word before it (WB_MOVEWORDLEFT) or of the word after the one it
// stands in (WB_MOVEWORDRIGHT), where the blanks before it begin (WB_LEFTBREAK), the end of the next
// word (WB_RIGHTBREAK).
constexpr WPARAM WB_LEFT = 0;
constexpr WPARAM WB_RIGHT = 1;
constexpr WPARAM WB_ISDELIMITER = 2;
constexpr WPARAM WB_CLASSIFY = 3;
constexpr WPARAM WB_MOVEWORDLEFT = 4;
constexpr WPARAM WB_MOVEWORDRIGHT = 5;
constexpr WPARAM WB_LEFTBREAK = 6;
constexpr WPARAM WB_RIGHTBREAK = 7;
// WB_CLASSIFY's answer: the class (0 blank, 1 line break, 2 other characters, 3 letters and digits)
// with these flags.
constexpr LRESULT WBF_ISWHITE = 0x10;
constexpr LRESULT WBF_BREAKLINE = 0x20;

// A range of characters, from cpMin up to cpMax.
struct TCharRange {
    int cpMin = 0;
    int cpMax = 0;
};

// The system's rich edit, over the memo: it also does again what was undone (EM_CANREDO, EM_REDO,
// Ctrl+Y), tells whether the clipboard holds what it can paste (EM_CANPASTE: text) and finds word
// breaks (EM_FINDWORDBREAK) by its rules: a run of letters and digits is a word, so is a run of other
// characters that are no blanks; the blanks (spaces, tabs) after a word go with it when the caret
// moves by words; a line break ("\r\n") stands alone. Positions count characters, "\r\n" as two.
class TCustomRichEdit : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;

protected:
    void DefaultHandler(TMessage& message) override;
};

class TRichEdit : public TCustomRichEdit {
public:
    using TCustomRichEdit::TCustomRichEdit;
};
