// The bridge as the class library sees it: everything its units ask of the toolkit's windows and
// menus, in the framework's terms. The toolkit's side lives in Bridge_p.h; the application's event
// loop and the like in QtHost.h.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

// ---- Windows ---------------------------------------------------------------------------------
// A control's window is made on first use; parent null puts a window on the screen.

VclWidget* vclCreateWidget(TControl* control, VclWidget* parent);
// A graphic control's window: transparent, never focused, below its windowed siblings.
VclWidget* vclCreateGraphicWidget(TControl* control, VclWidget* parent);
// A pop-up or hint window: a frameless tool window on the screen that never takes the activation.
// A pop-up owned by a window (owner) stays with that window's top-level window and takes input
// while a modal window holds it.
VclWidget* vclCreatePopupWidget(TControl* control, VclWidget* owner = nullptr);
// A hint window: a pop-up the mouse passes through to the window below, as the hint answers
// HTTRANSPARENT on Windows; so the control whose hint it is keeps following the mouse.
VclWidget* vclCreateHintWidget(TControl* control);
// A form's top-level window with an optional menu bar above its client area.
VclWidget* vclCreateFormWidget(TCustomForm* form, const String& caption);
// The control is going away: its window gets no further events and goes with the next turn of the
// event loop.
void vclDestroyWidget(VclWidget* widget);

// Moves the window into another parent's client area, or onto the screen (parent null); a window
// on the screen stays one, now with the new parent.
void vclSetWidgetParent(VclWidget* widget, VclWidget* parent);
// A control's window inside a window of the system that is no control's (a common dialog's); the
// handle null, or one of such a window gone, keeps the window hidden until it has a place again.
VclWidget* vclCreateWidgetInWindow(TControl* control, HWND window);
void vclSetWidgetWindow(VclWidget* widget, HWND window);
// Places the window in its parent's client area and shows or hides it; a window that has lost its
// parent control stays hidden unless it stands on the screen.
void vclPlaceWidget(VclWidget* widget, const TRect& bounds, bool visible, bool hasParent);
bool vclWidgetVisible(VclWidget* widget);
// The screen point of the top-left corner of the window's client area.
TPoint vclClientScreenOrigin(VclWidget* widget);
// Whether the widget is a window on the screen (a form, a pop-up) rather than inside its parent.
bool vclWidgetIsWindow(VclWidget* widget);
void vclHideWidget(VclWidget* widget);
void vclEnableWidget(VclWidget* widget, bool enabled);
bool vclWidgetEnabled(VclWidget* widget);
void vclSetWidgetCursor(VclWidget* widget, TCursor cursor);
// The window's non-client area (border and scroll bars), as wide on each side as the margins say:
// the client area lies inside it. Each painting sends WM_NCPAINT (wParam 1: the whole window) and
// then WM_PAINT with a DC over the client area. Outside the client area, while the control does not
// hold the mouse, a press is WM_NCHITTEST then WM_NCLBUTTONDOWN (left button) with the part hit, a
// move WM_NCHITTEST then WM_NCMOUSEMOVE; a scroll bar whose tracking the press started takes the
// moves and the release.
void vclSetNonClientMargins(VclWidget* widget, const TRect& margins);
// A DC over the whole window while the window is being painted; otherwise null, and the window is
// painted again at the next turn of the event loop.
HDC vclWindowDC(VclWidget* widget);
// A DC over the window's client area that draws on a layer above it and all its children: the
// layer shows what is drawn on it XORed with what lies beneath, and goes when the DC is released.
HDC vclLockedWindowDC(VclWidget* widget);
// Releases a DC of vclLockedWindowDC; false when the window did not give it.
bool vclReleaseLockedWindowDC(VclWidget* widget, HDC dc);
// Paints the window at the next turn of the event loop; Repaint paints a visible one now.
void vclInvalidateWidget(VclWidget* widget);
void vclRepaintWidget(VclWidget* widget);
// Raises the window above its siblings.
void vclRaiseWidget(VclWidget* widget);
// Raises the top-level window that holds the widget and activates it.
void vclActivateWindowOf(VclWidget* widget);
// Shows a pop-up window at a screen rectangle above the others, without activating it.
void vclShowPopupWidget(VclWidget* widget, const TRect& screenRect);

// The control whose window is under a screen point (the deepest one), or null.
TControl* vclControlAt(TPoint screenPos);

// Mouse capture: the window gets every mouse event until released.
void vclCaptureMouse(VclWidget* widget);
void vclReleaseMouse(VclWidget* widget);
// The window hears of a mouse that left it while another window held the mouse (CM_MOUSELEAVE).
void vclCheckMouseInside(VclWidget* widget);

// Focus: a window takes the focus on a click; with a tab stop also by the keyboard.
bool vclWidgetFocused(VclWidget* widget);
void vclFocusWidget(VclWidget* widget);
void vclSetWidgetTabStop(VclWidget* widget, bool tabStop);

// ---- The native edit -------------------------------------------------------------------------
// A frameless single-line (or multi-line) edit of the toolkit fills the control's client area. Its
// keys, characters, mouse and focus reach the control as the framework's messages; the control's
// default handling edits through the functions below. Positions count characters; the text of a
// multi-line edit has "\r\n" between its lines, and positions count both characters.

