#include "workbench/SayMsgFm.h"

#include "support/Harness.h"
#include "vcl/SysUtils.h"

#include <memory>

namespace {

// A screen of 1920 x 1080 with a task bar along its bottom edge.
const WinFakeMonitor kScreen{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true};

String Lines(int count) {
    String text;
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + ("Строка " + IntToStr(i));
    return text;
}

class SayMsg : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        winSetFakeMonitors({kScreen});
    }

    // Shows a message and answers the box with what the test does in it.
    void Say(const String& text, int kind, int top, int left, std::function<void(TfmSayMsg*)> inside) {
        AnswerModal([inside](TCustomForm* form) {
            auto* box = dynamic_cast<TfmSayMsg*>(form);
            ASSERT_TRUE(box);
            EXPECT_EQ(fmSayMsg, box);
            inside(box);
            if (box->ModalResult() == mrNone) vclClick(box->bbOk, 10, 10);
        });
        gmqSayMsg("Проверка", text, kind, top, left);
        EXPECT_EQ(fmSayMsg, nullptr) << "the box is freed after it closed";
    }

    // The height of one line of the box's font.
    static int LineHeight(TfmSayMsg* box) {
        TBitmap measure;
        measure.SetSize(1, 1);
        measure.Canvas()->Font()->Assign(box->lblMess->Font());
        return measure.Canvas()->TextHeight("Ag");
    }
};

}  // namespace

TEST_F(SayMsg, AShortTextKeepsTheDesignedBoxWithOkCentredBelowIt) {
    Say("Готово", 4, 0, 0, [](TfmSayMsg* box) {
        EXPECT_EQ(box->ClientWidth(), 442);
        EXPECT_EQ(box->ClientHeight(), 95);
        EXPECT_EQ(box->lblMess->Caption(), "Готово");
        EXPECT_EQ(vclWindowTitle(box), "Проверка");
        EXPECT_EQ(box->bbOk->Caption(), "Ok");
        EXPECT_EQ(box->bbOk->Left(), (442 - 75) / 2);
        EXPECT_FALSE(box->bbExit->Visible());
        EXPECT_EQ(box->BorderIcons(), 0u) << "no close box";
    });
}

TEST_F(SayMsg, TenLinesGrowTheBoxSoThatAllShowAboveOk) {
    Say(Lines(10), 0, 0, 0, [](TfmSayMsg* box) {
        EXPECT_GE(box->lblMess->Height(), 10 * LineHeight(box));
        EXPECT_GT(box->ClientHeight(), 95);
        EXPECT_GE(box->bbOk->Top(), box->lblMess->Top() + box->lblMess->Height());
        EXPECT_EQ(box->bbOk->Top() + box->bbOk->Height(), box->ClientHeight() - 11) << "Ok keeps its bottom margin";
    });
}

TEST_F(SayMsg, TheBoxIsCentredOrPutWhereAskedAndAlwaysStaysOnTheWorkArea) {
    struct Case {
        const char* what;
        int top, left;
        TPoint expected;
    };
    // The box is 448 x 120 with its frame.
    const Case cases[] = {
        {"centred on the screen", 0, 0, Point((1920 - 448) / 2, (1080 - 120) / 2)},
        {"where asked", 100, 200, Point(200, 100)},
        {"negative counts as 0", -40, 300, Point(300, 0)},
        {"below the work area", 5000, 10, Point(10, 1040 - 120)},
        {"right of the work area", 10, 5000, Point(1920 - 448, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Say("Текст", 4, c.top, c.left, [&](TfmSayMsg* box) {
            EXPECT_EQ(box->Width(), 448);
            EXPECT_EQ(box->Height(), 120);
            EXPECT_EQ(Point(box->Left(), box->Top()), c.expected);
            EXPECT_EQ(box->WorkArea, Rect(0, 0, 1920, 1040));
        });
    }
}

TEST_F(SayMsg, ABoxTallerThanTheWorkAreaIsCutToItAndKeepsOkOnTheScreen) {
    winSetFakeMonitors({WinFakeMonitor{RECT{0, 0, 800, 300}, RECT{0, 20, 800, 300}, true}});
    Say(Lines(40), 2, 0, 0, [](TfmSayMsg* box) {
        EXPECT_EQ(box->Top(), 20);
        EXPECT_EQ(box->Height(), 280);
        EXPECT_GT(box->bbOk->Top(), box->lblMess->Top());
        EXPECT_LE(box->bbOk->Top() + box->bbOk->Height(), box->ClientHeight());
    });
}

TEST_F(SayMsg, EachKindShowsItsPictureAndPlaysItsTone) {
    struct Case {
        int kind;
        std::vector<std::pair<DWORD, DWORD>> tones;
        bool picture;
    };
    const Case cases[] = {
        {0, {{300, 200}}, true}, {1, {{200, 200}}, true}, {2, {{100, 200}}, true},
        {3, {{400, 200}}, true}, {4, {{3000, 20}}, true}, {5, {}, false}, {-1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Tones.clear();
        Say("Текст", c.kind, 0, 0, [&](TfmSayMsg* box) {
            EXPECT_EQ(box->img->Picture()->Width() == 32, c.picture);
            EXPECT_EQ(Tones, c.tones) << "the tone has ended when the box is up";
        });
    }
}

TEST_F(SayMsg, TheShorthandsGiveTheWarningCaptionAndTheInformationKind) {
    String caption;
    AnswerModal([&](TCustomForm* form) {
        auto* box = static_cast<TfmSayMsg*>(form);
        caption = box->MsgCaption;
        EXPECT_EQ(box->MsgKind, 0);
        form->SetModalResult(mrOk);
    });
    gmqSayWarning("Файл не найден!");
    EXPECT_EQ(caption, "Внимание !");
    AnswerModal([&](TCustomForm* form) {
        auto* box = static_cast<TfmSayMsg*>(form);
        EXPECT_EQ(box->MsgCaption, "Поиск");
        EXPECT_EQ(box->MsgKind, 4);
        form->SetModalResult(mrOk);
    });
    gmqSayInfo("Поиск", "Контекст не найден !!");
}

TEST_F(SayMsg, EscAnswersOkInTheOneButtonBoxAndNothingWithCtrl) {
    Say("Текст", 4, 0, 0, [](TfmSayMsg* box) {
        vclKey(box->bbOk, VK_ESCAPE, ssCtrl, 27);
        EXPECT_EQ(box->ModalResult(), mrNone);
        vclKey(box->bbOk, VK_ESCAPE, 0, 27);
        EXPECT_EQ(box->ModalResult(), mrOk);
    });
}

TEST_F(SayMsg, TheTwoButtonBoxAsksYesOrNoAndEscSaysNo) {
    for (bool defaultYes : {false, true}) {
        SCOPED_TRACE(defaultYes);
        std::unique_ptr<TfmSayMsg> box(Construct<TfmSayMsg>(Application));
        box->DefaultYes = defaultYes;
        box->MsgText = "Сохранить?";
        AnswerModal([&](TCustomForm*) {
            EXPECT_EQ(box->bbOk->Caption(), "Да");
            EXPECT_EQ(box->bbExit->Caption(), "Нет");
            EXPECT_EQ(box->bbExit->Left(), box->bbOk->Left() + 75 + 8);
            EXPECT_EQ(box->bbOk->Left(), (442 - 75 - 8 - 75) / 2);
            EXPECT_EQ(box->ActiveControl(), defaultYes ? box->bbOk : box->bbExit);
            vclKey(box->ActiveControl(), VK_ESCAPE, 0, 27);
        });
        EXPECT_EQ(box->ShowModal(), mrCancel);
    }
}
