#include "qxlib/QXTypes.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXButtons.h"
#include "qxlib/QXCheckBox.h"
#include "qxlib/QXLabel.h"
#include "qxlib/QXRadioButton.h"
#include "support/Harness.h"

#include <memory>

namespace {

class ProbePopup : public TQXPopupWindow {
public:
    using TQXPopupWindow::TQXPopupWindow;
    using TQXPopupWindow::CreateParams;
};

template <class Base>
class ProbeHint : public Base {
public:
    explicit ProbeHint(HWND parent) : Base(parent) {}
    using Base::CreateParams;
};

String ClassNameOf(TWinControl* control) {
    char name[64] = {};
    GetClassNameA(control->Handle(), name, sizeof(name));
    return name;
}

// A hint window of the given size with the caption, its canvas font pinned.
template <class Hint>
std::unique_ptr<Hint> MakeHint(const String& caption, int width = 120, int height = 40) {
    auto hint = std::make_unique<Hint>(static_cast<HWND>(nullptr));
    hint->Canvas()->Font()->SetName("DejaVu Sans");
    hint->Canvas()->Font()->SetSize(9);
    hint->SetCaption(caption);
    hint->SetBounds(0, 0, width, height);
    return hint;
}

// The fade the hint background must show: the colour at the bottom toward white at the top.
std::unique_ptr<TBitmap> ExpectedBackground(TColor color, int width, int height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    qxFillLightGradientVert(bitmap->Canvas()->Handle(), 0, 0, width, height, color, true, false);
    return bitmap;
}

class QXTypesTest : public AppTest {};

}  // namespace

TEST(QXTypesShadow, FromWindowsXPOn) {
    const struct {
        DWORD platform, major, minor;
        bool shadow;
    } cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, false},  // Windows Me
        {VER_PLATFORM_WIN32_NT, 4, 0, false},
        {VER_PLATFORM_WIN32_NT, 5, 0, false},        // Windows 2000
        {VER_PLATFORM_WIN32_NT, 5, 1, true},         // Windows XP
        {VER_PLATFORM_WIN32_NT, 5, 2, true},
        {VER_PLATFORM_WIN32_NT, 6, 0, true},
        {VER_PLATFORM_WIN32_NT, 10, 0, true},
    };
    for (const auto& c : cases) {
        OSVERSIONINFOA info;
        info.dwPlatformId = c.platform;
        info.dwMajorVersion = c.major;
        info.dwMinorVersion = c.minor;
        EXPECT_EQ(qxDropShadowAvailable(info), c.shadow) << c.major << "." << c.minor;
    }
    EXPECT_TRUE(qxDropShadowAvailable());  // the system answers NT 6.1
}

TEST_F(QXTypesTest, PopupConstructionAndWindowParameters) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* shadowed = new ProbePopup(form.get(), true);
    EXPECT_EQ(shadowed->OwnerControl, form.get());
    EXPECT_EQ(shadowed->Parent(), form.get());
    EXPECT_TRUE(shadowed->Shadow);
    const TControlStyle added = csAcceptsControls | csNoDesignVisible | csReplicatable;
    EXPECT_EQ(shadowed->ControlStyle() & added, added);
    EXPECT_FALSE(shadowed->Ctl3D());
    EXPECT_FALSE(shadowed->ParentCtl3D());
    EXPECT_FALSE(shadowed->Visible());

    TCreateParams params;
    shadowed->CreateParams(params);
    EXPECT_EQ(params.Style, 0x82000000u);
    EXPECT_EQ(params.ExStyle, 0x80u);
    EXPECT_EQ(params.WindowClass.style & (CS_SAVEBITS | CS_DROPSHADOW), CS_SAVEBITS | CS_DROPSHADOW);

    auto* plain = new ProbePopup(form.get(), false);
    TCreateParams plainParams;
    plain->CreateParams(plainParams);
    EXPECT_TRUE(plainParams.WindowClass.style & CS_SAVEBITS);
    EXPECT_FALSE(plainParams.WindowClass.style & CS_DROPSHADOW);
    auto* real = new TQXPopupWindow(form.get(), false);
    EXPECT_EQ(ClassNameOf(real), "TQXPopupWindow");

    // An owner that is no windowed control gives neither an owner control nor a parent.
    TComponent owner(nullptr);
    auto* loose = new TQXPopupWindow(&owner, true);
    EXPECT_EQ(loose->OwnerControl, nullptr);
    EXPECT_EQ(loose->Parent(), nullptr);
}

