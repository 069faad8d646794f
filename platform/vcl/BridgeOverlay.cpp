// The layers that a window's locked DC (GetDCEx with DCX_LOCKWINDOWUPDATE) draws on: rubber-band
// lines drawn with an XOR pen across a window and all its children.
#include "vcl/Bridge_p.h"

#include "win/Gdi_p.h"

#include <QPainter>

namespace {

// A widget over the whole client area, above every child, that takes no input and paints nothing
// of its own: its image starts black, what is drawn on it through its DC is kept there, and each
// painting XORs the image onto what the window and its children painted beneath. Black leaves them
// as they are, so the window goes on painting itself under the layer.
class VclOverlay : public QWidget {
public:
    VclOverlay(QWidget* client, const QRect& area)
        : QWidget(client), FLayer(area.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32) {
        FLayer.fill(0);
        FDC = gdiCreateImageDC(&FLayer, [this] { update(); });
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(area);
        show();
        raise();
    }
    ~VclOverlay() override { gdiDeleteDC(FDC); }
    VclOverlay(const VclOverlay&) = delete;
    VclOverlay& operator=(const VclOverlay&) = delete;

    HDC DC() const { return FDC; }

protected:
    void paintEvent(QPaintEvent*) override {
        // The DC's painter lets go of the image while it is read; the next drawing opens it again.
        gdiEndPaint(FDC);
        QPainter painter(this);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.drawImage(0, 0, FLayer);
    }

private:
    QImage FLayer;
    HDC FDC = nullptr;
};

VclOverlay* OverlayOf(VclWidget* widget, HDC dc) {
    for (QObject* child : widget->ClientWidget()->children()) {
        auto* overlay = dynamic_cast<VclOverlay*>(child);
        if (overlay && overlay->DC() == dc) return overlay;
    }
    return nullptr;
}

}  // namespace

HDC vclLockedWindowDC(VclWidget* widget) {
    QWidget* client = widget->ClientWidget();
    auto* vclClient = dynamic_cast<VclWidget*>(client);
    const QRect area = vclClient ? vclClient->ClientArea() : client->rect();
    // Each DC draws on a layer of its own; layers over each other XOR together.
    return (new VclOverlay(client, area))->DC();
}

bool vclReleaseLockedWindowDC(VclWidget* widget, HDC dc) {
    VclOverlay* overlay = OverlayOf(widget, dc);
    delete overlay;
    return overlay != nullptr;
}
