// The 2.x loaders on arbitrary bytes, each input tried as a template (.frf) and as a prepared report
// (.frp): a file either loads, its records write back as bytes that read and write again the same,
// and its pages save and load back equal; or it raises EReportError and the report keeps what it
// had.
#include "FuzzSupport.h"
#include "report/FrfFormat.h"
#include "report2/FR_Class.h"

namespace {

const TReportDocument& Kept() {
    static const TReportDocument kept = [] {
        TReportDocument document;
        document.Pages.emplace_back();
        document.Pages.back().Name = "Kept";
        return document;
    }();
    return kept;
}

void CheckRecords(const String& data, TReportFileKind kind) {
    TFrfReport records;
    try {
        records = ReadFrfRecords(data, kind, "in");
    } catch (const EReportError&) {
        return;
    }
    try {
        const String written = WriteFrfRecords(records, kind, "out");
        FUZZ_CHECK(WriteFrfRecords(ReadFrfRecords(written, kind, "again"), kind, "out") == written);
    } catch (const EReportError& e) {
        FuzzFail(("records read do not write back: " + String(e.what())).c_str());
    }
}

void LoadTemplate(TfrReport& report, const String& file) {
    report.Pages() = Kept();
    try {
        report.LoadFromFile(file);
    } catch (const EReportError&) {
        FUZZ_CHECK(report.Pages() == Kept());
        return;
    }
    const String saved = FuzzScratchName("saved.frf");
    report.SaveToFile(saved);
    TfrReport other(nullptr);
    try {
        other.LoadFromFile(saved);
    } catch (const EReportError& e) {
        FuzzFail(("a saved template does not load: " + String(e.what())).c_str());
    }
    FUZZ_CHECK(other.Pages() == report.Pages());
}

void LoadPrepared(TfrReport& report, const String& file) {
    report.EMFPages()->Document() = Kept();
    try {
        report.LoadPreparedReport(file);
    } catch (const EReportError&) {
        FUZZ_CHECK(report.EMFPages()->Document() == Kept());
        return;
    }
    const String saved = FuzzScratchName("saved.frp");
    report.SavePreparedReport(saved);
    TfrReport other(nullptr);
    try {
        other.LoadPreparedReport(saved);
    } catch (const EReportError& e) {
        FuzzFail(("a saved prepared report does not load: " + String(e.what())).c_str());
    }
    FUZZ_CHECK(other.EMFPages()->Document() == report.EMFPages()->Document());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TfrReport* report = new TfrReport(nullptr);
    const String bytes(reinterpret_cast<const char*>(data), size);
    for (TReportFileKind kind : {fkTemplate, fkPrepared}) CheckRecords(bytes, kind);
    const String file = FuzzWriteScratch(data, size, "input");
    LoadTemplate(*report, file);
    LoadPrepared(*report, file);
    return 0;
}
