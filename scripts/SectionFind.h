#pragma once

#include "scripts/ColourFind.h"
#include "scripts/Parser.h"
#include "scripts/SectionCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ccp {

// Where a colour stands: the selector's item and the row of its list.
struct ColourPlace {
    int section = -1;
    std::size_t row = 0;
    friend bool operator==(const ColourPlace&, const ColourPlace&) = default;
};

// A find over the sections a selector lists, as the picker shows them. An
// item whose name an earlier item has already shows that item's colours, so
// it is passed over. A section is read when the find looks at it; what the
// find keeps of it between looks is held only as long as the kept reading
// keeps it, within its budget, and read again after. One that cannot be read
// is passed over for the find's life, since showing it reports why.
class SectionFind {
  public:
    // `names`: the selector's items, in its order.
    SectionFind(const SectionCatalogue& catalogue, std::vector<std::string> names);
    ~SectionFind();

    // The next colour whose name holds `fragment`, from `from` (itself when
    // `inclusive`) on through its rows, then through the other sections in
    // the selector's order, and round to where it started; backwards through
    // all of that unless `forward`.
    std::optional<ColourPlace> NextName(const NameFragment& fragment, ColourPlace from,
                                        bool forward, bool inclusive);

    struct Near {
        ColourPlace place;
        double deltaE;
    };
    // The colours exactly `value` and then the `count` nearest, by CIEDE2000,
    // in every section. `systemColour` gives the RGB of a system colour's
    // index, both for `value` and for the colours looked at.
    std::vector<Near> Nearest(std::int32_t value, std::size_t count,
                              const std::function<Rgb(int)>& systemColour);

    // The name the find read at `place`; empty when it has no such row. The
    // section of the place last given stays as the find read it, so that a
    // caller can tell whether the file has changed since.
    std::string NameAt(const ColourPlace& place);

    // The selector's items whose colours show, in its order.
    const std::vector<int>& Visible() const { return visible_; }

  private:
    std::shared_ptr<const SectionEntries> Values(int section);
    // A place found, its section held as read.
    ColourPlace Found(std::shared_ptr<const SectionEntries> entries, int section, std::size_t row);
    // The items a find passes through from `section` on: itself, then the
    // visible ones after it, round to the one before it.
    std::vector<int> Round(int section) const;

    const SectionCatalogue& catalogue_;
    std::vector<std::string> names_;
    std::vector<int> visible_;
    std::vector<std::string> upper_;
    struct Kept {
        bool unreadable = false;
        std::weak_ptr<const SectionEntries> entries;
    };
    std::vector<Kept> kept_;
    std::shared_ptr<const SectionEntries> held_; // the section of the place last given
};

// The RGB a value stands for, with a system colour's taken from `systemColour`;
// nullopt for a value that is no colour (ColorNotFound and the like).
std::optional<Rgb> RgbOf(std::int32_t value, const std::function<Rgb(int)>& systemColour);

} // namespace ccp
