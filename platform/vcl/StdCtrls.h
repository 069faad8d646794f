// StdCtrls: the label, the edit, the memo, the combo box, the scroll bar, and the scroll-bar choice
// of controls that scroll.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Menus.h"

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
    // The whole text is selected when a single-line edit takes the focus other than by a click.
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
    // A multi-line edit keeps the line breaks of what is typed, pasted or assigned.
    virtual bool MultiLine() const { return false; }
    // Replaces the selection with the text (a single-line edit: its first line), cut to the room
    // MaxLength leaves.
    void ReplaceSelection(const String& text);

    // The text as the user left it, told as a change when it differs.
    void TextEdited();

private:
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

// A multi-line edit. Its text has "\r\n" between its lines (text set with "\n" or "\r" alone is
// stored so); Lines shows it line by line, a final line break making no empty line. Lines wrap at
// the width with WordWrap, except while a horizontal scroll bar is asked for. Enter types a line
// break with WantReturns, Tab a tab with WantTabs; otherwise the form takes them. WM_VSCROLL scrolls
// the lines (the thumb's position is a line) and EM_GETFIRSTVISIBLELINE answers the first on view.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    TStrings* Lines() const { return FLines; }
    void SetLines(TStrings* value) { FLines->Assign(value); }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }
    // The caret's column (x) in its line and its line (y), from 0.
    TPoint CaretPos();

protected:
    bool MultiLine() const override { return true; }
    VclWidget* CreateWidget() override;
    void DefaultHandler(TMessage& message) override;

private:
    void LayOut(VclWidget* widget);
    void ScrollLines(int code, int position);

    TStrings* FLines;
    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
};

class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

using TDrawItemEvent = std::function<void(TWinControl* control, int index, const TRect& rect, TOwnerDrawState state)>;
using TMeasureItemEvent = std::function<void(TWinControl* control, int index, int& height)>;

class TComboListWindow;

// The system's combo box: a field over a drop-down list of Items. The editable styles (csDropDown,
// csSimple) have an edit in the field; the list styles show the chosen item there, drawn by the
// control itself in the owner-drawn styles (DrawItem, through CN_DRAWITEM). The control is as high
// as its field: the item height and six pixels. The field and the drop-down button lie inside a
// sunken edge drawn in the client area (the window has no non-client border).
//
// The list opens on a press on the button (anywhere on a list style), F4 or Alt+Down; it shows
// DropDownCount items at most, with a scroll bar when there are more, holds the mouse while open
// and closes on a press outside it. Its notices reach the control as CN_COMMAND: CBN_DROPDOWN before
// it opens, CBN_CLOSEUP after it closed, CBN_SELCHANGE when the user chose another item (by a click
// in the list, after the close-up, or by a key), CBN_EDITCHANGE when the user changed the edit's
// text. Setting ItemIndex or Text from code tells nothing. The clipboard messages (WM_COPY, WM_CUT,
// WM_CLEAR, WM_PASTE) work on an editable style's edit, as its clipboard keys do; a read-only edit
// only copies.
class TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    TStrings* Items() const { return FItems; }
    void SetItems(TStrings* value) { FItems->Assign(value); }
    // -1: no item. The field shows the item's text (an edit: the item's text replaces the edit's).
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle value);
    // The owner-drawn styles' item height; the other styles' follows the font.
    int ItemHeight() const;
    void SetItemHeight(int value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value) { FDropDownCount = std::max(1, value); }
    bool DroppedDown() const { return FDroppedDown; }
    void SetDroppedDown(bool value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    // The most characters the user can type into the edit; 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    // The canvas the owner-drawn items are drawn on, during CN_DRAWITEM.
    TCanvas* Canvas() const { return FCanvas; }
    // The drop-down list's window. Its messages pass through ListWndProc first.
    HWND ListHandle();

    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    VclWidget* CreateWidget() override;
    void Dispatch(TMessage& message) override;
    // The system combo box's own handling: painting, keys, characters, the edit's messages.
    void DefaultHandler(TMessage& message) override;
    // The list's window procedure: a descendant may take its messages (WM_NCPAINT, LB_SETTOPINDEX,
    // WM_VSCROLL...) before the list's own handling, which this runs.
    virtual void ListWndProc(TMessage& message);
    // Draws an owner-drawn item (index -1: the empty field) on Canvas, prepared by CN_DRAWITEM: the
    // brush in the control's colour or, for a selected item, the highlight colour with the font in the
    // highlight text colour. Raises OnDrawItem, or fills the rectangle and writes the item's text.
    virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);
    virtual void DropDown();
    virtual void CloseUp();
    virtual void Change();
    bool Editable() const { return FStyle == csDropDown || FStyle == csSimple; }

