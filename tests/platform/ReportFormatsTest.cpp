#include "report/Fr3Format.h"
#include "report/FrfFormat.h"
#include "report/ReportSamples.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using SaveFn = String (*)(const TReportDocument&, TReportFileKind, const String&);
using LoadFn = TReportDocument (*)(String, TReportFileKind, const String&);

struct Format {
    const char* Name;
    SaveFn Save;
    LoadFn Load;
};

// The 2.x binary layout holds what its generator holds (FrfFormatTest); the model round trips
// whole through the 4.x XML.
const Format kFormats[] = {{"4.x XML", SaveFr3, LoadFr3}};

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values, std::size_t padTo) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    while (out.size() < padTo) out.push_back(static_cast<std::uint8_t>(out.size() * 7));
    return out;
}

// Every field away from its default, with the values formats get wrong: fractions, negative
// positions, system colours, quotes, markup characters, line breaks, tabs and Cyrillic text.
TReportDocument Rich() {
    TReportDocument document;
    TReportPage& page = document.AddPage();
    page.Name = "Лист «1»";
    page.PaperWidth = 297;
    page.PaperHeight = 210.5;
    page.PaperSize = 256;
    page.LeftMargin = 5.25;
    page.TopMargin = 7;
    page.RightMargin = 0;
    page.BottomMargin = 12.125;
    page.Orientation = poLandscape;

    auto text = std::make_unique<TReportText>();
    text->Name = "Memo1";
    text->Bounds = {-3.77953, 18.89765, 94.48825, 0.1};
    text->Color = clWindow;
    text->Frame = {TFrameSides{ftLeft, ftBottom}, 0.5, clRed};
    text->Restrictions = {rfDontModify, rfDontSize, rfDontMove, rfDontDelete, rfDontEdit};
    text->Tag = -42;
    text->Text = "Счет \"№ 5\" <итого> & 'прочее'\r\n\tвторая строка\nтретья\r";
    text->Font = {"Times New Roman", 27, fsBold | fsStrikeOut, clWindowText};
    text->HAlign = haBlock;
    text->VAlign = vaCenter;
    text->WordWrap = false;
    page.Add(std::move(text));

    auto box = std::make_unique<TReportCheckBox>();
    box->Name = "CheckBox1";
    box->Bounds = {1, 2, 15, 15};
    box->Checked = false;
    box->CheckColor = clGreen;
    box->Frame.Sides = ftAllSides;
    page.Add(std::move(box));

    auto line = std::make_unique<TReportLine>();
    line->Name = "Line1";
    line->Bounds = {10, 500, -200, -100};
    line->Diagonal = true;
    line->Frame = {TFrameSides(ftTop), 3, clBlue};
    page.Add(std::move(line));

    for (TShapeKind kind : {skRectangle, skRoundRectangle, skEllipse}) {
        auto shape = std::make_unique<TReportShape>();
        shape->Name = "Shape" + std::to_string(kind);
        shape->Shape = kind;
        shape->Color = 0x00FFEEDD;
        shape->Bounds = {100.0 * static_cast<int>(kind), 600, 90, 60};
        page.Add(std::move(shape));
    }

    TReportPage& second = document.AddPage();
    second.Name = "";
    const std::vector<std::uint8_t> images[] = {
        ReportSamples::Logo(),
        Bytes({0xFF, 0xD8, 0xFF, 0xE0}, 300),
        Bytes({'B', 'M'}, 70),
        {},
    };
    int n = 0;
    for (const auto& image : images) {
        auto picture = std::make_unique<TReportPicture>();
        picture->Name = "Picture" + std::to_string(++n);
        picture->Image = image;
        picture->Stretched = n % 2 == 0;
        picture->KeepAspectRatio = n > 2;
        picture->Bounds = {0, 80.0 * n, 64, 64};
        second.Add(std::move(picture));
    }
    document.AddPage();  // an empty page with every default
    return document;
}

void ExpectReportError(const std::function<void()>& load, const String& fragment, const String& what) {
    try {
        load();
        ADD_FAILURE() << what << ": no error";
    } catch (const EReportError& e) {
        EXPECT_NE(String(e.what()).find(fragment), String::npos) << what << ": " << e.what();
        EXPECT_NE(String(e.what()).find("src.rep"), String::npos) << what << ": the source is not named";
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": wrong exception: " << e.what();
    }
}

}  // namespace

// ---- Round trips ---------------------------------------------------------------------------------

TEST(ReportFormats, EveryFormatAndKindRoundTripsTheModel) {
    const TReportDocument documents[] = {Rich(), ReportSamples::Invoice(), TReportDocument()};
    for (const Format& format : kFormats)
        for (TReportFileKind kind : {fkTemplate, fkPrepared})
            for (const TReportDocument& document : documents) {
                String bytes = format.Save(document, kind, "out");
                EXPECT_EQ(format.Load(bytes, kind, "in"), document) << format.Name << " kind " << kind;
                // Saving what was loaded gives the same bytes.
                EXPECT_EQ(format.Save(format.Load(bytes, kind, "in"), kind, "out"), bytes) << format.Name;
            }
}

TEST(ReportFormats, TemplatesAndPreparedReportsAreNotMixedUp) {
    TReportDocument document = Rich();
    for (const Format& format : kFormats) {
        String prepared = format.Save(document, fkPrepared, "x");
        String templ = format.Save(document, fkTemplate, "x");
        const bool xml = std::string_view(format.Name) == "4.x XML";
        ExpectReportError([&] { format.Load(prepared, fkTemplate, "src.rep"); }, xml ? "а не шаблон" : "not a template",
                          format.Name);
        ExpectReportError([&] { format.Load(templ, fkPrepared, "src.rep"); },
                          xml ? "а не подготовленный отчёт" : "not a prepared report", format.Name);
    }
    // Neither format takes the other's files.
    ExpectReportError([&] { LoadFr3(SaveFrf(document, fkTemplate, "x"), fkTemplate, "src.rep"); }, "XML", "2.x as 4.x");
    ExpectReportError([&] { LoadFrf(SaveFr3(document, fkTemplate, "x"), fkTemplate, "src.rep"); }, "это XML",
                      "4.x as 2.x");
}

TEST(ReportFormats, WritersRefuseWhatTheirLoadersWouldRefuse) {
    TReportDocument document = Rich();
    static_cast<TReportText&>(*document.FindObject("Memo1")).Bounds.Left = std::numeric_limits<double>::quiet_NaN();
    for (const Format& format : kFormats)
        ExpectReportError([&] { format.Save(document, fkTemplate, "src.rep"); }, "Left вне допустимых пределов",
                          format.Name);
    // Control characters travel as character references and come back.
    document = Rich();
    static_cast<TReportText&>(*document.FindObject("Memo1")).Text = "a\x01z";
    EXPECT_EQ(LoadFr3(SaveFr3(document, fkTemplate, "x"), fkTemplate, "x"), document);
}

// ---- The 4.x loader ------------------------------------------------------------------------------

