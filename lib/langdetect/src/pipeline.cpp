#include "langdetect/langdetect.h"

namespace vornalith::langdetect {

std::optional<std::string> detect_text_language(std::string_view, std::optional<std::string_view>) {
    return std::nullopt;
}

std::optional<std::string> detect_by_filename(std::string_view) { return std::nullopt; }

}  // namespace vornalith::langdetect
