/*
 * Implements the control tree: TControl keeps bounds, text, colour, font, mouse capture and the
 * mouse buttons, and makes its toolkit widget on demand through Widget(), its parent's widget
 * first. TWinControl adds children, tab order, alignment and anchors, non-client borders and
 * scroll bars, keyboard routing, and a system handle registered in a map from HWND to control. A
 * message travels Perform → WndProc → Dispatch → DefaultHandler, and each overridden step ends by
 * calling its base class. One file-wide pointer names the control holding the mouse capture, and
 * destruction and disabling clear it. CreateHandle makes the widget before it registers a handle.
 */
#include "vcl/Controls.h"

#include "vcl/Bridge.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "win/Windows.h"

#include <algorithm>
#include <map>

namespace {

// Filled by CreateHandle and emptied by DestroyHandle and RecreateWnd, so FindControl only finds
// controls whose handle is live.
std::map<HWND, TWinControl*>& HandleMap() {
    static std::map<HWND, TWinControl*> map;
    return map;
}

// At most one control holds the capture at a time; null means none does.
TControl* CapturedControl = nullptr;

}  // namespace

void vclDragControlDestroyed(TControl* control);  // ControlsDrag.cpp

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner) : TComponent(owner), FFont(new TFont) {
    // Any change made to the font through FFont turns ParentFont off, so the control keeps its own
    // font from then on.
    FFont->OnChange = [this](TObject*) {
        FParentFont = false;
        FontChanged();
    };
}

TControl::~TControl() {
    // Teardown order: drag state is dropped first, then the capture is released while the widget
    // still exists, then the control leaves its parent, and only then are the widget and the font
    // freed.
    Destroying();
    vclDragControlDestroyed(this);
    if (CapturedControl == this) {
        CapturedControl = nullptr;
        if (FWidget) vclReleaseMouse(FWidget);
    }
    if (FParent) FParent->RemoveControl(this);
    if (FWidget) {
        vclDestroyWidget(FWidget);
        FWidget = nullptr;
    }
    delete FFont;
}

void TControl::FontChanged() {
    Perform(CM_FONTCHANGED);
    Invalidate();
}

VclWidget* TControl::Widget() {
    if (!FWidget) {
        // The parent's window comes first: making it makes its children's windows, maybe this one.
        if (FParent) FParent->Widget();
        // Making the parent's widget may have created this one through CreateChildWidgets;
        // returning here avoids making a second widget.
        if (FWidget) return FWidget;
        FWidget = CreateWidget();
        // A new widget takes the current geometry, enabled state and cursor before WidgetCreated
        // runs and before the children's widgets are made.
        SyncWidgetGeometry();
        vclEnableWidget(FWidget, FEnabled);
        vclSetWidgetCursor(FWidget, FCursor);
        WidgetCreated();
        CreateChildWidgets();
    }
    return FWidget;
}

VclWidget* TControl::ParentWidget() { return FParent ? FParent->Widget() : nullptr; }

VclWidget* TControl::CreateWidget() { return vclCreateWidget(this, ParentWidget()); }

void TControl::SyncWidgetGeometry() {
    if (!FWidget || PlacesOwnWidget()) return;
    // The last argument says whether the widget sits inside a parent control or a foreign window.
    vclPlaceWidget(FWidget, Bounds(FLeft, FTop, FWidth, FHeight), FVisible, FParent != nullptr || HasParentWindow());
}

