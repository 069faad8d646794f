#include "zjlib/ZJFBitBtn.h"

#include "support/Harness.h"

#include <memory>

namespace {

constexpr TColor kBorderMouse = 0x0000FF, kBorderActive = 0x00FF00, kBorderInactive = 0xFF0000;
constexpr TColor kFillMouse = 0x202020, kFillActive = 0x404040, kFillInactive = 0x606060, kFillDisable = 0x808080,
                 kFillPressed = 0xA0A0A0;
constexpr TColor kDotted = 0x00FFFF, kShadow = 0xFF00FF;

class ZJFBitBtnTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        other = new TZJFBitBtn(form.get());
        other->SetParent(form.get());
        other->SetBounds(100, 100, 75, 22);
        button = new TZJFBitBtn(form.get());
        button->SetParent(form.get());
        button->SetBounds(10, 10, 75, 22);
        button->Font()->SetName("DejaVu Sans");
        form->Show();
        Application->ProcessMessages();
    }
    void DistinctColours() {
        button->SetBorderMouseColor(kBorderMouse);
        button->SetBorderActiveColor(kBorderActive);
        button->SetBorderInactiveColor(kBorderInactive);
        button->SetFillMouseColor(kFillMouse);
        button->SetFillActiveColor(kFillActive);
        button->SetFillInactiveColor(kFillInactive);
        button->SetFillDisableColor(kFillDisable);
        button->SetFillPressedColor(kFillPressed);
        button->SetBorderDottedColor(kDotted);
        button->SetBRShadowColor(kShadow);
    }
    void Focus(TWinControl* control) {
        control->SetFocus();
        Application->ProcessMessages();
    }
    TColor At(int x, int y) { return PixelAt(&bitmap, x, y); }
    void Paint() { vclPaintControl(button, &bitmap); }
    // A glyph of square cells on a transparent magenta, each with a square of its own colour.
    static std::unique_ptr<TBitmap> Cells(int count, int size = 16) {
        const TColor colours[] = {clRed, clLime, clBlue, clYellow};
        auto glyph = std::make_unique<TBitmap>();
        glyph->SetSize(count * size, size);
        glyph->Canvas()->Brush()->SetColor(clFuchsia);
        glyph->Canvas()->FillRect(Rect(0, 0, count * size, size));
        for (int i = 0; i < count; ++i) {
            glyph->Canvas()->Brush()->SetColor(colours[i % 4]);
            glyph->Canvas()->FillRect(Rect(i * size + 4, 4, i * size + 12, 12));
        }
        return glyph;
    }
    std::unique_ptr<TForm> form;
    TZJFBitBtn* button = nullptr;
    TZJFBitBtn* other = nullptr;
    TBitmap bitmap;
};

}  // namespace

TEST_F(ZJFBitBtnTest, Defaults) {
    EXPECT_EQ(button->Width(), 75);
    EXPECT_EQ(button->Height(), 22);
    EXPECT_TRUE(button->TabStop());
    EXPECT_EQ(button->Layout(), blGlyphLeft);
    EXPECT_EQ(button->Margin(), -1);
    EXPECT_EQ(button->Spacing(), 4);
    EXPECT_EQ(button->NumGlyphs(), 1);
    EXPECT_EQ(button->BorderActiveColor(), static_cast<TColor>(0xA7A7A7));
    EXPECT_EQ(button->BorderDottedColor(), static_cast<TColor>(0xE3F0F2));
    EXPECT_EQ(button->FillMouseColor(), static_cast<TColor>(0xD8D8D8));
    EXPECT_EQ(button->FillPressedColor(), static_cast<TColor>(0xEAEAEA));
    EXPECT_EQ(button->BRShadowColor(), static_cast<TColor>(0xDADADA));
}

