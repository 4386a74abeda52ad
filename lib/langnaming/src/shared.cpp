/*
 * Turns the names that namers find into finished file stems. A namer collects weighted candidates
 * for a ranking function, or runs patterns through first_capture_name, and one name comes out.
 * finalize_suggested_name passes it to slugify_name, which splits words, lower-cases them, drops
 * repeats and shortens the result, and then adds the suffix. timestamp_name builds a stem from the
 * clock instead and skips those steps.
 */
#include "shared.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "langnaming/langnaming.h"
#include "text/regex.h"
#include "text/unicode.h"

namespace vornalith::langnaming {

namespace {

constexpr std::array<std::string_view, 17> kGenericNames = {
    "main", "init", "setup", "run",  "start", "new",  "default", "handle",     "index",
    "app",  "mod",  "test",  "tests", "self", "this", "cls",     "definition",
};

// The length is spelled out because the set begins with a NUL; without it the view would end there
// and be empty.
constexpr std::string_view kSlugSeparators{"\0\t\n\r \"#()*,./:;<>?@[\\]_{|}", 26};

// The range test comes before the cast, which would cut U+012F down to 0x2F and take that letter
// for a slash.
bool is_slug_separator(char32_t c) { return c < 0x80 && kSlugSeparators.find(static_cast<char>(c)) != std::string_view::npos; }

void stable_sort_by_weight(std::vector<NameCandidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const NameCandidate& a, const NameCandidate& b) { return a.weight > b.weight; });
}

// Step 2 and 3 of the slug: hyphen between a lower-case and an upper-case letter, separators to "-".
std::string split_words(std::string_view raw) {
    std::string out;
    out.reserve(raw.size() + 8);
    // Becomes false again after a separator or a digit, so my_Name gets a single hyphen and
    // v2Engine gets none.
    bool previous_lower = false;
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t start = i;
        char32_t c = text::next_code_point(raw, i);
        bool upper = u_isUUppercase(static_cast<UChar32>(c));
        // A run of capitals stays whole, since only a step from lower to upper case splits:
        // parseHTTPRequest becomes parse-HTTPRequest.
        if (start > 0 && upper && previous_lower) out.push_back('-');
        previous_lower = u_isULowercase(static_cast<UChar32>(c));
        if (is_slug_separator(c)) {
            out.push_back('-');
        } else {
            out.append(raw.substr(start, i - start));
        }
    }
    return out;
}

}  // namespace

std::string_view trim_space(std::string_view s) { return text::trim_white_space(s); }

std::vector<std::string_view> split_lines(std::string_view s) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t lf = s.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? s.size() : lf;
        std::string_view line = s.substr(start, end - start);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

std::string_view shorten_at_separator(std::string_view s, std::size_t limit, char separator) {
    if (s.size() <= limit) return s;
    std::size_t boundary = text::floor_char_boundary(s, limit);
    std::size_t last = s.substr(0, boundary).rfind(separator);
    // With alpha-beta-gamma-delta and a limit of 18, the last hyphen in reach is at 16 and leaves
    // alpha-beta-gamma. With a limit of 14 it is at 10, too early, so the cut falls inside a word:
    // alpha-beta-gam.
    if (last != std::string_view::npos && last >= 11) return s.substr(0, last);
    return s.substr(0, boundary);
}

bool is_generic_name(std::string_view name) {
    return std::find(kGenericNames.begin(), kGenericNames.end(), name) != kGenericNames.end();
}

std::optional<std::string> rank_candidates(std::vector<NameCandidate>& candidates) {
    stable_sort_by_weight(candidates);
    for (const auto& candidate : candidates) {
        if (!is_generic_name(candidate.name)) return candidate.name;
    }
    return std::nullopt;
}

std::optional<std::string> pick_ranked_name(std::vector<NameCandidate>& candidates,
                                            std::span<const std::string_view> ignore) {
    stable_sort_by_weight(candidates);
    for (const auto& candidate : candidates) {
        if (std::find(ignore.begin(), ignore.end(), candidate.name) == ignore.end()) return candidate.name;
    }
    return std::nullopt;
}

std::optional<std::string> first_capture_name(std::string_view content, std::span<const std::string_view> patterns) {
    // A later pattern runs only if none before it gave a usable name, so list order is the
    // priority; position in the text counts only within one pattern.
    for (std::string_view source : patterns) {
        auto regex = text::Regex::compile(source);
        if (!regex) continue;
        std::optional<std::string> found;
        regex->for_each(
            content,
            [&](const text::Captures& m) {
                std::string_view name = m.str(1);
                if (name.empty() || is_generic_name(name)) return true;
                found = std::string(name);
                return false;
            },
            3);
        if (found) return found;
    }
    return std::nullopt;
}

