/*
 * Tests how controls on a shown form handle presses, capture and clicks, enter and leave, keys,
 * painting, inherited colour and font, alignment, constraints, anchors, context menus, client
 * edges, scroll bars and window creation. TLogControl is the common probe: it records each press,
 * release, click, key and mode message in Log before passing it on, counts lost captures, and
 * paints itself in Fill with a 5 by 5 blue square at its top-left. ControlsTest's SetUp puts one
 * TLogControl at (20,30), 50 by 40, on a 300 by 200 form, and TearDown deletes the form.
 * ContextMenuTest adds a pop-up menu hook plus menus for the form and the control.
 */
#include "support/Harness.h"

#include <algorithm>

#include "vcl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Windows.h"

namespace {

// A control that logs the framework's calls in order and paints itself in two colours.
class TLogControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Entries are pushed in call order, each before the base class handles the event.
    std::vector<String> Log;
    // Counts the WM_CAPTURECHANGED messages the control receives.
    int CapturesLost = 0;
    // Colour of the whole client area in Paint; tests change it and invalidate to see the control
    // repainted.
    TColor Fill = clRed;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        // Entries look like "down 5,6 shift"; only ssShift of the shift state is recorded.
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
    // The CM_CANCELMODE entry carries LParam, which tests compare with the pointer of the control
    // that caused it, or 0.
    void Dispatch(TMessage& message) override {
        if (message.Msg == CM_MOUSEENTER) Log.push_back("enter");
        if (message.Msg == CM_MOUSELEAVE) Log.push_back("leave");
        if (message.Msg == CM_CANCELMODE) Log.push_back("cancelmode " + std::to_string(message.LParam));
        if (message.Msg == WM_CAPTURECHANGED) ++CapturesLost;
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
    // Paints through Canvas(). FillRect leaves out the right and bottom edges, so the blue square
    // covers pixels 0 to 4.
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
        // WParam is formatted for every message but logged only for the four key messages, where
        // it is the virtual-key code.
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

// A window of its own on the screen that still has a parent control, as drop-down windows do.
class TPopupControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    // Assigning rather than or-ing leaves only WS_POPUP, so the window is top-level even though
    // SetParent gives the control a parent.
    void CreateParams(TCreateParams& params) override {
        TCustomControl::CreateParams(params);
        params.Style = WS_POPUP;
    }
};

class ControlsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // form is deleted in TearDown. control is created with form as owner and is freed with it,
        // unless a test deletes it first.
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
    // The press at (5,6) with Shift lies inside the 50 by 40 control, so releasing at the same
    // point clicks.
    vclMouseDown(control, mbLeft, 5, 6, ssShift);
    EXPECT_TRUE(control->MouseCapture());
    vclMouseUp(control, mbLeft, 5, 6);
    EXPECT_FALSE(control->MouseCapture());
    // click is expected before up: the click is raised on release before TLogControl's MouseUp
    // runs and pushes "up".
    EXPECT_EQ(control->Log, (std::vector<String>{"down 5,6 shift", "click", "up"}));
    EXPECT_EQ(clicks, 1);

    control->Log.clear();
    vclMouseDown(control, mbLeft, 5, 6);
    // x 80 lies beyond the control's width of 50, so the release clicks nothing and the mouse is
    // reported leaving.
    vclMouseUp(control, mbLeft, 80, 6);
    EXPECT_EQ(control->Log, (std::vector<String>{"down 5,6", "up", "leave"})) << "released outside: no click";
}

TEST_F(ControlsTest, EnterAndLeaveFollowTheMouseAlsoWhileItIsCaptured) {
    vclMouseEnter(control);
    vclMouseDown(control, mbLeft, 5, 5);
    // x 200 is outside the control, so this move gives a leave although the control holds the
    // capture; moving back to x 10 gives enter again.
    vclMouseMove(control, 200, 5);
    vclMouseMove(control, 10, 5);
    vclMouseUp(control, mbLeft, 10, 5);
    vclMouseLeave(control);
    std::vector<String> crossings;
    // Only crossings are kept; the down and up entries are dropped.
    for (const auto& entry : control->Log)
        if (entry == "enter" || entry == "leave") crossings.push_back(entry);
    EXPECT_EQ(crossings, (std::vector<String>{"enter", "leave", "enter", "leave"}));
}

