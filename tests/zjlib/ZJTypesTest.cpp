#include "zjlib/ZJTypes.h"

#include "zjlib/Fclr.h"

#include "support/Harness.h"

#include <memory>

namespace {

class ProbePopupWindow : public TZJFPopupWindow {
public:
    using TZJFPopupWindow::TZJFPopupWindow;
    using TZJFPopupWindow::CreateParams;
};

class ProbeFHintWindow : public TZJFHintWindow {
public:
    using TZJFHintWindow::TZJFHintWindow;
    using TZJFHintWindow::CreateParams;
};

class ProbeHintWindow : public TZJHintWindow {
public:
    using TZJHintWindow::TZJHintWindow;
    using TZJHintWindow::CreateParams;
};

String ClassNameOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

class ZJTypesTest : public AppTest {};

}  // namespace

TEST_F(ZJTypesTest, PopupWindowConstructionAndParameters) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* popup = new ProbePopupWindow(form.get());
    EXPECT_EQ(popup->OwnerControl, form.get());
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
    EXPECT_FALSE(params.WindowClass.style & CS_DROPSHADOW);

    // An owner that is no windowed control gives neither an owner control nor a parent.
    TComponent owner(nullptr);
    auto* loose = new ProbePopupWindow(&owner);
    EXPECT_EQ(loose->OwnerControl, nullptr);
    EXPECT_EQ(loose->Parent(), nullptr);
}

TEST_F(ZJTypesTest, PopupWindowShowsAtScreenPointWithoutActivationAndHidesInPlace) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* popup = new TZJFPopupWindow(form.get());
    popup->SetBounds(0, 0, 40, 30);
    EXPECT_EQ(popup->Perform(WM_MOUSEACTIVATE), MA_NOACTIVATE);

    popup->Show(Point(115, 125));
    EXPECT_TRUE(popup->Visible());
    EXPECT_TRUE(vclIsShown(popup));
    EXPECT_EQ(popup->BoundsRect(), TRect(115, 125, 155, 155));
    EXPECT_EQ(ClassNameOf(popup->Handle()), "TZJFPopupWindow");
    EXPECT_FALSE(popup->Focused());

    popup->Hide();
    EXPECT_FALSE(popup->Visible());
    EXPECT_FALSE(vclIsShown(popup));
    EXPECT_EQ(popup->BoundsRect(), TRect(115, 125, 155, 155));

    popup->Show(Point(5, 6));
    EXPECT_TRUE(vclIsShown(popup));
    EXPECT_EQ(popup->BoundsRect(), TRect(5, 6, 45, 36));
}

TEST_F(ZJTypesTest, HintWindowsAskForTheDropShadowOnThisSystem) {
    // The system reports Windows NT 6.1, where window classes have drop shadows.
    ProbeFHintWindow flat(nullptr);
    ProbeHintWindow label(nullptr);
    TCreateParams flatParams, labelParams;
    flat.CreateParams(flatParams);
    label.CreateParams(labelParams);
    for (const TCreateParams& params : {flatParams, labelParams}) {
        EXPECT_TRUE(params.WindowClass.style & CS_DROPSHADOW);
        EXPECT_TRUE(params.WindowClass.style & CS_SAVEBITS);
        EXPECT_TRUE(params.Style & WS_POPUP);
        EXPECT_TRUE(params.ExStyle & WS_EX_TOOLWINDOW);
    }
}

TEST_F(ZJTypesTest, HintWindowsMadeWithANullParentAreFoundByClassWhileShown) {
    TZJHintWindow label(HWND{});
    TZJFHintWindow flat(HWND{});
    EXPECT_EQ(label.Owner(), nullptr);
    EXPECT_EQ(flat.Owner(), nullptr);

    label.ActivateHint(Rect(10, 10, 90, 30), "label");
    flat.ActivateHint(Rect(10, 40, 90, 60), "flat");
    EXPECT_EQ(FindWindowA("TZJHintWindow", nullptr), label.Handle());
    EXPECT_EQ(FindWindowA("TZJFHintWindow", nullptr), flat.Handle());

    label.ReleaseHandle();
    EXPECT_FALSE(label.HandleAllocated());
    EXPECT_FALSE(vclIsShown(&label));
    EXPECT_EQ(FindWindowA("TZJHintWindow", nullptr), nullptr);
    // Kept for the next hint.
    label.ActivateHint(Rect(10, 10, 90, 30), "again");
    EXPECT_TRUE(vclIsShown(&label));
    EXPECT_EQ(label.Caption(), "again");
}

