/*
 * Tests the reading and writing of 2.x report files at two levels: ReadFrfRecords and
 * WriteFrfRecords turn bytes into TFrfReport records and back, while LoadFrf and SaveFrf go
 * between bytes and the TReportDocument model that the designer edits and TReportRenderer draws.
 * Most tests load real templates through RealFile, check the records against known counts and
 * values, edit the model, save, and read the records again to see that only the edited fields
 * moved. Refusals go through ExpectReportError, which needs the file to be named "src.frf" so that
 * the message starts with the open or write failure for that file. Later tests cover prepared
 * reports, whose pages are built when first looked at, the code page of texts, drawing at the
 * generator's places, and the block-wise UTF-8 check.
 */
#include "report/FrfFormat.h"
#include "report/ReportRenderer.h"
#include "report/ReportSamples.h"
#include "support/Harness.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

namespace {

// A real template of the real-reports folder.
String RealFile(const String& name) {
    // Joins the folder named by the build's real-reports macro, with a trailing delimiter ensured,
    // and the frf subfolder, so name is a bare file name such as "ua_NomnGroup.frf".
    return ReadReportFile(IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS) + "frf/" + name);
}

// Writes value as four little-endian bytes at at..at+3, lowest byte first: 1000 (0x3E8) becomes E8
// 03 00 00. The string is not grown, so the caller must keep at + 4 within its size.
void PutU32(String& data, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) data[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Passes only if action throws EReportError whose text contains fragment and begins with the open
// or write failure for «src.frf». Returning normally, or throwing another std::exception, is
// recorded as a failure under the label what. Exceptions outside std::exception are not caught
// here.
void ExpectReportError(const std::function<void()>& action, const String& fragment, const String& what) {
    try {
        action();
        ADD_FAILURE() << what << ": no error";
    } catch (const EReportError& e) {
        EXPECT_NE(String(e.what()).find(fragment), String::npos) << what << ": " << e.what();
        // A read names what failed first, then the file; so does a write.
        const String message = e.what();
        // rfind(prefix, 0) == 0 is a starts-with test: it looks for the prefix at position 0 only.
        EXPECT_TRUE(message.rfind("Не удалось открыть файл «src.frf»: ", 0) == 0 ||
                    message.rfind("Не удалось записать файл «src.frf»: ", 0) == 0)
            << what << ": the failure and the file are not named first: " << message;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": wrong exception: " << e.what();
    }
}

// Linear search in file order: returns the first record with that name, or nullptr. The pointer
// points into report.Objects and stays valid only while that vector is not changed.
const TFrfObject* FindRecord(const TFrfReport& report, const String& name) {
    for (const TFrfObject& object : report.Objects)
        if (object.Name == name) return &object;
    return nullptr;
}

// Throws instead of returning null, so a missing or non-text object fails the test with its name.
// The static_cast is sound only because Kind() was checked to be rkText first.
const TReportText& TextOf(const TReportDocument& document, const String& name) {
    const TReportObject* object = document.FindObject(name);
    if (!object || object->Kind() != rkText) throw std::runtime_error("no text object " + name);
    return static_cast<const TReportText&>(*object);
}

// The summary that each unreadable 2.x file reports after the file prefix. The cut-short test and
// the exact-message test compare against it.
const String kUnreadable =
    "отчёт 2.x не читается: файл повреждён или записан в варианте формата, который программа не знает";

// One row of expectations per real template. Records counts every record the file holds, bands
// included, and Bands counts the records of band type among them. Both the record layer and the
// model must agree on these counts.
struct RealTemplate {
    const char* File;
    int Pages;
    int Records;
    int Bands;
    // A title and a column name as the file has them, and the page of the column (from 0).
    const char* Title;
    const char* TitleText;
    const char* Column;
    const char* ColumnText;
    int ColumnPage;
};

// The rows with a note exercise a layout that only that file shows: a page script, the report's
// name and author, a report version, or format version 23.
const RealTemplate kRealTemplates[] = {
    {"ua_Akt_mbp_donguet.frf", 1, 70, 5, "Memo4", "АКТ СПИСАННЯ ІНМА № [pFIBDataSetShapka.\"NUM_DOC\"]", "Memo110",
     "Найменування ТМЦ", 0},
    {"ua_Akt_mbp_hai_ikar.frf", 1, 79, 5, "Memo4", "АКТ СПИСАННЯ МШП № [pFIBDataSetShapka.\"NUM_DOC\"]", "Memo109",
     "Сума\r\nгрн.", 0},
    {"ua_Akt_mbp_with_drag_met_hai.frf", 1, 91, 5, "Memo119",
     "Акт списання МШП № [pFIBDataSetShapka.\"NUM_DOC\"] від [pFIBDataSetShapka.\"DATE_DOC\"]", "Memo111",
     "Од.\r\nвиміру", 0},
    {"ua_Akt_na_spisanie_os_avt_OZ-4.frf", 1, 259, 3, "Memo12", " Акт \r\nпро списання автотранспортних засобів",
     "Memo34", "Виявлені дефекти", 0},
    {"ua_Akt_na_spisanie_os_hai_ikar.frf", 1, 126, 3, "Memo12", "АКТ НА СПИСАННЯ ОСНОВНИХ ЗАСОБІВ", "Memo21",
     "Найменування об'єкту", 0},
    {"ua_Avance_40002_ukr.frf", 1, 34, 4, "Memo5", "Рахунок та найменування", "Memo6", "Вхідне сальдо", 0},
    // The first page holds a script.
    {"ua_MAn_Bonus_Order.frf", 2, 46, 13, "Memo2", "Н А К А З №__________", "Memo26", "[SecondPageQuery.\"COLUMN1\"]", 1},
    {"ua_NomnGroup.frf", 1, 8, 3, "Memo1", "Номенклатурні групи ТМЦ", "Memo2", "[PrintDataSet.\"NAME\"]", 0},
    // The report's name and author after the pages.
    {"ua_Otchetkassira.frf", 1, 53, 5, "Memo2", "ОТЧЕТ КАССИРА", "Memo6", "№ док-та", 0},
    {"ua_PCardReport.frf", 2, 197, 6, "Memo15", "ОСОБОВА КАРТКА №", "Memo92", "Назва структурного підрозділу", 1},
    {"ua_ShtatReport.frf", 1, 28, 5, "Memo10", "Код КП", "Memo11", "Найменування підрозділу та посади", 0},
    {"ua_akt_peredachi_os_oz1.frf", 1, 95, 4, "Memo68", "АКТ\r\nприйняття-передачі основних засобів", "Memo4",
     "Номер документа", 0},
    {"ua_mat_inv_all_amort.frf", 1, 24, 4, "Memo8", "ЗВIТ\r\nпо нарахуванню зносу основних засобiв", "Memo42",
     "Рахунок", 0},
    {"ua_mat_inv_ved_nal_os.frf", 1, 32, 7, "Memo1", "ВЕДОМОСТЬ", "Memo14", "Износ", 0},
    {"ua_nakl_otpusk.frf", 1, 64, 4, "Memo3", "Типова форма № М-20", "Memo46", "Матеріальні цінності", 0},
    {"ua_pcard_page2.frf", 1, 19, 3, "Memo1", "III. Призначення і переведення", "Memo4",
     "Назва структурного підрозділу", 0},
    {"ua_prihod.frf", 1, 55, 5, "Memo12", "Найменування ТМЦ", "Memo22", "Од.\r\nвиміру", 0},
    {"ua_prihod_akt.frf", 1, 50, 4, "Memo3", "Типова форма № М-4", "Memo48", "Кількість", 0},
    {"ua_rep_oper_db1.frf", 1, 35, 8, "Memo15", "№ п/п", "Memo13", "Сумма", 0},
    // The report's information with a version.
    {"ua_reportaccepted2.frf", 1, 40, 4, "Memo14", "Типова форма N ПН-1", "Memo28", "Призвище, ім'я, по батькові", 0},
    // Format version 23.
    {"ua_report_01.frf", 1, 18, 4, "Memo1", "Тип наказу:", "Memo10", "Номер Пункту", 0},
};

}  // namespace

// ---- Real templates ------------------------------------------------------------------------------

TEST(FrfFormat, EveryRealTemplateOpensWithItsPagesObjectsAndTexts) {
    // For each row the record layer is checked first and the model second, so a mismatch shows
    // which layer lost a record.
    for (const RealTemplate& real : kRealTemplates) {
        SCOPED_TRACE(real.File);
        const String data = RealFile(real.File);
        // fkTemplate tells the reader which kind of file to expect; the name passed last is the
        // one error messages give, as the "src.frf" checks show.
        const TFrfReport records = ReadFrfRecords(data, fkTemplate, real.File);
        EXPECT_EQ(static_cast<int>(records.Pages.size()), real.Pages);
        EXPECT_EQ(static_cast<int>(records.Objects.size()), real.Records);
        int bands = 0;
        // A bool adds as 0 or 1, so this counts the records whose type is frBand.
        for (const TFrfObject& object : records.Objects) bands += object.Type == frBand;
        EXPECT_EQ(bands, real.Bands);

        // ObjectCount must equal the raw record count: for these templates each record, band or
        // not, becomes one model object.
        const TReportDocument document = LoadFrf(data, fkTemplate, real.File);
        ASSERT_EQ(document.PageCount(), real.Pages);
        EXPECT_EQ(document.ObjectCount(), real.Records);
        int shownBands = 0;
        for (const TReportPage& page : document.Pages)
            ForEachObject(page.Objects(), [&](TReportObject& object) { shownBands += object.Kind() == rkBand; });
        EXPECT_EQ(shownBands, real.Bands);
        EXPECT_EQ(TextOf(document, real.Title).Text, real.TitleText);
        // Starts at -1 so that a FindObject that finds the column but never sets the page cannot
        // pass the ColumnPage check by chance when the column is on page 0.
        int page = -1;
        ASSERT_NE(document.FindObject(real.Column, &page), nullptr);
        EXPECT_EQ(TextOf(document, real.Column).Text, real.ColumnText);
        EXPECT_EQ(page, real.ColumnPage);
    }
}

