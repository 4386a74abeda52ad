// Line and whitespace actions. Line-piece actions write every line back with the ending it had;
// plain-line actions (reverse, sort, de-duplicate) join with LF and keep only a final LF.
#include "actions/lines.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "actions/slices.h"
#include "families.h"
#include "line_pieces.h"
#include "text/unicode.h"

namespace vornalith::transform {

namespace actions {

namespace {

constexpr std::size_t kLinesPerCheck = 512;

bool ends_with_lf(std::string_view text) { return !text.empty() && text.back() == '\n'; }

// An open-addressing set of borrowed lines; much lighter than a node-based set for millions of lines.
class LineSet {
public:
    explicit LineSet(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2) capacity <<= 1;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
    }

    // True when the line was not in the set yet (it is then added).
    bool insert(std::string_view line) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        return place(line, std::hash<std::string_view>{}(line));
    }

private:
    struct Slot {
        const char* data = nullptr;
        std::size_t size = 0;
        std::size_t hash = 0;
        bool used = false;
    };

    bool place(std::string_view line, std::size_t hash) {
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (!slot.used) {
                slot = Slot{line.data(), line.size(), hash, true};
                ++size_;
                return true;
            }
            if (slot.hash == hash && std::string_view(slot.data, slot.size) == line) return false;
        }
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        size_ = 0;
        for (const Slot& slot : old) {
            if (slot.used) place(std::string_view(slot.data, slot.size), slot.hash);
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace

Result<DeduplicatedLines> remove_duplicate_lines(std::string_view text, const CancelCheck& cancelled) {
    DeduplicatedLines result;
    result.text.reserve(text.size());
    LineSet seen(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    LinePieces pieces(text);
    LinePiece piece;
    bool first = true;
    for (std::size_t index = 0; pieces.next(piece); ++index) {
        if (index % kLinesPerCheck == 0 && cancelled()) return cancelled_failure();
        if (!seen.insert(piece.content)) {
            ++result.removed;
            continue;
        }
        if (!first) result.text.push_back('\n');
        result.text.append(piece.content);
        first = false;
    }
    if (ends_with_lf(text) && !result.text.empty()) result.text.push_back('\n');
    return result;
}

}  // namespace actions

namespace {

using actions::ends_with_lf;
using actions::kLinesPerCheck;

constexpr std::size_t kBytesPerCheck = 4096;
// Below this many lines sorting and joining are quick enough on one thread.
constexpr std::size_t kParallelLines = 1u << 15;

bool is_blank(std::string_view content) { return trim_unicode_whitespace(content).empty(); }

// `s` without trailing Unicode whitespace.
std::string_view trim_end(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        const auto last = static_cast<unsigned char>(s[end - 1]);
        if (last < 0x80) {
            if (!is_unicode_whitespace(last)) break;
            --end;
            continue;
        }
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t probe = start;
        if (!is_unicode_whitespace(text::next_code_point(s, probe)) || probe != end) break;
        end = start;
    }
    return s.substr(0, end);
}

// Collects the plain lines, polling the flag before every 512th; false when cancelled.
bool collect_plain_lines(const TransformContext& context, std::vector<std::string_view>& lines) {
    LinePieces pieces(context.text);
    LinePiece piece;
    while (pieces.next(piece)) {
        if (lines.size() % kLinesPerCheck == 0 && context.is_cancelled()) return false;
        lines.push_back(piece.content);
    }
    return true;
}

std::string join_plain_lines(const std::vector<std::string_view>& lines, std::string_view input) {
    if (lines.empty()) return std::string();
    // Each line's place in the output is known up front, so slices of lines can be copied at once.
    std::vector<std::size_t> offsets(lines.size() + 1, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) offsets[i + 1] = offsets[i] + lines[i].size() + 1;
    std::string out(offsets.back() - 1 + (ends_with_lf(input) ? 1 : 0), '\n');
    actions::run_slices(lines.size(), actions::slice_count(lines.size(), kParallelLines),
                        [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) std::memcpy(out.data() + offsets[i], lines[i].data(), lines[i].size());
    });
    return out;
}

// Rewrites every line piece with `write(out, piece)`, polling the flag before every 512th line.
template <class Write>
TransformOutcome rewrite_pieces(TransformContext& context, std::size_t reserve, Write&& write,
                                std::string_view success, std::string_view unchanged) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::string out;
    out.reserve(reserve);
    LinePieces pieces(context.text);
    LinePiece piece;
    for (std::size_t index = 0; pieces.next(piece); ++index) {
        if (index % kLinesPerCheck == 0) {
            if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
        }
        write(out, piece);
    }
    return finish_text_transformation(context, std::move(out), success, unchanged);
}

TransformOutcome transform_text_trim(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    return finish_text_transformation(context, std::string(trim_unicode_whitespace(context.text)),
                                      "Trimmed whitespace.", "No leading or trailing whitespace found.");
}

TransformOutcome transform_text_trim_trailing_whitespace(TransformContext& context) {
    return rewrite_pieces(
        context, context.text.size(),
        [](std::string& out, const LinePiece& piece) {
            out.append(trim_end(piece.content));
            out.append(piece.ending);
        },
        "Trimmed trailing whitespace.", "No trailing whitespace found.");
}

TransformOutcome transform_text_collapse_blank_lines(TransformContext& context) {
    // A whole input that is blank and has no final LF leaves nothing, not even one empty line.
    if (!ends_with_lf(context.text) && is_blank(context.text)) {
        if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
        return finish_text_transformation(context, std::string(), "Collapsed blank lines.",
                                          "No repeated blank lines found.");
    }
    bool previous_blank = false;
    return rewrite_pieces(
        context, context.text.size(),
        [&](std::string& out, const LinePiece& piece) {
            if (!is_blank(piece.content)) {
                out.append(piece.content);
                out.append(piece.ending);
                previous_blank = false;
            } else if (!previous_blank) {
                out.append(piece.ending);
                previous_blank = true;
            }
        },
        "Collapsed blank lines.", "No repeated blank lines found.");
}

TransformOutcome transform_text_markdown_quote(TransformContext& context) {
    return rewrite_pieces(
        context, context.text.size() + context.text.size() / 20 + 2,
        [](std::string& out, const LinePiece& piece) {
            out.append("> ");
            out.append(piece.content);
            out.append(piece.ending);
        },
        "Added Markdown block-quote prefix.", "Lines already start with \">\".");
}

TransformOutcome transform_text_collapse_lines(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (i % kBytesPerCheck == 0) {
            if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
        }
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(' ');
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return finish_text_transformation(context, std::move(out), "Collapsed lines into one.",
                                      "Text is already on one line.");
}

TransformOutcome transform_text_reverse_lines(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::vector<std::string_view> lines;
    if (!collect_plain_lines(context, lines)) return TransformOutcome::failure(std::string(kCancelledMessage));
    std::reverse(lines.begin(), lines.end());
    return finish_text_transformation(context, join_plain_lines(lines, context.text), "Reversed line order.",
                                      "Text is already reversed.");
}

// Eight bytes of a line from `depth` on, big-endian and padded with zeros, so that comparing keys
// compares those bytes.
std::uint64_t digit_at(std::string_view line, std::size_t depth) {
    unsigned char bytes[8] = {};
    if (depth < line.size()) std::memcpy(bytes, line.data() + depth, std::min<std::size_t>(line.size() - depth, 8));
    std::uint64_t key = 0;
    for (unsigned char b : bytes) key = (key << 8) | b;
    return key;
}

struct SortKey {
    std::uint64_t digit;  // eight bytes from the current depth
    std::uint32_t rest;   // bytes left from the depth on, at most 9 (9: more than eight)
    std::uint32_t index;
};

bool operator<(const SortKey& a, const SortKey& b) {
    // Equal digits with fewer bytes left mean a prefix, which comes first.
    return a.digit != b.digit ? a.digit < b.digit : a.rest < b.rest;
}

// Sorts keys by the lines' bytes from `depth` on: eight bytes at a time, so most comparisons stay
// inside one compact array; only runs that share all eight bytes and go on are sorted again deeper.
void sort_from_depth(std::vector<SortKey>& keys, std::size_t begin, std::size_t end, std::size_t depth,
                     const std::vector<std::string_view>& lines) {
    for (std::size_t i = begin; i < end; ++i) {
        const std::string_view line = lines[keys[i].index];
        keys[i].digit = digit_at(line, depth);
        keys[i].rest = static_cast<std::uint32_t>(std::min<std::size_t>(line.size() - std::min(line.size(), depth), 9));
    }
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.begin() + static_cast<std::ptrdiff_t>(end));
    for (std::size_t run = begin; run < end;) {
        std::size_t next = run + 1;
        while (next < end && keys[next].digit == keys[run].digit && keys[next].rest == keys[run].rest) ++next;
        if (next - run > 1 && keys[run].rest > 8) {
            // Step over whatever the whole run shares, so identical or long-alike lines cost one pass.
            const std::size_t deeper = depth + 8;
            const std::string_view first = lines[keys[run].index];
            std::size_t common = first.size() - deeper;
            bool same_length = true;
            for (std::size_t k = run + 1; k < next && common > 0; ++k) {
                const std::string_view line = lines[keys[k].index];
                same_length = same_length && line.size() == first.size();
                const std::size_t limit = std::min(common, line.size() - deeper);
                if (std::memcmp(first.data() + deeper, line.data() + deeper, limit) == 0) {
                    common = limit;
                } else {
                    common = static_cast<std::size_t>(
                        std::mismatch(first.begin() + deeper, first.begin() + deeper + limit, line.begin() + deeper).first -
                        (first.begin() + deeper));
                }
            }
            const bool identical = same_length && common == first.size() - deeper;
            if (!identical) sort_from_depth(keys, run, next, deeper + common, lines);
        }
        run = next;
    }
}

