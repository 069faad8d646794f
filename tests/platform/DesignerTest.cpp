/*
 * Drives the report designer form with simulated mouse, keyboard, menu and dialog input, for both
 * the report2 TfrReport (.frf) and report4 TfrxReport (.fr3) classes. It then checks the resulting
 * document, the mapping between page and view, the saved files and the messages shown. Each modal
 * test arms InDesigner before calling DesignReport, so the body runs inside the designer's modal
 * loop and the form is cancelled once the body returns. Nested modal dialogs are answered the same
 * way, by queuing AnswerModal before the action that opens them. File dialogs and message boxes
 * are prearranged through AnswerFileDialogs and vclMessageBoxHook, and what was shown is read back
 * from Messages and DialogTitles.
 */
#include "support/Harness.h"
#include "support/XDesktop.h"

#include "report/FrfFormat.h"
#include "report/Fr3Format.h"
#include "report/ReportDesigner.h"
#include "report/ReportFiles.h"
#include "report/ReportRenderer.h"
#include "report/ReportSamples.h"
#include "report2/FR_Class.h"
#include "report2/FR_Desgn.h"
#include "report4/frxClass.h"
#include "report4/frxDesgn.h"
#include "vcl/SysUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <regex>

namespace {

// Base fixture for the tests here; DesignerUnderX and DesignerNewText derive from it, so its
// helpers are protected.
class Designer : public AppTest {
protected:
    // Answers the next modal form, which must be a designer; the designer is closed afterwards
    // whatever the body did, so a failed assertion cannot leave the loop running.
    void InDesigner(std::function<void(TReportDesigner*)> body) {
        // The form type is checked with a non-fatal EXPECT so that the line setting the modal
        // result still runs for a wrong form; an ASSERT would return from the lambda before that
        // line and leave the modal loop running.
        AnswerModal([body](TCustomForm* form) {
            auto* designer = dynamic_cast<TReportDesigner*>(form);
            EXPECT_NE(designer, nullptr) << "the modal form is not a designer";
            if (designer) body(designer);
            // A non-zero modal result ends the modal loop, which lets the DesignReport call in the
            // test return.
            form->SetModalResult(mrCancel);
        });
    }

    // Writes the sample invoice as a template to a scratch file of that name and returns its full
    // path. Only an .fr3 extension picks the fr3 writer; any other extension, .frf included, gets
    // the frf writer.
    String WriteInvoice(const String& name) {
        const String file = Scratch.File(name);
        TReportDocument invoice = ReportSamples::Invoice();
        WriteReportFile(file, ExtractFileExt(name) == ".fr3" ? SaveFr3(invoice, fkTemplate, file)
                                                             : SaveFrf(invoice, fkTemplate, file));
        return file;
    }

    // Answers the next modal form, which must be the text dialog: the text, then OK.
    void AnswerTextDialog(const String& text) {
        // Unlike InDesigner this uses ASSERT, so a form of another type aborts the handler before
        // any text is set or button clicked.
        AnswerModal([text](TCustomForm* form) {
            auto* dialog = dynamic_cast<TReportTextDialog*>(form);
            ASSERT_NE(dialog, nullptr);
            dialog->SetEditText(text);
            // OK is clicked rather than the result set directly, so the dialog's own OK handling
            // is what takes the text.
            vclClick(dialog->OkButton(), 5, 5);
        });
    }

    // Integer midpoint, truncated: the rectangle (10, 20, 31, 41) gives (20, 30).
    static TPoint Center(const TRect& r) { return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    // Scrolls the object to the middle of the view, as far as it goes, and looks for a point of it
    // where a click picks it: its centre first, then every other pixel. Answers (-1, -1) for none.
    static TPoint PickPoint(TReportPageView* view, int page, TReportObject* object) {
        // Scrolling by the gap between the object's centre and the view's centre brings the object
        // to the middle; the positions may stop at the scroll range, so the rectangle is measured
        // again afterwards.
        const TPoint middle = Center(view->ViewRect());
        const TPoint centre = Center(view->ObjectRect(page, object));
        view->SetHorzPosition(view->HorzPosition() + centre.x - middle.x);
        view->SetVertPosition(view->VertPosition() + centre.y - middle.y);
        const TRect r = view->ObjectRect(page, object);
        // picked is only an out value that DesignObjectAt fills; the callers need just the point.
        int picked = -1;
        // If something else is picked at the centre, for example a smaller object lying over it,
        // the scan below looks for a spot where this object wins.
        if (view->DesignObjectAt(Center(r).x, Center(r).y, &picked) == object) return Center(r);
        const TRect shown = view->ViewRect();
        // Scans only the part of the object inside the view, stepping 2 pixels each way, so a 20
        // by 10 pixel object is probed at about 10 by 5 points. The view's right and bottom edges
        // are exclusive, hence the -1.
        for (int y = std::max(r.top, shown.top); y <= std::min(r.bottom, shown.bottom - 1); y += 2)
            for (int x = std::max(r.left, shown.left); x <= std::min(r.right, shown.right - 1); x += 2)
                if (view->DesignObjectAt(x, y, &picked) == object) return Point(x, y);
        // (-1, -1) is the not-found answer; callers test its x.
        return Point(-1, -1);
    }

    // Press, a move to the midpoint, a move to the target, then release, all in the control's
    // coordinates. From (100, 100) to (130, 120) the middle move lands at (115, 110), so the view
    // sees the drag in more than one step.
    static void Drag(TControl* control, TPoint from, TPoint to) {
        vclMouseDown(control, mbLeft, from.x, from.y);
        vclMouseMove(control, (from.x + to.x) / 2, (from.y + to.y) / 2);
        vclMouseMove(control, to.x, to.y);
        vclMouseUp(control, mbLeft, to.x, to.y);
    }
};

// Drags mSeller by a grip point and then by its sizing handle at 100 %, 200 % and 50 %,
// accumulating the expected page bounds from each pixel offset divided by the scale. It then saves
// through the menu, closes, and compares the reloaded file.
TEST_F(Designer, MouseSelectsMovesAndResizesAtEveryZoomAndSaveWritesTheChange) {
    const String file = WriteInvoice("invoice.fr3");
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(file, true));
    // Taken from the loaded report before designing: this is the baseline for each step's
    // expectations and for the reloaded file.
    const TReportBounds before = report.Document().FindObject("mSeller")->Bounds;

    InDesigner([&](TReportDesigner* d) {
        EXPECT_EQ(report.Designer(), d);
        EXPECT_TRUE(d->Showing());
        // Looked up in the designer's own document, which is the one the view draws and the drags
        // change.
        TReportObject* seller = d->Document()->Pages[0].FindObject("mSeller");
        TReportPageView* view = d->PageView();
        TReportBounds expected = before;
        struct Step {
            int zoom;
            int dx, dy;  // view pixels
        };
        // Each pixel offset becomes dx / scale page units: at 200 % the -40 pixels are -20 units,
        // at 50 % the 10 pixels are 20 units.
        for (Step step : {Step{100, 30, 20}, Step{200, -40, -20}, Step{50, 10, 15}}) {
            SCOPED_TRACE(step.zoom);
            vclChooseMenuItem(d->ZoomItem(step.zoom));
            EXPECT_TRUE(d->ZoomItem(step.zoom)->Checked());
            const double scale = step.zoom / 100.0;
            const TRect r = view->ObjectRect(0, seller);
            // One pixel of tolerance allows for the scaled width being rounded to whole pixels.
            EXPECT_NEAR(r.Width(), seller->Bounds.Width * scale, 1);

            // Pressing 10 pixels inside the top-left corner keeps away from the handle that the
            // second drag uses, so this drag moves the object.
            const TPoint grip = Point(r.left + 10, r.top + 10);
            Drag(view, grip, Point(grip.x + step.dx, grip.y + step.dy));
            EXPECT_EQ(d->Selected(), seller);
            // The expectations accumulate rather than being recomputed, so each step also checks
            // the earlier ones: after two steps Left is before.Left + 30 - 20.
            expected.Left += step.dx / scale;
            expected.Top += step.dy / scale;
            EXPECT_DOUBLE_EQ(seller->Bounds.Left, expected.Left);
            EXPECT_DOUBLE_EQ(seller->Bounds.Top, expected.Top);

            // The handle must be in view: at 200 % it lies beyond the right edge until scrolled.
            view->SetHorzPosition(view->HorzMax());
            // Measured after scrolling to the far right, so the handle's centre is in view
            // coordinates for that scroll position.
            const TPoint handle = Center(view->HandleRect(0, seller));
            ASSERT_TRUE(view->ViewRect().Contains(handle));
            // The same dx and dy drive the resize, so Width and Height change by the same page
            // amounts as Left and Top moved.
            Drag(view, handle, Point(handle.x + step.dx, handle.y + step.dy));
            expected.Width += step.dx / scale;
            expected.Height += step.dy / scale;
            EXPECT_DOUBLE_EQ(seller->Bounds.Width, expected.Width);
            EXPECT_DOUBLE_EQ(seller->Bounds.Height, expected.Height);
            EXPECT_DOUBLE_EQ(seller->Bounds.Left, expected.Left) << "sizing keeps the top left corner";
            // Resets the scroll so the next step's grip is taken from the unscrolled view.
            view->SetHorzPosition(0);
        }
        // The drags leave the designer modified; Save must clear the flag, and that is what lets
        // Close end without a prompt, as the empty Messages below confirms.
        EXPECT_TRUE(d->Modified());
        vclChooseMenuItem(d->SaveItem());
        EXPECT_FALSE(d->Modified());
        vclChooseMenuItem(d->CloseItem());
    });
    // Runs the designer modally; the body above runs inside it and the call returns once the Close
    // entry has ended it.
    report.DesignReport(true, false);