TEST(FrfFormat, RealTemplatesSavedAgainAreTheSameBytes) {
    for (const RealTemplate& real : kRealTemplates) {
        SCOPED_TRACE(real.File);
        const String data = RealFile(real.File);
        // The record layer alone: reading and writing again must reproduce the file byte for byte;
        // EXPECT_TRUE on == reports a mismatch without printing the binary contents.
        EXPECT_TRUE(WriteFrfRecords(ReadFrfRecords(data, fkTemplate, "x"), fkTemplate, "x") == data);
        // The model layer: whatever LoadFrf does not show must still be kept, so that SaveFrf
        // gives back the same bytes.
        EXPECT_TRUE(SaveFrf(LoadFrf(data, fkTemplate, "x"), fkTemplate, "x") == data);
    }
}

// The layouts only some real templates show: a page's script, the report's name, author and
// version, and the older format version with its own records; each is shown and written back
// where it was.
TEST(FrfFormat, ThePageScriptTheReportInfoAndTheOlderVersionAreRead) {
    const TFrfReport bonus = ReadFrfRecords(RealFile("ua_MAn_Bonus_Order.frf"), fkTemplate, "x");
    ASSERT_EQ(bonus.Pages.size(), 2u);
    // The first page's script is read as nine lines, with begin first and end last; the second
    // page has no script and carries the name Page1.
    ASSERT_EQ(bonus.Pages[0].Script.size(), 9u);
    EXPECT_EQ(bonus.Pages[0].Script[0], "begin");
    EXPECT_EQ(bonus.Pages[0].Script[8], "end");
    EXPECT_TRUE(bonus.Pages[1].Script.empty());
    EXPECT_EQ(bonus.Pages[1].Name, "Page1");

    const String cash = RealFile("ua_Otchetkassira.frf");
    const TFrfReport cashRecords = ReadFrfRecords(cash, fkTemplate, "x");
    EXPECT_EQ(cashRecords.ReportName, "Кассовая книга");
    EXPECT_EQ(cashRecords.Author, "Гаврилюк");
    EXPECT_NEAR(cashRecords.Modified, 39548.5, 1.0);  // the day in 2008 it was last changed
    TReportDocument cashShown = LoadFrf(cash, fkTemplate, "x");
    // The model shows the same two values as root properties under the designer's names.
    EXPECT_EQ(*FindProp(cashShown.RootProps, "ReportOptions.Name"), "Кассовая книга");
    EXPECT_EQ(*FindProp(cashShown.RootProps, "ReportOptions.Author"), "Гаврилюк");
    // Assigning through the structured binding changes the pair inside RootProps itself, for each
    // pair with that name.
    for (auto& [name, value] : cashShown.RootProps)
        if (name == "ReportOptions.Author") value = "Іваненко";
    // Save and read again: only Author changes, while the report name and the modification stamp
    // come back as they were.
    const TFrfReport renamed = ReadFrfRecords(SaveFrf(cashShown, fkTemplate, "x"), fkTemplate, "x");
    EXPECT_EQ(renamed.Author, "Іваненко");
    EXPECT_EQ(renamed.ReportName, "Кассовая книга");
    // Modified is compared exactly: the saved stamp is the one that was read, not the time of
    // saving.
    EXPECT_EQ(renamed.Modified, cashRecords.Modified);
    // Another's information holds a version too, which an edit keeps.
    const String accepted = RealFile("ua_reportaccepted2.frf");
    const TFrfReport acceptedRecords = ReadFrfRecords(accepted, fkTemplate, "x");
    // The version is four separate strings, here "2", "0", "1", "0", kept as text.
    EXPECT_EQ(acceptedRecords.ReportVersion, (std::array<String, 4>{"2", "0", "1", "0"}));
    EXPECT_EQ(acceptedRecords.Author, "Олег Г. Волков /qizz/");
    TReportDocument acceptedShown = LoadFrf(accepted, fkTemplate, "x");
    // SetProp here, where the block above assigned through a loop; either way the change must
    // reach the Author field of the record.
    SetProp(acceptedShown.RootProps, "ReportOptions.Author", "Іваненко");
    const TFrfReport reauthored = ReadFrfRecords(SaveFrf(acceptedShown, fkTemplate, "x"), fkTemplate, "x");
    EXPECT_EQ(reauthored.Author, "Іваненко");
    EXPECT_EQ(reauthored.ReportVersion, acceptedRecords.ReportVersion);
    EXPECT_EQ(reauthored.ReportName, acceptedRecords.ReportName);

    const String old = RealFile("ua_report_01.frf");
    const TFrfReport oldRecords = ReadFrfRecords(old, fkTemplate, "x");
    // Version holds the file's first byte; 23 is the older layout that the reader also takes.
    EXPECT_EQ(oldRecords.Version, 23);
    EXPECT_EQ(oldRecords.PrinterName, "Принтер за умовчанням");
    // PaperWidth stays in the record's units; the model divides by ten, as the NomnGroup test
    // below shows with 2100 becoming 210.
    EXPECT_EQ(oldRecords.Pages[0].PaperWidth, 2100);
    EXPECT_EQ(FindRecord(oldRecords, "MasterData1")->View.FormatText, "frDBDataSet1");
    // In the older layout this band record has no Extra bytes, where a version-25 band such as
    // NomnGroup's MasterData1 carries 22.
    EXPECT_TRUE(FindRecord(oldRecords, "MasterData1")->Extra.empty());
    TReportDocument oldShown = LoadFrf(old, fkTemplate, "x");
    const TReportText& column = TextOf(oldShown, "Memo10");
    EXPECT_EQ(column.Font.Name, "Arial");
    // 10 × 96 / 72 = 13.3, rounded to 13; the negative sign follows the Windows font convention of
    // giving a character height rather than a cell height.
    EXPECT_EQ(column.Font.Height, -13);  // 10 points
    EXPECT_EQ(column.Font.Style, TFontStyles(fsBold));
    EXPECT_EQ(column.Font.Color, static_cast<TColor>(0xFF0000));
    // Memo10 is nested under MasterHeader1, so the older layout's texts are also put into bands.
    EXPECT_EQ(column.Parent(), oldShown.FindObject("MasterHeader1"));
    // PlacedBounds gives the position on the page rather than inside the band.
    EXPECT_EQ(PlacedBounds(column), (TReportBounds{26, 370, 96, 18}));
    EXPECT_EQ(TextOf(oldShown, "Memo1").Font.Color, static_cast<TColor>(0xFF));

    // An edit is written in the older layout: the same bytes but for the text.
    static_cast<TReportText*>(oldShown.FindObject("Memo10"))->Text = "Номер пункту";
    // The replacement is 12 bytes, the same length as the text it replaces, and the two byte
    // strings differ in one byte, so no record end moves and every other byte must match.
    String expected = old;
    expected.replace(expected.find("\xCD\xEE\xEC\xE5\xF0 \xCF\xF3\xED\xEA\xF2\xF3"), 12,
                     "\xCD\xEE\xEC\xE5\xF0 \xEF\xF3\xED\xEA\xF2\xF3");
    EXPECT_TRUE(SaveFrf(oldShown, fkTemplate, "x") == expected);
    // What the older layout has no record for is refused by name.
    auto picture = std::make_unique<TReportPicture>();
    picture->Name = "Picture1";
    oldShown.Pages[0].Add(std::move(picture));
    // With the file named "src.frf" the write failure prefix matches; the message names the object
    // and the format version 23.
    ExpectReportError([&] { SaveFrf(oldShown, fkTemplate, "src.frf"); },
                      "объект «Picture1»: в шаблоне версии формата 23 нет записи для объекта этого вида", "picture");
}