TEST_F(ZJTypesTest, LabelHintPaintHookPaintsOverTheStandardPainting) {
    TZJHintWindow hint(HWND{});
    hint.SetColor(clYellow);
    hint.SetBounds(0, 0, 80, 20);
    hint.SetCaption("text");

    TBitmap plain;
    {
        TextRecorder recorder;
        vclPaintControl(&hint, &plain);
        EXPECT_EQ(recorder.Drawn("text").size(), 1u);
    }
    EXPECT_EQ(PixelAt(&plain, 40, 17), clYellow);

    TObject* sender = nullptr;
    hint.PaintHook = [&](TObject* s) {
        sender = s;
        hint.Canvas()->Brush()->SetColor(clRed);
        hint.Canvas()->FillRect(Rect(0, 10, 80, 20));
    };
    TBitmap hooked;
    TextRecorder recorder;
    vclPaintControl(&hint, &hooked);
    EXPECT_EQ(sender, &hint);
    // The standard painting ran first: its text and background stay where the hook drew nothing.
    EXPECT_EQ(recorder.Drawn("text").size(), 1u);
    EXPECT_EQ(PixelAt(&hooked, 40, 7), PixelAt(&plain, 40, 7));
    EXPECT_EQ(PixelAt(&hooked, 40, 17), clRed);
}

TEST_F(ZJTypesTest, StandardHintsEraseTheirBackgroundOnEveryPainting) {
    TZJFHintWindow flat(nullptr);
    TZJHintWindow label(nullptr);
    for (THintWindow* hint : std::initializer_list<THintWindow*>{&flat, &label}) {
        SCOPED_TRACE(hint->ClassName());
        hint->SetColor(clAqua);
        hint->SetBounds(0, 0, 60, 20);
        hint->SetCaption("ab");
        for (int painting = 0; painting < 2; ++painting) {
            TBitmap bitmap;
            TextRecorder recorder;
            vclPaintControl(hint, &bitmap);
            EXPECT_EQ(PixelAt(&bitmap, 40, 10), clAqua);
            const auto text = recorder.Drawn("ab");
            ASSERT_EQ(text.size(), 1u);
            // The client area lies inside the window's one-pixel border.
            EXPECT_EQ(text[0].rect, Rect(2, 2, 58, 18));
            EXPECT_EQ(text[0].flags & (DT_WORDBREAK | DT_NOPREFIX | DT_CENTER | DT_RIGHT),
                      static_cast<UINT>(DT_WORDBREAK | DT_NOPREFIX));
        }
    }
}

TEST_F(ZJTypesTest, LabelHintNCPaintDrawsARaisedOuterEdgeOfTheWindowSize) {
    TZJHintWindow hint(nullptr);
    hint.SetBounds(0, 0, 20, 10);
    TBitmap bitmap;
    bitmap.SetSize(30, 20);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(Rect(0, 0, 30, 20));
    hint.NCPaint(bitmap.Canvas()->Handle());

    const TColor light = static_cast<TColor>(GetSysColor(COLOR_3DLIGHT));
    const TColor dark = static_cast<TColor>(GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), light);
    EXPECT_EQ(PixelAt(&bitmap, 0, 8), light);
    EXPECT_EQ(PixelAt(&bitmap, 10, 0), light);
    EXPECT_EQ(PixelAt(&bitmap, 19, 5), dark);
    EXPECT_EQ(PixelAt(&bitmap, 10, 9), dark);
    EXPECT_EQ(PixelAt(&bitmap, 10, 5), clWhite);
    EXPECT_EQ(PixelAt(&bitmap, 20, 10), clWhite);
}

