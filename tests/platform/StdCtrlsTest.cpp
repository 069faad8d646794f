/*
 * Tests the standard controls on the Qt-backed VCL layer. For a label: its painting. For an edit:
 * its keys, text, clipboard, length limit, focus, mouse and caret. For a memo: its lines, keys,
 * wrapping and mouse. For a scroll bar: its range, steps and mouse release. Each test builds a
 * form, in a fixture or by itself, shows it, and drives the controls through the harness helpers
 * for keys, typing, clicks and painting. Several tests reach the Qt widget inside a control
 * through vclWidgetOf, then send it Qt events or read its settings to check that the toolkit side
 * agrees with the control. Painted output is read back pixel by pixel, or as the DrawText calls
 * that a TextRecorder collects.
 */
#include "vcl/StdCtrls.h"

#include "support/Harness.h"
#include "vcl/Bridge_p.h"
#include "vcl/Buttons.h"
#include "vcl/Clipbrd.h"
#include "win/Windows.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>

#include <memory>

namespace {

// Each test on this fixture makes its own form and holds it in a unique_ptr, so the form is
// deleted when the test ends.
class StdCtrlsTest : public AppTest {};

}  // namespace

TEST_F(StdCtrlsTest, LabelDrawsItsCaptionByAlignmentLayoutAndState) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(0, 0, 100, 40);
    label->Font()->SetName("DejaVu Sans");
    label->Font()->SetSize(9);
    label->Font()->SetColor(clNavy);
    label->SetCaption("Text");
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(label->Font());
    // The expected tops follow from this height, measured with the label's own font on a 1 by 1
    // bitmap, rather than from a fixed number.
    const int textHeight = measure.Canvas()->TextHeight("Text");

    struct Case {
        TAlignment alignment;
        TTextLayout layout;
        bool accel;
        UINT flags;
        int top;
    };
    // The label is 40 pixels high. tlBottom puts the text at 40 minus its height and tlCenter puts
    // it halfway by integer division, so a 15-pixel height gives 25 and 12. Turning ShowAccelChar
    // off adds DT_NOPREFIX.
    const Case cases[] = {
        {taLeftJustify, tlTop, true, DT_EXPANDTABS, 0},
        {taRightJustify, tlBottom, true, DT_EXPANDTABS | DT_RIGHT, 40 - textHeight},
        {taCenter, tlCenter, false, DT_EXPANDTABS | DT_CENTER | DT_NOPREFIX, (40 - textHeight) / 2},
    };
    for (const Case& c : cases) {
        label->SetAlignment(c.alignment);
        label->SetLayout(c.layout);
        label->SetShowAccelChar(c.accel);
        // Made inside the loop so that it holds only this paint's DrawText calls.
        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(label, &bitmap);
        const auto drawn = recorder.Drawn("Text");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].flags, c.flags);
        EXPECT_EQ(drawn[0].rect.top, c.top);
        EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(clNavy));
    }

    label->SetLayout(tlTop);
    label->SetEnabled(false);
    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(label, &bitmap);
    const auto drawn = recorder.Drawn("Text");
    // Disabled text is drawn twice: first in the highlight colour, shifted one pixel right and
    // down, then in the shadow colour at the label's own rectangle.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].textColor, static_cast<DWORD>(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(TRect(drawn[0].rect), TRect(1, 1, 101, 41));
    EXPECT_EQ(drawn[1].textColor, static_cast<DWORD>(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(TRect(drawn[1].rect), TRect(0, 0, 100, 40));
}

TEST_F(StdCtrlsTest, LabelFillsItsBackgroundUnlessTransparent) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(0, 0, 30, 20);
    label->SetColor(clLime);
    EXPECT_TRUE(label->ControlStyle() & csOpaque);
    TBitmap bitmap;
    vclPaintControl(label, &bitmap);
    // (29, 19) is the bottom-right pixel of the 30 by 20 label, so the fill must reach it.
    EXPECT_EQ(PixelAt(&bitmap, 29, 19), clLime);
    label->SetTransparent(true);
    EXPECT_FALSE(label->ControlStyle() & csOpaque);
    vclPaintControl(label, &bitmap);
    // Once Transparent is set, csOpaque is gone and the background is left unfilled.
    EXPECT_NE(PixelAt(&bitmap, 29, 19), clLime);
}


