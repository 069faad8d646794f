/*
 * Checks the report previews: TfrxPreview showing a report's prepared pages, TfrPreview from
 * report2, and how each works with its report. The fixture sizes the preview so that its view,
 * without the scroll bars, is exactly 800 by 600 pixels, and loads the three-page Invoice sample.
 * Every OnPageChanged call is recorded in changes, so tests can compare the order of page changes.
 * The harness sends wheel, key, click and drag input, paints the control into bitmaps, and records
 * message boxes in Messages. AnswerModal answers modal forms.
 */
#include "report/ReportSamples.h"
#include "report2/FR_View.h"
#include "report4/frxPreview.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The view of the previews below: 800 x 600 pixels besides the scroll bars.
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

class PreviewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form = Construct<TForm>(Application);
        form->SetBounds(0, 0, kViewWidth + 100, kViewHeight + 100);
        report = new TfrxReport(form);
        report->PreviewPages()->Document() = ReportSamples::Invoice();
        preview = new TfrxPreview(form);
        preview->SetParent(form);
        // The scroll bars' size is added to each side so that ViewRect comes out as exactly
        // kViewWidth by kViewHeight, which the zoom test asserts.
        preview->SetBounds(0, 0, kViewWidth + TReportPreviewView::kScrollBarSize,
                           kViewHeight + TReportPreviewView::kScrollBarSize);
        preview->SetReport(report);
        // The handler checks that the event comes from this preview and records the new page
        // number.
        preview->OnPageChanged = [this](TfrxPreview* sender, int page) {
            EXPECT_EQ(sender, preview);
            changes.push_back(page);
        };
        form->Show();
    }
    void TearDown() override {
        delete form;
        AppTest::TearDown();
    }
    // The pixel size of the first page at zoom 1.0, used to check zoom factors and page widths.
    TSize PageSize() { return TReportRenderer::PageSize(report->PreviewPages()->Document().Pages[0], 1.0); }

    TForm* form = nullptr;
    TfrxReport* report = nullptr;
    TfrxPreview* preview = nullptr;
    std::vector<int> changes;
};

}  // namespace

TEST_F(PreviewTest, NavigationMovesThePageAndReportsEachChangeOnce) {
    ASSERT_EQ(preview->PageCount(), 3);
    EXPECT_EQ(preview->PageNo(), 1);
    preview->Next();
    preview->Next();
    preview->Next();  // past the last page: nothing happens
    preview->Prior();
    preview->Last();
    preview->First();
    preview->First();
    preview->SetPageNo(99);
    preview->SetPageNo(-5);
    // Traced: Next gives 2 and then 3; the third Next is past the last page and reports nothing.
    // Prior gives 2, Last 3, First 1, and the second First changes nothing. SetPageNo(99) is
    // clamped to 3 and SetPageNo(-5) to 1.
    EXPECT_EQ(changes, (std::vector<int>{2, 3, 2, 3, 1, 3, 1}));
    EXPECT_EQ(preview->PageNo(), 1);
}

TEST_F(PreviewTest, TheCurrentPageIsScrolledToTheTopOfTheView) {
    preview->SetZoom(1.0);
    for (int page : {2, 1}) {
        preview->SetPageNo(page);
        // At zoom 1.0 the current page is scrolled so that its top sits kGap below the view's top,
        // whichever way the page changed.
        EXPECT_EQ(preview->PageRect(page - 1).top, TReportPreviewView::kGap) << page;
    }
    preview->Last();
    EXPECT_EQ(preview->PageRect(2).top, TReportPreviewView::kGap);
    preview->SetZoomMode(zmWholePage);
    // In whole page mode the pages end before the last page can reach the top, so scrolling stops
    // at VertMax and page 3 stays current.
    preview->Last();
    EXPECT_EQ(preview->VertPosition(), preview->VertMax()) << "the end of the pages stops the scrolling";
    EXPECT_EQ(preview->PageNo(), 3);
}

