/*
 * Pixel and call-level tests of the report renderer. Each page is drawn onto a bitmap that is
 * probed with At, and a TextRecorder captures each DrawText or TextOut call with its rectangle,
 * flags, font, colour and clip box. The fixture's Draw makes the bitmap 20 pixels larger than the
 * page and fills it first, so the pixels just outside an object or the paper can be read. Most
 * cases run at zoom 1 and 2 and state positions as multiples of z, which shows that offsets, frame
 * widths and font heights all scale. Other tests cover hit testing with ObjectAt, the markup-free
 * text from ShownText, the bounds from PaintedBounds, and gradients drawn through an offset
 * window.
 */
#include "report/ReportRenderer.h"
#include "report/ReportSamples.h"
#include "report4/frxClass.h"
#include "support/Harness.h"
#include "vcl/SysUtils.h"
#include "vcl/Graphics_p.h"
#include "win/Gdi_p.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace {

// The background outside the paper is not white, so the paper's white, its border and its shadow
// can each be told apart from it.
constexpr TColor kBack = clAqua;

// A page 192 x 96 pixels at zoom 1 (two inches by one), without margins, so that object bounds
// are paper coordinates.
TReportPage SmallPage() {
    TReportPage page;
    // At 96 pixels per inch, 50.8 mm (2 inches) gives 192 pixels and 25.4 mm gives 96. With zero
    // margins, an object's bounds equal its pixel position at zoom 1.
    page.PaperWidth = 50.8;
    page.PaperHeight = 25.4;
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 0;
    return page;
}

template <class T>
T* AddObject(TReportPage& page, TReportBounds bounds) {
    // The page takes ownership through Add. The returned raw pointer stays valid while the page
    // lives and lets the caller set further fields.
    auto object = std::make_unique<T>();
    object->Bounds = bounds;
    return page.Add(std::move(object));
}

class ReportRendererTest : public AppTest {
protected:
    // Draws the page at (0, 0) onto a bitmap of the background colour; the bitmap is larger
    // than the page so that edges can be probed.
    void Draw(const TReportPage& page, double zoom, bool withPaper = false) {
        // The extra 20 pixels leave room beyond the page's right and bottom edges, where the
        // shadow and any overflow are probed.
        const TSize size = TReportRenderer::PageSize(page, zoom);
        bitmap.SetSize(size.cx + 20, size.cy + 20);
        // With paper, the page is drawn at (5, 5) on the background colour so the border and
        // shadow show. Without it, the page is drawn at the origin on white, so a pixel equals
        // bounds times zoom.
        bitmap.Canvas()->Brush()->SetColor(withPaper ? kBack : clWhite);
        bitmap.Canvas()->FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
        TReportRenderer::DrawPage(bitmap.Canvas(), page, withPaper ? 5 : 0, withPaper ? 5 : 0, zoom, withPaper);
    }
    // At reads one pixel as a TColor, which tests compare directly with named colours.
    TColor At(int x, int y) { return PixelAt(&bitmap, x, y); }

    TBitmap bitmap;
};

std::vector<std::uint8_t> BmpBytes(int width, int height, TColor color) {
    // A solid bitmap is saved to a memory stream and its bytes copied out, giving BMP data that a
    // picture object decodes back to the same colour.
    TBitmap source;
    source.SetSize(width, height);
    source.Canvas()->Brush()->SetColor(color);
    source.Canvas()->FillRect(Rect(0, 0, width, height));
    TMemoryStream stream;
    source.SaveToStream(&stream);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
    std::memcpy(bytes.data(), stream.Memory(), bytes.size());
    return bytes;
}

// An 8 x 8 JPEG of pure blue.
const std::vector<std::uint8_t> kBlueJpeg = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x01, 0x00, 0x60,
    0x00, 0x60, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03,
    0x03, 0x03, 0x03, 0x04, 0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0a, 0x07,
    0x07, 0x06, 0x08, 0x0c, 0x0a, 0x0c, 0x0c, 0x0b, 0x0a, 0x0b, 0x0b, 0x0d, 0x0e, 0x12, 0x10, 0x0d,
    0x0e, 0x11, 0x0e, 0x0b, 0x0b, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0c, 0x0f,
    0x17, 0x18, 0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x03, 0x04,
    0x04, 0x05, 0x04, 0x05, 0x09, 0x05, 0x05, 0x09, 0x14, 0x0d, 0x0b, 0x0d, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0xff, 0xc0,
    0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xff, 0xc4, 0x00, 0x1f, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x0a, 0x0b, 0xff, 0xc4, 0x00, 0xb5, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05,
    0x05, 0x04, 0x04, 0x00, 0x00, 0x01, 0x7d, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21,
    0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23,
    0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17,
    0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a,
    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a,
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7,
    0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5,
    0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xff, 0xc4, 0x00, 0x1f, 0x01, 0x00, 0x03,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0xff, 0xc4, 0x00, 0xb5, 0x11, 0x00,
    0x02, 0x01, 0x02, 0x04, 0x04, 0x03, 0x04, 0x07, 0x05, 0x04, 0x04, 0x00, 0x01, 0x02, 0x77, 0x00,
    0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15,
    0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27,
    0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
    0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6,
    0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4,
    0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9,
    0xfa, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0xfc,
    0xf7, 0xa2, 0x8a, 0x2b, 0xfd, 0x53, 0x3e, 0x1c, 0xff, 0xd9};

}  // namespace

