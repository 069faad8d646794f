#include "qxlib/QXSlider.h"

#include <algorithm>

namespace {

TQXGradientDirection GradientDirectionOf(TQXElementDirection direction) {
    return direction == qxeHorz ? grdrHorz : grdrVert;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TQXSliderGrad

void TQXSliderGrad::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_MOUSEENTER: FHovered = true; return;
    case CM_MOUSELEAVE: FHovered = false; return;
    default: TQXGrad::Dispatch(message); return;
    }
}

// ---------------------------------------------------------------------------------------------
// TQXSlider

TQXSlider::TQXSlider(TComponent* owner) : TCustomControl(owner) {
    SetColor(clBtnFace);
    SetTabStop(true);
    FTrack = new TQXSliderGrad(this);
    FTrack->SetParent(this);
    FTrack->SetBounds(0, 0, FTrack->Width(), FTrackHeight);
    FThumb = new TQXSliderGrad(this);
    FThumb->SetParent(this);
    FThumb->SetBounds(0, 0, FThumbWidth, FThumbHeight);
    FTrack->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) { TrackMouseDown(button, x, y); };
    FThumb->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        ThumbMouseDown(button, shift, x, y);
    };
    FThumb->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { ThumbMouseMove(x, y); };
    FThumb->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int, int) { ThumbMouseUp(button); };
    SetBounds(0, 0, 20, 23);
}

TQXSlider::~TQXSlider() {
    delete FThumb;
    FThumb = nullptr;
    delete FTrack;
    FTrack = nullptr;
}

int TQXSlider::Maximum() const { return (FDirection == qxdHorz ? Width() : Height()) / FThumbWidth - 1; }

void TQXSlider::Change() {
    if (OnChange) OnChange(this);
}

void TQXSlider::SetPosition(int value) {
    if (value == FPosition || value < 0 || value > Maximum() || FDragging) return;
    FPosition = value;
    DrawThumb();
    Change();
}

void TQXSlider::LayOutForLength() {
    const int last = std::max(0, Maximum());
    const bool moved = FPosition > last;
    if (moved) FPosition = last;
    DrawTrack();
    DrawThumb();
    if (moved) Change();
}

void TQXSlider::SetValue(int value) {
    if (value == Value()) return;
    const int maximum = Maximum();
    int position;
    if (value <= FMinValue) {
        position = 0;
    } else if (value >= FMinValue + FInterval * maximum) {
        position = maximum;
    } else {
        int cell = 0;
        while (cell < maximum && !(FMinValue + cell * FInterval <= value && value <= FMinValue + (cell + 1) * FInterval))
            ++cell;
        if (cell == maximum) return;
        const int below = value - (FMinValue + cell * FInterval);
        const int above = FMinValue + (cell + 1) * FInterval - value;
        position = below >= above ? cell + 1 : cell;
    }
    SetPosition(position);
}

void TQXSlider::SetMinValue(int value) {
    if (ChangeField(FMinValue, value)) Change();
}

void TQXSlider::SetInterval(int value) {
    if (ChangeField(FInterval, value)) Change();
}

void TQXSlider::SetTrackHeight(int value) {
    if (value == FTrackHeight || value <= 4 || value > FThumbHeight) return;
    FTrackHeight = value;
    DrawTrack();
}

void TQXSlider::SetThumbHeight(int value) {
    if (value <= 6 || value < FTrackHeight) return;
    if (ChangeProperty(FThumbHeight, value)) DrawThumb();
}

void TQXSlider::SetThumbWidth(int value) {
    if (value < 5) return;
    if (ChangeProperty(FThumbWidth, value)) LayOutForLength();
}

void TQXSlider::SetTrackDirection(TQXElementDirection value) {
    if (ChangeField(FTrackDirection, value)) DrawTrack();
}
void TQXSlider::SetTrackLightToDark(bool value) {
    if (ChangeField(FTrackLightToDark, value)) DrawTrack();
}
void TQXSlider::SetTrackNormalColor(TColor value) {
    if (ChangeField(FTrackNormalColor, value)) DrawTrack();
}
void TQXSlider::SetTrackActiveColor(TColor value) {
    if (ChangeField(FTrackActiveColor, value)) DrawTrack();
}
void TQXSlider::SetTrackDisableColor(TColor value) {
    if (ChangeField(FTrackDisableColor, value)) DrawTrack();
}
void TQXSlider::SetThumbDirection(TQXElementDirection value) {
    if (ChangeField(FThumbDirection, value)) DrawThumb();
}
void TQXSlider::SetThumbLightToDark(bool value) {
    if (ChangeField(FThumbLightToDark, value)) DrawThumb();
}
void TQXSlider::SetThumbNormalColor(TColor value) {
    if (ChangeField(FThumbNormalColor, value)) DrawThumb();
}
void TQXSlider::SetThumbActiveColor(TColor value) {
    if (ChangeField(FThumbActiveColor, value)) DrawThumb();
}
void TQXSlider::SetThumbDisableColor(TColor value) {
    if (ChangeField(FThumbDisableColor, value)) DrawThumb();
}

