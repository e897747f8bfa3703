#pragma once

#include "platform/MemoryStatus.h"
#include "platform/RegistryStore.h"
#include "platform/Services.h"
#include "platform/Sound.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/ScreenPicker.h"
#include "platform/qt/SystemColors.h"

#include <memory>

namespace ccp {

// This machine's own services, as the program runs with them. Made before the
// application object, they outlive it and every window.
struct SystemServices {
    QtMessageBoxes messages;
    std::unique_ptr<RegistryStore> registry = CreateUserRegistryStore();
    std::unique_ptr<Sound> sound = CreateSystemSound();
    std::unique_ptr<MemoryStatus> memory = CreateMemoryStatus();
    QtFileDialogs fileDialogs;
    std::unique_ptr<SystemColors> systemColors = CreateSystemColors();
    std::unique_ptr<ScreenPicker> screenPicker = CreateScreenPicker();

    Services Get() {
        return {*registry, messages, fileDialogs, *systemColors, *sound, *memory, *screenPicker};
    }
};

} // namespace ccp