TEST_F(QXTypesTest, PopupShowsAtThePointAndHidesInPlace) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* popup = new TQXPopupWindow(form.get(), false);
    popup->SetBounds(0, 0, 40, 30);

    popup->Show(Point(15, 25));
    EXPECT_TRUE(popup->Visible());
    EXPECT_TRUE(vclIsShown(popup));
    EXPECT_EQ(popup->BoundsRect(), TRect(15, 25, 55, 55));

    popup->Hide();
    EXPECT_FALSE(popup->Visible());
    EXPECT_FALSE(vclIsShown(popup));
    EXPECT_EQ(popup->BoundsRect(), TRect(15, 25, 55, 55));

    popup->Show(Point(100, 5));  // shown again, elsewhere, same size
    EXPECT_TRUE(vclIsShown(popup));
    EXPECT_EQ(popup->BoundsRect(), TRect(100, 5, 140, 35));
}

TEST_F(QXTypesTest, ClickIntoPopupLeavesFocusAndActivation) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    form->SetBounds(0, 0, 200, 150);
    auto* field = new TCustomControl(form.get());
    field->SetParent(form.get());
    field->SetBounds(10, 10, 80, 20);
    field->SetTabStop(true);
    form->Show();
    field->SetFocus();
    Application->ProcessMessages();
    ASSERT_TRUE(field->Focused());

    auto* popup = new TQXPopupWindow(form.get(), true);
    popup->SetBounds(0, 0, 60, 40);
    int clicks = 0;
    popup->OnClick = [&](TObject*) { ++clicks; };
    popup->Show(Point(30, 40));
    Application->ProcessMessages();
    ASSERT_TRUE(vclIsShown(popup));
    ASSERT_TRUE(field->Focused());
    ASSERT_TRUE(form->Active());
    EXPECT_EQ(popup->Perform(WM_MOUSEACTIVATE), MA_NOACTIVATE);

    vclClick(popup, 10, 10);
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(field->Focused());
    EXPECT_EQ(form->ActiveControl(), field);
    EXPECT_TRUE(form->Active());
}

TEST_F(QXTypesTest, HintWindowParametersAndClassNames) {
    ProbeHint<TQXCHintWindow> cell(nullptr);
    ProbeHint<TQXHintWindow> grid(nullptr);
    TCreateParams cellParams, gridParams;
    cell.CreateParams(cellParams);
    grid.CreateParams(gridParams);
    for (const TCreateParams* params : {&cellParams, &gridParams}) {
        EXPECT_TRUE(params->Style & WS_POPUP);
        EXPECT_EQ(params->WindowClass.style & (CS_SAVEBITS | CS_DROPSHADOW), CS_SAVEBITS | CS_DROPSHADOW);
    }
    EXPECT_EQ(cell.Owner(), nullptr);
    TQXCHintWindow realCell(static_cast<HWND>(nullptr));
    TQXHintWindow realGrid(static_cast<HWND>(nullptr));
    EXPECT_EQ(ClassNameOf(&realCell), "TQXCHintWindow");
    EXPECT_EQ(ClassNameOf(&realGrid), "TQXHintWindow");
}