TEST_F(PreviewTest, EachZoomModeFitsThePagesItPromises) {
    const TSize page = PageSize();
    const TRect view = preview->ViewRect();
    ASSERT_EQ(view.Width(), kViewWidth);
    ASSERT_EQ(view.Height(), kViewHeight);

    preview->SetZoomMode(zmWholePage);
    EXPECT_EQ(preview->ZoomMode(), zmWholePage);
    TRect r = preview->PageRect(0);
    EXPECT_LE(r.bottom + TReportRenderer::kShadow, kViewHeight);
    // The page plus its shadow fits inside the view and leaves at most a gap and a couple of
    // pixels below it.
    EXPECT_GE(r.bottom + TReportRenderer::kShadow + TReportPreviewView::kGap + 2, kViewHeight - 1)
        << "the page's height fills the view";
    // The whole page zoom is close to (600 - 20) / (page height + 3).
    EXPECT_NEAR(preview->Zoom(), (kViewHeight - 20.0) / (page.cy + 3), 0.003);
    EXPECT_EQ(preview->VertPosition(), 0);

    preview->SetZoomMode(zmPageWidth);
    r = preview->PageRect(0);
    // Page width uses the same formula with the width: (800 - 20) / (page width + 3).
    EXPECT_NEAR(preview->Zoom(), (kViewWidth - 20.0) / (page.cx + 3), 0.003);
    EXPECT_EQ(r.left, TReportPreviewView::kGap);
    EXPECT_LE(r.right + TReportRenderer::kShadow, kViewWidth - TReportPreviewView::kGap);
    EXPECT_GE(r.right + TReportRenderer::kShadow, kViewWidth - TReportPreviewView::kGap - 2);

    preview->SetZoomMode(zmManyPages);
    const TRect first = preview->PageRect(0), second = preview->PageRect(1);
    // Many pages mode sets the first two pages side by side, and both fit inside the view.
    EXPECT_EQ(second.top, first.top) << "two pages side by side";
    EXPECT_GT(second.left, first.right);
    EXPECT_LE(second.right, kViewWidth);
    EXPECT_LE(second.bottom, kViewHeight);

    preview->SetZoom(1.0);
    // Setting a factor by hand switches the mode back to zmDefault; 1.0 shows the page at its real
    // pixel size, and 1.5 is rounded.
    EXPECT_EQ(preview->ZoomMode(), zmDefault);
    EXPECT_EQ(preview->PageRect(0).Width(), page.cx) << "real size";
    preview->SetZoom(1.5);
    EXPECT_EQ(preview->PageRect(0).Width(), std::lround(page.cx * 1.5));
    preview->SetZoom(100);
    // Factors above kMaxZoom are clamped to it.
    EXPECT_EQ(preview->Zoom(), TReportPreviewView::kMaxZoom);
}

TEST_F(PreviewTest, AZoomModeFollowsTheSizeOfTheControl) {
    preview->SetZoomMode(zmPageWidth);
    const double wide = preview->Zoom();
    preview->SetWidth(preview->Width() / 2);
    // Halving the control's width more than halves the page width zoom, since the zoom follows the
    // view's new width.
    EXPECT_LT(preview->Zoom(), wide * 0.55);
    preview->SetZoom(0.8);
    preview->SetWidth(preview->Width() * 2);
    // In zmDefault the factor no longer follows the control's size.
    EXPECT_EQ(preview->Zoom(), 0.8) << "a chosen factor stays";
}

