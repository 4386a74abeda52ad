// Writing over a granted document's file without losing what another program put there: the file
// must still look as this window last read or wrote it, unless the user chose to overwrite it.
#pragma once

#include <string_view>

#include "base/formats.h"
#include "base/result.h"
#include "documents/registry/document_registry.h"
#include "saving/services.h"

namespace vornalith {

// `kChangedOnDisk` when the file changed since the grant's stamp (and `overwrite` is false); else
// the text is written and the file's new stamp remembered.
Status write_over_granted_file(DocumentRegistry& documents, std::string_view window, const GrantSnapshot& grant,
                               std::string_view text, LineEnding line_ending, DocumentEncoding encoding,
                               bool overwrite = false);

// Remembers the file as the window has it now (after it was created or read).
void remember_disk_stamp(DocumentRegistry& documents, std::string_view window, const GrantSnapshot& grant);

// Autosave of the window's document stops until the page binds it again, and the page is told
// once; the editor keeps its text.
void hold_autosave_for_external_change(const SavingServices& s, std::string_view window, const GrantSnapshot& grant);

}  // namespace vornalith