TEST_F(ControlsTest, AControlThatLosesTheCaptureEndsItsPressWithoutAClick) {
    int clicks = 0;
    control->OnClick = [&](TObject*) { ++clicks; };
    auto* other = new TLogControl(form);
    other->SetParent(form);
    other->SetBounds(100, 30, 50, 40);

    vclMouseDown(control, mbLeft, 5, 5);
    // Another control taking the capture ends control's press: it gets WM_CAPTURECHANGED and a
    // MouseUp, but no click.
    other->SetMouseCapture(true);
    EXPECT_EQ(GetCaptureControl(), other);
    EXPECT_EQ(control->CapturesLost, 1);
    EXPECT_EQ(control->Log, (std::vector<String>{"down 5,5", "up"})) << "the press ends with the capture";
    // Releasing other's capture counts one lost capture for it too, while other never saw a press.
    SetCaptureControl(nullptr);
    EXPECT_EQ(other->CapturesLost, 1);
    EXPECT_TRUE(other->Log.empty());

    // A press that opens a modal window: the window gets the mouse, the press is over.
    auto* dialog = Construct<TForm>(Application);
    auto* button = new TLogControl(dialog);
    button->SetParent(dialog);
    button->SetBounds(10, 10, 60, 20);
    // ShowModal runs from inside OnMouseDown while the press is still under way; the AnswerModal
    // callback acts while the dialog is shown.
    control->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { dialog->ShowModal(); };
    AnswerModal([&](TCustomForm*) {
        EXPECT_EQ(GetCaptureControl(), nullptr);
        vclMouseUp(button, mbLeft, 5, 5);
        vclClick(button, 5, 5);
        dialog->SetModalResult(mrOk);
    });
    control->Log.clear();
    vclMouseDown(control, mbLeft, 5, 5);
    // The count reaches 2: one lost capture from the first part, and one from the modal dialog
    // taking the mouse.
    EXPECT_EQ(control->CapturesLost, 2);
    EXPECT_EQ(control->Log, (std::vector<String>{"down 5,5", "up"}));
    EXPECT_NE(std::find(button->Log.begin(), button->Log.end(), "click"), button->Log.end())
        << "the modal window has the mouse";
    // This release finds no press left, so clicks stays 0.
    vclMouseUp(control, mbLeft, 5, 5);
    EXPECT_EQ(clicks, 0);
    delete dialog;

    // Disabling the control's parent cancels the press too.
    control->OnMouseDown = nullptr;
    control->Log.clear();
    vclMouseDown(control, mbLeft, 5, 5);
    // Disabling the form clears the capture and ends the press with "up", so nothing is pending
    // for the later release.
    form->SetEnabled(false);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(control->Log, (std::vector<String>{"down 5,5", "up"}));
    form->SetEnabled(true);
    vclMouseUp(control, mbLeft, 5, 5);
}

TEST_F(ControlsTest, APopUpsClientOriginIsItsPlaceOnTheScreenWhateverItsParent) {
    const TPoint inForm = control->ClientToScreen(Point(0, 0));
    // A child's screen point is the form's client origin plus the control's left of 20 and top of
    // 30.
    EXPECT_EQ(inForm, Point(form->ClientOrigin().x + 20, form->ClientOrigin().y + 30));
    auto* popup = new TPopupControl(form);
    popup->SetParent(form);
    // The pop-up's window is made before SetBounds, so the bounds are applied to an existing
    // window.
    popup->HandleNeeded();
    // For a pop-up, (300,200) are screen coordinates, not the form's client coordinates.
    popup->SetBounds(300, 200, 80, 40);
    auto* inside = new TLogControl(form);
    inside->SetParent(popup);
    inside->SetBounds(4, 6, 20, 10);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "created with its parent" : "given another parent");
        EXPECT_EQ(popup->ClientOrigin(), Point(300, 200));
        EXPECT_EQ(popup->ClientToScreen(Point(5, 5)), Point(305, 205));
        EXPECT_EQ(popup->ScreenToClient(Point(305, 205)), Point(5, 5));
        // inside sits at (4,6) in the pop-up, which gives (304,206) on the screen.
        EXPECT_EQ(inside->ClientToScreen(Point(0, 0)), Point(304, 206));
        // The second pass checks the same points after reparenting to control, so the parent must
        // not change them.
        popup->SetParent(control);
    }
}

TEST_F(ControlsTest, KeyPreviewLetsTheFormSeeAndSwallowKeysFirst) {
    std::vector<String> formKeys;
    form->SetKeyPreview(true);
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        formKeys.push_back("form " + std::to_string(key));
        // Setting key to 0 in the form's handler swallows Esc before the control sees it.
        if (key == VK_ESCAPE) key = 0;
    };
    vclKey(control, 'A', 0, U'a');
    vclKey(control, VK_ESCAPE);
    // 65 and 27 are the virtual-key codes of A and Escape; the control then logs only A's keydown
    // and its character 97.
    EXPECT_EQ(formKeys, (std::vector<String>{"form 65", "form 27"}));
    EXPECT_EQ(control->Log, (std::vector<String>{"keydown 65", "char 97"})) << "Esc was swallowed by the form";
}

// The character of a key is on its way before the key's handlers run: clearing the key does not
// hold it back. A key the dialog takes (Tab moving the focus) types nothing.
TEST_F(ControlsTest, AKeyClearedByItsHandlerStillTypesItsCharacter) {
    control->OnKeyDown = [](TObject*, WORD& key, TShiftState) { key = 0; };
    // VK_BACK is 8 and its character is also 8, so both "keydown 8" and "char 8" belong to
    // Backspace.
    vclKey(control, VK_BACK, 0, 8);
    vclKey(control, 'A', 0, U'a');
    EXPECT_EQ(control->Log, (std::vector<String>{"keydown 8", "char 8", "keydown 65", "char 97"}));
    control->Log.clear();
    // Tab is taken for moving the focus, so neither keydown nor char reaches the control.
    vclKey(control, VK_TAB, 0, U'\t');
    EXPECT_EQ(control->Log, std::vector<String>{});
}

