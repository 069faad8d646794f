/*
 * Tests the graphics layer over the platform's drawing backend: colour mapping, font style sets,
 * fonts, canvases over bitmaps and over a foreign device context, bitmaps and their files and
 * streams, pictures, and rectangle helpers. Most drawing tests start from MakeBitmap and read the
 * result back through the canvas's Pixels, so a canvas is checked through its own API rather than
 * through the backing image. TempDir gives each file test a private folder that is removed with
 * everything in it when the test ends. Text calls are captured with gdiSetTextRecorder, which has
 * to be reset to null before the vector it writes into goes out of scope.
 */
#include "vcl/Graphics.h"

#include "vcl/Graphics_p.h"
#include "win/Gdi_p.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// A folder of its own, removed afterwards.
class TempDir {
public:
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is passed as the
    // string's writable buffer and not as a copy.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gfxtest-XXXXXX").string();
        FPath = mkdtemp(pattern.data());
    }
    // remove_all also deletes every file the test wrote into the folder, so no test needs its own
    // cleanup.
    ~TempDir() { std::filesystem::remove_all(FPath); }
    // The name is joined with a plain slash, which is the form the loaders in these tests receive.
    String File(const String& name) const { return FPath + "/" + name; }

private:
    String FPath;
};

// The size is set before the fill so the fill covers the whole new area; Rect(0, 0, width, height)
// excludes its right and bottom edges, so it paints exactly width × height pixels.
std::unique_ptr<TBitmap> MakeBitmap(int width, int height, TColor color = clWhite) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    bitmap->Canvas()->Brush()->SetColor(color);
    bitmap->Canvas()->FillRect(Rect(0, 0, width, height));
    return bitmap;
}

// Each system colour constant resolves through ColorToRGB to one fixed RGB value, while plain
// colours, clNone and clDefault come back unchanged.
TEST(Graphics, SystemColoursMapThroughTheClassicScheme) {
    struct Case {
        TColor color;
        TColor rgb;
    };
    // RGB packs red into the low byte, so this lambda and the literal 0x0000FF for clRed describe
    // the same colour; the cast makes both sides of each comparison TColor.
    auto rgb = [](int r, int g, int b) { return static_cast<TColor>(RGB(r, g, b)); };
    const std::vector<Case> cases = {
        {clWindow, rgb(255, 255, 255)},         {clWindowText, rgb(0, 0, 0)},
        {clBtnFace, rgb(212, 208, 200)},        {clBtnShadow, rgb(128, 128, 128)},
        {clBtnHighlight, rgb(255, 255, 255)},   {cl3DDkShadow, rgb(64, 64, 64)},
        {cl3DLight, rgb(212, 208, 200)},        {clHighlight, rgb(10, 36, 106)},
        {clHighlightText, rgb(255, 255, 255)},  {clGrayText, rgb(128, 128, 128)},
        {clMenu, rgb(212, 208, 200)},           {clMenuText, rgb(0, 0, 0)},
        {clInfoBk, rgb(255, 255, 225)},         {clInfoText, rgb(0, 0, 0)},
        {clActiveCaption, rgb(10, 36, 106)},    {clInactiveCaption, rgb(128, 128, 128)},
        {clCaptionText, rgb(255, 255, 255)},    {clScrollBar, rgb(212, 208, 200)},
        {clAppWorkSpace, rgb(128, 128, 128)},   {clBackground, rgb(58, 110, 165)},
        {clWindowFrame, rgb(0, 0, 0)},          {clGradientActiveCaption, rgb(166, 202, 240)},
        {clGradientInactiveCaption, rgb(192, 192, 192)}, {clHotLight, rgb(0, 0, 128)},
        {clBtnText, rgb(0, 0, 0)},              {clMenuHighlight, rgb(10, 36, 106)},
        {clMenuBar, rgb(212, 208, 200)},
        // Plain colours stay as they are.
        {clRed, 0x0000FF},                      {0x123456, 0x123456},
        {clNone, clNone},                       {clDefault, clDefault},
    };
    // std::hex prints a failing system colour as hex, so a constant such as 0x8000000F can be
    // recognised in the output.
    for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
    // System colours carry the high bit and an index in the low bits; this pins clBtnFace to one
    // such value.
    EXPECT_EQ(clBtnFace, static_cast<TColor>(0x8000000F));
    // Navy has no red and 0x80 of blue, which confirms the byte order used by GetRValue and
    // GetBValue.
    EXPECT_EQ(GetRValue(clNavy), 0);
    EXPECT_EQ(GetBValue(clNavy), 0x80);
}

