/*
 * Runs the forms layer: top-level forms, frames, hint windows, the application object and the
 * screen, connected through the global Application and Screen objects. Each form adds itself to
 * Screen's list when it is built and removes itself when it is destroyed; that list drives
 * ActiveForm and the disabling of other windows while one is modal. Forms convert between their
 * outer bounds and the toolkit widget's geometry using a frame and caption size picked by border
 * style, and they remember a normal place that bounds from the window only settle into after a
 * timer. ShowModal runs a nested event loop until a result is set and close handlers agree.
 * Termination signals reach the event loop through a socket pair, and the main form is closed as
 * if its close box had been pressed.
 */
#include "vcl/Forms.h"

#include "vcl/Bridge.h"
#include "vcl/Bridge_p.h"
#include "vcl/Menus.h"
#include "vcl/QtHost.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <sys/socket.h>
#include <typeinfo>
#include <unistd.h>

// Created by InitApplication and deleted by DoneApplication; code here checks each for null before
// using it.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// A window manager may resize a window it maximises before it tells the new state: bounds the
// window takes from it become the normal place only once they have stood this long.
constexpr UINT_PTR kNormalBoundsTimerId = 0x4E42;
constexpr UINT kNormalBoundsSettleMs = 500;

// A socket pair: the signal handler writes to [1], and the event loop watches [0]. Both stay -1
// until InstallTerminationHandler succeeds.
int TerminationPipe[2] = {-1, -1};
// Lets Run notice a signal that came before the event loop was watching the pipe.
volatile sig_atomic_t TerminationRequested = 0;

// The demangled type of the exception being handled.
String CurrentExceptionTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    // Returns "?" when no exception is being handled.
    if (!type) return "?";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                     std::free);
    // Falls back to the mangled name when demangling fails.
    return status == 0 && demangled ? String(demangled.get()) : String(type->name());
}

void OnTerminationSignal(int) {
    // The handler only sets the flag and writes one byte, both usable inside a signal handler; the
    // actual closing happens later in the event loop.
    TerminationRequested = 1;
    char byte = 1;
    if (TerminationPipe[1] >= 0) {
        [[maybe_unused]] auto written = write(TerminationPipe[1], &byte, 1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // TControl::SetVisible avoids this class's override, which would show a window; a form starts
    // hidden.
    TControl::SetVisible(false);
    SetColor(clBtnFace);
    SetParentColor(false);
    SetParentFont(false);
    TControl::SetBounds(0, 0, 320, 240);
    // Until the window reports anything, the normal place is the initial bounds.
    FNormalBounds = BoundsRect();
    if (Screen) Screen->FForms.push_back(this);
}

TCustomForm::~TCustomForm() {
    Destroying();
    // The menu is detached first so it no longer refers to a form that is going away.
    if (FMenu) {
        FMenu->RemoveFreeNotification(this);
        FMenu->AttachTo(nullptr);
        FMenu = nullptr;
    }
    if (OnDestroy) {
        // An exception from OnDestroy is swallowed so the rest of the teardown still runs.
        try {
            OnDestroy(this);
        } catch (...) {
        }
    }
    // Ends the nested loop of a ShowModal in progress so that call can return.
    if (FModalLoop) FModalLoop->Quit();
    if (Screen) {
        auto& forms = Screen->FForms;
        forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    }
    // Lets Application clear its main form pointer if this was the main form.
    if (Application) Application->FormDestroyed(this);
    if (HasWidget()) vclHideWidget(Widget());
}

void TCustomForm::AfterConstruction() {
    TWinControl::AfterConstruction();
    // fsCreating is cleared before OnCreate runs, so the handler sees a form that is no longer
    // being created.
    FFormState &= ~fsCreating;
    if (OnCreate) OnCreate(this);
}

VclWidget* TCustomForm::CreateWidget() { return vclCreateFormWidget(this, Text()); }

void TCustomForm::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    // Forms are top-level windows: the child style and parent set by the base class are removed.
    params.Style &= ~WS_CHILD;
    params.WndParent = nullptr;
    switch (FBorderStyle) {
    case bsNone: params.Style |= WS_POPUP; break;
    case bsSingle:
    case bsToolWindow: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: params.Style |= WS_POPUP | WS_CAPTION; params.ExStyle |= WS_EX_DLGMODALFRAME; break;
    }
    if (FBorderIcons & biSystemMenu) params.Style |= WS_SYSMENU;
    if (FBorderIcons & biMinimize) params.Style |= WS_MINIMIZEBOX;
    if (FBorderIcons & biMaximize) params.Style |= WS_MAXIMIZEBOX;
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
}

// Together with CaptionHeight, converts between outer bounds and client size. For example, a
// bsSizeable form of 320 by 240 has a client area of 312 by 213, less the menu bar.
int TCustomForm::FrameWidth() const {
    switch (FBorderStyle) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 4;
    default: return 3;
    }
}

