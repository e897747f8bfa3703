#pragma once

#include "platform/MemoryStatus.h"
#include "platform/Services.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/ScreenPicker.h"
#include "platform/qt/SystemColors.h"
#include "tests/support/MemoryRegistryStore.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/RecordingSound.h"

#include <QList>
#include <QTimer>
#include <QWidget>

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

// Answers each pick with the next of `outcomes` (nothing left: cancelled), as
// the real ones do, from the event loop; says it cannot pick while
// `unavailable` holds a reason.
class ScriptedScreenPicker : public ScreenPicker {
  public:
    std::deque<PickOutcome> outcomes;
    QString unavailable;
    QList<QWidget*> picks; // the window of each pick

    QString Unavailable() override { return unavailable; }
    void Pick(QWidget& window, Done done) override {
        picks.append(&window);
        PickOutcome outcome;
        if (!outcomes.empty()) {
            outcome = outcomes.front();
            outcomes.pop_front();
        }
        QTimer::singleShot(0, &window, [done = std::move(done), outcome] { done(outcome); });
    }
};

// Every service the windows use, as fakes.
struct FakeServices {
    MemoryRegistryStore registry;
    RecordingMessageBoxes messages;
    ScriptedFileDialogs fileDialogs;
    FixedSystemColors systemColors;
    RecordingSound sound;
    FixedMemoryStatus memory;
    ScriptedScreenPicker screenPicker;

    Services Get() {
        return {registry, messages, fileDialogs, systemColors, sound, memory, screenPicker};
    }
};

} // namespace ccp::test