TEST_F(ControlsTest, PaintingGoesThroughTheCanvasOfTheControl) {
    TBitmap bitmap;
    // The bitmap holds the control at its own size, so pixel (0,0) is the control's top-left.
    vclPaintControl(control, &bitmap);
    ASSERT_EQ(bitmap.Width(), 50);
    EXPECT_EQ(PixelAt(&bitmap, 2, 2), clBlue);
    EXPECT_EQ(PixelAt(&bitmap, 5, 5), clRed) << "FillRect leaves out the right and bottom edges";
    // (49,39) is the last pixel of the 50 by 40 control, which the ClientRect fill paints red.
    EXPECT_EQ(PixelAt(&bitmap, 49, 39), clRed);
}

TEST_F(ControlsTest, ChildrenFollowTheirParentsColourAndFont) {
    form->SetColor(clYellow);
    EXPECT_EQ(control->Color(), clYellow);
    // Once the control has its own colour, later changes to the parent's colour no longer reach
    // it.
    control->SetColor(clAqua);
    form->SetColor(clLime);
    EXPECT_EQ(control->Color(), clAqua);
    // The control's font was never set, so it follows the form's.
    form->Font()->SetName("DejaVu Sans");
    EXPECT_EQ(control->Font()->Name(), "DejaVu Sans");
}

TEST_F(ControlsTest, WindowedControlsAreRegisteredUnderTheirClassName) {
    HWND handle = control->Handle();
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(FindControl(handle), control);
    char name[64] = {};
    GetClassNameA(handle, name, sizeof name);
    // The window class is registered under the control's class name.
    EXPECT_STREQ(name, "TLogControl");
    // Deleting the control destroys its window and removes it from its parent, which had no other
    // controls.
    delete control;
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(ControlsTest, ControlsPlacedBeforeTheFormHasAWindowAppearWithIt) {
    auto* other = Construct<TForm>(Application);
    auto* child = new TLogControl(other);
    child->SetParent(other);
    child->SetBounds(5, 5, 20, 20);
    // other has not been shown, so the child has no widget until Show creates it.
    EXPECT_FALSE(child->HasWidget());
    other->Show();
    ASSERT_TRUE(child->HasWidget());
    EXPECT_TRUE(vclIsShown(child));
    delete other;
}

TEST_F(ControlsTest, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    control->OnClick = [](TObject*) { throw Exception("Broken"); };
    vclMouseEnter(control);
    // The exception from OnClick is caught and shown as one message with the application's title
    // as caption; its text gains a full stop.
    vclClick(control, 5, 5);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "Broken.");
    EXPECT_EQ(Messages[0].Caption, Application->Title());
    // Abort raises the silent exception, which adds no message.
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
    // top takes the full width at its height of 20; left takes its width of 30 over the remaining
    // height, 20 to 100; client fills the rest, whatever size it was given.
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 200, 20));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 20, 30, 100));
    EXPECT_EQ(client->BoundsRect(), Rect(30, 20, 200, 100));
    panel->SetBounds(0, 0, 300, 150);
    // Growing the panel to 300 by 150 carries the client child's right and bottom along.
    EXPECT_EQ(client->BoundsRect(), Rect(30, 20, 300, 150));
    delete panel;
}

TEST_F(ControlsTest, EveryControlKeepsItsSizeWithinItsConstraintsAlsoWhenAligned) {
    auto* panel = Construct<TForm>(Application);
    panel->SetBorderStyle(bsNone);
    panel->SetBounds(0, 0, 200, 100);
    auto* control = new TLogControl(panel);
    control->SetParent(panel);
    control->Constraints().MinWidth = 20;
    control->Constraints().MaxWidth = 50;
    control->Constraints().MaxHeight = 30;
    // Width 10 is raised to MinWidth 20 and height 80 cut to MaxHeight 30, so from (5,6) the
    // rectangle ends at (25,36).
    control->SetBounds(5, 6, 10, 80);
    EXPECT_EQ(control->BoundsRect(), Rect(5, 6, 25, 36));
    control->SetWidth(90);
    // 90 exceeds MaxWidth, so the width is held at 50.
    EXPECT_EQ(control->Width(), 50);
    control->SetAlign(alClient);
    // alClient would give 200 by 100, but the constraints keep 50 by 30 at the top-left.
    EXPECT_EQ(control->BoundsRect(), Rect(0, 0, 50, 30));
    delete panel;
}

TEST_F(ControlsTest, AnAlignedChildThatChangesSizeMovesItsSiblingsOnceAlignmentIsNoLongerHeldBack) {
    auto* top = new TLogControl(form);
    top->SetParent(form);
    top->SetAlign(alTop);
    top->SetHeight(20);
    auto* rest = new TLogControl(form);
    rest->SetParent(form);
    rest->SetAlign(alClient);
    EXPECT_EQ(rest->Top(), 20);
    top->SetHeight(40);
    EXPECT_EQ(rest->Top(), 40) << "the sibling follows at once";

    // DisableAlign nests: two calls need two EnableAlign calls before the held-back alignment
    // runs.
    form->DisableAlign();
    form->DisableAlign();
    top->SetHeight(10);
    form->EnableAlign();
    EXPECT_EQ(rest->Top(), 40) << "held back until the last EnableAlign";
    form->EnableAlign();
    EXPECT_EQ(rest->Top(), 10);
    form->EnableAlign();  // one too many changes nothing
    top->SetHeight(30);
    // After the extra EnableAlign, alignment again follows each change at once.
    EXPECT_EQ(rest->Top(), 30);
}

