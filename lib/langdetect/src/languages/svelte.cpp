#include "langdetect/detectors.h"
#include "langdetect/line_views.h"
#include "languages/marks.h"

namespace vornalith::langdetect {

using text::Regex;

namespace {

struct SveltePatterns {
    LinePattern script_code = LinePattern(R"(^(const|let|var|type|interface|function|class|export|import|async\s+function)\b)");
    std::vector<Mark> own_marks = [] {
        std::vector<Mark> m;
        m.push_back({Regex::must(R"(\{#(if|each|await|snippet|key)[}\s])"), 3});
        m.push_back({Regex::must(R"(\{:(else|then|catch)[}\s])"), 3});
        m.push_back({Regex::must(R"(\{/(if|each|await|snippet|key)\})"), 3});
        m.push_back({Regex::must(R"(\$(state|derived|effect|props)\()"), 4});
        m.push_back({Regex::must(R"((?m)^\s*\$:\s+)"), 4});
        m.push_back({Regex::must(R"(\{@(html|render|debug|const)\s+)"), 2});
        return m;
    }();
    // Marks that a Vue component carries as well: a TypeScript script, directives, slots.
    std::vector<Mark> shared_marks = [] {
        std::vector<Mark> m;
        m.push_back({Regex::must(R"(<script\s+(context="module"|lang="ts")[^>]*>)"), 3});
        // After white space, so that Vue's v-bind: and v-on: are no match.
        m.push_back({Regex::must(R"(\s(bind:|on:|use:|transition:|animate:|let:|class:)[a-zA-Z\-]+=)"), 2});
        m.push_back({Regex::must(R"(<slot[\s>])"), 2});
        return m;
    }();
    // A template element (opening or closing), a `setup` script, an import from vue or a compiler macro.
    Regex vue_component = Regex::must(
        R"(<template[\s>]|</template>|<script\b[^>]*\ssetup[\s>]|\bfrom\s+['"]vue['"]|\bdefine(Props|Emits|Expose)\s*[(<])");
};

}  // namespace

bool looks_like_svelte(std::string_view text, bool) {
    static const SveltePatterns p;
    const bool starts_with_tag = text.starts_with('<');
    if (!starts_with_tag && text.find("{#") == std::string_view::npos) return false;
    if (!starts_with_tag) {
        auto lines = script_lines(text);
        if (lines.size() > 5) lines.resize(5);
        if (count_matching_lines(lines, p.script_code) > 1) return false;
    }
    // On a Vue component only Svelte's own marks count.
    const int shared = p.vue_component.is_match(text) ? 0 : score_marks(p.shared_marks, text);
    return score_marks(p.own_marks, text) + shared >= 2;
}

}  // namespace vornalith::langdetect
