#include "gmqlib/Gmqbmp.h"

namespace {

bool HasHandle(TCanvas* canvas) {
    try {
        return canvas->Handle() != nullptr;
    } catch (...) {
        return false;
    }
}

}  // namespace

void gmqDrawTransparent(TBitmap* bitmap, TCanvas* canvas) {
    if (!bitmap || bitmap->Empty() || !canvas || !HasHandle(canvas)) return;
    const int width = bitmap->Width();
    const int height = bitmap->Height();
    if (width < 1 || height < 1) return;
    TCanvas* source = bitmap->Canvas();
    const TColor transparent = source->Pixels(0, height - 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            try {
                const TColor color = source->Pixels(x, y);
                if (color != transparent) canvas->SetPixels(x, y, color);
            } catch (...) {
            }
        }
    }
}

void gmqDrawImageListImage(TImageList* list, int index, TCanvas* canvas, TColor color) {
    if (!list || !canvas || !HasHandle(canvas)) return;
    TBitmap bitmap;
    bitmap.SetSize(list->Width(), list->Height());
    if (color != -1) canvas->FillRect(Rect(0, 0, list->Width(), list->Height()));
    if (index >= 0 && index < list->Count()) {
        list->GetBitmap(index, &bitmap);
        gmqDrawTransparent(&bitmap, canvas);
    }
}
