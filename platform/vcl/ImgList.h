// ImgList: lists of same-sized images drawn with their transparent parts left out.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <memory>

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };

// Every image keeps its own colours and transparency. Index errors raise EInvalidGraphicOperation.
class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner);
    ~TImageList() override;

    // Changing the image size empties the list.
    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    int Count() const;

    // dsNormal fills the transparent parts with BkColor unless it is clNone; dsFocus and dsSelected
    // blend the image 25% and 50% with BlendColor (clNone or clDefault: the highlight colour).
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor value);
    TColor BlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor value);
    TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle value);
    // Without a mask every pixel is drawn.
    bool Masked() const { return FMasked; }
    void SetMasked(bool value) { FMasked = value; }

    // A bitmap as wide as several images adds them all; answers the index of the first. White
    // pixels of the mask are transparent; a null mask makes the image opaque.
    int Add(TBitmap* image, TBitmap* mask);
    // Pixels of maskColor are transparent; clDefault takes the bitmap's bottom-left pixel.
    int AddMasked(TBitmap* image, TColor maskColor);
    void Replace(int index, TBitmap* image, TBitmap* mask);
    void Delete(int index);
    void Clear();

    // Fills the bitmap with the image at the list's size; transparent parts get BkColor, or with
    // clNone the image's own colour there (for AddMasked: the mask colour).
    void GetBitmap(int index, TBitmap* image);
    // Transparent parts are left out; disabled draws the embossed grey look of the framework.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);

    TNotifyEvent OnChange;

private:
    struct Store;
    void CheckIndex(int index) const;
    void Change();
    int AddImages(TBitmap* image, TBitmap* mask, bool useColor, TColor maskColor);

    std::unique_ptr<Store> FStore;
    int FWidth = 16;
    int FHeight = 16;
    TColor FBkColor = clNone;
    TColor FBlendColor = clNone;
    TDrawingStyle FDrawingStyle = dsNormal;
    bool FMasked = true;
};
