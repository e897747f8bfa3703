#pragma once

#include "platform/RegistryStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ccp {

// An accessor rooted at HKEY_CURRENT_USER, in the manner of the class library's
// registry wrapper: open a key, read and write typed values in it, close it.
// Key names are relative to the root ("Software\..."). Opening a key takes a
// snapshot of the store; writes go to the store at once.
class TRegistry {
  public:
    explicit TRegistry(RegistryStore& store) : store_(store) {}
    ~TRegistry() { CloseKey(); }
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    static constexpr const char* RootKey = "HKEY_CURRENT_USER";

    bool KeyExists(const std::string& key);
    // False when the key is absent and `canCreate` is false, or cannot be created.
    bool OpenKey(const std::string& key, bool canCreate);
    // Deletes the key and everything below it; false when that fails.
    bool DeleteKey(const std::string& key);
    void CloseKey();

    // The names of the open key's values, in their stored order.
    std::vector<std::string> GetValueNames() const;

    // "Failed to get data for '%s'" when the value is missing or holds more
    // than four bytes; "Invalid data type for '%s'" when it is not an integer.
    std::int32_t ReadInteger(const std::string& name);
    // Empty when the value is missing or has no data; cut at a zero byte;
    // "Invalid data type for '%s'" when it is neither kind of string.
    std::string ReadString(const std::string& name);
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

  private:
    std::string FullPath(const std::string& key) const;
    void WriteValue(const std::string& name, std::uint32_t type, std::string data);

    RegistryStore& store_;
    std::optional<Hive> snapshot_;
    std::string currentKey_; // full path; empty when no key is open
};

} // namespace ccp
