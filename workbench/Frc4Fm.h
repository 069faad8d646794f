// Hidden holder form of the 4.x generator's components, and the compressed prepared reports.
#pragma once

#include "report4/frxClass.h"
#include "report4/frxDesgn.h"
#include "report4/frxExport.h"
#include "report4/frxPreview.h"
#include "vcl/Forms.h"

class TfmFrc4 : public TForm {
public:
    explicit TfmFrc4(TComponent* owner);
    ~TfmFrc4() override;

    TfrxDesigner* frxDes;
    TfrxXLSExport* XLSExport;
    TfrxXMLExport* XMLExport;
    TfrxRTFExport* RTFExport;
    TfrxPDFExport* PDFExport;
    TfrxGIFExport* GIFExport;
    TfrxJPEGExport* JPEGExport;

    // A .f3z file: "F3Z" and one zlib stream of the prepared pages as a .fp3 file holds them.
    bool LoadCompressedReport(const String& fileName, TfrxPreview* preview);
    bool SaveCompressedReport(const String& fileName, TfrxPreview* preview);
    bool frxDesLoadReport(TfrxReport* report);
};

extern TfmFrc4* fmFrc4;
