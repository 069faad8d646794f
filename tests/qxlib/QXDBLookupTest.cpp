/*
 * Exercises TQXDBLookupList and TQXDBLookupCombo against two datasets: People, whose CityId the
 * controls edit, and Cities, the list they pick from, with a lookup field City tying the two.
 * Make<T> places a control on the form and binds it to CityId through Cities' Id and a shown
 * field. Tests then drive it with simulated keys, typing, mouse and scroll messages and manual
 * timers. Results are checked in CityId, the list's current city, the control's key and search
 * text, and the texts and pixels captured while painting. ProbeList and ProbeCombo expose
 * GetTextHeight so row and height arithmetic can be checked exactly.
 */
#include "qxlib/QXDBLookup.h"

#include "qxlib/Nclr.h"
#include "support/Harness.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <memory>
#include <type_traits>

// Keys in failure messages.
void PrintTo(const Variant& value, std::ostream* os) {
    *os << (value.IsNull() ? String("Null") : "\"" + value.AsString() + "\"");
}

namespace {

// Exposes GetTextHeight, the height of one row, and takes over the list's constructors.
class ProbeList : public TQXDBLookupList {
public:
    using TQXDBLookupList::GetTextHeight;
    using TQXDBLookupList::TQXDBLookupList;
};

// Exposes GetTextHeight for the combo's height checks and takes over its constructors.
class ProbeCombo : public TQXDBLookupCombo {
public:
    using TQXDBLookupCombo::GetTextHeight;
    using TQXDBLookupCombo::TQXDBLookupCombo;
};

// People (Id, Name, CityId and the lookup field City) edited against a list of cities (Id, Name,
// Code). Person 1 lives in city 3 ("Волгоград"), person 2 in no city.
class LookupTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        form->Font()->SetName("DejaVu Sans");
        form->Font()->SetSize(9);

        // Cities gets Id 1 to 8 with the names below and codes "C1" to "C8": 3 is Волгоград, 4
        // Воронеж, 5 Amsterdam, 6 Анапа, 8 Рим.
        cities = new TDataSet(form.get());
        cities->SetName("Cities");
        cities->FieldDefs()->Add("Id", ftInteger);
        cities->FieldDefs()->Add("Name", ftString, 40);
        cities->FieldDefs()->Add("Code", ftString, 5);
        cities->Open();
        const char* names[] = {"Абакан", "Берлин", "Волгоград", "Воронеж", "Amsterdam", "Анапа", "Осло", "Рим"};
        for (int i = 0; i < 8; ++i) cities->AppendRecord({i + 1, names[i], "C" + std::to_string(i + 1)});
        cities->First();
        citySource = new TDataSource(form.get());
        citySource->SetDataSet(cities);

        people = new TDataSet(form.get());
        people->SetName("People");
        // People's fields are field objects attached one by one, so the lookup field City can be
        // defined beside them.
        auto addField = [&](TField* field, const String& name) {
            field->SetFieldName(name);
            field->SetDataSet(people);
        };
        addField(new TIntegerField(form.get()), "Id");
        addField(new TStringField(form.get()), "Name");
        addField(new TIntegerField(form.get()), "CityId");
        // City looks up CityId among Cities' Id values and shows that city's Name.
        cityField = new TStringField(form.get());
        cityField->SetFieldKind(fkLookup);
        cityField->SetLookupDataSet(cities);
        cityField->SetKeyFields("CityId");
        cityField->SetLookupKeyFields("Id");
        cityField->SetLookupResultField("Name");
        addField(cityField, "City");
        people->Open();
        people->AppendRecord({1, "Anna", 3});
        // Boris has a Null CityId, so a control on his record has no key.
        people->AppendRecord({2, "Boris", Null});
        people->First();
        peopleSource = new TDataSource(form.get());
        peopleSource->SetDataSet(people);
    }

    // The list or combo box on the form, bound to CityId through the list of cities. A list of
    // four rows shows records 2 to 5 round the key's record 3.
    template <class T>
    T* Make(const String& listField = "Name", const String& name = "lookup") {
        auto* control = new T(form.get());
        control->SetName(name);
        control->SetParent(form.get());
        control->SetLeft(20);
        control->SetTop(20);
        // Combos have no row count of their own here; only lists are set to four rows.
        if constexpr (std::is_base_of_v<TQXDBLookupList, T>) control->SetRowCount(4);
        control->SetDataSource(peopleSource);
        control->SetDataField("CityId");
        control->SetListSource(citySource);
        control->SetKeyField("Id");
        control->SetListField(listField);
        return control;
    }

    // Focus arrives through window messages, so the check polls for up to 2000 ms.
    void ShowAndFocus(TWinControl* control) {
        form->Show();
        form->BringToFront();
        control->SetFocus();
        ASSERT_TRUE(vclWaitFor([&] { return control->Focused(); }, 2000));
    }

    // CityId reads the master field the controls write; CityName reads the city under the list's
    // cursor.
    Variant CityId() { return people->FieldByName("CityId")->Value(); }
    String CityName() { return cities->FieldByName("Name")->AsString(); }

    std::unique_ptr<TForm> form;
    TDataSet* cities = nullptr;
    TDataSet* people = nullptr;
    TDataSource* citySource = nullptr;
    TDataSource* peopleSource = nullptr;
    TStringField* cityField = nullptr;
};