// Graphic controls overlap in the order they were placed, all of them below windowed siblings.
TEST_F(ControlsTest, GraphicControlsStackInTheirOrderBelowWindowedSiblings) {
    // A graphic control without a window that paints its whole client rectangle in one colour.
    struct TFill : TGraphicControl {
        TFill(TComponent* owner, TColor color) : TGraphicControl(owner), Fill(color) {}
        TColor Fill;
        void Paint() override {
            Canvas()->Brush()->SetColor(Fill);
            Canvas()->FillRect(ClientRect());
        }
    };
    auto* first = new TFill(form, clLime);
    first->SetBounds(0, 0, 40, 40);
    first->SetParent(form);
    auto* second = new TFill(form, clYellow);
    second->SetBounds(10, 10, 40, 40);
    second->SetParent(form);
    // Moving control to (30,30) makes it overlap second, which spans 10 to 50.
    control->SetBounds(30, 30, 40, 40);
    TBitmap bitmap;
    vclPaintControl(form, &bitmap);
    // (5,5) is covered by first only, (15,15) by first and second, and (45,45) by second and the
    // windowed control.
    EXPECT_EQ(PixelAt(&bitmap, 5, 5), clLime);
    EXPECT_EQ(PixelAt(&bitmap, 15, 15), clYellow) << "the later graphic control lies above the earlier";
    EXPECT_EQ(PixelAt(&bitmap, 45, 45), clRed) << "the windowed control lies above both";
}

// What is drawn through a locked window DC lies above the window and all its children and is
// combined with them by XOR; the layer goes with its DC.
TEST_F(ControlsTest, ALockedWindowDCDrawsAnXorLayerOverTheWindowAndItsChildren) {
    // DCX_LOCKWINDOWUPDATE asks for the locked DC whose drawing forms the layer over the form and
    // its children.
    HDC dc = GetDCEx(form->Handle(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
    ASSERT_NE(dc, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, pen);
    // XOR with a white pen inverts each colour under it, so drawing the same line twice restores
    // the pixels.
    SetROP2(dc, R2_XORPEN);
    auto line = [&] {
        MoveToEx(dc, 0, 50, nullptr);
        LineTo(dc, 200, 50);
    };
    TBitmap bitmap;
    const TColor face = ColorToRGB(clBtnFace);
    line();
    vclPaintControl(form, &bitmap);
    // x 40 at y 50 lies on control, which spans 20 to 70 across and 30 to 70 down; x 10 lies left
    // of it, on the form.
    EXPECT_EQ(PixelAt(&bitmap, 40, 50), clRed ^ 0xFFFFFF) << "over the child";
    EXPECT_EQ(PixelAt(&bitmap, 10, 50), face ^ 0xFFFFFF) << "over the form";
    EXPECT_EQ(PixelAt(&bitmap, 10, 52), face) << "below the line";
    control->Fill = clBlue;
    // The child repaints in blue under the layer, which stays XORed over the new colour.
    control->Invalidate();
    vclPaintControl(form, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 40, 50), clBlue ^ 0xFFFFFF) << "the child goes on painting under the layer";
    line();
    vclPaintControl(form, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 40, 50), clBlue) << "drawn again, the line is gone";

    line();
    SelectObject(dc, old);
    DeleteObject(pen);
    // The first ReleaseDC returns 1 and takes the layer with it; a second release returns 0.
    EXPECT_EQ(ReleaseDC(form->Handle(), dc), 1);
    vclPaintControl(form, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 40, 50), clBlue) << "the released layer shows no more";
    EXPECT_EQ(ReleaseDC(form->Handle(), dc), 0) << "released once";
}

