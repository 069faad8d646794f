// QXDBGrid: the first library's data-aware grid. Over the framework's grid it adds order columns
// (the first OrderCols columns; one is current, chosen by an order button and coloured), typing
// that searches the current order column (shown in a status-bar panel and highlighted in the
// cell), F3 for the next match, a find pop-up and a search pop-up, cell hints, one record per
// wheel notch, a flat border and a ready-made cell drawing handler.
#pragma once

#include "qxlib/DBGFsFrm.h"
#include "qxlib/QXTypes.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"

class TQXDBGrid;

// The grid's pop-up: a borderless window holding the find frame.
class TQXPopupDBGFrame : public TQXPopupWindow {
public:
    explicit TQXPopupDBGFrame(TComponent* owner);
    ~TQXPopupDBGFrame() override;

    // Shows the window at the screen point and paints the frame at once.
    void Show(TPoint point) override;
    void Hide() override;

    // The owner when it is a TQXDBGrid.
    TQXDBGrid* Grid() const { return FGrid; }
    TfrmDBGFs* Frame() const { return FFrame; }

private:
    TQXDBGrid* FGrid;
    TfrmDBGFs* FFrame;
};

using TQXAfterFindSearchEvent = std::function<void(TObject* sender, bool found)>;
using TQXVScrollEvent = std::function<void(TObject* sender, int scrollCode, int scrollPos)>;

// What the libraries' two data-aware grids (TQXDBGrid here, TZJDBGrid in zjlib) have in common:
// the properties of order columns, colours, flat border and search; the search text; the linked
// status bar; the cell hint window; the events they raise for the mouse, the wheel, the keys and
// the non-client area, with the message handling that raises them. Each grid adds its own typing,
// keys, hints, drawing and linked panel.
//
// Warning: the events named as the framework's (OnKeyDown, OnMouseDown, OnExit ...) are the grid's
// own fields and hide the base classes' fields of the same names, which stay unassigned.
class TQXCustomDBGrid : public TDBGrid {
public:
    ~TQXCustomDBGrid() override;

    // ---- Published properties ----
    WORD OrderCols() const { return FOrderCols; }
    void SetOrderCols(WORD value) { FOrderCols = value; }
    TColor FlatBorderColor() const { return FFlatBorderColor; }
    void SetFlatBorderColor(TColor value) { SetBorderProperty(FFlatBorderColor, value); }
    TColor ColorActiveCursor() const { return FColorActiveCursor; }
    void SetColorActiveCursor(TColor value) { ChangeProperty(FColorActiveCursor, value); }
    TColor ColorInactiveCursor() const { return FColorInactiveCursor; }
    void SetColorInactiveCursor(TColor value) { ChangeProperty(FColorInactiveCursor, value); }
    TColor ColorActiveOrder() const { return FColorActiveOrder; }
    void SetColorActiveOrder(TColor value) { ChangeProperty(FColorActiveOrder, value); }
    TColor ColorActiveFont() const { return FColorActiveFont; }
    void SetColorActiveFont(TColor value) { ChangeProperty(FColorActiveFont, value); }
    TColor ColorInactiveFont() const { return FColorInactiveFont; }
    void SetColorInactiveFont(TColor value) { ChangeProperty(FColorInactiveFont, value); }
    TColor ColorActiveFind = 0x00FFFF;
    TColor ColorInactiveFind = 0xFF0000;
    bool Shadow() const { return FShadow; }
    void SetShadow(bool value) { SetBorderProperty(FShadow, value); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value) { SetBorderProperty(FShadowColor, value); }
    bool Flat() const { return FFlat; }
    void SetFlat(bool value) { SetBorderProperty(FFlat, value); }
    bool CellHints = false;
    bool WheelEnabled = true;
    bool HideZero = false;
    int LinkedPanel = -1;
    // Fixed in Loaded: the standard handler becomes OnDrawColumnCell.
    bool UseStandardDraw = false;
    const String& LinkedBtnPrefix() const { return FLinkedBtnPrefix; }
    void SetLinkedBtnPrefix(const String& value);
    bool DisableSearch = false;
    bool DrawFloats = false;

    // ---- State ----
    // The index in Columns of the current order column; the order buttons set it.
    int CurrentOrderCol = 0;
    const String& SearchText() const { return FSearchText; }
    bool FoundFlag() const { return FFound; }
    // The status bar whose panel LinkedPanel shows the search text.
    TStatusBar* LinkedStatus() const { return FLinkedStatus; }

    // ---- Operations ----
    // Empties the search text (and what else the grid searches for).
    virtual void ClearStrings();
    // Shows the search text in the linked panel (never panel 0).
    virtual void RefreshLinkedPanel() = 0;
    void RemoveHint();
    bool HintVisible() const;
    // Repaints the flat border (with the non-client area), unless loading.
    void DrawBorder();
    TRect GetCellRect(int aCol, int aRow) const { return CellRect(aCol, aRow); }
    using TDBGrid::AcquireFocus;
    // The ready-made OnDrawColumnCell, which UseStandardDraw installs.
    virtual void StandardDrawCellHandler(TObject* sender, const TRect& rect, int dataCol, TColumn* column,
                                         TGridDrawState state) = 0;