// Returns the text of an Exception thrown by action, or an empty string when none is thrown.
String ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return String();
}

}  // namespace

// ---- The base: fields, key and search --------------------------------------------------------

TEST_F(LookupTest, TheListFieldsAreResolvedFromListFieldAndItsIndex) {
    struct Case {
        const char* listField;
        int index;
        std::vector<String> fields;
        const char* shown;
    };
    // An empty ListField shows the key field Id. Indexes -1 and 2 lie outside the two fields and
    // fall back to the first. Spaces round names are trimmed.
    const Case cases[] = {
        {"", 0, {"Id"}, "Id"},
        {"Name;Code", 1, {"Name", "Code"}, "Code"},
        {"Name;Code", -1, {"Name", "Code"}, "Name"},
        {"Name;Code", 2, {"Name", "Code"}, "Name"},
        {" Code ; Name ", 0, {"Code", "Name"}, "Code"},
    };
    auto* list = Make<ProbeList>("");
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.listField) + " at " + std::to_string(c.index));
        // ListField goes back to "Id" before the index is set, so each case's listField is a
        // change applied with its index already in place.
        list->SetListField("Id");
        list->SetListFieldIndex(c.index);
        list->SetListField(c.listField);
        ASSERT_TRUE(list->ListActive());
        std::vector<String> names;
        for (TField* f : list->ListFields()) names.push_back(f->FieldName());
        EXPECT_EQ(names, c.fields);
        EXPECT_EQ(list->ListFieldObject()->FieldName(), c.shown);
    }
}

TEST_F(LookupTest, WrongNamesAndACircularLinkRaiseTheirErrors) {
    auto* list = Make<ProbeList>();
    // An unknown name puts the whole ListField string in the message and leaves the list inactive
    // with no fields.
    EXPECT_EQ(ErrorOf([&] { list->SetListField("Name;Population"); }), "lookup: Field Name;Population not found");
    EXPECT_FALSE(list->ListActive());
    EXPECT_TRUE(list->ListFields().empty());
    EXPECT_EQ(ErrorOf([&] { list->SetKeyField("Key"); }), "lookup: Field 'Key' not found");
    EXPECT_EQ(ErrorOf([&] { list->SetDataField("Town"); }), "lookup: Field 'Town' not found");

    auto* circular = Make<ProbeList>("Name", "circular");
    // The ListSource would be peopleSource, the control's own DataSource.
    EXPECT_EQ(ErrorOf([&] { circular->SetListSource(peopleSource); }), "circular: Circular datalinks are not allowed");
}

TEST_F(LookupTest, TheKeyFollowsTheMasterFieldOnlyWhenItOrTheWholeRecordChanges) {
    auto* list = Make<ProbeList>();
    // Anna's CityId 3 is the key, and its city's name is the selected item.
    EXPECT_EQ(list->KeyValue(), Variant(3));
    EXPECT_EQ(list->SelectedItem(), "Волгоград");
    people->Edit();
    people->FieldByName("Name")->SetAsString("Anne");
    EXPECT_EQ(list->KeyValue(), Variant(3)) << "another field's change";
    // Editing CityId itself moves the key to 5.
    people->FieldByName("CityId")->SetAsInteger(5);
    EXPECT_EQ(list->KeyValue(), Variant(5));
    people->Cancel();
    EXPECT_EQ(list->KeyValue(), Variant(3)) << "the whole record again";
    // Boris's Null CityId gives a Null key.
    people->Next();
    EXPECT_TRUE(list->KeyValue().IsNull());

    // Without a data field the key belongs to the control itself.
    list->SetDataField("");
    list->SetKeyValue("no number");  // compared with the numbers of the list: never equal, no error
    EXPECT_EQ(list->KeyValue(), Variant("no number"));
    EXPECT_EQ(CityName(), "Абакан") << "a key the list does not hold shows its first record";
}

TEST_F(LookupTest, InLookupFieldModeTheLookupDefinitionGivesKeyListAndShownField) {
    auto* list = Make<ProbeList>("Code");
    // Clearing ListSource and KeyField and binding the lookup field City puts the list in lookup
    // mode. City's definition then gives the list dataset, the key and the result field.
    list->SetListSource(nullptr);
    list->SetKeyField("");
    list->SetDataField("City");
    ASSERT_TRUE(list->LookupMode());
    ASSERT_TRUE(list->ListActive());
    EXPECT_EQ(list->KeyField(), "");
    EXPECT_EQ(list->ListSource(), nullptr);
    ASSERT_EQ(list->ListFields().size(), 2u);
    EXPECT_EQ(list->ListFields()[0]->FieldName(), "Name") << "the result field comes first";
    EXPECT_EQ(list->ListFieldObject(), list->ListFields()[0]);
    // The key is read from CityId, City's key field: 3 for Anna.
    EXPECT_EQ(list->KeyValue(), Variant(3));
    EXPECT_EQ(ErrorOf([&] { list->SetKeyField("Id"); }), "lookup: Property already defined by lookup field");
    EXPECT_EQ(ErrorOf([&] { list->SetListSource(citySource); }), "lookup: Property already defined by lookup field");

    // Closing People leaves lookup mode, and the key becomes Null.
    people->Close();
    EXPECT_FALSE(list->LookupMode());
    EXPECT_TRUE(list->KeyValue().IsNull());
}

