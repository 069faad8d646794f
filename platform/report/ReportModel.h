// The page model shared by both report generators.
//
// A document is a list of pages; a page holds objects; an object may hold objects of its own
// (a band holds the views printed with it, a table its columns and rows, a row its cells). Every
// kind a real file of either generation holds has a place: text (memo), check box, line, shape,
// picture, band, gradient, bar code (linear and 2D), rich text, table, chart, sub-report,
// cross-tab, OLE object, and "other" for a kind this model does not know, which is drawn as its
// frame and kept whole.
//
// Nothing a file holds is lost. Each page and object keeps, besides its typed fields:
//   Props      every attribute exactly as the file wrote it (name and text, in file order); the
//              typed fields are what the loader made of them. A writer writes Props back and
//              replaces only the values whose typed field the user changed. A binary format keeps
//              its undecoded bytes here the same way (a name of its own choosing, raw bytes). A
//              text format's loader keeps beside a value the bytes the file spelled it with, where
//              its writer would spell it otherwise (TReportProps::Spelling).
//   Nodes      child elements that are not report objects (formats, highlights, data bands'
//              settings ...), each with its position among the object children (Before).
//   ClassName  the generator's class (TfrxSysMemoView, TfrxMasterData, TfrDBTextView ...); a
//              kind covers several classes.
// and the document keeps its root's attributes, the sections beside the pages (data sets,
// variables, dialog pages; a prepared report's outline, dictionary, picture cache ...) and any
// text after the root element.
//
// Pages built on first use: a page read from a file may leave its objects to be made when they are
// first asked for (Objects()); its own fields are read at once. A prepared report's pages are read
// so, which makes opening a long report cost little more than parsing its file: the loader checks
// every page as it reads it, so building one later cannot fail on what the file holds.
//
// Derived objects: a prepared page's object is made from an object of the report's source pages
// and its file says only what differs; an inherited template's object is made from the parent
// report's object. Such an object points to that object (Source), its Props are only what the file
// said beyond it, and its typed fields are complete (the source's values with the differences
// applied), so drawing and editing never look at Source. The documents the sources live in are
// kept, immutable and shared, as the document's Base.
//
// Units are those of the 4.x generator: paper sizes and margins in millimetres, object bounds in
// pixels at 96 dpi relative to the parent (the page's printable area for top-level objects, the
// band for a band's objects). PlacedBounds gives any object's place on the page. The model is plain
// data: pages copy deeply and compare field by field.
#pragma once

#include "vcl/Graphics.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// The generators' error: a report file that cannot be read or written.
class EReportError : public Exception {
public:
    using Exception::Exception;
};

// A Pascal-style set over a small enumeration (at most 32 members).
template <class E>
class TReportSet {
public:
    constexpr TReportSet() = default;
    constexpr TReportSet(E member) : FBits(1u << member) {}
    constexpr TReportSet(std::initializer_list<E> members) {
        for (E m : members) FBits |= 1u << m;
    }
    static constexpr TReportSet FromBits(unsigned bits) {
        TReportSet s;
        s.FBits = bits;
        return s;
    }
    constexpr unsigned Bits() const { return FBits; }
    constexpr bool contains(E member) const { return (FBits & (1u << member)) != 0; }
    constexpr bool empty() const { return FBits == 0; }
    constexpr TReportSet operator+(TReportSet other) const { return FromBits(FBits | other.FBits); }
    constexpr TReportSet operator|(TReportSet other) const { return FromBits(FBits | other.FBits); }
    constexpr TReportSet operator-(TReportSet other) const { return FromBits(FBits & ~other.FBits); }
    constexpr TReportSet operator*(TReportSet other) const { return FromBits(FBits & other.FBits); }
    TReportSet& operator+=(TReportSet other) {
        FBits |= other.FBits;
        return *this;
    }
    TReportSet& operator-=(TReportSet other) {
        FBits &= ~other.FBits;
        return *this;
    }
    constexpr bool operator==(const TReportSet&) const = default;

private:
    unsigned FBits = 0;
};

enum TPrinterOrientation { poPortrait, poLandscape };