// Maxima are applied before minima, so the minimum wins when they conflict: with MaxWidth 100 and
// MinWidth 150, a width of 200 becomes 100 and then 150. A limit of 0 means no limit.
void TSizeConstraints::Clamp(int& width, int& height) const {
    if (MaxWidth > 0 && width > MaxWidth) width = MaxWidth;
    if (MaxHeight > 0 && height > MaxHeight) height = MaxHeight;
    if (MinWidth > 0 && width < MinWidth) width = MinWidth;
    if (MinHeight > 0 && height < MinHeight) height = MinHeight;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    FConstraints.Clamp(width, height);
    // Bounds that are unchanged after clamping do nothing and send no messages.
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    bool resized = width != FWidth || height != FHeight;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    // While FollowAnchors is moving the control, the anchor reference stays as it was. Any other
    // move makes the new bounds the reference.
    if (!FAnchoring) UpdateAnchorRules();
    SyncWidgetGeometry();
    // Moving an aligned control realigns its siblings. FAligning stops this from recursing when
    // AlignControls itself sets bounds.
    if (FAlign != alNone && FParent) FParent->AlignControls();
    if (resized) {
        AlignChildren();
        // WM_SIZE carries the client width in the low word and the client height in the high word.
        Perform(WM_SIZE, 0, MAKELPARAM(ClientWidth(), ClientHeight()));
        Resize();
    }
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

TPoint TControl::ClientOrigin() const {
    // A window shown on the screen: where the toolkit shows its client area, inside the window
    // manager's frame.
    if (!FParent && FWidget && vclWidgetVisible(FWidget)) return vclClientScreenOrigin(FWidget);
    // The client area lies inside the window's non-client border.
    TPoint origin = Point(FLeft + NonClientMargins().left, FTop + NonClientMargins().top);
    // A window of its own on the screen (a pop-up) has its bounds in screen coordinates.
    if (FParent && !(FWidget && vclWidgetIsWindow(FWidget))) {
        // For example, a child at (10, 20) without margins, in a parent whose client origin is
        // (100, 200), has its client origin at (110, 220).
        TPoint parentOrigin = FParent->ClientOrigin();
        origin.x += parentOrigin.x;
        origin.y += parentOrigin.y;
    }
    return origin;
}

TPoint TControl::ClientToScreen(TPoint point) const {
    TPoint origin = ClientOrigin();
    return Point(point.x + origin.x, point.y + origin.y);
}

TPoint TControl::ScreenToClient(TPoint point) const {
    TPoint origin = ClientOrigin();
    return Point(point.x - origin.x, point.y - origin.y);
}

void TControl::SetAlign(TAlign value) {
    if (value == FAlign) return;
    FAlign = value;
    if (FParent) FParent->AlignControls();
}

void TControl::SetAnchors(TAnchors value) {
    if (value == FAnchors) return;
    FAnchors = value;
    UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
    if (!FParent) return;
    // FollowAnchors measures the parent's growth against these values: the bounds and the parent's
    // client size as they were when the rule was taken.
    FAnchorBounds = BoundsRect();
    const TRect client = FParent->ClientRect();
    FAnchorParentSize = Point(client.Width(), client.Height());
}

void TControl::FollowAnchors(int parentWidth, int parentHeight) {
    // Aligned controls, and those anchored only left and top, never move with their parent.
    if (FAlign != alNone || FAnchors == (akLeft | akTop)) return;
    // Moves one side's pair of edges by the parent's growth along it.
    auto follow = [](LONG& start, LONG& end, bool nearEdge, bool farEdge, int growth) {
        // When the parent grows by 40: anchored on both sides, the far edge moves by 40 and the
        // control widens; anchored on the far side only, both edges move by 40; anchored on
        // neither, both edges move by 20, keeping the control centred; anchored on the near side
        // only, nothing moves.
        if (nearEdge && farEdge) {
            end += growth;
        } else if (farEdge) {
            start += growth;
            end += growth;
        } else if (!nearEdge) {
            start += growth / 2;
            end += growth / 2;
        }
    };
    TRect r = FAnchorBounds;
    follow(r.left, r.right, FAnchors & akLeft, FAnchors & akRight, parentWidth - FAnchorParentSize.x);
    follow(r.top, r.bottom, FAnchors & akTop, FAnchors & akBottom, parentHeight - FAnchorParentSize.y);
    FAnchoring = true;
    // When the parent shrinks past the control's size, width and height stop at 0.
    SetBounds(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    FAnchoring = false;
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (parent == this) throw Exception("A control cannot have itself as its parent");
    // The control leaves its old parent before joining the new one, so it is never in two child
    // lists at once.
    if (FParent) FParent->RemoveControl(this);
    if (parent) parent->InsertControl(this);
    // The anchor reference is taken again against the new parent's client area. With no parent,
    // nothing is recorded.
    UpdateAnchorRules();
    if (FWidget) {
        vclSetWidgetParent(FWidget, ParentWidget());
        SyncWidgetGeometry();
    } else if (parent && parent->HasWidget()) {
        // A control without a widget gets one only when its new parent already has one; otherwise
        // it waits for the parent's CreateChildWidgets.
        Widget();
    }
    if (FParentColor && FParent) ParentColorChanged();
    if (FParentFont && FParent) ParentFontChanged();
}

void TControl::SetVisible(bool value) {
    if (value == FVisible) return;
    FVisible = value;
    SyncWidgetGeometry();
    Perform(CM_VISIBLECHANGED, value ? 1 : 0);
}

bool TControl::Showing() const {
    // Showing needs the whole chain of parents; a control without a parent does not show here.
    return FVisible && FParent && FParent->Showing();
}

void TControl::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    if (FWidget) vclEnableWidget(FWidget, value);
    // As the system cancels the mode of a window it disables: the control holding the mouse, this
    // one or one inside it, lets go (its press ends as a release outside it).
    if (!value) {
        // Walks up from the captured control to check whether it is this control or lies inside
        // it.
        for (TControl* c = CapturedControl; c; c = c->FParent) {
            if (c != this) continue;
            // The captured control releases the capture and receives WM_CAPTURECHANGED. If its
            // left button is down, CaptureChanged then sends a release at (-1, -1), which ends
            // drags and produces no Click.
            CapturedControl->Perform(WM_CANCELMODE);
            break;
        }
    }
    Perform(CM_ENABLEDCHANGED);
    Invalidate();
}

void TControl::SetText(const String& value) {
    // The text is stored by WM_SETTEXT's default handling, so an override can change or refuse it.
    // CM_TEXTCHANGED is sent either way.
    if (value == FText) return;
    // The text goes through WM_SETTEXT, which a control may filter.
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    Perform(CM_TEXTCHANGED);
    Invalidate();
}

void TControl::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
    case WM_SETTEXT:
        // A null LParam clears the text.
        FText = message.LParam ? reinterpret_cast<const char*>(message.LParam) : "";
        message.Result = TRUE;
        return;
    case WM_GETTEXTLENGTH: message.Result = static_cast<LRESULT>(FText.size()); return;
    case WM_GETTEXT: {
        // As many bytes as the buffer holds with its NUL, never part of a character.
        auto* buffer = reinterpret_cast<char*>(message.LParam);
        if (!buffer || message.WParam == 0) return;
        // At most WParam - 1 bytes are copied, leaving room for the NUL. For "aé" (bytes 61 C3 A9)
        // and a 3-byte buffer, count starts at 2. The byte at 2 is a continuation byte, so count
        // drops to 1 and only "a" is copied.
        std::size_t count = std::min<std::size_t>(FText.size(), message.WParam - 1);
        while (count > 0 && count < FText.size() && (static_cast<unsigned char>(FText[count]) & 0xC0) == 0x80) --count;
        FText.copy(buffer, count);
        buffer[count] = '\0';
        message.Result = static_cast<LRESULT>(count);
        return;
    }
    default: TComponent::DefaultHandler(message); return;
    }
}

void TControl::SetColor(TColor value) {
    // Setting the same colour still goes on while ParentColor is on, so that the setter turns
    // ParentColor off.
    if (value == FColor && !FParentColor) return;
    FColor = value;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
    Invalidate();
}

void TControl::SetParentColor(bool value) {
    if (value == FParentColor) return;
    FParentColor = value;
    if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!FParentColor || !FParent) return;
    // A parent's CM_COLORCHANGED calls this for every child, so the new colour cascades down
    // through each level that inherits it.
    FColor = FParent->Color();
    Perform(CM_COLORCHANGED);
    Invalidate();
}

