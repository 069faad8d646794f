#include "workbench/ViewerImages.h"

#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <functional>
#include <vector>

namespace {

constexpr TColor Transparent = clFuchsia;
constexpr int Size = 16;

void Line(TCanvas* c, TColor color, std::initializer_list<TPoint> points) {
    c->Pen()->SetColor(color);
    c->Polyline(std::vector<TPoint>(points));
}

void Box(TCanvas* c, TColor fill, TColor border, int left, int top, int right, int bottom) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(fill);
    c->Pen()->SetColor(border);
    c->Rectangle(left, top, right, bottom);
}

void Triangle(TCanvas* c, TColor color, std::initializer_list<TPoint> points) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(color);
    c->Pen()->SetColor(color);
    c->Polygon(std::vector<TPoint>(points));
}

// A sheet of paper with lines of text.
void Sheet(TCanvas* c, int left, int top, int right, int bottom) {
    Box(c, clWhite, clNavy, left, top, right, bottom);
    for (int y = top + 3; y < bottom - 2; y += 2) Line(c, clSilver, {Point(left + 2, y), Point(right - 2, y)});
}

void Magnifier(TCanvas* c, int x, int y) {
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clBlack);
    c->Ellipse(x, y, x + 8, y + 8);
    Line(c, clMaroon, {Point(x + 7, y + 7), Point(x + 11, y + 11)});
    Line(c, clMaroon, {Point(x + 8, y + 7), Point(x + 12, y + 11)});
}

// A document with a coloured badge in its lower right corner.
void BadgedSheet(TCanvas* c, TColor badge) {
    Sheet(c, 1, 1, 11, 15);
    Box(c, badge, badge, 7, 8, 15, 15);
}

void Grid(TCanvas* c, TColor colour) {
    Box(c, clWhite, colour, 0, 2, 13, 14);
    for (int x = 4; x < 13; x += 4) Line(c, colour, {Point(x, 2), Point(x, 14)});
    for (int y = 6; y < 14; y += 4) Line(c, colour, {Point(0, y), Point(13, y)});
}

void Arrow(TCanvas* c, bool right, bool toEnd) {
    const TColor colour = clNavy;
    if (right) {
        Triangle(c, colour, {Point(5, 3), Point(11, 8), Point(5, 13)});
        if (toEnd) Box(c, colour, colour, 12, 3, 14, 14);
    } else {
        Triangle(c, colour, {Point(10, 3), Point(4, 8), Point(10, 13)});
        if (toEnd) Box(c, colour, colour, 1, 3, 3, 14);
    }
}

using Painter = std::function<void(TCanvas*)>;

