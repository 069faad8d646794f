// Real report files written by other people's programs (the shared folder beside the project):
// every one opens with what its authors put in it, and a prepared report saved again is the same
// file but for the formatting.
#include "report/Fr3Format.h"
#include "report/ReportRenderer.h"
#include "report4/frxClass.h"
#include "support/Harness.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>

namespace {

const String kReal = IncludeTrailingPathDelimiter(ORBELIN_REAL_REPORTS);

struct RealFile {
    const char* Name;
    int Pages;
    std::int64_t Objects;                // kept, and as many in the file
    std::vector<const char*> Texts;      // texts of text objects, as the authors wrote them
};

const RealFile kFiles[] = {
    {"fr3/br_CATALOGO.fr3", 1, 20, {}},
    {"fr3/br_PONTO.fr3", 1, 4, {}},
    {"fr3/br_PedidoProdVenda_ResumoAd1.fr3", 1, 117, {}},
    {"fr3/br_RECIBO_PAG_C_ATIVOS.fr3", 1, 37, {"RECIBO DA TRANSAÇÃO DO PAGAMENTO DE CONTAS COM ATIVOS DA E"}},
    {"fr3/br_REL_MOV_COMIS_FUNVEN_N.fr3", 1, 31, {}},
    {"fr3/br_REL_RECEBER.fr3", 1, 26, {"RELATÓRIO DO CONTAS A RECEBER"}},
    {"fr3/br_RelABCVendasProLucratividade2.fr3", 1, 53, {"% de\r\nLucratividade"}},
    {"fr3/br_Vendas_Carne.fr3", 1, 49, {}},
    {"fr3/pl_02-CustomerSales-MasterDetail.fr3", 1, 33, {}},
    {"fr3/pl_03-CustomerSales-Aggregated.fr3", 1, 21, {}},
    {"fr3/pl_04-WordDocument.fr3", 1, 13, {}},
    {"fr3/pl_05-DrukDoWplatomatu.fr3", 1, 12, {"POLECENIE ZAPŁATY"}},
    {"fr3/pl_06-WplatomatQRCode.fr3", 1, 1, {}},
    {"fr3/pl_07-PionowaListaPracownikow.fr3", 1, 37, {"Imię", "Lista płac"}},
    {"fr3/pt_Grafico.fr3", 2, 21, {"Common_Name"}},
    {"fr3/pt_RelBase.fr3", 1, 10, {}},
    {"fr3/pt_RelCliente.fr3", 1, 19, {}},
    {"fr3/pt_RelClienteContrato.fr3", 1, 25, {}},
    {"fr3/pt_RelGenerico.fr3", 1, 1, {}},  // without its parent: its own band
    {"fr3/pt_relatorio.fr3", 1, 28, {}},
    {"fr3/ua_AsupByScienceReport.fr3", 1, 27, {}},
    {"fr3/ua_Otchetkassira_var2_n.fr3", 1, 39, {}},
    {"fr3/ua_Print_inv_kart_oz6_.fr3", 2, 168, {}},
    {"fr3/ua_SchetA42.fr3", 3, 111, {"Платник :", "МФО :"}},
    {"fr3/ua_UP_OrderPrint_Gerb.fr3", 1, 29, {}},
    {"fr3/ua_UpManCertPrint.fr3", 1, 12, {}},
    {"fr3/ua__Rasp.fr3", 1, 8, {"ДОНЕЦКИЙ НАЦИОНАЛЬНЫЙ УНИВЕРСИТЕТ", "Материально ответственному лицу "}},
    {"fp3/en_vkb_report_L.fp3", 1, 1068, {"Summary info:"}},
    {"fp3/en_vkb_report_simplified.fp3", 1, 63, {"www.vkb-sim.pro"}},
    {"fp3/en_vkb_report_test_b2_merging.fp3", 2, 20, {}},
};

TReportDocument Load(const String& name) {
    const String file = kReal + name;
    TfrxReport report(nullptr);
    if (name.substr(0, 3) == "fr3") {
        report.LoadFromFile(file, true);
        return std::move(report.Document());
    }
    report.PreviewPages()->LoadFromFile(file, true);
    return std::move(report.PreviewPages()->Document());
}

bool HasText(const TReportDocument& document, const String& wanted) {
    bool found = false;
    for (const TReportPage& page : document.Pages)
        ForEachObject(page.Objects(), [&](TReportObject& object) {
            if (object.Kind() == rkText && static_cast<TReportText&>(object).Text.find(wanted) != String::npos) found = true;
        });
    return found;
}

}  // namespace

