/*
 * Unit tests for the report object model, which is built in memory, copied, compared, searched,
 * changed and checked against the properties the model must keep. EveryKind builds a two-page
 * document that the copy, equality and search tests start from, and Obj finds one of its objects
 * by name and casts it to a given kind. Other tests cover image formats told apart by their
 * leading bytes, the decoded image that copies of a TReportImage share and its memory budget, and
 * deep copies of nested bands with their parent links. The last test covers the placed bounds of
 * objects inside bands and table grids.
 */
#include "report/ReportModel.h"
#include "vcl/Graphics_p.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>
#include <thread>

namespace {

// One object of every kind, each field away from its default.
TReportDocument EveryKind() {
    // Page 0 gets five objects in a fixed order (text, check box, line, shape, picture). Tests
    // index into it by that order, so index 0 is the text and index 4 is the picture.
    TReportDocument document;
    TReportPage& page = document.AddPage();
    page.Name = "Page1";
    auto text = std::make_unique<TReportText>();
    text->Name = "Memo1";
    // The Cyrillic text is read back after a copy has been changed, which shows that the
    // original's non-ASCII string was neither shared nor altered.
    text->Text = "Итого";
    page.Add(std::move(text));
    auto box = std::make_unique<TReportCheckBox>();
    box->Name = "Check1";
    page.Add(std::move(box));
    auto line = std::make_unique<TReportLine>();
    line->Name = "Line1";
    page.Add(std::move(line));
    auto shape = std::make_unique<TReportShape>();
    shape->Name = "Shape1";
    page.Add(std::move(shape));
    auto picture = std::make_unique<TReportPicture>();
    picture->Name = "Picture1";
    // The image ends in a zero byte. The "image" change in the equality test sets only that last
    // byte to 1, so equality must compare every byte, not just the length or the leading bytes.
    picture->Image = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0};
    page.Add(std::move(picture));
    // The second page shows that FindObject searches beyond page 0. Its one object is named in
    // lower case and looked up in upper case, and the reported page index must be 1.
    TReportPage& second = document.AddPage();
    second.Name = "Page2";
    auto mark = std::make_unique<TReportText>();
    mark->Name = "mchk1";
    second.Add(std::move(mark));
    return document;
}

// Precondition: the name exists in the document and T is the object's real kind. FindObject's
// result is dereferenced and cast without any check.
template <class T>
T& Obj(TReportDocument& document, const char* name) {
    return static_cast<T&>(*document.FindObject(name));
}

}  // namespace

// A copy-constructed document compares equal yet owns different objects. Changing the copy's text
// must leave the original's text as it was and make the two documents unequal.
TEST(ReportModel, CopyIsDeepAndEqual) {
    TReportDocument original = EveryKind();
    TReportDocument copy = original;
    EXPECT_EQ(copy, original);
    // Different addresses for the first object show that each object was cloned rather than its
    // owning pointer shared.
    EXPECT_NE(copy.Pages[0].Objects()[0].get(), original.Pages[0].Objects()[0].get());
    Obj<TReportText>(copy, "Memo1").Text = "changed";
    EXPECT_EQ(Obj<TReportText>(original, "Memo1").Text, "Итого");
    EXPECT_NE(copy, original);

    // Copy assignment into an empty page must also deep-copy. This is checked on index 4, the
    // picture, whose image bytes are the largest field.
    TReportPage assigned;
    assigned = original.Pages[0];
    EXPECT_EQ(assigned, original.Pages[0]);
    EXPECT_NE(assigned.Objects()[4].get(), original.Pages[0].Objects()[4].get());
}

