// ZJDBGrid: the second library's data-aware grid. Like the first library's (qxlib/QXDBGrid.h), whose
// common part it shares: order columns, typing that searches the current order column into a
// status-bar panel, F3, cell hints, one record per wheel notch, a flat border and a ready-made cell
// drawing handler; without the find and search pop-ups, with the status bar linked by reference and
// the system's highlight colours.
#pragma once

#include "qxlib/QXDBGrid.h"

using TZJVScrollEvent = TQXVScrollEvent;

class TZJDBGrid : public TQXCustomDBGrid {
public:
    explicit TZJDBGrid(TComponent* owner);

    // ---- Published properties ----
    // Leaves zero integers and floating, BCD and currency values below 0.0001 (negatives too) blank.
    using TQXCustomDBGrid::HideZero;
    // Followed as it is set, also at design time.
    using TQXCustomDBGrid::SetLinkedStatus;

    // ---- Operations ----
    // Every time, also when the text is the same and at design time.
    void RefreshLinkedPanel() override;
    TQXCHintWindow* HintWindow() const { return FHint; }
    // Colours the current order column, sets its order button down in blue and the others navy.
    void SetOrderColors();
    // The ready-made OnDrawColumnCell: cursor colours, zero hiding, split decimals, blank dates
    // before 1901, end ellipsis, and the search text highlighted.
    void StandardDrawCellHandler(TObject* sender, const TRect& rect, int dataCol, TColumn* column,
                                 TGridDrawState state) override;

protected:
    void Loaded() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void DoHint(int x, int y) override;

private:
    void IncrementalSearch(char32_t& key);
    void FindNext();
    // The number rules of a right-aligned number cell; true when the cell is done.
    bool DrawNumber(TCanvas* canvas, TField* field, String& text, const TRect& rect, bool selectedFocused,
                    TColor fontColor);
};
