/*
 * Serves registry reads and writes from a hive store. Opening a key copies the whole hive, and
 * later reads use that copy; a write goes to the store first and is then repeated on the copy, so
 * an accessor sees its own writes without loading again. TRegistry strips leading backslashes from
 * key names and passes the work to a RegistryKeys, which puts the root name in front. A
 * transaction runs the same classes over a hive in memory, inside one update of the outer store.
 */
#include "platform/Registry.h"

#include "base/Errors.h"
#include "platform/Dword.h"

#include <exception>
#include <optional>
#include <utility>

namespace ccp {

namespace {

// The store as one step of another store sees it: a hive in memory, changed
// whole or not at all.
class HiveInMemory : public HiveStore {
  public:
    // Keeps a reference, not a copy, so the hive must outlive this store.
    explicit HiveInMemory(Hive& hive) : hive_(hive) {}
    Hive Load() override { return hive_; }
    void Update(const std::function<void(Hive&)>& change) override {
        // The change runs on a copy: when it throws, the assignment is never reached and the hive
        // stays as it was.
        Hive changed = hive_;
        change(changed);
        hive_ = std::move(changed);
    }

  private:
    Hive& hive_;
};

// Keys and values of a hive: an open key reads from the snapshot taken when it
// was opened; every write is one update of the store.
class HiveKeys : public RegistryKeys {
  public:
    explicit HiveKeys(HiveStore& store) : store_(store) {}

    // Asks the store afresh, not the snapshot, so the answer can differ from what the open key
    // shows.
    bool KeyExists(const std::string& key) override {
        return store_.Load().KeyExists(FullPath(key));
    }

    bool OpenKey(const std::string& key, bool canCreate) override {
        // Closing first means a failed open leaves no key open, rather than the previous one.
        CloseKey();
        const std::string path = FullPath(key);
        Hive hive = store_.Load();
        if (!hive.KeyExists(path)) {
            if (!canCreate)
                return false;
            try {
                store_.Update([&](Hive& h) { h.CreateKey(path); });
            } catch (const ERegistryException&) {
                return false;
            }
            // The copy was loaded before the key was created, so the key is added here too;
            // otherwise reads would not find it.
            hive.CreateKey(path);
        }
        snapshot_ = std::move(hive);
        currentKey_ = path;
        return true;
    }

    bool DeleteKey(const std::string& key) override {
        const std::string path = FullPath(key);
        bool deleted = false;
        try {
            store_.Update([&](Hive& h) { deleted = h.DeleteKey(path); });
        } catch (const ERegistryException&) {
            return false;
        }
        // An open key stays open, but its snapshot must lose the same keys, or reads would still
        // return deleted values.
        if (snapshot_)
            static_cast<void>(snapshot_->DeleteKey(path)); // the store said whether it was there
        return deleted;
    }

    void CloseKey() override {
        snapshot_.reset();
        currentKey_.clear();
    }

    std::vector<std::string> GetValueNames() override {
        std::vector<std::string> names;
        // The const view is needed because overload resolution would otherwise pick Hive's private
        // FindKey, which does not compile here.
        if (const HiveKey* key =
                snapshot_ ? std::as_const(*snapshot_).FindKey(currentKey_) : nullptr)
            for (const auto& v : key->values)
                names.push_back(v.name);
        return names;
    }

    std::int32_t ReadInteger(const std::string& name) override {
        const HiveValue* v = snapshot_ ? snapshot_->GetValue(currentKey_, name) : nullptr;
        // Size is checked before type: eight bytes of REG_QWORD give the "get data" error, three
        // bytes of REG_SZ the "data type" one.
        if (!v || v->data.size() > 4)
            throw ERegistryException(FailedToGetData(name));
        if (v->type != REG_DWORD)
            throw ERegistryException(InvalidDataType(name));
        return static_cast<std::int32_t>(DwordValue(v->data));
    }

