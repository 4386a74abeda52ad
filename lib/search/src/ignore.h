// The rules of one ignore file (".ignore", or ".gitignore" where git itself is not at hand), with
// the usual syntax: "#" comments, "!" re-includes, a trailing "/" for folders only, a "/" inside
// the pattern anchoring it to the file's folder, "*", "?", "[...]" and "**".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/regex.h"

namespace vornalith::search {

enum class IgnoreVerdict { None, Ignore, Include };

class IgnoreRules {
public:
    static IgnoreRules parse(std::string_view content);
    // `relative` is the path below the rules' folder, "/"-separated.
    IgnoreVerdict match(std::string_view relative, bool is_dir) const;
    bool empty() const { return rules_.empty(); }

private:
    struct Rule {
        text::Regex regex;
        bool negated = false;
        bool dir_only = false;
    };
    std::vector<Rule> rules_;
};

}  // namespace vornalith::search