// A mark's colour shows only where marks are drawn.
void TQXSlider::SetLongMarkColor(TColor value) {
    if (ChangeField(FLongMarkColor, value) && !FHideMarks) Invalidate();
}
void TQXSlider::SetShortMarkColor(TColor value) {
    if (ChangeField(FShortMarkColor, value) && !FHideMarks) Invalidate();
}
void TQXSlider::SetFirstMarkShort(bool value) {
    if (ChangeField(FFirstMarkShort, value) && !FHideMarks) Invalidate();
}

// Marks at the top or left move track and thumb along with them.
void TQXSlider::SetHideMarks(bool value) {
    if (!ChangeProperty(FHideMarks, value)) return;
    DrawTrack();
    DrawThumb();
}
void TQXSlider::SetDirection(TQXDirection value) {
    if (ChangeProperty(FDirection, value)) LayOutForLength();
}
void TQXSlider::SetMarkLayout(TQXMarkLayout value) {
    if (!ChangeProperty(FMarkLayout, value)) return;
    DrawTrack();
    DrawThumb();
}

int TQXSlider::MarksRoom() const { return FMarkLayout == qxmlTopLeft && !FHideMarks ? 10 : 0; }

int TQXSlider::CellAt(int x, int y) const {
    return (FDirection == qxdHorz ? x : Height() - y) / FThumbWidth;
}

void TQXSlider::DrawTrack() {
    const int cells = Maximum() + 1;
    const int across = (FThumbHeight >> 1) + MarksRoom() - (FTrackHeight >> 1);
    if (FDirection == qxdHorz) FTrack->SetBounds(0, across, cells * FThumbWidth, FTrackHeight);
    else FTrack->SetBounds(across, Height() - cells * FThumbWidth, FTrackHeight, cells * FThumbWidth);
    if (!Enabled()) FTrack->SetGradColor(FTrackDisableColor);
    else FTrack->SetGradColor(Focused() ? FTrackActiveColor : FTrackNormalColor);
    FTrack->SetLightToDark(FTrackLightToDark);
    FTrack->SetDirection(GradientDirectionOf(FTrackDirection));
}

void TQXSlider::DrawThumb() {
    if (!FDragging) {
        if (FDirection == qxdHorz)
            FThumb->SetBounds(FThumbWidth * FPosition, MarksRoom(), FThumbWidth, FThumbHeight);
        else
            FThumb->SetBounds(MarksRoom(), ClientHeight() - FThumbWidth * (FPosition + 1), FThumbHeight, FThumbWidth);
    }
    TColor color;
    if (!Enabled()) color = FThumbDisableColor;
    else if (FThumb->Hovered()) color = (FThumb->ControlState() & csLButtonDown) ? FThumbPressColor : FThumbHoverColor;
    else color = Focused() ? FThumbActiveColor : FThumbNormalColor;
    FThumb->SetGradColor(color);
    FThumb->SetLightToDark(FThumbLightToDark);
    FThumb->SetDirection(GradientDirectionOf(FThumbDirection));
}

TRect TQXSlider::MarksArea() const {
    if (FHideMarks) return TRect();
    const int a = FMarkLayout == qxmlTopLeft ? 0 : FThumbHeight + 5;
    const TRect track = FTrack->BoundsRect();
    return FDirection == qxdHorz ? Rect(track.left, a, track.right, a + 5) : Rect(a, track.top, a + 5, track.bottom);
}

// One mark per cell at its centre, long and short in turn; each first wipes the mark before it.
void TQXSlider::DrawMarks() {
    TCanvas* canvas = Canvas();
    const TRect area = MarksArea();
    const bool horizontal = FDirection == qxdHorz;
    const int a = horizontal ? area.top : area.left;
    auto line = [&](int along, int from, int to, TColor color) {
        canvas->Pen()->SetColor(color);
        if (horizontal) {
            canvas->MoveTo(along, from);
            canvas->LineTo(along, to);
        } else {
            canvas->MoveTo(from, along);
            canvas->LineTo(to, along);
        }
    };
    canvas->Pen()->SetStyle(psSolid);
    for (int j = 0; j <= Maximum(); ++j) {
        const int along = horizontal ? (FThumbWidth >> 1) + j * FThumbWidth : Height() - (FThumbWidth >> 1) - j * FThumbWidth;
        line(along, a, a + 5, Color());
        if ((j % 2 == 0) != FFirstMarkShort) line(along, a, a + 5, FLongMarkColor);
        else line(along, a + 2, a + 4, FShortMarkColor);
    }
}

