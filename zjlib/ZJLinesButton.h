// ZJLinesButton: the second library's order button over a speed button. It stands for the order
// column its Tag names in a TZJDBGrid: a click makes that column the grid's current order column
// and re-orders the data set. It paints itself whole: a flat or raised frame, a fixed colour while
// down, a glyph of up to four state images and a caption of several lines.
#pragma once

#include "vcl/Buttons.h"
#include "vcl/Classes.h"
#include "vcl/DBGrids.h"

enum TZJLBCaptionAlignment { caLeft, caRight, caCenter };
enum TZJLBCaptionVAlignment { cvaTop, cvaBottom, cvaCenter };

class TZJLinesButton : public TSpeedButton {
public:
    explicit TZJLinesButton(TComponent* owner);
    ~TZJLinesButton() override;

    TStringList* Caption() const { return FCaption.get(); }
    // Takes the lines of the list given.
    void SetCaption(TStrings* value);
    TZJLBCaptionAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TZJLBCaptionAlignment value) { ChangeProperty(FCaptionAlignment, value); }
    TZJLBCaptionVAlignment CaptionVAlignment() const { return FCaptionVAlignment; }
    void SetCaptionVAlignment(TZJLBCaptionVAlignment value) { ChangeProperty(FCaptionVAlignment, value); }
    // The fill while down.
    TColor ColorFixed() const { return FColorFixed; }
    void SetColorFixed(TColor value) { ChangeProperty(FColorFixed, value); }
    // The glyph's place across the layout: 0 centres it, a positive value is the distance from the
    // top (or left), a negative one is counted from the bottom (or right).
    int GlyphCoord2() const { return FGlyphCoord2; }
    void SetGlyphCoord2(int value) { ChangeProperty(FGlyphCoord2, value); }
    TCustomDBGrid* LinkedGrid = nullptr;
    // The sort text used instead of the order column's field name.
    String LinkedOrder;
    bool ReorderViaReopen = false;

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // Hides the control's OnClick, which stays unassigned.
    TNotifyEvent OnClick;

protected:
    void Loaded() override;
    void Paint() override;
    void Click() override;
    void Dispatch(TMessage& message) override;

private:
    // The glyph cell of the state, or null without a glyph.
    int ImageCell() const;
    TPoint GlyphPosition(int w, int h) const;
    void DrawFrame(const TRect& frame);
    void DrawGlyphImage(int cell, TPoint at, int w, int h);
    void DrawCaption(TRect rect, const TRect& frame, TPoint glyph, int w, int h);
    // Orders the grid's data set by the button's column.
    void Reorder(TCustomDBGrid* grid);

    std::unique_ptr<TStringList> FCaption;
    TZJLBCaptionAlignment FCaptionAlignment = caCenter;
    TZJLBCaptionVAlignment FCaptionVAlignment = cvaCenter;
    TColor FColorFixed = 0xDADADA;
    int FGlyphCoord2 = 0;
    bool FHover = false;
};