// A template laid out as the 4.x generator writes them: report settings, data pages, bands holding
// objects at positions relative to the band, values with the writer's decimal comma, numbers for
// enumerations, the text of 3.x in Memo.Text, unknown attributes, elements and object kinds.
TEST(ReportFormats, Fr3LoaderReadsTheGeneratorsOwnLayout) {
    String bitmap = "424D";  // "BM" and 14 more bytes
    for (int i = 0; i < 14; ++i) bitmap += "00";
    // The framework's property stream: "Data", binary, 0x17 bytes: "TBitmap", a count, the bytes.
    const String propData = "04446174610A1C000000" "07544269746D6170" "10000000" + bitmap + "00";
    const String data = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- written by hand -->
<TfrxReport Version="4.9.72" DotMatrixReport="False" IniFile="\Software\Orbelin" ScriptText.Text="begin&#13;&#10;end.">
  <Datasets/>
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="297" PaperHeight="210" PaperSize="9" Orientation="poLandscape" ColumnWidth="0" Font.Name="Times New Roman">
    <TfrxReportTitle Name="ReportTitle1" Height="22,67718" Left="0" Top="18,89765" Width="1046,92981">
      <TfrxMemoView Name="Memo1" Left="7,55906" Top="-2,685E-5" Width="400" Height="18,89765" ShowHint="False" Font.Charset="204" Font.Color="-16777208" Font.Height="-13" Font.Name="Arial" Font.Style="1" Frame.Typ="15" HAlign="2" ParentFont="False" Text="Счет&#13;&#10;&quot;A&quot;">
        <Formats><item/></Formats>
      </TfrxMemoView>
      <TfrxMemoView Name="Memo2" Memo.Text="old"/>
      <TfrxBarCodeView Name="BarCode1" Left="500" Top="0" Width="79" Height="50" BarType="bcCode39" Text="12345678"/>
      <TfrxFancyView Name="Fancy1" Left="1" Top="1" Width="5" Height="5" Power="9000"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="20" Left="2" Top="100" Width="1046">
      <TfrxCheckBoxView Name="CheckBox1" Left="1" Top="2" Width="15" Height="15" CheckColor="32768" Checked="0" CheckStyle="csCross"/>
      <TfrxPictureView Name="Picture1" Left="30" Top="0" Width="20" Height="20" Picture.PropData=")" + propData + R"("/>
      <TfrxLineView Name="Line1" Left="0" Top="19" Width="100" Height="0" Color="255" Frame.Typ="4" Frame.Width="2"/>
      <TfrxShapeView Name="Shape1" Left="200" Top="0" Width="40" Height="20" Shape="skTriangle"/>
      <TfrxShapeView Name="Shape2" Shape="skStar"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
[Form4.TfrxDesignerForm]
Scale=1
)";
    TReportDocument document = LoadFr3(data, fkTemplate, "src.rep");
    ASSERT_EQ(document.PageCount(), 1);
    const TReportPage& page = document.Pages[0];
    EXPECT_EQ(page.Orientation, poLandscape);
    EXPECT_EQ(page.PaperWidth, 297);
    EXPECT_EQ(page.ObjectCount(), 11);  // two bands and everything in them, the unknown kind too
    EXPECT_EQ(document.ObjectsInFile, 11);
    EXPECT_EQ(document.Tail, "\n[Form4.TfrxDesignerForm]\nScale=1\n");
    ASSERT_EQ(document.Nodes.size(), 2u);  // Datasets and the data page, before the page
    EXPECT_EQ(document.Nodes[1].Name, "TfrxDataPage");

    const auto& memo = static_cast<const TReportText&>(*page.FindObject("Memo1"));
    EXPECT_EQ(memo.Parent()->Name, "ReportTitle1");
    EXPECT_DOUBLE_EQ(memo.Bounds.Left, 7.55906);
    EXPECT_DOUBLE_EQ(memo.Bounds.Top, -2.685e-5);
    EXPECT_DOUBLE_EQ(PlacedBounds(memo).Top, 18.89765 - 2.685e-5);
    EXPECT_EQ(memo.Font.Color, clWindowText);
    EXPECT_EQ(memo.Font.Style, TFontStyles(fsBold));
    EXPECT_EQ(memo.Frame.Sides, ftAllSides);
    EXPECT_EQ(memo.HAlign, haCenter);
    EXPECT_TRUE(memo.WordWrap);  // the default when the attribute is missing
    EXPECT_EQ(memo.Text, "Счет\r\n\"A\"");
    ASSERT_EQ(memo.Nodes.size(), 1u);
    EXPECT_EQ(memo.Nodes[0].Name, "Formats");
    const auto& old = static_cast<const TReportText&>(*page.FindObject("Memo2"));
    EXPECT_EQ(old.Text, "old");
    EXPECT_EQ(old.Font.Name, "Times New Roman");  // the page's, through the band

    EXPECT_EQ(page.FindObject("BarCode1")->Kind(), rkBarCode);
    EXPECT_EQ(page.FindObject("Fancy1")->Kind(), rkOther);
    EXPECT_EQ(*FindProp(page.FindObject("Fancy1")->Props, "Power"), "9000");
    const auto& box = static_cast<const TReportCheckBox&>(*page.FindObject("CheckBox1"));
    EXPECT_FALSE(box.Checked);
    EXPECT_EQ(box.CheckColor, clGreen);
    EXPECT_EQ(box.CheckStyle, csCross);
    EXPECT_EQ(PlacedBounds(box).Left, 3);
    EXPECT_EQ(PlacedBounds(box).Top, 102);
    const auto& picture = static_cast<const TReportPicture&>(*page.FindObject("Picture1"));
    EXPECT_EQ(picture.Format(), ifBMP);
    EXPECT_EQ(picture.Image.Bytes().size(), 16u);
    const auto& line = static_cast<const TReportLine&>(*page.FindObject("Line1"));
    EXPECT_EQ(line.Frame.Color, clRed);  // a line's colour written as Color by older versions
    EXPECT_EQ(line.Frame.Width, 2);
    EXPECT_EQ(static_cast<const TReportShape&>(*page.FindObject("Shape1")).Shape, skTriangle);
    // A later version's kind of shape: drawn as the first kind, kept as written.
    EXPECT_EQ(static_cast<const TReportShape&>(*page.FindObject("Shape2")).Shape, skRectangle);

    // Written back unchanged, then one text changed alone.
    String saved = SaveFr3(document, fkTemplate, "x");
    EXPECT_EQ(SaveFr3(LoadFr3(saved, fkTemplate, "x"), fkTemplate, "x"), saved);
    EXPECT_NE(saved.find(R"(Top="-2,685E-5")"), String::npos);
    EXPECT_NE(saved.find(R"(Power="9000")"), String::npos);
    EXPECT_NE(saved.find(R"(Shape="skStar")"), String::npos);
    EXPECT_NE(saved.find("\n[Form4.TfrxDesignerForm]\nScale=1\n"), String::npos);
    static_cast<TReportText&>(*document.FindObject("Memo2")).Text = "new";
    String edited = SaveFr3(document, fkTemplate, "x");
    EXPECT_NE(edited.find(R"(Memo.Text="new")"), String::npos);
    EXPECT_EQ(edited.size(), saved.size());
}

TEST(ReportFormats, Fr3TextInAWindowsCodePageIsReadInIt) {
    // Declared UTF-8 but written in code page 1251 (Cyrillic) or 1252 (Western European).
    const std::pair<String, String> cases[] = {
        {"\xC4\xEE\xED\xE5\xF6\xEA\xE8\xE9 \xB3 \xF1\xF7\xE5\xF2", "Донецкий і счет"},
        {"Padr\xE3o Relat\xF3rios", "Padrão Relatórios"},
    };
    for (const auto& [raw, text] : cases) {
        String data = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage><TfrxMemoView Name=\"M\" Memo.Text=\"" +
                      raw + "\"/></TfrxReportPage></TfrxReport>";
        TReportDocument document = LoadFr3(data, fkTemplate, "src.rep");
        EXPECT_EQ(static_cast<const TReportText&>(*document.FindObject("M")).Text, text);
    }
    // A code page the declaration names is taken at its word, even where its bytes form UTF-8.
    const String declared = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><TfrxReport><TfrxReportPage>"
                            "<TfrxMemoView Name=\"M\" Memo.Text=\"\xC3\xA9\"/></TfrxReportPage></TfrxReport>";
    EXPECT_EQ(static_cast<const TReportText&>(*LoadFr3(declared, fkTemplate, "x").FindObject("M")).Text, "Ã©");
    // A UTF-8 byte-order mark before code page text, and designer settings after an empty root.
    TReportDocument marked = LoadFr3("\xEF\xBB\xBF<TfrxReport Name=\"\xC4\xEE\xED\xE5\xF6\xEA\xE8\xE9\"/>\n[Form4]\nA=1\n",
                                     fkTemplate, "x");
    EXPECT_EQ(*FindProp(marked.RootProps, "Name"), "Донецкий");
    EXPECT_EQ(marked.Tail, "\n[Form4]\nA=1\n");
    EXPECT_EQ(LoadFr3(SaveFr3(marked, fkTemplate, "x"), fkTemplate, "x").Tail, marked.Tail);
    // UTF-16 with its byte-order mark.
    String utf16 = "\xFF\xFE";
    for (char c : String("<TfrxReport><TfrxReportPage><TfrxMemoView Name=\"M\" Text=\"")) utf16 += {c, '\0'};
    utf16 += String("\x16\x04\x10\x04", 4);  // "ЖА"
    for (char c : String("\"/></TfrxReportPage></TfrxReport>")) utf16 += {c, '\0'};
    EXPECT_EQ(static_cast<const TReportText&>(*LoadFr3(utf16, fkTemplate, "x").FindObject("M")).Text, "ЖА");
}

