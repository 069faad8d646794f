#include "support/Harness.h"

#include "vcl/SysUtils.h"
#include "win/Windows.h"

namespace {

// A control that logs the framework's calls in order and paints itself in two colours.
class TLogControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<String> Log;
    TColor Fill = clRed;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        Log.push_back("down " + std::to_string(x) + "," + std::to_string(y) + ((shift & ssShift) ? " shift" : ""));
        TCustomControl::MouseDown(button, shift, x, y);
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
        Log.push_back("up");
        TCustomControl::MouseUp(button, shift, x, y);
    }
    void Click() override {
        Log.push_back("click");
        TCustomControl::Click();
    }
    void Dispatch(TMessage& message) override {
        if (message.Msg == CM_MOUSEENTER) Log.push_back("enter");
        if (message.Msg == CM_MOUSELEAVE) Log.push_back("leave");
        TCustomControl::Dispatch(message);
    }
    void KeyDown(WORD& key, TShiftState shift) override {
        Log.push_back("keydown " + std::to_string(key));
        TCustomControl::KeyDown(key, shift);
    }
    void KeyPress(char32_t& key) override {
        Log.push_back("char " + std::to_string(static_cast<unsigned>(key)));
        TCustomControl::KeyPress(key);
    }
    void Paint() override {
        Canvas()->Brush()->SetColor(Fill);
        Canvas()->FillRect(ClientRect());
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(Rect(0, 0, 5, 5));
    }
};

// Records the key messages a windowed control gets.
class TKeyMessageLog : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<String> Messages;

protected:
    void Dispatch(TMessage& message) override {
        const String key = " " + std::to_string(message.WParam);
        switch (message.Msg) {
        case WM_KEYDOWN: Messages.push_back("keydown" + key); break;
        case WM_SYSKEYDOWN: Messages.push_back("syskeydown" + key); break;
        case WM_KEYUP: Messages.push_back("keyup" + key); break;
        case WM_SYSKEYUP: Messages.push_back("syskeyup" + key); break;
        default: break;
        }
        TCustomControl::Dispatch(message);
    }
};

class ControlsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form = Construct<TForm>(Application);
        form->SetBounds(10, 10, 300, 200);
        control = new TLogControl(form);
        control->SetParent(form);
        control->SetBounds(20, 30, 50, 40);
        form->Show();
    }
    void TearDown() override {
        delete form;
        AppTest::TearDown();
    }
    TForm* form = nullptr;
    TLogControl* control = nullptr;
};

}  // namespace

TEST_F(ControlsTest, AClickIsDownUpThenClickOnlyWhenReleasedInside) {
    int clicks = 0;
    control->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, control);
        ++clicks;
    };
    vclMouseEnter(control);
    control->Log.clear();
    vclMouseDown(control, mbLeft, 5, 6, ssShift);
    EXPECT_TRUE(control->MouseCapture());
    vclMouseUp(control, mbLeft, 5, 6);
    EXPECT_FALSE(control->MouseCapture());
    EXPECT_EQ(control->Log, (std::vector<String>{"down 5,6 shift", "click", "up"}));
    EXPECT_EQ(clicks, 1);

    control->Log.clear();
    vclMouseDown(control, mbLeft, 5, 6);
    vclMouseUp(control, mbLeft, 80, 6);
    EXPECT_EQ(control->Log, (std::vector<String>{"down 5,6", "up", "leave"})) << "released outside: no click";
}

TEST_F(ControlsTest, EnterAndLeaveFollowTheMouseAlsoWhileItIsCaptured) {
    vclMouseEnter(control);
    vclMouseDown(control, mbLeft, 5, 5);
    vclMouseMove(control, 200, 5);
    vclMouseMove(control, 10, 5);
    vclMouseUp(control, mbLeft, 10, 5);
    vclMouseLeave(control);
    std::vector<String> crossings;
    for (const auto& entry : control->Log)
        if (entry == "enter" || entry == "leave") crossings.push_back(entry);
    EXPECT_EQ(crossings, (std::vector<String>{"enter", "leave", "enter", "leave"}));
}

TEST_F(ControlsTest, KeyPreviewLetsTheFormSeeAndSwallowKeysFirst) {
    std::vector<String> formKeys;
    form->SetKeyPreview(true);
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        formKeys.push_back("form " + std::to_string(key));
        if (key == VK_ESCAPE) key = 0;
    };
    vclKey(control, 'A', 0, U'a');
    vclKey(control, VK_ESCAPE);
    EXPECT_EQ(formKeys, (std::vector<String>{"form 65", "form 27"}));
    EXPECT_EQ(control->Log, (std::vector<String>{"keydown 65", "char 97"})) << "Esc was swallowed by the form";
}

TEST_F(ControlsTest, PaintingGoesThroughTheCanvasOfTheControl) {
    TBitmap bitmap;
    vclPaintControl(control, &bitmap);
    ASSERT_EQ(bitmap.Width(), 50);
    EXPECT_EQ(PixelAt(&bitmap, 2, 2), clBlue);
    EXPECT_EQ(PixelAt(&bitmap, 5, 5), clRed) << "FillRect leaves out the right and bottom edges";
    EXPECT_EQ(PixelAt(&bitmap, 49, 39), clRed);
}