    std::string ReadString(const std::string& name) override {
        const HiveValue* v = snapshot_ ? snapshot_->GetValue(currentKey_, name) : nullptr;
        // Empty data returns before the type check, so an empty REG_BINARY value reads as an empty
        // string instead of throwing.
        if (!v || v->data.empty())
            return {};
        if (v->type != REG_SZ && v->type != REG_EXPAND_SZ)
            throw ERegistryException(InvalidDataType(name));
        // "ab\0cd" gives "ab"; without a zero byte, find returns npos and substr takes everything.
        return v->data.substr(0, v->data.find('\0'));
    }

    void WriteValue(const std::string& name, std::uint32_t type, const std::string& data) override {
        if (!snapshot_)
            throw ERegistryException(FailedToSetData(name));
        try {
            store_.Update([&](Hive& h) { h.SetValue(currentKey_, name, type, data); });
        } catch (const ERegistryException&) {
            // The store's own text (which file, and why) goes along, for a
            // caller with room to show it.
            std::throw_with_nested(ERegistryException(FailedToSetData(name)));
        }
        // Reached only once the store has taken the value, so the snapshot never shows a write
        // that failed.
        snapshot_->SetValue(currentKey_, name, type, data);
    }

    void ReplaceKey(const std::string& key, const std::vector<HiveValue>& values) override {
        CloseKey();
        // Taken for the error text; with no values the message names ''.
        const std::string first = values.empty() ? std::string() : values.front().name;
        const std::string path = FullPath(key);
        try {
            store_.Update([&](Hive& h) { h.ReplaceKey(path, values); });
        } catch (const ERegistryException&) {
            // The store's own text (which file, and why) goes along, for a
            // caller with room to show it.
            std::throw_with_nested(ERegistryException(FailedToSetData(first)));
        }
    }

    // Each write in `change` updates only the hive being changed; the outer store keeps the result
    // after the callback returns. An exception from `change` leaves through Update without being
    // wrapped.
    void Transact(const std::function<void(TRegistry&)>& change) override {
        CloseKey();
        store_.Update([&](Hive& hive) {
            HiveInMemory now(hive);
            // Declared after `now` so that it is destroyed first: its destructor still closes the
            // key on that store.
            TRegistry reg(now);
            change(reg);
        });
    }

  private:
    // Expects a key without a leading backslash: "Software\X" becomes
    // "HKEY_CURRENT_USER\Software\X".
    static std::string FullPath(const std::string& key) {
        return std::string(TRegistry::RootKey) + "\\" + key;
    }

    HiveStore& store_;
    // Holds a hive exactly while a key is open; the reads and WriteValue test it for that.
    std::optional<Hive> snapshot_;
    std::string currentKey_; // full path; empty when no key is open
};

} // namespace

// The accessor refers to this store, which must outlive it.
std::unique_ptr<RegistryKeys> HiveStore::OpenKeys() {
    return std::make_unique<HiveKeys>(*this);
}

std::string TRegistry::Relative(const std::string& key) {
    std::string relative = key;
    while (!relative.empty() && relative.front() == '\\')
        relative.erase(0, 1);
    return relative;
}

HiveValue TRegistry::IntegerValue(const std::string& name, std::int32_t value) {
    // The cast keeps the bits, so -1 is stored as 0xFFFFFFFF and ReadInteger casts it back to -1.
    return {name, REG_DWORD, DwordData(static_cast<std::uint32_t>(value))};
}

HiveValue TRegistry::StringValue(const std::string& name, const std::string& value) {
    return {name, REG_SZ, value};
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    const HiveValue v = IntegerValue(name, value);
    keys_->WriteValue(name, v.type, v.data);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    keys_->WriteValue(name, REG_SZ, value);
}

void TRegistry::ReplaceKey(const std::string& key, std::vector<HiveValue> values) {
    keys_->ReplaceKey(Relative(key), values);
}

void TRegistry::Transact(const std::function<void(TRegistry&)>& change) {
    keys_->Transact(change);
}

std::string FailedToGetData(const std::string& name) {
    return "Failed to get data for '" + name + "'";
}

std::string FailedToSetData(const std::string& name) {
    return "Failed to set data for '" + name + "'";
}

std::string InvalidDataType(const std::string& name) {
    return "Invalid data type for '" + name + "'";
}

} // namespace ccp