TEST(ReportFormats, Fr3LoaderRejectsDamagedAndForeignFiles) {
    const String head = R"(<?xml version="1.0"?><TfrxReport><TfrxReportPage Name="P">)";
    const String tail = "</TfrxReportPage></TfrxReport>";
    auto memo = [&](const String& attributes) { return head + "<TfrxMemoView " + attributes + "/>" + tail; };
    String deep = head;
    for (int i = 0; i < 80; ++i) deep += "<TfrxChild>";
    for (int i = 0; i < 80; ++i) deep += "</TfrxChild>";
    deep += tail;
    const String good = SaveFr3(ReportSamples::Invoice(), fkTemplate, "x");
    const std::vector<std::pair<String, String>> cases = {
        {"", "файл пуст"},
        {good.substr(0, 10), "корневого элемента"},
        {good.substr(0, 300), "строка"},
        {good.substr(0, good.size() / 2), "строка"},
        {"<html><body>Счет</body></html>", "корневой элемент <html>"},
        {"[Form4.TfrxObjectInspector]\nSplitPos=75\n", "файл настроек"},
        {"\x89PNG\r\n\x1a\n", "не XML"},
        {memo("Left=\"abc\""), "неверное число «abc» в атрибуте Left элемента <TfrxMemoView>"},
        {memo("Left=\"12px\""), "неверное число"},
        {memo("Width=\"1e400\""), "неверное число"},
        {memo("Top=\"nan\""), "неверное число"},
        {memo("Left=\"1e7\""), "Left вне допустимых пределов"},
        {memo("Frame.Width=\"-1\""), "толщина рамки вне допустимых пределов"},
        {memo("Font.Height=\"-99999\""), "высота шрифта вне допустимых пределов"},
        {memo("Restrictions=\"-1\""), "вне допустимых пределов"},
        {memo("Tag=\"99999999999\""), "вне допустимых пределов"},
        {memo("HAlign=\"ha-middle\""), "неизвестное значение «ha-middle» в атрибуте HAlign"},
        {memo("WordWrap=\"yes\""), "неверное логическое значение"},
        {head + "<TfrxShapeView Shape=\"7\"/>" + tail, "неизвестное значение"},
        {head + "<TfrxPictureView Picture.PropData=\"0954506\"/>" + tail, "нечётное число"},
        {head + "<TfrxPictureView Picture.PropData=\"07544269746D61GG\"/>" + tail, "шестнадцатеричная цифра"},
        {head + "<TfrxPictureView Picture.PropData=\"20544269\"/>" + tail, "повреждённые данные рисунка"},
        {deep, "вложены слишком глубоко"},
        {"<preparedreport/>", "а не шаблон"},
        {head + "</TfrxReportPage></TfrxReprot>", "закрывающий тег не соответствует открывающему"},
        {"<TfrxReport/><TfrxReport/>", "второй корневой элемент"},
        {"<TfrxReport></TfrxReport>\n<!-- x --><TfrxReport/>", "второй корневой элемент"},
        {"<?xml version=\"1.0\"?>text<TfrxReport/>", "перед ним стоит текст"},
    };
    for (const auto& [data, fragment] : cases)
        ExpectReportError([&] { LoadFr3(data, fkTemplate, "src.rep"); }, fragment, "case " + fragment);
}

// A megabyte-long name in an error text would stall the message box that shows it: names are
// quoted by their first 64 characters, never cut inside a character.
TEST(ReportFormats, ErrorTextsQuoteAtMost64CharactersOfAName) {
    String name;
    for (int i = 0; i < (1 << 19); ++i) name += "Я";
    const String head = R"(<?xml version="1.0"?><TfrxReport><TfrxReportPage Name="P">)";
    const String tail = "</TfrxReportPage></TfrxReport>";
    TReportDocument named = ReportSamples::Invoice();
    named.Pages[0].Objects()[0]->Name = name;
    const String object = "«" + name.substr(0, 64 * 2) + "...»";
    struct Case {
        const char* What;
        std::function<void()> Load;
        String Quoted;
    };
    const std::vector<Case> cases = {
        {"object", [&] { LoadFr3(head + "<TfrxMemoView Name=\"" + name + "\"/>" + tail, fkTemplate, "src.rep"); }, object},
        {"root element", [&] { LoadFr3("<" + name + "/>", fkTemplate, "src.rep"); }, "<" + name.substr(0, 128) + "...>"},
        {"value", [&] { LoadFr3(head + "<TfrxMemoView Left=\"" + name + "\"/>" + tail, fkTemplate, "src.rep"); },
         "«" + name.substr(0, 80) + "...»"},
        {"2.x writer", [&] { SaveFrf(named, fkTemplate, "src.rep"); }, object},
        {"4.x writer", [&] { SaveFr3(named, fkTemplate, "src.rep"); }, object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            c.Load();
            ADD_FAILURE() << "no error";
        } catch (const EReportError& e) {
            const String text = e.what();
            EXPECT_LT(text.size(), 1000u) << text.substr(0, 300);
            EXPECT_TRUE(IsValidUtf8(text));
            EXPECT_NE(text.find(c.Quoted), String::npos) << text.substr(0, 400);
        }
    }
    EXPECT_EQ(ReportQuotedName("Memo1"), "Memo1");
    EXPECT_EQ(ReportQuotedName(String(64, 'a')), String(64, 'a'));
    EXPECT_EQ(ReportQuotedName(String(65, 'a')), String(64, 'a') + "...");
}

// Markup that costs the parser and the model far more memory than its bytes (millions of empty
// elements, attributes or objects) and that no report holds is refused from its text, within four
// times the file's size plus 100 MB, and leaves nothing behind; a report of our own of the same
// size still opens.
TEST(ReportFormats, HostileMarkupIsRefusedWithinBoundedMemory) {
    if (!HeapWatch::Available()) GTEST_SKIP() << "the heap is watched through the address sanitizer";
    constexpr std::size_t kSize = 8u << 20;
    constexpr std::int64_t kBound = 4 * static_cast<std::int64_t>(kSize) + (100 << 20);
    auto fill = [](const String& head, const String& unit, const String& tail) {
        String text = R"(<?xml version="1.0" encoding="utf-8"?>)" + head;
        while (text.size() + unit.size() + tail.size() <= kSize) text += unit;
        return text + tail;
    };
    const String band = R"(<TfrxReport><TfrxReportPage Name="P"><TfrxMasterData Name="B" Height="20">)";
    const String bandEnd = "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    struct Case {
        const char* What;
        String Data;
        TReportFileKind Kind;
        const char* Refusal;
    };
    const char* const empty = "в нём больше 100000 пустых элементов, каких в отчётах не бывает";
    const std::vector<Case> cases = {
        {"empty unknown elements", fill("<TfrxReport>", "<a/>", "</TfrxReport>"), fkTemplate, empty},
        {"empty attributes", fill("<TfrxReport><a ", "b=\"\" ", "/></TfrxReport>"), fkTemplate,
         "у элемента <a> больше 4096 атрибутов, каких в отчётах не бывает"},
        {"nested unknown elements", fill("<TfrxReport>", "<a><b/></a>", "</TfrxReport>"), fkTemplate, empty},
        {"empty objects", fill(band, "<TfrxMemoView/>", bandEnd), fkTemplate, empty},
        {"tiny elements on a page", fill("<preparedreport><previewpages><page0>", "<a/>", "</page0></previewpages></preparedreport>"),
         fkPrepared, empty},
        {"unknown sections", fill("<preparedreport>", "<x/>", "<previewpages><page0/></previewpages></preparedreport>"),
         fkPrepared, empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        String data = c.Data;
        HeapWatch watch;
        try {
            LoadFr3(std::move(data), c.Kind, "src.rep");
            ADD_FAILURE() << "accepted";
        } catch (const EReportError& e) {
            EXPECT_EQ(String(e.what()), String("Не удалось открыть файл «src.rep»: ") + c.Refusal);
        }
        EXPECT_LE(watch.PeakGrowth(), kBound);
        EXPECT_LE(watch.Growth(), 100 << 20) << "held after the refusal";
    }

    String own = SaveFr3(ReportSamples::LongReport(static_cast<int>(kSize / 2000)), fkPrepared, "x");
    const auto ownSize = static_cast<std::int64_t>(own.size());
    ASSERT_GT(ownSize, static_cast<std::int64_t>(kSize));
    HeapWatch watch;
    EXPECT_NO_THROW(LoadFr3(std::move(own), fkPrepared, "own.fp3"));
    EXPECT_LE(watch.PeakGrowth(), 4 * ownSize + (100 << 20));
}