// A child at (40, 30, 50 x 20) of a 200 x 100 client area that grows by 60 x 40.
TEST_F(ControlsTest, AnchoredChildrenKeepTheirDistancesToTheAnchoredEdges) {
    struct Case {
        const char* name;
        TAnchors anchors;
        TRect grown;
    };
    // The parent grows by 60 by 40. An axis anchored on its far edge moves the child by the whole
    // growth, and an axis anchored on both edges stretches it. With no anchor, the child moves by
    // half: 40 + 30 = 70 and 30 + 20 = 50.
    const Case cases[] = {
        {"left top", akLeft | akTop, Rect(40, 30, 90, 50)},
        {"right bottom", akRight | akBottom, Rect(100, 70, 150, 90)},
        {"all four", akLeft | akTop | akRight | akBottom, Rect(40, 30, 150, 90)},
        {"left bottom", akLeft | akBottom, Rect(40, 70, 90, 90)},
        {"none", 0, Rect(70, 50, 120, 70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = Construct<TForm>(Application);
        parent->SetBorderStyle(bsNone);
        parent->SetBounds(0, 0, 200, 100);
        auto* child = new TLogControl(parent);
        child->SetParent(parent);
        child->SetBounds(40, 30, 50, 20);
        child->SetAnchors(c.anchors);
        // With bsNone, the bounds are the client area, which grows from 200 by 100 to 260 by 140.
        parent->SetBounds(0, 0, 260, 140);
        EXPECT_EQ(child->BoundsRect(), c.grown);
        parent->SetBounds(0, 0, 200, 100);
        EXPECT_EQ(child->BoundsRect(), Rect(40, 30, 90, 50)) << "shrinking back restores the place";
        delete parent;
    }
}

// The key state is written as the input arrives: handlers see the key or button of the event down,
// a release leaves it up, and messages sent from code change nothing.
TEST_F(ControlsTest, KeyStateFollowsTheInputAsItArrives) {
    SHORT f3WhileHandled = 0;
    control->OnKeyDown = [&](TObject*, WORD&, TShiftState) { f3WhileHandled = GetKeyState(VK_F3); };
    vclKey(control, VK_F3);
    // GetKeyState is negative while a key is down: F3 reads as pressed inside the handler, and the
    // async state is up once vclKey returns.
    EXPECT_LT(f3WhileHandled, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_F3), 0);

    SHORT buttonWhileHandled = 0;
    control->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        buttonWhileHandled = GetAsyncKeyState(VK_LBUTTON);
    };
    vclMouseDown(control, mbLeft, 5, 5);
    // The left button reads as down while OnMouseDown runs, and as up after the release.
    EXPECT_NE(buttonWhileHandled, 0);
    vclMouseUp(control, mbLeft, 5, 5);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);

    // Perform sends the message straight to the control rather than as input, so F4's key state
    // stays up.
    control->Perform(WM_KEYDOWN, VK_F4);
    EXPECT_EQ(GetAsyncKeyState(VK_F4), 0);

    // A modifier held for one key is not held for the next input, which says it is not.
    SHORT ctrlWhileHandled = 0;
    control->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ctrlWhileHandled = GetKeyState(VK_CONTROL); };
    // 22 is the character Ctrl+V types. The click after it carries no Ctrl, so Ctrl's state during
    // that click must not read as down.
    vclKey(control, 'V', ssCtrl, 22);
    vclClick(control, 5, 5);
    EXPECT_GE(ctrlWhileHandled, 0);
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
    // With ssAlt, and for VK_MENU itself, both press and release arrive as WM_SYS messages; 114,
    // 88 and 18 are the codes of F3, X and Alt.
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

namespace {

// What the pop-up menu hook saw, one entry a menu.
struct ShownMenu {
    TPopupMenu* Menu;
    TComponent* Component;
    TPoint Point;
};

class ContextMenuTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The hook records each menu as it pops up, with the component and screen point it popped
        // up for.
        vclPopupMenuHook = [this](TPopupMenu* menu) { Shown.push_back({menu, menu->PopupComponent(), menu->PopupPoint()}); };
        own = new TPopupMenu(form);
        formMenu = new TPopupMenu(form);
        // The form's own menu is the one expected when the control's menu does not pop up.
        form->SetPopupMenu(formMenu);
        control->SetPopupMenu(own);
    }
    std::vector<ShownMenu> Shown;
    TPopupMenu* own = nullptr;
    TPopupMenu* formMenu = nullptr;
};

}  // namespace

// A double click is down, up, double-click message, up. The double-click message is a double click
// only with csDoubleClicks (else a second press), DblClick runs only with csClickEvents, and only a
// plain press marks the control clicked: the last release raises no click.
TEST_F(ControlsTest, DoubleClicksFollowTheControlStyle) {
    struct Case {
        String name;
        TControlStyle removed;
        int clicks;
        int doubleClicks;
        std::vector<String> downs;
    };
    // A full double click clicks once and runs DblClick once. Without csDoubleClicks the second
    // press is plain and clicks again. Without csClickEvents neither Click nor DblClick runs.
    const std::vector<Case> cases = {
        {"DoubleClicks", 0, 1, 1, {"down", "down double"}},
        {"NoDoubleClicks", csDoubleClicks, 2, 0, {"down", "down"}},
        {"NoClickEvents", csClickEvents, 0, 0, {"down", "down double"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears one flag from the same full style, keeping csCaptureMouse so the
        // closing capture check applies.
        control->SetControlStyle((csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks) & ~c.removed);
        int clicks = 0, doubleClicks = 0;
        std::vector<String> downs;
        control->OnClick = [&](TObject*) { ++clicks; };
        control->OnDblClick = [&](TObject*) { ++doubleClicks; };
        control->OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int, int) {
            downs.push_back((shift & ssDouble) ? "down double" : "down");
        };
        vclDoubleClick(control, 5, 5);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(doubleClicks, c.doubleClicks);
        EXPECT_EQ(downs, c.downs);
        EXPECT_FALSE(control->MouseCapture());
    }
}

namespace {

// A control with a sunken client edge that draws over its whole window while it paints.
class TEdgedControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // When set, Paint also fills the window's top-left pixel, which lies on the border, through
    // GetWindowDC.
    bool MarkWindowCorner = false;

protected:
    void CreateParams(TCreateParams& params) override {
        TCustomControl::CreateParams(params);
        params.ExStyle |= WS_EX_CLIENTEDGE;
    }
    void Paint() override {
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(ClientRect());
        if (!MarkWindowCorner) return;
        // The window DC's origin is the window's corner, outside the client area, so (0,0) lands
        // on the client edge.
        HDC dc = GetWindowDC(Handle());
        RECT corner = Rect(0, 0, 1, 1);
        FillRect(dc, &corner, GetSysColorBrush(COLOR_HIGHLIGHT));
        ReleaseDC(Handle(), dc);
    }
};

}  // namespace

