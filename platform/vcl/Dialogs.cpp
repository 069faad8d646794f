#include "vcl/Dialogs.h"

#include "vcl/Bridge_p.h"
#include "vcl/Printers.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

std::function<bool(TOpenDialog* dialog, String& fileName)> vclFileDialogHook;
std::function<bool(TPrintDialog* dialog)> vclPrintDialogHook;

namespace {

QStringList PatternList(QString patterns) {
    patterns.replace(';', ' ');
    return patterns.split(' ', Qt::SkipEmptyParts);
}

}  // namespace

String ToolkitFilter(const String& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QStringList patterns = PatternList(parts[i + 1]);
        // The toolkit reads the patterns, separated by spaces, from the parentheses at the end of
        // the line; a description that ends with them already ("Text (*.txt)") shows them once.
        const auto open = description.lastIndexOf('(');
        if (description.endsWith(')') && open >= 0 &&
            PatternList(description.mid(open + 1, description.size() - open - 2)) == patterns)
            description = description.left(open).trimmed();
        entries << QStringLiteral("%1 (%2)").arg(description, patterns.join(' '));
    }
    return entries.join(QStringLiteral(";;")).toStdString();
}

bool TOpenDialog::Execute() {
    if (OnShow) OnShow(this);
    String chosen = FFileName;
    bool accepted = false;
    if (vclFileDialogHook) {
        accepted = vclFileDialogHook(this, chosen);
    } else {
        QFileDialog dialog(nullptr, QString::fromStdString(FTitle), QString::fromStdString(FInitialDir));
        vclStandOverActiveWindow(&dialog);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(IsSaveDialog() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(IsSaveDialog() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(FOptions & ofOverwritePrompt));
        QStringList filters = QString::fromStdString(ToolkitFilter(FFilter)).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            if (FFilterIndex >= 1 && FFilterIndex <= filters.size()) dialog.selectNameFilter(filters[FFilterIndex - 1]);
        }
        if (!FDefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(FDefaultExt));
        if (!FFileName.empty()) dialog.selectFile(QString::fromStdString(FFileName));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().front().toStdString();
            FFilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
            accepted = true;
        }
    }
    if (accepted) FFileName = chosen;
    if (OnClose) OnClose(this);
    return accepted;
}

// ---- Print dialog --------------------------------------------------------------------------------

namespace {

// The toolkit's print dialog over a printer set up as Printer() is; the choice goes back there.
bool RunToolkitPrintDialog(TPrintDialog* owner, int& copies, TPrintRange& range, int& fromPage, int& toPage) {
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
    vclStandOverActiveWindow(&dialog);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, (owner->Options() & poPageNums) != 0);
    if (owner->MinPage() > 0 && owner->MaxPage() >= owner->MinPage()) dialog.setMinMax(owner->MinPage(), owner->MaxPage());
    if (range == prPageNums && fromPage > 0) {
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        printer.setFromTo(fromPage, std::max(fromPage, toPage));
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        target->SetPrinterIndex(-1);
        target->SetFileName(printer.outputFileName().toStdString());
    } else {
        const int chosen = target->Printers()->IndexOf(printer.printerName().toStdString());
        if (chosen < 0) return false;
        target->SetPrinterIndex(chosen);
    }
    copies = std::max(1, printer.copyCount());
    range = printer.printRange() == QPrinter::PageRange ? prPageNums : prAllPages;
    fromPage = printer.fromPage();
    toPage = printer.toPage();
    return true;
}

}  // namespace

bool TPrintDialog::Execute() {
    if (OnShow) OnShow(this);
    const bool accepted = vclPrintDialogHook ? vclPrintDialogHook(this)
                                             : RunToolkitPrintDialog(this, FCopies, FPrintRange, FFromPage, FToPage);
    if (OnClose) OnClose(this);
    return accepted;
}