    // ---- Events ----
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnVSMouseDown;
    TNotifyEvent OnNCMouseMove;
    TNotifyEvent OnExit;
    TNotifyEvent OnDblClick;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TQXVScrollEvent OnVScroll;

protected:
    // The hint window the grid keeps (created with a null parent handle) and the colours of a
    // selected cell while the grid has the focus, which the two grids take from different places.
    TQXCustomDBGrid(TComponent* owner, TQXCHintWindow* hint, TColor activeCursor, TColor activeFont);

    // At run time with UseStandardDraw, StandardDrawCellHandler becomes OnDrawColumnCell.
    void InstallStandardDraw();
    void SetLinkedStatus(TStatusBar* value);
    TDataSet* LinkedDataSet() const;
    // A data set is linked, open and holds records.
    bool DataSetUsable() const;
    // The current order column; null past the last column.
    TColumn* OrderColumn() const;
    // The cell hint for the point of the client area, when CellHints asks for one.
    virtual void DoHint(int x, int y) = 0;
    // The column of the data cell under the point and the cell's data row, while the data link is
    // active; otherwise (titles, the indicator, a column without a field) the hint goes and null.
    TColumn* HintedColumn(int x, int y, TGridCoord& cell, int& dataRow);
    // One record per notch: the search ends, the wheel's event may take the turn, otherwise the grid
    // takes the focus and moves the data set by the step; then the linked panel follows.
    bool MouseWheel(TShiftState shift, TPoint mousePos, int step, const TMouseWheelUpDownEvent& event);
    // A cell of the standard drawing: the cursor's colours on a selected cell (active while the grid
    // has the focus), otherwise the column's; neither bold nor italic; the cell filled.
    void FillStandardCell(const TRect& rect, TColumn* column, TGridDrawState state);
    // Draws the piece of a cell's text in the find colour, transparent, single-line and vertically
    // centred with the alignment flag.
    void DrawFoundText(const String& piece, const TRect& rect, UINT flag);
    // Highlights the search text where the drawn text starts with it.
    void DrawSearchPrefix(const String& drawn, const TRect& rect, UINT flag);

    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void DblClick() override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

    String FSearchText;
    bool FFound = false;
    TQXCHintWindow* FHint;

private:
    template <typename T>
    void SetBorderProperty(T& field, const T& value) {
        if (ChangeField(field, value)) DrawBorder();
    }

    WORD FOrderCols = 0;
    TColor FFlatBorderColor = 0xC0C0C0;
    TColor FColorActiveCursor;
    TColor FColorInactiveCursor = 0xDADADA;
    TColor FColorActiveOrder = 0xFFF5EC;
    TColor FColorActiveFont;
    TColor FColorInactiveFont = clBlack;
    bool FShadow = false;
    TColor FShadowColor = 0xC0C0C0;
    bool FFlat = false;
    String FLinkedBtnPrefix;
    TStatusBar* FLinkedStatus = nullptr;
};

class TQXDBGrid : public TQXCustomDBGrid {
public:
    explicit TQXDBGrid(TComponent* owner);
    ~TQXDBGrid() override;

    // ---- Published properties ----
    TColor FindGradColor = 0x8CB1FF;
    TColor FindBorderColor = 0xC0C0C0;
    TColor FindShadowColor = 0xB0B0B0;
    TColor SearchGradColor = 0xDDBDBD;
    TColor SearchBorderColor = 0xC0C0C0;
    TColor SearchShadowColor = 0xB0B0B0;
    bool FindShadowDisable = false;
    bool SearchShadowDisable = false;
    int GapX() const { return FGapX; }
    void SetGapX(int value) { ChangeProperty(FGapX, value); }
    int GapY() const { return FGapY; }
    void SetGapY(int value) { ChangeProperty(FGapY, value); }
    bool RedNegatives = false;
    // Fixed in Loaded: the owner's status bar of that name becomes the linked status bar.
    String LinkedStatusName;

    // ---- State ----
    const String& FindText() const { return FFindText; }
    TQXPopupDBGFrame* Popup() const { return FPopup; }

    // ---- Operations ----
    // The search text and the find text become empty.
    void ClearStrings() override;
    // At run time only, and only a text that differs is written.
    void RefreshLinkedPanel() override;
    // Colours the current order column and sets its order button down.
    void SetOrderColors();
    // The ready-made OnDrawColumnCell: cursor colours, zero hiding, red negatives, split decimals,
    // blank dates before 1901, end ellipsis, and the search or find text highlighted.
    void StandardDrawCellHandler(TObject* sender, const TRect& rect, int dataCol, TColumn* column,
                                 TGridDrawState state) override;
    // Draws the part of the drawn text that the search or find text matches.
    void ShowStrings(TColumn* column, const String& text, UINT flag, const TRect& rect);
    // The framework's layout, then the vertical scroll bar shown exactly for more than one record.
    void EndLayout() override;

