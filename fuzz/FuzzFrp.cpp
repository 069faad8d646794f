// The 2.x prepared-report loader on arbitrary bytes: it either loads pages that save and load back
// equal, or raises EReportError and keeps the pages it had.
#include "FuzzSupport.h"
#include "report2/FR_Class.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TfrReport* report = new TfrReport(nullptr);
    static const TReportDocument kept = [] {
        TReportDocument document;
        document.Pages.emplace_back();
        document.Pages.back().Name = "Kept";
        return document;
    }();
    report->EMFPages()->Document() = kept;

    String file = FuzzWriteScratch(data, size, "input.frp");
    try {
        report->LoadPreparedReport(file);
    } catch (const EReportError&) {
        FUZZ_CHECK(report->EMFPages()->Document() == kept);
        return 0;
    }

    String saved = FuzzScratchName("saved.frp");
    report->SavePreparedReport(saved);
    TfrReport other(nullptr);
    try {
        other.LoadPreparedReport(saved);
    } catch (const EReportError& e) {
        FuzzFail(("saved pages do not load: " + String(e.what())).c_str());
    }
    FUZZ_CHECK(other.EMFPages()->Document() == report->EMFPages()->Document());
    return 0;
}