// Every field takes part in the comparison, so a format that drops one fails its round trip.
TEST(ReportModel, EveryFieldTakesPartInEquality) {
    // Each entry names one field and a change away from EveryKind's value. The name is streamed on
    // failure, so a field that equality ignores is named in the report.
    const std::vector<std::pair<const char*, std::function<void(TReportDocument&)>>> changes = {
        {"page name", [](TReportDocument& d) { d.Pages[0].Name = "X"; }},
        {"paper width", [](TReportDocument& d) { d.Pages[0].PaperWidth = 211; }},
        {"paper height", [](TReportDocument& d) { d.Pages[0].PaperHeight = 298; }},
        {"paper size", [](TReportDocument& d) { d.Pages[0].PaperSize = 8; }},
        {"left margin", [](TReportDocument& d) { d.Pages[0].LeftMargin = 11; }},
        {"top margin", [](TReportDocument& d) { d.Pages[0].TopMargin = 11; }},
        {"right margin", [](TReportDocument& d) { d.Pages[0].RightMargin = 11; }},
        {"bottom margin", [](TReportDocument& d) { d.Pages[0].BottomMargin = 11; }},
        {"orientation", [](TReportDocument& d) { d.Pages[0].Orientation = poLandscape; }},
        {"object count", [](TReportDocument& d) { d.Pages[0].Objects().pop_back(); }},
        {"name", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Name = "Memo2"; }},
        {"left", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Bounds.Left = 0.5; }},
        {"top", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Bounds.Top = 0.5; }},
        {"width", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Bounds.Width = 0.5; }},
        {"height", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Bounds.Height = 0.5; }},
        {"fill", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Color = clRed; }},
        {"frame sides", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Frame.Sides = ftLeft; }},
        {"frame width", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Frame.Width = 2; }},
        {"frame colour", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Frame.Color = clRed; }},
        {"restrictions", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Restrictions = rfDontEdit; }},
        {"tag", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Tag = 1; }},
        {"text", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Text = "Всего"; }},
        {"font name", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Font.Name = "Tahoma"; }},
        {"font height", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Font.Height = -11; }},
        {"font style", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Font.Style = fsItalic; }},
        {"font colour", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").Font.Color = clRed; }},
        {"horizontal alignment", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").HAlign = haBlock; }},
        {"vertical alignment", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").VAlign = vaBottom; }},
        {"word wrap", [](TReportDocument& d) { Obj<TReportText>(d, "Memo1").WordWrap = false; }},
        {"checked", [](TReportDocument& d) { Obj<TReportCheckBox>(d, "Check1").Checked = false; }},
        {"check colour", [](TReportDocument& d) { Obj<TReportCheckBox>(d, "Check1").CheckColor = clRed; }},
        {"diagonal", [](TReportDocument& d) { Obj<TReportLine>(d, "Line1").Diagonal = true; }},
        {"shape", [](TReportDocument& d) { Obj<TReportShape>(d, "Shape1").Shape = skEllipse; }},
        {"image",
         [](TReportDocument& d) {
             Obj<TReportPicture>(d, "Picture1").Image = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1};
         }},
        {"stretched", [](TReportDocument& d) { Obj<TReportPicture>(d, "Picture1").Stretched = false; }},
        {"keep aspect", [](TReportDocument& d) { Obj<TReportPicture>(d, "Picture1").KeepAspectRatio = false; }},
    };
    // The original is built once and each change is made on a fresh copy, so each failure belongs
    // to one field alone. This relies on a copy comparing equal, which CopyIsDeepAndEqual checks.
    const TReportDocument original = EveryKind();
    for (const auto& [what, change] : changes) {
        TReportDocument changed = original;
        change(changed);
        EXPECT_NE(changed, original) << what;
    }
    // Objects of different kinds never compare equal, even with the same common fields.
    TReportLine line;
    TReportShape shape;
    // Both objects are default-constructed, so their common fields match, and only their kinds can
    // make Equals return false.
    EXPECT_FALSE(line.Equals(shape));
}

// FindObject matches names regardless of case, searches every page in turn, and writes the page
// index through the optional pointer. It writes -1 when nothing matches.
TEST(ReportModel, FindObjectSearchesEveryPageIgnoringCase) {
    TReportDocument document = EveryKind();
    // The page index starts at -2, a value FindObject never reports, so each check proves the
    // value was written.
    int page = -2;
    TReportObject* mark = document.FindObject("MCHK1", &page);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->Name, "mchk1");
    EXPECT_EQ(page, 1);
    EXPECT_EQ(document.FindObject("Shape1", &page)->Kind(), rkShape);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(document.FindObject("nothing", &page), nullptr);
    EXPECT_EQ(page, -1);
    // Unnamed objects are never found by the empty name.
    document.Pages[0].Objects()[0]->Name = "";
    EXPECT_EQ(document.FindObject(""), nullptr);
    // ObjectCount covers both pages (five objects plus one), and the object with the cleared name
    // still counts.
    EXPECT_EQ(document.ObjectCount(), 6);
}

