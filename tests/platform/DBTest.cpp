/*
 * Tests an in-memory data set: its cursor and Bof/Eof rules, closed and empty states, editing and
 * inserting, field conversions and display texts, Locate, Lookup and lookup fields, bookmarks and
 * error messages. The fixture defines four field defs but leaves the data set closed, so each test
 * either opens it through Fill or changes its defs first. Fill opens the data set, appends the
 * records and rewinds to the first. RecordingLink and EndsLink override a data link's notification
 * hooks to log, in order, what the data set tells linked controls through a data source.
 */
#include "vcl/DB.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// People with an ID, a name, a weight and a birthday; records 1 .. count named "Name 1" ...
class DBTest : public ::testing::Test {
protected:
    void SetUp() override {
        Data = std::make_unique<TDataSet>(nullptr);
        // The name "People" is the prefix of the data set's error messages, as checked in the edit
        // and field-list tests.
        Data->SetName("People");
        Data->FieldDefs()->Add("Id", ftInteger);
        Data->FieldDefs()->Add("Name", ftString, 20);
        Data->FieldDefs()->Add("Weight", ftFloat);
        Data->FieldDefs()->Add("Born", ftDate);
    }

    void Fill(int count) {
        Data->Open();
        for (int i = 1; i <= count; ++i)
            Data->AppendRecord({i, "Name " + std::to_string(i), i * 1.5, Variant::FromDateTime(EncodeDate(1990, 1, i))});
        Data->First();
    }

    int Id() { return Data->FieldByName("Id")->AsInteger(); }

    std::unique_ptr<TDataSet> Data;
};

// A link that writes down what it hears.
class RecordingLink : public TDataLink {
public:
    std::vector<String> Heard;
    TField* FocusAsked = nullptr;

protected:
    void ActiveChanged() override { Heard.push_back(Active() ? "active" : "inactive"); }
    void DataSetChanged() override { Heard.push_back("changed"); }
    void DataSetScrolled(int distance) override { Heard.push_back("scrolled " + std::to_string(distance)); }
    void EditingChanged() override { Heard.push_back(Editing() ? "editing" : "browsing"); }
    void RecordChanged(TField* field) override { Heard.push_back("record " + (field ? field->FieldName() : "*")); }
    // The field comes by pointer to pointer; here it is only read and stored.
    void FocusControl(TField** field) override { FocusAsked = *field; }
};

}  // namespace

// ---- Cursor --------------------------------------------------------------------------------------

TEST_F(DBTest, BofAndEofAreSetOnlyByFirstLastAndFailedMoves) {
    Fill(3);
    EXPECT_TRUE(Data->Bof());
    EXPECT_FALSE(Data->Eof());
    Data->Next();
    EXPECT_FALSE(Data->Bof());
    Data->Prior();  // back on the first record, but the move succeeded
    EXPECT_EQ(Id(), 1);
    EXPECT_FALSE(Data->Bof());
    // A failed move is what sets Bof: MoveBy returns 0 and the cursor stays on record 1.
    EXPECT_EQ(Data->MoveBy(-1), 0);
    EXPECT_TRUE(Data->Bof());

    // MoveBy returns the distance actually moved: from record 1, +5 over three records moves 2,
    // and from record 3, -5 moves -2.
    EXPECT_EQ(Data->MoveBy(5), 2);  // as far as there are records
    EXPECT_EQ(Id(), 3);
    EXPECT_TRUE(Data->Eof());
    EXPECT_EQ(Data->MoveBy(1), 0);
    EXPECT_EQ(Data->MoveBy(-5), -2);
    EXPECT_TRUE(Data->Bof());
    EXPECT_FALSE(Data->Eof());
    Data->Last();
    EXPECT_TRUE(Data->Eof());
    EXPECT_EQ(Data->RecNo(), 3);
    Data->SetRecNo(2);
    EXPECT_EQ(Id(), 2);
    EXPECT_FALSE(Data->Bof() || Data->Eof());
}

