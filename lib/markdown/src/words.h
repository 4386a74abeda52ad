// Unicode white space as the writer and the srcset filter split at it.
#pragma once

#include <string_view>

namespace vornalith::markdown {

// The first piece of `text` split at Unicode white space; empty when there is none.
std::string_view first_unicode_word(std::string_view text);

}  // namespace vornalith::markdown
