#include "qxlib/QXButtons.h"

#include "qxlib/QXDBGrid.h"
#include "support/Harness.h"
#include "vcl/ADODB.h"

#include "vcl/ExtCtrls.h"
#include "win/Windows.h"

#include <memory>

namespace {

constexpr TColor Key = clFuchsia;
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;

// A 16 x 16 cell per colour: the key colour with a 4 x 4 block of the cell's colour at (6, 6).
TBitmap* Glyph(std::initializer_list<TColor> cells, int height = 16) {
    auto* glyph = new TBitmap;
    glyph->SetSize(16 * static_cast<int>(cells.size()), height);
    TCanvas* canvas = glyph->Canvas();
    canvas->Brush()->SetColor(Key);
    canvas->FillRect(Rect(0, 0, glyph->Width(), height));
    int left = 0;
    for (TColor color : cells) {
        canvas->Brush()->SetColor(color);
        canvas->FillRect(Rect(left + 6, 6, left + 10, 10));
        left += 16;
    }
    return glyph;
}

// Gives access to the design state, which only the form designer sets.
template <class Button>
class Designable : public Button {
public:
    using Button::Button;
    void SetDesigning(bool value) { Button::SetDesigning(value); }
};

class QXButtonsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 320, 240);
        form->Show();
    }
    void TearDown() override {
        winSetFakeCursorPos(nullptr);
        form.reset();
        AppTest::TearDown();
    }
    template <class Button>
    Button* Make(int left = 10, int top = 10) {
        auto* button = Construct<Button>(form.get());
        button->SetParent(form.get());
        button->SetLeft(left);
        button->SetTop(top);
        return button;
    }
    // The cursor stands at the control's client point, or far from every control.
    void Hover(TControl* control, int x = 5, int y = 5) {
        POINT p = control->ClientToScreen(Point(x, y));
        winSetFakeCursorPos(&p);
    }
    void Away() {
        POINT p{-500, -500};
        winSetFakeCursorPos(&p);
    }
    // A press of the left button that the button keeps (the cursor on it).
    void Press(TControl* control, int x = 5, int y = 5, TMouseButton button = mbLeft) {
        Hover(control, x, y);
        vclMouseDown(control, button, x, y);
    }
    TColor At(TControl* control, int x, int y) {
        vclPaintControl(control, &bitmap);
        return PixelAt(&bitmap, x, y);
    }
    static TColor Rgb(TColor color) { return ColorToRGB(color); }

    std::unique_ptr<TForm> form;
    TBitmap bitmap;
};

}  // namespace

// ---- Glyph and faces ----------------------------------------------------------------------------

