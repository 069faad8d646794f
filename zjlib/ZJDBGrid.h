// ZJDBGrid: the second library's data-aware grid. Like the first library's (qxlib/QXDBGrid.h): order
// columns, typing that searches the current order column into a status-bar panel, F3, cell hints,
// one record per wheel notch, a flat border and a ready-made cell drawing handler; without the find
// and search pop-ups, with the status bar linked by reference and the system's highlight colours.
//
// Warning: the events named as the framework's (OnKeyDown, OnMouseDown, OnExit ...) are the grid's
// own fields and hide the base classes' fields of the same names, which stay unassigned.
#pragma once

#include "qxlib/QXTypes.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"

using TZJVScrollEvent = std::function<void(TObject* sender, int scrollCode, int scrollPos)>;

class TZJDBGrid : public TDBGrid {
public:
    explicit TZJDBGrid(TComponent* owner);
    ~TZJDBGrid() override;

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
    // Leaves zero integers and floating, BCD and currency values below 0.0001 (negatives too) blank.
    bool HideZero = false;
    // The status bar whose panel LinkedPanel shows the search text; followed as it is set.
    TStatusBar* LinkedStatus() const { return FLinkedStatus; }
    void SetLinkedStatus(TStatusBar* value);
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

    // ---- Operations ----
    void ClearStrings();
    // Shows the search text in the linked panel (never panel 0).
    void RefreshLinkedPanel();
    void RemoveHint();
    bool HintVisible() const;
    TQXCHintWindow* HintWindow() const { return FHint; }
    // Colours the current order column, sets its order button down in blue and the others navy.
    void SetOrderColors();
    // The ready-made OnDrawColumnCell: cursor colours, zero hiding, split decimals, blank dates
    // before 1901, end ellipsis, and the search text highlighted.
    void StandardDrawCellHandler(TObject* sender, const TRect& rect, int dataCol, TColumn* column,
                                 TGridDrawState state);
    void DrawBorder();
    TRect GetCellRect(int aCol, int aRow) const { return CellRect(aCol, aRow); }
    using TDBGrid::AcquireFocus;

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
    TZJVScrollEvent OnVScroll;

protected:
    void Loaded() override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void DblClick() override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    template <typename T>
    void SetBorderProperty(T& field, const T& value) {
        if (ChangeField(field, value)) DrawBorder();
    }
    TDataSet* LinkedDataSet() const;
    bool DataSetUsable() const;
    // The current order column; null past the last column.
    TColumn* OrderColumn() const;
    void IncrementalSearch(char32_t& key);
    void FindNext();
    bool MouseWheel(TShiftState shift, TPoint mousePos, int step, const TMouseWheelUpDownEvent& event);
    void DoHint(int x, int y);
    // The number rules of a right-aligned number cell; true when the cell is done.
    bool DrawNumber(TCanvas* canvas, TField* field, String& text, const TRect& rect, bool selectedFocused,
                    TColor fontColor);

    WORD FOrderCols = 0;
    TColor FFlatBorderColor = 0xC0C0C0;
    TColor FColorActiveCursor = clHighlight;
    TColor FColorInactiveCursor = 0xDADADA;
    TColor FColorActiveOrder = 0xFFF5EC;
    TColor FColorActiveFont = clHighlightText;
    TColor FColorInactiveFont = clBlack;
    bool FShadow = false;
    TColor FShadowColor = 0xC0C0C0;
    bool FFlat = false;
    String FLinkedBtnPrefix;
    TStatusBar* FLinkedStatus = nullptr;

    String FSearchText;
    bool FFound = false;
    TQXCHintWindow* FHint;
};
