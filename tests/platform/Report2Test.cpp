#include "report/FrfFormat.h"
#include "report/ReportSamples.h"
#include "report2/FR_Class.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

TEST(Report2, ReportStartsWithTheGeneratorsDefaultsAndFollowsItsDataset) {
    TfrReport report(nullptr);
    EXPECT_EQ(report.InitialZoom(), pzDefault);
    EXPECT_TRUE(report.PreviewButtons().contains(pbHelp));
    EXPECT_FALSE(report.PreviewButtons().contains(pbExport));
    EXPECT_EQ(report.EMFPages()->Count(), 0);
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
    report.EMFPages()->Document() = ReportSamples::LongReport(4);
    report.SaveToFile(dir.File("invoice.frf"));
    report.SavePreparedReport(dir.File("long.frp"));

    TfrReport loaded(nullptr);
    loaded.LoadFromFile(dir.File("invoice.frf"));
    EXPECT_EQ(loaded.FileName(), dir.File("invoice.frf"));
    EXPECT_EQ(loaded.Pages(), ReportSamples::Invoice());
    loaded.LoadPreparedReport(dir.File("long.frp"));
    EXPECT_EQ(loaded.FileName(), dir.File("invoice.frf"));
    ASSERT_EQ(loaded.EMFPages()->Count(), 4);
    EXPECT_EQ(loaded.EMFPages()->Document(), ReportSamples::LongReport(4));
    EXPECT_NE(loaded.EMFPages()->Page(3), nullptr);
    EXPECT_EQ(loaded.EMFPages()->Page(4), nullptr);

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
    const String templ = SaveFrf(ReportSamples::LongReport(3), fkTemplate, "x");
    const String prepared = SaveFrf(ReportSamples::LongReport(3), fkPrepared, "x");
    // Damaged copies of a good file of the kind the loader expects.
    auto damagedFiles = [](const String& good) {
        String flipped = good;
        flipped[flipped.size() / 2] ^= 0x55;
        return std::vector<std::pair<String, String>>{
            {"", "empty"},
            {good.substr(0, good.size() - 9), "checksum mismatch"},
            {flipped, "checksum mismatch"},
            {"<?xml version=\"1.0\"?><TfrxReport/>", "wrong magic"},
        };
    };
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
    expectRefused([&] { report.LoadFromFile(dir.Write("p.frf", prepared)); }, "not a template");
    expectRefused([&] { report.LoadPreparedReport(dir.Write("t.frp", templ)); }, "not a prepared report");
    expectRefused([&] { report.LoadFromFile(dir.File("missing.frf")); }, "does not exist");
    expectRefused([&] { report.LoadPreparedReport(dir.File("missing.frp")); }, "does not exist");
}

class Report2Designer : public AppTest {};

TEST_F(Report2Designer, GlobalDesignerPointsAtTheOpenDesignerForm) {
    EXPECT_EQ(frDesigner, nullptr);
    auto* form = Construct<TfrReportDesigner>(nullptr);
    EXPECT_EQ(frDesigner, form);
    EXPECT_FALSE(frDesigner->Showing());
    delete form;
    EXPECT_EQ(frDesigner, nullptr);
}
