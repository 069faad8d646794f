// The push button of the report windows (designer dialogs, export progress): its caption on a
// raised face, a tab stop that shows the focus, pressed by the mouse, by Return, or by Space as it
// comes up.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "win/Gdi.h"

class TReportButton : public TCustomControl {
public:
    explicit TReportButton(TComponent* owner) : TCustomControl(owner) {
        SetColor(clBtnFace);
        SetParentColor(false);
        SetTabStop(true);
    }

protected:
    void Paint() override {
        TCanvas* canvas = Canvas();
        TRect r = ClientRect();
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(r);
        DrawEdge(canvas->Handle(), &r, FSpaceHeld ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        canvas->Brush()->SetStyle(bsClear);
        const String caption = Caption();
        DrawText(canvas->Handle(), caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (!FEntered) return;
        TRect focus = ClientRect();
        InflateRect(&focus, -4, -4);
        canvas->Brush()->SetStyle(bsSolid);
        DrawFocusRect(canvas->Handle(), &focus);
    }
    void KeyDown(WORD& key, TShiftState shift) override {
        if (key == VK_RETURN) {
            key = 0;
            Click();
            return;
        }
        if (key == VK_SPACE && !FSpaceHeld) SetSpaceHeld(true);
        TCustomControl::KeyDown(key, shift);
    }
    void KeyUp(WORD& key, TShiftState shift) override {
        if (key == VK_SPACE && FSpaceHeld) {
            key = 0;
            SetSpaceHeld(false);
            Click();
            return;
        }
        TCustomControl::KeyUp(key, shift);
    }
    // The form's active control shows the focus.
    void DoEnter() override {
        FEntered = true;
        Invalidate();
        TCustomControl::DoEnter();
    }
    void DoExit() override {
        FEntered = false;
        FSpaceHeld = false;
        Invalidate();
        TCustomControl::DoExit();
    }

private:
    void SetSpaceHeld(bool held) {
        FSpaceHeld = held;
        Invalidate();
    }

    bool FEntered = false;
    bool FSpaceHeld = false;
};
