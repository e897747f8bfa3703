#include "scripts/InstalledScripts.h"

#include "scripts/Konsts.h"

#include <algorithm>

namespace ccp {

std::string TableValueName(int index) {
    return TableValuePrefix + std::to_string(index);
}

bool ReadInstalledScripts(TRegistry& reg, Strings& paths) {
    if (!reg.KeyExists(ColorTablesKey) || !reg.OpenKey(ColorTablesKey, false))
        return false;
    const int count = std::min(reg.ReadInteger(CountValue), MaxInstalledScripts);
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

} // namespace ccp
