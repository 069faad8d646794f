/*
 * Exercises the 4.x report classes: TfrxReport defaults and dataset tracking, TfrxPreviewPages
 * saved and loaded through files and streams, template loads, views that edit document objects,
 * and the globals and back pointers that link a report, its designer form and the designer
 * settings component. Failed loads are checked to raise EReportError and to leave the document and
 * file name untouched. Where LoadFromFile takes true as its second argument it raises on failure;
 * without it, a missing file only makes it return false.
 */
#include "report/Fr3Format.h"
#include "report/ReportSamples.h"
#include "report4/frxClass.h"
#include "report4/frxDesgn.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shorthand for the sample register of count pages.
TReportDocument Pages(int count) { return ReportSamples::LongReport(count); }

// Files a loader must refuse, each with the fragment its message names.
std::vector<std::pair<String, String>> DamagedPrepared() {
    // A valid two-page prepared file; cut to a third of its length, it ends inside its markup. The
    // template entry must be refused as the wrong kind.
    const String good = SaveFr3(Pages(2), fkPrepared, "x");
    return {
        {"", "файл пуст"},
        {good.substr(0, good.size() / 3), "строка"},
        {"<html/>", "корневой элемент"},
        {SaveFr3(Pages(1), fkTemplate, "x"), "а не подготовленный отчёт"},
        {"FR2\x1A", "не XML"},
    };
}

}  // namespace

TEST(Report4, ReportStartsWithTheGeneratorsDefaultsAndFollowsItsDataSet) {
    TfrxReport report(nullptr);
    EXPECT_EQ(report.IniFile(), "");
    EXPECT_EQ(report.ScriptLanguage(), "PascalScript");
    EXPECT_TRUE(report.PreviewOptions()->Buttons().contains(pbExportQuick));
    EXPECT_FALSE(report.PreviewOptions()->Buttons().contains(pbNoClose));
    EXPECT_EQ(report.PreviewOptions()->Zoom(), 1);
    EXPECT_EQ(report.PrintOptions()->PrintOnSheet(), 0);
    EXPECT_EQ(report.Designer(), nullptr);
    EXPECT_EQ(report.PreviewPages()->Count(), 0);
    // The preview pages hold a pointer back to the report that owns them.
    EXPECT_EQ(report.PreviewPages()->Report(), &report);

    auto* data = new TfrxUserDataSet(nullptr);
    // The report reports the dataset by its user name, so DataSetName follows SetUserName.
    data->SetUserName("frUD4");
    report.SetDataSet(data);
    EXPECT_EQ(report.DataSetName(), "frUD4");
    delete data;  // the report lets go of a data set that is destroyed
    EXPECT_EQ(report.DataSet(), nullptr);
}

TEST(Report4, PreviewPagesFileAndStreamHoldTheSameBytes) {
    ScratchDir dir;
    TfrxReport report(nullptr);
    report.PreviewPages()->Document() = Pages(3);
    report.PreviewPages()->SaveToFile(dir.File("r.fp3"));

    TMemoryStream stream;
    report.PreviewPages()->SaveToStream(&stream);
    String fileBytes = ReadReportFile(dir.File("r.fp3"));
    // Saving to a file and to a stream must produce the same bytes, so the sizes are compared
    // first and then the content.
    ASSERT_EQ(stream.Size(), static_cast<std::int64_t>(fileBytes.size()));
    EXPECT_EQ(String(static_cast<const char*>(stream.Memory()), fileBytes.size()), fileBytes);

    // Loading reads from the stream's position on.
    TMemoryStream prefixed;
    // Three bytes of prefix, then the position set past them: the load must start at the current
    // position instead of at offset zero.
    prefixed.WriteBuffer("F3Z", 3);
    prefixed.WriteBuffer(fileBytes.data(), static_cast<int>(fileBytes.size()));
    prefixed.SetPosition(3);
    TfrxReport other(nullptr);
    other.PreviewPages()->LoadFromStream(&prefixed, false);
    EXPECT_EQ(other.PreviewPages()->Document(), Pages(3));

    TfrxReport fromFile(nullptr);
    EXPECT_TRUE(fromFile.PreviewPages()->LoadFromFile(dir.File("r.fp3"), true));
    EXPECT_EQ(fromFile.PreviewPages()->Count(), 3);
    // Three pages are indexed 0 to 2, so 3 and -1 are both out of range and yield null.
    EXPECT_NE(fromFile.PreviewPages()->Page(2), nullptr);
    EXPECT_EQ(fromFile.PreviewPages()->Page(3), nullptr);
    EXPECT_EQ(fromFile.PreviewPages()->Page(-1), nullptr);
}

