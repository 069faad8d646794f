#include "report/ReportRenderer.h"

#include "vcl/Graphics_p.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

int Px(double value) { return static_cast<int>(std::lround(value)); }

// A line or frame width at the zoom: never thinner than one pixel.
int Thickness(double width, double zoom) { return std::max(1, Px(width * zoom)); }

void Fill(TCanvas* canvas, const TRect& rect, TColor color) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(rect);
}

void DrawFrame(TCanvas* canvas, const TRect& r, const TReportFrame& frame, double zoom) {
    if (frame.Sides.empty() || frame.Color == clNone) return;
    const int w = Thickness(frame.Width, zoom);
    if (frame.Sides.contains(ftLeft)) Fill(canvas, Rect(r.left, r.top, r.left + w, r.bottom), frame.Color);
    if (frame.Sides.contains(ftRight)) Fill(canvas, Rect(r.right - w, r.top, r.right, r.bottom), frame.Color);
    if (frame.Sides.contains(ftTop)) Fill(canvas, Rect(r.left, r.top, r.right, r.top + w), frame.Color);
    if (frame.Sides.contains(ftBottom)) Fill(canvas, Rect(r.left, r.bottom - w, r.right, r.bottom), frame.Color);
}

void DrawTextObject(TCanvas* canvas, const TReportText& text, const TRect& bounds, double zoom) {
    if (text.Text.empty()) return;
    TFont* font = canvas->Font();
    font->SetName(text.Font.Name);
    int height = Px(text.Font.Height * zoom);
    if (height == 0) height = text.Font.Height < 0 ? -1 : 1;
    font->SetHeight(height);
    font->SetStyle(text.Font.Style);
    font->SetColor(text.Font.Color);
    canvas->Brush()->SetStyle(bsClear);

    TRect r = bounds;
    r.left += Px(TReportRenderer::kTextGapX * zoom);
    r.right -= Px(TReportRenderer::kTextGapX * zoom);
    r.top += Px(TReportRenderer::kTextGapY * zoom);
    r.bottom -= Px(TReportRenderer::kTextGapY * zoom);
    if (r.right <= r.left || r.bottom <= r.top) return;
    const UINT flags = TReportRenderer::TextFlags(text);
    HDC dc = canvas->Handle();
    if (text.VAlign != vaTop) {
        // DrawText places only single lines vertically: measure the block and move it.
        TRect measured = r;
        ::DrawText(dc, text.Text.c_str(), -1, &measured, flags | DT_CALCRECT);
        const int spare = r.Height() - measured.Height();
        if (spare > 0) r.top += text.VAlign == vaBottom ? spare : spare / 2;
    }
    ::DrawText(dc, text.Text.c_str(), -1, &r, flags);
    canvas->Brush()->SetStyle(bsSolid);
}

void DrawCheckBox(TCanvas* canvas, const TReportCheckBox& box, const TRect& bounds, double zoom) {
    const int inset = Px(2 * zoom);
    const int side = std::min(bounds.Width(), bounds.Height()) - 2 * inset;
    if (side < 3) return;
    const int left = bounds.left + (bounds.Width() - side) / 2;
    const int top = bounds.top + (bounds.Height() - side) / 2;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(box.CheckColor);
    canvas->FrameRect(Rect(left, top, left + side, top + side));
    if (!box.Checked) return;
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(box.CheckColor);
    canvas->Pen()->SetWidth(std::max(1, side / 8));
    canvas->Polyline({Point(left + side * 2 / 10, top + side / 2), Point(left + side * 4 / 10, top + side * 3 / 4),
                      Point(left + side * 8 / 10, top + side / 4)});
    canvas->Pen()->SetWidth(1);
}

