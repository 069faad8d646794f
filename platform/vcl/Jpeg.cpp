#include "vcl/Jpeg.h"

#include "vcl/Graphics_p.h"

#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the call that started the work, and the message is raised from there.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JumpOnError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

void QuietWarning(j_common_ptr, int) {}

// The most pixels a picture may have: 1 GB in memory. A larger one is refused as it is read, before
// anything is decompressed.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;

// Reads the compressed data's header, then its pixels when image is given; false with the
// library's message when the data is no JPEG image.
bool Decode(const std::vector<std::uint8_t>& data, QSize& size, QImage* image, String& message) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOnError;
    error.manager.emit_message = QuietWarning;
    // Nothing with a destructor lives between here and the jumps back.
    QSize* read = &size;
    QImage* target = image;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        message = error.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    *read = QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    if (static_cast<std::uint64_t>(info.image_width) * info.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        message = "image too large";
        return false;
    }
    if (!target) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    *target = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
    if (target->isNull()) {
        jpeg_destroy_decompress(&info);
        message = "image too large";
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = target->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The image compressed at the quality, as 24-bit colour.
bool Encode(const QImage& source, int quality, std::vector<std::uint8_t>& data, String& message) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOnError;
    error.manager.emit_message = QuietWarning;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const QImage* pixels = &image;
    std::vector<std::uint8_t>* out = &data;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        message = error.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(pixels->width());
    info.image_height = static_cast<JDIMENSION>(pixels->height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // 96 pixels per inch, so that programs placing the picture give it the page's size.
    info.density_unit = 1;
    info.X_density = 96;
    info.Y_density = 96;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(pixels->constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out->assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

}  // namespace

TJPEGImage::TJPEGImage() = default;

TJPEGImage::~TJPEGImage() = default;

TGraphicClass TJPEGImage::ClassType() const {
    return []() -> TGraphic* { return new TJPEGImage; };
}

void TJPEGImage::Assign(TPersistent* source) {
    if (!source) {
        FData.clear();
        FBitmap.reset();
        FWidth = FHeight = 0;
        Changed(this);
        return;
    }
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(source)) {
        if (jpeg == this) return;
        FData = jpeg->FData;
        FBitmap.reset();
        FWidth = jpeg->FWidth;
        FHeight = jpeg->FHeight;
        FQuality = jpeg->FQuality;
        Changed(this);
        return;
    }
    auto* bitmap = dynamic_cast<TBitmap*>(source);
    if (!bitmap) {
        TGraphic::Assign(source);
        return;
    }
    std::vector<std::uint8_t> data;
    if (!bitmap->Empty()) {
        String message;
        if (!Encode(bitmap->Image(), FQuality, data, message)) throw EInvalidGraphic("Не удалось сжать рисунок в JPEG: " + message);
    }
    FData = std::move(data);
    FBitmap.reset();
    FWidth = bitmap->Width();
    FHeight = bitmap->Height();
    Changed(this);
}

bool TJPEGImage::Empty() const { return FData.empty(); }

int TJPEGImage::Width() const { return FWidth; }

int TJPEGImage::Height() const { return FHeight; }

void TJPEGImage::SetWidth(int) { throw EInvalidGraphicOperation("Размер рисунка JPEG нельзя изменить"); }

void TJPEGImage::SetHeight(int) { throw EInvalidGraphicOperation("Размер рисунка JPEG нельзя изменить"); }

void TJPEGImage::SetCompressionQuality(int value) { FQuality = std::clamp(value, 1, 100); }

void TJPEGImage::LoadFromStream(TStream* stream) {
    std::vector<std::uint8_t> data;
    char buffer[65536];
    for (int n; (n = stream->Read(buffer, sizeof buffer)) > 0;) data.insert(data.end(), buffer, buffer + n);
    // The pixels are decompressed when first drawn: a document of many pictures loads at the
    // speed of reading their files.
    QSize size;
    String message;
    if (!Decode(data, size, nullptr, message)) throw EInvalidGraphic("Рисунок JPEG повреждён: " + message);
    FData = std::move(data);
    FBitmap.reset();
    FWidth = size.width();
    FHeight = size.height();
    Changed(this);
}

void TJPEGImage::SaveToStream(TStream* stream) {
    if (!FData.empty()) stream->WriteBuffer(FData.data(), static_cast<int>(FData.size()));
}

TBitmap* TJPEGImage::Bitmap() {
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        QImage image;
        QSize size;
        String message;
        if (!FData.empty() && Decode(FData, size, &image, message)) FBitmap->SetImage(image);
    }
    return FBitmap.get();
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) {
    if (Empty()) return;
    canvas->StretchDraw(rect, Bitmap());
}
