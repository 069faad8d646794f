/*
 * Wraps GDI drawing and Qt images in the framework's graphics classes. Fonts, pens and brushes
 * keep their settings and build a GDI object only when asked for its handle; each change frees
 * that object and fires OnChange. A TCanvas hooks those events to clear bits in its state mask,
 * and each drawing call first runs RequiredState so that the handle and the tools it needs are
 * selected again. TBitmap keeps its pixels in a 32-bit image, and a canvas over its DC reports
 * drawing back as a bitmap change. TPicture owns a single graphic, loads one chosen by file
 * extension and can turn it into a bitmap.
 */
#include "vcl/Graphics.h"

#include "vcl/Graphics_p.h"
#include "vcl/Jpeg.h"
#include "win/Gdi_p.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// MulDiv as Windows rounds it: half away from zero.
int MulDivRound(int a, int b, int c) {
    // Widened to 64 bits so that a large product such as a height times 72 cannot overflow int.
    const long long p = static_cast<long long>(a) * b;
    const long long half = c / 2;
    // Division truncates toward zero, so adding or subtracting half of c first rounds half away
    // from zero; e.g. (-11, 72, 96) gives (-792 - 48) / 96 = -8.
    return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}

// TColor keeps red in the low byte, so the GDI byte macros split it; system colours are resolved
// first.
QRgb ToQRgb(TColor color) {
    const auto c = static_cast<DWORD>(ColorToRGB(color));
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Only the colour bytes are kept; the alpha byte of the Qt pixel is dropped.
TColor FromQRgb(QRgb rgb) {
    return static_cast<TColor>(RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb))));
}

// Indexed by TPenMode, so this order must match that enum's order.
constexpr int kPenModes[] = {R2_BLACK,       R2_WHITE,       R2_NOP,         R2_NOT,      R2_COPYPEN,    R2_NOTCOPYPEN,
                             R2_MERGEPENNOT, R2_MASKPENNOT,  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                             R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,      R2_NOTXORPEN};

// Indexed by TPenStyle; psClear maps to PS_NULL.
constexpr int kPenStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};

}  // namespace

TColor ColorToRGB(TColor color) {
    // A set high bit makes the int32 negative; the low byte then selects the system colour, e.g.
    // clBtnFace becomes GetSysColor(COLOR_BTNFACE). Values such as clNone or clDefault are not
    // negative and come back unchanged.
    if (color < 0) return static_cast<TColor>(GetSysColor(color & 0xFF));
    return color;
}

// ---- TGraphicsObject, TFont, TPen, TBrush ----------------------------------------------------------

void TGraphicsObject::Changed() {
    // Fonts, pens and brushes all notify through here; with no handler the change is silent.
    if (OnChange) OnChange(this);
}

TFont::TFont() = default;

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

// A source that is not a font goes to the base class's Assign.
void TFont::Assign(TPersistent* source) {
    auto* font = dynamic_cast<TFont*>(source);
    if (!font) {
        TGraphicsObject::Assign(source);
        return;
    }
    // Assigning a font to itself changes nothing and fires no change event.
    if (font == this) return;
    // The GDI font is built from the fields, so it is freed before they are copied and rebuilt on
    // the next Handle call.
    FreeHandle();
    FName = font->FName;
    FHeight = font->FHeight;
    FColor = font->FColor;
    FStyle = font->FStyle;
    FCharset = font->FCharset;
    FPitch = font->FPitch;
    FOrientation = font->FOrientation;
    Changed();
}

