// UTF-8 validation of whole documents (up to 200 MB), vectorised where the processor allows.
#pragma once

#include <string_view>

namespace vornalith {

bool is_valid_utf8_document(std::string_view bytes);

}  // namespace vornalith
