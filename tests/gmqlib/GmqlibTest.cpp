#include "gmqlib/Gmqlib.h"
#include "support/Harness.h"

#include <memory>

namespace {

class ProbeHintWindow : public TGMQHintWindow {
public:
    using TGMQHintWindow::TGMQHintWindow;
    using TGMQHintWindow::CreateParams;
};

class ProbePopupWindow : public TGMQPopupWindow {
public:
    using TGMQPopupWindow::TGMQPopupWindow;
    using TGMQPopupWindow::CreateParams;
};

class GmqlibTest : public AppTest {};

}  // namespace

TEST_F(GmqlibTest, SharedTexts) {
    EXPECT_EQ(gmqsWarning + gmqsExclamation, "Внимание !");
    EXPECT_EQ(gmqsNotFound + gmqsDoubleExclamation, "Контекст не найден !!");
    EXPECT_EQ(gmqsSearch, "Поиск");
    EXPECT_EQ(gmqsYes + gmqsNo + gmqsOk, "ДаНетOk");
    EXPECT_EQ(gmqsSpacedDash, " - ");
    EXPECT_EQ(gmqsIniExt, ".ini");
}

TEST_F(GmqlibTest, StrToIntAnswersZeroForNonNumbers) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42}, {"-7", -7}, {"$1F", 31}, {"2147483647", 2147483647},
        {"", 0},    {"abc", 0}, {"12a", 0},  {"2147483648", 0}, {" 5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(gmqStrToInt(c.text), c.value) << c.text;
}

TEST_F(GmqlibTest, FocusControlGivesTheFocusWhenItCan) {
    EXPECT_FALSE(gmqFocusControl(nullptr));

    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* first = new TCustomControl(form.get());
    first->SetParent(form.get());
    first->SetBounds(0, 0, 50, 20);
    auto* disabled = new TCustomControl(form.get());
    disabled->SetParent(form.get());
    disabled->SetBounds(0, 30, 50, 20);
    disabled->SetEnabled(false);
    form->Show();
    Application->ProcessMessages();
    ASSERT_FALSE(first->Focused());

    EXPECT_TRUE(gmqFocusControl(first));
    EXPECT_TRUE(first->Focused());
    EXPECT_TRUE(gmqFocusControl(first));  // already focused

    EXPECT_FALSE(gmqFocusControl(disabled));
    EXPECT_TRUE(first->Focused());
}

TEST_F(GmqlibTest, HintWindowAddsTheDropShadow) {
    ProbeHintWindow hint(nullptr);
    TCreateParams params;
    hint.CreateParams(params);
    EXPECT_TRUE(params.WindowClass.style & CS_DROPSHADOW);
    EXPECT_TRUE(params.WindowClass.style & CS_SAVEBITS);
    EXPECT_TRUE(params.Style & WS_POPUP);

    TGMQHintWindow window(nullptr);
    char className[64] = {};
    GetClassNameA(window.Handle(), className, sizeof(className));
    EXPECT_STREQ(className, "TGMQHintWindow");
}

TEST_F(GmqlibTest, PopupWindowConstruction) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* popup = new ProbePopupWindow(form.get());
    EXPECT_EQ(popup->Parent(), form.get());
    EXPECT_EQ(popup->ControlStyle() & (csAcceptsControls | csNoDesignVisible | csReplicatable),
              csAcceptsControls | csNoDesignVisible | csReplicatable);
    EXPECT_FALSE(popup->Ctl3D());
    EXPECT_FALSE(popup->ParentCtl3D());
    EXPECT_FALSE(popup->Visible());

    TCreateParams params;
    popup->CreateParams(params);
    EXPECT_EQ(params.Style, 0x82000000u);
    EXPECT_EQ(params.ExStyle, 0x80u);
    EXPECT_TRUE(params.WindowClass.style & CS_SAVEBITS);

    TComponent owner(nullptr);
    auto* loose = new TGMQPopupWindow(&owner);
    EXPECT_EQ(loose->Parent(), nullptr);
}

TEST_F(GmqlibTest, PopupWindowNeverActivatesAndShowsWhereAsked) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* popup = new TGMQPopupWindow(form.get());
    popup->SetBounds(0, 0, 40, 30);
    EXPECT_EQ(popup->Perform(WM_MOUSEACTIVATE), MA_NOACTIVATE);

    popup->Show(15, 25);
    EXPECT_TRUE(popup->Visible());
    EXPECT_EQ(popup->BoundsRect(), TRect(15, 25, 55, 55));

    popup->Hide();
    EXPECT_FALSE(popup->Visible());
    EXPECT_EQ(popup->BoundsRect(), TRect(15, 25, 55, 55));
}
