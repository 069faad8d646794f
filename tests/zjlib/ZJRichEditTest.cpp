#include "zjlib/ZJRichEdit.h"

#include "support/Harness.h"
#include "vcl/Clipbrd.h"

#include <memory>

namespace {

class ZJRichEditTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 300, 300);
        form->SetColor(clSilver);
        edit = new TZJRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 200, 100);
        form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        AppTest::TearDown();
    }
    TColor Pixel(int x, int y) {
        TBitmap bitmap;
        vclPaintControl(edit, &bitmap);
        return PixelAt(&bitmap, x, y);
    }

    std::unique_ptr<TForm> form;
    TZJRichEdit* edit = nullptr;
};

}  // namespace

// The word after the position, or the one it stands in, without the blanks after it; at the end of
// the text there is none, and nothing is written or selected.
TEST_F(ZJRichEditTest, FindWordTakesTheWordAtOrAfterThePosition) {
    edit->SetText("hello, world\r\nnext");
    struct Case {
        int position;
        int start, end;
    };
    const Case cases[] = {{0, 0, 5}, {3, 0, 5}, {5, 5, 6}, {6, 5, 6}, {8, 7, 12}, {12, 12, 14}, {16, 14, 18}};
    for (const Case& c : cases) {
        TCharRange range;
        EXPECT_TRUE(edit->FindWord(range, c.position, false)) << c.position;
        EXPECT_EQ(range.cpMin, c.start) << c.position;
        EXPECT_EQ(range.cpMax, c.end) << c.position;
    }
    edit->SetSelStart(2);
    TCharRange untouched{-5, -6};
    EXPECT_FALSE(edit->FindWord(untouched, 18, true));
    EXPECT_EQ(untouched.cpMin, -5);
    EXPECT_EQ(untouched.cpMax, -6);
    EXPECT_EQ(edit->SelStart(), 2);
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(edit->SelectWord(8), 7);
    EXPECT_EQ(edit->SelText(), "world");
    EXPECT_EQ(edit->SelectWord(18), -1);
}

TEST_F(ZJRichEditTest, RedoPasteAndGoTop) {
    String text;
    for (int line = 0; line < 60; ++line) text += "line " + std::to_string(line) + "\r\n";
    edit->SetText(text);
    edit->SetFocus();
    edit->SetSelStart(30);
    vclTypeText(edit, "x");
    EXPECT_FALSE(edit->GetCanRedo());
    vclKey(edit, 'Z', ssCtrl);
    EXPECT_TRUE(edit->GetCanRedo());
    edit->Redo();
    EXPECT_EQ(edit->Text(), text.substr(0, 30) + "x" + text.substr(30));
    Clipboard()->SetAsText("t");
    EXPECT_TRUE(edit->GetCanPaste());
    Clipboard()->Clear();
    EXPECT_FALSE(edit->GetCanPaste());
    edit->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), 0);
    edit->GoTop();
    EXPECT_EQ(edit->Perform(EM_GETFIRSTVISIBLELINE), 0);
    EXPECT_EQ(edit->SelStart(), 31) << "the caret stays";
}

// A flat border over the sunken edge; with Shadow the parent's colour outside it and the shadow along
// the bottom and right, unless the parent has the shadow's colour.
TEST_F(ZJRichEditTest, TheBorderIsFlatOrShadowed) {
    edit->SetFlatBorderColor(0x334455);
    edit->SetColor(clWhite);
    const int w = edit->Width(), h = edit->Height();
    EXPECT_EQ(Pixel(0, 50), 0x334455);
    EXPECT_EQ(Pixel(1, 50), ColorToRGB(clWhite));
    edit->SetShadow(true);
    edit->SetShadowColor(0x112233);
    EXPECT_EQ(Pixel(0, 50), ColorToRGB(clSilver));
    EXPECT_EQ(Pixel(1, 50), 0x334455);
    EXPECT_EQ(Pixel(w - 1, 50), 0x112233);
    EXPECT_EQ(Pixel(50, h - 1), 0x112233);
    EXPECT_EQ(Pixel(w - 1, 2), ColorToRGB(clSilver)) << "the shadow starts below the corner";
    form->SetColor(0x112233);
    EXPECT_EQ(Pixel(0, 50), 0x334455) << "no shadow on a parent of its colour";
    EXPECT_EQ(Pixel(w - 1, 50), 0x334455);
}

TEST_F(ZJRichEditTest, ItsOwnEventsAreRaised) {
    String events;
    edit->OnDblClick = [&](TObject*) { events += "dbl "; };
    edit->OnMouseEnter = [&](TObject*) { events += "enter "; };
    edit->OnMouseLeave = [&](TObject*) { events += "leave "; };
    vclMouseEnter(edit);
    vclDoubleClick(edit, 20, 20);
    vclMouseLeave(edit);
    edit->SetEnabled(false);
    vclMouseEnter(edit);
    EXPECT_EQ(events, "enter dbl leave ");
}
