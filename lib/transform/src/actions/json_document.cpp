/*
 * Reads strict JSON into an ordered document and writes documents and strings back as JSON text.
 * Reading first scans the raw text for excessive nesting and only then starts the parser. Numbers
 * either stay numbers or pass through a builder that stores their literals as strings. Parser
 * exceptions end here and become failures, so callers of the reader deal only with results.
 */
#include "actions/json_document.h"

namespace vornalith::transform::actions {

namespace {

// The deepest nesting of arrays and objects, counted outside strings; stops counting past `limit`.
bool nesting_exceeds(std::string_view text, int limit) {
    // May fall below zero on a stray closing bracket; the parser rejects such text afterwards.
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so an escaped quote does not end the string and
                // brackets behind it are not counted.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 512, the 512th open bracket passes and the 513th ends the scan.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The library's own document builder, with every number turned into a string of its literal. The
// parser hands over the literal of a fraction or exponent form; an integer's decimal digits are its
// literal already.
class LiteralNumbersBuilder {
public:
    using Json = nlohmann::ordered_json;

    explicit LiteralNumbersBuilder(Json& out) : dom_(out) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return literal(std::to_string(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return literal(std::to_string(value)); }
    // Integers too large for 64 bits arrive here as well, so 18446744073709551616 keeps all its
    // digits. The double is ignored.
    bool number_float(Json::number_float_t, const std::string& text) { return literal(text); }
    bool string(std::string& value) { return dom_.string(value); }
    bool binary(Json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t size) { return dom_.start_object(size); }
    bool key(std::string& name) { return dom_.key(name); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t size) { return dom_.start_array(size); }
    bool end_array() { return dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        // The template keeps the exception's own type, which the library's builder throws and
        // read_json_document sorts by.
        return dom_.parse_error(position, token, error);
    }

private:
    // Taken by value because the library's builder wants a string it may modify.
    bool literal(std::string text) { return dom_.string(text); }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
};

}  // namespace

Result<nlohmann::ordered_json> read_json_document(std::string_view text, JsonNumbers numbers) {
    if (nesting_exceeds(text, kMaxJsonDepth)) {
        return Failure{"nesting is deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
    try {
        if (numbers == JsonNumbers::values) return nlohmann::ordered_json::parse(text.begin(), text.end());
        nlohmann::ordered_json value;
        LiteralNumbersBuilder builder(value);
        // The returned flag can be ignored, since the builder throws on an error. It writes into
        // `value` by reference, so `value` is declared first.
        nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &builder);
        return value;
    } catch (const nlohmann::json::parse_error& error) {
        // Drop the library's "[json.exception.parse_error.101] " tag; the rest says where and why.
        std::string message = error.what();
        if (const auto tag_end = message.find("] "); message.rfind("[json.exception.", 0) == 0 && tag_end != std::string::npos) {
            message.erase(0, tag_end + 2);
        }
        return Failure{std::move(message)};
    } catch (const nlohmann::json::exception& error) {
        // Takes errors other than syntax errors, such as a number like 1e400 that no double can
        // hold; their text keeps the library's tag.
        return Failure{error.what()};
    }
}

std::string write_pretty_json(const nlohmann::ordered_json& value) {
    // With `replace`, invalid UTF-8 in a string is written as U+FFFD, where the default handler
    // would throw. The `false` leaves non-ASCII characters unescaped.
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string json_string_literal(std::string_view text) {
    return nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vornalith::transform::actions
