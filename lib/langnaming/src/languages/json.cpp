// JSON documents are named by their kind (manifests, schemas, tool configurations) or by their first
// informative key. The text is scanned, not parsed, so cut-off or commented JSON still gets a name.
#include <algorithm>
#include <array>

#include "structured.h"
#include "text/regex.h"
#include "text/unicode.h"

namespace vornalith::langnaming {

namespace {

// Names a JSON text in stages. A scanner first walks the characters, tracking bracket depth, and
// collects the top-level keys together with the values that are strings. These keys then pass a
// fixed sequence of checks for known document kinds, and if none fits, the first key that is not
// noise supplies the name. When the scan yields no keys, a regex looks for a quoted key instead.
// Line-delimited input takes the same path with its first non-blank line.
constexpr std::size_t kMaxKeys = 40;
// Counted in bytes. short_value refuses a longer value, while name_by_first_key hands it on to be
// shortened.
constexpr std::size_t kMaxValueName = 60;

// Entries must be in lower case, since is_noise_json_key lowers the key before it searches here.
constexpr std::array<std::string_view, 13> kNoiseKeys = {
    "id",          "_id",  "$schema",  "$ref",      "$defs",      "$id",        "definitions",
    "meta",        "metadata", "timestamp", "created_at", "updated_at", "deleted_at",
};

constexpr std::array<std::string_view, 7> kSchemaTypeNames = {
    "object", "array", "string", "number", "integer", "boolean", "null",
};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Index of the quote that closes the string opened just before `i`, or npos.
std::size_t closing_quote(std::string_view t, std::size_t i) {
    // A backslash takes the byte after it along, so in a\"b" the quote at index 2 is passed over
    // and 4 is returned. A backslash as the last byte moves i past the end, which ends the loop
    // with npos.
    while (i < t.size()) {
        if (t[i] == '\\') {
            i += 2;
        } else if (t[i] == '"') {
            return i;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

std::size_t skip_json_space(std::string_view t, std::size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    return i;
}

// Owns the scanned entries, so pointers from find are valid only while the KeyList lives. Lookups
// are case-sensitive, and the first entry wins when a key occurs twice.
class KeyList {
public:
    explicit KeyList(std::vector<JsonKeyEntry> entries) : entries_(std::move(entries)) {}

    bool has(std::string_view key) const { return find(key) != nullptr; }
    template <typename... Keys>
    bool has_any(Keys... keys) const {
        return (has(keys) || ...);
    }
    const JsonKeyEntry* find(std::string_view key) const {
        for (const auto& e : entries_) {
            if (e.key == key) return &e;
        }
        return nullptr;
    }
    // The string value of the first entry of `key` when it is 1 to 60 bytes long.
    std::optional<std::string> short_value(std::string_view key) const {
        auto value = json_string_value(entries_, key);
        if (!value || value->empty() || value->size() > kMaxValueName) return std::nullopt;
        return std::string(*value);
    }
    const std::vector<JsonKeyEntry>& entries() const { return entries_; }

private:
    std::vector<JsonKeyEntry> entries_;
};

// The first check that hits wins, so their order settles overlaps. A manifest or schema whose name
// or title is missing, empty or too long falls through to the checks below. The text itself is
// needed only for the API title, which lies deeper than the scanned keys.
RawName name_by_kind(const KeyList& keys, std::string_view text) {
    if (keys.has("name") && keys.has("version") && keys.has_any("dependencies", "scripts")) {
        if (auto name = keys.short_value("name")) return name;
    }
    if (keys.has("$schema")) {
        if (auto title = keys.short_value("title")) return title;
        auto schema = json_string_value(keys.entries(), "$schema");
        if (schema && schema->find("json-schema.org") != std::string_view::npos) return "json-schema";
    }
    if (keys.has("compilerOptions")) return "tsconfig";
    if (const auto* type = keys.find("type"); type && (type->value == "Feature" || type->value == "FeatureCollection")) {
        return "geojson";
    }
    // Must stay ahead of the babel check: a file with rules, plugins and env satisfies both.
    if (keys.has("rules") && keys.has_any("extends", "plugins", "env", "parserOptions")) return "eslint-config";
    if (keys.has_any("presets", "plugins") && keys.has_any("env", "sourceType", "targets")) return "babel-config";
    if (keys.has_any("trailingComma", "singleQuote", "semi") && keys.has_any("tabWidth", "printWidth")) {
        return "prettier-config";
    }
    for (const auto& e : keys.entries()) {
        if (e.key.starts_with("editor.") || e.key.starts_with("workbench.") || e.key.starts_with("files.")) {
            return "vscode-settings";
        }
    }
    if (keys.has("version") && keys.has("configurations")) return "vscode-launch";
    if (keys.has("version") && keys.has("tasks") && !keys.has("scripts")) return "vscode-tasks";
    if (keys.has("packages") && keys.has_any("npmClient", "useWorkspaces")) return "lerna-config";
    if (keys.has("projects") && keys.has_any("npmScope", "affected")) return "nx-workspace";
    // A Name of /web-1 loses its slash and gives container-web-1. One that is absent, empty or
    // made of slashes alone gives docker-container.
    if (keys.has("Id") && keys.has("Created") && keys.has("State") && keys.has("Config")) {
        std::string_view name = json_string_value(keys.entries(), "Name").value_or("");
        while (!name.empty() && name.front() == '/') name.remove_prefix(1);
        return name.empty() ? std::string("docker-container") : "container-" + std::string(name);
    }
    if (keys.has("require") && keys.has("name") && keys.has_any("autoload", "scripts")) {
        if (auto name = keys.short_value("name")) return name;
    }
    if (keys.has_any("swagger", "openapi")) {
        // The title has to come before the first closing brace after info. The pattern asks for no
        // closing quote, so a title longer than 60 is cut there and not refused.
        static const text::Regex api_title =
            text::Regex::must(R"re("info"\s*:\s*\{[^}]*?"title"\s*:\s*"([^"]{1,60})")re");
        if (auto m = api_title.captures(text)) {
            std::string_view title = trim_space(m->str(1));
            if (!title.empty()) return std::string(title);
        }
    }
    return std::nullopt;
}

// {"id": 7, "title": "Team roster"} skips id and gives Team roster, while {"users": []} gives
// users. A title, error or name key lends its value only if that is a string and not blank;
// otherwise the key itself is the name.
RawName name_by_first_key(const KeyList& keys) {
    for (const auto& e : keys.entries()) {
        if (is_noise_json_key(e.key, e.value)) continue;
        std::string lower = text::to_lower(e.key);
        if ((lower == "title" || lower == "error" || lower == "name") && e.value) {
            std::string_view value = trim_space(*e.value);
            if (!value.empty()) return std::string(shorten_at_separator(value, kMaxValueName, ' '));
        }
        return e.key;
    }
    return std::nullopt;
}

}  // namespace

// Keys count at depth 1 in an object and at depth 2 in an array, so [{"a": 1}, {"b": 2}] yields
// both a and b. Keys and values stay as written, with escapes undecoded. The text must arrive
// trimmed, because its first character selects the target depth.
std::vector<JsonKeyEntry> scan_json_keys(std::string_view t) {
    std::vector<JsonKeyEntry> entries;
    if (t.empty()) return entries;
    const bool array = t.front() == '[';
    const int target = array ? 2 : 1;
    int depth = 0;
    std::size_t i = 0;
    while (i < t.size() && entries.size() < kMaxKeys) {
        char c = t[i];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
            if (array && depth < 1) break;
        } else if (c == '"') {
            std::size_t close = closing_quote(t, i + 1);
            // An unclosed string means the text was cut off; the keys found so far are still
            // returned.
            if (close == std::string_view::npos) break;
            std::size_t after = skip_json_space(t, close + 1);
            // The colon tells a key from a string value or an array item.
            if (after < t.size() && t[after] == ':' && depth == target) {
                JsonKeyEntry entry{std::string(t.substr(i + 1, close - i - 1)), std::nullopt};
                std::size_t v = skip_json_space(t, after + 1);
                if (v < t.size() && t[v] == '"') {
                    std::size_t end = closing_quote(t, v + 1);
                    // A value cut off before its closing quote takes all the remaining text.
                    entry.value = std::string(t.substr(v + 1, end == std::string_view::npos ? std::string_view::npos
                                                                                         : end - v - 1));
                }
                entries.push_back(std::move(entry));
            }
            // Jumping past the whole string keeps brackets inside it from changing the depth.
            i = close + 1;
            continue;
        }
        ++i;
    }
    return entries;
}

// "type": "object" is noise because it only describes a schema, while "type": "invoice" or a type
// that is not a string is kept.
bool is_noise_json_key(std::string_view key, std::optional<std::string_view> value) {
    std::string lower = text::to_lower(key);
    if (contains(kNoiseKeys, lower)) return true;
    return lower == "type" && value && contains(kSchemaTypeNames, text::to_lower(*value));
}

// The result is empty both for an absent key and for one whose first entry holds no string. The
// view points into entries and must not outlive them.
std::optional<std::string_view> json_string_value(const std::vector<JsonKeyEntry>& entries, std::string_view key) {
    for (const auto& e : entries) {
        if (e.key == key) {
            if (!e.value) return std::nullopt;
            return std::string_view(*e.value);
        }
    }
    return std::nullopt;
}

RawName name_from_json(std::string_view text) {
    std::string_view t = trim_space(text);
    if (t.empty()) return std::nullopt;
    KeyList keys(t.front() == '{' || t.front() == '[' ? scan_json_keys(t) : std::vector<JsonKeyEntry>{});
    if (keys.entries().empty()) {
        // Also reached when brackets hold no key at the scanned depth, as in [[{"a": 1}]]. No
        // value is passed to the noise test here, so a type key is accepted.
        static const text::Regex quoted_key = text::Regex::must(R"re("([a-zA-Z_$][a-zA-Z0-9_$]*?)"\s*:)re");
        RawName found;
        quoted_key.for_each(t, [&](const text::Captures& m) {
            if (is_noise_json_key(m.str(1), std::nullopt)) return true;
            found = std::string(m.str(1));
            return false;
        });
        return found;
    }
    if (auto name = name_by_kind(keys, t)) return name;
    return name_by_first_key(keys);
}

RawName name_from_json_text(std::string_view capped) { return name_from_json(capped); }

// If the first non-blank line gives no name, the result is empty and later lines are not tried.
RawName name_from_jsonl(std::string_view capped) {
    for (std::string_view line : split_lines(capped)) {
        std::string_view trimmed = trim_space(line);
        if (!trimmed.empty()) return name_from_json(trimmed);
    }
    return std::nullopt;
}

}  // namespace vornalith::langnaming
