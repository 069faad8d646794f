#include "zjlib/ZJFFontCombo.h"

#include "support/Harness.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <cstdlib>
#include <memory>

namespace {

// Installed wherever the program is built (tools/deps).
const String A = "DejaVu Sans", B = "Liberation Serif", C = "DejaVu Serif", D = "Liberation Mono", E = "DejaVu Sans Mono",
             F = "Liberation Sans";

class ZJFFontComboTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig = old;
        setenv("XDG_CONFIG_HOME", Scratch.Path().c_str(), 1);
        section = "ZJFFC-" + ChangeFileExt(ExtractFileName(ParamStr(0)), "") + "-fmTest-cbName";
    }
    void TearDown() override {
        form.reset();
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        AppTest::TearDown();
    }
    String IniFile() const { return Scratch.Path() + "/orbelin/ZJLib.ini"; }
    void Store(const String& value) {
        Scratch.Write("orbelin/ZJLib.ini", "[" + section + "]\nMRUStr=" + value + "\n");
    }
    String Stored() const { return TIniFile(IniFile()).ReadString(section, "MRUStr", "<none>"); }
    // A form holding the combo box as the form stream makes it: properties, then Loaded.
    void Make() {
        form.reset(Construct<TForm>(nullptr));
        form->SetName("fmTest");
        form->SetBounds(100, 100, 400, 300);
        combo = new TZJFFontCombo(form.get());
        combo->BeginLoading();
        combo->SetName("cbName");
        combo->SetParent(form.get());
        combo->SetBounds(4, 2, 145, 21);
        combo->EndLoading();
        combo->OnChange = [this](TObject*) { ++changes; };
        form->Show();
        Application->ProcessMessages();
    }
    void Close() {
        form.reset();
        combo = nullptr;
    }
    std::vector<String> Top(int count) const {
        std::vector<String> top;
        for (int i = 0; i < count && i < combo->Items()->Count(); ++i) top.push_back(combo->Items()->Strings(i));
        return top;
    }
    std::vector<String> Recent() const {
        std::vector<String> recent;
        for (int i = 0; i < combo->RecentFonts()->Count(); ++i) recent.push_back(combo->RecentFonts()->Strings(i));
        return recent;
    }

    String savedConfig, section;
    std::unique_ptr<TForm> form;
    TZJFFontCombo* combo = nullptr;
    int changes = 0;
};

}  // namespace

TEST_F(ZJFFontComboTest, Defaults) {
    Make();
    EXPECT_EQ(combo->Style(), csOwnerDrawFixed);
    EXPECT_EQ(combo->DropDownCount(), 12);
    EXPECT_EQ(combo->ItemHeight(), 15) << "the font's height and four";
    EXPECT_TRUE(combo->CellHints());
    EXPECT_EQ(combo->CellHintsTTColor(), static_cast<TColor>(0xFFD7D7));
    EXPECT_EQ(combo->HintFontSize(), 14);
    combo->SetHintFontSize(30);
    EXPECT_EQ(combo->HintFontSize(), 20);
    combo->SetHintFontSize(2);
    EXPECT_EQ(combo->HintFontSize(), 8);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_GE(combo->Items()->IndexOf("Arial"), 0);
    EXPECT_GE(combo->Items()->IndexOf(A), 0);
}

// The stored fonts come first in their order; choosing another from the full list puts it before
// them, and the list goes back to the file in that order.
TEST_F(ZJFFontComboTest, RecentFontsComeFirstAndAreWrittenBackMostRecentFirst) {
    Store(B + ";" + A);
    Make();
    const int fonts = combo->Items()->Count() - 2;
    EXPECT_EQ(Top(3), (std::vector<String>{B, A, combo->Items()->Strings(2)}));
    EXPECT_EQ(combo->Items()->IndexOf(B), 0);
    combo->SetFontName(C);
    EXPECT_EQ(Top(3), (std::vector<String>{C, B, A}));
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->GetFontName(), C);
    EXPECT_EQ(combo->Items()->Count(), fonts + 3) << "a copy at the top, the full list after";
    combo->SetFontName(A);
    EXPECT_EQ(Recent(), (std::vector<String>{A, C, B})) << "a recent font moves to the top";
    EXPECT_EQ(combo->Items()->Count(), fonts + 3);
    Close();
    EXPECT_EQ(Stored(), A + ";" + C + ";" + B);
}

// A sixth font drops the oldest; a stored list of seven stays whole, as the limit applies only
// when a font is added to exactly five.
TEST_F(ZJFFontComboTest, FiveRecentFontsAtMostWhileChoosingButALongerStoredListStays) {
    Store(A + ";" + B + ";" + C + ";" + D + ";" + E);
    Make();
    combo->SetFontName(F);
    EXPECT_EQ(Recent(), (std::vector<String>{F, A, B, C, D}));
    Close();
    EXPECT_EQ(Stored(), F + ";" + A + ";" + B + ";" + C + ";" + D);

    Store(A + ";" + B + ";" + C + ";" + D + ";" + E + ";" + F + ";Arial");
    Make();
    EXPECT_EQ(combo->RecentFonts()->Count(), 7);
    combo->SetFontName("MS Sans Serif");
    EXPECT_EQ(combo->RecentFonts()->Count(), 8);
    Close();
    EXPECT_EQ(Stored(), "MS Sans Serif;" + A + ";" + B + ";" + C + ";" + D + ";" + E + ";" + F + ";Arial");
}

