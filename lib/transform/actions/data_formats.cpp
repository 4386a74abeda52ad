// Conversions between CSV, JSON and YAML. Not built yet: their actions answer "not available yet".
#include "transform/families.h"

namespace vornalith::transform {

void register_data_format_actions(ActionTable&) {}

}  // namespace vornalith::transform
