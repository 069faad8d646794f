#include "qxlib/QXSplitter.h"

#include "vcl/Forms.h"
#include "win/Gdi.h"

#include <algorithm>

namespace {

bool AlignedAcross(TAlign align) { return align == alTop || align == alBottom; }
bool AlignedAlong(TAlign align) { return align == alLeft || align == alRight; }

// The value held between low and high; low wins when the two cross.
int Hold(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

TQXSplitter::TQXSplitter(TComponent* owner) : TCustomPanel(owner) {
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks);
    SetBounds(Left(), Top(), 185, 3);
    SetParentCtl3D(false);
    SetCtl3D(false);
}

// A splitter that goes in the middle of a drag leaves no line and no DC behind.
TQXSplitter::~TQXSplitter() { StopSizing(0, 0, false); }

// ---------------------------------------------------------------------------------------------
// Properties

TControl* TQXSplitter::CheckedSibling(TControl* value) const {
    if (!value || value == this || dynamic_cast<TCustomForm*>(value)) return nullptr;
    return Parent() && Parent()->ContainsControl(value) ? value : nullptr;
}

void TQXSplitter::SetControlFirst(TControl* value) {
    if (value == FControlFirst) return;
    FControlFirst = CheckedSibling(value);
    if (FControlFirst) FControlFirst->FreeNotification(this);
    UpdateState();
}

void TQXSplitter::SetControlSecond(TControl* value) {
    if (value == FControlSecond) return;
    FControlSecond = CheckedSibling(value);
    if (FControlSecond) FControlSecond->FreeNotification(this);
    UpdateState();
}

void TQXSplitter::SetAlign(TAlign value) {
    const TAlign old = Align();
    TCustomPanel::SetAlign(value);
    if (!AlignedAcross(old) && !AlignedAlong(old) && !HasState(csLoading) && !HasState(csReading)) {
        if (AlignedAcross(value)) SetHeight(3);
        else if (AlignedAlong(value)) SetWidth(3);
    }
    if (!FControlFirst && !FControlSecond) SetControlFirst(FindControl());
}

void TQXSplitter::SetFrame(TQXSplitterFrame value) { ChangeProperty(FFrame, value); }
void TQXSplitter::SetBorderColor(TColor value) { ChangeProperty(FBorderColor, value); }
void TQXSplitter::SetBackColor(TColor value) { ChangeProperty(FBackColor, value); }

void TQXSplitter::Notification(TComponent* component, TOperation operation) {
    TCustomPanel::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FControlFirst) SetControlFirst(nullptr);
    else if (component == FControlSecond) SetControlSecond(nullptr);
    // The form's window takes the line's layer with it.
    if (component == FForm) {
        FForm = nullptr;
        FLineDC = nullptr;
    }
}

void TQXSplitter::Loaded() {
    TCustomPanel::Loaded();
    UpdateState();
}

void TQXSplitter::UpdateState() {
    SetCursor(GetCursor());
    Invalidate();
}

int TQXSplitter::GetStyle() const {
    if (!FControlFirst) return 0;
    const TAlign first = FControlFirst->Align();
    const TAlign second = FControlSecond ? FControlSecond->Align() : alNone;
    int style = 0;
    if (AlignedAcross(first)) style = 1;
    else if (first == alClient && AlignedAcross(second)) style = 2;
    else if (AlignedAlong(first)) style = 3;
    else if (first == alClient && AlignedAlong(second)) style = 4;
    if (style == 0) return 0;
    const TControl* sized = style == 2 || style == 4 ? FControlSecond : FControlFirst;
    return sized->Align() == Align() ? style : 0;
}

TCursor TQXSplitter::GetCursor() const {
    switch (GetStyle()) {
    case 1:
    case 2: return crVSplit;
    case 3:
    case 4: return crHSplit;
    default: return crDefault;
    }
}

TCursor TQXSplitter::Cursor() const { return FSizing ? TCustomPanel::Cursor() : GetCursor(); }

