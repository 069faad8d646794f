#include "qxlib/QXMenus.h"

#include "qxlib/Nclr.h"
#include "support/Harness.h"
#include "vcl/ImgList.h"

#include <functional>

namespace {

constexpr TColor Fuchsia = 0xFF00FF;     // the test image's background
constexpr TColor LightGrey = 0xC8C8C8;   // luminance 200
constexpr TColor NearWhite = 0xF8F8F8;   // luminance 248

// The colour a fill paints at (x, y) of a width x height area of its own.
TColor FillPixel(int width, int height, int x, int y, const std::function<void(HDC)>& fill) {
    TBitmap board;
    board.SetSize(width, height);
    fill(board.Canvas()->Handle());
    return PixelAt(&board, x, y);
}

TColor Grey(int value) { return static_cast<TColor>(RGB(value, value, value)); }

class QXMenusTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form = Construct<TForm>(Application);
        form->SetBounds(0, 0, 400, 300);
        menu = new TQXMainMenu(form);
        top = Item("&File");
        menu->Items()->Add(top);
        form->SetMenu(menu);
        popup = new TQXPopupMenu(form);
    }
    void TearDown() override {
        delete form;
        AppTest::TearDown();
    }
    TMenuItem* Item(const String& caption, TMenuItem* parent = nullptr) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        if (parent) parent->Add(item);
        return item;
    }
    // A 16 x 16 image on Fuchsia: a black block at 4..11, a row of near white at y 1 and a light
    // grey row at y 14.
    TImageList* Images() {
        auto* images = new TImageList(form);
        TBitmap picture;
        picture.SetSize(16, 16);
        TCanvas* c = picture.Canvas();
        c->Brush()->SetColor(Fuchsia);
        c->FillRect(Rect(0, 0, 16, 16));
        c->Brush()->SetColor(clBlack);
        c->FillRect(Rect(4, 4, 12, 12));
        c->Brush()->SetColor(NearWhite);
        c->FillRect(Rect(2, 1, 14, 2));
        c->Brush()->SetColor(LightGrey);
        c->FillRect(Rect(2, 14, 14, 15));
        images->AddMasked(&picture, Fuchsia);
        return images;
    }
    // Paints the popup with hot as the entry under the mouse and answers the entry's rectangle.
    TRect PaintPopup(TMenuItem* item, TMenuItem* hot = nullptr) {
        vclPaintSubMenu(popup->Items(), &bitmap, hot);
        return vclMenuItemRect(item);
    }
    TColor At(int x, int y) { return PixelAt(&bitmap, x, y); }
    int ImageTop(const TRect& r) { return r.top + std::max(1, (r.Height() - 16) / 2); }

    TForm* form = nullptr;
    TQXMainMenu* menu = nullptr;
    TMenuItem* top = nullptr;
    TQXPopupMenu* popup = nullptr;
    TBitmap bitmap;
};

}  // namespace

TEST_F(QXMenusTest, BothMenusStartOwnerDrawnWithTheirColours) {
    auto check = [](auto* m) {
        EXPECT_TRUE(m->OwnerDraw());
        const std::pair<TColor, TColor> colours[] = {
            {m->ColorDisableItem(), 0x9A9A9A},       {m->ColorEnableItem(), clBlack},
            {m->ColorSelectedItem(), clBlack},       {m->ColorCheckedItem(), 0xE7CFCF},
            {m->ColorCheckedItemBorder(), 0xC08080}, {m->ColorShortCut(), clGray},
            {m->IconBarColor(), 0xDADADA},           {m->IconShadowColor(), 0xC8AFA6},
            {m->SeparatorColor(), clSilver},         {m->SelectBarColor(), 0xD2BDB5},
            {m->SelectBarBorderColor(), 0xC08080},   {m->StandardCheckGradientColor(), 0xDADADA},
            {m->StandardCheckBorderColor(), 0xC08080}, {m->StandardCheckMarkColor(), clNavy},
        };
        for (std::size_t i = 0; i < std::size(colours); ++i)
            EXPECT_EQ(colours[i].first, colours[i].second) << "colour " << i;
        EXPECT_EQ(m->GrayScale(), 20);
    };
    check(menu);
    check(popup);
}

