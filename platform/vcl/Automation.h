// Driving the user interface from code: synthetic input, painting into bitmaps, waiting. Used by
// the tests and by anything that scripts the program.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms.h"

// Mouse input at client coordinates of the control; the events go through the toolkit as real
// input would, so capture, enter and leave behave as with a real mouse: a control holding the
// capture gets them, and a window behind a modal one gets none. A press with ssDouble is the
// second press of a double click.
void vclMouseMove(TControl* control, int x, int y, TShiftState shift = 0);
void vclMouseDown(TControl* control, TMouseButton button, int x, int y, TShiftState shift = 0);
void vclMouseUp(TControl* control, TMouseButton button, int x, int y, TShiftState shift = 0);
void vclClick(TControl* control, int x, int y, TShiftState shift = 0);
// A left click taken for the user's own: the toolkit also gives the focus to the window a real
// click would give it to.
void vclUserClick(TControl* control, int x, int y);
void vclDoubleClick(TControl* control, int x, int y, TShiftState shift = 0);
// Forgets the buttons that synthetic presses left held and frees the mouse from the window holding
// it, so that no press outlives its test; answers whether a button was still held.
bool vclResetMouse();
// Whether a window of the toolkit holds the mouse (a control's capture, or a grab of its own).
bool vclToolkitGrabsMouse();
void vclMouseEnter(TControl* control);
void vclMouseLeave(TControl* control);
// Whether the toolkit shows the cursor over the control.
bool vclShowsCursor(TControl* control, TCursor cursor);
void vclWheel(TControl* control, int delta, TShiftState shift = 0);
// The same at the coordinates of the control's whole window, for its non-client area (a border,
// scroll bars); the button stays held between down and up.
void vclWindowMouseMove(TControl* control, int x, int y);
void vclWindowMouseDown(TControl* control, TMouseButton button, int x, int y);
void vclWindowMouseUp(TControl* control, TMouseButton button, int x, int y);
// The context-menu request of a right click at the control's client point, or of the menu key.
void vclContextMenu(TControl* control, int x, int y);
void vclContextMenuKey(TControl* control);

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
// A press at the control's client point while a pop-up menu is open: the menu closes and the press
// waits to reach the window under it, as a real press outside the menu does. Inside
// vclPopupMenuHook, where no menu is shown, the press is queued the same way.
void vclPressOutsideMenu(TControl* control, TMouseButton button, int x, int y);
// The screen rectangle of the pop-up menu open now; empty when none is.
TRect vclOpenMenuRect();
// Chooses a menu entry as a click on it would.
void vclChooseMenuItem(TMenuItem* item);
// Opens the item's submenu (its handlers run) and paints it into the bitmap as it shows; hot is
// the entry the mouse is over, or null.
void vclPaintSubMenu(TMenuItem* item, TBitmap* bitmap, TMenuItem* hot = nullptr);
// Paints a form's menu bar; hot is the top entry the mouse is over, or null.
void vclPaintMenuBar(TCustomForm* form, TBitmap* bitmap, TMenuItem* hot = nullptr);
// Where an entry stands in the painted menu or menu bar.
TRect vclMenuItemRect(TMenuItem* item);

// A text of the toolkit's own (a button, a file dialog's label) as the toolkit shows it.
String vclToolkitText(const String& context, const String& text);

// Whether the control's window is on the screen now.
bool vclIsShown(TControl* control);
// The screen rectangle the control's window covers now.
TRect vclScreenRect(TControl* control);
// The title of the window that holds the control.
String vclWindowTitle(TControl* control);
// The window system's id of the window that holds the control (an X window under xcb), made when
// it does not exist yet.
unsigned long vclNativeWindowId(TControl* control);
// The window system's id of the modal window that takes the input now (a modal form, a message
// box, a common dialog); 0 when none is up.
unsigned long vclModalWindowId();
// The control whose window the control's window stays with (a secondary window's owner), or null.
TControl* vclWindowOwner(TControl* control);
// The window manager sets the form's window state, as a box of the frame or a key of the desktop
// does; a state the form does not take is undone at the next turn of the event loop.
void vclWindowManagerSetsState(TCustomForm* form, TWindowState state);
// The state the form's window shows now.
TWindowState vclShownWindowState(TCustomForm* form);

// Whether a pop-up window of the toolkit is open now: a menu, a drop-down list, the list of
// suggestions under a text field.
bool vclPopupOpen();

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
// Deletes now the toolkit windows of destroyed controls, which wait for the event loop to turn
// once more (and in a test that runs no loop of its own, for whatever loop comes next).
void vclDeleteDestroyedWindows();
bool vclWaitFor(const std::function<bool()>& condition, int timeoutMs);
