/*
 * Tracks the designer component and designer restrictions that designer windows take their
 * settings from, and opens a report's pages in a modal designer. DesignReport raises an already
 * open designer rather than opening another; otherwise it opens FPages, starts dialogs in OpenDir,
 * applies the restrictions and afterwards adopts the designer's non-empty file name.
 */
#include "report2/FR_Desgn.h"

#include "report2/FR_Class.h"

#include <memory>

TfrDesigner* frDesignerComp = nullptr;
TfrDesignerRestrictions DesignerRestrictions;

void frApplyDesignerRestrictions(TReportDesigner* designer) {
    if (DesignerRestrictions.contains(frdrDontCreateObj)) designer->SetAllowInsert(false);
    if (DesignerRestrictions.contains(frdrDontLoadReport)) designer->SetAllowLoad(false);
    if (DesignerRestrictions.contains(frdrDontSaveReport)) designer->SetAllowSave(false);
}

TfrDesigner::TfrDesigner(TComponent* owner) : TComponent(owner) { frDesignerComp = this; }

TfrDesigner::~TfrDesigner() {
    // An older component destroyed after a newer one was built leaves the newer one in place.
    if (frDesignerComp == this) frDesignerComp = nullptr;
}

void TfrReport::DesignReport() {
    if (frDesigner) {
        frDesigner->BringToFront();
        return;
    }
    std::unique_ptr<TfrReportDesigner> designer(Construct<TfrReportDesigner>(nullptr));
    designer->SetFormat(dfFrf);
    if (frDesignerComp) designer->SetInitialDir(frDesignerComp->OpenDir());
    designer->Open(&FPages, FileName());
    frApplyDesignerRestrictions(designer.get());
    designer->ShowModal();
    // The file the user last saved or opened.
    if (!designer->FileName().empty()) SetFileName(designer->FileName());
}