TEST_F(QXButtonsTest, TheGlyphsShapeSetsTheNumberOfCellsAndTheGlyphIsACopy) {
    auto* button = Make<TQXSpeedBmpBtn>();
    EXPECT_EQ(button->Width(), 23);
    EXPECT_EQ(button->Height(), 22);
    struct Case {
        int width;
        int height;
        int before;
        int after;
    };
    for (const Case& c : {Case{32, 16, 1, 2}, Case{48, 16, 2, 1}, Case{20, 16, 2, 2}, Case{16, 16, 2, 1},
                          Case{0, 0, 2, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        button->SetNumGlyphs(c.before);
        TBitmap glyph;
        glyph.SetSize(c.width, c.height);
        button->SetGlyph(&glyph);
        EXPECT_EQ(button->NumGlyphs(), c.after);
    }
    for (int refused : {3, 0, -1}) {
        button->SetNumGlyphs(refused);
        EXPECT_EQ(button->NumGlyphs(), 2);
    }

    std::unique_ptr<TBitmap> source(Glyph({Red}));
    button->SetGlyph(source.get());
    source->Canvas()->SetPixels(7, 7, Blue);
    EXPECT_EQ(button->Glyph()->Canvas()->Pixels(7, 7), Red);
    button->SetGlyph(button->Glyph());
    EXPECT_EQ(button->Glyph()->Width(), 16) << "its own bitmap is kept";
}

TEST_F(QXButtonsTest, EachStatePaintsItsFace) {
    auto* button = Make<TQXSpeedBmpBtn>();
    button->SetColor(clWhite);
    const TColor fill = Rgb(button->FillMouseColor()), border = Rgb(button->BorderMouseColor());

    Away();
    EXPECT_EQ(At(button, 5, 5), clWhite) << "inactive: Color";
    Hover(button);
    EXPECT_EQ(At(button, 5, 5), fill) << "lit";
    EXPECT_EQ(At(button, 0, 0), border);
    EXPECT_EQ(At(button, 22, 21), border);

    Press(button);
    EXPECT_EQ(At(button, 5, 5), fill) << "pushed under the cursor";
    EXPECT_EQ(At(button, 0, 20), Rgb(clGray)) << "sunken left edge";
    EXPECT_EQ(At(button, 21, 0), Rgb(clGray)) << "sunken top edge";
    EXPECT_EQ(At(button, 22, 0), fill) << "the top edge stops short of the corner";
    EXPECT_EQ(At(button, 22, 10), fill) << "no frame";
    Away();
    EXPECT_EQ(At(button, 5, 5), clWhite) << "held, the cursor gone: inactive";
    vclMouseUp(button, mbLeft, 500, 500);

    Hover(button);
    button->SetEnabled(false);
    EXPECT_EQ(At(button, 5, 5), clWhite) << "disabled: inactive";
    button->SetEnabled(true);
    button->SetTransparent(true);
    Away();
    vclPaintControl(button, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 5, 5), clWhite) << "transparent: nothing painted over the white bitmap";
    button->SetColor(clRed);
    EXPECT_EQ(At(button, 5, 5), clWhite);

    button->SetGradient(true);
    Hover(button);
    vclPaintControl(button, &bitmap);
    auto lightness = [&](int y) {
        TColor c = PixelAt(&bitmap, 5, y);
        return GetRValue(c) + GetGValue(c) + GetBValue(c);
    };
    EXPECT_LT(lightness(1), lightness(20)) << "the gradient fades toward the bottom";
}

TEST_F(QXButtonsTest, ADesignedButtonIsFramedInSilverEvenWhenTransparent) {
    auto* button = Construct<Designable<TQXSpeedBmpBtn>>(form.get());
    button->SetParent(form.get());
    button->SetDesigning(true);
    button->SetTransparent(true);
    Hover(button);
    EXPECT_EQ(At(button, 0, 0), clSilver);
    EXPECT_EQ(At(button, 5, 5), clWhite);
}

TEST_F(QXButtonsTest, TheGlyphCellIsChosenForDisabledDownAndHotButtons) {
    auto* button = Make<TQXBmpBtn>();
    std::unique_ptr<TBitmap> one(Glyph({Red}));
    std::unique_ptr<TBitmap> two(Glyph({Red, Blue}));
    // The cell sits one pixel right of the centre: left 4, top 3; its block at (10, 9).
    const TColor shadow = Rgb(button->ShadowColor());
    struct Case {
        const char* name;
        TBitmap* glyph;
        bool enabled;
        bool hot;
        bool down;
        bool shadowDisabled;
        TPoint probe;
        TColor expected;
    };
    const Case cases[] = {
        {"normal", one.get(), true, false, false, false, {10, 9}, Red},
        {"key colour is transparent", one.get(), true, false, false, false, {4, 3}, Rgb(clBtnFace)},
        {"hot: lifted up-left", one.get(), true, true, false, false, {9, 8}, Red},
        {"hot: shadow down-right", one.get(), true, true, false, false, {14, 13}, shadow},
        {"hot and down: no shadow", one.get(), true, true, true, false, {14, 13}, Rgb(button->FillMouseColor())},
        {"hot without shadow", one.get(), true, true, false, true, {14, 13}, Rgb(button->FillMouseColor())},
        {"disabled: second cell", two.get(), false, false, false, false, {10, 9}, Blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetGlyph(c.glyph);
        button->SetEnabled(c.enabled);
        button->SetDown(c.down);
        button->SetGlyphShadowDisabled(c.shadowDisabled);
        if (c.hot) Hover(button);
        else Away();
        EXPECT_EQ(At(button, c.probe.x, c.probe.y), c.expected);
    }

    button->SetGlyph(one.get());
    button->SetEnabled(false);
    const TColor washed = At(button, 10, 9);
    EXPECT_TRUE(GetRValue(washed) == GetGValue(washed) && GetGValue(washed) == GetBValue(washed) &&
                GetRValue(washed) >= 160)
        << "disabled with one cell: the cell washed out to a light grey";
}

// ---- Groups -------------------------------------------------------------------------------------

TEST_F(QXButtonsTest, GroupButtonsReleaseOnlyTheirOwnClassAndGroupAndALoneButtonToggles) {
    struct Member {
        bool caption;  // TQXSpeedBtn, else TQXBmpBtn
        int group;
    };
    struct Case {
        const char* name;
        std::vector<Member> members;
        std::vector<int> clicks;
        std::vector<bool> down;
    };
    const Case cases[] = {
        {"same class and group: one is down", {{false, 1}, {false, 1}}, {0, 1, 1}, {false, true}},
        {"other classes never release", {{true, 1}, {false, 1}}, {0, 1}, {true, true}},
        {"other groups never release", {{false, 1}, {false, 2}}, {0, 1}, {true, true}},
        {"a lone button toggles", {{false, 1}}, {0, 0}, {false}},
        {"no group: a plain button", {{false, 0}, {false, 0}}, {0, 1}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = Construct<TPanel>(form.get());
        panel->SetParent(form.get());
        std::vector<TQXCustomGroupBtn*> buttons;
        int clicks = 0;
        for (const Member& m : c.members) {
            TQXCustomGroupBtn* button = m.caption ? static_cast<TQXCustomGroupBtn*>(Construct<TQXSpeedBtn>(form.get()))
                                                  : Construct<TQXBmpBtn>(form.get());
            button->SetParent(panel);
            button->SetLeft(30 * static_cast<int>(buttons.size()));
            button->SetGroupIndex(m.group);
            button->OnClick = [&](TObject*) { ++clicks; };
            buttons.push_back(button);
        }
        for (int index : c.clicks) vclClick(buttons[static_cast<std::size_t>(index)], 5, 5);
        EXPECT_EQ(clicks, static_cast<int>(c.clicks.size())) << "every click is reported";
        for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->Down(), c.down[i]) << i;
        delete panel;
    }
}

TEST_F(QXButtonsTest, SettingDownInCodeReleasesGroupZeroToo) {
    auto* a = Make<TQXBmpBtn>(10);
    auto* b = Make<TQXBmpBtn>(40);
    auto* other = Make<TQXSpeedBtn>(70);
    a->SetDown(true);
    other->SetDown(true);
    b->SetDown(true);
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(other->Down());
    EXPECT_EQ(a->ObjectsInGroup(), 2);
    b->SetDown(false);
    EXPECT_FALSE(a->Down()) << "releasing touches no sibling";
}

TEST_F(QXButtonsTest, ADisabledGroupButtonIgnoresClicks) {
    auto* button = Make<TQXBmpBtn>();
    button->SetGroupIndex(1);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->SetEnabled(false);
    vclClick(button, 5, 5);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->Down());
}

TEST_F(QXButtonsTest, GroupFacesCheckedWhenDownAndPushedOnlyWhenDownAndHeld) {
    auto* button = Make<TQXBmpBtn>();
    button->SetColor(clWhite);
    button->SetBorderCheckedColor(clBlue);
    button->SetDown(true);
    Away();
    EXPECT_EQ(At(button, 5, 5), Rgb(button->FillDownColor()));
    EXPECT_EQ(At(button, 0, 0), clBlue);
    Press(button);
    EXPECT_EQ(At(button, 0, 5), Rgb(clGray)) << "down and held: pushed";
    vclMouseUp(button, mbLeft, 500, 500);
    button->SetDown(false);
    Press(button);
    EXPECT_EQ(At(button, 0, 5), Rgb(button->BorderMouseColor())) << "up and held: lit";
    vclMouseUp(button, mbLeft, 500, 500);
}

// ---- Auto-repeat --------------------------------------------------------------------------------

namespace {

class QXRepeatTest : public QXButtonsTest {
protected:
    void SetUp() override {
        QXButtonsTest::SetUp();
        button = Make<TQXBmpBtn>();
        button->SetTimerEnabled(true);
        button->OnClick = [this](TObject*) { ++clicks; };
    }
    ManualTimers timers;
    TQXBmpBtn* button = nullptr;
    int clicks = 0;
};

}  // namespace

TEST_F(QXRepeatTest, ClicksRepeatAfterTheBlankTicksThenEveryIntervalWhileHeld) {
    Press(button);
    timers.Advance(3999);
    EXPECT_EQ(clicks, 0);
    timers.Advance(1);
    EXPECT_EQ(clicks, 1) << "three blank ticks, the fourth clicks";
    timers.Advance(2000);
    EXPECT_EQ(clicks, 3);
    vclMouseUp(button, mbLeft, 5, 5);
    EXPECT_EQ(clicks, 4) << "the release clicks as ever";
    timers.Advance(5000);
    EXPECT_EQ(clicks, 4);

    button->SetTimerInterval(100);
    button->SetTimerBlankTicks(0);
    Press(button);
    timers.Advance(250);
    vclMouseUp(button, mbLeft, 5, 5);
    EXPECT_EQ(clicks, 7);
}

TEST_F(QXRepeatTest, NoRepeatInAGroupForTheRightButtonOrWhenNotAllowed) {
    struct Case {
        const char* name;
        int group;
        TMouseButton mouse;
        bool enabled;
    };
    for (const Case& c : {Case{"group", 1, mbLeft, true}, Case{"right button", 0, mbRight, true},
                          Case{"not allowed", 0, mbLeft, false}}) {
        SCOPED_TRACE(c.name);
        button->SetGroupIndex(c.group);
        button->SetTimerEnabled(c.enabled);
        clicks = 0;
        Press(button, 5, 5, c.mouse);
        timers.Advance(10000);
        EXPECT_EQ(clicks, 0);
        vclMouseUp(button, c.mouse, 500, 500);
    }
}

TEST_F(QXRepeatTest, TheRepeatEndsWhenThePressTheCaptureOrTheButtonIsGone) {
    struct Case {
        const char* name;
        std::function<void()> interrupt;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"disabled, then enabled again", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }},
        {"hidden, then shown again", [&] { button->Hide(); }, [&] { button->Show(); }},
        {"capture taken away", [&] { SetCaptureControl(nullptr); }, [] {}},
        {"form hidden", [&] { form->Hide(); }, [&] { form->Show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        Press(button);
        timers.Advance(4000);
        ASSERT_EQ(clicks, 1);
        c.interrupt();
        timers.Advance(1000);
        c.undo();
        timers.Advance(10000);
        EXPECT_EQ(clicks, 1);
        vclMouseUp(button, mbLeft, 500, 500);
    }
}

TEST_F(QXRepeatTest, AClickThatOpensAModalFormEndsTheRepeat) {
    int dialogs = 0;
    button->OnClick = [&](TObject*) {
        ++dialogs;
        std::unique_ptr<TForm> dialog(Construct<TForm>(nullptr));
        dialog->ShowModal();
    };
    AnswerModal([&](TCustomForm* dialog) {
        timers.Advance(5000);
        dialog->SetModalResult(mrOk);
    });
    Press(button);
    timers.Advance(4000);
    EXPECT_EQ(dialogs, 1) << "no tick clicks while the dialog is open";
    timers.Advance(10000);
    EXPECT_EQ(dialogs, 1) << "the dialog ended the press";
    vclMouseUp(button, mbLeft, 500, 500);
}

// ---- Caption button -----------------------------------------------------------------------------

TEST_F(QXButtonsTest, TheCaptionIsTrimmedWithCrLfLineBreaks) {
    struct Case {
        std::vector<String> lines;
        String prepared;
    };
    for (const Case& c : {Case{{"  Close  "}, "Close"}, Case{{"Save", "as", ""}, "Save\r\nas"},
                          Case{{"", " "}, ""}, Case{{"a\rb\t"}, "a\r\nb"}, Case{{}, ""}}) {
        TStringList lines;
        for (const String& line : c.lines) lines.Add(line);
        EXPECT_EQ(TQXSpeedBtn::PreparedCaption(&lines), c.prepared) << c.prepared;
    }
}

TEST_F(QXButtonsTest, LayoutPlacesGlyphAndCaptionByMarginAndSpacing) {
    auto* button = Make<TQXSpeedBtn>();
    button->SetBounds(10, 10, 120, 60);
    button->Font()->SetName("DejaVu Sans");
    TStringList caption;
    caption.Add(" Close \n");
    button->SetCaption(&caption);
    std::unique_ptr<TBitmap> two(Glyph({Red, Blue}));
    button->SetGlyph(two.get());
    button->SetMargin(3);
    button->SetSpacing(5);
    Away();

    TBitmap scratch;
    scratch.SetSize(1, 1);
    scratch.Canvas()->Font()->Assign(button->Font());
    RECT measured{0, 0, 120, 60};
    DrawTextA(scratch.Canvas()->Handle(), "Close", -1, &measured, DT_SINGLELINE | DT_CALCRECT);
    const int tw = measured.right, th = measured.bottom;

    struct Case {
        TButtonLayout layout;
        const char* name;
        TPoint glyph;  // the cell's top-left
        RECT text;
    };
    const Case cases[] = {
        {blGlyphLeft, "left", {3, 22}, {3 + 16 + 5, (60 - th) / 2, 3 + 16 + 5 + tw, (60 - th) / 2 + th}},
        {blGlyphRight, "right", {120 - 3 - 16, 22}, {120 - 3 - 16 - 5 - tw, (60 - th) / 2, 120 - 3 - 16 - 5, (60 - th) / 2 + th}},
        {blGlyphTop, "top", {52, 3}, {(120 - tw) / 2, 3 + 16 + 5, (120 - tw) / 2 + tw, 3 + 16 + 5 + th}},
        {blGlyphBottom, "bottom", {52, 60 - 3 - 16}, {(120 - tw) / 2, 60 - 3 - 16 - 5 - th, (120 - tw) / 2 + tw, 60 - 3 - 16 - 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetLayout(c.layout);
        TextRecorder recorder;
        vclPaintControl(button, &bitmap);
        EXPECT_EQ(PixelAt(&bitmap, c.glyph.x + 6, c.glyph.y + 6), Red) << "the first cell";
        EXPECT_EQ(PixelAt(&bitmap, c.glyph.x + 5, c.glyph.y + 5), Rgb(clBtnFace));
        auto drawn = recorder.Drawn("Close");
        ASSERT_EQ(drawn.size(), 1u) << "the trimmed word only";
        EXPECT_EQ(drawn[0].rect, c.text);
        EXPECT_EQ(drawn[0].flags & DT_CENTER, c.layout == blGlyphTop || c.layout == blGlyphBottom ? DT_CENTER : 0u);
    }

    // Without a glyph the text starts at the margin, centred vertically; without a caption the
    // glyph sits one pixel right of the centre.
    TBitmap none;
    button->SetGlyph(&none);
    {
        TextRecorder recorder;
        vclPaintControl(button, &bitmap);
        auto drawn = recorder.Drawn("Close");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].rect, (RECT{3, (60 - th) / 2, 120, (60 - th) / 2 + th}));
    }
    TStringList empty;
    button->SetCaption(&empty);
    button->SetGlyph(two.get());
    EXPECT_EQ(At(button, (120 - 16) / 2 + 1 + 6, (60 - 16) / 2 + 6), Red);
}

TEST_F(QXButtonsTest, TheCaptionIsGreyWhenDisabledShadowedWhenLitAndFollowedByItsShortKey) {
    auto* button = Make<TQXSpeedBtn>();
    button->SetBounds(10, 10, 120, 24);
    TStringList caption;
    caption.Add("&Close");
    button->SetCaption(&caption);
    button->SetTextShadow(true);
    button->SetShortKey("Esc");
    button->SetShortKeyBold(true);
    button->Font()->SetColor(clNavy);

    auto paint = [&] {
        auto recorder = std::make_unique<TextRecorder>();
        vclPaintControl(button, &bitmap);
        return recorder;
    };
    Hover(button);
    {
        auto recorder = paint();
        auto drawn = recorder->Drawn("&Close");
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(Rgb(button->ShadowColor())));
        EXPECT_EQ(drawn[1].textColor, static_cast<DWORD>(clNavy));
        EXPECT_EQ(drawn[0].rect.left - drawn[1].rect.left, 2) << "shadow down-right, caption up-left";
        EXPECT_EQ(drawn[0].rect.top - drawn[1].rect.top, 2);
        EXPECT_EQ(drawn[0].bkMode, TRANSPARENT);
        auto key = recorder->Drawn("Esc");
        ASSERT_EQ(key.size(), 1u);
        EXPECT_EQ(key[0].flags, static_cast<UINT>(DT_SINGLELINE | DT_RIGHT));
        EXPECT_EQ(key[0].rect, (RECT{0, drawn[1].rect.top, 120 - 5, drawn[1].rect.bottom}));
        EXPECT_EQ(key[0].textColor, static_cast<DWORD>(clTeal));
        EXPECT_TRUE(key[0].bold);
        EXPECT_FALSE(drawn[1].bold) << "the caption keeps the button's font";
    }
    button->SetDown(true);
    EXPECT_EQ(paint()->Drawn("&Close").size(), 1u) << "down: drawn once";
    button->SetDown(false);
    button->SetEnabled(false);
    {
        auto recorder = paint();
        auto drawn = recorder->Drawn("&Close");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(0x808080));
        EXPECT_TRUE(recorder->Drawn("Esc").empty()) << "no short key while disabled";
    }
}