TEST_F(PreviewTest, TheWheelScrollsThroughThePagesAndCtrlWheelZooms) {
    preview->SetZoom(1.0);
    vclWheel(preview, -120);
    // One notch down (-120) scrolls by kWheelStep.
    EXPECT_EQ(preview->VertPosition(), TReportPreviewView::kWheelStep);
    int notches = 1;
    // Notches are counted until the page changes, up to 100, so that the same count can scroll
    // back to the top.
    while (changes.empty() && notches < 100) {
        vclWheel(preview, -120);
        ++notches;
    }
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(preview->PageNo(), 2);
    // The page changes once the next page reaches the middle of the view.
    const int secondTop = preview->PageRect(1).top + preview->VertPosition();
    EXPECT_GT(preview->VertPosition() + kViewHeight / 2 + TReportPreviewView::kWheelStep, secondTop);
    // The same number of notches up scrolls back to 0 and reports page 1 again.
    vclWheel(preview, 120 * notches);
    EXPECT_EQ(preview->VertPosition(), 0);
    EXPECT_EQ(changes, (std::vector<int>{2, 1}));

    vclWheel(preview, 120, ssCtrl);
    // Each Ctrl+wheel notch adds or takes away 0.1: one notch up gives 1.1, and two notches down
    // from there give 0.9.
    EXPECT_DOUBLE_EQ(preview->Zoom(), 1.1);
    vclWheel(preview, -240, ssCtrl);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.9);
    EXPECT_EQ(preview->VertPosition(), 0) << "zooming keeps the current page";
    preview->SetZoomMode(zmWholePage);
    vclWheel(preview, 120, ssCtrl);
    // Ctrl+wheel also ends a fit mode, so whole page becomes zmDefault.
    EXPECT_EQ(preview->ZoomMode(), zmDefault);
}

TEST_F(PreviewTest, ScrollBarsAreDrawnAndClickedAsTheSystemsAre) {
    preview->SetZoom(1.0);
    const TRect view = preview->ViewRect();
    // barX is the middle of the vertical scroll bar, just right of the view.
    const int barX = view.right + TReportPreviewView::kScrollBarSize / 2;
    vclClick(preview, barX, view.bottom - 5);  // the down arrow
    EXPECT_EQ(preview->VertPosition(), TReportPreviewView::kLineStep);
    // A click on the track below the thumb scrolls by one view height, 600.
    vclClick(preview, barX, view.bottom - 40);  // the track below the thumb
    EXPECT_EQ(preview->VertPosition(), TReportPreviewView::kLineStep + kViewHeight);
    // After a line and one view height the second page has not yet become current; the second
    // track click makes it current.
    EXPECT_TRUE(changes.empty());
    vclClick(preview, barX, view.bottom - 40);
    EXPECT_EQ(preview->VertPosition(), TReportPreviewView::kLineStep + 2 * kViewHeight);
    // The up arrow takes one line step back, leaving two view heights.
    vclClick(preview, barX, 5);  // the up arrow
    EXPECT_EQ(preview->VertPosition(), 2 * kViewHeight);
    EXPECT_EQ(changes, std::vector<int>{2});

    // The view is the control's own colour with the paper on it; the bars keep their place.
    preview->First();
    TBitmap bitmap;
    vclPaintControl(preview, &bitmap);
    const TRect page = preview->PageRect(0);
    // A corner of the view shows the system clAppWorkSpace colour, the page's edge shows the
    // border colour, and the paper inside is white.
    EXPECT_EQ(PixelAt(&bitmap, 2, 2), ColorToRGB(clAppWorkSpace));
    EXPECT_EQ(PixelAt(&bitmap, page.left, page.top + 1), TReportRenderer::kBorderColor);
    EXPECT_EQ(PixelAt(&bitmap, page.left + 3, page.top + 3), clWhite);
    EXPECT_EQ(PixelAt(&bitmap, view.right + 2, TReportPreviewView::kScrollBarSize + 40), ColorToRGB(clScrollBar))
        << "the track under the thumb's end";
    // Below the vertical bar and right of the horizontal one, the corner box is clBtnFace.
    EXPECT_EQ(PixelAt(&bitmap, view.right + 8, view.bottom + 8), ColorToRGB(clBtnFace));
}

