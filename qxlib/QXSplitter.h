// The QX splitter: a thin bar between two aligned siblings. Dragging it with the left button shows
// an inverted (XOR) line across the parent form; the release gives the sibling it sizes its new
// height or width. Limits keep the bar away from the parent's edges, and OnPosChanging may refuse
// each position on the way and the last one.
#pragma once

#include "vcl/ExtCtrls.h"

#include <functional>

class TCustomForm;

// sfrBox: a rectangle in BorderColor filled with BackColor; sfrLine: BackColor with one centre
// line in BorderColor.
enum TQXSplitterFrame { sfrBox, sfrLine };

using TQXSplitterChangingEvent = std::function<void(TObject* sender, int x, int y, bool& allowChange)>;

class TQXSplitter : public TCustomPanel {
public:
    explicit TQXSplitter(TComponent* owner);
    ~TQXSplitter() override;

    // The siblings around the bar; only controls of the same parent are taken, anything else
    // clears the reference.
    TControl* ControlFirst() const { return FControlFirst; }
    void SetControlFirst(TControl* value);
    TControl* ControlSecond() const { return FControlSecond; }
    void SetControlSecond(TControl* value);
    // A bar that was not aligned becomes 3 pixels thick across its new alignment, and takes the
    // control just before it as ControlFirst when it has no siblings yet.
    void SetAlign(TAlign value) override;
    TQXSplitterFrame Frame() const { return FFrame; }
    void SetFrame(TQXSplitterFrame value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value);
    // The least distance of the bar from the parent's top or left edge and from its bottom or right
    // edge.
    int TopLeftLimit() const { return FTopLeftLimit; }
    void SetTopLeftLimit(int value) { FTopLeftLimit = value; }
    int BottomRightLimit() const { return FBottomRightLimit; }
    void SetBottomRightLimit(int value) { FBottomRightLimit = value; }

    // What a drag sizes: 0 nothing, 1 ControlFirst's height, 2 ControlSecond's height, 3
    // ControlFirst's width, 4 ControlSecond's width.
    int GetStyle() const;
    // crVSplit for heights, crHSplit for widths, crDefault when nothing is sized.
    TCursor GetCursor() const;
    // Reads the style's cursor, so it follows a sibling's alignment; during a drag the one the
    // drag shows (crNoDrop at a limit).
    TCursor Cursor() const override;
    // The first of the parent's controls just before the bar on its alignment's side, or null.
    TControl* FindControl() const;
    bool Sizing() const { return FSizing; }

    // Raised after a drag has been applied.
    TNotifyEvent OnPosChanged;
    // Asked on every move and at the release; false keeps the line where it is.
    TQXSplitterChangingEvent OnPosChanging;

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    virtual void Changing(int x, int y, bool& allowChange);
    // Raises OnPosChanged.
    void Changed() override;

private:
    enum class LineMode { Show, Hide, Move };

    TControl* CheckedSibling(TControl* value) const;
    void UpdateState();
    // The line for a drag: limits, the form's canvas on a locked DC, the pen, the first line.
    void StartInverseRect();
    void MoveInverseRect(int x, int y, bool allowChange);
    void ShowInverseRect(int x, int y, LineMode mode);
    void DrawSizingLine();
    // Erases the line and gives the DC back.
    void EndInverseRect();
    // Holds the bar's new top-left (x - origin, y - origin) within the limits; answers whether the
    // coordinate that counts for the style was moved.
    bool CheckPosition(int& x, int& y) const;
    void ApplySize(int x, int y);
    // Ends a drag; apply: the position goes to the sized control, else nothing changes.
    void StopSizing(int x, int y, bool apply);
    void DrawPanel();

    TControl* FControlFirst = nullptr;
    TControl* FControlSecond = nullptr;
    bool FSizing = false;
    int FStyle = 0;
    TQXSplitterFrame FFrame = sfrBox;
    // Where the line is drawn, in screen coordinates; shown or not.
    TPoint FLinePoint{};
    bool FLineShown = false;
    TPoint FOrigin{};
    bool FNoDrop = false;
    TPoint FLowest{};
    TPoint FHighest{};
    int FTopLeftLimit = 20;
    int FBottomRightLimit = 20;
    TCustomForm* FForm = nullptr;
    HDC FLineDC = nullptr;
    bool FSavedShowHint = true;
    TColor FBorderColor = clSilver;
    TColor FBackColor = clBtnFace;
};
