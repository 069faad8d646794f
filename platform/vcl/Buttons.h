// Buttons: the speed button, a windowless button with a glyph and a caption that can stay down.
#pragma once

#include "vcl/Controls.h"

// Where a button's glyph stands beside its caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
