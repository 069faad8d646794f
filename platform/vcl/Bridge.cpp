#include "vcl/Bridge_p.h"

#include "win/Gdi_p.h"
#include "win/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <map>
#include <vector>

namespace {

WPARAM MouseKeys(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

// The key state is written here only, as each input event arrives and before it is dispatched (as
// Windows updates it when a message is taken from the queue): the modifiers the event carries, then
// the key or button of the event itself. Messages sent from code leave the key state alone.
void NoteModifiers(Qt::KeyboardModifiers modifiers) {
    winNoteKeyState(VK_SHIFT, (modifiers & Qt::ShiftModifier) != 0);
    winNoteKeyState(VK_CONTROL, (modifiers & Qt::ControlModifier) != 0);
    winNoteKeyState(VK_MENU, (modifiers & Qt::AltModifier) != 0);
}

void NoteInput(Qt::KeyboardModifiers modifiers, int vk, bool down) {
    NoteModifiers(modifiers);
    if (vk != 0) winNoteKeyState(vk, down);
}

int ButtonKey(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return VK_LBUTTON;
    case Qt::RightButton: return VK_RBUTTON;
    case Qt::MiddleButton: return VK_MBUTTON;
    default: return 0;
    }
}

// A press with no other button held: a new press, whatever came before it.
bool IsFirstPress(const QMouseEvent* event) {
    const QEvent::Type type = event->type();
    return (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
           !(event->buttons() & ~event->button());
}

// A key pressed or released while Alt is held, and the Alt key itself, make system-key messages.
bool IsSystemKey(const QKeyEvent* event, int vk) { return (event->modifiers() & Qt::AltModifier) || vk == VK_MENU; }

char32_t FirstCodePoint(const QString& text) {
    if (text.isEmpty()) return 0;
    auto points = text.toUcs4();
    return points.isEmpty() ? 0 : points.front();
}

// A DC over a painter for the time of one paint.
class PainterDC {
public:
    explicit PainterDC(QPainter* painter) : FDC(gdiCreatePainterDC(painter)) {}
    ~PainterDC() { gdiDeleteDC(FDC); }
    PainterDC(const PainterDC&) = delete;
    PainterDC& operator=(const PainterDC&) = delete;
    operator HDC() const { return FDC; }

private:
    HDC FDC;
};

// The widgets being painted now, innermost last: GetWindowDC draws on them through their painters.
struct Painting {
    VclWidget* widget;
    QPainter* painter;
};
std::vector<Painting>& PaintingWidgets() {
    static std::vector<Painting> widgets;
    return widgets;
}


}  // namespace

VclPaintingNow::VclPaintingNow(VclWidget* widget, QPainter* painter) { PaintingWidgets().push_back({widget, painter}); }

VclPaintingNow::~VclPaintingNow() { PaintingWidgets().pop_back(); }

VclWidget::VclWidget(TControl* control, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), FControl(control) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    auto* windowed = dynamic_cast<TWinControl*>(control);
    setFocusPolicy(windowed && windowed->FocusedByClick() ? Qt::ClickFocus : Qt::NoFocus);
}

VclWidget::~VclWidget() = default;

bool VclWidget::event(QEvent* event) {
    // Exceptions never cross the toolkit's event loop.
    bool handled = true;
    vclRunHandler([&] { handled = QWidget::event(event); });
    return handled;
}

void VclWidget::StandWithOwner() {
    if (!FOwner || !isWindow()) return;
    QWidget* top = FOwner->window();
    if (!top->windowHandle()) return;
    winId();
    if (QWindow* window = windowHandle()) window->setTransientParent(top->windowHandle());
}

void VclWidget::CheckMouseStillInside() {
    POINT cursor;
    if (!FMouseInside || !GetCursorPos(&cursor)) return;
    if (!rect().contains(mapFromGlobal(QPoint(cursor.x, cursor.y)))) SetMouseInside(false);
}

void VclWidget::SetNonClientMargins(const QMargins& margins) {
    if (margins == FNonClient) return;
    FNonClient = margins;
    // Toolkit widgets laid out in the client area stay inside the border.
    setContentsMargins(margins);
    update();
}

QRect VclWidget::ClientArea() const { return rect().marginsRemoved(FNonClient); }

