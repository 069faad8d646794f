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
#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace report_export;

namespace {

// The largest side a JPEG picture may have.
constexpr int kMaxJpegSide = 65500;
// Each page of a GIF of several pages shows this long (hundredths of a second) in a player.
constexpr int kFrameDelay = 200;

// Drawing goes through the toolkit's font caches and the canvas layer's shared state, which are not
// made for several threads at once: pages are drawn one at a time and only encoded side by side.
std::mutex gDrawing;

std::unique_ptr<TBitmap> PagePicture(const TReportPage& page) {
    std::lock_guard lock(gDrawing);
    const TSize size = TReportRenderer::PageSize(page, 1);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(std::max(1, static_cast<int>(size.cx)), std::max(1, static_cast<int>(size.cy)));
    TReportRenderer::DrawPage(bitmap->Canvas(), page, 0, 0, 1, false);
    return bitmap;
}

// The part of a picture that is not white; an all-white picture keeps its top left pixel.
QRect Inked(const QImage& image) {
    const int width = image.width(), height = image.height();
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < width && (line[first] & 0xFFFFFF) == 0xFFFFFF) ++first;
        if (first == width) continue;
        int last = width - 1;
        while ((line[last] & 0xFFFFFF) == 0xFFFFFF) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Runs make(i) for every i below count on every core and hands the results to take(i, result) on
// this thread in the order of i, with a few pages at most made ahead. The pages are independent,
// so the results are those of one thread working alone. While it waits, progress hears of the
// page it waits for, so the windows keep painting; an error of make, or of progress or take
// (EAbort included), stops the workers and passes on.
template <class T>
void InOrder(int count, const TExportProgress& progress, const std::function<T(int)>& make,
             const std::function<void(int, T&)>& take) {
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int ahead = 2 * threads;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, T> made;
    int next = 0, taken = 0;
    bool stop = false;
    std::exception_ptr failure;
    auto work = [&] {
        for (;;) {
            int index;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || next >= count || next < taken + ahead; });
                if (stop || next >= count) return;
                index = next++;
            }
            try {
                T result = make(index);
                std::lock_guard lock(mutex);
                made.emplace(index, std::move(result));
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                stop = true;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    struct Join {
        std::vector<std::thread>& pool;
        std::mutex& mutex;
        bool& stop;
        std::condition_variable& changed;
        ~Join() {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            for (std::thread& t : pool) t.join();
        }
    } join{pool, mutex, stop, changed};
    // The first is made here: what drawing sets up on first use (the font list) is then ready
    // before the workers share it.
    if (count > 0) {
        made.emplace(0, make(0));
        next = 1;
    }
    for (int t = 0; t < std::min(threads, count - 1); ++t) pool.emplace_back(work);
    for (int i = 0; i < count; ++i) {
        T result;
        {
            std::unique_lock lock(mutex);
            while (!made.count(i) && !failure) {
                if (changed.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout) {
                    lock.unlock();
                    Reached(progress, i + 1);
                    lock.lock();
                }
            }
            if (failure) std::rethrow_exception(failure);
            result = std::move(made.at(i));
            made.erase(i);
            ++taken;
        }
        changed.notify_all();
        Reached(progress, i + 1);
        take(i, result);
    }
}

// The pages' pictures, each drawn when it is asked for (a long report's pictures would not fit in
// memory together), on any thread. Cropping cuts every page to the part that shows ink on any of
// them.
class PagePictures {
public:
    PagePictures(const TReportDocument& pages, bool crop, const TExportProgress& progress) : FPages(pages), FCrop(crop) {
        // Pages are made on first use, which is no work for several threads at once.
        for (const TReportPage& page : pages.Pages) page.Objects();
        if (!crop) {
            for (const TReportPage& page : pages.Pages) {
                const TSize size = TReportRenderer::PageSize(page, 1);
                FInked |= QRect(0, 0, static_cast<int>(size.cx), static_cast<int>(size.cy));
            }
            return;
        }
        InOrder<QRect>(
            Count(), progress, [&](int i) { return Inked(PagePicture(pages.Pages[static_cast<std::size_t>(i)])->Image()); },
            [&](int, QRect& inked) { FInked |= inked; });
    }
    int Count() const { return FPages.PageCount(); }
    QImage At(int index) const {
        const QImage image = PagePicture(FPages.Pages[static_cast<std::size_t>(index)])->Image();
        return FCrop ? image.copy(FInked.intersected(image.rect())) : image;
    }
    // The largest picture's size.
    QSize MaxSize() const { return FInked.size().expandedTo(QSize(1, 1)); }

private:
    const TReportDocument& FPages;
    bool FCrop;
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
    ReportWriteFail(fileName, String("GIF: ") + (reason ? reason : "ошибка записи"));
}

// A picture reduced to its own 256 colours.
struct GifFrame {
    int Width = 0, Height = 0;
    std::vector<GifByteType> Indexes;
    std::array<GifColorType, 256> Palette{};
};

GifFrame Quantized(const QImage& image, const String& fileName) {
    GifFrame frame;
    frame.Width = image.width();
    frame.Height = image.height();
    const std::size_t n = static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height);
    std::vector<GifByteType> r(n), g(n), b(n);
    frame.Indexes.resize(n);
    for (int y = 0; y < frame.Height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < frame.Width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Width) + static_cast<std::size_t>(x);
            r[i] = static_cast<GifByteType>(qRed(line[x]));
            g[i] = static_cast<GifByteType>(qGreen(line[x]));
            b[i] = static_cast<GifByteType>(qBlue(line[x]));
        }
    }
    int colors = 256;
    if (GifQuantizeBuffer(static_cast<unsigned>(frame.Width), static_cast<unsigned>(frame.Height), &colors, r.data(),
                          g.data(), b.data(), frame.Indexes.data(), frame.Palette.data()) == GIF_ERROR)
        GifFail(fileName, E_GIF_ERR_NOT_ENOUGH_MEM);
    return frame;
}

