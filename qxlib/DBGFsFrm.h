// DBGFsFrm: the frame that fills the data-aware grid's find pop-up: a gradient rectangle with the
// find glyph and the text field the grid feeds with keys.
#pragma once

#include "qxlib/QXNFEdit.h"
#include "qxlib/QXRect.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

class TfrmDBGFs : public TFrame {
public:
    explicit TfrmDBGFs(TComponent* owner);

    TQXRect* qxrTop;
    TImage* img;
    TQXNFEdit* edStr;
};
