#include "scripts/ScriptCache.h"
#include "base/TextTable.h"

#include "base/LineReader.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "scripts/Parser.h"
#include "scripts/ScriptLine.h"
#include "scripts/SectionEntries.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ccp {

namespace detail {

namespace {

std::atomic<bool> InHalves{true};

// A body at least this large is read as two halves at once, each into entries
// of its own, which are then joined: its lines are read and hashed in about
// half the time, where a thread costs a tenth of a millisecond.
constexpr std::uint64_t HalvesFrom = std::uint64_t{1} << 20;

void ReadBody(SectionEntries& s, const UniqueFd& fd, const std::string& path, std::uint64_t from,
              std::uint64_t to) {
    LineReader reader(fd, path, from, to - from);
    std::string_view line;
    std::uint64_t end;
    while (reader.Next(line, end))
        if (IsBodyLine(line))
            (void)s.Add(line); // a colour entry, or left out
}

// Where the first line that starts after `at` starts (a line ends at a CR and
// the LF that may follow it), or `to` when none does before it.
std::uint64_t LineStartAfter(const UniqueFd& fd, const std::string& path, std::uint64_t at,
                             std::uint64_t to) {
    char block[4096];
    bool afterCr = false;
    while (at < to) {
        const std::size_t n =
            ReadInput(fd, path, block,
                      static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, to - at)),
                      static_cast<long long>(at));
        if (n == 0)
            return to;
        for (std::size_t i = 0; i < n; ++i) {
            if (afterCr)
                return block[i] == '\n' ? at + i + 1 : at + i;
            afterCr = block[i] == '\r';
        }
        at += n;
    }
    return to;
}

} // namespace

void SetReadingInHalves(bool on) {
    InHalves = on;
}

