// Driving the user interface from code: synthetic input, painting into bitmaps, waiting. Used by
// the tests and by anything that scripts the program.
#pragma once

#include "vcl/Controls.h"

// Mouse input at client coordinates of the control; the events go through the toolkit as real
// input would, so capture, enter and leave behave as with a real mouse.
void vclMouseMove(TControl* control, int x, int y, TShiftState shift = 0);
void vclMouseDown(TControl* control, TMouseButton button, int x, int y, TShiftState shift = 0);
void vclMouseUp(TControl* control, TMouseButton button, int x, int y, TShiftState shift = 0);
void vclClick(TControl* control, int x, int y, TShiftState shift = 0);
void vclDoubleClick(TControl* control, int x, int y, TShiftState shift = 0);
void vclMouseEnter(TControl* control);
void vclMouseLeave(TControl* control);
void vclWheel(TControl* control, int delta, TShiftState shift = 0);
// The same at the coordinates of the control's whole window, for its non-client area (a border,
// scroll bars); the button stays held between down and up.
void vclWindowMouseMove(TControl* control, int x, int y);
void vclWindowMouseDown(TControl* control, TMouseButton button, int x, int y);
void vclWindowMouseUp(TControl* control, TMouseButton button, int x, int y);

// A key press and release with the given virtual key (and the character it types, if any).
void vclKey(TWinControl* control, int vk, TShiftState shift = 0, char32_t character = 0);
void vclTypeText(TWinControl* control, const String& text);

// What the toolkit shows of a menu entry.
struct VclMenuEntry {
    String Text;
    bool Separator = false;
    bool Bold = false;
    bool Enabled = true;
    bool HasIcon = false;
    bool HasSubMenu = false;
};
class TMenuItem;
class TCustomForm;
// Opens the item's submenu as the user would (its handlers run) and answers its entries.
std::vector<VclMenuEntry> vclOpenSubMenu(TMenuItem* item);
// The entries of a form's menu bar.
std::vector<VclMenuEntry> vclMenuBar(TCustomForm* form);
// Chooses a menu entry as a click on it would.
void vclChooseMenuItem(TMenuItem* item);
// Opens the item's submenu (its handlers run) and paints it into the bitmap as it shows; hot is
// the entry the mouse is over, or null.
void vclPaintSubMenu(TMenuItem* item, TBitmap* bitmap, TMenuItem* hot = nullptr);
// Paints a form's menu bar; hot is the top entry the mouse is over, or null.
void vclPaintMenuBar(TCustomForm* form, TBitmap* bitmap, TMenuItem* hot = nullptr);
// Where an entry stands in the painted menu or menu bar.
TRect vclMenuItemRect(TMenuItem* item);

// Whether the control's window is on the screen now.
bool vclIsShown(TControl* control);

// Paints the control (and its children) into the bitmap, which takes the control's size.
void vclPaintControl(TControl* control, TBitmap* bitmap);
// When set, told of every control vclPaintControl has painted, with the bitmap.
extern std::function<void(TControl* control, TBitmap* bitmap)> vclControlPaintedHook;
// Writes the bitmap as a PNG file; false when it cannot be written.
bool vclSaveBitmapPng(TBitmap* bitmap, const String& fileName);

// Runs the action from the event loop that runs next (a modal loop included).
void vclPost(std::function<void()> action);

// Handles waiting events for about the given time, or until the condition holds.
void vclProcessEvents(int milliseconds = 0);
bool vclWaitFor(const std::function<bool()>& condition, int timeoutMs);
