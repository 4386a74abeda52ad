// Prose: an e-mail is named by its subject or first body line, a prompt by the role and task it
// states, and any other text by its best key phrase.
#include <unicode/uchar.h>

#include <algorithm>

#include "extractors.h"
#include "languages/scan.h"
#include "text/unicode.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;
using ProseName = std::optional<std::pair<std::string, NameSuffixKind>>;

// Sorts free text into e-mail, prompt or general prose and names it accordingly. The text is split
// into lines once, and these views feed the e-mail test and then a points score for prompts. Each
// kind has its own extraction, and a kind that yields no name hands the text on to the next, with
// key phrases as the last resort. The result carries a suffix kind that tells the caller which
// path produced the name.
constexpr std::size_t kEmailScanLines = 15;
// Both this limit and the prompt head are in bytes and are moved back to a character boundary
// before cutting.
constexpr std::size_t kBodyLineLimit = 80;
constexpr std::size_t kPromptHeadBytes = 200;
constexpr std::size_t kPromptTaskLines = 10;
// A role line reaches this alone with 3 points. A task verb with 2 needs support: "Summarize this
// in JSON" gets 2 for the verb and 1 for the format.
constexpr int kPromptThreshold = 3;

const Regex& email_header() {
    static const Regex re = Regex::must(R"((?i)^(Subject|From|To|Date|CC|BCC)\s*:)");
    return re;
}

const Regex& email_greeting() {
    static const Regex re = Regex::must(R"((?i)^(Dear|Hi|Hello|Hey)\s+[A-Za-z])");
    return re;
}

// Two header lines near the top are enough. Otherwise a greeting in the first three lines must be
// backed by a sign-off or closing phrase somewhere in the text, since a greeting alone also opens
// chats and notes.
bool reads_as_email(const std::vector<std::string_view>& lines) {
    static const Regex sign_off = Regex::must(
        R"((?i)^(Best\b|Regards|Thanks|Sincerely|Cheers|Kind regards|Best regards|Thank you|Warm regards|Many thanks))");
    static const Regex closing = Regex::must(
        R"((?i)(let\s+me\s+know|please\s+(?:advise|let\s+me\s+know|confirm|reply)|looking\s+forward|feel\s+free\s+to|do\s+not\s+hesitate|any\s+questions\b))");
    std::size_t headers = 0;
    for (std::size_t i = 0; i < lines.size() && i < kEmailScanLines; ++i) {
        if (email_header().is_match(trim_space(lines[i]))) ++headers;
    }
    if (headers >= 2) return true;
    bool greeting = false;
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
        greeting = greeting || email_greeting().is_match(trim_space(lines[i]));
    }
    if (!greeting) return false;
    return std::any_of(lines.begin(), lines.end(), [&](std::string_view line) {
        // The sign-off pattern is anchored to the line start and needs trimmed text; the closing
        // phrase may stand anywhere in the line.
        return sign_off.is_match(trim_space(line)) || closing.is_match(line);
    });
}

// Removes matches of an anchored pattern from the start until none is left.
std::string_view strip_repeatedly(std::string_view text, const Regex& prefix) {
    while (true) {
        auto m = prefix.find(text);
        // An empty match would remove nothing and loop forever, so it ends the stripping. The
        // pattern must be anchored, because everything up to the end of the match is cut off.
        if (!m || m->end == 0) return text;
        text = trim_space(text.substr(m->end));
    }
}

// "Re: Fwd: [EXT] Quarterly numbers" gives "Quarterly numbers". Reply prefixes go first, then
// bracketed tags, so a prefix behind a tag stays.
std::optional<std::string> email_subject(const std::vector<std::string_view>& lines) {
    static const Regex subject_line = Regex::must(R"((?i)^Subject\s*:\s*(.*)$)");
    static const Regex reply_prefix = Regex::must(R"((?i)^(Re|Fwd|FW|Fw|RE)\s*:\s*)");
    static const Regex subject_tag = Regex::must(R"(^\[.*?\]\s*)");
    for (std::size_t i = 0; i < lines.size() && i < kEmailScanLines; ++i) {
        auto c = subject_line.captures(trim_space(lines[i]));
        if (!c) continue;
        std::string_view subject = trim_space(c->str(1));
        subject = strip_repeatedly(strip_repeatedly(subject, reply_prefix), subject_tag);
        // The first subject line decides. One that holds only "Re:" ends up empty, and the caller
        // turns to the body.
        if (subject.empty()) return std::nullopt;
        return std::string(subject);
    }
    return std::nullopt;
}

// Takes the first line that is not blank, a header or a greeting. A text made only of such lines
// gives nothing.
std::optional<std::string> email_body_line(const std::vector<std::string_view>& lines) {
    for (std::string_view raw : lines) {
        std::string_view line = trim_space(raw);
        if (line.empty() || email_header().is_match(line) || email_greeting().is_match(line)) continue;
        return std::string(line.substr(0, text::floor_char_boundary(line, kBodyLineLimit)));
    }
    return std::nullopt;
}

