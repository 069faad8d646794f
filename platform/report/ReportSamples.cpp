/*
 * Builds fixed sample report documents in code and writes them out in both file formats. The
 * helpers NewPage, Memo, Cell and Line add named objects to a page and return them, so callers can
 * then set fonts, fills and restrictions; Money and TwoDigits format numbers for the texts. All
 * content comes from loop counters, fixed tables and seeded generators, so the same calls give the
 * same documents. Invoice embeds the PNG from Logo, Filled turns a template into prepared pages by
 * numbering its bracketed fields, and WriteAll saves the invoice and the register as template and
 * prepared files.
 */
#include "report/ReportSamples.h"

#include "report/Fr3Format.h"
#include "report/FrfFormat.h"
#include "vcl/Graphics_p.h"
#include "vcl/Jpeg.h"
#include "vcl/SysUtils.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Printable width of an A4 page with 10 mm margins, in pixels at 96 dpi to a hundredth, as the
// files write positions: a sample written and read back is the same document.
constexpr double kPrintableWidth = 718.11;
// Fill of the table header cells; kTotalFill fills the two cells of the total line on the
// invoice's last page.
constexpr TColor kHeaderFill = 0xE8E8E8;
constexpr TColor kTotalFill = 0xF4F0E6;

// Appends a page and names it after the new page count, so pages are named Page1, Page2 ... in the
// order they are added.
TReportPage& NewPage(TReportDocument& document) {
    TReportPage& page = document.AddPage();
    page.Name = "Page" + IntToStr(document.PageCount());
    return page;
}

// Creates a text object with the given name, bounds (left, top, width, height) and text, and hands
// it to the page. It returns the pointer that page.Add gives back so the caller can style the
// object afterwards.
TReportText* Memo(TReportPage& page, const String& name, double left, double top, double width, double height,
                  const String& text) {
    auto memo = std::make_unique<TReportText>();
    memo->Name = name;
    memo->Bounds = {left, top, width, height};
    memo->Text = text;
    return page.Add(std::move(memo));
}

// A Memo framed on all four sides and centred vertically, with the same -12 font height the
// invoice's body texts use; only the horizontal alignment varies between columns.
TReportText* Cell(TReportPage& page, const String& name, double left, double top, double width, double height,
                  const String& text, THAlign align) {
    TReportText* memo = Memo(page, name, left, top, width, height, text);
    memo->Frame.Sides = ftAllSides;
    memo->HAlign = align;
    memo->VAlign = vaCenter;
    memo->Font.Height = -12;
    return memo;
}

// The line is drawn as the top side of its frame at penWidth, so callers pass a height of 0 for a
// horizontal rule.
TReportLine* Line(TReportPage& page, const String& name, double left, double top, double width, double height,
                  double penWidth) {
    auto line = std::make_unique<TReportLine>();
    line->Name = name;
    line->Bounds = {left, top, width, height};
    line->Frame.Sides = TFrameSides(ftTop);
    line->Frame.Width = penWidth;
    return page.Add(std::move(line));
}

// 123456 kopecks as "1 234,56".
String Money(std::int64_t kopecks) {
    String whole = IntToStr(kopecks / 100);
    String grouped;
    int digits = 0;
    // Walks the digits from the right and puts a space before every third one, e.g. "1234" becomes
    // "1 234" and "1234567" becomes "1 234 567".
    for (auto it = whole.rbegin(); it != whole.rend(); ++it) {
        if (digits > 0 && digits % 3 == 0) grouped.insert(grouped.begin(), ' ');
        grouped.insert(grouped.begin(), *it);
        ++digits;
    }
    int cents = static_cast<int>(kopecks % 100);
    // Pads the kopecks to two digits, so 5 kopecks gives ",05" and not ",5".
    return grouped + "," + (cents < 10 ? "0" : "") + IntToStr(cents);
}

// Pads to two digits for the dates in the register, e.g. 3 becomes "03".
String TwoDigits(int value) { return (value < 10 ? "0" : "") + IntToStr(value); }

