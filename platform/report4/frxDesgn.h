// The 4.x designer's settings component: the defaults of new reports and the restrictions every
// designer window opened while it exists works with.
#pragma once

#include "report4/frxClass.h"
#include "vcl/Graphics.h"

#include <functional>
#include <memory>

enum TfrxDesignerRestriction {
    drDontInsertObject, drDontDeletePage, drDontCreatePage, drDontChangePageOptions, drDontCreateReport,
    drDontLoadReport, drDontSaveReport, drDontPreviewReport, drDontEditVariables, drDontChangeReportOptions,
    drDontEditInternalDatasets, drDontEditReportScript, drDontShowRecentFiles
};
using TfrxDesignerRestrictions = TReportSet<TfrxDesignerRestriction>;

// Answers whether the report was loaded.
using TfrxLoadReportEvent = std::function<bool(TfrxReport* report)>;

class TfrxDesigner : public TComponent {
public:
    // The newest designer component becomes frxDesignerComp.
    explicit TfrxDesigner(TComponent* owner);
    ~TfrxDesigner() override;

    // Font of new text objects (Arial, 10 pt, window text).
    TFont* DefaultFont() const { return FDefaultFont.get(); }
    void SetDefaultFont(TFont* value) { FDefaultFont->Assign(value); }

    // Raised by the designer to load a report instead of its own open dialog.
    TfrxLoadReportEvent OnLoadReport;

private:
    std::unique_ptr<TFont> FDefaultFont;

    REPORT_PROPERTY(String, DefaultScriptLanguage, "PascalScript")
    REPORT_PROPERTY(double, DefaultLeftMargin, 10)
    REPORT_PROPERTY(double, DefaultRightMargin, 10)
    REPORT_PROPERTY(double, DefaultTopMargin, 10)
    REPORT_PROPERTY(double, DefaultBottomMargin, 10)
    REPORT_PROPERTY(int, DefaultPaperSize, 9)
    REPORT_PROPERTY(TPrinterOrientation, DefaultOrientation, poPortrait)
    REPORT_PROPERTY(String, TemplatesExt, "fr3")
    REPORT_PROPERTY(TfrxDesignerRestrictions, Restrictions, {})
    REPORT_PROPERTY(bool, RTLLanguage, false)
    REPORT_PROPERTY(bool, MemoParentFont, false)
};

// The designer component the designer windows take their settings from; null while none exists.
extern TfrxDesigner* frxDesignerComp;
