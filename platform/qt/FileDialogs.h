#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace ccp {

struct FileDialogOptions {
    QString title;
    QString filter;    // "Description|pattern", as the program's designs give it
    QString fileName;  // shown in the name box
    bool save = false; // a save dialog; otherwise an open dialog
};

// The platform's file dialogs: the chosen path, or nothing when cancelled.
// Neither asks before overwriting nor insists that the file exists.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    virtual std::optional<QString> Execute(QWidget* owner, const FileDialogOptions& options) = 0;
};

// A save dialog component: it keeps the last chosen name and proposes it at the
// next run, and adds the default extension to a name typed without one.
class TSaveDialog {
  public:
    QString Title;
    QString Filter;
    QString DefaultExt;
    QString FileName;

    [[nodiscard]] bool Execute(FileDialogs& dialogs, QWidget* owner);
};

// An open dialog component: one file, which need not exist, no default
// extension; it keeps the path chosen last and shows it at the next run.
class TOpenDialog {
  public:
    QString Title;
    QString Filter;
    QString FileName;

    [[nodiscard]] bool Execute(FileDialogs& dialogs, QWidget* owner);
};

} // namespace ccp
