// Case actions. Not built yet: their actions answer "not available yet".
#include "transform/families.h"

namespace vornalith::transform {

void register_case_actions(ActionTable&) {}

}  // namespace vornalith::transform