int TCustomForm::CaptionHeight() const {
    switch (FBorderStyle) {
    case bsNone: return 0;
    case bsToolWindow:
    case bsSizeToolWin: return 16;
    default: return 19;
    }
}

int TCustomForm::MenuHeight() const {
    if (!FMenu || !HasWidget()) return 0;
    return vclMenuBarHeight(const_cast<TCustomForm*>(this)->Widget());
}

void TCustomForm::ApplyWindowFlags() {
    if (HasWidget()) vclApplyFormFrame(Widget(), FBorderStyle, FBorderIcons, HasFixedSize(), WindowOwnerForm() != nullptr);
}

bool TCustomForm::HasFixedSize() const {
    return FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow;
}

bool TCustomForm::HasStateBox(TWindowState state) const {
    const bool boxes = FBorderStyle == bsSingle || FBorderStyle == bsSizeable;
    // The normal state is always allowed; minimized or maximized only with bsSingle or bsSizeable
    // and the matching border icon.
    return state == wsNormal || (boxes && (FBorderIcons & (state == wsMinimized ? biMinimize : biMaximize)));
}

bool TCustomForm::WindowStateChanged(TWindowState state, bool fullScreen) {
    if (fullScreen && !HasStateBox(wsMaximized)) return false;
    // A state the form offers no box for is refused without being recorded, and so is minimizing a
    // modal form.
    if (!HasStateBox(state) || (state == wsMinimized && (FFormState & fsModal))) return false;
    FWindowState = state;
    // Pending bounds taken during the change of state are not kept as the normal place.
    if (state != wsNormal) DropUnsettledBounds();
    return true;
}

void TCustomForm::SetBorderStyle(TBorderStyle value) {
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    ApplyWindowFlags();
    SetBounds(Left(), Top(), Width(), Height());
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
    if (value == FBorderIcons) return;
    FBorderIcons = value;
    ApplyWindowFlags();
}

void TCustomForm::SetWindowState(TWindowState value) {
    // Settles pending bounds first, so they count as the normal place before the state changes.
    SettleNormalBounds();
    FWindowState = value;
    if (HasWidget() && vclWidgetVisible(Widget())) vclSetFormWindowState(Widget(), value);
}

void TCustomForm::SetMenu(TMainMenu* value) {
    if (value == FMenu) return;
    if (FMenu) {
        FMenu->RemoveFreeNotification(this);
        // The bar goes on with the new menu, or away: the old menu lets go of it.
        FMenu->AttachTo(nullptr);
    }
    FMenu = value;
    if (value) value->FreeNotification(this);
    if (value) value->AttachTo(vclFormMenuBar(Widget()));
    else vclRemoveFormMenuBar(Widget());
    // The menu bar's height enters the client height, so the bounds are applied again.
    SetBounds(Left(), Top(), Width(), Height());
}

bool TCustomForm::IsShortCut(const TMessage& message) { return FMenu && FMenu->IsShortCut(message); }

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    // Clears pointers to components being freed so the form never keeps a dangling menu or active
    // control.
    if (component == FMenu) {
        FMenu = nullptr;
        if (HasWidget() && !HasState(csDestroying)) vclRemoveFormMenuBar(Widget());
    }
    if (component == FActiveControl) FActiveControl = nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control == FActiveControl) return;
    // When the form is showing and the control can take focus, SetFocus is called and
    // FActiveControl is not changed here; otherwise the field is set directly, so the choice is
    // recorded for ShowWindowNow to apply later.
    if (control && Showing() && control->CanFocus()) {
        control->SetFocus();
        return;
    }
    FActiveControl = control;
}