void TQXSlider::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    if (HasState(csDesigning)) {
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetColor(clSilver);
        canvas->Rectangle(ClientRect());
    } else {
        canvas->FillRect(ClientRect());
    }
    DrawTrack();
    DrawThumb();
    if (!FHideMarks) DrawMarks();
}

void TQXSlider::Loaded() {
    TCustomControl::Loaded();
    Invalidate();
}

void TQXSlider::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS; return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        FHovered = message.Msg == CM_MOUSEENTER;
        if (Enabled()) Invalidate();
        return;
    // Track and thumb take their colours for the focus and the enabled state, and their places
    // for the size, as the message comes.
    case WM_SIZE:
    case CM_ENTER:
    case CM_EXIT:
    case CM_ENABLEDCHANGED:
        TCustomControl::Dispatch(message);
        LayOutForLength();
        Invalidate();
        return;
    default: TCustomControl::Dispatch(message); return;
    }
}

void TQXSlider::TakeFocus() {
    if (Focused() || !TabStop() || !CanFocus()) return;
    SetFocus();
    Update();
}

// Within the marks area, its edges included, a press of any button picks the cell.
void TQXSlider::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (Enabled()) {
        if (button == mbLeft) TakeFocus();
        const TRect area = MarksArea();
        if (!FHideMarks && x >= area.left && x <= area.right && y >= area.top && y <= area.bottom)
            SetPosition(CellAt(x, y));
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TQXSlider::TrackMouseDown(TMouseButton button, int x, int y) {
    if (!Enabled()) return;
    if (button == mbLeft) TakeFocus();
    SetPosition(CellAt(FTrack->Left() + x, FTrack->Top() + y));
}

void TQXSlider::ThumbMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (!Enabled() || button != mbLeft) return;
    TakeFocus();
    DrawThumb();
    FDragging = true;
    FDragOrigin = Point(x, y);
}

// The thumb follows the mouse pixel by pixel within the track; the position waits for the drop.
void TQXSlider::ThumbMouseMove(int x, int y) {
    if (!FDragging) return;
    if (FDirection == qxdHorz) {
        const int left = std::max(0, std::min(FThumb->Left() + x - FDragOrigin.x, FTrack->Width() - FThumbWidth));
        FThumb->SetLeft(left);
    } else {
        const int top = std::max(0, std::min(FThumb->Top() + y - FDragOrigin.y, ClientHeight() - FThumbWidth));
        FThumb->SetTop(top);
    }
}

// The thumb drops into the nearer cell, the lower one when both are as near, and goes to its
// cell's place also when the position stays. A slider disabled during the drag takes no drop.
void TQXSlider::ThumbMouseUp(TMouseButton button) {
    if (FDragging) {
        FDragging = false;
        if (!Enabled()) {
            DrawThumb();
            return;
        }
        FThumb->SetGradColor(FThumbHoverColor);
        const int offset = FDirection == qxdHorz ? FThumb->Left() : ClientHeight() - FThumb->Top() - FThumbWidth;
        int cell = offset / FThumbWidth;
        if (cell < Maximum() && FThumbWidth * (cell + 1) - offset < offset - FThumbWidth * cell) ++cell;
        SetPosition(cell);
        DrawThumb();
        return;
    }
    if (Enabled() && button == mbLeft) DrawThumb();
}

void TQXSlider::KeyDown(WORD& key, TShiftState shift) {
    if (Enabled()) {
        const bool horizontal = FDirection == qxdHorz;
        const bool jump = (shift & ssCtrl) != 0;
        const WORD down = horizontal ? VK_LEFT : VK_DOWN;
        const WORD up = horizontal ? VK_RIGHT : VK_UP;
        if (key == VK_HOME) {
            SetPosition(0);
            key = 0;
        } else if (key == VK_END) {
            SetPosition(Maximum());
            key = 0;
        } else if (key == down) {
            if (FPosition > 0) SetPosition(jump ? 0 : FPosition - 1);
            key = 0;
        } else if (key == up) {
            if (FPosition < Maximum()) SetPosition(jump ? Maximum() : FPosition + 1);
            key = 0;
        }
    }
    TCustomControl::KeyDown(key, shift);
}
