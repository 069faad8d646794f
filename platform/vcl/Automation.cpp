/*
 * Drives the Qt widgets behind VCL controls the way real input would, for tests. Mouse, wheel, key
 * and context-menu events are built at a control's client coordinates and delivered to the widget
 * that would receive them, with mouse events following a mouse grab and modal blocking.
 * HeldButtons carries the pressed buttons from one call to the next: presses add to it, and
 * releases take from it, both here and, through an application-wide event filter, whenever any
 * release reaches a window. Other helpers read back window state, menus, geometry and titles,
 * render controls and menus into bitmaps, and pump the event loop for a time or until a condition
 * holds.
 */
#include "vcl/Automation.h"

#include "vcl/Bridge_p.h"
#include "vcl/Forms.h"
#include "vcl/Graphics_p.h"
#include "vcl/Menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace {

// Only Shift, Ctrl and Alt are mapped; other shift flags are not carried into the event.
Qt::KeyboardModifiers ModifiersOf(TShiftState shift) {
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift) modifiers |= Qt::ShiftModifier;
    if (shift & ssCtrl) modifiers |= Qt::ControlModifier;
    if (shift & ssAlt) modifiers |= Qt::AltModifier;
    return modifiers;
}

// Any other button, the left one included, maps to the left button.
Qt::MouseButton ButtonOf(TMouseButton button) {
    switch (button) {
    case mbRight: return Qt::RightButton;
    case mbMiddle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
    }
}

// The buttons held now. Every built mouse event reports them, so a move during a drag looks like
// one from a real mouse.
Qt::MouseButtons HeldButtons;

// A release that reaches any window ends the press it belongs to, also one a test sends itself.
class ReleaseWatch : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returns false so the release still reaches its target after the button is cleared.
        if (event->type() == QEvent::MouseButtonRelease) HeldButtons &= ~static_cast<QMouseEvent*>(event)->button();
        return false;
    }
};

void Hold(Qt::MouseButton button) {
    // The filter is installed once, at the first press, and parented to the application so it
    // lives as long as the application does.
    static ReleaseWatch* watch = nullptr;
    if (!watch) {
        watch = new ReleaseWatch;
        watch->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
    HeldButtons |= button;
}

// The widget that receives input at the control's client coordinates.
QWidget* InputWidget(TControl* control) {
    // The client widget, not the outer one, receives input at client coordinates.
    return vclWidgetOf(control)->ClientWidget();
}

// Whether a modal window keeps input from the widget's window, as the toolkit decides for real
// input: pop-ups and tool tips are never blocked, nor the modal window and the windows it holds.
bool BlockedByModal(QWidget* widget) {
    // A main form's widget is blocked while a modal dialog runs, because its window is neither the
    // modal window nor inside it, nor transient for it.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* window = widget->window();
    if (!modal || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) return false;
    // A window inside the modal window or equal to it is not blocked.
    for (QWidget* w = window; w; w = w->parentWidget())
        if (w == modal) return false;
    // A window whose transient-parent chain reaches the modal window, such as a dialog the modal
    // window opened, is not blocked.
    for (QWindow* w = window->windowHandle(); w; w = w->transientParent())
        if (w == modal->windowHandle()) return false;
    return true;
}

// Mouse input at a point of a widget goes where real input would: to the widget that grabbed the
// mouse, if any, and nowhere when a modal window blocks the receiver's window.
// A spontaneous event is taken for the user's own: the toolkit also moves the focus on a press.
void SendMouseAt(QWidget* widget, QEvent::Type type, Qt::MouseButton button, int x, int y, TShiftState shift,
                 bool spontaneous = false) {
    // The global point is taken before the receiver may change to the grabber, so the event lands
    // on the same screen point in the grabber's own coordinates.
    QPointF global = widget->mapToGlobal(QPointF(x, y));
    if (QWidget* grabber = QWidget::mouseGrabber()) widget = grabber;
    if (BlockedByModal(widget)) return;
    QPointF local = widget->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, HeldButtons, ModifiersOf(shift));
    if (!spontaneous) {
        QApplication::sendEvent(widget, &event);
        return;
    }
    // Sending an event marks it as the program's own: the user's goes to the application as is.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify delivers the event without the marking sendEvent adds, so the application handles the
    // press as a user's, including the focus change.
    QApplication::instance()->notify(widget, &event);
}

// At the control's client coordinates, which lie inside the window's non-client border.
void SendMouse(TControl* control, QEvent::Type type, Qt::MouseButton button, int x, int y, TShiftState shift,
               bool spontaneous = false) {
    QWidget* widget = InputWidget(control);
    const auto* vclWidget = dynamic_cast<const VclWidget*>(widget);
    // Non-client margins move client coordinates into the widget's own. For example, margins of 4
    // on the left and 20 at the top turn client point (10,10) into (14,30).
    const QMargins border = vclWidget ? vclWidget->NonClientMargins() : QMargins();
    SendMouseAt(widget, type, button, x + border.left(), y + border.top(), shift, spontaneous);
}

}  // namespace

