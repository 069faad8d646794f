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
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace report_export;

namespace {

// The largest side a JPEG picture may have.
constexpr int kMaxJpegSide = 65500;
// Each page of a GIF of several pages shows this long (hundredths of a second) in a player.
constexpr int kFrameDelay = 200;

QRect ToQRect(const TRect& r) { return r.IsEmpty() ? QRect() : QRect(r.left, r.top, r.Width(), r.Height()); }

// The page's paper at the zoom, from (0, 0): one pixel at least.
QRect PaperRect(const TReportPage& page, double zoom) {
    const TSize size = TReportRenderer::PageSize(page, zoom);
    return {0, 0, std::max(1, static_cast<int>(size.cx)), std::max(1, static_cast<int>(size.cy))};
}

bool White(QRgb pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

// The part of a picture that is not white; empty when it is all white.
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
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The cores this process may run on, which its affinity mask (taskset, a container's share) may
// make fewer than the machine has.
int UsableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// What the pixels of the page pictures being made at once may take together: room for a worker on
// each core of an ordinary machine with pages whose pictures are up to A4 (or larger paper that
// holds as much), the same however many cores there are. A picture larger than all of it is made
// alone.
constexpr std::size_t kPicturesInFlight = std::size_t{64} << 20;
// Each worker keeps caches of its own (fonts, memory pools), some 5 MB: beyond this many, the
// memory of an export of a thousand pages would pass twice that of their PDF.
constexpr int kMostWorkers = 8;

// Runs make(i) for every i below count on that many threads at most and hands the results to
// take(i, result) on this thread in the order of i, with a few pages at most made ahead. The pages
// are independent, so the results are those of one thread working alone. While it waits, progress
// hears of the page it waits for, so the windows keep painting; an error of make, or of progress
// or take (EAbort included), stops the workers and passes on.
template <class T>
void InOrder(int count, int threads, const TExportProgress& progress, const std::function<T(int)>& make,
             const std::function<void(int, T&)>& take) {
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

// A page's picture in pixels lent by the room, which it holds until it ends: an image kept longer
// must be copied.
struct PagePicture {
    TPictureRoom::TLoan Pixels;
    QImage Image;
};

// The pages' pictures, each drawn when it is asked for (a long report's pictures would not fit in
// memory together), on any thread, within the room of the pictures in flight. Pages are drawn at
// 96 dpi, or lower where the picture would be larger than the renderer allows. Cropping cuts every
// page to the part that shows ink on any of them, and draws only that part; to find it, each page
// draws only where its objects paint, and a document whose objects paint more than a picture may
// hold is drawn at the lower resolution that fits the largest.
class PagePictures {
public:
    PagePictures(const TReportDocument& pages, bool crop, const TExportProgress& progress) : FPages(pages), FCrop(crop) {
        // A page read whose objects are not made yet is drawn from a copy made for its picture
        // alone, so that the export does not leave every page of a long report made in memory.
        // The copies are taken here, before any worker starts: the pages themselves may be made
        // meanwhile on this thread (a preview that shows them keeps painting).
        const std::size_t count = pages.Pages.size();
        FUnbuilt.resize(count);
        FZoom.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const TReportPage& page = pages.Pages[i];
            if (!page.Built()) FUnbuilt[i] = std::make_unique<const TReportPage>(page);
            FZoom[i] = TReportRenderer::PictureZoom(page);
        }
        if (crop) FindInk(progress);
        FPaper.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            FPaper[i] = PaperRect(pages.Pages[i], FZoom[i]);
            FWhole |= FPaper[i];
        }
    }
    int Count() const { return FPages.PageCount(); }
    // How many pages' pictures may be made at once.
    int AtOnce() const { return std::min(UsableCores(), kMostWorkers); }
    // The page's picture; it holds its pixels until it ends.
    PagePicture At(int index) const {
        const Page page = Made(index);
        return Draw(page.Of(), FZoom[static_cast<std::size_t>(index)], Area(index), index);
    }
    // The size of the page's picture.
    QSize SizeOf(int index) const { return Area(index).size().expandedTo(QSize(1, 1)); }
    // The largest picture's size.
    QSize MaxSize() const { return (FCrop ? FInked : FWhole).size().expandedTo(QSize(1, 1)); }

private:
    // A page as it is drawn: the document's own, or a copy made for the while.
    struct Page {
        const TReportPage* Own = nullptr;
        std::optional<TReportPage> Copy;
        const TReportPage& Of() const { return Copy ? *Copy : *Own; }
    };
    Page Made(int index) const {
        const auto i = static_cast<std::size_t>(index);
        if (!FUnbuilt[i]) return {&FPages.Pages[i], std::nullopt};
        // Making a page is no work for several threads at once.
        std::lock_guard lock(FMaking);
        Page page{nullptr, TReportPage(*FUnbuilt[i])};
        page.Copy->Objects();
        return page;
    }
    // What a page's picture shows of its paper.
    QRect Area(int index) const {
        const QRect& paper = FPaper[static_cast<std::size_t>(index)];
        return FCrop ? FInked.intersected(paper) : paper;
    }
    // Draws the area of the page (in pixels at the zoom from its paper's top left corner) on white,
    // once there is room for it.
    PagePicture Draw(const TReportPage& page, double zoom, const QRect& area, int index) const {
        const QSize size = area.size().expandedTo(QSize(1, 1));
        const std::size_t count = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
        PagePicture picture;
        picture.Pixels = FRoom.Lend(count);
        if (!picture.Pixels.Pixels())
            throw EOutOfResources("Страница " + IntToStr(index + 1) + ": недостаточно памяти для рисунка " +
                                  IntToStr(size.width()) + " × " + IntToStr(size.height()) + " точек");
        TBitmap bitmap;
        bitmap.SetImage(
            QImage(picture.Pixels.Pixels(), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32));
        bitmap.Image().fill(Qt::white);
        if (!area.isEmpty()) TReportRenderer::DrawPage(bitmap.Canvas(), page, -area.left(), -area.top(), zoom, false);
        picture.Image = bitmap.Image();
        return picture;
    }
    // A page's ink, in pixels at 96 dpi, and the zoom it was found at.
    struct Ink {
        QRectF Rect;
        double Zoom = 1;
    };
    Ink InkOf(int index) const {
        const Page page = Made(index);
        const TRect painted = TReportRenderer::PaintedBounds(page.Of(), 0, 0, 1);
        Ink ink;
        ink.Zoom = TReportRenderer::PictureZoom(static_cast<double>(painted.Width()) * painted.Height(), 1);
        const QRect area = ToQRect(ink.Zoom < 1 ? TReportRenderer::PaintedBounds(page.Of(), 0, 0, ink.Zoom) : painted);
        if (area.isEmpty()) return ink;
        const QRect inked = Inked(Draw(page.Of(), ink.Zoom, area, index).Image);
        if (inked.isEmpty()) return ink;
        ink.Rect = QRectF(inked.translated(area.topLeft()));
        // Ink found at a lower resolution reaches up to a pixel further at 96 dpi.
        if (ink.Zoom < 1) ink.Rect = QRectF(ink.Rect.topLeft() / ink.Zoom, ink.Rect.size() / ink.Zoom).adjusted(-1, -1, 1, 1);
        return ink;
    }
    // The union of the pages' ink; a page that shows none counts as its top left pixel. Every page
    // is then drawn at the lowest zoom any needed.
    void FindInk(const TExportProgress& progress) {
        QRectF ink;
        double zoom = 1;
        InOrder<Ink>(
            Count(), AtOnce(), progress, [&](int i) { return InkOf(i); },
            [&](int, Ink& page) {
                ink |= page.Rect.isEmpty() ? QRectF(0, 0, 1, 1) : page.Rect;
                zoom = std::min(zoom, page.Zoom);
            });
        FInked = zoom < 1 ? QRectF(ink.topLeft() * zoom, ink.size() * zoom).toAlignedRect() : ink.toAlignedRect();
        std::fill(FZoom.begin(), FZoom.end(), zoom);
    }

    const TReportDocument& FPages;
    bool FCrop;
    QRect FInked, FWhole;
    std::vector<double> FZoom;
    std::vector<QRect> FPaper;
    std::vector<std::unique_ptr<const TReportPage>> FUnbuilt;
    mutable std::mutex FMaking;
    mutable TPictureRoom FRoom{kPicturesInFlight};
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
        pictures.Count(), pictures.AtOnce(), progress, [&](int i) { return pictures.At(i).Image.copy(); },
        [&](int i, QImage& image) {
            height += image.height();
            if (height > kMaxJpegSide)
                ReportWriteFail(fileName, "страницы вместе выше " + IntToStr(kMaxJpegSide) +
                                         " точек, больше одного рисунка JPEG: сохраните каждую страницу в свой файл");
            if (static_cast<double>(width) * height > TReportRenderer::kMaxPicturePixels)
                ReportWriteFail(fileName, "страницы вместе больше " + FloatToStr(TReportRenderer::kMaxPicturePixels / (1 << 20)) +
                                         " мегапикселей, слишком большой рисунок: сохраните каждую страницу в свой файл");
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

TPictureRoom::TLoan::~TLoan() {
    if (FRoom && FPixels) FRoom->GiveBack(std::move(FPixels), FCount);
}

TPictureRoom::TLoan TPictureRoom::Lend(std::size_t count) {
    std::unique_lock lock(FMutex);
    for (;;) {
        auto fits = std::find_if(FFree.begin(), FFree.end(), [&](const Block& b) { return b.Count >= count; });
        if (fits != FFree.end()) {
            Block block = std::move(*fits);
            FFree.erase(fits);
            return TLoan(this, std::move(block.Data), block.Count);
        }
        while (!FFree.empty() && !Fits(count)) {
            FHeld -= FFree.back().Count;
            FFree.pop_back();
        }
        if (Fits(count) || FHeld == 0) break;
        FReturned.wait(lock);
    }
    FHeld += count;
    lock.unlock();
    PixelBlock pixels(static_cast<std::uint32_t*>(std::malloc(count * sizeof(std::uint32_t))));
    if (!pixels) {
        std::lock_guard again(FMutex);
        FHeld -= count;
        return TLoan();
    }
    return TLoan(this, std::move(pixels), count);
}

std::size_t TPictureRoom::Held() const {
    std::lock_guard lock(FMutex);
    return FHeld;
}

void TPictureRoom::GiveBack(PixelBlock pixels, std::size_t count) {
    {
        std::lock_guard lock(FMutex);
        FFree.push_back({std::move(pixels), count});
    }
    FReturned.notify_all();
}

std::vector<String> ExportGif(const TReportDocument& pages, const String& fileName, const TImageExportOptions& options) {
    RequirePages(pages, fileName);
    const PagePictures pictures(pages, options.Crop, options.Progress);
    if (!options.SeparateFiles) {
        const bool animated = pictures.Count() > 1;
        // The head and the trailer of a GIF without frames; the frames go between them as they are
        // made, so a long report's GIF is never in memory whole.
        const QSize screen = animated ? pictures.MaxSize() : pictures.SizeOf(0);
        const std::string empty = GifWriter(fileName, screen, animated).Finish();
        WriteExport(fileName, [&](const TFileWriter& write) {
            write(empty.data(), kGifHead);
            InOrder<std::string>(
                pictures.Count(), pictures.AtOnce(), options.Progress,
                [&](int i) { return GifFrameBytes(pictures.At(i).Image, animated, fileName); },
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
        [&](int i) {
            const String name = PageFileName(fileName, i + 1, "gif");
            WriteExport(name, SingleGif(pictures.At(i).Image, name), sfLater);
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
        [&](int i) {
            const String name = PageFileName(fileName, i + 1, "jpg");
            write(name, Jpeg(pictures.At(i).Image, options.Quality), sfLater);
            return name;
        },
        [&](int, String& name) { written.push_back(name); });
    FlushExports(ExtractFileDir(fileName));
    return written;
}
