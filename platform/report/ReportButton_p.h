// The push button of the report windows (designer dialogs, export progress): its caption on a
// raised face.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "win/Gdi.h"

class TReportButton : public TCustomControl {
public:
    explicit TReportButton(TComponent* owner) : TCustomControl(owner) {
        SetColor(clBtnFace);
        SetParentColor(false);
    }

protected:
    void Paint() override {
        TCanvas* canvas = Canvas();
        TRect r = ClientRect();
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(r);
        DrawEdge(canvas->Handle(), &r, EDGE_RAISED, BF_RECT);
        canvas->Brush()->SetStyle(bsClear);
        const String caption = Caption();
        DrawText(canvas->Handle(), caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};
