// PDF through the toolkit's PDF writer: the renderer draws each page onto it, so text stays text
// in the fonts it was drawn with, which the writer embeds.
#include "report/ReportExport_p.h"

#include "report/ReportFiles.h"
#include "report/ReportRenderer.h"
#include "win/Gdi_p.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace report_export;

namespace {

// Drawn at 600 dpi: frames and text land on the page's finer grid, not on screen pixels.
constexpr int kResolution = 600;

QPageLayout Layout(const TReportPage& page) {
    const bool landscape = page.PaperWidth > page.PaperHeight;
    const QSizeF portrait = landscape ? QSizeF(page.PaperHeight, page.PaperWidth) : QSizeF(page.PaperWidth, page.PaperHeight);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

}  // namespace

void ExportPdf(const TReportDocument& pages, const String& fileName, const TPdfExportOptions& options) {
    if (pages.PageCount() == 0) ReportFail(fileName, "в отчёте нет страниц");
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setCreator(QString::fromStdString(options.Creator));
        writer.setTitle(QString::fromStdString(options.Title));
        writer.setPageLayout(Layout(pages.Pages.front()));
        QPainter painter;
        if (!painter.begin(&writer)) ReportFail(fileName, "не удалось начать документ PDF");
        for (int i = 0; i < pages.PageCount(); ++i) {
            Reached(options.Progress, i + 1);
            const TReportPage& page = pages.Pages[static_cast<std::size_t>(i)];
            if (i > 0) {
                writer.setPageLayout(Layout(page));
                writer.newPage();
            }
            HDC dc = gdiCreatePainterDC(&painter);
            {
                TCanvas canvas;
                canvas.SetHandle(dc);
                TReportRenderer::DrawPage(&canvas, page, 0, 0, kResolution / 96.0, false);
                canvas.SetHandle(nullptr);
            }
            gdiDeleteDC(dc);
        }
        painter.end();
    }
    WriteExport(fileName, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
