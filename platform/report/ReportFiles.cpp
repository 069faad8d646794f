#include "report/ReportFiles.h"

#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cmath>

void ReportFail(const String& source, const String& what) { throw EReportError(source + ": " + what); }

String ReadReportFile(const String& fileName) {
    int fd = winOpenRegularFile(fileName.c_str(), O_RDONLY);
    if (fd < 0) {
        int error = errno;
        if (error == ENOENT || error == ENOTDIR) ReportFail(fileName, "the file does not exist");
        if (error == WIN_ENOTREG || error == EISDIR) ReportFail(fileName, "not a regular file");
        ReportFail(fileName, "cannot open the file (" + SysErrorMessage(error) + ")");
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        ReportFail(fileName, "cannot open the file (" + SysErrorMessage(error) + ")");
    }
    if (info.st_size > kReportMaxFileSize) {
        ::close(fd);
        ReportFail(fileName, "the file is larger than " + IntToStr(kReportMaxFileSize) + " bytes");
    }
    String data;
    data.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            ReportFail(fileName, "cannot read the file (" + SysErrorMessage(error) + ")");
        }
        if (n == 0) break;  // the file shrank while being read
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    data.resize(done);
    return data;
}

String ReadReportStream(TStream* stream, const String& source) {
    if (!stream) ReportFail(source, "no stream");
    std::int64_t left = stream->Size() - stream->Position();
    if (left > kReportMaxFileSize)
        ReportFail(source, "the data is larger than " + IntToStr(kReportMaxFileSize) + " bytes");
    String data;
    if (left > 0) data.reserve(static_cast<std::size_t>(left));
    char buffer[65536];
    for (;;) {
        int n = stream->Read(buffer, sizeof buffer);
        if (n <= 0) break;
        if (static_cast<std::int64_t>(data.size()) + n > kReportMaxFileSize)
            ReportFail(source, "the data is larger than " + IntToStr(kReportMaxFileSize) + " bytes");
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

void WriteReportFile(const String& fileName, const String& data) {
    SaveFileAtomically(fileName, data.data(), data.size());
}

void WriteReportStream(TStream* stream, const String& data) {
    if (!stream) throw EReportError("no stream to write the report to");
    std::size_t done = 0;
    while (done < data.size()) {
        int chunk = static_cast<int>(std::min<std::size_t>(data.size() - done, 1u << 30));
        stream->WriteBuffer(data.data() + done, chunk);
        done += static_cast<std::size_t>(chunk);
    }
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        std::uint32_t code;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// ---- Document check ------------------------------------------------------------------------------

namespace {

class Checker {
public:
    explicit Checker(const String& source) : FSource(source) {}

    void Document(const TReportDocument& document) {
        if (document.PageCount() > kReportMaxPages)
            ReportFail(FSource, "more than " + IntToStr(kReportMaxPages) + " pages");
        if (document.ObjectCount() > kReportMaxObjects)
            ReportFail(FSource, "more than " + IntToStr(kReportMaxObjects) + " objects");
        for (int i = 0; i < document.PageCount(); ++i) Page(document.Pages[static_cast<std::size_t>(i)], i);
    }

private:
    [[noreturn]] void Fail(const String& what) const {
        String where = "page " + IntToStr(FPage + 1);
        if (FObject) where += ", object " + (FObject->Name.empty() ? String("(unnamed)") : "\"" + FObject->Name + "\"");
        ReportFail(FSource, where + ": " + what);
    }

    void Number(double value, double low, double high, const char* name) const {
        if (!std::isfinite(value) || value < low || value > high)
            Fail(String(name) + " is out of range (" + FloatToStr(value) + ")");
    }

    void Text(const String& text, std::size_t limit, const char* name) const {
        if (text.size() > limit) Fail(String(name) + " is longer than " + IntToStr(limit) + " bytes");
        if (!IsValidUtf8(text)) Fail(String(name) + " is not valid UTF-8");
    }

    void Page(const TReportPage& page, int index) {
        FPage = index;
        FObject = nullptr;
        Text(page.Name, kReportMaxNameLength, "the page name");
        Number(page.PaperWidth, 1, kReportMaxPaperSize, "the paper width");
        Number(page.PaperHeight, 1, kReportMaxPaperSize, "the paper height");
        if (page.PaperSize < 0 || page.PaperSize > 0xFFFF) Fail("the paper size code is out of range");
        Number(page.LeftMargin, 0, page.PaperWidth, "the left margin");
        Number(page.RightMargin, 0, page.PaperWidth, "the right margin");
        Number(page.TopMargin, 0, page.PaperHeight, "the top margin");
        Number(page.BottomMargin, 0, page.PaperHeight, "the bottom margin");
        if (page.Orientation != poPortrait && page.Orientation != poLandscape) Fail("unknown orientation");
        if (page.ObjectCount() > kReportMaxObjectsPerPage)
            Fail("more than " + IntToStr(kReportMaxObjectsPerPage) + " objects on the page");
        for (const auto& object : page.Objects) Object(*object);
    }

    void Object(const TReportObject& object) {
        FObject = &object;
        Text(object.Name, kReportMaxNameLength, "the name");
        Number(object.Bounds.Left, -kReportMaxCoordinate, kReportMaxCoordinate, "Left");
        Number(object.Bounds.Top, -kReportMaxCoordinate, kReportMaxCoordinate, "Top");
        Number(object.Bounds.Width, -kReportMaxCoordinate, kReportMaxCoordinate, "Width");
        Number(object.Bounds.Height, -kReportMaxCoordinate, kReportMaxCoordinate, "Height");
        Number(object.Frame.Width, 0, kReportMaxFrameWidth, "the frame width");
        if (object.Frame.Sides.Bits() > ftAllSides.Bits()) Fail("unknown frame sides");
        if (object.Restrictions.Bits() >= (1u << (rfDontEdit + 1))) Fail("unknown restrictions");
        switch (object.Kind()) {
            case rkText: {
                const auto& text = static_cast<const TReportText&>(object);
                Text(text.Text, kReportMaxTextLength, "the text");
                Text(text.Font.Name, kReportMaxNameLength, "the font name");
                if (text.Font.Height < -kReportMaxFontHeight || text.Font.Height > kReportMaxFontHeight)
                    Fail("the font height is out of range");
                if (text.Font.Style.Bits() > (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}).Bits())
                    Fail("unknown font style");
                if (text.HAlign < haLeft || text.HAlign > haBlock) Fail("unknown horizontal alignment");
                if (text.VAlign < vaTop || text.VAlign > vaCenter) Fail("unknown vertical alignment");
                break;
            }
            case rkShape: {
                auto shape = static_cast<const TReportShape&>(object).Shape;
                if (shape < skRectangle || shape > skEllipse) Fail("unknown shape kind");
                break;
            }
            case rkPicture: {
                const auto& picture = static_cast<const TReportPicture&>(object);
                if (picture.Image.size() > kReportMaxPictureBytes)
                    Fail("the picture is larger than " + IntToStr(kReportMaxPictureBytes) + " bytes");
                if (!picture.Image.empty() && picture.Format() == ifNone)
                    Fail("the picture is neither PNG, JPEG nor BMP");
                break;
            }
            case rkCheckBox:
            case rkLine:
                break;
        }
        FObject = nullptr;
    }

    const String& FSource;
    int FPage = 0;
    const TReportObject* FObject = nullptr;
};

}  // namespace

void CheckReportDocument(const TReportDocument& document, const String& source) { Checker(source).Document(document); }
