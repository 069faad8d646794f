/*
 * Draws the program's pictures in code: 16-pixel ones for the main menu, 32-pixel ones for message
 * boxes, and two single 32-pixel pictures. Each picture is a painter lambda; PaintPicture fills a
 * square bitmap with the transparent colour, runs the painter, and FillImages adds the bitmap to
 * an image list masked on that colour, so pixels left unpainted show through. A painter's position
 * in its array is its image index.
 */
#include "workbench/MainImages.h"

#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <functional>

namespace {

// Any pixel left in this colour becomes see-through when masked, so no painter may draw in it.
constexpr TColor Transparent = clFuchsia;

using Painter = std::function<void(TCanvas*)>;

// A page from (3,1) to (13,15) with four grey text lines at y = 4, 6, 8 and 10.
void Page(TCanvas* c, TColor fill, TColor border) {
    c->Brush()->SetColor(fill);
    c->Pen()->SetColor(border);
    c->Rectangle(3, 1, 13, 15);
    c->Pen()->SetColor(clGray);
    for (int y = 4; y <= 11; y += 2) {
        c->MoveTo(5, y);
        c->LineTo(11, y);
    }
}

// A filled square in the bottom-right corner over the page; its colour tells the kind.
void Badge(TCanvas* c, TColor colour) {
    c->Brush()->SetColor(colour);
    c->Pen()->SetColor(colour);
    c->Rectangle(9, 9, 16, 16);
}

// Three diagonals one pixel apart give a three-pixel stroke from lower left to upper right.
void Pencil(TCanvas* c) {
    c->Pen()->SetColor(clMaroon);
    for (int i = 0; i < 3; ++i) {
        c->MoveTo(6 + i, 14);
        c->LineTo(15, 5 + i);
    }
}

void Star(TCanvas* c) {
    c->Pen()->SetColor(clOlive);
    c->MoveTo(12, 0);
    c->LineTo(12, 7);
    c->MoveTo(9, 3);
    c->LineTo(16, 3);
}

// Order is the image index used by the main menu and recent items; inserting a picture shifts
// every later index.
const Painter Pictures[] = {
    // 0: exit, a door with an arrow
    [](TCanvas* c) {
        c->Brush()->SetColor(RGB(160, 110, 60));
        c->Pen()->SetColor(clMaroon);
        c->Rectangle(2, 1, 10, 15);
        c->Pen()->SetColor(clRed);
        c->MoveTo(8, 8);
        c->LineTo(16, 8);
        c->MoveTo(13, 5);
        c->LineTo(16, 8);
        c->LineTo(12, 12);
    },
    // 1: edit a template
    [](TCanvas* c) {
        Page(c, clWhite, clNavy);
        Pencil(c);
    },
    // 2: view a report, a page under a magnifier
    [](TCanvas* c) {
        Page(c, clWhite, clNavy);
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetColor(clBlack);
        c->Ellipse(7, 7, 14, 14);
        c->MoveTo(13, 13);
        c->LineTo(16, 16);
    },
    // 3: about, a blue circle with a question mark
    [](TCanvas* c) {
        c->Brush()->SetColor(clNavy);
        c->Pen()->SetColor(clNavy);
        c->Ellipse(1, 1, 15, 15);
        c->Pen()->SetColor(clWhite);
        c->MoveTo(6, 5);
        c->LineTo(7, 4);
        c->LineTo(10, 4);
        c->LineTo(10, 7);
        c->LineTo(8, 8);
        c->LineTo(8, 10);
        c->MoveTo(8, 11);
        c->LineTo(8, 13);
    },
    // 4: a 2.x report
    [](TCanvas* c) {
        Page(c, clWhite, clGreen);
        Badge(c, clGreen);
    },
    // 5: a 4.x report
    [](TCanvas* c) {
        Page(c, clWhite, clNavy);
        Badge(c, clBlue);
    },
    // 6: a 2.x template
    [](TCanvas* c) {
        Page(c, RGB(255, 255, 225), clGreen);
        Badge(c, clGreen);
        Pencil(c);
    },
    // 7: a 4.x template
    [](TCanvas* c) {
        Page(c, RGB(255, 255, 225), clNavy);
        Badge(c, clBlue);
        Pencil(c);
    },
    // 8: a new 2.x template
    [](TCanvas* c) {
        Page(c, RGB(255, 255, 225), clGreen);
        Star(c);
    },
    // 9: a new 4.x template
    [](TCanvas* c) {
        Page(c, RGB(255, 255, 225), clNavy);
        Star(c);
    },
    // 10: parameters, a set of sliders
    [](TCanvas* c) {
        c->Pen()->SetColor(clGray);
        // Three rails at y = 3, 8 and 13, each with one knob drawn below.
        for (int y = 3; y <= 13; y += 5) {
            c->MoveTo(1, y);
            c->LineTo(15, y);
        }
        c->Brush()->SetColor(clNavy);
        c->Pen()->SetColor(clNavy);
        c->Rectangle(4, 1, 7, 6);
        c->Rectangle(10, 6, 13, 11);
        c->Rectangle(6, 11, 9, 16);
    },
};

// A mark drawn from a bold letter of a large font, centred around x.
void Letter(TCanvas* c, const String& letter, int x, TColor colour) {
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetName("Arial");
    c->Font()->SetHeight(-30);
    c->Font()->SetStyle(fsBold);
    c->Font()->SetColor(colour);
    // Centred horizontally on x and vertically in a 32-pixel square, e.g. a letter 16 wide at x =
    // 16 starts at 8.
    c->TextOut(x - c->TextWidth(letter) / 2, (32 - c->TextHeight(letter)) / 2, letter);
    // Restored so later fills in the same canvas are painted again.
    c->Brush()->SetStyle(bsSolid);
}

// An exclamation mark whose bar starts at (x, top) and is w pixels wide.
void Exclamation(TCanvas* c, int x, int top, int w, int h, TColor colour) {
    c->Brush()->SetColor(colour);
    c->Pen()->SetColor(colour);
    // The bar narrows by 2 pixels on each side toward its bottom; the dot starts 3 pixels below
    // it. For the warning (12, 2, 8, 18) the bar runs from y 2 to 20 and the dot spans (12,23) to
    // (21,32).
    c->Polygon({Point(x, top), Point(x + w, top), Point(x + w - 2, top + h), Point(x + 2, top + h)});
    c->Ellipse(x, top + h + 3, x + w + 1, top + h + w + 4);
}

// Indexed like Pictures: a message box's picture is its position here.
const Painter MessagePictures[] = {
    // 0: warning
    [](TCanvas* c) { Exclamation(c, 12, 2, 8, 18, clRed); },
    // 1: question
    [](TCanvas* c) { Letter(c, "?", 16, clBlue); },
    // 2: error, a white cross on a red disc
    [](TCanvas* c) {
        c->Brush()->SetColor(clRed);
        c->Pen()->SetColor(clMaroon);
        c->Ellipse(1, 1, 31, 31);
        c->Pen()->SetColor(clWhite);
        c->Pen()->SetWidth(4);
        c->MoveTo(10, 10);
        c->LineTo(22, 22);
        c->MoveTo(22, 10);
        c->LineTo(10, 22);
    },
    // 3: urgent question
    [](TCanvas* c) {
        Letter(c, "?", 12, clBlue);
        Exclamation(c, 22, 4, 6, 15, clRed);
    },
    // 4: information
    [](TCanvas* c) {
        c->Brush()->SetColor(clBlue);
        c->Pen()->SetColor(clBlue);
        c->Ellipse(12, 2, 21, 11);
        c->Rectangle(13, 13, 20, 28);
        c->Rectangle(10, 13, 14, 16);
        c->Rectangle(10, 26, 23, 30);
    },
};

// Paints each picture on the transparent colour; the bottom-left pixel names that colour.
void PaintPicture(TBitmap* bitmap, int size, const Painter& paint) {
    bitmap->SetSize(size, size);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(Transparent);
    canvas->FillRect(Rect(0, 0, size, size));
    paint(canvas);
    // Set after painting, so the corner pixel keeps the transparent colour even if a painter drew
    // over it.
    canvas->SetPixels(0, size - 1, Transparent);
}

template <std::size_t N>
void FillImages(TImageList* images, int size, const Painter (&pictures)[N]) {
    // The list's size is set before adding; each painter gets a fresh bitmap.
    images->SetWidth(size);
    images->SetHeight(size);
    for (const Painter& paint : pictures) {
        TBitmap bitmap;
        PaintPicture(&bitmap, size, paint);
        images->AddMasked(&bitmap, Transparent);
    }
}

}  // namespace

