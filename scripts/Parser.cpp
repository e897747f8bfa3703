#include "scripts/Parser.h"

#include "base/Text.h"
#include "base/TextFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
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

constexpr std::size_t Block = 1 << 20; // what one read takes from the file

// Hands out a text's lines by the run-time library's rules (CR LF or a lone
// CR ends a line, a Ctrl-Z byte ends the text) while reading it in large
// blocks, so that nothing but the current block and one line is held. A line
// is valid until the next call.
class LineReader {
  public:
    // Reads from `fd`, from its current position; `sizeHint` is what the
    // file is expected to hold, so a small file takes a small buffer.
    LineReader(const UniqueFd& fd, const std::string& path, std::uint64_t sizeHint)
        : fd_(&fd), path_(&path),
          firstBlock_(static_cast<std::size_t>(std::min<std::uint64_t>(Block, sizeHint + 1))) {}
    // Reads the text in memory.
    explicit LineReader(std::string_view text) : text_(text), eof_(true) { Cut(0); }

    // The next line and the offset just past its line end; false at the end.
    bool Next(std::string_view& line, std::uint64_t& end) {
        for (;;) {
            const char* begin = Data() + start_;
            const std::size_t left = len_ - start_;
            if (left == 0 && eof_)
                return false;
            // A line longer than a block is searched on from where the last
            // search stopped, never from its start again. (memchr may not be
            // handed the null of an empty, unread buffer.)
            const std::size_t from = std::max(start_, scanned_);
            const auto* cr =
                from == len_
                    ? nullptr
                    : static_cast<const char*>(std::memchr(Data() + from, '\r', len_ - from));
            scanned_ = cr ? 0 : len_;
            if (cr) {
                std::size_t next = static_cast<std::size_t>(cr - Data()) + 1;
                if (next == len_ && !eof_) {
                    Refill(); // the byte after the CR decides whether an LF goes with it
                    continue;
                }
                if (next < len_ && Data()[next] == '\n')
                    ++next;
                line = std::string_view(begin, static_cast<std::size_t>(cr - begin));
                start_ = next;
                end = base_ + next;
                return true;
            }
            if (eof_) {
                line = std::string_view(begin, left);
                start_ = len_;
                end = base_ + len_;
                return true;
            }
            Refill();
        }
    }

  private:
    const char* Data() const { return fd_ ? buffer_.get() : text_.data(); }

    // Moves the unread rest to the front and reads behind it; a line longer
    // than a block makes room for itself.
    void Refill() {
        const std::size_t rest = len_ - start_;
        if (rest > 0 && start_ > 0)
            std::memmove(buffer_.get(), buffer_.get() + start_, rest);
        base_ += start_;
        scanned_ = scanned_ > start_ ? scanned_ - start_ : 0;
        start_ = 0;
        len_ = rest;
        // Room for a whole block behind what is left, and for a line longer
        // than a block to grow.
        if (capacity_ == 0 || capacity_ - rest < std::max<std::size_t>(firstBlock_ / 2, 1)) {
            const std::size_t grown = 2 * rest + firstBlock_;
            auto bigger = std::make_unique_for_overwrite<char[]>(grown);
            if (rest > 0)
                std::memcpy(bigger.get(), buffer_.get(), rest);
            buffer_ = std::move(bigger);
            capacity_ = grown;
        }
        const std::size_t n = ReadInput(*fd_, *path_, buffer_.get() + len_, capacity_ - len_);
        if (n == 0) {
            eof_ = true;
            return;
        }
        len_ += n;
        Cut(len_ - n);
    }

    // A Ctrl-Z ends the text: nothing after it is read.
    void Cut(std::size_t from) {
        if (!fd_)
            len_ = text_.size();
        if (len_ == from)
            return;
        const auto* z =
            static_cast<const char*>(std::memchr(Data() + from, TextFile::CtrlZ, len_ - from));
        if (z) {
            len_ = static_cast<std::size_t>(z - Data());
            eof_ = true;
        }
    }

    const UniqueFd* fd_ = nullptr;
    const std::string* path_ = nullptr;
    std::string_view text_;
    std::size_t firstBlock_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::uint64_t base_ = 0; // offset of the buffer's first byte in the text
    std::size_t start_ = 0, len_ = 0;
    std::size_t scanned_ = 0; // searched for a CR up to here, without finding one
    bool eof_ = false;
};

bool IsEndSectionLine(std::string_view line) {
    return line.size() == EndSection.size() && EqualsUpper(line, EndSection);
}

} // namespace

