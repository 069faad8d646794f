// Shared window classes of the QX library: the borderless pop-up window that other controls fill
// with their content, and the hint windows that show a text which does not fit its cell or label.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "win/Windows.h"

// Direction of the library's two-half gradients: halves left and right (vertical lines), or top
// and bottom (horizontal lines).
enum TQXGradientDirection { grdrHorz, grdrVert };

// The libraries' controls raise OnMouseEnter and OnMouseLeave only while enabled. Answers whether
// the message was one of the two notices, which is then handled.
bool qxMouseNoticeWhileEnabled(TControl* control, const TMessage& message);

// The mouse notices of a control with a hover look: the flag follows the mouse also while the
// control is disabled; while enabled it repaints and raises its own onEnter or onLeave. Answers
// whether the message was one of the two notices, which is then handled.
bool qxHoverNotice(TControl* control, const TMessage& message, bool& hovered, const TNotifyEvent& onEnter,
                   const TNotifyEvent& onLeave);

// A caption of several lines as the library's controls draw it: every CR, LF or CR LF (between the
// lines or inside one) becomes one CR LF, blanks and control characters are trimmed at both ends;
// empty without a list.
String qxCaptionText(const TStrings* lines);

// Whether the system draws drop shadows under windows: Windows XP (NT 5.1) and later.
bool qxDropShadowAvailable(const OSVERSIONINFOA& info);
bool qxDropShadowAvailable();
// Whether a window whose class asks for a drop shadow gets one on screen: the system offers them and
// the desktop draws them. Where it does not, a control that counts on one draws its own.
bool qxDropShadowDrawn();

// A borderless tool window that is never activated, not even by a click into it; shown at a screen
// point and hidden again as often as needed. Its content controls are its children.
class TQXPopupWindow : public TCustomControl {
public:
    // The owner becomes the parent when it is a windowed control. The window starts hidden.
    TQXPopupWindow(TComponent* owner, bool shadow);

    // Puts the window's top-left at the screen point and shows it on top, keeping its size.
    virtual void Show(TPoint point);
    // Hides the window where it is.
    virtual void Hide();

    TWinControl* OwnerControl = nullptr;
    bool Shadow = false;

protected:
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;
};

// The hint window of cell hints: the caption over a vertical fade of the window colour, the first
// of several lines in navy. The text is measured and drawn in the canvas font, which the owner
// assigns from its own canvas before showing the hint.
class TQXCHintWindow : public THintWindow {
public:
    explicit TQXCHintWindow(TComponent* owner);
    // Owners create their hint windows this way, with a null handle: static_cast<HWND>(nullptr).
    explicit TQXCHintWindow(HWND parentWindow);

    // The caption's wrapped size at the given width in the canvas font, 6 pixels wider and 2 taller.
    TRect CalcHintRect(int maxWidth, const String& hint, void* data) override;
    // Draws the raised outer edge around (0, 0, Width, Height) of the device context.
    virtual void NCPaint(HDC dc);

    HWND ParentWindow() const { return FParentWindow; }

    // When set, paints the whole window instead of the built-in painting; the sender is the window.
    TNotifyEvent PaintHook;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void PaintWindow(HDC dc) override;

private:
    HWND FParentWindow = nullptr;
    TFont FCanvasFont;
};

// Shows the whole text of a cell or label that does not fit: the hint window takes the colour and
// the owner's canvas font, is sized for the text at maxWidth at most, placed with its top-left at
// the screen point and shown; paintHook (or none) paints it instead of its own painting.
void qxShowCellHint(TQXCHintWindow* hint, TColor color, TFont* font, int maxWidth, TPoint topLeft,
                    const TNotifyEvent& paintHook, const String& text);

// The hint window of the library's grids: always on qxHintColor.
class TQXHintWindow : public TQXCHintWindow {
public:
    explicit TQXHintWindow(TComponent* owner);
    explicit TQXHintWindow(HWND parentWindow);

protected:
    void Paint() override;
};