// The font is made only once per set of settings; every setter that alters a field stored in the
// LOGFONT frees it again.
HFONT TFont::Handle() {
    if (!FHandle) {
        LOGFONTA lf;
        lf.lfHeight = FHeight;
        lf.lfWeight = FStyle.contains(fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = FStyle.contains(fsItalic);
        lf.lfUnderline = FStyle.contains(fsUnderline);
        lf.lfStrikeOut = FStyle.contains(fsStrikeOut);
        lf.lfCharSet = FCharset;
        // Escapement and orientation both take the angle, so each character and the line of text
        // are turned together.
        lf.lfEscapement = FOrientation;
        lf.lfOrientation = FOrientation;
        // fpDefault, and any other value, gives DEFAULT_PITCH.
        lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
        std::strncpy(lf.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
        FHandle = CreateFontIndirectA(&lf);
    }
    return FHandle;
}

// An empty name is ignored, so a font always keeps a face name.
void TFont::SetName(const String& value) {
    if (value.empty() || value == FName) return;
    FreeHandle();
    FName = value;
    Changed();
}

void TFont::SetHeight(int value) {
    if (value == FHeight) return;
    FreeHandle();
    FHeight = value;
    Changed();
}

// Height is negative (character height in pixels), hence the sign change; at the default -11 this
// gives -MulDivRound(-11, 72, 96) = 8 points.
int TFont::Size() const { return -MulDivRound(FHeight, 72, PixelsPerInch()); }

// The inverse of Size: 8 points gives -MulDivRound(8, 96, 72) = -(804 / 72) = -11.
void TFont::SetSize(int value) { SetHeight(-MulDivRound(value, PixelsPerInch(), 72)); }

// The colour is not part of the GDI font, so the handle is kept; TCanvas applies it with
// SetTextColor when it selects the font.
void TFont::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value) {
    if (value == FStyle) return;
    FreeHandle();
    FStyle = value;
    Changed();
}

void TFont::SetCharset(TFontCharset value) {
    if (value == FCharset) return;
    FreeHandle();
    FCharset = value;
    Changed();
}

void TFont::SetPitch(TFontPitch value) {
    if (value == FPitch) return;
    FreeHandle();
    FPitch = value;
    Changed();
}

void TFont::SetOrientation(int value) {
    if (value == FOrientation) return;
    FreeHandle();
    FOrientation = value;
    Changed();
}

TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

void TPen::Assign(TPersistent* source) {
    auto* pen = dynamic_cast<TPen*>(source);
    if (!pen) {
        TGraphicsObject::Assign(source);
        return;
    }
    if (pen == this) return;
    FreeHandle();
    FColor = pen->FColor;
    FWidth = pen->FWidth;
    FStyle = pen->FStyle;
    FMode = pen->FMode;
    Changed();
}

HPEN TPen::Handle() {
    // Made on demand from the style table, width and resolved colour; the mode is not part of the
    // pen and is set with SetROP2 by the canvas.
    if (!FHandle) FHandle = CreatePen(kPenStyles[FStyle], FWidth, static_cast<COLORREF>(ColorToRGB(FColor)));
    return FHandle;
}

void TPen::SetColor(TColor value) {
    if (value == FColor) return;
    FreeHandle();
    FColor = value;
    Changed();
}

void TPen::SetWidth(int value) {
    // Negative widths are ignored.
    if (value < 0 || value == FWidth) return;
    FreeHandle();
    FWidth = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value) {
    if (value == FStyle) return;
    FreeHandle();
    FStyle = value;
    Changed();
}

// As with the font colour, the mode is applied at selection time, so the GDI pen survives the
// change.
void TPen::SetMode(TPenMode value) {
    if (value == FMode) return;
    FMode = value;
    Changed();
}

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

void TBrush::Assign(TPersistent* source) {
    auto* brush = dynamic_cast<TBrush*>(source);
    if (!brush) {
        TGraphicsObject::Assign(source);
        return;
    }
    if (brush == this) return;
    FreeHandle();
    FColor = brush->FColor;
    FStyle = brush->FStyle;
    Changed();
}

HBRUSH TBrush::Handle() {
    if (!FHandle) {
        const auto color = static_cast<COLORREF>(ColorToRGB(FColor));
        // bsClear uses the stock NULL_BRUSH; the hatched styles follow bsHorizontal in the same
        // order as the HS_ constants, so bsVertical becomes HS_HORIZONTAL + 1, that is
        // HS_VERTICAL.
        if (FStyle == bsSolid)
            FHandle = CreateSolidBrush(color);
        else if (FStyle == bsClear)
            FHandle = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        else
            FHandle = CreateHatchBrush(HS_HORIZONTAL + (FStyle - bsHorizontal), color);
    }
    return FHandle;
}

// Setting a colour on a clear brush also makes it solid, so that the colour is actually painted.
void TBrush::SetColor(TColor value) {
    if (value == FColor) return;
    FreeHandle();
    FColor = value;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
    if (value == FStyle) return;
    FreeHandle();
    FStyle = value;
    Changed();
}

// ---- TCanvas -------------------------------------------------------------------------------------

TCanvas::TCanvas() : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    // Each tool's change clears only its own valid bit, so the next drawing call that needs that
    // tool selects it again and the others stay selected.
    FFont->OnChange = [this](TObject*) { FState &= ~static_cast<unsigned>(csFontValid); };
    FPen->OnChange = [this](TObject*) { FState &= ~static_cast<unsigned>(csPenValid); };
    FBrush->OnChange = [this](TObject*) { FState &= ~static_cast<unsigned>(csBrushValid); };
}

