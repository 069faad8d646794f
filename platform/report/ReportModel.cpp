#include "report/ReportModel.h"

#include "vcl/SysUtils.h"

namespace {

template <class T>
const T& As(const TReportObject& object) {
    return static_cast<const T&>(object);
}

}  // namespace

bool TReportObject::Equals(const TReportObject& other) const {
    return FKind == other.FKind && Name == other.Name && Bounds == other.Bounds && Color == other.Color &&
           Frame == other.Frame && Restrictions == other.Restrictions && Tag == other.Tag;
}

std::unique_ptr<TReportObject> TReportText::Clone() const { return std::make_unique<TReportText>(*this); }

bool TReportText::Equals(const TReportObject& other) const {
    if (!TReportObject::Equals(other)) return false;
    const auto& o = As<TReportText>(other);
    return Text == o.Text && Font == o.Font && HAlign == o.HAlign && VAlign == o.VAlign && WordWrap == o.WordWrap;
}

std::unique_ptr<TReportObject> TReportCheckBox::Clone() const { return std::make_unique<TReportCheckBox>(*this); }

bool TReportCheckBox::Equals(const TReportObject& other) const {
    if (!TReportObject::Equals(other)) return false;
    const auto& o = As<TReportCheckBox>(other);
    return Checked == o.Checked && CheckColor == o.CheckColor;
}

std::unique_ptr<TReportObject> TReportLine::Clone() const { return std::make_unique<TReportLine>(*this); }

bool TReportLine::Equals(const TReportObject& other) const {
    return TReportObject::Equals(other) && Diagonal == As<TReportLine>(other).Diagonal;
}

std::unique_ptr<TReportObject> TReportShape::Clone() const { return std::make_unique<TReportShape>(*this); }

bool TReportShape::Equals(const TReportObject& other) const {
    return TReportObject::Equals(other) && Shape == As<TReportShape>(other).Shape;
}

std::unique_ptr<TReportObject> TReportPicture::Clone() const { return std::make_unique<TReportPicture>(*this); }

bool TReportPicture::Equals(const TReportObject& other) const {
    if (!TReportObject::Equals(other)) return false;
    const auto& o = As<TReportPicture>(other);
    return Image == o.Image && Stretched == o.Stretched && KeepAspectRatio == o.KeepAspectRatio;
}

TImageFormat DetectImageFormat(const std::vector<std::uint8_t>& data) {
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() >= sizeof png && std::equal(std::begin(png), std::end(png), data.begin())) return ifPNG;
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ifJPEG;
    if (data.size() >= 14 && data[0] == 'B' && data[1] == 'M') return ifBMP;
    return ifNone;
}

// ---- TReportPage ---------------------------------------------------------------------------------

TReportPage::TReportPage(const TReportPage& other)
    : Name(other.Name), PaperWidth(other.PaperWidth), PaperHeight(other.PaperHeight), PaperSize(other.PaperSize),
      LeftMargin(other.LeftMargin), TopMargin(other.TopMargin), RightMargin(other.RightMargin),
      BottomMargin(other.BottomMargin), Orientation(other.Orientation) {
    Objects.reserve(other.Objects.size());
    for (const auto& object : other.Objects) Objects.push_back(object->Clone());
}

TReportPage& TReportPage::operator=(const TReportPage& other) {
    if (this != &other) {
        TReportPage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool TReportPage::operator==(const TReportPage& other) const {
    if (Name != other.Name || PaperWidth != other.PaperWidth || PaperHeight != other.PaperHeight ||
        PaperSize != other.PaperSize || LeftMargin != other.LeftMargin || TopMargin != other.TopMargin ||
        RightMargin != other.RightMargin || BottomMargin != other.BottomMargin || Orientation != other.Orientation ||
        Objects.size() != other.Objects.size())
        return false;
    for (std::size_t i = 0; i < Objects.size(); ++i)
        if (!Objects[i]->Equals(*other.Objects[i])) return false;
    return true;
}

TReportObject* TReportPage::FindObject(const String& name) const {
    if (name.empty()) return nullptr;
    for (const auto& object : Objects)
        if (SameText(object->Name, name)) return object.get();
    return nullptr;
}

// ---- TReportDocument -----------------------------------------------------------------------------

TReportPage& TReportDocument::AddPage() { return Pages.emplace_back(); }

std::int64_t TReportDocument::ObjectCount() const {
    std::int64_t count = 0;
    for (const auto& page : Pages) count += page.ObjectCount();
    return count;
}

TReportObject* TReportDocument::FindObject(const String& name, int* pageIndex) const {
    for (std::size_t i = 0; i < Pages.size(); ++i)
        if (TReportObject* object = Pages[i].FindObject(name)) {
            if (pageIndex) *pageIndex = static_cast<int>(i);
            return object;
        }
    if (pageIndex) *pageIndex = -1;
    return nullptr;
}
