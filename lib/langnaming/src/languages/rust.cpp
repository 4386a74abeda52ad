// Rust: the first public item, macro, implementation or top-level function by kind, else the inner
// doc comment at the head of the file.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

constexpr std::string_view kRustItemPatterns[] = {
    R"((?m)^\s*pub\s+mod\s+([a-zA-Z_]\w*))",
    R"((?m)^\s*pub(?:\([^)]+\))?\s+struct\s+([A-Z][A-Za-z0-9_]*))",
    R"((?m)^\s*pub(?:\([^)]+\))?\s+enum\s+([A-Z][A-Za-z0-9_]*))",
    R"((?m)^\s*pub(?:\([^)]+\))?\s+trait\s+([A-Z][A-Za-z0-9_]*))",
    R"((?m)^(?:#\[macro_export\]\s*\n\s*)?macro_rules!\s+([a-zA-Z_]\w*))",
    R"((?m)^impl(?:<[^>]*>)?\s+([A-Z][A-Za-z0-9_]*))",
    R"((?m)^\s*pub(?:\([^)]+\))?\s+type\s+([A-Z][A-Za-z0-9_]*))",
    R"((?m)^\s*pub(?:\([^)]+\))?\s+const\s+([A-Z][A-Z0-9_]{2,}))",
    R"((?m)^\s*pub(?:\([^)]+\))?\s+fn\s+([a-zA-Z_]\w*))",
    R"((?m)^fn\s+([a-zA-Z_]\w*))",
};

// The first `//!` line of 5 to 80 bytes among the leading comments and attributes.
RawName inner_doc_name(std::string_view content) {
    for (std::string_view raw : scan::first_lines(content, 20)) {
        std::string_view line = trim_space(raw);
        if (line.empty()) continue;
        if (line.starts_with("//!")) {
            while (line.starts_with("//!")) line.remove_prefix(3);
            line = trim_space(line);
            if (line.size() >= 5 && line.size() <= 80) return std::string(line);
            continue;
        }
        if (line.starts_with("//") || line.starts_with("#")) continue;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

RawName name_from_rust(std::string_view content) {
    if (auto name = first_capture_name(content, kRustItemPatterns)) return name;
    return inner_doc_name(content);
}

}  // namespace vornalith::langnaming
