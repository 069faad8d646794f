/*
 * Holds the report model: a tree of typed objects that own their children through unique_ptr, with
 * field-by-field equality, cloning, search, removal and counting done by the recursive helpers
 * below. Named properties are ordered name-value pairs searched linearly. Images share their
 * encoded bytes between copies, while decoded pictures live in one process-wide list, most
 * recently used first, limited by a byte budget. A page may hold a builder that creates its
 * objects on first access, and PlacedBounds turns the relative bounds of table rows and cells, and
 * of any nested object, into page positions.
 */
#include "report/ReportModel.h"

#include "vcl/Graphics_p.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <list>
#include <mutex>

namespace {

// Unchecked downcast, so the caller must know the dynamic type; the Equals overloads use the cast
// fields only after TReportObject::Equals has found both kinds equal.
template <class T>
const T& As(const TReportObject& object) {
    return static_cast<const T&>(object);
}

// Compares pairwise in order, so the same objects in another order are unequal; each Equals
// recurses into its children.
bool SameObjects(const std::vector<std::unique_ptr<TReportObject>>& a,
                 const std::vector<std::unique_ptr<TReportObject>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i]->Equals(*b[i])) return false;
    return true;
}

// Searches depth-first in preorder and returns the first match, so a parent matching the name wins
// over its descendants.
TReportObject* FindIn(const std::vector<std::unique_ptr<TReportObject>>& objects, const String& name) {
    for (const auto& object : objects) {
        if (SameText(object->Name, name)) return object.get();
        if (TReportObject* found = FindIn(object->Children, name)) return found;
    }
    return nullptr;
}

// Erasing the unique_ptr destroys the object together with its subtree; returning right after
// erasing keeps the loop from using the invalidated iterator.
bool RemoveFrom(std::vector<std::unique_ptr<TReportObject>>& objects, const TReportObject* object) {
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (it->get() == object) {
            objects.erase(it);
            return true;
        }
        if (RemoveFrom((*it)->Children, object)) return true;
    }
    return false;
}

// Counts every object at every depth below the given list, not the owner of that list.
std::int64_t CountIn(const std::vector<std::unique_ptr<TReportObject>>& objects) {
    std::int64_t count = 0;
    for (const auto& object : objects) count += 1 + CountIn(object->Children);
    return count;
}

}  // namespace

// Returns the first pair with the name, pointing into props, or null when no pair has that name.
const String* FindProp(const TReportProps& props, std::string_view name) {
    for (const auto& [key, value] : props)
        if (key == name) return &value;
    return nullptr;
}

// Only the first spelling with the name decides: its bytes come back only when its recorded value
// still equals the value given, otherwise null.
const String* TReportProps::Spelled(std::string_view name, std::string_view value) const {
    for (const TReportSpelling& spelling : *FSpellings)
        if (spelling.Name == name) return spelling.Value == value ? &spelling.Bytes : nullptr;
    return nullptr;
}

// Shares one const list between copies of the props; an empty list drops the shared pointer
// altogether.
void TReportProps::KeepSpellings(std::vector<TReportSpelling> spellings) {
    if (spellings.empty()) FSpellings.reset();
    else FSpellings = std::make_shared<const std::vector<TReportSpelling>>(std::move(spellings));
}

// Overwrites the first pair with the name in place, so the order of props is kept; a new name is
// appended at the end.
void SetProp(TReportProps& props, std::string_view name, const String& value) {
    for (auto& [key, old] : props)
        if (key == name) {
            old = value;
            return;
        }
    props.emplace_back(String(name), value);
}

// ---- Objects -------------------------------------------------------------------------------------

TReportObject::TReportObject(const TReportObject& other)
    : ClassName(other.ClassName), Name(other.Name), Bounds(other.Bounds), Color(other.Color), Frame(other.Frame),
      Restrictions(other.Restrictions), Tag(other.Tag), Visible(other.Visible), Source(other.Source),
      FKind(other.FKind) {}

// Assigns the same fields as the copy constructor; Props, Nodes, Children and the parent link of
// this object stay as they were.
TReportObject& TReportObject::operator=(const TReportObject& other) {
    ClassName = other.ClassName;
    Name = other.Name;
    Bounds = other.Bounds;
    Color = other.Color;
    Frame = other.Frame;
    Restrictions = other.Restrictions;
    Tag = other.Tag;
    Visible = other.Visible;
    Source = other.Source;
    FKind = other.FKind;
    return *this;
}