void VclWidget::paintEvent(QPaintEvent*) {
    if (!FControl) return;
    QPainter painter(this);
    VclPaintingNow painting(this, &painter);
    if (!FNonClient.isNull()) FControl->Perform(WM_NCPAINT, 1, 0);
    if (!FControl) return;
    PainterDC dc(&painter);
    if (!FNonClient.isNull()) {
        const QRect client = ClientArea();
        SetViewportOrgEx(dc, client.left(), client.top(), nullptr);
        IntersectClipRect(dc, 0, 0, client.width(), client.height());
    }
    FControl->Perform(WM_PAINT, reinterpret_cast<WPARAM>(static_cast<HDC>(dc)), 0);
}

void VclWidget::SendMouse(UINT msg, QMouseEvent* event) {
    if (!FControl) return;
    NoteInput(event->modifiers(), ButtonKey(event->button()), event->type() != QEvent::MouseButtonRelease);
    QPoint p = event->position().toPoint();
    QWidget* client = ClientWidget();
    if (client != this) p = client->mapFrom(this, p);
    p -= QPoint(FNonClient.left(), FNonClient.top());
    FControl->Perform(msg, MouseKeys(event->modifiers(), event->buttons()), MAKELPARAM(p.x(), p.y()));
}

bool VclWidget::IsNonClientMouse(QMouseEvent* event) const {
    if (FNonClientPress) return true;
    if (FNonClient.isNull() || QWidget::mouseGrabber() == this) return false;
    if (event->type() == QEvent::MouseButtonRelease) return false;
    // A button held since a press in the client area keeps the mouse there.
    return !ClientArea().contains(event->position().toPoint()) && !(event->buttons() & ~event->button());
}

bool VclWidget::SendNonClientMouse(QMouseEvent* event) {
    auto* control = dynamic_cast<TWinControl*>(FControl);
    if (!control || !control->HandleAllocated()) return false;
    HWND handle = control->Handle();
    // A non-client press whose release another window took (a menu it opened) ends at the next.
    if (FNonClientPress && IsFirstPress(event)) EndNonClientPress(handle);
    // A press decides where its moves and its release go: a scroll bar that the control tracks
    // from its own presses (a scroll bar control, a drop-down list) gets them as the control's
    // messages, so that the release that ends the press gives the capture back.
    if (!IsNonClientMouse(event)) return false;
    const bool tracking = winScrollBarTracking(handle);
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    NoteInput(event->modifiers(), ButtonKey(event->button()), type != QEvent::MouseButtonRelease);
    const QPoint p = event->position().toPoint();
    if (type == QEvent::MouseButtonRelease) FNonClientPress = event->buttons() != Qt::NoButton;
    else if (press) FNonClientPress = true;
    if (tracking) {
        if (type == QEvent::MouseMove) winScrollBarTrackMove(handle, Point(p.x(), p.y()));
        else if (type == QEvent::MouseButtonRelease) winScrollBarTrackEnd(handle, Point(p.x(), p.y()));
        return true;
    }
    if (type == QEvent::MouseButtonRelease) return true;
    const TPoint screen = control->ClientToScreen(Point(p.x() - FNonClient.left(), p.y() - FNonClient.top()));
    const LPARAM where = MAKELPARAM(screen.x, screen.y);
    const LRESULT hit = control->Perform(WM_NCHITTEST, 0, where);
    if (!FControl) return true;
    if (!press) control->Perform(WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), where);
    else if (event->button() == Qt::LeftButton) control->Perform(WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), where);
    return true;
}

void VclWidget::EndNonClientPress(HWND handle) {
    FNonClientPress = false;
    if (winScrollBarTracking(handle)) winScrollBarTrackEnd(handle, Point(-1, -1));
}

void VclWidget::mousePressEvent(QMouseEvent* event) {
    if (SendNonClientMouse(event)) return;
    switch (event->button()) {
    case Qt::LeftButton: SendMouse(WM_LBUTTONDOWN, event); break;
    case Qt::RightButton: SendMouse(WM_RBUTTONDOWN, event); break;
    case Qt::MiddleButton: SendMouse(WM_MBUTTONDOWN, event); break;
    default: break;
    }
}

void VclWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!SendNonClientMouse(event)) {
        switch (event->button()) {
        case Qt::LeftButton: SendMouse(WM_LBUTTONUP, event); break;
        case Qt::RightButton: SendMouse(WM_RBUTTONUP, event); break;
        case Qt::MiddleButton: SendMouse(WM_MBUTTONUP, event); break;
        default: break;
        }
    }
    if (!FControl) return;
    // A capture ends over another place: the framework reports the leave now.
    SetMouseInside(rect().contains(event->position().toPoint()) && !event->buttons());
}

void VclWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (SendNonClientMouse(event)) return;
    switch (event->button()) {
    case Qt::LeftButton: SendMouse(WM_LBUTTONDBLCLK, event); break;
    case Qt::RightButton: SendMouse(WM_RBUTTONDBLCLK, event); break;
    case Qt::MiddleButton: SendMouse(WM_MBUTTONDBLCLK, event); break;
    default: break;
    }
}

void VclWidget::mouseMoveEvent(QMouseEvent* event) {
    // While a button holds the mouse the toolkit sends no enter or leave: follow it here.
    if (event->buttons()) SetMouseInside(rect().contains(event->position().toPoint()));
    SyncCursor();
    if (!SendNonClientMouse(event)) SendMouse(WM_MOUSEMOVE, event);
}

void VclWidget::wheelEvent(QWheelEvent* event) {
    if (!FControl) return;
    QPoint global = event->globalPosition().toPoint();
    WPARAM keys = MouseKeys(event->modifiers(), event->buttons());
    int delta = event->angleDelta().y();
    WPARAM wParam = (static_cast<WPARAM>(static_cast<WORD>(static_cast<std::int16_t>(delta))) << 16) | keys;
    LRESULT handled = FControl->Perform(WM_MOUSEWHEEL, wParam, MAKELPARAM(global.x(), global.y()));
    if (!handled) event->ignore();
}

void VclWidget::keyPressEvent(QKeyEvent* event) {
    auto* control = dynamic_cast<TWinControl*>(FControl);
    if (!control) return QWidget::keyPressEvent(event);
    int vk = VirtualKeyFromQtKey(event->key(), event->modifiers());
    NoteInput(event->modifiers(), vk, true);
    const bool system = IsSystemKey(event, vk);
    LPARAM keyData = system ? 0x20000000 : 0;
    // As the framework's message loop: the dialog may take the key or character first. A key it
    // leaves is translated into its character before the key message goes out, so a key handler
    // that clears the key does not hold the character back.
    if (vk != 0) {
        if (control->Perform(system ? CN_SYSKEYDOWN : CN_KEYDOWN, static_cast<WPARAM>(vk), keyData) != 0) return;
        if (!FControl) return;
        TMessage message{system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), keyData, 0};
        control->WndProc(message);
    }
    char32_t ch = FirstCodePoint(event->text());
    // Ctrl with a letter types its control character, as the system's key translation does.
    if (ch == 0 && vk >= 'A' && vk <= 'Z' && (event->modifiers() & Qt::ControlModifier) && !system)
        ch = static_cast<char32_t>(vk - 'A' + 1);
    if (ch != 0 && FControl) SendCharacter(control, ch, system, keyData);
}

void VclWidget::SendCharacter(TWinControl* control, char32_t ch, bool system, LPARAM keyData) {
    const UINT msg = system ? WM_SYSCHAR : WM_CHAR;
    if (control->Perform(CN_BASE + msg, static_cast<WPARAM>(ch), keyData) != 0 || !FControl) return;
    TMessage message{msg, static_cast<WPARAM>(ch), keyData, 0};
    control->WndProc(message);
}

void VclWidget::TypeCommittedText(const QString& text) {
    auto* control = dynamic_cast<TWinControl*>(FControl);
    for (char32_t ch : text.toUcs4()) {
        if (!FControl || !control) return;
        SendCharacter(control, ch, false, 0);
    }
}

