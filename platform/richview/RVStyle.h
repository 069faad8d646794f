// The style component of the rich-text view: its text styles (fonts) and paragraph styles, each
// known by its name. A new style component holds the six text styles and two paragraph styles
// every view starts with.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <vector>

struct TFontInfo {
    String StyleName;
    String FontName = "Arial";
    int Size = 10;  // points
    TColor Color = clWindowText;
    TFontStyles Style;
    // A hypertext jump: clicking text of this style follows it.
    bool Jump = false;
};

enum TRVAlignment { rvaLeft, rvaRight, rvaCenter, rvaJustify };

struct TParaInfo {
    String StyleName;
    TRVAlignment Alignment = rvaLeft;
};

class TRVStyle : public TComponent {
public:
    explicit TRVStyle(TComponent* owner);

    std::vector<TFontInfo>& TextStyles() { return FTextStyles; }
    const std::vector<TFontInfo>& TextStyles() const { return FTextStyles; }
    std::vector<TParaInfo>& ParaStyles() { return FParaStyles; }
    const std::vector<TParaInfo>& ParaStyles() const { return FParaStyles; }

private:
    std::vector<TFontInfo> FTextStyles;
    std::vector<TParaInfo> FParaStyles;
};
