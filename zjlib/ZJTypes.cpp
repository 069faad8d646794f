#include "zjlib/ZJTypes.h"

#include "win/Windows.h"
#include "zjlib/Fclr.h"

namespace {

// Window classes ask for a drop shadow from Windows XP (NT 5.1) on.
bool DropShadowAvailable() {
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExA(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
    return info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1);
}

// The text without its last character (a whole UTF-8 sequence); empty stays empty.
String WithoutLastCharacter(const String& text) {
    if (text.empty()) return text;
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The framework's hint painting leaves the canvas brush clear after drawing its text; the next
// painting would then not erase the background.
void SolidBrush(TCanvas* canvas) { canvas->Brush()->SetStyle(bsSolid); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TZJFPopupWindow

TZJFPopupWindow::TZJFPopupWindow(TComponent* owner) : TCustomControl(owner) {
    OwnerControl = dynamic_cast<TWinControl*>(owner);
    SetControlStyle(ControlStyle() | csAcceptsControls | csNoDesignVisible | csReplicatable);
    SetCtl3D(false);
    SetParentCtl3D(false);
    SetVisible(false);
    SetParent(OwnerControl);
}

void TZJFPopupWindow::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.Style = WS_POPUP | WS_CLIPCHILDREN;
    params.ExStyle = WS_EX_TOOLWINDOW;
    params.WindowClass.style |= CS_SAVEBITS;
}

void TZJFPopupWindow::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_MOUSEACTIVATE:
        message.Result = MA_NOACTIVATE;
        return;
    default:
        TCustomControl::Dispatch(message);
    }
}

void TZJFPopupWindow::Show(TPoint point) {
    HandleNeeded();
    SetBounds(point.x, point.y, Width(), Height());
    SetVisible(true);
    BringToFront();
}

void TZJFPopupWindow::Hide() { SetVisible(false); }

// ---------------------------------------------------------------------------------------------
// TZJFHintWindow

TZJFHintWindow::TZJFHintWindow(HWND) : THintWindow(nullptr) {}

void TZJFHintWindow::CreateParams(TCreateParams& params) {
    THintWindow::CreateParams(params);
    if (DropShadowAvailable()) params.WindowClass.style |= CS_DROPSHADOW;
}

void TZJFHintWindow::Paint() {
    SolidBrush(Canvas());
    THintWindow::Paint();
}

// ---------------------------------------------------------------------------------------------
// TZJFGradientHint

void TZJFGradientHint::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    zjFillLightGradientVert(canvas->Handle(), client.left, client.top, client.right, client.bottom,
                            ColorToRGB(Color()), true, false);

    const String caption = Caption();
    const std::size_t lineFeed = caption.find('\n');
    const int oldMode = SetBkMode(canvas->Handle(), TRANSPARENT);
    if (lineFeed == String::npos) {
        RECT r = client;
        DrawTextA(canvas->Handle(), caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        RECT r = client;
        r.left += 2;

        TFont* font = canvas->Font();
        const String name = font->Name();
        const int size = font->Size();
        const TColor color = font->Color();
        font->SetColor(static_cast<TColor>(0x4080FF));
        font->SetSize(8);
        font->SetName("Arial");
        font->SetStyle(font->Style() + fsBold);
        DrawTextA(canvas->Handle(), name.c_str(), -1, &r, DT_SINGLELINE);

        font->SetColor(color);
        font->SetName(name);
        font->SetSize(size);
        font->SetStyle(font->Style() - fsBold);
        canvas->Refresh();

        // The sample ends with a blank that is not drawn.
        const String sample = WithoutLastCharacter(caption.substr(lineFeed + 1));
        r.top = r.bottom - canvas->TextHeight(sample) - 1;
        r.left = client.left;
        // Selecting the canvas's brush again after the refresh makes the background opaque; the
        // sample stands on the gradient like the name.
        HDC dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, sample.c_str(), -1, &r, DT_SINGLELINE);
    }
    SetBkMode(canvas->Handle(), oldMode);
}

// ---------------------------------------------------------------------------------------------
// TZJHintWindow

TZJHintWindow::TZJHintWindow(HWND) : THintWindow(nullptr) {}

void TZJHintWindow::CreateParams(TCreateParams& params) {
    THintWindow::CreateParams(params);
    if (DropShadowAvailable()) params.WindowClass.style |= CS_DROPSHADOW;
}

void TZJHintWindow::Paint() {
    SolidBrush(Canvas());
    THintWindow::Paint();
    if (PaintHook) PaintHook(this);
}

void TZJHintWindow::NCPaint(HDC dc) {
    RECT r = Rect(0, 0, Width(), Height());
    DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
}
