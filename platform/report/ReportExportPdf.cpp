// PDF through the toolkit's PDF writer: the renderer draws each page onto it, so text stays text
// in the fonts it was drawn with, which the writer embeds, and a picture shown on many pages is
// one image of the file, no larger than the document shows it at. The writer's output goes to the
// file as the pages are drawn. The writer knows only a title and a creator: the whole document
// information is appended as an incremental update.
#include "report/ReportExport_p.h"

#include "report/ReportFiles.h"
#include "report/ReportRenderer.h"
#include "vcl/Graphics_p.h"
#include "win/Gdi_p.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

using namespace report_export;

namespace {

// Drawn at 600 dpi: frames and text land on the page's finer grid, not on screen pixels; a picture
// is embedded with no more pixels than that of the largest place it is shown in.
constexpr int kResolution = 600;
constexpr double kZoom = kResolution / 96.0;
// What the images of pictures kept for later pages may take.
constexpr std::size_t kKeptPictures = 256u << 20;

QPageLayout Layout(const TReportPage& page) {
    const bool landscape = page.PaperWidth > page.PaperHeight;
    const QSizeF portrait = landscape ? QSizeF(page.PaperHeight, page.PaperWidth) : QSizeF(page.PaperWidth, page.PaperHeight);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// A PDF text string: UTF-16BE with its byte-order mark, in hexadecimal.
std::string PdfText(const String& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex = "<FEFF";
    for (char16_t unit : Utf16(text))
        for (int shift = 12; shift >= 0; shift -= 4) hex += digits[(unit >> shift) & 0xF];
    return hex + ">";
}

// The literal string that follows key in the writer's information dictionary, parentheses and
// all; empty when the writer wrote none.
std::string LiteralAfter(std::string_view dictionary, std::string_view key) {
    const std::size_t at = dictionary.find(key);
    if (at == std::string_view::npos) return {};
    const std::size_t open = dictionary.find('(', at + key.size());
    if (open == std::string_view::npos) return {};
    for (std::size_t i = open + 1; i < dictionary.size(); ++i) {
        if (dictionary[i] == '\\') ++i;
        else if (dictionary[i] == ')') return std::string(dictionary.substr(open, i - open + 1));
    }
    return {};
}

long NumberAfter(std::string_view text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return -1;
    return std::strtol(std::string(text.substr(at + key.size(), 24)).c_str(), nullptr, 10);
}

// The writer's output on its way to the file: handed on as it comes, with what the document
// information needs kept, its head (where the writer puts its information dictionary) and its tail
// (its trailer). A failed write is raised again once the writer is done with the device.
class PdfOutput : public QIODevice {
public:
    explicit PdfOutput(const TFileWriter& write) : FWrite(write) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }
    bool Failed() const { return static_cast<bool>(FFailure); }
    void RaiseFailure() const {
        if (FFailure) std::rethrow_exception(FFailure);
    }
    std::string_view Head() const { return FHead; }
    std::string_view Tail() const { return FTail; }
    std::size_t Written() const { return FWritten; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (FFailure) return -1;
        try {
            FWrite(data, static_cast<std::size_t>(size));
        } catch (...) {
            FFailure = std::current_exception();
            return -1;
        }
        const std::string_view piece(data, static_cast<std::size_t>(size));
        if (FHead.size() < kKept) FHead.append(piece.substr(0, kKept - FHead.size()));
        FTail.append(piece);
        if (FTail.size() > 2 * kKept) FTail.erase(0, FTail.size() - kKept);
        FWritten += piece.size();
        return size;
    }

private:
    // Far more than the writer's information dictionary and trailer take.
    static constexpr std::size_t kKept = 64 * 1024;
    const TFileWriter& FWrite;
    std::exception_ptr FFailure;
    std::string FHead, FTail;
    std::size_t FWritten = 0;
};

// Replaces the writer's information dictionary by one with every field of options, keeping the
// producer and the creation date it wrote: the update to append to the writer's document, a new
// version of the same object, a cross-reference section for it and a trailer that points back to
// the writer's.
std::string DocumentInfoUpdate(const PdfOutput& written, const TPdfExportOptions& options, const String& fileName) {
    const std::string_view tail = written.Tail();
    const std::size_t trailerAt = tail.rfind("trailer");
    const std::size_t startAt = tail.rfind("startxref");
    const long info = NumberAfter(tail.substr(trailerAt == std::string_view::npos ? 0 : trailerAt), "/Info");
    const long previous = NumberAfter(tail.substr(startAt == std::string_view::npos ? 0 : startAt), "startxref");
    const std::size_t dictOpen = trailerAt == std::string_view::npos ? trailerAt : tail.find("<<", trailerAt);
    const std::size_t dictClose = startAt == std::string_view::npos ? startAt : tail.rfind(">>", startAt);
    const std::string objectHead = "\n" + std::to_string(info) + " 0 obj";
    std::string_view holder = written.Head();
    std::size_t objectAt = holder.find(objectHead);
    if (objectAt == std::string_view::npos) objectAt = (holder = tail).find(objectHead);
    if (trailerAt == std::string_view::npos || startAt < trailerAt || info <= 0 || previous <= 0 || dictOpen > dictClose ||
        objectAt == std::string_view::npos)
        ReportWriteFail(fileName, "не удалось записать сведения о документе PDF");
    const std::string_view oldInfo = holder.substr(objectAt, holder.find("endobj", objectAt) - objectAt);

    std::string update = "\n";
    const std::size_t offset = written.Written() + update.size();
    update += std::to_string(info) + " 0 obj\n<<\n";
    const std::pair<const char*, const String*> fields[] = {
        {"/Title ", &options.Title}, {"/Author ", &options.Author}, {"/Subject ", &options.Subject}, {"/Creator ", &options.Creator}};
    for (const auto& [key, value] : fields)
        if (!value->empty()) update += key + PdfText(*value) + "\n";
    for (const char* key : {"/Producer", "/CreationDate"}) {
        const std::string literal = LiteralAfter(oldInfo, key);
        if (!literal.empty()) update += std::string(key) + " " + literal + "\n";
    }
    update += ">>\nendobj\n";
    const std::size_t xrefAt = written.Written() + update.size();
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
    update += "xref\n" + std::to_string(info) + " 1\n" + entry;
    update += "trailer\n<<\n/Prev " + std::to_string(previous) + "\n";
    update += tail.substr(dictOpen + 2, dictClose - dictOpen - 2);
    update += ">>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    return update;
}

// Draws the pages onto the writer as they come, until a write fails.
void DrawPages(const TReportDocument& pages, PdfOutput& output, const TExportProgress& progress, const String& fileName) {
    QPdfWriter writer(&output);
    writer.setResolution(kResolution);
    writer.setPageLayout(Layout(pages.Pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) ReportWriteFail(fileName, "не удалось начать документ PDF");
    PdfPictures pictures(pages, kZoom, kKeptPictures);
    for (int i = 0; i < pages.PageCount() && !output.Failed(); ++i) {
        Reached(progress, i + 1);
        pictures.StartPage(i);
        const TReportPage& page = pages.Pages[static_cast<std::size_t>(i)];
        if (i > 0) {
            writer.setPageLayout(Layout(page));
            writer.newPage();
        }
        HDC dc = gdiCreatePainterDC(&painter);
        {
            TCanvas canvas;
            canvas.SetHandle(dc);
            TReportRenderer::DrawPage(&canvas, page, 0, 0, kZoom, false, false, &pictures);
            canvas.SetHandle(nullptr);
        }
        gdiDeleteDC(dc);
    }
    painter.end();
}

}  // namespace

void ExportPdf(const TReportDocument& pages, const String& fileName, const TPdfExportOptions& options) {
    if (pages.PageCount() == 0) ReportWriteFail(fileName, "в отчёте нет страниц");
    WriteExport(fileName, [&](const TFileWriter& write) {
        PdfOutput output(write);
        DrawPages(pages, output, options.Progress, fileName);
        output.RaiseFailure();
        const std::string update = DocumentInfoUpdate(output, options, fileName);
        write(update.data(), update.size());
    });
}

// ---- Pictures ------------------------------------------------------------------------------------

namespace {

using Shown = TReportPictureImages::Shown;

Shown DecodedImage(const TReportPicture& object) {
    std::shared_ptr<const VclImage> image = object.Image.Decoded();
    return Shown{image, TSize{image->width(), image->height()}};
}

std::size_t Bytes(const Shown& shown) { return static_cast<std::size_t>(shown.Image->sizeInBytes()); }

}  // namespace

PdfPictures::PdfPictures(const TReportDocument& pages, double zoom, std::size_t keptBudget)
    : FZoom(zoom), FKeptBudget(keptBudget) {
    for (int i = 0; i < pages.PageCount(); ++i) {
        const TReportPage& page = pages.Pages[static_cast<std::size_t>(i)];
        for (const TReportObject* object : TReportRenderer::DrawingOrder(page))
            if (object->Kind() == rkPicture) AddPlace(static_cast<const TReportPicture&>(*object), page, i);
    }
}

void PdfPictures::AddPlace(const TReportPicture& object, const TReportPage& page, int pageIndex) {
    if (object.Image.Empty()) return;
    Picture& picture = FPictures[&object.Image.Bytes()];
    const TRect r = TReportRenderer::ObjectRect(page, object, 0, 0, FZoom);
    picture.ShownIn.emplace(std::tuple(r.Width(), r.Height(), object.Stretched, object.KeepAspectRatio), &object);
    if (picture.Pages.empty() || picture.Pages.back() != pageIndex) picture.Pages.push_back(pageIndex);
}

void PdfPictures::StartPage(int index) {
    for (auto it = FKept.begin(); it != FKept.end();) {
        Picture& picture = **it;
        while (picture.Next < picture.Pages.size() && picture.Pages[picture.Next] < index) ++picture.Next;
        if (picture.Next < picture.Pages.size()) {
            ++it;
            continue;
        }
        Drop(picture);
        it = FKept.erase(it);
    }
    while (FKeptBytes > FKeptBudget) {
        const auto last = std::max_element(FKept.begin(), FKept.end(), [](const Picture* a, const Picture* b) {
            return a->Pages[a->Next] < b->Pages[b->Next];
        });
        Drop(**last);
        FKept.erase(last);
    }
}

Shown PdfPictures::ImageOf(const TReportPicture& object) {
    const auto found = FPictures.find(&object.Image.Bytes());
    if (found == FPictures.end()) return DecodedImage(object);
    Picture& picture = found->second;
    if (picture.Made) return picture.Image;
    picture.Made = true;
    picture.Image = DecodedImage(object);
    if (picture.Image.Image->isNull()) return picture.Image;
    const TSize own = picture.Image.Size, need = Need(picture, own);
    if (need.cx < own.cx || need.cy < own.cy)
        picture.Image.Image = std::make_shared<const VclImage>(
            picture.Image.Image->scaled(need.cx, need.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32));
    FKeptBytes += Bytes(picture.Image);
    FKept.push_back(&picture);
    return picture.Image;
}

// The pixels each way of the largest place, within the picture's own.
TSize PdfPictures::Need(const Picture& picture, TSize own) const {
    TSize need{0, 0};
    for (const auto& [place, object] : picture.ShownIn) {
        const TRect target =
            TReportRenderer::PictureRect(*object, Rect(0, 0, std::get<0>(place), std::get<1>(place)), own, FZoom);
        need.cx = std::max(need.cx, target.Width());
        need.cy = std::max(need.cy, target.Height());
    }
    return TSize{std::clamp(need.cx, 1, own.cx), std::clamp(need.cy, 1, own.cy)};
}

void PdfPictures::Drop(Picture& picture) {
    FKeptBytes -= Bytes(picture.Image);
    picture.Image = Shown{};
    picture.Made = false;
}
