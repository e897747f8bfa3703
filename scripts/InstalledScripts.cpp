#include "scripts/InstalledScripts.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "scripts/Konsts.h"

#include <algorithm>
#include <climits>

namespace ccp {

namespace {

// One more than the highest N of the "TableN" values stored in the open key.
// Only the names TableValueName gives count: "Table07" is not entry 7.
int StoredTableExtent(TRegistry& reg) {
    const std::string prefix = UpperCase(TableValuePrefix);
    int extent = 0;
    for (const auto& name : reg.GetValueNames()) {
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 10 ||
            !EqualsUpper(std::string_view(name).substr(0, prefix.size()), prefix))
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos ||
            (digits.size() > 1 && digits[0] == '0'))
            continue;
        const long long n = std::stoll(digits);
        if (n < INT_MAX)
            extent = std::max(extent, static_cast<int>(n) + 1);
    }
    return extent;
}

} // namespace

std::string TableValueName(int index) {
    return TableValuePrefix + std::to_string(index);
}

bool ReadInstalledScripts(TRegistry& reg, Strings& paths) {
    if (!reg.KeyExists(ColorTablesKey) || !reg.OpenKey(ColorTablesKey, false))
        return false;
    int count = reg.ReadInteger(CountValue);
    if (count > MaxInstalledScripts)
        count = std::min(count, std::max(MaxInstalledScripts, StoredTableExtent(reg)));
    paths.Clear();
    for (int i = 0; i < count; ++i)
        paths.Add(reg.ReadString(TableValueName(i)));
    reg.CloseKey();
    return true;
}

void WriteInstalledScripts(TRegistry& reg, const std::vector<std::string>& paths) {
    std::vector<HiveValue> values;
    values.reserve(paths.size() + 1);
    values.push_back(TRegistry::IntegerValue(CountValue, static_cast<std::int32_t>(paths.size())));
    for (std::size_t i = 0; i < paths.size(); ++i)
        values.push_back(TRegistry::StringValue(TableValueName(static_cast<int>(i)), paths[i]));
    reg.ReplaceKey(ColorTablesKey, std::move(values));
}

void UpdateInstalledScripts(TRegistry& reg,
                            const std::function<void(std::vector<std::string>&)>& change) {
    bool changed = false;
    try {
        reg.Transact([&](TRegistry& now) {
            StringList current;
            ReadInstalledScripts(now, current);
            std::vector<std::string> list = current.Items();
            change(list);
            WriteInstalledScripts(now, list);
            changed = true;
        });
    } catch (const ERegistryException&) {
        if (!changed)
            throw;
        throw ERegistryException(std::string("Failed to set data for '") + CountValue + "'");
    }
}

} // namespace ccp