TEST_F(ZJTypesTest, GradientHintWithoutLineFeedCentresTheCaptionOnTheGradient) {
    TZJFGradientHint hint(HWND{});
    hint.SetColor(static_cast<TColor>(0xFFD7D7));
    hint.SetBounds(0, 0, 200, 40);
    hint.SetCaption("Arial");

    TBitmap bitmap;
    TextRecorder recorder;
    vclPaintControl(&hint, &bitmap);

    const auto drawn = recorder.Drawn("Arial");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].flags, 0x825u);
    // The client area lies inside the window's one-pixel border.
    EXPECT_EQ(drawn[0].rect, Rect(0, 0, 198, 38));
    EXPECT_EQ(drawn[0].bkMode, TRANSPARENT);
    // White at the top, the window's colour at the bottom.
    EXPECT_EQ(PixelAt(&bitmap, 3, 1), clWhite);
    // The bottom band is the colour as its HSL form gives it back.
    TZJHSLColor colour{0xD7, 0xD7, 0xFF};
    zjRGBToHSL(colour);
    zjHSLToRGB(colour);
    EXPECT_EQ(PixelAt(&bitmap, 3, 38), RGB(colour.R, colour.G, colour.B));
    EXPECT_EQ(PixelAt(&bitmap, 196, 38), RGB(colour.R, colour.G, colour.B));
}

TEST_F(ZJTypesTest, GradientHintShowsTheFontNameAtTheTopAndTheSampleAtTheBottom) {
    TZJFGradientHint hint(HWND{});
    hint.SetColor(static_cast<TColor>(0xBEDEDE));
    hint.SetBounds(0, 0, 260, 60);
    hint.Font()->SetName("DejaVu Serif");
    hint.Font()->SetSize(14);
    hint.Font()->SetColor(clNavy);
    hint.SetCaption("DejaVu Serif\n XxYyZZ АаБбВв ");

    TBitmap bitmap;
    TextRecorder recorder;
    vclPaintControl(&hint, &bitmap);

    const auto name = recorder.Drawn("DejaVu Serif");
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(name[0].flags, static_cast<UINT>(DT_SINGLELINE));
    EXPECT_EQ(name[0].rect, Rect(2, 0, 258, 58));
    EXPECT_EQ(name[0].fontName, "Arial");
    EXPECT_EQ(name[0].fontHeight, -11);
    EXPECT_TRUE(name[0].bold);
    EXPECT_EQ(name[0].textColor, 0x4080FFu);
    EXPECT_EQ(name[0].bkMode, TRANSPARENT);

    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(hint.Font());
    const int sampleHeight = measure.Canvas()->TextHeight(" XxYyZZ АаБбВв");

    const auto sample = recorder.Drawn(" XxYyZZ АаБбВв");
    ASSERT_EQ(sample.size(), 1u);
    EXPECT_EQ(sample[0].flags, static_cast<UINT>(DT_SINGLELINE));
    EXPECT_EQ(sample[0].rect, Rect(0, 58 - sampleHeight - 1, 258, 58));
    EXPECT_EQ(sample[0].fontName, "DejaVu Serif");
    EXPECT_EQ(sample[0].fontHeight, hint.Font()->Height());
    EXPECT_FALSE(sample[0].bold);
    EXPECT_EQ(sample[0].textColor, static_cast<DWORD>(clNavy));
    // The sample stands on the gradient, not on a box of the canvas's brush.
    EXPECT_EQ(sample[0].bkMode, TRANSPARENT);
    EXPECT_TRUE(recorder.Drawn(" XxYyZZ АаБбВв ").empty());
}

TEST_F(ZJTypesTest, GradientHintSampleLosesExactlyItsLastCharacter) {
    const struct {
        const char* caption;
        const char* sample;
    } cases[] = {
        {"Arial\nab ", "ab"},
        {"Arial\nЖЖ", "Ж"},       // a two-byte character goes whole
        {"Arial\n", ""},          // a line feed at the end leaves nothing to draw
        {"Arial\nx", ""},
        {"Arial\nx\ny ", "x\ny"},  // only the first line feed splits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TZJFGradientHint hint(HWND{});
        hint.SetBounds(0, 0, 120, 40);
        hint.SetCaption(c.caption);
        TBitmap bitmap;
        TextRecorder recorder;
        vclPaintControl(&hint, &bitmap);
        std::vector<String> texts;
        for (const GdiTextCall& call : recorder.Calls())
            if (call.function == "DrawText" && !(call.flags & DT_CALCRECT)) texts.push_back(call.text);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], hint.Font()->Name());
        EXPECT_EQ(texts[1], c.sample);
    }
}