// The sides of an object's frame.
enum TFrameSide { ftLeft, ftRight, ftTop, ftBottom };
using TFrameSides = TReportSet<TFrameSide>;
inline constexpr TFrameSides ftAllSides = {ftLeft, ftRight, ftTop, ftBottom};
enum TFrameStyle { fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot, fsSquare };

enum THAlign { haLeft, haRight, haCenter, haBlock };
enum TVAlign { vaTop, vaBottom, vaCenter };

// What a designer or viewer may not do with an object.
enum TObjectRestriction { rfDontModify, rfDontSize, rfDontMove, rfDontDelete, rfDontEdit };
using TObjectRestrictions = TReportSet<TObjectRestriction>;

enum TShapeKind { skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2 };
enum TCheckStyle { csCross, csCheck, csLineCross, csPlus };
enum TGradientStyle { gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter };

enum TReportObjectKind {
    rkText, rkCheckBox, rkLine, rkShape, rkPicture, rkBand, rkGradient, rkBarCode, rkRichText, rkTable,
    rkTableColumn, rkTableRow, rkChart, rkSubreport, rkCrossTab, rkOLE, rkOther
};

// Buttons of both generators' preview windows (each uses its own part of the list).
enum TPreviewButton {
    pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools, pbEdit,
    pbNavigator, pbExportQuick, pbNoClose, pbNoFullScreen, pbNoEmail, pbHelp, pbExit
};
using TPreviewButtons = TReportSet<TPreviewButton>;

// ---- Limits every loader enforces, so that a hostile file cannot exhaust memory -------------------

constexpr std::int64_t kReportMaxFileSize = 256ll << 20;
constexpr int kReportMaxPages = 100000;
constexpr int kReportMaxObjectsPerPage = 100000;
constexpr std::int64_t kReportMaxObjects = 1000000;
constexpr int kReportMaxDepth = 64;  // objects within objects
constexpr std::size_t kReportMaxNameLength = 1024;
constexpr std::size_t kReportMaxTextLength = 1u << 20;
constexpr std::size_t kReportMaxPictureBytes = 64u << 20;
constexpr double kReportMaxCoordinate = 1.0e6;  // pixels, either sign
constexpr double kReportMaxPaperSize = 10000;   // millimetres
constexpr double kReportMaxFrameWidth = 1000;   // pixels
constexpr int kReportMaxFontHeight = 2000;      // pixels, either sign

// ---- Kept data -----------------------------------------------------------------------------------

// The bytes a file spelled an attribute's value with, and the value they were read as.
struct TReportSpelling {
    String Name;
    String Value;
    String Bytes;
};

// Attributes as a file wrote them: name and text, in file order. Where the file spelled a value
// otherwise than its writer spells it (another form of character reference, a byte of a code page
// among UTF-8 text), the loader keeps the file's bytes of it beside: the writer writes them back
// for as long as the attribute holds the value read. Copies share the spellings, which are not
// compared; a copy as the plain vector drops them.
class TReportProps : public std::vector<std::pair<String, String>> {
public:
    using vector::vector;
    // The file's bytes of the value of the attribute of that name, while it is the value they
    // were read as; null when the file spelled it as its writer does or it changed since.
    const String* Spelling(std::string_view name, std::string_view value) const {
        return FSpellings ? Spelled(name, value) : nullptr;
    }
    void KeepSpellings(std::vector<TReportSpelling> spellings);

private:
    const String* Spelled(std::string_view name, std::string_view value) const;
    std::shared_ptr<const std::vector<TReportSpelling>> FSpellings;
};
// The value of the first attribute of that name; null when absent.
const String* FindProp(const TReportProps& props, std::string_view name);
// Replaces the value of the first attribute of that name, or appends the attribute.
void SetProp(TReportProps& props, std::string_view name, const String& value);

// How a file wrote its texts, which its writer writes changed and new ones alike; a document made
// here has the defaults.
struct TReportTextForm {
    int CodePage = 0;       // the Windows code page the texts are in; 0 for UTF-8
    int StrayCodePage = 0;  // that of bytes among UTF-8 texts (a printer's name in 1252 ...); 0 for none
    bool NumericReferences = false;  // characters that must be escaped written as &#34;, not &quot;
};

