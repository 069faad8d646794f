// The page model shared by both report generators: a document of pages, each holding text,
// check-box, line, shape and picture objects.
//
// Units are those of the 4.x generator: paper sizes and margins in millimetres, object bounds in
// pixels at 96 dpi, measured from the top left corner of the page's printable area (inside the
// margins). The model is plain data: pages copy deeply and compare field by field.
#pragma once

#include "vcl/Graphics.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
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

enum THAlign { haLeft, haRight, haCenter, haBlock };
enum TVAlign { vaTop, vaBottom, vaCenter };

// What a designer or viewer may not do with an object.
enum TObjectRestriction { rfDontModify, rfDontSize, rfDontMove, rfDontDelete, rfDontEdit };
using TObjectRestrictions = TReportSet<TObjectRestriction>;

enum TShapeKind { skRectangle, skRoundRectangle, skEllipse };

enum TReportObjectKind { rkText, rkCheckBox, rkLine, rkShape, rkPicture };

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
constexpr std::size_t kReportMaxNameLength = 1024;
constexpr std::size_t kReportMaxTextLength = 1u << 20;
constexpr std::size_t kReportMaxPictureBytes = 64u << 20;
constexpr double kReportMaxCoordinate = 1.0e6;  // pixels, either sign
constexpr double kReportMaxPaperSize = 10000;   // millimetres
constexpr double kReportMaxFrameWidth = 1000;   // pixels
constexpr int kReportMaxFontHeight = 2000;      // pixels, either sign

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
    bool operator==(const TReportFrame&) const = default;
};

struct TReportFont {
    String Name = "Arial";
    int Height = -13;  // as TFont::Height: negative pixels of the character height at 96 dpi
    TFontStyles Style;
    TColor Color = clBlack;
    bool operator==(const TReportFont&) const = default;
};

// What every object has. Color is the fill (clNone: transparent). A line draws with its frame's
// colour and width; a shape's outline is its frame's colour and width, whatever the sides.
class TReportObject {
public:
    virtual ~TReportObject() = default;
    TReportObjectKind Kind() const { return FKind; }

    virtual std::unique_ptr<TReportObject> Clone() const = 0;
    // Same kind and every field equal.
    virtual bool Equals(const TReportObject& other) const;

    String Name;
    TReportBounds Bounds;
    TColor Color = clNone;
    TReportFrame Frame;
    TObjectRestrictions Restrictions;
    int Tag = 0;

protected:
    explicit TReportObject(TReportObjectKind kind) : FKind(kind) {}
    TReportObject(const TReportObject&) = default;
    TReportObject& operator=(const TReportObject&) = default;

private:
    TReportObjectKind FKind;
};

class TReportText : public TReportObject {
public:
    TReportText() : TReportObject(rkText) {}
    std::unique_ptr<TReportObject> Clone() const override;
    bool Equals(const TReportObject& other) const override;

    String Text;  // lines separated by "\r\n" as the generators keep them
    TReportFont Font;
    THAlign HAlign = haLeft;
    TVAlign VAlign = vaTop;
    bool WordWrap = true;
};

class TReportCheckBox : public TReportObject {
public:
    TReportCheckBox() : TReportObject(rkCheckBox) {}
    std::unique_ptr<TReportObject> Clone() const override;
    bool Equals(const TReportObject& other) const override;

    bool Checked = true;
    TColor CheckColor = clBlack;
};

// A line from the top left to the bottom right corner of its bounds when diagonal, otherwise
// along the longer side (Width or Height zero).
class TReportLine : public TReportObject {
public:
    TReportLine() : TReportObject(rkLine) {}
    std::unique_ptr<TReportObject> Clone() const override;
    bool Equals(const TReportObject& other) const override;

    bool Diagonal = false;
};

class TReportShape : public TReportObject {
public:
    TReportShape() : TReportObject(rkShape) {}
    std::unique_ptr<TReportObject> Clone() const override;
    bool Equals(const TReportObject& other) const override;

    TShapeKind Shape = skRectangle;
};

enum TImageFormat { ifNone, ifPNG, ifJPEG, ifBMP };

// The format by the leading bytes; ifNone for empty or unknown data.
TImageFormat DetectImageFormat(const std::vector<std::uint8_t>& data);

class TReportPicture : public TReportObject {
public:
    TReportPicture() : TReportObject(rkPicture) {}
    std::unique_ptr<TReportObject> Clone() const override;
    bool Equals(const TReportObject& other) const override;

    TImageFormat Format() const { return DetectImageFormat(Image); }

    std::vector<std::uint8_t> Image;  // the file bytes of a PNG, JPEG or BMP picture; empty: none
    bool Stretched = true;
    bool KeepAspectRatio = true;
};

// ---- Pages and documents -------------------------------------------------------------------------

class TReportPage {
public:
    TReportPage() = default;
    TReportPage(const TReportPage& other);
    TReportPage& operator=(const TReportPage& other);
    TReportPage(TReportPage&&) = default;
    TReportPage& operator=(TReportPage&&) = default;
    bool operator==(const TReportPage& other) const;

    // Takes the object and answers it.
    template <class T>
    T* Add(std::unique_ptr<T> object) {
        T* raw = object.get();
        Objects.push_back(std::move(object));
        return raw;
    }
    int ObjectCount() const { return static_cast<int>(Objects.size()); }
    // The first object of that name, ignoring ASCII case; null when none.
    TReportObject* FindObject(const String& name) const;

    String Name;
    double PaperWidth = 210;
    double PaperHeight = 297;
    int PaperSize = 9;  // the printer's paper code; 9 is A4
    double LeftMargin = 10;
    double TopMargin = 10;
    double RightMargin = 10;
    double BottomMargin = 10;
    TPrinterOrientation Orientation = poPortrait;
    std::vector<std::unique_ptr<TReportObject>> Objects;
};

struct TFrfReport;

class TReportDocument {
public:
    // Documents are equal when their pages are; the records kept for a writer do not count.
    bool operator==(const TReportDocument& other) const { return Pages == other.Pages; }

    int PageCount() const { return static_cast<int>(Pages.size()); }
    TReportPage& AddPage();
    void Clear() { Pages.clear(); }
    std::int64_t ObjectCount() const;
    // The first object of that name on any page, ignoring ASCII case; pageIndex gets its page.
    TReportObject* FindObject(const String& name, int* pageIndex = nullptr) const;

    std::vector<TReportPage> Pages;
    // The records of the 2.x file the document was read from; the 2.x writer takes from them what
    // the pages do not hold. Null for documents of other origins.
    std::shared_ptr<const TFrfReport> Frf;
};