TEST_F(ReportRendererTest, PaperIsWhiteWithAGreyBorderAndAShadowAtEveryZoom) {
    // PageSize must scale with zoom: 192 x 96 at zoom 1 becomes 384 x 192 at zoom 2.
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        const TReportPage page = SmallPage();
        const TSize size = TReportRenderer::PageSize(page, zoom);
        EXPECT_EQ(size.cx, static_cast<int>(192 * zoom));
        EXPECT_EQ(size.cy, static_cast<int>(96 * zoom));
        Draw(page, zoom, true);
        // The page starts at 5, so right and bottom are the first column and row past the paper.
        const int right = 5 + size.cx, bottom = 5 + size.cy;
        // The border is one pixel wide at every zoom, since the pixel at (6, 6) is already white
        // paper.
        EXPECT_EQ(At(5, 5), TReportRenderer::kBorderColor);
        EXPECT_EQ(At(right - 1, bottom - 1), TReportRenderer::kBorderColor);
        EXPECT_EQ(At(6, 6), clWhite);
        EXPECT_EQ(At(right - 2, bottom - 2), clWhite);
        // The shadow is kShadow pixels wide from the paper's right edge, and the pixel kShadow
        // past that edge is background again.
        EXPECT_EQ(At(right, 20), TReportRenderer::kShadowColor);
        EXPECT_EQ(At(right + TReportRenderer::kShadow - 1, bottom + TReportRenderer::kShadow - 1),
                  TReportRenderer::kShadowColor);
        EXPECT_EQ(At(right, 6), kBack) << "the shadow starts below the paper's top";
        EXPECT_EQ(At(6, bottom), kBack) << "and right of its left edge";
        EXPECT_EQ(At(right + TReportRenderer::kShadow, 20), kBack);
    }
}

TEST_F(ReportRendererTest, MarginsMoveObjectsAndPrintingLeavesThePaperOut) {
    TReportPage page = SmallPage();
    // 2.54 mm is a tenth of an inch. The top margin is chosen to give exactly 4 pixels, so the red
    // object's top-left lands at (10, 4).
    page.LeftMargin = 2.54;  // 9.6 pixels: rounded to 10
    page.TopMargin = 25.4 / 96 * 4;
    AddObject<TReportText>(page, {0, 0, 10, 10})->Color = clRed;
    Draw(page, 1.0);
    // The pixels one left of and one above (10, 4) stay white, which shows the margin moves
    // objects by a whole number of pixels with no overlap.
    EXPECT_EQ(At(10, 4), clRed);
    EXPECT_EQ(At(9, 4), clWhite);
    EXPECT_EQ(At(10, 3), clWhite);
    EXPECT_EQ(At(0, 0), clWhite) << "no border without the paper";
}

// Sides lie on the object's edges (the right and bottom ones just past it), centred when wide, so
// cells side by side share one line.
TEST_F(ReportRendererTest, FillAndFramedSidesScaleWithTheZoomAndLieOnTheEdges) {
    TReportPage page = SmallPage();
    // The yellow cell gets a 2-wide frame on its left and bottom sides only, in red.
    auto* cell = AddObject<TReportText>(page, {10, 10, 40, 20});
    cell->Color = clYellow;
    cell->Frame.Sides = {ftLeft, ftBottom};
    cell->Frame.Width = 2;
    cell->Frame.Color = clRed;
    // The boxed text has a frame on every side and no fill. Its inside stays white, which shows
    // that only an object with a colour is filled.
    auto* boxed = AddObject<TReportText>(page, {60, 10, 20, 20});
    boxed->Frame.Sides = ftAllSides;
    boxed->Frame.Color = clBlue;
    // The two neighbours touch at x = 120. With both framed on every side, a single line of frame
    // must separate their fills, not two.
    for (double left : {100, 120}) {
        auto* neighbour = AddObject<TReportText>(page, {left, 10, 20, 20});
        neighbour->Color = clYellow;
        neighbour->Frame.Sides = ftAllSides;
        neighbour->Frame.Color = clBlue;
    }
    for (int z : {1, 2}) {
        SCOPED_TRACE(z);
        Draw(page, z);
        // The yellow cell spans 10z .. 50z by 10z .. 30z; its left and bottom sides are 2z wide, z
        // of them outside.
        EXPECT_EQ(At(9 * z, 20 * z), clRed);
        EXPECT_EQ(At(11 * z - 1, 20 * z), clRed);
        EXPECT_EQ(At(11 * z, 20 * z), clYellow);
        EXPECT_EQ(At(9 * z - 1, 20 * z), clWhite);
        EXPECT_EQ(At(50 * z - 1, 20 * z), clYellow) << "no right side";
        EXPECT_EQ(At(50 * z, 20 * z), clWhite);
        EXPECT_EQ(At(30 * z, 10 * z), clYellow) << "no top side";
        EXPECT_EQ(At(30 * z, 29 * z - 1), clYellow);
        // The bottom side, centred on 30z, covers 29z to 31z - 1.
        EXPECT_EQ(At(30 * z, 29 * z), clRed);
        EXPECT_EQ(At(30 * z, 31 * z - 1), clRed);
        EXPECT_EQ(At(30 * z, 31 * z), clWhite);
        // A frame of width 1 is z pixels wide all round, on the edges; no fill stays white.
        for (TPoint p : {Point(60 * z, 20 * z), Point(80 * z, 20 * z), Point(70 * z, 10 * z), Point(70 * z, 30 * z)})
            EXPECT_EQ(At(p.x, p.y), clBlue) << p.x << "," << p.y;
        EXPECT_EQ(At(60 * z + z, 20 * z), clWhite);
        EXPECT_EQ(At(70 * z, 20 * z), clWhite);
        // The neighbours meet at 120z: one line of z pixels between their fills.
        const int line = 120 * z - z / 2;
        EXPECT_EQ(At(line - 1, 20 * z), clYellow);
        EXPECT_EQ(At(line, 20 * z), clBlue);
        EXPECT_EQ(At(line + z - 1, 20 * z), clBlue);
        EXPECT_EQ(At(line + z, 20 * z), clYellow);
    }
}

