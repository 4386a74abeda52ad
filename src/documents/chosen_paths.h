// Paths the user chose in a native dialog become grants of the calling window: an existing file is
// classified as a jotta or a local file; a Save As target that does not exist yet is granted as a
// path about to be created. Also where Save As starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "documents/services.h"

namespace vornalith {

// An existing regular file the user picked.
Result<GrantSnapshot> grant_chosen_document(const DocumentServices& services, std::string_view window,
                                            const std::filesystem::path& chosen);

struct SaveAsStart {
    std::optional<std::filesystem::path> folder;  // none: the dialog's own choice
    std::string file_name;                        // empty: the dialog proposes none
};

// The current document's folder and name when the page names one of the window's grants, else the notes folder (created
// when missing) and the cleaned suggested name. Save As is the way to keep a text that cannot be
// saved where it is, so neither a current file that is gone or refused nor a notes folder that
// cannot be used keeps the dialog from opening: it then starts where the file was (when that folder
// is still there), else in the home folder.
Result<SaveAsStart> save_as_start(const DocumentServices& services, std::string_view window,
                                  const std::optional<std::string>& current_document_id,
                                  const std::optional<std::uint64_t>& current_generation,
                                  const std::optional<std::string>& suggested_name);

// The Save As target: an existing file is granted as it is; a new one in an existing folder is
// granted as about to be created, a jotta when it lies inside the notes folder.
Result<GrantSnapshot> grant_chosen_save_path(const DocumentServices& services, std::string_view window,
                                             const std::filesystem::path& chosen);

}  // namespace vornalith