TEST_F(QXMenusTest, MainMenuHooksEveryItemButLeavesTheBarsMeasure) {
    TMenuItem* open = Item("&Open", top);
    TMenuItem* recent = Item("Recent", top);
    TMenuItem* deep = Item("a.fr3", recent);
    EXPECT_TRUE(top->OnAdvancedDrawItem);
    EXPECT_FALSE(top->OnMeasureItem) << "menu-bar items keep the toolkit's measure";
    for (TMenuItem* item : {open, recent, deep}) {
        EXPECT_TRUE(item->OnAdvancedDrawItem) << item->Caption();
        EXPECT_TRUE(item->OnMeasureItem) << item->Caption();
    }

    // A handler the form sets is replaced at the next change of the items.
    bool formHandlerRan = false;
    deep->OnMeasureItem = [&](TObject*, TCanvas*, int&, int&) { formHandlerRan = true; };
    deep->SetCaption("b.fr3");
    int width = 50, height = 20;
    deep->OnMeasureItem(deep, nullptr, width, height);
    EXPECT_FALSE(formHandlerRan);
    EXPECT_EQ(height, 24);
}

TEST_F(QXMenusTest, LoadedHooksTheItemsOfBothMenus) {
    for (TMenu* m : std::initializer_list<TMenu*>{menu, popup}) {
        m->BeginLoading();
        TMenuItem* parent = m == menu ? top : m->Items();
        TMenuItem* item = Item("Item", parent);
        TMenuItem* sub = Item("Sub", item);
        bool formHandlerRan = false;
        for (TMenuItem* i : {item, sub}) {
            i->OnMeasureItem = [&](TObject*, TCanvas*, int&, int&) { formHandlerRan = true; };
            i->OnAdvancedDrawItem = [&](TObject*, TCanvas*, TRect, TOwnerDrawState) { formHandlerRan = true; };
        }
        m->EndLoading();
        TBitmap scratch;
        scratch.SetSize(60, 20);
        for (TMenuItem* i : {item, sub}) {
            int width = 50, height = 20;
            i->OnMeasureItem(i, scratch.Canvas(), width, height);
            EXPECT_EQ(height, 24);
            i->OnAdvancedDrawItem(i, scratch.Canvas(), Rect(0, 0, 60, 20), 0);
        }
        EXPECT_FALSE(formHandlerRan) << (m == menu ? "main menu" : "popup menu");
    }
}

TEST_F(QXMenusTest, MeasureAddsToTheToolkitsSize) {
    TBitmap scratch;
    scratch.SetSize(1, 1);
    TCanvas* canvas = scratch.Canvas();
    struct Case {
        const char* caption;
        bool withImages;
        bool shortCut;
        bool subItems;
        int addWidth;
        int addHeight;
    } cases[] = {
        {"Plain", false, false, false, 10, 4}, {"Save", false, true, false, 30, 4},
        {"More", false, false, true, 30, 4},   {"-", false, true, false, 0, 0},
        {"Plain", true, false, false, 0, 4},   {"Save", true, true, false, 20, 4},
        {"More", true, false, true, 20, 4},
    };
    for (const Case& c : cases) {
        for (TMenu* m : std::initializer_list<TMenu*>{menu, popup}) {
            m->SetImages(c.withImages ? Images() : nullptr);
            TMenuItem* parent = m == menu ? top : m->Items();
            TMenuItem* item = Item(c.caption, parent);
            if (c.shortCut) item->SetShortCut(ShortCut('S', 4));
            if (c.subItems) Item("Sub", item);
            int width = 0, height = 0;
            item->MeasureItem(canvas, width, height);
            int qxWidth = width, qxHeight = height;
            item->OnMeasureItem(item, canvas, qxWidth, qxHeight);
            EXPECT_EQ(qxWidth - width, c.addWidth) << c.caption << " images " << c.withImages;
            EXPECT_EQ(qxHeight - height, c.addHeight) << c.caption << " images " << c.withImages;
            delete item;
        }
    }
}