// Writes the frames as they come into one GIF of the screen's size; several frames are shown one
// after the other.
class GifWriter {
public:
    GifWriter(const String& fileName, const QSize& screen, bool animated) : FFileName(fileName), FAnimated(animated) {
        FGif = EGifOpen(&FBytes, WriteToString, &FError);
        if (!FGif) GifFail(fileName, FError);
        EGifSetGifVersion(FGif, true);
        if (EGifPutScreenDesc(FGif, screen.width(), screen.height(), 8, 0, nullptr) == GIF_ERROR) Fail();
    }
    ~GifWriter() {
        int error = 0;
        if (FGif) EGifCloseFile(FGif, &error);
    }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void Add(const GifFrame& frame) {
        ColorMapObject* map = GifMakeMapObject(256, frame.Palette.data());
        bool ok = true;
        if (FAnimated) {
            GraphicsControlBlock control{};
            control.DisposalMode = DISPOSE_DO_NOT;
            control.DelayTime = kFrameDelay;
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            const std::size_t length = EGifGCBToExtension(&control, extension);
            ok = EGifPutExtension(FGif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR;
        }
        ok = ok && EGifPutImageDesc(FGif, 0, 0, frame.Width, frame.Height, false, map) != GIF_ERROR;
        for (int y = 0; ok && y < frame.Height; ++y)
            ok = EGifPutLine(FGif, const_cast<GifByteType*>(frame.Indexes.data()) + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Width),
                             frame.Width) != GIF_ERROR;
        GifFreeMapObject(map);
        if (!ok) Fail();
    }
    std::string Finish() {
        int error = 0;
        const int result = EGifCloseFile(FGif, &error);
        FGif = nullptr;
        if (result == GIF_ERROR) GifFail(FFileName, error);
        return std::move(FBytes);
    }

private:
    [[noreturn]] void Fail() { GifFail(FFileName, FGif->Error); }

