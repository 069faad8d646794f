#include "report2/FR_View.h"

#include "report/FrfFormat.h"
#include "report/ReportSamples.h"
#include "report2/FR_Desgn.h"
#include "report2/FR_Export.h"
#include "support/Harness.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

// A 2.x preview of 500 x 400 pixels on a form, showing a register of five pages.
class FR_ViewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form = Construct<TForm>(Application);
        form->SetBounds(0, 0, 600, 500);
        report = new TfrReport(form);
        report->EMFPages()->Document() = ReportSamples::LongReport(5);
        preview = new TfrPreview(form);
        preview->SetParent(form);
        preview->SetBounds(0, 0, 500, 400);
        window = preview->Window();
        report->SetPreview(preview);
        report->ShowPreparedReport();
        form->Show();
    }
    void TearDown() override {
        delete form;
        AppTest::TearDown();
    }
    const String& TextOf(const TReportObject* object) { return static_cast<const TReportText*>(object)->Text; }

    TForm* form = nullptr;
    TfrReport* report = nullptr;
    TfrPreview* preview = nullptr;
    TfrPreviewForm* window = nullptr;
};

}  // namespace

TEST_F(FR_ViewTest, TheScrollBarsAndTheStatusBarFollowThePageBox) {
    preview->SetZoom(100);
    TReportPreviewView* box = window->PBox;
    EXPECT_EQ(box->VertPosition(), 0);
    EXPECT_EQ(window->VScrollBar->Position(), 0);
    // The bar's last position is the box's furthest scroll.
    window->VScrollBar->SetPosition(window->VScrollBar->Max());
    EXPECT_EQ(box->VertPosition(), box->VertMax());
    EXPECT_EQ(window->VScrollBar->Position(), box->VertMax());
    EXPECT_EQ(preview->Page(), 5);
    EXPECT_EQ(window->Label1->Caption(), "Страница 5 из 5");
    EXPECT_EQ(window->Label2->Caption(), "100%");
    preview->First();
    EXPECT_EQ(window->VScrollBar->Position(), 0);
    EXPECT_EQ(window->VScrollBar->PageSize(), box->ViewRect().Height());
    // At 200 % the page is wider than the box.
    preview->SetZoom(200);
    window->HScrollBar->SetPosition(window->HScrollBar->Position() + window->HScrollBar->SmallChange());
    EXPECT_EQ(box->HorzPosition(), TReportPreviewView::kLineStep);
    EXPECT_EQ(window->Label2->Caption(), "200%");

    // The box has no scroll bars of its own: its view is its whole client area.
    EXPECT_EQ(box->ViewRect().Width(), box->ClientWidth());
    preview->SetScrollBars(ssVertical);
    EXPECT_FALSE(window->HScrollBar->Visible());
    EXPECT_TRUE(window->VScrollBar->Visible());
}

// The form as the 2.x viewer prepares it: the labels hidden, the horizontal bar at the top of its
// panel and the panel sized to it.
TEST_F(FR_ViewTest, TheBottomBarShrinksToItsScrollBarWhenTheLabelsAreHidden) {
    for (TControl* c : std::initializer_list<TControl*>{window->Label1, window->Bevel1, window->Label2, window->Bevel3})
        c->SetVisible(false);
    window->HScrollBar->SetAlign(alTop);
    window->BPanel->SetAutoSize(true);
    EXPECT_EQ(window->BPanel->Height(), window->HScrollBar->Height());
    EXPECT_EQ(window->HScrollBar->Width(), window->ClientWidth());
    EXPECT_EQ(window->PBox->Height() + window->BPanel->Height(), window->ClientHeight());
}