TEST(RealReports, EveryFileOpensWithAllItsObjectsAndTheAuthorsTexts) {
    ASSERT_TRUE(DirectoryExists(kReal)) << kReal;
    for (const RealFile& f : kFiles) {
        SCOPED_TRACE(f.Name);
        TReportDocument document;
        try {
            document = Load(f.Name);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(document.PageCount(), f.Pages);
        EXPECT_EQ(document.ObjectCount(), f.Objects);
        EXPECT_EQ(document.ObjectsInFile, f.Objects);
        for (const char* text : f.Texts) EXPECT_TRUE(HasText(document, text)) << text;
    }
}

TEST(RealReports, TheBarCodesHoldTheirData) {
    TReportDocument qr = Load("fr3/pl_06-WplatomatQRCode.fr3");
    const auto& code = static_cast<const TReportBarCode&>(*qr.FindObject("Barcode2D1"));
    EXPECT_EQ(code.BarType, "bcCodeQR");
    EXPECT_EQ(code.Text, "12345678");  // from its UTF-16 HexData
    TReportDocument logo = Load("fr3/pt_RelBase.fr3");
    ForEachObject(logo.Pages[0].Objects(), [](TReportObject& object) {
        if (object.Kind() == rkPicture) {
            EXPECT_EQ(static_cast<TReportPicture&>(object).Format(), ifPNG);
        }
    });
}

TEST(RealReports, AFileThatIsNoReportIsRefusedByName) {
    const char* name = "fr3/br_PedidoProdVenda_Resumo1.fr3";
    try {
        Load(name);
        ADD_FAILURE() << name << " opened";
    } catch (const EReportError& e) {
        EXPECT_NE(String(e.what()).find("файл настроек"), String::npos) << e.what();
        EXPECT_NE(String(e.what()).find(name), String::npos) << e.what();
    }
}

namespace {

// The elements of a file with their attributes, in document order, as one text per element.
std::vector<String> Elements(const String& xml) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(xml.data(), xml.size()));
    std::vector<String> out;
    std::function<void(const pugi::xml_node&, int)> walk = [&](const pugi::xml_node& node, int depth) {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            String line = IntToStr(depth) + " <" + child.name();
            for (const pugi::xml_attribute& a : child.attributes()) line += String(" ") + a.name() + "=" + a.value();
            out.push_back(line);
            walk(child, depth + 1);
        }
    };
    walk(document, 0);
    return out;
}

}  // namespace

TEST(RealReports, APreparedReportSavedAgainIsTheSameElementForElement) {
    for (const char* name : {"fp3/en_vkb_report_simplified.fp3", "fp3/en_vkb_report_L.fp3",
                             "fp3/en_vkb_report_test_b2_merging.fp3"}) {
        SCOPED_TRACE(name);
        const String original = ReadReportFile(kReal + name);
        TReportDocument document = LoadFr3(original, fkPrepared, name);
        const std::vector<String> before = Elements(original);
        const std::vector<String> after = Elements(SaveFr3(document, fkPrepared, name));
        if (String(name).find("merging") != String::npos) {
            // A fragment without its sections: they are added, the pages stay as they were.
            ASSERT_GE(after.size(), before.size());
            EXPECT_TRUE(std::equal(before.begin(), before.end() - 1, after.begin()));
            continue;
        }
        EXPECT_EQ(after, before);
    }
}