    EXPECT_EQ(report.Designer(), nullptr);
    EXPECT_TRUE(Messages.empty()) << "a saved report closes without asking";
    EXPECT_EQ(report.FileName(), file);
    TfrxReport reloaded(nullptr);
    ASSERT_TRUE(reloaded.LoadFromFile(file, true));
    const TReportBounds after = reloaded.Document().FindObject("mSeller")->Bounds;
    // Sum of the three steps: 30/1 + (-40)/2 + 10/0.5 = 30 - 20 + 20 across, and 20/1 + (-20)/2 +
    // 15/0.5 = 20 - 10 + 30 down; the resize adds the same amounts to Width and Height.
    EXPECT_DOUBLE_EQ(after.Left, before.Left + 30 - 20 + 20);
    EXPECT_DOUBLE_EQ(after.Top, before.Top + 20 - 10 + 30);
    EXPECT_DOUBLE_EQ(after.Width, before.Width + 30 - 20 + 20);
    EXPECT_DOUBLE_EQ(after.Height, before.Height + 20 - 10 + 30);
    // The reloaded document must equal the report's document, so the save lost nothing the
    // designer changed.
    EXPECT_EQ(reloaded.Document(), report.Document());
}

// A text moved (at 150 %, where a drag's sums carry binary noise) and a text added are written as
// the file writes its other numbers: with its decimal separator (that of its dates where no place
// has a fraction; a template of our own: a point) and at most 8 decimals; read back, they are where
// the designer put them and the file saves again as it was.
TEST_F(Designer, MovedAndAddedTextsAreWrittenAsTheFilesOtherNumbersAndReadBackTheSame) {
    // A band holding a text, with their places and the report's date as given.
    auto file = [](const String& band, const String& memo, const String& date) {
        // Builds an fr3 template with the band attributes, the memo attributes and the CreateDate
        // value spliced in verbatim, so each case controls which separator the file's numbers use.
        return R"(<?xml version="1.0" encoding="utf-8"?><TfrxReport Version="6.4.1" ReportOptions.CreateDate=")" + date +
               R"("><TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" )"
               R"(RightMargin="10" TopMargin="10" BottomMargin="10"><TfrxMasterData Name="MasterData1" )" + band +
               R"(><TfrxMemoView Name="Memo1" )" + memo + R"( Text="Итого"/></TfrxMasterData></TfrxReportPage></TfrxReport>)";
    };
    // Comma-separated places for the first case; the second case turns every comma into a point.
    const String band = R"(Height="132,28346" Left="0" Top="18,89765" Width="718,1107")";
    const String memo = R"(Left="132,28355" Top="18,89765" Width="94,48825" Height="18,89765")";
    // Replaces every comma in the whole text, the CreateDate value included, with a point.
    auto points = [](String text) {
        std::replace(text.begin(), text.end(), ',', '.');
        return text;
    };
    struct Case {
        const char* name;
        char separator;
        String text;   // "" for a new template
        String moved;  // how the moved text's place is written
    };
    // The expected moved places are the originals plus 2.67 and 3.33: 132,28355 + 2,67 = 134,95355
    // and 18,89765 + 3,33 = 22,22765. In the whole-number case they are 132 + 2.67 = 134.67 and 19
    // + 3.33 = 22.33.
    const Case cases[] = {
        {"a file with commas", ',', file(band, memo, "43642,35743"), R"(Left="134,95355" Top="22,22765")"},
        {"a file with points", '.', points(file(band, memo, "43642,35743")), R"(Left="134.95355" Top="22.22765")"},
        {"a file with commas in its dates only", ',',
         file(R"(Height="132" Left="0" Top="19" Width="718")", R"(Left="132" Top="19" Width="94" Height="19")", "43642,35743"),
         R"(Left="134,67" Top="22,33")"},
        {"a template of our own", '.', "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String file = Scratch.File(String(c.name) + ".fr3");
        TfrxReport report(nullptr);
        // With no text, the report is cleared to a new template, and the save dialog that a
        // nameless template opens gets the scratch path.
        if (c.text.empty()) {
            report.Clear();
            AnswerFileDialogs({file});
        } else {
            // Scratch.Write stores the case text under the file's own name, so the loaded path is
            // file.
            ASSERT_TRUE(report.LoadFromFile(Scratch.Write(ExtractFileName(file), c.text), true));
        }
        TReportBounds moved, added;
        InDesigner([&](TReportDesigner* d) {
            // At 150 % a drag of 4 by 5 pixels gives fractions that binary cannot hold exactly, so
            // the saved text shows how the writer rounds.
            d->SetZoom(1.5);
            TReportText* text = d->AddText();
            ASSERT_NE(text, nullptr);
            // In a new template the added text is the only text, so it is both the moved object
            // and the added one.
            TReportObject* memo = c.text.empty() ? text : d->Document()->FindObject("Memo1");
            const TPoint at = PickPoint(d->PageView(), 0, memo);
            Drag(d->PageView(), at, Point(at.x + 4, at.y + 5));  // 2.67 and 3.33 pixels of the page
            // Copied while the designer is open, to compare with the reloaded file after the
            // designer is gone.
            moved = memo->Bounds;
            added = text->Bounds;
            vclChooseMenuItem(d->SaveItem());
        });
        report.DesignReport();

        const String saved = ReadReportFile(file);
        // Captures the value of every Left, Top, Width or Height attribute that follows a space,
        // in every element of the saved file.
        const std::regex place(R"re( (Left|Top|Width|Height)="([^"]*)")re");
        // For a comma this is -?[0-9]+(,[0-9]{1,8})?, so 134,95355 matches, while 134.95355 or a
        // value with nine decimals does not.
        const std::regex number(String("-?[0-9]+(") + (c.separator == ',' ? "," : "\\.") + "[0-9]{1,8})?");
        int places = 0;
        for (std::sregex_iterator it(saved.begin(), saved.end(), place), end; it != end; ++it, ++places)
            EXPECT_TRUE(std::regex_match((*it)[2].str(), number)) << (*it)[0];
        // At least the moved text's Left and Top and the added text's four places are written, so
        // fewer matches mean the loop above checked too little.
        EXPECT_GE(places, 4) << saved;
        EXPECT_NE(saved.find(c.moved), String::npos) << saved;

        TfrxReport reloaded(nullptr);
        ASSERT_TRUE(reloaded.LoadFromFile(file, true));
        const TReportObject* memo = reloaded.Document().FindObject("Memo1");
        // The added text is Memo2 beside an existing Memo1, and Memo1 in a new template.
        const TReportObject* text = reloaded.Document().FindObject(c.text.empty() ? "Memo1" : "Memo2");
        ASSERT_TRUE(memo && text);
        // Each pair holds the place the designer had and the place read back; 1e-8 matches the
        // eight decimals the writer may use.
        for (const auto& [was, now] : {std::pair{moved.Left, memo->Bounds.Left}, std::pair{moved.Top, memo->Bounds.Top},
                                       std::pair{added.Left, text->Bounds.Left}, std::pair{added.Top, text->Bounds.Top},
                                       std::pair{added.Width, text->Bounds.Width}, std::pair{added.Height, text->Bounds.Height}})
            EXPECT_NEAR(now, was, 1e-8);
        // Writing the reloaded document again must give the same text, so reading and writing
        // round-trip.
        EXPECT_EQ(SaveFr3(reloaded.Document(), fkTemplate, file), saved) << "saved again as it was";
    }
}

// A restricted title refuses a drag but is still editable until rfDontModify is added; clicks on
// the margin and outside any page clear the selection.
TEST_F(Designer, ClickOnPaperSelectsNothingAndRestrictedObjectsStayPut) {
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(WriteInvoice("invoice.fr3"), true));
    InDesigner([&](TReportDesigner* d) {
        TReportPageView* view = d->PageView();
        TReportPage& page = d->Document()->Pages[0];
        // The title may not be moved, nor edited in a viewer; its author edits it here.
        auto* title = static_cast<TReportText*>(page.FindObject("mTitle"));
        // Kept to show that the 25-pixel drag leaves the bounds alone and the document unmodified.
        const TReportBounds bounds = title->Bounds;
        const TPoint from = Center(view->ObjectRect(0, title));
        Drag(view, from, Point(from.x + 25, from.y + 25));
        EXPECT_EQ(d->Selected(), title);
        EXPECT_EQ(title->Bounds, bounds);
        EXPECT_FALSE(d->Modified());
        EXPECT_TRUE(d->EditTextItem()->Enabled());
        // Queued before the double click, because the dialog is modal and the double click does
        // not return until it has been answered.
        AnswerTextDialog("СЧЕТ № 1048");
        vclDoubleClick(view, from.x, from.y);
        EXPECT_EQ(title->Text, "СЧЕТ № 1048");
        // A text that may not be modified at all stays as it is.
        title->Restrictions += rfDontModify;
        // Selected again after rfDontModify was added; the edit entry must then be disabled and
        // EditSelectedText must refuse.
        d->Select(0, title);
        EXPECT_FALSE(d->EditTextItem()->Enabled());
        EXPECT_FALSE(d->EditSelectedText());

        // The left margin of the first page holds no object.
        const TPoint paper = view->PageToView(0, -20, 100);
        // The spot is converted from page to view coordinates, so the click lands on the same
        // margin point whatever the zoom or scroll.
        vclClick(view, paper.x, paper.y);
        EXPECT_EQ(d->Selected(), nullptr);
        EXPECT_FALSE(d->DeleteItem()->Enabled());
        // Outside every page.
        vclClick(view, 2, 2);
        // PageAt returning -1 confirms that (2, 2) is outside every page, so the click cleared the
        // selection by hitting nothing.
        EXPECT_EQ(view->PageAt(2, 2), -1);
        EXPECT_EQ(d->Selected(), nullptr);
    });
    report.DesignReport();
}

// A modeless designer registers with its report, is reused by a second DesignReport call and is
// released on close; a designer that outlives its report keeps working with no document.
TEST_F(Designer, AModelessDesignerIsTheReportsDesignerUntilItIsClosed) {
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(WriteInvoice("invoice.fr3"), true));
    report.DesignReport(false, false);
    TfrxCustomDesigner* designer = report.Designer();
    ASSERT_NE(designer, nullptr);
    EXPECT_TRUE(designer->Showing());
    report.DesignReport(false, false);
    EXPECT_EQ(report.Designer(), designer) << "a second call brings the open designer forward";
    vclChooseMenuItem(designer->CloseItem());
    // A modeless close completes through the event loop, so the test waits up to 5000 ms instead
    // of checking at once.
    EXPECT_TRUE(vclWaitFor([&] { return report.Designer() == nullptr; }, 5000));

    // A report freed under its open designer takes the template along: the designer shows nothing.
    auto owned = std::make_unique<TfrxReport>(nullptr);
    // A report with no template of its own is enough, since only its lifetime matters here.
    owned->DesignReport(false, false);
    designer = owned->Designer();
    ASSERT_NE(designer, nullptr);
    // Frees the report while its designer is still showing.
    owned.reset();
    EXPECT_EQ(designer->Document(), nullptr);
    EXPECT_EQ(designer->AddText(), nullptr);
    TBitmap bitmap;
    // Painting with no document must go through; the bitmap itself is not examined.
    vclPaintControl(designer->PageView(), &bitmap);
    bool freed = false;
    // Hooked just before the close, so the flag shows that closing freed the form.
    designer->OnDestroy = [&](TObject*) { freed = true; };
    vclChooseMenuItem(designer->CloseItem());
    EXPECT_TRUE(vclWaitFor([&] { return freed; }, 5000));
}

TEST_F(Designer, ZoomEntriesAndScrollingKeepTheSelectionAndTheMapping) {
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(WriteInvoice("invoice.fr3"), true));
    InDesigner([&](TReportDesigner* d) {
        TReportPageView* view = d->PageView();
        EXPECT_TRUE(d->ZoomItem(100)->Checked());
        vclChooseMenuItem(d->WholePageItem());
        EXPECT_TRUE(d->WholePageItem()->Checked());
        EXPECT_FALSE(d->ZoomItem(100)->Checked());
        // At whole-page zoom the page's height must fit inside the view.
        EXPECT_LE(view->PageRect(0).Height(), view->ViewRect().Height());
        vclChooseMenuItem(d->ZoomItem(150));
        EXPECT_DOUBLE_EQ(d->Zoom(), 1.5);
        EXPECT_FALSE(d->WholePageItem()->Checked());

        TReportObject* seller = d->Document()->FindObject("mSeller");
        d->Select(0, seller);
        const TRect before = view->ObjectRect(0, seller);
        // A wheel delta of -120 is one notch towards the bottom, which must move the vertical
        // position forward.
        vclWheel(view, -120);
        const int moved = view->VertPosition();
        EXPECT_GT(moved, 0);
        // Object rectangles are in view coordinates, so the object moves up by exactly the scroll
        // amount.
        EXPECT_EQ(view->ObjectRect(0, seller).top, before.top - moved);
        // A click on the scroll bar scrolls and leaves the selection alone.
        const TRect viewRect = view->ViewRect();
        // Five pixels right of the view area and five above its bottom: a point on the vertical
        // scroll bar.
        vclClick(view, viewRect.right + 5, viewRect.bottom - 5);
        EXPECT_GT(view->VertPosition(), moved);
        EXPECT_EQ(d->Selected(), seller);
    });
    report.DesignReport();
}

