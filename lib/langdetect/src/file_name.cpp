/*
 * Finds a language from a file name alone. The name is lower-cased and cut to its last path
 * component, then tried against exact names, patterns and extensions, in that order; the first hit
 * wins. The three lists are filled once from the language table and keep its order, which decides
 * between languages that share an entry.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "langdetect/builtin_pattern.h"
#include "langdetect/langdetect.h"
#include "langdetect/language_table.h"
#include "text/unicode.h"

namespace vornalith::langdetect {

namespace {

struct FileNameTables {
    std::vector<std::pair<std::string_view, std::string_view>> names;       // exact name, language
    std::vector<std::pair<text::Regex, std::string_view>> patterns;         // pattern, language
    std::vector<std::pair<std::string_view, std::string_view>> extensions;  // ".ext", language
};

const FileNameTables& tables() {
    static const FileNameTables t = [] {
        FileNameTables out;
        const auto& table = build_language_table();
        for (const auto& def : table) {
            for (auto name : def.file_names) out.names.emplace_back(name, def.id);
        }
        for (const auto& def : table) {
            for (auto p : def.file_name_patterns) {
                // A pattern that does not compile aborts the process at the first lookup.
                out.patterns.emplace_back(compile_builtin_pattern(def.id, p, "bad filename pattern"), def.id);
            }
        }
        for (const auto& def : table) {
            // ".bat" is listed for both cmd and text; cmd comes first in the table, so "run.bat"
            // is cmd.
            for (auto ext : def.extensions) out.extensions.emplace_back(ext, def.id);
        }
        return out;
    }();
    return t;
}

// The text after the last ".", or nothing for a name without one, a name whose only "." leads it,
// an empty name and "..".
std::optional<std::string_view> extension_of(std::string_view name) {
    // Without this test ".." would pass as a name with an empty extension, its last dot being at
    // 1.
    if (name.empty() || name == "..") return std::nullopt;
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

}  // namespace

std::optional<std::string> language_from_file_name(std::string_view file_name) {
    const std::string lowered = text::to_lower(file_name);
    std::string_view component = lowered;
    // Either slash separates, whatever the platform: "C:\src\Main.CPP" becomes "main.cpp".
    if (auto sep = component.find_last_of("/\\"); sep != std::string_view::npos) component.remove_prefix(sep + 1);

    const auto& t = tables();
    for (const auto& [name, id] : t.names) {
        if (name == component) return canonical_language_id(id);
    }
    for (const auto& [pattern, id] : t.patterns) {
        if (pattern.is_match(component)) return canonical_language_id(id);
    }
    if (auto ext = extension_of(component)) {
        for (const auto& [entry, id] : t.extensions) {
            // Entries carry their dot while extension_of drops it.
            if (entry.substr(1) == *ext) return canonical_language_id(id);
        }
    }
    return std::nullopt;
}

}  // namespace vornalith::langdetect
