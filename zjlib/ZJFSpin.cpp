#include "zjlib/ZJFSpin.h"

#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"
#include "zjlib/Fclr.h"
#include "zjlib/ZJFEdit.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr TColor kDisabledColor = static_cast<TColor>(0x808080);
constexpr unsigned kFirstRepeat = 400;
constexpr unsigned kNextRepeats = 100;
constexpr int kButtonWidth = 17;

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Where a value steps to: kept within the integers instead of wrapping round.
int Saturated(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

int TextMetricHeight(HDC dc) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    return metrics.tmHeight;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TZJFTimerSpeedButton

TZJFTimerSpeedButton::TZJFTimerSpeedButton(TComponent* owner) : TSpeedButton(owner) {}

TZJFSpinButton* TZJFTimerSpeedButton::SpinButton() const { return dynamic_cast<TZJFSpinButton*>(Owner()); }

void TZJFTimerSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TSpeedButton::MouseDown(button, shift, x, y);
    if (!Enabled() || !FRepeatAllowed) return;
    if (!FRepeatTimer) {
        FRepeatTimer = new TTimer(this);
        FRepeatTimer->SetEnabled(false);
        FRepeatTimer->OnTimer = [this](TObject*) { TimerExpired(); };
    }
    FRepeatTimer->SetInterval(kFirstRepeat);
    FRepeatTimer->SetEnabled(true);
}

void TZJFTimerSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TSpeedButton::MouseUp(button, shift, x, y);
    if (Enabled() && FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

// Clicks only while the button is held down under the pointer; a click that fails stops the
// repetition.
void TZJFTimerSpeedButton::TimerExpired() {
    FRepeatTimer->SetInterval(kNextRepeats);
    if (State() != bsDown || !MouseCapture()) return;
    try {
        Click();
    } catch (...) {
        FRepeatTimer->SetEnabled(false);
        throw;
    }
}

void TZJFTimerSpeedButton::ChooseColours(TColor& frame, TColor& face, TColor& mark) const {
    const TZJFSpinButton* spin = SpinButton();
    const bool live = Enabled() && !HasState(csDesigning);
    if (live && spin->MouseOver()) {
        frame = spin->BorderMouseColor();
        face = spin->BtnMouseColor();
        mark = State() == bsDown ? spin->MarkDownColor() : spin->MarkMouseColor();
    } else if (live && spin->IsFocused()) {
        frame = spin->BorderActiveColor();
        face = spin->BtnActiveColor();
        mark = spin->MarkActiveColor();
    } else {
        frame = spin->BorderInactiveColor();
        face = spin->BtnInactiveColor();
        mark = live ? spin->MarkInactiveColor() : kDisabledColor;
    }
}

// A small triangle around the middle: three rows of 1, 3 and 5 pixels.
void TZJFTimerSpeedButton::DrawArrow(TColor mark) {
    TCanvas* canvas = Canvas();
    const int cx = Width() / 2;
    int cy = Height() / 2;
    auto row = [&](int y, int halfWidth) {
        for (int x = cx - halfWidth; x <= cx + halfWidth; ++x) canvas->SetPixels(x, y, mark);
    };
    if (IsUpButton()) {
        if (Height() % 2 == 0) --cy;
        row(cy - 1, 0);
        row(cy, 1);
        row(cy + 1, 2);
    } else {
        row(cy - 1, 2);
        row(cy, 1);
        row(cy + 1, 0);
    }
}

void TZJFTimerSpeedButton::Paint() {
    TZJFSpinButton* spin = SpinButton();
    if (HasState(csLoading) || !Parent() || !spin) return;
    TColor frame, face, mark;
    ChooseColours(frame, face, mark);
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetColor(frame);
    canvas->Brush()->SetColor(face);
    canvas->Rectangle(0, 0, Width(), Height());
    if (spin->Gradient())
        zjFillLightGradientVert(canvas->Handle(), 1, 1, Width() - 1, Height() - 1, face, !IsUpButton(), false);
    // An even pair reads as one body: the line where the two meet takes the face colour.
    if (spin->Height() % 2 == 0) {
        const int y = IsUpButton() ? Height() - 1 : 0;
        canvas->Pen()->SetColor(face);
        canvas->MoveTo(1, y);
        canvas->LineTo(Width() - 1, y);
    }
    DrawArrow(mark);
}

// ---------------------------------------------------------------------------------------------
// TZJFSpinButton

TZJFSpinButton::TZJFSpinButton(TComponent* owner) : TWinControl(owner) {
    FUpButton = CreateButton(0);
    FDownButton = CreateButton(1);
    FFocusedButton = FUpButton;
    SetBounds(0, 0, 17, 22);
}

TZJFTimerSpeedButton* TZJFSpinButton::CreateButton(int tag) {
    auto* button = new TZJFTimerSpeedButton(this);
    button->SetTag(tag);
    button->SetRepeatAllowed(true);
    button->SetParent(this);
    button->OnMouseDown = [this](TObject* sender, TMouseButton pressed, TShiftState, int, int) {
        ButtonPressed(sender, pressed);
    };
    button->OnClick = [this](TObject* sender) { ButtonClicked(sender); };
    return button;
}

void TZJFSpinButton::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    AdjustButtons();
}