void DrawLine(TCanvas* canvas, const TReportLine& line, const TRect& r, double zoom) {
    if (line.Frame.Color == clNone) return;
    const int w = Thickness(line.Frame.Width, zoom);
    if (line.Diagonal) {
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetColor(line.Frame.Color);
        canvas->Pen()->SetWidth(w);
        canvas->MoveTo(r.left, r.top);
        canvas->LineTo(r.right, r.bottom);
        canvas->Pen()->SetWidth(1);
    } else if (r.Width() >= r.Height()) {
        Fill(canvas, Rect(r.left, r.top, r.right, r.top + w), line.Frame.Color);
    } else {
        Fill(canvas, Rect(r.left, r.top, r.left + w, r.bottom), line.Frame.Color);
    }
}

void DrawShape(TCanvas* canvas, const TReportShape& shape, const TRect& r, double zoom) {
    if (shape.Frame.Color == clNone) {
        canvas->Pen()->SetStyle(psClear);
    } else {
        // Inside the bounds, as frames are, whatever the width.
        canvas->Pen()->SetStyle(psInsideFrame);
        canvas->Pen()->SetColor(shape.Frame.Color);
        canvas->Pen()->SetWidth(Thickness(shape.Frame.Width, zoom));
    }
    if (shape.Color == clNone) {
        canvas->Brush()->SetStyle(bsClear);
    } else {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(shape.Color);
    }
    switch (shape.Shape) {
    case skRectangle: canvas->Rectangle(r); break;
    case skRoundRectangle: {
        const int corner = std::max(2, std::min(r.Width(), r.Height()) / 4);
        canvas->RoundRect(r.left, r.top, r.right, r.bottom, corner, corner);
        break;
    }
    case skEllipse: canvas->Ellipse(r); break;
    }
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsSolid);
}

void DrawPicture(TCanvas* canvas, const TReportPicture& picture, const TRect& r, double zoom) {
    if (picture.Format() == ifNone) return;
    QImage image;
    if (!image.loadFromData(picture.Image.data(), static_cast<int>(picture.Image.size())) || image.isNull()) return;
    TBitmap bitmap;
    bitmap.SetImage(image);
    TRect target = r;
    if (!picture.Stretched) {
        target = Bounds(r.left, r.top, Px(image.width() * zoom), Px(image.height() * zoom));
    } else if (picture.KeepAspectRatio && image.width() > 0 && image.height() > 0) {
        const double scale = std::min(static_cast<double>(r.Width()) / image.width(),
                                      static_cast<double>(r.Height()) / image.height());
        const int w = Px(image.width() * scale);
        const int h = Px(image.height() * scale);
        target = Bounds(r.left + (r.Width() - w) / 2, r.top + (r.Height() - h) / 2, w, h);
    }
    if (target.IsEmpty()) return;
    HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    canvas->StretchDraw(target, &bitmap);
    RestoreDC(dc, saved);
}

}  // namespace

TSize TReportRenderer::PageSize(const TReportPage& page, double zoom) {
    return TSize{Px(page.PaperWidth * kPixelsPerMM * zoom), Px(page.PaperHeight * kPixelsPerMM * zoom)};
}

TRect TReportRenderer::ObjectRect(const TReportPage& page, const TReportObject& object, int x, int y, double zoom) {
    const double left = page.LeftMargin * kPixelsPerMM + object.Bounds.Left;
    const double top = page.TopMargin * kPixelsPerMM + object.Bounds.Top;
    const int l = x + Px(left * zoom);
    const int t = y + Px(top * zoom);
    return Rect(l, t, x + Px((left + object.Bounds.Width) * zoom), y + Px((top + object.Bounds.Height) * zoom));
}

UINT TReportRenderer::TextFlags(const TReportText& text) {
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
    if (text.HAlign == haRight) flags |= DT_RIGHT;
    else if (text.HAlign == haCenter) flags |= DT_CENTER;
    if (text.WordWrap) flags |= DT_WORDBREAK;
    return flags;
}

