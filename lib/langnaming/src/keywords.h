// Keyword fallback naming: the best key phrase of a prose text, licence boilerplate left out.
#pragma once

#include <string_view>

namespace vornalith::langnaming {

// False for a licence or copyright line, which says nothing about the text.
bool is_not_license_line(std::string_view line);

}  // namespace vornalith::langnaming
