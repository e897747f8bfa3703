#pragma once

#include "scripts/Parser.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Scripts the benchmarks of the name table share.
namespace ccp::bench {

// Nothing kept: the next call reads its script from the file.
inline void Forget() {
    SetKeptScriptBudget(0);
    SetKeptScriptBudget(DefaultKeptScriptBudget);
}

// `dir/file`: a section "S" of the given names, valued in turn.
inline std::string NamedSection(const std::filesystem::path& dir, const std::string& file,
                                const std::vector<std::string>& names) {
    std::string text = "BEGIN_SECTION \"S\"\r\n";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += "COLOR \"" + names[i] + "\" \"" + std::to_string(i) + "\"\r\n";
    const std::string path = (dir / file).string();
    std::ofstream(path, std::ios::binary) << text + "END_SECTION\r\n";
    return path;
}

} // namespace ccp::bench