// Called after each control is painted into a bitmap, when set.
std::function<void(TControl* control, TBitmap* bitmap)> vclControlPaintedHook;

void vclMouseMove(TControl* control, int x, int y, TShiftState shift) {
    SendMouse(control, QEvent::MouseMove, Qt::NoButton, x, y, shift);
}

void vclMouseDown(TControl* control, TMouseButton button, int x, int y, TShiftState shift) {
    Hold(ButtonOf(button));
    // ssDouble chooses a double-click event and is removed before the modifiers are mapped.
    const QEvent::Type type = (shift & ssDouble) ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
    SendMouse(control, type, ButtonOf(button), x, y, shift & ~ssDouble);
}

void vclMouseUp(TControl* control, TMouseButton button, int x, int y, TShiftState shift) {
    // The button is cleared before sending, so the release reports it as no longer held, as a real
    // release does.
    HeldButtons &= ~ButtonOf(button);
    SendMouse(control, QEvent::MouseButtonRelease, ButtonOf(button), x, y, shift);
}

void vclClick(TControl* control, int x, int y, TShiftState shift) {
    vclMouseDown(control, mbLeft, x, y, shift);
    vclMouseUp(control, mbLeft, x, y, shift);
}

void vclUserClick(TControl* control, int x, int y) {
    // Sets and clears the left button directly instead of through Hold; both events are sent as
    // spontaneous, so the press also moves the focus.
    HeldButtons |= Qt::LeftButton;
    SendMouse(control, QEvent::MouseButtonPress, Qt::LeftButton, x, y, 0, true);
    HeldButtons &= ~Qt::LeftButton;
    SendMouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, x, y, 0, true);
}

// Qt's order for a double click: press, release, then a double-click press and a release.
void vclDoubleClick(TControl* control, int x, int y, TShiftState shift) {
    vclClick(control, x, y, shift);
    vclMouseDown(control, mbLeft, x, y, shift | ssDouble);
    vclMouseUp(control, mbLeft, x, y, shift);
}

void vclWindowManagerSetsState(TCustomForm* form, TWindowState state) {
    const Qt::WindowStates states[] = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized};
    // The array is indexed by the window state's ordinal value.
    vclWidgetOf(form)->setWindowState(states[state]);
}

TWindowState vclShownWindowState(TCustomForm* form) {
    const Qt::WindowStates now = vclWidgetOf(form)->windowState();
    return (now & Qt::WindowMinimized) ? wsMinimized : (now & Qt::WindowMaximized) ? wsMaximized : wsNormal;
}

// Answers whether any button was held, and clears the held buttons, the VCL capture control and
// any Qt mouse grab, so the next input starts with no button pressed.
bool vclResetMouse() {
    const bool held = HeldButtons != Qt::NoButton;
    HeldButtons = Qt::NoButton;
    SetCaptureControl(nullptr);
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    return held;
}

bool vclToolkitGrabsMouse() { return QWidget::mouseGrabber() != nullptr; }

void vclMouseEnter(TControl* control) {
    QWidget* widget = vclWidgetOf(control);
    // The enter event is placed at (1,1) inside the widget.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(widget, &event);
}

bool vclShowsCursor(TControl* control, TCursor cursor) {
    return vclWidgetOf(control)->cursor().shape() == CursorShapeOf(cursor);
}

void vclMouseLeave(TControl* control) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(vclWidgetOf(control), &event);
}

void vclWheel(TControl* control, int delta, TShiftState shift) {
    QWidget* widget = InputWidget(control);
    // The wheel turns at the middle of the client widget.
    QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    // No pixel delta, and an angle delta of (0, delta); in Qt, 120 is one notch of a standard
    // wheel.
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), HeldButtons, ModifiersOf(shift),
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void vclWindowMouseMove(TControl* control, int x, int y) {
    // The window variants work in the outer widget's coordinates, with no non-client shift.
    SendMouseAt(vclWidgetOf(control), QEvent::MouseMove, Qt::NoButton, x, y, 0);
}

void vclWindowMouseDown(TControl* control, TMouseButton button, int x, int y) {
    Hold(ButtonOf(button));
    SendMouseAt(vclWidgetOf(control), QEvent::MouseButtonPress, ButtonOf(button), x, y, 0);
}