void TControl::SetParentFont(bool value) {
    if (value == FParentFont) return;
    FParentFont = value;
    if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!FParentFont || !FParent) return;
    // The change handler is detached during Assign, so copying the parent's font does not turn
    // ParentFont off.
    auto handler = std::move(FFont->OnChange);
    FFont->Assign(FParent->Font());
    FFont->OnChange = std::move(handler);
    FontChanged();
}

void TControl::SetCursor(TCursor value) {
    FCursor = value;
    if (FWidget) vclSetWidgetCursor(FWidget, value);
}

void TControl::SetPopupMenu(TPopupMenu* value) {
    // The free notification moves to the new menu, so Notification clears FPopupMenu if that menu
    // is destroyed.
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = value;
    if (value) value->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

bool TControl::MouseCapture() const { return CapturedControl == this; }

void TControl::SetMouseCapture(bool value) {
    if (value) {
        TControl* previous = CapturedControl;
        // The new holder is recorded before the previous one is told. The previous holder's
        // CaptureChanged then sees that it no longer holds the capture, and does not release the
        // new one.
        CapturedControl = this;
        vclCaptureMouse(Widget());
        if (previous && previous != this) previous->Perform(WM_CAPTURECHANGED);
    } else if (CapturedControl == this) {
        CapturedControl = nullptr;
        if (FWidget) vclReleaseMouse(FWidget);
        Perform(WM_CAPTURECHANGED);
    }
}

// The capture went elsewhere while the left button was held here: the press ends as a release
// outside the control would end it, so drags stop and no click follows.
void TControl::CaptureChanged() {
    // (-1, -1) lies outside the client area, so the release ends the press without a Click.
    if (FControlState & csLButtonDown) Perform(WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Result starts at 0, and that is the answer when no handler sets it.
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message) {
    // Without csDoubleClicks a double-click message is a second press.
    if (!(FControlStyle & csDoubleClicks)) {
        switch (message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        // Each double-click message lies the same distance above its press message, so a single
        // subtraction covers all three buttons.
        case WM_MBUTTONDBLCLK: message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; break;
        default: break;
        }
    }
    // The hint logic sees every message first. Then DragMessage may consume it before it is
    // dispatched.
    if (Application) Application->HintMouseMessage(this, message);
    if (DragMessage(message)) return;
    Dispatch(message);
}

static TShiftState ShiftFromMouseWParam(WPARAM keys) {
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    return shift;
}

void TControl::HandleMouseButton(TMessage& message, TMouseButton button, bool down, bool doubleClick) {
    // The coordinates are read as signed 16-bit values, so points left of or above the client
    // area, such as -1, stay negative.
    int x = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(message.LParam)));
    int y = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(message.LParam)));
    TShiftState shift = ShiftFromMouseWParam(message.WParam);
    if (down) {
        if (doubleClick) shift |= ssDouble;
        if (button == mbLeft) {
            // The focused control closes what it holds open (a drop-down) unless the press is its own.
            SendCancelMode(this);
            if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
            // Only a plain press makes the release a click: the release after a double click is none.
            if ((FControlStyle & csClickEvents) && !doubleClick) FControlState |= csClicked;
            FControlState |= csLButtonDown;
            // DblClick runs after the press state is set and before MouseDown.
            if (doubleClick && (FControlStyle & csClickEvents)) DblClick();
        }
        MouseDown(button, shift, x, y);
    } else {
        if (button == mbLeft) {
            bool clicked = (FControlState & csClicked) != 0;
            // Both flags are cleared and the capture is released before Click runs. The click
            // counts only when the release falls inside the client area.
            FControlState &= ~(static_cast<unsigned>(csClicked) | csLButtonDown);
            if (MouseCapture()) SetMouseCapture(false);
            if (clicked && x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight()) Click();
        }
        MouseUp(button, shift, x, y);
    }
}

void TControl::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_LBUTTONDOWN: HandleMouseButton(message, mbLeft, true, false); break;
    case WM_LBUTTONDBLCLK: HandleMouseButton(message, mbLeft, true, true); break;
    case WM_LBUTTONUP: HandleMouseButton(message, mbLeft, false, false); break;
    case WM_RBUTTONDOWN: HandleMouseButton(message, mbRight, true, false); break;
    case WM_RBUTTONDBLCLK: HandleMouseButton(message, mbRight, true, true); break;
    case WM_RBUTTONUP: HandleMouseButton(message, mbRight, false, false); break;
    case WM_MBUTTONDOWN: HandleMouseButton(message, mbMiddle, true, false); break;
    case WM_MBUTTONDBLCLK: HandleMouseButton(message, mbMiddle, true, true); break;
    case WM_MBUTTONUP: HandleMouseButton(message, mbMiddle, false, false); break;
    case WM_MOUSEMOVE:
        MouseMove(ShiftFromMouseWParam(message.WParam),
                  static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(message.LParam))),
                  static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(message.LParam))));
        break;
    case WM_CONTEXTMENU: WMContextMenu(message); break;
    case WM_CANCELMODE:
        // Without the capture, a cancel still clears the pressed state, so no stale press is left
        // behind.
        if (MouseCapture()) SetMouseCapture(false);
        else FControlState &= ~static_cast<unsigned>(csLButtonDown);
        break;
    case WM_CAPTURECHANGED: CaptureChanged(); break;
    case CM_MOUSEENTER:
        if (OnMouseEnter) OnMouseEnter(this);
        break;
    case CM_MOUSELEAVE:
        if (OnMouseLeave) OnMouseLeave(this);
        break;
    default: TObject::Dispatch(message); break;
    }
}