TEST_F(QXTypesTest, CalcHintRectMeasuresInTheCanvasFont) {
    auto hint = MakeHint<TQXCHintWindow>("");
    hint->Font()->SetSize(30);  // the control's font plays no part
    TBitmap reference;
    reference.SetSize(1, 1);
    reference.Canvas()->Font()->Assign(hint->Canvas()->Font());
    const TSize single = reference.Canvas()->TextExtent("Wide text");

    EXPECT_EQ(hint->CalcHintRect(500, "Wide text", nullptr), TRect(0, 0, single.cx + 6, single.cy + 2));

    // Too wide for the limit: wraps onto two lines, never wider than the limit plus 6.
    const TRect wrapped = hint->CalcHintRect(single.cx - 1, "Wide text", nullptr);
    EXPECT_LE(wrapped.right, single.cx - 1 + 6);
    EXPECT_EQ(wrapped.bottom, 2 * single.cy + 2);

    // Prefix characters are measured as they are.
    EXPECT_EQ(hint->CalcHintRect(500, "&&&", nullptr).right,
              reference.Canvas()->TextExtent("&&&").cx + 6);
}

TEST_F(QXTypesTest, LinesAreNavyThenBlackOnATransparentBackground) {
    const struct {
        String caption;
        std::vector<String> lines;
        std::vector<TColor> colours;
    } cases[] = {
        {"Only line", {"Only line"}, {clBlack}},
        {"Title\nTom & Jerry\nThird", {"Title", "Tom & Jerry", "Third"}, {clNavy, clBlack, clBlack}},
        {"Title\r\nSecond\r\n", {"Title", "Second"}, {clNavy, clBlack}},
    };
    for (const auto& c : cases) {
        auto hint = MakeHint<TQXCHintWindow>(c.caption, 120, 80);
        hint->Canvas()->Font()->SetName("DejaVu Serif");  // the owner's font, kept while painting
        TBitmap measure;
        measure.SetSize(1, 1);
        measure.Canvas()->Font()->Assign(hint->Canvas()->Font());
        const int lineHeight = measure.Canvas()->TextHeight("Title");

        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(hint.get(), &bitmap);
        std::vector<GdiTextCall> drawn;
        for (const auto& call : recorder.Calls())
            if (call.function == "DrawText" && !(call.flags & DT_CALCRECT)) drawn.push_back(call);
        ASSERT_EQ(drawn.size(), c.lines.size()) << c.caption;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE(c.caption + " line " + std::to_string(i));
            EXPECT_EQ(drawn[i].text, c.lines[i]);
            EXPECT_EQ(drawn[i].textColor, static_cast<DWORD>(c.colours[i]));
            // Ampersands of a cell's text are characters, as when the hint was measured.
            EXPECT_EQ(drawn[i].flags, static_cast<UINT>(DT_WORDBREAK | DT_NOPREFIX));
            EXPECT_EQ(drawn[i].bkMode, TRANSPARENT);
            EXPECT_EQ(drawn[i].fontName, "DejaVu Serif");
            // The client area lies inside the window's one-pixel border.
            EXPECT_EQ(drawn[i].rect, Rect(1, 1 + static_cast<int>(i) * (lineHeight + 1), 117, 77));
        }
    }
}

TEST_F(QXTypesTest, AWrappedLineMovesTheNextBelowAllItsRows) {
    const String first = "a rather long first line that wraps";
    auto hint = MakeHint<TQXCHintWindow>(first + "\nnext", 60, 120);
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(hint->Canvas()->Font());
    RECT wrapped = Rect(1, 1, 57, 117);
    const int firstHeight = DrawTextA(measure.Canvas()->Handle(), first.c_str(), -1, &wrapped,
                                      DT_WORDBREAK | DT_CALCRECT);
    ASSERT_GE(firstHeight, 2 * measure.Canvas()->TextHeight(first));  // it does wrap

    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(hint.get(), &bitmap);
    const auto next = recorder.Drawn("next");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].rect.top, 1 + firstHeight + 1);
}