void VclWidget::ForwardInput(QWidget* from, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: keyPressEvent(static_cast<QKeyEvent*>(event)); return;
    case QEvent::KeyRelease: keyReleaseEvent(static_cast<QKeyEvent*>(event)); return;
    case QEvent::FocusIn: focusInEvent(static_cast<QFocusEvent*>(event)); return;
    case QEvent::FocusOut: focusOutEvent(static_cast<QFocusEvent*>(event)); return;
    case QEvent::ContextMenu: contextMenuEvent(static_cast<QContextMenuEvent*>(event)); return;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QMouseEvent mapped(mouse->type(), from->mapTo(this, mouse->position()), mouse->scenePosition(),
                           mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
        switch (event->type()) {
        case QEvent::MouseButtonPress: mousePressEvent(&mapped); return;
        case QEvent::MouseButtonRelease: mouseReleaseEvent(&mapped); return;
        case QEvent::MouseButtonDblClick: mouseDoubleClickEvent(&mapped); return;
        default: mouseMoveEvent(&mapped); return;
        }
    }
    default: return;
    }
}

// Tab goes to the control as a key; the framework's dialog handling moves the focus.
bool VclWidget::focusNextPrevChild(bool) { return false; }

void VclWidget::keyReleaseEvent(QKeyEvent* event) {
    auto* control = dynamic_cast<TWinControl*>(FControl);
    if (!control) return QWidget::keyReleaseEvent(event);
    int vk = VirtualKeyFromQtKey(event->key(), event->modifiers());
    NoteInput(event->modifiers(), vk, false);
    if (vk == 0) return;
    const bool system = IsSystemKey(event, vk);
    control->Perform(system ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), system ? 0x20000000 : 0);
}

void VclWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (FControl) FControl->Perform(WM_SETFOCUS);
}

void VclWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (FControl) FControl->Perform(WM_KILLFOCUS);
}

void VclWidget::SetMouseInside(bool inside) {
    if (inside == FMouseInside || !FControl) return;
    FMouseInside = inside;
    FControl->Perform(inside ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

void VclWidget::SyncCursor() {
    if (!FControl) return;
    const Qt::CursorShape shape = CursorShapeOf(FControl->Cursor());
    if (cursor().shape() != shape) setCursor(shape);
}

void VclWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    SyncCursor();
    SetMouseInside(true);
}

// A window the mouse passes through (a hint shown under the mouse) makes the toolkit report a
// leave; the mouse is still over the control then, and the framework tells of no leave.
bool VclWidget::MouseStillOver() const {
    POINT cursor;
    if (!FControl || !GetCursorPos(&cursor)) return false;
    const QPoint global(cursor.x, cursor.y);
    if (!rect().contains(mapFromGlobal(global))) return false;
    const QWindow* top = QGuiApplication::topLevelAt(global);
    if (top && (top->flags() & Qt::WindowTransparentForInput)) return true;
    auto* widget = dynamic_cast<VclWidget*>(QApplication::widgetAt(global));
    return widget && widget->Control() == FControl;
}

void VclWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!MouseStillOver()) SetMouseInside(false);
}

void VclWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
}

void VclWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
}

void VclWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (!FControl) return;
    const QPoint global = event->globalPos();
    const LPARAM pos = event->reason() == QContextMenuEvent::Keyboard ? -1 : MAKELPARAM(global.x(), global.y());
    if (FControl->Perform(WM_CONTEXTMENU, 0, pos) != 0) return;
    // Not handled: the parent's window is asked next, unless it is this form's own frame.
    auto* parent = dynamic_cast<VclWidget*>(parentWidget());
    if (parent && parent->Control() == FControl) return;
    event->ignore();
}

// ---------------------------------------------------------------------------------------------

