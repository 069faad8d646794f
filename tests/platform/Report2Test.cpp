/*
 * Exercises the 2.x report classes: a TfrReport's defaults and how it tracks its dataset, saving
 * and loading templates and prepared reports through files, refusing damaged or wrong-kind files,
 * and the global designer pointer. Template pages (Pages) and prepared pages (EMFPages) are
 * separate documents: loads, saves and Clear each touch one of them. Only template loads change
 * FileName. A failed load must leave both documents and the file name as they were, so every
 * refusal is checked against the state set before it.
 */
#include "report/FrfFormat.h"
#include "report/ReportSamples.h"
#include "report2/FR_Class.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <functional>

TEST(Report2, ReportStartsWithTheGeneratorsDefaultsAndFollowsItsDataset) {
    TfrReport report(nullptr);
    EXPECT_EQ(report.InitialZoom(), pzDefault);
    EXPECT_TRUE(report.PreviewButtons().contains(pbHelp));
    EXPECT_FALSE(report.PreviewButtons().contains(pbExport));
    EXPECT_EQ(report.EMFPages()->Count(), 0);
    // Deleting the dataset must clear the report's pointer to it, so Dataset() reads null
    // afterwards instead of pointing at freed memory.
    auto* data = new TfrUserDataset(nullptr);
    report.SetDataset(data);
    EXPECT_EQ(report.Dataset(), data);
    delete data;
    EXPECT_EQ(report.Dataset(), nullptr);
}

TEST(Report2, TemplatesAndPreparedReportsRoundTripThroughTheirFiles) {
    ScratchDir dir;
    TfrReport report(nullptr);
    report.Pages() = ReportSamples::Invoice();
    // The template gets the three-page invoice and the prepared document gets four pages, so each
    // later load can be checked against its own count.
    report.EMFPages()->Document() = ReportSamples::LongReport(4);
    report.SaveToFile(dir.File("invoice.frf"));
    report.SavePreparedReport(dir.File("long.frp"));

    TfrReport loaded(nullptr);
    loaded.LoadFromFile(dir.File("invoice.frf"));
    EXPECT_EQ(loaded.FileName(), dir.File("invoice.frf"));
    ASSERT_EQ(loaded.Pages().PageCount(), 3);
    EXPECT_EQ(loaded.Pages().ObjectCount(), ReportSamples::Invoice().ObjectCount());
    EXPECT_EQ(static_cast<TReportText*>(loaded.Pages().FindObject("mTitle"))->Text,
              "СЧЕТ-ФАКТУРА № 1047 от 14 марта 2024 г.");
    // Loading a prepared report leaves FileName at the template that was loaded before it.
    loaded.LoadPreparedReport(dir.File("long.frp"));
    EXPECT_EQ(loaded.FileName(), dir.File("invoice.frf"));
    ASSERT_EQ(loaded.EMFPages()->Count(), 4);
    EXPECT_EQ(static_cast<TReportText*>(loaded.EMFPages()->Page(3)->FindObject("mPage"))->Text, "Страница 4 из 4");
    // Pages are indexed from zero, so with four pages index 3 is the last and index 4 yields null.
    EXPECT_EQ(loaded.EMFPages()->Page(4), nullptr);
    // What was loaded saves as the same bytes.
    loaded.SaveToFile(dir.File("again.frf"));
    loaded.SavePreparedReport(dir.File("again.frp"));
    EXPECT_TRUE(dir.Read("again.frf") == dir.Read("invoice.frf"));
    EXPECT_TRUE(dir.Read("again.frp") == dir.Read("long.frp"));

    // Clear empties the template only: the four prepared pages and the file name survive it.
    loaded.Clear();
    EXPECT_EQ(loaded.Pages().PageCount(), 0);
    EXPECT_EQ(loaded.EMFPages()->Count(), 4);
    EXPECT_EQ(loaded.FileName(), dir.File("invoice.frf"));
}

TEST(Report2, FilesThatCannotBeReadRaiseAndChangeNothing) {
    ScratchDir dir;
    TfrReport report(nullptr);
    report.Pages() = ReportSamples::LongReport(1);
    report.EMFPages()->Document() = ReportSamples::LongReport(2);
    report.SetFileName("kept.frf");
    // A good file of each kind, used both as the base for damaged copies and, unchanged, as the
    // wrong kind for the other loader.
    const String templ = SaveFrf(ReportSamples::LongReport(3), fkTemplate, "x");
    const String prepared = SaveFrf(ReportSamples::LongReport(3), fkPrepared, "x");
    // Damaged copies of a good file of the kind the loader expects.
    auto damagedFiles = [](const String& good) {
        // Overwriting the first byte gives a file of the right length that starts with a foreign
        // byte.
        String foreign = good;
        foreign[0] = 'P';
        return std::vector<std::pair<String, String>>{
            {"", "файл пуст"},
            {good.substr(0, good.size() - 1), "файл обрывается"},
            {foreign, "первый байт 80"},
            {"<?xml version=\"1.0\"?><TfrxReport/>", "это XML"},
        };
    };
    // Passes only if the load throws EReportError whose message holds the fragment. Any other
    // exception escapes and fails the test. The report's three pieces of state must then still
    // equal what was set at the top.
    auto expectRefused = [&](const std::function<void()>& load, const String& fragment) {
        try {
            load();
            ADD_FAILURE() << fragment << ": loaded";
        } catch (const EReportError& e) {
            EXPECT_NE(String(e.what()).find(fragment), String::npos) << e.what();
        }
        EXPECT_EQ(report.Pages(), ReportSamples::LongReport(1)) << fragment;
        EXPECT_EQ(report.EMFPages()->Document(), ReportSamples::LongReport(2)) << fragment;
        EXPECT_EQ(report.FileName(), "kept.frf") << fragment;
    };
    for (const auto& [data, fragment] : damagedFiles(templ)) {
        String name = dir.Write("bad.frf", data);
        expectRefused([&] { report.LoadFromFile(name); }, fragment);
    }
    for (const auto& [data, fragment] : damagedFiles(prepared)) {
        String name = dir.Write("bad.frp", data);
        expectRefused([&] { report.LoadPreparedReport(name); }, fragment);
    }
    // Each loader refuses the other kind's valid file and says which kind it expected.
    expectRefused([&] { report.LoadFromFile(dir.Write("p.frf", prepared)); }, "а не шаблон");
    expectRefused([&] { report.LoadPreparedReport(dir.Write("t.frp", templ)); }, "а не подготовленный отчёт");
    // For a missing file the message quotes the path, so the fragment includes the file name and
    // its closing quotation mark.
    expectRefused([&] { report.LoadFromFile(dir.File("missing.frf")); }, "missing.frf»: файл не найден");
    expectRefused([&] { report.LoadPreparedReport(dir.File("missing.frp")); }, "missing.frp»: файл не найден");
}

class Report2Designer : public AppTest {};

TEST_F(Report2Designer, GlobalDesignerPointsAtTheOpenDesignerForm) {
    // The global must be empty before the form exists, be set by its construction and be reset by
    // its deletion.
    EXPECT_EQ(frDesigner, nullptr);
    auto* form = Construct<TfrReportDesigner>(nullptr);
    EXPECT_EQ(frDesigner, form);
    EXPECT_FALSE(frDesigner->Showing());
    delete form;
    EXPECT_EQ(frDesigner, nullptr);
}