namespace {

// An edit that logs its key events and changes, and may swallow or replace typed characters.
class TLoggingEdit : public TEdit {
public:
    using TEdit::TEdit;
    // Each key-down and each change, in the order they arrive.
    std::vector<String> Log;
    // Sees each typed character before the edit does. Setting it to 0 swallows the character, and
    // any other value replaces it.
    std::function<void(char32_t&)> Filter;

protected:
    // Logs the virtual key code, then passes the key on.
    void KeyDown(WORD& key, TShiftState shift) override {
        Log.push_back("keydown " + std::to_string(key));
        TEdit::KeyDown(key, shift);
    }
    void KeyPress(char32_t& key) override {
        // Runs first, so the base KeyPress gets the filtered character.
        if (Filter) Filter(key);
        TEdit::KeyPress(key);
    }
    void Change() override {
        // Logs the text after it has changed, before the base Change runs.
        Log.push_back("change " + Text());
        TEdit::Change();
    }
};

class EditTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form = Construct<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        edit = new TLoggingEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 150, 21);
        form->Show();
        Application->ProcessMessages();
        // Empties the clipboard's text, so a paste never brings in text from an earlier test.
        Clipboard()->SetAsText("");
    }
    void TearDown() override {
        delete form;
        AppTest::TearDown();
    }
    void Type(const String& text) { vclTypeText(edit, text); }
    void Ctrl(char letter) { vclKey(edit, letter, ssCtrl); }
    TForm* form = nullptr;
    TLoggingEdit* edit = nullptr;
};

}  // namespace

TEST_F(EditTest, KeysComeDownThenAsCharactersWhichAFilterMaySwallowOrChange) {
    edit->Filter = [](char32_t& key) {
        if (key == U'x') key = 0;
        if (key == U'я') key = U'Я';
    };
    Type("axя");
    EXPECT_EQ(edit->Text(), "aЯ");
    // 'x' logs its key-down but no change, because the filter swallows it. 'я' shows no key-down
    // entry, only the change it makes.
    EXPECT_EQ(edit->Log, (std::vector<String>{"keydown 65", "change a", "keydown 88", "change aЯ"}));
    vclKey(edit, VK_BACK, 0, U'\b');
    EXPECT_EQ(edit->Text(), "a");
    // Backspace removed 'Я' and left the caret after 'a'.
    EXPECT_EQ(edit->SelStart(), 1);
}