TEST_F(LookupTest, TypingSearchesTheShownFieldByItsBeginning) {
    auto* list = Make<ProbeList>();
    ShowAndFocus(list);
    struct Step {
        const char* typed;
        const char* search;
        Variant key;
    };
    const Step steps[] = {
        {"в", "в", 3},      // Cyrillic, case ignored
        {"о", "во", 3},
        {"р", "вор", 4},
        {"а", "а", 1},      // "вора" continues nothing: the letter alone finds "Абакан"
        {"н", "ан", 6},
        {"q", "", 6},       // nothing at all: the search starts afresh, the key stays
        {"A", "A", 5},      // "Amsterdam"
        {"\b", "", 5},
    };
    // Each step types its characters, then checks the search text and the key written to CityId.
    // Matching ignores case and covers Cyrillic letters.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        vclTypeText(list, s.typed);
        EXPECT_EQ(list->SearchText(), s.search);
        EXPECT_EQ(CityId(), s.key);
    }
}

TEST_F(LookupTest, ThirtyTwoCharactersEndTheSearch) {
    // A 32-character name followed by "yz" becomes city 9.
    const String longName(32, 'x');
    cities->AppendRecord({9, longName + "yz", "L"});
    auto* list = Make<ProbeList>();
    ShowAndFocus(list);
    vclTypeText(list, longName);
    EXPECT_EQ(list->SearchText(), longName);
    EXPECT_EQ(CityId(), Variant(9));
    vclTypeText(list, "a");  // would restart at "Abakan" were it searched
    // The 33rd character is not added: the search text keeps its 32 characters and the key stays
    // 9.
    EXPECT_EQ(list->SearchText(), longName);
    EXPECT_EQ(CityId(), Variant(9));
}

TEST_F(LookupTest, AFocusRequestForTheDataFieldIsClaimed) {
    auto* list = Make<ProbeList>();
    // An unbound list holds the focus first.
    auto* other = new TQXDBLookupList(form.get());
    other->SetParent(form.get());
    other->SetTop(150);
    ShowAndFocus(other);
    people->FieldByName("Name")->FocusControl();
    EXPECT_TRUE(other->Focused()) << "no control shows Name";
    // The list bound to CityId takes the focus when CityId asks for it.
    people->FieldByName("CityId")->FocusControl();
    EXPECT_TRUE(vclWaitFor([&] { return list->Focused(); }, 2000));
}

TEST_F(LookupTest, TheNullValueKeyClearsTheKeyUnlessReadOnly) {
    auto* list = Make<ProbeList>();
    // Ctrl+Delete becomes the null-value key.
    list->SetNullValueKey(ShortCut(VK_DELETE, ssCtrl));
    ShowAndFocus(list);
    list->SetReadOnly(true);
    // While read-only, the shortcut leaves CityId at 3.
    vclKey(list, VK_DELETE, ssCtrl);
    EXPECT_EQ(CityId(), Variant(3));
    list->SetReadOnly(false);
    // Delete without Ctrl is not the shortcut and changes nothing.
    vclKey(list, VK_DELETE);
    EXPECT_EQ(CityId(), Variant(3));
    vclKey(list, VK_DELETE, ssCtrl);
    EXPECT_TRUE(CityId().IsNull());
    EXPECT_TRUE(list->KeyValue().IsNull());
}

// ---- The list ---------------------------------------------------------------------------------