// Unlike Clone, keeps neither Props, Nodes nor children: only the copy made by CloneAlone, with
// Source pointing back to this object.
std::unique_ptr<TReportObject> TReportObject::Derive() const {
    std::unique_ptr<TReportObject> copy = CloneAlone();
    copy->Source = this;
    return copy;
}

// Copies Props and Nodes as well, and with withChildren each child is copied through its own
// Clone() and attached with Add.
std::unique_ptr<TReportObject> TReportObject::Clone(bool withChildren) const {
    std::unique_ptr<TReportObject> copy = CloneAlone();
    copy->Props = Props;
    copy->Nodes = Nodes;
    if (withChildren) {
        copy->Children.reserve(Children.size());
        for (const auto& child : Children) copy->Add(child->Clone());
    }
    return copy;
}

// Source and Props take no part in the comparison; each subclass override adds its own fields
// after this check.
bool TReportObject::Equals(const TReportObject& other) const {
    return FKind == other.FKind && ClassName == other.ClassName && Name == other.Name && Bounds == other.Bounds &&
           Color == other.Color && Frame == other.Frame && Restrictions == other.Restrictions && Tag == other.Tag &&
           Visible == other.Visible && Nodes == other.Nodes &&
           SameObjects(Children, other.Children);
}

// Finds the object at any depth below this one, not only among direct children.
bool TReportObject::Remove(const TReportObject* child) { return RemoveFrom(Children, child); }

// An empty name never matches, and only descendants are searched, never this object itself.
TReportObject* TReportObject::FindChild(const String& name) const {
    return name.empty() ? nullptr : FindIn(Children, name);
}

std::int64_t TReportObject::DescendantCount() const { return CountIn(Children); }

bool TReportText::Equals(const TReportObject& other) const {
    if (!TReportObject::Equals(other)) return false;
    const auto& o = As<TReportText>(other);
    return Text == o.Text && Font == o.Font && HAlign == o.HAlign && VAlign == o.VAlign && WordWrap == o.WordWrap &&
           AllowHTMLTags == o.AllowHTMLTags && GapX == o.GapX && GapY == o.GapY && LineSpacing == o.LineSpacing &&
           Rotation == o.Rotation;
}

bool TReportCheckBox::Equals(const TReportObject& other) const {
    if (!TReportObject::Equals(other)) return false;
    const auto& o = As<TReportCheckBox>(other);
    return Checked == o.Checked && CheckColor == o.CheckColor && CheckStyle == o.CheckStyle;
}

bool TReportLine::Equals(const TReportObject& other) const {
    return TReportObject::Equals(other) && Diagonal == As<TReportLine>(other).Diagonal;
}

bool TReportShape::Equals(const TReportObject& other) const {
    return TReportObject::Equals(other) && Shape == As<TReportShape>(other).Shape;
}

bool TReportPicture::Equals(const TReportObject& other) const {
    if (!TReportObject::Equals(other)) return false;
    const auto& o = As<TReportPicture>(other);
    return Image == o.Image && Stretched == o.Stretched && KeepAspectRatio == o.KeepAspectRatio && Center == o.Center;
}

bool TReportBand::Equals(const TReportObject& other) const {
    const auto& band = As<TReportBand>(other);
    return TReportObject::Equals(other) && Font == band.Font && Vertical == band.Vertical;
}

bool TReportGradient::Equals(const TReportObject& other) const {
    if (!TReportObject::Equals(other)) return false;
    const auto& o = As<TReportGradient>(other);
    return BeginColor == o.BeginColor && EndColor == o.EndColor && Style == o.Style;
}

bool TReportBarCode::Equals(const TReportObject& other) const {
    if (!TReportObject::Equals(other)) return false;
    const auto& o = As<TReportBarCode>(other);
    return BarType == o.BarType && Text == o.Text && ShowText == o.ShowText && Rotation == o.Rotation &&
           Zoom == o.Zoom && Font == o.Font;
}

bool TReportRichText::Equals(const TReportObject& other) const {
    if (!TReportObject::Equals(other)) return false;
    const auto& o = As<TReportRichText>(other);
    return Rtf == o.Rtf && GapX == o.GapX && GapY == o.GapY;
}