namespace detail {

// The entries of one section, parsed on first use.
struct SectionEntries {
    std::string text; // the body lines, back to back
    // Where each body line stands in `text`: offsets, not views, so that the
    // entries can move (a short text moves its bytes with it).
    std::vector<std::pair<std::size_t, std::size_t>> body;
    std::vector<std::string> colorNames;
    // Upper-cased name after each `COLOR "` of a body line -> the body
    // lines that name it, in file order.
    std::unordered_map<std::string, std::vector<std::size_t>> linesByName;
    std::size_t cost = 0;

    std::string_view Line(std::size_t b) const {
        return std::string_view(text).substr(body[b].first, body[b].second);
    }
};

// A script as kept between calls: where its sections are, and the entries of
// the sections asked for so far. The script's bytes themselves are not kept;
// a section's body is read again from the file when it is first asked for.
class Script {
  public:
    Script(const UniqueFd& fd, const std::string& path, const FileStamp& stamp, bool trusted)
        : stamp_(stamp), trusted_(trusted) {
        LineReader reader(fd, path, static_cast<std::uint64_t>(std::max(0LL, stamp.size)));
        std::string_view line;
        std::uint64_t lineStart = 0, end = 0;
        std::vector<std::size_t> open; // sections waiting for their closing line
        while (reader.Next(line, end)) {
            // Most lines of a palette hold no "_" at all: that test is cheaper
            // than looking for the whole word.
            if (std::memchr(line.data(), '_', line.size()) && Contains(line, BeginSection)) {
                Index entry{std::string(SectionName(line)), lineStart, end, 0};
                cost_ += sizeof(Index) + entry.name.size();
                open.push_back(index_.size());
                index_.push_back(std::move(entry));
            }
            if (IsEndSectionLine(line)) {
                for (std::size_t i : open)
                    index_[i].bodyEnd = end;
                open.clear();
            }
            lineStart = end;
        }
        // A section that is never closed runs to the end.
        for (std::size_t i : open)
            index_[i].bodyEnd = lineStart;
        // Room for the name index, made when a section is first asked for.
        cost_ += index_.size() * 64;
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    using Section = SectionEntries;

    const FileStamp& Stamp() const { return stamp_; }
    bool Trusted() const { return trusted_; }
    std::size_t Cost() const { return cost_; }

    void SectionNames(Strings& list) const {
        for (const auto& entry : index_)
            list.Add(entry.name);
    }

    // Parses the section on first use, reading its body from `fd`.
    const Section& Get(const std::string& upperSection, const UniqueFd& fd,
                       const std::string& path) {
        auto it = sections_.find(upperSection);
        if (it != sections_.end())
            return it->second;
        Section s = Collect(upperSection, fd, path);
        cost_ += s.cost;
        return sections_.emplace(upperSection, std::move(s)).first->second;
    }

    bool Parsed(const std::string& upperSection) const {
        return sections_.count(upperSection) != 0;
    }

  private:
    struct Index {
        std::string name;
        std::uint64_t start, bodyStart, bodyEnd;
    };

    // The same walk as the reader's: a start inside the body of an earlier
    // start of the same name belongs to that body.
    Section Collect(const std::string& upperSection, const UniqueFd& fd, const std::string& path) {
        Section s;
        if (byName_.empty()) {
            for (std::size_t i = 0; i < index_.size(); ++i)
                byName_[UpperCase(index_[i].name)].push_back(static_cast<std::uint32_t>(i));
        }
        auto found = byName_.find(upperSection);
        if (found == byName_.end())
            return s;
        std::string bytes;
        std::uint64_t consumed = 0;
        for (std::uint32_t i : found->second) {
            const Index& entry = index_[i];
            if (entry.start < consumed)
                continue;
            const std::size_t at = bytes.size();
            bytes.resize(at + (entry.bodyEnd - entry.bodyStart));
            std::size_t got = 0;
            while (got < bytes.size() - at) {
                const std::size_t n =
                    ReadInput(fd, path, bytes.data() + at + got, bytes.size() - at - got,
                              static_cast<long long>(entry.bodyStart + got));
                if (n == 0)
                    break; // shorter than when it was indexed: read as it now is
                got += n;
            }
            bytes.resize(at + got);
            consumed = entry.bodyEnd;
        }

        LineReader reader{std::string_view(bytes)};
        std::string_view line;
        std::uint64_t end;
        while (reader.Next(line, end)) {
            if (!IsBodyLine(line))
                continue;
            s.body.emplace_back(s.text.size(), line.size());
            s.text.append(line);
        }

        for (std::size_t b = 0; b < s.body.size(); ++b) {
            const std::string_view bodyLine = s.Line(b);
            if (!ContainsUpper(bodyLine, ColorKeyword))
                continue;
            s.colorNames.emplace_back(ColorName(bodyLine));
            // A line matches a lookup of N when it holds `COLOR "N"`: N is the
            // text between some `COLOR "` and the next quote.
            const std::string upper = UpperCase(bodyLine);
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
        s.cost = s.text.size() + s.body.size() * sizeof(s.body[0]) + s.colorNames.size() * 48 +
                 s.linesByName.size() * 96;
        return s;
    }

    FileStamp stamp_;
    bool trusted_;
    std::size_t cost_ = sizeof(Script);
    std::vector<Index> index_;
    std::unordered_map<std::string, std::vector<std::uint32_t>> byName_;
    std::map<std::string, Section> sections_;
};

} // namespace detail

namespace {

using detail::Script;

// The clock the kernel stamps file times with.
long long CoarseNowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// File systems that keep whole seconds (ext2 with small inodes, FAT with its
// two, many network mounts) show it: their times carry no nanoseconds.
constexpr long long WholeSecondMargin = 2'000'000'000LL;

// Scripts read recently, checked against their files at every use and kept
// within a budget of bytes, the least recently used going first.
class ScriptCache {
  public:
    // An open script and the descriptor its sections are read from.
    struct Open {
        std::shared_ptr<Script> script;
        UniqueFd fd;
    };