const Painter& PainterOf(TViewerPicture picture) {
    static const Painter painters[] = {
        // vpRealSize: a page with "1:1" in bars
        [](TCanvas* c) {
            Sheet(c, 2, 1, 14, 15);
            Box(c, clNavy, clNavy, 4, 5, 6, 12);
            Box(c, clNavy, clNavy, 10, 5, 12, 12);
            Box(c, clNavy, clNavy, 7, 6, 9, 8);
            Box(c, clNavy, clNavy, 7, 9, 9, 11);
        },
        // vpWholePage: a whole page between arrows to its top and bottom
        [](TCanvas* c) {
            Sheet(c, 4, 2, 12, 14);
            Triangle(c, clMaroon, {Point(8, 0), Point(5, 3), Point(11, 3)});
            Triangle(c, clMaroon, {Point(8, 15), Point(5, 12), Point(11, 12)});
        },
        // vpPageWidth: a page with an arrow across it
        [](TCanvas* c) {
            Sheet(c, 2, 1, 14, 15);
            Line(c, clMaroon, {Point(0, 8), Point(16, 8)});
            Triangle(c, clMaroon, {Point(0, 8), Point(3, 5), Point(3, 11)});
            Triangle(c, clMaroon, {Point(15, 8), Point(12, 5), Point(12, 11)});
        },
        // vpManyPages: two pages side by side
        [](TCanvas* c) {
            Sheet(c, 0, 2, 8, 14);
            Sheet(c, 8, 2, 16, 14);
        },
        // vpPrint: a printer with paper
        [](TCanvas* c) {
            Sheet(c, 4, 0, 12, 7);
            Box(c, RGB(96, 96, 110), clBlack, 1, 6, 15, 13);
            Box(c, clWhite, clBlack, 4, 11, 12, 15);
            Box(c, clLime, clLime, 12, 8, 14, 10);
        },
        // vpDesign: a page and a pencil
        [](TCanvas* c) {
            Sheet(c, 1, 1, 11, 15);
            for (int i = 0; i < 3; ++i) Line(c, clMaroon, {Point(6 + i, 15), Point(15, 6 + i)});
        },
        // vpExcelOle: a green table
        [](TCanvas* c) { Grid(c, clGreen); },
        // vpExcelXml: a green table with angle brackets
        [](TCanvas* c) {
            Grid(c, clGreen);
            Box(c, clWhite, clWhite, 8, 9, 16, 16);
            Line(c, clMaroon, {Point(11, 10), Point(9, 12), Point(11, 14)});
            Line(c, clMaroon, {Point(13, 10), Point(15, 12), Point(13, 14)});
        },
        // vpChosenZoom: a magnifier with a plus
        [](TCanvas* c) {
            Magnifier(c, 1, 1);
            Line(c, clNavy, {Point(3, 5), Point(8, 5)});
            Line(c, clNavy, {Point(5, 3), Point(5, 8)});
        },
        // vpFind: a magnifier over a page
        [](TCanvas* c) {
            Sheet(c, 1, 1, 11, 14);
            Magnifier(c, 4, 3);
        },
        // vpTableRtf: a document with a blue badge
        [](TCanvas* c) { BadgedSheet(c, clBlue); },
        // vpPictureRtf: a document with a picture
        [](TCanvas* c) {
            Sheet(c, 1, 1, 11, 15);
            Box(c, clAqua, clTeal, 6, 7, 16, 15);
            Triangle(c, clGreen, {Point(7, 14), Point(10, 10), Point(14, 14)});
        },
        // vpOpen: an open folder
        [](TCanvas* c) {
            Box(c, clYellow, clOlive, 1, 4, 13, 14);
            Triangle(c, clOlive, {Point(3, 8), Point(15, 8), Point(12, 13), Point(1, 13)});
        },
        // vpSave: a disk
        [](TCanvas* c) {
            Box(c, clNavy, clNavy, 1, 1, 15, 15);
            Box(c, clWhite, clWhite, 4, 2, 12, 7);
            Box(c, clSilver, clSilver, 5, 10, 11, 15);
        },
        // vpPdf: a document with a red badge
        [](TCanvas* c) { BadgedSheet(c, clRed); },
        // vpGif: a picture
        [](TCanvas* c) {
            Box(c, clAqua, clTeal, 0, 2, 16, 14);
            Triangle(c, clGreen, {Point(2, 12), Point(7, 6), Point(12, 12)});
            Box(c, clYellow, clOlive, 11, 4, 14, 7);
        },
        // vpExit: a door with an arrow
        [](TCanvas* c) {
            Box(c, RGB(160, 110, 60), clMaroon, 2, 1, 10, 15);
            Line(c, clRed, {Point(8, 8), Point(15, 8)});
            Line(c, clRed, {Point(12, 5), Point(15, 8), Point(12, 11)});
        },
        // vpParams: sliders
        [](TCanvas* c) {
            for (int y = 3; y <= 13; y += 5) Line(c, clGray, {Point(1, y), Point(15, y)});
            Box(c, clNavy, clNavy, 4, 1, 7, 6);
            Box(c, clNavy, clNavy, 10, 6, 13, 11);
            Box(c, clNavy, clNavy, 6, 11, 9, 16);
        },
        [](TCanvas* c) { Arrow(c, false, true); },   // vpFirst
        [](TCanvas* c) { Arrow(c, false, false); },  // vpPrior
        [](TCanvas* c) { Arrow(c, true, false); },   // vpNext
        [](TCanvas* c) { Arrow(c, true, true); },    // vpLast
        // vpDropDown: a small triangle pointing down
        [](TCanvas* c) { Triangle(c, clBlack, {Point(4, 7), Point(10, 7), Point(7, 10)}); },
    };
    return painters[picture];
}

// A light grey of the pixel's lightness, for the disabled cell.
TColor Greyed(TColor colour) {
    const int lightness = (GetRValue(colour) * 30 + GetGValue(colour) * 59 + GetBValue(colour) * 11) / 100;
    const int grey = 150 + lightness * 90 / 255;
    return RGB(grey, grey, grey);
}

}  // namespace

void PaintViewerGlyph(TBitmap* bitmap, TViewerPicture picture, int cells) {
    bitmap->SetSize(Size * cells, Size);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Transparent);
    canvas->FillRect(Rect(0, 0, Size * cells, Size));
    PainterOf(picture)(canvas);
    canvas->SetPixels(0, Size - 1, Transparent);
    if (cells < 2) return;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const TColor pixel = canvas->Pixels(x, y);
            canvas->SetPixels(Size + x, y, pixel == Transparent ? Transparent : Greyed(pixel));
        }
}

void FillViewerMenuImages(TImageList* images) {
    images->SetWidth(Size);
    images->SetHeight(Size);
    for (int picture = vpRealSize; picture <= vpPictureRtf; ++picture) {
        TBitmap bitmap;
        PaintViewerGlyph(&bitmap, static_cast<TViewerPicture>(picture), 1);
        images->AddMasked(&bitmap, Transparent);
    }
}

void FillViewerButtonImages(TImageList* images) {
    images->SetWidth(2 * Size);
    images->SetHeight(Size);
    for (TViewerPicture picture : {vpExcelOle, vpExcelXml, vpTableRtf, vpPictureRtf}) {
        TBitmap bitmap;
        PaintViewerGlyph(&bitmap, picture);
        images->AddMasked(&bitmap, Transparent);
    }
}
