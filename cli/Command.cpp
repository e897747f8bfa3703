/*
 * Shared groundwork for the tool's commands: loading the registered scripts, writing to standard
 * output, reporting errors and making text printable. LoadRegistered passes a loader posing as a
 * string list to the registry reader, and each path added to it is parsed into the catalogue at
 * once. The first unreadable script stops further parsing and is recorded in Registered, leaving
 * the caller to decide whether it matters. Output errors are likewise remembered in outError, so
 * Flushed belongs after the last Out.
 */
#include "cli/Command.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "base/TextTable.h"
#include "platform/Registry.h"
#include "scripts/InstalledScripts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ccp::tool {

namespace {

class RegisteredLoader : public Strings {
  public:
    explicit RegisteredLoader(Registered& out) : out_(out) {}
    void Clear() override { out_ = {}; }
    void Add(const std::string& path) override {
        // Counted even when a past failure means the script is not read, so Count covers the
        // skipped paths too.
        ++count_;
        if (!out_.failure.empty())
            return;
        // The selector runs on from script to script, so entries from this index up belong to the
        // present one: with 3 before and 5 after, items 3 and 4 are paired with this path.
        const int before = selector_.Count();
        try {
            out_.catalogue.AddColorTable(path, selector_);
        } catch (const EInOutError& e) {
            // The whole message serves as an error; its two parts are kept as well because
            // RegisteredFile words its warning differently.
            out_.failure = "ccs-tool: " + path + ": " + e.what();
            out_.failedAt = path;
            out_.failedWith = e.what();
            return;
        }
        for (int i = before; i < selector_.Count(); ++i)
            out_.sections.emplace_back(selector_.Get(i), path);
    }
    int Count() const override { return count_; }
    std::string Get(int) const override { return {}; }

  private:
    Registered& out_;
    StringList selector_;
    int count_ = 0;
};

// The first error a write to standard output met. stdio keeps only that one
// happened, and errno is long gone by the time the output is flushed; once a
// reader has quit, nothing more is sent its way.
int outError = 0;

} // namespace

void FileFailed(const std::string& path, const EInOutError& e) {
    // The system says "access denied" of a folder opened as a file.
    std::error_code ec;
    // The error_code overload does not throw for a failed lookup, so the original error is still
    // the one reported below.
    if (!path.empty() && std::filesystem::is_directory(path, ec))
        throw Exception("ccs-tool: " + path + ": is a folder");
    throw Exception("ccs-tool: " + path + ": " + e.what());
}

void Out(std::string_view bytes) {
    if (outError != 0 || bytes.empty())
        return;
    // Cleared so that a stale value is not taken for this write's error; EIO stands in when the
    // library sets none.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        outError = errno != 0 ? errno : EIO;
}

bool Flushed() {
    errno = 0;
    // A flush can succeed after an earlier write has failed, so the stream's error flag and the
    // remembered error are checked too.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && outError == 0)
        return true;
    // The earliest known cause wins, since later errors may only follow from it.
    const int err = outError != 0 ? outError : errno != 0 ? errno : EIO;
    std::fprintf(stderr, "ccs-tool: standard output: %s\n", std::strerror(err));
    return false;
}

void Warn(const std::string& warning) {
    if (!warning.empty())
        std::fprintf(stderr, "%s\n", warning.c_str());
}

void LoadRegistered(Registered& out) {
    auto store = CreateUserRegistryStore();
    TRegistry reg(*store);
    RegisteredLoader loader(out);
    ReadInstalledScripts(reg, loader);
}

std::string RegisteredFile(const std::string& section, std::string* warning) {
    Registered registered;
    LoadRegistered(registered);
    if (!registered.catalogue.HasSection(section)) {
        // The section may well be in the script that could not be read.
        if (!registered.failure.empty())
            throw Exception(registered.failure);
        // A mistyped name must not quietly replace OUT with an empty unit.
        throw Exception("No registered script has a section named '" + section + "'");
    }
    // The section was found among the scripts read before the failure, so the failure is only a
    // warning, and is dropped when the caller passes no place for it.
    if (warning && !registered.failure.empty())
        *warning = "ccs-tool: warning: " + registered.failedAt + ": " + registered.failedWith +
                   " (neither it nor the scripts after it were read)";
    return registered.catalogue.ResolveFile(section);
}

std::string Escaped(std::string_view text, bool backslash) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; as unsigned they are copied through, which keeps UTF-8 text intact.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\t')
            out += "\\t";
        else if (ch == '\n')
            out += "\\n";
        else if (ch == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7F)
            out += std::string("\\x") + Digits[c >> 4] + Digits[c & 15];
        else if (backslash && ch == '\\')
            out += "\\\\";
        else
            out += ch;
    }
    return out;
}

void WarnHiddenSections(const Registered& registered,
                        const std::function<bool(const std::string&)>& about) {
    TextMap<std::string> first;
    for (const auto& [name, path] : registered.sections) {
        // try_emplace leaves an existing entry alone, so `kept` holds the path of the first script
        // with this name, compared without regard to case.
        const auto [kept, isNew] = first.try_emplace(UpperCase(name), path);
        // A name repeated within one script is not reported. With a filter, a clash counts when
        // either of its two scripts passes; without one, every clash between scripts does.
        if (!isNew && kept->second != path && (!about || about(path) || about(kept->second)))
            std::fprintf(
                stderr, "ccs-tool: warning: section '%s' of %s is hidden by the one of %s\n",
                Escaped(name).c_str(), Escaped(path).c_str(), Escaped(kept->second).c_str());
    }
}

} // namespace ccp::tool
