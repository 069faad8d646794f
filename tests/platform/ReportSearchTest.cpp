// Finding text in the shown pages: what counts as a hit, the order of the hits, and the preview's
// mark and scrolling.
#include "report/ReportSamples.h"
#include "report/ReportSearch.h"
#include "report4/frxPreview.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace {

// Each text is 200 wide and 20 high at the left edge, so the fixture stacks them by passing tops
// 20 apart. The pointer returned from page.Add lets a caller set more properties on the added
// object.
TReportText* AddText(TReportPage& page, const String& name, const String& text, double top) {
    auto memo = std::make_unique<TReportText>();
    memo->Name = name;
    memo->Text = text;
    memo->Bounds = {0, top, 200, 20};
    return page.Add(std::move(memo));
}

// Two pages: plain, HTML, hidden and banded texts, each name telling what it holds.
TReportDocument SearchFixture() {
    TReportDocument document;
    TReportPage& first = document.AddPage();
    AddText(first, "mTotal", "ИТОГО по странице", 0);
    // The stored text holds tags and an entity. With AllowHTMLTags set, the cases expect it to
    // match as shown: the tags are dropped and "&amp;" reads as "&".
    AddText(first, "mHtml", "<b>Жирный</b> шрифт &amp; курсив", 20)->AllowHTMLTags = true;
    // Without AllowHTMLTags the same "<b>" stays literal text, so the "<b>" case finds this object
    // rather than mHtml.
    AddText(first, "mTags", "тег <b> как текст", 40);
    // It holds both "итого" and "скрыт", so the cases show that a hidden text is passed over.
    AddText(first, "mHidden", "скрытый итого", 60)->Visible = false;
    auto band = std::make_unique<TReportBand>();
    band->Name = "HiddenBand";
    // The band is hidden, but the text added to it sets no Visible of its own. The "скрыт" case
    // therefore shows that a hidden band hides what it holds.
    band->Visible = false;
    band->Bounds = {0, 100, 400, 40};
    TReportBand* hidden = first.Add(std::move(band));
    auto inBand = std::make_unique<TReportText>();
    inBand->Name = "mInHiddenBand";
    inBand->Text = "итого в скрытой полосе";
    hidden->Add(std::move(inBand));
    TReportPage& second = document.AddPage();
    AddText(second, "mTotal2", "Итого за месяц", 0);
    auto box = std::make_unique<TReportCheckBox>();
    box->Name = "Итого";
    second.Add(std::move(box));
    return document;
}

}  // namespace

TEST(ReportSearch, FindsShownTextObjectsInDrawingOrder) {
    const TReportDocument document = SearchFixture();
    struct Case {
        const char* name;
        String text;
        bool caseSensitive;
        int page, ordinal;
        String found;  // "" for none
    };
    // page and ordinal say where the search begins. Ordinal 0 on page 0 finds mTotal itself, so
    // the start is inclusive. Ordinal 1 on page 0 passes mHtml, mTags and the hidden objects, then
    // goes on to page 1's mTotal2.
    const Case cases[] = {
        {"any case, Cyrillic", "итого", false, 0, 0, "mTotal"},
        {"exact case skips ИТОГО", "Итого", true, 0, 0, "mTotal2"},
        {"after the first hit", "итого", false, 0, 1, "mTotal2"},
        {"hidden objects and hidden bands are passed over", "скрыт", false, 0, 0, ""},
        {"HTML text as shown", "жирный шрифт & курсив", false, 0, 0, "mHtml"},
        {"tags of an HTML text are not shown", "<b>", false, 0, 0, "mTags"},
        {"a later page only", "итого", false, 1, 0, "mTotal2"},
        {"past the last object", "месяц", false, 1, 1, ""},
        {"an empty text finds nothing", "", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TReportSearch search(c.text, c.caseSensitive);
        const TReportHit hit = search.FindFrom(document, c.page, c.ordinal);
        // A hit converts to false when nothing is found, and then the expected name is the empty
        // String.
        EXPECT_EQ(hit ? hit.Object->Name : String(), c.found);
        if (hit) {
            // The page and ordinal that a hit reports must lead HitAt back to the same object.
            EXPECT_EQ(search.HitAt(document, hit.Page, hit.Ordinal), hit.Object);
        }
    }
}

namespace {

// Loads the Invoice sample into the report's preview pages and shows it in an 817 by 617 preview
// at zoom 1. The report and the preview are created with the form, and only the form is deleted in
// TearDown.
class PreviewFind : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form = Construct<TForm>(Application);
        form->SetBounds(0, 0, 900, 700);
        report = new TfrxReport(form);
        report->PreviewPages()->Document() = ReportSamples::Invoice();
        preview = new TfrxPreview(form);
        preview->SetParent(form);
        preview->SetBounds(0, 0, 817, 617);
        preview->SetReport(report);
        preview->SetZoom(1.0);
        form->Show();
    }
    void TearDown() override {
        delete form;
        AppTest::TearDown();
    }
    const TReportPage& Page(int index) { return report->PreviewPages()->Document().Pages[static_cast<std::size_t>(index)]; }
    // Where the found object stands in the view now.
    TRect FoundRect() {
        // Maps the found object's bounds into view coordinates, using its page's rectangle in the
        // view and the current zoom. FoundObject is dereferenced, so call this only after a
        // successful find.
        const TRect page = preview->PageRect(preview->FoundPage());
        return TReportRenderer::ObjectRect(Page(preview->FoundPage()), *preview->FoundObject(), page.left, page.top,
                                           preview->Zoom());
    }

    TForm* form = nullptr;
    TfrxReport* report = nullptr;
    TfrxPreview* preview = nullptr;
};

}  // namespace

