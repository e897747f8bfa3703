#include "platform/Registry.h"

#include "base/Errors.h"
#include "platform/Dword.h"

namespace ccp {

namespace {

// The store as one step of another store sees it: a hive in memory, changed
// whole or not at all.
class HiveInMemory : public RegistryStore {
  public:
    explicit HiveInMemory(Hive& hive) : hive_(hive) {}
    Hive Load() override { return hive_; }
    void Update(const std::function<void(Hive&)>& change) override {
        Hive changed = hive_;
        change(changed);
        hive_ = std::move(changed);
    }

  private:
    Hive& hive_;
};

} // namespace

std::string TRegistry::FullPath(const std::string& key) const {
    std::string relative = key;
    while (!relative.empty() && relative.front() == '\\')
        relative.erase(0, 1);
    return std::string(RootKey) + "\\" + relative;
}

bool TRegistry::KeyExists(const std::string& key) {
    return store_.Load().KeyExists(FullPath(key));
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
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
        hive.CreateKey(path);
    }
    snapshot_ = std::move(hive);
    currentKey_ = path;
    return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
    const std::string path = FullPath(key);
    bool deleted = false;
    try {
        store_.Update([&](Hive& h) { deleted = h.DeleteKey(path); });
    } catch (const ERegistryException&) {
        return false;
    }
    if (snapshot_)
        snapshot_->DeleteKey(path);
    return deleted;
}

void TRegistry::CloseKey() {
    snapshot_.reset();
    currentKey_.clear();
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    if (const HiveKey* key = snapshot_ ? snapshot_->FindKey(currentKey_) : nullptr)
        for (const auto& v : key->values)
            names.push_back(v.name);
    return names;
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
    const HiveValue* v = snapshot_ ? snapshot_->GetValue(currentKey_, name) : nullptr;
    if (!v || v->data.size() > 4)
        throw ERegistryException("Failed to get data for '" + name + "'");
    if (v->type != REG_DWORD)
        throw ERegistryException("Invalid data type for '" + name + "'");
    return static_cast<std::int32_t>(DwordValue(v->data));
}

std::string TRegistry::ReadString(const std::string& name) {
    const HiveValue* v = snapshot_ ? snapshot_->GetValue(currentKey_, name) : nullptr;
    if (!v || v->data.empty())
        return {};
    if (v->type != REG_SZ && v->type != REG_EXPAND_SZ)
        throw ERegistryException("Invalid data type for '" + name + "'");
    return v->data.substr(0, v->data.find('\0'));
}

void TRegistry::WriteValue(const std::string& name, std::uint32_t type, std::string data) {
    if (!snapshot_)
        throw ERegistryException("Failed to set data for '" + name + "'");
    try {
        store_.Update([&](Hive& h) { h.SetValue(currentKey_, name, type, data); });
    } catch (const ERegistryException&) {
        throw ERegistryException("Failed to set data for '" + name + "'");
    }
    snapshot_->SetValue(currentKey_, name, type, std::move(data));
}

HiveValue TRegistry::IntegerValue(const std::string& name, std::int32_t value) {
    return {name, REG_DWORD, DwordData(static_cast<std::uint32_t>(value))};
}

HiveValue TRegistry::StringValue(const std::string& name, const std::string& value) {
    return {name, REG_SZ, value};
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    HiveValue v = IntegerValue(name, value);
    WriteValue(name, v.type, std::move(v.data));
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    WriteValue(name, REG_SZ, value);
}

void TRegistry::ReplaceKey(const std::string& key, std::vector<HiveValue> values) {
    CloseKey();
    const std::string first = values.empty() ? std::string() : values.front().name;
    const std::string path = FullPath(key);
    try {
        store_.Update([&](Hive& h) { h.ReplaceKey(path, values); });
    } catch (const ERegistryException&) {
        throw ERegistryException("Failed to set data for '" + first + "'");
    }
}

void TRegistry::Transact(const std::function<void(TRegistry&)>& change) {
    CloseKey();
    store_.Update([&](Hive& hive) {
        HiveInMemory now(hive);
        TRegistry reg(now);
        change(reg);
    });
}

} // namespace ccp