void TCustomForm::ControlFocused(TWinControl* control) {
    if (control == this || control == FActiveControl) return;
    TWinControl* previous = FActiveControl;
    FActiveControl = control;
    if (previous) previous->Perform(CM_EXIT);
    // The exit handler may have moved the focus elsewhere; CM_ENTER is sent only if the new
    // control is still the active one.
    if (control && FActiveControl == control) control->Perform(CM_ENTER);
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
    const int askedWidth = width, askedHeight = height;
    Constraints().Clamp(width, height);
    TWinControl::SetBounds(left, top, width, height);
    // Runs before the widget check, so a form without a widget also updates its normal place.
    NoteNormalBounds();
    if (!HasWidget()) return;
    // Bounds that come from the window stay as they are, unless the constraints changed them.
    if (FFollowingWindow && width == askedWidth && height == askedHeight) return;
    // The widget gets the inner size: for bsSizeable, 320 by 240 gives 312 by 213. At least 1
    // pixel is kept either way.
    int w = std::max(1, width - 2 * FrameWidth());
    int h = std::max(1, height - CaptionHeight() - 2 * FrameWidth());
    vclSetFormGeometry(Widget(), left, top, w, h, HasFixedSize());
}

// Bounds the program sets in the normal state are the normal place at once; bounds the window
// takes in it wait to settle.
void TCustomForm::NoteNormalBounds() {
    // Bounds are noted only while the window stands in its normal state, so a maximized size never
    // becomes the normal place.
    if (HasWidget() && !vclFormStandsNormal(Widget())) return;
    if (FFollowingWindow) {
        FUnsettledBounds = BoundsRect();
        // Each new set of bounds resets the timer with the same id, so the bounds become the
        // normal place only after they have stayed unchanged for the full settle time.
        SetTimer(Handle(), kNormalBoundsTimerId, kNormalBoundsSettleMs, nullptr);
        return;
    }
    FNormalBounds = BoundsRect();
    DropUnsettledBounds();
}

void TCustomForm::SettleNormalBounds() {
    // When the timer fires or the state changes, the last pending bounds become the normal place.
    if (FUnsettledBounds) FNormalBounds = *FUnsettledBounds;
    DropUnsettledBounds();
}

void TCustomForm::DropUnsettledBounds() {
    if (!FUnsettledBounds) return;
    FUnsettledBounds.reset();
    // The timer is killed only if a handle exists, since it was set on that handle.
    if (HandleAllocated()) KillTimer(Handle(), kNormalBoundsTimerId);
}

void TCustomForm::WindowBoundsChanged(int left, int top, int width, int height) {
    // While the flag is set, SetBounds does not send the bounds back to the widget and
    // NoteNormalBounds waits for them to settle. The flag is reset on both the normal and the
    // exception path.
    FFollowingWindow = true;
    try {
        SetBounds(left, top, width, height);
    } catch (...) {
        FFollowingWindow = false;
        throw;
    }
    FFollowingWindow = false;
}

TRect TCustomForm::ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }

// Client sizes never go below 0, even for a form smaller than its frame.
int TCustomForm::ClientWidth() const { return std::max(0, Width() - 2 * FrameWidth()); }

int TCustomForm::ClientHeight() const {
    return std::max(0, Height() - CaptionHeight() - 2 * FrameWidth() - MenuHeight());
}

// The inverse of ClientWidth: 312 client pixels on a bsSizeable form give a width of 320.
void TCustomForm::SetClientWidth(int value) { SetWidth(value + 2 * FrameWidth()); }

void TCustomForm::SetClientHeight(int value) {
    SetHeight(value + CaptionHeight() + 2 * FrameWidth() + MenuHeight());
}

void TCustomForm::SetText(const String& value) {
    TWinControl::SetText(value);
    if (HasWidget()) vclSetFormCaption(Widget(), Text());
}

bool TCustomForm::Showing() const { return HasWidget() && vclWidgetVisible(const_cast<TCustomForm*>(this)->Widget()); }

