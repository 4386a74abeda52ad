/*
 * Keeps one process-wide set of hooks, built on first use.
 */
#include "app/shell_hooks.h"

namespace vornalith {

ShellHooks& shell_hooks() {
    static ShellHooks hooks;
    return hooks;
}

}  // namespace vornalith
