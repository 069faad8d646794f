// QXButtons: the flat button family of the QX library. Windowless buttons with a flat face that
// lights up while the mouse is over it and sinks while the left button holds it, with a glyph of
// one or two cells (normal, disabled) that lifts off a drop shadow on hover. Group buttons latch
// down, exclusive among siblings of the same class and GroupIndex, and may repeat their click
// while held. Menu buttons drop down a pop-up menu; the in-place button sits inside another control.
//
// Every hover decision is taken at paint time from the cursor position (MouseInControlRect); the
// mouse enter and leave notices only ask for the repaint. The family raises no mouse events.
#pragma once

#include "vcl/Buttons.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TTimer;
class TStringList;
class TCustomDBGrid;
class TQXDBGrid;

class TQXCustomSpeedBtn : public TGraphicControl {
public:
    explicit TQXCustomSpeedBtn(TComponent* owner);
    ~TQXCustomSpeedBtn() override;

    // One or two cells of equal width side by side: normal, then disabled. The key colour, treated
    // as transparent, is the pixel at the bottom left.
    TBitmap* Glyph() const { return FGlyph; }
    // Takes a copy (null empties the glyph). A glyph whose width is 1 or 2 times its height sets
    // NumGlyphs to that; 1 for any larger whole multiple.
    void SetGlyph(TBitmap* value);
    int NumGlyphs() const { return FNumGlyphs; }
    // 1 or 2; other values are ignored.
    void SetNumGlyphs(int value);
    bool GlyphShadowDisabled() const { return FGlyphShadowDisabled; }
    void SetGlyphShadowDisabled(bool value) { FGlyphShadowDisabled = value; }
    // The inactive face is not filled: the parent shows through.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // The lit faces fade from their colour at the top to nearly white at the bottom.
    bool Gradient() const { return FGradient; }
    void SetGradient(bool value) { FGradient = value; }
    TColor BorderMouseColor() const { return FBorderMouseColor; }
    void SetBorderMouseColor(TColor value) { FBorderMouseColor = value; }
    TColor FillMouseColor() const { return FFillMouseColor; }
    void SetFillMouseColor(TColor value) { FFillMouseColor = value; }
    TColor FillDownColor() const { return FFillDownColor; }
    void SetFillDownColor(TColor value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);

    // Whether the cursor lies on the button now (left and top inclusive).
    bool MouseInControlRect();

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    // Raises OnClick while enabled.
    void Click() override;
    // The second press of a double click is a second click.
    void DblClick() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    virtual void DrawInactiveButton();
    virtual void DrawActiveButton();
    virtual void DrawPushButton();
    virtual void DrawNormalGlyph();
    virtual void DrawShadowedGlyph();
    // Places the glyph one pixel right of the centre and picks the cell to draw.
    virtual void CalcCoords();

    // The glyph after the face: normal while disabled, designing, away from the cursor, held by
    // the left button, latched down or with the shadow switched off; else shadowed.
    void DrawGlyphFor(bool down);
    // Fills the client rectangle with the colour, flat or as the vertical fade when Gradient.
    void FillFace(TColor color);
    // The glyph's geometry as CalcCoords leaves it.
    void ResetGlyphGeometry();
    bool HasGlyph() const;
    bool Designing() const { return HasState(csDesigning); }
    bool LeftButtonHolds() const { return (ControlState() & csLButtonDown) != 0; }
    // A down-pointing triangle of rows 5, 3 and 1 pixels wide in the pen's colour, top row at y.
    void DrawMark(int left, int y);

    int FGlyphTop = 0;
    int FGlyphLeft = 0;
    int FCellWidth = 0;
    int FDisabledOffset = 0;
    TColor FKeyColor = clNone;

private:
    // The glyph's first cell, or the cell at the disabled offset, as a bitmap of its own.
    void CopyCell(TBitmap& cell, int offset) const;

