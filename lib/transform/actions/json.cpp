// JSON actions and JSON key case. Not built yet: their actions answer "not available yet".
#include "transform/families.h"

namespace vornalith::transform {

void register_json_actions(ActionTable&) {}

}  // namespace vornalith::transform
