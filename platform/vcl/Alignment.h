// Horizontal alignment of a control's text (the framework keeps it in its Classes unit); shared by
// the panel, labels and edits.
#pragma once

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