TEST_F(QXMenusTest, PaintedEntriesTakeTheMeasuredHeight) {
    TMenuItem* item = Item("&Open", popup->Items());
    TBitmap scratch;
    scratch.SetSize(1, 1);
    int width = 0, height = 0;
    item->MeasureItem(scratch.Canvas(), width, height);
    TRect r = PaintPopup(item);
    EXPECT_EQ(r.Height(), height + 4);
    EXPECT_GE(r.Width(), width + 10);
}

TEST_F(QXMenusTest, NormalItemWithImagesShowsIconBarImageTextAndShortCut) {
    popup->SetImages(Images());
    popup->SetColorEnableItem(clMaroon);
    TMenuItem* save = Item("&Save", popup->Items());
    save->SetImageIndex(0);
    save->SetShortCut(ShortCut('S', 4));
    TMenuItem* other = Item("Other", popup->Items());
    other->SetDefault(true);
    TextRecorder texts;
    TRect r = PaintPopup(save);
    const int w = 16 + 16;
    const int mid = r.top + r.Height() / 2;

    // Icon bar: faded from IconBarColor at the left to nearly white at R.Left + W - 3.
    auto bar = [&](int x) {
        return FillPixel(w - 2, r.Height(), x, 0, [&](HDC dc) {
            qxFillLightGradientHorz(dc, 0, 0, w - 2, r.Height(), 0xDADADA, false, false);
        });
    };
    EXPECT_EQ(At(r.left, r.top), bar(0));
    EXPECT_EQ(At(r.left + w - 3, r.bottom - 1), bar(w - 3));
    EXPECT_NE(bar(0), bar(w - 3));
    EXPECT_EQ(At(r.left + w - 2, mid), clWhite);
    EXPECT_EQ(At(r.right - 1, mid), clWhite);

    // The image at (R.Left + 4, R.Top + o); its background is left out.
    const int imageTop = ImageTop(r);
    EXPECT_EQ(At(r.left + 4 + 4, imageTop + 4), clBlack);
    EXPECT_EQ(At(r.left + 4 + 11, imageTop + 11), clBlack);
    EXPECT_EQ(At(r.left + 4 + 12, imageTop + 12), bar(16)) << "transparent part shows the icon bar";

    auto caption = texts.Drawn("&Save");
    ASSERT_FALSE(caption.empty());
    EXPECT_EQ(caption.back().rect.left, r.left + w);
    EXPECT_EQ(caption.back().rect.right, r.right);
    EXPECT_EQ(caption.back().flags, DT_SINGLELINE | DT_VCENTER);
    EXPECT_EQ(caption.back().textColor, static_cast<DWORD>(clMaroon));
    EXPECT_EQ(caption.back().bkMode, TRANSPARENT);
    EXPECT_FALSE(caption.back().bold);
    auto shortCut = texts.Drawn("Ctrl+S");
    ASSERT_FALSE(shortCut.empty());
    EXPECT_EQ(shortCut.back().rect.right, r.right - 12);
    EXPECT_EQ(shortCut.back().rect.left, r.left);
    EXPECT_EQ(shortCut.back().flags, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    EXPECT_EQ(shortCut.back().textColor, static_cast<DWORD>(clGray));
    auto bold = texts.Drawn("Other");
    ASSERT_FALSE(bold.empty());
    EXPECT_TRUE(bold.back().bold) << "the default item is bold";
}

TEST_F(QXMenusTest, HotItemGetsTheSelectionBarAndAShadowedImage) {
    popup->SetImages(Images());
    popup->SetColorSelectedItem(clGreen);
    TMenuItem* first = Item("First", popup->Items());
    TMenuItem* hot = Item("Hot", popup->Items());
    hot->SetImageIndex(0);
    TextRecorder texts;
    TRect r = PaintPopup(hot, hot);

    auto barRow = [&](int y) {
        return FillPixel(r.Width(), r.Height(), 5, y, [&](HDC dc) {
            qxFillLightGradientVert(dc, 0, 0, r.Width(), r.Height(), 0xD2BDB5, false, false);
        });
    };
    // The bar fades from the top and covers the icon bar too.
    EXPECT_EQ(At(r.right - 3, r.top + 1), barRow(1));
    EXPECT_EQ(At(r.left + 1, r.bottom - 2), barRow(r.Height() - 2));
    EXPECT_NE(barRow(1), barRow(r.Height() - 2));
    // A one-pixel frame all round.
    const int mid = r.top + r.Height() / 2;
    for (TPoint p : {Point(r.left, mid), Point(r.right - 1, mid), Point(r.right - 3, r.top),
                     Point(r.right - 3, r.bottom - 1)})
        EXPECT_EQ(At(p.x, p.y), 0xC08080) << p.x << "," << p.y;

    // The silhouette stays in place, the image moves one pixel up and left.
    const int imageTop = ImageTop(r);
    EXPECT_EQ(At(r.left + 4 + 11, imageTop + 11), 0xC8AFA6);
    EXPECT_EQ(At(r.left + 3 + 4, imageTop - 1 + 4), clBlack);
    EXPECT_EQ(At(r.left + 3 + 11, imageTop - 1 + 11), clBlack);
    // Pixels of the image other than its background all cast a silhouette: the light rows too.
    EXPECT_EQ(At(r.left + 4 + 13, imageTop + 14), 0xC8AFA6);

    auto caption = texts.Drawn("Hot");
    ASSERT_FALSE(caption.empty());
    EXPECT_EQ(caption.back().textColor, static_cast<DWORD>(clGreen));
    // The other item stays white.
    TRect other = vclMenuItemRect(first);
    EXPECT_EQ(At(other.right - 2, other.top + 2), clWhite);
}

TEST_F(QXMenusTest, CheckedItemsWithImagesShowTheCheckedFrame) {
    popup->SetImages(Images());
    TMenuItem* hot = Item("Hot", popup->Items());
    TMenuItem* cold = Item("Cold", popup->Items());
    for (TMenuItem* item : {hot, cold}) {
        item->SetImageIndex(0);
        item->SetChecked(true);
    }
    TRect r = PaintPopup(hot, hot);
    TRect c = vclMenuItemRect(cold);
    const int h = r.Height();

    // Hot: the square M filled from the top and framed, the image drawn unshadowed.
    TRect m(r.left + 2, r.top + 1, r.left + h, r.bottom - 1);
    auto fillRow = [&](int height, int y) {
        return FillPixel(20, height, 5, y,
                         [&](HDC dc) { qxFillLightGradientVert(dc, 0, 0, 20, height, 0xE7CFCF, false, false); });
    };
    EXPECT_EQ(At(m.left, m.top + 3), 0xC08080);
    EXPECT_EQ(At(m.right - 1, m.top + 3), 0xC08080);
    EXPECT_EQ(At(m.left + 3, m.top), 0xC08080);
    EXPECT_EQ(At(m.left + 3, m.bottom - 1), 0xC08080);
    EXPECT_EQ(At(m.left + 2, m.top + 1), fillRow(m.Height(), 1));
    const int imageTop = ImageTop(r);
    EXPECT_EQ(At(r.left + 4 + 11, imageTop + 11), clBlack) << "the image is not lifted";
    EXPECT_NE(At(r.left + 4 + 12, imageTop + 12), 0xC8AFA6) << "no silhouette";

    // Not hot: the same frame one pixel inside M.
    TRect mc(c.left + 2, c.top + 1, c.left + c.Height(), c.bottom - 1);
    EXPECT_NE(At(mc.left, mc.top + 3), 0xC08080);
    EXPECT_EQ(At(mc.left + 1, mc.top + 3), 0xC08080);
    EXPECT_EQ(At(mc.right - 2, mc.top + 3), 0xC08080);
    EXPECT_EQ(At(mc.left + 3, mc.top + 1), 0xC08080);
    EXPECT_EQ(At(mc.left + 3, mc.bottom - 2), 0xC08080);
    EXPECT_EQ(At(mc.left + 2, mc.top + 2), fillRow(mc.Height() - 2, 1));
    EXPECT_EQ(At(c.left + 4 + 11, ImageTop(c) + 11), clBlack);
}

TEST_F(QXMenusTest, DisabledItemShowsAGreyedImageAndNoShortCut) {
    popup->SetImages(Images());
    TMenuItem* item = Item("Gone", popup->Items());
    item->SetImageIndex(0);
    item->SetEnabled(false);
    item->SetShortCut(ShortCut('G', 4));
    TextRecorder texts;
    TRect r = PaintPopup(item);
    const int x = r.left + 4, y = ImageTop(r);
    EXPECT_EQ(At(x + 6, y + 6), Grey(160)) << "black is raised to 160";
    EXPECT_EQ(At(x + 5, y + 14), Grey(200));
    EXPECT_EQ(At(x + 5, y + 1), Fuchsia) << "near white takes the image's background colour";
    EXPECT_NE(At(x + 1, y + 8), Fuchsia) << "the background itself stays transparent";
    EXPECT_NE(At(x + 1, y + 8), 0xFFFF00);

    auto caption = texts.Drawn("Gone");
    ASSERT_FALSE(caption.empty());
    EXPECT_EQ(caption.back().textColor, static_cast<DWORD>(0x9A9A9A));
    EXPECT_TRUE(texts.Drawn("Ctrl+G").empty());
}

TEST_F(QXMenusTest, DrawnMarksWithAnImageListButNoImage) {
    popup->SetImages(Images());
    TMenuItem* check = Item("Check", popup->Items());
    check->SetChecked(true);
    TMenuItem* radio = Item("Radio", popup->Items());
    radio->SetRadioItem(true);
    radio->SetChecked(true);
    TMenuItem* unchecked = Item("Unchecked", popup->Items());
    PaintPopup(check);
    TRect r = vclMenuItemRect(check);
    const int h = r.Height();
    TRect m(r.left + 2, r.top + 1, r.left + h, r.bottom - 1);

    // A box at M inset by 5, its inside faded mirror-wise, the mark relative to the box.
    TRect box = m;
    InflateRect(box, -5, -5);
    EXPECT_EQ(At(box.left, box.top + box.Height() / 2), 0xC08080);
    EXPECT_EQ(At(box.right - 1, box.bottom - 2), 0xC08080);
    EXPECT_EQ(At(box.left + box.Width() - 2, box.bottom - 1), 0xC08080);
    const int ih = box.Height() - 2;
    auto mirrorRow = [&](int y) {
        return FillPixel(10, ih, 0, y, [&](HDC dc) { qxFillLightGradientMirror(dc, 0, 0, 10, ih, 0xDADADA, false); });
    };
    EXPECT_EQ(At(box.left + 1, box.top + 1), mirrorRow(0));
    const int x = box.left, y = box.top;
    for (TPoint p : {Point(8, 4), Point(6, 6), Point(5, 7), Point(2, 4), Point(3, 4), Point(5, 6), Point(9, 2),
                     Point(12, -1), Point(5, 8), Point(2, 5)})
        EXPECT_EQ(At(x + p.x, y + p.y), clNavy) << p.x << "," << p.y;
    EXPECT_NE(At(x + 13, y - 2), clNavy) << "the line leaves out its end point";

    // A radio item: a circle at M inset by 6, faded radially one pixel further in.
    TRect rr = vclMenuItemRect(radio);
    TRect circle(rr.left + 2 + 6, rr.top + 1 + 6, rr.left + rr.Height() - 6, rr.bottom - 1 - 6);
    const int cy = circle.top + circle.Height() / 2;
    EXPECT_EQ(At(circle.left, cy), 0xC08080);
    TRect inner = circle;
    InflateRect(inner, -1, -1);
    TColor outerRing = FillPixel(inner.Width(), inner.Height(), 0, inner.Height() / 2, [&](HDC dc) {
        qxFillLightGradientRadial(dc, 0xDADADA, Rect(0, 0, inner.Width(), inner.Height()));
    });
    EXPECT_EQ(At(inner.left, cy), outerRing);
    EXPECT_EQ(At(circle.left + circle.Width() / 2, cy), clWhite);

    // Unchecked: nothing in the mark area but the icon bar.
    TRect ur = vclMenuItemRect(unchecked);
    TColor barAt = At(ur.left + 10, ur.top + 3);
    for (int yy = ur.top + 1; yy < ur.bottom - 1; ++yy) EXPECT_EQ(At(ur.left + 10, yy), barAt);
}

TEST_F(QXMenusTest, DrawnMarksWithoutAnImageList) {
    TMenuItem* check = Item("Check", popup->Items());
    check->SetChecked(true);
    TMenuItem* radio = Item("Radio", popup->Items());
    radio->SetRadioItem(true);
    radio->SetChecked(true);
    TextRecorder texts;
    PaintPopup(check);
    TRect r = vclMenuItemRect(check);
    // M moved 5 to the left, the mark relative to M inset by 5, no box.
    const int x = r.left + 2 - 5 + 5, y = r.top + 1 + 5;
    for (TPoint p : {Point(8, 4), Point(5, 7), Point(2, 4), Point(12, -1), Point(5, 8), Point(2, 5)})
        EXPECT_EQ(At(x + p.x, y + p.y), clNavy) << p.x << "," << p.y;
    EXPECT_NE(At(x + 1, y + 4), clNavy) << "the second line leaves out its end point";
    for (int yy = r.top; yy < r.bottom; ++yy) EXPECT_EQ(At(x - 1, yy), clWhite) << "no box, row " << yy;
    auto caption = texts.Drawn("Check");
    ASSERT_FALSE(caption.empty());
    EXPECT_EQ(caption.back().rect.left, r.left + 16);

    // A radio item: a small circle filled flat in the gradient colour, M inset by 7.
    TRect rr = vclMenuItemRect(radio);
    TRect circle(rr.left - 3 + 7, rr.top + 1 + 7, rr.left + rr.Height() - 5 - 7, rr.bottom - 1 - 7);
    const int cy = circle.top + circle.Height() / 2;
    EXPECT_EQ(At(circle.left, cy), 0xC08080);
    EXPECT_EQ(At(circle.left + circle.Width() / 2, cy), 0xDADADA);
    EXPECT_EQ(At(circle.left - 1, cy), clWhite);
}

TEST_F(QXMenusTest, HelpContextAboveFFFFColoursTheBackgroundFromTheRight) {
    popup->SetImages(Images());
    TMenuItem* blue = Item("Blue", popup->Items());
    blue->SetHelpContext(0xFF0000);
    TMenuItem* plain = Item("Plain", popup->Items());
    plain->SetHelpContext(0xFFFF);
    TRect r = PaintPopup(blue);
    const int left = r.left + 32 - 2;
    const int width = r.right - left;
    auto fade = [&](int x) {
        return FillPixel(width, r.Height(), x, 0, [&](HDC dc) {
            qxFillLightGradientHorz(dc, 0, 0, width, r.Height(), 0xFF0000, true, true);
        });
    };
    EXPECT_EQ(At(r.right - 1, r.top + 2), fade(width - 1));
    EXPECT_EQ(At(left, r.top + 2), fade(0));
    EXPECT_EQ(At(left + width / 2, r.bottom - 1), fade(width / 2));
    EXPECT_GT(GetBValue(fade(width - 1)), GetRValue(fade(width - 1)) + 100) << "blue at the right";
    EXPECT_GT(GetRValue(fade(0)), 230) << "nearly white at the left";
    TRect p = vclMenuItemRect(plain);
    EXPECT_EQ(At(p.right - 1, p.top + 2), clWhite);
    EXPECT_EQ(At(p.left + 32 - 2, p.top + 2), clWhite);
}

TEST_F(QXMenusTest, WholeCaptionsFitTheirEntriesAndTheSelectionKeepsItsRightEdge) {
    // The widest entry of each menu is the hot one: a bold default item, a long caption.
    for (bool withImages : {true, false}) {
        for (bool boldWidest : {true, false}) {
            SCOPED_TRACE(String(withImages ? "with images, " : "without images, ") + (boldWidest ? "bold" : "long"));
            popup->Items()->Clear();
            popup->SetImages(withImages ? Images() : nullptr);
            Item("Генератор 2.x", popup->Items());
            TMenuItem* widest = boldWidest ? Item("Генератор 4.x", popup->Items())
                                           : Item("/home/user/Отчёты/2024/Счёт-фактура за декабрь.fp3", popup->Items());
            widest->SetDefault(boldWidest);
            TextRecorder texts;
            const TRect r = PaintPopup(widest, widest);
            auto drawn = texts.Drawn(widest->Caption());
            ASSERT_FALSE(drawn.empty());
            TBitmap measure;
            measure.SetSize(1, 1);
            if (drawn.back().bold) measure.Canvas()->Font()->SetStyle(fsBold);
            const int textRight = drawn.back().rect.left + measure.Canvas()->TextWidth(widest->Caption());
            EXPECT_LE(textRight, r.right - 12) << "room between the caption and the edge";
            EXPECT_EQ(At(r.right - 1, r.top + r.Height() / 2), 0xC08080) << "the selection's right edge";
            EXPECT_LT(r.right, bitmap.Width()) << "inside the menu's frame";
        }
    }
}

TEST_F(QXMenusTest, SeparatorIsALineWithoutTextOrMark) {
    for (bool withImages : {true, false}) {
        popup->Items()->Clear();
        popup->SetImages(withImages ? Images() : nullptr);
        Item("Above", popup->Items());
        TMenuItem* line = Item("-", popup->Items());
        line->SetShortCut(ShortCut('L', 4));
        line->SetChecked(true);
        Item("Below", popup->Items());
        TextRecorder texts;
        TRect r = PaintPopup(line);
        const int mid = r.top + (r.bottom - r.top) / 2;
        const int start = withImages ? r.left + 32 : r.left;
        EXPECT_EQ(At(start, mid), clSilver) << withImages;
        EXPECT_EQ(At(r.right - 1, mid), clSilver) << withImages;
        EXPECT_NE(At(start - 1, mid), clSilver) << withImages;
        EXPECT_NE(At(start + 5, mid - 1), clSilver) << withImages;
        EXPECT_NE(At(start + 5, mid + 1), clSilver) << withImages;
        EXPECT_TRUE(texts.Drawn("Ctrl+L").empty());
        EXPECT_TRUE(texts.Drawn("-").empty());
        if (withImages) continue;
        for (int x = r.left; x < r.left + r.Height(); ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (y != mid) {
                    EXPECT_EQ(At(x, y), clWhite) << "no mark at " << x << "," << y;
                }
    }
}

TEST_F(QXMenusTest, MainMenuSubItemsFrameTheBarWithAnOpenBottom) {
    TMenuItem* first = Item("First", top);
    TMenuItem* hot = Item("Hot", top);
    first->SetChecked(true);
    vclPaintSubMenu(top, &bitmap, hot);
    TRect r = vclMenuItemRect(hot);
    const int mid = r.top + r.Height() / 2;
    EXPECT_EQ(At(r.left, mid), 0xC08080);
    EXPECT_EQ(At(r.right - 1, mid), 0xC08080);
    EXPECT_EQ(At(r.left + 40, r.top), 0xC08080);
    EXPECT_EQ(At(r.left + 40, r.bottom - 1), 0xD2BDB5);
    // Its sub-items draw the same marks as a pop-up's.
    TRect f = vclMenuItemRect(first);
    EXPECT_EQ(At(f.left + 2 + 8, f.top + 6 + 4), clNavy);
}

TEST_F(QXMenusTest, MenuBarItemsUseTheFormColourAndCentreTheirCaption) {
    form->SetColor(clAqua);
    TMenuItem* view = Item("&View");
    menu->Items()->Add(view);
    view->SetChecked(true);
    Item("Sub", top);
    form->Show();
    TextRecorder texts;
    vclPaintMenuBar(form, &bitmap, view);
    TRect t = vclMenuItemRect(top), v = vclMenuItemRect(view);
    EXPECT_EQ(At(t.left + 1, t.top + 1), clAqua);
    EXPECT_EQ(At(t.right - 1, t.bottom - 1), clAqua);
    auto caption = texts.Drawn("&File");
    ASSERT_FALSE(caption.empty());
    EXPECT_EQ(caption.back().rect.left, t.left);
    EXPECT_EQ(caption.back().rect.right, t.right);
    EXPECT_EQ(caption.back().flags, DT_SINGLELINE | DT_VCENTER | DT_CENTER);

    // The hot one gets the selection bar with its bottom edge in the bar colour, and no mark.
    const int mid = v.top + v.Height() / 2;
    EXPECT_EQ(At(v.left, mid), 0xC08080);
    EXPECT_EQ(At(v.right - 1, mid), 0xC08080);
    EXPECT_EQ(At(v.left + v.Width() / 2, v.top), 0xC08080);
    EXPECT_EQ(At(v.left + v.Width() / 2, v.bottom - 1), 0xD2BDB5);
    EXPECT_NE(At(v.left + 2 + 8, v.top + 6 + 4), clNavy);
}

TEST_F(QXMenusTest, MenuBarWithoutAWindowTakesTheButtonFace) {
    TForm* other = Construct<TForm>(Application);
    other->SetColor(clAqua);
    other->SetBounds(0, 0, 300, 200);
    auto* orphan = new TQXMainMenu(nullptr);
    TMenuItem* item = Item("&Edit");
    orphan->Items()->Add(item);
    other->SetMenu(orphan);
    vclPaintMenuBar(other, &bitmap);
    TRect r = vclMenuItemRect(item);
    EXPECT_EQ(At(r.left + 1, r.top + 1), ColorToRGB(clBtnFace));
    delete orphan;
    delete other;
}

namespace {

class RecordingPopup : public TQXPopupMenu {
public:
    using TQXPopupMenu::TQXPopupMenu;
    void Popup(int x, int y) override { Shown.push_back(Point(x, y)); }
    std::vector<TPoint> Shown;
};

}  // namespace

TEST_F(QXMenusTest, ShowAtControlPopsUpBelowTheControl) {
    auto* shown = new RecordingPopup(form);
    auto* control = new TCustomControl(form);
    control->SetParent(form);
    control->SetBounds(10, 20, 51, 30);
    const TPoint origin = form->ClientToScreen(Point(0, 0));
    const std::pair<TPopupAlignment, int> cases[] = {{paLeft, 10}, {paRight, 61}, {paCenter, 35}};
    for (auto [alignment, x] : cases) {
        shown->Shown.clear();
        shown->SetAlignment(alignment);
        shown->ShowAtControl(control);
        ASSERT_EQ(shown->Shown.size(), 1u);
        EXPECT_EQ(shown->Shown[0].x, origin.x + x) << alignment;
        EXPECT_EQ(shown->Shown[0].y, origin.y + 50) << alignment;
    }
    shown->Shown.clear();
    auto* loose = new TCustomControl(form);
    shown->ShowAtControl(loose);
    EXPECT_TRUE(shown->Shown.empty()) << "a control without a parent shows nothing";
}
