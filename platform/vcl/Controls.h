// Controls: the control hierarchy, message routing, mouse, keys, focus and painting.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <functional>
#include <vector>

class TWinControl;
class TCustomForm;
class TPopupMenu;
class VclWidget;

// Component messages of the class library.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;  // LParam: the control that caused it, or null
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
// A data-aware control answers its data link.
constexpr UINT CM_GETDATALINK = CM_BASE + 63;

// Control notifications reflected back to the control (CN_ = WM_ + 0xBC00).
constexpr UINT CN_BASE = 0xBC00;
// The bridge sends CN_KEYDOWN (CN_SYSKEYDOWN) before each key's WM_KEYDOWN and CN_CHAR (CN_SYSCHAR)
// before each character's message; an answer other than 0 means the dialog took the key, and the
// control's own message is not sent.
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
// A control's own notifications (WM_COMMAND) and item drawing, sent to the control itself.
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;
constexpr TShiftState ssDouble = 1u << 6;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char32_t& key)>;
// mousePos: client coordinates, or (-1, -1) when the menu was asked for from the keyboard.
using TContextPopupEvent = std::function<void(TObject* sender, TPoint mousePos, bool& handled)>;
using TMouseWheelEvent =
    std::function<void(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* sender, TShiftState shift, TPoint mousePos, bool& handled)>;

// Dragging: a control starts it by hand (BeginDrag) or on a press of the left button (dmAutomatic);
// the controls under the mouse are asked whether they accept the source, and the one the mouse is
// released over gets it dropped.
enum TDragMode { dmManual, dmAutomatic };
enum TDragKind { dkDrag, dkDock };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TDragOverEvent =
    std::function<void(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int x, int y)>;

enum TControlStateFlag : unsigned {
    csLButtonDown = 1u << 0,
    csClicked = 1u << 1,
    csPalette = 1u << 2,
    csReadingState = 1u << 3,
    csAlignmentNeeded = 1u << 4,
    csFocusing = 1u << 5,
    csCreating = 1u << 6,
    csPaintCopy = 1u << 7,
    csCustomPaint = 1u << 8,
    csDestroyingHandle = 1u << 9,
};
using TControlState = unsigned;

enum TControlStyleFlag : unsigned {
    csAcceptsControls = 1u << 0,
    csCaptureMouse = 1u << 1,
    csDesignInteractive = 1u << 2,
    csClickEvents = 1u << 3,
    csFramed = 1u << 4,
    csSetCaption = 1u << 5,
    csOpaque = 1u << 6,
    csDoubleClicks = 1u << 7,
    csFixedWidth = 1u << 8,
    csFixedHeight = 1u << 9,
    csNoDesignVisible = 1u << 10,
    csReplicatable = 1u << 11,
    csNoStdEvents = 1u << 12,
    csDisplayDragImage = 1u << 13,
    csReflector = 1u << 14,
    csActionClient = 1u << 15,
    csMenuEvents = 1u << 16,
};
using TControlStyle = unsigned;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using TAnchors = unsigned;
constexpr TAnchors akLeft = 1u << 0;
constexpr TAnchors akTop = 1u << 1;
constexpr TAnchors akRight = 1u << 2;
constexpr TAnchors akBottom = 1u << 3;
enum TCursor : int { crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNWSE = -6,
                     crSizeNS = -7, crSizeNESW = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                     crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crHandPoint = -21 };

// Window styles the controls ask for in CreateParams.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD CS_VREDRAW = 0x0001;
constexpr DWORD CS_HREDRAW = 0x0002;
constexpr DWORD CS_DBLCLKS = 0x0008;
constexpr DWORD CS_SAVEBITS = 0x0800;
constexpr DWORD CS_DROPSHADOW = 0x00020000;

// Grows the client rectangle to the window rectangle that the styles' border, caption and menu
// bar take round it.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

struct TWndClass {
    DWORD style = 0;
};

struct TCreateParams {
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    TWndClass WindowClass;
    String WinClassName;
};

