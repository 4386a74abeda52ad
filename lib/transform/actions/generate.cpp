#include "transform/families.h"

namespace vornalith::transform {

void register_generate_actions(ActionTable&) {}

}  // namespace vornalith::transform