TEST_F(PreviewTest, DraggingTheThumbScrollsInProportion) {
    preview->SetZoom(1.0);
    const TRect view = preview->ViewRect();
    const int barX = view.right + TReportPreviewView::kScrollBarSize / 2;
    // thumbY is 3 pixels below the up arrow, on the thumb while the view is at the top.
    const int thumbY = TReportPreviewView::kScrollBarSize + 3;
    vclMouseDown(preview, mbLeft, barX, thumbY);
    // Dragging to the bottom of the view takes the thumb past the end of its track, so the
    // position is clamped to VertMax.
    vclMouseMove(preview, barX, view.bottom, ssLeft);
    EXPECT_EQ(preview->VertPosition(), preview->VertMax()) << "dragged past the end";
    vclMouseMove(preview, barX, thumbY, ssLeft);
    EXPECT_EQ(preview->VertPosition(), 0);
    vclMouseUp(preview, mbLeft, barX, thumbY);
    // After the release the same move no longer scrolls.
    vclMouseMove(preview, barX, view.bottom);
    EXPECT_EQ(preview->VertPosition(), 0) << "the drag ends with the button";

    // The horizontal bar: the right arrow.
    ASSERT_GT(preview->HorzMax(), 0);
    // The right arrow of the horizontal bar lies at the view's right end, in the middle of the
    // bar's height.
    vclClick(preview, view.right - 5, view.bottom + TReportPreviewView::kScrollBarSize / 2);
    EXPECT_EQ(preview->HorzPosition(), TReportPreviewView::kLineStep);
}

TEST_F(PreviewTest, KeysScrollTheView) {
    preview->SetZoom(1.0);
    struct Case {
        int key;
        int expected;
    };
    const int line = TReportPreviewView::kLineStep;
    // Down adds a line and PageDown a view height. Up takes a line back, leaving 600. End goes to
    // VertMax, PageUp goes one view height back from it, and Home goes to 0.
    for (const Case& c : {Case{VK_DOWN, line}, Case{VK_NEXT, line + kViewHeight}, Case{VK_UP, kViewHeight},
                          Case{VK_END, preview->VertMax()}, Case{VK_PRIOR, preview->VertMax() - kViewHeight},
                          Case{VK_HOME, 0}}) {
        vclKey(preview, c.key);
        EXPECT_EQ(preview->VertPosition(), c.expected) << c.key;
    }
    // Only End and Home change the page in the middle of the view.
    EXPECT_EQ(changes, (std::vector<int>{3, 1})) << "the page in the middle of the view is current";
    vclKey(preview, VK_RIGHT);
    EXPECT_EQ(preview->HorzPosition(), line);
    vclKey(preview, VK_LEFT);
    EXPECT_EQ(preview->HorzPosition(), 0);
}

TEST_F(PreviewTest, ObjectAtFindsTheObjectUnderAClientPoint) {
    preview->SetZoom(2.0);
    preview->SetPageNo(3);
    int found = 0;
    // At zoom 2 on page 3 this point falls in the gap left of the page, so there is no object and
    // the page index is -1.
    EXPECT_EQ(preview->ObjectAt(TReportPreviewView::kGap - 2, 100, &found), nullptr) << "beside the page";
    EXPECT_EQ(found, -1);
    int pageIndex = -1;
    TReportObject* total = report->PreviewPages()->Document().FindObject("mTotal", &pageIndex);
    ASSERT_NE(total, nullptr);
    ASSERT_EQ(pageIndex, 2);
    const TReportPage& page = report->PreviewPages()->Document().Pages[2];
    // The page's top margin and the object's top, both in millimetre-based units converted to
    // pixels, are doubled for zoom 2. Less 100, this scrolls the object's top to about 100 pixels
    // below the view's top; the next line does the same horizontally.
    preview->SetVertPosition(preview->VertPosition() +
                             static_cast<int>((page.TopMargin * TReportRenderer::kPixelsPerMM + total->Bounds.Top) * 2) -
                             100);
    preview->SetHorzPosition(static_cast<int>((page.LeftMargin * TReportRenderer::kPixelsPerMM + total->Bounds.Left) * 2) - 100);
    EXPECT_GT(preview->HorzPosition(), 0);
    // The object's rectangle on screen is worked out from the page's current position, so the test
    // hits it wherever the scrolling left it.
    const TRect where = TReportRenderer::ObjectRect(page, *total, preview->PageRect(2).left, preview->PageRect(2).top, 2.0);
    ASSERT_TRUE(preview->ViewRect().Contains(where.TopLeft()));
    EXPECT_EQ(preview->ObjectAt(where.left + 5, where.top + 5, &found), total);
    // ObjectAt sets the found page index to 2, the zero-based index of page 3.
    EXPECT_EQ(found, 2);
    EXPECT_EQ(preview->ObjectAt(where.right + 2, where.top + 5), nullptr) << "right of the table";

    // A double click makes the page under the mouse current before OnDblClick runs.
    preview->SetZoomMode(zmManyPages);
    preview->First();
    int pageWhenClicked = 0;
    preview->OnDblClick = [&](TObject*) { pageWhenClicked = preview->PageNo(); };
    const TRect second = preview->PageRect(1);
    // The double click is on the second page in many pages mode, so OnDblClick already sees page 2
    // as current.
    vclDoubleClick(preview, second.left + 20, second.top + 20);
    EXPECT_EQ(pageWhenClicked, 2);
}