TEST(Report4, PreviewPagesThatFailToLoadStayAsTheyWere) {
    ScratchDir dir;
    TfrxReport report(nullptr);
    TfrxPreviewPages* pages = report.PreviewPages();
    pages->Document() = Pages(2);
    // Snapshot taken to prove that no failed load below changes the document.
    const TReportDocument before = pages->Document();

    EXPECT_FALSE(pages->LoadFromFile(dir.File("missing.fp3")));
    EXPECT_THROW(pages->LoadFromFile(dir.File("missing.fp3"), true), EReportError);
    for (const auto& [data, fragment] : DamagedPrepared()) {
        String name = dir.Write("bad.fp3", data);
        try {
            pages->LoadFromFile(name, true);
            ADD_FAILURE() << fragment << ": loaded";
        } catch (const EReportError& e) {
            EXPECT_NE(String(e.what()).find(fragment), String::npos) << e.what();
            // Errors raised from a file also name that file.
            EXPECT_NE(String(e.what()).find("bad.fp3"), String::npos) << e.what();
        }
        // The same damaged bytes loaded from a stream must be refused as well.
        TStringStream stream(data);
        EXPECT_THROW(pages->LoadFromStream(&stream), EReportError) << fragment;
        EXPECT_EQ(pages->Document(), before) << fragment;
    }
}

TEST(Report4, TemplateLoadsSetTheFileNameAndFailedOnesChangeNothing) {
    ScratchDir dir;
    TfrxReport report(nullptr);
    report.Document() = ReportSamples::Invoice();
    report.SaveToFile(dir.File("invoice.fr3"));
    // Saving does not set FileName; only a successful template load does.
    EXPECT_EQ(report.FileName(), "");

    TfrxReport loaded(nullptr);
    EXPECT_TRUE(loaded.LoadFromFile(dir.File("invoice.fr3"), true));
    EXPECT_EQ(loaded.FileName(), dir.File("invoice.fr3"));
    EXPECT_EQ(loaded.Document(), ReportSamples::Invoice());
    EXPECT_EQ(loaded.PagesCount(), 3);

    EXPECT_FALSE(loaded.LoadFromFile(dir.File("none.fr3")));
    EXPECT_THROW(loaded.LoadFromFile(dir.File("none.fr3"), true), EReportError);
    String prepared = dir.Write("prepared.fr3", SaveFr3(Pages(1), fkPrepared, "x"));
    // A prepared file loaded as a template is refused, and the name and document from the earlier
    // load stay.
    EXPECT_THROW(loaded.LoadFromFile(prepared), EReportError);
    EXPECT_EQ(loaded.FileName(), dir.File("invoice.fr3"));
    EXPECT_EQ(loaded.Document(), ReportSamples::Invoice());

    // Clear empties the template only.
    loaded.PreviewPages()->Document() = Pages(1);
    // Clear empties the template only; the one preview page and the file name survive.
    loaded.Clear();
    EXPECT_EQ(loaded.PagesCount(), 0);
    EXPECT_EQ(loaded.FileName(), dir.File("invoice.fr3"));
    EXPECT_EQ(loaded.PreviewPages()->Count(), 1);
}

