// TOML files are named after the package they declare, the tool they configure, their title, or their
// first informative table. Read line by line with a few patterns: no TOML parsing.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "extractors.h"
#include "text/regex.h"

namespace vornalith::langnaming {

namespace {

// name_value holds the first quoted name entry found under the table, and stays empty when there
// is none.
struct TomlSection {
    std::string name;
    std::optional<std::string> name_value;
};

// These run on single trimmed lines, so ^ and $ mean the ends of one line. Quoted values must have
// 1 to 60 characters to be captured.
struct TomlPatterns {
    text::Regex section = text::Regex::must(R"(^\[([a-zA-Z_][\w\-\.]*)\]\s*$)");
    text::Regex section_name = text::Regex::must(R"(^name\s*=\s*["']([^"']{1,60})["'])");
    text::Regex string_pair = text::Regex::must(R"(^([\w\-]+)\s*=\s*["']([^"']{1,60})["'])");
    text::Regex key = text::Regex::must(R"(^([\w\-]+)\s*=)");
};

// Compiled once, on the first call, and then shared; the language makes that initialisation
// thread-safe.
const TomlPatterns& patterns() {
    static const TomlPatterns p;
    return p;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // bytes of UTF-8 text can have.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The two top_level lists cover the lines before the first table, since TOML offers no way back to
// the root afterwards. Each key in top_level_pairs is in top_level_keys too, in file order.
struct TomlScan {
    std::vector<TomlSection> sections;
    std::vector<std::string> top_level_keys;
    std::vector<std::pair<std::string, std::string>> top_level_pairs;

    // Pass the name in lower case, as only the stored one is folded. The pointer goes into
    // sections and is valid while this scan is alive and unchanged.
    const TomlSection* section(std::string_view name) const {
        for (const auto& s : sections) {
            if (ascii_lower(s.name) == name) return &s;
        }
        return nullptr;
    }
    bool has_key(std::string_view key) const {
        return std::find(top_level_keys.begin(), top_level_keys.end(), key) != top_level_keys.end();
    }
};

TomlScan scan(std::string_view content) {
    const TomlPatterns& p = patterns();
    TomlScan result;
    for (std::string_view raw : split_lines(content)) {
        std::string_view line = trim_space(raw);
        if (line.empty() || line.front() == '#') continue;
        if (auto m = p.section.captures(line)) {
            result.sections.push_back({std::string(m->str(1)), std::nullopt});
        } else if (!result.sections.empty()) {
            auto& current = result.sections.back();
            // The first name in a table wins; other keys inside tables are not recorded at all.
            if (current.name_value) continue;
            if (auto n = p.section_name.captures(line)) current.name_value = std::string(n->str(1));
        } else if (auto pair = p.string_pair.captures(line)) {
            // This branch must come before the general key pattern, which also matches such lines
            // but would lose the value.
            result.top_level_pairs.emplace_back(pair->str(1), pair->str(2));
            result.top_level_keys.emplace_back(pair->str(1));
        } else if (auto key = p.key.captures(line)) {
            result.top_level_keys.emplace_back(key->str(1));
        }
    }
    return result;
}

// The dot is part of the prefixes: "profile.release" is passed over, a table called just profile
// is not.
bool is_passed_over_table(std::string_view name) {
    std::string lower = ascii_lower(name);
    return lower == "build-dependencies" || lower == "build-system" || lower.starts_with("profile.") ||
           lower.starts_with("target.");
}

RawName first_top_level_key(const TomlScan& s) {
    if (s.top_level_keys.empty()) return std::nullopt;
    return s.top_level_keys.front();
}

}  // namespace

RawName name_from_toml(std::string_view content) {
    if (trim_space(content).empty()) return std::nullopt;
    TomlScan s = scan(content);

    // The order is that of this list, not of the file. A manifest table without a quoted name does
    // not end the search.
    for (std::string_view manifest : {"package", "project", "tool.poetry"}) {
        if (const auto* section = s.section(manifest); section && section->name_value) return section->name_value;
    }
    if (!s.sections.empty()) {
        // The table itself must be present: "[tool.ruff.lint]" alone does not match.
        if (s.section("tool.ruff")) return "ruff-config";
        if (s.section("tool.black")) return "black-config";
        if (s.section("tool.mypy")) return "mypy-config";
    }
    // max_width is enough by itself, while edition needs hard_tabs beside it. has_key compares
    // case-sensitively and sees root keys only.
    if (s.has_key("max_width") || (s.has_key("edition") && s.has_key("hard_tabs"))) return "rustfmt";
    if (s.has_key("cognitive-complexity-threshold") || s.has_key("too-many-arguments-threshold")) return "clippy-config";
    if (s.section("build") && (s.section("registries") || s.section("source"))) return "cargo-config";
    for (const auto& [key, value] : s.top_level_pairs) {
        if (key == "title") return value;
    }
    if (s.sections.empty()) return first_top_level_key(s);
    for (const auto& section : s.sections) {
        // With "[profile.release]" followed by "[server]", the first is skipped and the second
        // gives its name entry, or else server.
        if (is_passed_over_table(section.name)) continue;
        return section.name_value ? *section.name_value : section.name;
    }
    // Reached when every table was passed over; it still gives nothing if there are no keys ahead
    // of the tables.
    return first_top_level_key(s);
}

}  // namespace vornalith::langnaming