// Each case pairs some bytes with the format expected. The byte count is streamed on failure to
// tell the cases apart.
TEST(ReportModel, ImageFormatsAreKnownByTheirLeadingBytes) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        TImageFormat format;
    } cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ifPNG},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, ifNone},  // cut short
        {{0xFF, 0xD8, 0xFF, 0xE0}, ifJPEG},
        {{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ifBMP},
        {{'B', 'M', 0}, ifNone},
        {{'G', 'I', 'F', '8', '9', 'a'}, ifGIF},
        {{}, ifNone},
    };
    // The cases show that PNG needs all eight leading bytes, since seven give ifNone. A BMP needs
    // more than its two letters: three bytes fail and fourteen pass. Empty input gives ifNone.
    for (const auto& c : cases) EXPECT_EQ(DetectImageFormat(c.bytes), c.format) << c.bytes.size();
}

// A picture of one colour as a PNG file.
std::vector<std::uint8_t> Png(int width, int height, QRgb colour) {
    // Format_RGB32 stores every pixel fully opaque, so a decoded pixel compares equal to the plain
    // qRgb value.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Copies of a picture decode it once, on whichever thread asks first, and every copy has that one
// image; bytes that are no picture decode to a null image.
TEST(ReportModel, CopiesOfAPictureShareOneDecodedImage) {
    // Eight copies are made from one picture before any decode. Each thread then asks its own copy
    // at once, so all must get one shared image rather than one decode per copy.
    const TReportImage picture(Png(40, 30, qRgb(200, 10, 10)));
    const std::vector<TReportImage> copies(8, picture);
    std::vector<std::shared_ptr<const VclImage>> decoded(copies.size());
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of decoded, so the threads need no lock between them.
    // join makes the results visible before they are checked.
    for (std::size_t i = 0; i < copies.size(); ++i) threads.emplace_back([&, i] { decoded[i] = copies[i].Decoded(); });
    for (std::thread& thread : threads) thread.join();
    // Comparing raw pointers against decoded[0] proves that every copy got the very same image
    // object.
    for (const auto& image : decoded) EXPECT_EQ(image.get(), decoded[0].get());
    // The image is 40 by 30, so pixel (39, 29) is its last corner and shows the colour survived
    // the PNG round trip.
    ASSERT_EQ(decoded[0]->size(), QSize(40, 30));
    EXPECT_EQ(decoded[0]->pixel(39, 29), qRgb(200, 10, 10));
    // The bytes start like a PNG but stop short. The result is dereferenced, so Decoded must
    // return a null image here rather than an empty pointer.
    EXPECT_TRUE(TReportImage(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3}).Decoded()->isNull());
    // A default-constructed image with no bytes also decodes to a null image.
    EXPECT_TRUE(TReportImage().Decoded()->isNull());
}