TEST_F(Designer, TextsAreAddedEditedAndDeletedAndTheSavedFileHoldsThem) {
    const String file = WriteInvoice("invoice.frf");
    TfrReport report(nullptr);
    report.LoadFromFile(file);
    TReportText* added = nullptr;

    InDesigner([&](TReportDesigner* d) {
        // While it runs, the report2 designer is reachable through the frDesigner global; that is
        // nullptr again after DesignReport returns.
        EXPECT_EQ(frDesigner, d);
        EXPECT_TRUE(frDesigner->Showing());
        TReportPageView* view = d->PageView();
        // The page's object count before any change; the adds and deletes below must bring it back
        // to this.
        const int count = d->Document()->Pages[0].ObjectCount();

        vclChooseMenuItem(d->AddTextItem());
        added = dynamic_cast<TReportText*>(d->Selected());
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(d->Document()->Pages[0].ObjectCount(), count + 1);
        EXPECT_EQ(d->Document()->FindObject(added->Name), added);
        // The first added text is Memo1 and the second one below is Memo2.
        EXPECT_EQ(added->Name, "Memo1");
        EXPECT_EQ(added->Text, "Новый текст");

        // The edit dialog: OK takes the text, Cancel leaves it.
        AnswerModal([](TCustomForm* form) {
            auto* dialog = dynamic_cast<TReportTextDialog*>(form);
            ASSERT_NE(dialog, nullptr);
            // Messages are processed first so that focus set while the dialog was shown has taken
            // effect.
            Application->ProcessMessages();
            EXPECT_TRUE(dialog->Memo()->Focused()) << "the caret is in the memo";
            EXPECT_EQ(dialog->EditText(), "Новый текст");
            dialog->SetEditText("Итого\r\nк оплате");
            vclClick(dialog->OkButton(), 5, 5);
        });
        // The edit entry opens the modal dialog queued just above, which answers OK.
        vclChooseMenuItem(d->EditTextItem());
        EXPECT_EQ(added->Text, "Итого\r\nк оплате");
        AnswerModal([](TCustomForm* form) {
            auto* dialog = dynamic_cast<TReportTextDialog*>(form);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->EditText(), "Итого\r\nк оплате");
            dialog->SetEditText("забыто");
            vclClick(dialog->CancelButton(), 5, 5);
        });
        // A double click in the middle of the text opens the same dialog; Cancel there must leave
        // the text as it was.
        const TPoint inside = Center(view->ObjectRect(0, added));
        vclDoubleClick(view, inside.x, inside.y);
        EXPECT_EQ(added->Text, "Итого\r\nк оплате");
        // From the keyboard: Escape leaves, Ctrl+Enter takes.
        for (bool take : {false, true}) {
            // With take false, Escape is sent and EditSelectedText must answer false; with take
            // true, Ctrl+Enter is sent, it answers true, and the text becomes Всего.
            AnswerModal([take](TCustomForm* form) {
                auto* dialog = dynamic_cast<TReportTextDialog*>(form);
                ASSERT_NE(dialog, nullptr);
                dialog->SetEditText(take ? "Всего" : "забыто");
                // Where the caret is; Ctrl+Enter types no line break on its way.
                if (take) vclKey(dialog->Memo(), VK_RETURN, ssCtrl, '\r');
                else vclKey(dialog->Memo(), VK_ESCAPE, 0, 27);
            });
            EXPECT_EQ(d->EditSelectedText(), take);
        }
        EXPECT_EQ(added->Text, "Всего");

        // Delete key on another object, Delete entry on one whose deletion is allowed.
        TReportObject* buyer = d->Document()->Pages[0].FindObject("mBuyer");
        // Selected by a click at its centre rather than by Select, so picking is exercised too.
        const TPoint at = Center(view->ObjectRect(0, buyer));
        vclClick(view, at.x, at.y);
        EXPECT_EQ(d->Selected(), buyer);
        // The Delete key is sent to the designer form, not to the view.
        vclKey(d, VK_DELETE);
        EXPECT_EQ(d->Selected(), nullptr);
        EXPECT_EQ(d->Document()->FindObject("mBuyer"), nullptr);
        // One text added and one object deleted: back to the starting count.
        EXPECT_EQ(d->Document()->Pages[0].ObjectCount(), count);

        vclChooseMenuItem(d->AddTextItem());
        EXPECT_EQ(d->Selected()->Name, "Memo2");
        vclChooseMenuItem(d->DeleteItem());
        EXPECT_EQ(d->Document()->FindObject("Memo2"), nullptr);

        // Writes Memo1 and the loss of mBuyer to the .frf file reloaded below; Memo2 was deleted
        // before the save.
        vclChooseMenuItem(d->SaveItem());
    });
    report.DesignReport();

    EXPECT_EQ(frDesigner, nullptr);
    EXPECT_EQ(report.FileName(), file);
    TfrReport reloaded(nullptr);
    reloaded.LoadFromFile(file);
    // The pages read back must equal the report's pages after designing, so the file holds what
    // the designer left.
    EXPECT_EQ(reloaded.Pages(), report.Pages());
    auto* memo = dynamic_cast<TReportText*>(reloaded.Pages().FindObject("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text, "Всего");
    EXPECT_EQ(reloaded.Pages().FindObject("mBuyer"), nullptr);
}

// The file and edit entries show their shortcuts after a tab, and those keys pressed on the page
// view do what the entries do.
TEST_F(Designer, TheShortCutsBesideTheEntriesWorkFromThePage) {
    const String file = WriteInvoice("invoice.fr3");
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(file, true));
    // Two empty answers, for the Save As and Open dialogs that the two shortcuts below open.
    AnswerFileDialogs({"", ""});
    InDesigner([&](TReportDesigner* d) {
        TReportPageView* view = d->PageView();
        struct Shown {
            TMenuItem* item;
            const char* text;
        } shown[] = {{d->OpenItem(), "Открыть ...\tCtrl+O"},
                     {d->SaveItem(), "Сохранить\tCtrl+S"},
                     {d->SaveAsItem(), "Сохранить как ...\tShift+Ctrl+S"},
                     {d->DeleteItem(), "Удалить\tDel"},
                     {d->EditTextItem(), "Изменить текст ...\tEnter"}};
        for (const Shown& entry : shown) {
            bool found = false;
            // Searches the entries of each item's parent menu for the exact caption: text, a tab,
            // then the shortcut.
            for (const VclMenuEntry& e : vclOpenSubMenu(entry.item->Parent())) found = found || e.Text == entry.text;
            EXPECT_TRUE(found) << entry.text;
        }

        auto* seller = static_cast<TReportText*>(d->Document()->FindObject("mSeller"));
        const TPoint at = Center(view->ObjectRect(0, seller));
        vclClick(view, at.x, at.y);
        ASSERT_EQ(d->Selected(), seller);
        AnswerModal([](TCustomForm* form) {
            auto* dialog = dynamic_cast<TReportTextDialog*>(form);
            ASSERT_NE(dialog, nullptr);
            // Ctrl+Return in the dialog is taken as OK.
            dialog->SetEditText("Продавец");
            vclKey(dialog, VK_RETURN, ssCtrl);
        });
        // Return on the view with a text selected opens the edit dialog, as the Enter shortcut on
        // the entry says.
        vclKey(view, VK_RETURN);
        EXPECT_EQ(seller->Text, "Продавец");
        EXPECT_TRUE(d->Modified());
        vclKey(view, 'S', ssCtrl, 0x13);
        EXPECT_FALSE(d->Modified()) << "Ctrl+S saved";
        // Deleting after the save makes the designer modified again; d->Save() at the end writes
        // it, so the reloaded file lacks mSeller.
        vclKey(view, VK_DELETE);
        EXPECT_EQ(d->Document()->FindObject("mSeller"), nullptr);
        // Each opens its file dialog (answered with a cancel here).
        vclKey(view, 'S', ssShift | ssCtrl, 0x13);
        // Each shortcut opened one file dialog, and both were answered with an empty name.
        vclKey(view, 'O', ssCtrl, 0x0F);
        EXPECT_EQ(DialogTitles.size(), 2u);
        d->Save();
    });
    report.DesignReport();
    TfrxReport reloaded(nullptr);
    ASSERT_TRUE(reloaded.LoadFromFile(file, true));
    EXPECT_EQ(reloaded.Document().FindObject("mSeller"), nullptr);
}