TEST_F(ReportRendererTest, LinesDrawAlongTheirLongerSideOrDiagonally) {
    TReportPage page = SmallPage();
    // A line with zero height runs along its width, and one with zero width runs down its height.
    // Diagonal runs from the top-left corner of the bounds to the bottom-right.
    auto* across = AddObject<TReportLine>(page, {10, 40, 60, 0});
    across->Frame.Color = clBlue;
    auto* down = AddObject<TReportLine>(page, {100, 10, 0, 30});
    down->Frame.Color = clGreen;
    down->Frame.Width = 3;
    auto* diagonal = AddObject<TReportLine>(page, {120, 50, 20, 20});
    diagonal->Diagonal = true;
    diagonal->Frame.Color = clRed;
    for (int z : {1, 2}) {
        SCOPED_TRACE(z);
        Draw(page, z);
        EXPECT_EQ(At(10 * z, 40 * z), clBlue);
        // The horizontal line is z pixels thick, below y = 40z, and ends before x = 70z.
        EXPECT_EQ(At(70 * z - 1, 40 * z + z - 1), clBlue);
        EXPECT_EQ(At(70 * z, 40 * z), clWhite);
        EXPECT_EQ(At(40 * z, 40 * z + z), clWhite);
        EXPECT_EQ(At(10 * z - 1, 40 * z), clWhite);

        // The vertical line is 3z wide to the right of x = 100z, so column 103z is white.
        EXPECT_EQ(At(100 * z + 3 * z - 1, 20 * z), clGreen);
        EXPECT_EQ(At(100 * z + 3 * z, 20 * z), clWhite);
        EXPECT_EQ(At(100 * z, 40 * z), clWhite) << "the end is left out";

        EXPECT_EQ(At(120 * z, 50 * z), clRed);
        // The diagonal from (120, 50) to (140, 70) passes (130, 60) but not (130, 55).
        EXPECT_EQ(At(130 * z, 60 * z), clRed);
        EXPECT_EQ(At(130 * z, 55 * z), clWhite);
    }
}

TEST_F(ReportRendererTest, ShapesFillInsideTheirOutline) {
    TReportPage page = SmallPage();
    // The rectangle's outline covers its corners up to 50z - 1 by 40z - 1, with the fill inside.
    auto* rectangle = AddObject<TReportShape>(page, {10, 10, 40, 30});
    rectangle->Color = clLime;
    rectangle->Frame.Color = clBlack;
    // The ellipse spans 100 to 140 by 10 to 50, with its centre at (120, 30). The outline meets
    // the top of the bounds at x = 120, while a corner pixel of the bounds stays outside.
    auto* ellipse = AddObject<TReportShape>(page, {100, 10, 40, 40});
    ellipse->Shape = skEllipse;
    ellipse->Color = clFuchsia;
    ellipse->Frame.Color = clNavy;
    for (int z : {1, 2}) {
        SCOPED_TRACE(z);
        Draw(page, z);
        EXPECT_EQ(At(10 * z, 10 * z), clBlack);
        EXPECT_EQ(At(50 * z - 1, 40 * z - 1), clBlack);
        EXPECT_EQ(At(50 * z, 40 * z), clWhite);
        EXPECT_EQ(At(30 * z, 25 * z), clLime);
        EXPECT_EQ(At(120 * z, 30 * z), clFuchsia);
        EXPECT_EQ(At(120 * z, 10 * z), clNavy) << "the outline touches the top of the bounds";
        EXPECT_EQ(At(100 * z + 1, 10 * z + 1), clWhite) << "corners stay outside the ellipse";
    }
}

TEST_F(ReportRendererTest, CheckBoxesShowABoxAndATickOnlyWhenChecked) {
    TReportPage page = SmallPage();
    // Both boxes use the same check colour. The unchecked one still draws its box in that colour
    // and leaves out only the tick.
    auto* on = AddObject<TReportCheckBox>(page, {10, 10, 24, 24});
    on->CheckColor = clRed;
    auto* off = AddObject<TReportCheckBox>(page, {50, 10, 24, 24});
    off->Checked = false;
    off->CheckColor = clRed;
    for (int z : {1, 2}) {
        SCOPED_TRACE(z);
        Draw(page, z);
        // Box: inset 2z, side 20z; the tick's lowest point lies at 40 % across, 75 % down.
        const int side = 20 * z;
        for (int left : {10 * z, 50 * z}) {
            EXPECT_EQ(At(left + 2 * z, 20 * z), clRed) << "box left";
            EXPECT_EQ(At(left + 2 * z + side - 1, 20 * z), clRed) << "box right";
            EXPECT_EQ(At(left + 2 * z - 1, 20 * z), clWhite);
        }
        // At z = 1 the box starts at 12 and is 20 wide, so the tick's lowest point is at (12 + 8,
        // 12 + 15) = (20, 27). The unchecked box lies 40z further right, where that point stays
        // white.
        const int tickX = 12 * z + side * 4 / 10, tickY = 12 * z + side * 3 / 4;
        EXPECT_EQ(At(tickX, tickY), clRed);
        EXPECT_EQ(At(tickX + 40 * z, tickY), clWhite);
    }
}

TEST_F(ReportRendererTest, PicturesDecodeAndFitKeepingTheirAspect) {
    TReportPage page = SmallPage();
    auto* fitted = AddObject<TReportPicture>(page, {10, 10, 40, 20});
    // A 4 x 4 picture fitted into 40 x 20 keeping its aspect becomes 20 x 20. Centred, its left is
    // 10 + (40 - 20) / 2 = 20, so it covers 20 to 40 by 10 to 30.
    fitted->Image = BmpBytes(4, 4, clRed);
    fitted->Center = true;
    auto* natural = AddObject<TReportPicture>(page, {60, 10, 40, 40});
    // With Stretched false, the 8 x 6 picture is drawn 8z x 6z from (60, 10), ending before 68z
    // across and 16z down.
    natural->Image = BmpBytes(8, 6, clBlue);
    natural->Stretched = false;
    auto* logo = AddObject<TReportPicture>(page, {110, 10, 64, 64});
    logo->Image = ReportSamples::Logo();
    ASSERT_EQ(logo->Format(), ifPNG);
    auto* broken = AddObject<TReportPicture>(page, {110, 80, 10, 10});
    broken->Image = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3};
    auto* photo = AddObject<TReportPicture>(page, {10, 50, 24, 24});
    photo->Image = kBlueJpeg;
    ASSERT_EQ(photo->Format(), ifJPEG);
    for (int z : {1, 2}) {
        SCOPED_TRACE(z);
        Draw(page, z);
        // A square picture in a 40 x 20 box: 20 x 20 in its middle.
        EXPECT_EQ(At(20 * z, 10 * z), clRed);
        EXPECT_EQ(At(40 * z - 1, 30 * z - 1), clRed);
        EXPECT_EQ(At(20 * z - 1, 20 * z), clWhite);
        EXPECT_EQ(At(40 * z, 20 * z), clWhite);
        // Not stretched: its own size, zoomed, at the top left.
        EXPECT_EQ(At(68 * z - 1, 16 * z - 1), clBlue);
        EXPECT_EQ(At(68 * z, 12 * z), clWhite);
        EXPECT_EQ(At(62 * z, 16 * z), clWhite);
        int coloured = 0;
        // The logo is sampled every 4 pixels over its 64 x 64 box, and any coloured sample counts
        // as the PNG having been drawn.
        for (int y = 10 * z; y < 74 * z; y += 4)
            for (int x = 110 * z; x < 174 * z; x += 4) coloured += At(x, y) != clWhite;
        EXPECT_GT(coloured, 0) << "the PNG logo shows";
        // The broken bytes start at x = 110 and span y = 80 to 90, so (110z, 85z) lies on the left
        // edge of their frame.
        EXPECT_EQ(At(110 * z, 85 * z), clGray) << "undecodable bytes show the picture's frame";
        const TColor jpeg = At(22 * z, 62 * z);
        // TColor keeps blue in its third byte and red and green in the lower two. These checks
        // allow for JPEG rounding while still requiring near-pure blue.
        EXPECT_GT((jpeg >> 16) & 0xFF, 0xE0) << std::hex << jpeg;
        EXPECT_LT(jpeg & 0xFFFF, 0x2020) << std::hex << jpeg;
    }
}