TEST(Graphics, FontStylesFormASet) {
    TFontStyles styles = fsBold | fsItalic;
    EXPECT_TRUE(styles.contains(fsBold));
    EXPECT_FALSE(styles.contains(fsUnderline));
    styles -= fsBold;
    EXPECT_EQ(styles, TFontStyles(fsItalic));
    styles += TFontStyles{fsUnderline, fsStrikeOut};
    // Worked through: {bold, italic} minus bold is {italic}; adding underline and strike-out gives
    // three styles; removing italic and underline leaves only strike-out.
    EXPECT_EQ(styles - (fsItalic | fsUnderline), TFontStyles(fsStrikeOut));
    EXPECT_TRUE(TFontStyles().empty());
}

// A new font's size and height are two views of one value: height is negative and its magnitude
// grows with the point size.
TEST(Graphics, FontDefaultsSizeAndAssign) {
    TFont font;
    EXPECT_EQ(font.Name(), "MS Sans Serif");
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Color(), clWindowText);
    struct Case {
        int size, height;
    };
    // Each pair agrees with rounding size × 96 / 72, for example 8 × 96 / 72 = 10.67, giving -11,
    // and 14 gives 18.67, giving -19; setting a size must also read back the same size.
    for (Case c : std::vector<Case>{{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}}) {
        font.SetSize(c.size);
        EXPECT_EQ(font.Height(), c.height) << c.size;
        EXPECT_EQ(font.Size(), c.size) << c.size;
    }
    int changes = 0;
    font.OnChange = [&](TObject*) { ++changes; };
    font.SetName("DejaVu Sans");
    font.SetStyle(fsBold);
    // Setting a style the font already has fires no OnChange, so only the name and the first style
    // change are counted.
    font.SetStyle(fsBold);  // no change
    EXPECT_EQ(changes, 2);

    TFont copy;
    // Assign copies name, height and style from another font.
    copy.Assign(&font);
    EXPECT_EQ(copy.Name(), "DejaVu Sans");
    EXPECT_EQ(copy.Height(), font.Height());
    EXPECT_EQ(copy.Style(), TFontStyles(fsBold));
    TPen pen;
    // Assigning from an object of another class, here a pen, throws instead of copying part of it.
    EXPECT_THROW(copy.Assign(&pen), Exception);
}

