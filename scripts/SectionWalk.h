#pragma once

#include "base/Text.h"
#include "base/TextTable.h"
#include "scripts/ScriptLine.h"

#include <string>
#include <string_view>
#include <vector>

namespace ccp {

// Which section bodies a script's lines belong to, line by line, by the
// reader's rules: a section opens at a start line of a name not open already
// (one inside its own body is a line of that body, one inside another's
// opens a second section beside it), and every open section closes at the
// first line that is a section end. The reader follows one name; lint
// follows them all, so it can never tell a section apart otherwise.
class SectionWalk {
  public:
    // Follows every section.
    SectionWalk() = default;
    // Follows the sections named `upperName` (upper-cased) alone.
    explicit SectionWalk(std::string upperName) : only_(std::move(upperName)), following_(true) {}

    struct Step {
        bool carried = false; // read as part of an open section's body
        bool body = false;    // carried, and counted: not skipped
        bool closes = false;  // ends every open section
        bool opens = false;   // starts a section that was not open
    };

    // Takes the next line. The sections that carry it are those Open() gave
    // before.
    Step Next(std::string_view line) {
        Step step;
        if (!open_.empty()) {
            step.carried = true;
            step.body = IsBodyLine(line);
            if (IsSectionEnd(line)) {
                open_.clear();
                openSet_ = {}; // not clear(): that would sweep every bucket it ever grew
                step.closes = true;
                return step; // (an end line holds no start)
            }
            if (following_)
                return step; // the one name followed is open: a start of it is a body line
        }
        if (!IsSectionStart(line))
            return step;
        const std::string_view name = SectionName(line);
        if (following_) {
            step.opens = EqualsUpper(name, only_);
            if (step.opens)
                open_.push_back(only_);
            return step;
        }
        std::string upper = UpperCase(name);
        if (!openSet_.contains(upper)) {
            openSet_.insert(upper);
            open_.push_back(std::move(upper));
            step.opens = true;
        }
        return step;
    }

    // The upper-cased names of the sections being read, in the order opened.
    const std::vector<std::string>& Open() const { return open_; }

  private:
    std::string only_;
    bool following_ = false;
    std::vector<std::string> open_;
    TextSet openSet_; // the same names, to tell at once whether one is open
};

} // namespace ccp