VclWidget* vclCreateEditWidget(TWinControl* control, VclWidget* parent, bool multiLine = false);
String vclEditText(VclWidget* widget);
// Sets the text without a change notice; the caret goes to the start.
void vclSetEditText(VclWidget* widget, const String& text);
void vclEditSelection(VclWidget* widget, int& start, int& length);
void vclSetEditSelection(VclWidget* widget, int start, int length);
// Replaces the selection with the text, as typing does (it can be undone).
void vclEditInsert(VclWidget* widget, const String& text);
// The edit's own handling of a key that moves the caret or deletes (arrows, Home, End, Delete;
// with Shift selecting, with Ctrl by words).
void vclEditKey(VclWidget* widget, WORD key, TShiftState shift);
// Deletes the selection, or the character (word) before the caret.
void vclEditBackspace(VclWidget* widget, bool word);
void vclEditUndo(VclWidget* widget);
// Does again what the last undo undid.
void vclEditRedo(VclWidget* widget);
bool vclEditRedoAvailable(VclWidget* widget);
// A multi-line edit's first line on view, and scrolling it there; the caret stays.
int vclMemoFirstVisibleLine(VclWidget* widget);
void vclMemoScrollToLine(VclWidget* widget, int line);
// Colours and font of the text; with hideSelection the selection shows only while focused.
void vclSetEditLook(VclWidget* widget, TColor color, TFont* font, bool hideSelection);
void vclSetEditReadOnly(VclWidget* widget, bool readOnly);
// The caret's line (from 0) and its column in that line, in characters.
void vclEditCaret(VclWidget* widget, int& line, int& column);
// A multi-line edit wraps its lines at its width or scrolls them, and shows the scroll bars asked for.
void vclSetMemoLayout(VclWidget* widget, bool wordWrap, bool horizontalBar, bool verticalBar);
// The text shows in that rectangle of the client area, clipped to it; the rest of the client area is
// left to the control's children.
void vclSetEditRect(VclWidget* widget, const TRect& rect);
// The caret of the window (width 0: the window owns none and shows the edit's own); only a window
// with an edit shows one.
void vclSetCaret(VclWidget* widget, int width, bool shown);

// ---- The native combo box --------------------------------------------------------------------
// The control's window holds an edit for the editable styles, which the functions of the native
// edit reach. It lies where vclPlaceEditPart puts it and, while shown, takes the focus for the
// control; the rest of the window the control paints itself.

VclWidget* vclCreateComboWidget(TWinControl* control, VclWidget* parent);
void vclPlaceEditPart(VclWidget* widget, const TRect& rect, bool visible);
// The edit's own handling of a typed character: inserted, or Backspace, or a Ctrl letter's
// shortcut (copy, paste, undo ...) on the system's clipboard. A read-only edit changes for none.
void vclEditChar(VclWidget* widget, char32_t ch);

// ---- Forms -----------------------------------------------------------------------------------

// The window's frame and buttons follow the border style and icons; a fixed window keeps its size; a
// secondary window (one that belongs to another form's) has a dialog's frame.
void vclApplyFormFrame(VclWidget* form, TBorderStyle style, TBorderIcons icons, bool fixed, bool secondary);
// The client window's place on the screen and its size; a fixed one cannot be resized by the user.
void vclSetFormGeometry(VclWidget* form, int left, int top, int clientWidth, int clientHeight, bool fixed);
// The window's title.
void vclSetFormCaption(VclWidget* form, const String& caption);
// Shows the form in its window state, above the others, activated. A secondary window stays with
// its owner form's window (owner null: a window of its own): the window manager keeps it above it.
void vclShowForm(VclWidget* form, TWindowState state, VclWidget* owner);
// A shown form goes normal, minimised or maximised.
void vclSetFormWindowState(VclWidget* form, TWindowState state);
// A minimised form comes back; the form is raised and activated.
void vclBringFormToFront(VclWidget* form);
// Modal windows block the input to every other window while they are shown.
void vclSetFormModal(VclWidget* form, bool modal);
// Whether the form's window is in the normal state for the toolkit: neither maximised, minimised
// nor full screen, or not shown yet as any of them.
bool vclFormStandsNormal(VclWidget* form);

// The form's menu bar, made on first use; null when the widget is no form.
VclMenuBar* vclFormMenuBar(VclWidget* form);
void vclRemoveFormMenuBar(VclWidget* form);
// The menu bar's height, 0 without one.
int vclMenuBarHeight(VclWidget* form);

// ---- Menus -----------------------------------------------------------------------------------
// The toolkit's side of a menu item (its entry and the menu of its sub-items) is made when the item
// is first shown.

// The item's entry follows the item's caption, state and image.
void vclMenuItemChanged(TMenuItem* item);
// The item leaves the shown sub-menu of its former parent.
void vclMenuItemRemoved(TMenuItem* parent, TMenuItem* item);
// The toolkit's side goes with the item.
void vclDestroyMenuItem(TMenuItem* item);
// A menu bar takes over a main menu: its entries are drawn as the menu says.
void vclTakeMenuBar(VclMenuBar* bar);
void vclClearMenuBar(VclMenuBar* bar);
// The bar shows the items' entries, each with its drop-down menu.
void vclFillMenuBar(VclMenuBar* bar, TMenuItem* items);
// Shows the sub-items as a pop-up menu at a screen point and runs it until it closes; the point is
// the menu's top-left, top-right or top-middle corner as the alignment says.
void vclPopupMenu(TMenuItem* items, int x, int y, TPopupAlignment alignment);
// The press that closed the menu, unless removed meanwhile, reaches the window under it when the
// event loop runs next.
void vclReplayMenuClosingPress();