TEST_F(LookupTest, TheListsHeightHoldsWholeRowsFromOneToAHundred) {
    // A list built without an owner starts with seven rows.
    EXPECT_EQ(TQXDBLookupList(nullptr).RowCount(), 7);
    auto* list = Make<ProbeList>();
    const int row = list->GetTextHeight();
    // The border adds two pixels to the height, one at each edge.
    const int border = 2;
    struct Case {
        int height, rows;
    };
    // The height is cut to whole rows: 4*row+1 gives 3 rows. A height below row+2, such as row or
    // 0, still gives one row. The height is then reset to rows*row+2.
    for (const Case& c : {Case{3 * row + border, 3}, Case{4 * row + border - 1, 3}, Case{row, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.height);
        list->SetHeight(c.height);
        EXPECT_EQ(list->RowCount(), c.rows);
        EXPECT_EQ(list->Height(), c.rows * row + border);
    }
    // SetRowCount clamps to the range 1 to 100.
    list->SetRowCount(0);
    EXPECT_EQ(list->RowCount(), 1);
    list->SetRowCount(150);
    EXPECT_EQ(list->RowCount(), 100);
    EXPECT_EQ(list->Height(), 100 * row + border);
}

TEST_F(LookupTest, TheKeysRowCarriesTheBarAndWithoutAKeyTheFirstRowDoes) {
    // The list shows Code, then Name.
    auto* list = Make<ProbeList>("Code;Name");
    form->Show();
    const int row = list->GetTextHeight();
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(list->Font());
    // Code holds up to five characters, so its column is five widths of "W" plus 4 pixels.
    const int codeWidth = 5 * measure.Canvas()->TextWidth("W") + 4;
    // Window coordinates, inside the one-pixel border: the code cell's last pixel on a row's bottom
    // line, where no letter reaches.
    const auto probe = [&](TBitmap& bitmap, int r) { return PixelAt(&bitmap, codeWidth, (r + 1) * row); };
    TBitmap gradient;
    gradient.SetSize(codeWidth, 1);
    // The reference colour is the last pixel of a horizontal gradient between the bar's two
    // colours, as wide as the code column.
    qxFillGradient(gradient.Canvas()->Handle(), 0, 0, codeWidth, 1, list->BarColorL(), list->BarColorR(), true);
    const TColor bar = PixelAt(&gradient, codeWidth - 1, 0);
    TBitmap bitmap;
    {
        TextRecorder recorder;
        vclPaintControl(list, &bitmap);
        const auto key = recorder.Drawn("Волгоград");
        ASSERT_EQ(key.size(), 1u);
        // The key's row draws its text white on the bar.
        EXPECT_EQ(key[0].textColor, 0xFFFFFFu);
        EXPECT_EQ(key[0].rect.top, row + 1) << "the second row, one pixel down";
        // Воронеж, on the next row, keeps the window text colour.
        EXPECT_EQ(recorder.Drawn("Воронеж").at(0).textColor, static_cast<DWORD>(ColorToRGB(clWindowText)));
    }
    EXPECT_EQ(probe(bitmap, 1), bar) << "the gradient's last line";
    EXPECT_EQ(probe(bitmap, 0), ColorToRGB(clWindow));

    people->Next();  // no key, and the list at its first record: row 0 is marked
    vclPaintControl(list, &bitmap);
    EXPECT_EQ(CityName(), "Абакан");
    EXPECT_EQ(probe(bitmap, 0), bar);
    EXPECT_EQ(probe(bitmap, 1), ColorToRGB(clWindow));

    // The column separator after the code column: the button face, or its shadow on the face.
    EXPECT_EQ(PixelAt(&bitmap, 1 + codeWidth, 2 * row + 3), ColorToRGB(clBtnFace));
    // On a clBtnFace list the separator is drawn in clBtnShadow instead.
    list->SetColor(clBtnFace);
    vclPaintControl(list, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 1 + codeWidth, 2 * row + 3), ColorToRGB(clBtnShadow));
}

TEST_F(LookupTest, KeysMoveTheKeyThroughTheList) {
    auto* list = Make<ProbeList>();
    ShowAndFocus(list);
    struct Step {
        int vk;
        int key;
    };
    // From key 3, with records 2 to 5 on view, Down and Up step one record, and Right and Left act
    // like them. PgDn and PgUp move three records, 3 to 6 and back. End and Home go to the last
    // and first record, and Up at the first record stays there.
    const Step steps[] = {{VK_DOWN, 4}, {VK_RIGHT, 5}, {VK_UP, 4}, {VK_LEFT, 3}, {VK_NEXT, 6},
                          {VK_PRIOR, 3}, {VK_END, 8},  {VK_HOME, 1}, {VK_UP, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.vk);
        vclKey(list, s.vk);
        EXPECT_EQ(CityId(), Variant(s.key));
    }
    vclTypeText(list, "в");
    vclKey(list, VK_DOWN);
    EXPECT_EQ(list->SearchText(), "") << "a move ends the search";
    list->SetReadOnly(true);
    // Typing "в" set the key to 3 and Down moved it to 4. While read-only, Down no longer moves
    // it.
    vclKey(list, VK_DOWN);
    EXPECT_EQ(CityId(), Variant(4));
}

TEST_F(LookupTest, AClickPicksItsRowAndADoubleClickCountsOnlyOnTheCurrentRow) {
    auto* list = Make<ProbeList>();
    ShowAndFocus(list);
    int doubleClicks = 0;
    int clicks = 0;
    list->OnDblClick = [&](TObject*) { ++doubleClicks; };
    list->OnClick = [&](TObject*) { ++clicks; };
    const int row = list->GetTextHeight();
    vclClick(list, 10, 3 * row + 2);  // records 2 to 5: the fourth row
    EXPECT_EQ(CityId(), Variant(5));
    EXPECT_GT(clicks, 0);
    // A double click on row 0, record 2, which is not the current record 5, raises no OnDblClick.
    list->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 2));
    list->Perform(WM_LBUTTONUP, 0, MAKELPARAM(10, 2));
    EXPECT_EQ(doubleClicks, 0) << "the first row is not the current record";
    // On the current row the double click counts once, and the key stays 5.
    vclDoubleClick(list, 10, 3 * row + 2);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(CityId(), Variant(5));
}

