#pragma once

#include <nlohmann/json.hpp>

namespace vornalith {

// Ordered, so that answers keep the field order of their records.
using Json = nlohmann::ordered_json;

}  // namespace vornalith