// An element kept as read: its name, attributes, text and children. Before is its position among
// the report objects (or pages) of its parent: the number of them written before it.
struct TReportNode {
    String Name;
    TReportProps Props;
    String Text;
    std::vector<TReportNode> Children;
    int Before = 0;
    bool operator==(const TReportNode&) const = default;
};

// ---- Objects -------------------------------------------------------------------------------------

struct TReportBounds {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool operator==(const TReportBounds&) const = default;
};

struct TReportFrame {
    TFrameSides Sides;
    double Width = 1;
    TColor Color = clBlack;
    TFrameStyle Style = fsSolid;
    bool operator==(const TReportFrame&) const = default;
};

struct TReportFont {
    String Name = "Arial";
    int Height = -13;  // as TFont::Height: negative pixels of the character height at 96 dpi
    TFontStyles Style;
    TColor Color = clBlack;
    int Charset = 1;  // DEFAULT_CHARSET
    bool operator==(const TReportFont&) const = default;
};

class TReportPage;

// What every object has. Color is the fill (clNone: transparent). A line draws with its frame's
// colour and width; a shape's outline is its frame's colour and width, whatever the sides.
class TReportObject {
public:
    virtual ~TReportObject() = default;
    TReportObjectKind Kind() const { return FKind; }

    // A copy with kept data and Source, and copies of the children unless withChildren is false;
    // the copy has no parent.
    std::unique_ptr<TReportObject> Clone(bool withChildren = true) const;
    // Takes the fields and Source of an object of the same kind, not its children nor kept data.
    virtual void AssignFields(const TReportObject& other) = 0;
    // What an object made from this one starts as: its fields, no children, no kept data, and this
    // object as its Source.
    std::unique_ptr<TReportObject> Derive() const;
    // Same kind, class and every field equal, kept nodes and children included. Props, Parent and
    // Source are not compared: Props record how a file spelled the values the fields hold.
    virtual bool Equals(const TReportObject& other) const;

    // The object that holds this one; null for a page's top-level objects.
    TReportObject* Parent() const { return FParent; }
    // Takes the child and answers it.
    template <class T>
    T* Add(std::unique_ptr<T> child) {
        T* raw = child.get();
        child->FParent = this;
        Children.push_back(std::move(child));
        return raw;
    }
    // Removes the child (and everything in it); false when it is not a child of this object.
    bool Remove(const TReportObject* child);
    // The first object of that name in this object's children and theirs, ignoring ASCII case.
    TReportObject* FindChild(const String& name) const;
    // This object's children, their children and so on (not the object itself).
    std::int64_t DescendantCount() const;

    String ClassName;  // the generator's class; "" for the kind's usual class
    String Name;
    TReportBounds Bounds;
    TColor Color = clNone;
    TReportFrame Frame;
    TObjectRestrictions Restrictions;
    int Tag = 0;
    bool Visible = true;
    std::vector<std::unique_ptr<TReportObject>> Children;
    TReportProps Props;
    std::vector<TReportNode> Nodes;
    const TReportObject* Source = nullptr;  // see "Derived objects" above

protected:
    explicit TReportObject(TReportObjectKind kind) : FKind(kind) {}
    // Copy and assignment take the fields, not the children nor the kept data.
    TReportObject(const TReportObject& other);
    TReportObject& operator=(const TReportObject& other);
    // The object's copy without children.
    virtual std::unique_ptr<TReportObject> CloneAlone() const = 0;
    template <class T>
    std::unique_ptr<TReportObject> CloneAs() const {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    template <class T>
    void AssignAs(const TReportObject& other) {
        static_cast<T&>(*this) = static_cast<const T&>(other);
    }

private:
    friend class TReportPage;
    TReportObjectKind FKind;
    TReportObject* FParent = nullptr;
};

class TReportText : public TReportObject {
public:
    TReportText() : TReportObject(rkText) {}
    std::unique_ptr<TReportObject> CloneAlone() const override { return CloneAs<TReportText>(); }
    void AssignFields(const TReportObject& other) override { AssignAs<TReportText>(other); }
    bool Equals(const TReportObject& other) const override;