// Twelve goods names; a row takes the name at row % 12.
const char* const kGoods[] = {
    "Бумага офисная А4, 500 листов",      "Картридж лазерный черный",          "Папка-регистратор 75 мм",
    "Ручка шариковая синяя",              "Степлер настольный №24",            "Скобы для степлера №24/6",
    "Блок для записей 9x9 см",            "Клей-карандаш 21 г",                "Калькулятор бухгалтерский 12 разрядов",
    "Ежедневник датированный 2024",       "Маркер текстовый желтый",           "Конверт С4 с отрывной лентой",
};

// Units in step with kGoods: entry i is the unit of goods i, so both tables must keep the same
// twelve entries in the same order.
const char* const kUnits[] = {"пач", "шт", "шт", "шт", "шт", "кор", "шт", "шт", "шт", "шт", "шт", "уп"};

}  // namespace

std::vector<std::uint8_t> ReportSamples::Logo() {
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // A blue-to-teal gradient with a white ring and an orange centre.
            double dx = x - 31.5;
            double dy = y - 31.5;
            // Distance from the centre of the 64 x 64 grid; 31.5 lies midway between the two
            // middle pixels, so the ring and disc are symmetric.
            double r = std::sqrt(dx * dx + dy * dy);
            // Red rises with x from 20 to 83, green with y from 60 to 186, and blue falls from 200
            // to 137. Every value stays within 0..255, so none needs clamping.
            int red = 20 + x;
            int green = 60 + y * 2;
            int blue = 200 - y;
            // Pixels between 18 and 24 from the centre form the white ring.
            if (r > 18 && r < 24) red = green = blue = 255;
            // The disc of radius 12 is orange, its green rising from 140 at the centre to 188 at
            // the edge.
            if (r <= 12) {
                red = 245;
                green = 140 + static_cast<int>(r * 4);
                blue = 30;
            }
            image.setPixel(x, y, qRgb(red, green, blue));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> ReportSamples::Photo(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    // Seeded Mersenne Twister: the same seed gives the same grain and so the same bytes.
    std::mt19937 random(seed);
    // Made from the bottom line up, as the rows of a BMP file come.
    for (int up = 0; up < height; ++up) {
        // up counts rows from the bottom; the row written is height - 1 - up.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(height - 1 - up));
        for (int x = 0; x < width; ++x) {
            // A grain from -20 to 20, added to each channel and clamped to 0..255.
            const int grain = static_cast<int>(random() % 41) - 20;
            auto channel = [grain](int base) { return std::clamp(base + grain, 0, 255); };
            // Integer ramps. With width 100 and height 50, the pixel x = 99, up = 49 gets red 148
            // * 255 / 150 = 251, green 49 * 255 / 50 = 249 and blue 99 * 255 / 100 = 252, before
            // grain.
            line[x] = qRgb(channel((x + up) * 255 / (width + height)), channel(up * 255 / height), channel(x * 255 / width));
        }
    }
    TBitmap bitmap;
    // The image goes through a TBitmap into a TJPEGImage at quality 88, and the encoded JPEG bytes
    // are returned.
    bitmap.SetImage(VclImage(std::move(image)));
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(88);
    jpeg.Assign(&bitmap);
    return jpeg.Data();
}

TReportDocument ReportSamples::Invoice() {
    TReportDocument document;
    // 18, 24 and 10 rows give 52 rows. row keeps counting across pages, so numbering and row names
    // continue from page to page.
    const int kRowsPerPage[] = {18, 24, 10};
    const int kPages = 3;
    // Columns: number, goods, unit, quantity, price, sum, shipped mark.
    const double widths[] = {30, 300, 50, 60, 100, 118.11, 60};
    const char* const headers[] = {"№", "Наименование товара", "Ед. изм.", "Кол-во", "Цена, руб.", "Сумма, руб.",
                                   "Отгр."};
    const THAlign aligns[] = {haCenter, haLeft, haCenter, haRight, haRight, haRight, haCenter};
    // Running total in kopecks over every row of every page, shown on the last page.
    std::int64_t total = 0;
    int row = 0;
    for (int p = 0; p < kPages; ++p) {
        TReportPage& page = NewPage(document);
        double y = 0;
        if (p == 0) {
            auto logo = std::make_unique<TReportPicture>();
            logo->Name = "Logo";
            logo->Bounds = {0, 0, 64, 64};
            logo->Image = Logo();
            page.Add(std::move(logo));
            TReportText* seller =
                Memo(page, "mSeller", 80, 0, kPrintableWidth - 80, 64,
                     "Продавец: ООО «Орбелин»\r\nАдрес: 125009, г. Москва, ул. Тверская, д. 7, офис 12\r\n"
                     "ИНН/КПП продавца: 7707083893/770701001\r\nГрузоотправитель: он же");
            seller->Font.Height = -12;
            // The title starts 12 pixels below the 64-pixel logo and seller block; title and buyer
            // each advance y by their height plus a gap.
            y = 76;
            TReportText* title = Memo(page, "mTitle", 0, y, kPrintableWidth, 26,
                                      "СЧЕТ-ФАКТУРА № 1047 от 14 марта 2024 г.");
            title->Font.Height = -19;
            title->Font.Style = fsBold;
            title->HAlign = haCenter;
            title->Restrictions = {rfDontEdit, rfDontMove};
            y += 32;
            TReportText* buyer =
                Memo(page, "mBuyer", 0, y, kPrintableWidth, 48,
                     "Покупатель: АО «Северные технологии»\r\nАдрес: 183038, г. Мурманск, пр. Ленина, д. 45\r\n"
                     "ИНН/КПП покупателя: 5190123456/519001001");
            buyer->Font.Height = -12;
            y += 56;
        } else {
            // Pages after the first open with a continuation line instead of the logo, seller,
            // title and buyer.
            TReportText* cont = Memo(page, "mCont" + IntToStr(p + 1), 0, y, kPrintableWidth, 20,
                                     "Продолжение счета-фактуры № 1047 от 14 марта 2024 г.");
            cont->Font.Style = fsItalic;
            y += 28;
        }
        // Table header.
        double x = 0;
        for (int c = 0; c < 7; ++c) {
            // Header names carry page and column, e.g. mHead2_3, so each page's headers have
            // distinct names.
            TReportText* head = Cell(page, "mHead" + IntToStr(p + 1) + "_" + IntToStr(c + 1), x, y, widths[c], 34,
                                     headers[c], haCenter);
            head->Color = kHeaderFill;
            head->Font.Style = fsBold;
            head->Restrictions = rfDontEdit;
            x += widths[c];
        }
        y += 34;
        for (int r = 0; r < kRowsPerPage[p]; ++r, ++row) {
            // Quantity from 1 to 13: row 0 gives 1, row 1 gives 8.
            int quantity = (row * 7) % 13 + 1;
            // Price in kopecks: 10 000 to 99 000, plus 50 on odd rows. Row 1 gives 1000 * 47 + 50
            // = 47050 ("470,50"), and with quantity 8 a sum of 376400 ("3 764,00").
            std::int64_t price = 1000 * ((row * 37) % 90 + 10) + 50 * (row % 2);
            std::int64_t sum = price * quantity;
            total += sum;
            const String cells[] = {IntToStr(row + 1), kGoods[row % 12], kUnits[row % 12], IntToStr(quantity),
                                    Money(price), Money(sum), ""};
            x = 0;
            // Only the first six columns are written here; the seventh, the shipped mark, follows
            // separately.
            for (int c = 0; c < 6; ++c) {
                TReportText* cell =
                    Cell(page, "mRow" + IntToStr(row + 1) + "_" + IntToStr(c + 1), x, y, widths[c], 22, cells[c], aligns[c]);
                // Odd rows get a light fill, striping the table; Tag holds the 1-based row number.
                if (row % 2 == 1) cell->Color = 0xFAFAFA;
                cell->Tag = row + 1;
                x += widths[c];
            }
            // The shipped mark: a text object toggled by the viewer's quick edit.
            TReportText* mark = Cell(page, "mchk" + IntToStr(row + 1), x, y, widths[6], 22, row % 3 == 0 ? "X" : "",
                                     haCenter);
            mark->Font.Style = fsBold;
            mark->Font.Color = clNavy;
            y += 22;
        }
        if (p == kPages - 1) {
            // The label is 540 wide, the sum of the first five column widths, so mTotal sits
            // exactly under the sum column.
            TReportText* label = Cell(page, "mTotalLabel", 0, y, 540, 24, "Всего к оплате:", haRight);
            label->Font.Style = fsBold;
            label->Color = kTotalFill;
            TReportText* sum = Cell(page, "mTotal", 540, y, widths[5], 24, Money(total), haRight);
            sum->Font.Style = fsBold;
            sum->Color = kTotalFill;
            sum->Restrictions = rfDontEdit;
            y += 40;
            TReportText* words = Memo(page, "mTotalWords", 0, y, kPrintableWidth, 40,
                                      "В том числе НДС 20 %: " + Money(total / 6) +
                                          " руб.\r\nСчет действителен к оплате в течение пяти банковских дней.");
            words->Font.Height = -12;
            y += 52;
            const char* const boxes[] = {"Оплачено", "Отгружено полностью", "Оригинал отправлен почтой"};
            // Three check boxes, each with a text 24 pixels to its right. The first and third are
            // checked and the second is not; the first check is green, the others navy.
            for (int b = 0; b < 3; ++b) {
                auto box = std::make_unique<TReportCheckBox>();
                box->Name = "cbState" + IntToStr(b + 1);
                box->Bounds = {0, y + 2, 16, 16};
                box->Checked = b != 1;
                box->CheckColor = b == 0 ? clGreen : clNavy;
                box->Frame.Sides = ftAllSides;
                page.Add(std::move(box));
                Memo(page, "mState" + IntToStr(b + 1), 24, y, 300, 20, boxes[b]);
                y += 24;
            }
            y += 24;
            const char* const signers[] = {"Руководитель организации", "Главный бухгалтер"};
            for (int s = 0; s < 2; ++s) {
                Memo(page, "mSigner" + IntToStr(s + 1), 0, y, 200, 20, signers[s]);
                // The signature line is drawn at y + 18, under the signer's text, with the small
                // "(подпись)" hint just below it.
                Line(page, "lSign" + IntToStr(s + 1), 210, y + 18, 180, 0, 1);
                TReportText* hint = Memo(page, "mSignHint" + IntToStr(s + 1), 210, y + 20, 180, 14, "(подпись)");
                hint->Font.Height = -9;
                hint->HAlign = haCenter;
                y += 44;
            }
            auto stamp = std::make_unique<TReportShape>();
            stamp->Name = "shStamp";
            stamp->Shape = skEllipse;
            // The stamp's ellipse is placed back from the y reached after the signatures, so it
            // overlaps the signature block. Its text at y - 55 sits halfway down the 110-pixel
            // circle.
            stamp->Bounds = {480, y - 100, 110, 110};
            stamp->Frame.Color = clBlue;
            stamp->Frame.Width = 2;
            page.Add(std::move(stamp));
            TReportText* place = Memo(page, "mStamp", 480, y - 55, 110, 20, "М.П.");
            place->HAlign = haCenter;
            place->Font.Color = clBlue;
            auto frame = std::make_unique<TReportShape>();
            frame->Name = "shNote";
            frame->Shape = skRoundRectangle;
            // A rounded rectangle behind the note text, with the text inset 8 pixels on each side
            // and 4 from the top.
            frame->Bounds = {0, y + 10, kPrintableWidth, 40};
            frame->Color = 0xF8F8FF;
            frame->Frame.Color = clGray;
            page.Add(std::move(frame));
            TReportText* note = Memo(page, "mNote", 8, y + 14, kPrintableWidth - 16, 32,
                                     "Примечание: первый экземпляр — покупателю, второй экземпляр — продавцу.");
            note->WordWrap = true;
            note->Font.Height = -11;
        }
        // Page footer.
        Line(page, "lFooter" + IntToStr(p + 1), 0, 1010, kPrintableWidth, 0, 0.5)->Frame.Color = clGray;
        TReportText* footer = Memo(page, "mPage" + IntToStr(p + 1), kPrintableWidth - 200, 1016, 200, 18,
                                   "Лист " + IntToStr(p + 1) + " из " + IntToStr(kPages));
        footer->HAlign = haRight;
        footer->Font.Height = -11;
        footer->Font.Color = clGray;
    }
    return document;
}

TReportDocument ReportSamples::LongReport(int pages) {
    TReportDocument document;
    // Negative page counts reserve nothing and build an empty document.
    document.Pages.reserve(static_cast<std::size_t>(std::max(pages, 0)));
    const int kRows = 20;
    int number = 0;
    for (int p = 0; p < pages; ++p) {
        TReportPage& page = NewPage(document);
        TReportText* title = Memo(page, "mTitle", 0, 0, kPrintableWidth, 26, "Реестр платежных документов за 2024 год");
        title->Font.Style = fsBold;
        title->Font.Height = -16;
        title->HAlign = haCenter;
        Line(page, "lTitle", 0, 30, kPrintableWidth, 0, 2);
        double y = 40;
        // number runs on across pages, 20 rows to a page, so document numbers continue from page
        // to page.
        for (int r = 0; r < kRows; ++r, ++number) {
            // Days 1 to 28 keep every date valid. The month advances every 28 documents and wraps
            // after 12: number 30 gives "03.02.2024".
            int day = number % 28 + 1;
            int month = (number / 28) % 12 + 1;
            // The multiplication is done in 64 bits. Amounts run from 100 to 10 000 099 kopecks;
            // number 1 gives 7919 + 100 = 8019 ("80,19").
            std::int64_t amount = (static_cast<std::int64_t>(number) * 7919) % 10000000 + 100;
            TReportText* row = Memo(page, "mRow" + IntToStr(r + 1), 0, y, 560, 22,
                                    "Платежное поручение № " + IntToStr(number + 1) + " от " + TwoDigits(day) + "." +
                                        TwoDigits(month) + ".2024");
            row->Frame.Sides = TFrameSides(ftBottom);
            row->Frame.Color = clSilver;
            row->VAlign = vaCenter;
            TReportText* sum = Memo(page, "mSum" + IntToStr(r + 1), 560, y, kPrintableWidth - 560, 22, Money(amount));
            sum->HAlign = haRight;
            sum->VAlign = vaCenter;
            sum->Frame.Sides = TFrameSides(ftBottom);
            sum->Frame.Color = clSilver;
            // Every fifth row, from the first, gets a grey fill on both its cells.
            if (r % 5 == 0) row->Color = sum->Color = 0xF2F2F2;
            y += 24;
        }
        TReportText* footer = Memo(page, "mPage", 0, 1016, kPrintableWidth, 18,
                                   "Страница " + IntToStr(p + 1) + " из " + IntToStr(pages));
        footer->HAlign = haCenter;
        footer->Font.Height = -11;
    }
    return document;
}

String ReportSamples::Terms(int seed, int words) {
    static const char* const kWords[] = {"Поставщик", "обязуется", "передать", "товар", "в", "собственность",
                                         "покупателя", "в", "течение", "пяти", "банковских", "дней", "с",
                                         "момента", "оплаты", "счета,", "а", "покупатель", "принять",
                                         "и", "оплатить", "его", "на", "условиях", "договора", "№", "17/2024."};
    // 27 words. Since 7 and 27 share no factor, any 27 consecutive values of i pick each word
    // exactly once.
    constexpr int kCount = sizeof(kWords) / sizeof(kWords[0]);
    String text;
    for (int i = 0; i < words; ++i) {
        if (i > 0) text += ' ';
        // Word i is kWords[(i * 7 + seed) % 27]: seed 0 starts with words 0, 7, 14 ...
        text += kWords[(i * 7 + seed) % kCount];
    }
    return text;
}

TReportDocument ReportSamples::LongTexts(int texts) {
    TReportDocument document;
    TReportPage& page = NewPage(document);
    const THAlign aligns[] = {haLeft, haCenter, haRight};
    const TVAlign valigns[] = {vaTop, vaCenter, vaBottom};
    // Every 27 words of the terms are all their words, 335 bytes: 2985 times that is a megabyte.
    constexpr int kMegabyteWords = 27 * 2985;
    for (int i = 0; i < texts; ++i) {
        // Five boxes to a row at 144-pixel steps (140 wide plus a gap of 4), rows 26 apart. Text
        // 6, for example, is at (144, 26).
        TReportText* text = Memo(page, "mLong" + IntToStr(i + 1), 144.0 * (i % 5), 26.0 * (i / 5), 140, 26,
                                 Terms(i, kMegabyteWords) + " конец" + IntToStr(i + 1) + ".");
        text->Font.Height = -11;
        text->HAlign = aligns[i % 3];
        // The horizontal alignment cycles with i; the vertical one changes every three texts and
        // cycles every nine.
        text->VAlign = valigns[i / 3 % 3];
        switch (i % 10) {
        case 6: case 7: text->WordWrap = false; break;
        case 8: {
            // Bolds the start of the text up to the first space at or after position 100, so the
            // tag closes at a word boundary.
            const std::size_t bold = text->Text.find(' ', 100);
            text->AllowHTMLTags = true;
            text->Text = "<b>" + text->Text.substr(0, bold) + "</b>" + text->Text.substr(bold);
            break;
        }
        case 9: text->Rotation = 90; break;
        default: break;
        }
    }
    return document;
}

TReportDocument ReportSamples::Cells(int pages, int cells, bool ownNames) {
    TReportDocument document;
    document.Pages.reserve(static_cast<std::size_t>(std::max(pages, 0)));
    constexpr int kColumns = 50;
    // The rows fill the printable width; places are whole hundredths of a pixel, as the files write them.
    constexpr int kWidthHundredths = 1436;
    constexpr double kHeight = 12;
    int number = 0;
    for (int p = 0; p < pages; ++p) {
        TReportPage& page = NewPage(document);
        for (int c = 0; c < cells; ++c, ++number) {
            // Without ownNames, names restart at Cell1 on every page; with it, they run on through
            // the whole report.
            const String name = "Cell" + IntToStr((ownNames ? number : c) + 1);
            Memo(page, name, c % kColumns * kWidthHundredths / 100.0, c / kColumns * kHeight, kWidthHundredths / 100.0,
                 kHeight, IntToStr(number % 1000));
        }
    }
    return document;
}

TReportDocument ReportSamples::Filled(TReportDocument templ, int copies) {
    // The template arrives by value. Its pages are copied once and appended copies - 1 more times;
    // a copies value of 1 or less leaves a single set.
    const std::vector<TReportPage> pages = templ.Pages;
    for (int copy = 1; copy < copies; ++copy) templ.Pages.insert(templ.Pages.end(), pages.begin(), pages.end());
    int number = 0;
    // number runs over all pages and copies in ForEachObject's order, so the first bracketed field
    // of the report becomes 1.
    for (TReportPage& page : templ.Pages)
        ForEachObject(page.Objects(), [&](TReportObject& object) {
            if (object.Kind() != rkText) return;
            String& text = static_cast<TReportText&>(object).Text;
            String filled;
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t open = text.find('[', at);
                // The bracket that closes it, past the brackets nested inside.
                std::size_t close = open;
                for (int depth = 0; close != String::npos && close < text.size(); ++close) {
                    depth += text[close] == '[' ? 1 : text[close] == ']' ? -1 : 0;
                    if (depth == 0) break;
                }
                if (open == String::npos || close >= text.size()) {
                    filled += text.substr(at);
                    break;
                }
                filled += text.substr(at, open - at) + IntToStr(++number);
                at = close + 1;
            }
            text = filled;
        });
    return templ;
}

