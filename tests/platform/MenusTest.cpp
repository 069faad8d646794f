/*
 * Checks menus built from TMainMenu, TMenuItem and TPopupMenu: submenus rebuilt on opening, icons,
 * short cuts, default items, owner drawing, and how popups close. The harness opens, paints and
 * chooses entries through the vcl helper functions and reads back entry data (Text, Bold,
 * Separator, HasIcon, rectangles). MenusTest gives a form a main menu with one top item.
 * PopupMenusTest shows a form with a control that logs mouse presses, and pops up a menu while a
 * posted action runs inside Popup's loop. Each fixture deletes its form in TearDown, and with it
 * every component the form owns.
 */
#include "support/Harness.h"

#include "vcl/ImgList.h"

#include <QApplication>
#include <QMenu>
#include <QWindow>
#include <QMouseEvent>

namespace {

class MenusTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The form is owned by Application yet deleted by hand in TearDown, so each test starts on
        // a fresh form.
        form = Construct<TForm>(Application);
        menu = new TMainMenu(form);
        top = Item("&File");
        menu->Items()->Add(top);
        form->SetMenu(menu);
    }
    void TearDown() override {
        delete form;
        AppTest::TearDown();
    }
    TMenuItem* Item(const String& caption) {
        // Items are owned by the form, so they count in its ComponentCount, which the Clear test
        // checks.
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        return item;
    }
    TForm* form = nullptr;
    TMainMenu* menu = nullptr;
    TMenuItem* top = nullptr;
};

}  // namespace

TEST_F(MenusTest, ASubmenuIsClickedThenRebuiltEachTimeItOpens) {
    int opened = 0;
    // The top item's OnClick runs each time its submenu opens. It clears the submenu and refills
    // it with one more entry each time, then a separator and a default "&Last" item.
    top->OnClick = [&](TObject*) {
        ++opened;
        top->Clear();
        for (int i = 0; i < opened; ++i) top->Add(Item("Entry " + std::to_string(i)));
        top->Add(Item("-"));
        TMenuItem* last = Item("&Last");
        last->SetDefault(true);
        top->Add(last);
    };
    auto first = vclOpenSubMenu(top);
    // The first opening gives one entry, the separator and "&Last", so 3 entries; the second gives
    // 4.
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].Text, "Entry 0");
    EXPECT_TRUE(first[1].Separator);
    // The default item is the one shown bold.
    EXPECT_TRUE(first[2].Bold);
    EXPECT_FALSE(first[0].Bold);
    auto second = vclOpenSubMenu(top);
    EXPECT_EQ(second.size(), 4u);
    auto bar = vclMenuBar(form);
    ASSERT_EQ(bar.size(), 1u);
    // The bar entry keeps its '&' and says it has a submenu.
    EXPECT_EQ(bar[0].Text, "&File");
    EXPECT_TRUE(bar[0].HasSubMenu);
}

TEST_F(MenusTest, ChoosingAnEntryRunsItsHandlerAndImagesComeFromTheList) {
    auto* images = new TImageList(form);
    TBitmap picture;
    picture.SetSize(16, 16);
    picture.Canvas()->Brush()->SetColor(clRed);
    picture.Canvas()->FillRect(Rect(0, 0, 16, 16));
    // The picture is added with no mask bitmap, giving a one-image list at index 0.
    images->Add(&picture, nullptr);
    menu->SetImages(images);
    TMenuItem* open = Item("&Open");
    open->SetImageIndex(0);
    TMenuItem* plain = Item("&Plain");
    // Index 5 lies past the single image.
    plain->SetImageIndex(5);
    TObject* chosen = nullptr;
    open->OnClick = [&](TObject* sender) { chosen = sender; };
    top->Add(open);
    top->Add(plain);
    auto entries = vclOpenSubMenu(top);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].HasIcon);
    EXPECT_FALSE(entries[1].HasIcon) << "an index past the list shows no image";
    // Choosing an entry calls its OnClick with the item itself as sender.
    vclChooseMenuItem(open);
    EXPECT_EQ(chosen, open);
}