    TBitmap* FGlyph = nullptr;
    int FNumGlyphs = 1;
    bool FGlyphShadowDisabled = false;
    bool FTransparent = false;
    bool FGradient = false;
    TColor FBorderMouseColor = 0xC08080;
    TColor FFillMouseColor = 0xD2BDB5;
    TColor FFillDownColor = 0xDBCABA;
    TColor FShadowColor = 0xC8AFA6;
};

// Adds a latched down state, exclusive among the siblings of the same class and GroupIndex, and
// an auto-repeat of the click while the left button holds a button of no group.
class TQXCustomGroupBtn : public TQXCustomSpeedBtn {
public:
    explicit TQXCustomGroupBtn(TComponent* owner);
    ~TQXCustomGroupBtn() override;

    bool Down() const { return FDown; }
    // Down releases the other down buttons of the group (GroupIndex 0 included); up touches none.
    void SetDown(bool value);
    bool TimerEnabled() const { return FTimerEnabled; }
    void SetTimerEnabled(bool value) { FTimerEnabled = value; }
    WORD TimerInterval() const { return FTimerInterval; }
    void SetTimerInterval(WORD value) { FTimerInterval = value; }
    // Ticks that pass after the press before the first repeated click.
    WORD TimerBlankTicks() const { return FTimerBlankTicks; }
    void SetTimerBlankTicks(WORD value) { FTimerBlankTicks = value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    TColor BorderCheckedColor() const { return FBorderCheckedColor; }
    void SetBorderCheckedColor(TColor value);

    // The group buttons of this one's class and GroupIndex on its parent, itself included.
    int ObjectsInGroup() const;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    // A button alone in its group toggles; in a larger group it goes down and stays down; with no
    // group it only clicks. Then OnClick.
    void Click() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    virtual void DrawCheckedButton();
    void TimerTick(TObject* sender);

private:
    // Whether the press that started the repeat is still going on.
    bool StillPressed() const;
    void StopRepeat();

    TTimer* FTimer = nullptr;
    WORD FTickCount = 0;
    bool FDown = false;
    bool FTimerEnabled = false;
    WORD FTimerInterval = 1000;
    WORD FTimerBlankTicks = 3;
    int FGroupIndex = 0;
    TColor FBorderCheckedColor = 0xC08080;
};

// A glyph-only group button.
class TQXBmpBtn : public TQXCustomGroupBtn {
public:
    explicit TQXBmpBtn(TComponent* owner);

protected:
    void Paint() override;
};

// A glyph-only button without group behaviour.
class TQXSpeedBmpBtn : public TQXCustomSpeedBtn {
public:
    explicit TQXSpeedBmpBtn(TComponent* owner);

protected:
    void Paint() override;
};

// A group button with a glyph and a caption of one or more lines placed by Layout, an optional
// short-key text at the right edge, and the caption's accelerator.
class TQXSpeedBtn : public TQXCustomGroupBtn {
public:
    explicit TQXSpeedBtn(TComponent* owner);
    ~TQXSpeedBtn() override;

