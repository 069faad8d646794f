// Hidden holder form of the 4.x generator's components, and the compressed prepared reports.
#pragma once

#include "report4/frxAddIns.h"
#include "report4/frxClass.h"
#include "report4/frxDesgn.h"
#include "report4/frxExport.h"
#include "report4/frxPreview.h"
#include "richview/RichView.h"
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
    // The hidden rich-text view of the picture document, and its style.
    TRichView* rvw;
    TRVStyle* rvs;

    // Placed only: their kinds become known to the program's 4.x reports, designers and previews.
    TfrxHTMLExport* HTMLExport;
    TfrxBMPExport* BMPExport;
    TfrxTIFFExport* TIFFExport;
    TfrxODSExport* ODSExport;
    TfrxODTExport* ODTExport;
    TfrxSimpleTextExport* frxSimpleTextExport1;
    TfrxSimpleTextExport* frxSimpleTextExport2;
    TfrxCSVExport* frxCSVExport1;
    TfrxMailExport* frxMailExport1;
    TfrxTXTExport* frxTXTExport1;
    TfrxDotMatrixExport* frxDotMatrixExport1;
    TfrxBarCodeObject* frxBarCodeObject1;
    TfrxOLEObject* frxOLEObject1;
    TfrxRichObject* frxRichObject1;
    TfrxCrossObject* frxCrossObject1;
    TfrxCheckBoxObject* frxCheckBoxObject1;
    TfrxGradientObject* frxGradientObject1;
    TfrxDialogControls* frxDialogControls1;
    TfrxCrypt* frxCrypt1;
    TfrxGZipCompressor* frxGZipCompressor1;
    TfrxDBDataset* frxDBDataset1;
    TfrxBDEComponents* frxBDEComponents1;
    TfrxADOComponents* frxADOComponents1;
    TfrxIBXComponents* frxIBXComponents1;
    TfrxReport* frx;
    TfrxPreview* frp;

    // A .f3z file: "F3Z" and one zlib stream of the prepared pages as a .fp3 file holds them.
    bool LoadCompressedReport(const String& fileName, TfrxPreview* preview);
    bool SaveCompressedReport(const String& fileName, TfrxPreview* preview);
    bool frxDesLoadReport(TfrxReport* report);
};

extern TfmFrc4* fmFrc4;
