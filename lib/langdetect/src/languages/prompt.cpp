/*
 * Scores a text for the marks of an instruction to a language model and accepts it from 4 points.
 * A role phrase, a chat token or two chat labels reach that alone, while the weaker marks have to
 * add up. Nested keys laid out as in YAML take points away, so that configuration which quotes a
 * prompt is held back.
 */
#include "langdetect/detectors.h"
#include "text/regex.h"
#include "text/unicode.h"

namespace vornalith::langdetect {

using text::Regex;

namespace {

struct PromptPatterns {
    Regex role = Regex::must(
        R"((?mi)^(You\s+are\s+(a|an)\s+|Act\s+as\s+(a|an)?\s*|You'?\s*re\s+(a|an)\s+|Pretend\s+you\s+are|Imagine\s+you\s+are|I\s+want\s+you\s+to\s+(act\s+as|be|become)))");
    Regex chat_labels = Regex::must(R"((?mi)^\s*(System|User|Assistant|Human|AI)\s*:)");
    Regex chat_tokens = Regex::must(R"(<\|(system|user|assistant|im_start|im_end)\|>)");
    Regex template_variables = Regex::must(R"(\{\{[a-zA-Z_]\w*\}\})");
    Regex section_labels = Regex::must(
        R"((?mi)^(Context|Instructions|Rules|Constraints|Guidelines|Requirements|Examples?|Background|Objective|Goal|Task|Persona|Tone|Style|Format)\s*:)");
    Regex output_format = Regex::must(
        R"((?mi)(Respond\s+in|Format\s+(as|the\s+output)|Output\s+(as|in|format)|Return\s+(as|in)|in\s+JSON\b|in\s+(?:markdown|yaml|XML|CSV|plain\s+text)\b|as\s+(?:a\s+)?(?:JSON|markdown|yaml|XML|CSV|plain\s+text|numbered\s+list|bullet)\b))");
    Regex numbered_steps = Regex::must(R"((?m)^\s*\d+\.\s+\S)");
    Regex imperatives = Regex::must(
        R"((?mi)(Do\s+not|Don'?\s*t|Never|Always|Make\s+sure|Ensure|You\s+must|You\s+should|Be\s+sure\s+to|Remember\s+to))");
    Regex example_labels = Regex::must(R"((?mi)^(Example|Sample)\s*\d*\s*:)");
    Regex io_labels = Regex::must(R"((?mi)^(Input|Output|Expected\s+(?:output|result))\s*:)");
    Regex task_verb = Regex::must(
        R"((?mi)^(Write|Generate|Create|Summarize|Translate|Explain|Analyze|Review|Design|Implement|Rewrite|Describe|List|Provide|Convert|Extract|Classify|Evaluate|Compose|Draft|Outline)\s+(a|an|the|\w+))");
    Regex indented_keys = Regex::must(R"((?m)^  [a-z_]\w*:\s+\S)");
    Regex indented_list_keys = Regex::must(R"((?m)^\s+- [a-z_]\w*:\s+)");
};

}  // namespace

bool looks_like_prompt(std::string_view text, bool) {
    static const PromptPatterns p;
    if (text.size() < 40 || text.starts_with('<') || text.starts_with('[') || text.starts_with('{')) return false;
    int score = 0;
    if (p.role.is_match(text)) score += 5;
    const auto labels = p.chat_labels.count(text, 4);
    // One label gives 2 and needs support; two give 4.
    score += labels >= 2 ? 4 : labels == 1 ? 2 : 0;
    if (p.chat_tokens.is_match(text)) score += 5;
    const auto variables = p.template_variables.count(text, 3);
    score += variables >= 2 ? 3 : variables == 1 ? 1 : 0;
    const auto sections = p.section_labels.count(text, 4);
    score += sections >= 2 ? 3 : sections == 1 ? 1 : 0;
    if (p.output_format.is_match(text)) score += 2;
    const auto steps = p.numbered_steps.count(text, 5);
    // Three steps count on their own, fewer only beside a section label. One step under "Rules:"
    // gives 1 + 2 = 3, still a point short.
    if (steps >= 3 || (steps >= 1 && sections >= 1)) score += 2;
    if (p.imperatives.is_match(text)) score += 1;
    if (p.example_labels.is_match(text)) score += 2;
    // A single input or output label earns nothing, as the pair is what marks an example.
    if (p.io_labels.count(text, 3) >= 2) score += 2;
    // The verb may start any line, but only within the first 300 bytes; the cut is moved to a
    // character boundary so that no UTF-8 sequence is split.
    if (p.task_verb.is_match(text.substr(0, text::floor_char_boundary(text, 300)))) score += 2;
    // A role phrase over three keys indented by two blanks falls from 5 to 2 and fails.
    if (p.indented_keys.count(text, 4) >= 3) score -= 3;
    if (p.indented_list_keys.count(text, 3) >= 2) score -= 3;
    return score >= 4;
}

}  // namespace vornalith::langdetect