TEST_F(ControlsTest, ChildrenFollowTheirParentsColourAndFont) {
    form->SetColor(clYellow);
    EXPECT_EQ(control->Color(), clYellow);
    control->SetColor(clAqua);
    form->SetColor(clLime);
    EXPECT_EQ(control->Color(), clAqua);
    form->Font()->SetName("DejaVu Sans");
    EXPECT_EQ(control->Font()->Name(), "DejaVu Sans");
}

TEST_F(ControlsTest, WindowedControlsAreRegisteredUnderTheirClassName) {
    HWND handle = control->Handle();
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(FindControl(handle), control);
    char name[64] = {};
    GetClassNameA(handle, name, sizeof name);
    EXPECT_STREQ(name, "TLogControl");
    delete control;
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(ControlsTest, ControlsPlacedBeforeTheFormHasAWindowAppearWithIt) {
    auto* other = Construct<TForm>(Application);
    auto* child = new TLogControl(other);
    child->SetParent(other);
    child->SetBounds(5, 5, 20, 20);
    EXPECT_FALSE(child->HasWidget());
    other->Show();
    ASSERT_TRUE(child->HasWidget());
    EXPECT_TRUE(vclIsShown(child));
    delete other;
}

TEST_F(ControlsTest, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    control->OnClick = [](TObject*) { throw Exception("Broken"); };
    vclMouseEnter(control);
    vclClick(control, 5, 5);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "Broken.");
    EXPECT_EQ(Messages[0].Caption, Application->Title());
    control->OnClick = [](TObject*) { ::Abort(); };
    vclClick(control, 5, 5);
    EXPECT_EQ(Messages.size(), 1u) << "the silent exception shows nothing";
}

TEST_F(ControlsTest, AlignedChildrenShareTheClientAreaAndFollowItsSize) {
    auto* panel = Construct<TForm>(Application);
    panel->SetBorderStyle(bsNone);
    panel->SetBounds(0, 0, 200, 100);
    auto make = [&](TAlign align, int w, int h) {
        auto* c = new TLogControl(panel);
        c->SetBounds(0, 0, w, h);
        c->SetParent(panel);
        c->SetAlign(align);
        return c;
    };
    TLogControl* top = make(alTop, 10, 20);
    TLogControl* left = make(alLeft, 30, 10);
    TLogControl* client = make(alClient, 1, 1);
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 200, 20));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 20, 30, 100));
    EXPECT_EQ(client->BoundsRect(), Rect(30, 20, 200, 100));
    panel->SetBounds(0, 0, 300, 150);
    EXPECT_EQ(client->BoundsRect(), Rect(30, 20, 300, 150));
    delete panel;
}

// The key state is written as the input arrives: handlers see the key or button of the event down,
// a release leaves it up, and messages sent from code change nothing.
TEST_F(ControlsTest, KeyStateFollowsTheInputAsItArrives) {
    SHORT f3WhileHandled = 0;
    control->OnKeyDown = [&](TObject*, WORD&, TShiftState) { f3WhileHandled = GetKeyState(VK_F3); };
    vclKey(control, VK_F3);
    EXPECT_LT(f3WhileHandled, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_F3), 0);

    SHORT buttonWhileHandled = 0;
    control->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        buttonWhileHandled = GetAsyncKeyState(VK_LBUTTON);
    };
    vclMouseDown(control, mbLeft, 5, 5);
    EXPECT_NE(buttonWhileHandled, 0);
    vclMouseUp(control, mbLeft, 5, 5);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);

    control->Perform(WM_KEYDOWN, VK_F4);
    EXPECT_EQ(GetAsyncKeyState(VK_F4), 0);
}

TEST_F(ControlsTest, KeysWithAltAreSystemKeysBothWhenPressedAndWhenReleased) {
    auto* keys = new TKeyMessageLog(form);
    keys->SetParent(form);
    keys->SetBounds(0, 0, 10, 10);
    struct Case {
        String name;
        int key;
        TShiftState shift;
        std::vector<String> messages;
    };
    const std::vector<Case> cases = {
        {"PlainKey", VK_F3, 0, {"keydown 114", "keyup 114"}},
        {"KeyWithAlt", 'X', ssAlt, {"syskeydown 88", "syskeyup 88"}},
        {"TheAltKeyItself", VK_MENU, 0, {"syskeydown 18", "syskeyup 18"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys->Messages.clear();
        vclKey(keys, c.key, c.shift);
        EXPECT_EQ(keys->Messages, c.messages);
    }
}

TEST_F(ControlsTest, ACustomControlsCanvasMeasuresOutsidePaintingInTheControlsFont) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* control = new TCustomControl(form.get());
    control->SetParent(form.get());
    control->Font()->SetName("DejaVu Sans");
    control->Font()->SetHeight(-10);
    const int small = control->Canvas()->TextHeight("Pp");
    control->Font()->SetHeight(-20);
    EXPECT_EQ(control->Canvas()->Font()->Height(), -20);
    EXPECT_GT(control->Canvas()->TextHeight("Pp"), small);
    EXPECT_GT(small, 0);
}