    String Text;  // lines separated by "\r\n" as the generators keep them
    TReportFont Font;
    THAlign HAlign = haLeft;
    TVAlign VAlign = vaTop;
    bool WordWrap = true;
    bool AllowHTMLTags = false;  // <b>, <i>, <u>, <s>, <sub>, <sup>, <font color=...> format the text
    double GapX = 2;             // inner padding, pixels
    double GapY = 1;
    double LineSpacing = 2;  // extra pixels between lines
    int Rotation = 0;        // degrees, counter-clockwise
};

class TReportCheckBox : public TReportObject {
public:
    TReportCheckBox() : TReportObject(rkCheckBox) {}
    std::unique_ptr<TReportObject> CloneAlone() const override { return CloneAs<TReportCheckBox>(); }
    void AssignFields(const TReportObject& other) override { AssignAs<TReportCheckBox>(other); }
    bool Equals(const TReportObject& other) const override;

    bool Checked = true;
    TColor CheckColor = clBlack;
    TCheckStyle CheckStyle = csCheck;
};

// A line from the top left corner of its bounds to the opposite one when diagonal (Width and
// Height may be negative), otherwise along the longer side.
class TReportLine : public TReportObject {
public:
    TReportLine() : TReportObject(rkLine) {}
    std::unique_ptr<TReportObject> CloneAlone() const override { return CloneAs<TReportLine>(); }
    void AssignFields(const TReportObject& other) override { AssignAs<TReportLine>(other); }
    bool Equals(const TReportObject& other) const override;

    bool Diagonal = false;
};

class TReportShape : public TReportObject {
public:
    TReportShape() : TReportObject(rkShape) {}
    std::unique_ptr<TReportObject> CloneAlone() const override { return CloneAs<TReportShape>(); }
    void AssignFields(const TReportObject& other) override { AssignAs<TReportShape>(other); }
    bool Equals(const TReportObject& other) const override;

    TShapeKind Shape = skRectangle;
};

enum TImageFormat { ifNone, ifPNG, ifJPEG, ifBMP, ifGIF, ifEMF, ifWMF };

// The format by the leading bytes; ifNone for empty or unknown data.
TImageFormat DetectImageFormat(const std::vector<std::uint8_t>& data);

// The file bytes of a picture, held once however many objects show it: copies share the bytes and
// the image decoded from them, both read-only, so a long report that shows one logo on every page
// holds it once. Giving an object other bytes gives it a copy of its own; the others keep theirs.
class TReportImage {
public:
    TReportImage() = default;
    // Implicit: the bytes are the picture.
    TReportImage(std::vector<std::uint8_t> bytes);

    const std::vector<std::uint8_t>& Bytes() const;
    bool Empty() const { return !FShared; }
    // Whether the two hold one copy of the bytes (two empty images do).
    bool Shares(const TReportImage& other) const { return FShared == other.FShared; }
    // The same bytes, shared or not.
    bool operator==(const TReportImage& other) const;

    // The picture in the bitmaps' 32-bit pixels, decoded on first use and shared by every copy; a
    // null image for bytes the toolkit cannot decode. Safe from several threads at once. Decoded
    // pictures stay while they fit a budget, the least recently used leaving first.
    std::shared_ptr<const VclImage> Decoded() const;

private:
    struct Shared;
    std::shared_ptr<Shared> FShared;  // null: no picture
};

class TReportPicture : public TReportObject {
public:
    TReportPicture() : TReportObject(rkPicture) {}
    std::unique_ptr<TReportObject> CloneAlone() const override { return CloneAs<TReportPicture>(); }
    void AssignFields(const TReportObject& other) override { AssignAs<TReportPicture>(other); }
    bool Equals(const TReportObject& other) const override;

    TImageFormat Format() const { return DetectImageFormat(Image.Bytes()); }