// LParam: the screen point of the request, or -1 when it came from the keyboard. A request that is
// not handled (Result 0) goes on to the parent's window.
void TControl::WMContextMenu(TMessage& message) {
    // A request that a handler has already answered, or one made at design time, is left alone.
    if (message.Result != 0 || HasState(csDesigning)) return;
    const bool fromKeyboard = message.LParam == -1;
    TPoint screen = Point(static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(message.LParam))),
                          static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(message.LParam))));
    TPoint client = Point(-1, -1);
    if (!fromKeyboard) {
        client = ScreenToClient(screen);
        // A mouse request that falls outside the client area (on the border, for example) stays
        // unhandled, so it can go on to the parent.
        if (!ClientRect().Contains(client)) return;
    }
    bool handled = false;
    DoContextPopup(client, handled);
    message.Result = handled ? 1 : 0;
    if (handled) return;
    TPopupMenu* menu = PopupMenu();
    if (!menu || !menu->AutoPopup()) return;
    // Open modes of every form are cancelled before the menu appears.
    SendCancelMode(nullptr);
    menu->SetPopupComponent(this);
    // A request from the keyboard opens the menu at the client area's top-left corner.
    if (fromKeyboard) screen = ClientToScreen(Point(0, 0));
    menu->Popup(screen.x, screen.y);
    message.Result = 1;
}

void TControl::DoContextPopup(const TPoint& mousePos, bool& handled) {
    if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

void TControl::SendCancelMode(TControl* sender) {
    // Each form among this control and its ancestors is told, innermost first.
    for (TControl* control = this; control; control = control->Parent())
        if (auto* form = dynamic_cast<TCustomForm*>(control)) form->SendCancelMode(sender);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::Loaded() {
    TComponent::Loaded();
    Invalidate();
}

void TControl::Invalidate() {
    // A control that is being destroyed is no longer invalidated.
    if (FWidget && !HasState(csDestroying)) vclInvalidateWidget(FWidget);
}

void TControl::Update() {
    if (FWidget) vclRepaintWidget(FWidget);
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::BringToFront() {
    if (FWidget) vclRaiseWidget(FWidget);
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), FCanvas(new TCanvas) {}

TGraphicControl::~TGraphicControl() { delete FCanvas; }

VclWidget* TGraphicControl::CreateWidget() {
    return vclCreateGraphicWidget(this, ParentWidget());
}

void TGraphicControl::Dispatch(TMessage& message) {
    if (message.Msg == WM_PAINT) {
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        // The canvas is attached to the paint DC only for the duration of Paint, and is detached
        // again even when Paint throws. While the control is loading, Paint is skipped.
        FCanvas->SetHandle(dc);
        FCanvas->Font()->Assign(Font());
        try {
            if (!HasState(csLoading)) Paint();
        } catch (...) {
            FCanvas->SetHandle(nullptr);
            throw;
        }
        FCanvas->SetHandle(nullptr);
        return;
    }
    TControl::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    Destroying();
    // Children go first, while this control is still whole.
    DestroyComponents();
    // Children that were not destroyed as owned components are only detached, from the back of the
    // list forwards. RemoveControl clears their parent pointer.
    while (!FControls.empty()) {
        TControl* child = FControls.back();
        RemoveControl(child);
    }
    // The handle goes last, after every child has gone.
    if (FHandle) DestroyHandle();
}

HWND TWinControl::Handle() {
    // The handle is made on first request.
    if (!FHandle) CreateHandle();
    return FHandle;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    // The frame: a sizing border, else a dialog frame, else a plain line; a client edge inside it.
    int frame = 0;
    // For example, with WS_BORDER alone and SM_CXBORDER of 1, the rectangle (0, 0, 100, 50)
    // becomes (-1, -1, 101, 51). A caption and a menu add height at the top only; the bottom gets
    // the frame alone.
    if (style & WS_THICKFRAME) frame = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) frame = 3;
    else if (style & WS_BORDER) frame = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) frame += 2;
    int top = frame;
    // WS_CAPTION consists of two bits, so both must be set. A tool window's caption counts as 16.
    if ((style & WS_CAPTION) == WS_CAPTION) top += exStyle & WS_EX_TOOLWINDOW ? 16 : GetSystemMetrics(SM_CYCAPTION);
    if (menu) top += GetSystemMetrics(SM_CYMENU);
    rect->left -= frame;
    rect->top -= top;
    rect->right += frame;
    rect->bottom += frame;
    return TRUE;
}

void TWinControl::CreateParams(TCreateParams& params) {
    params.Caption = Text();
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FTabStop) params.Style |= WS_TABSTOP;
    if (!Enabled()) params.Style |= WS_DISABLED;
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    // Asking for the parameters makes no window: the parent's handle when it has one, else the
    // window made from them asks for it then.
    params.WndParent = Parent() && Parent()->HandleAllocated() ? Parent()->Handle() : nullptr;
    params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // The control's class name serves as the window class name.
    params.WinClassName = ClassName();
}

VclWidget* TWinControl::CreateWidget() {
    // A pop-up window is a frameless tool window on the screen that never takes the activation;
    // it stays with the window it names as its parent.
    TCreateParams params;
    CreateParams(params);
    if (params.Style & WS_POPUP) {
        // A pop-up is owned by the control registered for WndParent, or by its parent control when
        // WndParent is absent.
        TWinControl* owner = params.WndParent ? FindControl(params.WndParent) : Parent();
        return vclCreatePopupWidget(this, owner ? owner->Widget() : nullptr);
    }
    // A control without a parent but with a foreign parent window set is embedded in that window.
    if (!Parent() && FParentWindow) return vclCreateWidgetInWindow(this, FParentWindow);
    return TControl::CreateWidget();
}