// For example, "2024_report-Report v2" splits into 2024, report, report and v2; the leading number
// and the repeat go, which leaves report-v2.
std::optional<std::string> slugify_name(std::string_view raw, std::size_t limit) {
    if (trim_space(raw).empty()) return std::nullopt;
    // Words are split before lower-casing because the split relies on the capitals. The pieces
    // below view this string, so it must stay unchanged until the slug is joined.
    std::string lowered = text::to_lower(split_words(raw));

    // Pieces between hyphens: collapses runs, drops the ends, and keeps each word once.
    std::vector<std::string_view> pieces;
    std::string_view rest = lowered;
    while (!rest.empty()) {
        std::size_t dash = rest.find('-');
        std::string_view piece = rest.substr(0, dash);
        if (!piece.empty()) pieces.push_back(piece);
        if (dash == std::string_view::npos) break;
        rest.remove_prefix(dash + 1);
    }
    // A leading run of digits and hyphens goes: whole numeric pieces, then the digits that open the
    // first remaining piece.
    std::size_t first = 0;
    while (first < pieces.size() &&
           std::all_of(pieces[first].begin(), pieces[first].end(), [](char c) { return c >= '0' && c <= '9'; })) {
        ++first;
    }
    std::vector<std::string_view> kept;
    for (std::size_t i = first; i < pieces.size(); ++i) {
        std::string_view piece = pieces[i];
        // Digits are stripped from this one piece: 3dModel becomes d-model, while the 2 in a later
        // v2 stays.
        if (i == first) {
            while (!piece.empty() && piece.front() >= '0' && piece.front() <= '9') piece.remove_prefix(1);
        }
        // Repeats go even when they are not neighbours: to-be-or-not-to-be becomes to-be-or-not.
        if (piece.empty() || std::find(kept.begin(), kept.end(), piece) != kept.end()) continue;
        kept.push_back(piece);
    }
    std::string slug;
    for (std::string_view piece : kept) {
        if (!slug.empty()) slug.push_back('-');
        slug.append(piece);
    }
    // Text made up of digits and separators ends here, such as 12-34.
    if (slug.empty()) return std::nullopt;
    return std::string(shorten_at_separator(slug, limit, '-'));
}

std::optional<std::string> finalize_suggested_name(std::optional<std::string> raw, NameSuffixKind kind) {
    if (!raw) return std::nullopt;
    std::string_view suffix = kind == NameSuffixKind::Email    ? "-email"
                              : kind == NameSuffixKind::Prompt ? "-prompt"
                                                               : "";
    // The suffix length comes off the limit first, so shortening cannot cut the suffix: the slug
    // may take 54 bytes before -email, 53 before -prompt and 60 without a suffix.
    auto slug = slugify_name(*raw, kStemLimit - suffix.size());
    if (!slug) return std::nullopt;
    slug->append(suffix);
    return slug;
}

// Works in UTC to the minute, so two calls within the same minute give the same name.
std::string timestamp_name(std::chrono::system_clock::time_point now) {
    static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
    auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // A time before the epoch counts as the epoch, which keeps a negative count from wrapping to a
    // huge unsigned one.
    std::uint64_t seconds = since_epoch < 0 ? 0 : static_cast<std::uint64_t>(since_epoch);
    std::uint64_t minute = seconds / 60 % 60;
    std::uint64_t hour = seconds / 3600 % 24;
    std::uint64_t days = seconds / 86400;
    auto leap = [](std::uint64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    std::uint64_t year = 1970;
    while (days >= (leap(year) ? 366u : 365u)) {
        days -= leap(year) ? 366 : 365;
        ++year;
    }
    std::array<std::uint64_t, 12> lengths = {31, leap(year) ? 29u : 28u, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // From here days counts from 0 within the year. With 59 left in a leap year, January takes 31
    // and the remaining 28 are fewer than the 29 of February, so the name gets 29-feb.
    std::size_t month = 0;
    while (month < 11 && days >= lengths[month]) days -= lengths[month++];
    auto two = [](std::uint64_t n) { return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; };
    std::string year_text = std::to_string(year);
    if (year_text.size() < 4) year_text.insert(0, 4 - year_text.size(), '0');
    return "jotta-" + two(days + 1) + "-" + std::string(kMonths[month]) + "-" + year_text + "-" + two(hour) + two(minute);
}

}  // namespace vornalith::langnaming