TEST_F(QXTypesTest, BackgroundFadesTheWindowColourFromTheBottom) {
    const int w = 30, h = 20;
    auto cell = MakeHint<TQXCHintWindow>("", w, h);
    cell->SetColor(qxCurrentRowHintColor);
    auto grid = MakeHint<TQXHintWindow>("", w, h);
    grid->SetColor(qxCurrentRowHintColor);  // the grid's hint takes its own colour regardless
    auto system = MakeHint<TQXCHintWindow>("", w, h);
    system->SetColor(clBtnFace);  // a system colour is converted first

    const struct {
        TQXCHintWindow* hint;
        TColor expected;
    } cases[] = {{cell.get(), qxCurrentRowHintColor}, {grid.get(), qxHintColor}, {system.get(), ColorToRGB(clBtnFace)}};
    // The client area lies inside the window's one-pixel border.
    const int cw = w - 2, ch = h - 2;
    for (const auto& c : cases) {
        TBitmap bitmap;
        vclPaintControl(c.hint, &bitmap);
        auto expected = ExpectedBackground(c.expected, cw, ch);
        for (int y : {0, ch / 2, ch - 1})
            for (int x : {0, cw - 1})
                EXPECT_EQ(PixelAt(&bitmap, x + 1, y + 1), PixelAt(expected.get(), x, y)) << x << "," << y;
        // Lightest at the top, darkest at the bottom.
        EXPECT_NE(PixelAt(&bitmap, 1, 1), PixelAt(&bitmap, 1, ch));
    }
    EXPECT_EQ(grid->Color(), qxHintColor);
}

TEST_F(QXTypesTest, PaintHookPaintsInsteadOfTheHint) {
    for (bool gridHint : {false, true}) {
        SCOPED_TRACE(gridHint ? "TQXHintWindow" : "TQXCHintWindow");
        std::unique_ptr<TQXCHintWindow> hint;
        if (gridHint)
            hint = MakeHint<TQXHintWindow>("Title\nText", 40, 30);
        else
            hint = MakeHint<TQXCHintWindow>("Title\nText", 40, 30);
        hint->SetColor(qxCurrentRowHintColor);
        TObject* sender = nullptr;
        hint->PaintHook = [&](TObject* s) {
            sender = s;
            // The hook sees the canvas with the owner's font.
            EXPECT_EQ(hint->Canvas()->Font()->Name(), "DejaVu Sans");
        };
        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(hint.get(), &bitmap);
        EXPECT_EQ(sender, hint.get());
        EXPECT_TRUE(recorder.Drawn("Title").empty());
        EXPECT_TRUE(recorder.Drawn("Text").empty());
        for (int y : {1, 28})
            for (int x : {1, 38}) EXPECT_EQ(PixelAt(&bitmap, x, y), clWhite);
        EXPECT_EQ(hint->Color(), gridHint ? qxHintColor : qxCurrentRowHintColor);
    }
}

TEST_F(QXTypesTest, NCPaintDrawsTheRaisedOuterEdge) {
    auto hint = MakeHint<TQXCHintWindow>("", 20, 10);
    TBitmap bitmap;
    bitmap.SetSize(30, 20);  // larger than the window: the edge follows the window's size
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(Rect(0, 0, 30, 20));
    hint->NCPaint(bitmap.Canvas()->Handle());

    const TColor light = static_cast<TColor>(GetSysColor(COLOR_3DLIGHT));
    const TColor dark = static_cast<TColor>(GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(PixelAt(&bitmap, 5, 0), light);
    EXPECT_EQ(PixelAt(&bitmap, 0, 5), light);
    EXPECT_EQ(PixelAt(&bitmap, 5, 9), dark);
    EXPECT_EQ(PixelAt(&bitmap, 19, 5), dark);
    EXPECT_EQ(PixelAt(&bitmap, 5, 5), clWhite);
    EXPECT_EQ(PixelAt(&bitmap, 25, 15), clWhite);
}

// The framework's non-client painting frames every hint window, the cell hints included.
TEST_F(QXTypesTest, ShownCellHintsHaveARaisedEdge) {
    auto hint = MakeHint<TQXCHintWindow>("Cell");
    hint->ActivateHint(Rect(10, 10, 70, 26), "Cell");
    TBitmap bitmap;
    vclPaintControl(hint.get(), &bitmap);
    const TColor light = ColorToRGB(cl3DLight), dark = ColorToRGB(cl3DDkShadow);
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), light);
    EXPECT_EQ(PixelAt(&bitmap, 30, 0), light);
    EXPECT_EQ(PixelAt(&bitmap, 59, 10), dark);
    EXPECT_EQ(PixelAt(&bitmap, 30, 19), dark);
}

