// Hidden holder form of the 2.x generator's designer component and export filters.
#pragma once

#include "report2/FR_AddIns.h"
#include "report2/FR_Class.h"
#include "report2/FR_Desgn.h"
#include "report2/FR_Export.h"
#include "vcl/Forms.h"

class TfmFr : public TForm {
public:
    explicit TfmFr(TComponent* owner);
    ~TfmFr() override;

    TfrDesigner* frDesigner;
    TfrOLEExcelExport* XLSExport;
    TfrXMLExcelExport* XMLExport;
    TfrRtfAdvExport* RTFExport;

    // Placed only: their kinds become known to the 2.x designer and previews.
    TfrTextExport* frTextExport1;
    TfrRTFExport* frRTFExport1;
    TfrCSVExport* frCSVExport1;
    TfrHTMExport* frHTMExport1;
    TfrBMPExport* frBMPExport1;
    TfrJPEGExport* frJPEGExport1;
    TfrTIFFExport* frTIFFExport1;
    TfrTextAdvExport* frTextAdvExport1;
    TfrHTMLTableExport* frHTMLTableExport1;
    TfrDialogControls* frDialogControls1;
    TfrRichObject* frRichObject1;
    TfrShapeObject* frShapeObject1;
    TfrBarCodeObject* frBarCodeObject1;
    TfrRoundRectObject* frRoundRectObject1;
    TfrCrossObject* frCrossObject1;
    TfrOLEObject* frOLEObject1;
    TfrCheckBoxObject* frCheckBoxObject1;
    TfrADOComponents* frADOComponents1;
};

extern TfmFr* fmFr;