TEST_F(ReportRendererTest, TextIsDrawnInItsScaledRectangleWithItsFontAndFlags) {
    TReportPage page = SmallPage();
    // The text box spans 10 to 110 by 20 to 50. The DrawText rectangle is inset 2 across and 1
    // down, giving 12 to 108 by 21 to 49, and the inset scales with zoom.
    auto* text = AddObject<TReportText>(page, {10, 20, 100, 30});
    text->Font.Name = "DejaVu Sans";
    text->Font.Height = -13;
    text->Font.Style = fsBold;
    text->Font.Color = clMaroon;
    struct Case {
        THAlign align;
        bool wrap;
        UINT expected;
    };
    // DT_LEFT is zero, so haLeft adds no align flag and haBlock is drawn like left-aligned text.
    // The mask includes DT_SINGLELINE and no case expects it, so text is never forced onto one
    // line.
    for (const Case& c : {Case{haLeft, true, DT_WORDBREAK}, Case{haCenter, false, DT_CENTER},
                          Case{haRight, true, DT_RIGHT | DT_WORDBREAK}, Case{haBlock, false, DT_LEFT}}) {
        text->HAlign = c.align;
        text->WordWrap = c.wrap;
        // Adding the alignment's number makes each case's text unique, so Drawn finds exactly that
        // case's call.
        text->Text = "Итого " + std::to_string(c.align);
        for (int z : {1, 2}) {
            SCOPED_TRACE(text->Text + " zoom " + std::to_string(z));
            TextRecorder recorder;
            Draw(page, z);
            const auto calls = recorder.Drawn(text->Text);
            ASSERT_EQ(calls.size(), 1u);
            const GdiTextCall& call = calls[0];
            EXPECT_EQ(call.function, "DrawText");
            EXPECT_EQ(call.rect.left, 12 * z);
            EXPECT_EQ(call.rect.top, 21 * z);
            EXPECT_EQ(call.rect.right, 108 * z);
            EXPECT_EQ(call.rect.bottom, 49 * z);
            EXPECT_EQ(call.flags & (DT_CENTER | DT_RIGHT | DT_WORDBREAK | DT_SINGLELINE), c.expected);
            EXPECT_TRUE(call.flags & DT_NOPREFIX) << "an & in report text is shown as typed";
            EXPECT_EQ(call.fontName, "DejaVu Sans");
            // The font height is scaled by zoom, so -13 becomes -26 at zoom 2.
            EXPECT_EQ(call.fontHeight, -13 * z);
            EXPECT_TRUE(call.bold);
            EXPECT_FALSE(call.italic);
            EXPECT_EQ(call.textColor, static_cast<DWORD>(clMaroon));
            EXPECT_EQ(call.bkMode, TRANSPARENT) << "the fill shows through";
        }
    }
}

// Text shows only inside its object, as the generators clip it: up to the object's edges, not
// only inside the gaps, and the plain and the HTML-formatted texts alike.
TEST_F(ReportRendererTest, TextIsClippedByItsObjectsEdges) {
    TReportPage page = SmallPage();
    // The plain text is far wider than its 40-unit box and does not wrap, so only clipping keeps
    // it inside.
    auto* plain = AddObject<TReportText>(page, {10, 20, 40, 15});
    plain->Text = "a text much longer than its object";
    plain->WordWrap = false;
    auto* html = AddObject<TReportText>(page, {60, 20, 40, 15});
    html->AllowHTMLTags = true;
    html->Text = "<b>bold</b> and a long tail\r\nsecond line\r\nthird line";
    for (int z : {1, 2}) {
        SCOPED_TRACE(z);
        TextRecorder recorder;
        Draw(page, z);
        const auto calls = recorder.Drawn(plain->Text);
        ASSERT_EQ(calls.size(), 1u);
        // DrawText is called with DT_NOCLIP, and clipping comes from the clip box, which is the
        // whole object from 10z to 50z, not the inset rectangle.
        EXPECT_TRUE(calls[0].flags & DT_NOCLIP) << "the gaps do not clip";
        const RECT plainBox{10 * z, 20 * z, 50 * z, 35 * z};
        EXPECT_TRUE(EqualRect(&calls[0].clipBox, &plainBox));
        int htmlCalls = 0;
        // Every call that is not the plain text's DrawText belongs to the HTML text. Each one must
        // be clipped to that object's box, 60z to 100z by 20z to 35z.
        for (const GdiTextCall& call : recorder.Calls()) {
            if (call.text == plain->Text || call.function == "DrawText") continue;
            ++htmlCalls;
            const RECT htmlBox{60 * z, 20 * z, 100 * z, 35 * z};
            EXPECT_TRUE(EqualRect(&call.clipBox, &htmlBox)) << call.text;
        }
        EXPECT_GT(htmlCalls, 0);
    }
}

