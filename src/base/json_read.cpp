#include "base/json_read.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace vornalith {

namespace {

// Whether `text` holds a UTF-16 surrogate written as UTF-8. The reader refuses those bytes in the
// input, but writes them for a low surrogate escape that follows no high one.
bool holds_surrogate(std::string_view text) {
    for (std::size_t at = text.find('\xED'); at != std::string_view::npos; at = text.find('\xED', at + 1)) {
        if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0xA0) return true;
    }
    return false;
}

// The keys of one open object. Small objects are searched in order; a large one gets an index.
struct KeyFrame {
    static constexpr std::size_t kLinearKeys = 16;

    // False when `key` was given before.
    bool add(std::string_view key) {
        if (!index.empty() || keys.size() == kLinearKeys) {
            if (index.empty()) index.insert(keys.begin(), keys.end());
            return index.insert(key).second;
        }
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) return false;
        keys.push_back(key);
        return true;
    }
    void clear() {
        keys.clear();
        if (!index.empty()) index = {};  // clearing in place would cost its many buckets every time
    }

    std::vector<std::string_view> keys;  // views into the text, which the reader decodes in place
    std::unordered_set<std::string_view> index;
};

// Feeds the reader's events to the JSON library's own document builder, so the value is the one
// that library's reader would build (unsigned for non-negative integers), refusing what it would
// let through: a lone surrogate escape and a key given twice in one object.
class DocumentBuilder {
public:
    DocumentBuilder(Json& out, std::optional<DuplicateKey>* duplicate) : dom_(out, false), duplicate_(duplicate) {}

    bool Null() { return dom_.null(); }
    bool Bool(bool value) { return dom_.boolean(value); }
    bool Int(int value) { return dom_.number_integer(value); }
    bool Uint(unsigned value) { return dom_.number_unsigned(value); }
    bool Int64(std::int64_t value) { return dom_.number_integer(value); }
    bool Uint64(std::uint64_t value) { return dom_.number_unsigned(value); }
    bool Double(double value) { return dom_.number_float(value, {}); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (holds_surrogate(std::string_view(text, length))) return false;
        std::string value(text, length);
        return dom_.string(value);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view name(text, length);
        if (holds_surrogate(name)) return false;
        if (depth_ == 1) member_ = name;
        if (!frames_[objects_ - 1].add(name)) {
            if (duplicate_) *duplicate_ = DuplicateKey{std::string(member_), std::string(name)};
            return false;
        }
        std::string key(name);
        return dom_.key(key);
    }
    bool StartObject() {
        if (!enter()) return false;
        if (frames_.size() == objects_) frames_.emplace_back();
        frames_[objects_++].clear();
        return dom_.start_object(static_cast<std::size_t>(-1));
    }
    bool EndObject(rapidjson::SizeType) {
        --objects_;
        return leave() && dom_.end_object();
    }
    bool StartArray() { return enter() && dom_.start_array(static_cast<std::size_t>(-1)); }
    bool EndArray(rapidjson::SizeType) { return leave() && dom_.end_array(); }

private:
    // The value is later copied, compared and written out by recursive code.
    bool enter() { return ++depth_ <= kMaxJsonDepth; }
    bool leave() {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::optional<DuplicateKey>* duplicate_;
    std::size_t depth_ = 0;
    std::vector<KeyFrame> frames_;  // one per open object, kept for the next object at that depth
    std::size_t objects_ = 0;
    std::string_view member_;  // the top-level member being read
};

}  // namespace

Json read_json_in_place(std::string& text, std::optional<DuplicateKey>* duplicate) {
    Json out;
    DocumentBuilder builder(out, duplicate);
    rapidjson::Reader reader;
    rapidjson::InsituStringStream stream(text.data());
    // Iterative: nesting depth costs heap, not stack. Trailing whitespace only after the value.
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                                rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;
    const auto result = reader.Parse<kFlags>(stream, builder);
    // A NUL inside the text ends the in-place stream early; the whole text must have been read.
    if (result.IsError() || stream.Tell() != text.size()) return Json(Json::value_t::discarded);
    return out;
}

Json read_json(std::string_view text) {
    std::string copy(text);
    return read_json_in_place(copy);
}

}  // namespace vornalith
