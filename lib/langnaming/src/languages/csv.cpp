#include "extractors.h"
namespace vornalith::langnaming {
RawName name_from_csv_header(std::string_view) { return std::nullopt; }
}
