// The stages of content detection, for callers and tests that need them one by one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/regex.h"

namespace vornalith::langdetect {

// Only this many bytes of a content are examined (cut back to a character boundary).
inline constexpr std::size_t kDetectionCap = 50'000;

struct PreparedText {
    std::string_view text;   // capped, without a leading UTF-8 BOM, trimmed
    bool truncated = false;  // the content was longer than the cap
};

PreparedText prepare_text(std::string_view content);

struct InterpreterRule {
    text::Regex pattern;
    std::string_view id;
};
const std::vector<InterpreterRule>& interpreter_rules();

// The language named by a "#!" first line of a prepared text, or nothing.
std::optional<std::string_view> interpreter_language(std::string_view text);

// Identifiers of the early and late detector lists, in the order they run.
std::vector<std::string_view> early_detector_order();
std::vector<std::string_view> late_detector_order();

// Steps after the file name: interpreter line, early detectors, family scores, late detectors, scoring.
std::optional<std::string> detect_prepared(const PreparedText& prepared);

}  // namespace vornalith::langdetect