// Releasing the handle deselects the canvas's tools from the DC before the tools themselves are
// destroyed.
TCanvas::~TCanvas() { SetHandle(nullptr); }

HDC TCanvas::Handle() {
    // Whoever draws on the handle directly draws with the canvas's font, pen and brush.
    RequiredState(csHandleValid | csFontValid | csPenValid | csBrushValid);
    return FHandle;
}

void TCanvas::SetHandle(HDC value) {
    if (FHandle == value) return;
    // The pen position goes with the canvas from one DC to the next.
    POINT pos;
    // The position is read before the old DC loses the tools; a failed read leaves it unset and it
    // is not carried over.
    const bool hadPos = FHandle && GetCurrentPositionEx(FHandle, &pos);
    if (FHandle) DeselectHandles();
    FHandle = value;
    // A new DC has none of the canvas's tools in it, so only the handle bit stays and every tool
    // is selected again on first use.
    FState = value ? static_cast<unsigned>(csHandleValid) : 0u;
    if (FHandle && hadPos) MoveToEx(FHandle, pos.x, pos.y, nullptr);
}

void TCanvas::RequiredState(unsigned state) {
    // Only the missing bits are worked on, so repeated calls with everything selected cost
    // nothing.
    const unsigned needed = state & ~FState;
    if (!needed) return;
    // The handle comes first because every selection below uses it; descendants make it in
    // CreateHandle, while a plain TCanvas leaves it null.
    if (needed & csHandleValid) {
        CreateHandle();
        if (!FHandle) throw EInvalidGraphicOperation("Canvas does not allow drawing");
    }
    if (needed & csFontValid) SelectFont();
    if (needed & csPenValid) SelectPen();
    if (needed & csBrushValid) SelectBrush();
    // Marks what was selected; when CreateHandle goes through SetHandle, that call has already
    // reset the state to the handle bit alone.
    FState |= needed;
}

void TCanvas::DeselectHandles() {
    // Nothing to do when no tool of the canvas is selected.
    if (!FHandle || !(FState & (csFontValid | csPenValid | csBrushValid))) return;
    // Selecting stock objects pushes the canvas's pen, brush and font out of the DC, so that they
    // can be deleted or changed while the DC lives on.
    SelectObject(FHandle, GetStockObject(BLACK_PEN));
    SelectObject(FHandle, GetStockObject(WHITE_BRUSH));
    SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    FState &= ~static_cast<unsigned>(csFontValid | csPenValid | csBrushValid);
}

