// Hidden holder form of the 2.x generator's designer component and export filters.
#pragma once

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
};

extern TfmFr* fmFr;
