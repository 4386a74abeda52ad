/*
 * Leaves the table it is given unchanged, so this registration contributes no handlers.
 */
#include "transform/families.h"

namespace vornalith::transform {

void register_digest_actions(ActionTable&) {}

}  // namespace vornalith::transform