TEST_F(ContextMenuTest, ARightClickShowsTheControlsMenuAtThePointAndOtherwiseGoesToTheParent) {
    vclContextMenu(control, 5, 6);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Menu, own);
    EXPECT_EQ(Shown[0].Component, control);
    // The menu's point is the click converted to screen coordinates.
    EXPECT_EQ(Shown[0].Point, control->ClientToScreen(Point(5, 6)));

    // Without AutoPopup, and then with no menu at all, the request goes to the form, which shows
    // its own menu for itself.
    own->SetAutoPopup(false);
    vclContextMenu(control, 5, 6);
    control->SetPopupMenu(nullptr);
    vclContextMenu(control, 5, 6);
    ASSERT_EQ(Shown.size(), 3u);
    // Entries 1 and 2 are the two later requests.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(Shown[i].Menu, formMenu) << "a menu that does not pop up by itself, or none, leaves it to the form";
        EXPECT_EQ(Shown[i].Component, form);
    }
}

TEST_F(ContextMenuTest, AHandledRequestShowsNoMenuAndTheKeyboardsRequestUsesTheTopLeftCorner) {
    std::vector<TPoint> asked;
    bool handle = true;
    control->OnContextPopup = [&](TObject* sender, TPoint mousePos, bool& handled) {
        EXPECT_EQ(sender, control);
        asked.push_back(mousePos);
        // A handled request shows neither the control's menu nor the form's.
        handled = handle;
    };
    vclContextMenu(control, 7, 8);
    EXPECT_TRUE(Shown.empty()) << "neither the control's nor the form's menu";

    handle = false;
    // A keyboard request passes (-1,-1) to OnContextPopup, and the menu is placed at the control's
    // client origin.
    vclContextMenuKey(control);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Point, control->ClientToScreen(Point(0, 0)));
    EXPECT_EQ(asked, (std::vector<TPoint>{Point(7, 8), Point(-1, -1)}));
}

TEST_F(ContextMenuTest, APoppingMenuCancelsTheModesOfTheActiveControl) {
    auto* edit = new TLogControl(form);
    edit->SetParent(form);
    edit->SetBounds(100, 100, 50, 20);
    form->BringToFront();
    edit->SetFocus();
    // The focus only reaches edit once the form is active, so the test waits for that.
    ASSERT_TRUE(vclWaitFor([&] { return form->Active(); }, 2000));
    vclContextMenu(control, 5, 6);
    // The popping menu sends the focused edit CM_CANCELMODE with LParam 0.
    EXPECT_EQ(edit->Log, (std::vector<String>{"cancelmode 0"}));

    // SendCancelMode passes the given control as LParam.
    form->SendCancelMode(control);
    EXPECT_EQ(edit->Log.back(), "cancelmode " + std::to_string(reinterpret_cast<LPARAM>(control)));
}

// A window's border is its non-client area: the client area, its painting and the mouse's client
// coordinates lie inside it, and GetWindowDC draws over the whole window while it is painted.
TEST_F(ControlsTest, AClientEdgeIsANonClientBorderAroundTheClientArea) {
    auto* edged = new TEdgedControl(form);
    edged->SetParent(form);
    edged->SetBounds(100, 10, 40, 30);
    // The client edge takes 2 pixels on each side: 40 by 30 becomes a 36 by 26 client area.
    EXPECT_EQ(edged->ClientRect(), Rect(0, 0, 36, 26));
    TBitmap bitmap;
    vclPaintControl(edged, &bitmap);
    // The border's outer ring is shadow and highlight, and its inner ring dark shadow and light.
    // Client pixels begin at window point (2,2).
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelAt(&bitmap, 1, 1), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(PixelAt(&bitmap, 39, 29), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelAt(&bitmap, 38, 28), ColorToRGB(cl3DLight));
    EXPECT_EQ(PixelAt(&bitmap, 2, 2), clRed);
    EXPECT_EQ(PixelAt(&bitmap, 37, 27), clRed);

    edged->MarkWindowCorner = true;
    vclPaintControl(edged, &bitmap);
    // The highlight on the corner shows that drawing through GetWindowDC reaches the border.
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), ColorToRGB(clHighlight));

    std::vector<TPoint> downs;
    edged->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { downs.push_back(Point(x, y)); };
    // (0,0) in client coordinates sits 2 pixels into the window, as the screen point 102,12 shows
    // (left 100 plus 2).
    vclMouseDown(edged, mbLeft, 0, 0);
    vclMouseUp(edged, mbLeft, 0, 0);
    EXPECT_EQ(downs, std::vector<TPoint>{Point(0, 0)});
    const TPoint formOrigin = form->ClientOrigin();
    EXPECT_EQ(edged->ClientToScreen(Point(0, 0)), Point(formOrigin.x + 102, formOrigin.y + 12));
    // A press on the border is the non-client area's: no client mouse event hears of it.
    vclWindowMouseDown(edged, mbLeft, 1, 1);
    vclWindowMouseUp(edged, mbLeft, 1, 1);
    EXPECT_EQ(downs.size(), 1u);
    // A screen point one pixel inside the window's corner is border; two pixels in is client.
    EXPECT_EQ(edged->Perform(WM_NCHITTEST, 0, MAKELPARAM(formOrigin.x + 101, formOrigin.y + 11)), HTBORDER);
    EXPECT_EQ(edged->Perform(WM_NCHITTEST, 0, MAKELPARAM(formOrigin.x + 102, formOrigin.y + 12)), HTCLIENT);
    delete edged;
}

