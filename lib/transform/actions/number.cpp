/*
 * Adds no handler: the table passed in stays as it was.
 */
#include "transform/families.h"

namespace vornalith::transform {

void register_number_actions(ActionTable&) {}

}  // namespace vornalith::transform
