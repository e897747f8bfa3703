/*
 * Reads one value under HKEY_CURRENT_USER for tests that check what is really stored. The first
 * query gets the size and the second the bytes; text types are then converted from UTF-16 to the
 * ANSI code page, while other types stay raw. On failure the result is false and type and data
 * keep what they held.
 */
#include "tests/support/RawRegistry.h"

#include <windows.h>

namespace ccp::test {

// Read with the wide call: the narrow one reports a terminating zero that is
// not stored.
bool RawRegistryValue(const std::string& key, const std::string& name, std::uint32_t& type,
                      std::string& data) {
    HKEY k = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    const std::wstring wideName(name.begin(), name.end()); // the tests' names are ASCII
    DWORD t = 0, size = 0;
    bool found =
        ::RegQueryValueExW(k, wideName.c_str(), nullptr, &t, nullptr, &size) == ERROR_SUCCESS;
    std::string bytes(size, '\0');
    if (found)
        found = ::RegQueryValueExW(k, wideName.c_str(), nullptr, &t,
                                   reinterpret_cast<BYTE*>(bytes.data()), &size) == ERROR_SUCCESS;
    ::RegCloseKey(k);
    if (!found)
        return false;
    bytes.resize(size);
    type = t;
    data = bytes;
    if (t == REG_SZ || t == REG_EXPAND_SZ || t == REG_MULTI_SZ) {
        const auto* wide = reinterpret_cast<const wchar_t*>(bytes.data());
        // Converting by length keeps stored zeros: "ab" with its terminator is 6 bytes, so 3 wide
        // characters, and comes out as 3 bytes.
        const int chars = static_cast<int>(bytes.size() / sizeof(wchar_t));
        data.assign(static_cast<std::size_t>(chars) * 2, '\0');
        const int n = ::WideCharToMultiByte(CP_ACP, 0, wide, chars, data.data(),
                                            static_cast<int>(data.size()), nullptr, nullptr);
        data.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    return true;
}

} // namespace ccp::test
