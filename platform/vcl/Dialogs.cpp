#include "vcl/Dialogs.h"

#include "vcl/Bridge_p.h"

#include <QFileDialog>
#include <QStringList>

std::function<bool(TOpenDialog* dialog, String& fileName)> vclFileDialogHook;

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
