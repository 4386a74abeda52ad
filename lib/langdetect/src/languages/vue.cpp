/*
 * Accepts text as Vue when it opens with `<` and a table of weighted patterns for templates,
 * directives and script helpers scores it above 3.
 */
#include "langdetect/detectors.h"
#include "languages/marks.h"

namespace vornalith::langdetect {

using text::Regex;

bool looks_like_vue(std::string_view text, bool) {
    static const std::vector<Mark> marks = [] {
        std::vector<Mark> m;
        // Of the weights here this 4 alone exceeds the threshold of 3 by itself; the others are 2
        // or 3.
        m.push_back({Regex::must(R"(<template[\s>])"), 4});
        m.push_back({Regex::must(R"(\b(v-if|v-else-if|v-else|v-show|v-for|v-on:|v-bind:|v-model|v-slot)[=>\s])"), 2});
        m.push_back({Regex::must(R"(@(click|submit|input|change|keyup|keydown)=)"), 2});
        m.push_back({Regex::must(R"(:(class|style|value|disabled|key)=)"), 2});
        m.push_back({Regex::must(R"(<script\b[^>]*\ssetup[\s>])"), 3});
        m.push_back({Regex::must(R"(\b(defineProps|defineEmits|defineExpose)\s*[(<])"), 2});
        m.push_back({Regex::must(R"(\bfrom\s+['"]vue['"])"), 2});
        m.push_back({Regex::must(R"(\b(ref|reactive|computed|watch|onMounted)\s*\()"), 2});
        return m;
    }();
    // Tests the very first byte, so leading white space must already be trimmed off.
    if (!text.starts_with('<')) return false;
    return score_marks(marks, text) > 3;
}

}  // namespace vornalith::langdetect
