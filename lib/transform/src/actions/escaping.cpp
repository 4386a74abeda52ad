// Escaping, URL and defang actions: ROT-13, slashes, percent-encoding, query strings to JSON and back,
// and defanging URLs so that they cannot be followed by accident.
#include <glib.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "actions/json_document.h"
#include "actions/percent_encoding.h"
#include "actions/utf8_error.h"
#include "families.h"
#include "line_pieces.h"

namespace vornalith::transform {

namespace {

// Turns a request's text into escaped, encoded, converted or defanged text, one function per
// action, and reports the result as a TransformOutcome. An action first returns early if the
// request is already cancelled, then builds a new string and hands it to
// finish_text_transformation with one message for a change and one for no change. The byte-level
// actions share rewrite_bytes for the loop and finish_rewrite for the ending; the two query-string
// converters run their own loops and poll the cancel flag by item count. The actions keep no state
// between calls, and register_escaping_actions makes them reachable through the table.
constexpr std::size_t kBytesPerCheck = 4096;
// Counted in query pairs or top-level JSON members. The counters start at 0, so the first item
// polls, then items 512, 1024 and so on.
constexpr std::size_t kItemsPerCheck = 512;

TransformOutcome cancelled_outcome() { return TransformOutcome::failure(std::string(kCancelledMessage)); }

// Copies the text byte by byte through `step(out, i)`, which writes what stands at `i` and gives how
// many bytes it consumed; the flag is polled whenever a 4 KiB boundary is passed.
template <class Step>
std::optional<std::string> rewrite_bytes(TransformContext& context, std::size_t reserve, Step&& step) {
    const std::string_view text = context.text;
    std::string out;
    out.reserve(reserve);
    std::size_t next_check = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i >= next_check) {
            if (context.is_cancelled()) return std::nullopt;
            // Steps can jump over a boundary, so the next one is worked out from `i` instead of
            // testing for an exact multiple: at i = 4097 this gives (1 + 1) * 4096 = 8192.
            next_check = (i / kBytesPerCheck + 1) * kBytesPerCheck;
        }
        i += step(out, i);
    }
    return out;
}

// Tells a cancelled rewrite from a finished one. The test has to come before `*out` is read,
// because a cancelled rewrite holds no string.
TransformOutcome finish_rewrite(TransformContext& context, std::optional<std::string> out, std::string_view success,
                                std::string_view unchanged) {
    if (!out) return cancelled_outcome();
    return finish_text_transformation(context, std::move(*out), success, unchanged);
}

// Swaps the two halves of the alphabet, keeping case: 'a' becomes 'n' and 'n' becomes 'a', so a
// second run restores the text. Other bytes pass through, which leaves multi-byte UTF-8 characters
// intact.
TransformOutcome transform_text_rot13(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    auto out = rewrite_bytes(context, text.size(), [&](std::string& out, std::size_t i) {
        char c = text[i];
        if ((c >= 'a' && c <= 'm') || (c >= 'A' && c <= 'M')) {
            c = static_cast<char>(c + 13);
        } else if ((c >= 'n' && c <= 'z') || (c >= 'N' && c <= 'Z')) {
            c = static_cast<char>(c - 13);
        }
        out.push_back(c);
        return std::size_t{1};
    });
    return finish_rewrite(context, std::move(out), "Applied ROT-13.", "Text contains no ASCII letters.");
}

TransformOutcome transform_text_add_slashes(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    // The extra tenth is only a guess at how many backslashes are added; the string still grows if
    // more are needed.
    auto out = rewrite_bytes(context, text.size() + text.size() / 10, [&](std::string& out, std::size_t i) {
        const char c = text[i];
        if (c == '\0' || c == '"' || c == '\'' || c == '\\') {
            out.push_back('\\');
            // A NUL byte becomes a backslash and the digit 0, so the output holds no raw NUL from
            // the input. Quotes and backslashes keep their own character after the added
            // backslash.
            out.push_back(c == '\0' ? '0' : c);
        } else {
            out.push_back(c);
        }
        return std::size_t{1};
    });
    return finish_rewrite(context, std::move(out), "Added slashes.", "No characters needed escaping.");
}

// Undoes transform_text_add_slashes. Only `\0` has a special meaning; in any other pair the
// backslash simply goes, so `\n` gives the letter n and not a line feed.
TransformOutcome transform_text_remove_slashes(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    auto out = rewrite_bytes(context, text.size(), [&](std::string& out, std::size_t i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            return std::size_t{1};
        }
        // A final lone backslash is dropped; otherwise the next byte is kept (the rest of a
        // multi-byte character follows as plain bytes).
        if (i + 1 < text.size()) out.push_back(text[i + 1] == '0' ? '\0' : text[i + 1]);
        // Consuming both bytes keeps an escaped backslash from starting a new escape: two
        // backslashes and a 0 give one backslash and the digit 0, not a NUL. For a final lone
        // backslash this steps one past the end, which ends the loop.
        return std::size_t{2};
    });
    return finish_rewrite(context, std::move(out), "Removed slashes.", "No escape sequences found.");
}

