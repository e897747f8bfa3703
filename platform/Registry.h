#pragma once

#include "platform/RegistryStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ccp {

class TRegistry;

// What a TRegistry asks of the registry it is opened on. Key names are
// relative to HKEY_CURRENT_USER ("Software\..."); at most one key is open at
// a time. Each backend keeps the texts of the errors TRegistry documents.
class RegistryKeys {
  public:
    virtual ~RegistryKeys() = default;

    virtual bool KeyExists(const std::string& key) = 0;
    [[nodiscard]] virtual bool OpenKey(const std::string& key, bool canCreate) = 0;
    [[nodiscard]] virtual bool DeleteKey(const std::string& key) = 0;
    virtual void CloseKey() = 0;
    virtual std::vector<std::string> GetValueNames() = 0;
    virtual std::int32_t ReadInteger(const std::string& name) = 0;
    virtual std::string ReadString(const std::string& name) = 0;
    // Stores `data` as it is, typed `type`, in the open key.
    virtual void WriteValue(const std::string& name, std::uint32_t type,
                            const std::string& data) = 0;
    virtual void ReplaceKey(const std::string& key, const std::vector<HiveValue>& values) = 0;
    virtual void Transact(const std::function<void(TRegistry&)>& change) = 0;
};

// An accessor rooted at HKEY_CURRENT_USER, in the manner of the class library's
// registry wrapper: open a key, read and write typed values in it, close it.
// Key names are relative to the root ("Software\..."). On a hive, opening a
// key takes a snapshot of the store; writes go to the store at once.
class TRegistry {
  public:
    explicit TRegistry(RegistryStore& store) : keys_(store.OpenKeys()) {}
    ~TRegistry() { CloseKey(); }
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    static constexpr const char* RootKey = "HKEY_CURRENT_USER";

    // Whether the key can be opened with full access.
    bool KeyExists(const std::string& key) { return keys_->KeyExists(Relative(key)); }
    // Opens with full access; false when the key is absent and `canCreate` is
    // false, or cannot be created or opened.
    [[nodiscard]] bool OpenKey(const std::string& key, bool canCreate) {
        return keys_->OpenKey(Relative(key), canCreate);
    }
    // Deletes the key and everything below it; false when that fails.
    [[nodiscard]] bool DeleteKey(const std::string& key) { return keys_->DeleteKey(Relative(key)); }
    void CloseKey() { keys_->CloseKey(); }

    // The names of the open key's values, in their stored order.
    std::vector<std::string> GetValueNames() const { return keys_->GetValueNames(); }

    // "Failed to get data for '%s'" when the value is missing or holds more
    // than four bytes; "Invalid data type for '%s'" when it is not an integer.
    std::int32_t ReadInteger(const std::string& name) { return keys_->ReadInteger(name); }
    // Empty when the value is missing or has no data; cut at a zero byte;
    // "Invalid data type for '%s'" when it is neither kind of string.
    std::string ReadString(const std::string& name) { return keys_->ReadString(name); }
    // "Failed to set data for '%s'" when the store cannot take the value.
    void WriteInteger(const std::string& name, std::int32_t value);
    // Stored as the bytes without a terminating zero.
    void WriteString(const std::string& name, const std::string& value);

    // Replaces the key, and everything below it, with a key holding exactly
    // `values`, in one step of the store: all of it is stored, or nothing is
    // and "Failed to set data for '%s'" names the first value. No key need be
    // open; afterwards none is.
    void ReplaceKey(const std::string& key, std::vector<HiveValue> values);

    // Runs `change` on a registry opened on the store as it is now, and keeps
    // what it wrote, in one step of the store: no other writer comes between
    // its reading and its writing. What `change` throws is passed on, and then
    // nothing is stored. No key need be open; afterwards none is.
    void Transact(const std::function<void(TRegistry&)>& change);

    static HiveValue IntegerValue(const std::string& name, std::int32_t value);
    static HiveValue StringValue(const std::string& name, const std::string& value);

    // `key` without the backslashes it may start with.
    static std::string Relative(const std::string& key);

  private:
    std::unique_ptr<RegistryKeys> keys_;
};

// The registry's error texts, as every backend raises them.
std::string FailedToGetData(const std::string& name);
std::string FailedToSetData(const std::string& name);
std::string InvalidDataType(const std::string& name);

} // namespace ccp