// Frame, fill, edge lines and inner marks for each state, without the gradient.
TEST_F(ZJFBitBtnTest, TheBodyFollowsHoverFocusPressAndTheEnabledState) {
    DistinctColours();
    struct Case {
        const char* name;
        bool enabled, focused, hovered, pressed;
        TColor frame, fill, bottomRight, topLeft, inner;
    } cases[] = {
        {"Inactive", true, false, false, false, kBorderInactive, kFillInactive, kShadow, clWhite, kFillInactive},
        {"Hovered", true, false, true, false, kBorderMouse, kFillMouse, kShadow, clWhite, kDotted},
        {"HoveredPressed", true, false, true, true, kBorderMouse, kFillPressed, clWhite, kShadow, kFillPressed},
        {"Focused", true, true, false, false, kBorderActive, kFillActive, kShadow, clWhite, kDotted},
        {"FocusedPressed", true, true, false, true, kBorderMouse, kFillPressed, clWhite, kShadow, kFillPressed},
        {"Disabled", false, false, true, false, kBorderInactive, kFillDisable, kShadow, clWhite, kFillDisable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetEnabled(c.enabled);
        Focus(c.focused ? button : other);
        if (c.hovered) vclMouseEnter(button);
        else vclMouseLeave(button);
        if (c.pressed) vclMouseDown(button, mbLeft, 30, 10);
        Paint();
        if (c.pressed) vclMouseUp(button, mbLeft, 100, 100);
        EXPECT_EQ(At(30, 0), c.frame);
        EXPECT_EQ(At(74, 10), c.frame);
        EXPECT_EQ(At(30, 20), c.bottomRight);
        EXPECT_EQ(At(73, 10), c.bottomRight);
        EXPECT_EQ(At(1, 10), c.topLeft);
        EXPECT_EQ(At(30, 1), c.topLeft);
        EXPECT_EQ(At(30, 2), c.inner) << "the inner rectangle";
        EXPECT_EQ(At(5, 10), c.fill);
    }
}

TEST_F(ZJFBitBtnTest, TheGradientFadesToWhiteInTheMiddleAndHidesTheHoverRectangle) {
    DistinctColours();
    button->SetGradient(true);
    Focus(other);
    vclMouseEnter(button);
    Paint();
    EXPECT_EQ(At(5, 1), kFillMouse) << "the fill colour at the top";
    EXPECT_EQ(At(5, 20), kFillMouse) << "and at the bottom";
    EXPECT_EQ(At(5, 10), clWhite) << "white in the middle row";
    EXPECT_NE(At(30, 2), kDotted);
    EXPECT_EQ(At(30, 0), kBorderMouse);
}

TEST_F(ZJFBitBtnTest, TheFocusRectangleIsHiddenOnRequestAndWhilePressed) {
    button->SetFillActiveColor(kFillActive);
    Focus(button);
    Paint();
    const TColor withFocusRect = At(5, 3);
    button->SetHideFocusRect(true);
    Paint();
    EXPECT_EQ(At(5, 3), kFillActive);
    EXPECT_NE(withFocusRect, kFillActive);
}

TEST_F(ZJFBitBtnTest, AGlyphStripGivesItsCellCountAndTheStateChoosesTheCell) {
    struct Size {
        int width, height, numGlyphs;
    } sizes[] = {{64, 16, 4}, {80, 16, 1}, {32, 16, 2}};
    for (const auto& s : sizes) {
        TBitmap glyph;
        glyph.SetSize(s.width, s.height);
        button->SetGlyph(&glyph);
        EXPECT_EQ(button->NumGlyphs(), s.numGlyphs) << s.width;
    }
    TBitmap odd;
    odd.SetSize(20, 16);
    button->SetGlyph(&odd);
    EXPECT_EQ(button->NumGlyphs(), 2) << "a width that is no multiple of the height changes nothing";
    button->SetNumGlyphs(0);
    EXPECT_EQ(button->NumGlyphs(), 2) << "no cells is refused";

    struct Case {
        const char* name;
        int cells;
        bool enabled, pressed;
        TColor shown;
    } cases[] = {
        {"DisabledOneCell", 1, false, false, clRed},
        {"DisabledTwoCells", 2, false, false, clLime},
        {"PressedTwoCells", 2, true, true, clRed},
        {"PressedThreeCells", 3, true, true, clBlue},
        {"FourCellsNormal", 4, true, false, clRed},
    };
    button->SetCaption("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetGlyph(Cells(c.cells).get());
        button->SetEnabled(c.enabled);
        if (c.pressed) vclMouseDown(button, mbLeft, 5, 5);
        Paint();
        if (c.pressed) vclMouseUp(button, mbLeft, 100, 100);
        const TPoint at = button->GlyphPos();
        EXPECT_EQ(At(at.x + 8, at.y + 8), c.shown);
        EXPECT_NE(At(at.x + 1, at.y + 1), clFuchsia) << "the transparent colour is left out";
    }
}

TEST_F(ZJFBitBtnTest, ACaptionWithoutGlyphIsCentredOrAtTheMarginAndGoesDownWhenPressed) {
    button->SetCaption("&Ok");
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(button->Font());
    const TSize size = measure.Canvas()->TextExtent("Ok");
    const int top = (22 - size.cy) / 2;
    {
        TextRecorder recorder;
        Paint();
        const auto text = recorder.Drawn("&Ok");
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].rect, Bounds((75 - size.cx) / 2, top, size.cx, size.cy));
        EXPECT_EQ(text[0].flags, static_cast<UINT>(DT_SINGLELINE | DT_CENTER));
    }
    button->SetMargin(-2);
    EXPECT_EQ(button->Margin(), -1) << "below -1 is ignored";
    button->SetMargin(6);
    vclMouseDown(button, mbLeft, 5, 5);
    Paint();
    vclMouseUp(button, mbLeft, 100, 100);
    EXPECT_EQ(button->TextRect(), Bounds(6, top + 1, size.cx, size.cy));
}