// Takes an unsigned byte; values from 0x80 up match no range, so the bytes of non-ASCII characters
// count as needing an escape.
bool is_unreserved(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
           b == '_' || b == '~';
}

TransformOutcome transform_url_encode(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    std::string out;
    // Text made up solely of unreserved bytes is copied as it is. Empty text also passes this
    // test, so GLib is not called with an empty range.
    if (std::all_of(text.begin(), text.end(), [](char c) { return is_unreserved(static_cast<unsigned char>(c)); })) {
        out.assign(text);
    } else {
        // GLib escapes every byte outside RFC 3986's unreserved set, with upper-case digits.
        char* escaped = g_uri_escape_bytes(reinterpret_cast<const guint8*>(text.data()), text.size(), nullptr);
        // Reading up to the terminator loses nothing, because a NUL byte in the text has already
        // become "%00". The buffer belongs to this function and must be released with g_free.
        out.assign(escaped);
        g_free(escaped);
    }
    return finish_text_transformation(context, std::move(out), "URL-encoded.", "Text is already URL-encoded.");
}

TransformOutcome transform_url_decode(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::string out = actions::percent_decode(context.text);
    // Escapes can spell bytes that do not form UTF-8, such as a lone %FF, so the check has to run
    // on the decoded text.
    if (auto error = actions::utf8_error(out)) return TransformOutcome::failure("URL decode failed: " + *error);
    return finish_text_transformation(context, std::move(out), "URL-decoded.", "Text is already URL-decoded.");
}

// Groups values by decoded name: "a=1&b=2&a=3" gives "a" an array of "1" and "3", then "b" the
// string "2". Values are written as JSON strings, even when they look like numbers.
TransformOutcome transform_url_query_to_json(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::string_view query = trim_unicode_whitespace(context.text);
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);

    // Members in order of first appearance, with a hash index for the repeated names.
    struct Member {
        std::string name;
        std::vector<std::string> values;
    };
    std::vector<Member> members;
    std::unordered_map<std::string, std::size_t> index;
    std::size_t pairs = 0;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        // Skips the gaps left by doubled, leading or trailing ampersands; they are not counted as
        // pairs either.
        if (piece.empty()) continue;
        if (pairs++ % kItemsPerCheck == 0 && context.is_cancelled()) return cancelled_outcome();
        // Only the first '=' splits, so "a=b=c" is the name "a" with the value "b=c". Without one,
        // the whole piece is the name and the value is empty, making "flag" and "flag=" the same.
        // Splitting before decoding keeps an encoded "%3D" or "%26" from acting as a separator.
        const std::size_t eq = piece.find('=');
        std::string name = actions::form_urlencoded_decode(piece.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : actions::form_urlencoded_decode(piece.substr(eq + 1));
        // A known name keeps its stored position; a new one gets the slot about to be appended.
        // The map copies `name`, which is why it can be moved into the member afterwards.
        const auto [it, added] = index.try_emplace(name, members.size());
        if (added) members.push_back(Member{std::move(name), {}});
        members[it->second].values.push_back(std::move(value));
    }

    std::string out = "{";
    for (std::size_t m = 0; m < members.size(); ++m) {
        const Member& member = members[m];
        out += m == 0 ? "\n  " : ",\n  ";
        out += actions::json_string_literal(member.name);
        out += ": ";
        // A name seen once gives a plain string and a repeated one an array, so the shape depends
        // on the count.
        if (member.values.size() == 1) {
            out += actions::json_string_literal(member.values.front());
            continue;
        }
        out += "[";
        for (std::size_t v = 0; v < member.values.size(); ++v) {
            out += v == 0 ? "\n    " : ",\n    ";
            out += actions::json_string_literal(member.values[v]);
        }
        out += "\n  ]";
    }
    out += members.empty() ? "}" : "\n}";
    return finish_text_transformation(context, std::move(out), "Converted query string to JSON.",
                                      "Query string already matches the JSON output.");
}

constexpr std::string_view kNotScalar = "Query parameter values must be scalars or arrays of scalars.";

// The query-string text of one scalar JSON value, read with numbers as their literals (a number is
// written as it stands in the text); objects and arrays are refused.
Result<std::string> check_query_value(const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::null: return std::string();
        case nlohmann::ordered_json::value_t::boolean: return std::string(value.get<bool>() ? "true" : "false");
        case nlohmann::ordered_json::value_t::string: return value.get<std::string>();
        default: return Failure{std::string(kNotScalar)};
    }
}

