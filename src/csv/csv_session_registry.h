// The table sessions of the windows. The table view is not part of this build: the registry exists
// so that every command finds its state object, and holds no session.
#pragma once

namespace vornalith {

struct CsvSessionRegistry {};

}  // namespace vornalith