std::vector<String> ReportSamples::WriteAll(const String& folder) {
    std::vector<String> written;
    // Joins the folder and name with exactly one delimiter, writes the data, and records the full
    // name for the result.
    auto write = [&](const String& name, const String& data) {
        String fileName = IncludeTrailingPathDelimiter(folder) + name;
        WriteReportFile(fileName, data);
        written.push_back(fileName);
    };
    // Both documents are built once and reused for the files that share them.
    const TReportDocument invoice = Invoice();
    const TReportDocument register1000 = LongReport();
    write("invoice.fr3", SaveFr3(invoice, fkTemplate, "invoice.fr3"));
    write("invoice.fp3", SaveFr3(invoice, fkPrepared, "invoice.fp3"));
    write("invoice.frf", SaveFrf(invoice, fkTemplate, "invoice.frf"));
    write("invoice.frp", SaveFrf(invoice, fkPrepared, "invoice.frp"));
    write("long.fr3", SaveFr3(register1000, fkTemplate, "long.fr3"));
    write("long.fp3", SaveFr3(register1000, fkPrepared, "long.fp3"));
    // The .frf template takes a one-page register, while the other long files take the default
    // 1000 pages.
    write("long.frf", SaveFrf(LongReport(1), fkTemplate, "long.frf"));
    write("long.frp", SaveFrf(register1000, fkPrepared, "long.frp"));
    return written;
}
