/*
 * Exercises TZJClickLabel on a form, with a navy 9-point "Caption" label at 10,20 sized 80 by 30.
 * Each test drives the label through harness calls for painting, mouse enter, leave, down, up and
 * move, and clicks. It then checks the font, the label style, the screen cursor, the recorded text
 * draws or the hint window. The cases cover the defaults, the shadow copy painted under the
 * caption, hover and press looks applied and undone, a disabled label, where the cell hint is
 * placed, and the cursor when the label is destroyed.
 */
#include "zjlib/ZJClickLabel.h"

#include "qxlib/QXTypes.h"
#include "vcl/Forms.h"

#include "support/Harness.h"

#include <memory>

namespace {

class ZJClickLabelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 200);
        // The form owns the label, so form.reset in TearDown frees it and the fixture never
        // deletes it itself.
        label = new TZJClickLabel(form.get());
        label->SetParent(form.get());
        label->SetBounds(10, 20, 80, 30);
        label->Font()->SetName("DejaVu Sans");
        label->Font()->SetSize(9);
        label->Font()->SetColor(clNavy);
        label->SetCaption("Caption");
    }
    void TearDown() override {
        form.reset();
        // The screen cursor is global state, so a hover cursor left by one test is reset before
        // the next test starts.
        Screen->SetCursor(crDefault);
        AppTest::TearDown();
    }

    void ShowActive() {
        form->Show();
        Application->ProcessMessages();
        // Hover and hint behaviour is checked only with this form active, so the test stops here
        // if another window holds activation.
        ASSERT_EQ(Screen->ActiveForm(), form.get());
    }

    std::unique_ptr<TForm> form;
    TZJClickLabel* label = nullptr;
};

}  // namespace

TEST_F(ZJClickLabelTest, DefaultsFollowTheFontAtConstruction) {
    // With no owner and no font set, ColorOver and ColorDown must equal whatever font colour the
    // constructor starts with.
    TZJClickLabel fresh(nullptr);
    EXPECT_EQ(fresh.ColorOver(), fresh.Font()->Color());
    EXPECT_EQ(fresh.ColorDown(), fresh.Font()->Color());
    EXPECT_EQ(fresh.HintColor(), clInfoBk);
    EXPECT_EQ(fresh.ShadowColor(), clBtnHighlight);
    EXPECT_EQ(fresh.Style(), lsNormal);
    EXPECT_EQ(fresh.CursorOver(), crDefault);
}

TEST_F(ZJClickLabelTest, HighlightCopyInShadowColourUnderTheTextThenByStyle) {
    label->SetShadowColor(clYellow);
    // Each style is paired with the offset expected for the shadow copy: for lsRaised that is -1,
    // giving a shadow rect of (-1,-1,79,29) under a caption at (0,0,80,30).
    for (auto [style, shift] : {std::pair{lsNormal, 0}, std::pair{lsRaised, -1}, std::pair{lsLowered, 1}}) {
        SCOPED_TRACE(style);
        label->SetStyle(style);
        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(label, &bitmap);
        const auto drawn = recorder.Drawn("Caption");
        // Exactly two draws are expected, the shadow-coloured copy first and then the navy caption
        // over it.
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(clYellow));
        EXPECT_EQ(TRect(drawn[0].rect), TRect(shift, shift, 80 + shift, 30 + shift));
        EXPECT_EQ(drawn[1].textColor, static_cast<DWORD>(clNavy));
        EXPECT_EQ(TRect(drawn[1].rect), TRect(0, 0, 80, 30));
    }
    // The framework label's word wrap is the one that counts.
    label->SetWordWrap(true);
    // A disabled label draws a single grey copy with no shadow, and the flags show word break
    // taken from the framework's WordWrap.
    label->SetEnabled(false);
    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(label, &bitmap);
    const auto drawn = recorder.Drawn("Caption");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(ColorToRGB(clGrayText)));
    EXPECT_EQ(drawn[0].flags, static_cast<UINT>(DT_EXPANDTABS | DT_EDITCONTROL | DT_WORDBREAK));
}

TEST_F(ZJClickLabelTest, HoverChangesColourUnderlineStyleAndCursorAndLeavingPutsThemBack) {
    label->SetColorOver(clBlue);
    label->SetUnderlineOver(true);
    label->SetRaisedOver(true);
    label->SetCursorOver(crHandPoint);
    // The label's own cursor differs from CursorOver, so the leave check can tell a restored label
    // cursor from the previous screen cursor.
    label->SetCursor(crIBeam);
    std::vector<String> events;
    label->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
    label->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };
    ShowActive();

    vclMouseEnter(label);
    EXPECT_EQ(label->Font()->Color(), clBlue);
    EXPECT_TRUE(label->Font()->Style().contains(fsUnderline));
    EXPECT_EQ(label->Style(), lsRaised);
    EXPECT_EQ(Screen->Cursor(), crHandPoint);

    vclMouseLeave(label);
    EXPECT_EQ(label->Font()->Color(), clNavy);
    EXPECT_FALSE(label->Font()->Style().contains(fsUnderline));
    EXPECT_EQ(label->Style(), lsNormal);
    // The label's own cursor, not the one shown before entering.
    EXPECT_EQ(Screen->Cursor(), crIBeam);
    EXPECT_EQ(events, (std::vector<String>{"enter", "leave"}));
}

