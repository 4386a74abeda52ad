// Where autosaved text reaches the disk: the page's answer to a content request, and the flush of
// a jotta or untitled buffer just before the editor switches to another document. Both write by the
// window's autosave entry under the save lock of its binding, after looking at the entry again; an
// untitled buffer becomes a jotta on its first non-empty write.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "saving/services.h"

namespace vornalith {

// Null when the request is no longer current or the text was written; else the error, which is also
// recorded in the entry for `generation`.
Status submit_autosave_content(const SavingServices& services, std::string_view window, std::uint64_t request_id,
                               std::uint64_t generation, std::string_view content);

// Writes what is unsaved and removes the window's entry; on failure the entry stays. `discard`: the
// user chose to leave a text that cannot be saved; the entry goes without a write.
Status flush_before_switch(const SavingServices& services, std::string_view window, std::string_view content,
                           std::uint64_t generation, bool discard);

}  // namespace vornalith
