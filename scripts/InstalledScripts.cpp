#include "scripts/InstalledScripts.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "scripts/ProgramConstants.h"

#include <algorithm>
#include <climits>
#include <exception>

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

// How many entries before `end` hold `value`.
std::size_t Occurrences(const std::vector<std::string>& list, std::size_t end,
                        const std::string& value) {
    return static_cast<std::size_t>(
        std::count(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(end), value));
}

} // namespace

std::vector<std::string> ApplyListEdits(const std::vector<std::string>& opened,
                                        const std::vector<std::string>& edited,
                                        const std::vector<std::string>& stored) {
    // The dialog only removes entries and appends new ones: what it still
    // shows of the opened list comes first, in order.
    std::vector<bool> drop(stored.size(), false);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < opened.size(); ++i) {
        if (kept < edited.size() && edited[kept] == opened[i]) {
            ++kept;
            continue;
        }
        // Removed: the same occurrence of the path in the stored list (the
        // second "/a" when the second was removed), or its last one when
        // others have been removed meanwhile.
        const std::size_t nth = Occurrences(opened, i, opened[i]);
        std::size_t seen = 0, at = stored.size();
        for (std::size_t j = 0; j < stored.size(); ++j)
            if (stored[j] == opened[i] && !drop[j]) {
                at = j;
                if (seen++ == nth)
                    break;
            }
        if (at < stored.size())
            drop[at] = true;
    }
    std::vector<std::string> result;
    for (std::size_t j = 0; j < stored.size(); ++j)
        if (!drop[j])
            result.push_back(stored[j]);
    // Added: unless another program registered the same path meanwhile.
    for (std::size_t i = kept; i < edited.size(); ++i) {
        const std::string& path = edited[i];
        const std::size_t before = Occurrences(opened, opened.size(), path) +
                                   Occurrences(edited, i, path) - Occurrences(edited, kept, path);
        if (Occurrences(stored, stored.size(), path) <= before)
            result.push_back(path);
    }
    return result;
}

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
                            const std::function<void(std::vector<std::string>&)>& change,
                            const std::function<std::vector<std::string>()>& replacement) {
    bool changed = false;
    try {
        reg.Transact([&](TRegistry& now) {
            StringList current;
            std::vector<std::string> list;
            bool readable = true;
            try {
                // No list stored is an empty one.
                ReadInstalledScripts(now, current);
            } catch (const ERegistryException& e) {
                if (!replacement)
                    throw EUnreadableList(e.what());
                readable = false;
            }
            if (readable) {
                list = current.Items();
                change(list);
            } else {
                list = replacement();
            }
            WriteInstalledScripts(now, list);
            changed = true;
        });
    } catch (const ERegistryException&) {
        if (!changed)
            throw;
        std::throw_with_nested(ERegistryException(FailedToSetData(CountValue)));
    }
}

} // namespace ccp