// "Картридж" is the goods of rows 2 and 14 (page 1), 26 and 38 (page 2) and 50 (page 3).
TEST_F(PreviewFind, EachHitBecomesTheCurrentPageInViewAndAMissKeepsTheView) {
    std::vector<String> hits;
    // A second argument of true starts from the first page, as the five hits from page 1 on show.
    // The third argument turns on case sensitivity.
    bool found = preview->FindText("картридж", true, false);
    while (found) {
        hits.push_back(preview->FoundObject()->Name);
        EXPECT_EQ(preview->PageNo(), preview->FoundPage() + 1);
        const TRect where = FoundRect();
        EXPECT_TRUE(preview->ViewRect().Contains(where.TopLeft()) && preview->ViewRect().Contains(where.BottomRight()))
            << hits.back();
        found = preview->FindNext();
    }
    EXPECT_EQ(hits, (std::vector<String>{"mRow2_2", "mRow14_2", "mRow26_2", "mRow38_2", "mRow50_2"}));
    EXPECT_FALSE(preview->FindTextFound());
    EXPECT_EQ(preview->PageNo(), 3) << "the miss left the view on the last hit";

    // From the current position: the current page's start without a hit on it, else after the hit.
    preview->SetPageNo(2);
    // Page 2 holds rows 26 and 38 and nothing is found yet, so the search begins at page 2's
    // start. The uppercase text still matches because this search ignores case.
    ASSERT_TRUE(preview->FindText("КАРТРИДЖ", false, false));
    EXPECT_EQ(preview->FoundObject()->Name, "mRow26_2");
    // With a current hit, the next FindText from the current position starts after it, so it
    // reaches row 38.
    ASSERT_TRUE(preview->FindText("картридж", false, false));
    EXPECT_EQ(preview->FoundObject()->Name, "mRow38_2");
    EXPECT_FALSE(preview->FindText("картридж", false, true)) << "case-sensitive: the goods start with a capital";
}

TEST_F(PreviewFind, TheHitIsFramedUntilAMissOrAChangeOfItsText) {
    ASSERT_TRUE(preview->FindText("Всего к оплате", true, false));
    TRect where = FoundRect();
    TBitmap bitmap;
    // After painting, the pixels 1 and kHitWidth to the left of the object must be the mark's
    // colour and the one beyond must not. The frame is therefore exactly kHitWidth pixels wide
    // outside the object.
    vclPaintControl(preview, &bitmap);
    for (int inset : {1, TReportPreviewView::kHitWidth})
        EXPECT_EQ(PixelAt(&bitmap, where.left - inset, where.top + 5), ColorToRGB(TReportPreviewView::kHitColor)) << inset;
    EXPECT_NE(PixelAt(&bitmap, where.left - TReportPreviewView::kHitWidth - 1, where.top + 5),
              ColorToRGB(TReportPreviewView::kHitColor));

    // An edit that takes the text away ends the hit: no mark, and the next search starts afresh.
    auto* text = static_cast<TReportText*>(preview->FoundObject());
    // Only the object's Text changes, with no call to the preview, yet FindTextFound must turn
    // false at once.
    text->Text = "Итого:";
    EXPECT_FALSE(preview->FindTextFound());
    vclPaintControl(preview, &bitmap);
    EXPECT_NE(PixelAt(&bitmap, where.left - 1, where.top + 5), ColorToRGB(TReportPreviewView::kHitColor));

    text->Text = "Всего к оплате:";
    ASSERT_TRUE(preview->FindText("Всего к оплате", true, false));
    // The scroll position at the hit. The miss that follows must keep it and must remove the mark.
    const int scrolled = preview->VertPosition();
    EXPECT_FALSE(preview->FindText("нет такого текста", true, false));
    EXPECT_EQ(preview->VertPosition(), scrolled);
    vclPaintControl(preview, &bitmap);
    EXPECT_NE(PixelAt(&bitmap, where.left - 1, where.top + 5), ColorToRGB(TReportPreviewView::kHitColor));
}