// A real prepared report whose pages are most of the file opens in parts (here the large one
// without its picture cache, and the fragment without sections), its pages built when looked at as
// the whole file gives them; a page nobody looked at is saved exactly as the file had it, unless
// the file lacks the sections its pages are made from (the writer then makes them from the objects).
TEST(RealReports, APreparedReportOpenedInPartsIsTheWholeFile) {
    String large = ReadReportFile(kReal + "fp3/en_vkb_report_L.fp3");
    const std::size_t cache = large.find("<picturecache>");
    ASSERT_NE(cache, String::npos);
    large.replace(cache, large.find("</picturecache>") - cache, "<picturecache>");
    const std::vector<std::pair<const char*, String>> files = {
        {"large", large},
        {"fragment", ReadReportFile(kReal + "fp3/en_vkb_report_test_b2_merging.fp3")},
    };
    for (auto [name, original] : files) {
        SCOPED_TRACE(name);
        const TReportDocument inParts = LoadFr3(original, fkPrepared, name);
        EXPECT_FALSE(inParts.Pages[0].Built());
        const std::size_t pages = original.find("<previewpages>");
        ASSERT_NE(pages, String::npos);
        if (inParts.Pages[0].Source) {
            const String firstPage = original.substr(pages + 14, original.find("</page", pages) - pages - 14);
            EXPECT_NE(SaveFr3(inParts, fkPrepared, name).find(firstPage.substr(firstPage.find('>') + 1)), String::npos);
        }
        TReportDocument whole = LoadFr3(original.insert(pages + 14, "<!-- -->"), fkPrepared, name);
        EXPECT_TRUE(whole.Pages[0].Built());
        EXPECT_EQ(inParts, whole);
    }
}

// An inherited template whose parent is missing opens with what it holds itself, says which parent
// it lacks, and is saved back as the inherited template it was.
TEST(RealReports, AnInheritedTemplateWithoutItsParentOpensWithItsOwnObjectsAndSavesAsItWas) {
    const String name = "fr3/pt_RelGenerico.fr3";
    const String original = ReadReportFile(kReal + name);
    const TReportDocument document = Load(name);
    ASSERT_EQ(document.Warnings.size(), 1u);
    EXPECT_EQ(document.Warnings[0].rfind(kReal + name + ": не найден родительский отчёт «C:\\Muka\\Delphi\\Git\\"
                                         "Relatorios-Curso-080920\\RelatorioBase.fr3»", 0), 0u) << document.Warnings[0];
    ASSERT_EQ(document.PageCount(), 1);
    const TReportPage& page = document.Pages[0];
    EXPECT_EQ(page.Name, "Page1");
    ASSERT_EQ(page.Objects().size(), 1u);
    EXPECT_EQ(page.Objects()[0]->Name, "Header1");
    EXPECT_EQ(page.Objects()[0]->ClassName, "TfrxHeader");
    const String saved = SaveFr3(document, fkTemplate, name);
    EXPECT_EQ(Elements(saved), Elements(original));
    EXPECT_EQ(LoadFr3(saved, fkTemplate, kReal + name), document);
}

TEST(RealReports, OneEditedTextChangesOnlyThatText) {
    const String name = "fp3/en_vkb_report_simplified.fp3";
    const String original = ReadReportFile(kReal + name);
    TReportDocument document = LoadFr3(original, fkPrepared, name);
    TReportObject* memo = nullptr;
    ForEachObject(document.Pages[0].Objects(), [&](TReportObject& object) {
        if (!memo && object.Kind() == rkText && static_cast<TReportText&>(object).Text == "102") memo = &object;
    });
    ASSERT_NE(memo, nullptr);
    static_cast<TReportText*>(memo)->Text = "Сто два";
    const std::vector<String> before = Elements(original);
    const std::vector<String> after = Elements(SaveFr3(document, fkPrepared, name));
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            ++changed;
            EXPECT_EQ(after[i], "4 <m8 u=Сто два");
        }
    EXPECT_EQ(changed, 1);
}

