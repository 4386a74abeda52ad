#include "extractors.h"
namespace vornalith::langnaming {
RawName name_from_yaml(std::string_view) { return std::nullopt; }
}