// Texts lie inside bands, under frames drawn as larger texts and under shapes; a click picks the
// smallest object where it lands, so each of them can be picked and edited.
TEST_F(Designer, EveryTextOfRealTemplatesCanBePickedAndEditedByADoubleClick) {
    // For each real template, every text on every page must have a point where a click picks it,
    // and a double click on the last one found edits it.
    for (const char* name : {"fr3/pl_02-CustomerSales-MasterDetail.fr3", "fr3/ua_SchetA42.fr3", "fr3/pt_RelBase.fr3",
                             "frf/ua_nakl_otpusk.frf"}) {
        SCOPED_TRACE(name);
        const String file = String(ORBELIN_REAL_REPORTS) + "/" + name;
        TfrxReport report4(nullptr);
        TfrReport report2(nullptr);
        // Only the report matching the extension is loaded and designed; the other stays empty.
        const bool fr3 = ExtractFileExt(file) == ".fr3";
        if (fr3) {
            ASSERT_TRUE(report4.LoadFromFile(file, true));
        } else {
            report2.LoadFromFile(file);
        }
        InDesigner([&](TReportDesigner* d) {
            TReportPageView* view = d->PageView();
            int texts = 0;
            TReportText* last = nullptr;
            for (int p = 0; p < d->Document()->PageCount(); ++p) {
                // Counts each text object ForEachObject reaches on the page and checks it can be
                // picked.
                ForEachObject(d->Document()->Pages[p].Objects(), [&](TReportObject& object) {
                    if (object.Kind() != rkText) return;
                    ++texts;
                    EXPECT_NE(PickPoint(view, p, &object).x, -1) << object.Name;
                    last = static_cast<TReportText*>(&object);
                });
            }
            // More than four texts, so each template really exercises picking.
            EXPECT_GT(texts, 4);
            ASSERT_NE(last, nullptr);
            // Picked again, which also scrolls this text to the middle of the view before the
            // double click.
            const TPoint at = PickPoint(view, d->Document()->PageCount() - 1, last);
            AnswerTextDialog("Изменено");
            vclDoubleClick(view, at.x, at.y);
            EXPECT_EQ(last->Text, "Изменено");
        });
        // Runs the designer of whichever report was loaded; the InDesigner body runs inside it.
        if (fr3) report4.DesignReport();
        else report2.DesignReport();
    }
}

// A double click opens the edit dialog, which must receive the mouse; after OK, moving the mouse
// with no button held must not drag the text.
TEST_F(Designer, TheTextDialogOfADoubleClickHasTheMouseAndNothingFollowsTheMouseAfterIt) {
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(WriteInvoice("invoice.fr3"), true));
    InDesigner([&](TReportDesigner* d) {
        TReportPageView* view = d->PageView();
        auto* seller = dynamic_cast<TReportText*>(d->Document()->Pages[0].FindObject("mSeller"));
        ASSERT_NE(seller, nullptr);
        const TReportBounds bounds = seller->Bounds;
        const TPoint at = Center(view->ObjectRect(0, seller));
        AnswerModal([](TCustomForm* form) {
            auto* dialog = dynamic_cast<TReportTextDialog*>(form);
            ASSERT_NE(dialog, nullptr);
            // The double click's press must not leave the view holding mouse capture when the
            // dialog opens. The release that follows is then sent to the dialog's memo, as when
            // the dialog opens under the pointer.
            EXPECT_EQ(GetCaptureControl(), nullptr);
            // The button of the double click comes up over the dialog, then OK is clicked.
            vclMouseUp(dialog->Memo(), mbLeft, 5, 5);
            dialog->SetEditText("Новый продавец");
            vclClick(dialog->OkButton(), 5, 5);
            // If the OK click did not close the dialog, it is cancelled so the modal loop still
            // ends.
            if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrCancel);
        });
        // A single click and then a press flagged ssDouble, the order in which a double click
        // arrives; the second press opens the dialog modally.
        vclClick(view, at.x, at.y);
        vclMouseDown(view, mbLeft, at.x, at.y, ssDouble);
        EXPECT_EQ(seller->Text, "Новый продавец") << "OK in the dialog took the text";
        // With no button down, a view that still thought a drag was under way would make the text
        // follow this move.
        vclMouseMove(view, at.x + 40, at.y + 30);
        EXPECT_EQ(seller->Bounds, bounds) << "with no button held nothing follows the mouse";
    });
    report.DesignReport(true, false);
}

namespace {

// Its tests need real X input; SetUp skips them elsewhere, after the base setup has run.
class DesignerUnderX : public Designer {
protected:
    void SetUp() override {
        Designer::SetUp();
        // GTEST_SKIP in SetUp marks the test as skipped, and its body does not run.
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
    }
};

}  // namespace

