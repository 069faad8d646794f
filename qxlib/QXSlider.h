// The QX slider: its length is cut into cells of ThumbWidth pixels, the thumb stands in one cell,
// and the position is that cell's index, from 0 to the last whole cell. The value shown to the
// program is Position * Interval + MinValue. Track and thumb are gradient bands whose colours follow
// the state; the slider paints its background and one long or short mark per cell.
#pragma once

#include "qxlib/QXGrad.h"
#include "vcl/Controls.h"

enum TQXDirection { qxdHorz, qxdVert };
// The gradient direction of the track or the thumb: qxeVert is grdrVert, qxeHorz grdrHorz.
enum TQXElementDirection { qxeVert, qxeHorz };
// qxmlBottomRight: the marks below a horizontal slider or right of a vertical one.
enum TQXMarkLayout { qxmlBottomRight, qxmlTopLeft };

// The slider's track and thumb: a gradient band that notes whether the mouse is over it.
class TQXSliderGrad : public TQXGrad {
public:
    explicit TQXSliderGrad(TComponent* owner) : TQXGrad(owner) {}
    bool Hovered() const { return FHovered; }

protected:
    // The mouse notices only set and clear the flag.
    void Dispatch(TMessage& message) override;

private:
    bool FHovered = false;
};

class TQXSlider : public TCustomControl {
public:
    explicit TQXSlider(TComponent* owner);
    ~TQXSlider() override;

    int Value() const { return FPosition * FInterval + FMinValue; }
    // The nearest cell's value (midway goes up); below MinValue the first cell, beyond the last
    // cell's value the last.
    void SetValue(int value);
    int Position() const { return FPosition; }
    // Refused outside 0..Maximum and while the thumb is dragged.
    void SetPosition(int value);
    // The last whole cell of the slider's length (-1 when not even one fits).
    int Maximum() const;
    // Both raise OnChange; the position stays, so the value changes.
    int MinValue() const { return FMinValue; }
    void SetMinValue(int value);
    int Interval() const { return FInterval; }
    void SetInterval(int value);

    // Above 4 and not above ThumbHeight.
    int TrackHeight() const { return FTrackHeight; }
    void SetTrackHeight(int value);
    // The cell size, at least 5.
    int ThumbWidth() const { return FThumbWidth; }
    void SetThumbWidth(int value);
    // Above 6 and not below TrackHeight.
    int ThumbHeight() const { return FThumbHeight; }
    void SetThumbHeight(int value);
    TQXElementDirection TrackDirection() const { return FTrackDirection; }
    void SetTrackDirection(TQXElementDirection value);
    TQXElementDirection ThumbDirection() const { return FThumbDirection; }
    void SetThumbDirection(TQXElementDirection value);
    bool TrackLightToDark() const { return FTrackLightToDark; }
    void SetTrackLightToDark(bool value);
    bool ThumbLightToDark() const { return FThumbLightToDark; }
    void SetThumbLightToDark(bool value);
    // A hidden row of marks also takes no presses.
    bool HideMarks() const { return FHideMarks; }
    void SetHideMarks(bool value);
    // The first mark short, the second long, and so on.
    bool FirstMarkShort() const { return FFirstMarkShort; }
    void SetFirstMarkShort(bool value);
    TQXDirection Direction() const { return FDirection; }
    void SetDirection(TQXDirection value);
    TQXMarkLayout MarkLayout() const { return FMarkLayout; }
    void SetMarkLayout(TQXMarkLayout value);

    TColor TrackNormalColor() const { return FTrackNormalColor; }
    void SetTrackNormalColor(TColor value);
    TColor TrackActiveColor() const { return FTrackActiveColor; }
    void SetTrackActiveColor(TColor value);
    TColor TrackDisableColor() const { return FTrackDisableColor; }
    void SetTrackDisableColor(TColor value);
    TColor ThumbNormalColor() const { return FThumbNormalColor; }
    void SetThumbNormalColor(TColor value);
    TColor ThumbActiveColor() const { return FThumbActiveColor; }
    void SetThumbActiveColor(TColor value);
    TColor ThumbDisableColor() const { return FThumbDisableColor; }
    void SetThumbDisableColor(TColor value);
    // Taken at the next drawing of the thumb.
    TColor ThumbHoverColor() const { return FThumbHoverColor; }
    void SetThumbHoverColor(TColor value) { FThumbHoverColor = value; }
    TColor ThumbPressColor() const { return FThumbPressColor; }
    void SetThumbPressColor(TColor value) { FThumbPressColor = value; }
    TColor LongMarkColor() const { return FLongMarkColor; }
    void SetLongMarkColor(TColor value);
    TColor ShortMarkColor() const { return FShortMarkColor; }
    void SetShortMarkColor(TColor value);

    TQXSliderGrad* Track() const { return FTrack; }
    TQXSliderGrad* Thumb() const { return FThumb; }
    // Where a press sets the position: the row of marks along the track; empty while hidden.
    TRect MarksArea() const;

    // Raised on every change of the position, MinValue or Interval.
    TNotifyEvent OnChange;

protected:
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;

private:
    // The cell under a point of the slider.
    int CellAt(int x, int y) const;
    // Room left for the marks above or left of the track.
    int MarksRoom() const;
    // Place track and thumb for the slider's length and position and colour them by state; the
    // thumb stays where it is dragged.
    void DrawTrack();
    void DrawThumb();
    void DrawMarks();
    void TakeFocus();
    void TrackMouseDown(TMouseButton button, int x, int y);
    void ThumbMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void ThumbMouseMove(int x, int y);
    void ThumbMouseUp(TMouseButton button);
    void Change();
    // Track and thumb placed for the slider's length. A shorter slider or a wider cell that leaves
    // the position past the last cell moves it to the last cell, so the thumb stays on the slider
    // and the keys go on working; OnChange comes once both are placed, as for SetPosition.
    void LayOutForLength();

    TQXSliderGrad* FTrack = nullptr;
    TQXSliderGrad* FThumb = nullptr;
    bool FHovered = false;
    int FTrackHeight = 7;
    int FThumbWidth = 10;
    int FThumbHeight = 14;
    int FMinValue = 0;
    int FInterval = 1;
    int FPosition = 0;
    TPoint FDragOrigin{};
    TQXElementDirection FTrackDirection = qxeVert;
    TQXElementDirection FThumbDirection = qxeVert;
    bool FHideMarks = false;
    bool FTrackLightToDark = false;
    bool FThumbLightToDark = false;
    bool FFirstMarkShort = false;
    TQXDirection FDirection = qxdHorz;
    TQXMarkLayout FMarkLayout = qxmlBottomRight;
    bool FDragging = false;
    TColor FTrackNormalColor = static_cast<TColor>(0x757575);
    TColor FTrackActiveColor = static_cast<TColor>(0x646464);
    TColor FTrackDisableColor = static_cast<TColor>(0x808080);
    TColor FThumbNormalColor = static_cast<TColor>(0xBB7777);
    TColor FThumbActiveColor = static_cast<TColor>(0xB16363);
    TColor FThumbHoverColor = static_cast<TColor>(0x8F4747);
    TColor FThumbPressColor = static_cast<TColor>(0x613030);
    TColor FThumbDisableColor = static_cast<TColor>(0x808080);
    TColor FLongMarkColor = clNavy;
    TColor FShortMarkColor = clBlue;
};
