// Buttons: the framework's glyph buttons.
#pragma once

// Where a button's glyph stands relative to its caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