// A control asked for its window before its form has one gets the one its parent made for it, with
// its own children in it.
TEST_F(ControlsTest, AControlsWindowMadeBeforeItsFormsIsTheOneItsChildrenLiveIn) {
    std::unique_ptr<TForm> other(Construct<TForm>(nullptr));
    auto* panel = new TLogControl(other.get());
    panel->SetParent(other.get());
    panel->SetBounds(0, 0, 40, 40);
    auto* child = new TLogControl(other.get());
    child->SetParent(panel);
    child->SetBounds(10, 10, 20, 20);
    child->Fill = clLime;
    TBitmap bitmap;
    // Painting the panel before other has a window makes panel's window, and the lime child at 10
    // to 30 must appear in it.
    vclPaintControl(panel, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 20, 20), clLime);
}

TEST_F(ControlsTest, ACustomControlsCanvasMeasuresOutsidePaintingInTheControlsFont) {
    auto* measured = new TCustomControl(form);
    measured->SetParent(form);
    measured->Font()->SetName("DejaVu Sans");
    measured->Font()->SetHeight(-10);
    // The canvas is used outside Paint and takes the control's font, so a height of -10 measures
    // smaller than -20.
    const int small = measured->Canvas()->TextHeight("Pp");
    measured->Font()->SetHeight(-20);
    // The canvas font follows the later change to the control's font.
    EXPECT_EQ(measured->Canvas()->Font()->Height(), -20);
    EXPECT_GT(measured->Canvas()->TextHeight("Pp"), small);
    EXPECT_GT(small, 0);
}

// A press tells the focused control to cancel its modes (close a drop-down), naming the control
// pressed, which may be the focused one itself.
TEST_F(ControlsTest, ALeftPressCancelsTheModesOfTheFocusedControl) {
    auto* focused = new TLogControl(form);
    focused->SetParent(form);
    focused->SetBounds(100, 100, 50, 20);
    form->BringToFront();
    focused->SetFocus();
    ASSERT_TRUE(vclWaitFor([&] { return form->Active(); }, 2000));
    // A right press and release give the focused control no cancel-mode.
    vclMouseDown(control, mbRight, 5, 5);
    vclMouseUp(control, mbRight, 5, 5);
    EXPECT_TRUE(focused->Log.empty()) << "only the left button cancels";
    vclClick(control, 5, 5);
    vclClick(focused, 5, 5);
    const auto sender = [](TControl* c) { return "cancelmode " + std::to_string(reinterpret_cast<LPARAM>(c)); };
    ASSERT_FALSE(focused->Log.empty());
    // The first cancel-mode names control, the one pressed; pressing focused itself also sends one
    // naming focused.
    EXPECT_EQ(focused->Log.front(), sender(control));
    EXPECT_NE(std::find(focused->Log.begin(), focused->Log.end(), sender(focused)), focused->Log.end());
}

