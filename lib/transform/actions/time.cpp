/*
 * Provides a registration that can be called but adds no handlers.
 */
#include "transform/families.h"

namespace vornalith::transform {

void register_time_actions(ActionTable&) {}

}  // namespace vornalith::transform
