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

// What the system says of an error: its number and its own text, so that a
// failure seen once under Wine can be told from the next.
std::string SystemError(DWORD code) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string said = length ? std::string(text, length) : "no text for it";
    ::LocalFree(text);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
        said.pop_back();
    return "error " + std::to_string(code) + ": " + said;
}

struct OwnedHandle {
    HANDLE handle;
    explicit OwnedHandle(HANDLE h) : handle(h) {}
    ~OwnedHandle() { ::CloseHandle(handle); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
};

HANDLE Inheritable(const std::string& path) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD why = ::GetLastError();
        throw std::runtime_error("cannot create " + path + " (" + SystemError(why) + ")");
    }
    return h;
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

    PROCESS_INFORMATION pi{};
    {
        // The parent lets go of the output files as soon as the child has them.
        const OwnedHandle out(Inheritable(outPath)), err(Inheritable(errPath));
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = out.handle;
        si.hStdError = err.handle;
        const std::string shown = commandLine; // CreateProcessA may write into its copy
        if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                              block.data(), nullptr, &si, &pi)) {
            const DWORD why = ::GetLastError(); // before anything else can change it
            throw std::runtime_error("cannot start " + program + " (" + SystemError(why) +
                                     "); command line: " + shown);
        }
    }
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