// With a real mouse and a text selected, a double click on a scroll bar's track or arrow is two
// presses of the bar: the view scrolls two steps and no text dialog opens (it would be a modal
// form nobody expects).
TEST_F(DesignerUnderX, ADoubleClickOnAScrollBarScrollsTwoStepsAndEditsNoText) {
    // A window manager runs for the test, so the designer form can become active.
    WindowManager manager;
    ASSERT_TRUE(manager.Ready()) << "openbox runs";
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(WriteInvoice("invoice.fr3"), true));
    InDesigner([&](TReportDesigner* d) {
        EXPECT_TRUE(vclWaitFor([d] { return d->Active(); }, 3000)) << "activated";
        // Zoom 2 makes the page larger than the view both ways; the ASSERT_GT below checks there
        // is room for two steps.
        d->SetZoom(2);  // the page reaches beyond both bars by more than two steps of them
        TReportPageView* view = d->PageView();
        TReportObject* seller = d->Document()->Pages[0].FindObject("mSeller");
        const TRect shown = view->ViewRect();
        // Both bars are this thick, so points at bar / 2 lie in the middle of a bar's thickness.
        const int bar = TReportPreviewView::kScrollBarSize;
        struct Case {
            const char* name;
            TPoint at;
            bool vertical;
            int step;
        };
        // The track point is bar + 4 pixels above the view's bottom, above the down arrow, so it
        // pages by the view's height; the arrows step by kLineStep.
        const Case cases[] = {
            {"the vertical track", Point(shown.right + bar / 2, shown.bottom - bar - 4), true, shown.Height()},
            {"the down arrow", Point(shown.right + bar / 2, shown.bottom - bar / 2), true, TReportPreviewView::kLineStep},
            {"the right arrow", Point(shown.right - bar / 2, shown.bottom + bar / 2), false, TReportPreviewView::kLineStep},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case starts at the top left with the text selected, so position and selection
            // are checked fresh.
            view->SetHorzPosition(0);
            view->SetVertPosition(0);
            d->Select(0, seller);
            auto position = [&] { return c.vertical ? view->VertPosition() : view->HorzPosition(); };
            ASSERT_GT(c.vertical ? view->VertMax() : view->HorzMax(), 2 * c.step);
            // The click goes through the X server, so the view receives the event sequence that
            // real hardware produces.
            ASSERT_TRUE(XClick(view, c.at.x, c.at.y, 1, 2));
            // Two presses of the bar give 2 * step; the wait allows the X events time to arrive.
            EXPECT_TRUE(vclWaitFor([&] { return position() == 2 * c.step; }, 3000)) << position();
            // Events are processed for another 100 ms before checking again, so a late third
            // scroll would show here.
            vclProcessEvents(100);
            EXPECT_EQ(position(), 2 * c.step);
            EXPECT_EQ(d->Selected(), seller);
        }
    });
    report.DesignReport(true, false);
}

TEST_F(Designer, SaveAsMakesTheNewFileTheReportsFileNameAndLeavesTheOldOne) {
    const String file = WriteInvoice("invoice.fr3");
    const String original = Scratch.Read("invoice.fr3");
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(file, true));

    // The first dialog is cancelled, so the direct SaveAs call returns false; the second answers
    // with a name that has no extension, which ends up as copy.fr3.
    AnswerFileDialogs({"", Scratch.File("copy")});
    InDesigner([&](TReportDesigner* d) {
        EXPECT_EQ(vclWindowTitle(d), "Дизайнер отчётов - invoice.fr3");
        d->Select(0, d->Document()->Pages[0].FindObject("mSeller"));
        // The right arrow key nudges the selected text; the copy's Left shows it one unit further
        // right.
        vclKey(d->PageView(), VK_RIGHT);
        EXPECT_TRUE(d->Modified());
        EXPECT_EQ(vclWindowTitle(d), "Дизайнер отчётов - invoice.fr3 *");
        // Called directly so its result can be checked; the menu entry below then uses the second
        // answer.
        EXPECT_FALSE(d->SaveAs()) << "a cancelled dialog saves nothing";
        EXPECT_TRUE(d->Modified());
        vclChooseMenuItem(d->SaveAsItem());
        EXPECT_EQ(d->FileName(), Scratch.File("copy.fr3"));
        EXPECT_FALSE(d->Modified());
        EXPECT_EQ(vclWindowTitle(d), "Дизайнер отчётов - copy.fr3");
    });
    report.DesignReport(true, false);

    EXPECT_EQ(DialogTitles.size(), 2u);
    EXPECT_EQ(report.FileName(), Scratch.File("copy.fr3"));
    // Save As leaves the original file untouched.
    EXPECT_EQ(Scratch.Read("invoice.fr3"), original);
    TfrxReport copy(nullptr);
    ASSERT_TRUE(copy.LoadFromFile(Scratch.File("copy.fr3"), true));
    EXPECT_DOUBLE_EQ(copy.Document().FindObject("mSeller")->Bounds.Left,
                     ReportSamples::Invoice().FindObject("mSeller")->Bounds.Left + 1);
}

// Closing a modified designer asks yes/no/cancel; No closes without writing, Yes saves and closes,
// and Cancel, a failed save or a refused name keeps the window open.
TEST_F(Designer, ClosingWithChangesAsksYesNoCancelAndCancelOrAFailedSaveKeepsTheWindowOpen) {
    struct Case {
        const char* name;
        const char* file;          // the template, or "" for a new one
        std::vector<int> answers;  // to each prompt in turn
        bool readOnly;
        bool saved;
    } cases[] = {
        {"no closes and leaves the file", "invoice.frf", {IDNO}, false, false},
        {"yes saves and closes", "invoice.fr3", {IDYES}, false, true},
        {"cancel keeps the window open", "invoice.fr3", {IDCANCEL, IDNO}, false, false},
        {"a failed save keeps the window open", "invoice.frf", {IDYES, IDNO}, true, false},
        {"a new template whose name is not given stays open", "", {IDYES, IDNO}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String name = c.file;
        const String file = name.empty() ? String() : WriteInvoice(name);
        const String original = name.empty() ? String() : Scratch.Read(name);
        // 0444 makes the file read-only for everyone, so the save tried after Yes fails with
        // EACCES.
        if (c.readOnly) chmod(file.c_str(), 0444);
        std::vector<int> answers = c.answers;
        std::vector<ShownMessage> shown;
        // Answers only the yes/no/cancel prompts, in the case's order; any other box, such as the
        // save error, gets IDOK. flags & 0xF keeps the button set of the flags.
        vclMessageBoxHook = [&](const String& text, const String& caption, UINT flags) {
            shown.push_back({text, caption, flags});
            if ((flags & 0xF) != MB_YESNOCANCEL || answers.empty()) return IDOK;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        // A nameless template asks for a name on Yes; the empty answer refuses it, so nothing is
        // saved.
        if (name.empty()) AnswerFileDialogs({""});
        TfrReport report2(nullptr);
        TfrxReport report4(nullptr);
        bool stayedOpen = false;
        InDesigner([&](TReportDesigner* d) {
            // Adding a text makes the designer modified, so closing prompts. The lambda posted
            // next runs after the first close attempt has been answered and closes again only if
            // the designer is still there, which both detects a kept-open window and ends it with
            // the second answer.
            vclChooseMenuItem(d->AddTextItem());
            // A second attempt runs once the first has been answered, if the window is still there.
            vclPost([&] {
                TReportDesigner* open = frDesigner;
                if (!open) open = report4.Designer();
                stayedOpen = open && open->Showing() && open->Modified();
                if (open) open->Close();
            });
        });
        // .frf names go to the report2 report; every other name, the empty one included, goes to
        // the report4 report.
        if (ExtractFileExt(name) == ".frf") {
            report2.LoadFromFile(file);
            report2.DesignReport();
        } else {
            if (!name.empty()) {
                ASSERT_TRUE(report4.LoadFromFile(file, true));
            }
            report4.DesignReport();
        }
        // Lets the posted second attempt run.
        vclProcessEvents();
        EXPECT_TRUE(answers.empty()) << "every answer was asked for";
        // Only the cases with two answers keep the window open after the first prompt, since the
        // second answer belongs to the posted attempt.
        EXPECT_EQ(stayedOpen, c.answers.size() > 1);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].Flags & 0xF, MB_YESNOCANCEL);
        // The prompt names the file, or Без имени for a new template.
        EXPECT_NE(shown[0].Text.find(name.empty() ? String("Без имени") : name), String::npos) << shown[0].Text;
        if (c.readOnly) {
            // The read-only case shows three boxes: the prompt, the save error, and the prompt of
            // the second attempt.
            ASSERT_EQ(shown.size(), 3u);
            EXPECT_NE(shown[1].Text.find(name), String::npos) << shown[1].Text;
            EXPECT_NE(shown[1].Text.find(SysErrorMessage(EACCES)), String::npos) << "says why: " << shown[1].Text;
        }
        // A new template has no file to compare.
        if (name.empty()) continue;
        if (c.saved) {
            TfrxReport reloaded(nullptr);
            ASSERT_TRUE(reloaded.LoadFromFile(file, true));
            EXPECT_NE(reloaded.Document().FindObject("Memo1"), nullptr);
        } else {
            EXPECT_EQ(Scratch.Read(name), original);
        }
    }
}

