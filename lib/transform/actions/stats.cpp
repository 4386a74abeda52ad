/*
 * Takes the action table and returns without adding any handler.
 */
#include "transform/families.h"

namespace vornalith::transform {

void register_stats_actions(ActionTable&) {}

}  // namespace vornalith::transform