void TCustomForm::SetVisible(bool value) {
    // Returns early only when the flag and the real window already agree, so a flag set with no
    // window shown still shows it.
    if (value == Visible() && value == Showing()) return;
    TControl::SetVisible(value);
    if (value) ShowWindowNow();
    else HideWindowNow();
}

void TCustomForm::ShowWindowNow() {
    // Guards against re-entry, for example an OnShow that calls Show again.
    if (FFormState & fsShowing) return;
    FFormState |= fsShowing;
    try {
        FFormState &= ~fsCreating;
        // OnShow runs before the handle is created and before the window is placed.
        DoShow();
        HandleNeeded();
        ApplyWindowFlags();
        PlaceByPosition();
        // Pushes the final bounds to the newly created widget before it is shown.
        SetBounds(Left(), Top(), Width(), Height());
        TCustomForm* owner = WindowOwnerForm();
        vclShowForm(Widget(), FWindowState, owner ? owner->Widget() : nullptr);
        // The control chosen before the form was shown takes the focus, so the caret is there.
        if (FActiveControl && FActiveControl->CanFocus()) FActiveControl->SetFocus();
        FFormState |= fsVisible;
    } catch (...) {
        FFormState &= ~fsShowing;
        throw;
    }
    FFormState &= ~fsShowing;
}

// For example, a 320 by 240 form centred in a work area of 0,0,1920,1040 is placed at 800,400.
// Position values other than the centring ones leave the form where it is.
void TCustomForm::PlaceByPosition() {
    TCustomForm* centre = nullptr;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter: break;
    case poMainFormCenter: centre = Application ? Application->MainForm() : nullptr; break;
    case poOwnerFormCenter:
        centre = dynamic_cast<TCustomForm*>(Owner());
        if (!centre && Application) centre = Application->MainForm();
        break;
    default: return;
    }
    // Centring on itself or on a hidden form falls back to centring in the work area.
    if (centre == this || (centre && !centre->Showing())) centre = nullptr;
    const TRect area = Screen ? Screen->WorkAreaRect() : Rect(0, 0, Width(), Height());
    const TRect around = centre ? centre->BoundsRect() : area;
    int left = around.left + (around.Width() - Width()) / 2;
    int top = around.top + (around.Height() - Height()) / 2;
    // Clamping keeps the form inside the work area; the left and top edges win when the form is
    // larger than the area.
    left = std::max(area.left, std::min(left, area.right - Width()));
    top = std::max(area.top, std::min(top, area.bottom - Height()));
    SetBounds(left, top, Width(), Height());
}

TCustomForm* TCustomForm::WindowOwnerForm() const {
    auto* owner = dynamic_cast<TCustomForm*>(Owner());
    // A form owned by no showing form is placed over the main form instead.
    if ((!owner || !owner->Showing()) && Application) owner = Application->MainForm();
    if (owner == this || !owner || !owner->Showing()) return nullptr;
    return owner;
}

void TCustomForm::HideWindowNow() {
    if (!HasWidget()) return;
    if (vclWidgetVisible(Widget())) {
        // OnHide runs only when the window was actually visible.
        DoHide();
        vclHideWidget(Widget());
    }
    // fsVisible is cleared even when there was no visible window to hide.
    FFormState &= ~fsVisible;
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::ActiveChanged(bool active) {
    // Repeated notices of the same state are ignored, so OnActivate and OnDeactivate fire once per
    // change.
    if (active == FActive) return;
    FActive = active;
    if (active) {
        FFormState |= fsActivated;
        // A form without an active control gives the focus to its first tab stop.
        if (!FActiveControl && !HasState(csDesigning)) {
            if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
        }
        Activate();
    } else {
        Deactivate();
    }
}

void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    // A modal form only sets mrCancel here; ShowModal's loop then runs CloseQuery and OnClose
    // itself.
    if (FFormState & fsModal) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the program whatever action OnClose chose, unless it chose
    // caNone.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    // caFree and any other action that is not caHide or caMinimize free the form later through
    // Release.
    default: Release(); break;
    }
}

void TCustomForm::CloseFromWindow() { Close(); }

void TCustomForm::Release() {
    // Deletion is posted, so the form is not deleted while one of its own handlers is still
    // running.
    vclPostAction([this] { delete this; });
}