TEST_F(LookupTest, DraggingBelowOrAboveTheRowsScrollsFasterFurtherOut) {
    // ManualTimers lets the test advance the scrolling timers by exact milliseconds.
    ManualTimers timers;
    people->Next();  // no key: the list starts at its first record
    auto* list = Make<ProbeList>();
    ShowAndFocus(list);
    const int bottom = list->ClientHeight();
    // Rows show records 1 to 4, and the press picks row 0.
    vclMouseDown(list, mbLeft, 10, 2);
    EXPECT_EQ(CityId(), Variant(1));
    vclMouseMove(list, 10, bottom + 9);  // ten pixels out: the last row, one step at once, then every 50 ms
    EXPECT_EQ(CityId(), Variant(5));
    // Before 50 ms nothing more moves; at 50 ms the key steps to 6.
    timers.Advance(49);
    EXPECT_EQ(CityId(), Variant(5));
    timers.Advance(1);
    EXPECT_EQ(CityId(), Variant(6));
    vclMouseMove(list, 10, bottom + 30);  // from fourteen pixels out as fast as the timers go
    EXPECT_EQ(CityId(), Variant(7));
    timers.Advance(USER_TIMER_MINIMUM);
    EXPECT_EQ(CityId(), Variant(8));
    vclMouseMove(list, 10, -1);  // one pixel above: back, every 185 ms
    EXPECT_EQ(CityId(), Variant(4));
    timers.Advance(184);
    EXPECT_EQ(CityId(), Variant(4));
    timers.Advance(1);
    EXPECT_EQ(CityId(), Variant(3));
    vclMouseMove(list, 10, 2);  // back inside: no more scrolling
    timers.Advance(1000);
    EXPECT_EQ(CityId(), Variant(3));
    vclMouseMove(list, 10, bottom + 9);
    vclMouseUp(list, mbLeft, 10, bottom + 9);
    // After the release the timers no longer move the key, and the capture is gone.
    const Variant released = CityId();
    timers.Advance(1000);
    EXPECT_EQ(CityId(), released);
    EXPECT_FALSE(list->MouseCapture());
}

TEST_F(LookupTest, AScrollBarShowsOnlyWhenTheRowsAreFullAndScrollsTheWindow) {
    auto* list = Make<ProbeList>();
    form->Show();
    // The vertical scroll bar's width comes from the system metrics.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(list->ClientWidth(), list->Width() - 2 - bar);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_POS;
    ASSERT_TRUE(GetScrollInfo(list->Handle(), SB_VERT, &info));
    // Range 0 to 4 for eight records in four rows. Position 2 holds because the window, records 2
    // to 5, touches neither end.
    EXPECT_EQ(info.nMax, 4);
    EXPECT_EQ(info.nPos, 2) << "in between";

    struct Step {
        int code, pos;
        const char* current;
    };
    // Records 2 to 5 are shown; each line or page goes to the record just beyond the window. The
    // key stays 3 whatever the bar does.
    const Step steps[] = {{SB_LINEDOWN, 0, "Анапа"},     {SB_LINEUP, 0, "Берлин"},        {SB_PAGEDOWN, 0, "Рим"},
                          {SB_PAGEUP, 0, "Берлин"},      {SB_THUMBPOSITION, 0, "Абакан"}, {SB_THUMBPOSITION, 4, "Рим"},
                          {SB_TOP, 0, "Абакан"},         {SB_BOTTOM, 0, "Рим"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.current);
        // The code travels in the low word of WPARAM and the thumb position in the high word.
        list->Perform(WM_VSCROLL, MAKEWPARAM(s.code, s.pos));
        EXPECT_EQ(CityName(), s.current);
        EXPECT_EQ(CityId(), Variant(3));
    }
    ASSERT_TRUE(GetScrollInfo(list->Handle(), SB_VERT, &info));
    EXPECT_EQ(info.nPos, 4) << "at the end";

    // Nine rows hold all eight cities, so the bar goes and the client area takes the whole width
    // inside the border.
    list->SetRowCount(9);  // more rows than cities
    EXPECT_EQ(list->ClientWidth(), list->Width() - 2);
    list->SetRowCount(1);
    EXPECT_EQ(list->ClientWidth(), list->Width() - 2);
    list->SetRowCount(8);
    EXPECT_EQ(list->ClientWidth(), list->Width() - 2 - bar);
}

// ---- The combo box --------------------------------------------------------------------------------

TEST_F(LookupTest, TheComboBoxsHeightIsFixedByItsFont) {
    auto* combo = Make<ProbeCombo>();
    // A new combo is 145 pixels wide.
    EXPECT_EQ(combo->Width(), 145);
    // One text row, 2 pixels of border and 4 more make the height. SetHeight cannot change it;
    // only a larger font raises it.
    const int height = combo->GetTextHeight() + 2 + 4;
    EXPECT_EQ(combo->Height(), height);
    combo->SetHeight(60);
    EXPECT_EQ(combo->Height(), height);
    combo->Font()->SetSize(16);
    EXPECT_GT(combo->Height(), height);
    EXPECT_EQ(combo->Height(), combo->GetTextHeight() + 6);
}

