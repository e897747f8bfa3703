#pragma once

#include "base/TextTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ccp {

// Registry value types, with their numbers as the registry stores them.
enum RegType : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_LINK = 6,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

struct HiveValue {
    std::string name; // empty: the key's default value, "@" in the file
    std::uint32_t type = REG_NONE;
    std::string data; // the raw bytes
};

struct HiveKey {
    std::string path; // full, from the root: "HKEY_CURRENT_USER\Software\..."
    std::vector<HiveValue> values;
    // Upper-cased value name -> its place in `values`, so a key of thousands
    // of values is read and written in linear time. Built on first use and
    // rebuilt whenever it no longer counts as many values.
    mutable TextMap<std::size_t> index = {};
};

bool operator==(const HiveValue& a, const HiveValue& b);
bool operator==(const HiveKey& a, const HiveKey& b);

// A registry tree in memory, read from and written to the REGEDIT4 text format.
// Key and value names compare case-insensitively, as in the registry; they
// keep the case they were written with. Keys and values keep their order.
class Hive {
  public:
    // Throws ERegistryException naming `source` and the line when `text` is
    // not REGEDIT4. A UTF-16 export of Windows' registry editor ("Windows
    // Registry Editor Version 5.00") is read too, its strings as UTF-8;
    // Serialize always writes REGEDIT4.
    static Hive Parse(std::string_view text, const std::string& source);
    std::string Serialize() const;

    // True when the key, or any key below it, is present.
    bool KeyExists(std::string_view path) const;
    HiveKey& CreateKey(std::string_view path);
    // Removes the key and everything below it; false when there was nothing.
    [[nodiscard]] bool DeleteKey(std::string_view path);
    // Removes the key and everything below it, then adds it back holding
    // exactly `values`, in their order.
    void ReplaceKey(std::string_view path, std::vector<HiveValue> values);

    const HiveValue* GetValue(std::string_view key, std::string_view name) const;
    void SetValue(std::string_view key, std::string_view name, std::uint32_t type,
                  std::string data);

    const std::vector<HiveKey>& Keys() const { return keys_; }
    // The key itself, not one below it; null when it is absent.
    const HiveKey* FindKey(std::string_view path) const;
    bool operator==(const Hive& other) const { return keys_ == other.keys_; }

  private:
    HiveKey* FindKey(std::string_view path);

    std::vector<HiveKey> keys_;
    // Upper-cased path -> its place in `keys_`, so a file of thousands of
    // keys is read in linear time. Built on first use; a removal, which moves
    // the keys after it, has it built again.
    mutable TextMap<std::size_t> keyIndex_;
    mutable bool keyIndexStale_ = true;
};

} // namespace ccp