// A fragment of a prepared report without its design shows what its pages hold: texts where the
// page shows them, in their own place or across the band they stand in.
TEST(RealReports, APreparedFragmentWithoutItsDesignShowsItsTexts) {
    const TReportDocument document = Load("fp3/en_vkb_report_test_b2_merging.fp3");
    ASSERT_EQ(document.PageCount(), 2);
    const std::vector<std::vector<String>> wanted = {{"#9 (Fire 2-nd stage)", "Button with momentary action"},
                                                     {"Joystick button : #2", "Virtual button with SHIFT1 = 63"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        const TReportPage& page = document.Pages[static_cast<std::size_t>(i)];
        const TSize size = TReportRenderer::PageSize(page, 1);
        TBitmap bitmap;
        bitmap.SetSize(size.cx, size.cy);
        TextRecorder recorder;
        TReportRenderer::DrawPage(bitmap.Canvas(), page, 0, 0, 1, false);
        // Formatted texts are drawn word by word: what shows is what the visible calls drew, in order.
        std::string shown;
        for (const GdiTextCall& call : recorder.Calls()) {
            const RECT& clip = call.clipBox;
            if (clip.right > clip.left && clip.bottom > clip.top && call.rect.left >= 0 && call.rect.top >= 0 &&
                call.rect.left < clip.right && call.rect.top < clip.bottom && call.rect.bottom <= size.cy)
                shown += call.text;
        }
        for (const String& text : wanted[static_cast<std::size_t>(i)]) EXPECT_NE(shown.find(text), std::string::npos) << text;
    }
}

// A template with vertical bands shows them as its designer lays them out: under the bands they
// cross, each caption in the gap to its band's left reading upwards, the others' captions above
// their bands; no caption on another.
TEST(RealReports, VerticalBandsLieUnderTheOthersAndNoCaptionMeetsAnother) {
    const TReportDocument document = Load("fr3/pl_07-PionowaListaPracownikow.fr3");
    const TReportPage& page = document.Pages[0];
    const TSize size = TReportRenderer::PageSize(page, 1);
    TBitmap bitmap;
    bitmap.SetSize(size.cx, size.cy);
    TextRecorder recorder;
    TReportRenderer::DrawPage(bitmap.Canvas(), page, 0, 0, 1, false, true);
    std::vector<TRect> tabs;
    const TReportObject* across = nullptr;
    const TReportObject* vertical = nullptr;
    for (const TReportObject* band : PageBands(page)) {
        SCOPED_TRACE(band->Name);
        const TRect r = TReportRenderer::ObjectRect(page, *band, 0, 0, 1);
        const bool isVertical = static_cast<const TReportBand*>(band)->Vertical;
        (isVertical ? vertical : across) = band;
        const auto calls = recorder.Drawn(TReportRenderer::BandCaption(*band));
        ASSERT_EQ(calls.size(), 1u);
        const RECT& c = calls[0].clipBox;
        const TRect tab = Rect(c.left, c.top, c.right, c.bottom);
        for (const TRect& other : tabs) {
            TRect common;
            EXPECT_FALSE(IntersectRect(&common, &tab, &other));
        }
        tabs.push_back(tab);
        if (isVertical) {
            EXPECT_EQ(calls[0].escapement, 900);
            EXPECT_EQ(tab.right, r.left);
        } else {
            EXPECT_EQ(tab.bottom, r.top);
        }
    }
    ASSERT_TRUE(across && vertical);
    EXPECT_EQ(tabs.size(), 4u);
    // Where the vertical band's right edge crosses the data band below its objects, the data band shows.
    const TRect data = TReportRenderer::ObjectRect(page, *document.FindObject("MasterData1"), 0, 0, 1);
    const TRect column = TReportRenderer::ObjectRect(page, *document.FindObject("Header1"), 0, 0, 1);
    EXPECT_EQ(PixelAt(&bitmap, column.right - 1, data.bottom - 5), PixelAt(&bitmap, column.right + 5, data.bottom - 5));
}

namespace {

// Each attribute of a file's start tags as its bytes stand there (element, name and the bytes
// between the quotes), in file order, then the bytes after the root element unless they are blanks.
std::vector<String> AttributeBytes(const String& file) {
    std::vector<String> out;
    std::size_t at = file.find('<', file.find("?>"));
    std::size_t rootEnd = String::npos;
    int depth = 0;
    while (at != String::npos && rootEnd == String::npos) {
        const std::size_t end = file.find('>', at);
        if (end == String::npos) break;
        if (file[at + 1] == '/') {
            if (--depth == 0) rootEnd = end + 1;
        } else if (file[at + 1] != '!' && file[at + 1] != '?') {
            std::size_t p = file.find_first_of(" \t\r\n/>", at);
            const String element = file.substr(at + 1, p - at - 1);
            for (;;) {
                const std::size_t equals = file.find('=', p);
                const std::size_t close = file.find('>', p);
                if (equals == String::npos || equals > close) break;
                const std::size_t nameStart = file.find_last_of(" \t\r\n", equals) + 1;
                const char quote = file[equals + 1];
                const std::size_t valueEnd = file.find(quote, equals + 2);
                out.push_back(element + " " + file.substr(nameStart, equals - nameStart) + "=" +
                              file.substr(equals + 2, valueEnd - equals - 2));
                p = valueEnd + 1;
            }
            const std::size_t close = file.find('>', p);
            if (file[close - 1] != '/') ++depth;
            else if (depth == 0) rootEnd = close + 1;
            at = close;
        }
        at = file.find('<', at + 1);
    }
    const String after = rootEnd == String::npos ? String() : file.substr(rootEnd);
    out.push_back("after the root: " + (Trim(after).empty() ? String() : after));
    return out;
}

}  // namespace

// Saved again unchanged, a real file keeps the bytes of every value: texts in the code page they
// were written in (whole files in 1251 or 1252, or one printer's name in 1252 among UTF-8 texts),
// character references as the file wrote them (&#34;, &#60;, &#13;&#10;).
TEST(RealReports, EveryValueOfAFileSavedAgainUnchangedKeepsItsBytes) {
    for (const RealFile& f : kFiles) {
        // Written with more elements: an inherited template whose parent is found gets the parent's
        // pages before its own sections, a fragment of a prepared report the sections it lacks.
        if (String(f.Name) == "fr3/pt_Grafico.fr3" || String(f.Name) == "fp3/en_vkb_report_test_b2_merging.fp3") continue;
        SCOPED_TRACE(f.Name);
        const String original = ReadReportFile(kReal + f.Name);
        const TReportFileKind kind = String(f.Name).substr(0, 3) == "fr3" ? fkTemplate : fkPrepared;
        const String saved = SaveFr3(LoadFr3(original, kind, kReal + f.Name), kind, f.Name);
        const std::vector<String> before = AttributeBytes(original), after = AttributeBytes(saved);
        EXPECT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
            if (after[i] != before[i]) {
                ADD_FAILURE() << "first value written otherwise:\n" << before[i].substr(0, 300) << "\n" << after[i].substr(0, 300);
                break;
            }
    }
}

// A text changed in a real file is written as the file writes its other texts: in its code page
// (a character the code page lacks by number) or in UTF-8 among the one printer's name in 1252,
// the characters that must be escaped by number as the file escapes them. Nothing else changes,
// and the file reads back with the changed text.
TEST(RealReports, AChangedTextIsWrittenAsTheFilesOtherTexts) {
    struct Case {
        const char* File;
        const char* Memo;
        String Text;
        String Written;  // the element and attribute, and the bytes of the text
    };
    const Case cases[] = {
        {"fr3/ua_ShtatReportITR2.fr3", "Memo11", "Посада \"ГОЛОВА\" <і> & ł",
         "TfrxMemoView Memo.Text=\xCF\xEE\xF1\xE0\xE4\xE0 &#34;\xC3\xCE\xCB\xCE\xC2\xC0&#34; &#60;\xB3&#62; &#38; &#322;"},
        {"fr3/br_CATALOGO.fr3", "Memo2", "Relatório “ação” Ж",
         "TfrxMemoView Text=Relat\xF3rio \x93" "a\xE7\xE3o\x94 &#1046;"},
        {"fr3/br_RECIBO_PAG_C_ATIVOS.fr3", "Memo2", "RECIBO \"ação\" Ж", "TfrxMemoView Text=RECIBO &#34;ação&#34; Ж"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const String original = ReadReportFile(kReal + c.File);
        TReportDocument document = LoadFr3(original, fkTemplate, c.File);
        auto* memo = static_cast<TReportText*>(document.FindObject(c.Memo));
        ASSERT_NE(memo, nullptr);
        memo->Text = c.Text;
        const String saved = SaveFr3(document, fkTemplate, c.File);
        // Declared as the generator declares every file, whatever the code page of its texts.
        EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"", 0), 0u) << saved.substr(0, 80);
        const std::vector<String> before = AttributeBytes(original), after = AttributeBytes(saved);
        ASSERT_EQ(after.size(), before.size());
        std::vector<String> changed;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (after[i] != before[i]) changed.push_back(after[i]);
        EXPECT_EQ(changed, std::vector<String>{c.Written});
        EXPECT_EQ(static_cast<TReportText*>(LoadFr3(saved, fkTemplate, c.File).FindObject(c.Memo))->Text, c.Text);
    }
}
