/*
 * Searches colour sections for the next name that matches a fragment or for the colours nearest a
 * value. Both searches get a section's entries through one reader, which keeps only a weak
 * reference to a reading and remembers sections that failed. A successful search stores the
 * section of its first result in held_, and that strong reference lets a following name lookup use
 * the same reading. Searches change this cached state although they look like queries, so calls on
 * one object must not overlap.
 */
#include "scripts/SectionFind.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "base/TextTable.h"
#include "scripts/SectionEntries.h"

#include <limits>

namespace ccp {

std::optional<Rgb> RgbOf(std::int32_t value, const std::function<Rgb(int)>& systemColour) {
    const auto u = static_cast<std::uint32_t>(value);
    // The top byte picks the case: 0 is a plain RGB value, and 0x80 is a system colour with its
    // index in the low byte, so 0x80000005 asks for index 5. The unsigned cast matters, as
    // shifting the negative value itself would extend its sign and never give 0x80.
    if ((u >> 24) == 0)
        return RgbOfValue(u);
    if ((u >> 24) == 0x80 && systemColour)
        return systemColour(static_cast<int>(u & 0xFF));
    return std::nullopt;
}

// kept_ is sized from names_, not from the parameter that was just moved from; this relies on
// names_ being declared before kept_.
SectionFind::SectionFind(const SectionCatalogue& catalogue, std::vector<std::string> names)
    : catalogue_(catalogue), names_(std::move(names)), kept_(names_.size()) {
    TextSet seen;
    upper_.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        upper_.push_back(UpperCase(names_[i]));
        // Names "Red", "RED", "Blue" make visible_ {0, 2}, while upper_ still has one element per
        // item so that it can be indexed by section.
        if (seen.insert(upper_.back()).second)
            visible_.push_back(static_cast<int>(i));
    }
}

SectionFind::~SectionFind() = default;

std::shared_ptr<const SectionEntries> SectionFind::Values(int section) {
    if (section < 0 || static_cast<std::size_t>(section) >= kept_.size())
        return nullptr;
    Kept& k = kept_[static_cast<std::size_t>(section)];
    if (k.unreadable)
        return nullptr;
    // The lock fails once nobody holds the reading any more; the section is then read again below.
    if (auto kept = k.entries.lock())
        return kept;
    try {
        if (const auto values = catalogue_.Section(names_[static_cast<std::size_t>(section)])) {
            auto entries = values->Entries();
            k.entries = entries;
            return entries;
        }
    } catch (const Exception&) {
    }
    // Reached when the catalogue gives nothing as well as when it throws an Exception; other
    // exceptions pass through and leave the section unmarked.
    k.unreadable = true;
    return nullptr;
}

// Returns a copy, since the entries give only a view and `v` may be their last owner.
std::string SectionFind::NameAt(const ColourPlace& place) {
    const auto v = Values(place.section);
    return v && place.row < v->Count() ? std::string(v->Name(place.row)) : std::string();
}

ColourPlace SectionFind::Found(std::shared_ptr<const SectionEntries> entries, int section,
                               std::size_t row) {
    held_ = std::move(entries);
    return {section, row};
}

// With visible items {0, 2, 3}, section 2 gives {2, 3, 0}. A section that is itself a hidden
// duplicate still comes first, and the name comparison drops the visible item showing the same
// colours. The index must be valid, as it is not checked here.
std::vector<int> SectionFind::Round(int section) const {
    std::vector<int> round{section};
    const std::string& own = upper_[static_cast<std::size_t>(section)];
    // Visible items after it, then those before it.
    for (const bool after : {true, false})
        for (const int i : visible_)
            if ((after ? i > section : i < section) && upper_[static_cast<std::size_t>(i)] != own)
                round.push_back(i);
    return round;
}