    // The script as the file now is. A kept one is checked with one stat of
    // the file; only a new reading opens it.
    Open Get(const std::string& path) {
        FileStamp now;
        if (Kept(path) && StampOf(path, now)) {
            Coarsen(now);
            std::lock_guard lock(mutex_);
            if (auto kept = Find(path, now))
                return {kept, UniqueFd(-1)};
        }
        return Read(path);
    }

    // Parses a section of an open script under the lock, accounting for it.
    // Its body is read from the same file the script was read from: when the
    // file has changed since, the script is read again first.
    const Script::Section& Section(Open& open, const std::string& upperSection,
                                   const std::string& path) {
        {
            std::lock_guard lock(mutex_);
            if (open.script->Parsed(upperSection))
                return open.script->Get(upperSection, open.fd, path);
        }
        if (open.fd.get() < 0) {
            FileStamp now;
            UniqueFd fd = OpenInputFile(path, &now);
            Coarsen(now);
            if (now == open.script->Stamp())
                open.fd = std::move(fd);
            else
                open = Read(path);
        }
        std::lock_guard lock(mutex_);
        if (open.script->Parsed(upperSection))
            return open.script->Get(upperSection, open.fd, path);
        const std::size_t before = open.script->Cost();
        const Script::Section& s = open.script->Get(upperSection, open.fd, path);
        if (auto kept = byPath_.find(path);
            kept != byPath_.end() && kept->second->script == open.script)
            total_ += open.script->Cost() - before;
        Trim();
        return s;
    }

    void SetGranularity(long long ns) {
        std::lock_guard lock(mutex_);
        granularityNs_ = ns;
        total_ = 0;
        entries_.clear();
        byPath_.clear();
    }

    void SetBudget(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        budget_ = bytes;
        Trim();
    }

    std::size_t Total() {
        std::lock_guard lock(mutex_);
        return total_;
    }

  private:
    struct Entry {
        std::string path;
        std::shared_ptr<Script> script;
    };

    bool Kept(const std::string& path) {
        std::lock_guard lock(mutex_);
        return byPath_.count(path) != 0;
    }

    // A kept script of `path` with the stamp `now`, made the most recent; or
    // nothing, with any stale one dropped.
    std::shared_ptr<Script> Find(const std::string& path, const FileStamp& now) {
        auto found = byPath_.find(path);
        if (found == byPath_.end())
            return nullptr;
        auto it = found->second;
        if (it->script->Trusted() && it->script->Stamp() == now) {
            entries_.splice(entries_.begin(), entries_, it);
            return it->script;
        }
        Drop(it);
        return nullptr;
    }

