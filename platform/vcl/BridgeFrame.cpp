// The toolkit's side of a window whose control keeps its non-client frame itself (a grid, a list
// box): the frame around a client window in which the control paints and follows the mouse.
#include "vcl/Bridge_p.h"

#include "win/Gdi_p.h"
#include "win/Windows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The client window: the control's own mouse and paint messages. The mouse entering or leaving the
// control is the frame window's affair.
class VclFramedClient : public VclWidget {
public:
    VclFramedClient(TControl* control, QWidget* parent) : VclWidget(control, parent) { setFocusPolicy(Qt::NoFocus); }

protected:
    void enterEvent(QEnterEvent*) override {}
    void leaveEvent(QEvent*) override {}
};

class VclFramedWindow : public VclWidget {
public:
    VclFramedWindow(TControl* control, QWidget* parent)
        : VclWidget(control, parent), FClient(new VclFramedClient(control, this)) {}

    QWidget* ClientWidget() override { return FClient; }
    void Detach() override {
        VclWidget::Detach();
        FClient->Detach();
    }
    void SetMargins(const TRect& margins) {
        FMargins = margins;
        PlaceClient();
    }
    void InvalidateClient() { FClient->update(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!FControl) return;
        QPainter painter(this);
        VclPaintingNow painting(this, &painter);
        HDC dc = gdiCreatePainterDC(&painter);
        FControl->Perform(WM_NCPAINT, reinterpret_cast<WPARAM>(dc), 0);
        gdiDeleteDC(dc);
    }
    void resizeEvent(QResizeEvent* event) override {
        VclWidget::resizeEvent(event);
        PlaceClient();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (!FControl || event->button() != Qt::LeftButton) return;
        const TPoint screen = ScreenPoint(event);
        const LRESULT hit = FControl->Perform(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        FControl->Perform(WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!FControl) return;
        HWND handle = Handle();
        if (winScrollBarTracking(handle)) {
            winScrollBarTrackMove(handle, WindowPoint(event));
            return;
        }
        const TPoint screen = ScreenPoint(event);
        const LRESULT hit = FControl->Perform(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        FControl->Perform(WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!FControl) return;
        HWND handle = Handle();
        if (winScrollBarTracking(handle)) winScrollBarTrackEnd(handle, WindowPoint(event));
    }
    // A turn the client window has passed on because the control left it unhandled goes on to the
    // control's parent, not to the control a second time.
    void wheelEvent(QWheelEvent* event) override {
        if (FClient->geometry().contains(event->position().toPoint())) event->ignore();
        else VclWidget::wheelEvent(event);
    }

private:
    HWND Handle() const { return static_cast<TWinControl*>(FControl)->Handle(); }
    void PlaceClient() {
        FClient->setGeometry(FMargins.left, FMargins.top, std::max(0, width() - FMargins.left - FMargins.right),
                             std::max(0, height() - FMargins.top - FMargins.bottom));
    }
    static TPoint WindowPoint(QMouseEvent* event) {
        const QPoint p = event->position().toPoint();
        return Point(p.x(), p.y());
    }
    // Screen points as the framework places the window, so that the control finds its parts again.
    TPoint ScreenPoint(QMouseEvent* event) const {
        const TPoint window = FControl->TControl::ClientOrigin();
        const TPoint p = WindowPoint(event);
        return Point(window.x + p.x, window.y + p.y);
    }

    VclFramedClient* FClient;
    TRect FMargins;
};

}  // namespace

VclWidget* vclCreateFramedWidget(TWinControl* control, VclWidget* parent) {
    return new VclFramedWindow(control, parent ? parent->ClientWidget() : nullptr);
}

void vclSetFramedMargins(VclWidget* widget, const TRect& margins) {
    static_cast<VclFramedWindow*>(widget)->SetMargins(margins);
}

void vclInvalidateFramedClient(VclWidget* widget) { static_cast<VclFramedWindow*>(widget)->InvalidateClient(); }
