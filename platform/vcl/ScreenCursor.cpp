#include "vcl/ScreenCursor.h"

#include <QApplication>
#include <QCursor>

namespace {

TCursor ScreenCursor = crDefault;

Qt::CursorShape ShapeOf(TCursor cursor) {
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

TCursor vclScreenCursor() { return ScreenCursor; }

void vclSetScreenCursor(TCursor value) {
    if (value == ScreenCursor) return;
    // One override at most: the previous one goes before the next is put up.
    if (ScreenCursor != crDefault) QApplication::restoreOverrideCursor();
    ScreenCursor = value;
    if (value != crDefault) QApplication::setOverrideCursor(QCursor(ShapeOf(value)));
}
