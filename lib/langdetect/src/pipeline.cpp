/*
 * Names the language of a text by trying methods in turn and stopping at the first answer: file
 * name, shebang line, early detectors, late detectors, then scoring among candidate families. The
 * detectors and shebang rules are read from the language table on first use and kept in
 * function-local statics. Feature and family work is put off until the early detectors have
 * failed, because the late ones depend on it. An empty optional means that no step was confident.
 */
#include <algorithm>
#include <vector>

#include "langdetect/builtin_pattern.h"
#include "langdetect/features.h"
#include "langdetect/langdetect.h"
#include "langdetect/language_table.h"
#include "langdetect/line_views.h"
#include "langdetect/pipeline.h"
#include "langdetect/scoring.h"
#include "text/unicode.h"

namespace vornalith::langdetect {

namespace {

struct EarlyDetector {
    std::string_view id;
    CustomDetector detect;
    std::uint8_t priority;
};

// `families` and `also_asked_for` are both used to decide whether the detector runs. The spans and
// the id borrow their storage, which has to last as long as the static list holding them.
struct LateDetector {
    std::string_view id;
    CustomDetector detect;
    std::uint8_t priority;
    std::span<const LanguageFamily> families;
    std::span<const LanguageFamily> also_asked_for;
};

template <class Entry>
std::vector<Entry> by_priority(std::vector<Entry> entries) {
    // Lower numbers run first. The sort is stable, so detectors of equal priority keep their
    // language table order, and reordering the table can change which of them wins.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
    return entries;
}

const std::vector<EarlyDetector>& early_detectors() {
    static const std::vector<EarlyDetector> list = [] {
        std::vector<EarlyDetector> out;
        for (const auto& def : build_language_table()) {
            // A priority of 70 or less puts a detector here, where it runs ungated; 71 and up goes
            // to late_detectors. The two conditions must stay complementary, or a detector would
            // run twice or be lost.
            if (def.detector && def.detector->priority <= 70) {
                out.push_back({def.id, def.detector->detect, def.detector->priority});
            }
        }
        return by_priority(std::move(out));
    }();
    return list;
}

const std::vector<LateDetector>& late_detectors() {
    static const std::vector<LateDetector> list = [] {
        std::vector<LateDetector> out;
        for (const auto& def : build_language_table()) {
            if (def.detector && def.detector->priority > 70) {
                out.push_back({def.id, def.detector->detect, def.detector->priority, def.families,
                               def.detector->also_asked_for});
            }
        }
        return by_priority(std::move(out));
    }();
    return list;
}

bool gated_in(const LateDetector& d, const std::vector<LanguageFamily>& candidates) {
    // No candidates means the families are unknown, not excluded, so every late detector gets its
    // turn.
    if (candidates.empty()) return true;
    const auto candidate = [&](LanguageFamily f) {
        return std::find(candidates.begin(), candidates.end(), f) != candidates.end();
    };
    return std::any_of(d.families.begin(), d.families.end(), candidate) ||
           std::any_of(d.also_asked_for.begin(), d.also_asked_for.end(), candidate);
}

}  // namespace

// Holds one rule per pattern, so a language with several patterns appears several times. Rules
// stay in table order, which decides the winner when more than one matches.
const std::vector<InterpreterRule>& interpreter_rules() {
    static const std::vector<InterpreterRule> rules = [] {
        std::vector<InterpreterRule> out;
        for (const auto& def : build_language_table()) {
            for (auto p : def.interpreter_patterns) {
                out.push_back({compile_builtin_pattern(def.id, p, "bad shebang pattern"), def.id});
            }
        }
        return out;
    }();
    return rules;
}

std::vector<std::string_view> early_detector_order() {
    std::vector<std::string_view> out;
    for (const auto& d : early_detectors()) out.push_back(d.id);
    return out;
}

std::vector<std::string_view> late_detector_order() {
    std::vector<std::string_view> out;
    for (const auto& d : late_detectors()) out.push_back(d.id);
    return out;
}

PreparedText prepare_text(std::string_view content) {
    PreparedText p;
    p.truncated = content.size() > kDetectionCap;
    // Cutting at a character boundary keeps the cap from leaving half of a UTF-8 sequence at the
    // end.
    std::string_view kept = content.substr(0, text::floor_char_boundary(content, kDetectionCap));
    // The byte order mark is not white space, so trim would leave it in place and defeat the tests
    // that look at the first characters.
    if (kept.starts_with("\xEF\xBB\xBF")) kept.remove_prefix(3);
    p.text = trim(kept);
    return p;
}

std::optional<std::string_view> interpreter_language(std::string_view text) {
    // Without a newline, find returns npos and the whole text is taken as the first line.
    std::string_view first = text.substr(0, text.find('\n'));
    if (first.size() < 2 || !first.starts_with("#!")) return std::nullopt;
    first = trim(first);
    for (const auto& rule : interpreter_rules()) {
        if (rule.pattern.is_match(first)) return rule.id;
    }
    return std::nullopt;
}

std::optional<std::string> detect_prepared(const PreparedText& prepared) {
    const std::string_view text = prepared.text;
    // Content that is not blank can still arrive empty here, when everything up to the cap is
    // white space.
    if (text.empty()) return std::nullopt;
    if (auto id = interpreter_language(text)) return std::string(*id);
    for (const auto& d : early_detectors()) {
        if (d.detect(text, prepared.truncated)) return std::string(d.id);
    }
    const auto lines = non_empty_lines(text);
    const auto candidates = candidate_families(family_scores(compute_text_features(text, lines)));
    for (const auto& d : late_detectors()) {
        if (gated_in(d, candidates) && d.detect(text, prepared.truncated)) return std::string(d.id);
    }
    // Empty candidates let all late detectors run above, but leave the scorer nothing to choose
    // from.
    if (candidates.empty()) return std::nullopt;
    const auto scores = score_languages(text, candidates);
    if (scores.empty()) return std::nullopt;
    if (auto id = pick_top_language(scores)) return canonical_language_id(*id);
    return std::nullopt;
}

std::optional<std::string> detect_text_language(std::string_view content, std::optional<std::string_view> file_name) {
    // A recognised file name wins without a look at the content, even when the content is blank.
    if (file_name) {
        if (auto id = language_from_file_name(*file_name)) return id;
    }
    if (trim(content).empty()) return std::nullopt;
    return detect_prepared(prepare_text(content));
}

}  // namespace vornalith::langdetect
