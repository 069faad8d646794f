#include "qxlib/QXTypes.h"

#include "qxlib/Nclr.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"

#include <algorithm>


bool qxMouseNoticeWhileEnabled(TControl* control, const TMessage& message) {
    if (message.Msg != CM_MOUSEENTER && message.Msg != CM_MOUSELEAVE) return false;
    const TNotifyEvent& notice = message.Msg == CM_MOUSEENTER ? control->OnMouseEnter : control->OnMouseLeave;
    if (control->Enabled() && notice) notice(control);
    return true;
}

bool qxHoverNotice(TControl* control, const TMessage& message, bool& hovered, const TNotifyEvent& onEnter,
                   const TNotifyEvent& onLeave) {
    if (message.Msg != CM_MOUSEENTER && message.Msg != CM_MOUSELEAVE) return false;
    hovered = message.Msg == CM_MOUSEENTER;
    if (!control->Enabled()) return true;
    control->Invalidate();
    const TNotifyEvent& notice = hovered ? onEnter : onLeave;
    if (notice) notice(control);
    return true;
}

String qxCaptionText(const TStrings* lines) {
    if (!lines) return String();
    // A line of the list may hold breaks of its own (a lone CR, or CR LF): each break of any kind
    // becomes one CR LF.
    const String trimmed = Trim(lines->Text());
    String text;
    text.reserve(trimmed.size() + trimmed.size() / 8);
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (c != '\r' && c != '\n') {
            text += c;
            continue;
        }
        text += "\r\n";
        if (c == '\r' && i + 1 < trimmed.size() && trimmed[i + 1] == '\n') ++i;
    }
    return text;
}

bool qxDropShadowAvailable(const OSVERSIONINFOA& info) {
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
    return info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1);
}

bool qxDropShadowAvailable() {
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof(info);
    return GetVersionExA(&info) && qxDropShadowAvailable(info);
}

bool qxDropShadowDrawn() {
    BOOL drawn = FALSE;
    return qxDropShadowAvailable() && SystemParametersInfoA(SPI_GETDROPSHADOW, 0, &drawn, 0) && drawn;
}

// ---------------------------------------------------------------------------------------------
// TQXPopupWindow

TQXPopupWindow::TQXPopupWindow(TComponent* owner, bool shadow)
    : TCustomControl(owner), OwnerControl(dynamic_cast<TWinControl*>(owner)), Shadow(shadow) {
    SetControlStyle(ControlStyle() | csAcceptsControls | csNoDesignVisible | csReplicatable);
    SetCtl3D(false);
    SetParentCtl3D(false);
    SetVisible(false);
    SetParent(OwnerControl);
}

void TQXPopupWindow::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.Style = WS_POPUP | WS_CLIPCHILDREN;
    params.ExStyle = WS_EX_TOOLWINDOW;
    params.WindowClass.style |= CS_SAVEBITS;
    if (Shadow && qxDropShadowAvailable()) params.WindowClass.style |= CS_DROPSHADOW;
}

void TQXPopupWindow::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_MOUSEACTIVATE:
        message.Result = MA_NOACTIVATE;
        return;
    default:
        TCustomControl::Dispatch(message);
    }
}

// A pop-up window stands on the screen, so its bounds are screen coordinates.
void TQXPopupWindow::Show(TPoint point) {
    HandleNeeded();
    SetBounds(point.x, point.y, Width(), Height());
    SetVisible(true);
    BringToFront();
}

void TQXPopupWindow::Hide() { SetVisible(false); }

// ---------------------------------------------------------------------------------------------
// TQXCHintWindow

TQXCHintWindow::TQXCHintWindow(TComponent* owner) : THintWindow(owner) {
    Canvas()->Font()->Assign(Font());
}

TQXCHintWindow::TQXCHintWindow(HWND parentWindow) : TQXCHintWindow(static_cast<TComponent*>(nullptr)) {
    FParentWindow = parentWindow;
}

void TQXCHintWindow::CreateParams(TCreateParams& params) {
    THintWindow::CreateParams(params);
    if (FParentWindow) params.WndParent = FParentWindow;
    if (qxDropShadowAvailable()) params.WindowClass.style |= CS_DROPSHADOW;
}

TRect TQXCHintWindow::CalcHintRect(int maxWidth, const String& hint, void*) {
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(Canvas()->Font());
    RECT r = Rect(0, 0, maxWidth, 0);
    DrawTextA(measure.Canvas()->Handle(), hint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    r.right += 6;
    r.bottom += 2;
    return r;
}

void TQXCHintWindow::NCPaint(HDC dc) {
    RECT r = Rect(0, 0, Width(), Height());
    DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
}

// As the custom control paints, but the canvas keeps the font its owner gave it instead of taking
// the control's font.
void TQXCHintWindow::PaintWindow(HDC dc) {
    TCanvas* canvas = Canvas();
    FCanvasFont.Assign(canvas->Font());
    canvas->SetHandle(dc);
    try {
        canvas->Font()->Assign(&FCanvasFont);
        if (!HasState(csLoading)) Paint();
    } catch (...) {
        canvas->SetHandle(nullptr);
        throw;
    }
    canvas->SetHandle(nullptr);
}

void TQXCHintWindow::Paint() {
    if (PaintHook) {
        PaintHook(this);
        return;
    }
    TCanvas* canvas = Canvas();
    const int width = ClientWidth();
    const int height = ClientHeight();
    qxFillLightGradientVert(canvas->Handle(), 0, 0, width, height, ColorToRGB(Color()), true, false);

    TStringList lines;
    lines.SetText(Caption());
    RECT text = Rect(1, 1, width - 1, height - 1);
    SetBkMode(canvas->Handle(), TRANSPARENT);
    for (int i = 0; i < lines.Count(); ++i) {
        const String line = lines[i];
        canvas->Font()->SetColor(i == 0 && lines.Count() > 1 ? clNavy : clBlack);
        // The hint shows a cell's text as it is: an ampersand is a character, as in the
        // measurement, not a prefix. A line that wraps takes the height of all its rows, so the
        // next line starts below them instead of over its second row.
        const int drawn = DrawTextA(canvas->Handle(), line.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
        text.top += std::max(drawn, canvas->TextHeight(line)) + 1;
    }
}

void qxShowCellHint(TQXCHintWindow* hint, TColor color, TFont* font, int maxWidth, TPoint topLeft,
                    const TNotifyEvent& paintHook, const String& text) {
    hint->SetColor(color);
    hint->Canvas()->Font()->Assign(font);
    TRect rect = hint->CalcHintRect(maxWidth, text, nullptr);
    OffsetRect(&rect, topLeft.x, topLeft.y);
    hint->PaintHook = paintHook;
    hint->ActivateHint(rect, text);
}

// ---------------------------------------------------------------------------------------------
// TQXHintWindow

TQXHintWindow::TQXHintWindow(TComponent* owner) : TQXCHintWindow(owner) {}

TQXHintWindow::TQXHintWindow(HWND parentWindow) : TQXCHintWindow(parentWindow) {}

void TQXHintWindow::Paint() {
    if (Application && Application->OnHint) Application->OnHint(this);
    SetColor(qxHintColor);
    TQXCHintWindow::Paint();
}