TEST_F(LookupTest, TheListDropsAsManyRowsAsThereAreRecordsUpToDropDownRows) {
    struct Case {
        int records, dropDownRows, rows;
    };
    // Eight records with DropDownRows 7 drop 7 rows. DropDownRows 10 over eight records drops 8.
    // Three records drop 3. An empty list keeps all 7.
    const Case cases[] = {{8, 7, 7}, {8, 10, 8}, {3, 7, 3}, {0, 7, 7}};
    form->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records");
        auto* some = new TDataSet(form.get());
        some->FieldDefs()->Add("Id", ftInteger);
        some->FieldDefs()->Add("Name", ftString, 40);
        some->Open();
        for (int i = 1; i <= c.records; ++i) some->AppendRecord({i, "City " + std::to_string(i)});
        // The combo's list source now shows this case's dataset.
        citySource->SetDataSet(some);
        // unique_ptr destroys each case's combo at the end of its iteration; the names differ by
        // the record count.
        auto combo = std::unique_ptr<ProbeCombo>(Make<ProbeCombo>("Name", "combo" + std::to_string(c.records)));
        combo->DropDownRows = c.dropDownRows;
        combo->DropDown();
        ASSERT_TRUE(combo->ListVisible());
        EXPECT_EQ(combo->DataList()->RowCount(), c.rows);
        combo->CloseUp(false);
    }
}

TEST_F(LookupTest, TheListOpensBelowTheFieldOrAboveItAtTheScreensBottom) {
    auto* combo = Make<ProbeCombo>();
    form->Show();
    const TPoint corner = form->ClientToScreen(Point(combo->Left(), combo->Top()));
    TQXPopupDataList* list = combo->DataList();
    combo->DropDown();
    // By default the list opens under the combo with the combo's width.
    EXPECT_EQ(list->Left(), corner.x);
    EXPECT_EQ(list->Top(), corner.y + combo->Height());
    EXPECT_EQ(list->Width(), 145);
    combo->CloseUp(false);

    combo->DropDownWidth = 200;
    combo->DropDownAlign = daRight;
    combo->DropDown();
    // Right-aligned, a list 55 pixels wider than the combo ends at the combo's right edge.
    EXPECT_EQ(list->Left(), corner.x - 55);
    combo->CloseUp(false);
    combo->DropDownWidth = 140;
    combo->DropDownAlign = daCenter;
    combo->DropDown();
    EXPECT_EQ(list->Left(), corner.x + 3) << "half of -5, rounded down";
    combo->CloseUp(false);

    // The form is moved near the screen's bottom, where the list cannot fit below the combo.
    form->SetTop(Screen->Height() - 80);
    const TPoint low = form->ClientToScreen(Point(combo->Left(), combo->Top()));
    ASSERT_GT(low.y + combo->Height() + list->Height(), Screen->Height());
    combo->DropDown();
    // The list then opens above the combo, its bottom on the combo's top.
    EXPECT_EQ(list->Top(), low.y - list->Height());
}

TEST_F(LookupTest, ACyrillicLetterDropsTheListAndSearchesItUntilEnterChooses) {
    auto* combo = Make<ProbeCombo>();
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    ShowAndFocus(combo);
    // A Cyrillic letter opens the list and becomes its search text; "в" finds Волгоград, 3.
    vclTypeText(combo, "в");
    ASSERT_TRUE(combo->ListVisible());
    EXPECT_EQ(combo->DataList()->SearchText(), "в");
    EXPECT_EQ(combo->DataList()->KeyValue(), Variant(3));
    // "вор" moves the list's key to Воронеж, 4, while CityId keeps 3 until a choice is made.
    vclTypeText(combo, "ор");
    EXPECT_EQ(combo->DataList()->KeyValue(), Variant(4));
    EXPECT_EQ(CityId(), Variant(3)) << "nothing is chosen yet";
    // Enter closes the list, writes 4 and fires OnChange once.
    vclKey(combo, VK_RETURN);
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(CityId(), Variant(4));
    EXPECT_EQ(combo->ShownText(), "Воронеж");
    EXPECT_EQ(changes, 1);

    // "Р" finds Рим, 8. Escape then closes the list without writing, so CityId and the change
    // count stay.
    vclTypeText(combo, "Р");
    EXPECT_EQ(combo->DataList()->KeyValue(), Variant(8));
    vclKey(combo, VK_ESCAPE);
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(CityId(), Variant(4));
    EXPECT_EQ(changes, 1);
}

TEST_F(LookupTest, SpaceTogglesTheListUnlessItIsACharacterOfTheSearch) {
    // Cities 9 and 10 both start with "сан"; in the second a space follows it.
    cities->AppendRecord({9, "Санкт-Петербург", "SPB"});
    cities->AppendRecord({10, "Сан Марино", "SM"});
    auto* combo = Make<ProbeCombo>();
    ShowAndFocus(combo);
    // A space alone opens the list without searching.
    vclTypeText(combo, " ");
    EXPECT_TRUE(combo->ListVisible());
    EXPECT_EQ(combo->DataList()->SearchText(), "");
    // "сан" finds 9, Санкт-Петербург, and the following space closes the list, choosing it.
    vclTypeText(combo, "сан ");
    EXPECT_FALSE(combo->ListVisible()) << "space closed the list, choosing what \"сан\" found";
    EXPECT_EQ(CityId(), Variant(9));

    // With SpaceAsChar a space still opens a closed list. Once searching, the space joins the
    // text, so "сан " finds Сан Марино, 10.
    combo->SpaceAsChar = true;
    vclTypeText(combo, " ");
    EXPECT_TRUE(combo->ListVisible());
    vclTypeText(combo, "сан ");
    EXPECT_EQ(combo->DataList()->SearchText(), "сан ");
    EXPECT_EQ(combo->DataList()->KeyValue(), Variant(10));
    vclKey(combo, VK_RETURN);
    EXPECT_EQ(CityId(), Variant(10));
}