    Open Read(const std::string& path) {
        // Any change made after this moment is stamped with it or later, so a
        // reading whose file times are older than it by a step of the clock
        // (a write stamps the file as it starts) sees every change the times
        // will ever show. Times that are whole seconds move only once a
        // second: a change within that second leaves them as they were.
        const long long before = CoarseNowNs();
        FileStamp now;
        UniqueFd fd = OpenInputFile(path, &now);
        Coarsen(now);
        long long margin = std::max(Tick(), granularityNs_);
        if (now.modifiedNs % 1'000'000'000LL == 0 && now.changedNs % 1'000'000'000LL == 0)
            margin = std::max(margin, WholeSecondMargin);
        const bool trusted = now.modifiedNs < before - margin && now.changedNs < before - margin;
        auto script = std::make_shared<Script>(fd, path, now, trusted);
        std::lock_guard lock(mutex_);
        if (auto old = byPath_.find(path); old != byPath_.end())
            Drop(old->second);
        if (script->Cost() <= budget_) {
            entries_.push_front({path, script});
            byPath_[path] = entries_.begin();
            total_ += script->Cost();
            Trim();
        }
        return {script, std::move(fd)};
    }

    // The step of the clock the kernel stamps files with.
    static long long Tick() {
        static const long long tick = [] {
            timespec res{};
            long long ns = 10'000'000; // a 100 Hz kernel, when it will not say
            if (::clock_getres(CLOCK_REALTIME_COARSE, &res) == 0)
                ns = static_cast<long long>(res.tv_sec) * 1000000000LL + res.tv_nsec;
            return ns;
        }();
        return tick;
    }

    void Coarsen(FileStamp& stamp) const {
        if (granularityNs_ > 1) {
            stamp.modifiedNs -= stamp.modifiedNs % granularityNs_;
            stamp.changedNs -= stamp.changedNs % granularityNs_;
        }
    }

    void Drop(std::list<Entry>::iterator it) {
        total_ -= it->script->Cost();
        byPath_.erase(it->path);
        entries_.erase(it);
    }

    void Trim() {
        while (total_ > budget_ && !entries_.empty())
            Drop(std::prev(entries_.end()));
    }

    std::mutex mutex_;
    std::list<Entry> entries_; // the most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> byPath_;
    std::size_t total_ = 0;
    std::size_t budget_ = DefaultKeptScriptBudget;
    long long granularityNs_ = 1;
};

ScriptCache& Cache() {
    // Never destroyed: a command-line run must not spend its last moments
    // freeing what the process is about to give back anyway.
    static ScriptCache* cache = new ScriptCache;
    return *cache;
}

} // namespace

void SetKeptScriptBudget(std::size_t bytes) {
    Cache().SetBudget(bytes);
}

std::size_t KeptScriptBytes() {
    return Cache().Total();
}

void SetFileTimeGranularity(long long nanoseconds) {
    Cache().SetGranularity(std::max(1LL, nanoseconds));
}

void GetSectionNames(const std::string& fileName, Strings& list) {
    list.Clear();
    Cache().Get(fileName).script->SectionNames(list);
}

void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list) {
    list.Clear();
    auto open = Cache().Get(fileName);
    for (const auto& name : Cache().Section(open, UpperCase(sectionName), fileName).colorNames)
        list.Add(name);
}

namespace {

std::int32_t ValueIn(const Script::Section& section, const std::string& colorName) {
    // Upper-cased in a buffer kept between calls: an export makes thousands.
    thread_local std::string key;
    key.assign(colorName);
    for (char& c : key)
        c = UpperChar(c);
    auto it = section.linesByName.find(key);
    std::int32_t result = ColorNotFound;
    if (it != section.linesByName.end())
        for (std::size_t b : it->second)
            result = StrToInt(ValueText(section.Line(b)));
    return result;
}

} // namespace

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    // A name holding a quote could match across an entry's quotes; such a
    // lookup takes the reader's own walk.
    if (colorName.find('"') != std::string::npos)
        return direct::GetColorValue(fileName, sectionName, colorName);
    auto open = Cache().Get(fileName);
    return ValueIn(Cache().Section(open, UpperCase(sectionName), fileName), colorName);
}

SectionValues::SectionValues(const std::string& fileName, const std::string& sectionName)
    : fileName_(fileName), sectionName_(sectionName) {
    auto open = Cache().Get(fileName);
    section_ = &Cache().Section(open, UpperCase(sectionName), fileName);
    script_ = std::move(open.script);
}

SectionValues::~SectionValues() = default;

std::int32_t SectionValues::Get(const std::string& colorName) const {
    if (colorName.find('"') != std::string::npos)
        return direct::GetColorValue(fileName_, sectionName_, colorName);
    return ValueIn(*section_, colorName);
}

} // namespace ccp
