#pragma once

#include "base/Errors.h"
#include "scripts/ColourScience.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Finding a colour among many: by a fragment of its name, or by a colour the
// user has, nearest first.
namespace ccp {

// A query that starts as a colour does ("#", "$", "rgb(") but is not one.
class EBadColourQuery : public Exception {
  public:
    using Exception::Exception;
};

struct FindQuery {
    bool isColour = false;
    // A colour: its value, $00BBGGRR, or $800000NN for system colour NN.
    std::int32_t value = 0;
    // A name fragment: the text as given.
    std::string fragment;
};

// Reads what a user typed to find: a colour as #rrggbb, #rgb, a literal such
// as $00BBGGRR (or a system colour's $800000NN), or rgb(r, g, b); with
// `colourOnly`, also six bare hexadecimal digits (rrggbb) or a decimal value,
// and nothing else. Anything else is a name fragment. EBadColourQuery
// "not a colour: TEXT" when the text is meant as a colour and is not one.
FindQuery ParseFindQuery(std::string_view text, bool colourOnly = false);

// Whether a name holds a fragment, as a user typing part of a name means it:
// ASCII case-insensitive, anywhere in the name. The constants' prefix "cl" at
// the fragment's start is optional, so "clRose" also finds "Dusty Rose". A
// fragment beyond ASCII also finds a name saved in Windows-1252. The search is
// linear in the name, whatever the name and the fragment hold.
class NameFragment {
  public:
    explicit NameFragment(std::string_view fragment);
    bool Matches(std::string_view name) const;
    bool Empty() const { return whole_.upper.empty(); }

  private:
    // One upper-cased text to find, with Knuth-Morris-Pratt's failure links.
    struct Pattern {
        explicit Pattern(std::string text);
        bool In(std::string_view name) const;
        std::string upper;
        std::vector<std::size_t> fallback;
    };
    bool MatchesBytes(std::string_view name) const;
    Pattern whole_;
    std::optional<Pattern> afterPrefix_;
    bool beyondAscii_ = false;
};

// The colours nearest to a target by CIEDE2000, `count` of them, among the
// colours offered; those exactly the target's RGB are kept apart, all of
// them. A colour that cannot come among the nearest is ruled out by its
// lightness alone, before its difference is reckoned. Ties go to the colour
// offered first.
template <class Payload> class NearestColours {
  public:
    struct Found {
        double deltaE;
        std::size_t order;
        Payload payload;
    };

    NearestColours(const Rgb& target, std::size_t count)
        : target_(target), lab_(LabOfRgb(target)), count_(count) {}

    void Offer(const Rgb& colour, const std::function<Payload()>& payload) {
        const std::size_t order = offered_++;
        if (colour == target_) {
            exact_.push_back({0.0, order, payload()});
            return;
        }
        if (count_ == 0)
            return;
        const bool full = nearest_.size() == count_;
        if (full) {
            // Most colours are too light or too dark to come nearer: their
            // luminance says so without a cube root.
            const double y = LuminanceOfRgb(colour);
            if (y < lowest_ || y > highest_)
                return;
            if (LeastDeltaE2000(lab_.L, LightnessOfRgb(colour)) >= nearest_.top().deltaE)
                return;
        }
        const double d = DeltaE2000(lab_, LabOfRgb(colour));
        if (full) {
            if (d >= nearest_.top().deltaE)
                return;
            nearest_.pop();
        }
        nearest_.push({d, order, payload()});
        if (nearest_.size() == count_)
            Narrow();
    }

    // Exactly the target, in the order offered.
    const std::vector<Found>& Exact() const { return exact_; }
    // The nearest of the others, nearest first.
    std::vector<Found> Nearest() const {
        auto heap = nearest_;
        std::vector<Found> out;
        out.reserve(heap.size());
        for (; !heap.empty(); heap.pop())
            out.push_back(heap.top());
        std::reverse(out.begin(), out.end());
        return out;
    }

  private:
    // The luminances of the lightnesses that could still come nearer than
    // the farthest kept, a little wide: what falls outside is certainly out,
    // what falls inside is tested exactly. The least difference grows with
    // the distance in lightness over all of 0..100, so each bound is found by
    // halving.
    void Narrow() {
        const double worst = nearest_.top().deltaE;
        const auto bound = [&](double far) {
            if (LeastDeltaE2000(lab_.L, far) < worst)
                return far;
            double in = lab_.L, out = far;
            for (int i = 0; i < 40; ++i) {
                const double mid = (in + out) / 2;
                (LeastDeltaE2000(lab_.L, mid) < worst ? in : out) = mid;
            }
            return out;
        };
        constexpr double Slack = 1e-6;
        lowest_ = LuminanceOfLightness(bound(0)) - Slack;
        highest_ = LuminanceOfLightness(bound(100)) + Slack;
    }

    struct Farther {
        bool operator()(const Found& x, const Found& y) const {
            return x.deltaE != y.deltaE ? x.deltaE < y.deltaE : x.order < y.order;
        }
    };
    Rgb target_;
    Lab lab_;
    std::size_t count_, offered_ = 0;
    double lowest_ = 0, highest_ = 2;
    std::vector<Found> exact_;
    // The farthest of those kept on top, to be put out by a nearer one.
    std::priority_queue<Found, std::vector<Found>, Farther> nearest_;
};

} // namespace ccp
