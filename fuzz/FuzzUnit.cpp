// The unit writer over arbitrary names and values: the frame stays whole and
// every colour gets its line, in order, with its literal.
#include "base/Text.h"
#include "scripts/PascalUnit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    std::uint32_t seed;
    std::memcpy(&seed, data, 4);
    std::string rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= rest.size();) {
        const auto nl = rest.find('\n', at);
        names.push_back(rest.substr(at, (nl == std::string::npos ? rest.size() : nl) - at));
        at = nl == std::string::npos ? rest.size() + 1 : nl + 1;
    }
    const std::string unitName = names.empty() ? std::string() : names.front();
    auto lookup = [&](const std::string& n) {
        return static_cast<std::int32_t>(seed ^ static_cast<std::uint32_t>(n.size() * 2654435761u));
    };
    const std::string text = ccp::BuildPascalUnit(unitName, names, lookup);
    if (text.rfind("unit " + unitName + ";\r\n", 0) != 0)
        std::abort();
    const std::string tail = "\r\nimplementation\r\n\r\nend.\r\n";
    if (text.size() < tail.size() ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        std::abort();
    // An empty "const" would not compile: it comes with the first constant.
    std::size_t at = text.find("\r\nconst\r\n");
    if ((at == std::string::npos) != names.empty())
        std::abort();
    for (const auto& n : names) {
        const std::string line = "\r\n " + n + " = " + ccp::ColorLiteral(lookup(n)) + ";\r\n";
        at = text.find(line, at);
        if (at == std::string::npos)
            std::abort();
        at += line.size() - 2;
    }
    return 0;
}
