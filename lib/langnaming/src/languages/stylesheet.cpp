// Stylesheets (CSS, Sass, SCSS): well-known sheets by a fixed name, else a header comment, else the
// first telling top-level id, animation or class.
#include <set>

#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

constexpr std::string_view kGenericSelectors[] = {"app",    "nav",    "root",    "body",    "html",    "main",
                                                  "page",   "site",   "header",  "footer",  "wrapper", "content",
                                                  "sidebar", "section", "article", "container"};

bool is_generic_selector(std::string_view name) { return scan::one_of(name, kGenericSelectors); }

// Searches the whole sheet, not just its opening comment, and the first hit in this order wins: a
// sheet that mentions both normalize.css and a CSS reset is called normalize.
RawName well_known_sheet(std::string_view content) {
    static const Regex normalize = Regex::must(R"((?i)normalize\.css|normalize\s)");
    static const Regex reset = Regex::must(R"((?i)(?:css\s*reset|reset\.css|meyer.*reset))");
    static const Regex tailwind = Regex::must(R"(@tailwind\s)");
    if (normalize.is_match(content)) return "normalize";
    if (reset.is_match(content)) return "css-reset";
    if (tailwind.is_match(content)) return "tailwind-base";
    return std::nullopt;
}

}  // namespace

RawName name_from_css(std::string_view content) {
    static const Regex header =
        Regex::must(R"((?m)/\*[\s*]*(?:Theme|File|Module|Component|Section)\s*:\s*(.{3,50}?)\s*\*/)");
    // The brace must follow the id directly, so "#menu {" counts, while "#menu .item {" and
    // indented rules do not.
    static const Regex id_rule = Regex::must(R"((?m)^#([\w-]+)\s*\{)");
    static const Regex keyframes = Regex::must(R"((?m)@keyframes\s+([\w-]+))");
    static const Regex class_rule = Regex::must(R"((?m)^\.([\w-]+)\s*\{)");

    if (auto name = well_known_sheet(content)) return name;
    if (auto title = scan::first_group(header, content)) return std::string(trim_space(*title));

    std::vector<std::string> candidates;
    std::set<std::string, std::less<>> seen;
    // A selector counts once: a generic one is remembered too, so it cannot come back later.
    auto consider_selector = [&](const scan::Captures& c) {
        std::string_view name = c.str(1);
        if (!seen.emplace(name).second) return;
        if (!is_generic_selector(name)) candidates.emplace_back(name);
    };
    scan::each_match(id_rule, content, 3, consider_selector);
    scan::each_match(keyframes, content, 2, [&](const scan::Captures& c) {
        // Animations share the seen set but skip the generic list. After a "#main" rule an
        // animation called main is ignored, as the id pass has already recorded that name.
        if (seen.emplace(c.str(1)).second) candidates.emplace_back(c.str(1));
    });
    // Classes are a last resort, tried when neither ids nor animations gave a name. The walk stops
    // at the first usable class, or after four matches.
    if (candidates.empty()) {
        class_rule.for_each(content, [&](const scan::Captures& c) {
            consider_selector(c);
            return candidates.empty();
        }, 4);
    }
    if (candidates.empty()) return std::nullopt;
    // Ids were collected first, so an id wins over an animation even if the animation stands
    // earlier in the sheet.
    return candidates.front();
}

RawName name_from_stylesheet(std::string_view content) { return name_from_css(content); }

}  // namespace vornalith::langnaming