void TCustomForm::SetModalResult(TModalResult value) {
    FModalResult = value;
    // mrNone does not end the modal loop.
    if (FModalLoop && value != mrNone) FModalLoop->Quit();
}

TModalResult TCustomForm::ShowModal() {
    // Throws when the form is already showing or already modal.
    if (Showing() || (FFormState & fsModal)) throw Exception("Cannot make a visible window modal");
    CancelMouseCapture();
    FFormState |= fsModal;
    FModalResult = mrNone;
    VclEventLoop loop;
    // FModalLoop points to a local loop and is cleared by finish on both the normal and the
    // exception path.
    FModalLoop = &loop;
    vclSetFormModal(Widget(), true);
    VclModalWindow modal;
    auto finish = [&] {
        FModalLoop = nullptr;
        FFormState &= ~fsModal;
    };
    try {
        Show();
        if (Application && Application->OnModalStarted) {
            TCustomForm* self = this;
            auto hook = Application->OnModalStarted;
            // Posted into the loop so the hook runs once the loop is running, after the form has
            // been shown.
            loop.Post([self, hook] { hook(self); });
        }
        while (true) {
            // The loop is skipped when a result was already set, for example by OnShow.
            if (FModalResult == mrNone) loop.Run();
            if (Application && Application->Terminated()) FModalResult = mrCancel;
            if (FModalResult == mrNone) {
                // The loop ended without a result: the form went away or the program is ending.
                FModalResult = mrCancel;
            }
            bool canClose = CloseQuery();
            TCloseAction action = canClose ? caHide : caNone;
            if (canClose) DoClose(action);
            // A refused close resets the result and runs the loop again; once the program is
            // terminating the refusal is ignored. For example, an OnCloseQuery that refuses after
            // OK keeps the form open.
            if (action == caNone && !(Application && Application->Terminated())) {
                FModalResult = mrNone;
                continue;
            }
            // Release only posts the deletion, so Hide and the returned result still use a live
            // form.
            if (action == caFree) Release();
            break;
        }
        Hide();
    } catch (...) {
        finish();
        if (HasWidget()) vclSetFormModal(Widget(), false);
        throw;
    }
    finish();
    if (HasWidget()) vclSetFormModal(Widget(), false);
    return FModalResult;
}

void TCustomForm::PaintWindow(HDC dc) {
    // The background is erased before the base class paints.
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
    TWinControl::PaintWindow(dc);
}

// A modal window starts with the mouse free: a control that holds it (a drag, or the double click
// that opened this window) is told to cancel and lets go, or the modal window would never get the
// mouse.
void TCustomForm::CancelMouseCapture() {
    // Captures held by a control are cancelled before the modal window starts.
    if (TControl* captor = GetCaptureControl()) captor->Perform(WM_CANCELMODE);
    SetCaptureControl(nullptr);
}

void TCustomForm::BringToFront() { BringWindowToForeground(); }