TControl* TQXSplitter::FindControl() const {
    if (!Parent()) return nullptr;
    TPoint probe;
    switch (Align()) {
    case alTop: probe = Point(Left(), Top() - 1); break;
    case alBottom: probe = Point(Left(), Top() + Height()); break;
    case alLeft: probe = Point(Left() - 1, Top()); break;
    case alRight: probe = Point(Left() + Width(), Top()); break;
    default: return nullptr;
    }
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* control = Parent()->Controls(i);
        if (control->BoundsRect().Contains(probe)) return control;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Painting

void TQXSplitter::Paint() {
    TCustomPanel::Paint();
    if (!(ControlState() & csLButtonDown)) DrawPanel();
}

void TQXSplitter::DrawPanel() {
    if (HasState(csLoading) || HasState(csReading)) return;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FBackColor);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(FBorderColor);
    const TRect bar = Rect(0, 0, Width(), Height());
    if (FFrame == sfrBox) {
        canvas->Rectangle(bar);
        return;
    }
    canvas->FillRect(bar);
    if (AlignedAlong(Align()) || Align() == alClient) {
        canvas->MoveTo(Width() / 2, 0);
        canvas->LineTo(Width() / 2, Height());
    } else {
        canvas->MoveTo(0, Height() / 2);
        canvas->LineTo(Width(), Height() / 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Dragging

void TQXSplitter::Changing(int x, int y, bool& allowChange) {
    if (OnPosChanging) OnPosChanging(this, x, y, allowChange);
}

void TQXSplitter::Changed() {
    if (OnPosChanged) OnPosChanged(this);
}

void TQXSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomPanel::MouseDown(button, shift, x, y);
    if (HasState(csDesigning) || button != mbLeft || FSizing) return;
    const int style = GetStyle();
    if (style == 0 || !Parent()) return;
    FSizing = true;
    FStyle = style;
    FSavedShowHint = Application->ShowHint();
    Application->SetShowHint(false);
    SetMouseCapture(true);
    FOrigin = Point(x, y);
    StartInverseRect();
}

void TQXSplitter::MouseMove(TShiftState shift, int x, int y) {
    TCustomPanel::MouseMove(shift, x, y);
    if (!MouseCapture() || !FSizing) return;
    bool allowChange = true;
    Changing(x, y, allowChange);
    MoveInverseRect(x, y, allowChange);
}

void TQXSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    StopSizing(x, y, true);
    TCustomPanel::MouseUp(button, shift, x, y);
}

// Losing the mouse in the middle of a drag (another control took it, a modal window opened, the
// splitter was disabled) ends the drag without sizing anything.
void TQXSplitter::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_CAPTURECHANGED:
        // The release of a drag lets the mouse go before MouseUp, with the button already up.
        if (ControlState() & csLButtonDown) StopSizing(0, 0, false);
        break;
    case WM_CANCELMODE: StopSizing(0, 0, false); break;
    default: break;
    }
    TCustomPanel::Dispatch(message);
}