// Limits of a control's size; SetBounds keeps the size within them.
class TSizeConstraints : public TPersistent {
public:
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;   // 0: no limit
    int MaxHeight = 0;
    // Applies the limits to a proposed size.
    void Clamp(int& width, int& height) const;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // Geometry, in the parent's client coordinates.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    virtual TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    virtual int ClientWidth() const { return FWidth; }
    virtual int ClientHeight() const { return FHeight; }
    virtual void SetClientWidth(int value) { SetWidth(value); }
    virtual void SetClientHeight(int value) { SetHeight(value); }
    // The screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;
    TAlign Align() const { return FAlign; }
    virtual void SetAlign(TAlign value);
    // The parent's edges the control keeps its distance to when the parent's client area changes
    // size; anchored to two opposite edges it stretches, to neither it keeps its place in the
    // middle. The distances are those of the last bounds set by anyone but the anchors.
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors value);
    TSizeConstraints& Constraints() { return FConstraints; }

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    // Visible and every parent visible (a form: its window is shown).
    virtual bool Showing() const;

    const String& Caption() const { return FText; }
    void SetCaption(const String& value) { SetText(value); }
    const String& Text() const { return FText; }
    virtual void SetText(const String& value);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont* Font() const { return FFont; }
    void SetFont(TFont* value) { FFont->Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value) { FShowHint = value; }
    // The cursor shown over the control, read again whenever the mouse comes in or moves over it; a
    // control may answer one it works out from its state.
    virtual TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* value);

    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState value) { FControlState = value; }
    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value) { FControlStyle = value; }
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    // Messages: Perform calls WndProc directly; WndProc hands the message to Dispatch (the message map).
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual void WndProc(TMessage& message);
    void Dispatch(TMessage& message) override;

    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();

    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode value) { FDragMode = value; }
    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind value) { FDragKind = value; }
    // Immediate starts the drag now; otherwise once the mouse has moved more than the threshold
    // (-1: the system's five pixels) from where the drag was asked for.
    void BeginDrag(bool immediate, int threshold = -1);
    // Ends the drag; with drop the source is dropped on the control under the mouse if it accepts.
    void EndDrag(bool drop);
    bool Dragging() const;
    virtual void DragDrop(TObject* source, int x, int y);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    TContextPopupEvent OnContextPopup;

    // Whether the control's window exists on the toolkit yet.
    bool HasWidget() const { return FWidget != nullptr; }

    // The parent's colour or font has changed; controls that follow it take it over.
    void ParentColorChanged();
    void ParentFontChanged();

protected:
    // Property setters: the field takes the value when it differs; answers whether it did.
    // ChangeProperty then repaints the control.
    template <typename T>
    static bool ChangeField(T& field, const T& value) {
        if (field == value) return false;
        field = value;
        return true;
    }
    template <typename T>
    bool ChangeProperty(T& field, const T& value) {
        if (!ChangeField(field, value)) return false;
        Invalidate();
        return true;
    }

    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void Resize();
    virtual void Loaded() override;
    // WM_SETTEXT stores the text, WM_GETTEXT and WM_GETTEXTLENGTH answer it.
    void DefaultHandler(TMessage& message) override;
    virtual void Changed() {}
    virtual void FontChanged();
    // Whether this control accepts the source dragged over it (OnDragOver decides; none: no).
    virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DoEndDrag(TObject* target, int x, int y);
    // Asked first when the user wants the context menu; handled true shows none.
    virtual void DoContextPopup(const TPoint& mousePos, bool& handled);
    // Tells the active control of every form up the parent chain to cancel modes such as an open
    // drop-down (CM_CANCELMODE with sender as its LParam).
    void SendCancelMode(TControl* sender);

    // The control's window on the toolkit (vcl/Bridge_p.h), made on first use; the parent's, or null.
    VclWidget* Widget();
    VclWidget* ParentWidget();
    // Creates the bridge widget; forms make a top-level window, graphic controls a transparent one.
    virtual VclWidget* CreateWidget();
    // A windowed control makes its children's windows once it has its own, and places its aligned
    // children when its size changes; a form places and shows its window itself.
    virtual void CreateChildWidgets() {}
    // The window has just been made.
    virtual void WidgetCreated() {}
    // The width of the window's non-client area (border and scroll bars) on each side.
    virtual TRect NonClientMargins() const { return TRect(); }
    virtual void AlignChildren() {}
    virtual bool PlacesOwnWidget() const { return false; }
    // A window without a parent control placed in another window of the system (ParentWindow).
    virtual bool HasParentWindow() const { return false; }
    void Notification(TComponent* component, TOperation operation) override;

    TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TControlState FControlState = 0;

