// RunProgram with CreateProcess: the output goes to files, as on Linux.
#include "tests/support/Run.h"

#include "tests/support/TempDir.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace ccp::test {

namespace {

// One argument as the C run-time library splits a command line: quoted, with
// the backslashes before a quote (or the closing one) doubled.
std::string Quoted(const std::string& arg) {
    std::string out = "\"";
    std::size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    return out + '"';
}

HANDLE Inheritable(const std::string& path) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
    TempDir dir;
    const std::string outPath = dir / "out", errPath = dir / "err";
    std::string commandLine = Quoted(program);
    for (const auto& a : args)
        commandLine += " " + Quoted(a);

    // The inherited environment, with the entries given here in place of
    // those of the same name.
    std::string block;
    if (char* inherited = ::GetEnvironmentStringsA()) {
        for (const char* e = inherited; *e; e += std::strlen(e) + 1) {
            const std::string_view entry(e);
            const auto name = entry.substr(0, entry.find('=', 1) + 1);
            bool overridden = false;
            for (const auto& given : env)
                overridden = overridden || given.compare(0, name.size(), name) == 0;
            if (!overridden)
                block.append(entry).push_back('\0');
        }
        ::FreeEnvironmentStringsA(inherited);
    }
    for (const auto& given : env)
        block.append(given).push_back('\0');
    block.push_back('\0');

    HANDLE out = Inheritable(outPath), err = Inheritable(errPath);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const BOOL started = ::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr,
                                          TRUE, 0, block.data(), nullptr, &si, &pi);
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (!started)
        throw std::runtime_error("cannot start " + program);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);

    RunResult r;
    r.exitCode = static_cast<int>(code);
    r.out = ReadAll(outPath);
    r.err = ReadAll(errPath);
    return r;
}

} // namespace ccp::test