namespace {

// A windowed control that takes the focus and notes the keys and characters that reach it.
class TKeyLog : public TWinControl {
public:
    // The tab stop lets SetFocus give this control the focus, so unhandled keys land in Keys.
    explicit TKeyLog(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }
    std::vector<String> Keys;

protected:
    // Logs the virtual key code, for instance "key 83" for 'S'.
    void KeyDown(WORD& key, TShiftState shift) override { Keys.push_back("key " + std::to_string(key)); }
    // Logs the character code, for instance "char 115" for 's' and "char 19" for Ctrl+S.
    void KeyPress(char32_t& key) override { Keys.push_back("char " + std::to_string(static_cast<unsigned>(key))); }
};

}  // namespace

// The Save item sits two levels down, under File and then Edit, so its short cut clicks each item
// on the way down before its own.
TEST_F(MenusTest, AShortCutClicksItsEnabledItemFromAnyControlOfTheFormAndGoesNoFurther) {
    std::vector<String> clicks;
    top->OnClick = [&](TObject*) { clicks.push_back("File"); };
    TMenuItem* edit = Item("&Edit");
    edit->OnClick = [&](TObject*) { clicks.push_back("Edit"); };
    top->Add(edit);
    TMenuItem* save = Item("&Save");
    save->SetShortCut(ShortCut('S', ssCtrl));
    save->OnClick = [&](TObject*) { clicks.push_back("Save"); };
    TMenuItem* remove = Item("&Delete");
    remove->SetShortCut(ShortCut(VK_DELETE, 0));
    remove->SetEnabled(false);
    remove->OnClick = [&](TObject*) { clicks.push_back("Delete"); };
    edit->Add(save);
    edit->Add(remove);
    auto* field = new TKeyLog(form);
    field->SetParent(form);
    form->Show();
    // Keys go to the focused control first, which shows that a short cut is found from any control
    // on the form.
    field->SetFocus();

    struct Case {
        const char* name;
        int vk;
        TShiftState shift;
        char32_t character;
        std::vector<String> clicks;
        // When the short cut matches, the key is used up: no key and no character reaches the
        // control.
        std::vector<String> keys;  // what still reaches the control
    } cases[] = {
        {"the short cut of an item two submenus down", 'S', ssCtrl, 0x13, {"File", "Edit", "Save"}, {}},
        {"the same letter without Ctrl", 'S', 0, 's', {}, {"key 83", "char 115"}},
        {"with Shift as well", 'S', ssCtrl | ssShift, 0x13, {}, {"key 83", "char 19"}},
        {"the short cut of a disabled item", VK_DELETE, 0, 0, {"File", "Edit"}, {"key 46"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        field->Keys.clear();
        vclKey(field, c.vk, c.shift, c.character);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(field->Keys, c.keys);
    }
    // Shift is written before Ctrl in a short cut's text.
    EXPECT_EQ(ShortCutToText(ShortCut('S', ssCtrl | ssShift)), "Shift+Ctrl+S");
}

TEST_F(MenusTest, AnEntryShowsItsShortCutBesideItsCaption) {
    TMenuItem* save = Item("&Save");
    save->SetShortCut(ShortCut('S', ssCtrl));
    top->Add(save);
    top->Add(Item("&Close"));
    auto entries = vclOpenSubMenu(top);
    ASSERT_EQ(entries.size(), 2u);
    // The short cut's text follows the caption after a tab, and an item without one shows only its
    // caption.
    EXPECT_EQ(entries[0].Text, "&Save\tCtrl+S");
    EXPECT_EQ(entries[1].Text, "&Close");
    save->SetShortCut(ShortCut(VK_F4, 0));
    // A changed short cut shows the next time the submenu opens.
    EXPECT_EQ(vclOpenSubMenu(top)[0].Text, "&Save\tF4");
}

TEST_F(MenusTest, ItemsKeepOneDefaultAndFreeTheirSubItems) {
    TMenuItem* a = Item("a");
    TMenuItem* b = Item("b");
    top->Add(a);
    top->Add(b);
    a->SetDefault(true);
    // Making b the default clears a, so only one item among siblings is the default.
    b->SetDefault(true);
    EXPECT_FALSE(a->Default());
    EXPECT_EQ(top->IndexOf(b), 1);
    int components = form->ComponentCount();
    top->Clear();
    EXPECT_EQ(top->Count(), 0);
    // Clear frees both items; as they were owned by the form, its component count drops by 2.
    EXPECT_EQ(form->ComponentCount(), components - 2) << "cleared items are freed and leave their owner";
    // A single '&' is removed and "&&" becomes one '&', so "&&more" ends up as "&more".
    EXPECT_EQ(StripHotkey("Вы&ход && &&more"), "Выход & &more");
}

TEST_F(MenusTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheirHandlers) {
    menu->SetOwnerDraw(true);
    TMenuItem* plain = Item("Plain");
    TMenuItem* drawn = Item("Drawn");
    top->Add(plain);
    top->Add(drawn);
    std::vector<TOwnerDrawState> states;
    for (TMenuItem* item : {plain, drawn}) {
        // Both items measure 120 by 30. The entry may come out wider than that, so the test only
        // checks a lower bound for the width.
        item->OnMeasureItem = [](TObject*, TCanvas*, int& width, int& height) {
            width = 120;
            height = 30;
        };
        // item and drawn are captured by value so each handler can check its own sender. The
        // handler paints the hovered item lime and the other yellow.
        item->OnAdvancedDrawItem = [&states, item, drawn](TObject* sender, TCanvas* canvas, TRect rect,
                                                          TOwnerDrawState state) {
            EXPECT_EQ(sender, item);
            states.push_back(state);
            canvas->Brush()->SetColor(item == drawn ? clLime : clYellow);
            canvas->FillRect(rect);
        };
    }
    TBitmap bitmap;
    // drawn is passed as the entry under the mouse, so only its draw call gets odSelected.
    vclPaintSubMenu(top, &bitmap, drawn);
    TRect first = vclMenuItemRect(plain), second = vclMenuItemRect(drawn);
    EXPECT_EQ(first.Height(), 30);
    EXPECT_GE(first.Width(), 120);
    EXPECT_EQ(PixelAt(&bitmap, first.left + 5, first.top + 5), clYellow);
    // The pixel is sampled near the bottom of the second entry to show that the handler filled the
    // whole rectangle.
    EXPECT_EQ(PixelAt(&bitmap, second.left + 5, second.bottom - 2), clLime);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_FALSE(states[0] & odSelected);
    EXPECT_TRUE(states[1] & odSelected) << "the entry under the mouse is drawn selected";
}

TEST_F(MenusTest, OwnerDrawnEntriesAreMeasuredInTheirFontAndWidenedByACheckMark) {
    menu->SetOwnerDraw(true);
    TMenuItem* other = Item("Генератор 2.x");
    TMenuItem* item = Item("Генератор 4.x");
    top->Add(other);
    top->Add(item);
    TBitmap scratch;
    scratch.SetSize(1, 1);
    TCanvas* canvas = scratch.Canvas();
    // The caption is measured plain and then bold on a scratch canvas to get the width a bold font
    // adds; the font is then set back to plain.
    const int plainText = canvas->TextWidth("Генератор 4.x");
    canvas->Font()->SetStyle(fsBold);
    const int boldText = canvas->TextWidth("Генератор 4.x");
    canvas->Font()->SetStyle(TFontStyles());
    ASSERT_GT(boldText, plainText);

    int plainWidth = 0, boldWidth = 0, height = 0;
    // The same height variable is used for both measures; only the widths are compared.
    item->MeasureItem(canvas, plainWidth, height);
    item->SetDefault(true);
    item->MeasureItem(canvas, boldWidth, height);
    // After SetDefault the item measures its text bold, so its width grows by exactly the bold
    // text's extra width.
    EXPECT_EQ(boldWidth - plainWidth, boldText - plainText) << "the default item is measured bold";
    EXPECT_EQ(canvas->Font()->Style(), TFontStyles()) << "the canvas keeps its font";

    TBitmap bitmap;
    vclPaintSubMenu(top, &bitmap);
    // For the painted entry, the system adds the check mark width from GetSystemMetrics less one
    // pixel to the measured width.
    EXPECT_EQ(vclMenuItemRect(item).Width(), boldWidth + GetSystemMetrics(SM_CXMENUCHECK) - 1)
        << "the system adds a check mark's width to every entry";
}

TEST_F(MenusTest, OwnerDrawnSeparatorsKeepTheirMeasuredHeight) {
    menu->SetOwnerDraw(true);
    // A "-" caption makes a separator even under owner drawing.
    for (const char* caption : {"One", "-", "Two"}) top->Add(Item(caption));
    TBitmap bitmap;
    vclPaintSubMenu(top, &bitmap);
    TRect one = vclMenuItemRect(top->Items(0)), line = vclMenuItemRect(top->Items(1));
    // The separator is 9 pixels high and starts where the entry above it ends.
    EXPECT_EQ(line.Height(), 9);
    EXPECT_EQ(line.top, one.bottom);
    EXPECT_GT(one.Width(), 40);
}

TEST_F(MenusTest, AMenuOutlivingItsFormOrReplacedLetsGoOfTheBar) {
    // The second menu has no owner and is freed by hand at the end, after the form has gone back
    // to the first menu.
    auto* other = new TMainMenu(nullptr);
    other->Items()->Add(new TMenuItem(other));
    form->SetMenu(other);
    form->SetMenu(menu);
    auto* keeper = new TMainMenu(nullptr);
    auto* second = Construct<TForm>(Application);
    second->SetMenu(keeper);
    // The second form is deleted while keeper is still its menu, and keeper is freed afterwards.
    // None of these deletions may change the first form's menu.
    delete second;
    delete keeper;
    delete other;
    EXPECT_EQ(form->Menu(), menu);
}

namespace {

// Records the presses and releases it gets.
class TPressLog : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Each press is logged as "left x,y" or "right x,y" in client coordinates, and each release as
    // "up".
    std::vector<String> Presses;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        Presses.push_back((button == mbRight ? "right " : "left ") + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override { Presses.push_back("up"); }
};

class PopupMenusTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form = Construct<TForm>(Application);
        // The form is at 100,100 and the logging control at 10,10 inside it, so points given to
        // the harness are client points of target.
        form->SetBounds(100, 100, 400, 300);
        target = new TPressLog(form);
        target->SetParent(form);
        target->SetBounds(10, 10, 100, 50);
        popup = new TPopupMenu(form);
        auto* item = new TMenuItem(form);
        item->SetCaption("A fairly long entry");
        popup->Items()->Add(item);
        form->Show();
    }
    void TearDown() override {
        delete form;
        AppTest::TearDown();
    }
    // Pops the menu up; while it is open, action runs, which should close it.
    void PopupWhile(int x, int y, std::function<void()> action) {
        // vclPost queues the action, which runs inside the loop Popup starts. If the action leaves
        // the menu open, a failure is recorded and a press far outside closes it, so Popup still
        // returns.
        vclPost([this, action = std::move(action)] {
            action();
            if (vclOpenMenuRect().IsEmpty()) return;
            ADD_FAILURE() << "the menu stayed open";
            vclPressOutsideMenu(target, mbLeft, -500, -500);
        });
        // Popup returns only once the menu has closed.
        popup->Popup(x, y);
    }
    TForm* form = nullptr;
    TPressLog* target = nullptr;
    TPopupMenu* popup = nullptr;
};

}  // namespace

