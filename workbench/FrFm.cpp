#include "workbench/FrFm.h"

TfmFr* fmFr = nullptr;

namespace {

template <class T>
T* Placed(TComponent* owner, const char* name) {
    auto* component = new T(owner);
    component->SetName(name);
    return component;
}

}  // namespace

TfmFr::TfmFr(TComponent* owner) : TForm(owner) {
    SetName("fmFr");
    frDesigner = Placed<TfrDesigner>(this, "frDesigner");

    XLSExport = Placed<TfrOLEExcelExport>(this, "XLSExport");
    XLSExport->SetShowDialog(false);
    XLSExport->SetHighQuality(false);
    XLSExport->SetCellsAlign(false);
    XLSExport->SetCellsBorders(false);
    XLSExport->SetCellsFillColor(false);
    XLSExport->SetCellsFontColor(false);
    XLSExport->SetCellsFontName(false);
    XLSExport->SetCellsFontSize(false);
    XLSExport->SetCellsFontStyle(false);
    XLSExport->SetCellsMerged(false);
    XLSExport->SetCellsWrapWords(false);
    XLSExport->SetExportPictures(false);
    XLSExport->SetPageBreaks(false);
    XLSExport->SetAsText(false);

    XMLExport = Placed<TfrXMLExcelExport>(this, "XMLExport");
    XMLExport->SetShowDialog(false);

    RTFExport = Placed<TfrRtfAdvExport>(this, "RTFExport");
    RTFExport->SetShowDialog(false);
    RTFExport->SetOpenAfterExport(false);
    RTFExport->SetWysiwyg(true);
    RTFExport->SetCreator("Orbelin report generator");
}

TfmFr::~TfmFr() {
    if (fmFr == this) fmFr = nullptr;
}
