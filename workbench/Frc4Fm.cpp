#include "workbench/Frc4Fm.h"

#include "gmqlib/Gmqfile.h"
#include "gmqlib/Gmqzip.h"
#include "report/ReportFiles.h"
#include "vcl/Classes.h"
#include "vcl/SysUtils.h"

#include <cstring>
#include <memory>

TfmFrc4* fmFrc4 = nullptr;

namespace {

constexpr char Magic[] = "F3Z";
constexpr int MagicLength = 3;

template <class T>
T* Placed(TComponent* owner, const char* name) {
    auto* component = new T(owner);
    component->SetName(name);
    return component;
}

// The settings every export filter of the viewer runs with.
void Quiet(TfrxCustomExportFilter* filter, bool showProgress) {
    filter->SetShowDialog(false);
    filter->SetOverwritePrompt(false);
    filter->SetShowProgress(showProgress);
}

}  // namespace

TfmFrc4::TfmFrc4(TComponent* owner) : TForm(owner) {
    SetName("fmFrc4");
    SetBorderStyle(bsNone);

    frxDes = Placed<TfrxDesigner>(this, "frxDes");
    frxDes->SetDefaultScriptLanguage("C++Script");
    TFont font;
    font.SetName("Arial");
    font.SetHeight(-13);
    font.SetColor(clWindowText);
    font.SetStyle(TFontStyles());
    frxDes->SetDefaultFont(&font);
    frxDes->SetDefaultLeftMargin(10);
    frxDes->SetDefaultRightMargin(10);
    frxDes->SetDefaultTopMargin(10);
    frxDes->SetDefaultBottomMargin(10);
    frxDes->SetDefaultPaperSize(9);
    frxDes->SetDefaultOrientation(poPortrait);
    frxDes->SetTemplatesExt("fr3");
    frxDes->SetRestrictions(TfrxDesignerRestrictions{drDontLoadReport, drDontChangeReportOptions});
    frxDes->SetRTLLanguage(false);
    frxDes->SetMemoParentFont(false);
    frxDes->OnLoadReport = [this](TfrxReport* report) { return frxDesLoadReport(report); };

    XLSExport = Placed<TfrxXLSExport>(this, "XLSExport");
    Quiet(XLSExport, true);
    XLSExport->SetUseFileCache(true);
    XLSExport->SetExportEMF(true);
    XLSExport->SetAsText(false);
    XLSExport->SetBackground(true);
    XLSExport->SetFastExport(true);
    XLSExport->SetPageBreaks(true);
    XLSExport->SetEmptyLines(true);
    XLSExport->SetSuppressPageHeadersFooters(false);
    XLSExport->SetDataOnly(false);

    XMLExport = Placed<TfrxXMLExport>(this, "XMLExport");
    Quiet(XMLExport, true);
    XMLExport->SetUseFileCache(true);
    XMLExport->SetBackground(true);
    XMLExport->SetCreator("Orbelin");
    XMLExport->SetEmptyLines(true);
    XMLExport->SetSuppressPageHeadersFooters(false);
    XMLExport->SetRowsCount(0);
    XMLExport->SetSplit(ssNotSplit);

    RTFExport = Placed<TfrxRTFExport>(this, "RTFExport");
    Quiet(RTFExport, true);
    RTFExport->SetExportNotPrintable(true);
    RTFExport->SetUseFileCache(true);
    RTFExport->SetPictureType(gpPNG);
    RTFExport->SetWysiwyg(true);
    RTFExport->SetCreator("Orbelin");
    RTFExport->SetHeaderFooterMode(hfText);
    RTFExport->SetAutoSize(false);
    RTFExport->SetSuppressPageHeadersFooters(false);

    PDFExport = Placed<TfrxPDFExport>(this, "PDFExport");
    Quiet(PDFExport, false);
    PDFExport->SetExportNotPrintable(true);
    PDFExport->SetUseFileCache(true);
    PDFExport->SetQuality(95);
    PDFExport->SetBackground(true);
    PDFExport->SetOutline(false);
    PDFExport->SetHTMLTags(true);
    PDFExport->SetPrintOptimized(false);
    PDFExport->SetAuthor("Orbelin");
    PDFExport->SetSubject("Orbelin PDF export");
    PDFExport->SetCreator("Orbelin");
    PDFExport->SetProtectionFlags(TfrxPDFEncBits{ePrint, eModify, eCopy, eAnnot});
    PDFExport->SetHideToolbar(false);
    PDFExport->SetHideMenubar(false);
    PDFExport->SetHideWindowUI(false);
    PDFExport->SetFitWindow(false);
    PDFExport->SetCenterWindow(false);
    PDFExport->SetPrintScaling(false);
    PDFExport->SetCheckboxAsShape(false);

    GIFExport = Placed<TfrxGIFExport>(this, "GIFExport");
    Quiet(GIFExport, false);
    GIFExport->SetExportNotPrintable(true);
    GIFExport->SetUseFileCache(true);
    GIFExport->SetCropImages(true);

    JPEGExport = Placed<TfrxJPEGExport>(this, "JPEGExport");
    Quiet(JPEGExport, false);
    JPEGExport->SetExportNotPrintable(true);
    JPEGExport->SetUseFileCache(false);
    JPEGExport->SetJPEGQuality(80);
    JPEGExport->SetCropImages(true);

    rvs = Placed<TRVStyle>(this, "rvs");
    rvw = Placed<TRichView>(this, "rvw");
    rvw->SetParent(this);
    rvw->SetVisible(false);
    rvw->SetLeftMargin(0);
    rvw->SetRightMargin(0);
    rvw->SetTopMargin(0);
    rvw->SetBottomMargin(0);
    rvw->SetStyle(rvs);
    rvw->SetDoInPaletteMode(rvpaCreateCopies);

    HTMLExport = Placed<TfrxHTMLExport>(this, "HTMLExport");
    BMPExport = Placed<TfrxBMPExport>(this, "BMPExport");
    TIFFExport = Placed<TfrxTIFFExport>(this, "TIFFExport");
    ODSExport = Placed<TfrxODSExport>(this, "ODSExport");
    ODTExport = Placed<TfrxODTExport>(this, "ODTExport");
    frxSimpleTextExport1 = Placed<TfrxSimpleTextExport>(this, "frxSimpleTextExport1");
    frxSimpleTextExport2 = Placed<TfrxSimpleTextExport>(this, "frxSimpleTextExport2");
    frxCSVExport1 = Placed<TfrxCSVExport>(this, "frxCSVExport1");
    frxMailExport1 = Placed<TfrxMailExport>(this, "frxMailExport1");
    frxTXTExport1 = Placed<TfrxTXTExport>(this, "frxTXTExport1");
    frxDotMatrixExport1 = Placed<TfrxDotMatrixExport>(this, "frxDotMatrixExport1");
    frxBarCodeObject1 = Placed<TfrxBarCodeObject>(this, "frxBarCodeObject1");
    frxOLEObject1 = Placed<TfrxOLEObject>(this, "frxOLEObject1");
    frxRichObject1 = Placed<TfrxRichObject>(this, "frxRichObject1");
    frxCrossObject1 = Placed<TfrxCrossObject>(this, "frxCrossObject1");
    frxCheckBoxObject1 = Placed<TfrxCheckBoxObject>(this, "frxCheckBoxObject1");
    frxGradientObject1 = Placed<TfrxGradientObject>(this, "frxGradientObject1");
    frxDialogControls1 = Placed<TfrxDialogControls>(this, "frxDialogControls1");
    frxCrypt1 = Placed<TfrxCrypt>(this, "frxCrypt1");
    frxGZipCompressor1 = Placed<TfrxGZipCompressor>(this, "frxGZipCompressor1");
    frxDBDataset1 = Placed<TfrxDBDataset>(this, "frxDBDataset1");
    frxBDEComponents1 = Placed<TfrxBDEComponents>(this, "frxBDEComponents1");
    frxADOComponents1 = Placed<TfrxADOComponents>(this, "frxADOComponents1");
    frxIBXComponents1 = Placed<TfrxIBXComponents>(this, "frxIBXComponents1");
    frx = Placed<TfrxReport>(this, "frx");
    frp = Placed<TfrxPreview>(this, "frp");
    frp->SetParent(this);
    frp->SetReport(frx);
}

