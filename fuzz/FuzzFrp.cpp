// The 2.x loaders on arbitrary bytes, each input tried as a template (.frf) and as a prepared report
// (.frp): a file either loads, its records write back as bytes that read and write again the same,
// and its pages save and load back equal; or it raises EReportError and the report keeps what it
// had.
#include "fuzz/FuzzSupport.h"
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

TReportDocument& Template(TfrReport& report) { return report.Pages(); }
TReportDocument& Prepared(TfrReport& report) { return report.EMFPages()->Document(); }

// One kind of file through the report: load, save and load again.
void LoadSaveLoad(TfrReport& report, const String& file, void (TfrReport::*load)(const String&),
                  void (TfrReport::*save)(const String&), TReportDocument& (*pages)(TfrReport&)) {
    pages(report) = Kept();
    try {
        (report.*load)(file);
    } catch (const EReportError&) {
        FUZZ_CHECK(pages(report) == Kept());
        return;
    }
    const String saved = FuzzScratchName("saved");
    (report.*save)(saved);
    TfrReport other(nullptr);
    try {
        (other.*load)(saved);
    } catch (const EReportError& e) {
        FuzzFail(("what was saved does not load: " + String(e.what())).c_str());
    }
    FUZZ_CHECK(pages(other) == pages(report));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TfrReport* report = new TfrReport(nullptr);
    const String bytes(reinterpret_cast<const char*>(data), size);
    for (TReportFileKind kind : {fkTemplate, fkPrepared}) CheckRecords(bytes, kind);
    const String file = FuzzWriteScratch(data, size, "input");
    LoadSaveLoad(*report, file, &TfrReport::LoadFromFile, &TfrReport::SaveToFile, Template);
    LoadSaveLoad(*report, file, &TfrReport::LoadPreparedReport, &TfrReport::SavePreparedReport, Prepared);
    return 0;
}