// A script as kept between calls: where its sections are, and the entries of
// the sections asked for so far. The script's bytes themselves are not kept;
// a section's body is read again from the file when it is first asked for.
class Script {
  public:
    Script(const UniqueFd& fd, const std::string& path, const FileStamp& stamp, bool trusted)
        : stamp_(stamp), trusted_(trusted) {
        LineReader reader(fd, path, static_cast<std::uint64_t>(std::max(0LL, stamp.size)));
        std::string_view lines;
        std::uint64_t at = 0, end = 0;
        std::vector<std::size_t> open; // sections waiting for their closing line
        while (reader.NextLines(lines, at)) {
            // Only a line holding "_" can start or end a section, and most
            // lines of a palette hold none: a block is searched for "_" at
            // once, and only the lines that hold one are looked at.
            static_assert(BeginSectionKeyword.find('_') != std::string_view::npos &&
                          EndSectionKeyword.find('_') != std::string_view::npos);
            for (std::size_t from = 0; from < lines.size();) {
                const auto* mark = static_cast<const char*>(
                    std::memchr(lines.data() + from, '_', lines.size() - from));
                if (!mark)
                    break;
                const std::size_t q = static_cast<std::size_t>(mark - lines.data());
                // The line runs from just past the line end before it (CR, or
                // CR LF) to its own CR; a lone LF is part of a line.
                std::size_t first = lines.rfind('\r', q);
                first = first == std::string_view::npos                        ? 0
                        : first + 1 < lines.size() && lines[first + 1] == '\n' ? first + 2
                                                                               : first + 1;
                std::size_t last = lines.find('\r', q), next = lines.size();
                if (last == std::string_view::npos)
                    last = lines.size(); // the text's last line, without a line end
                else
                    next = last + 1 < lines.size() && lines[last + 1] == '\n' ? last + 2 : last + 1;
                const std::string_view line = lines.substr(first, last - first);
                if (IsSectionStart(line)) {
                    Index entry{std::string(SectionName(line)), at + first, at + next, 0};
                    cost_ += sizeof(Index) + entry.name.size();
                    open.push_back(index_.size());
                    index_.push_back(std::move(entry));
                }
                if (IsSectionEnd(line)) {
                    for (std::size_t i : open)
                        index_[i].bodyEnd = at + next;
                    open.clear();
                }
                from = next;
            }
            end = at + lines.size();
        }
        // A section that is never closed runs to the end.
        for (std::size_t i : open)
            index_[i].bodyEnd = end;
        // Room for the name index, made when a section is first asked for.
        cost_ += index_.size() * 64;
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    using Section = SectionEntries;

    const FileStamp& Stamp() const { return stamp_; }
    bool Trusted() const { return trusted_; }
    std::size_t Cost() const { return cost_; }

    // Whether a section of that (upper-cased) name starts in the file.
    bool Has(const std::string& upperSection) const {
        return std::any_of(index_.begin(), index_.end(), [&](const Index& entry) {
            return EqualsUpper(entry.name, upperSection);
        });
    }

    void SectionNames(Strings& list) const {
        for (const auto& entry : index_)
            list.Add(entry.name);
    }

    // The section, when it has been parsed and is still kept; null before.
    std::shared_ptr<const Section> Find(const std::string& upperSection) const {
        auto it = sections_.find(upperSection);
        return it == sections_.end() ? nullptr : it->second;
    }

    // Keeps a section parsed from the file this script was read from.
    std::shared_ptr<const Section> Keep(const std::string& upperSection, Section s) {
        cost_ += s.Cost();
        return sections_.emplace(upperSection, std::make_shared<const Section>(std::move(s)))
            .first->second;
    }

    // Lets go of every parsed section but `upperSection` and those held
    // elsewhere (the list on the screen holds its own): letting go of those
    // would give nothing back and cost a reading. The bytes given back.
    std::size_t KeepOnly(const std::string& upperSection) {
        std::size_t freed = 0;
        for (auto it = sections_.begin(); it != sections_.end();)
            if (it->first == upperSection || it->second.use_count() > 1) {
                ++it;
            } else {
                freed += it->second->Cost();
                it = sections_.erase(it);
            }
        cost_ -= freed;
        return freed;
    }

    // The same walk as the reader's: a start inside the body of an earlier
    // start of the same name belongs to that body. Read from `fd`, which
    // must be the file this script was read from.
    Section Collect(const std::string& upperSection, const UniqueFd& fd, const std::string& path) {
        Section s;
        if (byName_.empty()) {
            for (std::size_t i = 0; i < index_.size(); ++i)
                byName_[UpperCase(index_[i].name)].push_back(static_cast<std::uint32_t>(i));
        }
        auto found = byName_.find(upperSection);
        if (found == byName_.end()) {
            s.Finish();
            return s;
        }
        // The bodies to read: a start inside the body of an earlier start of
        // the same name is part of that body.
        std::vector<const Index*> bodies;
        std::uint64_t consumed = 0, bytes = 0;
        for (std::uint32_t i : found->second) {
            const Index& entry = index_[i];
            if (entry.start < consumed)
                continue;
            bodies.push_back(&entry);
            bytes += entry.bodyEnd - entry.bodyStart;
            consumed = entry.bodyEnd;
        }
        s.Reserve(static_cast<std::size_t>(bytes));
        // One pass over each body, straight from the file; the caller tells
        // by the file's stamp whether it changed meanwhile.
        for (const Index* entry : bodies) {
            std::uint64_t half =
                InHalves && entry->bodyEnd - entry->bodyStart >= HalvesFrom
                    ? LineStartAfter(fd, path,
                                     entry->bodyStart + (entry->bodyEnd - entry->bodyStart) / 2,
                                     entry->bodyEnd)
                    : entry->bodyEnd;
            Section later;
            // (Declared after `later`: an error in this thread's half waits
            // here for the other half before its entries go.)
            std::future<void> second;
            if (half < entry->bodyEnd) {
                // The first half's lines take no more of the text than their bytes.
                later = s.Tail(static_cast<std::size_t>(half - entry->bodyStart));
                try {
                    second = std::async(std::launch::async, [&, half] {
                        ReadBody(later, fd, path, half, entry->bodyEnd);
                    });
                } catch (const std::system_error&) {
                    half = entry->bodyEnd; // no thread to be had: one reading
                }
            }
            ReadBody(s, fd, path, entry->bodyStart, half);
            if (second.valid()) {
                second.get();
                s.Append(std::move(later));
            }
        }
        s.Finish();
        return s;
    }

  private:
    struct Index {
        std::string name;
        std::uint64_t start, bodyStart, bodyEnd;
    };

    FileStamp stamp_;
    bool trusted_;
    std::size_t cost_ = sizeof(Script);
    std::vector<Index> index_;
    TextMap<std::vector<std::uint32_t>> byName_;
    std::map<std::string, std::shared_ptr<const Section>> sections_;
};

} // namespace detail