TEST_F(EditTest, TheTextIsSetThroughWmSetTextWithAChangeAndTheCaretAtTheStart) {
    edit->SetText("Привет");
    // Setting the text logs one change for the whole text, not one per character.
    EXPECT_EQ(edit->Log, std::vector<String>{"change Привет"});
    EXPECT_EQ(edit->SelStart(), 0);
    char buffer[64] = {};
    // WM_GETTEXT counts bytes, and six Cyrillic letters take 12 UTF-8 bytes. The selection
    // positions below count characters instead.
    EXPECT_EQ(edit->Perform(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 12);
    EXPECT_STREQ(buffer, "Привет");
    edit->SetSelStart(2);
    edit->SetSelLength(3);
    EXPECT_EQ(edit->SelText(), "иве");
    edit->SetSelText("ИВЕ");
    EXPECT_EQ(edit->Text(), "ПрИВЕт");
    // The 150 by 21 edit loses 2 pixels on each side, which leaves 146 by 17.
    EXPECT_EQ(edit->ClientRect(), Rect(0, 0, 146, 17)) << "inside the sunken client edge";
}

// MaxLength counts characters and limits typing and pasting, never text set by code; the
// selection gives its room to what replaces it.
TEST_F(EditTest, MaxLengthLimitsWhatTheUserTypesOrPastesInCharacters) {
    edit->SetMaxLength(4);
    Type("абвгд");
    // The fifth letter is refused. Four two-byte letters fit, so the limit is not counted in
    // bytes.
    EXPECT_EQ(edit->Text(), "абвг");
    edit->SetText("аб");
    edit->SetSelStart(2);
    Clipboard()->SetAsText("12345");
    Ctrl('V');
    // Only 2 characters of room remain after "аб", so the paste is cut to "12".
    EXPECT_EQ(edit->Text(), "аб12");
    edit->SetSelStart(1);
    edit->SetSelLength(2);
    vclKey(edit, VK_INSERT, ssShift);
    // The selected "б1" gives its 2 characters back (4 - 4 + 2 = 2), so Shift+Insert puts "12" in
    // its place: "а" + "12" + "2".
    EXPECT_EQ(edit->Text(), "а122");
    edit->SetText("longer than four");
    EXPECT_EQ(edit->Text(), "longer than four");
}

TEST_F(EditTest, ClipboardKeysCopyCutAndPasteTheFirstLine) {
    edit->SetText("one two");
    edit->SetSelStart(0);
    edit->SetSelLength(3);
    Ctrl('C');
    EXPECT_EQ(Clipboard()->AsText(), "one");
    // End puts the caret after "two". Two Shift+Left then select "wo", and Shift+Home extends the
    // selection over all 7 characters.
    vclKey(edit, VK_END);
    vclKey(edit, VK_LEFT, ssShift);
    vclKey(edit, VK_LEFT, ssShift);
    EXPECT_EQ(edit->SelText(), "wo");
    vclKey(edit, VK_HOME, ssShift);
    EXPECT_EQ(edit->SelLength(), 7);
    Ctrl('X');
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(Clipboard()->AsText(), "one two");
    Clipboard()->SetAsText("first\r\nsecond");
    Ctrl('V');
    // Only the first line of a multi-line clipboard text is pasted into this one-line edit.
    EXPECT_EQ(edit->Text(), "first");

    edit->SetText("base");
    vclKey(edit, VK_END);
    Ctrl('V');
    EXPECT_EQ(edit->Text(), "basefirst");
    // The whole paste is undone in a single step.
    Ctrl('Z');
    EXPECT_EQ(edit->Text(), "base");
}

TEST_F(EditTest, AReadOnlyEditIsCopiedButNeverChanged) {
    edit->SetText("fixed");
    edit->SetReadOnly(true);
    edit->SelectAll();
    Clipboard()->SetAsText("other");
    // Typing, pasting, cutting, Delete and Backspace are each tried. None may change the text, and
    // the cut may not change the clipboard.
    Type("x");
    Ctrl('V');
    Ctrl('X');
    vclKey(edit, VK_DELETE);
    vclKey(edit, VK_BACK, 0, U'\b');
    EXPECT_EQ(edit->Text(), "fixed");
    EXPECT_EQ(Clipboard()->AsText(), "other");
    Ctrl('C');
    EXPECT_EQ(Clipboard()->AsText(), "fixed");
}

TEST_F(EditTest, TabIntoAnAutoSelectEditSelectsItsText) {
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 40, 100, 21);
    edit->SetText("all of it");
    edit->SetFocus();
    vclKey(edit, VK_TAB);
    ASSERT_TRUE(other->Focused());
    vclKey(other, VK_TAB);
    ASSERT_TRUE(edit->Focused());
    // AutoSelect selected all 9 characters when Tab brought the focus back.
    EXPECT_EQ(edit->SelLength(), 9);
    edit->SetAutoSelect(false);
    edit->SetSelStart(3);
    vclKey(edit, VK_TAB);
    vclKey(other, VK_TAB);
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(edit->SelStart(), 3) << "the caret stays where it was";
}

TEST(Clipboard, HoldsTextOrAPictureUntilReplaced) {
    // This test has no fixture. Static storage keeps argc and argv alive after InitApplication
    // returns.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    InitApplication(argc, argv);
    Clipboard()->SetAsText("Текст");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard()->AsText(), "Текст");
    TBitmap picture;
    picture.SetSize(4, 4);
    Clipboard()->Assign(&picture);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    // Assigning a picture removes the text format, so AsText gives an empty string.
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard()->AsText(), "");
    Clipboard()->Clear();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
}