    TReportImage Image;  // the file bytes of the picture; empty: none
    bool Stretched = true;
    bool KeepAspectRatio = true;
    bool Center = false;
};

// A band: a strip of the page that the engine prints as often as its data asks. Its kind is its
// ClassName (TfrxMasterData, TfrxPageHeader ...). Objects without ParentFont take its font.
class TReportBand : public TReportObject {
public:
    TReportBand() : TReportObject(rkBand) {}
    std::unique_ptr<TReportObject> CloneAlone() const override { return CloneAs<TReportBand>(); }
    void AssignFields(const TReportObject& other) override { AssignAs<TReportBand>(other); }
    bool Equals(const TReportObject& other) const override;

    TReportFont Font;
    // A column of the page that crosses the other bands, printed across for each record.
    bool Vertical = false;
};

// A colour running from BeginColor to EndColor (Color for the two centred styles' middle).
class TReportGradient : public TReportObject {
public:
    TReportGradient() : TReportObject(rkGradient) {}
    std::unique_ptr<TReportObject> CloneAlone() const override { return CloneAs<TReportGradient>(); }
    void AssignFields(const TReportObject& other) override { AssignAs<TReportGradient>(other); }
    bool Equals(const TReportObject& other) const override;

    TColor BeginColor = clWhite;
    TColor EndColor = clGray;
    TGradientStyle Style = gsHorizontal;
};

// A linear or 2D bar code: BarType is the generator's name of the symbology (bcCode39,
// bcCodeEAN13, bcCodeQR ...); Text the data as the design or the prepared page holds it.
class TReportBarCode : public TReportObject {
public:
    TReportBarCode() : TReportObject(rkBarCode) {}
    std::unique_ptr<TReportObject> CloneAlone() const override { return CloneAs<TReportBarCode>(); }
    void AssignFields(const TReportObject& other) override { AssignAs<TReportBarCode>(other); }
    bool Equals(const TReportObject& other) const override;

    String BarType = "bcCode39";
    String Text = "12345678";
    bool ShowText = true;
    int Rotation = 0;
    double Zoom = 1;
    TReportFont Font;
};

class TReportRichText : public TReportObject {
public:
    TReportRichText() : TReportObject(rkRichText) {}
    std::unique_ptr<TReportObject> CloneAlone() const override { return CloneAs<TReportRichText>(); }
    void AssignFields(const TReportObject& other) override { AssignAs<TReportRichText>(other); }
    bool Equals(const TReportObject& other) const override;

    String Rtf;  // the document as RTF text
    double GapX = 2;
    double GapY = 1;
};

// Tables, their columns and rows (whose cells are text objects), charts, sub-reports, cross-tabs,
// OLE objects and unknown kinds: what they hold beyond the common fields is in Props and Nodes.
// A column's width is its Bounds.Width, a row's height its Bounds.Height.
class TReportOther : public TReportObject {
public:
    explicit TReportOther(TReportObjectKind kind = rkOther) : TReportObject(kind) {}
    void AssignFields(const TReportObject& other) override { AssignAs<TReportOther>(other); }

protected:
    std::unique_ptr<TReportObject> CloneAlone() const override { return CloneAs<TReportOther>(); }
};

// The object's place on its page (pixels from the top left corner of the printable area): its
// bounds moved by its parents', and a table cell's place in its table's grid.
TReportBounds PlacedBounds(const TReportObject& object);
// The bands of a page (its top-level objects that are bands).
std::vector<TReportObject*> PageBands(const TReportPage& page);
// Of the bands, the one whose strip holds that height of the page (pixels from the printable
// area's top); of several, the one starting lowest; null when none does. An object belongs to the
// band that holds its top edge.
TReportObject* BandAt(const std::vector<TReportObject*>& bands, double top);
// Visits the objects of a list and everything inside them, parents before their children.
void ForEachObject(const std::vector<std::unique_ptr<TReportObject>>& objects,
                   const std::function<void(TReportObject&)>& visit);

// ---- Pages and documents -------------------------------------------------------------------------

// What makes the objects of a page read but not yet built (see "Pages built on first use" above).
class TReportPageBuilder {
public:
    virtual ~TReportPageBuilder() = default;
    // Adds the page's objects to the page, which has none yet.
    virtual void Build(TReportPage& page) const = 0;
    // How many objects the page will hold, those inside others included.
    virtual int ObjectCount() const = 0;
};

class TReportPage {
public:
    TReportPage() = default;
    TReportPage(const TReportPage& other);
    TReportPage& operator=(const TReportPage& other);
    TReportPage(TReportPage&&) = default;
    TReportPage& operator=(TReportPage&&) = default;
    // Fields, kept nodes and objects equal; Props and Source are not compared.
    bool operator==(const TReportPage& other) const;

