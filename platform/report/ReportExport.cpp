/*
 * Shared helpers of the report exporters: the look a cell takes from an object, unit, colour and
 * text conversions, a sheet's paper and margins, and the file writing every format goes through.
 * Each WriteExport form, whether one string, several pieces or a callback, ends in
 * SaveFileAtomically wrapped by AsExportError. RunExport drives a writer. It removes stale
 * temporaries of the target's folder, sets up ExportBusy, passes the writer a progress callback,
 * and turns any failure but EAbort into a returned message.
 */
#include "report/ReportExport_p.h"

#include "report/ReportFiles.h"
#include "report/ReportProgress.h"
#include "vcl/Classes.h"
#include "vcl/SysUtils.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace report_export {

CellLook LookOf(const TReportObject* object) {
    CellLook look;
    // A null object gets the default look. Only text objects carry font, alignment and wrap; check
    // boxes are centred and rich text always wraps.
    if (!object) return look;
    look.Fill = object->Color;
    look.Frame = object->Frame;
    if (object->Kind() == rkText) {
        const auto& text = static_cast<const TReportText&>(*object);
        look.Font = text.Font;
        look.HAlign = text.HAlign;
        look.VAlign = text.VAlign;
        look.WordWrap = text.WordWrap;
    } else if (object->Kind() == rkCheckBox) {
        look.HAlign = haCenter;
        look.VAlign = vaCenter;
    } else if (object->Kind() == rkRichText) {
        look.WordWrap = true;
    }
    return look;
}

double FontPoints(const TReportFont& font) {
    // Font height is in pixels at 96 dpi: Height -13 gives 13 * 72 / 96 = 9.75 points. A zero
    // height falls back to 10.
    const double points = std::abs(font.Height) * 72.0 / 96.0;
    return points > 0 ? points : 10;
}

std::uint32_t Rgb(TColor color) {
    const auto bgr = static_cast<std::uint32_t>(ColorToRGB(color)) & 0xFFFFFF;
    // Swaps the low and high bytes, so 0x0000FF comes out as 0xFF0000.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | (bgr >> 16);
}

std::u16string Utf16(const String& text) {
    // The String's bytes are read as UTF-8.
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

String Decimal(double value, int precision) {
    char buffer[64];
    // A negative precision gives the shortest form that reads back the same value. Otherwise the
    // form is fixed: Decimal(2.5, 2) is "2.50".
    const auto result = precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                      : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return String(buffer, result.ptr);
}

SheetPrint SheetPrintOf(const TReportPage& page) {
    struct Paper {
        int Code;
        double Short, Long;  // millimetres
    };
    static constexpr Paper kPapers[] = {{9, 210, 297}, {8, 297, 420}, {11, 148, 210}, {1, 215.9, 279.4}, {5, 215.9, 355.6}};
    SheetPrint print;
    const double shortSide = std::min(page.PaperWidth, page.PaperHeight);
    const double longSide = std::max(page.PaperWidth, page.PaperHeight);
    // Orientation is ignored and sides match within 1 mm, so a 297 × 210 page matches {9, 210,
    // 297} and gets code 9 with Landscape true.
    const auto known = std::find_if(std::begin(kPapers), std::end(kPapers), [&](const Paper& paper) {
        return std::abs(paper.Short - shortSide) < 1 && std::abs(paper.Long - longSide) < 1;
    });
    // A size of no common paper keeps the printer's code the report names, when it is one.
    print.PaperCode = known != std::end(kPapers) ? known->Code : page.PaperSize >= 1 && page.PaperSize <= 118 ? page.PaperSize : 9;
    print.Landscape = page.PaperWidth > page.PaperHeight;
    // Margins are in millimetres; the sheet wants inches.
    print.LeftInches = page.LeftMargin / 25.4;
    print.RightInches = page.RightMargin / 25.4;
    print.TopInches = page.TopMargin / 25.4;
    print.BottomInches = page.BottomMargin / 25.4;
    return print;
}

std::vector<const TReportPage*> PagePointers(const TReportDocument& pages, int first, int count) {
    std::vector<const TReportPage*> list;
    // A negative count runs to the last page. With 10 pages, first 8 and count 5 give pages 8 and
    // 9.
    const int last = count < 0 ? pages.PageCount() : std::min(pages.PageCount(), first + count);
    for (int i = first; i < last; ++i) list.push_back(&pages.Pages[static_cast<std::size_t>(i)]);
    return list;
}

namespace {

// A file error raised as the export's own: it names the file already. A cancel stays a cancel.
template <class Write>
void AsExportError(const Write& write) {
    try {
        write();
    } catch (const EReportError&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw EReportError(e.what());
    }
}

}  // namespace

void WriteExport(const String& fileName, const std::string& bytes, TSaveFlush flush) {
    WriteExport(fileName, {std::string_view(bytes)}, flush);
}

void WriteExport(const String& fileName, std::initializer_list<std::string_view> pieces, TSaveFlush flush) {
    WriteExport(
        fileName,
        [pieces](const TFileWriter& write) {
            for (std::string_view piece : pieces) write(piece.data(), piece.size());
        },
        flush);
}

void WriteExport(const String& fileName, const std::function<void(const TFileWriter& write)>& content,
                 TSaveFlush flush) {
    AsExportError([&] { SaveFileAtomically(fileName, content, flush); });
}

void FlushExports(const String& folder) {
    AsExportError([&] { FlushFileSystem(folder); });
}

void ByteWriter::F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // The low 32 bits are written first, then the high ones.
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
}

}  // namespace report_export

