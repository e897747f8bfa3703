/*
 * Reads and changes keys under HKEY_CURRENT_USER, and undoes a group of changes when one of them
 * fails. A Win32Keys holds one current key; opening another closes it, and value reads and writes
 * go to it. Undoing rests on Journal: CopyTree takes a key into a Hive before its first change,
 * and PutBack deletes the key and rebuilds it from that copy. ReplaceKey keeps a journal of its
 * own, while Transact lends one to the Win32Keys objects its callback opens. Both hold a
 * WriterTurn from before the first copy until any putting back is done.
 */
#include "platform/win/Win32Registry.h"

#include "base/Errors.h"
#include "platform/Registry.h"

#include <windows.h>

#include <vector>

namespace ccp {

namespace {

class KeyHandle {
  public:
    KeyHandle() = default;
    explicit KeyHandle(HKEY key) : key_(key) {}
    ~KeyHandle() { Reset(); }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    void Reset(HKEY key = nullptr) {
        if (key_)
            ::RegCloseKey(key_);
        key_ = key;
    }
    HKEY get() const { return key_; }
    // Closes the key held before handing out the address, since the Reg* call writes over the
    // field without closing anything.
    HKEY* put() {
        Reset();
        return &key_;
    }

  private:
    HKEY key_ = nullptr;
};

bool Open(const std::string& key, KeyHandle& out) {
    return ::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, out.put()) ==
           ERROR_SUCCESS;
}

bool Create(const std::string& key, KeyHandle& out) {
    return ::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, out.put(), nullptr) == ERROR_SUCCESS;
}

LONG SetValue(HKEY key, const std::string& name, std::uint32_t type, const std::string& data) {
    // The system counts a zero that follows a string's data in memory into
    // the data ("the caller forgot it"); the program stores a string's bytes
    // without one, so something else follows them.
    const std::string followed = data + '\x01';
    // The size is that of data alone, so the added byte is not stored: for "abc" the system gets 3
    // bytes, with \x01 after them in memory.
    return ::RegSetValueExA(key, name.c_str(), 0, type,
                            reinterpret_cast<const BYTE*>(followed.data()),
                            static_cast<DWORD>(data.size()));
}

// The values of an open key, in the registry's order.
std::vector<HiveValue> ValuesOf(HKEY key) {
    DWORD count = 0, longestName = 0, longestData = 0;
    if (::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                           &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return {};
    std::vector<HiveValue> values;
    // The reported length leaves out the terminating zero, for which the enumeration needs room.
    std::string name(longestName + 1, '\0');
    std::string data(longestData + 1, '\0');
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        const LONG rc = ::RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type,
                                        reinterpret_cast<BYTE*>(data.data()), &dataSize);
        if (rc == ERROR_MORE_DATA) { // a value added since the count was taken
            name.resize(name.size() * 2 + 256);
            data.resize(data.size() * 2 + 256);
            // Asks for the same index again with more room. At index 0 the unsigned i wraps round,
            // and ++i brings it back to 0.
            --i;
            continue;
        }
        if (rc != ERROR_SUCCESS)
            break;
        values.push_back({name.substr(0, nameSize), type, data.substr(0, dataSize)});
    }
    return values;
}

// The key `path` and everything below it, as a hive whose paths are relative
// to HKEY_CURRENT_USER; empty when the key is absent.
void CopyTree(const std::string& path, Hive& into) {
    KeyHandle key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return;
    // A key without values is recorded too, so that PutBack creates it again.
    into.CreateKey(path).values = ValuesOf(key.get());
    std::vector<std::string> subkeys;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        if (::RegEnumKeyExA(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        subkeys.emplace_back(name, size);
    }
    for (const auto& sub : subkeys)
        CopyTree(path + "\\" + sub, into);
}

bool DeleteTree(const std::string& path) {
    const LONG rc = ::RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
    return rc == ERROR_SUCCESS;
}

// What creating `key` adds to the registry: `key` itself, or the outermost of
// the keys above it that are missing too.
std::string OutermostNew(const std::string& key) {
    std::string outermost = key;
    // Climbs one level at a time until a parent opens. With only A present, A\B\C gives A\B: that
    // parent is missing, and A then opens and ends the loop. A key that exists gives itself.
    for (auto cut = key.rfind('\\'); cut != std::string::npos && cut > 0;
         cut = key.rfind('\\', cut - 1)) {
        KeyHandle k;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.substr(0, cut).c_str(), 0, KEY_READ, k.put()) ==
            ERROR_SUCCESS)
            break;
        outermost = key.substr(0, cut);
    }
    return outermost;
}

