// Replacing a file with Win32 calls: written beside, flushed, and moved over
// the old one with MoveFileEx. Error numbers are the system's own.
#include "base/AtomicFile.h"

#include "base/AtomicFileParts.h"
#include "base/Path.h"
#include "base/UniqueFd.h"

#include <windows.h>
#undef ReplaceFile // the system's own, not ours

namespace ccp {

namespace {

HANDLE AsHandle(const UniqueFd& fd) {
    return reinterpret_cast<HANDLE>(fd.get());
}

UniqueFd Own(HANDLE h) {
    return UniqueFd(reinterpret_cast<NativeFile>(h));
}

int LastError() {
    return static_cast<int>(::GetLastError());
}

std::string Beside(const std::string& path, const std::string& name) {
    const std::string folder = FolderOf(path);
    if (folder == "." && NameOf(path) == path)
        return name;
    return folder.back() == ':' ? folder + name : folder + "\\" + name;
}

int WriteAll(HANDLE h, std::string_view data) {
    while (!data.empty()) {
        const DWORD want = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
        DWORD wrote = 0;
        if (!::WriteFile(h, data.data(), want, &wrote, nullptr))
            return LastError();
        data.remove_prefix(wrote);
    }
    return 0;
}

// Writes what `produce` makes in blocks of a useful size; 0 or an error number.
int WriteProduced(HANDLE h, const Producer& produce) {
    return atomic::WriteInBlocks(produce,
                                 [&](std::string_view bytes) { return WriteAll(h, bytes); });
}

// A live writer holds its temporary open without sharing it, so the system
// refuses to delete it; one nobody holds was left by a killed write.
void RemoveAbandonedTemporaries(const std::string& path) {
    const std::string prefix = atomic::TempPrefix(path);
    WIN32_FIND_DATAA found{};
    HANDLE search = ::FindFirstFileA(Beside(path, prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (!atomic::IsTempName(name, prefix) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        ::DeleteFileA(Beside(path, name).c_str());
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

// Writes into the existing target itself: a device or a pipe, which no move
// can reach.
int WriteInPlace(UniqueFd fd, const Producer& produce, const ReadyCheck& ready) {
    if (int err = WriteProduced(AsHandle(fd), produce))
        return err;
    if (ready && !ready())
        return GivenUp;
    return ::CloseHandle(reinterpret_cast<HANDLE>(fd.Release())) ? 0 : LastError();
}

int WriteInPlace(const std::string& path, const Producer& produce, const ReadyCheck& ready) {
    UniqueFd fd = Own(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (fd.get() < 0)
        return LastError();
    return WriteInPlace(std::move(fd), produce, ready);
}

int WriteBesideAndMove(const std::string& path, const Producer& produce, const ReadyCheck& ready) {
    UniqueFd fd(-1);
    std::string tmp;
    for (int attempt = 0; attempt < 16 && fd.get() < 0; ++attempt) {
        tmp = Beside(path, atomic::TempPrefix(path) + atomic::RandomDigits());
        // Unshared while it is written: that is what marks it as a live
        // writer's to RemoveAbandonedTemporaries.
        fd = Own(::CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (fd.get() < 0 && ::GetLastError() != ERROR_FILE_EXISTS)
            return LastError();
    }
    if (fd.get() < 0)
        return ERROR_FILE_EXISTS;
    int err = 0;
    try {
        err = WriteProduced(AsHandle(fd), produce);
    } catch (...) {
        fd = UniqueFd(-1);
        ::DeleteFileA(tmp.c_str());
        throw;
    }
    if (!err && !::FlushFileBuffers(AsHandle(fd)))
        err = LastError();
    // Asked while the temporary is still held: one nobody holds counts as
    // abandoned, and another writer would remove it meanwhile.
    if (!err && ready) {
        try {
            if (!ready())
                err = GivenUp;
        } catch (...) {
            fd = UniqueFd(-1);
            ::DeleteFileA(tmp.c_str());
            throw;
        }
    }
    // Closed, and the close looked at, before it takes the old file's place.
    if (!err && !::CloseHandle(reinterpret_cast<HANDLE>(fd.Release())))
        err = LastError();
    fd = UniqueFd(-1);
    // Written through: the move is on disk when it returns, and a failure to
    // put it there is its failure.
    if (!err && !::MoveFileExA(tmp.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        err = LastError();
    if (err)
        ::DeleteFileA(tmp.c_str());
    return err;
}

} // namespace

int ReplaceFile(const std::string& path, const Producer& produce, unsigned, bool inPlace,
                const ReadyCheck& ready) {
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
            return ERROR_ACCESS_DENIED; // a folder; or write-protected: the user's choice stands
        UniqueFd probe = Own(::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (probe.get() >= 0 && ::GetFileType(AsHandle(probe)) != FILE_TYPE_DISK) {
            probe = UniqueFd(-1);
            return inPlace ? WriteInPlace(path, produce, ready)
                           : InPlaceRefused; // a device or a pipe
        }
    } else if (const DWORD err = ::GetLastError();
               err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) {
        // Device names ("NUL", "CON", "\\.\pipe\...") have no attributes to
        // read; whatever opens as one is written in place.
        UniqueFd probe =
            Own(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (probe.get() < 0)
            return LastError();
        if (::GetFileType(AsHandle(probe)) != FILE_TYPE_DISK)
            return inPlace ? WriteInPlace(std::move(probe), produce, ready) : InPlaceRefused;
        return static_cast<int>(err);
    } else if (err == ERROR_PATH_NOT_FOUND) {
        return static_cast<int>(err);
    }
    RemoveAbandonedTemporaries(path);
    return WriteBesideAndMove(path, produce, ready);
}

std::string SystemErrorText(int err) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(err), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length && text ? std::string(text, length) : std::string();
    ::LocalFree(text);
    // The system's texts end with a full stop and a line break.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == '.' || result.back() == ' '))
        result.pop_back();
    return result.empty() ? "system error " + std::to_string(err) : result;
}

// Windows has neither SIGPIPE nor SIGXFSZ: a broken pipe or a full disk
// already comes back from WriteFile as an error.
void IgnoreWriteSignals() {}

} // namespace ccp