// Points add up to at most 9. The verb counts only near the start, where a prompt states its task,
// while placeholders, format hints and lists count anywhere. The role is looked for in the first
// line alone.
int prompt_score(std::string_view content, std::string_view first_line) {
    static const Regex role_line = Regex::must(R"((?i)^(You are|Act as|System\s*:|User\s*:|Assistant\s*:))");
    static const Regex verb = Regex::must(
        R"((?i)\b(Write|Generate|Create|Summarize|Translate|Compare|Explain|Analyze|Review|Design|Build|Implement)\b)");
    static const Regex placeholder = Regex::must(R"(\{\{?\w+\}?\})");
    static const Regex format_hint =
        Regex::must(R"((?i)(Respond in|Format as|Output as|in JSON|in markdown|in yaml))");
    static const Regex list_item = Regex::must(R"((?m)^\s*(\d+\.|[-*])\s+\S)");
    std::string_view head = content.substr(0, text::floor_char_boundary(content, kPromptHeadBytes));
    int score = 0;
    if (role_line.is_match(first_line)) score += 3;
    if (verb.is_match(head)) score += 2;
    if (placeholder.is_match(content)) score += 2;
    if (format_hint.is_match(content)) score += 1;
    // One or two list items are common in plain prose, so three are needed for the point.
    if (list_item.count(content, 3) >= 3) score += 1;
    return score;
}

// The phrase up to its first line break, comma, full stop or semicolon; five words at most.
std::string clean_prompt_phrase(std::string_view phrase) {
    std::string_view rest = phrase.substr(0, phrase.find_first_of("\n,.;"));
    std::string out;
    std::size_t words = 0;
    std::size_t i = 0;
    while (i < rest.size() && words < 5) {
        std::size_t start = i;
        while (i < rest.size()) {
            std::size_t next = i;
            // The decoder moves next and not i, so i still stands on the white space when the word
            // ends and the slice leaves it out.
            if (u_isUWhiteSpace(static_cast<UChar32>(text::next_code_point(rest, next)))) break;
            i = next;
        }
        if (i > start) {
            if (!out.empty()) out += ' ';
            out += rest.substr(start, i - start);
            ++words;
        }
        // Steps over one white-space character. In a run of them the next round finds an empty
        // word, which is neither added nor counted.
        if (i < rest.size()) text::next_code_point(rest, i);
    }
    return out;
}

// The first task of its kind among the first lines: the verb as written and its cleaned object.
std::optional<std::string> prompt_task(const std::vector<std::string_view>& lines, const Regex& task) {
    for (std::size_t i = 0; i < lines.size() && i < kPromptTaskLines; ++i) {
        // The pattern must have the verb as group 1 and its object as group 2. A line whose object
        // cleans to nothing is passed over and the next line is tried.
        auto c = task.captures(trim_space(lines[i]));
        if (!c) continue;
        std::string object = clean_prompt_phrase(trim_space(c->str(2)));
        if (!object.empty()) return std::string(c->str(1)) + " " + object;
    }
    return std::nullopt;
}

// "You are a pirate. Write a poem about rum" gives the role pirate, cut at the full stop, and the
// task Write poem about rum, joined as "pirate Write poem about rum". A role without a creation
// task stands alone; analysis verbs are tried only when there is neither.
std::optional<std::string> prompt_name(const std::vector<std::string_view>& lines, std::string_view first_line) {
    static const Regex you_are = Regex::must(R"((?i)^You are (?:a |an )?(.+))");
    static const Regex act_as = Regex::must(R"((?i)^Act as (?:a |an )?(.+))");
    static const Regex creation = Regex::must(R"((?i)\b(Write|Create|Generate)\s+(?:a |an |the )?(.+))");
    static const Regex analysis =
        Regex::must(R"((?i)\b(Translate|Summarize|Compare|Explain|Analyze|Review)\s+(?:the |this |a |an )?(.+))");

    std::string role;
    auto role_match = you_are.captures(first_line);
    if (!role_match) role_match = act_as.captures(first_line);
    if (role_match) role = clean_prompt_phrase(trim_space(role_match->str(1)));
    auto create = prompt_task(lines, creation);
    if (!role.empty()) return create ? role + " " + *create : role;
    if (create) return create;
    return prompt_task(lines, analysis);
}

}  // namespace

// A text that looks like an e-mail but has no usable subject or body line is still scored as a
// prompt, and a prompt without a role or task still goes to key phrases. Blank text is turned away
// first, so the steps below have something to read.
ProseName name_from_prose(std::string_view capped) {
    if (trim_space(capped).empty()) return std::nullopt;
    std::vector<std::string_view> lines = split_lines(capped);
    if (reads_as_email(lines)) {
        if (auto subject = email_subject(lines)) return std::pair{*subject, NameSuffixKind::Email};
        if (auto body = email_body_line(lines)) return std::pair{*body, NameSuffixKind::Email};
    }
    // Only the very first line counts, so a text that opens with a blank line gets no points for a
    // role.
    std::string_view first_line = lines.empty() ? std::string_view() : trim_space(lines[0]);
    if (prompt_score(capped, first_line) >= kPromptThreshold) {
        if (auto name = prompt_name(lines, first_line)) return std::pair{*name, NameSuffixKind::Prompt};
    }
    if (auto keywords = extract_keywords(capped)) return std::pair{*keywords, NameSuffixKind::None};
    return std::nullopt;
}

// Drops the suffix kind for callers that want just the name. The string can be moved out because
// the pair is a local about to be destroyed.
RawName prose_extractor(std::string_view capped) {
    if (auto name = name_from_prose(capped)) return std::move(name->first);
    return std::nullopt;
}

}  // namespace vornalith::langnaming