TEST_F(FR_ViewTest, TheStockSearchGoesOnFromTheLastFoundObjectOrTheCurrentPage) {
    TReportPreviewView* box = window->PBox;
    // Case ignored: the text is held upper-cased.
    window->SetCaseSensitive(false);
    window->SetFindString("ПЛАТЕЖНОЕ");
    window->SetLastFoundPage(0);
    window->SetLastFoundObject(0);
    window->NewFind();
    ASSERT_TRUE(window->IsStrFound());
    EXPECT_EQ(window->GetLastFoundPage(), 0);
    ASSERT_NE(box->FoundObject(), nullptr);
    EXPECT_EQ(box->FoundObject()->Name, "mRow1");

    // While the found page is shown the search goes on after the found object.
    window->FindNextText();
    EXPECT_EQ(box->FoundObject()->Name, "mRow2");
    // After the user went to page 4 it starts at the top of page 4.
    preview->SetPage(4);
    window->FindNextText();
    EXPECT_EQ(window->GetLastFoundPage(), 3);
    EXPECT_EQ(box->FoundObject()->Name, "mRow1");
    EXPECT_EQ(box->FoundPage(), 3);

    // An empty text searches nothing and keeps the found flag.
    window->SetFindString("");
    window->FindNextText();
    EXPECT_TRUE(window->IsStrFound());
    EXPECT_EQ(box->FoundPage(), 3);

    // A miss: no found flag, the last found page past the last page, the view where it was; the
    // mark goes with RemoveFoundRect.
    window->SetFindString("ИТОГО");
    window->FindNextText();
    EXPECT_FALSE(window->IsStrFound());
    EXPECT_EQ(window->GetLastFoundPage(), 5);
    EXPECT_EQ(preview->Page(), 4);
    window->RemoveFoundRect();
    EXPECT_EQ(box->FoundObject(), nullptr);

    // Case counts: the text as written.
    window->SetCaseSensitive(true);
    window->SetFindString("платежное");
    window->SetLastFoundPage(0);
    window->SetLastFoundObject(0);
    window->NewFind();
    EXPECT_FALSE(window->IsStrFound());
    window->SetFindString("Платежное");
    window->SetLastFoundPage(0);
    window->NewFind();
    EXPECT_TRUE(window->IsStrFound());
    EXPECT_EQ(preview->Page(), 1);
}

