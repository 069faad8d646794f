// The 2.x prepared-report loader on arbitrary bytes: it either loads pages that save and load back
// equal, or raises EReportError and keeps the pages it had.
#include "fuzz/FuzzSupport.h"
#include "report/FrfFormat.h"
#include "report2/FR_Class.h"

#include <vector>

namespace {

void LoadOne(const std::uint8_t* data, std::size_t size) {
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
        return;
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
}

}  // namespace

// Each input is tried as it is and, since a mutated file rarely keeps a matching CRC, once more
// with the CRC its bytes call for, so that the records behind the check are reached too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadOne(data, size);
    if (size >= 16) {
        std::vector<std::uint8_t> fixed(data, data + size);
        std::uint32_t crc = FrfChecksum(fixed.data(), size - 4);
        for (int i = 0; i < 4; ++i) fixed[size - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
        LoadOne(fixed.data(), size);
    }
    return 0;
}