// Clipping one text leaves the next its own colour, also after a band's caption in another one.
TEST_F(ReportRendererTest, EachTextKeepsItsColourAfterTheOneClippedBeforeIt) {
    TReportPage page = SmallPage();
    // The band is named and holds two texts in maroon. This test checks that drawing one text
    // after the other leaves the second its own colour.
    auto* band = page.Add(std::make_unique<TReportBand>());
    band->Name = "MasterData1";
    band->Bounds = {0, 10, 190, 60};
    for (double top : {5.0, 30.0}) {
        auto text = std::make_unique<TReportText>();
        text->Bounds = {10, top, 100, 20};
        text->Text = "row " + FloatToStr(top);
        text->Font.Color = clMaroon;
        band->Add(std::move(text));
    }
    TextRecorder recorder;
    const TSize size = TReportRenderer::PageSize(page, 1);
    bitmap.SetSize(size.cx, size.cy);
    // The last argument to DrawPage is true here, and only this test sets it.
    TReportRenderer::DrawPage(bitmap.Canvas(), page, 0, 0, 1, false, true);
    for (const char* text : {"row 5", "row 30"}) {
        const auto calls = recorder.Drawn(text);
        ASSERT_EQ(calls.size(), 1u) << text;
        // Each text must be drawn once and in maroon.
        EXPECT_EQ(calls[0].textColor, static_cast<DWORD>(clMaroon)) << text;
    }
}

TEST_F(ReportRendererTest, VerticalAlignmentMovesTheTextBlockDown) {
    TReportPage page = SmallPage();
    // The box is 80 tall and holds two lines. Only the text rectangle's top is read for each
    // alignment.
    auto* text = AddObject<TReportText>(page, {0, 0, 150, 80});
    text->Font.Name = "DejaVu Sans";
    text->Text = "one\r\ntwo";
    std::map<TVAlign, int> tops;
    for (TVAlign align : {vaTop, vaCenter, vaBottom}) {
        text->VAlign = align;
        TextRecorder recorder;
        Draw(page, 1.0);
        const auto calls = recorder.Drawn(text->Text);
        ASSERT_EQ(calls.size(), 1u);
        tops[align] = calls[0].rect.top;
    }
    // With top alignment, the text starts one pixel into the box, the same vertical gap seen in
    // the flags test.
    EXPECT_EQ(tops[vaTop], 1);
    EXPECT_GT(tops[vaCenter], tops[vaTop]);
    EXPECT_GT(tops[vaBottom], tops[vaCenter]);
    // 79 is the box's inner bottom, 80 less the 1-pixel gap. The bottom-aligned top must stay
    // under 59 to leave room for both lines.
    EXPECT_LT(tops[vaBottom], 79 - 2 * 10) << "two lines of a 13-pixel font still fit";
}

// A text of a megabyte is laid out no further than its box shows: only its lines that can show go
// to DrawText (or, formatted or turned, to TextOut), of an unbroken line only the characters that
// can show go to the painter, and drawing takes less memory than the text holds. An unbroken line
// is measured whole only to be centred or aligned right.
TEST_F(ReportRendererTest, ATextOfAMegabyteIsLaidOutNoFurtherThanItsBoxShows) {
    const TReportDocument document = ReportSamples::LongTexts(10);
    const TReportPage& page = document.Pages[0];
    const TSize size = TReportRenderer::PageSize(page, 1);
    bitmap.SetSize(size.cx, size.cy);
    for (const auto& object : page.Objects()) {
        // Every object on the sample's first page is taken to be a text, and the cast relies on
        // that.
        const auto& text = static_cast<const TReportText&>(*object);
        SCOPED_TRACE(text.Name);
        // Unbroken text has no wrap, no tags and no rotation. Per the test's comment, a line like
        // that is measured whole when centred or aligned right, so the heap check skips those
        // alignments.
        const bool unbroken = !text.WordWrap && !text.AllowHTMLTags && text.Rotation == 0;
        // HeapWatch tracks peak heap growth while the object is drawn. The check only runs where
        // HeapWatch::Available reports it can measure.
        const HeapWatch heap;
        TReportRenderer::DrawObject(bitmap.Canvas(), page, text, 0, 0, 1);
        if (HeapWatch::Available() && (!unbroken || text.HAlign == haLeft)) {
            EXPECT_LT(heap.PeakGrowth(), static_cast<std::int64_t>(text.Text.size()));
        }
        TextRecorder recorder;
        std::size_t painted = 0;
        // The painter hook adds the characters of each painted run to a local count. It is cleared
        // straight after, so no later drawing writes through a reference to a variable that has
        // gone.
        gdiSetPaintedTextRecorder([&painted](const GdiPaintedText& run) { painted += static_cast<std::size_t>(run.text.size()); });
        TReportRenderer::DrawObject(bitmap.Canvas(), page, text, 0, 0, 1);
        gdiSetPaintedTextRecorder(nullptr);
        EXPECT_LT(painted, 500u);
        if (unbroken) continue;
        std::size_t laidOut = 0;
        for (const GdiTextCall& call : recorder.Calls()) {
            laidOut += call.text.size();
            if (call.function == "DrawText") {
                // DrawText must receive a prefix of the text, so layout starts at the text's
                // beginning rather than at some later offset.
                EXPECT_EQ(text.Text.compare(0, call.text.size(), call.text), 0) << "the text's start";
            }
        }
        EXPECT_GT(laidOut, 0u);
        // Every recorded call's text is added up. Under 2000 characters out of a megabyte shows
        // that only the visible lines were laid out.
        EXPECT_LT(laidOut, 2000u);
    }
}

// A formatted or turned text too tall for its box starts at the box's top whatever its vertical
// alignment, as a plain one does: only the lines that show are laid out.
TEST_F(ReportRendererTest, AFormattedOrTurnedTextTallerThanItsBoxStartsAtItsTop) {
    TReportPage page = SmallPage();
    auto* text = AddObject<TReportText>(page, {10, 10, 80, 40});
    text->Font.Name = "DejaVu Sans";
    // Ten words in an 80 x 40 box at the default size are too many to fit, and the check on the
    // last call confirms the final word is never drawn.
    text->Text = "один <b>два</b> три четыре пять шесть семь восемь девять десять";
    auto calls = [&] {
        TextRecorder recorder;
        Draw(page, 1);
        std::vector<std::pair<String, RECT>> drawn;
        for (const GdiTextCall& call : recorder.Calls()) drawn.emplace_back(call.text, call.rect);
        return drawn;
    };
    for (bool html : {true, false}) {
        text->AllowHTMLTags = html;
        // The loop covers both paths: HTML with no rotation, then plain text turned 180 degrees.
        // Each path gets its own top-aligned baseline.
        text->Rotation = html ? 0 : 180;
        text->VAlign = vaTop;
        const auto fromTheTop = calls();
        ASSERT_FALSE(fromTheTop.empty());
        ASSERT_EQ(fromTheTop.back().first.find("десять"), String::npos) << "the text is taller than its box";
        for (TVAlign align : {vaCenter, vaBottom}) {
            SCOPED_TRACE(std::to_string(html) + " " + std::to_string(align));
            text->VAlign = align;
            const auto drawn = calls();
            // For centre and bottom alignment, every call must match the top-aligned text and
            // rectangle exactly, so overflowing text keeps its top position.
            ASSERT_EQ(drawn.size(), fromTheTop.size());
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                EXPECT_EQ(drawn[i].first, fromTheTop[i].first);
                EXPECT_TRUE(EqualRect(drawn[i].second, fromTheTop[i].second)) << drawn[i].first;
            }
        }
    }
}