TEST_F(DBTest, EmptyAndClosedDataSets) {
    // A closed data set counts as empty with no records, while moving in it raises EDatabaseError.
    EXPECT_TRUE(Data->IsEmpty());  // closed
    EXPECT_EQ(Data->RecordCount(), 0);
    EXPECT_THROW(Data->First(), EDatabaseError);
    Data->Open();
    EXPECT_TRUE(Data->IsEmpty());
    // An open empty data set sits at both ends at once, and its fields are null with empty text.
    EXPECT_TRUE(Data->Bof() && Data->Eof());
    EXPECT_EQ(Data->MoveBy(1), 0);
    EXPECT_TRUE(Data->FieldByName("Name")->IsNull());
    EXPECT_EQ(Data->FieldByName("Name")->Text(), "");
    EXPECT_EQ(Data->Bookmark(), TBookmark{});
}

TEST_F(DBTest, RecordsOutliveCloseAndOpenStartsAtTheFirst) {
    Fill(3);
    Data->Last();
    // Close keeps the records but its fields read null; Open rewinds to the first even though Last
    // was current.
    Data->Close();
    EXPECT_TRUE(Data->FieldByName("Name")->IsNull());
    Data->Open();
    EXPECT_EQ(Data->RecordCount(), 3);
    EXPECT_EQ(Id(), 1);
}

TEST_F(DBTest, OpenRaisesAfterOpenThenAfterScrollAndMovesRaiseAfterScroll) {
    Fill(2);
    Data->Close();
    std::vector<String> events;
    Data->AfterOpen = [&](TDataSet*) { events.push_back("open"); };
    Data->AfterScroll = [&](TDataSet* ds) { events.push_back("scroll " + ds->FieldByName("Id")->AsString()); };
    // Open raises AfterOpen and then AfterScroll for record 1; the Next at the last record still
    // raises AfterScroll, but once Eof is set the MoveBy raises nothing.
    Data->Open();
    Data->Next();
    Data->Next();  // at the end: still tried, so raised
    Data->MoveBy(1);  // Eof already: not tried
    EXPECT_EQ(events, (std::vector<String>{"open", "scroll 1", "scroll 2", "scroll 2"}));
}

// ---- Editing ------------------------------------------------------------------------------------

TEST_F(DBTest, MovingPostsAModifiedEditAndCancelsAnUnmodifiedOne) {
    Fill(3);
    TField* name = Data->FieldByName("Name");
    Data->Edit();
    name->SetAsString("Anna");
    // Moving while a modified edit is pending posts it, leaving the data set browsing with the new
    // name kept.
    Data->Next();
    EXPECT_EQ(Data->State(), dsBrowse);
    Data->First();
    EXPECT_EQ(name->AsString(), "Anna");

    Data->Edit();
    name->SetAsString("Boris");
    Data->Cancel();
    EXPECT_EQ(name->AsString(), "Anna");

    // The same call is repeated in the try block so the message text can be checked as well as the
    // type.
    EXPECT_THROW(name->SetAsString("x"), EDatabaseError);  // browsing
    try {
        name->SetAsString("x");
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "People: Dataset not in edit or insert mode");
    }
}

TEST_F(DBTest, CancelledInsertLeavesNoRecordAndReturnsToTheCurrentOne) {
    Fill(3);
    Data->Next();
    Data->Insert();
    EXPECT_EQ(Data->State(), dsInsert);
    // Insert adds the new record at the current position: record 2 becomes the blank insert and
    // the count reaches 4 before Cancel removes it.
    EXPECT_EQ(Data->RecordCount(), 4);
    EXPECT_EQ(Data->RecNo(), 2);
    EXPECT_TRUE(Data->FieldByName("Id")->IsNull());
    Data->Cancel();
    EXPECT_EQ(Data->RecordCount(), 3);
    EXPECT_EQ(Id(), 2);

    Data->Insert();
    Data->FieldByName("Id")->SetAsInteger(10);
    Data->Post();
    Data->Close();
    Data->Open();  // the query's own order: new records last
    Data->Last();
    EXPECT_EQ(Id(), 10);
}

