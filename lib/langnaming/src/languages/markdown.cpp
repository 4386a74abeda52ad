#include "extractors.h"
namespace vornalith::langnaming {
RawName name_from_markdown(std::string_view) { return std::nullopt; }
}