// Names are matched in any case and kept as the list spells them; fonts no longer installed and
// repeated names are dropped when read, and so never written back.
TEST_F(ZJFFontComboTest, StoredNamesAreMatchedInAnyCaseAndUnknownOnesDropped) {
    Store("  dejavu sans;No Such Font;;DEJAVU SANS;liberation serif  ");
    Make();
    EXPECT_EQ(Recent(), (std::vector<String>{A, B}));
    combo->SetFontName("LIBERATION SERIF");
    EXPECT_EQ(combo->GetFontName(), B);
    EXPECT_EQ(Recent(), (std::vector<String>{B, A}));
    Close();
    EXPECT_EQ(Stored(), B + ";" + A);
}

// The fault mended: a name no item has clears the choice and is no recent font, whatever the
// number of recent fonts, and still raises OnChange.
TEST_F(ZJFFontComboTest, ANameNoItemHasClearsTheChoiceAndMovesNothing) {
    Store(A + ";" + B);
    Make();
    combo->SetFontName(B);
    const std::vector<String> before = Top(5);
    changes = 0;
    combo->SetFontName("No Such Font");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->GetFontName(), "");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Top(5), before);
    EXPECT_EQ(Recent(), (std::vector<String>{B, A}));
    const int last = combo->Items()->Count() - 1;
    combo->SetFontName(combo->Items()->Strings(last));
    EXPECT_EQ(combo->ItemIndex(), 0) << "the alphabetically last font, now the most recent";
}

// A letter typed changes nothing; OnKeyPress gets no character. Enter in the open list chooses
// (the chosen font moves up), Esc only closes.
TEST_F(ZJFFontComboTest, TypingChangesNothingAndEnterInTheListChooses) {
    Make();
    std::vector<char32_t> pressed;
    combo->OnKeyPress = [&](TObject*, char32_t& key) { pressed.push_back(key); };
    combo->SetFocus();
    vclTypeText(combo, "d");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(pressed, std::vector<char32_t>{0});

    combo->SetFontName(A);
    vclKey(combo, VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    vclKey(combo, VK_DOWN);
    vclKey(combo, VK_DOWN);
    const String chosen = combo->GetFontName();
    EXPECT_NE(chosen, A);
    EXPECT_EQ(Recent(), std::vector<String>{A}) << "nothing moves while the list is open";
    vclKey(combo, VK_RETURN, 0, U'\r');
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(Recent(), (std::vector<String>{chosen, A}));
    vclKey(combo, VK_F4);
    vclKey(combo, VK_DOWN);
    vclKey(combo, VK_ESCAPE, 0, 27);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(Recent(), (std::vector<String>{chosen, A}));
}

// TrueType fonts have a mark; raster fonts only with ShowDeviceBitmap; device fonts never. The
// last recent font has a grey line under it in the list, not in the field.
TEST_F(ZJFFontComboTest, MarksAndTheLineUnderTheRecentFonts) {
    Store(A);
    Make();
    combo->SetFontName(A);
    auto markPainted = [&](int index, bool field) {
        TBitmap bitmap;
        bitmap.SetSize(145, 15);
        DRAWITEMSTRUCT item;
        item.itemID = static_cast<UINT>(index);
        item.itemState = field ? odComboBoxEdit : 0;
        item.hDC = bitmap.Canvas()->Handle();
        item.rcItem = Rect(0, 0, 145, 15);
        combo->Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        int marked = 0;
        for (int y = 1; y < 12; ++y)
            for (int x = 1; x < 14; ++x)
                if (PixelAt(&bitmap, x, y) != ColorToRGB(combo->Color())) ++marked;
        const bool line = PixelAt(&bitmap, 20, 14) == 0x808080 && PixelAt(&bitmap, 144, 14) == 0x808080;
        return std::make_pair(marked > 0, line);
    };
    EXPECT_EQ(markPainted(0, false), std::make_pair(true, true));
    EXPECT_EQ(markPainted(0, true), std::make_pair(true, false)) << "no line in the field";
    EXPECT_EQ(markPainted(1, false), std::make_pair(true, false));
    static_cast<CItem*>(combo->Items()->Objects(1))->FontType = RASTER_FONTTYPE;
    EXPECT_FALSE(markPainted(1, false).first);
    combo->SetShowDeviceBitmap(true);
    EXPECT_TRUE(markPainted(1, false).first);
    static_cast<CItem*>(combo->Items()->Objects(1))->FontType = DEVICE_FONTTYPE;
    EXPECT_FALSE(markPainted(1, false).first);
}

// While the list is open the focused item's font shows beside the combo box, on the colour of its
// type; closing the list takes the preview away.
TEST_F(ZJFFontComboTest, ThePreviewShowsTheHighlightedFontBesideTheComboBox) {
    Make();
    combo->SetFontName(A);
    combo->SetDroppedDown(true);
    TBitmap bitmap;
    vclPaintControl(FindControl(combo->ListHandle()), &bitmap);
    HWND window = FindWindowA("TZJFGradientHint", nullptr);
    ASSERT_NE(window, nullptr);
    TWinControl* preview = FindControl(window);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(vclIsShown(preview));
    EXPECT_EQ(preview->Caption(), A + "\n XxYyZZ АаБбВв ");
    EXPECT_EQ(preview->Color(), static_cast<TColor>(0xFFD7D7)) << "a TrueType font's background";
    EXPECT_EQ(preview->Font()->Name(), A);
    EXPECT_EQ(preview->Font()->Size(), 14);
    const TPoint corner = combo->ClientToScreen(Point(combo->Width(), 0));
    EXPECT_EQ(Point(preview->Left(), preview->Top()), corner);
    EXPECT_GE(preview->Height(), combo->Height());
    combo->SetDroppedDown(false);
    EXPECT_FALSE(vclIsShown(preview));

    combo->SetCellHints(false);
    combo->SetDroppedDown(true);
    vclPaintControl(FindControl(combo->ListHandle()), &bitmap);
    EXPECT_FALSE(vclIsShown(preview));
    combo->SetDroppedDown(false);
}