VclFormWidget::VclFormWidget(TCustomForm* form)
    : VclWidget(form, nullptr, Qt::Window), FLayout(new QVBoxLayout(this)) {
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FClient = new VclWidget(form, this);
    // The form takes the focus when nothing in it can, but a click on it (or on a graphic control
    // or panel on it) leaves the focus where it was, as on Windows.
    FClient->setFocusPolicy(Qt::TabFocus);
    FLayout->addWidget(FClient, 1);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void VclFormWidget::Detach() {
    VclWidget::Detach();
    FClient->Detach();
}

VclMenuBar* VclFormWidget::MenuBar() {
    if (!FMenuBar) {
        FMenuBar = new VclMenuBar(this);
        FMenuBar->setNativeMenuBar(false);
        // The classic menu bar is 20 pixels high.
        FMenuBar->setMinimumHeight(20);
        FLayout->insertWidget(0, FMenuBar, 0);
    }
    return FMenuBar;
}

void VclFormWidget::RemoveMenuBar() {
    delete FMenuBar;
    FMenuBar = nullptr;
}

// The form behind the window; null once the form's own part is destroyed (its window's events
// during the rest of its destruction reach nothing).
TCustomForm* VclFormWidget::Form() const { return dynamic_cast<TCustomForm*>(FControl); }

bool VclFormWidget::event(QEvent* event) {
    if (TCustomForm* form = Form()) {
        switch (event->type()) {
        case QEvent::WindowActivate: vclRunHandler([form] { form->ActiveChanged(true); }); break;
        case QEvent::WindowDeactivate: vclRunHandler([form] { form->ActiveChanged(false); }); break;
        case QEvent::ApplicationPaletteChange: vclRunHandler([form] { form->Perform(CM_SYSCOLORCHANGE); }); break;
        case QEvent::WindowStateChange:
            if (!FChangingState) StateChangedByWindowManager(static_cast<QWindowStateChangeEvent*>(event)->oldState());
            break;
        default: break;
        }
    }
    return VclWidget::event(event);
}

void VclFormWidget::ChangeState(const std::function<void()>& change) {
    const bool outer = FChangingState;
    FChangingState = true;
    change();
    FChangingState = outer;
}

// A window manager offers its boxes whatever the window asks for (openbox minimises and maximises
// dialogs, and a modal dialog's minimising takes its owner along), and a task bar puts any window
// full screen: a state the form does not take is undone once the window manager is done with the
// change.
void VclFormWidget::StateChangedByWindowManager(Qt::WindowStates old) {
    TCustomForm* form = Form();
    const Qt::WindowStates now = windowState();
    const TWindowState state = (now & Qt::WindowMinimized) ? wsMinimized : (now & Qt::WindowMaximized) ? wsMaximized : wsNormal;
    bool taken = true;
    vclRunHandler([&] { taken = form->WindowStateChanged(state, (now & Qt::WindowFullScreen) != 0); });
    if (taken) return;
    QTimer::singleShot(0, this, [this, old] { ChangeState([&] { setWindowState(old); }); });
}

void VclFormWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (TCustomForm* form = Form()) form->CloseFromWindow();
}

void VclFormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    TCustomForm* form = Form();
    if (!form) return;
    int width = this->width() + 2 * form->FrameWidth();
    int height = this->height() + form->CaptionHeight() + 2 * form->FrameWidth();
    if (width != form->Width() || height != form->Height()) form->WindowBoundsChanged(pos().x(), pos().y(), width, height);
}

void VclFormWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    TCustomForm* form = Form();
    if (!form || !isVisible()) return;
    QPoint p = pos();
    if (p.x() != form->Left() || p.y() != form->Top()) form->WindowBoundsChanged(p.x(), p.y(), form->Width(), form->Height());
}

// ---------------------------------------------------------------------------------------------
// Windows

namespace {

QWidget* ClientOf(VclWidget* parent) { return parent ? parent->ClientWidget() : nullptr; }

VclFormWidget* FormWidget(VclWidget* widget) { return dynamic_cast<VclFormWidget*>(widget); }

}  // namespace

VclWidget* vclCreateWidget(TControl* control, VclWidget* parent) { return new VclWidget(control, ClientOf(parent)); }

namespace {

bool IsGraphicWidget(const QWidget* widget) { return widget->testAttribute(Qt::WA_TranslucentBackground); }

// A graphic control's window stands above the graphic siblings placed before it and below every
// windowed sibling, as the framework paints them.
void StackGraphicWidget(VclWidget* widget) {
    QWidget* parent = widget->parentWidget();
    if (!parent || !IsGraphicWidget(widget)) return;
    widget->raise();
    for (QObject* child : parent->children()) {
        auto* sibling = dynamic_cast<VclWidget*>(child);
        if (sibling && sibling != widget && !sibling->isWindow() && !IsGraphicWidget(sibling)) {
            widget->stackUnder(sibling);
            return;
        }
    }
}

}  // namespace