void TWinControl::SetParentWindow(HWND value) {
    if (value == FParentWindow) return;
    FParentWindow = value;
    // Only a control without a parent uses a parent window; for any other control the value is
    // just stored.
    if (Parent()) return;
    if (HasWidget()) vclSetWidgetWindow(Widget(), value);
    else if (value) Widget();
    SyncWidgetGeometry();
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    // Making the window can make the parent's handle, and through its children this one: the
    // handle may exist after either step.
    Widget();
    if (FHandle) return;
    TCreateParams params;
    CreateParams(params);
    // The parent's handle is made here if it does not exist yet.
    if (!params.WndParent && Parent()) params.WndParent = Parent()->Handle();
    if (FHandle) return;
    WindowHooks hooks;
    // Messages sent to the handle go through Perform, so the control's full message chain handles
    // them.
    hooks.message = [this](UINT msg, WPARAM wParam, LPARAM lParam) { return Perform(msg, wParam, lParam); };
    hooks.foreground = [this] { BringWindowToForeground(); };
    hooks.destroy = [this] { DestroyHandle(); };
    hooks.visible = [this] { return HasWidget() && vclWidgetVisible(Widget()); };
    hooks.placement = [this](RECT& normal, UINT& showCmd) { return WindowPlacement(normal, showCmd); };
    hooks.windowDC = [this] { return HasWidget() ? vclWindowDC(Widget()) : nullptr; };
    hooks.lockedDC = [this] { return vclLockedWindowDC(Widget()); };
    hooks.releaseDC = [this](HDC dc) { return HasWidget() && vclReleaseLockedWindowDC(Widget(), dc); };
    hooks.invalidate = [this] { Invalidate(); };
    hooks.clientRect = [this](RECT& client) {
        client = ClientRect();
        return true;
    };
    hooks.caret = [this](int width, int, bool shown) {
        if (HasWidget()) vclSetCaret(Widget(), width, shown);
    };
    FHandle = winRegisterWindow(params.WinClassName, params.Caption, params.WndParent, std::move(hooks));
    HandleMap()[FHandle] = this;
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    HWND handle = FHandle;
    // FHandle is cleared first, so a nested DestroyHandle call (the destroy hook calls it) returns
    // at once.
    FHandle = nullptr;
    HandleMap().erase(handle);
    winUnregisterWindow(handle);
    // During destruction the widget is left untouched.
    if (!HasWidget() || HasState(csDestroying)) return;
    vclHideWidget(Widget());
    // The window's scroll bars go with its handle.
    if (FVertBarShown || FHorzBarShown) UpdateNonClient();
}

void TWinControl::BringWindowToForeground() {
    if (HasWidget()) vclActivateWindowOf(Widget());
}

void TWinControl::WidgetCreated() {
    // Forms: the window manager draws the frame.
    if (PlacesOwnWidget()) return;
    // The client area has another size: the aligned children share it anew.
    if (UpdateNonClient()) AlignControls();
}

bool TWinControl::UpdateNonClient() {
    TCreateParams params;
    CreateParams(params);
    FNonClientStyle = params.Style & WS_BORDER;
    FNonClientExStyle = params.ExStyle & WS_EX_CLIENTEDGE;
    // A WS_BORDER adds 1 pixel on each side and a client edge adds 2. Shown scroll bars add their
    // width on the right and at the bottom. For example, a border, a client edge and a 16-pixel
    // vertical bar give 3 on each side and 19 on the right.
    const int border = (FNonClientStyle ? 1 : 0) + (FNonClientExStyle ? 2 : 0);
    TRect margins(border, border, border, border);
    FVertBarShown = FHandle && winScrollBarShown(FHandle, SB_VERT);
    FHorzBarShown = FHandle && winScrollBarShown(FHandle, SB_HORZ);
    if (FVertBarShown) margins.right += GetSystemMetrics(SM_CXVSCROLL);
    if (FHorzBarShown) margins.bottom += GetSystemMetrics(SM_CYHSCROLL);
    const TRect old = FNonClientMargins;
    FNonClientMargins = margins;
    vclSetNonClientMargins(Widget(), margins);
    // The answer is true only when the total horizontal or vertical margin changed, that is, when
    // the client size moved.
    return margins.left + margins.right != old.left + old.right || margins.top + margins.bottom != old.top + old.bottom;
}

int TWinControl::ClientWidth() const {
    // Never negative, even for a control smaller than its margins.
    return std::max(0, Width() - FNonClientMargins.left - FNonClientMargins.right);
}

int TWinControl::ClientHeight() const {
    return std::max(0, Height() - FNonClientMargins.top - FNonClientMargins.bottom);
}

void TWinControl::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
    case WM_NCCALCSIZE:
        // When the client size changes, the control aligns, sends WM_SIZE and resizes just as
        // SetBounds does.
        if (HasWidget() && !PlacesOwnWidget() && UpdateNonClient()) {
            AlignChildren();
            Perform(WM_SIZE, 0, MAKELPARAM(ClientWidth(), ClientHeight()));
            Resize();
        }
        return;
    case WM_NCPAINT: PaintNonClient(); return;
    case WM_NCHITTEST: message.Result = NonClientHitTest(vclPointOf(message.LParam)); return;
    case WM_NCLBUTTONDOWN: {
        const LRESULT hit = static_cast<LRESULT>(message.WParam);
        // Presses on other non-client parts are ignored.
        if (hit != HTVSCROLL && hit != HTHSCROLL) return;
        const TPoint client = ScreenToClient(vclPointOf(message.LParam));
        const int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
        winScrollBarTrackStart(Handle(), bar, ScrollBarRect(bar),
                               Point(client.x + FNonClientMargins.left, client.y + FNonClientMargins.top));
        return;
    }
    case WM_SETTEXT:
        TControl::DefaultHandler(message);
        // The handle's caption is kept in step with the text.
        if (FHandle) winSetWindowCaption(FHandle, Text());
        return;
    default: TControl::DefaultHandler(message); return;
    }
}