void vclWindowMouseUp(TControl* control, TMouseButton button, int x, int y) {
    HeldButtons &= ~ButtonOf(button);
    SendMouseAt(vclWidgetOf(control), QEvent::MouseButtonRelease, ButtonOf(button), x, y, 0);
}

static void SendContextMenu(TControl* control, QContextMenuEvent::Reason reason, QPoint local) {
    QWidget* widget = InputWidget(control);
    QContextMenuEvent event(reason, local, widget->mapToGlobal(local), Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void vclContextMenu(TControl* control, int x, int y) { SendContextMenu(control, QContextMenuEvent::Mouse, QPoint(x, y)); }

// A context menu from the keyboard is placed at the client origin.
void vclContextMenuKey(TControl* control) { SendContextMenu(control, QContextMenuEvent::Keyboard, QPoint(0, 0)); }

void vclKey(TWinControl* control, int vk, TShiftState shift, char32_t character) {
    QWidget* widget = InputWidget(control);
    QString text = character ? QString::fromUcs4(&character, 1) : QString();
    int key = QtKeyFromVirtualKey(vk);
    Qt::KeyboardModifiers modifiers = ModifiersOf(shift);
    // The keypad plus and minus keys carry the keypad modifier, as Qt reports them for a real
    // keypad.
    if (vk == VK_ADD || vk == VK_SUBTRACT) modifiers |= Qt::KeypadModifier;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void vclTypeText(TWinControl* control, const String& text) {
    for (char32_t c : QString::fromStdString(text).toUcs4()) {
        int vk = 0;
        // Lower-case letters use the key of their upper-case letter; upper-case letters add Shift;
        // digits and the space are their own key; any other character is sent with key 0 and only
        // its text.
        if (c >= 'a' && c <= 'z') vk = static_cast<int>('A' + (c - 'a'));
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') vk = static_cast<int>(c);
        vclKey(control, vk, (c >= 'A' && c <= 'Z') ? ssShift : 0, c);
    }
}

void vclPaintControl(TControl* control, TBitmap* bitmap) {
    QWidget* widget = vclWidgetOf(control);
    // A child widget that has never been created is polished first, so its style applies before
    // rendering.
    if (!widget->isWindow() && !widget->testAttribute(Qt::WA_WState_Created)) widget->ensurePolished();
    // Widget and bitmap are kept at least 1 pixel in each direction.
    widget->resize(std::max(1, control->Width()), std::max(1, control->Height()));
    bitmap->SetSize(std::max(1, control->Width()), std::max(1, control->Height()));
    // A white background is filled first, and the widget is rendered over it with its children.
    bitmap->Canvas()->Brush()->SetColor(clWhite);
    bitmap->Canvas()->FillRect(Rect(0, 0, bitmap->Width(), bitmap->Height()));
    QImage& image = bitmap->Image();
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    if (vclControlPaintedHook) vclControlPaintedHook(control, bitmap);
}

bool vclSaveBitmapPng(TBitmap* bitmap, const String& fileName) {
    return bitmap->Image().save(QString::fromStdString(fileName), "PNG");
}

// Pumps events at least once, even for 0 ms; with a positive time it sleeps 1 ms between rounds
// until that time has passed.
void vclProcessEvents(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (milliseconds > 0) QThread::msleep(1);
    } while (timer.elapsed() < milliseconds);
}

// Runs pending deferred deletions at once.
void vclDeleteDestroyedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Checks the condition before each round: true as soon as it holds, even before any waiting, and
// false once more than timeoutMs has passed.
bool vclWaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

static std::vector<VclMenuEntry> EntriesOf(const QList<QAction*>& actions) {
    std::vector<VclMenuEntry> entries;
    for (QAction* action : actions) {
        // Hidden actions are left out, so the entries match what a user would see.
        if (!action->isVisible()) continue;
        VclMenuEntry entry;
        entry.Text = action->text().toStdString();
        entry.Separator = action->isSeparator();
        entry.Bold = action->font().bold();
        entry.Enabled = action->isEnabled();
        entry.HasIcon = !action->icon().isNull();
        entry.HasSubMenu = action->menu() != nullptr;
        entries.push_back(entry);
    }
    return entries;
}

std::vector<VclMenuEntry> vclOpenSubMenu(TMenuItem* item) {
    QMenu* menu = VclMenuItem::Of(item)->SubMenu();
    // aboutToShow is emitted so a menu that builds its items on demand fills them in before they
    // are read.
    emit menu->aboutToShow();
    return EntriesOf(menu->actions());
}

std::vector<VclMenuEntry> vclMenuBar(TCustomForm* form) {
    auto* widget = static_cast<VclFormWidget*>(vclWidgetOf(form));
    if (!widget->HasMenuBar()) return {};
    return EntriesOf(widget->MenuBar()->actions());
}

void vclPressOutsideMenu(TControl* control, TMouseButton button, int x, int y) {
    QWidget* widget = InputWidget(control);
    const QPoint global = widget->mapToGlobal(QPoint(x, y));
    Hold(ButtonOf(button));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // With no popup menu open, the press is passed to vclNoteMenuClosingPress with its global
    // point.
    if (!menu) {
        vclNoteMenuClosingPress(global, ButtonOf(button), Qt::NoModifier, false);
        return;
    }
    // The press goes to the open menu at the point in the menu's coordinates, which may lie
    // outside the menu.
    const QPointF local = menu->mapFromGlobal(global);
    QMouseEvent event(QEvent::MouseButtonPress, local, local, QPointF(global), ButtonOf(button), HeldButtons,
                      Qt::NoModifier);
    QApplication::sendEvent(menu, &event);
}

TRect vclOpenMenuRect() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? FromQRect(menu->geometry()) : TRect();
}

void vclChooseMenuItem(TMenuItem* item) { VclMenuItem::Of(item)->Action()->trigger(); }

bool vclPopupOpen() { return QApplication::activePopupWidget() != nullptr; }

void vclPost(std::function<void()> action) {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(action));
}

