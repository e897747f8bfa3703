#pragma once

#include "platform/MemoryStatus.h"
#include "platform/Services.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/SystemColors.h"
#include "tests/support/MemoryRegistryStore.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/RecordingSound.h"

#include <QList>

#include <deque>
#include <optional>

namespace ccp::test {

// Answers file dialogs from a script of answers (nothing left: cancelled) and
// records what each dialog was asked to show.
class ScriptedFileDialogs : public FileDialogs {
  public:
    std::deque<std::optional<QString>> answers;
    QList<FileDialogOptions> asked;

    std::optional<QString> Execute(QWidget*, const FileDialogOptions& options) override {
        asked.append(options);
        if (answers.empty())
            return std::nullopt;
        std::optional<QString> a;
        a.swap(answers.front());
        answers.pop_front();
        return a;
    }
};

// System colours that do not depend on the desktop: index i is RGB(i, i, i).
class FixedSystemColors : public SystemColors {
  public:
    QColor Color(int index) const override { return QColor(index, index, index); }
};

// A machine with as much memory as the test says.
class FixedMemoryStatus : public MemoryStatus {
  public:
    std::uint64_t total = 0;
    std::string system = "Linux";
    std::uint64_t TotalPhys() override { return total; }
    std::string SystemName() override { return system; }
};

// Every service the windows use, as fakes.
struct FakeServices {
    MemoryRegistryStore registry;
    RecordingMessageBoxes messages;
    ScriptedFileDialogs fileDialogs;
    FixedSystemColors systemColors;
    RecordingSound sound;
    FixedMemoryStatus memory;

    Services Get() { return {registry, messages, fileDialogs, systemColors, sound, memory}; }
};

} // namespace ccp::test