void TReportRenderer::DrawObject(TCanvas* canvas, const TReportPage& page, const TReportObject& object, int x, int y,
                                 double zoom) {
    const TRect r = ObjectRect(page, object, x, y, zoom);
    switch (object.Kind()) {
    case rkLine: DrawLine(canvas, static_cast<const TReportLine&>(object), r, zoom); return;
    case rkShape: DrawShape(canvas, static_cast<const TReportShape&>(object), r, zoom); return;
    default: break;
    }
    if (object.Color != clNone && !r.IsEmpty()) Fill(canvas, r, object.Color);
    switch (object.Kind()) {
    case rkText: DrawTextObject(canvas, static_cast<const TReportText&>(object), r, zoom); break;
    case rkCheckBox: DrawCheckBox(canvas, static_cast<const TReportCheckBox&>(object), r, zoom); break;
    case rkPicture: DrawPicture(canvas, static_cast<const TReportPicture&>(object), r, zoom); break;
    default: break;
    }
    DrawFrame(canvas, r, object.Frame, zoom);
}

void TReportRenderer::DrawPage(TCanvas* canvas, const TReportPage& page, int x, int y, double zoom, bool withPaper) {
    const TSize size = PageSize(page, zoom);
    if (withPaper) {
        Fill(canvas, Rect(x + size.cx, y + kShadow, x + size.cx + kShadow, y + size.cy + kShadow), kShadowColor);
        Fill(canvas, Rect(x + kShadow, y + size.cy, x + size.cx, y + size.cy + kShadow), kShadowColor);
        Fill(canvas, Rect(x, y, x + size.cx, y + size.cy), clWhite);
    }
    HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, x, y, x + size.cx, y + size.cy);
    for (const auto& object : page.Objects) DrawObject(canvas, page, *object, x, y, zoom);
    RestoreDC(dc, saved);
    if (withPaper) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(kBorderColor);
        canvas->FrameRect(Rect(x, y, x + size.cx, y + size.cy));
    }
}