// The mouse over the toolkit's line inside the edit reaches the control at client coordinates.
TEST_F(EditTest, TheMouseInTheLineReachesTheControl) {
    std::vector<TPoint> downs;
    int clicks = 0;
    edit->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { downs.push_back(Point(x, y)); };
    edit->OnClick = [&](TObject*) { ++clicks; };
    auto* line = vclWidgetOf(edit)->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const QPointF at(5, 6);
    // A move, a press and a release at the same point, in that order. Only the press may reach
    // OnMouseDown, and the press and release together make one OnClick.
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, line->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(line, &event);
    }
    EXPECT_EQ(downs, std::vector<TPoint>{Point(5, 6)}) << "the line lies at the client area's origin";
    EXPECT_EQ(clicks, 1);
}

TEST_F(EditTest, TheSelectionShowsWhileUnfocusedOnlyWithoutHideSelection) {
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 40, 100, 21);
    edit->SetText("MMMMMMMM");
    edit->SelectAll();
    other->SetFocus();
    Application->ProcessMessages();
    auto highlighted = [&] {
        TBitmap bitmap;
        vclPaintControl(edit, &bitmap);
        // Scans row 10 from x 2 to 59 for any pixel in the highlight colour.
        for (int x = 2; x < 60; ++x)
            if (PixelAt(&bitmap, x, 10) == ColorToRGB(clHighlight)) return true;
        return false;
    };
    // The focus has moved to other, and HideSelection is as the edit was constructed, so the
    // selection must not show.
    EXPECT_FALSE(highlighted());
    edit->SetHideSelection(false);
    EXPECT_TRUE(highlighted());
}

// The caret a window owns shows in its line at its width, and not while hidden; without one the
// line shows its own.
TEST_F(EditTest, TheCaretTheWindowOwnsShowsInItsLine) {
    auto* line = vclWidgetOf(edit)->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    auto caretWidth = [&] { return line->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, line); };
    const int own = caretWidth();
    // The 3 by 14 caret owned by the edit's window takes over from the line's own caret, whose
    // width was saved in own.
    ASSERT_TRUE(CreateCaret(edit->Handle(), nullptr, 3, 14));
    EXPECT_EQ(caretWidth(), 0) << "a new caret is hidden";
    GUITHREADINFO info;
    ASSERT_TRUE(GetGUIThreadInfo(0, &info));
    EXPECT_EQ(info.hwndCaret, edit->Handle());
    // A new caret sits at the client origin.
    EXPECT_EQ(TRect(info.rcCaret), Rect(0, 0, 3, 14));
    EXPECT_EQ(info.flags & GUI_CARETBLINKING, 0u);
    ShowCaret(edit->Handle());
    EXPECT_EQ(caretWidth(), 3);
    // The caret is hidden twice, so the first ShowCaret after this cancels only one hiding.
    HideCaret(edit->Handle());
    HideCaret(edit->Handle());
    ShowCaret(edit->Handle());
    EXPECT_EQ(caretWidth(), 0) << "each hiding needs its showing";
    ShowCaret(edit->Handle());
    ASSERT_TRUE(GetGUIThreadInfo(0, &info));
    // The caret counts as blinking only once it is actually visible.
    EXPECT_NE(info.flags & GUI_CARETBLINKING, 0u);
    DestroyCaret();
    // Destroying the caret gives the line back its own width, and the thread then has no caret
    // window.
    EXPECT_EQ(caretWidth(), own);
    ASSERT_TRUE(GetGUIThreadInfo(0, &info));
    EXPECT_EQ(info.hwndCaret, nullptr);
}

TEST_F(EditTest, TheFormattingRectangleKeepsTheLineToPartOfTheClientArea) {
    auto* line = vclWidgetOf(edit)->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    RECT rect = Rect(0, 0, 120, 30);
    // EM_SETRECTNP sets a 120 by 30 formatting rectangle at the client origin. Its 30 pixels are
    // more than the client height.
    edit->Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
    Application->ProcessMessages();
    const TPoint origin = edit->ClientOrigin();
    const QPoint at = line->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(Point(at.x(), at.y()), origin);
    EXPECT_EQ(line->width(), 120);
    EXPECT_EQ(line->height(), edit->ClientHeight()) << "never beyond the client area";
}

