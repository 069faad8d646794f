#include "report4/frxDesgn.h"

TfrxDesigner* frxDesignerComp = nullptr;

TfrxDesigner::TfrxDesigner(TComponent* owner) : TComponent(owner), FDefaultFont(std::make_unique<TFont>()) {
    FDefaultFont->SetName("Arial");
    FDefaultFont->SetHeight(-13);
    FDefaultFont->SetColor(clWindowText);
    frxDesignerComp = this;
}

TfrxDesigner::~TfrxDesigner() {
    if (frxDesignerComp == this) frxDesignerComp = nullptr;
}
