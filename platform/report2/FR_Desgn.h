// The 2.x designer component: settings of the designer windows.
#pragma once

#include "report/ReportProperty.h"
#include "vcl/Classes.h"

class TfrDesigner : public TComponent {
public:
    explicit TfrDesigner(TComponent* owner) : TComponent(owner) {}

    // The folder the designer's open dialog starts in.
    REPORT_PROPERTY(String, OpenDir, "")
};
