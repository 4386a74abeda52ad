// Code formatting and JSON to TypeScript. Not built yet: their actions answer "not available yet".
#include "transform/families.h"

namespace vornalith::transform {

void register_formatting_actions(ActionTable&) {}

}  // namespace vornalith::transform