// The canvas's pen, brush and font are changed between calls without any explicit selection, and
// each following call must use the new values.
TEST(Graphics, CanvasSelectsItsObjectsBeforeEachCall) {
    auto bitmap = MakeBitmap(40, 30);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Pen()->SetColor(clRed);
    canvas->Brush()->SetColor(clBtnFace);
    // Rectangle's right and bottom are exclusive: the outline runs from 2 to 11, so 12,12 stays
    // white and the inside takes the brush.
    canvas->Rectangle(2, 2, 12, 12);
    EXPECT_EQ(canvas->Pixels(2, 5), clRed);
    EXPECT_EQ(canvas->Pixels(11, 11), clRed);
    EXPECT_EQ(canvas->Pixels(12, 12), clWhite);
    // Pixels returns a plain RGB value, so the system colour is compared through ColorToRGB.
    EXPECT_EQ(canvas->Pixels(6, 6), ColorToRGB(clBtnFace));
    // A changed brush is picked up by the next call; a clear brush leaves the inside alone.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(clBlue);
    canvas->Rectangle(20, 2, 30, 12);
    EXPECT_EQ(canvas->Pixels(20, 5), clBlue);
    EXPECT_EQ(canvas->Pixels(25, 6), clWhite);

    std::vector<GdiTextCall> calls;
    gdiSetTextRecorder([&](const GdiTextCall& call) { calls.push_back(call); });
    canvas->Font()->SetName("DejaVu Sans");
    canvas->Font()->SetSize(10);
    canvas->Font()->SetColor(clMaroon);
    canvas->TextOut(1, 1, "one");
    canvas->Font()->SetStyle(fsBold | fsUnderline);
    canvas->TextOut(1, 1, "two");
    // The recorder is cleared before the calls vector goes out of scope, so later text output
    // cannot write into it.
    gdiSetTextRecorder(nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].fontName, "DejaVu Sans");
    // Size 10 gives height -13, the same pair as in the font test.
    EXPECT_EQ(calls[0].fontHeight, -13);
    EXPECT_EQ(calls[0].textColor, static_cast<DWORD>(clMaroon));
    // The brush was made clear above, so the text goes out with a transparent background.
    EXPECT_EQ(calls[0].bkMode, TRANSPARENT);
    EXPECT_FALSE(calls[0].bold);
    EXPECT_TRUE(calls[1].bold);
    EXPECT_TRUE(calls[1].underline);
}

// TextOut fills its text extent with the brush colour; two spaces draw only that background, so
// the filled area can be measured exactly.
TEST(Graphics, TextBackgroundIsTheBrush) {
    auto bitmap = MakeBitmap(60, 30);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Font()->SetName("DejaVu Sans");
    canvas->Brush()->SetColor(clLime);
    canvas->TextOut(4, 5, "  ");
    const TSize extent = canvas->TextExtent("  ");
    EXPECT_EQ(canvas->Pixels(4, 5), clLime);
    // The extent runs from x to x + cx - 1 and from y to y + cy - 1; the next pixel on each side
    // stays white.
    EXPECT_EQ(canvas->Pixels(4 + extent.cx - 1, 5 + extent.cy - 1), clLime);
    EXPECT_EQ(canvas->Pixels(4 + extent.cx, 5), clWhite);
    EXPECT_EQ(canvas->Pixels(4, 5 + extent.cy), clWhite);
    // After TextOut the pen position moves to the end of the text on the same line.
    EXPECT_EQ(canvas->PenPos(), Point(4 + extent.cx, 5));
    EXPECT_EQ(canvas->TextHeight("x"), extent.cy);

    // With a clear brush no background is filled behind the text.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(30, 5, "  ");
    EXPECT_EQ(canvas->Pixels(31, 6), clWhite);

    // TextRect fills and clips to its rectangle.
    canvas->Brush()->SetColor(clYellow);
    // The text is wider than the rectangle, yet nothing is drawn at x 50 or y 25, the exclusive
    // edges of Rect(40, 20, 50, 25).
    canvas->TextRect(Rect(40, 20, 50, 25), 41, 21, "Wide text");
    EXPECT_EQ(canvas->Pixels(40, 20), clYellow);
    EXPECT_EQ(canvas->Pixels(50, 21), clWhite);
    EXPECT_EQ(canvas->Pixels(45, 25), clWhite);
}