// A plain border is a line in the window-frame colour; a client edge lies sunken inside it. The
// scroll bars stand beside the client area, the corner between two of them in the button face.
void TWinControl::PaintNonClient() {
    if (!FNonClientStyle && !FNonClientExStyle && !FVertBarShown && !FHorzBarShown) return;
    // The window DC covers the whole window, so coordinates start at the outer border.
    HDC dc = GetWindowDC(Handle());
    RECT r = Rect(0, 0, Width(), Height());
    if (FNonClientStyle) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (FNonClientExStyle) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    if (FVertBarShown) winDrawScrollBar(FHandle, SB_VERT, dc, ScrollBarRect(SB_VERT));
    if (FHorzBarShown) winDrawScrollBar(FHandle, SB_HORZ, dc, ScrollBarRect(SB_HORZ));
    if (FVertBarShown && FHorzBarShown) {
        const TRect v = ScrollBarRect(SB_VERT), h = ScrollBarRect(SB_HORZ);
        const RECT corner = Rect(v.left, h.top, v.right, h.bottom);
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    ReleaseDC(Handle(), dc);
}

// In window coordinates. For example, with a width of 200, a right margin of 19 and a 16-pixel
// bar, the vertical bar spans x from 181 to 197, leaving 3 pixels of border outside it.
TRect TWinControl::ScrollBarRect(int bar) const {
    const TRect& m = FNonClientMargins;
    if (bar == SB_VERT)
        return Rect(Width() - m.right, m.top, Width() - m.right + GetSystemMetrics(SM_CXVSCROLL), Height() - m.bottom);
    return Rect(m.left, Height() - m.bottom, Width() - m.right, Height() - m.bottom + GetSystemMetrics(SM_CYHSCROLL));
}

LRESULT TWinControl::NonClientHitTest(TPoint screenPoint) const {
    const TPoint client = ScreenToClient(screenPoint);
    const TRect& m = FNonClientMargins;
    const TPoint p = Point(client.x + m.left, client.y + m.top);
    // Scroll bars are tested before the client area; anything else counts as border.
    if (FVertBarShown && ScrollBarRect(SB_VERT).Contains(p)) return HTVSCROLL;
    if (FHorzBarShown && ScrollBarRect(SB_HORZ).Contains(p)) return HTHSCROLL;
    if (Rect(m.left, m.top, Width() - m.right, Height() - m.bottom).Contains(p)) return HTCLIENT;
    return HTBORDER;
}

void TWinControl::CreateChildWidgets() {
    // Children placed before this control had a window get theirs now.
    for (TControl* child : FControls) child->Widget();
}

void TWinControl::InsertControl(TControl* control) {
    // Inserting a control that is already a child is ignored.
    if (ContainsControl(control)) return;
    FControls.push_back(control);
    control->FParent = this;
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        FTabList.push_back(windowed);
        // A tab order set before the control had a parent takes effect now.
        if (windowed->FTabOrder >= 0) windowed->SetTabOrder(windowed->FTabOrder);
    }
    if (control->Align() != alNone) AlignControls();
}

void TWinControl::AlignControls() {
    // FAligning stops re-entry from the SetBounds calls below. While FAlignLevel is above 0, the
    // request is only marked, and EnableAlign carries it out later.
    if (FAligning) return;
    if (FAlignLevel > 0) {
        FControlState |= csAlignmentNeeded;
        return;
    }
    FAligning = true;
    // Top and bottom take the whole width, then left and right the height between them, then the
    // client takes what is left; each kind in the order the controls were placed.
    TRect rest = ClientRect();
    // For example, with a client area of 200x100, a top control 20 high, a left control 50 wide
    // and a client control: top gets (0, 0, 200, 20), left gets (0, 20, 50, 100), and client gets
    // (50, 20, 200, 100).
    AdjustClientRect(rest);
    auto place = [&](TAlign kind) {
        for (TControl* c : FControls) {
            // Hidden controls are skipped and take no room.
            if (c->Align() != kind || !c->Visible()) continue;
            switch (kind) {
            case alTop:
                c->SetBounds(rest.left, rest.top, rest.Width(), c->Height());
                rest.top += c->Height();
                break;
            case alBottom:
                c->SetBounds(rest.left, rest.bottom - c->Height(), rest.Width(), c->Height());
                rest.bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(rest.left, rest.top, c->Width(), rest.Height());
                rest.left += c->Width();
                break;
            case alRight:
                c->SetBounds(rest.right - c->Width(), rest.top, c->Width(), rest.Height());
                rest.right -= c->Width();
                break;
            case alClient: c->SetBounds(rest.left, rest.top, rest.Width(), rest.Height()); break;
            default: break;
            }
        }
    };
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) place(kind);
    const TRect client = ClientRect();
    // After aligning, every child follows its anchors against the current client size; aligned
    // children return at once.
    for (TControl* c : FControls) c->FollowAnchors(client.Width(), client.Height());
    FAligning = false;
    ControlsAligned();
}

void TWinControl::EnableAlign() {
    // Only the call that brings the level back to 0 aligns, and only if a request was marked. A
    // call made while the level is already 0 does nothing.
    if (FAlignLevel == 0 || --FAlignLevel > 0 || !(FControlState & csAlignmentNeeded)) return;
    FControlState &= ~static_cast<unsigned>(csAlignmentNeeded);
    AlignControls();
}

void TWinControl::RemoveControl(TControl* control) {
    auto it = std::find(FControls.begin(), FControls.end(), control);
    if (it == FControls.end()) return;
    FControls.erase(it);
    // The control also leaves the tab list.
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
    control->FParent = nullptr;
    if (TCustomForm* form = GetParentForm(this)) {
        // A control that is removed stops being its form's active control.
        if (form->ActiveControl() == control) form->FActiveControl = nullptr;
    }
    if (control->FWidget) vclSetWidgetParent(control->FWidget, nullptr);
}

bool TWinControl::ContainsControl(TControl* control) const {
    return std::find(FControls.begin(), FControls.end(), control) != FControls.end();
}

