// QXTransPanel: a borderless container that paints nothing of its own: its parent's background
// and painting show through it.
#pragma once

#include "vcl/ExtCtrls.h"

class TQXTransPanel : public TCustomPanel {
public:
    explicit TQXTransPanel(TComponent* owner);

    // Whether the parent's context menu may show over the panel when it has none of its own.
    bool ParentPopupMenu() const { return FParentPopupMenu; }
    void SetParentPopupMenu(bool value) { FParentPopupMenu = value; }

protected:
    // Has the parent paint itself into the panel's place: its background, then its painting.
    void Paint() override;
    void DoContextPopup(const TPoint& mousePos, bool& handled) override;

private:
    bool FParentPopupMenu = false;
};