// Xor, Not and NotXor invert what lies below, so the same shapes drawn twice in one mode must give
// back the image held in before.
TEST(Graphics, XorAndNotPenModesDrawnTwiceRestore) {
    auto bitmap = MakeBitmap(30, 30, clTeal);
    bitmap->Canvas()->Brush()->SetColor(clYellow);
    bitmap->Canvas()->FillRect(Rect(5, 5, 20, 20));
    TBitmap before;
    // before is a deep copy, so drawing on bitmap afterwards leaves it untouched.
    before.Assign(bitmap.get());
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(clFuchsia);
    for (TPenMode mode : {pmXor, pmNot, pmNotXor}) {
        // SCOPED_TRACE labels each failure with the pen mode that caused it.
        SCOPED_TRACE(mode);
        canvas->Pen()->SetMode(mode);
        for (int round = 0; round < 2; ++round) {
            canvas->MoveTo(0, 0);
            canvas->LineTo(29, 17);
            canvas->Rectangle(3, 3, 25, 25);
            canvas->Ellipse(0, 10, 30, 28);
            if (round == 0) {
                // The first round must change the image, otherwise the later check that it is
                // restored would pass without drawing anything.
                EXPECT_NE(bitmap->Image(), before.Image());
            }
        }
        EXPECT_EQ(bitmap->Image(), before.Image());
    }
    canvas->Pen()->SetMode(pmXor);
    canvas->MoveTo(10, 1);
    // LineTo leaves out its end point, so a line from 10 to 11 touches pixel 10 only, which
    // becomes teal XOR fuchsia.
    canvas->LineTo(11, 1);
    EXPECT_EQ(canvas->Pixels(10, 1), clTeal ^ clFuchsia);
}

// A canvas with no device context reports none and throws on any use, rather than drawing nowhere.
TEST(Graphics, CanvasWithoutADeviceContextCannotDraw) {
    TCanvas canvas;
    EXPECT_FALSE(canvas.HandleAllocated());
    EXPECT_THROW(canvas.Handle(), EInvalidGraphicOperation);
    EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidGraphicOperation);
}

TEST(Graphics, CanvasOverAForeignDC) {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The device context draws into image, which has to stay alive until gdiDeleteDC.
    HDC dc = gdiCreateImageDC(&image);
    {
        TCanvas canvas;
        canvas.SetHandle(dc);
        canvas.Brush()->SetColor(clRed);
        // FillRect excludes the right and bottom edges, so it covers pixels 1 and 2 in each
        // direction and 3,3 stays white.
        canvas.FillRect(Rect(1, 1, 3, 3));
        canvas.MoveTo(7, 8);
        // Over a foreign context the clip rectangle is the whole 10 × 10 image.
        EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 10, 10));
        int changes = 0;
        canvas.OnChange = [&](TObject*) { ++changes; };
        // OnChange fires once for each drawing call.
        canvas.FillRect(Rect(0, 0, 1, 1));
        EXPECT_EQ(changes, 1);
        canvas.OnChange = nullptr;
    }
    // The canvas leaves the DC with its pen position and stock objects; the DC stays usable.
    gdiEndPaint(dc);
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
    POINT pos;
    // The canvas is gone by now, yet the position set by MoveTo is still in the context.
    GetCurrentPositionEx(dc, &pos);
    EXPECT_EQ(pos, Point(7, 8));
    gdiDeleteDC(dc);
}