TEST_F(LookupTest, DeleteErasesTheDataFieldOnlyWhereItCanBeWritten) {
    struct Case {
        const char* name;
        bool ignoreDelKey, readOnly, fieldReadOnly;
        Variant before, after;
        bool keyPassedOn;
    };
    // Delete writes 0, not Null, and swallows the key. IgnoreDelKey swallows the key without
    // erasing. Read-only flags, 0 and Null pass the key on unchanged.
    const Case cases[] = {
        {"ignored", true, false, false, 3, 3, false},
        {"read-only control", false, true, false, 3, 3, true},
        {"read-only field", false, false, true, 3, 3, true},
        {"erased", false, false, false, 3, 0, false},
        {"already 0", false, false, false, 0, 0, true},
        {"Null", false, false, false, Null, Null, true},
    };
    auto* combo = Make<ProbeCombo>();
    ShowAndFocus(combo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        people->Edit();
        // Posting each case's starting value leaves People in browse state before the key is
        // pressed.
        people->FieldByName("CityId")->SetValue(c.before);
        people->Post();
        combo->IgnoreDelKey = c.ignoreDelKey;
        combo->SetReadOnly(c.readOnly);
        people->FieldByName("CityId")->SetReadOnly(c.fieldReadOnly);
        int changes = 0;
        combo->OnChange = [&](TObject*) { ++changes; };
        WORD seen = 0;
        combo->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { seen = key; };
        vclKey(combo, VK_DELETE);
        EXPECT_EQ(CityId(), c.after);
        EXPECT_EQ(people->State(), dsBrowse) << "posted, or never edited";
        EXPECT_EQ(seen, c.keyPassedOn ? VK_DELETE : 0);
        EXPECT_EQ(changes, c.before == c.after ? 0 : 1);
        // The field is made writable again for the next case.
        people->FieldByName("CityId")->SetReadOnly(false);
    }
}

TEST_F(LookupTest, ArrowsStepTheKeyWhileTheListIsClosedAndAltArrowsOpenAndCloseIt) {
    auto* combo = Make<ProbeCombo>();
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    ShowAndFocus(combo);
    // With the list closed, Down and Up step CityId directly: 3 to 4, then down to 2, each step an
    // OnChange.
    vclKey(combo, VK_DOWN);
    EXPECT_EQ(CityId(), Variant(4));
    vclKey(combo, VK_UP);
    vclKey(combo, VK_UP);
    EXPECT_EQ(CityId(), Variant(2));
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(combo->ListVisible());

    // Alt+Down opens the list. Plain arrows and the wheel then move only the list's key, starting
    // from 2.
    vclKey(combo, VK_DOWN, ssAlt);
    ASSERT_TRUE(combo->ListVisible());
    vclKey(combo, VK_DOWN);  // the list's own move
    EXPECT_EQ(combo->DataList()->KeyValue(), Variant(3));
    vclWheel(combo, -120);  // toward the user: down again
    EXPECT_EQ(combo->DataList()->KeyValue(), Variant(4));
    // Alt+Up closes the list, choosing its key 4, the fourth change.
    vclKey(combo, VK_UP, ssAlt);
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(CityId(), Variant(4));
    EXPECT_EQ(changes, 4);
}

TEST_F(LookupTest, APressDropsTheListAndADragIntoItChoosesWhereTheButtonGoesUp) {
    auto* combo = Make<ProbeCombo>();
    ShowAndFocus(combo);
    int afterPopup = 0;
    combo->OnAfterPopup = [&](TObject*) { ++afterPopup; };
    TQXPopupDataList* list = combo->DataList();
    // A press on the combo opens the list and fires OnAfterPopup once.
    vclMouseDown(combo, mbLeft, 10, 5);
    ASSERT_TRUE(combo->ListVisible());
    EXPECT_EQ(afterPopup, 1);
    const int row = combo->GetTextHeight();
    // Seven rows round record 3: records 1 to 7. Into the list's fifth row, then up at its sixth.
    const auto inList = [&](int r) { return combo->ScreenToClient(list->ClientToScreen(Point(10, r * row + 2))); };
    vclMouseMove(combo, inList(4).x, inList(4).y);
    // Dragging into the fifth row, record 5, moves the list's key and takes the capture from the
    // combo.
    EXPECT_EQ(list->KeyValue(), Variant(5));
    EXPECT_FALSE(combo->MouseCapture());
    vclMouseMove(list, 10, 5 * row + 2);
    // Releasing over the sixth row chooses record 6 and closes the list.
    vclMouseUp(list, mbLeft, 10, 5 * row + 2);
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(CityId(), Variant(6));

    vclClick(combo, 10, 5);  // a click opens the list, a second one closes it without choosing
    ASSERT_TRUE(combo->ListVisible());
    vclClick(list, 10, 2);  // records 2 to 8 round record 6
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(CityId(), Variant(2)) << "a click in the list chooses";
    vclClick(combo, 10, 5);
    // Down moves the list's key to 3, but the second click on the combo closes the list without
    // choosing, so CityId stays 2.
    vclKey(combo, VK_DOWN);
    EXPECT_EQ(list->KeyValue(), Variant(3));
    vclClick(combo, 10, 5);
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(CityId(), Variant(2));
}