String PageFileName(const String& fileName, int pageNo, const String& extension) {
    String base = fileName;
    const String ext = ExtractFileExt(base);
    // The extension is cut only when it is the one asked for, or ".jpeg" for "jpg". So "r.jpeg"
    // with page 2 gives "r.2.jpg", while "r.txt" gives "r.txt.2.jpg".
    if (SameText(ext, "." + extension) || (extension == "jpg" && SameText(ext, ".jpeg")))
        base.resize(base.size() - ext.size());
    return base + "." + IntToStr(pageNo) + "." + extension;
}

namespace {

// What the program shows while an export runs: the progress window, or the hourglass with the
// windows' input off. At the end the input that came meanwhile reaches the windows while they are
// still off, so it is dropped.
class ExportBusy {
public:
    ExportBusy(int pageCount, bool showProgress) {
        if (showProgress) {
            // The progress window is owned by the active form. In this branch no windows are
            // disabled and the cursor is left alone.
            FWindow = std::make_unique<TReportProgress>(Screen ? Screen->ActiveForm() : nullptr, pageCount);
            FWindow->Start();
            return;
        }
        if (Screen) {
            FCursor = Screen->Cursor();
            Screen->SetCursor(crHourGlass);
        }
        // FDisabled is filled only here; when the progress window shows, EnableTaskWindows gets an
        // empty list.
        FDisabled = DisableTaskWindows(nullptr);
    }
    ~ExportBusy() {
        // Messages are processed before the windows are enabled again. Input queued during the
        // export therefore reaches disabled windows and is lost.
        if (Application) Application->ProcessMessages();
        FWindow.reset();
        EnableTaskWindows(FDisabled);
        // The cursor is put back only when the constructor changed it.
        if (Screen && FCursor) Screen->SetCursor(*FCursor);
    }
    ExportBusy(const ExportBusy&) = delete;
    ExportBusy& operator=(const ExportBusy&) = delete;

    void Step(int pageNo) {
        // Without a window, processing messages keeps the windows painting between pages.
        if (FWindow) FWindow->Step(pageNo);
        else if (Application) Application->ProcessMessages();
    }

private:
    std::unique_ptr<TReportProgress> FWindow;
    TTaskWindowList FDisabled;
    std::optional<TCursor> FCursor;
};

}  // namespace

String RunExport(const String& fileName, int pageCount, bool showProgress,
                 const std::function<void(const TExportProgress&)>& write) {
    try {
        // Raised inside the try, so a missing name comes back as the returned reason.
        if (fileName.empty()) throw EReportError("не задано имя файла для экспорта");
        // Runs killed while they exported here left their temporary files, of pages this run may
        // not write again.
        RemoveStaleTemporaries(ExtractFileDir(fileName));
        // Built after the cleanup, so a failure there never shows the busy state. Its destructor
        // restores input and cursor on every exit from write.
        ExportBusy busy(pageCount, showProgress);
        write([&busy](int pageNo) { busy.Step(pageNo); });
        return {};
    } catch (const EAbort&) {
        // A cancel passes on to the caller; every other Exception becomes its message.
        throw;
    } catch (const Exception& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        // std::bad_alloc does not derive from Exception, so it gets a message of its own.
        return "недостаточно памяти";
    }
}
