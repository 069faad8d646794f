// The application's hints of controls: which control the mouse rests on, the pauses, and the one
// hint window the application shows them in.
#include "vcl/Forms.h"

#include "win/Windows.h"

#include <algorithm>

namespace {

// Below the cursor's hot spot, clear of the arrow.
constexpr int kCursorMargin = 20;
constexpr UINT_PTR kHintTimerId = 0x4854;

bool IsButtonDown(UINT msg) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: return true;
    default: return false;
    }
}

// The part of a hint shown over the control: up to the first "|".
String ShortHint(const String& hint) { return hint.substr(0, hint.find('|')); }

TControl* HintTarget(TControl* control) {
    if (!control || !control->ShowHint() || ShortHint(control->Hint()).empty()) return nullptr;
    return control;
}

}  // namespace

void TApplication::HintMouseMessage(TControl* control, const TMessage& message) {
    if (message.Msg == CM_MOUSELEAVE) {
        if (control == FHintControl) CancelHint();
        return;
    }
    if (IsButtonDown(message.Msg)) {
        // The control stays the hint's, so that moving on over it shows nothing until the mouse
        // has been somewhere else.
        HideHint();
        StopHintTimer();
        return;
    }
    if (message.Msg != WM_MOUSEMOVE) return;
    TControl* target = FShowHint ? HintTarget(control) : nullptr;
    if (target == FHintControl) return;
    const bool wasShowing = FHintShowing;
    HideHint();
    SetHintControl(target);
    if (target) StartHintTimer(wasShowing ? FHintShortPause : FHintPause);
    else StopHintTimer();
}

void TApplication::CancelHint() {
    HideHint();
    StopHintTimer();
    SetHintControl(nullptr);
}

void TApplication::SetHintControl(TControl* control) {
    if (FHintControl == control) return;
    if (FHintControl) FHintControl->RemoveFreeNotification(this);
    FHintControl = control;
    if (FHintControl) FHintControl->FreeNotification(this);
}

void TApplication::StartHintTimer(int milliseconds) {
    FHintTimer = SetTimer(Handle(), kHintTimerId, static_cast<UINT>(std::max(milliseconds, 1)),
                          [](HWND, UINT, UINT_PTR, DWORD) {
                              if (Application) Application->HintTimerExpired();
                          });
}

void TApplication::StopHintTimer() {
    if (!FHintTimer) return;
    KillTimer(Handle(), FHintTimer);
    FHintTimer = 0;
}

void TApplication::HintTimerExpired() {
    StopHintTimer();
    if (FHintShowing) {
        HideHint();
        return;
    }
    ShowHintNow();
}

void TApplication::ShowHintNow() {
    if (!FHintControl || !FShowHint) return;
    const String hint = ShortHint(FHintControl->Hint());
    if (!FHintWindow) {
        FHintWindow = CreateHintWindow(this);
        FHintWindow->FreeNotification(this);
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    TRect r = FHintWindow->CalcHintRect(Screen->Width(), hint, nullptr);
    OffsetRect(&r, cursor.x, cursor.y + kCursorMargin);
    FHintWindow->ActivateHint(r, hint);
    FHintShowing = true;
    StartHintTimer(FHintHidePause);
}

void TApplication::HideHint() {
    if (!FHintShowing) return;
    FHintShowing = false;
    if (FHintWindow) FHintWindow->ReleaseHandle();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FHintControl) CancelHint();
    if (component == FHintWindow) {
        FHintWindow = nullptr;
        FHintShowing = false;
    }
}