private:
    friend class VclWidget;
    friend class TWinControl;
    friend VclWidget* vclWidgetOf(TControl* control);
    void HandleMouseButton(TMessage& message, TMouseButton button, bool down, bool doubleClick);
    void WMContextMenu(TMessage& message);
    void CaptureChanged();
    void SyncWidgetGeometry();
    // While the control is the source of a drag, the mouse moves and releases drive the drag first;
    // answers whether the message was used up.
    bool DragMessage(TMessage& message);
    void DragTo(TPoint screenPos);
    void UpdateAnchorRules();
    // Places an unaligned control by its anchors in its parent's client area of the given size.
    void FollowAnchors(int parentWidth, int parentHeight);

    TWinControl* FParent = nullptr;
    VclWidget* FWidget = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors = akLeft | akTop;
    // The bounds and the parent's client size the anchors keep the distances of.
    TRect FAnchorBounds{};
    TPoint FAnchorParentSize{};
    bool FAnchoring = false;
    TSizeConstraints FConstraints;
    bool FVisible = true;
    bool FEnabled = true;
    String FText;
    TColor FColor = clWindow;
    bool FParentColor = true;
    TFont* FFont = nullptr;
    bool FParentFont = true;
    String FHint;
    bool FShowHint = false;
    TCursor FCursor = crDefault;
    TPopupMenu* FPopupMenu = nullptr;
    TDragMode FDragMode = dmManual;
    TDragKind FDragKind = dkDrag;
};

// A control drawn on its parent: a transparent widget that never takes the focus.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return FCanvas; }

protected:
    virtual void Paint() {}
    void Dispatch(TMessage& message) override;
    VclWidget* CreateWidget() override;

private:
    TCanvas* FCanvas;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The window handle, registered with the operating-system layer; created on demand.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(TControl* control) const;
    // Places the aligned children in the client area (less what AdjustClientRect keeps); an aligned
    // child whose bounds change asks for it again.
    void AlignControls();
    // Between DisableAlign and as many EnableAlign calls the children are not placed; the last
    // EnableAlign places them once when anything asked for it meanwhile.
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();

    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    // A click on the control, or on a graphic control on it, gives it the focus; a control that
    // only holds others (a panel) leaves the focus where it was.
    virtual bool FocusedByClick() const { return true; }
    // The place among the parent's windowed children, in the order they were placed unless set.
    int TabOrder() const;
    void SetTabOrder(int value);
    // The windowed controls inside this one in tab order, each followed by those inside it.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The control after (or before) current in the tab order, going round, that can take the focus
    // (with checkTabStop: and is a tab stop; with checkParent: and is a child of this one); null
    // when there is none. A current control not in the list starts from the end (the beginning).
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
    // Focuses that control: SelectNext(current, forward, true) is what Tab does.
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    // Sends the message to each child in turn until one answers it (a result other than 0).
    void Broadcast(TMessage& message);
    // The window takes its creation parameters again: a new handle and the border they ask for.
    // The control gets WM_DESTROY first, then WidgetCreated.
    void RecreateWnd();
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool value) { FParentCtl3D = value; }
    // A window of the system that is no control's (a common dialog's) in which a control without a
    // parent control stands; its bounds are in that window's client coordinates.
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND value);

    void SetVisible(bool value) override;
    void Invalidate() override;
    // The client area lies inside the non-client border the window asked for in CreateParams and
    // beside the scroll bars ShowScrollBar shows.
    int ClientWidth() const override;
    int ClientHeight() const override;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