// Puts `path` back as `copy` holds it (absent, when `copy` has no key).
void PutBack(const std::string& path, const Hive& copy) {
    // Deleting first removes values and subkeys added since the copy; creating alone would leave
    // them.
    DeleteTree(path);
    for (const auto& k : copy.Keys()) {
        KeyHandle key;
        // Creating a key creates its missing parents as well, so the order of the copy's keys does
        // not matter. One that cannot be created is passed over, and the rest are still tried.
        if (!Create(k.path, key))
            continue;
        for (const auto& v : k.values)
            SetValue(key.get(), v.name, v.type, v.data);
    }
}

// Writers of this program take turns: a named mutex, held by one thread at a
// time and taken again freely by the thread that holds it.
class WriterTurn {
  public:
    WriterTurn()
        : mutex_(::CreateMutexA(nullptr, FALSE, "Local\\corvantis-color-picker-registry")) {
        if (mutex_)
            ::WaitForSingleObject(mutex_, INFINITE); // an abandoned turn is ours too
    }
    ~WriterTurn() {
        if (mutex_) {
            ::ReleaseMutex(mutex_);
            ::CloseHandle(mutex_);
        }
    }
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

  private:
    HANDLE mutex_;
};

// What a transaction changed: each key as it was before its first change, to
// be put back, the latest first, when the transaction fails.
class Journal {
  public:
    void Keep(const std::string& path) {
        // A copy of this key or of one above it already holds the earlier state; copying now would
        // record a changed one.
        for (const auto& kept : kept_)
            if (IsAtOrBelow(path, kept.first))
                return;
        Hive copy;
        CopyTree(path, copy);
        kept_.emplace_back(path, std::move(copy));
    }
    void PutAllBack() {
        // The order matters when a key is kept after one below it. With A\B kept first and A
        // later, A's copy already holds the changed B, so A is put back first and B's older copy
        // then goes over it.
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
            PutBack(it->first, it->second);
        kept_.clear();
    }

  private:
    // Registry names ignore case, and the match must end at a separator: Foo\Bar is below foo,
    // while Foobar is not.
    static bool IsAtOrBelow(const std::string& path, const std::string& key) {
        if (path.size() < key.size() ||
            ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.data(),
                             static_cast<int>(key.size()), key.data(),
                             static_cast<int>(key.size())) != CSTR_EQUAL)
            return false;
        return path.size() == key.size() || path[key.size()] == '\\';
    }

    std::vector<std::pair<std::string, Hive>> kept_;
};

class Win32Keys : public RegistryKeys {
  public:
    explicit Win32Keys(Journal* journal = nullptr) : journal_(journal) {}

    bool KeyExists(const std::string& key) override {
        KeyHandle k;
        return Open(key, k);
    }

    bool OpenKey(const std::string& key, bool canCreate) override {
        // Closing first means that a failed open leaves no current key and an empty path.
        CloseKey();
        if (!canCreate)
            return Open(key, current_) && Opened(key);
        // Kept before Create, and from the outermost missing key, so that undoing also removes
        // parents made along the way.
        if (journal_)
            journal_->Keep(OutermostNew(key));
        return Create(key, current_) && Opened(key);
    }

    bool DeleteKey(const std::string& key) override {
        if (journal_)
            journal_->Keep(key);
        return DeleteTree(key);
    }

    void CloseKey() override {
        current_.Reset();
        currentPath_.clear();
    }

    std::vector<std::string> GetValueNames() override {
        std::vector<std::string> names;
        if (current_.get())
            for (auto& v : ValuesOf(current_.get()))
                names.push_back(std::move(v.name));
        return names;
    }