// ---- Prepared reports read in parts --------------------------------------------------------------

namespace {

// A prepared report of ten pages of the register, as the writer writes it: the pages are most of
// the file, so it is read in parts.
String PreparedRegister() { return SaveFr3(ReportSamples::LongReport(10), fkPrepared, "x"); }

// The text with what stands at the first `what` after `after` replaced.
String Replaced(String text, const String& after, const String& what, const String& with) {
    const std::size_t at = text.find(what, text.find(after));
    EXPECT_NE(at, String::npos) << what;
    if (at != String::npos) text.replace(at, what.size(), with);
    return text;
}

// The same file read whole: a comment beside the pages keeps them from being read in parts.
String ReadWhole(const String& text) { return Replaced(text, "", "<previewpages>", "<previewpages><!-- -->"); }

// The start tag that begins with start, without its closing "/>" or ">".
String Tag(const String& text, const String& start) {
    const std::size_t at = text.find(start);
    if (at == String::npos) return "missing " + start;
    String tag = text.substr(at, text.find('>', at) - at);
    while (!tag.empty() && (tag.back() == '/' || tag.back() == ' ')) tag.pop_back();
    return tag;
}

}  // namespace

// Pages opened in parts are built when first looked at, as the reader of whole files builds them:
// pages the quick pass takes, pages it leaves to the parser, and markup it does not take at all (a
// closing tag of a page in a comment sends the file to the reader of whole files).
TEST(ReportFormats, PreparedPagesBuiltLaterAreThoseTheWholeFileGives) {
    const String text = PreparedRegister();
    const String page2 = "<page0 Name=\"Page2\">";
    struct Case {
        const char* Name;
        String File;
        bool InParts;
    };
    const std::vector<Case> cases = {
        {"as written", text, true},
        {"references in a text", Replaced(text, page2, "<m3 u=\"", "<m3 u=\"&lt;b&gt;&#13;&#10;&#x416;&amp;&quot;"), true},
        {"a frame and a colour", Replaced(text, page2, "<m3 ", "<m3 Frame.Typ=\"15\" Color=\"255\" "), true},
        {"an object of a class", Replaced(text, page2, "<m3 ", "<TfrxMemoView Left=\"4\" Text=\"new\"/><m3 "), true},
        {"an unknown element", Replaced(text, page2, "<m3 ", "<zz l=\"3\"/><m3 "), true},
        {"objects in objects", Replaced(text, page2, "<m3 u=\"", "<m4 l=\"1\"><m5/></m4><m3 u=\""), true},
        {"an exponent", Replaced(text, page2, "<m3 ", "<m3 l=\"-2,5E-1\" "), true},
        {"a name given twice", Replaced(text, page2, "<m3 ", "<m3 l=\"1\" l=\"2\" "), true},
        {"a control character", Replaced(text, page2, "\"Page2\"", "\"Pa\x01\""), true},
        {"a closing tag in a comment", Replaced(text, page2, "<m3 ", "<!-- </page0> --><m3 "), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TReportDocument inParts = LoadFr3(c.File, fkPrepared, "x");
        const TReportDocument whole = LoadFr3(ReadWhole(c.File), fkPrepared, "x");
        ASSERT_EQ(inParts.PageCount(), 10);
        EXPECT_EQ(inParts.Pages[1].Built(), !c.InParts);
        EXPECT_TRUE(whole.Pages[1].Built());
        EXPECT_EQ(inParts.ObjectsInFile, whole.ObjectsInFile);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(inParts.Pages[i].ObjectCount(), whole.Pages[i].ObjectCount()) << i;
        const String saved = SaveFr3(inParts, fkPrepared, "x");
        EXPECT_EQ(inParts, whole);
        EXPECT_EQ(LoadFr3(saved, fkPrepared, "x"), whole);
    }
}

// A prepared page cut from its design names its objects through no dictionary: each is made as the
// kind its attributes show, takes what it leaves out from where it stands, and is written back as
// the file had it.
TEST(ReportFormats, AnObjectNoDictionaryNamesIsMadeFromItsOwnAttributes) {
    const String file = "<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport><previewpages><page0>"
                        "<b1 t=\"100\" h=\"40\"><m1 u=\"Итого\"/>"
                        "<m2 l=\"50\" w=\"80\" h=\"20\" u=\"&lt;b&gt;#9&lt;/b&gt; кнопка\"/><s1/>"
                        "<g1 Left=\"0\" Top=\"6\" Width=\"700\" Height=\"2\" BeginColor=\"255\"/></b1>"
                        "<b2 t=\"200\"><m3 t=\"4\" u=\"a&#13;&#10;b\"/></b2>"
                        "</page0></previewpages></preparedreport>";
    const double printable = 190 * 96 / 25.4;
    for (const String& text : {file, ReadWhole(file)}) {
        TReportDocument document = LoadFr3(text, fkPrepared, "x");
        ASSERT_EQ(document.PageCount(), 1);
        const auto& bands = document.Pages[0].Objects();
        ASSERT_EQ(bands.size(), 2u);
        const TReportObject& b1 = *bands[0];
        EXPECT_EQ(b1.Kind(), rkBand);
        EXPECT_EQ(b1.Bounds, (TReportBounds{0, 100, printable, 40}));
        ASSERT_EQ(b1.Children.size(), 4u);
        const auto& m1 = static_cast<const TReportText&>(*b1.Children[0]);
        ASSERT_EQ(m1.Kind(), rkText);
        EXPECT_EQ(m1.Text, "Итого");
        EXPECT_EQ(m1.Bounds.Left, 0);
        EXPECT_EQ(m1.Bounds.Width, printable);
        EXPECT_GE(m1.Bounds.Height, 15) << "a line of its font";
        EXPECT_FALSE(m1.AllowHTMLTags);
        const auto& m2 = static_cast<const TReportText&>(*b1.Children[1]);
        EXPECT_EQ(m2.Bounds, (TReportBounds{50, 0, 80, 20}));
        EXPECT_TRUE(m2.AllowHTMLTags) << "its text holds the generator's tags";
        const TReportObject& s1 = *b1.Children[2];
        EXPECT_EQ(s1.Kind(), rkOther);
        EXPECT_EQ(s1.Bounds, (TReportBounds{0, 0, printable, 40})) << "drawn as a frame over its band";
        EXPECT_EQ(b1.Children[3]->Kind(), rkGradient);
        const TReportObject& b2 = *bands[1];
        const TReportObject& m3 = *b2.Children[0];
        EXPECT_GT(m3.Bounds.Height, 2 * 15) << "two lines";
        EXPECT_EQ(b2.Bounds.Height, m3.Bounds.Top + m3.Bounds.Height) << "a band spans its objects";
        // Written back, the elements are as the file had them: nothing taken from around is added.
        const String saved = SaveFr3(document, fkPrepared, "x");
        for (const char* element : {"<b1 ", "<m1 ", "<m2 ", "<s1", "<b2 "}) EXPECT_EQ(Tag(saved, element), Tag(file, element));
        EXPECT_EQ(LoadFr3(saved, fkPrepared, "x"), document);
    }
}

// What is wrong in a page is told when the file opens, as for a file read whole, never later when
// the page is shown.
TEST(ReportFormats, APreparedPageThatCannotBeBuiltIsToldAtOpening) {
    const String text = PreparedRegister();
    const String page2 = "<page0 Name=\"Page2\">";
    String deep;
    for (int i = 0; i < 70; ++i) deep += "<m4>";
    for (int i = 0; i < 70; ++i) deep += "</m4>";
    const std::vector<std::pair<String, String>> cases = {
        {Replaced(text, page2, "<m3 ", "<m3 l=\"abc\" "), "неверное число «abc» в атрибуте l элемента <m3>"},
        {Replaced(text, page2, "<m3 ", "<m3 t=\"1e7\" "), "Top вне допустимых пределов"},
        {Replaced(text, page2, "<m3 ", "<m3 w=\"9999999\" "), "Width вне допустимых пределов"},
        {Replaced(text, page2, "<m3 u=\"", "<m3 u=\"&#xD800;"), "неверный UTF-8"},
        {Replaced(text, page2, "<m3 ", "<m3 Frame.Width=\"-1\" "), "толщина рамки"},
        {Replaced(text, page2, "<m3 ", "<zz Left=\"x\"/><m3 "), "неверное число"},
        {Replaced(text, page2, "<m3 ", "<TfrxMemoView HAlign=\"ha-middle\"/><m3 "), "неизвестное значение"},
        {Replaced(text, page2, "<m3 ", deep + "<m3 "), "вложены слишком глубоко"},
        {Replaced(text, page2, "\"Page2\"", String("\"Pa\0\"", 5)), "повреждённый атрибут"},
        {Replaced(text, page2, "<m3 u=\"", String("<m3 u=\"\0", 8)), "повреждённый атрибут"},
        {Replaced(text, page2, "/>", ">"), "строка"},
        {Replaced(text, page2, "</page0>", "</page1>"), "строка"},
        {Replaced(text, "<previewpages>", "</previewpages>", ""), "строка"},
    };
    for (const auto& [file, fragment] : cases) {
        ExpectReportError([&] { LoadFr3(file, fkPrepared, "src.rep"); }, fragment, fragment);
        ExpectReportError([&] { LoadFr3(ReadWhole(file), fkPrepared, "src.rep"); }, fragment, "whole: " + fragment);
    }
}

// ---- Names and density ---------------------------------------------------------------------------

// The dictionary's names find their source objects by the rules of the generator's own reports:
// ASCII letters of either case alike (other letters as written), the first object of the name in
// tree order, on the page named (by its name, the last page of that name, else by the index after
// "Page") and else the first on any page. A name that finds none makes an object of its own.
TEST(ReportFormats, DictionaryNamesFindTheirSourceObjects) {
    const String file =
        R"(<?xml version="1.0" encoding="utf-8"?><preparedreport><previewpages><page0>)"
        R"(<d1/><d2/><d3/><d4/><d5/><d6/><d7/></page0></previewpages><sourcepages>)"
        R"(<TfrxReportPage Name="Page1"><TfrxMasterData Name="Band"><TfrxMemoView Name="Twice" Text="nested, first"/>)"
        R"(</TfrxMasterData><TfrxMemoView Name="TWICE" Text="top, later"/><TfrxMemoView Name="Сумма" Text="Cyrillic"/>)"
        R"(<TfrxMemoView Name="Shared" Text="on Page1"/></TfrxReportPage>)"
        R"(<TfrxReportPage Name="second"><TfrxMemoView Name="Shared" Text="on second"/>)"
        R"(<TfrxMemoView Name="OnlyHere" Text="only on second"/></TfrxReportPage>)"
        R"(<TfrxReportPage Name="Second"><TfrxMemoView Name="Shared" Text="on the last Second"/></TfrxReportPage>)"
        R"(</sourcepages><dictionary><d1 name="Page1.twice"/><d2 name="SECOND.shared"/><d3 name="Page1.OnlyHere"/>)"
        R"(<d4 name="Page1.СУММА"/><d5 name="Page2.Shared"/><d6 name="Page7.Shared"/><d7 name="Shared"/>)"
        R"(</dictionary></preparedreport>)";
    const char* const expected[] = {"nested, first", "on the last Second", "only on second", nullptr,
                                    "on the last Second", "on Page1", nullptr};
    const TReportDocument document = LoadFr3(file, fkPrepared, "x");
    const auto& objects = document.Pages[0].Objects();
    ASSERT_EQ(objects.size(), std::size(expected));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE("d" + std::to_string(i + 1));
        if (!expected[i]) {
            EXPECT_EQ(objects[i]->Source, nullptr);
            EXPECT_EQ(objects[i]->Kind(), rkOther);
            continue;
        }
        ASSERT_EQ(objects[i]->Kind(), rkText);
        EXPECT_EQ(static_cast<const TReportText&>(*objects[i]).Text, expected[i]);
    }
    EXPECT_EQ(LoadFr3(SaveFr3(document, fkPrepared, "x"), fkPrepared, "x"), document);
}

