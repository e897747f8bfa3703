#include "platform/qt/QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace ccp {

std::optional<QString> QtFileDialogs::Execute(QWidget* owner, const FileDialogOptions& options) {
    QFileDialog dialog(owner, options.title);
    dialog.setAcceptMode(options.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // the file need not exist, also when opening
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // "Description|pattern" pairs onto Qt's "Description (pattern)".
    const QStringList parts = options.filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + parts[i + 1] + ")");
    dialog.setNameFilters(filters);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The owner takes the activation back, as with the desktop's own dialogs,
    // also where no window manager hands it on.
    if (owner)
        owner->activateWindow();
    if (!accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Qt hands out paths with forward slashes on every system; what is stored
    // or shown is the system's own form (backslashes on Windows).
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

} // namespace ccp