TEST_F(DBTest, FieldsConvertTheirValuesAndShowTheirTexts) {
    Fill(1);
    auto* cash = new TCurrencyField(nullptr);
    std::unique_ptr<TField> owned(cash);
    // The data set is closed first, because fields and defs are added to a closed data set only,
    // as the last check of this test shows.
    Data->Close();
    Data->FieldDefs()->Add("Cash", ftCurrency);
    cash->SetFieldName("Cash");
    // Persistent fields go with the data set's own: once it has fields, it makes none itself.
    cash->SetDataSet(Data.get());
    Data->Open();
    Data->Edit();
    TField* id = Data->FieldByName("Id");
    TField* name = Data->FieldByName("Name");
    TField* weight = Data->FieldByName("Weight");
    TField* born = Data->FieldByName("Born");

    // Floats take and give a comma decimal separator, and a period is rejected with EConvertError.
    weight->SetAsString("12,5");
    EXPECT_DOUBLE_EQ(weight->AsFloat(), 12.5);
    EXPECT_EQ(weight->Text(), "12,5");
    EXPECT_EQ(weight->Alignment(), taRightJustify);
    EXPECT_THROW(weight->SetAsString("12.5"), EConvertError);

    cash->SetAsFloat(1234.5);
    EXPECT_EQ(cash->Text(), "1234,50");
    // Text is the edit form with two decimals; DisplayText adds a space as thousands separator and
    // the currency sign.
    EXPECT_EQ(cash->DisplayText(), "1 234,50 р.");

    id->SetAsString(" 42 ");
    EXPECT_EQ(id->AsInteger(), 42);
    EXPECT_THROW(id->SetAsString("4x"), EConvertError);
    // Surrounding spaces are trimmed on conversion, while 2^40 does not fit the integer field and
    // raises EDatabaseError instead of EConvertError.
    EXPECT_THROW(id->SetValue(std::int64_t{1} << 40), EDatabaseError);

    // A 25-character string is cut to the field's size of 20.
    name->SetAsString(String(25, 'x'));
    EXPECT_EQ(name->AsString().size(), 20u);
    EXPECT_EQ(name->Alignment(), taLeftJustify);
    EXPECT_EQ(name->DisplayWidth(), 20);

    born->SetAsDateTime(EncodeDate(1900, 12, 31));
    EXPECT_EQ(born->Text(), "31.12.1900");
    born->Clear();
    EXPECT_EQ(born->Text(), "");
    // A cleared date has empty text and reads as 0.
    EXPECT_DOUBLE_EQ(born->AsDateTime(), 0);
    Data->Cancel();
    EXPECT_THROW(cash->SetDataSet(nullptr), EDatabaseError);  // a closed data set only
}

TEST_F(DBTest, DateTimeAndBooleanAndGraphicTexts) {
    TDataSet kinds(nullptr);
    kinds.FieldDefs()->Add("When", ftDateTime);
    kinds.FieldDefs()->Add("Yes", ftBoolean);
    kinds.FieldDefs()->Add("Pic", ftGraphic);
    kinds.Open();
    kinds.AppendRecord({Variant::FromDateTime(EncodeDate(2024, 3, 5) + 0.5), true, Null});
    // A date-time with a half-day fraction shows its time, 12:00:00; a whole date shows the date
    // alone.
    EXPECT_EQ(kinds.Fields(0)->DisplayText(), "05.03.2024 12:00:00");
    EXPECT_EQ(kinds.Fields(1)->Text(), "True");
    // A graphic field's text is "(graphic)" even when its value is Null.
    EXPECT_EQ(kinds.Fields(2)->Text(), "(graphic)");
    kinds.Edit();
    // Boolean text is accepted in lower case.
    kinds.Fields(1)->SetAsString("false");
    kinds.Fields(0)->SetAsDateTime(EncodeDate(2024, 3, 5));
    EXPECT_EQ(kinds.Fields(0)->Text(), "05.03.2024");
    EXPECT_FALSE(kinds.Fields(1)->AsBoolean());
    // A date-time field rejects a string that has only a date.
    EXPECT_THROW(kinds.Fields(0)->SetAsString("05.03.2024"), EConvertError);
}