// A document made in code gets a source object for the first object of each name on a source
// page, and its other objects of that name are written as what differs from it; an object whose
// name differs from it in case alone, or of another kind, is written whole.
TEST(ReportFormats, ObjectsMadeInCodeShareTheirSourceByName) {
    TReportDocument document;
    for (int p = 0; p < 2; ++p) {
        TReportPage& page = document.AddPage();
        auto band = std::make_unique<TReportBand>();
        band->Name = "Band";
        band->Bounds = {0, 20, 700, 40};
        auto inner = std::make_unique<TReportText>();
        inner->Name = "Cell";
        inner->Text = "in the band " + std::to_string(p);
        band->Add(std::move(inner));
        page.Add(std::move(band));
        for (const char* name : {"CELL", "Cell"}) {
            auto text = std::make_unique<TReportText>();
            text->Name = name;
            text->Bounds = {0, 100.0 + p, 50, 20};
            text->Text = String(name) + " " + std::to_string(p);
            page.Add(std::move(text));
        }
        auto line = std::make_unique<TReportLine>();
        line->Name = "cell";
        line->Bounds = {0, 200, 700, 0};
        page.Add(std::move(line));
    }
    const String saved = SaveFr3(document, fkPrepared, "x");
    const std::size_t dictionary = saved.find("<dictionary>");
    ASSERT_NE(dictionary, String::npos);
    const String entries = saved.substr(dictionary, saved.find("</dictionary>") - dictionary);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), '/'), 2) << entries;
    EXPECT_NE(entries.find("\"Page0.Band\""), String::npos) << entries;
    EXPECT_NE(entries.find("\"Page0.Cell\""), String::npos) << entries;
    const String pages = saved.substr(0, saved.find("</previewpages>"));
    for (const char* whole : {"<TfrxMemoView Name=\"CELL\"", "<TfrxLineView Name=\"cell\""}) {
        const std::size_t first = pages.find(whole);
        EXPECT_NE(first, String::npos) << whole;
        EXPECT_NE(pages.find(whole, first + 1), String::npos) << whole << " on the second page";
    }
    EXPECT_EQ(LoadFr3(saved, fkPrepared, "x"), document);
}

