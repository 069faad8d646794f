// Pages as pictures: GIF through giflib (the pages as frames of one file) and JPEG through the JPEG
// image class.
#include "report/ReportExport_p.h"

#include "report/ReportFiles.h"
#include "report/ReportRenderer.h"
#include "vcl/Graphics_p.h"
#include "vcl/Jpeg.h"
#include "vcl/SysUtils.h"

#include <gif_lib.h>
#include <sched.h>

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
#include <unordered_map>
#include <vector>

using namespace report_export;

namespace {

// The largest side a JPEG picture may have.
constexpr int kMaxJpegSide = 65500;
// Each page of a GIF of several pages shows this long (hundredths of a second) in a player.
constexpr int kFrameDelay = 200;

// The size of the picture of a page of that size: one pixel at least.
QSize PictureSize(const TSize& page) {
    return {std::max(1, static_cast<int>(page.cx)), std::max(1, static_cast<int>(page.cy))};
}

// The bytes of a picture of that size in 32-bit colour.
std::size_t PictureBytes(const QSize& size) {
    return static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * 4;
}

// Draws the page into the bitmap, which takes the page's size and is all white before, as a new one.
void DrawPicture(const TReportPage& page, TBitmap& into) {
    const QSize size = PictureSize(TReportRenderer::PageSize(page, 1));
    into.SetSize(size.width(), size.height());
    into.Image().fill(Qt::white);
    TReportRenderer::DrawPage(into.Canvas(), page, 0, 0, 1, false);
}

bool White(QRgb pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

// The part of a picture that is not white; an all-white picture keeps its top left pixel.
QRect Inked(const QImage& image) {
    const int width = image.width(), height = image.height();
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Most lines are blank: the pixels are and-ed together before any is looked at alone.
        QRgb all = 0xFFFFFF;
        for (int x = 0; x < width; ++x) all &= line[x];
        if (White(all)) continue;
        int first = 0;
        while (White(line[first])) ++first;
        int last = width - 1;
        while (White(line[last])) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The cores this process may run on, which its affinity mask (taskset, a container's share) may
// make fewer than the machine has.
int UsableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The pages being made at once hold their pictures: together at most this many bytes of them, so
// that an export's memory does not grow with the machine's cores.
constexpr std::size_t kPicturesAtOnce = std::size_t{16} << 20;

// How many pages may be made at once: one a usable core, as long as their pictures of
// pictureBytes each stay within kPicturesAtOnce together; one at least.
int PagesAtOnce(std::size_t pictureBytes) {
    const std::size_t fit = kPicturesAtOnce / std::max<std::size_t>(1, pictureBytes);
    return static_cast<int>(std::clamp<std::size_t>(fit, 1, static_cast<std::size_t>(UsableCores())));
}

// Runs make(i, bitmap) for every i below count on that many threads at most and hands the results
// to take(i, result) on this thread in the order of i, with a few pages at most made ahead. Each
// thread draws all its pages into one bitmap of its own: a bitmap a page would, once freed, stay
// in the thread's memory pool. The pages are independent, so the results are those of one thread
// working alone. While it waits, progress hears of the page it waits for, so the windows keep
// painting; an error of make, or of progress or take (EAbort included), stops the workers and
// passes on.
template <class T>
void InOrder(int count, int threads, const TExportProgress& progress, const std::function<T(int, TBitmap&)>& make,
             const std::function<void(int, T&)>& take) {
    const int ahead = 2 * threads;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, T> made;
    int next = 0, taken = 0;
    bool stop = false;
    std::exception_ptr failure;
    auto work = [&] {
        TBitmap bitmap;
        for (;;) {
            int index;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || next >= count || next < taken + ahead; });
                if (stop || next >= count) return;
                index = next++;
            }
            try {
                T result = make(index, bitmap);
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
        TBitmap bitmap;
        made.emplace(0, make(0, bitmap));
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

// The part of the picture inside rect, sharing its pixels: a cropped page costs no second copy of
// itself on each worker.
QImage Part(const QImage& image, const QRect& rect) {
    auto* whole = new QImage(image);
    const uchar* first = whole->constScanLine(rect.top()) + static_cast<std::size_t>(rect.left() * whole->depth() / 8);
    return QImage(first, rect.width(), rect.height(), whole->bytesPerLine(), whole->format(),
                  [](void* kept) { delete static_cast<QImage*>(kept); }, whole);
}

// The pages' pictures, each drawn when it is asked for (a long report's pictures would not fit in
// memory together), on any thread. Cropping cuts every page to the part that shows ink on any of
// them.
class PagePictures {
public:
    PagePictures(const TReportDocument& pages, bool crop, const TExportProgress& progress) : FPages(pages), FCrop(crop) {
        // A page read whose objects are not made yet is drawn from a copy made for its picture
        // alone, so that the export does not leave every page of a long report made in memory.
        // The copies are taken here, before any worker starts: the pages themselves may be made
        // meanwhile on this thread (a preview that shows them keeps painting).
        FUnbuilt.resize(pages.Pages.size());
        for (std::size_t i = 0; i < pages.Pages.size(); ++i)
            if (!pages.Pages[i].Built()) FUnbuilt[i] = std::make_unique<const TReportPage>(pages.Pages[i]);
        QRect whole;
        std::size_t largest = 0;
        for (const TReportPage& page : pages.Pages) {
            const TSize size = TReportRenderer::PageSize(page, 1);
            whole |= QRect(0, 0, static_cast<int>(size.cx), static_cast<int>(size.cy));
            largest = std::max(largest, PictureBytes(PictureSize(size)));
        }
        FAtOnce = PagesAtOnce(largest);
        if (!crop) {
            FInked = whole;
            return;
        }
        InOrder<QRect>(
            Count(), FAtOnce, progress, [&](int i, TBitmap& into) { return Inked(Drawn(i, into)); },
            [&](int, QRect& inked) { FInked |= inked; });
    }
    int Count() const { return FPages.PageCount(); }
    // How many pages' pictures may be made at once.
    int AtOnce() const { return FAtOnce; }
    // The page's picture, drawn into the bitmap and sharing its pixels until the bitmap is drawn again.
    QImage At(int index, TBitmap& into) const {
        const QImage image = Drawn(index, into);
        return FCrop ? Part(image, FInked.intersected(image.rect())) : image;
    }
    // The largest picture's size.
    QSize MaxSize() const { return FInked.size().expandedTo(QSize(1, 1)); }

private:
    const QImage& Drawn(int index, TBitmap& into) const {
        const auto i = static_cast<std::size_t>(index);
        if (FUnbuilt[i]) DrawPicture(MadeCopy(i), into);
        else DrawPicture(FPages.Pages[i], into);
        return into.Image();
    }
    TReportPage MadeCopy(std::size_t i) const {
        // Making a page is no work for several threads at once.
        std::lock_guard lock(FMaking);
        TReportPage made(*FUnbuilt[i]);
        made.Objects();
        return made;
    }

    const TReportDocument& FPages;
    bool FCrop;
    int FAtOnce = 1;
    QRect FInked;
    std::vector<std::unique_ptr<const TReportPage>> FUnbuilt;
    mutable std::mutex FMaking;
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

// A picture reduced to at most 256 colours.
struct GifFrame {
    int Width = 0, Height = 0;
    std::vector<GifByteType> Indexes;
    std::array<GifColorType, 256> Palette{};
};

GifColorType GifColour(int red, int green, int blue) {
    return {static_cast<GifByteType>(red), static_cast<GifByteType>(green), static_cast<GifByteType>(blue)};
}

// A picture of at most 256 colours keeps them exactly, in the order they first appear; false when
// it has more.
bool TakeOwnColours(const QImage& image, GifFrame& frame) {
    std::unordered_map<QRgb, GifByteType> known;
    known.reserve(512);
    GifByteType* index = frame.Indexes.data();
    for (int y = 0; y < frame.Height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb last = ~line[0];
        GifByteType lastIndex = 0;
        for (int x = 0; x < frame.Width; ++x, ++index) {
            const QRgb colour = line[x] & 0xFFFFFF;
            if (colour != last) {
                const auto [at, added] = known.try_emplace(colour, static_cast<GifByteType>(known.size()));
                if (added) {
                    if (known.size() > 256) return false;
                    frame.Palette[at->second] = GifColour(qRed(colour), qGreen(colour), qBlue(colour));
                }
                last = colour;
                lastIndex = at->second;
            }
            *index = lastIndex;
        }
    }
    return true;
}

// The colour cube in cells of 5 bits a channel, as the pixels fill it.
constexpr int kCellBits = 5;
constexpr int kCells = 1 << (3 * kCellBits);

int CellOf(QRgb colour) {
    constexpr int drop = 8 - kCellBits;
    return (qRed(colour) >> drop) << (2 * kCellBits) | (qGreen(colour) >> drop) << kCellBits | (qBlue(colour) >> drop);
}

// A cell's place along one axis of the cube (0 red, 1 green, 2 blue).
int CellAlong(int cell, int axis) { return (cell >> (kCellBits * (2 - axis))) & ((1 << kCellBits) - 1); }

struct ColourCell {
    std::uint64_t Pixels = 0, Red = 0, Green = 0, Blue = 0;
};

// A run of the used cells that one palette colour stands for.
struct CellBox {
    std::size_t Begin = 0, End = 0;
    std::uint64_t Pixels = 0;
    int Axis = 0, Length = 0;  // the box's longest side and its length in cells
};

void MeasureBox(CellBox& box, const std::vector<int>& cells) {
    box.Length = -1;
    for (int axis = 0; axis < 3; ++axis) {
        int low = 1 << kCellBits, high = -1;
        for (std::size_t i = box.Begin; i < box.End; ++i) {
            low = std::min(low, CellAlong(cells[i], axis));
            high = std::max(high, CellAlong(cells[i], axis));
        }
        if (high - low > box.Length) {
            box.Length = high - low;
            box.Axis = axis;
        }
    }
}

// Cuts the colour cube's used cells into at most 256 boxes, the longest box each time, at the
// median of its pixels along its longest side; every box's colour is the average of its pixels.
void CutAtMedians(const QImage& image, GifFrame& frame) {
    std::vector<ColourCell> cube(kCells);
    for (int y = 0; y < frame.Height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < frame.Width; ++x) {
            ColourCell& cell = cube[static_cast<std::size_t>(CellOf(line[x]))];
            ++cell.Pixels;
            cell.Red += static_cast<std::uint64_t>(qRed(line[x]));
            cell.Green += static_cast<std::uint64_t>(qGreen(line[x]));
            cell.Blue += static_cast<std::uint64_t>(qBlue(line[x]));
        }
    }
    std::vector<int> used;
    for (int cell = 0; cell < kCells; ++cell)
        if (cube[static_cast<std::size_t>(cell)].Pixels) used.push_back(cell);
    auto pixelsOf = [&](std::size_t i) { return cube[static_cast<std::size_t>(used[i])].Pixels; };

    std::vector<CellBox> boxes(1);
    boxes[0].End = used.size();
    for (std::size_t i = 0; i < used.size(); ++i) boxes[0].Pixels += pixelsOf(i);
    MeasureBox(boxes[0], used);
    while (boxes.size() < 256) {
        auto longest = std::max_element(boxes.begin(), boxes.end(), [](const CellBox& a, const CellBox& b) {
            return std::pair(a.Length, a.Pixels) < std::pair(b.Length, b.Pixels);
        });
        if (longest->Length <= 0) break;
        CellBox& box = *longest;
        const int axis = box.Axis;
        std::sort(used.begin() + static_cast<std::ptrdiff_t>(box.Begin), used.begin() + static_cast<std::ptrdiff_t>(box.End),
                  [axis](int a, int b) { return std::pair(CellAlong(a, axis), a) < std::pair(CellAlong(b, axis), b); });
        std::size_t cut = box.Begin;
        std::uint64_t first = 0;
        do first += pixelsOf(cut++);
        while (cut + 1 < box.End && 2 * first < box.Pixels);
        CellBox rest{cut, box.End, box.Pixels - first};
        box.End = cut;
        box.Pixels = first;
        MeasureBox(box, used);
        MeasureBox(rest, used);
        boxes.push_back(rest);
    }

    std::vector<GifByteType> paletteOfCell(kCells);
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        ColourCell sum;
        for (std::size_t i = boxes[b].Begin; i < boxes[b].End; ++i) {
            const ColourCell& cell = cube[static_cast<std::size_t>(used[i])];
            sum.Pixels += cell.Pixels;
            sum.Red += cell.Red;
            sum.Green += cell.Green;
            sum.Blue += cell.Blue;
            paletteOfCell[static_cast<std::size_t>(used[i])] = static_cast<GifByteType>(b);
        }
        auto average = [&](std::uint64_t total) { return static_cast<int>((total + sum.Pixels / 2) / sum.Pixels); };
        frame.Palette[b] = GifColour(average(sum.Red), average(sum.Green), average(sum.Blue));
    }
    GifByteType* index = frame.Indexes.data();
    for (int y = 0; y < frame.Height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < frame.Width; ++x) *index++ = paletteOfCell[static_cast<std::size_t>(CellOf(line[x]))];
    }
}

// The picture in at most 256 colours. The work is the picture's alone: pages are reduced on
// several threads at once, and each comes out as it would alone.
GifFrame Quantized(const QImage& image) {
    GifFrame frame;
    frame.Width = image.width();
    frame.Height = image.height();
    frame.Indexes.resize(static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height));
    if (!TakeOwnColours(image, frame)) CutAtMedians(image, frame);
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
    writer.Add(Quantized(image));
    return writer.Finish();
}

// A GIF is its header and screen (13 bytes), its frames and the trailer (1 byte). Each frame's data
// stands alone (its own colours, its own compression), so frames made apart join into one file.
constexpr std::size_t kGifHead = 13;

// The bytes of one picture as a frame, shown for a while when the GIF is animated.
std::string GifFrameBytes(const QImage& image, bool animated, const String& fileName) {
    GifWriter writer(fileName, image.size(), animated);
    writer.Add(Quantized(image));
    const std::string bytes = writer.Finish();
    return bytes.substr(kGifHead, bytes.size() - kGifHead - 1);
}

QImage Stacked(const PagePictures& pictures, const String& fileName, const TExportProgress& progress) {
    const int width = pictures.MaxSize().width();
    std::vector<QImage> images(static_cast<std::size_t>(pictures.Count()));
    int height = 0;
    InOrder<QImage>(
        pictures.Count(), pictures.AtOnce(), progress, [&](int i, TBitmap& into) { return pictures.At(i, into); },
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
        // The head and the trailer of a GIF without frames; the frames go between them as they are
        // made, so a long report's GIF is never in memory whole.
        TBitmap first;
        const QSize screen = animated ? pictures.MaxSize() : pictures.At(0, first).size();
        const std::string empty = GifWriter(fileName, screen, animated).Finish();
        WriteExport(fileName, [&](const TFileWriter& write) {
            write(empty.data(), kGifHead);
            InOrder<std::string>(
                pictures.Count(), pictures.AtOnce(), options.Progress,
                [&](int i, TBitmap& into) { return GifFrameBytes(pictures.At(i, into), animated, fileName); },
                [&](int, std::string& frame) { write(frame.data(), frame.size()); });
            write(empty.data() + kGifHead, empty.size() - kGifHead);
        });
        return {fileName};
    }
    // Each page's file is written where it is made: the files are independent too. They reach the
    // disk together, once all are written.
    std::vector<String> written;
    InOrder<String>(
        pictures.Count(), pictures.AtOnce(), options.Progress,
        [&](int i, TBitmap& into) {
            const String name = PageFileName(fileName, i + 1, "gif");
            WriteExport(name, SingleGif(pictures.At(i, into), name), sfLater);
            return name;
        },
        [&](int, String& name) { written.push_back(name); });
    FlushExports(ExtractFileDir(fileName));
    return written;
}

std::vector<String> ExportJpeg(const TReportDocument& pages, const String& fileName, const TImageExportOptions& options) {
    RequirePages(pages, fileName);
    const PagePictures pictures(pages, options.Crop, options.Progress);
    auto write = [&](const String& name, const std::vector<std::uint8_t>& data, TSaveFlush flush) {
        WriteExport(name, [&](const TFileWriter& to) { to(data.data(), data.size()); }, flush);
    };
    if (!options.SeparateFiles) {
        write(fileName, Jpeg(Stacked(pictures, fileName, options.Progress), options.Quality), sfNow);
        return {fileName};
    }
    std::vector<String> written;
    InOrder<String>(
        pictures.Count(), pictures.AtOnce(), options.Progress,
        [&](int i, TBitmap& into) {
            const String name = PageFileName(fileName, i + 1, "jpg");
            write(name, Jpeg(pictures.At(i, into), options.Quality), sfLater);
            return name;
        },
        [&](int, String& name) { written.push_back(name); });
    FlushExports(ExtractFileDir(fileName));
    return written;
}
