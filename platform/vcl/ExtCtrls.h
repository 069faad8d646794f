// The framework's panel: a container with raised or lowered bevels and a centred caption.
#pragma once

#include "vcl/StdCtrls.h"  // TAlignment
#include "vcl/Controls.h"
#include "vcl/Forms.h"     // TBorderStyle

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// Draws width nested one-pixel frames inside rect: top and left edges in topColor, bottom and right
// in bottomColor; rect comes back shrunk by width on every side.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* owner);

    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // bsSingle: a window border outside the bevels (sunken with Ctl3D); bsNone or bsSingle only.
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // The panel takes the size of its visible children and its bevels, on the sides its own
    // alignment leaves free; without visible children it keeps its size.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    bool FocusedByClick() const override { return false; }

protected:
    // Bevels, then the face in Color, then the caption in the font, aligned by Alignment and
    // vertically centred on one line.
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    // Aligned children stand inside the bevels and the border width.
    void AdjustClientRect(TRect& rect) override;
    void ControlsAligned() override;

private:
    void FitToControls();

    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TAlignment FAlignment = taCenter;
    TBorderStyle FBorderStyle = bsNone;
    bool FAutoSize = false;
};

class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

// An etched line, box or frame: the shadow and highlight colours of a lowered or raised edge.
class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle value);

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// Shows a picture at its top-left corner, or stretched over the control; with Transparent the
// picture's transparent colour lets the parent show through. Changes to the picture repaint it.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TPicture* Picture() const { return FPicture; }
    void SetPicture(TPicture* value) { FPicture->Assign(value); }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

protected:
    void Paint() override;

private:
    void PictureChanged();

    TPicture* FPicture;
    bool FStretch = false;
    bool FTransparent = false;
};

// A control that OnPaint draws on, with the canvas's font and brush colour set from its own.
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

// Raises OnTimer every Interval milliseconds while Enabled (both by default: 1000 ms). The ticks
// come from the event loop as WM_TIMER messages to a message-only window of the timer's own; a tick
// that comes late is not made up for. Interval 0 stops the timer.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    // Enabling starts a fresh period; setting the current value changes nothing.
    void SetEnabled(bool value);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned value);

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    void UpdateTimer();

    HWND FWindow = nullptr;
    bool FEnabled = true;
    unsigned FInterval = 1000;
};