// A multi-line edit takes Enter and Esc itself.
TEST_F(EditTest, AMultiLineStyleWantsAllKeys) {
    class TMultiLineEdit : public TEdit {
    public:
        using TEdit::TEdit;

    protected:
        void CreateParams(TCreateParams& params) override {
            TEdit::CreateParams(params);
            // Adding ES_MULTILINE to the window style is what makes WM_GETDLGCODE claim all keys.
            params.Style |= ES_MULTILINE;
        }
    };
    auto* multi = new TMultiLineEdit(form);
    multi->SetParent(form);
    EXPECT_EQ(edit->Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
    EXPECT_NE(multi->Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
}

// ---------------------------------------------------------------------------------------------
// TMemo

namespace {

// A 150 by 80 memo that counts its OnChange calls in changes and has the focus when each test
// starts. The form lives in a unique_ptr and is deleted with the fixture.
class MemoTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        memo = new TMemo(form.get());
        memo->SetParent(form.get());
        memo->SetBounds(10, 10, 150, 80);
        memo->OnChange = [this](TObject*) { ++changes; };
        form->Show();
        Application->ProcessMessages();
        memo->SetFocus();
    }
    // The memo's Qt text widget. findChild gives null if there is none, so the tests assert before
    // using it.
    QPlainTextEdit* Lines() { return vclWidgetOf(memo)->findChild<QPlainTextEdit*>(); }
    std::unique_ptr<TForm> form;
    TMemo* memo = nullptr;
    int changes = 0;
};

}  // namespace