// Opening another template depends on the settings component: a restriction hides the entry, a
// handler replaces the open dialog, and with neither the dialog is used after changes are offered
// for saving.
TEST_F(Designer, OpeningAnotherTemplateGoesThroughTheLoadHandlerOrTheOpenDialog) {
    const String first = WriteInvoice("invoice.fr3");
    TReportDocument other;
    other.AddPage().Add(std::make_unique<TReportText>())->Name = "mOther";
    const String second = Scratch.File("other.fr3");
    WriteReportFile(second, SaveFr3(other, fkTemplate, second));

    TfrxDesigner settings(nullptr);
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(first, true));
    // The program forbids loading: no open entry.
    settings.SetRestrictions(drDontLoadReport);
    // With loading forbidden the open entry is hidden and Load refuses.
    InDesigner([&](TReportDesigner* d) {
        EXPECT_FALSE(d->OpenItem()->Visible());
        EXPECT_FALSE(d->Load());
    });
    report.DesignReport();

    // Without the restriction: a handler loads instead of the dialog, as the program's switches
    // off the designer's object font option.
    settings.SetRestrictions({});
    // A handler returning true stands in for the dialog; it receives the report and may change its
    // designer's settings.
    TfrxReport* asked = nullptr;
    settings.OnLoadReport = [&](TfrxReport* r) {
        asked = r;
        if (r->Designer()) r->Designer()->SetUseObjectFont(false);
        return true;
    };
    InDesigner([&](TReportDesigner* d) {
        EXPECT_TRUE(d->OpenItem()->Visible());
        vclChooseMenuItem(d->OpenItem());
        EXPECT_EQ(asked, &report);
        EXPECT_FALSE(d->UseObjectFont());
    });
    report.DesignReport();
    // No file dialog opened while the handler was set.
    EXPECT_TRUE(DialogTitles.empty());

    // Without a handler, the open dialog; the report ends on the file opened. Changes are offered
    // for saving first.
    settings.OnLoadReport = nullptr;
    // The open dialog answers with the second template.
    AnswerFileDialogs({second});
    InDesigner([&](TReportDesigner* d) {
        // Adding a text makes the designer modified, so Open first asks about saving; that prompt
        // is the one message counted below.
        vclChooseMenuItem(d->AddTextItem());
        vclChooseMenuItem(d->OpenItem());
        EXPECT_EQ(Messages.size(), 1u);
        EXPECT_EQ(d->FileName(), second);
        EXPECT_NE(d->Document()->FindObject("mOther"), nullptr);
        EXPECT_FALSE(d->Modified());
    });
    report.DesignReport();
    EXPECT_EQ(report.FileName(), second);
    EXPECT_NE(report.Document().FindObject("mOther"), nullptr);

    // 2.x: a damaged file is reported and changes nothing.
    TfrReport report2(nullptr);
    // A report2 report, then a damaged file for the first Load and the invoice for the second.
    report2.LoadFromFile(WriteInvoice("invoice.frf"));
    const String damaged = Scratch.Write("damaged.frf", "not a template");
    AnswerFileDialogs({damaged, Scratch.File("invoice.frf")});
    InDesigner([&](TReportDesigner* d) {
        EXPECT_FALSE(d->Load());
        // Messages holds the earlier prompt plus this error, two in all.
        EXPECT_EQ(Messages.size(), 2u);
        EXPECT_EQ(d->FileName(), Scratch.File("invoice.frf"));
        EXPECT_NE(d->Document()->FindObject("mSeller"), nullptr);
        EXPECT_TRUE(d->Load());
    });
    report2.DesignReport();
    EXPECT_EQ(report2.FileName(), Scratch.File("invoice.frf"));
}

TEST_F(Designer, NewTemplateHasOneA4PageAndIsNamedOnlyWhenSaved) {
    // 4.x: the page and the new objects follow the designer settings component.
    {
        TfrxDesigner settings(nullptr);
        settings.SetDefaultLeftMargin(15);
        settings.SetDefaultTopMargin(20);
        // The page margins and the new texts' font are taken from these settings.
        settings.DefaultFont()->SetName("DejaVu Serif");
        settings.DefaultFont()->SetHeight(-16);
        TfrxReport report(nullptr);
        // An empty file name and Clear give a new template.
        report.SetFileName("");
        report.Clear();
        InDesigner([&](TReportDesigner* d) {
            ASSERT_EQ(d->Document()->PageCount(), 1);
            const TReportPage& page = d->Document()->Pages[0];
            EXPECT_EQ(page.PaperSize, 9);
            EXPECT_DOUBLE_EQ(page.PaperWidth, 210);
            EXPECT_DOUBLE_EQ(page.PaperHeight, 297);
            EXPECT_DOUBLE_EQ(page.LeftMargin, 15);
            EXPECT_DOUBLE_EQ(page.TopMargin, 20);
            EXPECT_EQ(page.ObjectCount(), 0);
            TReportText* text = d->AddText();
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->Font.Name, "DejaVu Serif");
            EXPECT_EQ(text->Font.Height, -16);
        });
        report.DesignReport();
        // Not saved, so the report still has no file name.
        EXPECT_EQ(report.FileName(), "");
        EXPECT_EQ(report.PagesCount(), 1);
    }
    // Saving a new template asks for its name.
    {
        TfrReport report(nullptr);
        // A report2 report starts with no template; Save asks for a name and gets blank.frf.
        AnswerFileDialogs({Scratch.File("blank.frf")});
        InDesigner([&](TReportDesigner* d) {
            ASSERT_EQ(d->Document()->PageCount(), 1);
            EXPECT_DOUBLE_EQ(d->Document()->Pages[0].PaperWidth, 210);
            EXPECT_DOUBLE_EQ(d->Document()->Pages[0].PaperHeight, 297);
            vclChooseMenuItem(d->SaveItem());
        });
        report.DesignReport();
        EXPECT_EQ(report.FileName(), Scratch.File("blank.frf"));
        TfrReport reloaded(nullptr);
        reloaded.LoadFromFile(report.FileName());
        EXPECT_EQ(reloaded.Pages().PageCount(), 1);
    }
}

TEST_F(Designer, SettingsComponentRestrictionsAndTheObjectFontOption) {
    TfrxDesigner settings(nullptr);
    // Saving and inserting are forbidden: the entries are disabled and the direct calls refuse,
    // AddText answering nullptr.
    settings.SetRestrictions({drDontSaveReport, drDontInsertObject});
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(WriteInvoice("invoice.fr3"), true));
    InDesigner([&](TReportDesigner* d) {
        EXPECT_FALSE(d->SaveItem()->Enabled());
        EXPECT_FALSE(d->SaveAsItem()->Enabled());
        EXPECT_FALSE(d->AddTextItem()->Enabled());
        EXPECT_EQ(d->AddText(), nullptr);
        EXPECT_FALSE(d->Save());
    });
    report.DesignReport();

    // Without restrictions: a new text takes the default font, or the font of the text last
    // selected while the designer's UseObjectFont is switched on.
    settings.SetRestrictions({});
    InDesigner([&](TReportDesigner* d) {
        auto* cell = static_cast<TReportText*>(d->Document()->FindObject("mSeller"));
        cell->Font.Name = "DejaVu Sans Mono";
        d->Select(0, cell);
        EXPECT_FALSE(d->UseObjectFont());
        // With UseObjectFont off, the selected text's font is ignored and the new text gets Arial.
        EXPECT_EQ(d->AddText()->Font.Name, "Arial");
        d->Select(0, cell);
        d->SetUseObjectFont(true);
        EXPECT_EQ(d->AddText()->Font.Name, "DejaVu Sans Mono");
        report.Designer()->SetModalResult(mrOk);
    });
    report.DesignReport();
}

// The program's designer loads no report itself (it forbids loading), so nothing switches the
// object font option: a text added there still takes the default font, and says "Новый текст" in a
// box that shows it whole at any zoom, however large that font.
TEST_F(Designer, ATextAddedTakesTheDefaultFontInABoxThatShowsItsWholeText) {
    // The default font here is DejaVu Serif at -24, larger than the selected text, and the new
    // text's box must still hold it whole.
    TfrxDesigner settings(nullptr);
    settings.SetRestrictions({drDontLoadReport, drDontChangeReportOptions});
    settings.DefaultFont()->SetName("DejaVu Serif");
    settings.DefaultFont()->SetHeight(-24);
    settings.OnLoadReport = [](TfrxReport* r) {
        if (r && r->Designer()) r->Designer()->SetUseObjectFont(false);
        return true;
    };
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(WriteInvoice("invoice.fr3"), true));
    InDesigner([&](TReportDesigner* d) {
        auto* cell = static_cast<TReportText*>(d->Document()->FindObject("mSeller"));
        cell->Font.Name = "DejaVu Sans Mono";
        cell->Font.Height = -9;
        d->Select(0, cell);
        vclChooseMenuItem(d->AddTextItem());
        ASSERT_NE(d->Selected(), cell);
        ASSERT_EQ(d->Selected()->Kind(), rkText);
        const auto& added = static_cast<const TReportText&>(*d->Selected());
        EXPECT_EQ(added.Text, "Новый текст");
        EXPECT_EQ(added.Font.Name, "DejaVu Serif");
        EXPECT_EQ(added.Font.Height, -24);
        const TReportPage& page = d->Document()->Pages[0];
        // Each zoom renders the page to a bitmap of exactly the page's size and records the text
        // calls.
        for (double zoom : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(zoom);
            TBitmap bitmap;
            const TSize size = TReportRenderer::PageSize(page, zoom);
            bitmap.SetSize(size.cx, size.cy);
            // Records the text drawing calls made while it exists; exactly one must draw the new
            // text.
            TextRecorder recorder;
            TReportRenderer::DrawPage(bitmap.Canvas(), page, 0, 0, zoom, false);
            const auto calls = recorder.Drawn("Новый текст");
            ASSERT_EQ(calls.size(), 1u);
            // Laid out as drawn, the text takes one line inside the place it is given.
            TBitmap measure;
            measure.Canvas()->Font()->SetName(calls[0].fontName);
            measure.Canvas()->Font()->SetHeight(calls[0].fontHeight);
            // With DT_CALCRECT, DrawText measures into needed instead of drawing; with the same
            // font, flags and starting rectangle, that gives the space the text takes.
            RECT needed = calls[0].rect;
            ::DrawText(measure.Canvas()->Handle(), "Новый текст", -1, &needed, calls[0].flags | DT_CALCRECT);
            // Neither the measured right nor the measured bottom may pass the drawn rectangle or
            // its clip box, so nothing is cut off.
            EXPECT_LE(needed.right, calls[0].rect.right);
            EXPECT_LE(needed.bottom, calls[0].rect.bottom);
            EXPECT_LE(needed.bottom, calls[0].clipBox.bottom);
        }
    });
    report.DesignReport();
}

