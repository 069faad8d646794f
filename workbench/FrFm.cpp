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
    RTFExport->SetCreator("Orbelin");

    frTextExport1 = Placed<TfrTextExport>(this, "frTextExport1");
    frRTFExport1 = Placed<TfrRTFExport>(this, "frRTFExport1");
    frCSVExport1 = Placed<TfrCSVExport>(this, "frCSVExport1");
    frCSVExport1->SetDelimiter(";");
    frHTMExport1 = Placed<TfrHTMExport>(this, "frHTMExport1");
    frBMPExport1 = Placed<TfrBMPExport>(this, "frBMPExport1");
    frJPEGExport1 = Placed<TfrJPEGExport>(this, "frJPEGExport1");
    frTIFFExport1 = Placed<TfrTIFFExport>(this, "frTIFFExport1");
    frTextAdvExport1 = Placed<TfrTextAdvExport>(this, "frTextAdvExport1");
    frHTMLTableExport1 = Placed<TfrHTMLTableExport>(this, "frHTMLTableExport1");
    frHTMLTableExport1->SetOpenAfterExport(true);
    frHTMLTableExport1->SetMultipage(true);
    frDialogControls1 = Placed<TfrDialogControls>(this, "frDialogControls1");
    frRichObject1 = Placed<TfrRichObject>(this, "frRichObject1");
    frShapeObject1 = Placed<TfrShapeObject>(this, "frShapeObject1");
    frBarCodeObject1 = Placed<TfrBarCodeObject>(this, "frBarCodeObject1");
    frRoundRectObject1 = Placed<TfrRoundRectObject>(this, "frRoundRectObject1");
    frCrossObject1 = Placed<TfrCrossObject>(this, "frCrossObject1");
    frOLEObject1 = Placed<TfrOLEObject>(this, "frOLEObject1");
    frCheckBoxObject1 = Placed<TfrCheckBoxObject>(this, "frCheckBoxObject1");
    frADOComponents1 = Placed<TfrADOComponents>(this, "frADOComponents1");
}

TfmFr::~TfmFr() {
    if (fmFr == this) fmFr = nullptr;
}