void TCustomForm::SendCancelMode(TControl* sender) {
    // Tells the focused control of the active form to cancel its mode, passing the sender as
    // lParam.
    if (FActive && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
}

void TCustomForm::BringWindowToForeground() {
    if (HasWidget()) vclBringFormToFront(Widget());
}

bool TCustomForm::WindowPlacement(RECT& normal, UINT& showCmd) {
    showCmd = FWindowState == wsMaximized ? SW_SHOWMAXIMIZED : FWindowState == wsMinimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    // Outside the normal state the current bounds are the maximized or minimized ones, so the
    // remembered normal place is returned instead.
    normal = FWindowState == wsNormal ? BoundsRect() : FNormalBounds;
    return true;
}

void TCustomForm::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_CLOSE: Close(); return;
    // Returns at once because the form no longer exists after the delete.
    case CM_RELEASE: delete this; return;
    case WM_TIMER:
        // Only the settle timer is handled here; other timer ids go on to the base class.
        if (message.WParam != kNormalBoundsTimerId) break;
        SettleNormalBounds();
        return;
    case CM_DIALOGKEY:
        if (DialogKey(static_cast<WORD>(message.WParam))) {
            // A result of 1 marks the key as used.
            message.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TWinControl::Dispatch(message);
}

// Tab moves the focus through the tab stops (backwards with Shift), an arrow to the next or
// previous sibling of the active control; with Alt held neither, with Ctrl no Tab.
bool TCustomForm::DialogKey(WORD key) {
    // GetKeyState is negative while the key is held down.
    if (GetKeyState(VK_MENU) < 0) return false;
    switch (key) {
    case VK_TAB:
        if (GetKeyState(VK_CONTROL) < 0) return false;
        // Moves forward unless Shift is held.
        SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        // Arrow keys need an active control with a parent, because the move is among that parent's
        // children.
        if (!FActiveControl || !FActiveControl->Parent()) return false;
        FActiveControl->Parent()->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomFrame

TCustomFrame::TCustomFrame(TComponent* owner) : TCustomControl(owner) {
    FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    // The default frame size is 320 by 240.
    SetBounds(0, 0, 320, 240);
}

void TCustomFrame::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// ---------------------------------------------------------------------------------------------
// THintWindow

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    SetColor(clInfoBk);
    SetParentColor(false);
    TControl::SetVisible(false);
}

VclWidget* THintWindow::CreateWidget() { return vclCreateHintWidget(this); }

void THintWindow::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // The style is replaced rather than added to: a borderless-captioned popup with a thin border
    // and no parent.
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle |= WS_EX_TOOLWINDOW;
    params.WindowClass.style |= CS_SAVEBITS;
    params.WndParent = nullptr;
}

TRect THintWindow::CalcHintRect(int maxWidth, const String& hint, void*) {
    TBitmap measure;
    // A 1-by-1 bitmap supplies a DC with the hint's font just for measuring.
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(Font());
    RECT r = Rect(0, 0, maxWidth, 0);
    // With DT_CALCRECT and DT_WORDBREAK the text is wrapped to maxWidth, and r receives the height
    // it needs.
    DrawTextA(measure.Canvas()->Handle(), hint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // The added 6 and 2 pixels leave room for the 2-pixel text inset used in Paint.
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(TRect rect, const String& hint) {
    SetCaption(hint);
    // The window is four pixels taller than asked and stays on the desktop: it moves up, left or
    // right into it, never down.
    rect.bottom += 4;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int desktopLeft = GetSystemMetrics(SM_XVIRTUALSCREEN), desktopTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int desktopRight = desktopLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int desktopBottom = desktopTop + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // For example, on a desktop 1080 high, a hint with top 1070 and height 24 is moved up to 1056.
    if (rect.top + height > desktopBottom) rect.top = desktopBottom - height;
    if (rect.left + width > desktopRight) rect.left = desktopRight - width;
    // The left clamp comes last, so a hint wider than the desktop starts at its left edge.
    if (rect.left < desktopLeft) rect.left = desktopLeft;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // TControl::SetVisible sets the flag without showing a window; the popup is shown explicitly
    // below.
    TControl::SetVisible(true);
    HandleNeeded();
    vclShowPopupWidget(Widget(), rect);
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    TControl::SetVisible(false);
    DestroyHandle();
}

void THintWindow::Dispatch(TMessage& message) {
    if (message.Msg != WM_NCPAINT) {
        TCustomControl::Dispatch(message);
        return;
    }
    // WM_NCPAINT is handled only here: a raised edge is drawn over the whole window and the
    // message is not passed to the base class.
    HDC dc = GetWindowDC(Handle());
    RECT r = Rect(0, 0, Width(), Height());
    DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
    ReleaseDC(Handle(), dc);
}

void THintWindow::Paint() {
    TRect r = ClientRect();
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(r);
    // The text is inset 2 pixels from the top-left corner.
    r.left += 2;
    r.top += 2;
    Canvas()->Font()->SetColor(clInfoText);
    RECT text = r;
    HDC dc = Canvas()->Handle();
    int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, Caption().c_str(), -1, &text, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
    SetBkMode(dc, oldMode);
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    // Builds the default hint window; the factory stored here can be replaced.
    FHintWindowClass = [](TComponent* o) -> THintWindow* { return new THintWindow(o); };
}

TApplication::~TApplication() {
    Destroying();
    // Owned components are destroyed while the hidden window still exists; the window is
    // unregistered last.
    DestroyComponents();
    if (FHandle) winUnregisterWindow(FHandle);
}

void TApplication::Initialize() {
    // Before the first window is published: from then on a desktop or a script may ask us to end.
    InstallTerminationHandler();
    // Creates the hidden application window.
    Handle();
    vclPrepareToolkitApplication([this] {
        // A quit request from the toolkit closes the main form, so its close handlers run.
        if (FMainForm) FMainForm->Close();
    });
}

HWND TApplication::Handle() {
    if (!FHandle) {
        WindowHooks hooks;
        // A hidden window that ignores its messages; bringing it to the foreground brings the main
        // form forward instead.
        hooks.message = [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
        hooks.foreground = [this] {
            if (FMainForm) FMainForm->BringToFront();
        };
        hooks.destroy = [] {};
        hooks.visible = [] { return false; };
        FHandle = winRegisterWindow("TApplication", FTitle, nullptr, std::move(hooks));
    }
    return FHandle;
}

void TApplication::SetTitle(const String& value) {
    FTitle = value;
    if (FHandle) winSetWindowCaption(FHandle, value);
}

void TApplication::InstallTerminationHandler() {
    // Installs once; if socketpair fails the pipe stays at -1 and a later call tries again.
    if (TerminationPipe[0] >= 0) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, TerminationPipe) != 0) return;
    vclWatchReadable(TerminationPipe[0], [this] {
        char byte = 0;
        // Reads the byte the signal handler wrote.
        [[maybe_unused]] auto got = read(TerminationPipe[0], &byte, 1);
        // As the close box would: the main form's close handlers write the settings. Before the
        // loop runs there is no close box yet, and nothing the user did to keep.
        vclRunHandler([this] {
            if (FMainForm && FRunning) FMainForm->Close();
            else Terminate();
        });
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal continue.
    action.sa_flags = SA_RESTART;
    // An interrupt from the terminal and a hang-up of the session end the program as SIGTERM does.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void TApplication::Run() {
    InstallTerminationHandler();
    // A request to end that came while the program was starting ends it before its main form is
    // shown: that form has read no settings yet and must not write them.
    if (TerminationRequested) Terminate();
    if (FTerminated) return;
    // An error of the main form's first show and activation is told like one of any later event,
    // and the program runs on.
    try {
        if (FMainForm) FMainForm->Show();
    } catch (...) {
        HandleException();
    }
    // FRunning tells the termination watcher that a close box exists, so from now on a signal
    // closes the main form.
    FRunning = true;
    while (!FTerminated) {
        try {
            vclRunToolkitLoop();
            // Leaves the loop when the toolkit loop returns without a termination and no main form
            // remains; after an exception the loop starts again.
            if (!FTerminated && !FMainForm) break;
        } catch (...) {
            HandleException();
        }
    }
}

void TApplication::Terminate() {
    FTerminated = true;
    // Sets the flag before leaving the toolkit loop, so Run's loop and modal loops see it.
    vclExitToolkitLoop();
}

void TApplication::ProcessMessages() {
    // Asking the window system costs about a microsecond even when nothing waits, and long
    // operations call this between small steps: within half a millisecond of the last look only
    // the events posted since then are delivered; what the window system sends in that time is
    // taken at the next look, well before anyone could notice.
    using Clock = std::chrono::steady_clock;
    // Starts at the clock's epoch, so the first call always looks at the window system.
    static Clock::time_point lastLook;
    if (Clock::now() - lastLook < std::chrono::microseconds(500)) {
        vclSendPostedEvents();
        return;
    }
    vclProcessToolkitEvents();
    lastLook = Clock::now();
}

void TApplication::ShowException(const std::exception& e) {
    if (OnException) {
        OnException(this, e);
        return;
    }
    String message = e.what();
    // A full stop is added when missing: "Disk full" becomes "Disk full.".
    if (!message.empty() && message.back() != '.') message += '.';
    MessageBox(message, FTitle, MB_OK | MB_ICONERROR);
}

void TApplication::HandleException() {
    const std::exception_ptr current = std::current_exception();
    // Must be called while an exception is being handled; with none it does nothing.
    if (!current) return;
    try {
        std::rethrow_exception(current);
    } catch (const EAbort&) {
        // The silent exception: nothing is shown.
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        const String type = CurrentExceptionTypeName();
        // Exceptions not derived from std::exception are reported with a message that names their
        // demangled type.
        ShowException(Exception("Непредвиденная ошибка программы: исключение типа «" + type + "»"));
    }
}

void TApplication::FormDestroyed(TCustomForm* form) {
    // Forms are destroyed without Application's help, so the main form pointer is cleared here to
    // avoid a dangling pointer.
    if (form == FMainForm) FMainForm = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

// These are the primary screen sizes; WorkAreaRect gives the area that forms are centred and
// clamped in.
int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }

int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::WorkAreaRect() const {
    RECT r{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

void TScreen::SetCursor(TCursor value) {
    if (value == FCursor) return;
    // One override at most: the previous one goes before the next is put up.
    if (FCursor != crDefault) vclRestoreOverrideCursor();
    FCursor = value;
    if (value != crDefault) vclSetOverrideCursor(value);
}

TCustomForm* TScreen::ActiveForm() const {
    // Returns the first active form in creation order, or null when none is active.
    for (TCustomForm* form : FForms)
        if (form->Active()) return form;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

void vclRunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        // Without Application an exception from the handler is swallowed.
        if (Application) Application->HandleException();
    }
}

void InitApplication(int& argc, char** argv) {
    vclCreateToolkitApplication(argc, argv);
    // Delivery of window messages goes through vclRunHandler, so an exception from a handler is
    // reported and does not leave the loop.
    winSetDeliveryGuard(vclRunHandler);
    if (!Screen) Screen = new TScreen(nullptr);
    if (!Application) {
        Application = new TApplication(nullptr);
        // The framework titles the application after the program file.
        String program = argc > 0 && argv[0] ? String(argv[0]) : String();
        auto slash = program.rfind('/');
        if (slash != String::npos) program = program.substr(slash + 1);
        auto dot = program.rfind('.');
        // A leading dot does not count, so ".tool" keeps its name; "/usr/bin/app.bin" gives "app".
        if (dot != String::npos && dot > 0) program = program.substr(0, dot);
        Application->SetTitle(program);
    }
}

void DoneApplication() {
    // Application goes first, so forms it owns can still use Screen while they are destroyed.
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
}

TTaskWindowList DisableTaskWindows(HWND activeWindow) {
    TTaskWindowList list;
    if (!Screen) return list;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        // Skips forms with no widget, hidden forms and the given active window.
        if (!form->HasWidget() || !form->Visible() || (activeWindow && form->Handle() == activeWindow)) continue;
        // A form already off stays for whoever turned it off to turn on.
        if (!vclWidgetEnabled(vclWidgetOf(form))) continue;
        vclEnableWidget(vclWidgetOf(form), false);
        list.push_back(form);
    }
    return list;
}

void EnableTaskWindows(const TTaskWindowList& list) {
    if (!Screen) return;
    for (TCustomForm* form : list) {
        bool alive = false;
        // Only forms still in Screen's list are touched, because a form may have been destroyed
        // while the list was kept; the pointer is compared, never dereferenced, before that check.
        for (int i = 0; i < Screen->FormCount() && !alive; ++i) alive = Screen->Forms(i) == form;
        if (alive && form->HasWidget()) vclEnableWidget(vclWidgetOf(form), true);
    }
}

bool IsAccel(WPARAM key, const String& caption) {
    const String hotkey = GetHotkey(caption);
    if (hotkey.empty()) return false;
    // The comparison ignores case: the caption's hotkey against the key code turned into a UTF-8
    // character.
    return AnsiUpperCase(hotkey) == AnsiUpperCase(UnicodeToUTF8(static_cast<char32_t>(key)));
}

std::function<int(const String& text, const String& caption, UINT flags)> vclMessageBoxHook;

int TApplication::MessageBox(const String& text, const String& caption, UINT flags) {
    // The modal guard lasts for the whole box, whether the hook or the toolkit shows it.
    VclModalWindow modal;
    if (vclMessageBoxHook) return vclMessageBoxHook(text, caption, flags);
    return vclToolkitMessageBox(text, caption, flags);
}