TReportObject* TReportRenderer::ObjectAt(const TReportPage& page, double x, double y) {
    const double px = x - page.LeftMargin * kPixelsPerMM;
    const double py = y - page.TopMargin * kPixelsPerMM;
    for (auto it = page.Objects.rbegin(); it != page.Objects.rend(); ++it) {
        const TReportBounds& b = (*it)->Bounds;
        // Lines have no width or height: give them a few pixels to be hit.
        const double slackX = b.Width < 4 ? 2 : 0;
        const double slackY = b.Height < 4 ? 2 : 0;
        if (px >= b.Left - slackX && px < b.Left + b.Width + slackX && py >= b.Top - slackY &&
            py < b.Top + b.Height + slackY)
            return it->get();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TReportPreviewView

TReportPreviewView::TReportPreviewView(TComponent* owner) : TCustomControl(owner) {
    SetColor(clAppWorkSpace);
    SetParentColor(false);
    SetTabStop(true);
    FZoomMenu = new TPopupMenu(this);
    AddZoomItem("Вся страница", [this] { SetZoomMode(zmWholePage); });
    AddZoomItem("По ширине страницы", [this] { SetZoomMode(zmPageWidth); });
    AddZoomItem("Несколько страниц", [this] { SetZoomMode(zmManyPages); });
    AddZoomItem("-", nullptr);
    for (int percent : {500, 200, 150, 100, 75, 50, 25})
        AddZoomItem(std::to_string(percent) + "%", [this, percent] { SetZoom(percent / 100.0); });
    SetPopupMenu(FZoomMenu);
}

TReportPreviewView::~TReportPreviewView() = default;

void TReportPreviewView::AddZoomItem(const String& caption, std::function<void()> action) {
    auto* item = new TMenuItem(FZoomMenu);
    item->SetCaption(caption);
    if (action) item->OnClick = [action](TObject*) { action(); };
    FZoomMenu->Items()->Add(item);
}

const TReportPage* TReportPreviewView::PageAtIndex(int index) const {
    const TReportDocument* pages = Pages();
    if (!pages || index < 0 || index >= pages->PageCount()) return nullptr;
    return &pages->Pages[static_cast<std::size_t>(index)];
}

int TReportPreviewView::PageCount() const {
    const TReportDocument* pages = Pages();
    return pages ? pages->PageCount() : 0;
}

TRect TReportPreviewView::ViewRect() const {
    return Rect(0, 0, std::max(0, ClientWidth() - kScrollBarSize), std::max(0, ClientHeight() - kScrollBarSize));
}

void TReportPreviewView::Layout() {
    FSlots.clear();
    const int count = PageCount();
    const int viewWidth = ViewRect().Width();
    int y = kGap;
    int widest = 0;
    for (int i = 0; i < count;) {
        // As many pages in the row as the width holds, at least one.
        int rowWidth = kGap;
        int rowHeight = 0;
        const std::size_t first = FSlots.size();
        while (i < count) {
            const TSize size = TReportRenderer::PageSize(*PageAtIndex(i), FZoom);
            const int needed = size.cx + TReportRenderer::kShadow + kGap;
            if (FSlots.size() > first && rowWidth + needed > viewWidth) break;
            FSlots.push_back(Slot{rowWidth, y, size.cx, size.cy});
            rowWidth += needed;
            rowHeight = std::max(rowHeight, size.cy + TReportRenderer::kShadow);
            ++i;
        }
        // A row narrower than the view stands in its middle.
        const int shift = std::max(0, (viewWidth - rowWidth) / 2);
        for (std::size_t k = first; k < FSlots.size(); ++k) FSlots[k].Left += shift;
        widest = std::max(widest, rowWidth);
        y += rowHeight + kGap;
    }
    FContentWidth = widest;
    FContentHeight = count > 0 ? y : 0;
    ClampScroll();
}

int TReportPreviewView::HorzMax() const { return std::max(0, FContentWidth - ViewRect().Width()); }
int TReportPreviewView::VertMax() const { return std::max(0, FContentHeight - ViewRect().Height()); }

void TReportPreviewView::ClampScroll() {
    FScrollX = std::clamp(FScrollX, 0, HorzMax());
    FScrollY = std::clamp(FScrollY, 0, VertMax());
}

void TReportPreviewView::SetCurrent(int pageNo) {
    if (pageNo == FPageNo) return;
    FPageNo = pageNo;
    DoPageChanged();
}

void TReportPreviewView::ScrollToPage(int index) {
    if (index < 0 || index >= static_cast<int>(FSlots.size())) return;
    FScrollY = FSlots[static_cast<std::size_t>(index)].Top - kGap;
    ClampScroll();
}

void TReportPreviewView::SetPageNo(int value) {
    const int count = PageCount();
    if (count == 0) return;
    value = std::clamp(value, 1, count);
    Layout();
    ScrollToPage(value - 1);
    SetCurrent(value);
    Invalidate();
}

void TReportPreviewView::FollowScroll() {
    if (FSlots.empty()) return;
    // The page whose row holds the middle of the view; between rows, the one below.
    const int middle = FScrollY + ViewRect().Height() / 2;
    int found = static_cast<int>(FSlots.size()) - 1;
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        if (FSlots[i].Top + FSlots[i].Height + TReportRenderer::kShadow + kGap > middle) {
            found = static_cast<int>(i);
            break;
        }
    }
    SetCurrent(found + 1);
}

void TReportPreviewView::SetHorzPosition(int value) {
    FScrollX = std::clamp(value, 0, HorzMax());
    Invalidate();
}

void TReportPreviewView::SetVertPosition(int value) {
    FScrollY = std::clamp(value, 0, VertMax());
    FollowScroll();
    Invalidate();
}

void TReportPreviewView::SetZoom(double value) {
    FZoomMode = zmDefault;
    FZoom = std::clamp(value, kMinZoom, kMaxZoom);
    const int page = PageNo();
    Layout();
    if (page > 0) ScrollToPage(page - 1);
    Invalidate();
}

void TReportPreviewView::SetZoomMode(TfrxZoomMode value) {
    FZoomMode = value;
    ApplyZoomMode();
}

void TReportPreviewView::ApplyZoomMode() {
    if (FZoomMode == zmDefault) {
        Layout();
        Invalidate();
        return;
    }
    const TReportPage* page = PageAtIndex(std::max(0, PageNo() - 1));
    if (page) {
        const TRect view = ViewRect();
        const double width = page->PaperWidth * TReportRenderer::kPixelsPerMM;
        const double height = page->PaperHeight * TReportRenderer::kPixelsPerMM;
        const int shadow = TReportRenderer::kShadow;
        // Room for the pages and their shadows, with a gap around each.
        const int roomX = view.Width() - 2 * kGap - shadow;
        const int roomY = view.Height() - 2 * kGap - shadow;
        const int roomPairX = view.Width() - 3 * kGap - 2 * shadow;
        double zoom = FZoom;
        switch (FZoomMode) {
        case zmWholePage: zoom = std::min(roomX / width, roomY / height); break;
        case zmPageWidth: zoom = roomX / width; break;
        case zmManyPages: zoom = std::min(roomPairX / (2 * width), roomY / height); break;
        case zmDefault: break;
        }
        // Whole per mille, small enough that the rounded page sizes fit as well.
        zoom = std::floor(zoom * 1000) / 1000;
        const auto fits = [&](double z) {
            const TSize size = TReportRenderer::PageSize(*page, z);
            switch (FZoomMode) {
            case zmWholePage: return size.cx <= roomX && size.cy <= roomY;
            case zmPageWidth: return size.cx <= roomX;
            case zmManyPages: return 2 * size.cx <= roomPairX && size.cy <= roomY;
            case zmDefault: break;
            }
            return true;
        };
        while (zoom > 0.01 && !fits(zoom)) zoom -= 0.001;
        FZoom = std::clamp(zoom, 0.01, kMaxZoom);
    }
    const int current = PageNo();
    Layout();
    if (current > 0) ScrollToPage(current - 1);
    Invalidate();
}

void TReportPreviewView::PagesChanged() {
    if (FPageNo > PageCount()) FPageNo = std::max(1, PageCount());
    ApplyZoomMode();
}

void TReportPreviewView::MouseWheelScroll(int delta, bool horizontal, bool zoom) {
    if (zoom) {
        SetZoom(std::round((FZoom + delta / 1200.0) * 100) / 100);
        return;
    }
    const int step = -delta * kWheelStep / 120;
    if (horizontal) SetHorzPosition(FScrollX + step);
    else SetVertPosition(FScrollY + step);
}

bool TReportPreviewView::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    MouseWheelScroll(wheelDelta, (shift & ssShift) != 0, (shift & ssCtrl) != 0);
    return true;
}