TEST_F(QXButtonsTest, TheCaptionsAcceleratorClicksAnEnabledButton) {
    auto* button = Make<TQXSpeedBtn>();
    TStringList caption;
    caption.Add("&Закрыть");
    button->SetCaption(&caption);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, U'з'), 1);
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, U'З'), 1);
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, U'а'), 0);
    EXPECT_EQ(clicks, 2);
    button->SetEnabled(false);
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, U'з'), 0);
    EXPECT_EQ(clicks, 2);
}

// ---- Menu buttons -------------------------------------------------------------------------------

namespace {

class QXMenuButtonsTest : public QXButtonsTest {
protected:
    void SetUp() override {
        QXButtonsTest::SetUp();
        menu = new TPopupMenu(form.get());
        vclPopupMenuHook = [this](TPopupMenu* shown) {
            ++popups;
            popupPoints.push_back(shown->PopupPoint());
            EXPECT_EQ(shown, menu);
            if (whileOpen) whileOpen();
        };
    }
    TPopupMenu* menu = nullptr;
    int popups = 0;
    std::vector<TPoint> popupPoints;
    std::function<void()> whileOpen;
};

}  // namespace

TEST_F(QXMenuButtonsTest, TheMenuOpensBelowTheButtonAsItsAlignmentSays) {
    auto* button = Make<TQXSpeedMenuBtn>(30, 40);
    EXPECT_EQ(button->GetDropdownMenuPos(), Point(0, 0)) << "no menu";
    button->SetDropdownMenu(menu);
    struct Case {
        TPopupAlignment alignment;
        TPoint pos;
    };
    for (const Case& c : {Case{paLeft, {-1, 22}}, Case{paCenter, {11, 22}}, Case{paRight, {24, 22}}}) {
        menu->SetAlignment(c.alignment);
        EXPECT_EQ(button->GetDropdownMenuPos(), c.pos);
        popupPoints.clear();
        button->CheckMenuDropdown();
        ASSERT_EQ(popupPoints.size(), 1u);
        EXPECT_EQ(popupPoints[0], button->ClientToScreen(c.pos));
    }
    EXPECT_EQ(menu->PopupComponent(), button);
}

