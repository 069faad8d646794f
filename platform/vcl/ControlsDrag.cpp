// Controls, dragging: one drag at a time, from BeginDrag (or a press on a dmAutomatic control) to
// EndDrag or the release of the left button; the control under the mouse is asked whether it accepts
// the source, and the mouse shows whether it does.
#include "vcl/Controls.h"

#include "vcl/Bridge.h"
#include "vcl/QtHost.h"
#include "win/Windows.h"

#include <cstdlib>

namespace {

// The system's drag threshold: a pending drag starts once the mouse has moved farther than this.
constexpr int kDragThreshold = 5;

struct DragState {
    TControl* source = nullptr;
    bool started = false;
    TPoint origin{};  // screen point where the drag was asked for
    int threshold = kDragThreshold;
    TControl* target = nullptr;
    bool accepted = false;
    TPoint targetPoint{};  // the last mouse position in the target's client coordinates
    bool cursorShown = false;
};

DragState* gDrag = nullptr;

TPoint ScreenPoint(TControl* control, const TMessage& message) {
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(message.LParam)));
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(message.LParam)));
    return control->ClientToScreen(Point(x, y));
}

void ShowDragCursor(bool accepted) {
    if (gDrag->cursorShown) vclRestoreOverrideCursor();
    vclSetOverrideCursor(accepted ? crDrag : crNoDrop);
    gDrag->cursorShown = true;
}

void EndDragState() {
    DragState* drag = gDrag;
    gDrag = nullptr;
    if (drag->cursorShown) vclRestoreOverrideCursor();
    // A source going away gives up its capture itself, without telling its own handlers.
    if (!drag->source->HasState(csDestroying) && drag->source->MouseCapture()) drag->source->SetMouseCapture(false);
    delete drag;
}

}  // namespace

bool TControl::Dragging() const { return gDrag && gDrag->source == this; }

void TControl::BeginDrag(bool immediate, int threshold) {
    if (HasState(csDesigning) || gDrag) return;
    TPoint cursor;
    GetCursorPos(&cursor);
    gDrag = new DragState;
    gDrag->source = this;
    gDrag->origin = cursor;
    gDrag->threshold = threshold < 0 ? kDragThreshold : threshold;
    if (!MouseCapture()) SetMouseCapture(true);
    gDrag->started = immediate;
}

void TControl::EndDrag(bool drop) {
    if (!gDrag || gDrag->source != this) return;
    if (!gDrag->started) {
        EndDragState();
        return;
    }
    TControl* target = gDrag->target;
    const TPoint point = gDrag->targetPoint;
    const bool dropped = drop && target && gDrag->accepted;
    EndDragState();
    if (target && !dropped) {
        bool ignored = false;
        target->DragOver(this, point.x, point.y, dsDragLeave, ignored);
    }
    if (dropped) target->DragDrop(this, point.x, point.y);
    DoEndDrag(dropped ? target : nullptr, point.x, point.y);
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    accept = false;
    if (OnDragOver) {
        accept = true;
        OnDragOver(this, source, x, y, state, accept);
    }
}

void TControl::DragDrop(TObject* source, int x, int y) {
    if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::DoEndDrag(TObject* target, int x, int y) {
    if (OnEndDrag) OnEndDrag(this, target, x, y);
}

// The mouse moved to a screen point: the control under it is told (enter, move, or leave for the one
// it left) and decides whether it accepts the source. A handler may end the drag on the way.
void TControl::DragTo(TPoint pos) {
    TControl* source = this;
    TControl* target = FindDragTarget(pos, false);
    TDragState state = dsDragMove;
    if (target != gDrag->target) {
        if (TControl* left = gDrag->target) {
            gDrag->target = nullptr;
            bool ignored = false;
            left->DragOver(source, gDrag->targetPoint.x, gDrag->targetPoint.y, dsDragLeave, ignored);
            if (!gDrag) return;
        }
        gDrag->target = target;
        state = dsDragEnter;
    }
    bool accept = false;
    if (target) {
        gDrag->targetPoint = target->ScreenToClient(pos);
        target->DragOver(source, gDrag->targetPoint.x, gDrag->targetPoint.y, state, accept);
    }
    if (!gDrag) return;
    gDrag->accepted = accept;
    ShowDragCursor(accept);
}

bool TControl::DragMessage(TMessage& message) {
    if (!gDrag) {
        const bool press = message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK;
        if (!press || FDragMode != dmAutomatic || HasState(csDesigning)) return false;
        BeginDrag(true);
        return true;
    }
    if (message.Msg == WM_KEYDOWN && message.WParam == static_cast<WPARAM>(VK_ESCAPE)) {
        gDrag->source->EndDrag(false);
        return true;
    }
    if (gDrag->source != this) return false;
    switch (message.Msg) {
    case WM_MOUSEMOVE: {
        const TPoint pos = ScreenPoint(this, message);
        if (!gDrag->started) {
            if (std::abs(pos.x - gDrag->origin.x) <= gDrag->threshold &&
                std::abs(pos.y - gDrag->origin.y) <= gDrag->threshold)
                return false;
            gDrag->started = true;
        }
        DragTo(pos);
        return false;
    }
    case WM_LBUTTONUP:
        Dispatch(message);
        if (gDrag && gDrag->source == this) EndDrag(true);
        return true;
    default: return false;
    }
}

// A control going away leaves the drag: as its source the drag ends without a drop, as its target
// it is forgotten.
void vclDragControlDestroyed(TControl* control) {
    if (!gDrag) return;
    if (gDrag->source == control) {
        EndDragState();
        return;
    }
    if (gDrag->target == control) {
        gDrag->target = nullptr;
        gDrag->accepted = false;
    }
}

TControl* FindDragTarget(TPoint pos, bool allowDisabled) {
    TControl* control = vclControlAt(pos);
    if (!allowDisabled)
        while (control && !control->Enabled()) control = control->Parent();
    return control;
}