void TReportPreviewView::Resize() {
    TCustomControl::Resize();
    if (FZoomMode != zmDefault) ApplyZoomMode();
    else Layout();
}

TRect TReportPreviewView::PageRect(int pageIndex) {
    Layout();
    if (pageIndex < 0 || pageIndex >= static_cast<int>(FSlots.size())) return TRect(0, 0, 0, 0);
    const Slot& s = FSlots[static_cast<std::size_t>(pageIndex)];
    return Bounds(s.Left - FScrollX, s.Top - FScrollY, s.Width, s.Height);
}

int TReportPreviewView::PageAt(int x, int y) {
    if (!ViewRect().Contains(Point(x, y))) return -1;
    Layout();
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        const Slot& s = FSlots[i];
        if (Bounds(s.Left - FScrollX, s.Top - FScrollY, s.Width, s.Height).Contains(Point(x, y)))
            return static_cast<int>(i);
    }
    return -1;
}

TReportObject* TReportPreviewView::ObjectAt(int x, int y, int* pageIndex) {
    const int index = PageAt(x, y);
    if (pageIndex) *pageIndex = index;
    if (index < 0) return nullptr;
    const TRect page = PageRect(index);
    return TReportRenderer::ObjectAt(*PageAtIndex(index), (x - page.left) / FZoom, (y - page.top) / FZoom);
}