// ---- Searching -----------------------------------------------------------------------------------

TEST_F(DBTest, LocateFindsWholeOrPartialKeysWithOrWithoutCase) {
    Fill(12);
    struct Case {
        const char* field;
        Variant key;
        TLocateOptions options;
        int found;  // Id of the record, 0: not found
    } cases[] = {
        {"Name", "name 1", loCaseInsensitive | loPartialKey, 1},
        {"Name", "NAME 11", loCaseInsensitive, 11},
        {"Name", "name 11", 0, 0},
        {"Name", "Name 1", 0, 1},
        {"Name", "Name 1", loPartialKey, 1},
        {"Id", 7, 0, 7},
        {"Id", "7", 0, 7},
        {"Weight", 4.5, 0, 3},
        {"Name", Null, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.field) + " " + c.key.AsString());
        // Every case starts at record 5, and a failed search must leave the cursor there.
        Data->SetRecNo(5);
        EXPECT_EQ(Data->Locate(c.field, c.key, c.options), c.found != 0);
        EXPECT_EQ(Id(), c.found ? c.found : 5);
    }
    EXPECT_THROW(Data->Locate("Nope", 1, 0), EDatabaseError);
}

TEST_F(DBTest, LookupFieldsShowTheValueTheirKeyFinds) {
    Fill(3);
    TDataSet cities(nullptr);
    cities.FieldDefs()->Add("Code", ftInteger);
    cities.FieldDefs()->Add("City", ftString, 30);
    cities.Open();
    cities.AppendRecord({2, "Tver"});
    cities.AppendRecord({3, "Omsk"});
    cities.First();
    EXPECT_EQ(cities.Lookup("Code", 3, "City").AsString(), "Omsk");
    // Lookup returns the value without moving the cursor and gives Null for a key that is not
    // there.
    EXPECT_EQ(cities.RecNo(), 1);  // no move
    EXPECT_TRUE(cities.Lookup("Code", 9, "City").IsNull());

    // A data set of persistent fields: two data fields and a lookup field.
    TDataSet people(nullptr);
    // The people data set has only persistent fields: Id as data and City as a lookup of Id
    // against cities.Code, returning cities.City.
    TIntegerField id(nullptr);
    id.SetFieldName("Id");
    id.SetDataSet(&people);
    auto* city = new TStringField(nullptr);
    city->SetFieldName("City");
    city->SetFieldKind(fkLookup);
    city->SetLookupDataSet(&cities);
    city->SetKeyFields("Id");
    city->SetLookupKeyFields("Code");
    city->SetLookupResultField("City");
    city->SetDataSet(&people);
    people.Open();
    people.AppendRecord({2});
    people.AppendRecord({1});
    people.First();
    EXPECT_EQ(city->AsString(), "Tver");
    EXPECT_FALSE(city->CanModify());
    people.Last();
    // Locate works on the lookup field's shown value, case-insensitively, and lands on the record
    // whose Id is 2.
    EXPECT_TRUE(people.Locate("City", "tver", loCaseInsensitive));
    EXPECT_EQ(id.AsInteger(), 2);
    people.Next();
    // Id 1 has no code in cities, so its lookup value is null.
    EXPECT_TRUE(city->IsNull());
    delete city;  // leaves the data set
    EXPECT_EQ(people.FindField("City"), nullptr);
}