void TZJFSpinButton::Loaded() {
    TWinControl::Loaded();
    AdjustButtons();
}

void TZJFSpinButton::AdjustButtons() {
    if (!FUpButton || !FDownButton) return;
    const int width = std::max(Width(), 15);
    if (width != Width()) TWinControl::SetBounds(Left(), Top(), width, Height());
    const int upHeight = Height() / 2;
    FUpButton->SetBounds(0, 0, width, upHeight);
    const int downTop = upHeight + (Height() % 2);
    FDownButton->SetBounds(0, downTop, width, Height() - downTop);
}

void TZJFSpinButton::RepaintButtons() {
    if (FUpButton) FUpButton->Invalidate();
    if (FDownButton) FDownButton->Invalidate();
}

void TZJFSpinButton::ChangeColour(TColor& field, TColor value) {
    if (ChangeField(field, value)) RepaintButtons();
}

void TZJFSpinButton::SetGradient(bool value) {
    if (ChangeField(FGradient, value)) RepaintButtons();
}

void TZJFSpinButton::SetFocusControl(TWinControl* value) {
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value) value->FreeNotification(this);
}

void TZJFSpinButton::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

bool TZJFSpinButton::CanTakeFocus(TWinControl* control) const {
    return control->TabStop() && control->CanFocus() && !control->Focused();
}

void TZJFSpinButton::SetFocusedButton(TZJFTimerSpeedButton* button) {
    if (!TabStop() || !CanFocus() || button == FFocusedButton) return;
    FFocusedButton->SetFocusMark(false);
    FFocusedButton = button;
    if (Focused()) {
        FFocusedButton->SetFocusMark(true);
        RepaintButtons();
    }
}

void TZJFSpinButton::ButtonPressed(TObject* sender, TMouseButton button) {
    if (button != mbLeft || !Enabled()) return;
    SetFocusedButton(static_cast<TZJFTimerSpeedButton*>(sender));
    if (FFocusControl && CanTakeFocus(FFocusControl)) FFocusControl->SetFocus();
    else if (CanTakeFocus(this)) SetFocus();
}

void TZJFSpinButton::ButtonClicked(TObject* sender) {
    const TNotifyEvent& event = sender == FUpButton ? OnUpClick : OnDownClick;
    if (event) event(this);
}

void TZJFSpinButton::KeyDown(WORD& key, TShiftState shift) {
    switch (key) {
    case VK_SPACE: ButtonClicked(FFocusedButton); break;
    case VK_UP:
    case VK_DOWN:
        SetFocusedButton(key == VK_UP ? FUpButton : FDownButton);
        ButtonClicked(key == VK_UP ? FUpButton : FDownButton);
        break;
    default: break;
    }
    TWinControl::KeyDown(key, shift);
}

