// The settings file reader: whatever parses is written back and parses again
// to the same values.
#include "base/Errors.h"
#include "platform/Hive.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ccp::Hive hive;
    try {
        hive = ccp::Hive::Parse(text, "fuzz.reg");
    } catch (const ccp::ERegistryException&) {
        return 0;
    }
    const std::string written = hive.Serialize();
    ccp::Hive again;
    try {
        again = ccp::Hive::Parse(written, "written.reg");
    } catch (const ccp::ERegistryException&) {
        std::abort(); // we wrote something we cannot read
    }
    if (!(again == hive) || again.Serialize() != written)
        std::abort();
    return 0;
}
