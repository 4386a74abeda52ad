// Indentation of the formatting actions: the page's choice, its resolution and detection from text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornalith::transform {

struct TransformationParams;

// The page's indentation choice: mode "tab", "spaces" or "detect" (compared exactly), optional width.
struct IndentConfig {
    std::string indent_mode;
    std::optional<std::uint32_t> indent_size;
};

struct ResolvedIndent {
    bool use_tabs = false;
    std::uint32_t width = 2;  // 1..kMaxIndentWidth

    bool operator==(const ResolvedIndent&) const = default;
};

// A wider level only makes formatting output explode (one line of a million spaces), so widths are
// clamped to 1..16 whether requested or detected.
inline constexpr std::uint32_t kMaxIndentWidth = 16;

// Spaces of width 2 without parameters; "tab" / "spaces" with the given width (else 2); "detect"
// from `text`; any other mode spaces of width 2.
ResolvedIndent resolve_indent_style(const TransformationParams* params, std::string_view text);

// Tabs (width 1) when tab-indented lines are at least as many as space-indented ones, else spaces
// with the most frequent indentation increase; reads at most the first 1,000 lines.
ResolvedIndent detect_indent(std::string_view text);

}  // namespace vornalith::transform