TEST_F(FR_ViewTest, SaveFileByNameWritesAPreparedReportUnderItsOwnExtension) {
    struct Case {
        const char* given;
        const char* written;
    };
    const Case cases[] = {{"a.txt", "a.frp"}, {"b", "b.frp"}, {"C.FRP", "C.FRP"}, {"d.Frp", "d.Frp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        window->SaveFileByName(Scratch.File(c.given));
        ASSERT_TRUE(FileExists(Scratch.File(c.written)));
        EXPECT_EQ(window->Report(), report);
        EXPECT_TRUE(Scratch.Read(c.written) == SaveFrf(report->EMFPages()->Document(), fkPrepared, "x"));
    }
    EXPECT_FALSE(FileExists(Scratch.File("a.txt")));
    EXPECT_FALSE(FileExists(Scratch.File("C.frp")));

    // Without a report nothing is written.
    preview->Disconnect();
    window->SaveFileByName(Scratch.File("none.frp"));
    EXPECT_FALSE(FileExists(Scratch.File("none.frp")));
}

TEST_F(FR_ViewTest, AFailedSaveLeavesTheOldFileWholeAndTheReportShown) {
    const String old = Scratch.Write("report.frp", SaveFrf(ReportSamples::LongReport(2), fkPrepared, "x"));
    const String before = Scratch.Read("report.frp");
    preview->SetPage(3);
    ASSERT_EQ(chmod(old.c_str(), 0444), 0);
    EXPECT_THROW(window->SaveFileByName(old), Exception);
    EXPECT_TRUE(Scratch.Read("report.frp") == before);
    EXPECT_EQ(window->Report(), report);
    EXPECT_EQ(preview->GetAllPages(), 5);
    EXPECT_EQ(preview->Page(), 3);
}

TEST_F(FR_ViewTest, AReportDetachedAndConnectedAgainStandsWhereItStood) {
    preview->SetZoom(100);
    preview->SetPage(3);
    window->VScrollBar->SetPosition(window->VScrollBar->Position() + 40);
    window->HScrollBar->SetPosition(7);
    const int page = preview->Page();
    const int x = window->PBox->HorzPosition(), y = window->PBox->VertPosition();
    window->ConnectBack();
    EXPECT_EQ(window->Report(), nullptr);
    EXPECT_EQ(preview->GetAllPages(), 0);
    window->Update();
    window->Connect(report);
    EXPECT_EQ(preview->Page(), page);
    EXPECT_EQ(window->PBox->HorzPosition(), x);
    EXPECT_EQ(window->PBox->VertPosition(), y);
    // Another report starts at its first page.
    TfrReport other(nullptr);
    other.EMFPages()->Document() = ReportSamples::LongReport(2);
    window->Connect(&other);
    EXPECT_EQ(preview->Page(), 1);
    window->Connect(report);
    EXPECT_EQ(preview->Page(), 1);
}

TEST_F(FR_ViewTest, ADoubleClickMakesThePageCurrentEditsItWhenAllowedAndCallsTheHook) {
    preview->TwoPages();
    int hooks = 0;
    TObject* hookSender = form;
    window->OnPageDblClick = [&](TObject* sender) {
        ++hooks;
        hookSender = sender;
    };
    // Editing prepared pages not allowed: no designer, the hook all the same.
    report->SetModifyPrepared(false);
    preview->Connect(report);
    EXPECT_FALSE(window->EditPageItem()->Visible());
    const TRect second = window->PBox->PageRect(1);
    vclDoubleClick(window->PBox, second.left + 20, second.top + 20);
    EXPECT_EQ(preview->Page(), 2);
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(hookSender, nullptr);

    // Allowed: the designer opens on the page; its save puts the edited page in place.
    report->SetModifyPrepared(true);
    preview->Connect(report);
    EXPECT_TRUE(window->EditPageItem()->Visible());
    int designers = 0;
    AnswerModal([&](TCustomForm* shown) {
        auto* designer = dynamic_cast<TfrReportDesigner*>(shown);
        ASSERT_NE(designer, nullptr);
        EXPECT_EQ(frDesigner, designer);
        ++designers;
        static_cast<TReportText*>(designer->Document()->FindObject("mTitle"))->Text = "Правка";
        EXPECT_TRUE(designer->Save());
        designer->Close();
    });
    const TRect first = window->PBox->PageRect(0);
    vclDoubleClick(window->PBox, first.left + 20, first.top + 20);
    EXPECT_EQ(designers, 1);
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(TextOf(report->EMFPages()->Page(0)->FindObject("mTitle")), "Правка");
    EXPECT_EQ(TextOf(report->EMFPages()->Page(1)->FindObject("mTitle")), "Реестр платежных документов за 2024 год");

    // The designer closed without saving leaves the page as it was.
    AnswerModal([](TCustomForm* shown) {
        auto* designer = static_cast<TReportDesigner*>(shown);
        static_cast<TReportText*>(designer->Document()->FindObject("mTitle"))->Text = "Брошено";
        shown->SetModalResult(mrCancel);
    });
    window->EditBtnClick(nullptr);
    EXPECT_EQ(TextOf(report->EMFPages()->Page(0)->FindObject("mTitle")), "Правка");
}

TEST_F(FR_ViewTest, TheStockSaveAndOpenRunTheirDialogs) {
    AnswerFileDialogs({Scratch.File("saved.txt"), ""});
    EXPECT_TRUE(preview->SaveToFile());
    EXPECT_TRUE(FileExists(Scratch.File("saved.frp")));
    EXPECT_FALSE(preview->SaveToFile());

    const String other = Scratch.Write("other.frp", SaveFrf(ReportSamples::LongReport(2), fkPrepared, "x"));
    const String damaged = Scratch.Write("damaged.frp", "not a report");
    preview->SetPage(3);
    AnswerFileDialogs({damaged, "", other});
    EXPECT_THROW(preview->LoadFromFile(), EReportError);
    EXPECT_EQ(preview->GetAllPages(), 5);
    EXPECT_FALSE(preview->LoadFromFile());
    EXPECT_EQ(preview->Page(), 3);
    EXPECT_TRUE(preview->LoadFromFile());
    EXPECT_EQ(preview->GetAllPages(), 2);
    EXPECT_EQ(preview->Page(), 1);
}

// x.dat is saved as x.frp: an existing x.frp is replaced only when the question allows it, and the
// dialog's own question about the typed name is spared.
TEST_F(FR_ViewTest, TheStockSaveAsksBeforeReplacingAnotherFileThanTheChosenOne) {
    const String frp = Scratch.File("x.frp");
    const auto older = [&] { return Scratch.Read("x.frp") == "older"; };
    Scratch.Write("x.frp", "older");
    vclMessageBoxHook = [&](const String& text, const String& caption, UINT flags) {
        Messages.push_back({text, caption, flags});
        return Messages.size() == 1 ? IDNO : IDYES;
    };
    AnswerFileDialogs({Scratch.File("x.dat"), Scratch.File("x.dat")});
    EXPECT_FALSE(preview->SaveToFile());
    EXPECT_TRUE(older());
    EXPECT_TRUE(preview->SaveToFile());
    EXPECT_FALSE(older());
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0].Text, "Файл «" + frp + "» уже существует. Заменить его?");
    EXPECT_EQ(Messages[0].Flags, MB_YESNO | MB_ICONQUESTION);

    // The owner's question takes the place of the message box; a name written as chosen is not
    // asked about here.
    std::vector<String> asked;
    window->OnReplaceQuery = [&](const String& fileName) {
        asked.push_back(fileName);
        return false;
    };
    Scratch.Write("x.frp", "older");
    AnswerFileDialogs({Scratch.File("x"), frp});
    EXPECT_FALSE(preview->SaveToFile());
    EXPECT_TRUE(preview->SaveToFile());
    EXPECT_EQ(asked, std::vector<String>{frp});
    EXPECT_FALSE(older());
    EXPECT_EQ(Messages.size(), 2u);

    const std::pair<const char*, bool> writtenAsChosen[] = {{"x.dat", false}, {"x", false}, {"X.FRP", true}, {"x.frp", true}};
    for (const auto& [name, asChosen] : writtenAsChosen)
        EXPECT_EQ(window->SaveDialog->WrittenAsChosen(name), asChosen) << name;
}

