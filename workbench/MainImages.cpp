#include "workbench/MainImages.h"

#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <functional>

namespace {

constexpr TColor Transparent = clFuchsia;

using Painter = std::function<void(TCanvas*)>;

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

void Badge(TCanvas* c, TColor colour) {
    c->Brush()->SetColor(colour);
    c->Pen()->SetColor(colour);
    c->Rectangle(9, 9, 16, 16);
}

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

}  // namespace

void FillMainImages(TImageList* images) {
    images->SetWidth(16);
    images->SetHeight(16);
    for (const Painter& paint : Pictures) {
        TBitmap bitmap;
        bitmap.SetSize(16, 16);
        TCanvas* canvas = bitmap.Canvas();
        canvas->Brush()->SetColor(Transparent);
        canvas->FillRect(Rect(0, 0, 16, 16));
        paint(canvas);
        // The bottom-left pixel names the transparent colour.
        canvas->SetPixels(0, 15, Transparent);
        images->AddMasked(&bitmap, Transparent);
    }
}
