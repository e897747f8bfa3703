#include "scripts/Parser.h"

#include "base/Text.h"
#include "base/TextFile.h"

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ccp {

namespace {

constexpr std::string_view BeginSection = "BEGIN_SECTION";
constexpr std::string_view EndSection = "END_SECTION";
constexpr std::string_view ColorKeyword = "COLOR \"";

bool Contains(std::string_view line, std::string_view what) {
    return line.find(what) != std::string_view::npos;
}

std::string_view SectionName(std::string_view line) {
    return QuotedText(line, 1);
}
std::string_view ColorName(std::string_view line) {
    return QuotedText(line, 1);
}
std::string_view ValueText(std::string_view line) {
    return QuotedText(line, 3);
}

bool IsBodyLine(std::string_view line) {
    return !line.empty() && !Contains(line, EndSection) && !Contains(line, ";");
}

// The body lines of every section named `upperSection`, in file order. The
// views point into `file`, which must outlive them.
std::vector<std::string_view> CollectSection(TextFile& file, const std::string& upperSection) {
    std::vector<std::string_view> body;
    while (!file.Eof()) {
        std::string_view line = file.ReadLn();
        if (!Contains(line, BeginSection) || !EqualsUpper(SectionName(line), upperSection))
            continue;
        // A section that is never closed ends with the file.
        while (!file.Eof()) {
            line = file.ReadLn();
            if (IsBodyLine(line))
                body.push_back(line);
            if (EqualsUpper(line, EndSection))
                break;
        }
    }
    return body;
}

} // namespace

std::string_view QuotedText(std::string_view line, int skipQuotes) {
    std::size_t pos = 0;
    for (int i = 0; i < skipQuotes; ++i) {
        auto q = line.find('"', pos);
        if (q == std::string_view::npos)
            return {};
        pos = q + 1;
    }
    auto close = line.find('"', pos);
    if (close == std::string_view::npos)
        return {};
    return line.substr(pos, close - pos);
}

namespace direct {

void GetSectionNames(const std::string& fileName, Strings& list) {
    list.Clear();
    TextFile file(fileName);
    while (!file.Eof()) {
        std::string_view line = file.ReadLn();
        if (Contains(line, BeginSection))
            list.Add(std::string(SectionName(line)));
    }
}

void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list) {
    list.Clear();
    TextFile file(fileName);
    for (std::string_view line : CollectSection(file, UpperCase(sectionName)))
        if (ContainsUpper(line, ColorKeyword))
            list.Add(std::string(ColorName(line)));
}

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    TextFile file(fileName);
    const std::string search = UpperCase(std::string(ColorKeyword) + colorName + "\"");
    std::int32_t result = ColorNotFound;
    for (std::string_view line : CollectSection(file, UpperCase(sectionName)))
        if (ContainsUpper(line, search))
            result = StrToInt(ValueText(line));
    return result;
}

} // namespace direct

namespace {

// One read of a script, kept while the file on disk is unchanged. The lines
// point into `file`, so a Script never moves once built.
class Script {
  public:
    explicit Script(std::string data) : file_(TextFile::FromBytes(std::move(data))) {
        while (!file_.Eof())
            lines_.push_back(file_.ReadLn());
        for (std::string_view line : lines_)
            if (Contains(line, BeginSection))
                sectionNames_.emplace_back(SectionName(line));
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    struct Section {
        std::vector<std::string> colorNames;
        // Upper-cased name after each `COLOR "` of a body line -> the body
        // lines that name it, in file order.
        std::unordered_map<std::string, std::vector<std::size_t>> linesByName;
        std::vector<std::string_view> body;
    };

    const std::vector<std::string>& SectionNames() const { return sectionNames_; }

    const Section& Get(const std::string& upperSection) {
        auto it = sections_.find(upperSection);
        if (it == sections_.end())
            it = sections_.emplace(upperSection, Collect(upperSection)).first;
        return it->second;
    }

  private:
    // The same walk as the reader's, over the lines read once.
    Section Collect(const std::string& upperSection) const {
        Section s;
        const std::size_t n = lines_.size();
        for (std::size_t i = 0; i < n;) {
            std::string_view line = lines_[i++];
            if (!Contains(line, BeginSection) || !EqualsUpper(SectionName(line), upperSection))
                continue;
            while (i < n) {
                line = lines_[i++];
                if (IsBodyLine(line))
                    s.body.push_back(line);
                if (EqualsUpper(line, EndSection))
                    break;
            }
        }
        for (std::size_t b = 0; b < s.body.size(); ++b) {
            const std::string_view line = s.body[b];
            if (!ContainsUpper(line, ColorKeyword))
                continue;
            s.colorNames.emplace_back(ColorName(line));
            // A line matches a lookup of N when it holds `COLOR "N"`: N is the
            // text between some `COLOR "` and the next quote.
            const std::string upper = UpperCase(line);
            for (auto at = upper.find(ColorKeyword); at != std::string::npos;
                 at = upper.find(ColorKeyword, at + 1)) {
                const std::size_t nameStart = at + ColorKeyword.size();
                const auto close = upper.find('"', nameStart);
                if (close == std::string::npos)
                    break;
                auto& lines = s.linesByName[upper.substr(nameStart, close - nameStart)];
                if (lines.empty() || lines.back() != b)
                    lines.push_back(b);
            }
        }
        return s;
    }

    TextFile file_;
    std::vector<std::string_view> lines_;
    std::vector<std::string> sectionNames_;
    std::map<std::string, Section> sections_;
};

// Scripts read recently, each checked against its file at every use. A few
// are enough: the picker reads one script per section it shows.
class ScriptCache {
  public:
    std::shared_ptr<Script> Open(const std::string& path) {
        std::lock_guard lock(mutex_);
        FileStamp now;
        if (StampOf(path, now)) {
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->path == path && it->stamp == now) {
                    entries_.splice(entries_.begin(), entries_, it);
                    return it->script;
                }
            }
        }
        std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
        FileStamp stamp;
        std::string data = ReadFileBytes(path, &stamp);
        auto script = std::make_shared<Script>(std::move(data));
        entries_.push_front({path, stamp, script});
        if (entries_.size() > MaxEntries)
            entries_.pop_back();
        return script;
    }

  private:
    static constexpr std::size_t MaxEntries = 16;
    struct Entry {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<Script> script;
    };
    std::mutex mutex_;
    std::list<Entry> entries_;
};

ScriptCache& Cache() {
    static ScriptCache cache;
    return cache;
}

} // namespace

void GetSectionNames(const std::string& fileName, Strings& list) {
    list.Clear();
    auto script = Cache().Open(fileName);
    for (const auto& name : script->SectionNames())
        list.Add(name);
}

void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list) {
    list.Clear();
    auto script = Cache().Open(fileName);
    for (const auto& name : script->Get(UpperCase(sectionName)).colorNames)
        list.Add(name);
}

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    // A name holding a quote could match across an entry's quotes; such a
    // lookup takes the reader's own walk.
    if (colorName.find('"') != std::string::npos)
        return direct::GetColorValue(fileName, sectionName, colorName);
    auto script = Cache().Open(fileName);
    const auto& section = script->Get(UpperCase(sectionName));
    auto it = section.linesByName.find(UpperCase(colorName));
    std::int32_t result = ColorNotFound;
    if (it != section.linesByName.end())
        for (std::size_t b : it->second)
            result = StrToInt(ValueText(section.body[b]));
    return result;
}

} // namespace ccp
