// URL helpers shared by the sanitiser, the image loader and the link policy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornalith::markdown {

// What a browser does to an attribute value before it looks for a scheme: leading and trailing C0
// controls and spaces trimmed, every ASCII tab, LF and CR removed.
std::string clean_url(std::string_view value);

// The scheme of a cleaned URL in lower case, or nothing for a relative reference.
std::optional<std::string> url_scheme(std::string_view cleaned);

// True for absolute URLs of ftp, http, https, mailto or tel, and for relative references.
bool is_allowed_preview_url(std::string_view value);

// "%" with two hexadecimal digits becomes that byte; any other "%" stays.
std::string percent_decode(std::string_view text);

// Controls (C0, DEL, C1, NUL included) and the bidirectional marks, embeddings, overrides and
// isolates that can make a shown name differ from the real one. Invalid UTF-8 counts as unsafe.
bool has_unsafe_display_characters(std::string_view utf8);

}  // namespace vornalith::markdown