TEST_F(FR_ViewTest, ExportToWritesThroughTheFilterAndRaisesWhatFailed) {
    TfrXMLExcelExport filter(nullptr);
    report->ExportTo(&filter, Scratch.File("out.xml"));
    EXPECT_NE(Scratch.Read("out.xml").find("Реестр платежных документов"), String::npos);
    try {
        report->ExportTo(&filter, Scratch.File("missing/out.xml"));
        ADD_FAILURE() << "exported into a missing folder";
    } catch (const EReportError& e) {
        EXPECT_NE(String(e.what()).find("out.xml"), String::npos) << e.what();
    }
    EXPECT_THROW(report->ExportTo(nullptr, Scratch.File("none.xml")), EReportError);
}

// The page box shows the preview's context menu when the preview has one, else its own.
TEST_F(FR_ViewTest, TheContextMenuIsThePreviewsWhenItHasOne) {
    std::vector<TPopupMenu*> shown;
    vclPopupMenuHook = [&](TPopupMenu* menu) { shown.push_back(menu); };
    vclContextMenu(window->PBox, 50, 50);
    auto* own = new TPopupMenu(form);
    preview->SetPopupMenu(own);
    vclContextMenu(window->PBox, 50, 50);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], window->PBox->ZoomMenu());
    EXPECT_EQ(shown[1], own);
    EXPECT_EQ(own->PopupComponent(), preview);
}