    std::int32_t ReadInteger(const std::string& name) override {
        // Four bytes of room: longer data does not fit, and is no integer.
        DWORD value = 0, size = sizeof value, type = REG_NONE;
        if (!current_.get() ||
            ::RegQueryValueExA(current_.get(), name.c_str(), nullptr, &type,
                               reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
            throw ERegistryException(FailedToGetData(name));
        if (type != REG_DWORD)
            throw ERegistryException(InvalidDataType(name));
        return static_cast<std::int32_t>(value);
    }

    std::string ReadString(const std::string& name) override {
        DWORD size = 0, type = REG_NONE;
        if (!current_.get() ||
            ::RegQueryValueExA(current_.get(), name.c_str(), nullptr, &type, nullptr, &size) !=
                ERROR_SUCCESS ||
            size == 0)
            return {};
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            throw ERegistryException(InvalidDataType(name));
        std::string data;
        LONG rc = ERROR_MORE_DATA;
        // The value may grow between the two calls; the failed call then leaves the size it needs
        // in size, and the loop tries again with that.
        while (rc == ERROR_MORE_DATA) {
            data.resize(size + 1);
            size = static_cast<DWORD>(data.size());
            rc = ::RegQueryValueExA(current_.get(), name.c_str(), nullptr, &type,
                                    reinterpret_cast<BYTE*>(data.data()), &size);
        }
        if (rc != ERROR_SUCCESS)
            return {}; // deleted in the meantime
        data.resize(size);
        return data.substr(0, data.find('\0'));
    }

    void WriteValue(const std::string& name, std::uint32_t type, const std::string& data) override {
        if (!current_.get())
            throw ERegistryException(FailedToSetData(name));
        // currentPath_ names the key current_ has open. Repeated writes to it copy it only once,
        // since Keep finds it covered.
        if (journal_)
            journal_->Keep(currentPath_);
        if (SetValue(current_.get(), name, type, data) != ERROR_SUCCESS)
            throw ERegistryException(FailedToSetData(name));
    }

    void ReplaceKey(const std::string& key, const std::vector<HiveValue>& values) override {
        CloseKey();
        WriterTurn turn;
        const std::string touched = OutermostNew(key);
        if (journal_)
            journal_->Keep(touched);
        // Apart from the transaction's journal, this one holds the key as it stood just before
        // this call, so a failure here undoes this replacement alone.
        Journal own;
        own.Keep(touched);
        KeyHandle k;
        // DeleteTree also fails when there was nothing to delete, and that counts as done.
        bool stored = DeleteTree(key) || !KeyExists(key);
        stored = stored && Create(key, k);
        for (std::size_t i = 0; stored && i < values.size(); ++i)
            stored =
                SetValue(k.get(), values[i].name, values[i].type, values[i].data) == ERROR_SUCCESS;
        if (!stored) {
            // The handle is closed first, because the system keeps a deleted key until its last
            // handle closes, and putting back deletes and creates this key again.
            k.Reset();
            own.PutAllBack();
            throw ERegistryException(
                FailedToSetData(values.empty() ? std::string() : values[0].name));
        }
    }

    void Transact(const std::function<void(TRegistry&)>& change) override {
        CloseKey();
        WriterTurn turn;
        Journal journal;
        try {
            // store and reg are destroyed before the handler runs, while turn, declared outside
            // the try, is held until the keys are back.
            Journaled store(journal);
            TRegistry reg(store);
            change(reg);
        } catch (...) {
            journal.PutAllBack();
            throw;
        }
    }

  private:
    bool Opened(const std::string& key) {
        currentPath_ = key;
        return true;
    }

    // The registry as a transaction sees it: every change journaled.
    class Journaled : public RegistryStore {
      public:
        explicit Journaled(Journal& journal) : journal_(journal) {}
        std::unique_ptr<RegistryKeys> OpenKeys() override {
            return std::make_unique<Win32Keys>(&journal_);
        }

      private:
        Journal& journal_;
    };

    // Null outside a transaction; otherwise it belongs to Transact and must outlive this object.
    Journal* journal_;
    KeyHandle current_;
    std::string currentPath_;
};

} // namespace

std::unique_ptr<RegistryKeys> Win32RegistryStore::OpenKeys() {
    return std::make_unique<Win32Keys>();
}

std::unique_ptr<RegistryStore> CreateUserRegistryStore() {
    return std::make_unique<Win32RegistryStore>();
}

} // namespace ccp