// ---- Scroll bars -------------------------------------------------------------------------------

TRect TReportPreviewView::BarRect(bool vertical) const {
    const TRect view = ViewRect();
    return vertical ? Rect(view.right, 0, ClientWidth(), view.bottom) : Rect(0, view.bottom, view.right, ClientHeight());
}

TRect TReportPreviewView::ThumbRect(bool vertical) const {
    const TRect bar = BarRect(vertical);
    const int length = (vertical ? bar.Height() : bar.Width()) - 2 * kScrollBarSize;
    const int content = vertical ? FContentHeight : FContentWidth;
    const int view = vertical ? ViewRect().Height() : ViewRect().Width();
    const int max = vertical ? VertMax() : HorzMax();
    if (length <= 0 || max <= 0 || content <= 0) return TRect(0, 0, 0, 0);
    const int size = std::clamp(static_cast<int>(static_cast<long long>(length) * view / content), 8, length);
    const int position = vertical ? FScrollY : FScrollX;
    const int offset = kScrollBarSize + static_cast<int>(static_cast<long long>(length - size) * position / max);
    return vertical ? Rect(bar.left, bar.top + offset, bar.right, bar.top + offset + size)
                    : Rect(bar.left + offset, bar.top, bar.left + offset + size, bar.bottom);
}

void TReportPreviewView::DrawScrollBar(bool vertical) {
    TCanvas* canvas = Canvas();
    const TRect bar = BarRect(vertical);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clScrollBar);
    canvas->FillRect(bar);
    const TRect first = vertical ? Rect(bar.left, bar.top, bar.right, bar.top + kScrollBarSize)
                                 : Rect(bar.left, bar.top, bar.left + kScrollBarSize, bar.bottom);
    const TRect second = vertical ? Rect(bar.left, bar.bottom - kScrollBarSize, bar.right, bar.bottom)
                                  : Rect(bar.right - kScrollBarSize, bar.top, bar.right, bar.bottom);
    const TRect thumb = ThumbRect(vertical);
    for (TRect part : {first, second, thumb}) {
        if (part.IsEmpty()) continue;
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(part);
        DrawEdge(canvas->Handle(), &part, EDGE_RAISED, BF_RECT);
    }
    // Arrows: small triangles pointing away from the middle.
    const bool enabled = vertical ? VertMax() > 0 : HorzMax() > 0;
    const TColor arrow = enabled ? clBtnText : clGrayText;
    canvas->Brush()->SetColor(arrow);
    canvas->Pen()->SetColor(arrow);
    for (int k = 0; k < 2; ++k) {
        const TRect& b = k == 0 ? first : second;
        const int cx = (b.left + b.right) / 2;
        const int cy = (b.top + b.bottom) / 2;
        const int d = k == 0 ? -1 : 1;
        if (vertical)
            canvas->Polygon({Point(cx - 3, cy - d * 2), Point(cx + 3, cy - d * 2), Point(cx, cy + d * 1)});
        else
            canvas->Polygon({Point(cx - d * 2, cy - 3), Point(cx - d * 2, cy + 3), Point(cx + d * 1, cy)});
    }
}

