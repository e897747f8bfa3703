// The kept reader against the reference reader on arbitrary scripts and
// names. Input: section name, NUL, colour name, NUL, the script's bytes.
#include "base/Errors.h"
#include "scripts/Parser.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& ScriptPath() {
    // The process ID keeps parallel fuzzing processes off each other's script. Within one process
    // every input reuses the path, so an answer kept from an earlier script can show up as a
    // mismatch.
    static const std::string path = "/tmp/ccp-fuzz-reader-" + std::to_string(::getpid()) + ".ccs";
    return path;
}

// Turns a failure into text, so two readers agree only if they fail with the same message.
// Exceptions of other types pass through.
template <class F> std::string Outcome(F&& f) {
    try {
        return f();
    } catch (const ccp::Exception& e) {
        return std::string("error: ") + e.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const auto a = in.find('\0');
    // Stays npos if either NUL is missing, so one test covers both.
    const auto b = a == std::string::npos ? std::string::npos : in.find('\0', a + 1);
    if (b == std::string::npos)
        return 0;
    // For "S", NUL, "Red", NUL, a is 1 and b is 5: the colour is the 3 bytes from 2, and the
    // script starts at 6.
    const std::string section = in.substr(0, a), color = in.substr(a + 1, b - a - 1);
    {
        // The block closes the stream, so the bytes are in the file before a reader opens it.
        std::ofstream out(ScriptPath(), std::ios::binary | std::ios::trunc);
        out << in.substr(b + 1);
    }
    auto names = [&](auto get) {
        return Outcome([&] {
            ccp::StringList l;
            get(ScriptPath(), l);
            std::string s;
            // The newline after each name tells an empty list from a list holding one empty name.
            for (const auto& n : l.Items())
                s += n + '\n';
            return s;
        });
    };
    auto colors = [&](auto get) {
        return Outcome([&] {
            ccp::StringList l;
            get(ScriptPath(), section, l);
            std::string s;
            for (const auto& n : l.Items())
                s += n + '\n';
            return s;
        });
    };
    auto value = [&](auto get) {
        return Outcome([&] { return std::to_string(get(ScriptPath(), section, color)); });
    };
    // Twice each for the kept reader: the first reads, the second may answer
    // from what was kept.
    for (int pass = 0; pass < 2; ++pass) {
        if (names(ccp::GetSectionNames) != names(ccp::direct::GetSectionNames) ||
            colors(ccp::GetSectionColors) != colors(ccp::direct::GetSectionColors) ||
            value(ccp::GetColorValue) != value(ccp::direct::GetColorValue))
            std::abort();
    }
    return 0;
}