namespace {

using Pairs = std::vector<TFrfVariable>;

// The block after the pages as the generator writes it, from the values of its fields (UTF-8).
struct TrailerFields {
    // Fields in the order TrailerBytes writes them: three lists of string pairs, then eight
    // strings: First, Name, Author, the four Version parts and Last.
    const char* What;
    Pairs Variables, Second, Third;
    String First, Name, Author;
    std::array<String, 4> Version;
    String Last;
};

// Converts UTF-8 test text to code page 1251. Utf8ToCodePage returns String::npos when every
// character converted, so any other result fails the expectation and shows the text.
String Cp1251(const String& text) {
    String out;
    EXPECT_EQ(Utf8ToCodePage(text, cp1251, out), String::npos) << text;
    return out;
}

// A length-prefixed string: two little-endian length bytes, then the code-page bytes. "Name" gives
// 04 00 followed by its four bytes; an empty string gives 00 00 alone.
String BareBytes(const String& text) {
    const String bytes = Cp1251(text);
    return String{static_cast<char>(bytes.size() & 0xFF), static_cast<char>(bytes.size() >> 8)} + bytes;
}

// A pair list: a four-byte count, then for each pair the name and the value, each length-prefixed
// and followed by a zero byte. {{"V", "1"}} gives 01 00 00 00, 01 00 'V' 00, 01 00 '1' 00.
String PairBytes(const Pairs& pairs) {
    String out(4, '\0');
    PutU32(out, 0, static_cast<std::uint32_t>(pairs.size()));
    for (const TFrfVariable& pair : pairs) out += BareBytes(pair.Name) + '\0' + BareBytes(pair.Value) + '\0';
    return out;
}

String TrailerBytes(const TrailerFields& f) {
    // The block opens with FE FF, then the three lists, then FC before the eight strings. PagesOf
    // leaves out this FE FF, so the marker comes from here.
    String out = "\xFE\xFF" + PairBytes(f.Variables) + PairBytes(f.Second) + PairBytes(f.Third) + "\xFC";
    for (const String& text : {f.First, f.Name, f.Author, f.Version[0], f.Version[1], f.Version[2], f.Version[3], f.Last})
        out += BareBytes(text);
    // The closing 58 00 and the 16 bytes that the real file holds as dates, here filled with 0x11;
    // the comparison with the real file replaces those 16 bytes in the same way.
    return out + String("\x58\0", 2) + String(16, '\x11');
}

// A real template's pages and objects, ending with the end mark.
String PagesOf(const String& file) {
    const String data = RealFile(file);
    // Keeps everything up to the first FE of the last FE FE FF run, so the page part ends with one
    // FE and the trailer supplies FE FF. With no such run, rfind gives npos, npos + 1 wraps to 0
    // and the result is empty.
    return data.substr(0, data.rfind("\xFE\xFE\xFF") + 1);
}

}  // namespace

// The block after the pages is lists of pairs of strings and then the report's information, all
// strings with their own lengths: whatever they hold, it is read and written back as it was.
TEST(FrfFormat, TheListsAndTheReportInfoAfterThePagesAreReadByTheirLengths) {
    // The cases range from all-empty fields to filled lists, a pair with an empty name and value,
    // and version parts of different lengths, so the reader cannot rely on fixed sizes.
    const TrailerFields cases[] = {
        {"empty", {}, {}, {}, "", "", "", {}, ""},
        {"the version filled", {}, {}, {}, "", "Звіт про табелі", "Олег Г. Волков /qizz/", {"2", "0", "1", "0"}, ""},
        {"a longer version, the first and last strings filled", {}, {}, {}, "x", "", "", {"10", "250", "", "1234"},
         "Опис звіту"},
        {"variables with values and a category", {{" Категорія", ""}, {"PERIOD", "'2024'"}, {"X", "[Query.\"A\"]"}},
         {}, {}, "", "", "", {}, ""},
        {"the second and third lists filled", {{"V", "1"}}, {{"DataSet1", "Набір"}}, {{"MasterData1", "DataSet1"}, {"", ""}},
         "", "Name", "", {"1", "", "", ""}, ""},
    };
    const String real = RealFile("ua_NomnGroup.frf");
    const String pages = PagesOf("ua_NomnGroup.frf");
    // The hand-made block of a file that leaves every field empty is the real one but for the dates.
    EXPECT_TRUE(pages + TrailerBytes(cases[0]) == real.substr(0, real.size() - 16) + String(16, '\x11'));

    for (const TrailerFields& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case puts a hand-made block after NomnGroup's real pages, so that only the block
        // varies.
        const String data = pages + TrailerBytes(c);
        const TFrfReport records = ReadFrfRecords(data, fkTemplate, "x");
        EXPECT_EQ(records.Variables, c.Variables);
        EXPECT_EQ(records.OtherLists[0], c.Second);
        EXPECT_EQ(records.OtherLists[1], c.Third);
        EXPECT_EQ(records.InfoFirst, c.First);
        EXPECT_EQ(records.ReportName, c.Name);
        EXPECT_EQ(records.Author, c.Author);
        EXPECT_EQ(records.ReportVersion, c.Version);
        EXPECT_EQ(records.InfoLast, c.Last);
        // Both writers must reproduce the block exactly, including empty strings and the
        // empty-named pair.
        EXPECT_TRUE(WriteFrfRecords(records, fkTemplate, "x") == data);
        const TReportDocument document = LoadFrf(data, fkTemplate, "x");
        const String* author = FindProp(document.RootProps, "ReportOptions.Author");
        // A missing Author property counts as empty, so an empty author may show either as no
        // property or as an empty one.
        EXPECT_EQ(author ? *author : "", c.Author);
        EXPECT_TRUE(SaveFrf(document, fkTemplate, "x") == data);
    }

    // Damaged, the block says where it breaks.
    String cut = pages + TrailerBytes(cases[1]);
    // For cases[1] the tail is version part "0" as 01 00 '0', Last as 00 00, then 58 00 and 16
    // filler bytes. Dropping 16 + 2 + 2 + 1 bytes removes the filler, the 58 00, Last and the '0',
    // which leaves a length of 1 with no byte after it.
    cut.resize(cut.size() - 16 - 2 - 2 - 1);  // within the version's last part
    ExpectReportError([&] { LoadFrf(cut, fkTemplate, "src.frf"); }, "после страниц: файл обрывается", "cut");
    String flood = pages + TrailerBytes(cases[0]);
    // pages.size() is where FE FF starts and the first list's count fills +2..+5, so +6 is the
    // second list's count. 1000 pairs cannot fit in the bytes left, and the message names list 2.
    PutU32(flood, pages.size() + 6, 1000);
    ExpectReportError([&] { LoadFrf(flood, fkTemplate, "src.frf"); }, "после страниц: список 2: пар строк 1000, а файл короче",
                      "flood");
}

// What the records hold and the model shows, checked against the bytes of two small templates.
TEST(FrfFormat, RecordsDecodeTheGeneratorsFields) {
    const TFrfReport nomn = ReadFrfRecords(RealFile("ua_NomnGroup.frf"), fkTemplate, "x");
    EXPECT_EQ(nomn.PrinterName, "hp LaserJet 1320 PCL 6");
    // DoublePass is a 16-bit flag, 0 here; ShtatReport below has 0xFFFF.
    EXPECT_EQ(nomn.DoublePass, 0);
    ASSERT_EQ(nomn.Pages.size(), 1u);
    // The page record holds the paper size code and its width and height; the model divides the
    // width and height by ten.
    EXPECT_EQ(nomn.Pages[0].PaperSize, 9);
    EXPECT_EQ(nomn.Pages[0].PaperWidth, 2100);
    EXPECT_EQ(nomn.Pages[0].PaperHeight, 2970);
    EXPECT_EQ(nomn.Pages[0].Name, "");
    EXPECT_EQ(nomn.Pages[0].FormCaption, "Form");
    const TFrfObject* data = FindRecord(nomn, "MasterData1");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Type, frBand);
    // For a band, View.FrameSides holds the band's kind, while text records use the same field for
    // their frame sides.
    EXPECT_EQ(data->View.FrameSides, frbMasterData);
    EXPECT_EQ(data->View.FormatText, "frDBDataSet1");
    EXPECT_EQ(data->Extra.size(), 22u);
    EXPECT_EQ(FindRecord(nomn, "PageHeader1")->View.FrameSides, frbPageHeader);
    const TFrfObject* title = FindRecord(nomn, "Memo1");
    EXPECT_EQ(title->View.Left, 16);
    EXPECT_EQ(title->View.Top, 56);
    EXPECT_EQ(title->Text.FontName, "Arial");
    EXPECT_EQ(title->Text.FontSize, 10);
    // FontStyle 2 and Alignment 2 are shown below as fsBold and haCenter. The edit test adds 4 for
    // underline, and uses 1 | 16 for right and bottom.
    EXPECT_EQ(title->Text.FontStyle, 2);
    EXPECT_EQ(title->Text.Alignment, 2);
    EXPECT_TRUE(title->Extra.empty());

    const TReportDocument shown = LoadFrf(RealFile("ua_NomnGroup.frf"), fkTemplate, "x");
    const TReportPage& page = shown.Pages[0];
    // 2100 and 2970 in the record become 210 and 297 in the model.
    EXPECT_EQ(page.PaperWidth, 210);
    EXPECT_EQ(page.PaperHeight, 297);
    EXPECT_EQ(page.LeftMargin, 0);
    const TReportText& memo1 = TextOf(shown, "Memo1");
    // In its band (ReportTitle1, 0, 56, 757 x 24), where the page has it.
    EXPECT_EQ(memo1.Parent(), page.FindObject("ReportTitle1"));
    // Bounds are relative to the band: ReportTitle1 starts at top 56, so Memo1's own top is 0 and
    // PlacedBounds adds the band's 56 back.
    EXPECT_EQ(memo1.Bounds, (TReportBounds{16, 0, 720, 20}));
    EXPECT_EQ(PlacedBounds(memo1), (TReportBounds{16, 56, 720, 20}));
    // Same rule as for a 10-point font at 96 pixels per inch; Memo2's -11 fits 8 points, since 8 ×
    // 96 / 72 = 10.7.
    EXPECT_EQ(memo1.Font.Height, -13);
    EXPECT_EQ(memo1.Font.Style, TFontStyles(fsBold));
    EXPECT_EQ(memo1.HAlign, haCenter);
    EXPECT_EQ(memo1.VAlign, vaTop);
    EXPECT_TRUE(memo1.WordWrap);
    EXPECT_TRUE(memo1.Frame.Sides.empty());
    EXPECT_EQ(memo1.Color, clNone);
    const TReportText& memo2 = TextOf(shown, "Memo2");
    EXPECT_EQ(memo2.Frame.Sides, ftAllSides);
    EXPECT_EQ(memo2.HAlign, haBlock);
    EXPECT_EQ(memo2.Font.Height, -11);

    // Margins, a two-pass report, Cyrillic charset, the frame sides one by one and a line.
    const TReportDocument shtat = LoadFrf(RealFile("ua_ShtatReport.frf"), fkTemplate, "x");
    const TFrfReport shtatRecords = ReadFrfRecords(RealFile("ua_ShtatReport.frf"), fkTemplate, "x");
    // The flag is 0xFFFF here; the model shows it as the root property "True".
    EXPECT_EQ(shtatRecords.DoublePass, 0xFFFF);
    EXPECT_EQ(shtatRecords.PrinterName, "\\\\WS1212_4\\HP LaserJet 2100 Series PCL 6");
    const TReportText& code = TextOf(shtat, "Memo10");
    // With ftBottom alone written as 2 (see the edit test), the 14 is 2 plus 12 for top and left.
    EXPECT_EQ(code.Frame.Sides, (TFrameSides{ftTop, ftLeft, ftBottom}));  // 14
    EXPECT_EQ(code.HAlign, haCenter);
    EXPECT_EQ(code.Font.Height, -12);
    // Charset 204 is kept in the record and shown as Font.Charset on the model text.
    EXPECT_EQ(FindRecord(shtatRecords, "Memo10")->Text.FontCharset, 204);
    EXPECT_EQ(TextOf(shtat, "Memo16").HAlign, haBlock);
    EXPECT_EQ(TextOf(shtat, "Memo1").Text, "[Dept_Name]\r\n[Firm_Name]");
    const TReportObject* line = shtat.FindObject("Line4");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Kind(), rkLine);
    const TReportDocument donguet = LoadFrf(RealFile("ua_Akt_mbp_donguet.frf"), fkTemplate, "x");
    // The record's margin is in whole pixels at 96 per inch and the model's is in millimetres: 36
    // × 25.4 / 96 = 9.525.
    EXPECT_NEAR(donguet.Pages[0].LeftMargin, 36 * 25.4 / 96, 1e-9);
    // Objects stand where the generator puts them on the paper: 36 pixels in, at the margin.
    EXPECT_EQ(PlacedBounds(TextOf(donguet, "Memo1")).Left, 0);
    EXPECT_EQ(TextOf(donguet, "Memo46").Text, "Усього :");
    EXPECT_EQ(TextOf(donguet, "Memo46").HAlign, haRight);
}