void TReportPreviewView::Paint() {
    Layout();
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    const TRect view = ViewRect();
    canvas->FillRect(view);
    HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, view.left, view.top, view.right, view.bottom);
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        const Slot& s = FSlots[i];
        const TRect r = Bounds(s.Left - FScrollX, s.Top - FScrollY, s.Width + TReportRenderer::kShadow,
                               s.Height + TReportRenderer::kShadow);
        if (r.bottom <= view.top || r.top >= view.bottom || r.right <= view.left || r.left >= view.right) continue;
        TReportRenderer::DrawPage(canvas, *PageAtIndex(static_cast<int>(i)), r.left, r.top, FZoom);
    }
    RestoreDC(dc, saved);
    DrawScrollBar(true);
    DrawScrollBar(false);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(Rect(view.right, view.bottom, ClientWidth(), ClientHeight()));
}

void TReportPreviewView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    FLastMouse = Point(x, y);
    if (button != mbLeft) return;
    if (CanFocus() && !Focused()) SetFocus();
    for (bool vertical : {true, false}) {
        const TRect bar = BarRect(vertical);
        if (!bar.Contains(Point(x, y))) continue;
        const TRect thumb = ThumbRect(vertical);
        const int along = vertical ? y - bar.top : x - bar.left;
        const int length = vertical ? bar.Height() : bar.Width();
        const int page = vertical ? ViewRect().Height() : ViewRect().Width();
        int step = 0;
        if (thumb.Contains(Point(x, y))) {
            FDragBar = vertical ? 1 : 0;
            FDragStart = vertical ? y : x;
            FDragPosition = vertical ? FScrollY : FScrollX;
            return;
        } else if (along < kScrollBarSize) {
            step = -kLineStep;
        } else if (along >= length - kScrollBarSize) {
            step = kLineStep;
        } else if (!thumb.IsEmpty()) {
            step = (vertical ? y < thumb.top : x < thumb.left) ? -page : page;
        }
        if (vertical) SetVertPosition(FScrollY + step);
        else SetHorzPosition(FScrollX + step);
        return;
    }
}

void TReportPreviewView::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    FLastMouse = Point(x, y);
    if (FDragBar < 0) return;
    const bool vertical = FDragBar == 1;
    const TRect bar = BarRect(vertical);
    const TRect thumb = ThumbRect(vertical);
    const int track = (vertical ? bar.Height() - thumb.Height() : bar.Width() - thumb.Width()) - 2 * kScrollBarSize;
    if (track <= 0) return;
    const int moved = (vertical ? y : x) - FDragStart;
    const int max = vertical ? VertMax() : HorzMax();
    const int position = FDragPosition + static_cast<int>(static_cast<long long>(moved) * max / track);
    if (vertical) SetVertPosition(position);
    else SetHorzPosition(position);
}

void TReportPreviewView::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    FDragBar = -1;
    TCustomControl::MouseUp(button, shift, x, y);
}

void TReportPreviewView::DblClick() {
    // The page double-clicked becomes the current one before the handlers run.
    const int index = PageAt(FLastMouse.x, FLastMouse.y);
    if (index >= 0) SetCurrent(index + 1);
    TCustomControl::DblClick();
}

void TReportPreviewView::Dispatch(TMessage& message) {
    if (message.Msg == WM_GETDLGCODE) {
        message.Result = DLGC_WANTARROWS;
        return;
    }
    TCustomControl::Dispatch(message);
}

void TReportPreviewView::KeyDown(WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    const int page = ViewRect().Height();
    switch (key) {
    case VK_UP: SetVertPosition(FScrollY - kLineStep); break;
    case VK_DOWN: SetVertPosition(FScrollY + kLineStep); break;
    case VK_LEFT: SetHorzPosition(FScrollX - kLineStep); break;
    case VK_RIGHT: SetHorzPosition(FScrollX + kLineStep); break;
    case VK_PRIOR: SetVertPosition(FScrollY - page); break;
    case VK_NEXT: SetVertPosition(FScrollY + page); break;
    case VK_HOME: SetVertPosition(0); break;
    case VK_END: SetVertPosition(VertMax()); break;
    default: return;
    }
    key = 0;
}
