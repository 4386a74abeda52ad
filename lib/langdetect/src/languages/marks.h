// Weighted mark lists: a text scores the weights of the marks that match it, each mark once.
#pragma once

#include <string_view>
#include <vector>

#include "text/regex.h"

namespace vornalith::langdetect {

struct Mark {
    text::Regex pattern;
    int weight;
};

inline int score_marks(const std::vector<Mark>& marks, std::string_view text) {
    int score = 0;
    for (const auto& m : marks) {
        if (m.pattern.is_match(text)) score += m.weight;
    }
    return score;
}

}  // namespace vornalith::langdetect
