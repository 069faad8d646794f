// The viewer's compressed prepared reports: TfmFrc4::LoadCompressedReport on a file holding the
// input, under one application object. A load either succeeds with pages that save and load back
// equal, or answers false or raises EReportError, keeping the pages the report had.
#include "fuzz/FuzzSupport.h"
#include "workbench/Frc4Fm.h"

#include <cstdlib>

namespace {

struct Viewer {
    TfmFrc4* Holder;
    TfrxReport* Report;
    TfrxPreview* Preview;
    TfrxReport* Other;
    TfrxPreview* OtherPreview;
};

Viewer* viewer = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // libFuzzer's own options stay away from the toolkit's argument parsing.
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    InitApplication(appArgc, appArgv);
    viewer = new Viewer;
    viewer->Holder = new TfmFrc4(Application);
    viewer->Report = new TfrxReport(viewer->Holder);
    viewer->Preview = new TfrxPreview(viewer->Holder);
    viewer->Preview->SetReport(viewer->Report);
    viewer->Other = new TfrxReport(viewer->Holder);
    viewer->OtherPreview = new TfrxPreview(viewer->Holder);
    viewer->OtherPreview->SetReport(viewer->Other);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TfrxPreviewPages* pages = viewer->Report->PreviewPages();
    pages->Clear();
    String file = FuzzWriteScratch(data, size, "input.f3z");
    bool loaded = false;
    try {
        loaded = viewer->Holder->LoadCompressedReport(file, viewer->Preview);
    } catch (const EReportError&) {
        loaded = false;
    }
    if (!loaded) {
        FUZZ_CHECK(pages->Count() == 0);
        return 0;
    }

    String saved = FuzzScratchName("saved.f3z");
    FUZZ_CHECK(viewer->Holder->SaveCompressedReport(saved, viewer->Preview));
    viewer->Other->PreviewPages()->Clear();
    try {
        FUZZ_CHECK(viewer->Holder->LoadCompressedReport(saved, viewer->OtherPreview));
    } catch (const EReportError& e) {
        FuzzFail(("saved pages do not load: " + String(e.what())).c_str());
    }
    FUZZ_CHECK(viewer->Other->PreviewPages()->Document() == pages->Document());
    viewer->Other->PreviewPages()->Clear();
    return 0;
}
