#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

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
struct DepthBoundHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthBoundHandler> {
    unsigned depth = 0;
    bool Default() { return true; }
    bool StartObject() { return ++depth <= kMaxJsonDepth; }
    bool EndObject(rapidjson::SizeType) { return --depth, true; }
    bool StartArray() { return ++depth <= kMaxJsonDepth; }
    bool EndArray(rapidjson::SizeType) { return --depth, true; }
};

// Whether the text is one JSON value, read leniently: comments and trailing commas are allowed, as
// in the configuration files that carry them. Iterative, so that nesting costs no stack.
bool parses_as_json(std::string_view text) {
    constexpr unsigned kFlags =
        rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag | rapidjson::kParseIterativeFlag;
    rapidjson::MemoryStream stream(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(stream);
    rapidjson::Reader reader;
    DepthBoundHandler handler;
    return !reader.Parse<kFlags>(input, handler).IsError();
}

}  // namespace

bool has_json_shape(std::string_view text) {
    const std::string_view t = trim(text);
    if (t.empty()) return false;
    const char open = t.front();
    if (open != '[' && open != '{') return false;
    const char close = open == '[' ? ']' : '}';
    if (open == '{' && t.size() > 1) {
        std::size_t i = 1;
        while (i < t.size() && is_ascii_space(t[i])) ++i;
        if (i < t.size() && t[i] != '"' && t[i] != '}') return false;
    }
    long depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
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
        lines.pop_back();
    }
    if (lines.size() < 2) return false;
    for (std::size_t i = 0; i < lines.size() && i < 5; ++i) {
        if (!has_json_shape(lines[i])) return false;
    }
    return true;
}

}  // namespace vornalith::langdetect