TEST(AdjustWindowRectEx, TheFrameOfEachStyleSurroundsTheClientRectangle) {
    struct Case {
        const char* name;
        DWORD style, exStyle;
        BOOL menu;
        RECT expected;
    };
    // Each case grows the client rectangle (10,10)-(50,30) by its frame; for example, a border
    // adds 1 on each side, and a border plus a client edge adds 3.
    const Case cases[] = {
        {"no frame", WS_CHILD, 0, FALSE, {10, 10, 50, 30}},
        {"border", WS_CHILD | WS_BORDER, 0, FALSE, {9, 9, 51, 31}},
        {"border and client edge", WS_BORDER, WS_EX_CLIENTEDGE, FALSE, {7, 7, 53, 33}},
        {"sizing frame with caption and menu", WS_CAPTION | WS_THICKFRAME, 0, TRUE, {6, -32, 54, 34}},
        {"dialog frame with tool caption", WS_CAPTION, WS_EX_TOOLWINDOW, FALSE, {7, -9, 53, 33}},
        {"modal frame without caption", WS_POPUP, WS_EX_DLGMODALFRAME, FALSE, {7, 7, 53, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r = Rect(10, 10, 50, 30);
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
        EXPECT_EQ(TRect(r), TRect(c.expected));
    }
}

namespace {

// A bordered control with a vertical scroll bar shown on demand; it logs its scroll messages and presses.
class TScrolledControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Codes holds the low word of each WM_VSCROLL's WParam, and NonClientMoves each
    // WM_NCMOUSEMOVE's hit-test code.
    std::vector<int> Codes;
    std::vector<LRESULT> NonClientMoves;
    int Downs = 0;

protected:
    void CreateParams(TCreateParams& params) override {
        TCustomControl::CreateParams(params);
        params.Style |= WS_BORDER;
    }
    void Paint() override {
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(Rect(0, 0, Width(), Height()));  // more than the client area: clipped
    }
    // Counts presses without calling the base MouseDown.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override { ++Downs; }
    void Dispatch(TMessage& message) override {
        if (message.Msg == WM_VSCROLL) Codes.push_back(LOWORD(message.WParam));
        if (message.Msg == WM_NCMOUSEMOVE) NonClientMoves.push_back(static_cast<LRESULT>(message.WParam));
        TCustomControl::Dispatch(message);
    }
};

}  // namespace

// ShowScrollBar gives a plain window the standard vertical bar inside its border: the client area
// narrows (the control hears of its size once, its aligned children fit again), the bar is painted
// in the non-client area, the mouse over it is the non-client area's and its presses become
// WM_VSCROLL messages.
TEST_F(ControlsTest, AShownVerticalScrollBarStandsBesideTheClientAreaAndScrolls) {
    auto* scrolled = new TScrolledControl(form);
    scrolled->SetParent(form);
    scrolled->SetBounds(100, 10, 60, 80);
    auto* child = new TLogControl(scrolled);
    child->SetParent(scrolled);
    child->SetHeight(10);
    child->SetAlign(alBottom);
    int resizes = 0;
    scrolled->OnResize = [&](TObject*) { ++resizes; };
    HWND handle = scrolled->Handle();
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // WS_BORDER takes one pixel on each side, so a width of 60 gives a client width of 58.
    EXPECT_EQ(scrolled->ClientWidth(), 58);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMax = 4;
    info.nPos = 2;
    SetScrollInfo(handle, SB_VERT, &info, TRUE);
    ShowScrollBar(handle, SB_VERT, TRUE);
    // Showing the bar narrows the client area by the bar's width; the height stays 78, which is 80
    // minus the border.
    EXPECT_EQ(scrolled->ClientWidth(), 58 - bar);
    EXPECT_EQ(scrolled->ClientHeight(), 78);
    EXPECT_EQ(child->Width(), 58 - bar);
    // OnResize fires once for the narrowing, and the bottom-aligned child is refitted to the new
    // width.
    EXPECT_EQ(resizes, 1);

    TBitmap bitmap;
    vclPaintControl(scrolled, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 1, 1), clRed);
    // In the bitmap's window coordinates, the last client column is 58 - bar: client column 57 -
    // bar plus the 1-pixel border.
    EXPECT_EQ(PixelAt(&bitmap, 58 - bar, 1), clRed);
    // 59 - bar + bar / 2 in window coordinates is the middle column of the bar.
    EXPECT_EQ(PixelAt(&bitmap, 59 - bar + bar / 2, 40), ColorToRGB(clBtnFace)) << "the thumb in the middle";

    // This is the same column in client coordinates, one less than in the bitmap and beyond the
    // client width.
    const int x = 58 - bar + bar / 2;  // client coordinates of the bar
    vclMouseMove(scrolled, x, 40);
    EXPECT_EQ(scrolled->NonClientMoves, std::vector<LRESULT>{HTVSCROLL});
    // y 75 is at the bar's bottom end and y 2 at its top end, giving a line down and a line up,
    // each ended by its release.
    vclMouseDown(scrolled, mbLeft, x, 75);
    vclMouseUp(scrolled, mbLeft, x, 75);
    vclMouseDown(scrolled, mbLeft, x, 2);
    vclMouseUp(scrolled, mbLeft, x, 2);
    EXPECT_EQ(scrolled->Codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEUP, SB_ENDSCROLL}));
    // None of the presses on the bar reach MouseDown, and the mouse is left free afterwards.
    EXPECT_EQ(scrolled->Downs, 0);
    EXPECT_TRUE(MouseIsFree());
    vclClick(scrolled, 5, 5);
    EXPECT_EQ(scrolled->Downs, 1);
    // A press on the bar whose release went to another window: the next press is the client's,
    // and the bar's stepping ends with it.
    scrolled->Codes.clear();
    vclMouseDown(scrolled, mbLeft, x, 75);
    // The release goes to the form, so the press on the bar never gets its own release.
    vclMouseUp(form, mbLeft, 5, 5);
    vclClick(scrolled, 5, 5);
    EXPECT_EQ(scrolled->Downs, 2);
    EXPECT_EQ(scrolled->Codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));

    // Hiding the bar gives the client area and the child back the full 58.
    ShowScrollBar(handle, SB_VERT, FALSE);
    EXPECT_EQ(scrolled->ClientWidth(), 58);
    EXPECT_EQ(child->Width(), 58);
    delete scrolled;
}

namespace {

class TParamsProbe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Exposes the protected CreateParams, so a test can read the parameters directly.
    TCreateParams Params() {
        TCreateParams params;
        CreateParams(params);
        return params;
    }
};

}  // namespace

// Measuring a window's frame from its parameters makes no window: a control not yet placed on a
// form must not become a window of its own on the screen.
TEST_F(ControlsTest, AskingForTheParametersOfAWindowMakesNone) {
    TParamsProbe parent(nullptr);
    auto* child = new TParamsProbe(&parent);
    child->SetParent(&parent);
    // parent has no parent window, so WndParent is null, and asking must not have made parent a
    // window.
    EXPECT_EQ(child->Params().WndParent, nullptr);
    EXPECT_FALSE(parent.HasWidget());

    auto* placed = new TParamsProbe(form);
    placed->SetParent(form);
    // The form already has its window after Show in SetUp.
    EXPECT_EQ(placed->Params().WndParent, form->Handle()) << "once the parent has a window";
}
