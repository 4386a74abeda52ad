// Decoding one segment of a compact JSON Web Token (no signature check).
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

#include "transform/actions/text_result.h"

namespace vornalith::transform::actions {

// Base64URL without padding (or, failing that, with it), then any JSON value. Fails with "Invalid JWT
// {name} encoding: {}" or "Invalid JWT {name} JSON: {}"; `name` is "header" or "payload".
Result<nlohmann::ordered_json> decode_jwt_segment(std::string_view segment, std::string_view name);

}  // namespace vornalith::transform::actions