// Tests leading signature bytes in a fixed order and returns the first match; each test first
// requires a minimum size, so data that is too short for every test gives ifNone.
TImageFormat DetectImageFormat(const std::vector<std::uint8_t>& data) {
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto at = [&](std::size_t i) { return i < data.size() ? data[i] : 0; };
    if (data.size() >= sizeof png && std::equal(std::begin(png), std::end(png), data.begin())) return ifPNG;
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ifJPEG;
    if (data.size() >= 14 && data[0] == 'B' && data[1] == 'M') return ifBMP;
    if (data.size() >= 6 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') return ifGIF;
    // An enhanced metafile starts with its header record (type 1) and has " EMF" at offset 40.
    if (data.size() >= 44 && at(0) == 1 && at(1) == 0 && at(2) == 0 && at(3) == 0 && at(40) == ' ' && at(41) == 'E' &&
        at(42) == 'M' && at(43) == 'F')
        return ifEMF;
    // A placeable Windows metafile, or a bare one (type 1 or 2, header size 9 words).
    if (data.size() >= 22 && at(0) == 0xD7 && at(1) == 0xCD && at(2) == 0xC6 && at(3) == 0x9A) return ifWMF;
    if (data.size() >= 18 && (at(0) == 1 || at(0) == 2) && at(1) == 0 && at(2) == 9 && at(3) == 0) return ifWMF;
    return ifNone;
}

// ---- TReportImage --------------------------------------------------------------------------------

// The decoded pictures of all images kept within this many bytes of pixels (the most recently
// used always stays): a report of many distinct pictures keeps only those being drawn.
constexpr std::size_t kDecodedBudget = 256u << 20;

// One block per non-empty byte buffer, shared by every copy of the image; the destructor drops its
// decoded picture under the list lock, so the list never holds a pointer to a destroyed block.
struct TReportImage::Shared {
    explicit Shared(std::vector<std::uint8_t> bytes) : Bytes(std::move(bytes)) {}
    ~Shared() {
        std::lock_guard lock(Recent().Lock);
        DropDecoded();
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    // The decoded pictures, the most recently used first, and their pixels' bytes.
    struct Recency {
        std::mutex Lock;
        std::list<Shared*> Used;
        std::size_t Bytes = 0;
    };
    // Never destroyed: images of documents held in statics outlive every other static.
    static Recency& Recent() {
        static Recency* recent = new Recency;
        return *recent;
    }

    // The decoded picture, made the most recently used; null when it is not decoded. Under the lock.
    std::shared_ptr<const VclImage> Touch() {
        // Splicing moves the node to the front without invalidating Place, so the stored iterator
        // stays valid.
        if (!Image) return nullptr;
        Recency& recent = Recent();
        recent.Used.splice(recent.Used.begin(), recent.Used, Place);
        return Image;
    }
    // Keeps the picture as the most recently used, and drops the least recently used ones beyond the
    // budget. Under the lock.
    void Keep(std::shared_ptr<const VclImage> image) {
        Recency& recent = Recent();
        Image = std::move(image);
        recent.Used.push_front(this);
        Place = recent.Used.begin();
        recent.Bytes += PixelBytes(*Image);
        while (recent.Bytes > kDecodedBudget && recent.Used.back() != this) recent.Used.back()->DropDecoded();
    }
    // Under the lock.
    void DropDecoded() {
        // Callers that still hold the shared_ptr keep their picture alive; only the list and its
        // byte count let go of it.
        if (!Image) return;
        Recency& recent = Recent();
        recent.Bytes -= PixelBytes(*Image);
        recent.Used.erase(Place);
        Image.reset();
    }
    static std::size_t PixelBytes(const QImage& image) { return static_cast<std::size_t>(image.sizeInBytes()); }

    const std::vector<std::uint8_t> Bytes;
    std::mutex Decoding;  // one thread decodes, the others wait for its picture
    std::shared_ptr<const VclImage> Image;  // decoded; under Recent().Lock
    std::list<Shared*>::iterator Place;     // in Recent().Used while Image is set
};

// Empty bytes make no block: Bytes() then returns a static empty vector and Decoded() a new
// default picture.
TReportImage::TReportImage(std::vector<std::uint8_t> bytes) {
    if (!bytes.empty()) FShared = std::make_shared<Shared>(std::move(bytes));
}

const std::vector<std::uint8_t>& TReportImage::Bytes() const {
    static const std::vector<std::uint8_t> none;
    return FShared ? FShared->Bytes : none;
}

// Two images are equal when they share a block or hold equal bytes, so two empty images are equal.
bool TReportImage::operator==(const TReportImage& other) const {
    return FShared == other.FShared || Bytes() == other.Bytes();
}

// Checks the cache under the list lock, then takes this image's Decoding mutex and checks again,
// since another thread may have decoded it while this one waited. Decoding runs without the list
// lock, so other images stay usable meanwhile; the lock order is always Decoding before the list
// lock.
std::shared_ptr<const VclImage> TReportImage::Decoded() const {
    if (!FShared) return std::make_shared<const VclImage>();
    Shared::Recency& recent = Shared::Recent();
    {
        std::lock_guard lock(recent.Lock);
        if (auto image = FShared->Touch()) return image;
    }
    std::lock_guard decoding(FShared->Decoding);
    {
        std::lock_guard lock(recent.Lock);
        if (auto image = FShared->Touch()) return image;
    }
    QImage image;
    const std::vector<std::uint8_t>& bytes = FShared->Bytes;
    // loadFromData takes an int length, so larger buffers are not passed to it; they and
    // undecodable bytes both become an empty QImage.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX) || !image.loadFromData(bytes.data(), static_cast<int>(bytes.size())))
        image = QImage();
    auto decoded = std::make_shared<const VclImage>(image.convertToFormat(QImage::Format_RGB32));
    std::lock_guard lock(recent.Lock);
    FShared->Keep(decoded);
    return decoded;
}

// Adds the placed offset of each parent in turn, so the result is in page coordinates. A cell at
// index 1 of its row, in a table whose columns are 40, 60 and 80 wide, with ColSpan 2, gets left
// 40 and width 140; its height sums RowSpan table rows from its own row down.
TReportBounds PlacedBounds(const TReportObject& object) {
    TReportBounds b = object.Bounds;
    const TReportObject* parent = object.Parent();
    if (parent && parent->Kind() == rkTableRow && parent->Parent()) {
        // A cell stands in its row at the sum of the widths of the columns before it.
        const TReportObject* table = parent->Parent();
        std::vector<double> widths;
        for (const auto& child : table->Children)
            if (child->Kind() == rkTableColumn) widths.push_back(child->Bounds.Width);
        std::size_t column = 0;
        while (column < parent->Children.size() && parent->Children[column].get() != &object) ++column;
        double left = 0;
        for (std::size_t i = 0; i < column && i < widths.size(); ++i) left += widths[i];
        int span = 1;
        if (const String* s = FindProp(object.Props, "ColSpan")) span = std::max(1, StrToIntDef(*s, 1));
        double width = 0;
        for (std::size_t i = column; i < column + static_cast<std::size_t>(span) && i < widths.size(); ++i)
            width += widths[i];
        int rowSpan = 1;
        if (const String* s = FindProp(object.Props, "RowSpan")) rowSpan = std::max(1, StrToIntDef(*s, 1));
        double height = 0;
        bool counting = false;
        for (const auto& row : table->Children) {
            if (row.get() == parent) counting = true;
            if (counting && row->Kind() == rkTableRow && rowSpan-- > 0) height += row->Bounds.Height;
        }
        b = TReportBounds{left, 0, width, height};
    } else if (object.Kind() == rkTableRow && parent) {
        double top = 0;
        for (const auto& row : parent->Children) {
            if (row.get() == &object) break;
            if (row->Kind() == rkTableRow) top += row->Bounds.Height;
        }
        double width = 0;
        for (const auto& child : parent->Children)
            if (child->Kind() == rkTableColumn) width += child->Bounds.Width;
        b = TReportBounds{0, top, width, object.Bounds.Height};
    } else if (object.Kind() == rkTableColumn) {
        // A column is returned with default bounds and gets no parent offset.
        return TReportBounds{};
    }
    if (parent) {
        const TReportBounds p = PlacedBounds(*parent);
        b.Left += p.Left;
        b.Top += p.Top;
    }
    return b;
}

// Only objects directly on the page are taken as bands; nested bands are not looked for.
std::vector<TReportObject*> PageBands(const TReportPage& page) {
    std::vector<TReportObject*> bands;
    for (const auto& object : page.Objects())
        if (object->Kind() == rkBand) bands.push_back(object.get());
    return bands;
}

// Uses half-open ranges from Top up to Top + Height; among overlapping bands the one starting
// lowest wins, so bands 0–100 and 50–80 give the second for top 60.
TReportObject* BandAt(const std::vector<TReportObject*>& bands, double top) {
    TReportObject* found = nullptr;
    for (TReportObject* band : bands)
        if (top >= band->Bounds.Top && top < band->Bounds.Top + band->Bounds.Height &&
            (!found || band->Bounds.Top > found->Bounds.Top))
            found = band;
    return found;
}

void ForEachObject(const std::vector<std::unique_ptr<TReportObject>>& objects,
                   const std::function<void(TReportObject&)>& visit) {
    // Visits in preorder: each object before its children.
    for (const auto& object : objects) {
        visit(*object);
        ForEachObject(object->Children, visit);
    }
}

// ---- TReportPage ---------------------------------------------------------------------------------

TReportPage::TReportPage(const TReportPage& other)
    : ClassName(other.ClassName), Name(other.Name), PaperWidth(other.PaperWidth), PaperHeight(other.PaperHeight),
      PaperSize(other.PaperSize), LeftMargin(other.LeftMargin), TopMargin(other.TopMargin),
      RightMargin(other.RightMargin), BottomMargin(other.BottomMargin), Orientation(other.Orientation),
      Font(other.Font), Props(other.Props), Nodes(other.Nodes), Source(other.Source), FBuilder(other.FBuilder) {
    if (FBuilder) return;  // the copy is built from the same file when it is first looked at
    FObjects.reserve(other.FObjects.size());
    for (const auto& object : other.FObjects) Add(object->Clone());
}

// Copies first, then move-assigns the copy, so a throwing copy leaves this page unchanged.
TReportPage& TReportPage::operator=(const TReportPage& other) {
    if (this != &other) {
        TReportPage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Equal builders count as equal objects without building either page; otherwise Objects() builds
// both before comparing. Props and Source take no part.
bool TReportPage::operator==(const TReportPage& other) const {
    return ClassName == other.ClassName && Name == other.Name && PaperWidth == other.PaperWidth &&
           PaperHeight == other.PaperHeight && PaperSize == other.PaperSize && LeftMargin == other.LeftMargin &&
           TopMargin == other.TopMargin && RightMargin == other.RightMargin && BottomMargin == other.BottomMargin &&
           Orientation == other.Orientation && Font == other.Font && Nodes == other.Nodes &&
           ((FBuilder && FBuilder == other.FBuilder) || SameObjects(Objects(), other.Objects()));
}

// The first access runs the builder; later accesses return the built objects.
std::vector<std::unique_ptr<TReportObject>>& TReportPage::Objects() {
    if (FBuilder) Build();
    return FObjects;
}

const std::vector<std::unique_ptr<TReportObject>>& TReportPage::Objects() const {
    if (FBuilder) Build();
    return FObjects;
}

// Drops the current objects so that the page is rebuilt by the new builder on its next access.
void TReportPage::SetBuilder(std::shared_ptr<const TReportPageBuilder> builder) {
    FObjects.clear();
    FBuilder = std::move(builder);
}

// Moving the builder out first lets the builder's own Objects() calls return the objects directly
// instead of running Build again. When building throws, the builder is already gone, so the page
// stays empty afterwards and is not built again.
void TReportPage::Build() const {
    // The page counts as built from here on: the builder adds the objects through Objects().
    std::shared_ptr<const TReportPageBuilder> builder = std::move(FBuilder);
    FBuilder.reset();
    try {
        builder->Build(const_cast<TReportPage&>(*this));
    } catch (...) {
        // The loader checked the page, so this is not the file's doing; the page stays empty
        // rather than half made, and says why once.
        FObjects.clear();
        throw;
    }
}

bool TReportPage::Remove(const TReportObject* object) { return RemoveFrom(Objects(), object); }

// Asks the builder for the count while the page is unbuilt, so counting never builds a page.
int TReportPage::ObjectCount() const {
    return FBuilder ? FBuilder->ObjectCount() : static_cast<int>(CountIn(FObjects));
}

// May build the page, since it goes through Objects().
TReportObject* TReportPage::FindObject(const String& name) const {
    return name.empty() ? nullptr : FindIn(Objects(), name);
}

// ---- TReportDocument -----------------------------------------------------------------------------

bool TReportDocument::operator==(const TReportDocument& other) const {
    // Compares the pages alone; the other document fields take no part.
    return Pages == other.Pages;
}

TReportPage& TReportDocument::AddPage() { return Pages.emplace_back(); }

// ObjectsInFile goes back to -1 rather than 0.
void TReportDocument::Clear() {
    Pages.clear();
    RootName.clear();
    RootProps.clear();
    Nodes.clear();
    Tail.clear();
    TextForm = {};
    Pictures.reset();
    Base.reset();
    ObjectsInFile = -1;
    Warnings.clear();
}

std::int64_t TReportDocument::ObjectCount() const {
    std::int64_t count = 0;
    for (const auto& page : Pages) count += page.ObjectCount();
    return count;
}

// Returns the match from the first page in order that has one, building pages as it searches;
// pageIndex is set to -1 when no page has the name.
TReportObject* TReportDocument::FindObject(const String& name, int* pageIndex) const {
    for (std::size_t i = 0; i < Pages.size(); ++i)
        if (TReportObject* object = Pages[i].FindObject(name)) {
            if (pageIndex) *pageIndex = static_cast<int>(i);
            return object;
        }
    if (pageIndex) *pageIndex = -1;
    return nullptr;
}
