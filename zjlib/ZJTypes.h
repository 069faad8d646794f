// Pop-up and hint windows of the ZJ library: the flat family's borderless pop-up, the flat list
// box's hint, the font combo box's font preview and the click label's hint.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "win/Gdi.h"

#include <cstddef>

// A borderless tool window on the screen that never takes the activation; controls fill it with
// their own content (children of it). Created hidden; Show and Hide as often as needed.
class TZJFPopupWindow : public TCustomControl {
public:
    explicit TZJFPopupWindow(TComponent* owner);

    // The owner when it is a windowed control, else null; it is the window's parent control.
    TWinControl* OwnerControl = nullptr;

    // Moves the window's top-left corner to the screen point, keeps its size, puts it on top of
    // the others and shows it without activating it.
    virtual void Show(TPoint point);
    // Hides the window without moving it.
    virtual void Hide();

protected:
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;
};

// The flat list box's item hint: the framework's hint window with a drop shadow from Windows XP on.
class TZJFHintWindow : public THintWindow {
public:
    explicit TZJFHintWindow(TComponent* owner) : THintWindow(owner) {}
    // A hint window of no owner; the list box passes a null handle. The window always stands on
    // the screen by itself, whatever the handle.
    explicit TZJFHintWindow(HWND parentWindow);
    // Neither owner nor parent window (either constructor would give the same).
    explicit TZJFHintWindow(std::nullptr_t) : THintWindow(nullptr) {}

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};

// The font combo box's preview: a gradient from white at the top to the window's colour at the
// bottom. A caption "font name\nsample " shows the name at the top-left in small bold Arial and the
// sample, less its last character, at the bottom-left in the window's font; a caption without a line
// feed is centred on one line.
class TZJFGradientHint : public TZJFHintWindow {
public:
    explicit TZJFGradientHint(TComponent* owner) : TZJFHintWindow(owner) {}
    explicit TZJFGradientHint(HWND parentWindow) : TZJFHintWindow(parentWindow) {}
    explicit TZJFGradientHint(std::nullptr_t) : TZJFHintWindow(nullptr) {}

protected:
    void Paint() override;
};

// The click label's hint: the framework's hint painting, then PaintHook over it.
class TZJHintWindow : public THintWindow {
public:
    explicit TZJHintWindow(TComponent* owner) : THintWindow(owner) {}
    explicit TZJHintWindow(HWND parentWindow);
    explicit TZJHintWindow(std::nullptr_t) : THintWindow(nullptr) {}

    // Called after the standard painting with the hint window as sender.
    TNotifyEvent PaintHook;

    // Draws a raised outer edge around (0, 0, Width, Height) of the device context.
    virtual void NCPaint(HDC dc);

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};
