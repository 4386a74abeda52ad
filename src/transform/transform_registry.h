// The running transformations. Transformations are not part of this build: the registry exists so
// that every command finds its state object, and holds nothing.
#pragma once

namespace vornalith {

struct TransformRegistry {};

}  // namespace vornalith
