#include "extractors.h"
namespace vornalith::langnaming {
RawName name_from_toml(std::string_view) { return std::nullopt; }
}