TEST_F(PreviewTest, TheContextMenuChoosesZoomModesAndFactors) {
    ASSERT_NE(preview->ZoomMenu(), nullptr);
    // The preview's own zoom menu is also its context menu.
    EXPECT_EQ(preview->PopupMenu(), preview->ZoomMenu());
    TMenuItem* items = preview->ZoomMenu()->Items();
    // Finds an item by its caption. A missing caption records a failure and returns nullptr.
    auto item = [&](const String& caption) -> TMenuItem* {
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Caption() == caption) return items->Items(i);
        ADD_FAILURE() << "no item " << caption;
        return nullptr;
    };
    // The three mode captions select many pages, whole page and page width in turn.
    vclChooseMenuItem(item("Несколько страниц"));
    EXPECT_EQ(preview->ZoomMode(), zmManyPages);
    vclChooseMenuItem(item("Вся страница"));
    EXPECT_EQ(preview->ZoomMode(), zmWholePage);
    vclChooseMenuItem(item("По ширине страницы"));
    EXPECT_EQ(preview->ZoomMode(), zmPageWidth);
    // A percentage item sets a factor and so switches to zmDefault.
    vclChooseMenuItem(item("200%"));
    EXPECT_EQ(preview->ZoomMode(), zmDefault);
    EXPECT_EQ(preview->Zoom(), 2.0);
}

TEST_F(PreviewTest, PagesFollowTheReportAndGoWithIt) {
    report->PreviewPages()->Document() = ReportSamples::LongReport(5);
    // A replaced document shows only after PagesChanged, which takes the new page count.
    preview->PagesChanged();
    EXPECT_EQ(preview->PageCount(), 5);
    preview->Last();
    report->PreviewPages()->Clear();
    // With no pages left the page number is 0, Next does nothing, and painting shows only the
    // workspace colour.
    preview->PagesChanged();
    EXPECT_EQ(preview->PageNo(), 0);
    preview->Next();
    TBitmap bitmap;
    vclPaintControl(preview, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 100, 100), ColorToRGB(clAppWorkSpace));
    delete report;
    // Deleting the report takes it out of the preview, which then has no pages.
    EXPECT_EQ(preview->Report(), nullptr);
    EXPECT_EQ(preview->PageCount(), 0);
}