TEST_F(DBTest, BookmarksFindTheirRecordAgain) {
    Fill(5);
    Data->SetRecNo(4);
    const TBookmark fourth = Data->Bookmark();
    Data->First();
    Data->SetBookmark(fourth);
    EXPECT_EQ(Id(), 4);
    // Setting an unknown bookmark raises, and the default bookmark is not valid.
    EXPECT_THROW(Data->SetBookmark(TBookmark{99}), EDatabaseError);
    EXPECT_FALSE(Data->BookmarkValid(TBookmark{}));
}

TEST_F(DBTest, FieldListsAndErrorsNameTheDataSetOrTheControl) {
    Fill(1);
    std::vector<TField*> fields;
    // Names are split at semicolons, trimmed and matched regardless of case, and the result keeps
    // the list's order.
    Data->GetFieldList(fields, "Name; id");
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1]->FieldName(), "Id");
    try {
        Data->FieldByName("Age");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "People: Field 'Age' not found");
    }
    TComponent control(nullptr);
    control.SetName("cbCity");
    try {
        // With a control given, the error names the control instead of the data set.
        GetFieldProperty(Data.get(), &control, "Age");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "cbCity: Field 'Age' not found");
    }
    TDataSource source(nullptr), other(nullptr);
    source.SetDataSet(Data.get());
    EXPECT_TRUE(Data->IsLinkedTo(&source));
    EXPECT_FALSE(Data->IsLinkedTo(&other));
}

// ---- Data links ----------------------------------------------------------------------------------

TEST_F(DBTest, ALinkSeesAWindowThatFollowsTheCurrentRecord) {
    Fill(10);
    TDataSource source(nullptr);
    source.SetDataSet(Data.get());
    RecordingLink link;
    link.SetDataSource(&source);
    // With three buffers, the window starts as records 1..3 with record 1 active at index 0.
    link.SetBufferCount(3);
    EXPECT_EQ(link.RecordCount(), 3);
    EXPECT_EQ(link.ActiveRecord(), 0);

    // Moving to record 5 shifts the window to 3..5, so the active index is 2.
    Data->MoveBy(4);  // record 5: the window ends there
    EXPECT_EQ(link.ActiveRecord(), 2);
    // SetActiveRecord makes the fields read that window record: index 0 is record 3, and index 2
    // is back on 5.
    link.SetActiveRecord(0);  // the fields read the window's first record
    EXPECT_EQ(Id(), 3);
    link.SetActiveRecord(2);
    EXPECT_EQ(Id(), 5);
    Data->Prior();  // inside the window: it stays
    EXPECT_EQ(link.ActiveRecord(), 1);

    // Record 8 is centred in a window of 7..9; Last then gives 8..10, with index 2 active.
    Data->Locate("Id", 8, 0);  // a jump centres the record
    EXPECT_EQ(link.ActiveRecord(), 1);
    Data->Last();
    EXPECT_EQ(link.ActiveRecord(), 2);
    EXPECT_EQ(link.RecordCount(), 3);
    // With more buffers than records, the window holds all 10 records, and the last one active is
    // index 9.
    link.SetBufferCount(20);  // more room than records
    EXPECT_EQ(link.RecordCount(), 10);
    EXPECT_EQ(link.ActiveRecord(), 9);
}

TEST_F(DBTest, LinksHearOpeningMovesEditsAndFocusRequests) {
    Fill(3);
    Data->Close();
    TDataSource source(nullptr);
    source.SetDataSet(Data.get());
    RecordingLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(2);
    Data->Open();
    Data->MoveBy(2);
    Data->Edit();
    Data->FieldByName("Name")->SetAsString("Vera");
    Data->FieldByName("Name")->FocusControl();
    Data->Post();
    Data->Close();
    // MoveBy(2) on a two-record window over 1..2 shifts the window by one, so "scrolled 1" gives
    // the window's shift, not the records moved. Edit reports editing and then a whole-record
    // change (*), and setting Name reports that field. Post reports browsing and then changed.
    EXPECT_EQ(link.Heard, (std::vector<String>{"active", "scrolled 1", "editing", "record *", "record Name", "browsing",
                                               "changed", "inactive"}));
    // FocusControl adds nothing to Heard but hands the field to the link's FocusControl hook.
    EXPECT_EQ(link.FocusAsked, Data->FieldByName("Name"));
}