std::optional<ColourPlace> SectionFind::NextName(const NameFragment& fragment, ColourPlace from,
                                                 bool forward, bool inclusive) {
    if (from.section < 0 || static_cast<std::size_t>(from.section) >= names_.size())
        return std::nullopt;
    std::vector<int> round = Round(from.section);
    // The starting section stays in front and only the rest turns round: {2, 3, 0} becomes {2, 0,
    // 3}.
    if (!forward)
        std::reverse(round.begin() + 1, round.end());
    const auto matches = [&](const SectionEntries& v, std::size_t row) {
        return fragment.Matches(v.Name(row));
    };
    const auto own = Values(from.section);
    const std::size_t ownCount = own ? own->Count() : 0;
    // Its own rows from `from` on, those of the others, then its rows before.
    if (own && from.row < ownCount) {
        if (forward) {
            for (std::size_t r = from.row + (inclusive ? 0 : 1); r < ownCount; ++r)
                if (matches(*own, r))
                    return Found(own, from.section, r);
        } else {
            // The test lowers r before the body runs: from row 5 the first row looked at is 5 when
            // inclusive and 4 otherwise, and row 0 exclusive looks at none.
            for (std::size_t r = from.row + (inclusive ? 1 : 0); r-- > 0;)
                if (matches(*own, r))
                    return Found(own, from.section, r);
        }
    }
    for (std::size_t k = 1; k < round.size(); ++k) {
        const auto v = Values(round[k]);
        if (!v)
            continue;
        const std::size_t count = v->Count();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t r = forward ? i : count - 1 - i;
            if (matches(*v, r))
                return Found(v, round[k], r);
        }
    }
    // Round to where it started: the start itself last, when it was passed.
    if (own) {
        const std::size_t start = std::min(from.row, ownCount);
        if (forward) {
            for (std::size_t r = 0; r < start + (inclusive ? 0 : 1) && r < ownCount; ++r)
                if (matches(*own, r))
                    return Found(own, from.section, r);
        } else {
            // With 5 rows and a start at row 2, this looks at 4, 3, 2, or just 4, 3 when
            // inclusive, because row 2 was then tried first.
            for (std::size_t r = ownCount; r-- > start + (inclusive ? 1 : 0);)
                if (matches(*own, r))
                    return Found(own, from.section, r);
        }
    }
    return std::nullopt;
}

std::vector<SectionFind::Near> SectionFind::Nearest(std::int32_t value, std::size_t count,
                                                    const std::function<Rgb(int)>& systemColour) {
    const std::optional<Rgb> target = RgbOf(value, systemColour);
    if (!target)
        return {};
    NearestColours<ColourPlace> nearest(*target, count);
    // The section of the first exact colour and of the nearest other, held
    // as read: the first of the answer is named from it.
    std::shared_ptr<const SectionEntries> exact, best;
    const Lab lab = LabOfRgb(*target);
    double bestDeltaE = std::numeric_limits<double>::infinity();
    // Going through visible items only keeps a repeated section from offering its colours twice.
    for (const int section : visible_) {
        const auto v = Values(section);
        if (!v)
            continue;
        const std::size_t n = v->Count();
        for (std::size_t row = 0; row < n; ++row) {
            std::int32_t colour;
            try {
                colour = v->ValueOf(row);
            } catch (const Exception&) {
                continue; // drawn as unreadable; nothing to compare
            }
            if (const auto rgb = RgbOf(colour, systemColour))
                nearest.Offer(*rgb, [&] {
                    if (*rgb == *target) {
                        // Only the first exact match sets this, and the strict comparison below
                        // likewise keeps the earlier section on a tie.
                        if (!exact)
                            exact = v;
                    } else if (const double d = DeltaE2000(lab, LabOfRgb(*rgb)); d < bestDeltaE) {
                        bestDeltaE = d;
                        best = v;
                    }
                    return ColourPlace{section, row};
                });
        }
    }
    std::vector<Near> out;
    for (const auto& f : nearest.Exact())
        out.push_back({f.payload, 0.0});
    for (const auto& f : nearest.Nearest())
        out.push_back({f.payload, f.deltaE});
    // Exact matches lead the answer, so their section takes precedence; with neither, the
    // previously held section is released.
    held_ = exact ? exact : best;
    return out;
}

} // namespace ccp