TEST_F(PreviewTest, The2xPreviewShowsTheEMFPagesWithZoomInPerCent) {
    // The report2 report has no owner and lives on the stack until the end of the test.
    TfrReport report2(nullptr);
    report2.EMFPages()->Document() = ReportSamples::Invoice();
    auto* preview2 = new TfrPreview(form);
    preview2->SetParent(form);
    preview2->SetBounds(0, 0, 500, 400);
    TfrPreviewForm* window = preview2->Window();
    // The TfrPreview holds a preview window, and that window holds PBox, the page view.
    EXPECT_EQ(window->Parent(), preview2);
    EXPECT_EQ(window->PBox->Parent(), window);
    std::vector<int> pages;
    preview2->OnPageChanged = [&](TfrPreview*, int page) { pages.push_back(page); };
    preview2->Connect(&report2);
    EXPECT_EQ(window->Report(), &report2);
    EXPECT_EQ(window->EMFPages(), report2.EMFPages());
    EXPECT_EQ(preview2->GetAllPages(), 3);
    preview2->Next();
    preview2->Last();
    preview2->Prev();
    preview2->First();
    // Connecting tells the first page too.
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 2, 1}));
    preview2->SetZoom(150);
    EXPECT_DOUBLE_EQ(preview2->Zoom(), 150);
    // The zoom here is in per cent, so 150 shows the same Invoice page at 1.5 times its pixel
    // width.
    EXPECT_EQ(window->PBox->PageRect(0).Width(), std::lround(PageSize().cx * 1.5));
    // OnePage, PageWidth and TwoPages map to the whole page, page width and many pages modes.
    preview2->OnePage();
    EXPECT_EQ(preview2->ZoomMode(), zmWholePage);
    preview2->PageWidth();
    EXPECT_EQ(preview2->ZoomMode(), zmPageWidth);
    preview2->TwoPages();
    EXPECT_EQ(preview2->ZoomMode(), zmManyPages);
    preview2->SetPage(3);
    EXPECT_EQ(preview2->Page(), 3);
    preview2->Disconnect();
    EXPECT_EQ(preview2->GetAllPages(), 0);
    // After Disconnect there are no pages and no EMF pages.
    EXPECT_EQ(preview2->EMFPages(), nullptr);
}

// What the loader could not do is told once, after the pages are first shown; a view gone before
// the message's turn tells nothing.
TEST_F(PreviewTest, ALoadersWarningIsToldOnceWhenThePagesAreShown) {
    report->PreviewPages()->Document().Warnings = {"не найден родительский отчёт «base.fr3»"};
    TBitmap bitmap;
    // Three paints each followed by event processing still give one message box, with the
    // exclamation icon.
    for (int paint = 0; paint < 3; ++paint) {
        vclPaintControl(preview, &bitmap);
        vclProcessEvents();
    }
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "не найден родительский отчёт «base.fr3»");
    EXPECT_EQ(Messages[0].Flags & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);

    // A new warning painted but not yet shown is dropped when the form goes. Setting form to
    // nullptr keeps TearDown from deleting it a second time.
    report->PreviewPages()->Document().Warnings = {"другое"};
    vclPaintControl(preview, &bitmap);
    delete form;
    form = nullptr;
    vclProcessEvents();
    EXPECT_EQ(Messages.size(), 1u);
}

// A report's Preview follows its report at once but shows the prepared pages only once the report
// asks it to, from the first page on, telling that page.
TEST_F(PreviewTest, AReportsPreviewShowsThePreparedPagesWhenTheReportSaysSo) {
    auto* other = new TfrxReport(form);
    other->PreviewPages()->Document() = ReportSamples::LongReport(4);
    // SetPreview links the new report at once and takes the preview away from the fixture's
    // report, but it shows no pages yet.
    other->SetPreview(preview);
    EXPECT_EQ(preview->Report(), other);
    EXPECT_EQ(report->Preview(), nullptr);
    EXPECT_EQ(preview->PreviewPages(), nullptr);
    EXPECT_EQ(preview->PageCount(), 0);
    changes.clear();
    other->ShowPreparedReport();
    EXPECT_EQ(preview->PreviewPages(), other->PreviewPages());
    EXPECT_EQ(preview->PageCount(), 4);
    // ShowPreparedReport loads the four pages and reports page 1 once.
    EXPECT_EQ(changes, std::vector<int>{1});
    delete preview;
    // Deleting the preview clears the report's link to it.
    EXPECT_EQ(other->Preview(), nullptr);
    other->ShowPreparedReport();  // without a preview: nothing
}