// Keys of all lines in order. Many lines are cut into buckets of disjoint ranges of their first eight
// bytes, chosen from a sample, which threads sort side by side; the buckets then need no merging.
std::vector<SortKey> sort_keys(const std::vector<std::string_view>& lines) {
    const std::size_t n = lines.size();
    const std::size_t threads = actions::slice_count(n, kParallelLines);
    std::vector<SortKey> keys(n);
    if (threads < 2) {
        for (std::size_t i = 0; i < n; ++i) keys[i].index = static_cast<std::uint32_t>(i);
        sort_from_depth(keys, 0, n, 0, lines);
        return keys;
    }
    constexpr std::size_t kSample = 1024;
    std::vector<std::uint64_t> sample(kSample);
    for (std::size_t i = 0; i < kSample; ++i) sample[i] = digit_at(lines[i * n / kSample], 0);
    std::sort(sample.begin(), sample.end());
    std::vector<std::uint64_t> splitters;
    for (std::size_t b = 1; b < threads; ++b) splitters.push_back(sample[b * kSample / threads]);
    splitters.erase(std::unique(splitters.begin(), splitters.end()), splitters.end());

    // A key's bucket is the number of splitters at or below its first digit.
    std::vector<std::uint32_t> bucket_of(n);
    std::vector<std::size_t> start(splitters.size() + 2, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t digit = digit_at(lines[i], 0);
        bucket_of[i] = static_cast<std::uint32_t>(std::upper_bound(splitters.begin(), splitters.end(), digit) -
                                                  splitters.begin());
        ++start[bucket_of[i] + 1];
    }
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < n; ++i) keys[fill[bucket_of[i]]++].index = static_cast<std::uint32_t>(i);

    const std::size_t buckets = start.size() - 1;
    actions::run_slices(buckets, buckets, [&](std::size_t b, std::size_t, std::size_t) {
        sort_from_depth(keys, start[b], start[b + 1], 0, lines);
    });
    return keys;
}