TEST_F(QXTypesTest, ReleasedHintKeepsTheObjectForTheNextHint) {
    auto hint = MakeHint<TQXCHintWindow>("");
    const TRect size = hint->CalcHintRect(300, "First hint", nullptr);
    hint->ActivateHint(Rect(50, 60, 50 + size.right, 60 + size.bottom), "First hint");
    EXPECT_TRUE(hint->HandleAllocated());
    EXPECT_TRUE(vclIsShown(hint.get()));
    EXPECT_EQ(hint->Caption(), "First hint");

    hint->ReleaseHandle();
    EXPECT_FALSE(hint->HandleAllocated());
    EXPECT_FALSE(vclIsShown(hint.get()));

    hint->ActivateHint(Rect(10, 10, 80, 30), "Second");
    EXPECT_TRUE(vclIsShown(hint.get()));
    EXPECT_EQ(hint->Caption(), "Second");
}

TEST_F(QXTypesTest, TheGridHintRaisesTheApplicationsOnHintWhenPainted) {
    auto hint = MakeHint<TQXHintWindow>("Title", 40, 20);
    TObject* sender = nullptr;
    Application->OnHint = [&](TObject* s) { sender = s; };
    TBitmap bitmap;
    vclPaintControl(hint.get(), &bitmap);
    Application->OnHint = nullptr;
    EXPECT_EQ(sender, hint.get());
}

// The check box, the radio button, the label and the caption button read their caption lines alike:
// a line added whole may carry breaks of its own, and every break of any kind is one CR LF.
TEST_F(QXTypesTest, EveryCaptionBreakBecomesOneCrLfInEveryControl) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* check = new TQXCheckBox(form.get());
    auto* radio = new TQXRadioButton(form.get());
    auto* label = new TQXLabel(form.get());
    for (TControl* control : std::initializer_list<TControl*>{check, radio, label}) control->SetParent(form.get());
    struct Case {
        const char* name;
        std::vector<String> lines;
        String text;
    };
    for (const Case& c : {Case{"lone CR", {"a\rb"}, "a\r\nb"},
                          Case{"lone LF", {"a\nb"}, "a\r\nb"},
                          Case{"CR LF inside a line", {"a\r\nb", "c"}, "a\r\nb\r\nc"},
                          Case{"LF CR is two breaks", {"a\n\rb"}, "a\r\n\r\nb"},
                          Case{"breaks at the ends trimmed", {"\r\n a\r", "", "b \r"}, "a\r\n\r\nb"},
                          Case{"no breaks", {"  one  "}, "one"}}) {
        SCOPED_TRACE(c.name);
        // Lines are added whole, as a form's streaming adds them: the list keeps their own breaks.
        TStringList lines;
        for (TStrings* list : {static_cast<TStrings*>(&lines), check->Caption(), radio->Caption(), label->Caption()}) {
            list->Clear();
            for (const String& line : c.lines) list->Add(line);
        }
        check->RefreshFcap();
        radio->RefreshFcap();
        EXPECT_EQ(qxCaptionText(&lines), c.text);
        EXPECT_EQ(TQXSpeedBtn::PreparedCaption(&lines), c.text);
        EXPECT_EQ(check->CaptionText(), c.text);
        EXPECT_EQ(radio->CaptionText(), c.text);
        EXPECT_EQ(label->CaptionText(), c.text);
    }
}