namespace {

using detail::OpenScript;
using detail::Script;

// The clock the kernel stamps file times with, in nanoseconds since 1970.
long long CoarseNowNs() {
#ifdef _WIN32
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<long long>(ticks - 116444736000000000ULL) * 100;
#else
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
#endif
}

// File systems that keep whole seconds (ext2 with small inodes, FAT with its
// two, many network mounts) show it: their times carry no nanoseconds.
constexpr long long WholeSecondMargin = 2'000'000'000LL;

// Scripts read recently, checked against their files at every use and kept
// within a budget of bytes, the least recently used going first.
class ScriptCache {
  public:
    using Open = OpenScript;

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
    // file has changed since, or changes while the body is read, the script
    // is read again first.
    std::shared_ptr<const Script::Section> Section(Open& open, const std::string& upperSection,
                                                   const std::string& path) {
        for (int reading = 1;; ++reading) {
            {
                std::lock_guard lock(mutex_);
                if (auto s = open.script->Find(upperSection))
                    return s;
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
            {
                std::lock_guard lock(mutex_);
                if (auto s = open.script->Find(upperSection))
                    return s;
                auto parsed = open.script->Collect(upperSection, open.fd, path);
                auto kept = byPath_.find(path);
                const bool isKept = kept != byPath_.end() && kept->second->script == open.script;
                if (Still(open.fd, open.script->Stamp())) {
                    const std::size_t before = open.script->Cost();
                    auto s = open.script->Keep(upperSection, std::move(parsed));
                    if (isKept)
                        total_ += open.script->Cost() - before;
                    Trim(1, open.script.get(), &upperSection);
                    return s;
                }
                // Where the sections are is as stale as the body just read.
                if (isKept)
                    Drop(kept->second);
            }
            if (reading == ReadingsOfAChangingFile)
                RaiseFileChanged();
            open = Read(path);
        }
    }

    void Coarsened(FileStamp& stamp) {
        std::lock_guard lock(mutex_);
        Coarsen(stamp);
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
        Trim(0); // a budget made smaller keeps nothing over it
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
        for (int reading = 0; reading < ReadingsOfAChangingFile; ++reading)
            if (auto open = ReadOnce(path); open.script)
                return open;
        RaiseFileChanged();
    }

    // The script as one reading of the file gives it; no script when the
    // file changed while it was read.
    Open ReadOnce(const std::string& path) {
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
        if (!Still(fd, now))
            return {nullptr, UniqueFd(-1)};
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

    // Whether the open file still has `stamp`: what was read from it since
    // that was taken is one version of it.
    bool Still(const UniqueFd& fd, const FileStamp& stamp) const {
        FileStamp now;
        if (!StampOf(fd, now))
            return false;
        Coarsen(now);
        return now == stamp;
    }

    // The step of the clock the kernel stamps files with.
    static long long Tick() {
        static const long long tick = [] {
            long long ns = 10'000'000; // a 100 Hz kernel, when it will not say
#ifdef _WIN32
            DWORD adjustment = 0, increment = 0;
            BOOL disabled = FALSE;
            if (::GetSystemTimeAdjustment(&adjustment, &increment, &disabled) && increment > 0)
                ns = static_cast<long long>(increment) * 100;
#else
            timespec res{};
            if (::clock_getres(CLOCK_REALTIME_COARSE, &res) == 0)
                ns = static_cast<long long>(res.tv_sec) * 1000000000LL + res.tv_nsec;
#endif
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

    // The script used last stays, even alone over the budget, with the
    // section just asked for (`upperSection`): it is what the list on the
    // screen shows and holds anyway, and dropping it would read the whole
    // section again for every swatch drawn. Its other sections go then, so
    // that a find through many large sections of one script keeps no more
    // than the one it is in.
    void Trim(std::size_t keep = 1, Script* used = nullptr,
              const std::string* upperSection = nullptr) {
        while (total_ > budget_ && entries_.size() > keep)
            Drop(std::prev(entries_.end()));
        if (total_ > budget_ && used && entries_.size() == 1 &&
            entries_.front().script.get() == used)
            total_ -= used->KeepOnly(*upperSection);
    }

    std::mutex mutex_;
    std::list<Entry> entries_; // the most recently used first
    TextMap<std::list<Entry>::iterator> byPath_;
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

namespace detail {

OpenScript GetScript(const std::string& path) {
    return Cache().Get(path);
}

std::shared_ptr<const SectionEntries> GetSection(OpenScript& open, const std::string& upperSection,
                                                 const std::string& path) {
    return Cache().Section(open, upperSection, path);
}

FileStamp StampOf(const OpenScript& open) {
    return open.script->Stamp();
}

bool SameVersion(const FileStamp& kept, FileStamp read) {
    Cache().Coarsened(read);
    return read == kept;
}

bool HasSection(const OpenScript& open, const std::string& upperSection) {
    return open.script->Has(upperSection);
}

void SectionNamesOf(const OpenScript& open, Strings& list) {
    open.script->SectionNames(list);
}

} // namespace detail

} // namespace ccp
