#include "gmqlib/Gmqlib.h"

#include "win/Windows.h"

int gmqStrToInt(const String& text) { return StrToIntDef(text, 0); }

bool gmqFocusControl(TWinControl* control) {
    if (!control) return false;
    if (!control->Focused() && control->CanFocus()) {
        try {
            control->SetFocus();
        } catch (...) {
        }
    }
    return control->Focused();
}

// ---------------------------------------------------------------------------------------------
// TGMQHintWindow

void TGMQHintWindow::CreateParams(TCreateParams& params) {
    THintWindow::CreateParams(params);
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExA(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT) return;
    // The drop shadow exists from Windows XP (5.1) on.
    if (info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1))
        params.WindowClass.style |= CS_DROPSHADOW;
}

// ---------------------------------------------------------------------------------------------
// TGMQPopupWindow

TGMQPopupWindow::TGMQPopupWindow(TComponent* owner) : TCustomControl(owner) {
    if (auto* parent = dynamic_cast<TWinControl*>(owner)) SetParent(parent);
    SetControlStyle(ControlStyle() | csAcceptsControls | csNoDesignVisible | csReplicatable);
    SetCtl3D(false);
    SetParentCtl3D(false);
    SetVisible(false);
}

void TGMQPopupWindow::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.Style = WS_POPUP | WS_CLIPCHILDREN;
    params.ExStyle = WS_EX_TOOLWINDOW;
    params.WindowClass.style |= CS_SAVEBITS;
}

void TGMQPopupWindow::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_MOUSEACTIVATE:
        message.Result = MA_NOACTIVATE;
        return;
    default:
        TCustomControl::Dispatch(message);
    }
}

// The window is placed through the control's own bounds and visibility, on top of its siblings.
void TGMQPopupWindow::Show(int x, int y) {
    SetBounds(x, y, Width(), Height());
    BringToFront();
    SetVisible(true);
}

void TGMQPopupWindow::Hide() { SetVisible(false); }