TfmFrc4::~TfmFrc4() {
    if (fmFrc4 == this) fmFrc4 = nullptr;
}

bool TfmFrc4::LoadCompressedReport(const String& fileName, TfrxPreview* preview) {
    if (!preview || !preview->Report() || !gmqFileExists(fileName)) return false;
    auto pages = std::make_unique<TMemoryStream>();
    auto file = std::make_unique<TFileStream>(fileName, fmOpenRead);
    char magic[MagicLength] = {};
    if (file->Read(magic, MagicLength) != MagicLength || std::memcmp(magic, Magic, MagicLength) != 0) return false;
    // The pages' memory is that of the inflated file: reading them shares this budget.
    TReportReadBudget budget;
    // A few kilobytes of deflate data can stand for gigabytes: inflating stops as soon as the pages
    // pass the size no report file may have, or the memory the budget leaves, instead of filling
    // the memory first.
    bool tooLarge = false;
    std::int64_t taken = 0;
    auto limit = [&](TObject* zlib, int) {
        if (pages->Size() > kReportMaxFileSize) {
            tooLarge = true;
            static_cast<TZlib*>(zlib)->SetAbort(true);
            return;
        }
        budget.Take(pages->Size() - taken, fileName);
        taken = pages->Size();
    };
    const int result = gmqDecompressStream(file.get(), pages.get(), file->Position(), limit);
    if (tooLarge) ReportFail(fileName, "отчёт больше " + IntToStr(kReportMaxFileSize) + " байт");
    if (result != 0) return false;
    pages->SetPosition(0);
    try {
        preview->Report()->PreviewPages()->LoadFromStream(pages.get(), false);
    } catch (const EReportError& e) {
        // The pages came from a stream: the error names the file they were packed in.
        ReportFail(fileName, e.what());
    }
    return true;
}

bool TfmFrc4::SaveCompressedReport(const String& fileName, TfrxPreview* preview) {
    if (!preview || !preview->Report() || !gmqCanWriteFile(fileName, false)) return false;
    auto pages = std::make_unique<TMemoryStream>();
    auto packed = std::make_unique<TMemoryStream>();
    preview->Report()->PreviewPages()->SaveToStream(pages.get());
    pages->SetPosition(0);
    if (gmqCompressStream(pages.get(), packed.get(), 9, 0) != 0) return false;
    // The whole file is put together first and replaces the old one in one step: a failure on
    // the way leaves the old file as it was.
    String bytes(Magic, MagicLength);
    bytes.append(static_cast<const char*>(packed->Memory()), static_cast<std::size_t>(packed->Size()));
    SaveFileAtomically(fileName, bytes.data(), bytes.size());
    return true;
}

bool TfmFrc4::frxDesLoadReport(TfrxReport* report) {
    if (report && report->Designer()) report->Designer()->SetUseObjectFont(false);
    return true;
}
