/*
 * Runs a modal QFileDialog and returns the chosen path, or nothing when cancelled.
 */
#pragma once

#include "platform/qt/FileDialogs.h"

namespace ccp {

class QtFileDialogs : public FileDialogs {
  public:
    std::optional<QString> Execute(QWidget* owner, const FileDialogOptions& options) override;
};

} // namespace ccp