void FillMainImages(TImageList* images) { FillImages(images, 16, Pictures); }

void FillMessageImages(TImageList* images) { FillImages(images, 32, MessagePictures); }

// A report page under a magnifier.
void PaintAboutPicture(TBitmap* bitmap) {
    PaintPicture(bitmap, 32, [](TCanvas* c) {
        c->Brush()->SetColor(clWhite);
        c->Pen()->SetColor(clNavy);
        c->Rectangle(5, 1, 25, 30);
        c->Pen()->SetColor(clGray);
        // Seven text lines, at y = 6, 9, … 24.
        for (int y = 6; y <= 24; y += 3) {
            c->MoveTo(9, y);
            c->LineTo(21, y);
        }
        c->Pen()->SetColor(clBlack);
        c->Pen()->SetWidth(2);
        c->Brush()->SetStyle(bsClear);
        c->Ellipse(14, 14, 27, 27);
        c->Pen()->SetWidth(3);
        c->MoveTo(25, 25);
        c->LineTo(31, 31);
    });
}

// Three sliders.
void PaintParamsPicture(TBitmap* bitmap) {
    PaintPicture(bitmap, 32, [](TCanvas* c) {
        c->Pen()->SetColor(clGray);
        c->Pen()->SetWidth(2);
        // Rails at y = 6, 16 and 26.
        for (int y = 6; y <= 26; y += 10) {
            c->MoveTo(2, y);
            c->LineTo(30, y);
        }
        c->Brush()->SetColor(clNavy);
        c->Pen()->SetColor(clNavy);
        c->Pen()->SetWidth(1);
        c->Rectangle(8, 1, 14, 12);
        c->Rectangle(20, 11, 26, 22);
        c->Rectangle(12, 21, 18, 32);
    });
}
