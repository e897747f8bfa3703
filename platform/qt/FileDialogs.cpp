/*
 * Runs the platform's dialog and stores the choice in FileName, which a cancel leaves unchanged.
 */
#include "platform/qt/FileDialogs.h"

namespace ccp {

bool TSaveDialog::Execute(FileDialogs& dialogs, QWidget* owner) {
    auto chosen = dialogs.Execute(owner, {Title, Filter, FileName, true});
    if (!chosen)
        return false;
    QString path = *chosen;
    // Dots in folder names must not count as an extension: with DefaultExt "txt", /a.b/c becomes
    // /a.b/c.txt.
    const QString name = path.mid(path.lastIndexOf('/') + 1);
    if (!DefaultExt.isEmpty() && !name.contains('.'))
        path += '.' + DefaultExt;
    FileName = path;
    return true;
}

bool TOpenDialog::Execute(FileDialogs& dialogs, QWidget* owner) {
    auto chosen = dialogs.Execute(owner, {Title, Filter, FileName, false});
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

} // namespace ccp