    String FFileName;
    bool FAnimated;
    std::string FBytes;
    int FError = 0;
    GifFileType* FGif = nullptr;
};

// One picture as a GIF of its own.
std::string SingleGif(const QImage& image, const String& fileName) {
    GifWriter writer(fileName, image.size(), false);
    writer.Add(Quantized(image, fileName));
    return writer.Finish();
}

// A GIF is its header and screen (13 bytes), its frames and the trailer (1 byte). Each frame's data
// stands alone (its own colours, its own compression), so frames made apart join into one file.
constexpr std::size_t kGifHead = 13;

// The bytes of one picture as a frame, shown for a while when the GIF is animated.
std::string GifFrameBytes(const QImage& image, bool animated, const String& fileName) {
    GifWriter writer(fileName, image.size(), animated);
    writer.Add(Quantized(image, fileName));
    const std::string bytes = writer.Finish();
    return bytes.substr(kGifHead, bytes.size() - kGifHead - 1);
}

QImage Stacked(const PagePictures& pictures, const String& fileName, const TExportProgress& progress) {
    const int width = pictures.MaxSize().width();
    std::vector<QImage> images(static_cast<std::size_t>(pictures.Count()));
    int height = 0;
    InOrder<QImage>(
        pictures.Count(), progress, [&](int i) { return pictures.At(i); },
        [&](int i, QImage& image) {
            height += image.height();
            if (height > kMaxJpegSide)
                ReportWriteFail(fileName, "страницы вместе выше " + IntToStr(kMaxJpegSide) +
                                         " точек, больше одного рисунка JPEG: сохраните каждую страницу в свой файл");
            images[static_cast<std::size_t>(i)] = std::move(image);
        });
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
    if (pages.PageCount() == 0) ReportWriteFail(fileName, "в отчёте нет страниц");
}

}  // namespace

std::vector<String> ExportGif(const TReportDocument& pages, const String& fileName, const TImageExportOptions& options) {
    RequirePages(pages, fileName);
    const PagePictures pictures(pages, options.Crop, options.Progress);
    if (!options.SeparateFiles) {
        const bool animated = pictures.Count() > 1;
        std::string bytes = GifWriter(fileName, animated ? pictures.MaxSize() : pictures.At(0).size(), animated).Finish();
        const std::string trailer = bytes.substr(kGifHead);
        bytes.resize(kGifHead);
        InOrder<std::string>(
            pictures.Count(), options.Progress, [&](int i) { return GifFrameBytes(pictures.At(i), animated, fileName); },
            [&](int, std::string& frame) { bytes += frame; });
        WriteExport(fileName, bytes + trailer);
        return {fileName};
    }
    // Each page's file is written where it is made: the files are independent too.
    std::vector<String> written;
    InOrder<String>(
        pictures.Count(), options.Progress,
        [&](int i) {
            const String name = PageFileName(fileName, i + 1, "gif");
            WriteExport(name, SingleGif(pictures.At(i), name));
            return name;
        },
        [&](int, String& name) { written.push_back(name); });
    return written;
}

std::vector<String> ExportJpeg(const TReportDocument& pages, const String& fileName, const TImageExportOptions& options) {
    RequirePages(pages, fileName);
    const PagePictures pictures(pages, options.Crop, options.Progress);
    auto write = [&](const String& name, const std::vector<std::uint8_t>& data) {
        WriteExport(name, std::string(data.begin(), data.end()));
    };
    if (!options.SeparateFiles) {
        write(fileName, Jpeg(Stacked(pictures, fileName, options.Progress), options.Quality));
        return {fileName};
    }
    std::vector<String> written;
    InOrder<String>(
        pictures.Count(), options.Progress,
        [&](int i) {
            const String name = PageFileName(fileName, i + 1, "jpg");
            write(name, Jpeg(pictures.At(i), options.Quality));
            return name;
        },
        [&](int, String& name) { written.push_back(name); });
    return written;
}