// The text keeps "\r\n" between lines whatever breaks it was given, and positions count both
// characters; Lines shows the same text line by line.
TEST_F(MemoTest, LinesAreSeparatedByCrLfInTheTextAndListedByLines) {
    memo->SetText("one\ntwo\rthree\r\n");
    EXPECT_EQ(memo->Text(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(memo->Lines()->Count(), 3) << "a final line break makes no empty line";
    EXPECT_EQ(memo->Lines()->Strings(1), "two");
    memo->Lines()->Insert(1, "new");
    memo->Lines()->Delete(0);
    EXPECT_EQ(memo->Text(), "new\r\ntwo\r\nthree");
    // Index 3 is past the three lines.
    EXPECT_THROW(memo->Lines()->Strings(3), EStringListError);

    changes = 0;
    memo->Lines()->SetText("a\nb\n");
    // Unlike memo->SetText above, Lines()->SetText drops the final line break.
    EXPECT_EQ(memo->Text(), "a\r\nb");
    EXPECT_EQ(changes, 1) << "the whole text at once";

    memo->SetSelStart(3);
    memo->SetSelLength(1);
    EXPECT_EQ(memo->SelText(), "b");
    EXPECT_EQ(memo->CaretPos(), Point(1, 1));
    memo->Lines()->Clear();
    EXPECT_EQ(memo->Lines()->Count(), 0);
}

TEST_F(MemoTest, EnterTypesALineBreakAndTabATabOnlyWhenWanted) {
    vclTypeText(memo, "ab");
    vclKey(memo, VK_RETURN, 0, U'\r');
    vclTypeText(memo, "c");
    EXPECT_EQ(memo->Text(), "ab\r\nc");
    EXPECT_EQ(memo->SelStart(), 5);
    EXPECT_EQ(memo->CaretPos(), Point(1, 1));
    vclKey(memo, VK_UP);
    // Up keeps column 1, which is after "a", so the Backspace that follows removes "a".
    EXPECT_EQ(memo->CaretPos(), Point(1, 0));
    vclKey(memo, VK_BACK, 0, U'\b');
    EXPECT_EQ(memo->Text(), "b\r\nc");

    memo->SetWantTabs(true);
    vclKey(memo, VK_TAB, 0, U'\t');
    EXPECT_EQ(memo->Text(), "\tb\r\nc");
    ASSERT_TRUE(memo->Focused());

    memo->SetWantReturns(false);
    memo->SetWantTabs(false);
    auto* next = new TEdit(form.get());
    next->SetParent(form.get());
    next->SetBounds(10, 100, 100, 21);
    // With WantReturns off, Enter must leave the text as it was.
    vclKey(memo, VK_RETURN, 0, U'\r');
    EXPECT_EQ(memo->Text(), "\tb\r\nc");
    vclKey(memo, VK_TAB, 0, U'\t');
    EXPECT_TRUE(next->Focused()) << "Tab moves on";
    vclKey(next, VK_TAB, ssShift, U'\t');
    ASSERT_TRUE(memo->Focused());
    EXPECT_EQ(memo->SelLength(), 0) << "a memo selects nothing when it takes the focus";
}

// Both scroll bars switch wrapping off, as the system's memo scrolls its lines then.
TEST_F(MemoTest, LinesWrapAtTheWidthUnlessAHorizontalScrollBarIsAskedFor) {
    // Both scroll bars turn wrapping off even with WordWrap set. WordWrap off turns wrapping off
    // with only a vertical bar.
    struct Case {
        const char* name;
        TScrollStyle bars;
        bool wordWrap;
        bool wraps, horizontal, vertical;
    } cases[] = {
        {"WordWrap", ssNone, true, true, false, false},
        {"Vertical", ssVertical, true, true, false, true},
        {"Both", ssBoth, true, false, true, true},
        {"NoWordWrap", ssVertical, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memo->SetScrollBars(c.bars);
        memo->SetWordWrap(c.wordWrap);
        QPlainTextEdit* lines = Lines();
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->lineWrapMode() == QPlainTextEdit::WidgetWidth, c.wraps);
        EXPECT_EQ(lines->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.horizontal);
        EXPECT_EQ(lines->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.vertical);
    }
}

// The mouse over the lines (the toolkit's viewport) reaches the control at client coordinates,
// after the edit has placed its caret.
TEST_F(MemoTest, TheMouseInTheLinesReachesTheControl) {
    memo->SetText("first\r\nsecond");
    std::vector<TPoint> downs;
    memo->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { downs.push_back(Point(x, y)); };
    QWidget* viewport = Lines()->viewport();
    // (40, 30) in the memo's widget, mapped into the viewport, so the press lands at a known
    // client point.
    const QPoint at = viewport->mapFrom(vclWidgetOf(memo), QPoint(40, 30));
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    EXPECT_EQ(downs, std::vector<TPoint>{Point(38, 28)}) << "inside the two-pixel client edge";
}

TEST_F(StdCtrlsTest, ScrollBarKeepsItsPositionInTheRangeAndTellsEachChangeOnce) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    auto* bar = new TScrollBar(form.get());
    bar->SetParent(form.get());
    // A new bar is horizontal, with the system's horizontal scroll bar height. Once vertical, its
    // width takes that value and its height becomes 121.
    EXPECT_EQ(bar->Height(), GetSystemMetrics(SM_CYHSCROLL));
    bar->SetKind(sbVertical);
    EXPECT_EQ(bar->Width(), GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(bar->Height(), 121);
    std::vector<int> changes;
    bar->OnChange = [&](TObject*) { changes.push_back(bar->Position()); };

    struct Case {
        const char* name;
        int position, min, max, page;
        int expected;
    };
    // With a page, the last position is Max - Page + 1, so 100 - 20 + 1 = 81. A range of 50..60
    // lifts a position of 10 to 50.
    const Case cases[] = {
        {"within the range", 40, 0, 100, 0, 40},
        {"below the range", -5, 0, 100, 0, 0},
        {"up to Max without a page", 500, 0, 100, 0, 100},
        {"a page leaves the last positions", 500, 0, 100, 20, 81},
        {"a range moved past the position", 10, 50, 60, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from position 0 in 0..100, with the page set before the range, so the
        // clamp being checked comes from the final SetParams.
        bar->SetParams(0, 0, 100);
        bar->SetPageSize(c.page);
        bar->SetParams(c.position, c.min, c.max);
        EXPECT_EQ(bar->Position(), c.expected);
    }
    changes.clear();
    bar->SetParams(0, 0, 100);
    bar->SetPageSize(0);
    bar->SetPosition(30);
    bar->SetPosition(30);
    bar->SetMax(20);
    // Resetting from the last case's 50 to 0 reports 0. The repeated 30 reports nothing, and
    // SetMax(20) pulls 30 down and reports 20.
    EXPECT_EQ(changes, (std::vector<int>{0, 30, 20}));
}

// Every press on a scroll bar ends with its release, wherever the mouse is let go: the bar hears
// of the release, gives the mouse back, and the next click reaches a button beside it.
TEST_F(StdCtrlsTest, EveryPressOnAScrollBarEndsWithItsReleaseAndFreesTheMouse) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 120);
    auto* bar = new TScrollBar(form.get());
    bar->SetParent(form.get());
    bar->SetBounds(0, 0, 216, 16);
    // The 216 pixels hold two 16-pixel arrows and a 184-pixel track. 1100 positions with a page of
    // 100 leave 1000 positions for the thumb's 168 free pixels.
    bar->SetParams(0, 0, 1099);
    bar->SetPageSize(100);
    bar->SetSmallChange(16);
    bar->SetLargeChange(100);
    auto* button = new TSpeedButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(0, 40, 75, 25);
    int releases = 0, clicks = 0;
    bar->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++releases; };
    button->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    struct Case {
        const char* name;
        TPoint press, release;
        int position;
    };
    // The thumb of a page of the 1100 positions is 16 pixels long, right after the first arrow.
    const Case cases[] = {
        {"an arrow", Point(210, 8), Point(210, 8), 16},
        {"the track", Point(190, 8), Point(190, 8), 100},
        {"the thumb dragged", Point(24, 8), Point(24 + 84, 8), 500},
        {"a press let go outside the window", Point(190, 8), Point(400, 300), 100},
    };
    // The 84-pixel drag moves 84 * 1000 / 168 = 500 positions. A press on the track at 190 pages
    // once by LargeChange, even when the mouse is let go outside the window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case, so each expected position counts from 0.
        bar->SetPosition(0);
        releases = clicks = 0;
        vclMouseDown(bar, mbLeft, c.press.x, c.press.y);
        vclMouseMove(bar, c.release.x, c.release.y);
        vclMouseUp(bar, mbLeft, c.release.x, c.release.y);
        EXPECT_EQ(bar->Position(), c.position);
        EXPECT_EQ(releases, 1);
        // The bar must not keep the mouse captured, wherever the release happened.
        EXPECT_TRUE(MouseIsFree());
        vclClick(button, 10, 10);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(bar->Position(), c.position) << "the click elsewhere leaves the bar alone";
    }
}