    // The caption's lines. Hides TControl's Caption text, which the button does not use.
    TStringList* Caption() const { return FCaption; }
    // Takes the lines' text when it differs; null is ignored.
    void SetCaption(TStrings* value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    // The glyph's (without a glyph, the text's) distance from the edge Layout names.
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    // The caption is drawn over a shadow copy while the button is lit.
    bool TextShadow() const { return FTextShadow; }
    void SetTextShadow(bool value) { FTextShadow = value; }
    // Wraps the caption at the client width; otherwise it stays on one line.
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    const String& ShortKey() const { return FShortKey; }
    void SetShortKey(const String& value);
    TColor ShortKeyColor() const { return FShortKeyColor; }
    void SetShortKeyColor(TColor value);
    WORD ShortKeyMargin() const { return FShortKeyMargin; }
    void SetShortKeyMargin(WORD value);
    bool ShortKeyBold() const { return FShortKeyBold; }
    void SetShortKeyBold(bool value);
    bool ShortKeyItalic() const { return FShortKeyItalic; }
    void SetShortKeyItalic(bool value);

    // The caption as drawn: trimmed, lines joined with CR LF, no trailing control characters.
    static String PreparedCaption(const TStrings* lines);

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    // Places glyph and text by Layout, Margin and Spacing.
    void CalcCoords() override;

private:
    void DrawCaption();
    void DrawShortKey();
    // Repaints after a short-key change, which shows only with a caption.
    void ShortKeyChanged();
    HDC CaptionDC();

    TStringList* FCaption;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = 1;
    int FSpacing = 4;
    bool FTextShadow = false;
    bool FWordWrap = false;
    String FShortKey;
    TColor FShortKeyColor = clTeal;
    WORD FShortKeyMargin = 5;
    bool FShortKeyBold = false;
    bool FShortKeyItalic = false;
    TRect FTextRect;
    TRect FMeasuredRect;
    UINT FTextFormat = 0;
    String FCaptionText;
};

// The shared part of the two menu buttons: the drop-down menu, the pressed and dropping states and
// the menu's position.
class TQXCustomMenuBtn : public TQXCustomSpeedBtn {
public:
    explicit TQXCustomMenuBtn(TComponent* owner);

    TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* value);
    // The pressed state (not the latched Down of group buttons).
    void SetDown(bool value);
    bool Pressed() const { return FPressed; }
    bool Dropping() const { return FDropping; }
    // Where the menu opens, in client coordinates: below the button, its left edge at -1, its
    // middle at the button's middle or its right edge at Width + 1 as the menu's Alignment says.
    TPoint GetDropdownMenuPos() const;
    // Opens the menu at the client point and returns once it has closed; false while designing
    // or without a menu.
    bool CheckMenu(TPoint point);
    // Opens the menu below the button as a click on it would, unless disabled or already open.
    void CheckMenuDropdown();
    // Whether the button's form is the active one.
    bool ThisFormActive() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Asked just before the menu pops up; false keeps it closed.
    virtual bool AllowDropdown() = 0;
    // Faces: the triangle that marks the menu shows where MarkLeft says; the split button divides
    // its face from the mark.
    virtual bool ShowsMark() const = 0;
    virtual int MarkLeft() const = 0;
    virtual void DrawDivider(TColor color) {}
    void DrawInactiveButton() override;
    void DrawActiveButton() override;
    // Pushed while dropping or pressed, lit under the cursor, else inactive.
    void PaintFace();
    // The glyph by the menu buttons' rule: shadowed only while lit and not pressed or dropping.
    void PaintMenuGlyph();
    void DrawMarkInColor(TColor color);
    // Runs the drop-down of a press: the menu, then removes a queued press that would reopen it, so
    // the click that closed the menu does not open it again.
    void DropDownFromPress(TMouseButton button, TShiftState shift, int x, int y);
    // Whether a press (with its release) at the client point opens the menu; such a press that
    // closed the menu is dropped, any other goes on to the button.
    virtual bool OpensMenuAt(TPoint client) const = 0;
    virtual void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
    // Runs the drop-down; dropping ends and the button repaints afterwards, also when it fails.
    void EndDroppingAfter(const std::function<void()>& dropDown);
    // Removes the queued left press that closed the menu when it lies where the test says.
    void RemoveClosingPress(const std::function<bool(TPoint client)>& where);
    // On the button, its bottom edge included.
    bool OnButton(TPoint client) const;

    bool FPressed = false;
    bool FDropping = false;

private:
    TPopupMenu* FDropdownMenu = nullptr;
};

// A split button: the face runs OnClick, the mark strip of the right 13 pixels drops down the menu.
class TQXMenuBtn : public TQXCustomMenuBtn {
public:
    explicit TQXMenuBtn(TComponent* owner);