VclWidget* vclCreateGraphicWidget(TControl* control, VclWidget* parent) {
    VclWidget* widget = vclCreateWidget(control, parent);
    widget->setAttribute(Qt::WA_TranslucentBackground);
    widget->setAutoFillBackground(false);
    widget->setFocusPolicy(Qt::NoFocus);
    StackGraphicWidget(widget);
    return widget;
}

VclWidget* vclCreatePopupWidget(TControl* control, VclWidget* owner) {
    auto* widget = new VclWidget(control, nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->SetOwnerWindow(owner);
    return widget;
}

VclWidget* vclCreateHintWidget(TControl* control) {
    VclWidget* widget = vclCreatePopupWidget(control);
    widget->setWindowFlag(Qt::WindowTransparentForInput);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

VclWidget* vclCreateFormWidget(TCustomForm* form, const String& caption) {
    auto* widget = new VclFormWidget(form);
    widget->setWindowTitle(QString::fromStdString(caption));
    return widget;
}

void vclDestroyWidget(VclWidget* widget) {
    widget->Detach();
    widget->hide();
    widget->deleteLater();
}

namespace {

std::map<HWND, QWidget*>& ForeignWindows() {
    static std::map<HWND, QWidget*> windows;
    return windows;
}

// Where the windows of controls wait while the window they stood in is gone: never shown.
QWidget* Orphanage() {
    static QWidget* orphanage = new QWidget;
    return orphanage;
}

QWidget* ForeignWindow(HWND handle) {
    auto it = ForeignWindows().find(handle);
    return it != ForeignWindows().end() ? it->second : Orphanage();
}

}  // namespace

void vclSetForeignWindow(HWND handle, QWidget* widget) {
    if (widget) {
        ForeignWindows()[handle] = widget;
        return;
    }
    auto it = ForeignWindows().find(handle);
    if (it == ForeignWindows().end()) return;
    for (VclWidget* child : it->second->findChildren<VclWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(Orphanage());
    }
    ForeignWindows().erase(it);
}

VclWidget* vclCreateWidgetInWindow(TControl* control, HWND window) {
    return new VclWidget(control, ForeignWindow(window));
}

void vclSetWidgetWindow(VclWidget* widget, HWND window) { widget->setParent(ForeignWindow(window)); }

void vclSetWidgetParent(VclWidget* widget, VclWidget* parent) {
    if (widget->isWindow()) widget->setParent(ClientOf(parent), widget->windowFlags());
    else widget->setParent(ClientOf(parent));
    StackGraphicWidget(widget);
}

void vclPlaceWidget(VclWidget* widget, const TRect& bounds, bool visible, bool hasParent) {
    // Bounds are in the parent's client coordinates, inside its non-client border.
    const auto* parent = dynamic_cast<const VclWidget*>(widget->parentWidget());
    const QMargins border = parent ? parent->NonClientMargins() : QMargins();
    widget->setGeometry(bounds.left + border.left(), bounds.top + border.top(), std::max(0, bounds.Width()),
                        std::max(0, bounds.Height()));
    const bool show = visible && (hasParent || widget->isWindow());
    if (show && !widget->isVisible()) widget->StandWithOwner();
    if (show != widget->isVisible() || widget->isHidden() == show) widget->setVisible(show);
}

bool vclWidgetVisible(VclWidget* widget) { return widget->isVisible(); }

TPoint vclClientScreenOrigin(VclWidget* widget) {
    // A window that is its own client widget (a pop-up) has its client area inside its border.
    QWidget* client = widget->ClientWidget();
    const QPoint origin = client->mapToGlobal(client == widget ? widget->ClientArea().topLeft() : QPoint(0, 0));
    return Point(origin.x(), origin.y());
}

bool vclWidgetIsWindow(VclWidget* widget) { return widget->isWindow(); }

void vclHideWidget(VclWidget* widget) { widget->hide(); }

void vclEnableWidget(VclWidget* widget, bool enabled) { widget->setEnabled(enabled); }

bool vclWidgetEnabled(VclWidget* widget) { return widget->isEnabled(); }

void vclSetWidgetCursor(VclWidget* widget, TCursor cursor) { widget->setCursor(CursorShapeOf(cursor)); }

void vclSetNonClientMargins(VclWidget* widget, const TRect& margins) {
    widget->SetNonClientMargins(QMargins(margins.left, margins.top, margins.right, margins.bottom));
}

HDC vclWindowDC(VclWidget* widget) {
    const auto& painting = PaintingWidgets();
    for (auto it = painting.rbegin(); it != painting.rend(); ++it)
        if (it->widget == widget) return gdiCreatePainterDC(it->painter);
    // Drawing outside the window's painting is lost: the window paints the same again soon. Asked
    // while another window paints, it waits for its own next painting.
    if (painting.empty()) widget->update();
    return nullptr;
}

void vclInvalidateWidget(VclWidget* widget) { widget->update(); }

void vclRepaintWidget(VclWidget* widget) {
    if (widget->isVisible()) widget->repaint();
}

void vclRaiseWidget(VclWidget* widget) { widget->raise(); }

void vclActivateWindowOf(VclWidget* widget) {
    QWidget* window = widget->window();
    window->raise();
    window->activateWindow();
}

void vclShowPopupWidget(VclWidget* widget, const TRect& screenRect) {
    widget->StandWithOwner();
    widget->setGeometry(screenRect.left, screenRect.top, screenRect.Width(), screenRect.Height());
    widget->show();
    widget->raise();
}

TControl* vclControlAt(TPoint screenPos) {
    for (QWidget* w = QApplication::widgetAt(screenPos.x, screenPos.y); w; w = w->parentWidget()) {
        if (auto* widget = dynamic_cast<VclWidget*>(w); widget && widget->Control()) return widget->Control();
    }
    return nullptr;
}

// The window whose coordinates are the client's takes the mouse: a frame around it (a form's menu
// bar, a grid's scroll bars) would see the captured moves and the release as its own.
void vclCaptureMouse(VclWidget* widget) { widget->ClientWidget()->grabMouse(); }

void vclReleaseMouse(VclWidget* widget) { widget->ClientWidget()->releaseMouse(); }

void vclCheckMouseInside(VclWidget* widget) { widget->CheckMouseStillInside(); }

bool vclWidgetFocused(VclWidget* widget) { return widget->hasFocus(); }

void vclFocusWidget(VclWidget* widget) {
    if (widget->focusPolicy() == Qt::NoFocus) widget->setFocusPolicy(Qt::StrongFocus);
    widget->setFocus(Qt::OtherFocusReason);
}

void vclSetWidgetTabStop(VclWidget* widget, bool tabStop) {
    auto* windowed = dynamic_cast<TWinControl*>(widget->Control());
    const bool byClick = windowed && windowed->FocusedByClick();
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : byClick ? Qt::ClickFocus : Qt::NoFocus);
}

// ---------------------------------------------------------------------------------------------
// Forms

namespace {

void ChangeStateOf(VclWidget* form, const std::function<void()>& change) {
    if (auto* window = dynamic_cast<VclFormWidget*>(form)) window->ChangeState(change);
    else change();
}

}  // namespace

void vclApplyFormFrame(VclWidget* form, TBorderStyle style, TBorderIcons icons, bool fixed, bool secondary) {
    // A secondary window is a dialog to the window manager, which then keeps it with its owner.
    Qt::WindowFlags flags = (secondary ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if (style == bsNone) flags |= Qt::FramelessWindowHint;
    if (style == bsDialog) flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (style == bsToolWindow || style == bsSizeToolWin) flags = Qt::Tool | Qt::CustomizeWindowHint;
    if (style != bsNone) flags |= Qt::WindowTitleHint;
    if (icons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Dialogs and tool windows have no minimise and maximise buttons, whatever their icons say.
    const bool boxes = style == bsSingle || style == bsSizeable;
    if ((icons & biMinimize) && boxes) flags |= Qt::WindowMinimizeButtonHint;
    if ((icons & biMaximize) && boxes) flags |= Qt::WindowMaximizeButtonHint;
    bool visible = form->isVisible();
    form->setWindowFlags(flags);
    if (fixed) form->setFixedSize(form->size());
    else {
        form->setMinimumSize(0, 0);
        form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (visible) form->show();
}

void vclSetFormGeometry(VclWidget* form, int left, int top, int clientWidth, int clientHeight, bool fixed) {
    if (fixed) form->setFixedSize(clientWidth, clientHeight);
    else form->resize(clientWidth, clientHeight);
    form->move(left, top);
}

void vclSetFormCaption(VclWidget* form, const String& caption) {
    form->setWindowTitle(QString::fromStdString(caption));
}

void vclShowForm(VclWidget* form, TWindowState state, VclWidget* owner) {
    // The window is made once it stands where it belongs, and names its owner before it shows.
    if (owner) form->winId();
    if (QWindow* window = form->windowHandle()) window->setTransientParent(owner ? owner->window()->windowHandle() : nullptr);
    ChangeStateOf(form, [&] {
        switch (state) {
        case wsNormal: form->show(); break;
        case wsMinimized: form->showMinimized(); break;
        case wsMaximized: form->showMaximized(); break;
        }
    });
    form->raise();
    form->activateWindow();
}

void vclSetFormWindowState(VclWidget* form, TWindowState state) {
    ChangeStateOf(form, [&] {
        switch (state) {
        case wsNormal: form->showNormal(); break;
        case wsMinimized: form->showMinimized(); break;
        case wsMaximized: form->showMaximized(); break;
        }
    });
}

void vclBringFormToFront(VclWidget* form) {
    if (form->isMinimized()) ChangeStateOf(form, [form] { form->showNormal(); });
    form->raise();
    form->activateWindow();
}

void vclSetFormModal(VclWidget* form, bool modal) { form->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal); }

void vclStandModalOverTopWindow(QWidget* dialog) {
    dialog->setWindowModality(Qt::ApplicationModal);
    QWidget* top = QApplication::activeModalWidget();
    if (!top) top = QApplication::activeWindow();
    if (!top || !top->windowHandle()) return;
    dialog->winId();
    if (QWindow* window = dialog->windowHandle()) window->setTransientParent(top->windowHandle());
}

namespace {

// The window a pop-up belongs to: its parent's, or that of the widget it takes the keys for (a
// list of suggestions has no parent; its focus proxy is the text field), through pop-ups opened
// from pop-ups.
QWidget* OwnerWindowOf(QWidget* popup) {
    QWidget* window = popup;
    while (window && window->windowType() == Qt::Popup) {
        QWidget* owner = window->parentWidget() ? window->parentWidget() : window->focusProxy();
        window = owner ? owner->window() : nullptr;
    }
    return window;
}

// The toolkit leaves a pop-up open when its window goes by other means than the pop-up's own keys
// (a list of suggestions whose Return accepts the dialog), and an open pop-up holds the keyboard
// and the mouse.
class PopupsCloseWithTheirWindow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide || !QApplication::activePopupWidget()) return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && window->isWindow() && window->windowType() != Qt::Popup) ClosePopupsOf(window);
        return false;
    }

private:
    static void ClosePopupsOf(QWidget* window) {
        for (QWidget* popup : QApplication::topLevelWidgets())
            if (popup->windowType() == Qt::Popup && popup->isVisible() && OwnerWindowOf(popup) == window) popup->hide();
    }
};

}  // namespace

