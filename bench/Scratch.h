#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

// What every benchmark program shares: a folder of its own for the files it
// generates, removed once its benchmarks have run.
namespace ccp::bench {

// `<temp>/ccp-NAME-<pid>`, made on first use.
inline const std::filesystem::path& ScratchDir(const char* name) {
    static const std::filesystem::path dir = [name] {
        auto d = std::filesystem::temp_directory_path() /
                 ("ccp-" + std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Runs the benchmarks the command line picks, then removes the scratch folder.
inline int RunAndCleanUp(int argc, char** argv, const char* name) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(name), ec);
    return 0;
}

} // namespace ccp::bench
