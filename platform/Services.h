#pragma once

namespace ccp {

class FileDialogs;
class MemoryStatus;
class MessageBoxes;
class RegistryStore;
class ScreenPicker;
class Sound;
class SystemColors;

// The operating-system services the windows use, handed to them so that tests
// can put recording fakes in their place.
struct Services {
    RegistryStore& registry;
    MessageBoxes& messages;
    FileDialogs& fileDialogs;
    SystemColors& systemColors;
    Sound& sound;
    MemoryStatus& memory;
    ScreenPicker& screenPicker;
};

} // namespace ccp
