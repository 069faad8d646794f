#include "vcl/ADODB.h"

#include <gtest/gtest.h>

namespace {

class ADODBTest : public ::testing::Test {
protected:
    void SetUp() override {
        Query.SetName("qPeople");
        Query.FieldDefs()->Add("Name", ftString, 20);
        Query.FieldDefs()->Add("Age", ftInteger);
        Query.Open();
        Query.AppendRecord({"boris", 30});
        Query.AppendRecord({"Anna", Null});
        Query.AppendRecord({"Vera", 30});
        Query.AppendRecord({"ёж", 5});
        Query.AppendRecord({"Ева", 5});
        Query.First();
    }

    std::vector<String> Names() {
        std::vector<String> names;
        const TBookmark here = Query.Bookmark();
        Query.DisableControls();
        for (Query.First(); !Query.Eof(); Query.Next()) names.push_back(Query.FieldByName("Name")->AsString());
        Query.SetBookmark(here);
        Query.EnableControls();
        return names;
    }

    TADOQuery Query{nullptr};
};

}  // namespace

TEST_F(ADODBTest, SortOrdersByTheFieldsInTurn) {
    const struct {
        const char* sort;
        std::vector<String> names;
    } cases[] = {
        {"Name", {"Anna", "boris", "Vera", "Ева", "ёж"}},
        {"name desc", {"ёж", "Ева", "Vera", "boris", "Anna"}},
        {"Age, Name DESC", {"Anna", "ёж", "Ева", "Vera", "boris"}},  // Null first, then equal ages by name
        {"Age ASC", {"Anna", "ёж", "Ева", "boris", "Vera"}},          // equal keys keep the query's order
        {"[Age] DESC", {"boris", "Vera", "ёж", "Ева", "Anna"}},
        {"", {"boris", "Anna", "Vera", "ёж", "Ева"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sort);
        Query.SetSort(c.sort);
        EXPECT_EQ(Query.Sort(), c.sort);
        EXPECT_EQ(Names(), c.names);
    }
}

TEST_F(ADODBTest, TheCurrentRecordStaysAndReopeningGivesTheQueryOrderBack) {
    Query.SetRecNo(3);  // Vera
    Query.SetSort("Name");
    EXPECT_EQ(Query.FieldByName("Name")->AsString(), "Vera");
    EXPECT_EQ(Query.RecNo(), 3);
    Query.Close();
    Query.Open();
    EXPECT_EQ(Query.Sort(), "");
    EXPECT_EQ(Names().front(), "boris");
}

TEST_F(ADODBTest, ABadSortRaisesAndLeavesTheOrder) {
    Query.SetSort("Age DESC");
    const std::vector<String> before = Names();
    for (const char* bad : {"Town", "Name UP", "Name,", ","}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Query.SetSort(bad), EDatabaseError);
        EXPECT_EQ(Query.Sort(), "Age DESC");
        EXPECT_EQ(Names(), before);
    }
    try {
        Query.SetSort("Town");
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "qPeople: Field 'Town' not found");
    }
    Query.Close();
    EXPECT_THROW(Query.SetSort("Name"), EDatabaseError);
}