TEST_F(ZJFBitBtnTest, TheGlyphStandsBesideAboveOrBelowTheCaption) {
    button->SetBounds(10, 10, 120, 60);
    button->SetCaption("Text");
    button->SetGlyph(Cells(1).get());
    struct Case {
        const char* name;
        TButtonLayout layout;
        int margin;
    } cases[] = {{"Left", blGlyphLeft, -1},   {"Right", blGlyphRight, -1}, {"Top", blGlyphTop, -1},
                 {"Bottom", blGlyphBottom, -1}, {"LeftAtMargin", blGlyphLeft, 5}, {"RightAtMargin", blGlyphRight, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetLayout(c.layout);
        button->SetMargin(c.margin);
        Paint();
        const TPoint g = button->GlyphPos();
        const TRect t = button->TextRect();
        switch (c.layout) {
        case blGlyphLeft:
            EXPECT_EQ(t.left, g.x + 16 + 4);
            if (c.margin >= 0) EXPECT_EQ(g.x, c.margin);
            else EXPECT_LE(std::abs(g.x - (120 - t.right)), 2) << "the block is centred";
            break;
        case blGlyphRight:
            if (c.margin >= 0) {
                EXPECT_EQ(g.x, 120 - 5 - 16);
                EXPECT_EQ(t.left, 5);
            } else {
                EXPECT_EQ(t.right + 4, g.x);
            }
            break;
        case blGlyphTop: EXPECT_EQ(t.top, g.y + 16 + 4); break;
        case blGlyphBottom: EXPECT_EQ(t.bottom + 4, g.y); break;
        }
    }
}

// A disabled button ignores everything; an enabled one raises its own events after its handling.
TEST_F(ZJFBitBtnTest, MouseEnterAndTheAcceleratorPressAndClick) {
    button->SetCaption("&Go");
    std::vector<String> events;
    button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        events.push_back(button->Pressed() ? "down pressed" : "down");
    };
    button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    button->OnClick = [&](TObject*) { events.push_back("click"); };
    button->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { events.push_back("keydown " + std::to_string(key)); };
    button->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { events.push_back("keyup " + std::to_string(key)); };

    Focus(other);
    vclClick(button, 10, 10);
    EXPECT_TRUE(button->Focused());
    EXPECT_EQ(events, (std::vector<String>{"down pressed", "click", "up"}));
    events.clear();
    vclKey(button, VK_RETURN, 0, U'\r');
    vclKey(button, VK_SPACE, 0, U' ');
    EXPECT_EQ(events, (std::vector<String>{"click", "keydown 0", "keyup 0", "keydown 32", "keyup 32"}));
    events.clear();
    Focus(other);
    vclKey(other, 'G', ssAlt, U'g');
    EXPECT_TRUE(button->Focused());
    EXPECT_EQ(events, std::vector<String>{"click"});

    events.clear();
    button->SetEnabled(false);
    vclKey(other, 'G', ssAlt, U'g');
    button->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    button->Perform(WM_KEYDOWN, VK_RETURN);
    button->Perform(WM_KEYUP, VK_RETURN);
    EXPECT_TRUE(events.empty());
}

TEST_F(ZJFBitBtnTest, FocusGivesTheFontItsActiveOrInactiveColour) {
    button->SetFontActiveColor(clNavy);
    button->SetFontInactiveColor(clMaroon);
    Focus(button);
    EXPECT_EQ(button->Font()->Color(), clNavy);
    Focus(other);
    EXPECT_EQ(button->Font()->Color(), clMaroon);
}
