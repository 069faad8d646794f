#include "workbench/AboutFm.h"

#include "support/Harness.h"
#include "workbench/MFm.h"

#include <memory>

namespace {

const WinFakeMonitor kScreen{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true};

class AboutBox : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        winSetFakeMonitors({kScreen});
        main = Construct<TfmM>(Application);
        main->IniFileName = Scratch.File("Orbelin.ini");
    }
    void TearDown() override {
        delete main;
        AppTest::TearDown();
    }
    TfmM* main = nullptr;
};

}  // namespace

TEST_F(AboutBox, OpensFromTheMenuCentredOnTheScreenAndClosesOnEscButNotWithCtrl) {
    AnswerModal([](TCustomForm* form) {
        auto* box = dynamic_cast<TfmAbout*>(form);
        ASSERT_TRUE(box);
        EXPECT_EQ(fmAbout, box);
        EXPECT_EQ(vclWindowTitle(box), "О программе");
        EXPECT_EQ(box->ClientWidth(), 405);
        EXPECT_EQ(box->ClientHeight(), 252);
        EXPECT_EQ(box->Left(), (1920 - box->Width()) / 2);
        EXPECT_EQ(box->Top(), (1080 - box->Height()) / 2);
        EXPECT_EQ(box->Label1->Caption(), "Orbelin 2.113");
        EXPECT_EQ(box->lblVer->Caption(), "Версии генератора отчетов - 2.4 ... 4.15.6");
        vclKey(box->bbOk, VK_ESCAPE, ssCtrl, 27);
        EXPECT_EQ(box->ModalResult(), mrNone);
        vclKey(box->bbOk, VK_ESCAPE, 0, 27);
        EXPECT_NE(box->ModalResult(), mrNone);
    });
    vclChooseMenuItem(main->mHelpAbout);
    EXPECT_EQ(fmAbout, nullptr) << "the box is freed once closed";
}

TEST_F(AboutBox, TheWebAddressOpensThroughTheShellAndOkCloses) {
    AnswerModal([this](TCustomForm* form) {
        auto* box = static_cast<TfmAbout*>(form);
        vclClick(box->lblWebAddress, 5, 5);
        ASSERT_EQ(ShellOpens.size(), 1u);
        EXPECT_EQ(ShellOpens[0], std::make_pair(std::string("open"), box->lblWebAddress->Caption()));
        vclClick(box->bbOk, 10, 10);
    });
    main->mHelpAboutClick(main->mHelpAbout);
}