TEST_F(DBTest, DisabledControlsHearOneChangeWhenEnabledAndScrollEventsStillRun) {
    Fill(5);
    TDataSource source(nullptr);
    source.SetDataSet(Data.get());
    RecordingLink link;
    link.SetDataSource(&source);
    int scrolls = 0;
    Data->AfterScroll = [&](TDataSet*) { ++scrolls; };
    link.Heard.clear();
    // DisableControls nests: only the second EnableControls, which matches the first call, lets
    // the links hear again, and then they hear a single change.
    Data->DisableControls();
    Data->DisableControls();
    Data->Next();
    Data->Next();
    Data->EnableControls();
    EXPECT_TRUE(link.Heard.empty());
    Data->EnableControls();
    EXPECT_EQ(link.Heard, (std::vector<String>{"changed"}));
    // AfterScroll still runs for each move while controls are disabled.
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(link.ActiveRecord(), 0);  // a one-record window on record 3
    EXPECT_EQ(Id(), 3);
}

TEST_F(DBTest, AFreedSourceOrDataSetLeavesItsLinksInactive) {
    Fill(2);
    RecordingLink link;
    {
        TDataSource source(nullptr);
        source.SetDataSet(Data.get());
        link.SetDataSource(&source);
        EXPECT_TRUE(link.Active());
    }
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.DataSource(), nullptr);

    TDataSource source(nullptr);
    source.SetDataSet(Data.get());
    link.SetDataSource(&source);
    // Freeing the data set clears the source's data set, and the link then sees no records.
    Data.reset();
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(link.RecordCount(), 0);
}

TEST_F(DBTest, ALinkMovedBetweenTwoOpenDataSetsLetsGoOfTheFirstBeforeTakingTheSecond) {
    Fill(2);
    TDataSet other(nullptr);
    other.FieldDefs()->Add("Id", ftInteger);
    other.Open();
    TDataSource first(nullptr), second(nullptr);
    first.SetDataSet(Data.get());
    second.SetDataSet(&other);
    RecordingLink link;
    link.SetDataSource(&first);
    link.SetDataSource(&second);
    // The link hears "inactive" from the first data set before "active" from the second.
    EXPECT_EQ(link.Heard, (std::vector<String>{"active", "inactive", "active"}));
    EXPECT_EQ(link.DataSet(), &other);
}

// A link that notes where the cursor stands whenever it hears of a move.
class EndsLink : public TDataLink {
public:
    std::vector<String> Seen;

protected:
    void DataSetChanged() override {
        Seen.push_back(String(DataSet()->Bof() ? "bof" : "-") + (DataSet()->Eof() ? " eof" : " -"));
    }
};

// A control that redraws on hearing of a move asks Bof and Eof where the cursor is now.
TEST_F(DBTest, LinksHearOfAMoveWithBofAndEofAlreadySet) {
    Fill(3);
    TDataSource source(nullptr);
    source.SetDataSet(Data.get());
    EndsLink link;
    link.SetDataSource(&source);
    Data->Last();
    Data->First();
    Data->Next();
    Data->Last();
    Data->Locate("Id", 2, 0);
    Data->First();
    Data->SetRecNo(3);
    Data->First();
    Data->SetBookmark(Data->Bookmark());
    // Each of the nine moves gives one entry. SetRecNo(3) lands on the last record without setting
    // Eof, and setting the first record's bookmark clears Bof although the cursor stays on record
    // 1.
    EXPECT_EQ(link.Seen, (std::vector<String>{"- eof", "bof -", "- -", "- eof", "- -", "bof -", "- -", "bof -", "- -"}));
}