TEST(Report4, ViewsEditTheObjectsOfThePage) {
    TReportDocument invoice = ReportSamples::Invoice();
    // CreateFor wraps a document object in a view of its kind. Edits through the view change the
    // object inside the document, as the next checks confirm.
    std::unique_ptr<TfrxView> mark = TfrxView::CreateFor(invoice.FindObject("mchk1"));
    auto* memo = dynamic_cast<TfrxMemoView*>(mark.get());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Name(), "mchk1");
    EXPECT_EQ(memo->GetText(), "X");
    memo->SetText("");
    EXPECT_EQ(static_cast<TReportText*>(invoice.FindObject("mchk1"))->Text, "");
    EXPECT_FALSE(memo->Restrictions().contains(rfDontEdit));
    EXPECT_TRUE(TfrxView::CreateFor(invoice.FindObject("mTitle"))->Restrictions().contains(rfDontEdit));

    std::unique_ptr<TfrxView> box = TfrxView::CreateFor(invoice.FindObject("cbState1"));
    auto* check = dynamic_cast<TfrxCheckBoxView*>(box.get());
    ASSERT_NE(check, nullptr);
    // A checkbox view is not a memo view, so memo-only code will not see it.
    EXPECT_EQ(dynamic_cast<TfrxCustomMemoView*>(box.get()), nullptr);
    check->SetChecked(!check->Checked());
    EXPECT_FALSE(static_cast<TReportCheckBox*>(invoice.FindObject("cbState1"))->Checked);

    std::unique_ptr<TfrxView> logo = TfrxView::CreateFor(invoice.FindObject("Logo"));
    EXPECT_EQ(dynamic_cast<TfrxCustomMemoView*>(logo.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TfrxCheckBoxView*>(logo.get()), nullptr);
    // Renaming through the view renames the object, so the document finds it by the new name.
    logo->SetName("Emblem");
    EXPECT_NE(invoice.FindObject("Emblem"), nullptr);
    EXPECT_EQ(TfrxView::CreateFor(nullptr), nullptr);
}

class Report4Designer : public AppTest {};

TEST_F(Report4Designer, DesignerFormIsTheReportsDesignerWhileItLives) {
    auto report = std::make_unique<TfrxReport>(nullptr);
    // Creating a designer for a report makes it that report's Designer until the designer is
    // deleted.
    auto* designer = Construct<TfrxCustomDesigner>(nullptr, report.get());
    EXPECT_EQ(report->Designer(), designer);
    EXPECT_FALSE(designer->UseObjectFont()) << "new texts take the default font unless it is switched on";
    delete designer;
    EXPECT_EQ(report->Designer(), nullptr);

    designer = Construct<TfrxCustomDesigner>(nullptr, report.get());
    // Destroying the report first must clear the designer's pointer to it.
    report.reset();  // a report destroyed under its designer leaves no dangling pointer
    EXPECT_EQ(designer->Report(), nullptr);
    delete designer;
}

TEST(Report4, DesignerComponentSuppliesTheSettingsWhileItExists) {
    EXPECT_EQ(frxDesignerComp, nullptr);
    {
        TfrxDesigner settings(nullptr);
        // While the settings component exists, the global points at it; once it leaves scope, the
        // global is null again.
        EXPECT_EQ(frxDesignerComp, &settings);
        EXPECT_EQ(settings.DefaultFont()->Name(), "Arial");
        EXPECT_EQ(settings.DefaultFont()->Height(), -13);
        EXPECT_EQ(settings.DefaultPaperSize(), 9);
        settings.SetRestrictions({drDontLoadReport, drDontChangeReportOptions});
        EXPECT_TRUE(settings.Restrictions().contains(drDontLoadReport));
        EXPECT_FALSE(settings.Restrictions().contains(drDontSaveReport));
        TfrxReport report(nullptr);
        TfrxReport* asked = nullptr;
        settings.OnLoadReport = [&](TfrxReport* r) {
            asked = r;
            return true;
        };
        // A call through the global reaches the handler set on the component, which receives the
        // report passed in.
        EXPECT_TRUE(frxDesignerComp->OnLoadReport(&report));
        EXPECT_EQ(asked, &report);
    }
    EXPECT_EQ(frxDesignerComp, nullptr);
}