private:
    friend class TComboListWindow;
    TRect FieldRect() const;
    TRect ButtonRect() const;
    int FieldHeight() const;
    void FitHeight();
    void PlaceEditPart();
    void PaintFace(HDC dc);
    void DrawFieldItem(HDC dc);
    // Draws an item of the list or the field in the look of the style: owner-drawn through
    // CN_DRAWITEM, else the text on the control's colour or the highlight.
    void DrawOneItem(HDC dc, int index, const TRect& rect, TOwnerDrawState state);
    void DrawItemMessage(TMessage& message);
    void OpenList();
    void CloseList(int chosen);
    void ChooseItem(int index);
    void SelectByKey(int index);
    bool ListKeyDown(WORD key, TShiftState shift);
    void EditChanged();
    void EditClipboard(UINT msg);
    void ItemsChanged();
    void ShowItemText();
    int ListItemHeight(int index);

    TStrings* FItems;
    TCanvas* FCanvas;
    TComboListWindow* FList;
    int FItemIndex = -1;
    TComboBoxStyle FStyle = csDropDown;
    int FItemHeight = 16;
    int FDropDownCount = 8;
    bool FDroppedDown = false;
    bool FSorted = false;
    int FMaxLength = 0;
    bool FEditReadOnly = false;
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

// The system's list box: Items one a row from TopIndex down, inside a sunken edge with a vertical
// scroll bar while the rows do not all fit. The standard style draws the items as the system does
// (rows as high as the font's text); the owner-drawn styles have them drawn by the control (DrawItem,
// through CN_DRAWITEM), the fixed one ItemHeight high, the variable one as high as MeasureItem says.
// A press, a move with the button held, the arrow, page, Home and End keys and a typed first letter
// select, and show what they select; with MultiSelect a press with Ctrl toggles an item and one with
// Shift selects from the last one pressed. A changed selection is told through Click, a double click
// on an item through DblClick. A wheel notch scrolls three rows unless a handler takes it.
class TCustomListBox : public TWinControl {
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    TStrings* Items() const { return FItems; }
    void SetItems(TStrings* value) { FItems->Assign(value); }
    // The selected item (with MultiSelect: the item with the focus); -1 for none.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int value);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle value);
    // The rows' height: the font's in the standard style.
    int ItemHeight() const;
    void SetItemHeight(int value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    // Above 0 the items run down columns of that many to a list's width, scrolled sideways.
    int Columns() const { return FColumns; }
    void SetColumns(int value);
    // Above 0 a tab in an item's text (standard style) goes on to the next stop, every TabWidth
    // quarters of the font's average character width.
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int value);
    // The list's height shrinks to whole rows (not with rows of their own heights).
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool value);
    // The item at a client point; -1 where there is none (with existing false: the count below the
    // last item).
    int ItemAtPos(TPoint pos, bool existing) const;
    // The item's rectangle in the client area (rows scrolled away lie outside it).
    TRect ItemRect(int index) const;
    void Clear() { FItems->Clear(); }
    // The canvas the owner-drawn items are drawn on, during CN_DRAWITEM.
    TCanvas* Canvas() const { return FCanvas; }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    void CreateChildWidgets() override;
    // A sunken edge (a line without Ctl3D) and the vertical scroll bar while the rows do not fit.
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;
    // The system list box's own handling: painting, keys and characters.
    void DefaultHandler(TMessage& message) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    // Raises OnDrawItem, or fills the rectangle and writes the item's text.
    virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);