// Bands hold the objects whose top edge lies in their strip; the report's and the objects' other
// settings are readable properties under the names the designer shows.
TEST(FrfFormat, BandsHoldTheirObjectsAndTheRecordsShowTheirSettings) {
    const TReportDocument shtat = LoadFrf(RealFile("ua_ShtatReport.frf"), fkTemplate, "x");
    // The flag word 0xFFFF shows as the string "True"; when it is 0 the property is absent, as the
    // ua_rep_oper_db1 check below shows.
    EXPECT_EQ(*FindProp(shtat.RootProps, "EngineOptions.DoublePass"), "True");
    EXPECT_EQ(*FindProp(shtat.RootProps, "PrintOptions.Printer"), "\\\\WS1212_4\\HP LaserJet 2100 Series PCL 6");
    const TReportPage& page = shtat.Pages[0];
    int topLevel = 0;
    // Counts top-level objects that are not bands; 0 means each text and line was moved into the
    // band whose strip holds its top edge.
    for (const auto& object : page.Objects()) topLevel += object->Kind() == rkBand ? 0 : 1;
    EXPECT_EQ(topLevel, 0);  // every object of this template lies in a band
    const TReportObject* group = page.FindObject("GroupHeader1");
    // ClassName comes from the band's kind, and the band's format text and script become its
    // Condition and Script properties.
    EXPECT_EQ(group->ClassName, "TfrxGroupHeader");
    EXPECT_EQ(*FindProp(group->Props, "Condition"), "ReportQuery.\"DEPARTMENT\"");
    // rfind(..., 0) == 0 checks only the start of the script.
    EXPECT_EQ(FindProp(group->Props, "Script")->rfind("begin\r\n     if [ReportQuery.\"NESTLEVEL\"] = 0", 0), 0u);
    EXPECT_EQ(*FindProp(page.FindObject("MasterData1")->Props, "DataSet"), "ShtatDataset");
    EXPECT_EQ(page.FindObject("MasterData1")->ClassName, "TfrxMasterData");
    EXPECT_EQ(page.FindObject("PageHeader1")->ClassName, "TfrxPageHeader");
    EXPECT_EQ(page.FindObject("Memo10")->Parent(), page.FindObject("PageHeader1"));

    // Each text's expected properties once the loop below drops the reader's own "Frf"-prefixed
    // entries and Script; the record's flags and display format show up as these named properties.
    const struct {
        const char* Object;
        TReportProps Props;
    } texts[] = {
        {"StavkaMemo", {{"Stretched", "True"}, {"DisplayFormat.Kind", "fkNumeric"}, {"DisplayFormat.Variant", "1"},
                        {"DisplayFormat.Digits", "2"}, {"DisplayFormat.DecimalSeparator", ","}}},
        {"Memo9", {{"Stretched", "True"}, {"DisplayFormat.Kind", "fkDate"}, {"DisplayFormat.Variant", "1"},
                   {"DisplayFormat.Digits", "2"}, {"DisplayFormat.DecimalSeparator", ","}}},
        {"Memo10", {{"Stretched", "True"}, {"WordBreak", "True"}}},
        {"Memo16", {{"AutoSize", "True"}}},
    };
    for (const auto& [name, props] : texts) {
        TReportProps shown = page.FindObject(name)->Props;
        // Removes the internal entries so that only settings under designer names are compared.
        std::erase_if(shown, [](const auto& p) { return p.first.rfind("Frf", 0) == 0 || p.first == "Script"; });
        EXPECT_EQ(shown, props) << name;
    }
    EXPECT_EQ(TextOf(shtat, "Memo10").Font.Charset, 204);
    EXPECT_EQ(TextOf(shtat, "Memo10").Frame.Style, fsSolid);

    const TReportDocument oper = LoadFrf(RealFile("ua_rep_oper_db1.frf"), fkTemplate, "x");
    // GroupHeader2's visible flag is off in the file, so the model shows it as not Visible.
    EXPECT_FALSE(oper.FindObject("GroupHeader2")->Visible);
    EXPECT_TRUE(oper.FindObject("GroupHeader1")->Visible);
    // The variables from the block after the pages become one node, with one child per pair
    // holding Name and Value properties.
    ASSERT_EQ(oper.Nodes.size(), 1u);
    const TReportNode& variables = oper.Nodes[0];
    EXPECT_EQ(variables.Name, "Variables");
    ASSERT_EQ(variables.Children.size(), 2u);
    // A name starting with a space is kept with its space, as the category pair in the trailer
    // cases is.
    EXPECT_EQ(variables.Children[0].Props, (TReportProps{{"Name", " Category1"}, {"Value", ""}}));
    EXPECT_EQ(variables.Children[1].Props, (TReportProps{{"Name", "PERIOD"}, {"Value", ""}}));
    // With DoublePass 0 the reader adds no property at all, rather than "False".
    EXPECT_EQ(FindProp(oper.RootProps, "EngineOptions.DoublePass"), nullptr);
    // A text with its visible flag 1 rather than $FFFF is shown.
    EXPECT_TRUE(LoadFrf(RealFile("ua_Akt_na_spisanie_os_hai_ikar.frf"), fkTemplate, "x").FindObject("Memo84")->Visible);
}