void TQXSplitter::StartInverseRect() {
    const TRect r = Parent()->ClientRect();
    auto toBar = [this](TPoint p) { return ScreenToClient(Parent()->ClientToScreen(p)); };
    FLowest = toBar(Point(r.left + FTopLeftLimit, r.top + FTopLeftLimit));
    FHighest = toBar(Point(r.right - r.left - FBottomRightLimit, r.bottom - r.top - FBottomRightLimit));
    FNoDrop = false;
    FForm = GetParentForm(this);
    if (FForm) {
        FForm->FreeNotification(this);
        FLineDC = GetDCEx(FForm->Handle(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
        TCanvas* canvas = FForm->Canvas();
        canvas->SetHandle(FLineDC);
        const int thickness = FStyle <= 2 ? Height() : Width();
        canvas->Pen()->SetColor(clWhite);
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetWidth(std::max(2, thickness - 2));
        canvas->Pen()->SetMode(pmXor);
    }
    FLineShown = false;
    ShowInverseRect(Width() >> 1, Height() >> 1, LineMode::Show);
}

bool TQXSplitter::CheckPosition(int& x, int& y) const {
    const int left = x - FOrigin.x, top = y - FOrigin.y;
    const int heldLeft = Hold(left, FLowest.x, FHighest.x - Width());
    const int heldTop = Hold(top, FLowest.y, FHighest.y - Height());
    x = heldLeft + FOrigin.x;
    y = heldTop + FOrigin.y;
    return FStyle <= 2 ? heldTop != top : heldLeft != left;
}

void TQXSplitter::MoveInverseRect(int x, int y, bool allowChange) {
    // A refused position keeps the line where it is.
    if (!allowChange) {
        SetCursor(crNoDrop);
        return;
    }
    FNoDrop = CheckPosition(x, y);
    SetCursor(FNoDrop ? crNoDrop : GetCursor());
    ShowInverseRect(x + (Width() >> 1) - FOrigin.x, y + (Height() >> 1) - FOrigin.y, LineMode::Move);
}

// The line runs across the bar's extent through the bar's point (x, y), held inside the parent.
void TQXSplitter::ShowInverseRect(int x, int y, LineMode mode) {
    if (mode == LineMode::Hide) {
        if (FLineShown) DrawSizingLine();
        FLineShown = false;
        return;
    }
    TPoint p = ClientToScreen(FStyle <= 2 ? Point(0, y) : Point(x, 0));
    const TPoint low = Parent()->ClientToScreen(Point(0, 0));
    const TPoint high = Parent()->ClientToScreen(Point(Parent()->ClientWidth() - 1, Parent()->ClientHeight() - 1));
    p.x = Hold(p.x, low.x, high.x);
    p.y = Hold(p.y, low.y, high.y);
    if (mode == LineMode::Move && FLineShown && (FStyle <= 2 ? p.y == FLinePoint.y : p.x == FLinePoint.x)) return;
    if (mode == LineMode::Move && FLineShown) DrawSizingLine();
    FLinePoint = p;
    DrawSizingLine();
    FLineShown = true;
}

void TQXSplitter::DrawSizingLine() {
    if (!FForm || !FLineDC) return;
    TCanvas* canvas = FForm->Canvas();
    const TPoint from = FForm->ScreenToClient(FLinePoint);
    const TPoint barEnd = FForm->ScreenToClient(ClientToScreen(Point(Width(), Height())));
    canvas->MoveTo(from.x, from.y);
    if (FStyle <= 2) canvas->LineTo(barEnd.x, from.y);
    else canvas->LineTo(from.x, barEnd.y);
}

void TQXSplitter::EndInverseRect() {
    ShowInverseRect(0, 0, LineMode::Hide);
    if (FForm) {
        FForm->Canvas()->SetHandle(nullptr);
        if (FLineDC) ReleaseDC(FForm->Handle(), FLineDC);
        FForm->RemoveFreeNotification(this);
    }
    FLineDC = nullptr;
    FForm = nullptr;
    FNoDrop = false;
}

void TQXSplitter::StopSizing(int x, int y, bool apply) {
    if (!FSizing) return;
    FSizing = false;
    if (MouseCapture()) SetMouseCapture(false);
    bool allowChange = apply;
    if (apply) Changing(x, y, allowChange);
    // A refused last position gives way to the last one the line showed.
    if (apply && !allowChange) {
        const TPoint shown = ScreenToClient(FLinePoint);
        x = shown.x - (Width() >> 1) + FOrigin.x;
        y = shown.y - (Height() >> 1) + FOrigin.y;
    }
    EndInverseRect();
    if (apply) ApplySize(x, y);
    Application->SetShowHint(FSavedShowHint);
    SetCursor(GetCursor());
    if (apply) Changed();
}

// The sized control grows by the distance dragged, from its right or bottom edge when it is
// aligned there (the other sibling's alignment does not count), keeps at least one pixel and stops
// 3 pixels short of the room in the parent.
void TQXSplitter::ApplySize(int x, int y) {
    TControl* sized = FStyle == 1 || FStyle == 3 ? FControlFirst : FControlSecond;
    if (!sized || !Parent()) return;
    CheckPosition(x, y);
    int originX = FOrigin.x, originY = FOrigin.y;
    if (sized->Align() == alRight) x = -x, originX = -originX;
    if (sized->Align() == alBottom) y = -y, originY = -originY;
    TWinControl* parent = Parent();
    parent->DisableAlign();
    try {
        if (FStyle <= 2) {
            const int room = parent->ClientHeight() - Height();
            int height = std::max(1, sized->Height() + y - originY);
            if (height >= room) height = room - 3;
            sized->SetHeight(height);
        } else {
            const int room = parent->ClientWidth() - Width();
            int width = std::max(1, sized->Width() + x - originX);
            if (width >= room) width = room - 3;
            sized->SetWidth(width);
        }
    } catch (...) {
        parent->EnableAlign();
        throw;
    }
    parent->EnableAlign();
}
