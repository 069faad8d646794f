/*
 * Runs print jobs through Qt's QPrinter and QPainter, either on a named printer or into a PDF
 * file. BeginDoc builds a Job: it configures the device, opens the painter on it and wraps the
 * painter in a GDI-style DC that the job's TCanvas draws through. NewPage and EndDoc act on that
 * job. EndDoc and Abort hand it to EndJob, whose destruction of the Job releases every resource
 * and removes any unfinished PDF. Printer() makes one shared TPrinter when first called.
 * vclRunPrintDialog fills a Qt print dialog from that printer and writes the user's choices back
 * into it.
 */
#include "vcl/Printers.h"

#include "vcl/Bridge_p.h"
#include "vcl/Printers_p.h"
#include "vcl/SysUtils.h"
#include "win/Gdi_p.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdio>
#include <unistd.h>

namespace {

// Printer pages are drawn at this resolution: fine enough for paper, small enough that a page's
// pixels stay within what the drawing code handles quickly.
constexpr int kResolution = 300;

// The object Printer() makes and returns; SetPrinter swaps it.
TPrinter* applicationPrinter = nullptr;

// QPageSize takes the size upright and the orientation comes from the shape, so 297 × 210 becomes
// a 210 × 297 page turned landscape, and a square page stays portrait. FuzzyMatch lets Qt take a
// standard size close to the one given.
QPageLayout PageLayoutFor(double widthMM, double heightMM) {
    const bool landscape = widthMM > heightMM;
    const QSizeF portrait(std::min(widthMM, heightMM), std::max(widthMM, heightMM));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

}  // namespace

struct TPrinter::Job {
    QPrinter Device{QPrinter::HighResolution};
    QPainter Painter;
    HDC DC = nullptr;
    TCanvas Canvas;
    // A PDF is written under this name and renamed when the job ends.
    String PartFile;