namespace {

// The pictures of the document's pages, in page order.
std::vector<TReportPicture*> PagePictures(const TReportDocument& document) {
    std::vector<TReportPicture*> pictures;
    for (const TReportPage& page : document.Pages)
        ForEachObject(page.Objects(), [&](TReportObject& object) {
            if (object.Kind() == rkPicture) pictures.push_back(static_cast<TReportPicture*>(&object));
        });
    return pictures;
}

std::ptrdiff_t Occurrences(const String& text, const String& what) {
    std::ptrdiff_t count = 0;
    for (std::size_t at = text.find(what); at != String::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

}  // namespace

// A prepared report holds a picture shown on every page once, whether each page's object names it
// in the picture cache or takes it from its source object: read, the objects share one copy of its
// bytes. A change to one object's picture leaves the others alone, and written back the cache holds
// each picture once.
TEST(ReportFormats, ObjectsShowingOnePictureShareOneCopyOfIt) {
    const std::vector<std::uint8_t> logo = ReportSamples::Logo();
    const std::vector<std::uint8_t> other = Bytes({0xFF, 0xD8, 0xFF, 0xE0}, 300);
    for (const char* name : {"", "Logo"}) {
        SCOPED_TRACE(*name ? "taken from the source object" : "named in the cache on each page");
        TReportDocument made;
        for (int p = 0; p < 4; ++p) {
            auto picture = std::make_unique<TReportPicture>();
            picture->Name = name;
            picture->Bounds = {0, 0, 64, 64};
            picture->Image = logo;  // a copy of the bytes for each page
            made.AddPage().Add(std::move(picture));
        }
        const String file = SaveFr3(made, fkPrepared, "x");
        EXPECT_EQ(Occurrences(file, "<item "), 1);
        TReportDocument read = LoadFr3(file, fkPrepared, "x");
        std::vector<TReportPicture*> pictures = PagePictures(read);
        ASSERT_EQ(pictures.size(), 4u);
        for (const TReportPicture* picture : pictures) {
            EXPECT_EQ(picture->Image.Bytes(), logo);
            EXPECT_EQ(picture->Image.Bytes().data(), pictures[0]->Image.Bytes().data()) << "a copy of its own";
        }

        pictures[1]->Image = other;
        for (std::size_t i : {0u, 2u, 3u}) EXPECT_EQ(pictures[i]->Image.Bytes(), logo) << i;
        const String saved = SaveFr3(read, fkPrepared, "x");
        EXPECT_EQ(Occurrences(saved, "<item "), 2);
        const TReportDocument again = LoadFr3(saved, fkPrepared, "x");
        EXPECT_EQ(again, read);
        const std::vector<TReportPicture*> reread = PagePictures(again);
        ASSERT_EQ(reread.size(), 4u);
        EXPECT_EQ(reread[1]->Image.Bytes(), other);
        EXPECT_EQ(reread[3]->Image.Bytes().data(), reread[0]->Image.Bytes().data());
    }
}

// An inherited template's elements find the parent's objects by the rules the generator's files
// were written with: ASCII letters of either case alike; of the objects in the element's own list
// the last of the name, else the first inside it in tree order; objects the template adds, and
// objects an element renames, found by their names from then on.
TEST(ReportFormats, InheritedElementsFindTheirObjects) {
    ScratchDir dir;
    dir.Write("parent.fr3", R"(<TfrxReport><TfrxReportPage Name="Page1"><TfrxMemoView Name="Cell1" Text="p1"/>)"
                            R"(<TfrxMasterData Name="Band1" Height="20"><TfrxMemoView Name="Nested" Text="p2"/>)"
                            R"(<TfrxMemoView Name="Twice" Text="in the band"/></TfrxMasterData>)"
                            R"(<TfrxMasterData Name="Band2" Height="20"/><TfrxMemoView Name="Twice" Text="on the page"/>)"
                            R"(<TfrxMemoView Name="Cell2" Text="p3"/></TfrxReportPage></TfrxReport>)");
    const String child =
        R"(<inherited ParentReport="parent.fr3"><inherited Name="Page1"><inherited Name="cell1" Text="c1"/>)"
        R"(<inherited Name="Nested" Text="c2"/><inherited Name="Band2"><inherited Name="Twice" Text="c3"/></inherited>)"
        R"(<inherited Name="Twice" Text="c4"/><TfrxMemoView Name="New" Text="new"/><inherited Name="New" Text="c5"/>)"
        R"(<inherited Name="Cell2" Name="Other" Text="c6"/><inherited Name="Other" Text="c7"/></inherited></inherited>)";
    const TReportDocument document = LoadFr3(child, fkTemplate, dir.File("child.fr3"));
    const TReportPage& page = document.Pages[0];
    auto text = [&](const TReportObject* object) {
        return object && object->Kind() == rkText ? static_cast<const TReportText&>(*object).Text : String("(none)");
    };
    EXPECT_EQ(text(page.FindObject("Cell1")), "c1");
    EXPECT_EQ(text(page.FindObject("Nested")), "c2");
    EXPECT_EQ(text(page.FindObject("Band1")->FindChild("Twice")), "in the band");
    EXPECT_EQ(text(page.Objects()[3].get()), "c4");
    EXPECT_EQ(page.FindObject("Band2")->Nodes.size(), 1u) << "no Twice inside Band2: kept as written";
    EXPECT_EQ(text(page.FindObject("New")), "c5");
    EXPECT_EQ(page.FindObject("Cell2"), nullptr);
    EXPECT_EQ(text(page.FindObject("Other")), "c7");
}

namespace {

// The text, of characters of the basic plane, as UTF-16 (little-endian, with its byte-order mark).
String Utf16(const String& utf8) {
    String out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        unsigned code = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
        for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
    }
    return out;
}

}  // namespace

// Files of our own open however dense they are: a page of 50,000 cells each of its own name, the
// register's template of 2,000 pages (16 MB), the same page of cells as UTF-16; equal to what was
// written, read in parts or whole.
TEST(ReportFormats, DenseFilesOfOurOwnOpen) {
    const TReportDocument cells = ReportSamples::Cells(1, 50000, true);
    const String prepared = SaveFr3(cells, fkPrepared, "x");
    struct Case {
        const char* What;
        String File;
        TReportFileKind Kind;
        const TReportDocument* Written;
    };
    const TReportDocument pages = ReportSamples::LongReport(2000);
    const std::vector<Case> cases = {
        {"a page of 50,000 cells", prepared, fkPrepared, &cells},
        {"the page read whole", ReadWhole(prepared), fkPrepared, &cells},
        {"the page as UTF-16", Utf16(prepared), fkPrepared, &cells},
        {"a template of 2,000 pages", SaveFr3(pages, fkTemplate, "x"), fkTemplate, &pages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            EXPECT_EQ(LoadFr3(c.File, c.Kind, "own.fp3"), *c.Written);
        } catch (const EReportError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Empty elements that the dictionary names are objects just as their source: a report holds them in
// any number its limits of objects allow, read in parts or whole. Empty elements it does not name
// are no report's in such numbers, counted over all pages.
TEST(ReportFormats, EmptyObjectsOfTheDictionaryOpenInAnyNumber) {
    auto pages = [](const String& element) {
        String page = "<page0>";
        for (int i = 0; i < 60000; ++i) page += element;
        return page + "</page0>";
    };
    auto file = [&](const String& element) {
        return R"(<?xml version="1.0" encoding="utf-8"?><preparedreport><previewpages>)" + pages(element) + pages(element) +
               R"(</previewpages><sourcepages><TfrxReportPage><TfrxMemoView Name="Memo1" Text="x"/></TfrxReportPage>)"
               R"(</sourcepages><dictionary><m1 name="Page0.Memo1"/></dictionary></preparedreport>)";
    };
    const String named = file("<m1/>");
    for (const String& text : {named, ReadWhole(named)}) {
        const TReportDocument document = LoadFr3(text, fkPrepared, "x");
        ASSERT_EQ(document.PageCount(), 2);
        EXPECT_EQ(document.Pages[1].ObjectCount(), 60000);
        EXPECT_EQ(static_cast<const TReportText&>(*document.Pages[1].Objects().back()).Text, "x");
    }
    ExpectReportError([&] { LoadFr3(file("<z1/>"), fkPrepared, "src.rep"); }, "пустых элементов", "not named");
}

// A dictionary that names thousands of objects its source pages lack is no report's; a few such
// names make objects of their own.
TEST(ReportFormats, ADictionaryOfObjectsTheSourcePagesLackIsRefused) {
    auto file = [](int missing) {
        String page, dictionary;
        for (int i = 1; i <= missing; ++i) {
            const String n = std::to_string(i);
            page += "<d" + n + " u=\"a\"/>";
            dictionary += "<d" + n + " name=\"Page0.x" + n + "\"/>";
        }
        return R"(<?xml version="1.0" encoding="utf-8"?><preparedreport><previewpages><page0>)" + page +
               R"(</page0></previewpages><sourcepages><TfrxReportPage><TfrxMemoView Name="s1" Text="a"/></TfrxReportPage>)"
               R"(</sourcepages><dictionary>)" + dictionary + "</dictionary></preparedreport>";
    };
    const String few = file(1000), many = file(1001);
    for (const String& text : {few, ReadWhole(few)}) {
        const TReportDocument document = LoadFr3(text, fkPrepared, "x");
        EXPECT_EQ(document.Pages[0].ObjectCount(), 1000);
        EXPECT_EQ(static_cast<const TReportText&>(*document.Pages[0].Objects()[0]).Text, "a");
    }
    for (const String& text : {many, ReadWhole(many)})
        ExpectReportError([&] { LoadFr3(text, fkPrepared, "src.rep"); }, "в словаре больше 1000 имён объектов", "many");
}

namespace {

// The start tag of a page element of as many distinct empty attributes as an element may have.
String ManyAttributesTag() {
    String tag = R"(<page0 Name="Page1" PaperWidth="150")";
    for (int i = 2; i < 4096; ++i) tag += " a" + std::to_string(i) + "=\"\"";
    return tag;
}

// A prepared report of that many pages of such elements.
String ManyAttributePages(int pages) {
    const String page = ManyAttributesTag() + "/>";
    String text = R"(<?xml version="1.0" encoding="utf-8"?><preparedreport><previewpages>)";
    for (int i = 0; i < pages; ++i) text += page;
    return text + "</previewpages></preparedreport>";
}

// A read budget that leaves the process room for that many bytes more than it holds now.
std::int64_t LimitWithRoom(std::int64_t room) { return ReportMemoryInUse() + TReportReadBudget::kMargin + room; }

void ExpectBudgetRefusal(const std::function<void()>& read, std::int64_t limit) {
    try {
        read();
        ADD_FAILURE() << "read past the budget's limit";
    } catch (const EReportRefused& e) {
        EXPECT_EQ(String(e.what()), "Не удалось открыть файл «src.rep»: для чтения файла программе нужно больше " +
                                        std::to_string(limit >> 20) + " МБ памяти: в нём слишком много элементов");
    }
}

}  // namespace

// Page elements of as many distinct empty attributes as an element may have (a few bytes each in
// the file, tens in the model) are read without the parser: what their pages keep is counted in the
// read budget, at least as much as the memory they take, and a page is written back with all of
// them as the file had them, read in parts or whole.
TEST(ReportFormats, PagesOfThousandsOfAttributesAreCountedInTheReadBudgetAndWrittenBackWhole) {
    if (!HeapWatch::Available()) GTEST_SKIP() << "the heap is watched through the address sanitizer";
    constexpr int kPages = 40;
    const String file = ManyAttributePages(kPages);

    String text = file;
    TReportReadBudget budget;
    HeapWatch watch;
    const TReportDocument document = LoadFr3(std::move(text), fkPrepared, "x");
    ASSERT_EQ(document.PageCount(), kPages);
    EXPECT_EQ(document.Pages[kPages - 1].PaperWidth, 150);
    EXPECT_GE(budget.Taken(), watch.Growth());

    for (const String& read : {file, ReadWhole(file)}) {
        const String saved = SaveFr3(LoadFr3(read, fkPrepared, "x"), fkPrepared, "x");
        EXPECT_EQ(Tag(saved, "<page0 "), ManyAttributesTag());
    }
}

// What pages keep of attributes read without the parser is told to the read budget as it is kept:
// with room for 32 MB more, a few such pages open, and hundreds of them, which keep more than that
// (some 400 KB a page as the budget reckons it), are refused with the budget's reason.
TEST(ReportFormats, TheReadBudgetRefusesWhatTheModelWouldKeepPastItsLimit) {
    const String few = ManyAttributePages(8), many = ManyAttributePages(200);
    const std::int64_t limit = LimitWithRoom(32 << 20);
    TReportReadBudget budget(limit);
    EXPECT_EQ(LoadFr3(few, fkPrepared, "src.rep").PageCount(), 8);
    ExpectBudgetRefusal([&] { LoadFr3(many, fkPrepared, "src.rep"); }, limit);
}

// The budget's limit is on all the process holds, not on what it takes beyond its start: memory held
// before a read leaves that much less room for it.
TEST(ReportFormats, TheReadBudgetCountsWhatTheProcessHeldBeforeTheRead) {
    const String pages = ManyAttributePages(40);
    const std::int64_t limit = LimitWithRoom(48 << 20);
    {
        TReportReadBudget budget(limit);
        EXPECT_EQ(LoadFr3(pages, fkPrepared, "src.rep").PageCount(), 40);
    }
    const std::int64_t before = ReportMemoryInUse();
    const std::vector<char> held(40 << 20, 1);
    ASSERT_GE(ReportMemoryInUse() - before, 40 << 20);
    TReportReadBudget budget(limit);
    ExpectBudgetRefusal([&] { LoadFr3(pages, fkPrepared, "src.rep"); }, limit);
}

// A stream's bytes are copied only where the read budget has room for them.
TEST(ReportFormats, TheReadBudgetRefusesToCopyAStreamItHasNoRoomFor) {
    TMemoryStream stream;
    const String bytes(24 << 20, 'x');
    stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    const std::int64_t limit = LimitWithRoom(16 << 20);
    TReportReadBudget budget(limit);
    ExpectBudgetRefusal([&] { ReadReportStream(&stream, "src.rep"); }, limit);
}

// ---- Reading files -------------------------------------------------------------------------------

// What keeps a file from being read is told in Russian, the file named.
TEST(ReportFormats, AFileThatCannotBeReadSaysWhy) {
    ScratchDir dir;
    const String locked = dir.Write("locked.fr3", "<TfrxReport/>");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    std::vector<std::pair<String, String>> cases = {
        {dir.File("missing.fr3"), "файл не найден"},
        {dir.Path(), "это не обычный файл"},
    };
    // The superuser reads whatever the permissions say.
    if (::geteuid() != 0) cases.emplace_back(locked, "нет прав на чтение файла");
    for (const auto& [file, fragment] : cases) {
        try {
            ReadReportFile(file);
            ADD_FAILURE() << file << ": no error";
        } catch (const EReportError& e) {
            EXPECT_EQ(String(e.what()), "Не удалось открыть файл «" + file + "»: " + fragment);
        }
    }
}

// ---- Texts as the file spells them ---------------------------------------------------------------

namespace {

// The empty element that begins with start, whatever its values hold.
String Element(const String& text, const String& start) {
    const std::size_t at = text.find(start);
    return at == String::npos ? "missing " + start : text.substr(at, text.find("/>", at) + 2 - at);
}

}  // namespace

// A value the file spelled otherwise than the writer spells it is written back as the file had it
// while it holds the value read; changed, in the kept attribute too, it is spelled as the file
// spells its others (here by number, as its first escaped quote is).
TEST(ReportFormats, AValueSpelledOtherwiseIsWrittenBackAsTheFileHadIt) {
    struct Case {
        const char* Name;
        String Spelled;
        String Changed;  // what the writer writes for the value read and "!"
    };
    const Case cases[] = {
        {"a quote by hexadecimal number", "&#x22;x&#x22;", "&#34;x&#34;!"},
        {"a quote by number with zeros", "&#034;", "&#34;!"},
        {"an apostrophe by name", "it&apos;s", "it's!"},
        {"letters by number", "&#1046;&#65;", "ЖA!"},
        {"a sign that needs no escape", "a > b", "a &#62; b!"},
        {"a tab and a line break as themselves", "a\tb\r\nc", "a b c!"},
        {"an ampersand by name", "&amp;", "&#38;!"},
    };
    const auto name = [](std::size_t i) { return "M" + std::to_string(i); };
    const auto tag = [&](std::size_t i) { return "<TfrxMemoView Name=\"" + name(i) + "\""; };
    String file = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\">";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        file += tag(i) + " Text=\"" + cases[i].Spelled + "\" Hint=\"" + cases[i].Spelled + "\"/>";
    file += "</TfrxReportPage></TfrxReport>";
    TReportDocument document = LoadFr3(file, fkTemplate, "x");
    const String saved = SaveFr3(document, fkTemplate, "x");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(Element(saved, tag(i)), tag(i) + " Text=\"" + cases[i].Spelled + "\" Hint=\"" + cases[i].Spelled + "\"/>");
        auto& memo = static_cast<TReportText&>(*document.FindObject(name(i)));
        memo.Text += "!";
        SetProp(memo.Props, "Hint", *FindProp(memo.Props, "Hint") + "!");
    }
    const String changed = SaveFr3(document, fkTemplate, "x");
    const TReportDocument read = LoadFr3(changed, fkTemplate, "x");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(Element(changed, tag(i)), tag(i) + " Text=\"" + cases[i].Changed + "\" Hint=\"" + cases[i].Changed + "\"/>");
        EXPECT_EQ(static_cast<const TReportText&>(*read.FindObject(name(i))).Text,
                  static_cast<const TReportText&>(*document.FindObject(name(i))).Text);
    }
}

// A prepared report written in a code page, whole or with a few bytes of one among UTF-8 texts, is
// written back in its bytes: its pages read in parts (a page nobody looked at, a page built when
// looked at, a page whose own attributes hold a byte of the code page or a sign the writer would
// escape) as its pages read whole.
// A changed text is written as its other texts are, in the code page or in UTF-8.
TEST(ReportFormats, APreparedReportInACodePageIsWrittenBackInIt) {
    const auto file = [](const String& note, const String& first, const String& second, const String& source) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport><previewpages>"
               "<page0 Note=\"" + note + "\"><m1 u=\"" + first + "\"/></page0><page0 Cond=\"1 > 0\"><m1 u=\"" + second + "\"/></page0>"
               "</previewpages><sourcepages><TfrxReportPage Name=\"Page1\"><TfrxMemoView Name=\"Memo1\" Text=\"" +
               source + "\"/></TfrxReportPage></sourcepages><dictionary><m1 name=\"Page0.Memo1\"/></dictionary></preparedreport>";
    };
    struct Case {
        const char* Name;
        String File;
        std::vector<String> Kept;  // bytes of the file that are written back
        String Changed;            // what the first page's text "Ново ł" is written as
    };
    const Case cases[] = {
        {"in 1251", file("\xC7\xE2\xB3\xF2", "\xCF\xE5\xF0\xF8\xE0 &#34;1&#34;", "\xC4\xF0\xF3\xE3\xE0", "\xC7\xF0\xE0\xE7\xEE\xEA"),
         {"Note=\"\xC7\xE2\xB3\xF2\"", "Cond=\"1 > 0\"", "u=\"\xC4\xF0\xF3\xE3\xE0\"", "Text=\"\xC7\xF0\xE0\xE7\xEE\xEA\""},
         "u=\"\xCD\xEE\xE2\xEE &#322;\""},
        {"in UTF-8 with bytes of 1252", file("Padr\xE3o", "Relatório da ação", "A\xE7\xE3o &#34;", "Padr\xE3o &#60;"),
         {"Note=\"Padr\xE3o\"", "Cond=\"1 > 0\"", "u=\"A\xE7\xE3o &#34;\"", "Text=\"Padr\xE3o &#60;\""},
         "u=\"Ново ł\""},
    };
    for (const Case& c : cases)
        for (const bool inParts : {true, false}) {
            SCOPED_TRACE(String(c.Name) + (inParts ? ", in parts" : ", whole"));
            TReportDocument document = LoadFr3(inParts ? c.File : ReadWhole(c.File), fkPrepared, "x");
            EXPECT_EQ(document.Pages[1].Built(), !inParts);
            for (const String& kept : c.Kept) EXPECT_NE(SaveFr3(document, fkPrepared, "x").find(kept), String::npos) << kept;
            static_cast<TReportText&>(*document.Pages[0].Objects()[0]).Text = "Ново ł";
            document.Pages[1].Objects();
            const String saved = SaveFr3(document, fkPrepared, "x");
            for (const String& kept : c.Kept) EXPECT_NE(saved.find(kept), String::npos) << kept;
            EXPECT_NE(saved.find(c.Changed), String::npos);
            const TReportDocument read = LoadFr3(saved, fkPrepared, "x");
            EXPECT_EQ(static_cast<const TReportText&>(*read.Pages[0].Objects()[0]).Text, "Ново ł");
            EXPECT_EQ(read, document);
        }
}

// Bytes of a code page among UTF-8 texts are read so only where UTF-8 is most of what is not ASCII:
// where the file's UTF-8 was mostly in what is not written back (a comment), they are written in
// UTF-8 rather than read back otherwise.
TEST(ReportFormats, BytesOfACodePageThatWouldReadBackOtherwiseAreWrittenInUtf8) {
    const String file = "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- Relatórios são --><TfrxReport Printer=\"P\xE3" "d\xE3" "r\xE3o\">"
                        "<TfrxReportPage><TfrxMemoView Name=\"M\" Text=\"é\"/></TfrxReportPage></TfrxReport>";
    const TReportDocument document = LoadFr3(file, fkTemplate, "x");
    ASSERT_EQ(*FindProp(document.RootProps, "Printer"), "Pãdãrão");
    const String saved = SaveFr3(document, fkTemplate, "x");
    EXPECT_NE(saved.find("Printer=\"Pãdãrão\""), String::npos);
    const TReportDocument read = LoadFr3(saved, fkTemplate, "x");
    EXPECT_EQ(read, document);
    EXPECT_EQ(*FindProp(read.RootProps, "Printer"), "Pãdãrão");
}

// ---- Samples -------------------------------------------------------------------------------------

TEST(ReportSamples, InvoiceCarriesWhatTheViewersEdit) {
    TReportDocument invoice = ReportSamples::Invoice();
    EXPECT_EQ(invoice, ReportSamples::Invoice());
    ASSERT_EQ(invoice.PageCount(), 3);
    int page = -1;
    auto* mark = invoice.FindObject("mchk1", &page);
    ASSERT_NE(mark, nullptr);
    ASSERT_EQ(mark->Kind(), rkText);
    EXPECT_EQ(static_cast<TReportText*>(mark)->Text, "X");
    EXPECT_EQ(static_cast<TReportText*>(invoice.FindObject("mchk2"))->Text, "");
    EXPECT_NE(invoice.FindObject("mchk40", &page), nullptr);
    EXPECT_EQ(page, 1);
    auto* title = static_cast<TReportText*>(invoice.FindObject("mTitle"));
    EXPECT_NE(title->Text.find("СЧЕТ-ФАКТУРА"), String::npos);
    EXPECT_TRUE(title->Restrictions.contains(rfDontEdit));
    auto* logo = static_cast<TReportPicture*>(invoice.FindObject("Logo"));
    EXPECT_EQ(logo->Format(), ifPNG);
    EXPECT_EQ(ReportSamples::Logo(), ReportSamples::Logo());
    int boxes = 0, framedFilled = 0;
    for (const auto& object : invoice.Pages[2].Objects()) {
        boxes += object->Kind() == rkCheckBox;
        framedFilled += object->Frame.Sides == ftAllSides && object->Color != clNone;
    }
    EXPECT_EQ(boxes, 3);
    EXPECT_GT(framedFilled, 7);
}

TEST(ReportSamples, AFilledTemplateShowsANumberForEachFieldOnEveryCopy) {
    TReportDocument templ;
    TReportPage& page = templ.AddPage();
    auto text = std::make_unique<TReportText>();
    text->Name = "mTotal";
    text->Text = "Итого по [Data.\"KOD\"]: [SUM([Data.\"SUMMA\"])] [unclosed";
    page.Add(std::move(text));
    const TReportDocument filled = ReportSamples::Filled(templ, 2);
    ASSERT_EQ(filled.PageCount(), 2);
    // Brackets nested in an expression belong to it; one never closed stays as it is.
    EXPECT_EQ(static_cast<TReportText*>(filled.Pages[0].FindObject("mTotal"))->Text, "Итого по 1: 2 [unclosed");
    EXPECT_EQ(static_cast<TReportText*>(filled.Pages[1].FindObject("mTotal"))->Text, "Итого по 3: 4 [unclosed");
}

TEST(ReportSamples, WrittenTwiceTheSameBytesThatLoadBack) {
    ScratchDir first, second;
    std::vector<String> files = ReportSamples::WriteAll(first.Path());
    std::vector<String> again = ReportSamples::WriteAll(second.Path());
    ASSERT_EQ(files.size(), 8u);
    ASSERT_EQ(again.size(), 8u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        String bytes = ReadReportFile(files[i]);
        EXPECT_FALSE(bytes.empty()) << files[i];
        EXPECT_TRUE(bytes == ReadReportFile(again[i])) << files[i] << " differs between two runs";
    }
    TReportDocument invoice = LoadFr3(ReadReportFile(first.File("invoice.fp3")), fkPrepared, "invoice.fp3");
    EXPECT_EQ(invoice, ReportSamples::Invoice());
    TReportDocument longReport = LoadFrf(ReadReportFile(first.File("long.frp")), fkPrepared, "long.frp");
    ASSERT_EQ(longReport.PageCount(), 1000);
    EXPECT_EQ(static_cast<TReportText*>(longReport.Pages[999].FindObject("mPage"))->Text, "Страница 1000 из 1000");
    EXPECT_EQ(LoadFr3(ReadReportFile(first.File("long.fr3")), fkTemplate, "long.fr3"), ReportSamples::LongReport());
    TReportDocument invoice2 = LoadFrf(ReadReportFile(first.File("invoice.frf")), fkTemplate, "invoice.frf");
    EXPECT_EQ(invoice2.ObjectCount(), invoice.ObjectCount());
}