private:
    class TListBoxStrings;
    friend class TListBoxStrings;
    struct Item {
        String text;
        TObject* object = nullptr;
        bool selected = false;
    };
    bool OwnerDrawn() const { return FStyle != lbStandard; }
    void CheckIndex(int index) const;
    int RowHeight(int index);
    // Rows wholly on view from the top index on; at least 1.
    int PageRows();
    int MaxTopIndex();
    void ItemsChanged();
    void UpdateScrollBar();
    void ScrollMessage(int code, int pos);
    void MakeVisible(int index);
    void PaintItems(HDC dc);
    // The user selected: the item and what the modifiers say; Click when the selection changed.
    void SelectByUser(int index, TShiftState shift);
    // The selection as the user moved it to the index: only that item (with the focus).
    bool SelectOnly(int index);
    void KeyNavigate(WORD key, TShiftState shift);
    void TypeAhead(char32_t key);
    void Pressed(TPoint p, TShiftState shift, bool doubleClick);
    void SortItems();
    // Several columns: their width, the rows of one, the columns wholly on view and all columns.
    bool MultiColumn() const { return FColumns > 0; }
    int ColumnWidth() const;
    int ColumnRows() const;
    int ColumnsOnView() const;
    int ColumnCount() const;
    void ApplyIntegralHeight();

    std::vector<Item> FList;
    TStrings* FItems;
    TCanvas* FCanvas;
    int FItemIndex = -1;
    // Where a range selected with Shift starts.
    int FAnchor = -1;
    int FTopIndex = 0;
    TListBoxStyle FStyle = lbStandard;
    int FItemHeight = 16;
    bool FMultiSelect = false;
    bool FSorted = false;
    int FColumns = 0;
    int FTabWidth = 0;
    bool FIntegralHeight = false;
};

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
};

enum TScrollBarKind { sbHorizontal, sbVertical };

// The system's scroll bar as a control of its own: arrow buttons at both ends of the client area,
// the track and the thumb between them. Position runs from Min to the last position, Max less
// PageSize less one (Max itself with PageSize 0); a press on an arrow steps SmallChange, on the
// track LargeChange, again and again while held, and the thumb follows the mouse. Every change of
// Position, by the user or by code, raises OnChange.
class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* owner);

    // A new kind turns the bar: width and height change places.
    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind value);
    int Min() const { return FMin; }
    void SetMin(int value) { SetParams(FPosition, value, FMax); }
    int Max() const { return FMax; }
    void SetMax(int value) { SetParams(FPosition, FMin, value); }
    int Position() const { return FPosition; }
    void SetPosition(int value) { SetParams(value, FMin, FMax); }
    // The part of the range one view shows; the thumb's length is in that proportion.
    int PageSize() const { return FPageSize; }
    void SetPageSize(int value);
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int value) { FSmallChange = value; }
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int value) { FLargeChange = value; }
    // Range and position in one step; the position is kept within the range.
    void SetParams(int position, int min, int max);

    TNotifyEvent OnChange;

protected:
    void PaintWindow(HDC dc) override;
    void Dispatch(TMessage& message) override;
    void CreateHandle() override;
    virtual void Change();

private:
    // SB_HORZ or SB_VERT: which of the window's bars the control shows.
    int Bar() const;
    int LastPosition() const;
    // The bar's state as the window manager draws and tracks it.
    void UpdateScrollInfo();
    void Scroll(int code);

    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FPageSize = 0;
    int FSmallChange = 1;
    int FLargeChange = 1;
};