bool TWinControl::CanFocus() const {
    // The control and every ancestor must be visible and enabled.
    if (!Visible() || !Enabled()) return false;
    for (TWinControl* p = Parent(); p; p = p->Parent())
        if (!p->Visible() || !p->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const {
    return HasWidget() && vclWidgetFocused(const_cast<TWinControl*>(this)->Widget());
}

void TWinControl::SetFocus() {
    // Throws rather than doing nothing when the control cannot take focus.
    if (!CanFocus()) throw Exception("Cannot focus a disabled or invisible window");
    vclFocusWidget(Widget());
    if (TCustomForm* form = GetParentForm(this)) form->ControlFocused(this);
}

void TWinControl::SetTabStop(bool value) {
    FTabStop = value;
    if (HasWidget()) vclSetWidgetTabStop(Widget(), value);
}

int TWinControl::TabOrder() const {
    // Without a parent, the stored value is reported. With a parent, the position in the parent's
    // tab list is.
    if (!Parent()) return FTabOrder;
    const auto& list = Parent()->FTabList;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int value) {
    FTabOrder = value;
    if (!Parent() || value < 0) return;
    auto& list = Parent()->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // A value past the end appends the control: in a list of 3, setting 10 puts it at index 3.
    const auto at = std::min(static_cast<std::size_t>(value), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    // Depth first: each child is followed at once by its own descendants.
    for (TWinControl* child : FTabList) {
        list.push_back(child);
        child->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const int count = static_cast<int>(list.size());
    int start = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
    // A current control that is not in the list starts the search at the end going forward, or at
    // 0 going back, so the first step lands on the first or last entry. For example, with 3
    // entries and current at index 1 going forward, the candidates are 2, 0, then 1.
    if (start == count) start = goForward ? count - 1 : 0;
    int i = start;
    do {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* candidate = list[static_cast<std::size_t>(i)];
        if (candidate->CanFocus() && (!checkTabStop || candidate->TabStop()) &&
            (!checkParent || candidate->Parent() == this))
            return candidate;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // Parent checking is on exactly when tab-stop checking is off.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::Broadcast(TMessage& message) {
    for (std::size_t i = 0; i < FControls.size(); ++i) {
        FControls[i]->WndProc(message);
        // The broadcast stops at the first child that sets a nonzero Result.
        if (message.Result != 0) return;
    }
}

void TWinControl::RecreateWnd() {
    if (!HasWidget()) return;
    // The toolkit's window stays; the handle is a new one. The control hears of the old window's
    // end and of the new one's making, as of a new window.
    Perform(WM_DESTROY);
    if (FHandle) {
        HWND old = FHandle;
        FHandle = nullptr;
        HandleMap().erase(old);
        winUnregisterWindow(old);
        CreateHandle();
    }
    WidgetCreated();
    Invalidate();
}

bool TWinControl::IsDialogKey(const TMessage& message) {
    LRESULT wanted = 0;
    switch (message.WParam) {
    case VK_TAB: wanted = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: wanted = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_ESCAPE: wanted = DLGC_WANTALLKEYS; break;
    default: return false;
    }
    // A control that asks for the key through WM_GETDLGCODE keeps it. Otherwise the form's
    // CM_DIALOGKEY decides, and keys outside the list are never dialog keys.
    if (HasState(csDesigning) || (Perform(WM_GETDLGCODE) & wanted)) return false;
    TCustomForm* form = GetParentForm(this);
    return form && form->Perform(CM_DIALOGKEY, message.WParam, message.LParam) != 0;
}

// A character with Alt, or one typed into a control that takes no characters, may be a
// control's accelerator.
bool TWinControl::IsDialogChar(const TMessage& message) {
    if (HasState(csDesigning)) return false;
    // For CN_SYSCHAR, Alt+Space is left alone. For other characters, a control that wants
    // characters keeps them.
    if (message.Msg == CN_SYSCHAR ? message.WParam == ' ' : (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) != 0)
        return false;
    TCustomForm* form = GetParentForm(this);
    return form && form->Perform(CM_DIALOGCHAR, message.WParam, message.LParam) != 0;
}

void TWinControl::SetCtl3D(bool value) {
    if (value == FCtl3D) return;
    FCtl3D = value;
    FParentCtl3D = false;
    Invalidate();
}

void TWinControl::SetVisible(bool value) {
    TControl::SetVisible(value);
}

void TWinControl::Invalidate() {
    TControl::Invalidate();
}

void TWinControl::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_PAINT: PaintHandler(message); return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!DoKeyDown(message)) TObject::Dispatch(message);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!DoKeyUp(message)) TObject::Dispatch(message);
        return;
    case WM_CHAR:
        if (!DoKeyPress(message)) TObject::Dispatch(message);
        return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        // A short cut of the form's menu comes first, then the dialog's keys; either takes the key.
        message.Result = IsMenuKey(message) || IsDialogKey(message) ? 1 : 0;
        return;
    case CN_CHAR:
    case CN_SYSCHAR: message.Result = IsDialogChar(message) ? 1 : 0; return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
    // Sent to the children in turn, stopping at the first child that handles it.
    case CM_SYSCOLORCHANGE: Broadcast(message); return;
    case WM_ERASEBKGND: {
        // The window's brush is its colour.
        TBrush brush;
        brush.SetColor(Color());
        RECT client = ClientRect();
        // The client area is filled with the control's colour, and a Result of 1 reports it as
        // erased.
        FillRect(reinterpret_cast<HDC>(message.WParam), &client, brush.Handle());
        message.Result = 1;
        return;
    }
    case WM_SETFOCUS:
        if (TCustomForm* form = GetParentForm(this)) form->ControlFocused(this);
        return;
    case WM_KILLFOCUS: return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    case WM_MOUSEWHEEL: {
        // The wheel delta is the signed high word of WParam; the low word holds the key flags.
        int delta = static_cast<std::int16_t>(HIWORD(message.WParam));
        TPoint pos = Point(static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(message.LParam))),
                           static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(message.LParam))));
        message.Result = DoMouseWheel(ShiftFromMouseWParam(LOWORD(message.WParam)), delta, pos) ? 1 : 0;
        return;
    }
    case CM_COLORCHANGED:
        // Colour and font changes go to the children first, then on to TControl::Dispatch as well.
        for (TControl* c : FControls) c->ParentColorChanged();
        break;
    case CM_FONTCHANGED:
        for (TControl* c : FControls) c->ParentFontChanged();
        break;
    default: break;
    }
    TControl::Dispatch(message);
}

