// Counts of characters (Unicode scalar values), lines and words, shown as a notice; the text stays.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string>

#include "families.h"
#include "line_pieces.h"

namespace vornalith::transform {

namespace {

// Every count but 1 takes the plural, so zero gives "0 words"; the noun must form its plural with
// a plain "s".
std::string count_message(std::uint64_t count, std::string_view noun) {
    std::string message = std::to_string(count) + " " + std::string(noun);
    if (count != 1) message += 's';
    return message;
}

TransformOutcome transform_stats_count_characters(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::uint64_t count = 0;
    for (const char c : context.text) {
        // Bytes of the form 10xxxxxx continue a character, so only the first byte of each is
        // counted: "é" is two bytes and adds one.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return message_outcome(context, count_message(count, "character"), MessageLevel::info);
}

TransformOutcome transform_stats_count_lines(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::uint64_t count = 0;
    LinePieces pieces(context.text);
    LinePiece piece;
    while (pieces.next(piece)) ++count;
    return message_outcome(context, count_message(count, "line"), MessageLevel::info);
}

TransformOutcome transform_stats_count_words(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::uint64_t count = 0;
    // Declared outside the slice loop, so a word that runs across a slice boundary is counted
    // once.
    bool in_word = false;
    // The text arrives as a JSON string, so it is valid UTF-8; ICU indices are 32-bit, so very large
    // texts are walked in slices that end on character boundaries.
    std::size_t base = 0;
    while (base < text.size()) {
        // A slice is 2^30 bytes plus the few continuation bytes needed to finish its last
        // character, which still fits the signed 32-bit index.
        std::size_t end = std::min(text.size(), base + (std::size_t{1} << 30));
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        const auto slice_length = static_cast<std::int32_t>(end - base);
        for (std::int32_t i = 0; i < slice_length;) {
            UChar32 cp;
            U8_NEXT(bytes + base, i, slice_length, cp);
            // U8_NEXT sets a negative cp for an ill-formed sequence; that counts as part of a
            // word, not as a space.
            const bool space = cp >= 0 && u_isUWhiteSpace(cp);
            // Counts on the step from space to non-space, so "a  b" gives 2 and leading or
            // trailing spaces add nothing.
            if (!space && !in_word) ++count;
            in_word = !space;
        }
        base = end;
    }
    return message_outcome(context, count_message(count, "word"), MessageLevel::info);
}

}  // namespace

void register_stats_actions(ActionTable& table) {
    table.add(TransformAction::stats_count_characters, &transform_stats_count_characters);
    table.add(TransformAction::stats_count_lines, &transform_stats_count_lines);
    table.add(TransformAction::stats_count_words, &transform_stats_count_words);
}

}  // namespace vornalith::transform