static void PaintMenuWidget(QWidget* widget, TBitmap* bitmap) {
    widget->ensurePolished();
    widget->adjustSize();
    // The size is at least the size hint, and never smaller than the widget's present size.
    QSize size = widget->sizeHint().expandedTo(widget->size());
    widget->resize(size);
    bitmap->SetSize(size.width(), size.height());
    QImage& image = bitmap->Image();
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

void vclPaintSubMenu(TMenuItem* item, TBitmap* bitmap, TMenuItem* hot) {
    QMenu* menu = VclMenuItem::Of(item)->SubMenu();
    emit menu->aboutToShow();
    // The hot entry is shown highlighted; null highlights none.
    menu->setActiveAction(hot ? VclMenuItem::Of(hot)->Action() : nullptr);
    PaintMenuWidget(menu, bitmap);
}

void vclPaintMenuBar(TCustomForm* form, TBitmap* bitmap, TMenuItem* hot) {
    // A hot entry needs the bar on the screen.
    if (hot && !form->Showing()) form->Show();
    auto* widget = static_cast<VclFormWidget*>(vclWidgetOf(form));
    QMenuBar* bar = widget->MenuBar();
    // The bar takes the form's client width and the height of its size hint.
    bar->resize(std::max(1, form->ClientWidth()), bar->sizeHint().height());
    bar->setActiveAction(hot ? VclMenuItem::Of(hot)->Action() : nullptr);
    bitmap->SetSize(bar->width(), std::max(bar->height(), bar->minimumHeight()));
    QImage& image = bitmap->Image();
    image.fill(Qt::white);
    bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The active entry is cleared again so the bar does not stay highlighted after painting.
    bar->setActiveAction(nullptr);
}

TRect vclMenuItemRect(TMenuItem* item) {
    QAction* action = VclMenuItem::Of(item)->Action();
    // An entry on the menu bar is measured in the bar, otherwise in its parent's submenu; an item
    // with neither gives an empty rectangle.
    for (QObject* owner : action->associatedObjects())
        if (auto* bar = qobject_cast<QMenuBar*>(owner)) return FromQRect(bar->actionGeometry(action));
    if (item->Parent()) return FromQRect(VclMenuItem::Of(item->Parent())->SubMenu()->actionGeometry(action));
    return {};
}

String vclToolkitText(const String& context, const String& text) {
    return QCoreApplication::translate(context.c_str(), text.c_str()).toStdString();
}

bool vclIsShown(TControl* control) { return control->HasWidget() && vclWidgetOf(control)->isVisible(); }

TRect vclScreenRect(TControl* control) {
    QWidget* widget = vclWidgetOf(control);
    return FromQRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

String vclWindowTitle(TControl* control) { return vclWidgetOf(control)->window()->windowTitle().toStdString(); }

unsigned long vclNativeWindowId(TControl* control) {
    return static_cast<unsigned long>(vclWidgetOf(control)->window()->winId());
}

unsigned long vclModalWindowId() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? static_cast<unsigned long>(modal->winId()) : 0;
}

TControl* vclWindowOwner(TControl* control) {
    QWindow* window = vclWidgetOf(control)->window()->windowHandle();
    // The owner is the window's transient parent; a window without one has no owner.
    QWindow* owner = window ? window->transientParent() : nullptr;
    if (!owner) return nullptr;
    // The owner window is matched back to its VCL control by searching the top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* vcl = dynamic_cast<VclWidget*>(widget);
        if (vcl && widget->windowHandle() == owner) return vcl->Control();
    }
    return nullptr;
}