TPoint vclPointOf(LPARAM lParam) {
    // Signed 16-bit coordinates, so negative points stay negative.
    return Point(static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                 static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))));
}

TShiftState KeyDataToShiftState(LPARAM keyData) {
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
    // Bit 29 of the key data reports Alt, as does the key state of VK_MENU.
    if ((keyData & 0x20000000) != 0 || GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    return shift;
}

// A form with KeyPreview sees the key first and may swallow it (key 0); then the control's own
// handler runs. Answers whether the key was swallowed.
bool TWinControl::PreviewThenHandle(TMessage& message, bool (TWinControl::*formStep)(TMessage&),
                                    const std::function<void(WPARAM&)>& handle) {
    TCustomForm* form = GetParentForm(this);
    // With KeyPreview, the form runs the same step on itself first. If the form swallows the key,
    // the control's handler never runs. A form handling its own keys skips this preview.
    if (form && form != this && form->KeyPreview() && (form->*formStep)(message)) return true;
    WPARAM key = message.WParam;
    handle(key);
    message.WParam = key;
    // The handler may change the key, and the new value goes back into the message; 0 means the
    // key was swallowed.
    return key == 0;
}

bool TWinControl::IsMenuKey(const TMessage& message) {
    TCustomForm* form = GetParentForm(this);
    return form && !HasState(csDesigning) && form->IsShortCut(message);
}

bool TWinControl::DoKeyDown(TMessage& message) {
    TShiftState shift = KeyDataToShiftState(message.LParam);
    return PreviewThenHandle(message, &TWinControl::DoKeyDown, [&](WPARAM& value) {
        // The key is narrowed to a WORD for the handler.
        WORD key = static_cast<WORD>(value);
        KeyDown(key, shift);
        value = key;
    });
}

bool TWinControl::DoKeyUp(TMessage& message) {
    TShiftState shift = KeyDataToShiftState(message.LParam);
    return PreviewThenHandle(message, &TWinControl::DoKeyUp, [&](WPARAM& value) {
        WORD key = static_cast<WORD>(value);
        KeyUp(key, shift);
        value = key;
    });
}

bool TWinControl::DoKeyPress(TMessage& message) {
    return PreviewThenHandle(message, &TWinControl::DoKeyPress, [&](WPARAM& value) {
        char32_t key = static_cast<char32_t>(value);
        KeyPress(key);
        value = key;
    });
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

bool TWinControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    constexpr int kWheelDelta = 120;
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (handled) return true;
    FWheelAccumulator += wheelDelta;
    // Each full 120 of accumulated delta gives one Up (positive) or Down (negative) event, and the
    // remainder is kept. For example, 60 then 90 accumulate to 150, giving one Up with 30 left
    // over. Every step runs, and the result is true if any step handled it.
    while (FWheelAccumulator >= kWheelDelta || FWheelAccumulator <= -kWheelDelta) {
        const bool down = FWheelAccumulator < 0;
        FWheelAccumulator += down ? kWheelDelta : -kWheelDelta;
        handled = (down ? DoMouseWheelDown(shift, mousePos) : DoMouseWheelUp(shift, mousePos)) || handled;
    }
    return handled;
}

bool TWinControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
    return handled;
}

bool TWinControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}

void TWinControl::PaintHandler(TMessage& message) {
    // By default, painting goes to DefaultHandler as WM_PAINT. TCustomControl replaces PaintWindow
    // with its canvas.
    PaintWindow(reinterpret_cast<HDC>(message.WParam));
}

void TWinControl::PaintWindow(HDC dc) {
    TMessage message{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(message);
}

// ---------------------------------------------------------------------------------------------
// TControlCanvas

TControlCanvas::~TControlCanvas() {
    // The canvas lets go of the DC before the screen DC is released.
    SetHandle(nullptr);
    if (FScreenDC) ReleaseDC(nullptr, FScreenDC);
}

void TControlCanvas::CreateHandle() {
    // The screen DC is taken once and reused until the canvas is destroyed.
    if (!FScreenDC) FScreenDC = GetDC(nullptr);
    SetHandle(FScreenDC);
}

// ---------------------------------------------------------------------------------------------
// TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), FCanvas(new TControlCanvas) {}

TCustomControl::~TCustomControl() { delete FCanvas; }

void TCustomControl::FontChanged() {
    // The canvas font follows every change of the control's font.
    FCanvas->Font()->Assign(Font());
    TWinControl::FontChanged();
}

void TCustomControl::PaintWindow(HDC dc) {
    FCanvas->SetHandle(dc);
    FCanvas->Font()->Assign(Font());
    try {
        if (!HasState(csLoading)) Paint();
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        throw;
    }
    FCanvas->SetHandle(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Helpers

VclWidget* vclWidgetOf(TControl* control) { return control->Widget(); }

TCustomForm* GetParentForm(TControl* control) {
    while (control && control->Parent()) control = control->Parent();
    // Only the topmost ancestor counts, and only if it is a form; forms lying between are passed
    // over.
    return dynamic_cast<TCustomForm*>(control);
}

TWinControl* FindControl(HWND handle) {
    auto it = HandleMap().find(handle);
    return it == HandleMap().end() ? nullptr : it->second;
}

TControl* GetCaptureControl() { return CapturedControl; }

void SetCaptureControl(TControl* control) {
    // Passing null releases the capture from whichever control holds it.
    if (control) control->SetMouseCapture(true);
    else if (CapturedControl) CapturedControl->SetMouseCapture(false);
}

