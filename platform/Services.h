#pragma once

namespace ccp {

class MessageBoxes;
class RegistryStore;

// The operating-system services the windows use, handed to them so that tests
// can put recording fakes in their place.
struct Services {
    RegistryStore& registry;
    MessageBoxes& messages;
};

} // namespace ccp
