// What the units of StdCtrls share and their users need not see: key and mouse message helpers and
// the drawing of list items, owner-drawn or the system's.
#pragma once

#include "vcl/StdCtrls.h"

#include <functional>

// The modifier keys held now.
TShiftState vclKeyShift();
// The height of a line of text in the font.
int vclTextLineHeight(TFont* font);
// The system's rows a wheel notch scrolls.
constexpr int kWheelLines = 3;

// The framework's CN_DRAWITEM: the canvas takes the item's DC, the control's font and colour, for a
// selected item the highlight colours; draw draws an item, the rectangle of a missing one (-1) is
// filled; a focused item gets the focus rectangle.
void vclDrawOwnerDrawnItem(TCanvas* canvas, TWinControl* control, const DRAWITEMSTRUCT& item,
                           const std::function<void(int index, const TRect& rect, TOwnerDrawState state)>& draw);
// An item as the system draws it: on the highlight (selected) or the control's colour (button face
// while disabled), its text 2 pixels in and centred vertically, and the focus rectangle when focused.
// With a tab stop in pixels, a tab in the text goes on to the next multiple of it from the text's start.
void vclDrawStandardItem(HDC dc, TWinControl* control, const String& text, const TRect& rect, TOwnerDrawState state,
                         int tabStop = 0);
