// The TypeScript declaration of a JSON value's shape, as compact source for the formatter.
#pragma once

#include <string>
#include <string_view>

#include "transform/actions/text_result.h"

namespace vornalith::transform::actions {

// "export interface Root {...}" for an object, else "export type Root = ...;", without spaces or
// line breaks; every property required, array elements typed by their distinct types in first-seen
// order. Fails with "Invalid strict JSON: ..." or the cancellation sentence.
Result<std::string> typescript_declaration(std::string_view json, const CancelCheck& cancelled);

// The key itself when it is an identifier ([_$A-Za-z][_$A-Za-z0-9]*), else a JSON string.
std::string typescript_property_name(std::string_view key);

}  // namespace vornalith::transform::actions