// An array repeats its name once per element: {"a":[1,2],"b":null} gives "a=1&a=2&b=". An empty
// array writes nothing, and a nested array or object fails the whole action, discarding the pairs
// built so far.
TransformOutcome transform_url_json_to_query(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    auto document = actions::read_json_document(context.text, actions::JsonNumbers::literals);
    if (!document.ok()) return TransformOutcome::failure("Invalid JSON: " + document.error());
    // Refers into `document`, which must stay alive while the members are read.
    const nlohmann::ordered_json& root = document.value();
    if (!root.is_object()) return TransformOutcome::failure("JSON to Query String requires a top-level object.");
    std::string out;
    auto add_pair = [&](const std::string& name, const nlohmann::ordered_json& value) -> bool {
        auto text = check_query_value(value);
        if (!text.ok()) return false;
        // An empty `out` reliably means that no pair has been written, since even an empty name
        // and value add '='.
        if (!out.empty()) out.push_back('&');
        actions::append_form_urlencoded(out, name);
        out.push_back('=');
        actions::append_form_urlencoded(out, text.value());
        return true;
    };
    std::size_t member_index = 0;
    for (const auto& [name, value] : root.items()) {
        if (member_index++ % kItemsPerCheck == 0 && context.is_cancelled()) return cancelled_outcome();
        if (value.is_array()) {
            for (const auto& element : value) {
                if (!add_pair(name, element)) return TransformOutcome::failure(std::string(kNotScalar));
            }
        } else if (!add_pair(name, value)) {
            return TransformOutcome::failure(std::string(kNotScalar));
        }
    }
    return finish_text_transformation(context, std::move(out), "Converted JSON to a query string.",
                                      "JSON already matches the query-string output.");
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

TransformOutcome transform_security_url_defang(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    auto out = rewrite_bytes(context, text.size() + text.size() / 5, [&](std::string& out, std::size_t i) {
        const std::size_t left = text.size() - i;
        // The length test comes first so that the reads up to i + 3 stay inside the text. Any
        // letter case matches, and the replacement is the same for all of them.
        if (left >= 4 && lower_ascii(text[i]) == 'h' && lower_ascii(text[i + 1]) == 't' &&
            lower_ascii(text[i + 2]) == 't' && lower_ascii(text[i + 3]) == 'p') {
            out.append("hXXp");
            return std::size_t{4};
        }
        if (left >= 3 && text.compare(i, 3, "://") == 0) {
            out.append("[://]");
            return std::size_t{3};
        }
        if (text[i] == '.') {
            out.append("[.]");
        } else {
            out.push_back(text[i]);
        }
        return std::size_t{1};
    });
    return finish_rewrite(context, std::move(out), "Defanged URLs.", "No URLs to defang.");
}

// Reverses the defang patterns in a single pass; replaced text is not scanned again. "HTTP" that
// was defanged comes back as "http", because the defanged form does not record the case.
TransformOutcome transform_security_url_refang(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    // No replacement is longer than what it consumes, so the input size is enough to reserve.
    auto out = rewrite_bytes(context, text.size(), [&](std::string& out, std::size_t i) {
        const std::size_t left = text.size() - i;
        if (left >= 4 && lower_ascii(text[i]) == 'h' && lower_ascii(text[i + 1]) == 'x' &&
            lower_ascii(text[i + 2]) == 'x' && lower_ascii(text[i + 3]) == 'p') {
            out.append("http");
            return std::size_t{4};
        }
        if (left >= 5 && text.compare(i, 5, "[://]") == 0) {
            out.append("://");
            return std::size_t{5};
        }
        if (left >= 3 && text.compare(i, 3, "[.]") == 0) {
            out.push_back('.');
            return std::size_t{3};
        }
        out.push_back(text[i]);
        return std::size_t{1};
    });
    return finish_rewrite(context, std::move(out), "Refanged URLs.", "No defanged URLs found.");
}

}  // namespace

// The action functions are local to this source, so a new one can be reached from outside only
// once it is added here under its TransformAction value.
void register_escaping_actions(ActionTable& table) {
    table.add(TransformAction::text_rot13, &transform_text_rot13);
    table.add(TransformAction::text_add_slashes, &transform_text_add_slashes);
    table.add(TransformAction::text_remove_slashes, &transform_text_remove_slashes);
    table.add(TransformAction::url_encode, &transform_url_encode);
    table.add(TransformAction::url_decode, &transform_url_decode);
    table.add(TransformAction::url_query_to_json, &transform_url_query_to_json);
    table.add(TransformAction::url_json_to_query, &transform_url_json_to_query);
    table.add(TransformAction::security_url_defang, &transform_security_url_defang);
    table.add(TransformAction::security_url_refang, &transform_security_url_refang);
}

}  // namespace vornalith::transform
