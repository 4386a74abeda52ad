/*
 * Parses JSON text into a document that keeps its key order, and writes documents or single
 * strings back as JSON. Reading scans the raw text for nesting first, so text that is too deep is
 * refused before the parser sees it. JSON exceptions from the parser become Failure values, and
 * both writers replace invalid UTF-8 instead of throwing.
 */
#include "transform/actions/json_document.h"

namespace vornalith::transform::actions {

namespace {

// The deepest nesting of arrays and objects, counted outside strings; stops counting past `limit`.
bool nesting_exceeds(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so an escaped quote does not end the string.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            // Unbalanced text can take the depth below zero, as in "]["; the parser rejects it
            // afterwards.
            --depth;
        }
    }
    return false;
}

}  // namespace

Result<nlohmann::ordered_json> read_json_document(std::string_view text) {
    if (nesting_exceeds(text, kMaxJsonDepth)) {
        return Failure{"nesting is deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
    try {
        return nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        // Drop the library's "[json.exception.parse_error.101] " tag; the rest says where and why.
        std::string message = error.what();
        // Both the prefix and its closing bracket must be present, otherwise the message stays
        // whole.
        if (const auto tag_end = message.find("] "); message.rfind("[json.exception.", 0) == 0 && tag_end != std::string::npos) {
            message.erase(0, tag_end + 2);
        }
        return Failure{std::move(message)};
    } catch (const nlohmann::json::exception& error) {
        return Failure{error.what()};
    }
}

std::string write_pretty_json(const nlohmann::ordered_json& value) {
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string json_string_literal(std::string_view text) {
    // An indent of -1 selects the compact form.
    return nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vornalith::transform::actions