void TZJFSpinButton::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS; return;
    case CM_ENABLEDCHANGED:
        TWinControl::Dispatch(message);
        FUpButton->SetEnabled(Enabled());
        FDownButton->SetEnabled(Enabled());
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TWinControl::Dispatch(message);
        FFocusedButton->SetFocusMark(message.Msg == WM_SETFOCUS);
        RepaintButtons();
        return;
    default: break;
    }
    TWinControl::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// TZJFSpinEdit

TZJFSpinEdit::TZJFSpinEdit(TComponent* owner) : TCustomEdit(owner) {
    FControlStyle &= ~static_cast<unsigned>(csSetCaption);
    SetText("0");
    FButton = new TZJFSpinButton(this);
    FButton->SetBounds(0, 0, kButtonWidth, 19);
    FButton->SetParent(this);
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](TObject* sender) { UpClick(sender); };
    FButton->OnDownClick = [this](TObject* sender) { DownClick(sender); };
    PlaceButton();
}

// A run of digits too large for an integer reads as the integer's end on its side, so that a
// number typed too long lands on the nearer limit rather than on MinValue.
int TZJFSpinEdit::Value() {
    const String text = Text();
    int value = 0;
    if (TryStrToInt(text, value)) return value;
    if (IsDigitRun(text)) return CheckValue(text[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max());
    return FMinValue;
}

bool TZJFSpinEdit::IsDigitRun(const String& text) {
    const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > first &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void TZJFSpinEdit::SetValue(int value) { SetText(IntToStr(CheckValue(value))); }

int TZJFSpinEdit::CheckValue(int value) const {
    if (FMaxValue == FMinValue) return value;
    if (value < FMinValue) return FMinValue;
    if (value > FMaxValue) return FMaxValue;
    return value;
}

void TZJFSpinEdit::Step(int direction) {
    if (!Enabled()) return;
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    SetValue(Saturated(static_cast<std::int64_t>(Value()) + static_cast<std::int64_t>(direction) * FIncrement));
}

void TZJFSpinEdit::UpClick(TObject*) { Step(1); }

void TZJFSpinEdit::DownClick(TObject*) { Step(-1); }

bool TZJFSpinEdit::IsKey(int vk) { return GetKeyState(vk) < 0; }

bool TZJFSpinEdit::NumKeyDown() { return FUseNumKeys && (IsKey(VK_ADD) || IsKey(VK_SUBTRACT)); }

bool TZJFSpinEdit::IsValidChar(char32_t key) {
    if (NumKeyDown()) return false;
    if (IsDigit(key)) return true;
    if (key == 8) return !Text().empty();
    if (key != U'+' && key != U'-') return false;
    if (Text().find(static_cast<char>(key)) != String::npos) return false;
    if (SelStart() != 0 && SelLength() == 0) return false;
    return key == U'+' || FMinValue < 0 || (FMinValue == 0 && FMaxValue == 0);
}

void TZJFSpinEdit::KeyDown(WORD& key, TShiftState shift) {
    if (shift & ssCtrl) {
        const bool selected = SelLength() != 0;
        if (key == 'C' && selected) Perform(WM_COPY);
        else if (key == 'V') Perform(WM_PASTE);
        else if (key == 'X' && selected) Perform(WM_CUT);
    } else if ((FUseNumKeys && key == VK_ADD) || (FUseArrowKeys && key == VK_UP)) {
        key = 0;
        UpClick(this);
    } else if ((FUseNumKeys && key == VK_SUBTRACT) || (FUseArrowKeys && key == VK_DOWN)) {
        key = 0;
        DownClick(this);
    }
    TCustomEdit::KeyDown(key, shift);
}

// Digits and Backspace pass; a minus only first, once, and while a limit is negative. Whatever is
// swallowed does not reach OnKeyPress.
void TZJFSpinEdit::KeyPress(char32_t& key) {
    bool passes = IsDigit(key) || key == 8;
    if (key == U'-')
        passes = Text().find('-') == String::npos && SelStart() == 0 && !(FMinValue >= 0 && FMaxValue >= 0);
    if (NumKeyDown() && (key == U'+' || key == U'-')) passes = false;
    if (!passes) {
        key = 0;
        return;
    }
    TCustomEdit::KeyPress(key);
}

void TZJFSpinEdit::Change() {
    TCustomEdit::Change();
    if (OnChange) OnChange(this);
}

void TZJFSpinEdit::DoEnter() { TWinControl::DoEnter(); }

// Entering from another control selects the whole text; coming back from another window restores
// the selection it had.
void TZJFSpinEdit::FocusTaken() {
    FButton->SetIsFocused(true);
    RepaintAll();
    if (!AutoSelect() || GetKeyState(VK_LBUTTON) < 0) return;
    Application->ProcessMessages();
    if (FSavedSelStart < 0 || FSavedSelLength < 0) {
        SelectAll();
    } else {
        SetSelStart(FSavedSelStart);
        SetSelLength(FSavedSelLength);
    }
}

void TZJFSpinEdit::FocusLost() {
    FButton->SetIsFocused(false);
    RepaintAll();
    FSavedSelStart = SelStart();
    FSavedSelLength = SelLength();
    if (HideSelection()) SetSelStart(0);
}

// Entering again from another control selects the whole text, as it is then. OnExit sees the text
// as typed; the value is kept within the limits afterwards.
void TZJFSpinEdit::Exited() {
    FSavedSelStart = 0;
    FSavedSelLength = -1;
    if (OnExit) OnExit(this);
    int parsed = 0;
    const bool tooLarge = IsDigitRun(Text()) && !TryStrToInt(Text(), parsed);
    const int value = Value();
    // A number too large is shown as the value it reads as.
    if (CheckValue(value) != value || tooLarge) SetValue(value);
    if (Text().empty()) SetText(IntToStr(FMinValue));
}

void TZJFSpinEdit::MouseCrossed(bool entered) {
    FMouseOver = entered;
    if (!Enabled()) return;
    FButton->SetMouseOver(entered);
    RepaintAll();
    const TNotifyEvent& event = entered ? OnMouseEnter : OnMouseLeave;
    if (event) event(this);
}

int TZJFSpinEdit::GetMinHeight() {
    HDC dc = GetDC(nullptr);
    const int systemHeight = TextMetricHeight(dc);
    HGDIOBJ previous = SelectObject(dc, Font()->Handle());
    const int fontHeight = TextMetricHeight(dc);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return (std::min(systemHeight, fontHeight) + fontHeight) / 4 + 4 * GetSystemMetrics(SM_CYBORDER) + 2;
}

void TZJFSpinEdit::PlaceButton() {
    if (!FButton) return;
    if (Height() < GetMinHeight()) {
        SetHeight(GetMinHeight());
    } else {
        FButton->SetBounds(Width() - FButton->Width() - 4, 0, FButton->Width(), Height() - 4);
        SetEditRect();
    }
    FButton->RepaintButtons();
}

void TZJFSpinEdit::WidgetCreated() {
    TCustomEdit::WidgetCreated();
    SetEditRect();
}

void TZJFSpinEdit::SetEditRect() {
    if (!FButton || !HasWidget()) return;
    RECT r = Rect(0, 0, ClientWidth() - FButton->Width() - 2, ClientHeight() + 1);
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TZJFSpinEdit::RepaintAll() {
    Invalidate();
    FButton->RepaintButtons();
}

void TZJFSpinEdit::DrawFlatBorder() {
    zjDrawFlatBorder(this, FColours.FrameColour(this, Focused(), FMouseOver), FColours.InnerLineColour(this));
}

void TZJFSpinEdit::Dispatch(TMessage& message) {
    // The state colours take the focus only at run time.
    const bool focused = Focused() && !HasState(csDesigning);
    const auto inherited = [&] { TCustomEdit::Dispatch(message); };
    if (zjFlatPaint(this, message, FColours, focused, inherited, [this] { DrawFlatBorder(); })) return;
    switch (message.Msg) {
    case WM_SIZE:
        TCustomEdit::Dispatch(message);
        PlaceButton();
        return;
    case WM_SETFOCUS:
        TCustomEdit::Dispatch(message);
        FocusTaken();
        return;
    case WM_KILLFOCUS:
        TCustomEdit::Dispatch(message);
        FocusLost();
        return;
    case WM_CUT:
    case WM_PASTE:
        if (FEditorEnabled && !ReadOnly()) TCustomEdit::Dispatch(message);
        return;
    case CM_ENABLEDCHANGED:
        TCustomEdit::Dispatch(message);
        FButton->SetEnabled(Enabled());
        RepaintAll();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: MouseCrossed(message.Msg == CM_MOUSEENTER); return;
    case CM_EXIT:
        TCustomEdit::Dispatch(message);
        Exited();
        return;
    default: break;
    }
    TCustomEdit::Dispatch(message);
}

// ---- Colours shared with the button ---------------------------------------------------------

void TZJFSpinEdit::ChangeShared(TColor& field, TColor value, void (TZJFSpinButton::*setter)(TColor)) {
    if (!ChangeField(field, value)) return;
    (FButton->*setter)(value);
    RepaintAll();
}

void TZJFSpinEdit::ChangeButtonColour(TColor value, TColor (TZJFSpinButton::*getter)() const,
                                      void (TZJFSpinButton::*setter)(TColor)) {
    if ((FButton->*getter)() == value) return;
    (FButton->*setter)(value);
    RepaintAll();
}

void TZJFSpinEdit::SetBorderMouseColor(TColor value) {
    ChangeShared(FColours.BorderMouseColor, value, &TZJFSpinButton::SetBorderMouseColor);
}

void TZJFSpinEdit::SetBorderActiveColor(TColor value) {
    ChangeShared(FColours.BorderActiveColor, value, &TZJFSpinButton::SetBorderActiveColor);
}

void TZJFSpinEdit::SetBorderInactiveColor(TColor value) {
    ChangeShared(FColours.BorderInactiveColor, value, &TZJFSpinButton::SetBorderInactiveColor);
}

void TZJFSpinEdit::SetGradient(bool value) {
    if (!ChangeField(FGradient, value)) return;
    FButton->SetGradient(value);
    RepaintAll();
}

void TZJFSpinEdit::SetMarkMouseColor(TColor value) {
    ChangeButtonColour(value, &TZJFSpinButton::MarkMouseColor, &TZJFSpinButton::SetMarkMouseColor);
}

void TZJFSpinEdit::SetMarkActiveColor(TColor value) {
    ChangeButtonColour(value, &TZJFSpinButton::MarkActiveColor, &TZJFSpinButton::SetMarkActiveColor);
}

void TZJFSpinEdit::SetMarkInactiveColor(TColor value) {
    ChangeButtonColour(value, &TZJFSpinButton::MarkInactiveColor, &TZJFSpinButton::SetMarkInactiveColor);
}

void TZJFSpinEdit::SetMarkDownColor(TColor value) {
    ChangeButtonColour(value, &TZJFSpinButton::MarkDownColor, &TZJFSpinButton::SetMarkDownColor);
}

void TZJFSpinEdit::SetBtnMouseColor(TColor value) {
    ChangeButtonColour(value, &TZJFSpinButton::BtnMouseColor, &TZJFSpinButton::SetBtnMouseColor);
}

void TZJFSpinEdit::SetBtnActiveColor(TColor value) {
    ChangeButtonColour(value, &TZJFSpinButton::BtnActiveColor, &TZJFSpinButton::SetBtnActiveColor);
}

void TZJFSpinEdit::SetBtnInactiveColor(TColor value) {
    ChangeButtonColour(value, &TZJFSpinButton::BtnInactiveColor, &TZJFSpinButton::SetBtnInactiveColor);
}