void vclClosePopupsWithTheirWindows() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new PopupsCloseWithTheirWindow(app));
}

bool vclFormStandsNormal(VclWidget* form) {
    return !(form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

VclMenuBar* vclFormMenuBar(VclWidget* form) {
    VclFormWidget* widget = FormWidget(form);
    return widget ? widget->MenuBar() : nullptr;
}

void vclRemoveFormMenuBar(VclWidget* form) {
    if (VclFormWidget* widget = FormWidget(form)) widget->RemoveMenuBar();
}

int vclMenuBarHeight(VclWidget* form) {
    VclFormWidget* widget = FormWidget(form);
    if (!widget || !widget->HasMenuBar()) return 0;
    QMenuBar* bar = widget->MenuBar();
    return std::max(bar->sizeHint().height(), bar->minimumHeight());
}

// ---------------------------------------------------------------------------------------------
// Helpers

Qt::CursorShape CursorShapeOf(TCursor cursor) {
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey == Qt::Key_Plus) return VK_ADD;
        if (qtKey == Qt::Key_Minus) return VK_SUBTRACT;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Menu: return VK_APPS;
    default: return 0;
    }
}

int QtKeyFromVirtualKey(int vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_APPS: return Qt::Key_Menu;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    default: return 0;
    }
}

TRect FromQRect(const QRect& rect) { return Rect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1); }