    // The teardown order is: canvas off the DC, DC deleted, painter ended, then any leftover part
    // file removed. EndDoc clears PartFile after a successful rename, so the finished file is
    // kept.
    ~Job() {
        Canvas.SetHandle(nullptr);
        if (DC) gdiDeleteDC(DC);
        if (Painter.isActive()) Painter.end();
        if (!PartFile.empty()) std::remove(PartFile.c_str());
    }
};

TPrinter::TPrinter() = default;

// A job still open when the object dies is aborted.
TPrinter::~TPrinter() {
    if (FPrinting) Abort();
}

// The list is read once and cached, so printers added later do not appear.
TStrings* TPrinter::Printers() {
    if (!FPrinters) {
        FPrinters = std::make_unique<TStringList>();
        for (const QString& name : QPrinterInfo::availablePrinterNames()) FPrinters->Add(name.toStdString());
    }
    return FPrinters.get();
}

// -2 means not yet looked up. A missing default printer, or one not in the list, makes IndexOf
// give -1, which selects the PDF file.
int TPrinter::PrinterIndex() {
    if (FPrinterIndex == -2)
        FPrinterIndex = Printers()->IndexOf(QPrinterInfo::defaultPrinterName().toStdString());
    return FPrinterIndex;
}

// -1 (the PDF file) is allowed, and the printer cannot change during a job.
void TPrinter::SetPrinterIndex(int value) {
    if (FPrinting) throw EPrinter("Печать уже идёт");
    if (value < -1 || value >= Printers()->Count()) throw EPrinter("Нет принтера с номером " + IntToStr(value));
    FPrinterIndex = value;
}

// Non-positive sizes are ignored and the previous paper is kept.
void TPrinter::SetPaperSize(double widthMM, double heightMM) {
    if (widthMM > 0 && heightMM > 0) {
        FPaperWidth = widthMM;
        FPaperHeight = heightMM;
    }
}

// The job stays in a local pointer until the painter has begun. A throw before the move frees it
// through its destructor, and FJob and FPrinting are set only on success.
void TPrinter::BeginDoc() {
    if (FPrinting) throw EPrinter("Печать уже идёт");
    auto job = std::make_unique<Job>();
    QPrinter& device = job->Device;
    const int index = PrinterIndex();
    if (index >= 0) {
        device.setPrinterName(QString::fromStdString(Printers()->Strings(index)));
    } else {
        if (FFileName.empty()) throw EPrinter("Не выбран ни принтер, ни файл для печати");
        // The PDF is written beside the target under a process-specific name, for example
        // "out.pdf.~4242".
        job->PartFile = FFileName + ".~" + IntToStr(static_cast<int>(getpid()));
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(QString::fromStdString(job->PartFile));
    }
    device.setResolution(kResolution);
    // Full-page mode puts the origin at the paper's corner, not at the printable area.
    device.setFullPage(true);
    device.setCopyCount(1);
    device.setDocName(QString::fromStdString(FTitle));
    device.setCreator(QStringLiteral("Orbelin"));
    device.setPageLayout(PageLayoutFor(FPaperWidth, FPaperHeight));
    if (!job->Painter.begin(&device)) {
        const String target = index >= 0 ? "принтер \"" + Printers()->Strings(index) + "\"" : "файл \"" + FFileName + "\"";
        throw EPrinter("Не удалось начать печать на " + target);
    }
    // The GDI-style DC over the painter is what lets TCanvas drawing reach the page.
    job->DC = gdiCreatePainterDC(&job->Painter);
    job->Canvas.SetHandle(job->DC);
    FJob = std::move(job);
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage() {
    if (!FPrinting) throw EPrinter("Печать не начата");
    // The layout is applied again before each page, so a SetPaperSize between pages affects the
    // next page.
    FJob->Device.setPageLayout(PageLayoutFor(FPaperWidth, FPaperHeight));
    if (!FJob->Device.newPage()) throw EPrinter("Не удалось начать новую страницу");
    // The device's origin and clip start afresh on each page; so does the canvas.
    FJob->Canvas.Refresh();
    ++FPageNumber;
}

void TPrinter::EndDoc() {
    if (!FPrinting) throw EPrinter("Печать не начата");
    // The canvas is detached before the painter ends. part is copied because EndJob destroys the
    // Job.
    FJob->Canvas.SetHandle(nullptr);
    const bool ended = FJob->Painter.end();
    const String part = FJob->PartFile;
    if (ended && !part.empty()) {
        // On a failed rename, EndJob's Job teardown removes the part file before the exception is
        // raised.
        if (std::rename(part.c_str(), FFileName.c_str()) != 0) {
            EndJob();
            throw EPrinter("Не удалось записать файл \"" + FFileName + "\"");
        }
        FJob->PartFile.clear();
    }
    EndJob();
    if (!ended) throw EPrinter(part.empty() ? "Принтер не принял задание" : "Не удалось записать файл \"" + FFileName + "\"");
}

// Only a printer job is aborted on the device; a PDF job is dropped, and destroying the Job
// removes its part file.
void TPrinter::Abort() {
    if (!FPrinting) return;
    if (FJob->PartFile.empty()) FJob->Device.abort();
    EndJob();
    FAborted = true;
}

// Destroying the Job does all the cleanup; FAborted is left for Abort to set.
void TPrinter::EndJob() {
    FJob.reset();
    FPrinting = false;
    FPageNumber = 0;
}

TCanvas* TPrinter::Canvas() {
    if (!FPrinting) throw EPrinter("Печать не начата");
    return &FJob->Canvas;
}

int TPrinter::PageWidth() const { return FPrinting ? FJob->Device.width() : 0; }

int TPrinter::PageHeight() const { return FPrinting ? FJob->Device.height() : 0; }

// Outside a job the fixed 300 is reported, the resolution that BeginDoc will set.
int TPrinter::Resolution() const { return FPrinting ? FJob->Device.resolution() : kResolution; }

TPrinter* Printer() {
    if (!applicationPrinter) applicationPrinter = new TPrinter;
    return applicationPrinter;
}

// The previous printer is returned without being freed.
TPrinter* SetPrinter(TPrinter* printer) {
    TPrinter* previous = applicationPrinter;
    applicationPrinter = printer;
    return previous;
}

// ---- The print dialog ------------------------------------------------------------------------------

bool vclRunPrintDialog(TPrintDialog* owner, int& copies, TPrintRange& range, int& fromPage, int& toPage) {
    // The dialog starts from the application printer's target, title and the caller's copy count.
    TPrinter* target = Printer();
    QPrinter printer(QPrinter::HighResolution);
    const int index = target->PrinterIndex();
    if (index >= 0) {
        printer.setPrinterName(QString::fromStdString(target->Printers()->Strings(index)));
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        if (!target->FileName().empty()) printer.setOutputFileName(QString::fromStdString(target->FileName()));
    }
    printer.setDocName(QString::fromStdString(target->Title()));
    printer.setCopyCount(copies);
    QPrintDialog dialog(&printer);
    vclStandModalOverTopWindow(&dialog);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, (owner->Options() & poPageNums) != 0);
    // Page limits are passed only when they form a valid range, and a preset from page of 3 with a
    // to page of 1 becomes 3 to 3.
    if (owner->MinPage() > 0 && owner->MaxPage() >= owner->MinPage()) dialog.setMinMax(owner->MinPage(), owner->MaxPage());
    if (range == prPageNums && fromPage > 0) {
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        printer.setFromTo(fromPage, std::max(fromPage, toPage));
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    // A PDF output format or a file name switches the printer to file mode. A named printer
    // missing from the cached list makes the dialog count as cancelled, and the caller's values
    // are left unchanged.
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        target->SetPrinterIndex(-1);
        target->SetFileName(printer.outputFileName().toStdString());
    } else {
        const int chosen = target->Printers()->IndexOf(printer.printerName().toStdString());
        if (chosen < 0) return false;
        target->SetPrinterIndex(chosen);
    }
    // The copy count is at least 1.
    copies = std::max(1, printer.copyCount());
    range = printer.printRange() == QPrinter::PageRange ? prPageNums : prAllPages;
    fromPage = printer.fromPage();
    toPage = printer.toPage();
    return true;
}