// What the designer and code change of those settings is written into the records, and nothing else.
TEST(FrfFormat, ChangedSettingsAreWrittenIntoTheirRecords) {
    const String original = RealFile("ua_rep_oper_db1.frf");
    TReportDocument document = LoadFrf(original, fkTemplate, "src.frf");
    SetProp(document.RootProps, "PrintOptions.Printer", "Принтер 2");
    SetProp(document.RootProps, "EngineOptions.DoublePass", "True");
    // Replaces the second variable's name and value; the first must come through untouched.
    document.Nodes[0].Children[1].Props = {{"Name", "ПЕРИОД"}, {"Value", "'2024'"}};
    TReportObject* group = document.FindObject("GroupHeader2");
    // Each change on GroupHeader2 maps to one record field: Visible to View.Visible, Condition to
    // FormatText, and Script to the Script lines split on CRLF.
    group->Visible = true;
    SetProp(group->Props, "Condition", "[OperRepDataSet.\"DB_FOND\"]");
    SetProp(group->Props, "Script", "begin\r\n  nIdMo := 1;\r\nend");
    auto& sum = static_cast<TReportText&>(*document.FindObject("Memo7"));
    // The display format changes and the swap of Stretched for AutoSize are folded into the Memo7
    // record's format word and flag word, which are checked below.
    SetProp(sum.Props, "DisplayFormat.Digits", "4");
    SetProp(sum.Props, "DisplayFormat.DecimalSeparator", ".");
    std::erase_if(sum.Props, [](const auto& p) { return p.first == "Stretched"; });
    SetProp(sum.Props, "AutoSize", "True");
    sum.Font.Charset = 204;
    sum.Frame.Style = fsDot;

    const TFrfReport before = ReadFrfRecords(original, fkTemplate, "a");
    const TFrfReport after = ReadFrfRecords(SaveFrf(document, fkTemplate, "out.frf"), fkTemplate, "b");
    EXPECT_EQ(after.PrinterName, "Принтер 2");
    EXPECT_EQ(after.DoublePass, 0xFFFF);
    ASSERT_EQ(after.Variables.size(), 2u);
    EXPECT_EQ(after.Variables[0], before.Variables[0]);
    EXPECT_EQ(after.Variables[1], (TFrfVariable{"ПЕРИОД", "'2024'"}));
    // Same count and, per the loop, the same names in the same places: the saved records keep the
    // file's order.
    ASSERT_EQ(after.Objects.size(), before.Objects.size());
    for (std::size_t i = 0; i < after.Objects.size(); ++i) {
        const TFrfObject& was = before.Objects[i];
        const TFrfObject& now = after.Objects[i];
        EXPECT_EQ(now.Name, was.Name);  // the file's order
        if (was.Name == "GroupHeader2") {
            TFrfObject want = was;
            // Visible true is written as 0xFFFF.
            want.View.Visible = 0xFFFF;
            want.View.FormatText = "[OperRepDataSet.\"DB_FOND\"]";
            want.View.Script = {"begin", "  nIdMo := 1;", "end"};
            EXPECT_EQ(now, want);
        } else if (was.Name == "Memo7") {
            TFrfObject want = was;
            // The new format word is compared whole, after the digits changed to 4 and the
            // separator to ".".
            want.View.Format = 0x0103042E;
            // Bit 1 is cleared and bit 8 is set, matching the removed Stretched and the added
            // AutoSize; the other flag bits stay as they were read.
            want.View.Flags = static_cast<std::uint16_t>((was.View.Flags & ~1) | 8);
            want.View.FrameStyle = fsDot;
            want.Text.FontCharset = 204;
            EXPECT_EQ(now, want);
        } else {
            // Every other record must be field for field what the file had.
            EXPECT_EQ(now, was) << was.Name;
        }
    }
}

// Each object carries its own record: of two same-named copies on a page, the one edited is the one
// whose record changes, and a deleted copy takes only its own record along.
TEST(FrfFormat, SameNamedCopiesKeepTheirOwnRecords) {
    TFrfReport report;
    report.Pages.emplace_back();
    TFrfObject first;
    first.Name = "Memo1";
    first.View.Left = 10;
    first.View.Top = 10;
    first.View.Width = 100;
    first.View.Height = 20;
    first.View.Memo = {"first"};
    first.View.Reserved[0] = 7;  // bytes the model does not show tell the records apart
    TFrfObject second = first;
    second.View.Top = 40;
    second.View.Memo = {"second"};
    second.View.Reserved[0] = 9;
    TFrfObject third = second;
    third.View.Top = 70;
    third.View.Reserved[0] = 11;
    // Three records share a name and differ only in Reserved, which the model does not show, so
    // they cannot be told apart by name.
    report.Objects = {first, second, third};
    TReportDocument document = LoadFrf(WriteFrfRecords(report, fkTemplate, "x"), fkTemplate, "x");
    TReportPage& page = document.Pages[0];
    ASSERT_EQ(page.Objects().size(), 3u);
    // Objects()[1] is the second record, so its text edit must land in the second record only.
    static_cast<TReportText&>(*page.Objects()[1]).Text = "second, edited";
    page.Objects()[0]->Bounds.Left = 20;
    // Removing the third object must drop the third record, not another copy named Memo1.
    page.Remove(page.Objects()[2].get());
    const TFrfReport saved = ReadFrfRecords(SaveFrf(document, fkTemplate, "x"), fkTemplate, "x");
    first.View.Left = 20;
    second.View.Memo = {"second, edited"};
    // first keeps Reserved 7 and second keeps 9, so each surviving object stayed tied to its own
    // record.
    EXPECT_EQ(saved.Objects, (std::vector<TFrfObject>{first, second}));
}

// A template edited in the model: only what changed is written, the rest stays as it was.
TEST(FrfFormat, AnEditedTemplateKeepsWhatTheModelDoesNotShow) {
    const String original = RealFile("ua_NomnGroup.frf");
    TReportDocument document = LoadFrf(original, fkTemplate, "src.frf");
    TReportPage& page = document.Pages[0];
    static_cast<TReportText*>(page.FindObject("Memo1"))->Text = "Групи ТМЦ\r\nза 2024 рік";
    // Moves Memo2 10 to the right; since the page has no margin, the record's Left grows by the
    // same 10.
    page.FindObject("Memo2")->Bounds.Left += 10;
    auto* memo4 = static_cast<TReportText*>(page.FindObject("Memo4"));
    memo4->Font.Style = TFontStyles{fsBold, fsUnderline};
    memo4->HAlign = haRight;
    memo4->VAlign = vaBottom;
    ASSERT_TRUE(page.Remove(page.FindObject("Memo3")));
    auto added = std::make_unique<TReportText>();
    added->Name = "Memo6";
    added->Bounds = {100, 300, 200, 20};
    added->Text = "Підпис";
    added->Frame.Sides = TFrameSides(ftBottom);
    page.Add(std::move(added));

    const String saved = SaveFrf(document, fkTemplate, "out.frf");
    const TFrfReport before = ReadFrfRecords(original, fkTemplate, "a");
    const TFrfReport after = ReadFrfRecords(saved, fkTemplate, "b");
    // One text removed and one added, so the count matches while the contents differ.
    ASSERT_EQ(after.Objects.size(), before.Objects.size());  // one gone, one new
    // Object edits leave the page records and the modification stamp untouched.
    EXPECT_EQ(after.Pages, before.Pages);
    EXPECT_EQ(after.Modified, before.Modified);
    // The bands and the untouched text are the same records.
    for (const char* name : {"ReportTitle1", "MasterData1", "PageHeader1", "Memo5"})
        EXPECT_EQ(*FindRecord(after, name), *FindRecord(before, name)) << name;
    EXPECT_EQ(FindRecord(after, "Memo3"), nullptr);

    TFrfObject want = *FindRecord(before, "Memo1");
    // A CRLF in the text splits it into two Memo lines.
    want.View.Memo = {"Групи ТМЦ", "за 2024 рік"};
    EXPECT_EQ(*FindRecord(after, "Memo1"), want);
    want = *FindRecord(before, "Memo2");
    want.View.Left += 10;
    EXPECT_EQ(*FindRecord(after, "Memo2"), want);
    want = *FindRecord(before, "Memo4");
    // Bold 2 plus underline 4 gives 6; right 1 plus bottom 16 gives 17.
    want.Text.FontStyle = 2 | 4;
    want.Text.Alignment = 1 | 16;
    EXPECT_EQ(*FindRecord(after, "Memo4"), want);

    // A new object's record is appended after the existing ones.
    const TFrfObject& fresh = after.Objects.back();
    EXPECT_EQ(fresh.Name, "Memo6");
    EXPECT_EQ(fresh.Type, frMemo);
    EXPECT_EQ(fresh.Page, 0u);
    EXPECT_EQ(fresh.View.Memo, std::vector<String>{"Підпис"});
    // ftBottom alone is written as frame-side value 2.
    EXPECT_EQ(fresh.View.FrameSides, 2);
    EXPECT_EQ(fresh.View.Left, 100);  // the page has no margins
    // A new text with no font given gets size 10 in its record.
    EXPECT_EQ(fresh.Text.FontSize, 10);
    // Loading the saved file gives back a model equal to the edited one, new text included.
    EXPECT_EQ(LoadFrf(saved, fkTemplate, "b"), document);
}