// A real 2.x template in its designer: bands as strips whose captions, with their data set or
// condition, are drawn over their objects, and its settings in the properties window.
TEST_F(Designer, ARealTemplateShowsItsBandsAndItsSettings) {
    // The real template is copied to scratch first, so designing can never write over the
    // original.
    const String file = Scratch.File("shtat.frf");
    WriteReportFile(file, ReadReportFile(IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS) + "frf/ua_ShtatReport.frf"));
    TfrReport report(nullptr);
    report.LoadFromFile(file);
    InDesigner([&](TReportDesigner* d) {
        TReportPageView* view = d->PageView();
        TReportObject* group = d->Document()->FindObject("GroupHeader1");
        ASSERT_NE(group, nullptr);
        ASSERT_FALSE(group->Children.empty());
        const String inside = static_cast<const TReportText&>(*group->Children[0]).Text;
        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(view, &bitmap);
        int captionAt = -1, insideAt = -1;
        // Notes the index of the call drawing the caption and of the call drawing the band's first
        // child; DT_CALCRECT calls only measure and are skipped.
        for (int i = 0; i < static_cast<int>(recorder.Calls().size()); ++i) {
            const GdiTextCall& call = recorder.Calls()[static_cast<std::size_t>(i)];
            if (call.text == "GroupHeader: GroupHeader1 (ReportQuery.\"DEPARTMENT\")") captionAt = i;
            if (call.text == inside && !(call.flags & DT_CALCRECT)) insideAt = i;
        }
        ASSERT_GE(captionAt, 0);
        ASSERT_GE(insideAt, 0);
        // A higher index means drawn later, and so on top.
        EXPECT_GT(captionAt, insideAt) << "the caption is drawn over the band's objects";

        // The properties window: read-only, one button, the band's condition and script.
        d->Select(0, group);
        // The properties window for the selected band: a read-only text in the edit dialog, with
        // only the OK button.
        AnswerModal([](TCustomForm* form) {
            auto* dialog = dynamic_cast<TReportTextDialog*>(form);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(form->Caption(), "Свойства: GroupHeader1");
            EXPECT_FALSE(dialog->CancelButton()->Visible());
            const String text = dialog->EditText();
            EXPECT_NE(text.find("Условие: ReportQuery.\"DEPARTMENT\"\r\n"), String::npos) << text;
            EXPECT_NE(text.find("Скрипт:\r\n    begin\r\n         if [ReportQuery.\"NESTLEVEL\"] = 0"), String::npos) << text;
            vclClick(dialog->OkButton(), 5, 5);
        });
        vclChooseMenuItem(d->PropertiesItem());
        // With nothing selected, the report's.
        d->Select(-1, nullptr);
        // Page -1 and nullptr clear the selection, so F11 below shows the report's own properties.
        AnswerModal([](TCustomForm* form) {
            const String text = static_cast<TReportTextDialog*>(form)->EditText();
            EXPECT_EQ(form->Caption(), "Свойства отчёта");
            EXPECT_NE(text.find("Принтер: \\\\WS1212_4\\HP LaserJet 2100 Series PCL 6\r\n"), String::npos) << text;
            EXPECT_NE(text.find("Два прохода: да\r\n"), String::npos) << text;
            form->SetModalResult(mrOk);
        });
        // F11 on the designer opens the same window as the Properties entry.
        vclKey(d, VK_F11);
    });
    report.DesignReport();
}

// The properties window (F11) of either designer is left from the keyboard as any dialog: Tab and
// Shift+Tab take the focus from the text to "Закрыть" and back, and Return or Space on the button
// closes the window.
TEST_F(Designer, TabReachesThePropertiesWindowsButtonAndReturnOrSpacePressesIt) {
    // Each report class is run with both keys.
    const struct {
        const char* file;
        int key;
        char32_t character;
    } cases[] = {{"invoice.fr3", VK_RETURN, '\r'},
                 {"invoice.fr3", VK_SPACE, ' '},
                 {"invoice.frf", VK_RETURN, '\r'},
                 {"invoice.frf", VK_SPACE, ' '}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << (c.key == VK_SPACE ? " Space" : " Return"));
        const String file = WriteInvoice(c.file);
        InDesigner([&](TReportDesigner* d) {
            // Queued inside the designer before F11 opens the window, so it answers that window.
            AnswerModal([&](TCustomForm* form) {
                auto* dialog = dynamic_cast<TReportTextDialog*>(form);
                ASSERT_NE(dialog, nullptr);
                // Names the focused control: text for the memo, button for OK, other for anything
                // else.
                const auto focused = [dialog]() -> String {
                    const TControl* control = dialog->ActiveControl();
                    return control == dialog->Memo() ? "text" : control == dialog->OkButton() ? "button" : "other";
                };
                // Keys go to whichever control has focus, as the keyboard would send them.
                const auto press = [&](int key, TShiftState shift, char32_t character) {
                    vclKey(dialog->ActiveControl(), key, shift, character);
                };
                // The focused button shows a dotted rectangle 4 px inside its edge.
                const auto dotted = [dialog] {
                    TBitmap bitmap;
                    vclPaintControl(dialog->OkButton(), &bitmap);
                    // A dotted line alternates its pixels, so two neighbours on row 4 differ only
                    // while the focus rectangle is drawn.
                    return PixelAt(&bitmap, 6, 4) != PixelAt(&bitmap, 7, 4);
                };
                ASSERT_EQ(focused(), "text");
                EXPECT_FALSE(dotted());
                // From the memo, Tab must move the focus and not type a tab; the check after
                // Shift+Tab confirms no tab reached the text.
                press(VK_TAB, 0, '\t');
                EXPECT_EQ(focused(), "button") << "Tab reached the button";
                EXPECT_TRUE(dotted());
                press(VK_TAB, 0, '\t');
                EXPECT_EQ(focused(), "text") << "and goes round to the text";
                EXPECT_FALSE(dotted());
                press(VK_TAB, ssShift, 0);
                EXPECT_EQ(focused(), "button") << "Shift+Tab goes back";
                EXPECT_EQ(dialog->EditText().find('\t'), String::npos) << "no tab was typed";
                ASSERT_EQ(dialog->ModalResult(), mrNone);
                press(c.key, 0, c.character);
                EXPECT_EQ(dialog->ModalResult(), mrOk) << "the button closed the window";
                // Ends the window if the key did not, so a failed check cannot leave the modal
                // loop running.
                if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrCancel);
            });
            vclKey(d, VK_F11);
        });
        TfrxReport report4(nullptr);
        TfrReport report2(nullptr);
        // The designer opens for the report matching the file, and the InDesigner handler above
        // answers it.
        if (ExtractFileExt(file) == ".fr3") {
            ASSERT_TRUE(report4.LoadFromFile(file, true));
            report4.DesignReport();
        } else {
            report2.LoadFromFile(file);
            report2.DesignReport();
        }
    }
}

// What the properties window tells of objects and reports of both generations.
TEST_F(Designer, ThePropertiesTextTellsEachGenerationsSettings) {
    // The documents are loaded without a designer, and ReportPropertiesText is called on them
    // directly.
    const String real = IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS);
    const TReportDocument oper = LoadFrf(ReadReportFile(real + "frf/ua_rep_oper_db1.frf"), fkTemplate, "x");
    const TReportDocument shtat = LoadFrf(ReadReportFile(real + "frf/ua_ShtatReport.frf"), fkTemplate, "x");
    const TReportDocument catalog = LoadFr3(ReadReportFile(real + "fr3/br_CATALOGO.fr3"), fkTemplate, "x");
    const struct {
        const TReportDocument& Document;
        const char* Object;  // "" for the report
        std::vector<String> Lines;
    } cases[] = {
        {oper, "", {"Принтер: hp LaserJet 1320 PCL 6", "Два прохода: нет", "Переменные:", "    [Category1]", "    PERIOD = "}},
        {oper, "GroupHeader2", {"Вид: бэнд (TfrxGroupHeader)", "Видимый: нет", "На первой странице: да"}},
        {shtat, "StavkaMemo",
         {"Бэнд: MasterData1", "Формат: число, вариант 1, знаков после запятой 2, разделитель «,»",
          "Шрифт: Arial, 9 пт, кодировка 204", "Растягивается: да", "Рамка: слева, снизу; толщина 1; сплошная"}},
        {shtat, "Memo16", {"Автоматический размер: да", "Перенос слов: да"}},
        {catalog, "", {"Принтер: Padrão", "Скрипт отчёта:"}},
        {catalog, "MasterData1", {"Вид: бэнд (TfrxMasterData)", "Событие OnBeforePrint: MasterData1OnBeforePrint"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Object);
        // An empty object name asks for the report-wide text; a named object must exist in its
        // document.
        const TReportObject* object = *c.Object ? c.Document.FindObject(c.Object) : nullptr;
        ASSERT_TRUE(object || !*c.Object);
        const String text = ReportPropertiesText(c.Document, object);
        // Each expected line must appear whole, ending in CR LF, anywhere in the text.
        for (const String& line : c.Lines) EXPECT_NE(text.find(line + "\r\n"), String::npos) << line << "\n" << text;
    }
}