TEST_F(StdCtrlsTest, ScrollBarStepsByItsChangesAndFollowsTheThumb) {
    std::unique_ptr<TForm> form(Construct<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 100);
    auto* bar = new TScrollBar(form.get());
    bar->SetParent(form.get());
    bar->SetBounds(0, 0, 216, 16);
    bar->SetParams(100, 0, 1099);
    bar->SetPageSize(100);
    bar->SetSmallChange(16);
    bar->SetLargeChange(100);
    form->Show();
    // Arrows at both ends, 16 pixels each; the track between them.
    vclClick(bar, 5, 8);
    // The left arrow at x 5 steps back by SmallChange, from 100 to 84. The right arrow at 210
    // steps forward to 100, and the track at 190, right of the thumb, pages to 200.
    EXPECT_EQ(bar->Position(), 84);
    vclClick(bar, 210, 8);
    EXPECT_EQ(bar->Position(), 100);
    vclClick(bar, 190, 8);
    EXPECT_EQ(bar->Position(), 200);
    // The thumb (16 pixels, a page of the 1100 positions along the 184 pixels of track) dragged
    // past the end reaches the last position.
    const int thumb = 16 + (184 - 16) * 200 / 1000;
    // The thumb starts at 16 + 168 * 200 / 1000 = 49 by integer division, and pressing 8 pixels in
    // grabs its middle. A drag 400 pixels on clamps at the last position, 1099 - 100 + 1 = 1000.
    vclMouseDown(bar, mbLeft, thumb + 8, 8);
    vclMouseMove(bar, thumb + 400, 8);
    vclMouseUp(bar, mbLeft, thumb + 400, 8);
    EXPECT_EQ(bar->Position(), 1000);
    // The track position wider than a message's word arrives whole.
    bar->SetParams(0, 0, 200000);
    bar->SetPageSize(1000);
    vclMouseDown(bar, mbLeft, 20, 8);
    vclMouseMove(bar, 400, 8);
    vclMouseUp(bar, mbLeft, 400, 8);
    // The last position is 200000 - 1000 + 1 = 199001, beyond the 65535 that a 16-bit word can
    // carry.
    EXPECT_EQ(bar->Position(), 199001);
}