// What find reads of a text: the text as it shows, without tags or markup, however long.
TEST(ReportRendererShownText, IsTheTextWithoutItsMarkup) {
    String words;
    // The 2000 repeated words make the text long, so ShownText is tested on input well beyond a
    // short string.
    for (int i = 0; i < 2000; ++i) words += "слово ";
    auto html = std::make_unique<TReportText>();
    html->AllowHTMLTags = true;
    html->Text = "<b>Итог</b> " + words + "&lt;конец&gt;";
    auto plain = std::make_unique<TReportText>();
    plain->Text = "первая\r\nвторая";
    auto rich = std::make_unique<TReportRichText>();
    rich->Rtf = "{\\rtf1\\ansi\\par первый\\par\\fs40 второй\\par\\par}";
    // Tags are dropped and &lt; and &gt; become < and >. In the plain text, each CRLF becomes a
    // single LF.
    EXPECT_EQ(TReportRenderer::ShownText(*html), "Итог " + words + "<конец>");
    EXPECT_EQ(TReportRenderer::ShownText(*plain), "первая\nвторая");
    // RTF \par marks become line breaks: the leading one gives the leading LF and the two trailing
    // ones add nothing. The \fs40 size change leaves no trace in the text.
    EXPECT_EQ(TReportRenderer::ShownText(*rich), "\nпервый\nвторой") << "the last paragraph marks end the document";
}

TEST_F(ReportRendererTest, ObjectAtAnswersTheTopmostObjectUnderAPoint) {
    TReportPage page = SmallPage();
    // 25.4 / 96 * 10 mm is 10 pixels. ObjectAt takes page pixels at zoom 1, so the margin shifts
    // every object 10 to the right.
    page.LeftMargin = 25.4 / 96 * 10;
    auto* below = AddObject<TReportText>(page, {0, 0, 50, 50});
    auto* above = AddObject<TReportText>(page, {20, 20, 10, 10});
    auto* rule = AddObject<TReportLine>(page, {0, 70, 100, 0});
    // With the margin, below covers x 10 to 60 and y 0 to 50, and above covers 30 to 40 by 20 to
    // 30. The point (35, 25) is in both, and the one added later is returned.
    EXPECT_EQ(TReportRenderer::ObjectAt(page, 15, 5), below);
    EXPECT_EQ(TReportRenderer::ObjectAt(page, 35, 25), above);
    EXPECT_EQ(TReportRenderer::ObjectAt(page, 40, 30), below) << "right and bottom edges are outside";
    EXPECT_EQ(TReportRenderer::ObjectAt(page, 5, 5), nullptr) << "the margin is left of every object";
    // The rule lies at y = 70 and has zero height, yet y = 71 still hits it, while y = 80 is too
    // far.
    EXPECT_EQ(TReportRenderer::ObjectAt(page, 50, 71), rule) << "a line is hit near it";
    EXPECT_EQ(TReportRenderer::ObjectAt(page, 50, 80), nullptr);
}

TEST_F(ReportRendererTest, InvoicePagesDrawTheirTextAndFills) {
    const TReportDocument invoice = ReportSamples::Invoice();
    ASSERT_GT(invoice.PageCount(), 0);
    const TReportPage& page = invoice.Pages[0];
    TextRecorder recorder;
    Draw(page, 1.0);
    int texts = 0, drawnTexts = 0;
    for (const auto& object : page.Objects()) {
        if (object->Kind() != rkText) continue;
        const auto& text = static_cast<const TReportText&>(*object);
        // Empty texts, and texts narrower than 8 or shorter than 4, are left out of the count.
        // Every text that remains must have been drawn at least once.
        if (text.Text.empty() || text.Bounds.Width < 8 || text.Bounds.Height < 4) continue;
        ++texts;
        drawnTexts += !recorder.Drawn(text.Text).empty();
    }
    EXPECT_GT(texts, 10);
    EXPECT_EQ(drawnTexts, texts);
}

// Texts that allow HTML tags show their runs formatted, never the tags; the rest of the text keeps
// the object's font.
TEST_F(ReportRendererTest, HtmlTagsFormatTheirRunsAndAreNotShown) {
    TReportPage page = SmallPage();
    auto* text = AddObject<TReportText>(page, {0, 0, 190, 40});
    text->AllowHTMLTags = true;
    text->Font.Name = "DejaVu Sans";
    // The sample mixes a bold tag, a font colour in hex, plain words and an &lt; entity, so one
    // test covers styles, colours and entity decoding.
    text->Text = "<b>#3</b> plain <font color=\"#FF0000\">red</font> x&lt;y";
    TextRecorder recorder;
    Draw(page, 1);
    std::string shown;
    bool boldNumber = false, redWord = false, plainBold = false;
    for (const GdiTextCall& call : recorder.Calls()) {
        // Concatenating every call's text rebuilds what shows: no tags and the entity decoded.
        // Each flag keeps the value from the last call that contains its word.
        shown += call.text;
        if (call.text.find("#3") != std::string::npos) boldNumber = call.bold;
        if (call.text.find("red") != std::string::npos) redWord = call.textColor == static_cast<DWORD>(clRed);
        if (call.text.find("plain") != std::string::npos) plainBold = call.bold;
    }
    EXPECT_EQ(shown, "#3 plain red x<y");
    EXPECT_TRUE(boldNumber);
    EXPECT_TRUE(redWord);
    EXPECT_FALSE(plainBold);
}

