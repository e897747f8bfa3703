#include "scripts/InstalledScripts.h"

#include "scripts/Konsts.h"

namespace ccp {

std::string TableValueName(int index) {
    return TableValuePrefix + std::to_string(index);
}

bool ReadInstalledScripts(TRegistry& reg, Strings& paths) {
    if (!reg.KeyExists(ColorTablesKey) || !reg.OpenKey(ColorTablesKey, false))
        return false;
    const int count = reg.ReadInteger(CountValue);
    paths.Clear();
    for (int i = 0; i < count; ++i)
        paths.Add(reg.ReadString(TableValueName(i)));
    reg.CloseKey();
    return true;
}

} // namespace ccp
