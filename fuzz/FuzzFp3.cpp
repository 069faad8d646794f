// The 4.x prepared-report loader on arbitrary bytes: it either loads pages that the reader of whole
// files gives alike and that save and load back equal, or raises EReportError and keeps the pages
// it had.
#include "fuzz/FuzzSupport.h"
#include "report/Fr3Format.h"
#include "report4/frxClass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream stream;
    if (size > 0) stream.WriteBuffer(data, static_cast<int>(size));
    stream.SetPosition(0);

    TfrxPreviewPages pages(nullptr);
    try {
        pages.LoadFromStream(&stream);
    } catch (const EReportError&) {
        FUZZ_CHECK(pages.Count() == 0);
        return 0;
    }

    // Read whole, the file gives the same pages (read in parts, they are built when compared).
    stream.SetPosition(0);
    TfrxPreviewPages whole(nullptr);
    fr3ReadInParts = false;
    try {
        whole.LoadFromStream(&stream);
    } catch (const EReportError& e) {
        FuzzFail(("read whole, the pages do not load: " + String(e.what())).c_str());
    }
    fr3ReadInParts = true;
    FUZZ_CHECK(whole.Document() == pages.Document());

    TMemoryStream saved;
    pages.SaveToStream(&saved);
    saved.SetPosition(0);
    TfrxPreviewPages again(nullptr);
    try {
        again.LoadFromStream(&saved);
    } catch (const EReportError& e) {
        FuzzFail(("saved pages do not load: " + String(e.what())).c_str());
    }
    FUZZ_CHECK(again.Document() == pages.Document());
    return 0;
}