    // Whether the cursor lies on the mark strip.
    bool MouseOnMark();
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    // Raised just before the menu pops up.
    TNotifyEvent OnDropdown;

protected:
    void Paint() override;
    void Click() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DrawPushButton() override;
    void DrawDivider(TColor color) override;
    // Centres the glyph in the face, left of the mark strip.
    void CalcCoords() override;
    bool AllowDropdown() override;
    bool ShowsMark() const override { return true; }
    int MarkLeft() const override { return ClientWidth() - 9; }
    bool OpensMenuAt(TPoint client) const override;
};

// A button whose whole face drops down the menu on a press; BeforeDropdown may veto it.
class TQXSpeedMenuBtn : public TQXCustomMenuBtn {
public:
    explicit TQXSpeedMenuBtn(TComponent* owner);

    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    // Asked before each drop-down with canPopup true; setting it false keeps the menu closed.
    std::function<void(TObject* sender, bool& canPopup)> BeforeDropdown;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DrawPushButton() override;
    bool AllowDropdown() override;
    bool ShowsMark() const override { return !HasGlyph(); }
    int MarkLeft() const override { return (ClientWidth() - 5) >> 1; }
    bool OpensMenuAt(TPoint client) const override;

private:
    bool FAllow = true;
};

// A small always-framed button inside another control, with its own fill and border colours and
// no hover face; without a glyph it shows a drop-down triangle.
class TQXInplaceBtn : public TQXCustomSpeedBtn {
public:
    explicit TQXInplaceBtn(TComponent* owner);

    // Until set, the face uses FillMouseColor and BorderMouseColor; setting either sets both.
    TColor FillColor() const { return FFillColor; }
    void SetFillColor(TColor value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DrawButtonControl();

private:
    TColor FFillColor = 0;
    TColor FBorderColor = 0;
    bool FPressed = false;
};

// An order button of the library's data-aware grid (qxlib/QXDBGrid.h): a group button with a
// caption of several lines. Its Tag is the index of an order column; a click makes that column the
// grid's current order column, re-orders the grid's data set by it (an ADO query through its Sort,
// another data set through OnExternalSort, or by reopening), colours the order columns and clears
// the grid's status-bar panel.
class TQXLinesBtn : public TQXCustomGroupBtn {
public:
    explicit TQXLinesBtn(TComponent* owner);
    ~TQXLinesBtn() override;

    // The caption's lines. Hides TControl's Caption text, which the button does not use.
    TStringList* Caption() const { return FCaption; }
    // Takes the lines' text when it differs; null is ignored.
    void SetCaption(TStrings* value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value) { ChangeProperty(FAlignment, value); }
    // The caption's distance from its side; negative: the caption area starts at x = 1.
    int Margin() const { return FMargin; }
    void SetMargin(int value) { ChangeProperty(FMargin, value); }
    // Breaks the caption at words and at its line breaks; otherwise it is one line.
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value) { ChangeProperty(FWordWrap, value); }
    bool TextShadow = false;
    // Fixed in Loaded: the owner's data-aware grid of that name.
    String LinkedGridName;
    // The sort text used instead of the order column's field name.
    String LinkedOrder;
    bool ReorderViaReopen = false;
    TCustomDBGrid* LinkedGrid() const { return FGrid; }

    // The button's own click event; the group button's OnClick is hidden by it.
    TNotifyEvent OnClick;
    // Asked to sort a data set that is not an ADO query, by the sort text.
    std::function<void(TObject* sender, const String& sortOrder)> OnExternalSort;

protected:
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    // The group rule, then at run time the grid's order; then OnClick.
    void Click() override;

private:
    void Reorder(TQXDBGrid* grid);
    // Empties the grid's linked panel, when the bar has it.
    void ClearLinkedPanel(TQXDBGrid* grid);

    TStringList* FCaption;
    TAlignment FAlignment = taLeftJustify;
    int FMargin = 1;
    bool FWordWrap = false;
    TCustomDBGrid* FGrid = nullptr;
};
