/*
 * Holds the global designer settings and the code that opens designers with them. DesignReport
 * opens a window on the report's template and applies frxDesignerComp's page defaults, font and
 * restrictions. LoadDocument lets OnLoadReport replace the open dialog. frxDesignerComp points at
 * the most recently constructed TfrxDesigner.
 */
#include "report4/frxDesgn.h"

#include <memory>
#include <utility>

TfrxDesigner* frxDesignerComp = nullptr;

TfrxDesigner::TfrxDesigner(TComponent* owner) : TComponent(owner), FDefaultFont(std::make_unique<TFont>()) {
    FDefaultFont->SetName("Arial");
    // A negative VCL font height is the character height in pixels; 13 px is about 10 pt at 96
    // DPI.
    FDefaultFont->SetHeight(-13);
    FDefaultFont->SetColor(clWindowText);
    frxDesignerComp = this;
}

TfrxDesigner::~TfrxDesigner() {
    // Destroying an older component leaves a newer one in place. Once the newest is destroyed, the
    // pointer stays null even if older ones still exist.
    if (frxDesignerComp == this) frxDesignerComp = nullptr;
}

namespace {

TReportFont ReportFontOf(TFont* font) {
    TReportFont result;
    result.Name = font->Name();
    result.Height = font->Height();
    result.Style = font->Style();
    // ColorToRGB turns system colours such as clWindowText into a concrete RGB value for the
    // report font.
    result.Color = ColorToRGB(font->Color());
    return result;
}

// The designer takes what the settings component says about new pages, new objects and what
// the user may do.
void ApplyDesignerSettings(TfrxCustomDesigner* designer, const TfrxDesigner* settings) {
    // Without a settings component the designer keeps its own defaults.
    if (!settings) return;
    TReportPage& page = designer->NewPage();
    page.PaperSize = settings->DefaultPaperSize();
    ReportPaperSize(page.PaperSize, page.PaperWidth, page.PaperHeight);
    page.Orientation = settings->DefaultOrientation();
    // The swap must follow ReportPaperSize, which sets width and height from the size code. A 210
    // × 297 page becomes 297 × 210.
    if (page.Orientation == poLandscape) std::swap(page.PaperWidth, page.PaperHeight);
    page.LeftMargin = settings->DefaultLeftMargin();
    page.RightMargin = settings->DefaultRightMargin();
    page.TopMargin = settings->DefaultTopMargin();
    page.BottomMargin = settings->DefaultBottomMargin();
    designer->DefaultFont() = ReportFontOf(settings->DefaultFont());
    // Only these three restrictions are applied here, each switching off the matching designer
    // permission.
    designer->SetAllowSave(!settings->Restrictions().contains(drDontSaveReport));
    designer->SetAllowInsert(!settings->Restrictions().contains(drDontInsertObject));
    designer->SetAllowLoad(!settings->Restrictions().contains(drDontLoadReport));
}

}  // namespace

bool TfrxCustomDesigner::LoadDocument() {
    if (!FReport) return TReportDesigner::LoadDocument();
    if (frxDesignerComp && frxDesignerComp->OnLoadReport) {
        // The handler loads FReport itself; answering false leaves the designer showing what it
        // had.
        if (!frxDesignerComp->OnLoadReport(FReport)) return false;
    } else {
        const String name = ChooseTemplate();
        if (name.empty()) return false;
        // With true, a missing or damaged file raises, and the template and FileName stay as they
        // were.
        FReport->LoadFromFile(name, true);
    }
    Open(&FReport->Document(), FReport->FileName());
    return true;
}

void TfrxReport::DesignReport(bool modal, bool) {
    // One designer per report: a second call only raises the open window.
    if (FDesigner) {
        FDesigner->BringToFront();
        return;
    }
    // The unique_ptr frees the window if applying settings or opening throws before it is shown.
    std::unique_ptr<TfrxCustomDesigner> designer(Construct<TfrxCustomDesigner>(nullptr, this));
    ApplyDesignerSettings(designer.get(), frxDesignerComp);
    designer->SetFormat(dfFr3);
    designer->Open(&FDocument, FileName());
    if (modal) {
        // A modal window is destroyed by the unique_ptr once ShowModal returns.
        designer->ShowModal();
        return;
    }
    // A modeless designer frees itself when it is closed.
    designer->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    // Ownership passes to the window, which caFree destroys on close; its destructor clears
    // FDesigner.
    designer.release()->Show();
}
