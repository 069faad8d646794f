/*
 * Builds the styles every new style component starts with. Two small helpers fill a font record or
 * a paragraph record, and the constructor lists them in a fixed order, so each style's index in
 * its vector is the number items use to refer to it.
 */
#include "richview/RVStyle.h"

namespace {

TFontInfo TextStyle(const String& name, TColor color = clWindowText, TFontStyles style = {}, bool jump = false) {
    TFontInfo info;
    info.StyleName = name;
    info.Color = color;
    info.Style = style;
    info.Jump = jump;
    return info;
}

TParaInfo ParaStyle(const String& name, TRVAlignment alignment) {
    TParaInfo info;
    info.StyleName = name;
    info.Alignment = alignment;
    return info;
}

}  // namespace

TRVStyle::TRVStyle(TComponent* owner) : TComponent(owner) {
    // Index 0 is the plain text style and indices 4 and 5 are the two jump styles; the other
    // records keep the Arial 10-point defaults.
    FTextStyles = {TextStyle("Normal text"),
                   TextStyle("Heading", clBlue, fsBold),
                   TextStyle("Subheading", clNavy, fsBold),
                   TextStyle("Keywords", clMaroon, fsItalic),
                   TextStyle("Jump 1", clGreen, fsUnderline, true),
                   TextStyle("Jump 2", clGreen, fsUnderline, true)};
    FParaStyles = {ParaStyle("Paragraph Style", rvaLeft), ParaStyle("Centered", rvaCenter)};
}