TEST_F(PopupMenusTest, TheAlignmentPutsTheMenusLeftEdgeRightEdgeOrMiddleAtThePoint) {
    struct Case {
        TPopupAlignment alignment;
        const char* name;
        // Where the menu's left edge goes for a menu of the given width.
        int (*left)(int width);
    };
    // With the menu popped up at x = 400, paLeft puts its left edge at 400, paRight its right
    // edge, and paCenter its middle. A menu 200 wide would start at 400, 200 and 300.
    const Case cases[] = {{paLeft, "left", [](int) { return 400; }},
                          {paRight, "right", [](int width) { return 400 - width; }},
                          {paCenter, "center", [](int width) { return 400 - width / 2; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popup->SetAlignment(c.alignment);
        TRect shown;
        PopupWhile(400, 200, [&] {
            shown = vclOpenMenuRect();
            vclPressOutsideMenu(target, mbLeft, -500, -500);
        });
        // The release of the press that closed the menu is sent after Popup has returned.
        vclMouseUp(target, mbLeft, -500, -500);
        ASSERT_FALSE(shown.IsEmpty());
        EXPECT_EQ(shown.top, 200);
        EXPECT_EQ(shown.left, c.left(shown.Width()));
        // PopupPoint keeps the point passed to Popup.
        EXPECT_EQ(popup->PopupPoint(), Point(400, 200));
    }
}

TEST_F(PopupMenusTest, APressThatClosesTheMenuAndItsReleaseReachTheControlUnderItAfterPopupReturned) {
    // The release comes while the menu is still closing; it must not overtake the press.
    PopupWhile(400, 200, [&] {
        vclPressOutsideMenu(target, mbLeft, 20, 30);
        vclMouseUp(target, mbLeft, 20, 30);
    });
    EXPECT_TRUE(vclOpenMenuRect().IsEmpty());
    // The press that closed the menu is held in a queue and has not reached the control while
    // Popup's caller is still running.
    EXPECT_TRUE(target->Presses.empty()) << "not while the opener still runs";
    TQueuedMousePress press;
    ASSERT_TRUE(vclPeekMenuClosingPress(press));
    EXPECT_EQ(press.Msg, WM_LBUTTONDOWN);
    // The queued press keeps its screen position: the control's client point 20,30 mapped to the
    // screen.
    EXPECT_EQ(press.ScreenPos, target->ClientToScreen(Point(20, 30)));
    vclProcessEvents();
    // After the events are processed, the press reaches the control before its release, in that
    // order, and the queue is empty.
    EXPECT_EQ(target->Presses, (std::vector<String>{"left 20,30", "up"}));
    EXPECT_FALSE(vclPeekMenuClosingPress(press));
}

TEST_F(PopupMenusTest, TheReleaseTheWindowSystemSendsToTheClosingMenuFollowsThePress) {
    // The press gave the menu the pointer: the release arrives at the menu's window.
    PopupWhile(400, 200, [&] {
        // The popup's window is fetched before the press, while the menu is still open.
        QWindow* window = QApplication::activePopupWidget()->windowHandle();
        vclPressOutsideMenu(target, mbLeft, 20, 30);
        const TPoint screen = target->ClientToScreen(Point(20, 30));
        const QPointF global(screen.x, screen.y);
        const QPointF local = window->mapFromGlobal(global);
        // The release is a native Qt event, given the popup window's local point and the global
        // point of the press.
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(window, &release);
    });
    vclProcessEvents();
    EXPECT_EQ(target->Presses, (std::vector<String>{"left 20,30", "up"}));
    // The control's mouse capture from the delivered press is over once the release follows it.
    EXPECT_FALSE(target->MouseCapture()) << "the press ended";
}

TEST_F(PopupMenusTest, AClosingPressRemovedRightAfterPopupNeverArrives) {
    PopupWhile(400, 200, [&] { vclPressOutsideMenu(target, mbRight, 5, 5); });
    TQueuedMousePress press;
    ASSERT_TRUE(vclPeekMenuClosingPress(press));
    EXPECT_EQ(press.Msg, WM_RBUTTONDOWN);
    // Removing the queued press right after Popup returns means only the later release reaches the
    // control.
    vclRemoveMenuClosingPress();
    vclProcessEvents();
    vclMouseUp(target, mbRight, 5, 5);
    EXPECT_EQ(target->Presses, (std::vector<String>{"up"}));
}