// A text the user adds goes into the band under it, as the generators print it with that band.
TEST_F(Designer, AnAddedTextGoesIntoTheBandUnderIt) {
    TfrxReport report(nullptr);
    // The page holds one band built in memory rather than loaded.
    TReportPage& page = report.Document().AddPage();
    auto band = std::make_unique<TReportBand>();
    band->Name = "MasterData1";
    band->Bounds = {0, 0, 700, 300};
    TReportObject* strip = page.Add(std::move(band));
    InDesigner([&](TReportDesigner* d) {
        TReportText* added = d->AddText();
        ASSERT_NE(added, nullptr);
        // The new text lands where the band lies, so it becomes the band's child and the page
        // still has one top-level object.
        EXPECT_EQ(added->Parent(), strip);
        EXPECT_EQ(d->Document()->Pages[0].Objects().size(), 1u);
    });
    report.DesignReport();
}

// A new text goes into a band it stands in (a vertical band only when its left lies inside it),
// is drawn inside the band its properties name, and stands clear of every caption, across the page
// or vertical. The view starts at the page's top left, so the text starts at the printable area's.
struct NewTextCase {
    const char* Name;
    // Makes the template's page, or names a real template.
    void (*Make)(TReportPage& page);
    // Used when Make is null: a file name in the fr3 directory of the real reports.
    const char* RealTemplate;
    const char* Band;  // "" for none
};

// Adds a band with the given name, bounds and orientation; the page takes ownership and the
// returned pointer is the page's.
TReportObject* AddBand(TReportPage& page, const String& name, TReportBounds bounds, bool vertical) {
    auto band = std::make_unique<TReportBand>();
    band->Name = name;
    band->Bounds = bounds;
    band->Vertical = vertical;
    return page.Add(std::move(band));
}

// Lets gtest print a case by its name in failure messages instead of its bytes.
void PrintTo(const NewTextCase& c, std::ostream* os) { *os << c.Name; }

// Each case either builds a page or names a real template, together with the band the new text
// must land in.
const NewTextCase kNewTextCases[] = {
    {"VerticalBandRightOfTheText", [](TReportPage& page) { AddBand(page, "MasterData1", {200, 0, 100, 500}, true); },
     nullptr, ""},
    {"VerticalBandUnderTheText", [](TReportPage& page) { AddBand(page, "MasterData1", {0, 0, 300, 500}, true); },
     nullptr, "MasterData1"},
    {"VerticalBandCrossingABand",
     [](TReportPage& page) {
         AddBand(page, "MasterData2", {0, 0, 200, 700}, true);
         AddBand(page, "MasterData1", {0, 0, 700, 300}, false);
     },
     nullptr, "MasterData1"},
    // A label's page: no room below the vertical band's caption, so the text goes right of it.
    {"VerticalCaptionOnAShortPage",
     [](TReportPage& page) {
         page.PaperHeight = 30;
         page.TopMargin = page.BottomMargin = 5;
         AddBand(page, "MasterData1", {40, 0, 300, 75}, true);
     },
     nullptr, "MasterData1"},
    {"RealTemplateWithCaptionsAtTheTop", nullptr, "ua_ShtatReportITR2.fr3", "ReportTitle1"},
    {"RealTemplateWithVerticalBands", nullptr, "pl_07-PionowaListaPracownikow.fr3", "ReportTitle1"},
};

// Parameterised over kNewTextCases, with the Designer helpers available.
class DesignerNewText : public Designer, public ::testing::WithParamInterface<NewTextCase> {};

TEST_P(DesignerNewText, ATextAddedLiesInItsBandWhereItIsDrawnClearOfEveryCaption) {
    TfrxReport report(nullptr);
    if (GetParam().Make) {
        GetParam().Make(report.Document().AddPage());
    } else {
        const String file = Scratch.File(GetParam().RealTemplate);
        WriteReportFile(file, ReadReportFile(IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS) + "fr3/" +
                                             GetParam().RealTemplate));
        ASSERT_TRUE(report.LoadFromFile(file, true));
    }
    InDesigner([&](TReportDesigner* d) {
        TReportText* added = d->AddText();
        ASSERT_NE(added, nullptr);
        const TReportPage& page = d->Document()->Pages[0];
        const TReportObject* band = added->Parent();
        // The name of the added text's parent, or an empty string when the text lies directly on
        // the page.
        EXPECT_EQ(band ? band->Name : String(), GetParam().Band);
        TBitmap bitmap;
        const TSize size = TReportRenderer::PageSize(page, 1);
        bitmap.SetSize(size.cx, size.cy);
        TextRecorder recorder;
        // Draws the page at zoom 1 from the origin; the band captions checked below come from this
        // drawing.
        TReportRenderer::DrawPage(bitmap.Canvas(), page, 0, 0, 1, false, true);
        const auto drawn = recorder.Drawn("Новый текст");
        ASSERT_EQ(drawn.size(), 1u);
        const TRect box = Rect(drawn[0].clipBox.left, drawn[0].clipBox.top, drawn[0].clipBox.right, drawn[0].clipBox.bottom);
        // The text's clip box must equal the rectangle the renderer gives the object, so it is
        // drawn in its own place.
        EXPECT_EQ(box, TReportRenderer::ObjectRect(page, *added, 0, 0, 1));
        if (band) {
            const TRect strip = TReportRenderer::ObjectRect(page, *band, 0, 0, 1);
            // Only the top-left corner of the text's box is required to lie in its band's strip.
            EXPECT_TRUE(PtInRect(&strip, Point(box.left, box.top))) << "drawn outside " << band->Name;
            EXPECT_NE(ReportPropertiesText(*d->Document(), added).find("Бэнд: " + band->Name + "\r\n"), String::npos);
        }
        int captions = 0;
        // Each drawn caption of each band must not overlap the text's box; at least one caption
        // must be found so the check is not empty.
        for (const TReportObject* each : PageBands(page))
            for (const GdiTextCall& call : recorder.Drawn(TReportRenderer::BandCaption(*each))) {
                ++captions;
                const TRect tab = Rect(call.clipBox.left, call.clipBox.top, call.clipBox.right, call.clipBox.bottom);
                TRect common;
                EXPECT_FALSE(IntersectRect(&common, &box, &tab)) << "under the caption of " << each->Name;
            }
        EXPECT_GT(captions, 0);
    });
    report.DesignReport();
}

// Test names come from each case's Name.
INSTANTIATE_TEST_SUITE_P(Places, DesignerNewText, ::testing::ValuesIn(kNewTextCases),
                         [](const auto& info) { return String(info.param.Name); });

// An inherited template whose parent is missing: the designer says so once, and saving writes
// the template back as it was.
TEST_F(Designer, AMissingParentIsToldOnceAndTheTemplateSavedAsItWas) {
    // Read once, to copy to scratch; the saved file is then searched for the markers of the
    // original.
    const String original = ReadReportFile(IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS) + "fr3/pt_RelGenerico.fr3");
    const String file = Scratch.Write("RelGenerico.fr3", original);
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(file, true));
    InDesigner([&](TReportDesigner* d) {
        TBitmap bitmap;
        // Paints twice, with events handled in between; the missing parent must still be told only
        // once.
        for (int paint = 0; paint < 2; ++paint) {
            vclPaintControl(d->PageView(), &bitmap);
            vclProcessEvents();
        }
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_NE(Messages[0].Text.find("не найден родительский отчёт «C:\\Muka\\Delphi\\Git\\Relatorios-Curso-080920\\"
                                        "RelatorioBase.fr3»"), String::npos) << Messages[0].Text;
        // Changing the first object's height gives the save something to write, which the file
        // must show as Height="30".
        d->Document()->Pages[0].Objects()[0]->Bounds.Height = 30;
        EXPECT_TRUE(d->Save());
    });
    report.DesignReport();
    const String saved = ReadReportFile(file);
    // rfind from position 0 tests that the file starts with the XML declaration.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"", 0), 0u);
    // The inherited markup, with the parent path and the inherited element, must survive the save.
    EXPECT_NE(saved.find("<inherited ParentReport=\"C:\\Muka\\Delphi\\Git\\Relatorios-Curso-080920\\RelatorioBase.fr3\""),
              String::npos);
    EXPECT_NE(saved.find("<inherited Name=\"memData\">"), String::npos);
    EXPECT_NE(saved.find("Height=\"30\""), String::npos);
}

// Painting the view with a text selected draws the text inside its object, the sizing handle in
// navy and the space outside the page in the workspace colour.
TEST_F(Designer, PaintShowsTheObjectsTextsAndTheSelection) {
    TfrxReport report(nullptr);
    ASSERT_TRUE(report.LoadFromFile(WriteInvoice("invoice.fr3"), true));
    InDesigner([&](TReportDesigner* d) {
        TReportPageView* view = d->PageView();
        TReportObject* seller = d->Document()->FindObject("mSeller");
        d->Select(0, seller);
        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(view, &bitmap);
        const auto drawn = recorder.Drawn(static_cast<TReportText*>(seller)->Text);
        ASSERT_FALSE(drawn.empty());
        const TRect r = view->ObjectRect(0, seller);
        // The text's first draw call starts inside the object's rectangle in view coordinates.
        EXPECT_TRUE(r.Contains(Point(drawn[0].rect.left, drawn[0].rect.top)));
        const TPoint handle = Center(view->HandleRect(0, seller));
        // The selected object's sizing handle is painted navy.
        EXPECT_EQ(PixelAt(&bitmap, handle.x, handle.y), clNavy);
        // (1, 1) lies outside the page and is painted in the workspace colour.
        EXPECT_EQ(PixelAt(&bitmap, 1, 1), ColorToRGB(clAppWorkSpace));
    });
    report.DesignReport();
}

}  // namespace