// In tmAuto the transparent colour is read from the bottom-left pixel, here 0,2, each time it is
// asked for, so redrawing that pixel changes it.
TEST(Graphics, BitmapSizeAndTransparentColour) {
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    bitmap.SetSize(4, 3);
    EXPECT_EQ(bitmap.Canvas()->Pixels(3, 2), clWhite);  // new areas are white
    bitmap.Canvas()->SetPixels(0, 2, clRed);
    bitmap.Canvas()->SetPixels(3, 0, clBlue);
    EXPECT_EQ(bitmap.TransparentMode(), tmAuto);
    EXPECT_EQ(bitmap.TransparentColor(), clRed);  // bottom-left
    bitmap.Canvas()->SetPixels(0, 2, clGreen);
    EXPECT_EQ(bitmap.TransparentColor(), clGreen);

    // Widening keeps the existing pixels and fills the new columns with white.
    bitmap.SetWidth(6);  // keeps what was drawn
    EXPECT_EQ(bitmap.Canvas()->Pixels(3, 0), clBlue);
    EXPECT_EQ(bitmap.Canvas()->Pixels(5, 0), clWhite);

    // Setting a transparent colour switches the mode to tmFixed; going back to tmAuto reads the
    // bottom-left pixel again, here green.
    bitmap.SetTransparentColor(clFuchsia);
    EXPECT_EQ(bitmap.TransparentMode(), tmFixed);
    EXPECT_EQ(bitmap.TransparentColor(), clFuchsia);
    bitmap.SetTransparentMode(tmAuto);
    EXPECT_EQ(bitmap.TransparentColor(), clGreen);

    // A size the memory cannot hold is refused in Russian and the bitmap stays as it was.
    try {
        // 1 << 30 is 1073741824, the number in the expected message; the failed resize must leave
        // width and pixels as they were.
        bitmap.SetSize(1 << 30, 1 << 30);
        // ADD_FAILURE records the failure without leaving the test, so the checks after the try
        // still run.
        ADD_FAILURE() << "a bitmap of a billion pixels a side was made";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), "Недостаточно памяти для рисунка 1073741824 × 1073741824 точек");
    }
    EXPECT_EQ(bitmap.Width(), 6);
    EXPECT_EQ(bitmap.Canvas()->Pixels(3, 0), clBlue);
}

