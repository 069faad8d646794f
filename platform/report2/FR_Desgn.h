// The 2.x designer component: settings of the designer windows.
#pragma once

#include "report/ReportModel.h"
#include "report/ReportProperty.h"
#include "vcl/Classes.h"

class TfrDesigner : public TComponent {
public:
    // The newest designer component becomes frDesignerComp.
    explicit TfrDesigner(TComponent* owner);
    ~TfrDesigner() override;

    // The folder the designer's file dialogs start in when the report has no file yet.
    REPORT_PROPERTY(String, OpenDir, "")
};

// The designer component the designer windows take their settings from; null while none exists.
extern TfrDesigner* frDesignerComp;

// What the designer windows of the generator let nobody do, whatever the report allows.
enum TfrDesignerRestriction { frdrDontCreateObj, frdrDontLoadReport, frdrDontSaveReport };
using TfrDesignerRestrictions = TReportSet<TfrDesignerRestriction>;
extern TfrDesignerRestrictions DesignerRestrictions;

class TReportDesigner;
// Applies DesignerRestrictions to a designer window about to be shown.
void frApplyDesignerRestrictions(TReportDesigner* designer);
