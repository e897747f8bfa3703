#pragma once

#include "tests/support/RecordingMessageBoxes.h"

namespace ccp::test {

// The message boxes of the application object the GUI tests run under: where
// its last guard reports a failure that reached Qt's event delivery.
RecordingMessageBoxes& ApplicationMessages();

} // namespace ccp::test
