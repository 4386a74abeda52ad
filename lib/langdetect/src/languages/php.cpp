/*
 * Accepts a long open tag at the start of some line, or a short tag at the start of the text with
 * an assignment or echo somewhere in it.
 */
#include "langdetect/detectors.h"
#include "text/regex.h"

namespace vornalith::langdetect {

using text::Regex;

bool looks_like_php(std::string_view text, bool) {
    static const Regex open_tag_line = Regex::must(R"((?m)^<\?php\b)");
    static const Regex assignment = Regex::must(R"(\$\w+\s*=)");
    static const Regex echo = Regex::must(R"(\becho\s)");
    if (open_tag_line.is_match(text)) return true;
    // An XML declaration also opens with "<?".
    if (text.starts_with("<?") && !text.starts_with("<?xml")) return assignment.is_match(text) || echo.is_match(text);
    return false;
}

}  // namespace vornalith::langdetect