void TCanvas::SelectFont() {
    SelectObject(FHandle, FFont->Handle());
    // The font colour goes to the DC here because the GDI font does not carry it.
    SetTextColor(FHandle, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
}

void TCanvas::SelectPen() {
    SelectObject(FHandle, FPen->Handle());
    // The pen mode is looked up in the table by enum value and set as the DC's binary raster
    // operation.
    SetROP2(FHandle, kPenModes[FPen->Mode()]);
}

void TCanvas::SelectBrush() {
    SelectObject(FHandle, FBrush->Handle());
    const auto color = static_cast<COLORREF>(ColorToRGB(FBrush->Color()));
    // A solid brush paints text and hatch backgrounds in its own colour; other styles get the
    // complement, e.g. brush 0x00FF0000 gives 0x0000FFFF, and since the mode is TRANSPARENT, text
    // drawn with a clear brush leaves what is behind it visible.
    if (FBrush->Style() == bsSolid) {
        SetBkColor(FHandle, color);
        SetBkMode(FHandle, OPAQUE);
    } else {
        // Hatches need a background colour that differs from the brush's; the mode is transparent.
        SetBkColor(FHandle, ~color & 0x00FFFFFFu);
        SetBkMode(FHandle, TRANSPARENT);
    }
}

// Drawing calls fire this before touching the DC and Changed afterwards, so a listener can bracket
// each call.
void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

// Only the handle is needed to read the current position.
TPoint TCanvas::PenPos() {
    RequiredState(csHandleValid);
    POINT pos;
    GetCurrentPositionEx(FHandle, &pos);
    return pos;
}

void TCanvas::MoveTo(int x, int y) {
    RequiredState(csHandleValid);
    MoveToEx(FHandle, x, y, nullptr);
}

// The shape calls select pen and brush, so outlines use the pen and filled parts the brush with
// the background colour and mode set by SelectBrush.
void TCanvas::LineTo(int x, int y) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::LineTo(FHandle, x, y);
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Rectangle(FHandle, x1, y1, x2, y2);
    Changed();
}