TEST_F(ZJClickLabelTest, AlreadyUnderlinedFontKeepsItsUnderline) {
    // The underline is already set before the hover, so leaving must not remove it along with the
    // hover underline.
    label->Font()->SetStyle(fsUnderline);
    label->SetUnderlineOver(true);
    ShowActive();
    vclMouseEnter(label);
    vclMouseLeave(label);
    EXPECT_TRUE(label->Font()->Style().contains(fsUnderline));
}

TEST_F(ZJClickLabelTest, DisabledLabelIgnoresTheMouseAndALateLeaveChangesNothing) {
    label->SetColorOver(clBlue);
    int events = 0;
    label->OnMouseEnter = [&](TObject*) { ++events; };
    label->OnMouseLeave = [&](TObject*) { ++events; };
    ShowActive();
    // The label is disabled only after the form is shown, so the mouse events reach a visible but
    // disabled label.
    label->SetEnabled(false);
    vclMouseEnter(label);
    EXPECT_EQ(label->Font()->Color(), clNavy);
    label->SetEnabled(true);
    vclMouseLeave(label);  // entered while disabled: nothing was saved
    EXPECT_EQ(label->Font()->Color(), clNavy);
    EXPECT_EQ(events, 0);
}

TEST_F(ZJClickLabelTest, PressShowsThePressedLookAndRaisesEachEventOnce) {
    label->SetColorOver(clBlue);
    label->SetColorDown(clRed);
    label->SetLoweredPressed(true);
    std::vector<String> events;
    label->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        // Inside OnMouseDown the pressed look is already applied, and by OnMouseUp the hover look
        // is back.
        EXPECT_EQ(label->Style(), lsLowered);
        EXPECT_EQ(label->Font()->Color(), clRed);
        events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    label->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        EXPECT_EQ(label->Style(), lsNormal);
        EXPECT_EQ(label->Font()->Color(), clBlue);
        events.push_back("up");
    };
    label->OnClick = [&](TObject*) { events.push_back("click"); };
    // Through the TControl cast this sets the framework's OnClick, separate from the label's own,
    // and the expected log shows that only the label's own handler runs.
    static_cast<TControl*>(label)->OnClick = [&](TObject*) { events.push_back("framework click"); };
    ShowActive();
    vclMouseEnter(label);
    vclMouseDown(label, mbLeft, 5, 6);
    vclMouseUp(label, mbLeft, 5, 6);
    EXPECT_EQ(events, (std::vector<String>{"down 5,6", "click", "up"}));
}

TEST_F(ZJClickLabelTest, CellHintAtTheMeasuredTextOnlyOnTheActiveForm) {
    // The caption is far wider than 80 pixels, so hovering must raise the cell hint.
    label->SetCaption("a caption far too long for the label to show in one line");
    label->SetCellHints(true);
    label->SetHintColor(clAqua);
    label->SetAlignment(taRightJustify);
    label->SetLayout(tlBottom);
    ShowActive();
    vclMouseEnter(label);
    vclMouseMove(label, 5, 5);
    TQXCHintWindow* hint = label->HintWindow();
    ASSERT_TRUE(hint->HandleAllocated());
    EXPECT_EQ(hint->Color(), clAqua);
    EXPECT_EQ(hint->Caption(), label->Caption());
    EXPECT_FALSE(hint->PaintHook);

    // The measured rectangle starts at the client origin and runs past the right edge.
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(label->Font());
    RECT r = label->ClientRect();
    // This repeats the label's measurement with the same font, client rect and flags for right
    // alignment and bottom layout. The hint is expected 3 pixels above and to the left of the
    // measured top-left, in screen coordinates.
    DrawTextA(measure.Canvas()->Handle(), label->Caption().c_str(), -1, &r,
              DT_EXPANDTABS | DT_EDITCONTROL | DT_RIGHT | DT_SINGLELINE | DT_BOTTOM | DT_CALCRECT);
    const TPoint topLeft = label->ClientToScreen(Point(r.left, r.top));
    EXPECT_EQ(hint->Left(), topLeft.x - 3);
    EXPECT_EQ(hint->Top(), topLeft.y - 3);

    // A click hides the hint by releasing its window handle.
    vclClick(label, 5, 5);
    EXPECT_FALSE(hint->HandleAllocated());

    std::unique_ptr<TForm> other(Construct<TForm>(nullptr));
    other->SetBounds(0, 0, 50, 50);
    other->Show();
    Application->ProcessMessages();
    ASSERT_NE(Screen->ActiveForm(), form.get());
    // With another form active, moving over the label must not show the hint again.
    vclMouseMove(label, 6, 5);
    EXPECT_FALSE(hint->HandleAllocated());
}

TEST_F(ZJClickLabelTest, LabelFreedWhileHoveredGivesTheScreenCursorBack) {
    label->SetCursorOver(crHandPoint);
    ShowActive();
    vclMouseEnter(label);
    ASSERT_EQ(Screen->Cursor(), crHandPoint);
    // Deleting the hovered label must give the screen back crDefault without waiting for
    // TearDown's reset.
    delete label;
    EXPECT_EQ(Screen->Cursor(), crDefault);
}
