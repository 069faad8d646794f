// The toolkit's side of the bridge: the widgets behind the controls turn the toolkit's events into
// the framework's messages, and the menus' actions and sub-menus show menu items. For the bridge
// itself and for the platform's files that wrap a toolkit class (native controls, automation).
#pragma once

#include "vcl/Bridge.h"

#include <QMargins>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QVBoxLayout;

class VclWidget : public QWidget {
public:
    VclWidget(TControl* control, QWidget* parent, Qt::WindowFlags flags = {});
    ~VclWidget() override;

    TControl* Control() const { return FControl; }
    // The control is going away: no further events reach it.
    virtual void Detach() { FControl = nullptr; }

    // The widget whose coordinates are the control's client coordinates (forms: below the menu bar).
    virtual QWidget* ClientWidget() { return this; }

    // Whether the mouse is over the control; kept also while the mouse is captured.
    bool MouseInside() const { return FMouseInside; }

    // The non-client area (border and scroll bars) around the client area, as wide on each side as
    // the margins say.
    QMargins NonClientMargins() const { return FNonClient; }
    void SetNonClientMargins(const QMargins& margins);
    // The client area in this widget's coordinates.
    QRect ClientArea() const;

    // Input that a toolkit widget in the client area (a descendant of this one) received goes on to
    // the control as if this widget had received it (keys, mouse, focus, context menu).
    void ForwardInput(QWidget* from, QEvent* event);
    // Characters an input method committed, typed one by one.
    void TypeCommittedText(const QString& text);

    // A pop-up window with an owner stands with the owner's window (is transient for it) whenever
    // it shows, so that a modal window holding the owner does not keep the input from it.
    void SetOwnerWindow(QWidget* owner) { FOwner = owner; }
    void StandWithOwner();
    // The mouse left while another window held it (no leave is reported then): the control hears
    // of it now.
    void CheckMouseStillInside();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    TControl* FControl;

private:
    void SendMouse(UINT msg, QMouseEvent* event);
    // Mouse input that belongs to the non-client area goes to the control as the non-client
    // messages, and a scroll bar whose tracking a non-client press started takes the moves and the
    // release: answers whether the event went so.
    bool SendNonClientMouse(QMouseEvent* event);
    // A press outside the client area and what follows it until its button is released; a move
    // there while no button is held. Never while the control holds the mouse.
    bool IsNonClientMouse(QMouseEvent* event) const;
    // The non-client press is over: its scroll bar stops tracking.
    void EndNonClientPress(HWND handle);
    // A character goes to the control unless the dialog takes it.
    void SendCharacter(TWinControl* control, char32_t ch, bool system, LPARAM keyData);
    void SetMouseInside(bool inside);
    // Shows the cursor the control answers now.
    void SyncCursor();
    bool MouseStillOver() const;
    bool FMouseInside = false;
    QMargins FNonClient;
    // A press in the non-client area holds the mouse until its button is released.
    bool FNonClientPress = false;
    QPointer<QWidget> FOwner;
};

// While it lives the widget is being painted with the painter: GetWindowDC of its window draws there.
class VclPaintingNow {
public:
    VclPaintingNow(VclWidget* widget, QPainter* painter);
    ~VclPaintingNow();
    VclPaintingNow(const VclPaintingNow&) = delete;
    VclPaintingNow& operator=(const VclPaintingNow&) = delete;
};

// A form's menu bar.
class VclMenuBar : public QMenuBar {
public:
    using QMenuBar::QMenuBar;
};

// A form's top-level window: an optional menu bar above the client area.
class VclFormWidget : public VclWidget {
public:
    VclFormWidget(TCustomForm* form);
    QWidget* ClientWidget() override { return FClient; }
    void Detach() override;
    VclMenuBar* MenuBar();
    bool HasMenuBar() const { return FMenuBar != nullptr; }
    void RemoveMenuBar();
    // Runs a change of the window's state that the program makes; the form hears only of the
    // changes the window manager makes.
    void ChangeState(const std::function<void()>& change);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The form, or null once it is being freed.
    TCustomForm* Form() const;
    // The window manager changed the window's state (from the old one): the form follows, or the
    // window goes back at the next turn of the event loop.
    void StateChangedByWindowManager(Qt::WindowStates old);

    QVBoxLayout* FLayout;
    VclMenuBar* FMenuBar = nullptr;
    VclWidget* FClient;
    bool FChangingState = false;
};

// The widget behind a control, made on first use.
VclWidget* vclWidgetOf(TControl* control);

// The toolkit's side of a menu item: the action that shows it in its parent's menu and the menu of
// its own sub-items, each made on first use.
class VclMenuItem {
public:
    // The item's side, made on first use; Find answers null until then.
    static VclMenuItem* Of(TMenuItem* item);
    static VclMenuItem* Find(const TMenuItem* item);
    // The item's side goes with the item.
    static void Destroy(TMenuItem* item);
    ~VclMenuItem();

    QAction* Action();
    bool HasAction() const { return FAction != nullptr; }
    QMenu* SubMenu();
    bool HasSubMenu() const { return FSubMenu != nullptr; }
    // The action follows the item's caption, state and image.
    void UpdateAction();
    // The sub-menu shows the item's sub-items as they are now.
    void RebuildSubMenu();

private:
    explicit VclMenuItem(TMenuItem* item) : FItem(item) {}
    TMenuItem* FItem;
    QAction* FAction = nullptr;
    QMenu* FSubMenu = nullptr;
};

// A press outside the open pop-up menu closed it: it waits to reach the window under it.
void vclNoteMenuClosingPress(const QPoint& global, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                             bool doubleClick);

// Converts between the framework's virtual-key codes and the toolkit's keys.
// The keypad's plus and minus are keys of their own (VK_ADD, VK_SUBTRACT): Qt::KeypadModifier
// tells them from the main keyboard's.
int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = {});
int QtKeyFromVirtualKey(int vk);

// The toolkit's shape for a cursor of the framework.
Qt::CursorShape CursorShapeOf(TCursor cursor);

// A dialog of the toolkit's own (a message box, a file dialog, the print dialog) is modal, for the
// window manager too, and stands over the window on top and stays with it, as the framework's do;
// that window does not own it. The window on top is the modal one shown last, else the active one:
// the window system may not have told yet which one is active. Called before the dialog shows,
// since the window manager reads the modal state as the window is mapped.
void vclStandModalOverTopWindow(QWidget* dialog);

// From now on a pop-up of the toolkit (a menu, a drop-down list, the list of suggestions under a
// text field) closes when the window it belongs to hides: left open, it would keep the keys and
// the mouse from every window.
void vclClosePopupsWithTheirWindows();

// A toolkit window with a handle of the system that controls may stand in (ParentWindow). When it
// goes (widget null), the controls' windows in it are kept hidden until they are placed again.
void vclSetForeignWindow(HWND handle, QWidget* widget);

// A screen rectangle of a widget in the framework's terms.
TRect FromQRect(const QRect& rect);
