#include "extractors.h"
namespace vornalith::langnaming {
RawName name_from_json_text(std::string_view) { return std::nullopt; }
RawName name_from_jsonl(std::string_view) { return std::nullopt; }
}