TEST_F(PreviewTest, ADoubleClickOnAnObjectGoesToTheReportWhichMayChangeIt) {
    preview->SetZoom(1.0);
    struct Seen {
        String name;
        String kind;
        TShiftState shift;
    };
    std::vector<Seen> seen;
    // The handler records each object's name, kind and Ctrl state. For a memo it changes the text
    // and sets modified, which asks the preview to show the change.
    report->OnDblClickObject = [&](TfrxView* view, TMouseButton button, TShiftState shift, bool& modified) {
        EXPECT_EQ(button, mbLeft);
        const String kind = dynamic_cast<TfrxMemoView*>(view) ? "memo" : dynamic_cast<TfrxCheckBoxView*>(view) ? "check" : "other";
        seen.push_back({view->Name(), kind, shift & ssCtrl});
        if (auto* memo = dynamic_cast<TfrxMemoView*>(view)) {
            memo->SetText("Изменено");
            modified = true;
        }
    };
    const TReportPage& page = report->PreviewPages()->Document().Pages[0];
    // Returns a point 4 pixels inside the named object's top-left corner on the first page at zoom
    // 1.
    auto pointOf = [&](const String& name) {
        const TRect r = TReportRenderer::ObjectRect(page, *page.FindObject(name), preview->PageRect(0).left,
                                                    preview->PageRect(0).top, 1.0);
        return Point(r.left + 4, r.top + 4);
    };
    const TPoint title = pointOf("mTitle");
    vclDoubleClick(preview, title.x, title.y, ssCtrl);
    const TPoint logo = pointOf("Logo");
    vclDoubleClick(preview, logo.x, logo.y);
    // No object there, so the handler is not called; only the two double clicks on objects are
    // recorded.
    vclDoubleClick(preview, 3, 3);  // beside the page: no object
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "mTitle");
    EXPECT_EQ(seen[0].kind, "memo");
    EXPECT_EQ(seen[0].shift, ssCtrl);
    EXPECT_EQ(seen[1].name, "Logo");
    EXPECT_EQ(seen[1].kind, "other");

    // The changed text is what the page shows now.
    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(preview, &bitmap);
    EXPECT_FALSE(recorder.Drawn("Изменено").empty());
    EXPECT_TRUE(recorder.Drawn("СЧЕТ-ФАКТУРА № 1047 от 14 марта 2024 г.").empty());
}

// Edit opens the designer on a copy of the current page: a save there puts the copy in place, a
// close without saving leaves the shown page as it was.
TEST_F(PreviewTest, EditTakesTheSavedPageBackAndDropsAnUnsavedOne) {
    preview->SetPageNo(3);
    TReportDocument& shown = report->PreviewPages()->Document();
    const double left = shown.Pages[2].FindObject("mTotal")->Bounds.Left;
    // Selects mTotal in the designer's one page and presses Right, which moves it by one unit;
    // returns its new left edge.
    auto moveTotal = [](TReportDesigner* designer) {
        TReportObject* total = designer->Document()->Pages[0].FindObject("mTotal");
        designer->Select(0, total);
        vclKey(designer->PageView(), VK_RIGHT);
        return total->Bounds.Left;
    };
    double moved = 0;
    AnswerModal([&](TCustomForm* form) {
        auto* designer = dynamic_cast<TReportDesigner*>(form);
        ASSERT_NE(designer, nullptr);
        EXPECT_EQ(designer->Document()->PageCount(), 1);
        // The designer opened from the preview hides Save As and Open.
        EXPECT_FALSE(designer->SaveAsItem()->Visible());
        EXPECT_FALSE(designer->OpenItem()->Visible());
        moved = moveTotal(designer);
        EXPECT_TRUE(designer->Save());
        form->Close();
    });
    // After a save, Edit returns true and the page shown gets the moved object back, still with
    // three pages.
    EXPECT_TRUE(preview->Edit());
    EXPECT_EQ(moved, left + 1);
    EXPECT_EQ(shown.Pages[2].FindObject("mTotal")->Bounds.Left, left + 1);
    EXPECT_EQ(shown.PageCount(), 3);

    AnswerModal([&](TCustomForm* form) {
        moveTotal(static_cast<TReportDesigner*>(form));
        form->Close();  // the harness answers the question to save with neither yes nor cancel
    });
    // Without a save, Edit returns false after asking once with Yes/No/Cancel, and the page keeps
    // the position from the first edit.
    EXPECT_FALSE(preview->Edit());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Flags & MB_YESNOCANCEL, MB_YESNOCANCEL);
    EXPECT_EQ(shown.Pages[2].FindObject("mTotal")->Bounds.Left, left + 1);
}
