// Pages as pictures: GIF through giflib (the pages as frames of one file) and JPEG through the JPEG
// image class.
#include "report/ReportExport_p.h"

#include "report/ReportFiles.h"
#include "report/ReportRenderer.h"
#include "vcl/Graphics_p.h"
#include "vcl/Jpeg.h"
#include "vcl/SysUtils.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

using namespace report_export;

namespace {

// The largest side a JPEG picture may have.
constexpr int kMaxJpegSide = 65500;
// Each page of a GIF of several pages shows this long (hundredths of a second) in a player.
constexpr int kFrameDelay = 200;

std::unique_ptr<TBitmap> PagePicture(const TReportPage& page) {
    const TSize size = TReportRenderer::PageSize(page, 1);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(std::max(1, static_cast<int>(size.cx)), std::max(1, static_cast<int>(size.cy)));
    TReportRenderer::DrawPage(bitmap->Canvas(), page, 0, 0, 1, false);
    return bitmap;
}

// The part of a picture that is not white; an all-white picture keeps its top left pixel.
QRect Inked(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The pages' pictures, drawn one at a time as they are asked for (a long report's pictures would
// not fit in memory together). Cropping cuts every page to the part that shows ink on any of them.
class PagePictures {
public:
    PagePictures(const TReportDocument& pages, bool crop, TExportProgress progress)
        : FPages(pages), FCrop(crop), FProgress(std::move(progress)) {
        for (const TReportPage& page : pages.Pages) {
            if (crop) {
                Reached(FProgress, static_cast<int>(&page - pages.Pages.data()) + 1);
                FInked |= Inked(PagePicture(page)->Image());
            } else {
                const TSize size = TReportRenderer::PageSize(page, 1);
                FInked |= QRect(0, 0, static_cast<int>(size.cx), static_cast<int>(size.cy));
            }
        }
    }
    int Count() const { return FPages.PageCount(); }
    QImage At(int index) const {
        Reached(FProgress, index + 1);
        const QImage image = PagePicture(FPages.Pages[static_cast<std::size_t>(index)])->Image();
        return FCrop ? image.copy(FInked.intersected(image.rect())) : image;
    }
    // The largest picture's size.
    QSize MaxSize() const { return FInked.size().expandedTo(QSize(1, 1)); }

private:
    const TReportDocument& FPages;
    bool FCrop;
    TExportProgress FProgress;
    QRect FInked;
};

std::vector<std::uint8_t> Jpeg(const QImage& image, int quality) {
    TBitmap bitmap;
    bitmap.SetImage(VclImage(image));
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(quality);
    jpeg.Assign(&bitmap);
    return jpeg.Data();
}

int WriteToString(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

[[noreturn]] void GifFail(const String& fileName, int error) {
    const char* reason = GifErrorString(error);
    ReportFail(fileName, String("GIF: ") + (reason ? reason : "ошибка записи"));
}

// Pictures first .. first + count - 1 as the frames of one GIF, each with its own 256 colours.
std::string Gif(const PagePictures& pictures, int first, int count, const String& fileName) {
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteToString, &error);
    if (!gif) GifFail(fileName, error);
    auto close = [&] {
        int closeError = 0;
        if (gif && EGifCloseFile(gif, &closeError) == GIF_ERROR && !error) error = closeError;
        gif = nullptr;
    };
    const QSize screen = count == 1 ? pictures.At(first).size() : pictures.MaxSize();
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, nullptr) != GIF_ERROR;
    for (int page = first; ok && page < first + count; ++page) {
        const QImage image = pictures.At(page);
        const int w = image.width(), h = image.height();
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        std::vector<GifByteType> r(n), g(n), b(n), indexes(n);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                r[i] = static_cast<GifByteType>(qRed(line[x]));
                g[i] = static_cast<GifByteType>(qGreen(line[x]));
                b[i] = static_cast<GifByteType>(qBlue(line[x]));
            }
        }
        int colors = 256;
        GifColorType palette[256] = {};
        ok = GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &colors, r.data(), g.data(), b.data(),
                               indexes.data(), palette) != GIF_ERROR;
        if (!ok) break;
        ColorMapObject* map = GifMakeMapObject(256, palette);
        if (count > 1) {
            GraphicsControlBlock control{};
            control.DisposalMode = DISPOSE_DO_NOT;
            control.DelayTime = kFrameDelay;
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            const std::size_t length = EGifGCBToExtension(&control, extension);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR;
        }
        ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, map) != GIF_ERROR;
        for (int y = 0; ok && y < h; ++y)
            ok = EGifPutLine(gif, indexes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w), w) != GIF_ERROR;
        GifFreeMapObject(map);
    }
    if (!ok) error = gif->Error;
    close();
    if (error) GifFail(fileName, error);
    return bytes;
}

QImage Stacked(const PagePictures& pictures, const String& fileName) {
    const int width = pictures.MaxSize().width();
    std::vector<QImage> images;
    int height = 0;
    for (int i = 0; i < pictures.Count() && height <= kMaxJpegSide; ++i) {
        images.push_back(pictures.At(i));
        height += images.back().height();
    }
    if (height > kMaxJpegSide)
        ReportFail(fileName, "страницы вместе выше " + IntToStr(kMaxJpegSide) +
                                 " точек, больше одного рисунка JPEG: сохраните каждую страницу в свой файл");
    QImage all(width, std::max(1, height), QImage::Format_RGB32);
    all.fill(Qt::white);
    int y = 0;
    for (const QImage& image : images) {
        for (int row = 0; row < image.height(); ++row)
            std::copy_n(image.constScanLine(row), image.width() * 4, all.scanLine(y + row));
        y += image.height();
    }
    return all;
}

void RequirePages(const TReportDocument& pages, const String& fileName) {
    if (pages.PageCount() == 0) ReportFail(fileName, "в отчёте нет страниц");
}

}  // namespace

std::vector<String> ExportGif(const TReportDocument& pages, const String& fileName, const TImageExportOptions& options) {
    RequirePages(pages, fileName);
    const PagePictures pictures(pages, options.Crop, options.Progress);
    if (!options.SeparateFiles) {
        WriteExport(fileName, Gif(pictures, 0, pictures.Count(), fileName));
        return {fileName};
    }
    std::vector<String> written;
    for (int i = 0; i < pictures.Count(); ++i) {
        const String name = PageFileName(fileName, i + 1, "gif");
        WriteExport(name, Gif(pictures, i, 1, name));
        written.push_back(name);
    }
    return written;
}

std::vector<String> ExportJpeg(const TReportDocument& pages, const String& fileName, const TImageExportOptions& options) {
    RequirePages(pages, fileName);
    const PagePictures pictures(pages, options.Crop, options.Progress);
    auto write = [&](const String& name, const QImage& image) {
        const std::vector<std::uint8_t> data = Jpeg(image, options.Quality);
        WriteExport(name, std::string(data.begin(), data.end()));
    };
    if (!options.SeparateFiles) {
        write(fileName, Stacked(pictures, fileName));
        return {fileName};
    }
    std::vector<String> written;
    for (int i = 0; i < pictures.Count(); ++i) {
        const String name = PageFileName(fileName, i + 1, "jpg");
        write(name, pictures.At(i));
        written.push_back(name);
    }
    return written;
}
