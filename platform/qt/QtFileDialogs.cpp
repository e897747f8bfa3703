#include "platform/qt/QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>

namespace ccp {

namespace {

// Qt's file dialog keeps its history, sidebar and columns in a settings file
// of Qt's own in the user's settings folder, where the program keeps nothing
// but its settings. Qt's user settings are pointed at a folder of Qt's
// read-only resources instead: Qt reads nothing from there and its writes
// fail quietly, so that state lives only as long as the dialog. The program
// itself uses no QSettings.
void KeepQtStateInMemory() {
    [[maybe_unused]] static const bool pointed = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral(":/no-qt-settings"));
        return true;
    }();
}

} // namespace

std::optional<QString> QtFileDialogs::Execute(QWidget* owner, const FileDialogOptions& options) {
    KeepQtStateInMemory();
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