    // The pop-ups: Find asks for a text to find anywhere in the order column; ShowSearch (typing
    // with DisableSearch) for a text the order text starts with. FindContext looks for the find
    // text from the first record or the next one.
    void Find();
    void ShowSearch();
    void FindContext(bool fromFirst);
    void AfterFindSearch(bool found);
    bool FsdVisible() const;
    void HideFsd();

    // ---- Events ----
    TNotifyEvent OnPaintCellHint;
    // Raised at the end of a press; a release raises nothing.
    TMouseEvent OnMouseUp;
    TDrawCellEvent OnDrawTitleCell;
    TQXAfterFindSearchEvent OnAfterFindSearch;

protected:
    void Loaded() override;
    void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) override;
    // The pop-up goes first; after the press the grid's own pop-up menu and OnMouseUp.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    // At the end (beginning) of the data set the wheel does nothing and reports the turn handled.
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void Dispatch(TMessage& message) override;
    void DoHint(int x, int y) override;

private:
    enum class FindMode { Prefix, Substring };

    // The current order column's field; null where there is none.
    TField* OrderField() const;
    void ApplyScrollBarRule();
    void IncrementalSearch(char32_t& key);
    void PopupKeyPress(char32_t& key);
    void OpenPopup(bool find);
    void PopupMenuAt(TPoint client);
    bool DrawNumber(TCanvas* canvas, TField* field, String& text, const TRect& rect, bool selectedFocused,
                    TColor fontColor);

    int FGapX = 2;
    int FGapY = 2;
    String FFindText;
    FindMode FFindMode = FindMode::Prefix;
    TFont* FFont;
    TQXPopupDBGFrame* FPopup;
};

// ---- Shared by the libraries' data-aware grids ------------------------------------------------------

bool qxDBGridIsIntegerField(const TField* field);
bool qxDBGridIsFloatField(const TField* field);
bool qxDBGridIsDateTimeField(const TField* field);
UINT qxDBGridAlignmentFlag(TAlignment alignment);
// Draws single-line, vertically centred, with an end ellipsis; answers the text as drawn.
String qxDBGridDrawCellText(TCanvas* canvas, const String& text, const TRect& rect, UINT flag);
// A number's text in general format with 15 digits.
String qxDBGridGeneralNumber(const String& text);
// Goes to the first record (or the next one) and on record by record until one whose field's edit
// text starts with the text, ignoring case; false leaves the data set on its last record.
bool qxDBGridScanPrefix(TDataSet* dataSet, TField* field, const String& text, bool fromFirst);
// Looks for a record whose column text starts with the text: from the first record a string field
// is located (partial key, ignoring case), anything else is scanned. False without a field.
bool qxDBGridFindSearch(TDataSet* dataSet, TColumn* column, const String& text, bool fromFirst);
// Runs the search with the data set's controls disabled and the hourglass shown; whatever happens,
// the controls are enabled and the cursor is put back, and an exception returns the data set to the
// record where the search started.
void qxDBGridSearchGuarded(TDataSet* dataSet, const std::function<void()>& search);
// Typing's search: Backspace takes the last character off the search text, another key is added;
// the text is looked for from the first record, then the key alone, and emptied when that fails
// too, the data set then going back to its record. Answers whether a search ran.
bool qxDBGridTypeSearch(TDataSet* dataSet, TColumn* column, String& searchText, char32_t key, bool& found);
// What a cell hint shows for the field on the data row (the data link's active record while it is
// read): nothing for an empty date, a Boolean or a graphic; otherwise the text read, or the display
// text when reading raises, without trailing blanks.
String qxDBGridHintText(TDataLink* link, TField* field, int dataRow, const std::function<String(TField*)>& read);
// The flat border over the window's two outer rings, through the window's DC: with a shadow (on a
// parent of another colour) the parent's colour, the border colour and a shadow line along the
// bottom and right; otherwise the border colour and the grid's colour.
void qxDBGridPaintFlatBorder(TWinControl* grid, TColor borderColor, bool shadow, TColor shadowColor);
// Whether the drawn text starts with the search text (ignoring case); the prefix's rectangle then
// covers it exactly for every alignment.
bool qxDBGridPrefixRect(TCanvas* canvas, const String& text, const String& search, const TRect& rect, TRect& prefix,
                        String& prefixText);
// Splits a number's text at the decimal separator: the whole part in one colour, the decimals (one
// digit gets a "0") in another, ending at the right edge; false for a text without separator.
bool qxDBGridDrawFloat(TCanvas* canvas, const String& text, int right, int top, TColor wholeColor,
                       TColor decimalsColor);
// Shows the grid's hint for a cell as the first library's grids do: the hint's text before "|",
// placed one pixel above and left of the cell, kept on the screen, not shown again in place.
void qxDBGridActivateHint(TQXCHintWindow* hint, TControl* grid, const TRect& cell, const String& text,
                          bool visible);