    // The top-level objects; a page not built yet is built here, on the first call of either form.
    std::vector<std::unique_ptr<TReportObject>>& Objects();
    const std::vector<std::unique_ptr<TReportObject>>& Objects() const;
    // Whether the objects are made; false for a page read whose objects nobody has asked for yet.
    bool Built() const { return !FBuilder; }
    // What will build the objects; null once they are built.
    const TReportPageBuilder* Builder() const { return FBuilder.get(); }
    // Leaves the objects of the page, which has none, to the builder until they are first asked for.
    void SetBuilder(std::shared_ptr<const TReportPageBuilder> builder);

    // Takes the object as a top-level object and answers it.
    template <class T>
    T* Add(std::unique_ptr<T> object) {
        T* raw = object.get();
        object->FParent = nullptr;
        Objects().push_back(std::move(object));
        return raw;
    }
    // Removes the object wherever it is on the page; false when it is not on it.
    bool Remove(const TReportObject* object);
    // Top-level objects and those inside them.
    int ObjectCount() const;
    // The first object of that name anywhere on the page, ignoring ASCII case; null when none.
    TReportObject* FindObject(const String& name) const;

    String ClassName;  // "" for TfrxReportPage
    String Name;
    double PaperWidth = 210;
    double PaperHeight = 297;
    int PaperSize = 9;  // the printer's paper code; 9 is A4
    double LeftMargin = 10;
    double TopMargin = 10;
    double RightMargin = 10;
    double BottomMargin = 10;
    TPrinterOrientation Orientation = poPortrait;
    TReportFont Font;  // what bands and objects with ParentFont take
    TReportProps Props;
    std::vector<TReportNode> Nodes;
    const TReportPage* Source = nullptr;

private:
    void Build() const;
    mutable std::vector<std::unique_ptr<TReportObject>> FObjects;
    mutable std::shared_ptr<const TReportPageBuilder> FBuilder;
};

// The pictures a prepared report keeps once for all its pages, shared with the objects that show them.
using TReportPictures = std::vector<TReportImage>;

class TReportDocument {
public:
    // The pages compare equal (what the document shows); kept sections are not compared.
    bool operator==(const TReportDocument& other) const;

    int PageCount() const { return static_cast<int>(Pages.size()); }
    TReportPage& AddPage();
    // Pages and everything kept beside them.
    void Clear();
    std::int64_t ObjectCount() const;
    // The first object of that name on any page, ignoring ASCII case; pageIndex gets its page.
    TReportObject* FindObject(const String& name, int* pageIndex = nullptr) const;

    std::vector<TReportPage> Pages;
    String RootName;        // the root element ("" for the format's usual one)
    TReportProps RootProps; // the report's own attributes
    std::vector<TReportNode> Nodes;  // sections beside the pages; Before counts pages
    String Tail;            // text after the root element, as the file's bytes had it (UTF-16 as UTF-8)
    TReportTextForm TextForm;  // how the file wrote its texts
    // Pictures a prepared report keeps once for all pages (its picture cache); null for none. Shared
    // with the pages not built yet, which take their pictures from it.
    std::shared_ptr<const TReportPictures> Pictures;
    // The documents that Source pointers lead into: a prepared report's source pages, an inherited
    // template's parent.
    std::shared_ptr<const TReportDocument> Base;
    // Report objects the file held, as its loader counted them; -1 for a document made in code.
    std::int64_t ObjectsInFile = -1;
    // What the loader could not do although the file opened (an inherited template's parent that
    // is missing ...), in Russian, for whoever shows the document to the user to tell once.
    std::vector<String> Warnings;
};
