// The README's shell examples, run as written, in order, in one shell: a
// fresh folder holding the build and the samples, a settings folder of its
// own. What an example shows under its command is what it must print
// (standard output and error together); "..." ends a shown output early.
#include "tests/support/Run.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Example {
    std::size_t line; // in the README, from 1
    std::string command;
    std::vector<std::string> shown;
};

std::vector<Example> Examples(const std::string& readme) {
    std::vector<Example> examples;
    std::istringstream in(readme);
    bool inBlock = false;
    std::size_t n = 0, blanks = 0; // blank lines go on a block when it goes on
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (line.rfind("    $ ", 0) == 0) {
            examples.push_back({n, line.substr(6), {}});
            inBlock = true;
        } else if (inBlock && line.rfind("    ", 0) == 0) {
            examples.back().shown.insert(examples.back().shown.end(), blanks, "");
            examples.back().shown.push_back(line.substr(4));
        } else if (inBlock && line.empty()) {
            ++blanks;
            continue;
        } else {
            inBlock = false;
        }
        blanks = 0;
    }
    return examples;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(ReadmeTest, EveryExampleRunsAsWritten) {
    std::ifstream file(std::string(CCP_SOURCE_DIR) + "/README.md", std::ios::binary);
    const std::string readme((std::istreambuf_iterator<char>(file)), {});
    const auto examples = Examples(readme);
    ASSERT_FALSE(examples.empty());

    ccp::test::TempDir dir;
    const std::string home = dir / "corvantis-color-picker";
    namespace fs = std::filesystem;
    fs::create_directory(home);
    fs::create_directory_symlink(fs::path(CCS_TOOL_PATH).parent_path(), home + "/build");
    fs::copy(CCP_SAMPLES_DIR, home + "/samples");

    // Each output starts with a mark of its own; $? is kept across the marks.
    std::string script = "cd '" + home + "' || exit 99\ns=0\n";
    for (std::size_t i = 0; i < examples.size(); ++i)
        script += "printf '\\n@@" + std::to_string(i) + "@@\\n'; (exit $s)\n{ " +
                  examples[i].command + "\n} 2>&1; s=$?\n";
    const auto r = ccp::test::RunProgram(
        "/bin/bash", {"-c", script},
        {"XDG_CONFIG_HOME=" + dir / "config", "HOME=" + dir.Path(), "LC_ALL=C.UTF-8"});

    std::string out = r.out;
    for (std::size_t at; (at = out.find(home)) != std::string::npos;)
        out.replace(at, home.size(), "/home/me/corvantis-color-picker");
    for (std::size_t i = 0; i < examples.size(); ++i) {
        const auto& e = examples[i];
        SCOPED_TRACE("README.md:" + std::to_string(e.line) + ": $ " + e.command);
        const std::string mark = "\n@@" + std::to_string(i) + "@@\n";
        const auto begin = out.find(mark);
        ASSERT_NE(begin, std::string::npos) << r.out << r.err;
        const auto end = out.find("\n@@" + std::to_string(i + 1) + "@@\n", begin);
        const auto printed = Lines(
            out.substr(begin + mark.size(),
                       end == std::string::npos ? std::string::npos : end - begin - mark.size()));
        std::vector<std::string> shown = e.shown;
        std::vector<std::string> got = printed;
        if (!shown.empty() && shown.back() == "...") {
            shown.pop_back();
            if (got.size() > shown.size())
                got.resize(shown.size());
        }
        EXPECT_EQ(got, shown);
    }
}

} // namespace