TEST_F(QXMenuButtonsTest, TheSplitButtonsFaceClicksAndItsMarkDropsTheMenuDown) {
    auto* button = Make<TQXMenuBtn>();
    EXPECT_EQ(button->Width(), 36);
    button->SetDropdownMenu(menu);
    int clicks = 0, dropdowns = 0;
    button->OnDropdown = [&](TObject*) {
        EXPECT_EQ(popups, dropdowns) << "before the menu";
        ++dropdowns;
    };
    button->OnClick = [&](TObject*) { ++clicks; };

    Hover(button, 10, 5);
    vclClick(button, 10, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(popups, 0);

    Press(button, 30, 5);
    EXPECT_EQ(popups, 1) << "a press on the mark";
    EXPECT_EQ(dropdowns, 1);
    vclMouseUp(button, mbLeft, 30, 5);
    EXPECT_EQ(clicks, 1) << "a release on the mark is no click";

    Press(button, 30, 5, mbRight);
    vclMouseUp(button, mbRight, 30, 5);
    EXPECT_EQ(popups, 2) << "the right button too";

    button->OnClick = nullptr;
    Hover(button, 10, 5);
    vclClick(button, 10, 5);
    EXPECT_EQ(popups, 3) << "without OnClick the face opens the menu as well";
}

TEST_F(QXMenuButtonsTest, ClickingTheMarkToCloseTheMenuDoesNotReopenIt) {
    auto* button = Make<TQXMenuBtn>();
    button->SetDropdownMenu(menu);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };

    whileOpen = [&] { vclPressOutsideMenu(button, mbLeft, 30, 5); };
    Press(button, 30, 5);
    vclProcessEvents();
    vclMouseUp(button, mbLeft, 30, 5);
    EXPECT_EQ(popups, 1);

    // A press on the face that closes the menu goes on to the face, which clicks on its release.
    whileOpen = [&] {
        vclPressOutsideMenu(button, mbLeft, 10, 5);
        Hover(button, 10, 5);
    };
    Press(button, 30, 5);
    whileOpen = nullptr;
    vclProcessEvents();
    vclMouseUp(button, mbLeft, 10, 5);
    EXPECT_EQ(popups, 2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(QXMenuButtonsTest, ASpeedMenuButtonDropsDownOnThePressAndIsNotReopenedByTheClosingPress) {
    auto* button = Make<TQXSpeedMenuBtn>();
    vclClick(button, 5, 5);
    EXPECT_EQ(popups, 0) << "no menu, nothing";
    button->SetDropdownMenu(menu);
    whileOpen = [&] {
        EXPECT_TRUE(button->Dropping());
        EXPECT_TRUE(button->Pressed());
        vclPressOutsideMenu(button, mbLeft, 20, 21);
    };
    Press(button);
    vclProcessEvents();
    vclMouseUp(button, mbLeft, 5, 5);
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(button->Dropping());
    EXPECT_FALSE(button->Pressed());

    // Opened from the keyboard, the menu is closed by a click on the button all the same.
    whileOpen = [&] { vclPressOutsideMenu(button, mbLeft, 20, 21); };
    button->CheckMenuDropdown();
    vclProcessEvents();
    vclMouseUp(button, mbLeft, 20, 21);
    EXPECT_EQ(popups, 2);
}

// The press that closes the open menu is dropped only where it would open the menu again: on a
// split button with OnClick its mark strip, on one without OnClick and on a speed menu button the
// whole button. Any other press goes on to the button, so a face press clicks the split button.
TEST_F(QXMenuButtonsTest, TheClosingPressIsDroppedOnlyWhereItWouldReopenTheMenu) {
    struct Case {
        const char* name;
        bool speed, onClick, byKey;
        int x;
        int clicks;
    };
    for (const Case& c : {Case{"split, OnClick, by key, face", false, true, true, 10, 1},
                          Case{"split, OnClick, by key, mark", false, true, true, 30, 0},
                          Case{"split, OnClick, by the mark, face", false, true, false, 10, 1},
                          Case{"split, OnClick, by the mark, mark", false, true, false, 30, 0},
                          Case{"split, no OnClick, by key, face", false, false, true, 10, 0},
                          Case{"split, no OnClick, by key, mark", false, false, true, 30, 0},
                          Case{"split, no OnClick, by the mark, face", false, false, false, 10, 0},
                          Case{"speed, by key", true, false, true, 5, 0},
                          Case{"speed, by a press", true, false, false, 20, 0}}) {
        SCOPED_TRACE(c.name);
        TQXCustomMenuBtn* button = c.speed ? static_cast<TQXCustomMenuBtn*>(Make<TQXSpeedMenuBtn>())
                                           : static_cast<TQXCustomMenuBtn*>(Make<TQXMenuBtn>());
        button->SetDropdownMenu(menu);
        int clicks = 0;
        if (c.onClick) static_cast<TQXMenuBtn*>(button)->OnClick = [&](TObject*) { ++clicks; };
        popups = 0;
        whileOpen = [&] {
            vclPressOutsideMenu(button, mbLeft, c.x, 5);
            Hover(button, c.x, 5);
        };
        if (c.byKey) {
            button->CheckMenuDropdown();
        } else {
            Press(button, c.speed ? 5 : 30, 5);  // its release went to the open menu
        }
        whileOpen = nullptr;
        vclProcessEvents();
        vclMouseUp(button, mbLeft, c.x, 5);
        EXPECT_EQ(popups, 1) << "not reopened";
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(button->Dropping());
        EXPECT_FALSE(button->Pressed());
        delete button;
    }
}

TEST_F(QXMenuButtonsTest, AVetoInBeforeDropdownIsAskedAgainNextTime) {
    auto* button = Make<TQXSpeedMenuBtn>();
    button->SetDropdownMenu(menu);
    std::vector<bool> offered;
    button->BeforeDropdown = [&](TObject* sender, bool& canPopup) {
        EXPECT_EQ(sender, button);
        offered.push_back(canPopup);
        canPopup = offered.size() > 1;
    };
    button->CheckMenuDropdown();
    EXPECT_EQ(popups, 0);
    button->CheckMenuDropdown();
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(offered, (std::vector<bool>{true, true}));
}

TEST_F(QXMenuButtonsTest, NoDropDownWhileDisabledAlreadyOpenOrDesigning) {
    auto* button = Make<TQXSpeedMenuBtn>();
    button->SetDropdownMenu(menu);
    whileOpen = [&] { button->CheckMenuDropdown(); };
    button->CheckMenuDropdown();
    EXPECT_EQ(popups, 1) << "not again while open";
    whileOpen = nullptr;
    button->SetEnabled(false);
    button->CheckMenuDropdown();
    EXPECT_EQ(popups, 1);

    auto* designed = Construct<Designable<TQXMenuBtn>>(form.get());
    designed->SetParent(form.get());
    designed->SetDropdownMenu(menu);
    designed->SetDesigning(true);
    EXPECT_FALSE(designed->CheckMenu(Point(0, 0)));
    EXPECT_EQ(popups, 1);
}

TEST_F(QXMenuButtonsTest, AFreedMenuIsForgottenAndTheOpeningCancelsTheActiveControlsModes) {
    auto* button = Make<TQXSpeedMenuBtn>();
    button->SetDropdownMenu(menu);
    delete menu;
    menu = nullptr;
    EXPECT_EQ(button->DropdownMenu(), nullptr);
    EXPECT_FALSE(button->CheckMenu(Point(0, 0)));
}

TEST_F(QXMenuButtonsTest, MenuButtonFacesShowTheMarkAndStayPushedWhileTheMenuIsOpen) {
    auto* split = Make<TQXMenuBtn>(10);
    auto* whole = Make<TQXSpeedMenuBtn>(60);
    split->SetDropdownMenu(menu);
    whole->SetDropdownMenu(menu);
    split->SetColor(clWhite);
    whole->SetColor(clWhite);
    const TColor border = Rgb(split->BorderMouseColor());
    // Marks: rows of 5, 3 and 1 pixels from y = 10; the split button's from x = 27, the other's
    // from x = 9.
    Away();
    EXPECT_EQ(At(split, 27, 10), clBlack);
    EXPECT_EQ(At(split, 31, 10), clBlack);
    EXPECT_EQ(At(split, 32, 10), clWhite);
    EXPECT_EQ(At(split, 29, 12), clBlack);
    EXPECT_EQ(At(split, 28, 12), clWhite);
    EXPECT_EQ(At(whole, 9, 10), clBlack);
    EXPECT_EQ(At(whole, 11, 12), clBlack);

    Hover(split, 5, 5);
    EXPECT_EQ(At(split, 23, 5), border) << "the divider";
    EXPECT_EQ(At(split, 27, 10), clBlack);

    whileOpen = [&] {
        Away();
        EXPECT_EQ(At(split, 23, 5), border) << "pushed while open, the cursor gone";
        EXPECT_EQ(At(split, 27, 10), clWhite);
    };
    Press(split, 30, 5);
    vclMouseUp(split, mbLeft, 30, 5);
    whileOpen = [&] {
        EXPECT_EQ(At(whole, 0, 0), border);
        EXPECT_EQ(At(whole, 9, 10), clWhite);
    };
    whole->CheckMenuDropdown();
    whileOpen = nullptr;

    split->SetEnabled(false);
    EXPECT_EQ(At(split, 27, 10), Rgb(clGray));
    std::unique_ptr<TBitmap> glyph(Glyph({Red}));
    whole->SetGlyph(glyph.get());
    EXPECT_EQ(At(whole, 9, 10), clWhite) << "a glyph replaces the mark";
    EXPECT_EQ(At(whole, 4 + 6, 3 + 6), Red);
    split->SetEnabled(true);
    split->SetGlyph(glyph.get());
    EXPECT_EQ(At(split, ((23 - 16) >> 1) + 1 + 6, 3 + 6), Red) << "the glyph is centred in the face";
}

// ---- In-place button ----------------------------------------------------------------------------

TEST_F(QXButtonsTest, TheInPlaceButtonIsAlwaysFramedAndShowsAWhiteTriangleWhilePressed) {
    auto* button = Make<TQXInplaceBtn>();
    EXPECT_EQ(button->Cursor(), crArrow);
    int crossings = 0;
    button->OnMouseEnter = [&](TObject*) { ++crossings; };
    button->SetFillColor(clWhite);
    button->SetBorderColor(clRed);
    EXPECT_EQ(button->FillMouseColor(), clWhite);
    EXPECT_EQ(button->BorderMouseColor(), clRed);
    Away();
    EXPECT_EQ(At(button, 0, 0), clRed);
    EXPECT_EQ(At(button, 5, 5), clWhite);
    // Triangle rows from x = 10 at y = 10.
    EXPECT_EQ(At(button, 10, 10), clBlack);
    EXPECT_EQ(At(button, 12, 12), clBlack);
    Press(button, 3, 3);
    EXPECT_EQ(At(button, 12, 12), clWhite);
    vclMouseUp(button, mbLeft, 3, 3);
    EXPECT_EQ(At(button, 12, 12), clBlack);
    vclMouseEnter(button);
    EXPECT_EQ(crossings, 0) << "the mouse's coming is not passed on";
}

// ---- Order buttons ---------------------------------------------------------------------------------

namespace {

// A grid ordered by Name or Born, with an order button over each of the two columns; the grid's
// search text goes to panel 1 of the status bar.
class QXLinesBtnTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 420, 300);
        query = new TADOQuery(form.get());
        query->FieldDefs()->Add("Name", ftString, 20);
        query->FieldDefs()->Add("Born", ftDate);
        query->Open();
        const char* names[] = {"Vera", "Anna", "Boris"};
        for (int i = 0; i < 3; ++i) query->AppendRecord({names[i], Variant::FromDateTime(EncodeDate(2000 - i, 1, 1))});
        query->First();
        query->AfterOpen = [this](TDataSet*) { ++opened; };
        plain = new TDataSet(form.get());
        plain->FieldDefs()->Add("Name", ftString, 20);
        plain->FieldDefs()->Add("Born", ftDate);
        plain->Open();
        plain->AppendRecord({"Vera"});
        plain->AppendRecord({"Anna"});
        plain->First();
        plain->AfterOpen = [this](TDataSet*) { ++opened; };
        source = new TDataSource(form.get());
        source->SetDataSet(query);
        bar = new TStatusBar(form.get());
        bar->SetName("sb");
        bar->SetParent(form.get());
        bar->Panels()->Add();
        bar->Panels()->Add();
        grid = new TQXDBGrid(form.get());
        grid->SetName("grid");
        grid->SetParent(form.get());
        grid->SetBounds(10, 40, 380, 150);
        grid->SetDataSource(source);
        grid->SetOrderCols(2);
        grid->SetLinkedBtnPrefix("btn");
        grid->LinkedStatusName = "sb";
        grid->LinkedPanel = 1;
        for (int i = 0; i < 2; ++i) {
            auto* button = new TQXLinesBtn(form.get());
            button->SetName("btn" + std::to_string(i));
            button->SetParent(form.get());
            button->SetBounds(10 + 100 * i, 5, 90, 30);
            button->SetTag(i);
            button->SetGroupIndex(1);
            button->LinkedGridName = "grid";
            button->OnClick = [this](TObject*) { ++clicks; };
            buttons[i] = button;
        }
        for (TComponent* c : {static_cast<TComponent*>(grid), static_cast<TComponent*>(buttons[0]),
                              static_cast<TComponent*>(buttons[1])}) {
            c->BeginLoading();
            c->EndLoading();
        }
        form->Show();
        Application->ProcessMessages();
        bar->Panels()->Items(1)->SetText("typed");
    }

    void Click(int index) { vclClick(buttons[index], 10, 10); }
    String Name() { return source->DataSet()->FieldByName("Name")->AsString(); }
    String Panel() { return bar->Panels()->Items(1)->Text(); }
    bool Coloured(int column) { return grid->Columns()->Items(column)->Color() == grid->ColorActiveOrder(); }

    std::unique_ptr<TForm> form;
    TADOQuery* query = nullptr;
    TDataSet* plain = nullptr;
    TDataSource* source = nullptr;
    TStatusBar* bar = nullptr;
    TQXDBGrid* grid = nullptr;
    TQXLinesBtn* buttons[2] = {};
    int opened = 0;
    int clicks = 0;
};

}  // namespace

