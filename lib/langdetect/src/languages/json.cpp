/*
 * Tells a JSON document from JSON Lines and from code in braces. has_json_shape balances the
 * brackets in one pass and hands only balanced text to the nlohmann parser. looks_like_json tries
 * that on the whole text and falls back on a search for quoted keys, while looks_like_jsonl asks
 * it of the first few lines one by one.
 */
#include <nlohmann/json.hpp>

#include "langdetect/detectors.h"
#include "langdetect/line_views.h"

namespace vornalith::langdetect {

using text::Regex;

namespace {

bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Nesting beyond this is no document a person writes; the reading stops there and the text is not
// taken as JSON.
constexpr unsigned kMaxJsonDepth = 512;

// Accepts every value and only counts the nesting.
struct DepthBoundReader {
    unsigned depth = 0;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(nlohmann::json::number_integer_t) { return true; }
    bool number_unsigned(nlohmann::json::number_unsigned_t) { return true; }
    bool number_float(nlohmann::json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(nlohmann::json::binary_t&) { return true; }
    bool key(std::string&) { return true; }
    // A false return makes sax_parse stop and fail, so the 513th open bracket ends the reading.
    bool start_object(std::size_t) { return ++depth <= kMaxJsonDepth; }
    // The comma expression lowers the depth yet returns true, since false would stop the parser.
    bool end_object() { return --depth, true; }
    bool start_array(std::size_t) { return ++depth <= kMaxJsonDepth; }
    bool end_array() { return --depth, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

// Whether the text is one JSON value, read leniently: comments are allowed, as in the configuration
// files that carry them. The reading is iterative, so that nesting costs no stack.
bool parses_as_json(std::string_view text) {
    DepthBoundReader reader;
    return nlohmann::json::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json,
                                     /*strict=*/true, /*ignore_comments=*/true);
}

}  // namespace

bool has_json_shape(std::string_view text) {
    const std::string_view t = trim(text);
    if (t.empty()) return false;
    const char open = t.front();
    if (open != '[' && open != '{') return false;
    const char close = open == '[' ? ']' : '}';
    // After "{" only a quoted key or the closing brace may come, so "{ a: 1 }" is refused before
    // the scan.
    if (open == '{' && t.size() > 1) {
        std::size_t i = 1;
        while (i < t.size() && is_ascii_space(t[i])) ++i;
        if (i < t.size() && t[i] != '"' && t[i] != '}') return false;
    }
    long depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // Brackets inside a string do not count, and a backslash skips the character after it, so
        // an escaped quote does not end the string.
        if (in_string) {
            if (c == '"') in_string = false;
            else if (c == '\\') ++i;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            // "[]]" fails here at -1. The two kinds of bracket share one counter, so "[{]]"
            // balances and is left for the parser to refuse.
            if (--depth < 0) return false;
        }
    }
    if (depth != 0 || in_string) return false;
    std::size_t last = t.size();
    while (last > 0 && is_ascii_space(t[last - 1])) --last;
    return last > 0 && t[last - 1] == close && parses_as_json(t);
}

bool looks_like_json(std::string_view text, bool truncated) {
    static const Regex quoted_key = Regex::must(R"("[\w$][\w\s$.\-]*"\s*:\s*["\{\[\dtfn\-])");
    static const Regex statement = Regex::must(R"((?m)^\s*(const|let|var|function|class|import|export|module|return)\b)");
    if (text.empty() || (text.front() != '{' && text.front() != '[')) return false;
    // A truncated text has lost its end and cannot be expected to balance, so it goes straight to
    // the key search.
    if (!truncated && has_json_shape(text)) return true;
    if (!quoted_key.is_match(text)) return false;
    const auto lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size() && i < 10; ++i) {
        if (statement.is_match(lines[i])) return false;
    }
    return true;
}

bool looks_like_jsonl(std::string_view text, bool truncated) {
    auto lines = content_lines(text);
    if (truncated) {
        if (lines.empty()) return false;
        // The last line of a truncated text may be cut in the middle, so it is dropped before the
        // count: such a text needs three lines, a whole one two.
        lines.pop_back();
    }
    if (lines.size() < 2) return false;
    for (std::size_t i = 0; i < lines.size() && i < 5; ++i) {
        if (!has_json_shape(lines[i])) return false;
    }
    return true;
}

}  // namespace vornalith::langdetect