// After Assign the copy keeps its own pixels: drawing on the source afterwards does not reach it,
// and transparency and pixel format come along too.
TEST(Graphics, BitmapAssignIsADeepCopy) {
    auto source = MakeBitmap(5, 5, clNavy);
    source->SetTransparent(true);
    source->SetTransparentColor(clNavy);
    source->SetPixelFormat(pf24bit);
    TBitmap copy;
    copy.Assign(source.get());
    source->Canvas()->SetPixels(1, 1, clRed);
    EXPECT_EQ(copy.Width(), 5);
    EXPECT_EQ(copy.Canvas()->Pixels(1, 1), clNavy);
    EXPECT_TRUE(copy.Transparent());
    EXPECT_EQ(copy.TransparentColor(), clNavy);
    EXPECT_EQ(copy.PixelFormat(), pf24bit);
    // Assigning null empties the bitmap rather than throwing.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}

TEST(Graphics, DrawingBitmapsOntoCanvases) {
    auto sprite = MakeBitmap(4, 4, clFuchsia);
    sprite->Canvas()->SetPixels(1, 1, clBlack);
    auto target = MakeBitmap(10, 10, clLime);
    TCanvas* canvas = target->Canvas();

    // The sprite is fuchsia, so its bottom-left colour is fuchsia and only the black pixel at 1,1
    // reaches the target, at 3,3.
    sprite->SetTransparent(true);  // the bottom-left colour is left out
    canvas->Draw(2, 2, sprite.get());
    EXPECT_EQ(canvas->Pixels(2, 2), clLime);
    EXPECT_EQ(canvas->Pixels(3, 3), clBlack);

    sprite->SetTransparent(false);
    // The 4 × 4 sprite is stretched to 8 × 4: each source column becomes two, so sprite pixel 1,1
    // lands on 2,7 and 3,7, and x 8 lies outside.
    canvas->StretchDraw(Rect(0, 6, 8, 10), sprite.get());
    EXPECT_EQ(canvas->Pixels(0, 6), clFuchsia);
    EXPECT_EQ(canvas->Pixels(2, 7), clBlack);  // pixel (1, 1), twice as wide
    EXPECT_EQ(canvas->Pixels(3, 7), clBlack);
    EXPECT_EQ(canvas->Pixels(4, 7), clFuchsia);
    EXPECT_EQ(canvas->Pixels(8, 6), clLime);

    // CopyRect follows CopyMode.
    canvas->SetCopyMode(cmSrcInvert);
    // With cmSrcInvert each target pixel becomes target XOR source: 6,0 takes sprite 0,0 in
    // fuchsia, 7,1 takes sprite 1,1 in black.
    canvas->CopyRect(Rect(6, 0, 8, 2), sprite->Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(canvas->Pixels(6, 0), clLime ^ clFuchsia);
    EXPECT_EQ(canvas->Pixels(7, 1), clLime ^ clBlack);

    // BrushCopy paints one colour of the source with the brush.
    canvas->Brush()->SetColor(clYellow);
    // Every fuchsia pixel of the source is painted with the brush colour, and other colours are
    // copied as they are.
    canvas->BrushCopy(Rect(0, 0, 4, 4), sprite.get(), Rect(0, 0, 4, 4), clFuchsia);
    EXPECT_EQ(canvas->Pixels(0, 0), clYellow);
    EXPECT_EQ(canvas->Pixels(1, 1), clBlack);
}

// A saved bitmap loads back with its size and pixels; a PNG is read by its extension; a corrupt
// file throws EInvalidGraphic and leaves the bitmap unchanged, and a missing one throws
// EFOpenError.
TEST(Graphics, BitmapFiles) {
    TempDir dir;
    auto bitmap = MakeBitmap(7, 5, clOlive);
    bitmap->Canvas()->SetPixels(6, 4, clAqua);
    bitmap->SaveToFile(dir.File("a.bmp"));
    TBitmap loaded;
    loaded.LoadFromFile(dir.File("a.bmp"));
    EXPECT_EQ(loaded.Width(), 7);
    EXPECT_EQ(loaded.Height(), 5);
    EXPECT_EQ(loaded.Canvas()->Pixels(0, 0), clOlive);
    EXPECT_EQ(loaded.Canvas()->Pixels(6, 4), clAqua);

    QImage png(3, 2, QImage::Format_RGB32);
    png.fill(QColor(0, 0, 255));
    ASSERT_TRUE(png.save(QString::fromStdString(dir.File("b.png")), "PNG"));
    loaded.LoadFromFile(dir.File("b.png"));
    EXPECT_EQ(loaded.Width(), 3);
    EXPECT_EQ(loaded.Canvas()->Pixels(2, 1), clBlue);

    std::ofstream(dir.File("bad.bmp")) << "BM not really a bitmap";
    EXPECT_THROW(loaded.LoadFromFile(dir.File("bad.bmp")), EInvalidGraphic);
    EXPECT_EQ(loaded.Width(), 3);  // unchanged
    EXPECT_THROW(loaded.LoadFromFile(dir.File("missing.bmp")), EFOpenError);

    // A bitmap in a stream is read to its end and no further.
    TMemoryStream stream;
    bitmap->SaveToStream(&stream);
    // The size is taken before the tail is appended, so it marks where the bitmap's data ends.
    const std::int64_t size = stream.Size();
    stream.WriteBuffer("tail", 4);
    stream.SetPosition(0);
    loaded.LoadFromStream(&stream);
    // Loading stops at the bitmap's own end, leaving the appended bytes unread.
    EXPECT_EQ(stream.Position(), size);
    EXPECT_EQ(loaded.Width(), 7);
}

// A picture loads a bitmap file, reports its size, and fires OnChange both when it loads and when
// its bitmap is drawn on.
TEST(Graphics, PictureHoldsABitmap) {
    TempDir dir;
    MakeBitmap(6, 4, clPurple)->SaveToFile(dir.File("p.bmp"));
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.LoadFromFile(dir.File("p.bmp"));
    EXPECT_EQ(picture.Width(), 6);
    EXPECT_EQ(picture.Bitmap()->Canvas()->Pixels(0, 0), clPurple);
    const int before = changes;
    picture.Bitmap()->Canvas()->SetPixels(0, 0, clRed);  // drawing on the bitmap changes the picture
    EXPECT_GT(changes, before);
    // An unknown extension is refused with EInvalidGraphic.
    EXPECT_THROW(picture.LoadFromFile(dir.File("p.xyz")), EInvalidGraphic);

    TPicture other;
    // Assign copies the image into a bitmap of its own, so other and picture hold different bitmap
    // objects with the same pixels.
    other.Assign(&picture);
    EXPECT_EQ(other.Bitmap()->Canvas()->Pixels(0, 0), clRed);
    EXPECT_NE(other.Bitmap(), picture.Bitmap());
    // After assigning null the picture has no graphic, yet Bitmap still returns an object, an
    // empty one.
    other.Assign(nullptr);
    EXPECT_EQ(other.Graphic(), nullptr);
    EXPECT_TRUE(other.Bitmap()->Empty());
}

// Solid orange pictures: a JPEG the toolkit writes (lossy, within a few steps) and a one-pixel GIF
// of one LZW block.
TEST(Graphics, PicturesLoadJpegAndGifByTheirExtensionAndRefuseAnotherFormatUnderIt) {
    // a.jpg is written as JPEG at quality 95, while c.jpeg holds PNG data under a JPEG name.
    TempDir dir;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(255, 128, 0));
    ASSERT_TRUE(image.save(QString::fromStdString(dir.File("a.jpg")), "JPEG", 95));
    ASSERT_TRUE(image.save(QString::fromStdString(dir.File("c.jpeg")), "PNG"));
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0x80, 0, 0, 0, 0,
                                 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
    // The GIF bytes are written in binary mode and under an upper-case extension, which must still
    // be recognised as GIF.
    std::ofstream(dir.File("b.GIF"), std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);
    struct Case {
        const char* name;
        int width, height;
    };
    for (const Case& c : {Case{"a.jpg", 40, 20}, Case{"b.GIF", 1, 1}}) {
        SCOPED_TRACE(c.name);
        TPicture picture;
        picture.LoadFromFile(dir.File(c.name));
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        // The centre pixel is sampled: 20,10 for the JPEG and 0,0 for the one-pixel GIF.
        const TColor pixel = ColorToRGB(picture.Bitmap()->Canvas()->Pixels(c.width / 2, c.height / 2));
        // A tolerance of 4 per channel absorbs JPEG's lossy encoding around orange 255, 128, 0.
        EXPECT_NEAR(GetRValue(pixel), 255, 4);
        EXPECT_NEAR(GetGValue(pixel), 128, 4);
        EXPECT_NEAR(GetBValue(pixel), 0, 4);
    }
    TPicture picture;
    // The loader is chosen by extension, and content that does not match that format is refused.
    EXPECT_THROW(picture.LoadFromFile(dir.File("c.jpeg")), EInvalidGraphic) << "a PNG named .jpeg";
    // The filter is description and pattern pairs joined by bars, with an All entry first that
    // lists every extension.
    EXPECT_EQ(GraphicFilter(),
              "All (*.bmp;*.png;*.jpg;*.jpeg;*.jpe;*.gif)|*.bmp;*.png;*.jpg;*.jpeg;*.jpe;*.gif"
              "|Bitmaps (*.bmp)|*.bmp|Portable Network Graphics (*.png)|*.png"
              "|JPEG Image File (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|GIF Image (*.gif)|*.gif");
}

// Bounds takes a width and height: 10 + 30 gives right 40 and 20 + 40 gives bottom 60; Contains
// excludes the right edge, so 40,20 is outside.
TEST(Graphics, RectHelpers) {
    TRect r = Bounds(10, 20, 30, 40);
    EXPECT_EQ(r, Rect(10, 20, 40, 60));
    EXPECT_EQ(r.Width(), 30);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_TRUE(r.Contains(Point(10, 20)));
    EXPECT_FALSE(r.Contains(Point(40, 20)));
    // The pointer conversion compiles only because a TRect can be used as a RECT, which lets Win32
    // calls such as OffsetRect change it in place.
    RECT* asRect = &r;  // a TRect is a RECT
    OffsetRect(asRect, 1, 1);
    EXPECT_EQ(r.TopLeft(), Point(11, 21));
}

}  // namespace