// Kinds the model cannot draw are shown as their frame and written back as they were; a record whose
// common part cannot be read is not shown and kept whole.
TEST(FrfFormat, OtherKindsAreFramesAndKeptWhole) {
    TFrfReport report;
    report.Pages.emplace_back();
    // Margin of 10: each record's Left of 110 therefore shows as 100 in the model.
    report.Pages[0].LeftMargin = 10;
    TFrfObject sub;
    sub.Type = frSubReport;
    sub.Name = "SubReport1";
    sub.View.Left = 110;
    sub.View.Top = 20;
    sub.View.Width = 300;
    sub.View.Height = 40;
    sub.View.FrameColor = clNone;
    // Extra holds the bytes after the common part; the writer must give them back unchanged.
    sub.Extra = String("\x01\x00\x00\x00", 4);
    TFrfObject barcode = sub;
    barcode.Type = frAddIn;
    barcode.ClassName = "TfrBarCodeView";
    barcode.Name = "BarCode1";
    barcode.View.FrameColor = clRed;
    barcode.Extra = "code 128";
    TFrfObject picture = sub;
    picture.Type = frPicture;
    picture.Name = "Picture1";
    picture.Extra = String("\x04\x05\x00\x00\x00BMxyz", 10);  // a kind byte this layout has not
    TFrfObject odd;
    odd.Type = 7;
    odd.Name = "Odd1";
    // HasView false: the record has no common view part, so it has no bounds and LoadFrf makes no
    // object for it.
    odd.HasView = false;
    odd.Extra = "\x02";
    report.Objects = {sub, barcode, picture, odd};
    const String file = WriteFrfRecords(report, fkTemplate, "x");
    // The record layer round-trips all four records, including the unknown type 7.
    EXPECT_EQ(ReadFrfRecords(file, fkTemplate, "x"), report);

    TReportDocument document = LoadFrf(file, fkTemplate, "x");
    ASSERT_EQ(document.Pages[0].ObjectCount(), 3);  // Odd1 has no bounds to show
    // The subreport keeps its own kind; the add-in and the picture with an unknown kind byte are
    // shown as rkOther frames with their class name and frame color.
    const std::tuple<const char*, TReportObjectKind, const char*, TColor> frames[] = {
        {"SubReport1", rkSubreport, "", clNone}, {"BarCode1", rkOther, "TfrBarCodeView", clRed},
        {"Picture1", rkOther, "", clNone}};
    for (const auto& [name, kind, className, frameColor] : frames) {
        const TReportObject* frame = document.FindObject(name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_EQ(frame->Kind(), kind) << name;
        EXPECT_EQ(frame->ClassName, className) << name;
        EXPECT_EQ(frame->Frame.Color, frameColor) << name;
        // 110 minus the margin of 10 gives Left 100 for each.
        EXPECT_EQ(frame->Bounds, (TReportBounds{100, 20, 300, 40})) << name;
    }

    // Moved in the designer: only the position changes; deleted: gone; the rest as it was.
    document.FindObject("SubReport1")->Bounds.Top = 50;
    auto& objects = document.Pages[0].Objects();
    // Deletes by erasing from the page's vector directly rather than through Remove; the saved
    // file must still drop Picture1's record.
    objects.erase(std::find_if(objects.begin(), objects.end(), [](const auto& o) { return o->Name == "Picture1"; }));
    const TFrfReport saved = ReadFrfRecords(SaveFrf(document, fkTemplate, "x"), fkTemplate, "x");
    sub.View.Top = 50;
    // Odd1 was never shown yet stays in the file, and SubReport1 has only its Top changed.
    EXPECT_EQ(saved.Objects, (std::vector<TFrfObject>{sub, barcode, odd}));
}

// ---- Damaged and foreign files -------------------------------------------------------------------

TEST(FrfFormat, DamagedAndForeignFilesRaiseTheirFault) {
    const String good = RealFile("ua_NomnGroup.frf");
    // NomnGroup: the printer name ends at 0x1E, the page at 0x74, Memo1's record starts at 0x1C2.
    constexpr std::size_t kPage = 0x1E;
    constexpr std::size_t kMemo1 = 0x1C2;
    // Each case starts from a fresh copy of the good file with one patch applied.
    auto patched = [&](std::function<void(String&)> patch) {
        String data = good;
        patch(data);
        return data;
    };
    // Pairs of file bytes and a fragment the error must contain. The first byte is the version, so
    // 24, and a file starting "PK" (byte 80), are refused by that value. XML is recognised even
    // after a byte-order mark and spaces. Object numbers count records from 1; Memo1 is the
    // fourth, and some messages give it by number, others by name.
    const std::vector<std::pair<String, String>> cases = {
        {"", "файл пуст"},
        {"<?xml version=\"1.0\"?><TfrxReport/>", "это XML"},
        {"\xEF\xBB\xBF  <TfrxReport/>", "это XML"},
        {"PK\x03\x04", "первый байт 80"},
        {patched([](String& d) { d[0] = 24; }), "первый байт 24"},
        {good.substr(0, 20), "файл обрывается"},
        {good.substr(0, good.size() - 1), "файл обрывается"},
        {good + "x", "после конца отчёта ещё 1 байт"},
        {patched([&](String& d) { d[kPage] = '\x05'; }), "объект 1: конец записи"},
        {patched([&](String& d) { PutU32(d, kPage + 9, 0); }), "размер бумаги 0 x 2970"},
        {patched([&](String& d) { PutU32(d, kPage + 21, 5000); }), "поле страницы 5000 вне бумаги"},
        {patched([&](String& d) { d[kPage + 33] = 7; }), "неизвестная ориентация 7"},
        {patched([&](String& d) { PutU32(d, kMemo1 + 2, 0x7FFFFFFF); }), "объект 4: конец записи 2147483647 вне файла"},
        {patched([&](String& d) { PutU32(d, kMemo1 + 2, kMemo1 + 40); }),
         "объект «Memo1»: поля выходят за конец записи"},
        {patched([&](String& d) { PutU32(d, kMemo1 + 2, kMemo1 + 0x96); }), "объект 5: конец записи"},
        {patched([&](String& d) { d[kMemo1] = '\xFD'; }), "объект 4: неизвестный вид объекта $FD"},
        {patched([&](String& d) { d[kMemo1 + 1] = 3; }), "объект «Memo1»: объект на странице 4, а в шаблоне страниц 1"},
        {patched([&](String& d) { PutU32(d, kMemo1 + 16, 0x40000000); }), "«Memo1»: положение или размер вне страницы"},
        {patched([&](String& d) { PutU32(d, kMemo1 + 112, 100000); }), "«Memo1»: размер шрифта 100000"},
        {patched([&](String& d) { d[kMemo1 + 6] = '\xFF'; }), "объект 4: поля выходят за конец записи"},
    };
    // kPage + 9 and kPage + 21 hold the paper width and a margin as four-byte values, and kPage +
    // 33 holds the orientation. At kMemo1 come the type byte, the page byte, shown counted from 1
    // (3 reads as page 4), and the four-byte record end, an absolute file offset, as 0x7FFFFFFF
    // reported as 2147483647 shows.
    for (const auto& [data, fragment] : cases)
        ExpectReportError([&] { LoadFrf(data, fkTemplate, "src.frf"); }, fragment, "case " + fragment);
}

// Cut short anywhere, a template of either version says it cannot be read: the reader never runs
// past the end, also where the older layout's records do not tell where they end.
TEST(FrfFormat, ATemplateCutShortAnywhereRaisesAnError) {
    // One file per format version the reader takes; ua_report_01 is the version-23 one.
    for (const char* name : {"ua_NomnGroup.frf", "ua_report_01.frf"}) {
        const String good = RealFile(name);
        // Every prefix from 1 byte up to one short of the whole file; the empty file is left out,
        // since it gets its own "файл пуст" message.
        for (std::size_t size = 1; size < good.size(); ++size)
            ExpectReportError([&] { LoadFrf(good.substr(0, size), fkTemplate, "src.frf"); }, "Не удалось открыть файл «src.frf»: " + kUnreadable,
                              String(name) + " cut at " + IntToStr(size));
    }
}

// A file that cannot be read says so first; what is wrong and where follows as the detail.
TEST(FrfFormat, AFileThatCannotBeReadSaysSoWithThePlaceAsTheDetail) {
    const String old = RealFile("ua_report_01.frf");
    constexpr std::size_t kOldMemo1 = 0x15B;  // ua_report_01: Memo1's record, after the bands
    String otherKind = old;
    // Setting the type byte to frPicture gives a kind the older layout does not read; the message
    // reports kind 1 and the byte just after the type.
    otherKind[kOldMemo1] = frPicture;
    String version24 = old;
    // The first byte is the version; 24 lies between the two versions that are read.
    version24[0] = 24;
    // Each message is compared whole: the prefix, the summary, then the detail in parentheses with
    // the byte where reading stopped, here kOldMemo1 + 40 for the cut file.
    const std::pair<String, String> cases[] = {
        {old.substr(0, kOldMemo1 + 40),
         "Не удалось открыть файл «src.frf»: " + kUnreadable + " (объект «Memo1»: файл обрывается, байт " + IntToStr(kOldMemo1 + 40) + ")"},
        {otherKind, "Не удалось открыть файл «src.frf»: " + kUnreadable +
                        " (объект 5: объект вида 1, а в версии формата 23 программа читает только тексты, бэнды и "
                        "линии, байт " + IntToStr(kOldMemo1 + 1) + ")"},
        {version24, "Не удалось открыть файл «src.frf»: это не отчёт 2.x или отчёт версии формата, которую программа не знает: первый байт 24, "
                    "а программа читает версии 23 и 25"},
    };
    for (const auto& [data, message] : cases) {
        try {
            LoadFrf(data, fkTemplate, "src.frf");
            ADD_FAILURE() << message << ": no error";
        } catch (const EReportError& e) {
            // Exact equality, unlike the fragment match of ExpectReportError.
            EXPECT_EQ(String(e.what()), message);
        }
    }
}

TEST(FrfFormat, TemplatesAndPreparedReportsAreNotMixedUp) {
    // The same sample is saved as both kinds; each must be refused when opened as the other, and a
    // real template opened as prepared is refused too.
    const TReportDocument invoice = ReportSamples::Invoice();
    const String prepared = SaveFrf(invoice, fkPrepared, "x");
    const String templ = SaveFrf(invoice, fkTemplate, "x");
    ExpectReportError([&] { LoadFrf(prepared, fkTemplate, "src.frf"); }, "это подготовленный отчёт, а не шаблон",
                      "frp");
    ExpectReportError([&] { LoadFrf(templ, fkPrepared, "src.frf"); }, "это шаблон, а не подготовленный отчёт", "frf");
    ExpectReportError([&] { LoadFrf(RealFile("ua_NomnGroup.frf"), fkPrepared, "src.frf"); }, "это шаблон", "real");
}

// ---- Texts ---------------------------------------------------------------------------------------

TEST(FrfFormat, TextsAreWindows1251InTheFile) {
    TFrfReport report;
    report.Pages.emplace_back();
    TFrfObject memo;
    memo.Name = "Memo1";
    memo.View.Memo = {"Q"};
    report.Objects.push_back(memo);
    // A minimal file: one page and one text whose only line is "Q".
    const String file = WriteFrfRecords(report, fkTemplate, "x");
    // The line: count 1, length 1, the byte, the 0 after the text.
    const std::size_t at = file.find(String("\x01\x00\x01\x00Q\x00", 6)) + 4;
    // If find fails, npos + 4 wraps to 3 on both sides, so this comparison is how a miss is
    // caught.
    ASSERT_NE(at, String::npos + 4);
    std::vector<String> decoded(0x100);
    // Each of the 256 byte values placed in the text must decode to valid UTF-8 and write back as
    // that same byte, so the mapping loses no byte.
    for (int b = 0; b < 0x100; ++b) {
        String bytes = file;
        bytes[at] = static_cast<char>(b);
        const TFrfReport read = ReadFrfRecords(bytes, fkTemplate, "x");
        decoded[static_cast<std::size_t>(b)] = read.Objects[0].View.Memo[0];
        EXPECT_TRUE(IsValidUtf8(decoded[static_cast<std::size_t>(b)])) << b;
        EXPECT_TRUE(WriteFrfRecords(read, fkTemplate, "x") == bytes) << "byte " << b << " does not write back";
    }
    const std::pair<int, const char*> letters[] = {
        {'Q', "Q"},  {0x80, "Ђ"}, {0x88, "€"}, {0x96, "–"}, {0x98, "\xC2\x98"}, {0xA5, "Ґ"}, {0xA8, "Ё"}, {0xAA, "Є"},
        {0xAF, "Ї"}, {0xB2, "І"}, {0xB3, "і"}, {0xB4, "ґ"}, {0xB9, "№"},         {0xC0, "А"}, {0xDF, "Я"}, {0xFF, "я"},
    };
    for (const auto& [byte, letter] : letters) EXPECT_EQ(decoded[static_cast<std::size_t>(byte)], letter) << byte;

    // A character the code page lacks is refused, naming the object.
    TReportDocument document = LoadFrf(RealFile("ua_NomnGroup.frf"), fkTemplate, "x");
    // A character outside code page 1251; the message gives the character and its code point
    // U+6F22.
    static_cast<TReportText*>(document.FindObject("Memo1"))->Text = "Группа 漢";
    ExpectReportError([&] { SaveFrf(document, fkTemplate, "src.frf"); }, "объект «Memo1»: символ «漢» (U+6F22)",
                      "unknown character");
}

// ---- Our own samples -----------------------------------------------------------------------------

// The kinds real files did not show go through our own layout; both file kinds carry them.
TEST(FrfFormat, SamplesKeepEveryKindTheModelShows) {
    const TReportDocument invoice = ReportSamples::Invoice();
    for (TReportFileKind kind : {fkTemplate, fkPrepared}) {
        SCOPED_TRACE(kind == fkTemplate ? "template" : "prepared");
        // Each kind is saved, loaded and saved again, and the second save must equal the first.
        const String bytes = SaveFrf(invoice, kind, "x");
        const TReportDocument loaded = LoadFrf(bytes, kind, "x");
        EXPECT_TRUE(SaveFrf(loaded, kind, "x") == bytes);
        ASSERT_EQ(loaded.PageCount(), invoice.PageCount());
        for (int p = 0; p < invoice.PageCount(); ++p) {
            const TReportPage& want = invoice.Pages[static_cast<std::size_t>(p)];
            const TReportPage& got = loaded.Pages[static_cast<std::size_t>(p)];
            EXPECT_EQ(got.PaperWidth, want.PaperWidth);
            // Margins are stored in whole pixels: one pixel is 25.4 / 96 = 0.265 mm, so rounding
            // errs by at most 0.132 mm, under the 0.15 allowed.
            EXPECT_NEAR(got.LeftMargin, want.LeftMargin, 0.15);  // whole pixels
            ASSERT_EQ(got.ObjectCount(), want.ObjectCount());
            for (int i = 0; i < want.ObjectCount(); ++i) {
                const TReportObject& w = *want.Objects()[static_cast<std::size_t>(i)];
                const TReportObject& g = *got.Objects()[static_cast<std::size_t>(i)];
                SCOPED_TRACE(w.Name);
                EXPECT_EQ(g.Name, w.Name);
                ASSERT_EQ(g.Kind(), w.Kind());
                // Half a pixel of tolerance for positions and widths that are rounded to whole
                // pixels.
                EXPECT_NEAR(g.Bounds.Left, w.Bounds.Left, 0.5);
                EXPECT_NEAR(g.Bounds.Width, w.Bounds.Width, 0.5);
                EXPECT_EQ(g.Color, w.Color);
                EXPECT_EQ(g.Frame.Sides, w.Frame.Sides);
                EXPECT_EQ(g.Frame.Color, w.Frame.Color);
                // Frame widths are written as whole numbers of at least 1: 0.5 comes back as 1 and
                // 2.4 as 2.
                EXPECT_EQ(g.Frame.Width, std::max(1.0, std::round(w.Frame.Width)));
                if (w.Kind() == rkText) {
                    const auto& wt = static_cast<const TReportText&>(w);
                    const auto& gt = static_cast<const TReportText&>(g);
                    EXPECT_EQ(gt.Text, wt.Text);
                    EXPECT_EQ(gt.Font, wt.Font);
                    EXPECT_EQ(gt.HAlign, wt.HAlign);
                    EXPECT_EQ(gt.VAlign, wt.VAlign);
                    EXPECT_EQ(gt.WordWrap, wt.WordWrap);
                }
            }
        }
        // Settings only this layout carries: picture data and flags, check box state and color,
        // and the shape kind.
        const auto& logo = static_cast<const TReportPicture&>(*loaded.FindObject("Logo"));
        EXPECT_EQ(logo.Image, ReportSamples::Logo());
        EXPECT_TRUE(logo.Stretched);
        EXPECT_TRUE(logo.KeepAspectRatio);
        const auto& box = static_cast<const TReportCheckBox&>(*loaded.FindObject("cbState2"));
        EXPECT_FALSE(box.Checked);
        EXPECT_EQ(box.CheckColor, clNavy);
        EXPECT_EQ(static_cast<const TReportShape&>(*loaded.FindObject("shStamp")).Shape, skEllipse);
        EXPECT_EQ(static_cast<const TReportShape&>(*loaded.FindObject("shNote")).Shape, skRoundRectangle);
    }
}

// A prepared report holds its pages one after the other; a thousand pages are more than a template's
// page byte could number.
TEST(FrfFormat, PreparedReportsHoldTheirPagesInTurn) {
    const TReportDocument pages = ReportSamples::LongReport(300);
    const String bytes = SaveFrf(pages, fkPrepared, "x");
    const TFrfReport records = ReadFrfRecords(bytes, fkPrepared, "x");
    ASSERT_EQ(records.Pages.size(), 300u);
    // Pages are numbered from 0, so the last object of 300 pages is on page 299.
    EXPECT_EQ(records.Objects.back().Page, 299u);
    // The printer name starts 8 bytes into the file (NomnGroup's 22-byte name ends at 0x1E = 30);
    // the byte right after it is FD in a prepared report.
    EXPECT_EQ(bytes[records.PrinterName.size() + 8], '\xFD');
    const TReportDocument loaded = LoadFrf(bytes, fkPrepared, "x");
    EXPECT_EQ(TextOf(loaded, "mTitle").Text, "Реестр платежных документов за 2024 год");
    EXPECT_EQ(static_cast<const TReportText&>(*loaded.Pages[299].FindObject("mPage")).Text, "Страница 300 из 300");
    // A template numbers its pages in one byte, so 300 pages are refused with the count named.
    ExpectReportError([&] { SaveFrf(pages, fkTemplate, "src.frf"); }, "в шаблоне больше 256 страниц", "300 pages");
}

// A prepared report opens with its pages checked and their objects made when a page is first looked
// at; a page nobody looked at is saved with the records its file had, wherever they now stand.
TEST(FrfFormat, APreparedReportsPagesAreMadeWhenFirstLookedAt) {
    const String bytes = SaveFrf(ReportSamples::LongReport(3), fkPrepared, "x");
    const TFrfReport original = ReadFrfRecords(bytes, fkPrepared, "x");
    TReportDocument loaded = LoadFrf(bytes, fkPrepared, "x");
    // Before any page is built the counts come from the file: ObjectCount and ObjectsInFile both
    // equal the record count.
    EXPECT_EQ(loaded.ObjectCount(), static_cast<std::int64_t>(original.Objects.size()));
    EXPECT_EQ(loaded.ObjectsInFile, static_cast<std::int64_t>(original.Objects.size()));
    for (const TReportPage& page : loaded.Pages) EXPECT_FALSE(page.Built());
    // FindObject on page 1 builds that page alone; pages 0 and 2 stay unbuilt.
    auto* second = static_cast<TReportText*>(loaded.Pages[1].FindObject("mPage"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Text, "Страница 2 из 3");
    EXPECT_TRUE(loaded.Pages[1].Built());
    EXPECT_FALSE(loaded.Pages[0].Built());

    // A longer printer name moves every record after it; the page edited is written from its
    // objects, the others as the file had them.
    second->Text = "Вторая";
    for (auto& [name, value] : loaded.RootProps)
        if (name == "PrintOptions.Printer") value = "Принтер в другой комнате";
    // Adds the printer property when the loaded document had none, so the save sees the new name
    // either way.
    if (!FindProp(loaded.RootProps, "PrintOptions.Printer"))
        loaded.RootProps.emplace_back("PrintOptions.Printer", "Принтер в другой комнате");
    // Saving builds no page: pages 0 and 2 are written from their file records, which move because
    // the printer name grew.
    const TFrfReport saved = ReadFrfRecords(SaveFrf(loaded, fkPrepared, "x"), fkPrepared, "x");
    EXPECT_FALSE(loaded.Pages[0].Built());
    EXPECT_FALSE(loaded.Pages[2].Built());
    TFrfReport expected = original;
    expected.PrinterName = "Принтер в другой комнате";
    for (TFrfObject& object : expected.Objects)
        if (object.Page == 1 && object.Name == "mPage") object.View.Memo = {"Вторая"};
    // The whole report must match the original except for the printer name and the one edited text
    // on page 1.
    EXPECT_EQ(saved, expected);
}

// The check made while opening is the one building a page relies on: whatever opens builds every
// page and passes the document's check, and whatever the records' reader refuses does not open.
TEST(FrfFormat, APreparedReportOpensOnlyWhatItsPagesBuild) {
    // The seed file: NomnGroup saved as a prepared report.
    const String good = SaveFrf(LoadFrf(RealFile("ua_NomnGroup.frf"), fkTemplate, "x"), fkPrepared, "x");
    // The error opening raises; what opened must build and pass the check.
    auto opens = [](const String& data) {
        TReportDocument document;
        try {
            document = LoadFrf(data, fkPrepared, "src.frf");
        } catch (const EReportError& e) {
            return String(e.what());
        }
        try {
            for (const TReportPage& page : document.Pages) page.Objects();
            CheckReportDocument(document, "src.frf");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "opened, but a page does not build: " << e.what();
        }
        return String();
    };
    auto readable = [](const String& data) {
        try {
            ReadFrfRecords(data, fkPrepared, "src.frf");
            return true;
        } catch (const EReportError&) {
            return false;
        }
    };
    ASSERT_EQ(opens(good), "");
    // Each byte is set in turn to four values. Only one direction is asserted here: a file the
    // record reader refuses must also fail to open; files that do open are checked inside opens.
    for (std::size_t at = 0; at < good.size(); ++at)
        for (char value : {'\x00', '\x02', '\x7F', '\xFF'}) {
            String data = good;
            data[at] = value;
            const String error = opens(data);
            if (!readable(data)) {
                EXPECT_NE(error, "") << "byte " << at << " set to " << int(value);
            }
        }

    // A text far off in a band far off the other way is judged when the report opens.
    TFrfReport far = ReadFrfRecords(good, fkPrepared, "x");
    for (TFrfObject& object : far.Objects) {
        if (object.Name == "ReportTitle1") object.View.Left = -900000;
        if (object.Name == "Memo1") object.View.Left = 900000;
    }
    EXPECT_NE(opens(WriteFrfRecords(far, fkPrepared, "x")).find("Left"), String::npos);
}

// The pages of a real template make a prepared report that opens with every object and text, and
// that prepared report's pages make a template again.
TEST(FrfFormat, ARealTemplatesPagesSaveAsAPreparedReportAndBack) {
    // Template to prepared to template: the prepared pages start unbuilt yet compare equal to the
    // template, and saving them as a template again gives an equal model.
    const TReportDocument templ = LoadFrf(RealFile("ua_rep_oper_db1.frf"), fkTemplate, "t.frf");
    const TReportDocument prepared = LoadFrf(SaveFrf(templ, fkPrepared, "p.frp"), fkPrepared, "p.frp");
    EXPECT_FALSE(prepared.Pages[0].Built());
    EXPECT_EQ(prepared.PageCount(), templ.PageCount());
    EXPECT_EQ(prepared.ObjectCount(), templ.ObjectCount());
    EXPECT_TRUE(prepared == templ);
    const TReportDocument again = LoadFrf(SaveFrf(prepared, fkTemplate, "t2.frf"), fkTemplate, "t2.frf");
    EXPECT_TRUE(again == templ);
}

// ---- Drawing -------------------------------------------------------------------------------------

class FrfDrawingTest : public AppTest {};

// A real template drawn as the viewers draw it: the framed cells of its data band and its centred
// bold title stand where the generator puts them.
TEST_F(FrfDrawingTest, ARealTemplateIsDrawnAtItsPlaces) {
    // Drawn at scale 1 onto a white bitmap the size PageSize gives, so model pixels map one to one
    // onto bitmap pixels.
    const TReportDocument document = LoadFrf(RealFile("ua_NomnGroup.frf"), fkTemplate, "x");
    const TReportPage& page = document.Pages[0];
    TBitmap bitmap;
    const TSize size = TReportRenderer::PageSize(page, 1);
    bitmap.SetSize(size.cx, size.cy);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(Rect(0, 0, size.cx, size.cy));
    TextRecorder recorder;
    TReportRenderer::DrawPage(bitmap.Canvas(), page, 0, 0, 1, false);
    // Memo2 (16, 124, 603 x 15) and Memo3 (619, 124, 120 x 15): framed on every side, sharing the
    // line where they meet.
    EXPECT_EQ(PixelAt(&bitmap, 16, 130), clBlack);
    EXPECT_EQ(PixelAt(&bitmap, 300, 124), clBlack);
    EXPECT_EQ(PixelAt(&bitmap, 300, 139), clBlack);
    EXPECT_EQ(PixelAt(&bitmap, 739, 130), clBlack);
    // Inside Memo2 the pixel is white.
    EXPECT_EQ(PixelAt(&bitmap, 300, 131), clWhite);
    // Memo2's right edge, 16 + 603 = 619, is Memo3's left edge: the shared line is one pixel wide,
    // with white at 618 and 620.
    EXPECT_EQ(PixelAt(&bitmap, 618, 130), clWhite);
    EXPECT_EQ(PixelAt(&bitmap, 619, 130), clBlack);
    EXPECT_EQ(PixelAt(&bitmap, 620, 130), clWhite);
    // Memo1 (16, 56, 720 x 20) has no frame.
    EXPECT_EQ(PixelAt(&bitmap, 16, 60), clWhite);
    const auto title = recorder.Drawn("Номенклатурні групи ТМЦ");
    ASSERT_EQ(title.size(), 2u);  // the title and the page header's copy
    // The text starts inside the object, offset by the renderer's gaps kTextGapX and kTextGapY.
    EXPECT_EQ(title[0].rect.left, 16 + TReportRenderer::kTextGapX);
    EXPECT_EQ(title[0].rect.top, 56 + TReportRenderer::kTextGapY);
    EXPECT_TRUE(title[0].flags & DT_CENTER);
    EXPECT_TRUE(title[0].bold);
    EXPECT_EQ(title[0].fontName, "Arial");
    // The page header's copy is drawn in a regular font.
    EXPECT_FALSE(title[1].bold);
}

// The check of whole files works on blocks of 16 or 32 bytes; a fault must be seen wherever it
// stands in a block, at its edges and in the last short block, and nothing valid may be refused.
TEST(ReportFiles, Utf8CheckFindsEveryFaultWhereverItStands) {
    // Reference check: walks the text one character at a time with Utf8CharAt, which returns -1
    // for an invalid sequence and sets length; the block-wise IsValidUtf8 must agree with it on
    // every input.
    auto reference = [](std::string_view text) {
        for (std::size_t i = 0, length = 0; i < text.size(); i += length)
            if (Utf8CharAt(text, i, length) == static_cast<char32_t>(-1)) return false;
        return true;
    };
    // Valid sequences of each length and the highest code point, then overlong forms, a surrogate,
    // values above U+10FFFF, and stray or missing continuation bytes.
    const std::pair<const char*, std::string_view> pieces[] = {
        {"two bytes", "\xD0\x9F"},           {"three bytes", "\xE2\x84\x96"},   {"four bytes", "\xF0\x9F\x98\x80"},
        {"highest", "\xF4\x8F\xBF\xBF"},     {"overlong 2", "\xC1\xBF"},        {"overlong 3", "\xE0\x9F\xBF"},
        {"overlong 4", "\xF0\x8F\xBF\xBF"},  {"surrogate", "\xED\xA0\x80"},     {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"F5", "\xF5\x80\x80\x80"},          {"stray continuation", "\x80"},    {"cut 2", "\xD0"},
        {"cut 3", "\xE2\x84"},               {"cut 4", "\xF0\x9F\x98"},         {"lead then ASCII", "\xD0" "A"},
        {"two continuations", "\xD0\x9F\x9F"}, {"FF", "\xFF"},                 {"C0 80", "\xC0\x80"},
    };
    // before runs from 48 to 88, then jumps to 288 and runs to 329, so the piece starts at each
    // offset within a 16- or 32-byte block. after puts it at the very end, in a last short block,
    // or before further full blocks.
    for (const auto& [name, piece] : pieces)
        for (const std::string_view filler : {std::string_view("abcdefgh"), std::string_view("\xD0\xB0\xD0\xB1")})
            for (std::size_t before = 48; before < 330; before += before == 88 ? 200 : 1)
                for (std::size_t after : {0, 1, 5, 17, 64}) {
                    String text;
                    while (text.size() + filler.size() <= before) text += filler;
                    text.resize(before, 'a');
                    text += piece;
                    for (std::size_t i = 0; i < after; ++i) text += 'x';
                    SCOPED_TRACE(String(name) + " after " + std::to_string(text.size() - piece.size() - after) +
                                 " bytes, " + std::to_string(after) + " after it");
                    // ASSERT stops at the first disagreement, so one fault does not repeat across
                    // thousands of cases.
                    ASSERT_EQ(IsValidUtf8(text), reference(text));
                }
}