// Decoded pictures are kept within a budget of memory (256 MB of pixels): beyond it the least
// recently used picture is let go, and decoded again when it is asked for.
TEST(ReportModel, DecodedPicturesBeyondTheirBudgetLeaveTheLeastRecentlyUsedFirst) {
    // 100 MB of pixels each: two fit, three do not.
    const TReportImage first(Png(5000, 5000, qRgb(1, 2, 3)));
    // At four bytes per RGB32 pixel, 5000 x 5000 is 100,000,000 bytes. Two images make 200 MB and
    // stay within 256 MB; three make 300 MB and go over.
    const TReportImage second(Png(5000, 5000, qRgb(4, 5, 6)));
    const TReportImage third(Png(5000, 5000, qRgb(7, 8, 9)));
    // Weak pointers hold no reference of their own, so expired() shows whether the cache has let
    // its image go.
    std::weak_ptr<const VclImage> firstKept = first.Decoded();
    std::weak_ptr<const VclImage> secondKept = second.Decoded();
    EXPECT_FALSE(firstKept.expired());
    // Decoding the third image goes over budget. The first image, used least recently, is released
    // and the second stays.
    std::weak_ptr<const VclImage> thirdKept = third.Decoded();
    EXPECT_TRUE(firstKept.expired());
    EXPECT_FALSE(secondKept.expired());
    // Used again, the second outlasts the third.
    EXPECT_EQ(second.Decoded(), secondKept.lock());
    // The first image is decoded anew from its bytes, and its pixel shows it is the right picture.
    EXPECT_EQ(first.Decoded()->pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_TRUE(thirdKept.expired());
    EXPECT_FALSE(secondKept.expired());
}

// A band holding a text shows that a page copy rebuilds the hierarchy. The copied text is found by
// its lower-case name, is a new object, and has the copy's band as its parent.
TEST(ReportModel, CopiesKeepWhatTheFileHeldAndDerivedObjectsStartFromTheirSource) {
    TReportPage page;
    auto* band = page.Add(std::make_unique<TReportBand>());
    band->Name = "Band1";
    auto* text = band->Add(std::make_unique<TReportText>());
    text->Name = "Memo1";
    text->Text = "x";
    // Props and Nodes hold what the file held, including a key with no field of its own. The copy
    // must keep both as they are.
    text->Props = {{"Text", "x"}, {"Unknown", "1"}};
    text->Nodes.push_back(TReportNode{"Formats", {}, "", {}, 0});

    TReportPage copy = page;
    const TReportObject* copied = copy.FindObject("memo1");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, text);
    EXPECT_EQ(copied->Parent(), copy.Objects()[0].get());
    EXPECT_EQ(copied->Props, text->Props);
    EXPECT_EQ(copied->Nodes, text->Nodes);

    // Derive returns a new object of the same kind that carries the content and points back
    // through Source. It starts with no Props, no Nodes and no parent.
    std::unique_ptr<TReportObject> derived = text->Derive();
    EXPECT_EQ(derived->Source, text);
    EXPECT_EQ(static_cast<TReportText&>(*derived).Text, "x");
    EXPECT_TRUE(derived->Props.empty());
    EXPECT_TRUE(derived->Nodes.empty());
    EXPECT_EQ(derived->Parent(), nullptr);

    // Remove finds the nested text inside the copy's band, leaving the band alone. It returns
    // false for the original's text, which belongs to another page.
    EXPECT_TRUE(copy.Remove(copied));
    EXPECT_EQ(copy.ObjectCount(), 1);
    EXPECT_FALSE(copy.Remove(text));
}

// Objects stand in their band; cells stand in their table's grid, spans included.
TEST(ReportModel, PlacedBoundsFollowBandsAndTableGrids) {
    // The band's top is 100 and the table sits at (10, 20) inside it, so the table is placed at
    // (10, 120). Its own zero width and height are left as they are.
    TReportPage page;
    auto* band = page.Add(std::make_unique<TReportBand>());
    band->Bounds = {0, 100, 700, 200};
    auto* table = band->Add(std::make_unique<TReportOther>(rkTable));
    table->Bounds = {10, 20, 0, 0};
    // The columns are 50, 60 and 70 wide, and the rows are 15 and 25 tall. Each row holds only two
    // cells, so the second cell's span has to cover the third column.
    for (double width : {50.0, 60.0, 70.0}) table->Add(std::make_unique<TReportOther>(rkTableColumn))->Bounds.Width = width;
    std::vector<TReportText*> cells;
    for (double height : {15.0, 25.0}) {
        auto* row = table->Add(std::make_unique<TReportOther>(rkTableRow));
        row->Bounds.Height = height;
        for (int c = 0; c < 2; ++c) cells.push_back(row->Add(std::make_unique<TReportText>()));
    }
    // cells[1] starts in column 1, so its left is 10 + 50 = 60. Its width is 60 + 70 = 130 and its
    // height is 15 + 25 = 40.
    cells[1]->Props = {{"ColSpan", "2"}, {"RowSpan", "2"}};
    const struct {
        const TReportObject* Object;
        TReportBounds Placed;
    } cases[] = {
        {table, {10, 120, 0, 0}},
        {cells[0], {10, 120, 50, 15}},
        {cells[1], {60, 120, 130, 40}},
        {cells[2], {10, 135, 50, 25}},
        {table->Children[3].get(), {10, 120, 180, 15}},  // the first row
    };
    // cells[2] is the first cell of row 1, so its top is 120 + 15 = 135. Children[3] is the first
    // row, after the three columns, and spans all columns: 50 + 60 + 70 = 180.
    for (const auto& c : cases) EXPECT_EQ(PlacedBounds(*c.Object), c.Placed);
}
