#include "base/json_read.h"

#include <rapidjson/reader.h>

namespace vornalith {

namespace {

// Feeds the reader's events to the JSON library's own document builder, so the value is the one
// that library's reader would build (last of duplicate keys wins, unsigned for non-negative integers).
class DocumentBuilder {
public:
    explicit DocumentBuilder(Json& out) : dom_(out, false) {}

    bool Null() { return dom_.null(); }
    bool Bool(bool value) { return dom_.boolean(value); }
    bool Int(int value) { return dom_.number_integer(value); }
    bool Uint(unsigned value) { return dom_.number_unsigned(value); }
    bool Int64(std::int64_t value) { return dom_.number_integer(value); }
    bool Uint64(std::uint64_t value) { return dom_.number_unsigned(value); }
    bool Double(double value) { return dom_.number_float(value, {}); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        std::string value(text, length);
        return dom_.string(value);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        std::string key(text, length);
        return dom_.key(key);
    }
    bool StartObject() { return enter() && dom_.start_object(static_cast<std::size_t>(-1)); }
    bool EndObject(rapidjson::SizeType) { return leave() && dom_.end_object(); }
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
    std::size_t depth_ = 0;
};

}  // namespace

Json read_json_in_place(std::string& text) {
    Json out;
    DocumentBuilder builder(out);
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
