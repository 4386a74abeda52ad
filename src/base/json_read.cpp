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

// Builds the value from the reader's events as the JSON library's own reader would (unsigned for
// non-negative integers), refusing what it would let through: a lone surrogate escape and a key given
// twice in one object. Each string is copied once, out of the text into its value (the library's
// own document builder copies it twice, and a request's string can be a whole document).
class DocumentBuilder {
public:
    DocumentBuilder(Json& out, std::optional<DuplicateKey>* duplicate) : root_(out), duplicate_(duplicate) {}

    bool Null() { return put(nullptr); }
    bool Bool(bool value) { return put(value); }
    bool Int(int value) { return put(std::int64_t{value}); }
    bool Uint(unsigned value) { return put(std::uint64_t{value}); }
    bool Int64(std::int64_t value) { return put(value); }
    bool Uint64(std::uint64_t value) { return put(value); }
    bool Double(double value) { return put(value); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (holds_surrogate(std::string_view(text, length))) return false;
        return put(std::string(text, length));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view name(text, length);
        if (holds_surrogate(name)) return false;
        if (depth_ == 1) member_ = name;
        if (!frames_[objects_ - 1].add(name)) {
            if (duplicate_) *duplicate_ = DuplicateKey{std::string(member_), std::string(name)};
            return false;
        }
        // The key is new (checked above), so it is appended without the map's search of every key.
        auto& object = *open_.back()->get_ptr<Json::object_t*>();
        if (object.size() == object.capacity()) grow(object);
        slot_ = &object.emplace_back(std::string(name), nullptr).second;
        return true;
    }
    bool StartObject() {
        if (!enter()) return false;
        if (frames_.size() == objects_) frames_.emplace_back();
        frames_[objects_++].clear();
        open_.push_back(&place(Json::value_t::object));
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        --objects_;
        return leave();
    }
    bool StartArray() {
        if (!enter()) return false;
        open_.push_back(&place(Json::value_t::array));
        return true;
    }
    bool EndArray(rapidjson::SizeType) { return leave(); }

private:
    // Puts the value where the reader is: the root, the end of the open array or the open object's
    // last key. The open containers only ever grow at their end, so their addresses stay valid.
    template <typename Value>
    Json& place(Value&& value) {
        if (open_.empty()) return root_ = Json(std::forward<Value>(value));
        if (open_.back()->is_array()) return open_.back()->get_ptr<Json::array_t*>()->emplace_back(std::forward<Value>(value));
        return *slot_ = Json(std::forward<Value>(value));
    }
    // Moves the members of a full object to a larger one. Left to itself the vector would copy
    // them, values included, as their keys are const: the whole text of a request, each time the
    // object holding it grows.
    static void grow(Json::object_t& object) {
        Json::object_t::Container larger;
        larger.reserve(std::max<std::size_t>(4, object.size() * 2));
        for (auto& [key, value] : object) larger.emplace_back(key, std::move(value));
        static_cast<Json::object_t::Container&>(object).swap(larger);
    }
    template <typename Value>
    bool put(Value&& value) {
        place(std::forward<Value>(value));
        return true;
    }
    // The value is later copied, compared and written out by recursive code.
    bool enter() { return ++depth_ <= kMaxJsonDepth; }
    bool leave() {
        --depth_;
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::optional<DuplicateKey>* duplicate_;
    std::vector<Json*> open_;  // the open arrays and objects, innermost last
    Json* slot_ = nullptr;     // the value of the open object's last key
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
