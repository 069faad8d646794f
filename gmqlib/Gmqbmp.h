// Bitmap drawing helpers.
#pragma once

#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

// Copies the bitmap onto the canvas at its origin, leaving out every pixel of the bitmap's
// bottom-left colour.
void gmqDrawTransparent(TBitmap* bitmap, TCanvas* canvas);
// Draws an image of the list with gmqDrawTransparent; unless color is -1 the image's rectangle is
// filled with the canvas's brush first.
void gmqDrawImageListImage(TImageList* list, int index, TCanvas* canvas, TColor color);