// Where a recorded TextOut's cell lies once turned by its font's escapement about its start.
TRect TurnedCell(const GdiTextCall& call) {
    // The recorded rectangle is the upright cell, w wide and h tall, starting at the text's start
    // point (x, y).
    const int x = call.rect.left, y = call.rect.top;
    const int w = call.rect.right - call.rect.left, h = call.rect.bottom - call.rect.top;
    // Escapement is in tenths of a degree, counter-clockwise. At 900 the text runs up from (x, y),
    // so its cell spans x to x + h across and y - w to y down.
    switch (call.escapement) {
    case 900: return Rect(x, y - w, x + h, y);
    case 1800: return Rect(x - w, y - h, x, y);
    case 2700: return Rect(x - h, y, x, y + w);
    default: return Rect(x, y, x + w, y + h);
    }
}

// A turned text runs along its object's height (a quarter turn) or upside down, its lines laid out
// and aligned across the turned box with the gaps inside its edges; the text drawn next is upright.
TEST_F(ReportRendererTest, ATurnedTextRunsFromTheSideItsRotationGives) {
    TReportPage page = SmallPage();
    // The turned box spans 40 to 70 by 10 to 90. The upright text drawn after it shows that the
    // turned font does not carry over.
    auto* turned = AddObject<TReportText>(page, {40, 10, 30, 80});
    turned->Font.Name = "DejaVu Sans";
    turned->Font.Height = -11;
    turned->Text = "Розряд";
    auto* upright = AddObject<TReportText>(page, {100, 10, 80, 20});
    upright->Text = "Итого";
    struct Case {
        const char* name;
        int rotation;
        THAlign hAlign;
        TVAlign vAlign;
        std::function<void(const TRect&)> check;
    };
    const std::vector<Case> cases = {
        {"90 centred", 90, haCenter, vaCenter, [](const TRect& c) {
             EXPECT_NEAR((c.left + c.right) / 2.0, 55, 1);
             EXPECT_NEAR((c.top + c.bottom) / 2.0, 50, 1);
         }},
        {"90 from the bottom", 90, haLeft, vaTop, [](const TRect& c) {
             // Rotated 90 degrees from the bottom, the text starts 2 above the box's bottom (88)
             // and 1 inside its left (41). The 2-pixel gap now lies along the text and the 1-pixel
             // gap across it.
             EXPECT_EQ(c.bottom, 88);
             EXPECT_EQ(c.left, 41);
         }},
        {"270 from the top", 270, haLeft, vaTop, [](const TRect& c) {
             // At 270 the text runs down from the top: its top is 10 + 2 and its right is 70 - 1.
             EXPECT_EQ(c.top, 12);
             EXPECT_EQ(c.right, 69);
         }},
        {"-90 as 270", -90, haLeft, vaTop, [](const TRect& c) { EXPECT_EQ(c.top, 12); }},
        {"180 from the right", 180, haLeft, vaTop, [](const TRect& c) {
             // At 180 the text runs leftward from the right: its right is 70 - 2 and its bottom is
             // 90 - 1.
             EXPECT_EQ(c.right, 68);
             EXPECT_EQ(c.bottom, 89);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turned->Rotation = c.rotation;
        turned->HAlign = c.hAlign;
        turned->VAlign = c.vAlign;
        TextRecorder recorder;
        Draw(page, 1);
        const auto calls = recorder.Drawn("Розряд");
        ASSERT_EQ(calls.size(), 1u);
        // Negative rotations are normalised: -90 gives (-90 + 360) % 360 = 270, which is
        // escapement 2700.
        EXPECT_EQ(calls[0].escapement, ((c.rotation + 360) % 360) * 10);
        c.check(TurnedCell(calls[0]));
        const auto next = recorder.Drawn("Итого");
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0].escapement, 0);
    }
    // Too long for the turned width: the second line stands beside the first, both inside.
    turned->Rotation = 90;
    turned->Text = "Чисельність працівників";
    TextRecorder recorder;
    // At zoom 2 the box spans 80 to 140 by 20 to 180, which is where the bounds for both lines
    // come from.
    Draw(page, 2);
    std::vector<TRect> lines;
    for (const GdiTextCall& call : recorder.Calls())
        if (call.escapement == 900) lines.push_back(TurnedCell(call));
    ASSERT_EQ(lines.size(), 2u);
    // The second line starts no more than a pixel left of the first line's right edge, so the
    // lines do not overlap.
    EXPECT_GE(lines[1].left, lines[0].right - 1);
    for (const TRect& line : lines) {
        EXPECT_GE(line.top, 20);
        EXPECT_LE(line.bottom, 180);
    }
}

// A bar code shows dark bars across its width, a gradient runs from its first colour to its last,
// and a chart, which is not drawn, shows its frame.
TEST_F(ReportRendererTest, BarCodesGradientsAndUndrawableKindsFillTheirPlace) {
    TReportPage page = SmallPage();
    auto* code = AddObject<TReportBarCode>(page, {0, 0, 100, 40});
    // The bar code has no text shown, so only the bars darken row 20.
    code->BarType = "bcCode128";
    code->Text = "ABC-123";
    code->ShowText = false;
    auto* gradient = AddObject<TReportGradient>(page, {100, 0, 90, 40});
    gradient->BeginColor = clRed;
    gradient->EndColor = clBlue;
    page.Add(std::make_unique<TReportOther>(rkChart))->Bounds = {0, 50, 60, 40};
    Draw(page, 1);
    int dark = 0;
    for (int x = 0; x < 100; ++x) dark += At(x, 20) == clBlack;
    // Between 20 and 80 of the 100 pixels being black shows the bars cover the width with light
    // gaps between them.
    EXPECT_GT(dark, 20);
    EXPECT_LT(dark, 80);
    // The gradient starts at x = 100 and ends at x = 189, just inside its width of 90. Its first
    // column has the begin colour.
    EXPECT_EQ(At(100, 20), clRed);
    const TColor last = At(189, 20);
    EXPECT_GT(last >> 16 & 0xFF, 0xF0);  // nearly blue
    EXPECT_LT(last & 0xFF, 0x10);
    // The chart spans 0 to 60 by 50 to 90, so (0, 70) is on its left frame.
    EXPECT_EQ(At(0, 70), clGray);
}