void TCanvas::FillRect(const TRect& rect) {
    Changing();
    // The brush's handle is passed straight to FillRect; the brush bit is still requested so that
    // its background colour and mode are set.
    RequiredState(csHandleValid | csBrushValid);
    ::FillRect(FHandle, &rect, FBrush->Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    ::FrameRect(FHandle, &rect, FBrush->Handle());
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Ellipse(FHandle, x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::RoundRect(FHandle, x1, y1, x2, y2, x3, y3);
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Polygon(FHandle, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Polyline(FHandle, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Changing();
    RequiredState(csHandleValid | csPenValid | csBrushValid);
    ::Arc(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& rect) {
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    ::DrawFocusRect(FHandle, &rect);
    Changed();
}

// Options are 0, so the background behind the glyphs follows the DC's background mode: opaque for
// a solid brush, transparent otherwise.
void TCanvas::TextOut(int x, int y, const String& text) {
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    ExtTextOutA(FHandle, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    // Moves the pen position to the end of the text, so that consecutive TextOut calls with the
    // same y can follow one another.
    MoveTo(x + TextWidth(text), y);
    Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const String& text) {
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    UINT options = ETO_CLIPPED;
    // ETO_OPAQUE fills the whole rectangle with the background colour; with a clear brush only the
    // glyphs are drawn, clipped to it.
    if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
    ExtTextOutA(FHandle, x, y, options, &rect, text.data(), static_cast<UINT>(text.size()), nullptr);
    Changed();
}

// Measured with the canvas font, which must be selected for the size to be right.
TSize TCanvas::TextExtent(const String& text) {
    RequiredState(csHandleValid | csFontValid);
    SIZE size;
    GetTextExtentPoint32A(FHandle, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

TColor TCanvas::Pixels(int x, int y) {
    RequiredState(csHandleValid);
    // The COLORREF is returned as it is; a failed read gives GDI's CLR_INVALID.
    return static_cast<TColor>(GetPixel(FHandle, x, y));
}

// The colour is resolved, so system colours can be passed.
void TCanvas::SetPixels(int x, int y, TColor color) {
    Changing();
    RequiredState(csHandleValid | csPenValid);
    SetPixel(FHandle, x, y, static_cast<COLORREF>(ColorToRGB(color)));
    Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    // Draws at the graphic's own size by stretching to a rectangle exactly that large.
    StretchDraw(Rect(x, y, x + graphic->Width(), y + graphic->Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    Changing();
    RequiredState(csHandleValid);
    // The brush and font colours are put into the DC for the graphic's Draw; the tools themselves
    // are not selected here.
    SetBkColor(FHandle, static_cast<COLORREF>(ColorToRGB(FBrush->Color())));
    SetTextColor(FHandle, static_cast<COLORREF>(ColorToRGB(FFont->Color())));
    graphic->Draw(this, rect);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
    if (!canvas) return;
    Changing();
    RequiredState(csHandleValid | csFontValid | csBrushValid);
    // The source canvas must have a DC too; its brush is selected but its font and pen are not
    // needed.
    canvas->RequiredState(csHandleValid | csBrushValid);
    // StretchBlt scales when the two rectangles differ in size, using the canvas's CopyMode as the
    // raster operation.
    StretchBlt(FHandle, dest.left, dest.top, dest.Width(), dest.Height(), canvas->FHandle, source.left, source.top,
               source.Width(), source.Height(), static_cast<DWORD>(FCopyMode));
    Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
    if (!bitmap || bitmap->Empty()) return;
    Changing();
    RequiredState(csHandleValid | csBrushValid);
    // The copy converted to 32 bits gives every pixel four bytes, which the loop below relies on
    // when it walks each scan line as QRgb.
    const QImage piece = bitmap->Image()
                             .copy(QRect(source.left, source.top, source.Width(), source.Height()))
                             .convertToFormat(QImage::Format_RGB32);
    const RECT all{0, 0, piece.width(), piece.height()};
    // With a clear brush, pixels of the key colour are left out so the destination shows through
    // them.
    if (FBrush->Style() == bsClear) {
        gdiDrawImageTransparent(FHandle, dest, piece, all, static_cast<COLORREF>(ColorToRGB(color)));
    } else {
        // Otherwise the key pixels are replaced by the brush colour and the whole piece is copied.
        QImage painted = piece;
        const QRgb key = ToQRgb(color);
        const QRgb fill = ToQRgb(FBrush->Color());
        for (int y = 0; y < painted.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(painted.scanLine(y));
            for (int x = 0; x < painted.width(); ++x)
                if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) line[x] = fill;
        }
        gdiDrawImage(FHandle, dest, painted, all, SRCCOPY);
    }
    Changed();
}

TRect TCanvas::ClipRect() {
    RequiredState(csHandleValid);
    RECT r;
    GetClipBox(FHandle, &r);
    return r;
}

// The mutex is recursive, so a thread already holding the canvas can lock it again; each Lock or
// successful TryLock needs one Unlock.
void TCanvas::Lock() {
    FLock.lock();
    ++FLockCount;
}

// Returns false at once instead of waiting while another thread holds the lock.
bool TCanvas::TryLock() {
    if (!FLock.try_lock()) return false;
    ++FLockCount;
    return true;
}

// Must only follow a successful Lock or TryLock by the same thread.
void TCanvas::Unlock() {
    --FLockCount;
    FLock.unlock();
}

void TCanvas::Refresh() { DeselectHandles(); }

// ---- TGraphic ------------------------------------------------------------------------------------

void TGraphic::SetTransparent(bool value) {
    if (value == FTransparent) return;
    FTransparent = value;
    Changed(this);
}

// Every change marks the graphic as modified; the event's sender is always the graphic itself.
void TGraphic::Changed(TObject* sender) {
    FModified = true;
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const String& fileName) {
    // Opened for reading while other writers are kept out until the graphic has been read.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const String& fileName) {
    TMemoryStream stream;
    // The graphic is encoded in memory first, so when SaveToStream throws, the file is not
    // touched.
    SaveToStream(&stream);
    SaveFileAtomically(fileName, stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

// ---- TBitmap -------------------------------------------------------------------------------------

// The canvas of a bitmap: a DC over the bitmap's pixels.
class TBitmapCanvas : public TCanvas {
public:
    // The canvas does not own the bitmap; the bitmap owns the canvas.
    explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    // Deselects the tools while the bitmap's DC still exists.
    ~TBitmapCanvas() override { SetHandle(nullptr); }

protected:
    // The bitmap's DC is made on the first drawing call, not when the canvas is made.
    void CreateHandle() override { SetHandle(FBitmap->DC()); }

private:
    TBitmap* FBitmap;
};

TBitmap::TBitmap() : FImage(std::make_unique<VclImage>()) {}

// The canvas goes first so that its tools leave the DC before the DC is deleted.
TBitmap::~TBitmap() {
    FCanvas.reset();
    if (FDC) gdiDeleteDC(FDC);
}

HDC TBitmap::DC() {
    // The DC is made over the image object itself, which is why the rest of the class assigns into
    // *FImage instead of replacing the pointer.
    if (!FDC) FDC = gdiCreateImageDC(FImage.get());
    return FDC;
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TBitmapCanvas>(this);
        // Drawing on the canvas reports the bitmap as changed and modified.
        FCanvas->OnChange = [this](TObject*) { Changed(this); };
    }
    return FCanvas.get();
}

bool TBitmap::Empty() const { return FImage->isNull(); }

int TBitmap::Width() const { return FImage->width(); }

int TBitmap::Height() const { return FImage->height(); }

void TBitmap::SetSize(int width, int height) {
    // Negative sizes count as zero, and a zero width or height makes the bitmap empty.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height()) return;
    // Closes the DC's painting before the image it paints on is replaced.
    if (FDC) gdiEndPaint(FDC);
    QImage image;
    if (width > 0 && height > 0) {
        image = QImage(width, height, QImage::Format_RGB32);
        // The failure is raised before *FImage is assigned, so the bitmap keeps its old pixels and
        // size.
        if (image.isNull())
            throw EOutOfResources("Недостаточно памяти для рисунка " + std::to_string(width) + " × " +
                                  std::to_string(height) + " точек");
        // The new area is white; the old pixels are laid over it from the top left, so growing
        // 10×10 to 20×5 keeps the top five rows and leaves the right ten columns white.
        image.fill(Qt::white);
        if (!FImage->isNull()) {
            QPainter p(&image);
            // Source mode copies the old pixels as they are, without blending them.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, *FImage);
        }
    }
    *FImage = image;
    Changed(this);
}

// Only the stored value changes; the pixels stay 32-bit.
void TBitmap::SetPixelFormat(TPixelFormat value) {
    if (value == FPixelFormat) return;
    FPixelFormat = value;
    Changed(this);
}

TColor TBitmap::TransparentColor() const {
    // A fixed colour is returned resolved, so a system colour comes back as RGB.
    if (FTransparentColor != clDefault) return ColorToRGB(FTransparentColor);
    if (Empty()) return clNone;
    // Automatic mode takes the pixel at the bottom-left corner (x 0, y Height - 1).
    return FromQRgb(FImage->pixel(0, Height() - 1));
}

void TBitmap::SetTransparentColor(TColor value) {
    if (value == FTransparentColor) return;
    FTransparentColor = value;
    // clDefault means automatic; any other value fixes the colour.
    FTransparentMode = value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
    if (value == FTransparentMode) return;
    // Switching to fixed freezes the colour that automatic mode gives now, e.g. the current
    // bottom-left pixel, or clNone for an empty bitmap.
    SetTransparentColor(value == tmAuto ? clDefault : TransparentColor());
}

VclImage& TBitmap::Image() {
    if (FDC) gdiEndPaint(FDC);
    return *FImage;
}

void TBitmap::SetImage(const VclImage& image) {
    if (FDC) gdiEndPaint(FDC);
    *FImage = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    Changed(this);
}

TGraphicClass TBitmap::ClassType() const {
    // A lambda with no captures converts to the plain function pointer TGraphicClass.
    return []() -> TGraphic* { return new TBitmap; };
}

void TBitmap::Assign(TPersistent* source) {
    // Assigning null empties the bitmap.
    if (!source) {
        SetImage(QImage());
        return;
    }
    // A JPEG image is copied through the bitmap it gives.
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(source)) {
        Assign(jpeg->Bitmap());
        return;
    }
    auto* bitmap = dynamic_cast<TBitmap*>(source);
    if (!bitmap) {
        TGraphic::Assign(source);
        return;
    }
    // Self-assignment would otherwise copy the pixels onto themselves and report a change.
    if (bitmap == this) return;
    if (FDC) gdiEndPaint(FDC);
    *FImage = bitmap->Image().copy();
    // Image() above closes the source's painting first; copy() makes the pixels independent of the
    // source's.
    FPixelFormat = bitmap->FPixelFormat;
    FTransparent = bitmap->FTransparent;
    FTransparentColor = bitmap->FTransparentColor;
    FTransparentMode = bitmap->FTransparentMode;
    Changed(this);
}

void TBitmap::LoadFromStream(TStream* stream) {
    QByteArray data;
    char header[14];
    const int got = stream->Read(header, sizeof header);
    data.append(header, got);
    std::uint32_t fileSize = 0;
    // A BMP file header starts with "BM" and keeps the file's length in the next four bytes.
    if (got == static_cast<int>(sizeof header) && header[0] == 'B' && header[1] == 'M')
        std::memcpy(&fileSize, header + 2, sizeof fileSize);  // little-endian, as the host
    // Only a length larger than the header and below 1 GiB is trusted; e.g. 1078 reads 1064 more
    // bytes and stops there.
    if (fileSize > sizeof header && fileSize < (1u << 30)) {
        // A BMP says how long it is: read just that, so whatever follows stays in the stream.
        QByteArray rest(static_cast<qsizetype>(fileSize - sizeof header), '\0');
        const int n = stream->Read(rest.data(), static_cast<int>(rest.size()));
        data.append(rest.constData(), n);
    } else {
        // Anything else, such as a PNG, is read to the end of the stream.
        char buffer[65536];
        for (int n; (n = stream->Read(buffer, sizeof buffer)) > 0;) data.append(buffer, n);
    }
    QImage image;
    // The format is detected from the bytes themselves; on failure the bitmap keeps its pixels.
    if (!image.loadFromData(data)) throw EInvalidGraphic("Bitmap image is not valid");
    SetImage(image);
}

void TBitmap::SaveToStream(TStream* stream) {
    // An empty bitmap writes nothing at all to the stream.
    if (Empty()) return;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Always written as BMP, whatever file name the stream was made for.
    if (!Image().save(&buffer, "BMP")) throw EInvalidGraphic("Bitmap image is not valid");
    stream->WriteBuffer(data.constData(), static_cast<int>(data.size()));
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
    if (Empty()) return;
    const RECT all{0, 0, Width(), Height()};
    // The whole image is scaled into the rectangle; a transparent bitmap leaves out its
    // transparent colour, otherwise the canvas's CopyMode applies.
    if (FTransparent)
        gdiDrawImageTransparent(canvas->Handle(), rect, *FImage, all, static_cast<COLORREF>(TransparentColor()));
    else
        gdiDrawImage(canvas->Handle(), rect, *FImage, all, static_cast<DWORD>(canvas->CopyMode()));
}

// ---- TPicture ------------------------------------------------------------------------------------

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

// Takes ownership and deletes the previous graphic; the new one's changes are forwarded as changes
// of the picture.
void TPicture::Adopt(TGraphic* graphic) {
    FGraphic.reset(graphic);
    if (graphic) graphic->OnChange = [this](TObject*) { Changed(); };
}

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(TGraphic* value) {
    // Setting the picture's own graphic again does nothing; null always empties and reports a
    // change.
    if (value == FGraphic.get() && value) return;
    if (!value) {
        Adopt(nullptr);
    } else {
        // Makes an empty graphic of the same class as the source and copies into it, so the caller
        // keeps its own graphic.
        std::unique_ptr<TGraphic> copy(value->ClassType()());
        copy->Assign(value);
        Adopt(copy.release());
    }
    Changed();
}

TBitmap* TPicture::Bitmap() {
    if (!dynamic_cast<TBitmap*>(FGraphic.get())) {
        // Another kind of graphic becomes a bitmap of its pixels.
        auto bitmap = std::make_unique<TBitmap>();
        // An empty picture gets an empty bitmap; another graphic is copied through
        // TBitmap::Assign, which handles JPEG images.
        if (FGraphic) bitmap->Assign(FGraphic.get());
        Adopt(bitmap.release());
        Changed();
    }
    // By now the graphic is certain to be a bitmap.
    return static_cast<TBitmap*>(FGraphic.get());
}

namespace {

struct PictureFormat {
    const char* extensions;  // separated by ";"
    const char* description;
    const char* toolkitFormat;
};

// Extensions are compared in lower case; toolkitFormat names the format passed to QImage.
const PictureFormat PictureFormats[] = {
    {"bmp", "Bitmaps", "BMP"},
    {"png", "Portable Network Graphics", "PNG"},
    {"jpg;jpeg;jpe", "JPEG Image File", "JPEG"},
    {"gif", "GIF Image", "GIF"},
};

// Null when no format lists the extension, an empty extension included.
const PictureFormat* FormatOfExtension(const String& ext) {
    for (const PictureFormat& format : PictureFormats)
        for (const QString& known : QString(format.extensions).split(';'))
            if (known.toStdString() == ext) return &format;
    return nullptr;
}

// "jpg;jpeg;jpe" becomes "*.jpg;*.jpeg;*.jpe".
String Patterns(const PictureFormat& format) {
    return ("*." + QString(format.extensions).split(';').join(";*.")).toStdString();
}

}  // namespace

String GraphicFilter() {
    String all, entries;
    for (const PictureFormat& format : PictureFormats) {
        const String patterns = Patterns(format);
        all += (all.empty() ? "" : ";") + patterns;
        // Each entry is "|description (patterns)|patterns", after the leading "All" entry that
        // joins every pattern.
        entries += "|" + String(format.description) + " (" + patterns + ")|" + patterns;
    }
    return "All (" + all + ")|" + all + entries;
}

void TPicture::LoadFromFile(const String& fileName) {
    // Searching for the last dot or slash keeps a dot in a folder name from being taken as the
    // extension: "dir.v2/photo" has none, while "a/b.PNG" gives "PNG".
    const auto dot = fileName.find_last_of("./");
    String ext = dot != String::npos && fileName[dot] == '.' ? fileName.substr(dot + 1) : String();
    // Lower-cased so that ".PNG" and ".png" match the same format.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const PictureFormat* format = FormatOfExtension(ext);
    if (!format) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    // JPEG files go to the JPEG image class; every other format is decoded into a bitmap below.
    if (String(format->toolkitFormat) == "JPEG") {
        // The JPEG image class keeps the compressed bytes, so that a copy of the picture saved
        // again is the same file.
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromFile(fileName);
        Adopt(jpeg.release());
        Changed();
        return;
    }
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    QByteArray data;
    char buffer[65536];
    for (int n; (n = stream.Read(buffer, sizeof buffer)) > 0;) data.append(buffer, n);
    QImage image;
    // The format named by the extension is forced, so a file whose contents are of another format
    // fails here and the picture keeps its graphic.
    if (!image.loadFromData(data, format->toolkitFormat))
        throw EInvalidGraphic(String(format->description) + " is not valid: " + fileName);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    Adopt(bitmap.release());
    Changed();
}

void TPicture::SaveToFile(const String& fileName) {
    // An empty picture writes nothing; the graphic writes in its own format, so a bitmap saved
    // under any name is a BMP.
    if (FGraphic) FGraphic->SaveToFile(fileName);
}

void TPicture::Assign(TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
    } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
        // Copies the other picture's graphic, or empties this one when that picture is empty.
        SetGraphic(picture->Graphic());
    } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        SetGraphic(graphic);
    } else {
        // Any other source goes to the base class's Assign.
        TPersistent::Assign(source);
    }
}
