// The 4.x template loader on arbitrary bytes: it either loads a template that saves and loads back
// equal, and saved again gives the same bytes, or raises EReportError.
#include "fuzz/FuzzSupport.h"
#include "report/Fr3Format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const String bytes(reinterpret_cast<const char*>(data), size);
    TReportDocument document;
    try {
        // No folder: an inherited template's parent is never found, so no file is read.
        document = LoadFr3(bytes, fkTemplate, "");
    } catch (const EReportError&) {
        return 0;
    }
    String saved = SaveFr3(document, fkTemplate, "saved");
    TReportDocument again;
    try {
        again = LoadFr3(saved, fkTemplate, "saved");
    } catch (const EReportError& e) {
        FuzzFail(("a saved template does not load: " + String(e.what())).c_str());
    }
    FUZZ_CHECK(again == document);
    FUZZ_CHECK(SaveFr3(again, fkTemplate, "saved") == saved);
    return 0;
}
