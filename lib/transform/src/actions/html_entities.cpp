/*
 * Turns HTML character references in a text into the characters they name. The decoder scans for
 * "&" and ";" pairs and passes what lies between to a helper, which parses numeric forms itself
 * and looks names up by binary search in a table built into the program. Text between recognised
 * references is copied in whole runs, and a text with none yields nullopt without building an
 * output.
 */
#include "actions/html_entities.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/unicode.h"

namespace vornalith::transform::actions {

namespace {

// The lookup is a binary search, so the included entries must stay sorted by name in byte order.
constexpr NamedCharacterReference kReferences[] = {
#include "html_entity_table.inc"
};

// The longest name of the table is well under this; longer candidates need no search.
constexpr std::size_t kLongestNameBound = 48;

// A digit string as Rust-like unsigned parsing reads it: one optional "+", then at least one digit.
std::optional<std::uint32_t> parse_number(std::string_view digits, unsigned radix) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (radix == 16 && c >= 'a' && c <= 'f') {
            d = static_cast<unsigned>(c - 'a' + 10);
        } else if (radix == 16 && c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        if (d >= radix) return std::nullopt;
        value = value * radix + d;
        // Checked after each digit, so `value` is below 2^32 before the next multiplication and
        // cannot overflow 64 bits, however many digits follow.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Appends what the reference body (between "&" and ";") stands for; false when it is none.
bool append_reference(std::string& out, std::string_view body) {
    if (!body.empty() && body.front() == '#') {
        std::string_view digits = body.substr(1);
        unsigned radix = 10;
        // For "#x41" the radix becomes 16 and the digits "41" give 4 * 16 + 1 = 65, the letter
        // "A".
        if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
            digits.remove_prefix(1);
            radix = 16;
        }
        const auto value = parse_number(digits, radix);
        // Surrogates and values above 0x10FFFF are not Unicode scalar values and have no valid
        // UTF-8 form, so such a reference stays as written.
        if (!value || *value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF)) return false;
        text::append_utf8(out, static_cast<char32_t>(*value));
        return true;
    }
    if (body.empty() || body.size() > kLongestNameBound) return false;
    std::string name(body);
    // The body comes without its ";", and putting it back makes "amp" match the entry "amp;"
    // rather than the legacy "amp".
    name.push_back(';');
    const NamedCharacterReference* reference = find_named_character_reference(name);
    if (reference == nullptr) return false;
    out.append(reference->characters);
    return true;
}

}  // namespace

std::span<const NamedCharacterReference> named_character_references() { return kReferences; }

const NamedCharacterReference* find_named_character_reference(std::string_view name) {
    const auto* end = std::end(kReferences);
    const auto* it = std::lower_bound(std::begin(kReferences), end, name,
                                      [](const NamedCharacterReference& r, std::string_view n) { return r.name < n; });
    // lower_bound gives the first name not less than the one sought, which may be a different name
    // or the end of the table.
    return it != end && it->name == name ? it : nullptr;
}

// In "a &lt; b" the "&" is at 2 and the ";" at 5, so "a " and "<" are appended, `copied` becomes
// 6, and the tail " b" completes "a < b".
std::optional<std::string> decode_character_references(std::string_view text) {
    std::string out, characters;
    std::size_t copied = 0;
    bool found = false;
    std::size_t amp = text.find('&');
    while (amp != std::string_view::npos) {
        // A reference ends at the first ";"; a second "&" before it starts the search again there.
        const std::size_t stop = text.find_first_of(";&", amp + 1);
        if (stop == std::string_view::npos) break;
        if (text[stop] == '&') {
            amp = stop;
            continue;
        }
        // The reference is decoded into a separate string because the text before it has to reach
        // `out` first.
        characters.clear();
        if (append_reference(characters, text.substr(amp + 1, stop - amp - 1))) {
            if (!found) out.reserve(text.size());
            out.append(text.substr(copied, amp - copied));
            out.append(characters);
            // Everything before `copied` is already in `out`. An unrecognised reference leaves it
            // alone, so its bytes go out with the next run.
            copied = stop + 1;
            found = true;
        }
        // The search goes on behind the ";" in the source, so decoded characters are not read
        // again: "&amp;lt;" becomes "&lt;", not "<".
        amp = text.find('&', stop + 1);
    }
    if (!found) return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

}  // namespace vornalith::transform::actions