namespace {

// The pixels of the page drawn whole on white that are not white and lie outside the bounds
// PaintedBounds gives: none, or the picture exports that draw only those bounds would lose them.
int InkOutsidePaintedBounds(const TReportPage& page, double zoom) {
    // The bitmap is exactly the page's size, and the page is drawn at the origin without paper, so
    // every non-white pixel comes from an object.
    const TSize size = TReportRenderer::PageSize(page, zoom);
    TBitmap bitmap;
    bitmap.SetSize(size.cx, size.cy);
    TReportRenderer::DrawPage(bitmap.Canvas(), page, 0, 0, zoom, false);
    const TRect painted = TReportRenderer::PaintedBounds(page, 0, 0, zoom);
    const QImage& image = bitmap.Image();
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF && !PtInRect(&painted, Point(x, y))) ++outside;
    }
    return outside;
}

}  // namespace

// Wide frames and pens, lines drawn backwards, turned and overflowing texts, every kind of object
// at the paper's edges, and the pages of the samples and of the real files: nothing is painted
// outside the bounds the renderer gives for a page's objects, at any zoom.
TEST_F(ReportRendererTest, APagePaintsNothingOutsideTheBoundsOfItsObjects) {
    TReportPage edges = SmallPage();
    // 80 mm gives about 302 pixels at zoom 1, so objects such as the line at x = 250 sit near the
    // paper's edge.
    edges.PaperWidth = edges.PaperHeight = 80;
    auto* framed = AddObject<TReportText>(edges, {0, 0, 60, 20});
    framed->Text = "Текст, что шире своей рамки и выходит за неё";
    framed->Frame.Sides = TFrameSides{ftLeft, ftTop, ftRight, ftBottom};
    framed->Frame.Width = 6;
    framed->Frame.Style = fsDash;
    // Negative width and height make this line run backwards from its origin. The second line has
    // a negative height only.
    auto* backwards = AddObject<TReportLine>(edges, {200, 120, -90, -40});
    backwards->Diagonal = true;
    backwards->Frame.Width = 9;
    AddObject<TReportLine>(edges, {250, 20, 0, -15})->Frame.Width = 5;
    auto* dashed = AddObject<TReportShape>(edges, {40, 150, 80, 50});
    dashed->Shape = skEllipse;
    dashed->Frame.Width = 7;
    dashed->Frame.Style = fsDot;
    AddObject<TReportShape>(edges, {150, 150, 60, 60})->Shape = skDiagonal2;
    AddObject<TReportCheckBox>(edges, {260, 150, 20, 20})->Checked = true;
    AddObject<TReportGradient>(edges, {10, 230, 100, 40});
    auto* turned = AddObject<TReportText>(edges, {200, 230, 30, 60});
    turned->Text = "Повёрнутый текст";
    turned->Rotation = 90;
    std::vector<std::pair<String, TReportPage>> pages{{"edges", edges}};
    for (const TReportDocument& sample : {ReportSamples::Invoice(), ReportSamples::LongReport(2)})
        for (const TReportPage& page : sample.Pages) pages.emplace_back("sample", page);
    // Each report file in the fp3 folder is loaded through TfrxReport's preview pages, and every
    // page of each file is added to the list.
    for (const auto& entry : std::filesystem::directory_iterator(IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS) + "fp3")) {
        TfrxReport report(nullptr);
        report.PreviewPages()->LoadFromFile(entry.path().string(), true);
        for (const TReportPage& page : report.PreviewPages()->Document().Pages)
            pages.emplace_back(entry.path().filename().string(), page);
    }
    for (const auto& [name, page] : pages)
        for (double zoom : {1.0, 0.37, 2.5}) EXPECT_EQ(InkOutsidePaintedBounds(page, zoom), 0) << name << " at " << zoom;
}

// A gradient draws only the part that shows, and that part is what the whole gradient shows there:
// every style, seen whole, through windows at its middle, corner and edge, and with its colours
// repeating over rings wider than a pixel.
TEST_F(ReportRendererTest, AGradientSeenThroughAWindowIsThatPartOfTheWholeGradient) {
    TReportPage page = SmallPage();
    page.PaperWidth = page.PaperHeight = 120;
    // At zoom 1.5 the gradient covers 15 to 645 by 15 to 465 pixels.
    auto* gradient = AddObject<TReportGradient>(page, {10, 10, 420, 300});
    gradient->BeginColor = clYellow;
    gradient->EndColor = clNavy;
    gradient->Color = clFuchsia;
    const std::pair<TGradientStyle, const char*> styles[] = {{gsHorizontal, "horizontal"}, {gsVertical, "vertical"},
                                                             {gsElliptic, "elliptic"},     {gsRectangle, "rectangle"},
                                                             {gsVertCenter, "vertical centre"},
                                                             {gsHorizCenter, "horizontal centre"}};
    // The first window covers 460 x 460 pixels. The others cut out small parts at different places
    // over the gradient.
    const TRect windows[] = {Rect(0, 0, 460, 460), Rect(180, 120, 260, 200), Rect(0, 0, 40, 30), Rect(400, 280, 460, 330)};
    for (const auto& [style, name] : styles) {
        gradient->Style = style;
        // The whole page is drawn first for each style, so At can read the reference pixels for
        // every window.
        Draw(page, 1.5);
        for (const TRect& window : windows) {
            SCOPED_TRACE(String(name) + " " + IntToStr(window.left) + "," + IntToStr(window.top));
            TBitmap part;
            part.SetSize(window.Width(), window.Height());
            // Drawing at the window's negative origin puts the window's top-left at the small
            // bitmap's (0, 0), so each pixel lines up with the whole drawing offset by the window.
            TReportRenderer::DrawPage(part.Canvas(), page, -window.left, -window.top, 1.5, false);
            int different = 0;
            for (int y = 0; y < window.Height(); ++y)
                for (int x = 0; x < window.Width(); ++x) different += PixelAt(&part, x, y) != At(window.left + x, window.top + y);
            // Every pixel of the window must match the whole drawing exactly, with no tolerance,
            // so a partial gradient must give the same colour bands as the whole.
            EXPECT_EQ(different, 0);
        }
    }
}
