#include "extractors.h"
namespace vornalith::langnaming {
RawName name_from_markup(std::string_view) { return std::nullopt; }
RawName name_from_html(std::string_view) { return std::nullopt; }
}