protected:
    virtual void CreateParams(TCreateParams& params);
    VclWidget* CreateWidget() override;
    void CreateChildWidgets() override;
    void WidgetCreated() override;
    TRect NonClientMargins() const override { return FNonClientMargins; }
    void AlignChildren() override { AlignControls(); }
    // The part of the client area the aligned children share; all of it unless a descendant keeps
    // a border.
    virtual void AdjustClientRect(TRect& rect) {}
    // The aligned children have just been placed.
    virtual void ControlsAligned() {}
    bool HasParentWindow() const override { return FParentWindow != nullptr; }
    virtual void CreateHandle();
    virtual void DestroyHandle();
    void Dispatch(TMessage& message) override;
    // The system's own handling: WM_NCCALCSIZE fits the non-client area to the border and the
    // scroll bars shown (a client area of another size hears WM_SIZE), WM_NCPAINT draws them,
    // WM_NCHITTEST names the part under a screen point, WM_NCLBUTTONDOWN on a scroll bar tracks the
    // press; WM_SETTEXT also names the window.
    void DefaultHandler(TMessage& message) override;
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(char32_t& key);
    virtual void DoEnter();
    virtual void DoExit();
    // OnMouseWheel first; unhandled turns add up, and each full notch (120) goes to
    // DoMouseWheelDown or DoMouseWheelUp.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
    // Paints the window through WM_PAINT with the given device context.
    virtual void PaintWindow(HDC dc);
    void PaintHandler(TMessage& message);
    // The window's owner is asked to raise and activate it.
    virtual void BringWindowToForeground();
    // The window's state (SW_SHOW... value) and its rectangle when restored; windows that are not
    // forms answer false.
    virtual bool WindowPlacement(RECT& normal, UINT& showCmd) { return false; }

private:
    friend class VclWidget;
    friend class TControl;
    // Whether the key was a short cut of the form's menu, which then ran it.
    bool IsMenuKey(const TMessage& message);
    bool DoKeyDown(TMessage& message);
    bool DoKeyPress(TMessage& message);
    bool DoKeyUp(TMessage& message);
    bool PreviewThenHandle(TMessage& message, bool (TWinControl::*formStep)(TMessage&),
                           const std::function<void(WPARAM&)>& handle);
    // Whether the form took the key (Tab, arrows, Enter, Esc) or the character as a dialog's.
    bool IsDialogKey(const TMessage& message);
    bool IsDialogChar(const TMessage& message);

    // Fits the non-client area to the border CreateParams asks for and the scroll bars the window
    // shows; answers whether the client area changed size.
    bool UpdateNonClient();
    void PaintNonClient();
    LRESULT NonClientHitTest(TPoint screenPoint) const;
    // A scroll bar's (SB_VERT, SB_HORZ) rectangle in the window's coordinates.
    TRect ScrollBarRect(int bar) const;

    HWND FHandle = nullptr;
    HWND FParentWindow = nullptr;
    // The window's border from CreateParams (WS_BORDER, WS_EX_CLIENTEDGE).
    DWORD FNonClientStyle = 0;
    DWORD FNonClientExStyle = 0;
    // The scroll bars the non-client area holds, as the frame last changed.
    bool FVertBarShown = false;
    bool FHorzBarShown = false;
    TRect FNonClientMargins;
    std::vector<TControl*> FControls;
    // The windowed children in tab order.
    std::vector<TWinControl*> FTabList;
    bool FAligning = false;
    int FAlignLevel = 0;
    bool FTabStop = false;
    int FTabOrder = -1;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    int FWheelAccumulator = 0;
};

// The canvas of a control: while the control paints, the paint's DC; otherwise a DC of the screen,
// so that text can be measured in the canvas font at any time (what is drawn there shows nowhere).
class TControlCanvas : public TCanvas {
public:
    ~TControlCanvas() override;

protected:
    void CreateHandle() override;

private:
    HDC FScreenDC = nullptr;
};

// A windowed control that paints itself on its canvas. The canvas font follows the control's font.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return FCanvas; }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;
    void FontChanged() override;

private:
    TCanvas* FCanvas;
};

// The shift state of a key message: Shift, Ctrl, and Alt from the key data's context bit or the
// key held.
TShiftState KeyDataToShiftState(LPARAM keyData);
// The point a mouse message carries in its LParam (client or screen coordinates).
TPoint vclPointOf(LPARAM lParam);

// The form that holds a control, or null.
TCustomForm* GetParentForm(TControl* control);

// The windowed control a handle belongs to, or null.
TWinControl* FindControl(HWND handle);

// The control under a screen point that can take a drop: the deepest visible one, and only an
// enabled one unless allowDisabled.
TControl* FindDragTarget(TPoint pos, bool allowDisabled);
// The control that holds the mouse capture, or null; setting another one (or null) takes the
// capture from the holder, which gets WM_CAPTURECHANGED.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
