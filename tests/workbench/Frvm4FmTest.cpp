// What both viewer windows share until they are built out: caption, placement and Esc.
#include "workbench/Frvm4Fm.h"

#include "support/Harness.h"
#include "workbench/FrviemFm.h"

namespace {

using Viewers = AppTest;

}  // namespace

TEST_F(Viewers, BothViewersShowTheirFileCentredAndCloseOnEscOnlyWhileCtrlIsUp) {
    winSetFakeMonitors({WinFakeMonitor{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 1000}, true}});
    std::unique_ptr<TForm> viewers[] = {std::make_unique<TfmFrvm4>(Application),
                                        std::make_unique<TfmFrviem>(Application)};
    for (auto& viewer : viewers) {
        SCOPED_TRACE(viewer->ClassName());
        if (auto* v4 = dynamic_cast<TfmFrvm4*>(viewer.get())) v4->ReportFileName = "/tmp/invoice.fp3";
        if (auto* v2 = dynamic_cast<TfmFrviem*>(viewer.get())) v2->ReportFileName = "/tmp/invoice.fp3";
        AnswerModal([&](TCustomForm* form) {
            EXPECT_EQ(vclWindowTitle(form), "Просмотр - invoice.fp3");
            EXPECT_EQ(form->BoundsRect(), Bounds((1280 - 800) / 2, (1000 - 600) / 2, 800, 600));
            vclKey(form, VK_ESCAPE, ssCtrl, 27);
            EXPECT_TRUE(form->Showing()) << "Ctrl+Esc does nothing";
            vclKey(form, VK_ESCAPE, 0, 27);
            if (form->ModalResult() == mrNone) form->SetModalResult(mrAbort);
        });
        EXPECT_EQ(viewer->ShowModal(), mrCancel) << "Esc closes the window";
    }
}