TEST_F(LookupTest, LosingTheFocusOrAPressElsewhereClosesTheListWithoutChoosing) {
    auto* combo = Make<ProbeCombo>();
    auto* other = Make<ProbeList>("Name", "other");
    other->SetTop(100);
    ShowAndFocus(combo);
    // "р" opens the list.
    vclTypeText(combo, "р");
    ASSERT_TRUE(combo->ListVisible());
    // Moving the focus away closes the list without writing.
    other->SetFocus();
    ASSERT_TRUE(vclWaitFor([&] { return other->Focused(); }, 2000));
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_TRUE(other->Focused()) << "closing the list leaves the focus where it went";
    EXPECT_EQ(CityId(), Variant(3));

    combo->SetFocus();
    ASSERT_TRUE(vclWaitFor([&] { return combo->Focused(); }, 2000));
    vclTypeText(combo, "р");
    ASSERT_TRUE(combo->ListVisible());
    // A click on the form outside the list closes it too, again without writing.
    vclClick(form.get(), 300, 250);
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(CityId(), Variant(3));
}

TEST_F(LookupTest, WithoutADataFieldTheKeyIsTheControlsOwnAndLeavesWhenTheListGoesBackToItsStart) {
    auto* combo = Make<ProbeCombo>();
    // With no data field, the key belongs to the combo.
    combo->SetDataField("");
    combo->SetKeyValue(7);
    EXPECT_EQ(combo->ShownText(), "Осло");
    // Moving Cities elsewhere keeps key 7, but going back to the first record clears it.
    cities->Last();
    EXPECT_EQ(combo->KeyValue(), Variant(7));
    cities->First();
    EXPECT_TRUE(combo->KeyValue().IsNull());
    EXPECT_EQ(combo->ShownText(), "");
}

TEST_F(LookupTest, TheComboBoxPaintsItsStateInFrameButtonAndBar) {
    auto* combo = Make<ProbeCombo>();
    auto* other = Make<ProbeList>("Name", "other");
    other->SetTop(100);
    form->Show();
    const int width = combo->Width();
    const int height = combo->Height();
    // The arrow's tip: the button's middle, one row down; window coordinates.
    const TRect button = Rect(width - 1 - combo->ButtonWidth() + 1, 2, width - 2, height - 2);
    const TPoint tip = Point(button.left + (button.right - button.left) / 2, button.top + (button.bottom - button.top) / 2 + 1);
    TBitmap bitmap;
    {
        TextRecorder recorder;
        vclPaintControl(combo, &bitmap);
        ASSERT_EQ(recorder.Drawn("Волгоград").size(), 1u);
        EXPECT_EQ(recorder.Drawn("Волгоград")[0].textColor, static_cast<DWORD>(ColorToRGB(clWindowText)));
    }
    // Unfocused, the corner shows the inactive border colour, the field clWindow and the arrow the
    // inactive mark colour.
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), combo->BorderInactiveColor());
    EXPECT_EQ(PixelAt(&bitmap, 3, 3), ColorToRGB(clWindow));
    EXPECT_EQ(PixelAt(&bitmap, tip.x, tip.y), combo->MarkInactiveColor());

    ShowAndFocus(combo);
    {
        TextRecorder recorder;
        vclPaintControl(combo, &bitmap);
        EXPECT_EQ(recorder.Drawn("Волгоград").at(0).textColor, 0xFFFFFFu) << "white on the bar";
    }
    // Focus turns the border and the arrow to their active colours.
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), combo->BorderActiveColor());
    EXPECT_NE(PixelAt(&bitmap, 3, 3), ColorToRGB(combo->ColorFocused())) << "the bar, not the field";
    EXPECT_EQ(PixelAt(&bitmap, tip.x, tip.y), combo->MarkActiveColor());

    // With the mouse over it, the border and the arrow take the mouse colours.
    vclMouseEnter(combo);
    vclPaintControl(combo, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), combo->BorderMouseColor);
    EXPECT_EQ(PixelAt(&bitmap, tip.x, tip.y), combo->MarkMouseColor);

    // Dropped, the arrow takes MarkDownColor, the bottom line's middle is ColorFocused, and the
    // list's frame uses BorderMouseColor.
    combo->DropDown();
    vclPaintControl(combo, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, tip.x, tip.y), combo->MarkDownColor);
    EXPECT_EQ(PixelAt(&bitmap, width / 2, height - 1), combo->ColorFocused()) << "the frame opens toward the list";
    EXPECT_EQ(combo->DataList()->FrameColor, combo->BorderMouseColor);
    combo->CloseUp(false);

    // After the mouse leaves and the combo is disabled, the border is inactive, the field
    // ColorDisabled and the arrow grayed.
    vclMouseLeave(combo);
    combo->SetEnabled(false);
    vclPaintControl(combo, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), combo->BorderInactiveColor());
    EXPECT_EQ(PixelAt(&bitmap, 3, 3), ColorToRGB(combo->ColorDisabled()));
    EXPECT_EQ(PixelAt(&bitmap, tip.x, tip.y), combo->MarkGrayedColor());
}

