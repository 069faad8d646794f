#include "report2/FR_Desgn.h"

#include "report2/FR_Class.h"

#include <memory>

TfrDesigner* frDesignerComp = nullptr;

TfrDesigner::TfrDesigner(TComponent* owner) : TComponent(owner) { frDesignerComp = this; }

TfrDesigner::~TfrDesigner() {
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
    designer->ShowModal();
    // The file the user last saved or opened.
    if (!designer->FileName().empty()) SetFileName(designer->FileName());
}