TEST_F(QXLinesBtnTest, TheCurrentColumnsButtonOnlyRaisesOnClick) {
    Click(0);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(query->Sort(), "");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Panel(), "typed");
    EXPECT_FALSE(Coloured(0));
}

TEST_F(QXLinesBtnTest, AnADOQueryIsSortedByTheColumnAndTheGridColoured) {
    query->SetRecNo(2);
    Click(1);
    EXPECT_EQ(grid->CurrentOrderCol, 1);
    EXPECT_EQ(query->Sort(), "Born");
    EXPECT_EQ(Name(), "Anna");  // still the current record
    EXPECT_EQ(Panel(), "");
    EXPECT_TRUE(Coloured(1));
    EXPECT_FALSE(Coloured(0));
    EXPECT_TRUE(buttons[1]->Down());
    EXPECT_FALSE(buttons[0]->Down());
    EXPECT_EQ(clicks, 1);
    buttons[0]->LinkedOrder = "Name DESC";
    Click(0);
    EXPECT_EQ(query->Sort(), "Name DESC");
    query->First();
    EXPECT_EQ(Name(), "Vera");
}

TEST_F(QXLinesBtnTest, AFailedSortReopensTheDataSet) {
    buttons[1]->LinkedOrder = "Town";
    Click(1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(query->Sort(), "");
    EXPECT_EQ(Name(), "Vera");
    EXPECT_EQ(grid->CurrentOrderCol, 1);
    EXPECT_FALSE(Coloured(1));  // nothing else after the reopening
    EXPECT_EQ(Panel(), "typed");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(QXLinesBtnTest, OtherDataSetsAreSortedByTheirHandlerOrNotAtAll) {
    source->SetDataSet(plain);
    Click(1);
    EXPECT_EQ(grid->CurrentOrderCol, 1);
    EXPECT_TRUE(Coloured(1));
    EXPECT_EQ(Panel(), "");
    EXPECT_EQ(Name(), "Vera");  // the data keep their order

    String asked;
    buttons[0]->OnExternalSort = [&](TObject*, const String& order) { asked = order; };
    Click(0);
    EXPECT_EQ(asked, "Name");
    EXPECT_EQ(opened, 0);
}

TEST_F(QXLinesBtnTest, ReorderingViaReopenChangesNeitherColoursNorPanel) {
    buttons[1]->ReorderViaReopen = true;
    Click(1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(grid->CurrentOrderCol, 1);
    EXPECT_FALSE(Coloured(1));
    EXPECT_EQ(Panel(), "typed");
}

// Each failed before its mend: the panel the bar lacks raised after the order had changed (and a
// sort of the button's own was then undone by reopening); a Tag past the last column was read.
TEST_F(QXLinesBtnTest, MendedFaults) {
    grid->LinkedPanel = 5;
    buttons[1]->LinkedOrder = "Name";
    query->SetRecNo(3);
    Click(1);
    EXPECT_EQ(query->Sort(), "Name");
    EXPECT_EQ(Name(), "Boris");
    EXPECT_EQ(opened, 0);

    buttons[0]->SetTag(7);
    Click(0);
    EXPECT_EQ(grid->CurrentOrderCol, 7);
    EXPECT_EQ(query->Sort(), "Name");
    EXPECT_FALSE(Coloured(0));
    EXPECT_FALSE(Coloured(1));
    EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0].Text);
}

TEST_F(QXLinesBtnTest, TwoLinesShowAsTwoOnlyWithWordWrap) {
    std::unique_ptr<TStringList> lines(new TStringList);
    lines->SetText("Дата\nрождения");
    buttons[1]->SetCaption(lines.get());
    TBitmap bitmap;
    {
        TextRecorder recorder;
        vclPaintControl(buttons[1], &bitmap);
        ASSERT_EQ(recorder.Drawn("Дата\r\nрождения").size(), 1u);
        EXPECT_TRUE(recorder.Drawn("Дата\r\nрождения")[0].flags & DT_SINGLELINE);
    }
    buttons[1]->SetWordWrap(true);
    TextRecorder recorder;
    vclPaintControl(buttons[1], &bitmap);
    ASSERT_EQ(recorder.Drawn("Дата\r\nрождения").size(), 1u);
    EXPECT_TRUE(recorder.Drawn("Дата\r\nрождения")[0].flags & DT_WORDBREAK);
}