TransformOutcome transform_text_sort_lines(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::vector<std::string_view> lines;
    if (!collect_plain_lines(context, lines)) return TransformOutcome::failure(std::string(kCancelledMessage));
    // Byte order is code-point order for UTF-8: case-sensitive, no locale.
    const std::vector<SortKey> keys = sort_keys(lines);
    std::vector<std::string_view> sorted(lines.size());
    for (std::size_t i = 0; i < keys.size(); ++i) sorted[i] = lines[keys[i].index];
    return finish_text_transformation(context, join_plain_lines(sorted, context.text), "Sorted lines.",
                                      "Lines are already sorted.");
}

TransformOutcome transform_text_remove_duplicate_lines(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    auto result = actions::remove_duplicate_lines(context.text, [&] { return context.is_cancelled(); });
    if (!result.ok()) return TransformOutcome::failure(result.error());
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::size_t removed = result.value().removed;
    const std::string success =
        "Removed " + std::to_string(removed) + (removed == 1 ? " duplicate line." : " duplicate lines.");
    return choose_outcome_message(context.text, std::move(result.value().text), success,
                                  "No duplicate lines found.");
}

TransformOutcome transform_text_reverse_string(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view text = context.text;
    std::string out;
    out.reserve(text.size());
    if (!text.empty()) {
        // Walking the cluster boundaries from the end writes the clusters in reverse order directly,
        // with no list of boundaries as long as the text.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> clusters(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status)) clusters->setText(utext, status);
        if (U_SUCCESS(status)) {
            std::size_t end = static_cast<std::size_t>(clusters->last());
            std::size_t count = 0;
            for (int32_t start = clusters->previous(); start != icu::BreakIterator::DONE; start = clusters->previous()) {
                if (++count % kBytesPerCheck == 0 && context.is_cancelled()) break;
                out.append(text.substr(static_cast<std::size_t>(start), end - static_cast<std::size_t>(start)));
                end = static_cast<std::size_t>(start);
            }
        }
        utext_close(utext);
        // Only missing ICU data gets here; the text then stays whole rather than being cut apart.
        if (U_FAILURE(status)) out.assign(text);
    }
    return finish_text_transformation(context, std::move(out), "Reversed string.", "Text is already reversed.");
}

}  // namespace

void register_line_actions(ActionTable& table) {
    table.add(TransformAction::text_trim, &transform_text_trim);
    table.add(TransformAction::text_trim_trailing_whitespace, &transform_text_trim_trailing_whitespace);
    table.add(TransformAction::text_collapse_blank_lines, &transform_text_collapse_blank_lines);
    table.add(TransformAction::text_collapse_lines, &transform_text_collapse_lines);
    table.add(TransformAction::text_reverse_lines, &transform_text_reverse_lines);
    table.add(TransformAction::text_sort_lines, &transform_text_sort_lines);
    table.add(TransformAction::text_remove_duplicate_lines, &transform_text_remove_duplicate_lines);
    table.add(TransformAction::text_markdown_quote, &transform_text_markdown_quote);
    table.add(TransformAction::text_reverse_string, &transform_text_reverse_string);
}

}  // namespace vornalith::transform
